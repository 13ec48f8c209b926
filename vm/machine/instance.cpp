// Module instances: creation with each variable's slot at its type's default, the shared
// instance of non-widget modules, and destruction, which cuts the weak links of its handler
// values.
#include "vm/machine/instance.h"

#include "foundation/foundation.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/module_usable.h"

namespace {

// Gives every variable whose type has a default that value; the others stay unassigned.
void SetSlotDefaults(QdScriptModule *module, QdValueRef *slots) {
  for (uint32_t i = 0; i < module->definition_count; i++) {
    const QdScriptDefinition *definition = module->definitions[i];
    if (definition->kind != kQdScriptDefinitionKindVariable) continue;
    const auto *variable = reinterpret_cast<const QdScriptVariableDefinition *>(definition);
    QdValueRef initial = QdTypeInfoGetDefault(QdScriptGetTypeOfDefinition(module, definition));
    // The slot takes its own reference, which QdScriptDestroyInstance releases.
    if (initial != nullptr) slots[variable->slot_index] = QdValueRetain(initial);
  }
}

}  // namespace

extern "C" {

bool QdScriptModuleCreateInstance(QdScriptModule *module, QdScriptInstance **r_instance) {
  if ((module->flags & kQdScriptModuleFlagUsable) == 0) return false;
  bool shared = !QdScriptIsModuleAWidget(module);
  // Every instance request for a library module gets the same slots, so a variable set through one
  // holder is seen by the others.
  if (shared && module->shared_instance != nullptr) {
    *r_instance = QdScriptRetainInstance(module->shared_instance);
    return true;
  }
  QdScriptObject *object;
  if (!QdScriptCreateObject(kQdScriptObjectKindInstance, sizeof(QdScriptInstance), &object))
    return false;
  QdScriptInstance *instance = reinterpret_cast<QdScriptInstance *>(object);
  void *slots = nullptr;
  if (module->slot_count != 0 &&
      !QdMemoryNewZeroedArray(module->slot_count, sizeof(QdValueRef), &slots)) {
    // The block is freed directly instead of being released, because destruction reads the
    // instance's module, which is not set yet.
    QdMemoryDeallocate(object);
    return false;
  }
  // Destruction still needs the module for its slot count and shared pointer, so the instance
  // keeps it alive.
  instance->module = QdScriptRetainModule(module);
  instance->slots = static_cast<QdValueRef *>(slots);
  // Relies on the zeroed array: a variable without a default keeps null, which reads as
  // unassigned.
  SetSlotDefaults(module, instance->slots);
  // The module's pointer is not counted, so it does not keep the instance alive. Once the last
  // holder lets go, the next request builds a new instance with default values.
  if (shared) module->shared_instance = instance;
  *r_instance = instance;
  return true;
}

QdScriptInstance *QdScriptRetainInstance(QdScriptInstance *instance) {
  QdScriptRetainObject(&instance->base);
  return instance;
}

void QdScriptReleaseInstance(QdScriptInstance *instance) {
  if (instance != nullptr) QdScriptReleaseObject(&instance->base);
}

QdScriptModule *QdScriptGetModuleOfInstance(QdScriptInstance *instance) {
  return instance->module;
}

void QdScriptSetInstanceHostPtr(QdScriptInstance *instance, void *host_pointer) {
  instance->host_pointer = host_pointer;
}

void *QdScriptGetInstanceHostPtr(QdScriptInstance *instance) {
  return instance->host_pointer;
}

void QdScriptDestroyInstance(QdScriptInstance *instance) {
  QdScriptModule *module = instance->module;
  for (uint32_t i = 0; i < instance->handler_value_count; i++) {
    QdHandlerRef value = instance->handler_values[i].value;
    // Others may still hold the handler value, so its link is cut for them. This comes before the
    // release, which may free the value along with its context.
    static_cast<QdScriptHandlerContext *>(QdHandlerGetContext(value))->instance = nullptr;
    QdValueRelease(value);
  }
  QdMemoryDeallocate(instance->handler_values);
  if (instance->slots != nullptr) {
    for (uint32_t i = 0; i < module->slot_count; i++) QdValueRelease(instance->slots[i]);
    QdMemoryDeallocate(instance->slots);
  }
  // Clears the module's uncounted pointer so that a later request cannot retain a dead instance; a
  // widget's instance never matches.
  if (module->shared_instance == instance) module->shared_instance = nullptr;
  // Comes last because the slot loop and the shared pointer above still use the module, and this
  // may drop its last reference.
  QdScriptReleaseModule(module);
}

}  // extern "C"
