// The secure-mode denials, empty until start-up or a script adds some, and the reporting
// checks with the error of each category.
#include "engine/script/secure_mode.h"

#include "engine/script/script_error_list.h"

uint32_t gSecurityDenied = 0;

namespace {

// With gSecurityDenied at 5 (disk 1 and process 4), the disk check finds 5 & 1 = 1, adds 679 and
// returns false, while the network check finds 5 & 2 = 0 and returns true without touching the
// list. A denial needs gExecErrors to exist.
bool Check(uint32_t category, uint16_t code, uint16_t line, uint16_t column) {
  if (QdSecureIsAllowed(category)) return true;
  gExecErrors->addAt(code, line, column);
  return false;
}

}  // namespace

void QdSecureDeny(uint32_t categories) {
  // Bits outside the known categories are dropped: 4097 & 2047 leaves 1, the disk bit. The OR
  // keeps earlier denials.
  gSecurityDenied |= categories & kQdSecureAll;
}

bool QdSecureCheckDisk(uint16_t line, uint16_t column) {
  return Check(kQdSecureDisk, 679, line, column);
}

bool QdSecureCheckNetwork(uint16_t line, uint16_t column) {
  return Check(kQdSecureNetwork, 680, line, column);
}

bool QdSecureCheckProcess(uint16_t line, uint16_t column) {
  return Check(kQdSecureProcess, 681, line, column);
}

bool QdSecureCheckPrinting(uint16_t line, uint16_t column) {
  return Check(kQdSecurePrinting, 684, line, column);
}

bool QdSecureCheckPrivacy(uint16_t line, uint16_t column) {
  return Check(kQdSecurePrivacy, 685, line, column);
}

bool QdSecureCheckAppleScript(uint16_t line, uint16_t column) {
  return Check(kQdSecureAppleScript, 696, line, column);
}

bool QdSecureCheckDoAlternate(uint16_t line, uint16_t column) {
  return Check(kQdSecureDoAlternate, 697, line, column);
}
