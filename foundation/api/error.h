// Errors and the one pending error: error types, error values with their backtraces, and the
// throw, catch, peek and reset operations. Every thrower returns false.
#pragma once

#include <stdarg.h>

#include "foundation/api/base.h"

// Declares how failures are described, raised and collected. An error type carries a domain and a
// message template; an error value is made from a type with an info array or key and value pairs,
// and has a depth whose levels each give a target, row and column. Throwing works on one shared
// pending error, so a false result can travel up through the callers while the error itself waits
// to be peeked at, caught or reset.
QD_EXTERN_C_BEGIN

QD_EXPORT bool QdErrorTypeInfoCreate(QdNameRef domain, QdStringRef message_template,
                                     QdTypeInfoRef *r_type);
QD_EXPORT bool QdNamedErrorTypeInfoCreate(QdNameRef type_name, QdNameRef domain,
                                          QdStringRef message_template, QdTypeInfoRef *r_type);
QD_EXPORT QdNameRef QdErrorTypeInfoGetDomain(QdTypeInfoRef type);
QD_EXPORT QdStringRef QdErrorTypeInfoGetMessage(QdTypeInfoRef type);

QD_EXPORT bool QdErrorCreate(QdTypeInfoRef type, QdArrayRef info, QdErrorRef *r_error);
QD_EXPORT bool QdErrorCreateWithMessage(QdTypeInfoRef type, QdStringRef message_template,
                                        QdArrayRef info, QdErrorRef *r_error);
// The S and V forms take pairs (const char *key, QdValueRef value) ended by a null key.
QD_EXPORT bool QdErrorCreateS(QdErrorRef *r_error, QdTypeInfoRef type, ...);
// Reading the pairs uses up the va_list: the caller must not read from it again afterwards and
// still has to call va_end.
QD_EXPORT bool QdErrorCreateV(QdErrorRef *r_error, QdTypeInfoRef type, va_list pairs);
// Variable arguments are not converted to the expected type, so the closing key must be a null of
// pointer type; a bare 0 would be passed as an int.
QD_EXPORT bool QdErrorCreateWithMessageS(QdErrorRef *r_error, QdTypeInfoRef type,
                                         QdStringRef message_template, ...);
QD_EXPORT bool QdErrorCreateWithMessageV(QdErrorRef *r_error, QdTypeInfoRef type,
                                         QdStringRef message_template, va_list pairs);

QD_EXPORT QdNameRef QdErrorGetDomain(QdErrorRef error);
QD_EXPORT QdStringRef QdErrorGetMessage(QdErrorRef error);
QD_EXPORT QdArrayRef QdErrorGetInfo(QdErrorRef error);
QD_EXPORT uint32_t QdErrorGetDepth(QdErrorRef error);
QD_EXPORT QdValueRef QdErrorGetTargetAtLevel(QdErrorRef error, uint32_t level);
QD_EXPORT uint32_t QdErrorGetRowAtLevel(QdErrorRef error, uint32_t level);
QD_EXPORT uint32_t QdErrorGetColumnAtLevel(QdErrorRef error, uint32_t level);
QD_EXPORT bool QdErrorUnwind(QdErrorRef error, QdValueRef target, uint32_t row,
                             uint32_t column);

QD_EXPORT bool QdErrorThrow(QdErrorRef error);
QD_EXPORT bool QdErrorCatch(QdErrorRef *r_error);
QD_EXPORT void QdErrorReset(void);
QD_EXPORT bool QdErrorIsPending(void);
QD_EXPORT QdErrorRef QdErrorPeek(void);
// The false result lets a failing bool function end with a direct return of this call.
QD_EXPORT bool QdErrorCreateAndThrow(QdTypeInfoRef type, ...);
QD_EXPORT bool QdErrorCreateAndThrowWithMessage(QdTypeInfoRef type, QdStringRef message_template,
                                                ...);
QD_EXPORT bool QdErrorThrowOutOfMemory(void);
QD_EXPORT bool QdErrorThrowUnboundType(QdTypeInfoRef named_type);
QD_EXPORT bool QdErrorThrowUnimplemented(QdStringRef reason);
QD_EXPORT bool QdErrorThrowGeneric(QdStringRef reason);
QD_EXPORT bool QdErrorThrowGenericWithMessage(QdStringRef message_template, ...);

// These are variables, not constants, so C code cannot use their values in static initialisers.
QD_EXPORT extern QdTypeInfoRef kQdOutOfMemoryErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdGenericErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdUnboundTypeErrorTypeInfo;
QD_EXPORT extern QdTypeInfoRef kQdUnimplementedErrorTypeInfo;

QD_EXTERN_C_END
