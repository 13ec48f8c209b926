// Opening a platform module and finding its entry.
#include "platform/linux-system/platform_module.h"

#include <dlfcn.h>
#include <stdio.h>

void *QdPlatformModuleOpen(const char *path, const char *entry) {
  void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    fprintf(stderr, "quaverline: the module %s cannot be opened: %s\n", path, dlerror());
    return nullptr;
  }
  void *found = dlsym(module, entry);
  if (found == nullptr) {
    fprintf(stderr, "quaverline: the module %s has no entry %s\n", path, entry);
    dlclose(module);
  }
  return found;
}
