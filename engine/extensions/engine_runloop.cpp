// The engine library's run loop: actions called on every pass of the engine's wait loop, one
// wait, and the wake that ends a wait; and the module's start-up and shut-down.
#include "engine/app/app.h"
#include "engine/extensions/engine_library.h"

bool QdEngineLogInitialize();
void QdEngineLogFinalize();

namespace {

// Whether the function is one a builtin module of the program has bound a C foreign handler
// to. A run-loop action calls its callback on every pass, so extension code may register only
// functions the program itself vouches for, never an arbitrary address.
bool IsBoundBuiltinFunction(void *function) {
  if (function == nullptr) return false;
  for (QdScriptBuiltinModule *entry = QdScriptGetFirstBuiltinModule(); entry != nullptr;
       entry = entry->next) {
    const QdScriptModule *module = entry->module;
    if (module == nullptr) continue;
    for (uint32_t i = 0; i < module->definition_count; i++) {
      const QdScriptDefinition *definition = module->definitions[i];
      if (definition->kind != kQdScriptDefinitionKindForeignHandler) continue;
      const auto *foreign = reinterpret_cast<const QdScriptForeignHandlerDefinition *>(definition);
      if (foreign->binding_kind == kQdScriptBindingKindC && foreign->function == function)
        return true;
    }
  }
  return false;
}

}  // namespace

extern "C" {

bool QdEngineAddRunloopAction(void *callback, void *context, void **r_action) {
  *r_action = nullptr;
  if (!IsBoundBuiltinFunction(callback))
    return QdScriptThrowGenericReason("run loop callback is not a bound function");
  if (gScreen == nullptr) return false;
  QdRunloopAction *action = nullptr;
  if (!gScreen->addRunloopAction(reinterpret_cast<QdRunloopCallback>(callback), context, &action))
    return false;
  *r_action = action;
  return true;
}

void QdEngineRemoveRunloopAction(void *action) {
  if (gScreen != nullptr && action != nullptr)
    gScreen->removeRunloopAction(static_cast<QdRunloopAction *>(action));
}

bool QdEngineRunloopWait(void) {
  if (gScreen != nullptr) gScreen->wait(60.0, true, true);
  return true;
}

void QdEngineRunloopBreakWait(void) {
  QdNotifyWake();
}

}  // extern "C"

bool QdEngineModuleInitialize() {
  return QdEngineScriptObjectsInitialize() && QdEngineLogInitialize();
}

void QdEngineModuleFinalize() {
  QdEngineForgetMessageName();
  QdEngineLogFinalize();
  QdEngineScriptObjectsFinalize();
}
