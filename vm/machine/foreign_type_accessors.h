// The type-information accessors and constructors that foreign type records of modules from
// outside the program may bind to, by name.
#pragma once

#include "foundation/api/base.h"

typedef QdTypeInfoRef (*QdScriptTypeAccessor)(void);
typedef bool (*QdScriptTypeConstructor)(QdStringRef argument, QdTypeInfoRef *r_type);

// Null for a name that is not one of them.
QdScriptTypeAccessor QdScriptLookupForeignTypeAccessor(QdStringRef name);
QdScriptTypeConstructor QdScriptLookupForeignTypeConstructor(QdStringRef name);
