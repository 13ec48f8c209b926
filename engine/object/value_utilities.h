// The layer through which the engine's code uses foundation values: emptiness and type tests,
// values as strings, strict string-to-number conversions, integer-keyed arrays, the two stored
// forms of arrays in stack files, and list appends of C strings and numbers.
#pragma once

#include <stdint.h>

#include "engine/object/number_text.h"
#include "engine/stream/stream.h"
#include "foundation/api/base.h"
#include "foundation/api/string_compare.h"

QD_EXTERN_C_BEGIN
QD_EXPORT bool QdValueIsEmpty(QdValueRef value);
QD_EXPORT bool QdValueIsArray(QdValueRef value);
QD_EXTERN_C_END

// Null and arrays give the empty string, numbers their text at the default number format; false
// with no error pending for a type that has no text.
bool QdValueCopyAsString(QdValueRef value, QdStringRef *r_string);
bool QdStringIsEqualToCountedString(QdStringRef string, QdCountedString counted,
                                    QdStringOptions options);
void QdCountedStringFromData(QdCountedString *r_counted, QdDataRef data);
bool QdStringToIntegerStrict(QdStringRef string, int32_t *r_value);
bool QdStringToDoubleStrict(QdStringRef string, double *r_value);

bool QdNameToArrayIndex(QdNameRef name, int32_t *r_index);
bool QdArrayIsSequence(QdArrayRef array);
bool QdArrayIsDenseIntegerRange(QdArrayRef array, int32_t *r_first);
bool QdArrayKeysToList(QdArrayRef array, char delimiter, QdStringRef *r_string);
bool QdArrayHasNestedArray(QdArrayRef array);

// The stored forms of arrays. Nested arrays deeper than kQdIoArrayMaxDepth are neither read nor
// written, so stored bytes cannot exhaust the stack. The legacy form's keys are mapped from the
// other platform's character set when mapped is set.
QdIoStatus QdArrayWriteToFile(QdArrayRef array, QdFileHandle *stream);
QdIoStatus QdArrayReadFromFile(QdArrayRef array, bool mapped, QdFileHandle *stream);
QdIoStatus QdArrayWriteToObjectStream(QdArrayRef array, bool nestedOnly,
                                      QdObjectOutputStream *stream);
QdIoStatus QdArrayReadFromObjectStream(QdArrayRef array, QdObjectInputStream *stream);
// The bytes QdArrayWriteToObjectStream writes; 0 with the nested-only flag and no array-valued
// entry.
uint32_t QdArrayMeasureForObjectStream(QdArrayRef array, bool nestedOnly);
// The bytes one entry takes in the object-stream form, which it records less its type byte in
// its size word; an empty array, written as empty text, counts one byte more than it takes.
uint32_t QdArrayEntryStoredSize(QdNameRef key, QdValueRef value);

bool QdListAppendCString(QdListRef list, const char *cstring);
bool QdListAppendCountedString(QdListRef list, QdCountedString counted);
bool QdListAppendInteger(QdListRef list, int32_t value);
bool QdListAppendUnsigned(QdListRef list, uint32_t value);
