// The extension language's standard library: the native functions its builtin modules bind
// to, the services it asks of the program, and the list of its modules.
#pragma once

#include <stddef.h>

#include "vm/stdlib/arithmetic.h"
#include "vm/stdlib/byte.h"
#include "vm/stdlib/list.h"
#include "vm/stdlib/logic.h"
#include "vm/stdlib/math.h"
#include "vm/stdlib/stdlib_services.h"
#include "vm/stdlib/stdlib_shim.h"
#include "vm/stdlib/string.h"
#include "vm/stdlib/system.h"
#include "vm/stdlib/type.h"

// The names of the module's shims in shim-number order (borrowed); false for a name that is
// not one of the library's modules.
bool QdStdlibGetShimNames(const char *module_name, const char *const **r_names, size_t *r_count);
// Writes up to capacity module names and gives how many modules there are.
size_t QdStdlibGetModuleNames(const char **r_names, size_t capacity);
