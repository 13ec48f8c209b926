// The "is strictly" tests of a value's type, the stack-file version type of properties and the
// save command, and the typed workers of the library mapping.
#pragma once

#include "engine/script/script.h"

enum : uint16_t {
  kQdExecErrorLibraryMapping = 907,
};

bool QdExecEngineEvalIsStrictlyNothing(QdValueRef value);
bool QdExecEngineEvalIsStrictlyABoolean(QdValueRef value);
bool QdExecEngineEvalIsStrictlyAnInteger(QdValueRef value);
bool QdExecEngineEvalIsStrictlyAReal(QdValueRef value);
bool QdExecEngineEvalIsStrictlyAString(QdValueRef value);
bool QdExecEngineEvalIsStrictlyABinaryString(QdValueRef value);
bool QdExecEngineEvalIsStrictlyAnArray(QdValueRef value);

// Version numbers 2400 to 8100: "8.1" for 8100, "2.7.5" for 2750. The parse raises 632.
bool QdStackFileVersionParse(QdExecContext &ctx, QdValueRef value, uint32_t &r_version);
bool QdStackFileVersionFormat(uint32_t version, QdStringRef *r_text);

// The dispatcher's library mapping (see QdDispatch::storeLibraryMapping). Reading a key
// without a non-empty value is error 907, and so is a value that cannot be stored: one outside
// the folders libraries may come from. The empty value removes the mapping.
void QdExecEngineGetQuvlibrarymapping(QdExecContext &ctx, QdNameRef key, QdStringRef &r_value);
void QdExecEngineSetQuvlibrarymapping(QdExecContext &ctx, QdStringRef value, QdNameRef key);
