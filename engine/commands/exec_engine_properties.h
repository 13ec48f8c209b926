// The engine's global properties: how the running script compares and splits text and writes
// numbers (fields of its context), which variables must be declared, how deep scripts may
// recurse and how large the engine's stack is, and which categories of operations secure mode
// allows. One getter and one setter per property, as the global property table calls them.
#pragma once

#include "engine/script/script.h"

// Whether "put" into an undeclared variable keeps its value when explicit variables are on.
extern bool gPreserveVariables;

// The categories of secure mode, as the set-valued properties name them.
extern const QdExecEnumTypeInfo kQdSecurityCategoriesType;

bool QdExecEngineGetCasesensitive(QdExecContext &ctx);
void QdExecEngineSetCasesensitive(QdExecContext &ctx, bool value);
// The text delimiters of the context (item, column, line, row), one pair for the four, named
// by the context's accessors; the getter hands out a new reference.
template <QdStringRef (QdExecContext::*kGet)() const>
void QdExecEngineGetDelimiter(QdExecContext &ctx, QdStringRef &r_value) {
  r_value = static_cast<QdStringRef>(QdValueRetain((ctx.*kGet)()));
}
template <void (QdExecContext::*kSet)(QdStringRef)>
void QdExecEngineSetDelimiter(QdExecContext &ctx, QdStringRef value) {
  (ctx.*kSet)(value);
}
bool QdExecEngineGetFormsensitive(QdExecContext &ctx);
void QdExecEngineSetFormsensitive(QdExecContext &ctx, bool value);
uint16_t QdExecEngineGetCenturycutoff(QdExecContext &ctx);
void QdExecEngineSetCenturycutoff(QdExecContext &ctx, uint16_t value);
QdNumberFormat QdExecEngineGetNumberformat(QdExecContext &ctx);
void QdExecEngineSetNumberformat(QdExecContext &ctx, QdNumberFormat value);
bool QdExecEngineGetExplicitvariables(QdExecContext &ctx);
void QdExecEngineSetExplicitvariables(QdExecContext &ctx, bool value);
bool QdExecEngineGetPreservevariables(QdExecContext &ctx);
void QdExecEngineSetPreservevariables(QdExecContext &ctx, bool value);
bool QdExecEngineGetAllowinterrupts(QdExecContext &ctx);
void QdExecEngineSetAllowinterrupts(QdExecContext &ctx, bool value);
// The error texts are not the engine's: both read empty.
void QdExecEngineGetScriptexecutionerrors(QdExecContext &ctx, QdStringRef &r_value);
void QdExecEngineGetScriptparsingerrors(QdExecContext &ctx, QdStringRef &r_value);

// The wanted size, or with `effective` the size the engine runs with.
uint32_t QdExecEngineGetStacklimit(QdExecContext &ctx, bool effective);
void QdExecEngineSetStacklimit(QdExecContext &ctx, uint32_t value);
uint32_t QdExecEngineGetRecursionlimit(QdExecContext &ctx);
// Kept between three times the stack in use (at least 64 KiB) and the stack size less 64 KiB.
void QdExecEngineSetRecursionlimit(QdExecContext &ctx, uint32_t value);

// True when every category is denied. Setting it, to any value, denies every category.
bool QdExecEngineGetSecuremode(QdExecContext &ctx);
void QdExecEngineSetSecuremode(QdExecContext &ctx, bool value);
// Bits of the categories, bit n for the category of value n.
uint32_t QdExecEngineGetSecuritycategories(QdExecContext &ctx);
uint32_t QdExecEngineGetSecuritypermissions(QdExecContext &ctx);
// Denies the categories missing from the set; nothing denied is ever allowed again.
void QdExecEngineSetSecuritypermissions(QdExecContext &ctx, uint32_t allowed);

// The context's flags: convertOctals, wholeMatches, useSystemDate and useUnicode.
bool QdExecEngineGetConvertoctals(QdExecContext &ctx);
void QdExecEngineSetConvertoctals(QdExecContext &ctx, bool value);
bool QdExecEngineGetWholematches(QdExecContext &ctx);
void QdExecEngineSetWholematches(QdExecContext &ctx, bool value);
bool QdExecEngineGetUsesystemdate(QdExecContext &ctx);
void QdExecEngineSetUsesystemdate(QdExecContext &ctx, bool value);
bool QdExecEngineGetUseunicode(QdExecContext &ctx);
void QdExecEngineSetUseunicode(QdExecContext &ctx, bool value);
// "host:engine path"; a host name that cannot be read leaves the status Error.
void QdExecEngineGetAddress(QdExecContext &ctx, QdStringRef &r_value);

// Installs the global property rows of the flags above and of address.
void QdExecEnginePropertyRowsInstall();
