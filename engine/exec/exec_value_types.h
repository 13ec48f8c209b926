// The "is strictly" tests of a value's type, the stack-file version type of properties and the
// save command, and the library mapping through which library loads named "./..." are
// redirected.
#pragma once

#include "engine/script/exec_context.h"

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

// The mapping's folders: a mapped path must be absolute and lie inside the program's folder or
// one of these. The engine adds the program's folder at start-up.
bool QdLibraryMappingAllowFolder(QdStringRef folder);
// Empties the mapping and forgets the folders (shutdown, tests).
void QdLibraryMappingReset();
// Error 907 for a key without a non-empty value.
void QdExecEngineGetQuvlibrarymapping(QdExecContext &ctx, QdNameRef key, QdStringRef &r_value);
// Error 907 when the value cannot be stored, and for a path that is not absolute or lies
// outside the allowed folders.
void QdExecEngineSetQuvlibrarymapping(QdExecContext &ctx, QdStringRef value, QdNameRef key);
// The path a library load uses: a "./name" path with a mapped value gives that value, every
// other path itself. Borrowed.
QdStringRef QdLibraryMappingResolve(QdStringRef path);
