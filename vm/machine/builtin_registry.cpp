// The registry of builtin modules: descriptors pushed by the static initialisers of the modules
// compiled into the program, newest first, and never removed.
#include "vm/machine/machine_life.h"

namespace {

QdScriptBuiltinModule *gScriptBuiltinModules = nullptr;

bool IsRegistered(const QdScriptBuiltinModule *descriptor) {
  for (const QdScriptBuiltinModule *entry = gScriptBuiltinModules; entry != nullptr;
       entry = entry->next)
    if (entry == descriptor) return true;
  return false;
}

}  // namespace

extern "C" {

QdScriptBuiltinModule *QdScriptGetFirstBuiltinModule(void) {
  return gScriptBuiltinModules;
}

void QdScriptRegisterBuiltinModule(QdScriptBuiltinModule *descriptor) {
  // The oldest descriptor has no next link, so the link alone cannot tell it is registered.
  if (descriptor->next != nullptr || IsRegistered(descriptor)) return;
  descriptor->next = gScriptBuiltinModules;
  gScriptBuiltinModules = descriptor;
}

bool QdScriptForEachBuiltinModule(bool (*callback)(void *context, QdScriptModule *module),
                                  void *context) {
  for (QdScriptBuiltinModule *entry = gScriptBuiltinModules; entry != nullptr; entry = entry->next)
    if (!callback(context, QdScriptGetBuiltinModule(entry))) return false;
  return true;
}

void QdScriptSetBuiltinModuleHooks(QdScriptModule *module, bool (*initializer)(void),
                                   void (*finalizer)(void), const QdScriptShimTable *shims) {
  module->initializer = initializer;
  module->finalizer = finalizer;
  module->shims = shims;
}

}  // extern "C"
