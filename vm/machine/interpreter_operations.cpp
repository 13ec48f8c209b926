// The instructions other than calls and returns: jumps on conditions, assignments, fetches and
// stores of module definitions, list and array building and register resets. Operands are used
// unchecked: validation has made every index and register sound.
#include "foundation/foundation.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/foreign_binding.h"
#include "vm/machine/frame.h"
#include "vm/machine/interpreter_calls.h"
#include "vm/machine/runtime_errors.h"

namespace {

// How a condition reads: false, true, or neither (a C bool byte that is neither 0 nor 1).
enum Condition { kFalse, kTrue, kNeither, kFailed };

// The pointer comparisons settle the two builtin types without resolving anything. A type that
// cannot be resolved counts as not boolean, and its error is cleared so that the error
// ReadCondition then throws is the one reported.
bool IsBoolType(QdTypeInfoRef type) {
  if (type == kQdBoolTypeInfo || type == kQdCBoolTypeInfo) return true;
  QdResolvedTypeInfo resolved;
  if (!QdTypeInfoResolve(type, &resolved)) {
    QdErrorReset();
    return false;
  }
  return resolved.named_type == kQdBoolTypeInfo || resolved.named_type == kQdCBoolTypeInfo;
}

// The byte is read as an integer because a C++ bool holding anything but 0 or 1 has no defined
// value. A byte of 2 gives kNeither, so neither a jump-if-false nor a jump-if-true on it is taken.
Condition ReadContentsByte(QdValueRef value) {
  uint8_t byte = *static_cast<const uint8_t *>(QdForeignValueGetContentsInline(value));
  return byte == 0 ? kFalse : byte == 1 ? kTrue : kNeither;
}

// The general reading of a condition; the run's loop reads the boolean constants and a builtin
// bool's byte itself.
Condition ReadCondition(QdScriptExecution *execution, uint32_t index) {
  QdValueRef value = execution->frame->registers[index];
  if (value == nullptr) {
    // Called for its failure alone: it throws the used-before-assigned error and marks the
    // execution as failed.
    QdScriptExecutionFetchRegister(execution, index);
    return kFailed;
  }
  if (value == kQdTrue) return kTrue;
  if (value == kQdFalse) return kFalse;
  // Only foreign values carry the builtin bool types; a named type bound to one is resolved.
  QdTypeInfoRef type = QdForeignValueGetTypeIfForeign(value);
  if (type == kQdBoolTypeInfo || type == kQdCBoolTypeInfo) return ReadContentsByte(value);
  if (type != nullptr && IsBoolType(type)) return ReadContentsByte(value);
  // Nothing is coerced to a condition: a number, a string or null in the register is an error.
  QdScriptThrowNotABooleanValueError(value);
  QdScriptExecutionFail(execution);
  return kFailed;
}

// Jumps to the record the jump's record names.
void Jump(QdScriptExecution *execution) {
  // The arguments start just after the record's header words, so stepping back over the header
  // gives the start of the jump's own record, from which its target is read.
  execution->next = QdScriptDecodedJumpTarget(execution->arguments - kQdScriptRecordHeaderWords);
}

// The wanted condition is kFalse or kTrue, so kNeither and kFailed never match and leave the next
// record as it was. After kFailed the error is already set.
void JumpIf(QdScriptExecution *execution, Condition wanted) {
  if (ReadCondition(execution, execution->arguments[0]) == wanted) Jump(execution);
}

void AssignConstant(QdScriptExecution *execution) {
  // The second operand indexes the module's values, not the frame's registers. The store still
  // converts the constant to the register's type and can fail.
  const QdScriptModule *module = execution->frame->instance->module;
  QdScriptExecutionStoreRegister(execution, execution->arguments[0],
                                 module->values[execution->arguments[1]]);
}

void Assign(QdScriptExecution *execution) {
  // The value is borrowed from the source register. The store puts a reference of its own in the
  // target before it releases the old content, so assigning a register to itself keeps the value
  // alive.
  QdValueRef value = QdScriptExecutionFetchRegister(execution, execution->arguments[1]);
  if (value != nullptr) QdScriptExecutionStoreRegister(execution, execution->arguments[0], value);
}

// The value stays borrowed on every path, so nothing is released here; the final store takes its
// own reference and converts to the register's type.
void Fetch(QdScriptExecution *execution) {
  QdScriptInstance *instance;
  QdScriptDefinition *definition;
  if (!QdScriptExecutionResolveDefinition(execution, execution->arguments[1], &instance,
                                          &definition))
    return;
  QdValueRef value = nullptr;
  QdHandlerRef handler;
  switch (definition->kind) {
    case kQdScriptDefinitionKindConstant:
      // The index belongs to the module of the resolved instance, which for an external definition
      // is not the running frame's module.
      value = instance->module
                  ->values[reinterpret_cast<QdScriptConstantDefinition *>(definition)->value];
      break;
    case kQdScriptDefinitionKindVariable:
      value =
          instance->slots[reinterpret_cast<QdScriptVariableDefinition *>(definition)->slot_index];
      // A null slot means the variable was never assigned, which differs from a variable holding
      // kQdNull: the latter is fetched like any other value.
      if (value == nullptr) {
        QdScriptThrowGlobalVariableUsedBeforeAssignedError(instance, definition);
        QdScriptExecutionFail(execution);
        return;
      }
      break;
    case kQdScriptDefinitionKindForeignHandler: {
      bool available;
      // A failed bind stops the execution, but a bind that succeeds and reports the handler
      // unavailable makes the fetch yield kQdNull. An available handler falls through and gets a
      // handler value just as a bytecode handler does.
      if (!QdScriptInstanceTryBindForeignHandler(
              instance, reinterpret_cast<QdScriptForeignHandlerDefinition *>(definition),
              &available)) {
        QdScriptExecutionFail(execution);
        return;
      }
      if (!available) {
        value = kQdNull;
        break;
      }
    }
      [[fallthrough]];
    case kQdScriptDefinitionKindHandler:
      if (!QdScriptInstanceGetHandlerValue(instance, definition, &handler)) {
        QdScriptExecutionFail(execution);
        return;
      }
      value = handler;
      break;
    default:
      QdScriptExecutionFail(execution);
      return;
  }
  QdScriptExecutionStoreRegister(execution, execution->arguments[0], value);
}

void Store(QdScriptExecution *execution) {
  // The operands run the other way from Fetch: the first is the source register and the second the
  // definition. The register is read first, so an unassigned one raises its error before anything
  // is resolved.
  QdValueRef value = QdScriptExecutionFetchRegister(execution, execution->arguments[0]);
  QdScriptInstance *instance;
  QdScriptDefinition *definition;
  if (value == nullptr || !QdScriptExecutionResolveDefinition(execution, execution->arguments[1],
                                                              &instance, &definition))
    return;
  QdScriptExecutionStoreVariable(execution, instance, definition, value);
}

void AssignList(QdScriptExecution *execution) {
  // The first operand is the target register and the rest are elements: operands 5, 2, 3 give a
  // count of 2 and put a list of registers 2 and 3 into register 5. At least one operand is
  // required, or the subtraction would wrap.
  uint32_t count = execution->argument_count - 1;
  QdAutoRef<QdProperListRef> list;
  if (count == 0) {
    if (!QdProperListCreate(nullptr, 0, &list)) {
      QdScriptExecutionFail(execution);
      return;
    }
  } else {
    void *block;
    if (!QdMemoryNewZeroedArray(count, sizeof(QdValueRef), &block)) {
      QdScriptExecutionFail(execution);
      return;
    }
    auto *elements = static_cast<QdValueRef *>(block);
    // Counts the elements holding a reference this function owns. If the third of four fails, it
    // stays 2 and only elements 0 and 1 are released.
    uint32_t made = 0;
    for (; made < count; made++) {
      QdValueRef value = QdScriptExecutionFetchRegister(execution, execution->arguments[made + 1]);
      if (value == nullptr || !QdScriptBridgeValue(execution, value, &elements[made])) break;
    }
    // On success the list takes over both the block and its references. On failure, whether of an
    // element or of the list's creation, both are still owned here and must be released.
    if (made < count || !QdProperListCreateWithElementsAndRelease(elements, count, &list)) {
      for (uint32_t i = 0; i < made; i++) QdValueRelease(elements[i]);
      QdMemoryFreeArray(elements);
      QdScriptExecutionFail(execution);
      return;
    }
  }
  QdScriptExecutionStoreRegister(execution, execution->arguments[0], list);
}

void AssignArray(QdScriptExecution *execution) {
  QdAutoRef<QdArrayRef> array;
  if (!QdArrayCreateMutable(&array)) {
    QdScriptExecutionFail(execution);
    return;
  }
  // Keys and values follow the target in pairs: with five operands the loop runs for 1 and 3. A
  // key without a value after it would be passed over.
  for (uint32_t i = 1; i + 1 < execution->argument_count; i += 2) {
    QdValueRef key = QdScriptExecutionFetchRegister(execution, execution->arguments[i]);
    if (key == nullptr) return;
    // The key is tested as it lies in the register, without bridging, so a foreign value is
    // refused here. Values, in contrast, are bridged before they are stored.
    if (QdValueGetTypeCode(key) != kQdValueTypeCodeString) {
      QdScriptThrowNotAStringValueError(key);
      QdScriptExecutionFail(execution);
      return;
    }
    QdValueRef value = QdScriptExecutionFetchRegister(execution, execution->arguments[i + 1]);
    if (value == nullptr) return;
    QdAutoRef<QdNameRef> name;
    QdAutoRef<QdValueRef> bridged;
    if (!QdNameCreate(static_cast<QdStringRef>(key), &name) ||
        !QdScriptBridgeValue(execution, value, &bridged) ||
        !QdArrayStoreValue(array, false, name, bridged)) {
      QdScriptExecutionFail(execution);
      return;
    }
  }
  // The mutable array serves only for building; the register receives the copy. An early return
  // above drops the partial array and leaves the target register unchanged.
  QdAutoRef<QdArrayRef> fixed;
  if (!QdArrayCopy(array, &fixed)) {
    QdScriptExecutionFail(execution);
    return;
  }
  QdScriptExecutionStoreRegister(execution, execution->arguments[0], fixed);
}

// Every operand is a register to reset; there is no target operand. A register with no type, or
// whose type has no default, becomes unassigned, and fetching it before the next assignment is an
// error.
void Reset(QdScriptExecution *execution) {
  QdScriptFrame *frame = execution->frame;
  for (uint32_t i = 0; i < execution->argument_count; i++) {
    uint32_t index = execution->arguments[i];
    QdTypeInfoRef type = QdScriptFrameGetRegisterType(frame, index);
    QdValueRef initial = type != nullptr ? QdTypeInfoGetDefault(type) : nullptr;
    QdValueRef previous = frame->registers[index];
    frame->registers[index] = initial != nullptr ? QdValueRetain(initial) : nullptr;
    QdValueRelease(previous);
  }
}

}  // namespace

// Operations report failure through the execution's error flag, not a result. A return changes the
// current frame, so each operation reads the frame from the execution afresh.
extern "C" void QdScriptExecuteInstruction(QdScriptOpcode operation, QdScriptExecution *execution) {
  switch (operation) {
    case kQdScriptOpcodeJump:
      Jump(execution);
      break;
    case kQdScriptOpcodeJumpIfFalse:
      JumpIf(execution, kFalse);
      break;
    case kQdScriptOpcodeJumpIfTrue:
      JumpIf(execution, kTrue);
      break;
    case kQdScriptOpcodeAssignConstant:
      AssignConstant(execution);
      break;
    case kQdScriptOpcodeAssign:
      Assign(execution);
      break;
    case kQdScriptOpcodeReturn:
      QdScriptExecutionReturn(execution);
      break;
    case kQdScriptOpcodeInvoke:
      QdScriptExecutionInvokeDefinition(execution);
      break;
    case kQdScriptOpcodeInvokeIndirect:
      QdScriptExecutionInvokeHandlerValue(execution);
      break;
    case kQdScriptOpcodeFetch:
      Fetch(execution);
      break;
    case kQdScriptOpcodeStore:
      Store(execution);
      break;
    case kQdScriptOpcodeAssignList:
      AssignList(execution);
      break;
    case kQdScriptOpcodeAssignArray:
      AssignArray(execution);
      break;
    case kQdScriptOpcodeReset:
      Reset(execution);
      break;
    default:
      QdScriptExecutionFail(execution);
      break;
  }
}
