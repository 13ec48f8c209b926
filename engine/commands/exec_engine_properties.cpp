// The engine global properties' getters and setters (see exec_engine_properties.h).
#include "engine/commands/exec_engine_properties.h"

#include <unistd.h>

#include "engine/app/app.h"
#include "engine/commands/command_settings.h"
#include "engine/properties/properties.h"
#include "engine/script/script.h"

namespace {

// Backs the script engine's global properties with plain getters and setters. Text and number
// settings live in the caller's context, while variable rules, stack sizes and denied categories
// are process-wide globals. The recursion limit is clamped against the stack in use, and category
// permissions are turned into a mask of denials handed to QdSecureDeny. The flag properties and
// address also get untyped adapters, which the install function at the end registers as table
// rows; those rows must be installed before the property table can reach them.
const QdExecEnumEntry kSecurityCategories[] = {
    {"disk", 0, 0},         {"network", 1, 0},     {"process", 2, 0},   {"registryRead", 3, 0},
    {"registryWrite", 4, 0}, {"printing", 5, 0},   {"privacy", 6, 0},   {"applescript", 7, 0},
    {"doalternate", 8, 0},  {"external", 9, 0},    {"extension", 10, 0},
};

// Bytes of stack kept clear at both ends of the recursion limit's range: the smallest lower bound,
// and the distance the upper bound stays below the full stack size.
constexpr uint32_t kStackMargin = 65536;

}  // namespace

// The count must match the rows of kSecurityCategories, and the rows' values are bit numbers in
// the permission masks, so renumbering a row changes which category a script allows.
const QdExecEnumTypeInfo kQdSecurityCategoriesType = {"Engine.SecurityCategories", 11,
                                                      kSecurityCategories};

bool QdExecEngineGetCasesensitive(QdExecContext &ctx) { return ctx.getCaseSensitive(); }
void QdExecEngineSetCasesensitive(QdExecContext &ctx, bool value) { ctx.setCaseSensitive(value); }
bool QdExecEngineGetFormsensitive(QdExecContext &ctx) { return ctx.getFormSensitive(); }
void QdExecEngineSetFormsensitive(QdExecContext &ctx, bool value) { ctx.setFormSensitive(value); }
uint16_t QdExecEngineGetCenturycutoff(QdExecContext &ctx) { return ctx.getCenturyCutoff(); }
void QdExecEngineSetCenturycutoff(QdExecContext &ctx, uint16_t value) {
  ctx.setCenturyCutoff(value);
}
QdNumberFormat QdExecEngineGetNumberformat(QdExecContext &ctx) { return ctx.getNumberFormat(); }
void QdExecEngineSetNumberformat(QdExecContext &ctx, QdNumberFormat value) {
  ctx.setNumberFormat(value);
}
// From here to allowInterrupts the values are globals and the context is ignored, so a change made
// by one handler is seen by all others.
bool QdExecEngineGetExplicitvariables(QdExecContext &) { return gExplicitVariables; }
void QdExecEngineSetExplicitvariables(QdExecContext &, bool value) { gExplicitVariables = value; }
bool QdExecEngineGetPreservevariables(QdExecContext &) { return gPreserveVariables; }
void QdExecEngineSetPreservevariables(QdExecContext &, bool value) { gPreserveVariables = value; }
bool QdExecEngineGetAllowinterrupts(QdExecContext &) { return gAllowInterrupts; }
void QdExecEngineSetAllowinterrupts(QdExecContext &, bool value) { gAllowInterrupts = value; }

// QdValueRetain gives the caller a reference of its own to the shared empty string, to be released
// like any other result.
void QdExecEngineGetScriptexecutionerrors(QdExecContext &, QdStringRef &r_value) {
  r_value = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
}
void QdExecEngineGetScriptparsingerrors(QdExecContext &, QdStringRef &r_value) {
  r_value = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
}

uint32_t QdExecEngineGetStacklimit(QdExecContext &, bool effective) {
  return effective ? gStackSize : gWantedStackSize;
}
// Changes the wanted size alone; gStackSize, which bounds the recursion limit, stays as it is.
void QdExecEngineSetStacklimit(QdExecContext &, uint32_t value) { gWantedStackSize = value; }

uint32_t QdExecEngineGetRecursionlimit(QdExecContext &) { return gEngineSettings.recursionLimit; }

void QdExecEngineSetRecursionlimit(QdExecContext &, uint32_t value) {
  // The address of this local stands in for the current stack position; its distance from the
  // recorded base is the stack in use.
  char here;
  uint64_t depth = 0;
  if (gEngineSettings.stackBase != nullptr) {
    auto base = reinterpret_cast<uintptr_t>(gEngineSettings.stackBase),
         local = reinterpret_cast<uintptr_t>(&here);
    // The smaller address is subtracted from the larger, so the unsigned result cannot wrap
    // whichever way the stack grows.
    depth = base > local ? base - local : local - base;
  }
  // With 100000 bytes in use the lower bound is 300000; with 10000 in use, three times that is
  // under the margin, so 65536 holds.
  uint64_t lower = depth * 3 > kStackMargin ? depth * 3 : kStackMargin;
  // An 8 MiB stack gives 8388608 - 65536 = 8323072. The test keeps a stack no larger than the
  // margin from wrapping to a huge bound.
  uint64_t upper = gStackSize > kStackMargin ? gStackSize - kStackMargin : 0;
  uint64_t limit = value < lower ? lower : value;
  // The upper bound is applied last, so it wins when the two bounds cross.
  if (limit > upper) limit = upper;
  gEngineSettings.recursionLimit = static_cast<uint32_t>(limit);
}

// Derived from the denied mask and not from gSecureMode, so denying every category one by one also
// reads as true.
bool QdExecEngineGetSecuremode(QdExecContext &) { return gSecurityDenied == kQdSecureAll; }

void QdExecEngineSetSecuremode(QdExecContext &, bool) {
  // Secure mode can only be entered: false turns it on too.
  gSecureMode = true;
  QdSecureDeny(kQdSecureAll);
}

uint32_t QdExecEngineGetSecuritycategories(QdExecContext &) { return kQdSecureAll; }
uint32_t QdExecEngineGetSecuritypermissions(QdExecContext &) {
  return ~gSecurityDenied & kQdSecureAll;
}
void QdExecEngineSetSecuritypermissions(QdExecContext &, uint32_t allowed) {
  // Inverts allowed into denied: a set of 3 (disk and network) denies each other category. The
  // mask drops bits that belong to no category.
  QdSecureDeny(~allowed & kQdSecureAll);
}

bool QdExecEngineGetConvertoctals(QdExecContext &ctx) { return ctx.getConvertOctals(); }
void QdExecEngineSetConvertoctals(QdExecContext &ctx, bool value) { ctx.setConvertOctals(value); }
bool QdExecEngineGetWholematches(QdExecContext &ctx) { return ctx.getWholeMatches(); }
void QdExecEngineSetWholematches(QdExecContext &ctx, bool value) { ctx.setWholeMatches(value); }
bool QdExecEngineGetUsesystemdate(QdExecContext &ctx) { return ctx.getUseSystemDate(); }
void QdExecEngineSetUsesystemdate(QdExecContext &ctx, bool value) { ctx.setUseSystemDate(value); }
bool QdExecEngineGetUseunicode(QdExecContext &ctx) { return ctx.getUseUnicode(); }
void QdExecEngineSetUseunicode(QdExecContext &ctx, bool value) { ctx.setUseUnicode(value); }

void QdExecEngineGetAddress(QdExecContext &ctx, QdStringRef &r_value) {
  // Host names are cut at 64 bytes, as they always were.
  char host[65] = {};
  if (gethostname(host, 64) != 0) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // At most 64 bytes are written above, so this last byte ends the text even when gethostname
  // leaves a cut name unterminated.
  host[64] = 0;
  QdStringRef path = gEnginePath != nullptr ? gEnginePath : kQdEmptyString;
  if (!QdStringFormat(&r_value, "%s:%@", host, path)) ctx.setStatus(kQdExecStatusError);
}

namespace {

// Adapts a typed getter to the table's untyped signature. The getter is a template argument, so
// each property gets its own plain function; r_value must point to a bool.
template <bool (*kGet)(QdExecContext &)>
void GetFlag(QdExecContext *ctx, void *, void *r_value) {
  *static_cast<bool *>(r_value) = kGet(*ctx);
}
template <void (*kSet)(QdExecContext &, bool)>
void SetFlag(QdExecContext *ctx, void *, const void *value) {
  kSet(*ctx, *static_cast<const bool *>(value));
}
void GetAddress(QdExecContext *ctx, void *, void *r_value) {
  QdExecEngineGetAddress(*ctx, *static_cast<QdStringRef *>(r_value));
}

}  // namespace

void QdExecEnginePropertyRowsInstall() {
  // Address has no setter in its row, as there is only a getter for it.
  const QdGlobalPropertyWorkers rows[] = {
      {kQdPropertyIdConvertoctals, GetFlag<QdExecEngineGetConvertoctals>,
       SetFlag<QdExecEngineSetConvertoctals>},
      {kQdPropertyIdWholematches, GetFlag<QdExecEngineGetWholematches>,
       SetFlag<QdExecEngineSetWholematches>},
      {kQdPropertyIdUsesystemdate, GetFlag<QdExecEngineGetUsesystemdate>,
       SetFlag<QdExecEngineSetUsesystemdate>},
      {kQdPropertyIdUseunicode, GetFlag<QdExecEngineGetUseunicode>,
       SetFlag<QdExecEngineSetUseunicode>},
      {kQdPropertyIdAddress, GetAddress, nullptr},
  };
  QdGlobalPropertyInstallWorkers(rows);
}
