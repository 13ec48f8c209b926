// What the engine and the widget host do to an instance by name: read and write its exported
// properties through their variable or handler accessors, and call its exported handlers.
#include "foundation/foundation.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/interpreter.h"
#include "vm/machine/runtime_errors.h"

namespace {

// The definition an accessor index names (a definition index plus one; 0 for none).
QdScriptDefinition *AccessorOf(QdScriptModule *module, uint32_t accessor) {
  // Accessor 1 names definitions[0] and accessor 3 names definitions[2].
  return accessor == 0 ? nullptr : module->definitions[accessor - 1];
}

// The exported property of the name; a missing one raises the property-not-found error.
bool FindProperty(QdScriptInstance *instance, QdNameRef property, QdScriptDefinition **r_definition,
                  const QdScriptPropertyDefinition **r_accessors) {
  // Both results point at the same definition, once as the base type and once as the property
  // type, and the accessors are set only on success.
  if (!QdScriptLookupPropertyDefinition(instance->module, property, r_definition))
    return QdScriptThrowPropertyNotFoundError(instance, property);
  *r_accessors = reinterpret_cast<const QdScriptPropertyDefinition *>(*r_definition);
  return true;
}

// The cast is unchecked, so a caller must have tested the kind or got the definition from a
// handler lookup.
const QdScriptHandlerDefinition *AsHandler(const QdScriptDefinition *definition) {
  return reinterpret_cast<const QdScriptHandlerDefinition *>(definition);
}

}  // namespace

extern "C" {

bool QdScriptInstanceGetProperty(QdScriptInstance *instance, QdNameRef property,
                                 QdValueRef *r_value) {
  QdScriptModule *module = instance->module;
  QdScriptDefinition *definition;
  const QdScriptPropertyDefinition *accessors = nullptr;
  if (!FindProperty(instance, property, &definition, &accessors)) return false;
  // A property without a getter would otherwise name the definition before the first.
  QdScriptDefinition *getter = AccessorOf(module, accessors->getter);
  if (getter == nullptr) return QdScriptThrowGenericReason("property is not readable");
  if (getter->kind == kQdScriptDefinitionKindVariable) {
    QdValueRef value =
        instance->slots[reinterpret_cast<const QdScriptVariableDefinition *>(getter)->slot_index];
    // A null pointer means nothing was ever stored, unlike kQdNull, which is a value and is
    // returned as one. The error gets the property's definition, not the variable's.
    if (value == nullptr) return QdScriptThrowPropertyUsedBeforeAssignedError(instance, definition);
    *r_value = QdValueRetain(value);
    // The caller's own reference keeps the value alive when a later write to the slot releases the
    // old one.
    return true;
  }
  // Any other kind fails without an error being raised here.
  if (getter->kind != kQdScriptDefinitionKindHandler) return false;
  return QdScriptInstanceRunHandler(instance, AsHandler(getter), nullptr, 0, r_value);
}

bool QdScriptInstanceSetProperty(QdScriptInstance *instance, QdNameRef property, QdValueRef value) {
  QdScriptModule *module = instance->module;
  QdScriptDefinition *definition;
  const QdScriptPropertyDefinition *accessors = nullptr;
  if (!FindProperty(instance, property, &definition, &accessors)) return false;
  QdScriptDefinition *setter = AccessorOf(module, accessors->setter);
  if (setter == nullptr) return QdScriptThrowPropertyIsReadOnlyError(instance, property);
  QdTypeInfoRef expected;
  // A variable setter expects the variable's own type, a handler setter the type of its first
  // parameter.
  if (setter->kind == kQdScriptDefinitionKindVariable)
    expected = QdScriptGetTypeOfDefinition(module, setter);
  else if (setter->kind == kQdScriptDefinitionKindHandler)
    expected = QdScriptGetTypeOfParameter(module, setter, 0);
  else
    return false;
  if (!QdTypeInfoConforms(QdValueGetTypeInfo(value), expected)) {
    // A false answer means either that the value does not conform or that the check itself failed.
    // A pending error tells the second case and is left in place instead of being replaced by the
    // invalid-value error.
    if (QdErrorIsPending()) return false;
    return QdScriptThrowInvalidPropertyValueError(instance, definition, expected, value);
  }
  if (setter->kind == kQdScriptDefinitionKindVariable) {
    QdValueRef &slot =
        instance->slots[reinterpret_cast<const QdScriptVariableDefinition *>(setter)->slot_index];
    QdValueRef previous = slot;
    // The new reference is taken and stored before the old one is dropped, so writing the value
    // the slot already holds works, and the slot never points at a released value.
    slot = QdValueRetain(value);
    QdValueRelease(previous);
    return true;
  }
  // The array holds a reference of its own because the run may write another value back into it;
  // what is released afterwards is whatever the entry then holds, not necessarily the value passed
  // in.
  QdValueRef arguments[] = {QdValueRetain(value)};
  QdValueRef result = nullptr;
  bool ran = QdScriptInstanceRunHandler(instance, AsHandler(setter), arguments, 1, &result);
  QdValueRelease(arguments[0]);
  // A setter's result is discarded; it starts as null so that a run that stores none leaves a
  // defined pointer here.
  QdValueRelease(result);
  return ran;
}

bool QdScriptInstanceCallHandler(QdScriptInstance *instance, QdNameRef handler,
                                 QdValueRef *arguments, uint32_t argument_count,
                                 QdValueRef *r_result) {
  QdScriptDefinition *definition;
  // A missing handler is an error here, while QdScriptInstanceCallHandlerIfExists treats it as
  // success.
  if (!QdScriptLookupHandlerDefinition(instance->module, handler, &definition))
    return QdScriptThrowHandlerNotFoundError(instance, handler);
  return QdScriptInstanceRunHandler(instance, AsHandler(definition), arguments, argument_count,
                                    r_result);
}

bool QdScriptInstanceCallHandlerIfExists(QdScriptInstance *instance, QdNameRef handler,
                                         QdValueRef *arguments, uint32_t argument_count,
                                         QdValueRef *r_result) {
  QdScriptDefinition *definition;
  if (!QdScriptLookupHandlerDefinition(instance->module, handler, &definition)) {
    // The null value is retained so that the caller releases the result the same way whether or
    // not the handler existed. The arguments stay untouched on this path, and r_result may be
    // null.
    if (r_result != nullptr) *r_result = QdValueRetain(kQdNull);
    return true;
  }
  // Only absence is forgiven: a handler that exists and fails still gives false.
  return QdScriptInstanceRunHandler(instance, AsHandler(definition), arguments, argument_count,
                                    r_result);
}

// Skips the lookup by name, so the caller must pass a definition of the handler kind that belongs
// to the instance's module.
bool QdScriptInstanceCallDefinition(QdScriptInstance *instance, QdScriptDefinition *handler,
                                    QdValueRef *arguments, uint32_t argument_count,
                                    QdValueRef *r_result) {
  return QdScriptInstanceRunHandler(instance, AsHandler(handler), arguments, argument_count,
                                    r_result);
}

}  // extern "C"
