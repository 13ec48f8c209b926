// The library value type "zortavel.system.Library", made at the system layer's start-up.
#pragma once

#include "foundation/api/base.h"

extern QdTypeInfoRef kQdSLibraryTypeInfo;

bool QdSLibraryTypeCreate(void);
void QdSLibraryTypeRelease(void);
