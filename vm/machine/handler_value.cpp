// Handler values of module instances: the cache of one value per definition, kept sorted by
// definition address, and the operations of the values, which run the definition on the
// instance while it lives.
#include "foundation/foundation.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/interpreter.h"
#include "vm/machine/runtime_errors.h"

namespace {

// Makes the handler values that run a definition on an instance, and caches them in the instance's
// sorted array. A request bisects the array by definition address and returns the entry found
// there; on a miss it creates a value whose context links instance and definition, and inserts it
// at the bisected index. Running or describing the value comes back through the callback table,
// which reads that context. The array owns its values while their contexts do not count the
// instance, so both callbacks test the link for null first.
QdScriptHandlerContext *ContextOf(QdHandlerRef value) {
  return static_cast<QdScriptHandlerContext *>(QdHandlerGetContext(value));
}

bool InvokeHandlerValue(void *context, QdValueRef *arguments, uint32_t argument_count,
                        QdValueRef *r_result) {
  auto *link = static_cast<QdScriptHandlerContext *>(context);
  if (link->instance == nullptr)
    return QdScriptThrowGenericReason("handler called after its instance was destroyed");
  // A foreign handler's definition can have a value too, but the cast below fits only the handler
  // kind, so this test must come before it.
  if (link->definition->kind != kQdScriptDefinitionKindHandler)
    return QdScriptThrowGenericReason(
        "out-of-frame indirect foreign handler calls not yet supported");
  // The run may release the last other reference to the instance.
  QdScriptInstance *instance = QdScriptRetainInstance(link->instance);
  bool ran = QdScriptInstanceRunHandler(
      instance, reinterpret_cast<const QdScriptHandlerDefinition *>(link->definition), arguments,
      argument_count, r_result);
  // This may destroy the instance, which also nulls the link, so neither is read after it; the
  // outcome was saved beforehand.
  QdScriptReleaseInstance(instance);
  return ran;
}

bool DescribeHandlerValue(void *context, QdStringRef *r_description) {
  auto *link = static_cast<QdScriptHandlerContext *>(context);
  if (link->instance == nullptr)
    return QdStringCreateWithCString("<handler of a destroyed instance>", r_description);
  QdScriptModule *module = link->instance->module;
  // A handler "f" of module "m" is described as "m.f()".
  return QdStringFormat(r_description, "%@.%@()", QdNameGetString(module->name),
                        QdNameGetString(QdScriptGetNameOfDefinition(module, link->definition)));
}

// The index at which the definition's entry is, or would be inserted.
uint32_t Bisect(const QdScriptInstance *instance, const QdScriptDefinition *definition) {
  // Entries before low have smaller addresses and those from high on do not. With entries at 10,
  // 20 and 30, looking for 25 tries 20 (low becomes 2), then 30 (high becomes 2), and gives 2. An
  // empty array gives 0 without being read.
  uint32_t low = 0, high = instance->handler_value_count;
  while (low < high) {
    uint32_t middle = low + (high - low) / 2;
    if (instance->handler_values[middle].definition < definition)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

bool Insert(QdScriptInstance *instance, uint32_t at, const QdScriptHandlerValueEntry &entry) {
  if (instance->handler_value_count == instance->handler_value_capacity) {
    // Room grows 4, 8, 16, so the fifth entry triggers the second allocation.
    uint32_t capacity =
        instance->handler_value_capacity == 0 ? 4 : instance->handler_value_capacity * 2;
    void *block;
    if (!QdMemoryReallocate(instance->handler_values, capacity * sizeof(QdScriptHandlerValueEntry),
                            &block))
      return false;
    instance->handler_values = static_cast<QdScriptHandlerValueEntry *>(block);
    instance->handler_value_capacity = capacity;
  }
  QdScriptHandlerValueEntry *values = instance->handler_values;
  // Moves from the end down so that no entry is overwritten before it is copied: with three
  // entries and at 1, index 2 goes to 3, then 1 to 2.
  for (uint32_t i = instance->handler_value_count; i > at; i--) values[i] = values[i - 1];
  values[at] = entry;
  instance->handler_value_count++;
  return true;
}

}  // namespace

extern "C" {

// The address of this table also marks a value as the machine's own, see
// QdScriptHandlerIsInternal.
const QdHandlerCallbacks kQdScriptHandlerCallbacks = {
    sizeof(QdScriptHandlerContext), nullptr, InvokeHandlerValue, DescribeHandlerValue, nullptr,
};

bool QdScriptInstanceGetHandlerValue(QdScriptInstance *instance, QdScriptDefinition *definition,
                                     QdHandlerRef *r_value) {
  uint32_t at = Bisect(instance, definition);
  // The index equals the count when every entry is smaller, so the bound is tested before the
  // entry is read.
  if (at < instance->handler_value_count && instance->handler_values[at].definition == definition) {
    *r_value = instance->handler_values[at].value;
    return true;
  }
  QdScriptHandlerContext context = {instance, definition};
  QdHandlerRef value;
  if (!QdHandlerCreate(QdScriptGetTypeOfDefinition(instance->module, definition),
                       &kQdScriptHandlerCallbacks, &context, &value))
    return false;
  // On success the array takes over the only reference made here; on failure nothing else holds
  // it, so it is released. The index is valid only while no entry has been added since Bisect.
  if (!Insert(instance, at, {definition, value})) {
    QdValueRelease(value);
    return false;
  }
  *r_value = value;
  return true;
}

bool QdScriptHandlerIsInternal(QdHandlerRef value) {
  return QdHandlerGetCallbacks(value) == &kQdScriptHandlerCallbacks;
}

// The value must be one that QdScriptHandlerIsInternal accepts, since its context is cast
// unchecked.
void QdScriptHandlerGetInstanceAndDefinition(QdHandlerRef value, QdScriptInstance **r_instance,
                                             QdScriptDefinition **r_definition) {
  QdScriptHandlerContext *context = ContextOf(value);
  *r_instance = context->instance;
  *r_definition = context->definition;
}

}  // extern "C"
