// The operations of the "__builtin__" module that compiled code calls for counted and stepped
// repeat loops and for throwing an error, and the module's shim table.
#pragma once

#include "vm/machine/module.h"

QD_EXTERN_C_BEGIN

// A count of 0 gives false and stays 0; any other is decreased and gives true.
QD_EXPORT bool QdScriptBuiltinRepeatCounted(uint32_t *x_count);
QD_EXPORT bool QdScriptBuiltinRepeatUpToCondition(double counter, double limit);
QD_EXPORT double QdScriptBuiltinRepeatUpToIterate(double counter, double step);
QD_EXPORT bool QdScriptBuiltinRepeatDownToCondition(double counter, double limit);
QD_EXPORT double QdScriptBuiltinRepeatDownToIterate(double counter, double step);
// Raises the generic error with the reason as its message; returns false.
QD_EXPORT bool QdScriptBuiltinThrow(QdStringRef reason);

// The module's image, which the build assembles from builtin_module.qdasm.
QD_EXPORT extern const uint8_t kQdScriptBuiltinModuleImage[];
QD_EXPORT extern const size_t kQdScriptBuiltinModuleImageSize;

// The shim table builtin modules bind to by number.
QD_EXPORT extern const QdScriptShimTable kQdScriptBuiltinShims;

QD_EXTERN_C_END
