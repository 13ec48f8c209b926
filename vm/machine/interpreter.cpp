// Running a handler: the widget hooks and the current module around the run, the first frame
// made from the caller's arguments, the loop that decodes and executes instructions until the
// first frame returns or an error stops it, and the backtrace a failed run adds to its error,
// one source position per active frame.
#include "vm/machine/interpreter.h"

#include <string.h>

#include "foundation/foundation.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/frame.h"
#include "vm/machine/interpreter_calls.h"
#include "vm/machine/machine_life.h"
#include "vm/machine/module_usable.h"
#include "vm/machine/runtime_errors.h"
#include "vm/machine/shim_site.h"

namespace {

// A jump's record: the header, the jump offset and the distance to the target's record; a
// jump-if's has the condition register before the offset.
constexpr int32_t kJumpRecordWords = kQdScriptRecordHeaderWords + 2;
constexpr int32_t kJumpIfRecordWords = kQdScriptRecordHeaderWords + 3;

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
  execution->next = QdScriptDecodedInstructionAt(module, handler->start_address);
  return true;
}

// The byte a condition reads as (0 false, 1 true, anything else neither) when it is a builtin
// bool or a boolean constant; -1 for every other value, which the general jump reads. The
// constants come first: they are what library calls of boolean results leave.
struct InlineConditions {
  QdTypeInfoRef bool_type = kQdBoolTypeInfo;
  QdValueRef true_value = kQdTrue, false_value = kQdFalse;

  [[gnu::always_inline]] int32_t read(QdValueRef value) const {
    if (value == true_value) return 1;
    if (value == false_value) return 0;
    if (QdForeignValueGetTypeIfForeign(value) == bool_type)
      return *static_cast<const uint8_t *>(QdForeignValueGetContentsInline(value));
    return -1;
  }
};

// Runs an instruction through the execution: sets its record's arguments and successor there.
[[gnu::always_inline]] inline void Execute(QdScriptExecution *execution, QdScriptOpcode operation,
                                           const uint32_t *record, uint32_t words_after) {
  uint32_t count = record[0] >> 8;
  execution->arguments = record + kQdScriptRecordHeaderWords;
  execution->argument_count = count;
  execution->next = execution->arguments + count + words_after;
  switch (operation) {
    case kQdScriptOpcodeInvoke:
      QdScriptExecutionInvokeDefinition(execution);
      break;
    case kQdScriptOpcodeReturn:
      QdScriptExecutionReturn(execution);
      break;
    default:
      QdScriptExecuteInstruction(operation, execution);
      break;
  }
}

// Takes a jump-if whose condition is a builtin bool or a boolean constant, moving the record to
// the target's or the next one; false for any other condition, which the general jump reads.
// Jump-if-false wants byte 0, jump-if-true byte 1: any other byte jumps for neither.
[[gnu::always_inline]] inline bool TakeJumpIf(const InlineConditions &conditions,
                                              const QdValueRef *registers,
                                              const uint32_t **x_record, int32_t wanted) {
  const uint32_t *record = *x_record;
  int32_t read = conditions.read(registers[record[kQdScriptRecordHeaderWords]]);
  if (read < 0) return false;
  *x_record = record + (read == wanted ? static_cast<int32_t>(record[kJumpIfRecordWords - 1])
                                       : kJumpIfRecordWords);
  return true;
}

// Runs instructions from the module's table until the first frame returns or one fails. The
// record being run and the innermost frame's registers are held here; only calls and returns
// change frames, and only instructions run through the execution can fail. Each instruction
// goes on to the next through the table of targets, by the low bits of the record's operation
// (an end record's lead to the general path, which refuses it).
void Run(QdScriptExecution *execution) {
  static const void *const kTargets[16] = {
      &&jump,  &&jump_if_false, &&jump_if_true, &&other, &&other, &&leave, &&invoke, &&other,
      &&other, &&other,         &&other,        &&other, &&other, &&other, &&other,  &&other};
  const InlineConditions conditions;
  const uint32_t *record = execution->next;
  QdValueRef *registers = execution->frame->registers;
  QdScriptShimSite *const *sites = execution->frame->instance->module->shim_sites;
  const QdScriptShimSiteCall list_element = gQdScriptListElementSiteCall;
  goto *kTargets[record[0] & 0xF];
jump:
  record += static_cast<int32_t>(record[kJumpRecordWords - 1]);
  goto *kTargets[record[0] & 0xF];
jump_if_false:
  if (!TakeJumpIf(conditions, registers, &record, 0)) goto other;
  goto *kTargets[record[0] & 0xF];
jump_if_true:
  if (!TakeJumpIf(conditions, registers, &record, 1)) goto other;
  goto *kTargets[record[0] & 0xF];
invoke : {
  // An invoke whose site was resolved before calls its builtin shim's site from here, or goes
  // the general way when the site does not make the call; a site not yet resolved is resolved by
  // the invoke's own path. A site's call changes no frame, so the registers and sites stay, and
  // reads no successor, which the execution is told only when the run stops or goes the general
  // way.
  uint32_t count = record[0] >> 8;
  const QdScriptShimSite *site = sites[record[kQdScriptRecordHeaderWords + count]];
  if (site == nullptr) {
    Execute(execution, kQdScriptOpcodeInvoke, record, 1);
    goto after;
  }
  // A steady list iteration's step is taken here, without the call, when it gives an element;
  // it cannot fail.
  if (site->call == list_element && qd_shim_site::StepListElement(execution, site)) {
    record += kQdScriptRecordHeaderWords + count + 1;
    goto *kTargets[record[0] & 0xF];
  }
  if (site->call(execution, site)) {
    record += kQdScriptRecordHeaderWords + count + 1;
    if (execution->error) {
      execution->next = record;
      return;
    }
    goto *kTargets[record[0] & 0xF];
  }
  execution->next = record + kQdScriptRecordHeaderWords + count + 1;
  execution->arguments = record + kQdScriptRecordHeaderWords;
  execution->argument_count = count;
  QdScriptExecutionInvokeWithoutSite(execution);
  goto after;
}
leave:
  Execute(execution, kQdScriptOpcodeReturn, record, 0);
  if (execution->frame == nullptr) return;
  goto after;
other : {
  QdScriptOpcode operation = record[0] & 0xFF;
  Execute(execution, operation, record, QdScriptOperationHasTrailingWord(operation) ? 1 : 0);
}
after:
  if (execution->error) return;
  record = execution->next;
  registers = execution->frame->registers;
  sites = execution->frame->instance->module->shim_sites;
  goto *kTargets[record[0] & 0xF];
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
  uint32_t address = QdScriptDecodedInstructionOffset(execution->next);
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
    address = frame->return_record != nullptr
                  ? QdScriptDecodedInstructionOffset(frame->return_record)
                  : 0;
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

// A local of the outermost run on the native stack; null outside runs. A run started inside
// another one (a foreign call calling back into the machine) nests native calls, so it is
// refused once the native stack has grown this far below the outermost run.
const char *gScriptOutermostRun = nullptr;
constexpr size_t kNestedRunStackBudget = 512 * 1024;

// Marks the outermost run for the runs it nests; false when a nested run would go too deep.
class NestedRunScope {
 public:
  NestedRunScope() : outermost_(gScriptOutermostRun == nullptr) {
    if (outermost_) gScriptOutermostRun = static_cast<const char *>(__builtin_frame_address(0));
  }
  ~NestedRunScope() {
    if (outermost_) gScriptOutermostRun = nullptr;
  }
  NestedRunScope(const NestedRunScope &) = delete;
  NestedRunScope &operator=(const NestedRunScope &) = delete;

  bool allowed() const {
    const char *here = static_cast<const char *>(__builtin_frame_address(0));
    const char *base = gScriptOutermostRun;
    size_t used = base > here ? static_cast<size_t>(base - here) : static_cast<size_t>(here - base);
    return used <= kNestedRunStackBudget;
  }

 private:
  bool outermost_;
};

}  // namespace

bool QdScriptExecutionThrowTooDeep(QdScriptExecution *execution) {
  QdScriptThrowGenericReason("handler calls nested too deeply");
  return QdScriptExecutionFail(execution);
}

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
  NestedRunScope nesting;
  if (!nesting.allowed()) return QdScriptThrowGenericReason("handler calls nested too deeply");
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
  execution.depth = 0;
  if (!PushFirstFrame(&execution, instance, handler, arguments, argument_count))
    execution.error = true;
  if (!execution.error) Run(&execution);

  QdScriptWidgetLeaveHook leave = QdScriptGetWidgetLeaveHook();
  if (is_widget && leave != nullptr) leave(instance, instance->host_pointer, token);
  QdScriptSetCurrentModule(previous);
  return Finish(&execution);
}

}  // extern "C"
