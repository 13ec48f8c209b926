// Lists: string builders that write a delimiter between the texts of the elements appended
// to them. A new list is mutable; its copies are immutable.
#pragma once

#include <stdarg.h>

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

QD_EXPORT bool QdListCreateWithDelimiterChar(char delimiter, QdListRef *r_list);
QD_EXPORT bool QdListCreateWithDelimiter(QdStringRef delimiter, QdListRef *r_list);

// Each append adds one element; the list must be mutable.
QD_EXPORT bool QdListAppend(QdListRef list, QdValueRef value);
QD_EXPORT bool QdListAppendNativeChars(QdListRef list, const char *chars, uint32_t count);
QD_EXPORT bool QdListAppendFormat(QdListRef list, const char *format, ...);
QD_EXPORT bool QdListAppendSubstring(QdListRef list, QdStringRef string, QdRange range);

QD_EXPORT bool QdListCopy(QdListRef list, QdListRef *r_copy);
QD_EXPORT bool QdListCopyAndRelease(QdListRef list, QdListRef *r_copy);
// The text so far; kQdEmptyString when nothing was appended.
QD_EXPORT bool QdListCopyAsString(QdListRef list, QdStringRef *r_string);
QD_EXPORT bool QdListCopyAsStringAndRelease(QdListRef list, QdStringRef *r_string);
// True while nothing has been appended (an empty element counts as appended).
QD_EXPORT bool QdListIsEmpty(QdListRef list);

// Module start-up and shutdown, called by QdInitialize and QdFinalize.
QD_EXPORT bool QdListInitialize(void);
QD_EXPORT void QdListFinalize(void);

QD_EXPORT extern QdListRef kQdEmptyList;

QD_EXTERN_C_END
