// The "com.zortavel.foreign" module's native side: the three zero-terminated C string types
// (native 8-bit, UTF-16 and UTF-8) that bridge to strings, and the error raised when a string
// holding U+0000 cannot become one of them.
#pragma once

#include "foundation/foundation.h"

extern QdTypeInfoRef kQdForeignNullInZStringErrorTypeInfo;

extern "C" {
QD_EXPORT QdTypeInfoRef QdNativeCStringTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdWStringTypeInfo(void);
QD_EXPORT QdTypeInfoRef QdUTF8StringTypeInfo(void);
}

// Creates the three types and the error type, in that order; false at the first failure.
bool QdForeignModuleInitialize(void);
void QdForeignModuleFinalize(void);
