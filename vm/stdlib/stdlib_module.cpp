// The library's list of its modules and the start-up of modules that need none.
#include <string.h>

#include "vm/stdlib/stdlib.h"
#include "vm/stdlib/stdlib_shim.h"

namespace {

// Heads a linked list threaded through the module records themselves, which must therefore outlive
// it. Registration pushes at the front, so names come out latest first. The constant null is in
// place before static initialisers register modules, whatever order they run in.
QdStdlibModule *gStdlibModules = nullptr;

}  // namespace

bool QdStdlibRegisterModule(QdStdlibModule *module) {
  QdScriptRegisterBuiltinModule(&module->descriptor);
  module->next = gStdlibModules;
  gStdlibModules = module;
  return true;
}

bool QdStdlibInitializeNothing(void) {
  return true;
}

void QdStdlibFinalizeNothing(void) {}

bool QdStdlibGetShimNames(const char *module_name, const char *const **r_names, size_t *r_count) {
  for (QdStdlibModule *module = gStdlibModules; module != nullptr; module = module->next) {
    if (strcmp(module->name, module_name) != 0) continue;
    *r_names = module->shim_names;
    *r_count = module->shim_count;
    return true;
  }
  return false;
}

size_t QdStdlibGetModuleNames(const char **r_names, size_t capacity) {
  size_t count = 0;
  // Counting continues past capacity, so a capacity of 0 just asks for the size.
  for (QdStdlibModule *module = gStdlibModules; module != nullptr; module = module->next, count++)
    if (count < capacity) r_names[count] = module->name;
  return count;
}
