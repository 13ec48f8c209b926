// Value-type predicates, the stack-file version type and the library mapping (see
// exec_value_types.h).
#include "engine/commands/exec_value_types.h"

#include <stdio.h>
#include <stdlib.h>

#include "engine/app/app.h"
#include "engine/exec/exec.h"
#include "engine/stack/stack.h"
#include "foundation/api/auto_ref.h"

// Tests values by their type code, translates stack-file versions between text and number, and
// reads and writes the dispatcher's library mapping. The type tests never convert, so the string
// "12" is not an integer here. The version and mapping workers report failure by throwing on the
// context, except the formatter, which only returns false.
bool QdExecEngineEvalIsStrictlyNothing(QdValueRef value) {
  return QdValueGetTypeCode(value) == kQdValueTypeCodeNull;
}
bool QdExecEngineEvalIsStrictlyABoolean(QdValueRef value) {
  return QdValueGetTypeCode(value) == kQdValueTypeCodeBoolean;
}
bool QdExecEngineEvalIsStrictlyAnInteger(QdValueRef value) {
  return QdValueGetTypeCode(value) == kQdValueTypeCodeNumber &&
         QdNumberIsInteger(static_cast<QdNumberRef>(value));
}
bool QdExecEngineEvalIsStrictlyAReal(QdValueRef value) {
  return QdValueGetTypeCode(value) == kQdValueTypeCodeNumber &&
         QdNumberIsReal(static_cast<QdNumberRef>(value));
}
// Names have a type code of their own but count as strings.
bool QdExecEngineEvalIsStrictlyAString(QdValueRef value) {
  QdValueTypeCode code = QdValueGetTypeCode(value);
  return code == kQdValueTypeCodeString || code == kQdValueTypeCodeName;
}
bool QdExecEngineEvalIsStrictlyABinaryString(QdValueRef value) {
  return QdValueGetTypeCode(value) == kQdValueTypeCodeData;
}
bool QdExecEngineEvalIsStrictlyAnArray(QdValueRef value) {
  return QdValueGetTypeCode(value) == kQdValueTypeCodeArray;
}

bool QdStackFileVersionParse(QdExecContext &ctx, QdValueRef value, uint32_t &r_version) {
  QdAutoRef<QdStringRef> text;
  // A value that cannot become a string and a text that is no version raise the same error.
  if (!ctx.convertToString(value, &text) || !QdStackFileVersionParseText(text, r_version)) {
    ctx.throwError(kQdExecErrorBadStackFileVersion);
    return false;
  }
  return true;
}

bool QdStackFileVersionFormat(uint32_t version, QdStringRef *r_text) {
  char text[40];
  // 8100 has no remainder by 100 and gives "8.1", while 2750 leaves 50 and gives "2.7.5". The
  // units digit is not written.
  if (version % 100 == 0)
    snprintf(text, sizeof text, "%u.%u", version / 1000, version % 1000 / 100);
  else
    snprintf(text, sizeof text, "%u.%u.%u", version / 1000, version % 1000 / 100,
             version % 100 / 10);
  return QdStringCreateWithCString(text, r_text);
}

void QdExecEngineGetQuvlibrarymapping(QdExecContext &ctx, QdNameRef key, QdStringRef &r_value) {
  QdStringRef path = nullptr;
  if (gDispatch == nullptr || !gDispatch->lookupLibraryMapping(QdNameGetString(key), &path)) {
    ctx.throwError(kQdExecErrorLibraryMapping, QdValueRef(key));
    return;
  }
  // Retained, so the caller receives a reference of its own. On failure the output is left
  // untouched.
  r_value = QdStringRef(QdValueRetain(path));
}

void QdExecEngineSetQuvlibrarymapping(QdExecContext &ctx, QdStringRef value, QdNameRef key) {
  // The error carries the refused value, where the getter's carries the key.
  if (gDispatch == nullptr || !gDispatch->storeLibraryMapping(key, value))
    ctx.throwError(kQdExecErrorLibraryMapping, value);
}
