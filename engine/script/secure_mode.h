// The categories of operations that scripts can be denied: one process-wide bit set that only
// grows while the engine runs, and the checks operations ask before acting.
#pragma once

#include <stdint.h>

enum : uint32_t {
  kQdSecureDisk = 1,
  kQdSecureNetwork = 2,
  kQdSecureProcess = 4,
  kQdSecureRegistryRead = 8,
  kQdSecureRegistryWrite = 16,
  kQdSecurePrinting = 32,
  kQdSecurePrivacy = 64,
  kQdSecureAppleScript = 128,
  kQdSecureDoAlternate = 256,
  kQdSecureExternal = 512,
  kQdSecureExtension = 1024,
  kQdSecureAll = 2047,
};

// A set bit denies the category.
extern uint32_t gSecurityDenied;

inline bool QdSecureIsAllowed(uint32_t category) {
  return (gSecurityDenied & category) == 0;
}

// Adds denials; none is ever lifted.
void QdSecureDeny(uint32_t categories);

// Reporting checks: true when allowed; when denied the category's error is added to the
// execution error list at the line and column and the answer is false.
bool QdSecureCheckDisk(uint16_t line, uint16_t column);
bool QdSecureCheckNetwork(uint16_t line, uint16_t column);
bool QdSecureCheckProcess(uint16_t line, uint16_t column);
bool QdSecureCheckPrinting(uint16_t line, uint16_t column);
bool QdSecureCheckPrivacy(uint16_t line, uint16_t column);
bool QdSecureCheckAppleScript(uint16_t line, uint16_t column);
bool QdSecureCheckDoAlternate(uint16_t line, uint16_t column);

// Silent checks, one for every category, so each operation can ask its own bit; registry,
// external and extension operations report their refusal in their own way.
inline bool QdSecureAllowsDisk() {
  return QdSecureIsAllowed(kQdSecureDisk);
}
inline bool QdSecureAllowsNetwork() {
  return QdSecureIsAllowed(kQdSecureNetwork);
}
inline bool QdSecureAllowsPrinting() {
  return QdSecureIsAllowed(kQdSecurePrinting);
}
inline bool QdSecureAllowsDoAlternate() {
  return QdSecureIsAllowed(kQdSecureDoAlternate);
}
inline bool QdSecureAllowsExternal() {
  return QdSecureIsAllowed(kQdSecureExternal);
}
inline bool QdSecureAllowsExtension() {
  return QdSecureIsAllowed(kQdSecureExtension);
}
inline bool QdSecureAllowsAppleScript() {
  return QdSecureIsAllowed(kQdSecureAppleScript);
}
inline bool QdSecureAllowsProcess() {
  return QdSecureIsAllowed(kQdSecureProcess);
}
inline bool QdSecureAllowsPrivacy() {
  return QdSecureIsAllowed(kQdSecurePrivacy);
}
inline bool QdSecureAllowsRegistryRead() {
  return QdSecureIsAllowed(kQdSecureRegistryRead);
}
inline bool QdSecureAllowsRegistryWrite() {
  return QdSecureIsAllowed(kQdSecureRegistryWrite);
}
