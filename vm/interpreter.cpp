// Running a handler: the widget hooks and the current module around the run, the first frame
// made from the caller's arguments, the loop that decodes and executes instructions until the
// first frame returns or an error stops it, and the backtrace a failed run adds to its error,
// one source position per active frame.
#include "vm/interpreter.h"

#include <string.h>

#include "foundation/foundation.h"
#include "vm/definition_info.h"
#include "vm/frame.h"
#include "vm/machine.h"
#include "vm/module_usable.h"
#include "vm/runtime_errors.h"

namespace {

bool PushFirstFrame(QdScriptExecution *execution, QdScriptInstance *instance,
                    const QdScriptHandlerDefinition *handler, QdValueRef *arguments,
                    uint32_t argument_count) {
  QdScriptModule *module = instance->module;
  const QdScriptHandlerType *type = QdScriptHandlerTypeOf(module, handler);
  if (argument_count != type->parameter_count)
    return QdScriptThrowWrongNumberOfArgumentsError(instance, &handler->base, argument_count);
  QdScriptFrame *frame;
  if (!QdScriptFrameCreate(instance, handler, type, &frame)) return false;
  for (uint32_t i = 0; i < type->parameter_count; i++) {
    if (type->parameters[i].mode == kQdScriptParameterModeOut) continue;
    QdValueRef converted = nullptr;
    QdScriptConversion conversion =
        arguments[i] == nullptr
            ? kQdScriptConversionRefused
            : QdScriptConvertToRecord(arguments[i], module->types[type->parameters[i].type],
                                      &converted);
    if (conversion != kQdScriptConversionDone) {
      QdScriptFrameDestroy(frame);
      if (conversion == kQdScriptConversionFailed) return false;
      QdValueRef shown = arguments[i] != nullptr ? arguments[i] : kQdNull;
      return QdScriptThrowInvalidArgumentError(instance, &handler->base, i, shown);
    }
    frame->registers[i] = converted;
  }
  execution->frame = frame;
  execution->next = module->bytecode + handler->start_address;
  return true;
}

// Reads the instruction at the cursor from the module's table, which the check filled with
// every instruction of its handlers.
inline void ReadDecoded(QdScriptExecution *execution, const QdScriptModule *module) {
  execution->offset = static_cast<uint32_t>(execution->next - module->bytecode);
  const uint32_t *record = QdScriptDecodedInstructionAt(module, execution->offset);
  execution->operation = record[0] & 0xFF;
  execution->argument_count = record[0] >> 8;
  execution->next = module->bytecode + record[1];
  execution->arguments = record + 2;
}

// The position record of the handler that covers an address inside it: the last one of the
// handler's below the address, or its first; null when the handler has none, since another
// handler's positions say nothing of this one's lines.
const QdScriptPosition *PositionBefore(const QdScriptModule *module,
                                       const QdScriptHandlerDefinition *handler, uint32_t address) {
  const QdScriptPosition *found = nullptr;
  for (uint32_t i = 0; i < module->position_count; i++) {
    const QdScriptPosition &position = module->positions[i];
    if (position.address < handler->start_address || position.address >= handler->finish_address)
      continue;
    if (found != nullptr && position.address >= address) break;
    found = &position;
  }
  return found;
}

// Adds one backtrace entry per frame, innermost first, freeing the frames.
bool Unwind(QdScriptExecution *execution, QdErrorRef error) {
  bool unwound = true;
  uint32_t address =
      static_cast<uint32_t>(execution->next - execution->frame->instance->module->bytecode);
  while (execution->frame != nullptr) {
    QdScriptFrame *frame = execution->frame;
    const QdScriptModule *module = frame->instance->module;
    const QdScriptPosition *position =
        unwound ? PositionBefore(module, frame->handler, address) : nullptr;
    if (position != nullptr) {
      QdValueRef file = position->file < module->source_file_count
                            ? QdNameGetString(module->source_files[position->file])
                            : kQdEmptyString;
      unwound = QdErrorUnwind(error, file, position->line, 1);
    }
    address = frame->return_address;
    execution->frame = frame->caller;
    QdScriptFrameDestroy(frame);
  }
  return unwound;
}

bool Finish(QdScriptExecution *execution) {
  if (!execution->error) return true;
  QdAutoRef<QdErrorRef> error;
  if (!QdErrorCatch(&error) && !QdScriptCreateErrorPropagatedWithoutObjectError(&error)) {
    while (execution->frame != nullptr) {
      QdScriptFrame *frame = execution->frame;
      execution->frame = frame->caller;
      QdScriptFrameDestroy(frame);
    }
    return false;
  }
  if (execution->frame != nullptr && !Unwind(execution, error)) return false;
  QdErrorThrow(error);
  return false;
}

}  // namespace

extern "C" {

bool QdScriptExecutionFail(QdScriptExecution *execution) {
  execution->error = true;
  return false;
}

bool QdScriptInstanceRunHandler(QdScriptInstance *instance,
                                const QdScriptHandlerDefinition *handler, QdValueRef *arguments,
                                uint32_t argument_count, QdValueRef *r_result) {
  if (handler == nullptr || handler->base.kind != kQdScriptDefinitionKindHandler)
    return QdScriptThrowGenericReason("definition is not a handler");
  QdScriptModule *module = instance->module;
  bool is_widget = QdScriptIsModuleAWidget(module);
  void *token = nullptr;
  QdScriptWidgetEnterHook enter = QdScriptGetWidgetEnterHook();
  if (is_widget && enter != nullptr)
    token = enter(instance, instance->host_pointer, arguments, argument_count);
  QdScriptModule *previous = QdScriptSetCurrentModule(module);

  QdScriptExecution execution;
  execution.error = false;
  execution.frame = nullptr;
  execution.arguments = nullptr;
  execution.caller_arguments = arguments;
  execution.caller_argument_count = argument_count;
  execution.caller_result = r_result;
  if (!PushFirstFrame(&execution, instance, handler, arguments, argument_count))
    execution.error = true;
  while (!execution.error && execution.frame != nullptr) {
    ReadDecoded(&execution, execution.frame->instance->module);
    QdScriptExecuteInstruction(execution.operation, &execution);
  }

  QdScriptWidgetLeaveHook leave = QdScriptGetWidgetLeaveHook();
  if (is_widget && leave != nullptr) leave(instance, instance->host_pointer, token);
  QdScriptSetCurrentModule(previous);
  return Finish(&execution);
}

}  // extern "C"
