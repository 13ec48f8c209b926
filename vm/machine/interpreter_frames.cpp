// Calls between bytecode handlers: pushing a callee's frame, with the arguments a parameter
// takes as they are handed over without conversion (anything else takes the general call's
// conversions and errors), and returning, which hands the result and the out and inout values
// to the caller's registers or, from the first frame, to the caller's arguments.
#include "foundation/foundation.h"
#include "vm/machine/frame.h"
#include "vm/machine/interpreter_calls.h"
#include "vm/machine/runtime_errors.h"

namespace {

// Stores a returned value into the caller's register. Plain contents go into the value the
// register holds where it lies when the register is its only holder and the value is of the
// very type, so a handler returning what it was given makes no new value each call: the
// register's store would have taken the returned value as it is, and no one else sees its
// contents change.
void StoreReturnedValue(QdScriptExecution *execution, uint32_t index, QdValueRef value) {
  const QdScriptType *record = QdScriptFrameGetRegisterTypeRecord(execution->frame, index);
  if (record != nullptr && (record->shortcuts & kQdScriptTypeHoldsPlainBytes) != 0 &&
      QdForeignValueGetTypeIfForeign(value) == record->named_type) {
    void *contents = QdForeignValueGetContentsIfSoleHolderInline(execution->frame->registers[index],
                                                                 record->named_type);
    // The callee's frame still holds the returned value, so it is never the register's sole
    // value.
    if (contents != nullptr) {
      QdScriptCopyPlainContents(contents, QdForeignValueGetContentsPtr(value), record->plain_size);
      return;
    }
  }
  QdScriptExecutionStoreRegister(execution, index, value);
}

// Hands each out and inout value the callee left to the register the caller passed.
void StoreOutputs(QdScriptExecution *execution, const QdScriptFrame *frame) {
  for (uint32_t i = 0; !execution->error && i < frame->type->parameter_count; i++)
    if (frame->type->parameters[i].mode != kQdScriptParameterModeIn)
      QdScriptExecutionStoreRegister(execution, frame->argument_map[i], frame->registers[i]);
}

}  // namespace

// Kept out of the instruction loop, whose registers are all in use. The frame is made first and
// takes each argument as its parameter reads it; the first argument a parameter would convert
// or refuse, or an unassigned one, sends the call to the general path with a fresh frame.
[[gnu::noinline]] void QdScriptExecutionCallHandler(
    QdScriptExecution *execution, QdScriptInstance *instance, QdScriptDefinition *definition,
    uint32_t result_register, const uint32_t *argument_registers, uint32_t argument_count) {
  const auto *handler = reinterpret_cast<const QdScriptHandlerDefinition *>(definition);
  QdScriptModule *module = instance->module;
  const QdScriptHandlerType *type = QdScriptHandlerTypeOf(module, handler);
  QdScriptFrame *frame;
  if (type == nullptr || argument_count != type->parameter_count) {
    QdScriptExecutionInvoke(execution, instance, definition, result_register, argument_registers,
                            argument_count);
    return;
  }
  // Nothing here converts or raises, so nothing reads the current module the general push sets.
  if (!QdScriptExecutionMayPushFrame(execution) ||
      !QdScriptFrameCreate(instance, handler, type, &frame)) {
    QdScriptExecutionFail(execution);
    return;
  }
  const QdValueRef *registers = execution->frame->registers;
  bool outputs = false;
  for (uint32_t i = 0; i < argument_count; i++) {
    uint32_t mode = type->parameters[i].mode;
    if (mode != kQdScriptParameterModeIn) outputs = true;
    if (mode == kQdScriptParameterModeOut) continue;
    QdValueRef value = registers[argument_registers[i]];
    if (value == nullptr ||
        !QdScriptTypeTakesAsItIs(module->types[type->parameters[i].type], value)) {
      QdScriptFrameDestroy(frame);
      QdScriptExecutionInvoke(execution, instance, definition, result_register, argument_registers,
                              argument_count);
      return;
    }
    frame->registers[i] = QdValueRetain(value);
  }
  QdScriptExecutionEnterFrame(execution, frame, result_register, argument_registers, argument_count,
                              outputs);
}

void QdScriptExecutionReturn(QdScriptExecution *execution) {
  QdScriptFrame *frame = execution->frame;
  QdValueRef value = kQdNull;
  if (execution->argument_count == 1) {
    value = frame->registers[execution->arguments[0]];
    if (value == nullptr) {
      QdScriptExecutionFetchRegister(execution, execution->arguments[0]);
      return;
    }
  }
  const QdScriptHandlerType *type = frame->type;
  for (uint32_t i = 0; i < type->parameter_count; i++) {
    if (type->parameters[i].mode == kQdScriptParameterModeIn || frame->registers[i] != nullptr)
      continue;
    QdScriptThrowLocalVariableUsedBeforeAssignedError(frame->instance, &frame->handler->base, i);
    QdScriptExecutionFail(execution);
    return;
  }
  // A value the return type takes as it is stays borrowed: the frame or the module holds it
  // until the frame is destroyed.
  const QdScriptType *record = frame->instance->module->types[type->return_type];
  QdValueRef converted = value, owned = nullptr;
  if (record != nullptr && !QdScriptTypeTakesAsItIs(record, value)) {
    QdScriptConversion conversion = QdScriptConvert(value, record->type_info, &owned);
    if (conversion != kQdScriptConversionDone) {
      if (conversion == kQdScriptConversionRefused)
        QdScriptThrowInvalidReturnValueError(frame->instance, &frame->handler->base, value);
      QdScriptExecutionFail(execution);
      return;
    }
    converted = owned;
  }
  QdScriptFrame *caller = frame->caller;
  execution->frame = caller;
  if (caller == nullptr) {
    if (execution->caller_result != nullptr) *execution->caller_result = QdValueRetain(value);
    for (uint32_t i = 0; i < type->parameter_count; i++) {
      if (type->parameters[i].mode == kQdScriptParameterModeIn) continue;
      QdValueRelease(execution->caller_arguments[i]);
      execution->caller_arguments[i] = frame->registers[i];
      frame->registers[i] = nullptr;
    }
  } else {
    execution->depth--;
    execution->next = frame->return_record;
    if (frame->result_register != kQdScriptNoRegister)
      StoreReturnedValue(execution, frame->result_register, converted);
    if (frame->argument_map != nullptr) StoreOutputs(execution, frame);
  }
  if (owned != nullptr) QdValueRelease(owned);
  // A failed store into the caller leaves the caller innermost, at its next instruction.
  QdScriptFrameDestroy(frame);
}
