// Calls inside a run: invoking a definition (a bytecode handler pushes a frame onto the same
// run, a foreign handler is called natively, a group first picks its cheapest handler) and
// invoking handler values. Returning is interpreter_frames.cpp's.
#include "vm/machine/interpreter_calls.h"
#include "foundation/foundation.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/foreign_call.h"
#include "vm/machine/frame.h"
#include "vm/machine/machine_life.h"
#include "vm/machine/runtime_errors.h"
#include "vm/machine/shim_call.h"

namespace {

// Follows an external definition to what it resolved to and its module's shared instance.
bool Follow(QdScriptExecution *execution, QdScriptInstance **x_instance,
            QdScriptDefinition **x_definition) {
  QdScriptDefinition *definition = *x_definition;
  // Any other kind passes through with instance and definition unchanged, so callers can run every
  // definition through here. One link is followed, not a chain.
  if (definition->kind != kQdScriptDefinitionKindExternal) return true;
  QdScriptModule *module = (*x_instance)->module;
  const auto *external = reinterpret_cast<const QdScriptExternalDefinition *>(definition);
  // The index counts in the importing module's table, so the module has to be read before the
  // instance is replaced below.
  const QdScriptImportedDefinition &imported = module->imported_definitions[external->index];
  QdScriptInstance *shared =
      imported.resolved_module != nullptr ? imported.resolved_module->shared_instance : nullptr;
  // Both outputs are still untouched here; a failed follow leaves the caller's pair as it was,
  // with the error flag set.
  if (imported.resolved_definition == nullptr || shared == nullptr) {
    QdScriptThrowGenericReason("imported definition has no instance");
    return QdScriptExecutionFail(execution);
  }
  *x_instance = shared;
  *x_definition = imported.resolved_definition;
  return true;
}

// Type indexes mean something only within one module, so the instance must be the one the handler
// belongs to, after any external definition has been followed.
QdTypeInfoRef ParameterType(const QdScriptInstance *instance, const QdScriptHandlerType *type,
                            uint32_t index) {
  return instance->module->types[type->parameters[index].type]->type_info;
}

// Builds the callee's frame completely while the caller's is still the innermost, then enters it.
// Nothing of the callee runs here: the run's loop picks it up from the entered frame.
void PushFrame(QdScriptExecution *execution, QdScriptInstance *instance,
               const QdScriptHandlerDefinition *handler, uint32_t result_register,
               const uint32_t *argument_registers, uint32_t argument_count) {
  QdScriptModule *module = instance->module;
  const QdScriptHandlerType *type = QdScriptHandlerTypeOf(module, handler);
  // Must come before the loop, which indexes the type's parameters by the argument count.
  if (argument_count != type->parameter_count) {
    QdScriptThrowWrongNumberOfArgumentsError(instance, &handler->base, argument_count);
    QdScriptExecutionFail(execution);
    return;
  }
  QdScriptFrame *frame;
  // The permission is asked first, so a refused call creates no frame.
  if (!QdScriptExecutionMayPushFrame(execution) ||
      !QdScriptFrameCreate(instance, handler, type, &frame)) {
    QdScriptExecutionFail(execution);
    return;
  }
  bool outputs = false;
  for (uint32_t i = 0; i < argument_count; i++) {
    // Noted before out parameters are skipped, since they too need values carried back to the
    // caller when the handler returns.
    if (type->parameters[i].mode != kQdScriptParameterModeIn) outputs = true;
    // An out parameter's register stays unassigned in the new frame, and the caller's register is
    // not read, so it may be unassigned too.
    if (type->parameters[i].mode == kQdScriptParameterModeOut) continue;
    // Reads the caller's register, because the new frame is not yet linked into the execution.
    QdValueRef value = QdScriptExecutionFetchRegister(execution, argument_registers[i]);
    // Starting as failed sends an unassigned register straight to the cleanup: the fetch has
    // already raised its error, so no second one is thrown.
    QdScriptConversion conversion = kQdScriptConversionFailed;
    if (value != nullptr)
      conversion = QdScriptConvertToRecord(value, module->types[type->parameters[i].type],
                                           &frame->registers[i]);
    if (conversion == kQdScriptConversionDone) continue;
    // Only a refusal arrives without an error of its own; a failed conversion has already raised
    // one.
    if (conversion == kQdScriptConversionRefused)
      QdScriptThrowInvalidArgumentError(instance, &handler->base, i, value);
    // The execution does not know this frame yet, so unwinding would not free it or the arguments
    // already converted into its registers.
    QdScriptFrameDestroy(frame);
    QdScriptExecutionFail(execution);
    return;
  }
  QdScriptExecutionEnterFrame(execution, frame, result_register, argument_registers, argument_count,
                              outputs);
}

// The cost of passing the arguments to one handler of a group: 0 per argument of the very
// parameter type, 1 per one that conforms; -1 when one does not conform.
int64_t CallCost(QdScriptExecution *execution, QdScriptInstance *instance,
                 const QdScriptDefinition *handler, const uint32_t *argument_registers,
                 uint32_t argument_count) {
  // Returns -2, apart from the -1 of a handler that does not fit, when an error stopped the
  // comparison. With two arguments, one of the exact type and one that only conforms, the cost is
  // 1.
  const QdScriptHandlerType *type = QdScriptGetHandlerTypeOfDefinition(instance->module, handler);
  if (type == nullptr || type->parameter_count != argument_count) return -1;
  int64_t cost = 0;
  for (uint32_t i = 0; i < argument_count; i++) {
    // Out parameters add no cost, so handlers that differ only in the types of these tie.
    if (type->parameters[i].mode == kQdScriptParameterModeOut) continue;
    QdValueRef value = QdScriptExecutionFetchRegister(execution, argument_registers[i]);
    if (value == nullptr) return -2;
    QdTypeInfoRef wanted = ParameterType(instance, type, i), actual = QdValueGetTypeInfo(value);
    if (actual == wanted) continue;
    if (!QdTypeInfoConforms(actual, wanted)) {
      // A false answer can mean either "does not conform" or "the check failed"; the pending error
      // tells them apart.
      if (QdErrorIsPending()) return -2;
      return -1;
    }
    cost++;
  }
  return cost;
}

bool ThrowNoMatchingHandler(QdScriptExecution *execution, QdScriptInstance *instance,
                            const QdScriptDefinition *group, const uint32_t *argument_registers,
                            uint32_t argument_count) {
  QdAutoRef<QdProperListRef> values;
  if (QdProperListCreateMutable(&values)) {
    bool listed = true;
    for (uint32_t i = 0; listed && i < argument_count; i++) {
      // Read directly rather than through the fetch, so an unassigned register is listed as null
      // instead of raising another error.
      QdValueRef value = execution->frame->registers[argument_registers[i]];
      listed = QdProperListPushElementOntoBack(values, value != nullptr ? value : kQdNull);
    }
    if (listed) QdScriptThrowNoMatchingHandlerError(instance, group, values);
  }
  // The run fails even when the list could not be built and the no-match error was therefore not
  // thrown.
  return QdScriptExecutionFail(execution);
}

// The cheapest handler of a group for the arguments; a tie or no candidate is an error.
bool ResolveGroup(QdScriptExecution *execution, QdScriptInstance **x_instance,
                  QdScriptDefinition **x_definition, const uint32_t *argument_registers,
                  uint32_t argument_count) {
  QdScriptInstance *group_instance = *x_instance;
  const auto *group = reinterpret_cast<const QdScriptDefinitionGroupDefinition *>(*x_definition);
  QdScriptInstance *best_instance = nullptr;
  QdScriptDefinition *best = nullptr;
  int64_t best_cost = -1;
  bool tied = false;
  for (uint32_t i = 0; i < group->handler_count; i++) {
    // Each candidate starts again from the group's own instance, since following an external one
    // may switch to another module's.
    QdScriptInstance *instance = group_instance;
    QdScriptDefinition *candidate = group_instance->module->definitions[group->handlers[i]];
    if (!Follow(execution, &instance, &candidate)) return false;
    int64_t cost = CallCost(execution, instance, candidate, argument_registers, argument_count);
    // An error while costing ends the whole search; it is cleared so that the no-match error takes
    // its place.
    if (cost == -2) {
      QdErrorReset();
      return ThrowNoMatchingHandler(execution, group_instance, *x_definition, argument_registers,
                                    argument_count);
    }
    if (cost < 0) continue;
    // A strictly cheaper handler also clears an earlier tie. Costs 1, 1, 0 choose the third
    // handler; costs 2, 1, 1 end tied and are refused.
    if (best == nullptr || cost < best_cost) {
      best = candidate;
      best_instance = instance;
      best_cost = cost;
      tied = false;
    } else if (cost == best_cost) {
      tied = true;
    }
  }
  // Instance and definition are replaced together and only on success, as the winner may live in
  // another module than the group.
  if (best == nullptr || tied)
    return ThrowNoMatchingHandler(execution, group_instance, *x_definition, argument_registers,
                                  argument_count);
  *x_instance = best_instance;
  *x_definition = best;
  return true;
}

// A handler value from elsewhere: called with the argument values, its out and inout values
// and its result stored back.
void InvokeOtherHandler(QdScriptExecution *execution, QdHandlerRef handler,
                        uint32_t result_register, const uint32_t *argument_registers,
                        uint32_t argument_count) {
  void *block = nullptr;
  // Zeroed so that entries the fetch loop never reaches are null when the array is released at the
  // end. With no arguments the block stays null and the loops do nothing.
  if (argument_count != 0 && !QdMemoryNewZeroedArray(argument_count, sizeof(QdValueRef), &block)) {
    QdScriptExecutionFail(execution);
    return;
  }
  auto *values = static_cast<QdValueRef *>(block);
  bool ready = true;
  for (uint32_t i = 0; ready && i < argument_count; i++) {
    QdValueRef value = QdScriptExecutionFetchRegister(execution, argument_registers[i]);
    ready = value != nullptr;
    // The array owns a reference to each value for the length of the call, balanced by the
    // releases at the end.
    if (ready) values[i] = QdValueRetain(value);
  }
  QdValueRef result = nullptr;
  if (ready && !QdHandlerInvoke(handler, values, argument_count, &result))
    QdScriptExecutionFail(execution);
  if (ready && !execution->error) {
    QdTypeInfoRef type = QdValueGetTypeInfo(handler);
    uint32_t parameters = QdHandlerTypeInfoGetParameterCount(type);
    // Bounded by both counts, as the parameter count comes from the handler's own type and nothing
    // here has compared it with the arguments passed.
    for (uint32_t i = 0; !execution->error && i < argument_count && i < parameters; i++) {
      // An output the handler left empty leaves the register as it was.
      if (QdHandlerTypeInfoGetParameterMode(type, i) == kQdHandlerTypeFieldModeIn ||
          values[i] == nullptr)
        continue;
      QdScriptExecutionStoreRegister(execution, argument_registers[i], values[i]);
    }
    // Stored after the outputs, so if the result register is also an output's, the result is what
    // remains.
    if (!execution->error)
      QdScriptExecutionStoreRegister(execution, result_register,
                                     result != nullptr ? result : kQdNull);
  }
  // Every path past the allocation ends here, including a failed fetch or call, so the references
  // are dropped once whatever happened.
  QdValueRelease(result);
  for (uint32_t i = 0; i < argument_count; i++) QdValueRelease(values[i]);
  QdMemoryDeallocate(block);
}

}  // namespace

// The index counts in the running frame's module, but the instance given back may be another
// module's; use the two together. On false the error flag is already set.
bool QdScriptExecutionResolveDefinition(QdScriptExecution *execution, uint32_t index,
                                        QdScriptInstance **r_instance,
                                        QdScriptDefinition **r_definition) {
  *r_instance = execution->frame->instance;
  *r_definition = (*r_instance)->module->definitions[index];
  return Follow(execution, r_instance, r_definition);
}

void QdScriptExecutionInvokeDefinition(QdScriptExecution *execution) {
  // A builtin shim called with values it takes as they are skips the invocation record.
  if (QdScriptExecutionInvokeShimSite(execution)) return;
  // Reached only when the site did not make the call; running both would invoke the definition
  // twice.
  QdScriptExecutionInvokeWithoutSite(execution);
}

// The arguments are the definition index, the result register, then the argument registers. The
// count covers all of them, so 5 words mean 3 arguments, and it must be at least 2 for the
// unsigned subtraction to hold.
void QdScriptExecutionInvokeWithoutSite(QdScriptExecution *execution) {
  QdScriptInstance *instance;
  QdScriptDefinition *definition;
  if (!QdScriptExecutionResolveDefinition(execution, execution->arguments[0], &instance,
                                          &definition))
    return;
  // Foreign calls are the most frequent invocations, so they skip the general dispatch.
  if (definition->kind == kQdScriptDefinitionKindForeignHandler) {
    QdScriptExecutionInvokeForeignHandler(
        execution, instance, reinterpret_cast<QdScriptForeignHandlerDefinition *>(definition),
        execution->arguments[1], execution->arguments + 2, execution->argument_count - 2);
    return;
  }
  if (definition->kind == kQdScriptDefinitionKindHandler) {
    QdScriptExecutionCallHandler(execution, instance, definition, execution->arguments[1],
                                 execution->arguments + 2, execution->argument_count - 2);
    return;
  }
  // Groups go on from here to have a handler picked; kinds that cannot be called get their error
  // there.
  QdScriptExecutionInvoke(execution, instance, definition, execution->arguments[1],
                          execution->arguments + 2, execution->argument_count - 2);
}

// Laid out like an invoke, except that the first word is the register holding the handler value
// instead of a definition index.
void QdScriptExecutionInvokeHandlerValue(QdScriptExecution *execution) {
  QdValueRef value = QdScriptExecutionFetchRegister(execution, execution->arguments[0]);
  if (value == nullptr) return;
  if (QdValueGetTypeCode(value) != kQdValueTypeCodeHandler) {
    QdScriptThrowNotAHandlerValueError(value);
    QdScriptExecutionFail(execution);
    return;
  }
  QdHandlerRef handler = static_cast<QdHandlerRef>(value);
  const uint32_t *arguments = execution->arguments + 2;
  uint32_t count = execution->argument_count - 2;
  // Only the machine's own handlers have an instance and definition to push a frame for; others
  // are called natively with an array of values.
  if (!QdScriptHandlerIsInternal(handler)) {
    InvokeOtherHandler(execution, handler, execution->arguments[1], arguments, count);
    return;
  }
  QdScriptInstance *instance;
  QdScriptDefinition *definition;
  QdScriptHandlerGetInstanceAndDefinition(handler, &instance, &definition);
  if (instance == nullptr) {
    QdScriptThrowGenericReason("handler called after its instance was destroyed");
    QdScriptExecutionFail(execution);
    return;
  }
  QdScriptExecutionInvoke(execution, instance, definition, execution->arguments[1], arguments,
                          count);
}

void QdScriptExecutionInvoke(QdScriptExecution *execution, QdScriptInstance *instance,
                             QdScriptDefinition *definition, uint32_t result_register,
                             const uint32_t *argument_registers, uint32_t argument_count) {
  // Comes before the switch, which must see the kind and instance of the chosen handler rather
  // than the group's.
  if (definition->kind == kQdScriptDefinitionKindDefinitionGroup &&
      !ResolveGroup(execution, &instance, &definition, argument_registers, argument_count))
    return;
  switch (definition->kind) {
    case kQdScriptDefinitionKindHandler: {
      // The callee's module is current only while its arguments are converted and its frame is
      // pushed, and is put back on success and failure alike.
      QdScriptModule *previous = QdScriptSetCurrentModule(instance->module);
      PushFrame(execution, instance, reinterpret_cast<QdScriptHandlerDefinition *>(definition),
                result_register, argument_registers, argument_count);
      QdScriptSetCurrentModule(previous);
      break;
    }
    case kQdScriptDefinitionKindForeignHandler:
      QdScriptExecutionInvokeForeignHandler(
          execution, instance, reinterpret_cast<QdScriptForeignHandlerDefinition *>(definition),
          result_register, argument_registers, argument_count);
      break;
    // External definitions end here as well, because outside a group this function does not follow
    // them; callers resolve them first.
    default:
      QdScriptThrowGenericReason("definition is not a handler");
      QdScriptExecutionFail(execution);
      break;
  }
}
