// The extension language's standard library: the native functions its builtin modules bind
// to, the services it asks of the program, and the list of its modules.
#pragma once

#include <stddef.h>

#include "vm/stdlib/stdlib_services.h"
#include "vm/stdlib/stdlib_shim.h"

// The names of the module's shims in shim-number order (borrowed); false for a name that is
// not one of the library's modules.
bool QdStdlibGetShimNames(const char *module_name, const char *const **r_names, size_t *r_count);
// Writes up to capacity module names and gives how many modules there are.
size_t QdStdlibGetModuleNames(const char **r_names, size_t capacity);
