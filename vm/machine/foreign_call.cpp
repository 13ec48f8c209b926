// Calling a foreign handler from bytecode: binding it on first use, preparing each declared
// and variadic argument in the invocation record, calling by binding kind (libffi for C
// functions, the shim for builtin ones, the Java bridge), then storing the result and the out
// and inout values into registers and cleaning up what the call did not take over.
#include <string.h>

#include "foundation/foundation.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/foreign_binding.h"
#include "vm/machine/foreign_call.h"
#include "vm/machine/foreign_result.h"
#include "vm/machine/frame.h"
#include "vm/machine/module_usable.h"
#include "vm/machine/runtime_errors.h"

namespace {

struct Storage {
  size_t size;
  QdScriptStorageCleanup cleanup;
};

Storage StorageOf(const QdResolvedTypeInfo &type) {
  if (QdTypeInfoIsForeign(type.type)) {
    const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(type.type);
    return {static_cast<size_t>(descriptor->size), descriptor->finalize};
  }
  if (QdTypeInfoIsHandler(type.type) && QdHandlerTypeInfoIsForeign(type.type))
    return {sizeof(void *), nullptr};
  return {sizeof(QdValueRef), QdScriptReleaseValueSlot};
}

ffi_type *LayoutOf(const QdResolvedTypeInfo &type) {
  ffi_type *layout =
      QdTypeInfoIsForeign(type.type) ? QdForeignTypeInfoGetLayoutType(type.type) : nullptr;
  return layout != nullptr ? layout : &ffi_type_pointer;
}

struct Call {
  QdScriptExecution *execution;
  QdScriptInstance *instance;
  QdScriptForeignHandlerDefinition *definition;
  QdTypeInfoRef type;
  const uint32_t *registers;
  QdScriptForeignInvocation invocation;
  // The resolved type of each declared parameter, for handing back the out and inout values.
  QdResolvedTypeInfo parameter_types[kQdScriptMaxForeignArguments];
};

bool Fail(Call &call) {
  return QdScriptExecutionFail(call.execution);
}

bool PrepareArgument(Call &call, uint32_t index) {
  QdHandlerTypeFieldMode mode = QdHandlerTypeInfoGetParameterMode(call.type, index);
  QdResolvedTypeInfo type;
  if (!QdTypeInfoResolve(QdHandlerTypeInfoGetParameterType(call.type, index), &type))
    return Fail(call);
  if (index < kQdScriptMaxForeignArguments) call.parameter_types[index] = type;
  Storage kind = StorageOf(type);
  void *storage;
  if (!QdScriptInvocationTakeStorage(&call.invocation, kind.size, &storage)) return Fail(call);
  QdValueRef value = nullptr;
  if (mode != kQdHandlerTypeFieldModeOut) {
    value = QdScriptExecutionFetchRegister(call.execution, call.registers[index]);
    if (value == nullptr) return false;
  }
  if (!QdScriptMarshalValue(call.execution, value, &type, storage)) {
    if (!call.execution->error)
      QdScriptThrowInvalidArgumentError(call.instance, &call.definition->base, index, value);
    return Fail(call);
  }
  bool pushed =
      mode == kQdHandlerTypeFieldModeIn
          ? QdScriptInvocationPushValue(&call.invocation, storage, kind.cleanup, LayoutOf(type))
          : QdScriptInvocationPushReference(&call.invocation, storage, kind.cleanup);
  return pushed || Fail(call);
}

// A variadic argument goes by value as its own type, widened to the promoted type C's default
// promotions ask for (float to double, small integers to int).
bool PrepareVariadicArgument(Call &call, uint32_t index) {
  QdValueRef value = QdScriptExecutionFetchRegister(call.execution, call.registers[index]);
  if (value == nullptr) return false;
  QdResolvedTypeInfo own;
  if (!QdTypeInfoResolve(QdValueGetTypeInfo(value), &own)) return Fail(call);
  QdResolvedTypeInfo passed = own;
  const QdForeignTypeDescriptor *descriptor =
      QdTypeInfoIsForeign(own.type) ? QdForeignTypeInfoGetDescriptor(own.type) : nullptr;
  bool promoted = descriptor != nullptr && descriptor->promote != nullptr &&
                  descriptor->promotedType != kQdNullTypeInfo;
  if (promoted && !QdTypeInfoResolve(descriptor->promotedType, &passed)) return Fail(call);
  Storage kind = StorageOf(passed);
  Storage own_kind = StorageOf(own);
  void *storage;
  if (!QdScriptInvocationTakeStorage(
          &call.invocation, kind.size > own_kind.size ? kind.size : own_kind.size, &storage))
    return Fail(call);
  if (!QdScriptMarshalValue(call.execution, value, &own, storage)) {
    if (!call.execution->error)
      QdScriptThrowInvalidArgumentError(call.instance, &call.definition->base, index, value);
    return Fail(call);
  }
  if (promoted) descriptor->promote(storage);
  return QdScriptInvocationPushValue(&call.invocation, storage, kind.cleanup, LayoutOf(passed)) ||
         Fail(call);
}

bool CallC(QdScriptExecution *execution, QdScriptForeignHandlerDefinition *definition,
           QdTypeInfoRef type, QdScriptForeignInvocation &invocation, void *result) {
  ffi_cif *layout = definition->call_layout;
  if (!QdHandlerTypeInfoIsVariadic(type)) {
    ffi_call(layout, FFI_FN(definition->function), result, invocation.argument_pointers);
    return true;
  }
  ffi_cif variadic;
  if (ffi_prep_cif_var(&variadic, layout->abi, layout->nargs, invocation.argument_count,
                       layout->rtype, invocation.argument_layouts) != FFI_OK) {
    QdScriptThrowGenericReason("unexpected libffi failure");
    return QdScriptExecutionFail(execution);
  }
  ffi_call(&variadic, FFI_FN(definition->function), result, invocation.argument_pointers);
  return true;
}

bool CallByKind(QdScriptExecution *execution, QdScriptForeignHandlerDefinition *definition,
                QdTypeInfoRef type, QdScriptForeignInvocation &invocation, void *result) {
  switch (definition->binding_kind) {
    case kQdScriptBindingKindC:
      return CallC(execution, definition, type, invocation, result);
    case kQdScriptBindingKindBuiltinShim:
      reinterpret_cast<QdScriptShim>(definition->function)(result, invocation.argument_pointers);
      return true;
    case kQdScriptBindingKindJava:
      QdJavaCallJNIMethod(QdNameGetString(definition->java_class_name), definition->java_method_id,
                          definition->java_call_kind, result, invocation.argument_pointers,
                          invocation.argument_count);
      return true;
    default:
      return QdScriptExecutionFail(execution);
  }
}

// The result into its register (or made and dropped when there is none).
bool StoreResult(QdScriptExecution *execution, const QdResolvedTypeInfo &result_type,
                 const QdForeignTypeDescriptor *descriptor, void *result,
                 uint32_t result_register) {
  if (result_register == kQdScriptNoRegister) {
    QdValueRef value;
    if (result != nullptr && !QdScriptUnmarshalValue(execution, &result_type, result, &value))
      return false;
    if (result != nullptr) QdValueRelease(value);
    return true;
  }
  if (result == nullptr) {
    QdScriptExecutionStoreRegister(execution, result_register, kQdNull);
    return !execution->error;
  }
  return QdScriptUnmarshalIntoRegisterWithDescriptor(execution, &result_type, descriptor, result,
                                                     result_register);
}

// The result and the values the call left in out and inout arguments, into their registers.
void StoreResults(Call &call, const QdResolvedTypeInfo &result_type, void *result,
                  uint32_t result_register) {
  const QdForeignTypeDescriptor *descriptor = QdTypeInfoIsForeign(result_type.type)
                                                  ? QdForeignTypeInfoGetDescriptor(result_type.type)
                                                  : nullptr;
  if (!StoreResult(call.execution, result_type, descriptor, result, result_register)) return;
  uint32_t parameters = QdHandlerTypeInfoGetParameterCount(call.type);
  for (uint32_t i = 0; !call.execution->error && i < parameters; i++) {
    if (QdHandlerTypeInfoGetParameterMode(call.type, i) == kQdHandlerTypeFieldModeIn) continue;
    QdScriptForeignArgument &argument = call.invocation.arguments[i];
    argument.cleanup = nullptr;
    if (!QdScriptUnmarshalIntoRegister(call.execution, &call.parameter_types[i], argument.storage,
                                       call.registers[i]))
      return;
  }
}

void CleanUp(QdScriptForeignInvocation &invocation) {
  for (uint32_t i = 0; i < invocation.argument_count; i++) {
    QdScriptForeignArgument &argument = invocation.arguments[i];
    if (argument.cleanup != nullptr) argument.cleanup(argument.storage);
  }
}

// The offset TakeStorage would give storage of the size after the bytes used.
size_t NextOffset(size_t used, size_t size) {
  size_t unit = size == 0 ? 1 : size;
  return (unit & (unit - 1)) == 0 ? (used + unit - 1) & ~(unit - 1)
                                  : (used + unit - 1) / unit * unit;
}

// Takes the storage a plan places at an offset, as the invocation record's area would.
bool PlanStorage(size_t *x_used, size_t size, uint32_t *r_offset) {
  size_t start = NextOffset(*x_used, size);
  if (start > kQdScriptForeignStorageSize || size > kQdScriptForeignStorageSize - start)
    return false;
  *r_offset = static_cast<uint32_t>(start);
  *x_used = start + size;
  return true;
}

// The plan of a bound handler, or null when its calls must take the general path: a variadic
// type, a type that does not resolve now, or storage beyond the area (whose errors that path
// raises).
QdScriptForeignCallPlan *CreatePlan(QdTypeInfoRef type) {
  if (QdHandlerTypeInfoIsVariadic(type)) return nullptr;
  uint32_t count = QdHandlerTypeInfoGetParameterCount(type);
  if (count > kQdScriptMaxForeignArguments) return nullptr;
  void *block;
  if (!QdMemoryAllocate(
          sizeof(QdScriptForeignCallPlan) + count * sizeof(QdScriptForeignPlanParameter), &block)) {
    QdErrorReset();
    return nullptr;
  }
  auto *plan = static_cast<QdScriptForeignCallPlan *>(block);
  plan->handler_type = type;
  plan->parameter_count = count;
  size_t used = 0;
  bool planned = true;
  for (uint32_t i = 0; planned && i < count; i++) {
    QdScriptForeignPlanParameter &parameter = plan->parameters[i];
    parameter.mode = QdHandlerTypeInfoGetParameterMode(type, i);
    planned = QdTypeInfoResolve(QdHandlerTypeInfoGetParameterType(type, i), &parameter.type);
    if (!planned) break;
    Storage kind = StorageOf(parameter.type);
    parameter.descriptor = QdTypeInfoIsForeign(parameter.type.type)
                               ? QdForeignTypeInfoGetDescriptor(parameter.type.type)
                               : nullptr;
    parameter.cleanup = kind.cleanup;
    parameter.layout = LayoutOf(parameter.type);
    parameter.takes_reference = kind.cleanup == QdScriptReleaseValueSlot;
    parameter.plain =
        parameter.descriptor != nullptr && QdScriptForeignDescriptorIsPlain(parameter.descriptor);
    parameter.takes_any = parameter.takes_reference && parameter.type.named_type == kQdAnyTypeInfo;
    parameter.conforming_plain_type = nullptr;
    planned = PlanStorage(&used, kind.size, &parameter.storage);
    parameter.slot = 0;
    if (planned && parameter.mode != kQdHandlerTypeFieldModeIn)
      planned = PlanStorage(&used, sizeof(void *), &parameter.slot);
  }
  if (planned)
    planned = QdTypeInfoResolve(QdHandlerTypeInfoGetReturnType(type), &plan->result_type);
  plan->result = kQdScriptForeignPlanNoResult;
  plan->result_descriptor = nullptr;
  plan->result_cleanup = nullptr;
  plan->result_plain = false;
  plan->result_value_type = nullptr;
  if (planned && plan->result_type.named_type != kQdNullTypeInfo) {
    Storage kind = StorageOf(plan->result_type);
    // libffi widens integral results narrower than a register to a whole register.
    planned = PlanStorage(&used, kind.size < sizeof(ffi_arg) ? sizeof(ffi_arg) : kind.size,
                          &plan->result);
    plan->result_cleanup = kind.cleanup;
    if (QdTypeInfoIsForeign(plan->result_type.type))
      plan->result_descriptor = QdForeignTypeInfoGetDescriptor(plan->result_type.type);
    plan->result_plain = plan->result_descriptor != nullptr &&
                         QdScriptForeignDescriptorIsPlain(plan->result_descriptor);
    plan->result_value_type = plan->result_type.named_type != nullptr ? plan->result_type.named_type
                                                                      : plan->result_type.type;
  }
  if (!planned) {
    QdErrorReset();
    QdMemoryDeallocate(plan);
    return nullptr;
  }
  plan->used = static_cast<uint32_t>(used);
  plan->plain = plan->result == kQdScriptForeignPlanNoResult ||
                (plan->result_plain && plan->result_type.named_type != nullptr &&
                 plan->result_descriptor->size <= kQdScriptForeignPlainResultSize);
  for (uint32_t i = 0; plan->plain && i < count; i++)
    plan->plain = plan->parameters[i].plain &&
                  plan->parameters[i].mode == kQdHandlerTypeFieldModeIn &&
                  plan->parameters[i].type.named_type != nullptr;
  return plan;
}

// Whether the value's type information is one of the builtin constants of its type code, which
// live as long as the program, rather than a type of its own.
bool HasBuiltinPlainType(QdValueRef value) {
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeCustom:
    case kQdValueTypeCodeRecord:
    case kQdValueTypeCodeHandler:
    case kQdValueTypeCodeError:
    case kQdValueTypeCodeForeignValue:
    case kQdValueTypeCodeNull:
      return false;
    default:
      return true;
  }
}

// Marshals as QdScriptMarshalValue does, first trying the cases that need no resolution: a
// value of the parameter's very named type (a foreign one copied, a plain one referenced), a
// plain value for the any type, and a plain value of a builtin type found conforming before.
// Conformance depends on the two types alone, so what one call found holds for the next. An
// out parameter's absent value leaves a reference's storage empty.
bool MarshalPlanned(QdScriptExecution *execution, QdValueRef value,
                    QdScriptForeignPlanParameter &parameter, void *storage) {
  if (value == nullptr && parameter.descriptor == nullptr) {
    *static_cast<void **>(storage) = nullptr;
    return true;
  }
  if (value != nullptr) {
    QdTypeInfoRef type = QdValueGetTypeInfo(value);
    bool same = type == parameter.type.named_type;
    if (parameter.descriptor != nullptr) {
      if (same) {
        if (parameter.descriptor->copy(parameter.descriptor, QdForeignValueGetContentsPtr(value),
                                       storage))
          return true;
        return QdScriptExecutionFail(execution);
      }
      // A plain value that conforms is exported into the contents, as the general path would.
      if (type == parameter.conforming_plain_type) {
        const QdForeignTypeDescriptor *target = parameter.descriptor;
        if (target->exportValue != nullptr && target->exportValue(target, value, false, storage))
          return true;
        return QdScriptExecutionFail(execution);
      }
    } else if ((same && parameter.takes_reference) ||
               (parameter.takes_any && QdValueGetTypeCode(value) != kQdValueTypeCodeForeignValue) ||
               (parameter.takes_reference && type == parameter.conforming_plain_type)) {
      *static_cast<QdValueRef *>(storage) = value == kQdNull ? nullptr : QdValueRetain(value);
      return true;
    }
  }
  if (!QdScriptMarshalValue(execution, value, &parameter.type, storage)) return false;
  if ((parameter.takes_reference || parameter.descriptor != nullptr) && value != nullptr &&
      HasBuiltinPlainType(value))
    parameter.conforming_plain_type = QdValueGetTypeInfo(value);
  return true;
}

// The contents of an inout foreign value that the call may change where they lie instead of
// copying them in and making a new value of what comes back (null when it may not): only its
// own register holds the value. A failed call leaves the run failed, so no one sees the
// contents half changed.
void *ContentsChangedInPlace(const QdScriptForeignPlanParameter &parameter, QdValueRef value,
                             const uint32_t *registers, uint32_t index, uint32_t count,
                             uint32_t result_register) {
  if (parameter.mode != kQdHandlerTypeFieldModeInOut || parameter.descriptor == nullptr)
    return nullptr;
  void *contents = QdForeignValueGetContentsIfSoleHolder(value, parameter.type.named_type);
  if (contents == nullptr ||
      !QdScriptForeignRegisterIsOwn(registers, index, count, result_register))
    return nullptr;
  return contents;
}

// Whether an inout value reference of the very type moves out of its own register into the
// argument's storage for the call, so that a value the register held alone the call holds alone
// too and may change where it lies; what the call leaves comes back into the register after.
// A failed call leaves the register empty and the run failed.
bool HandsOverReference(const QdScriptForeignPlanParameter &parameter, QdValueRef value,
                        const uint32_t *registers, uint32_t index, uint32_t count,
                        uint32_t result_register) {
  if (parameter.mode != kQdHandlerTypeFieldModeInOut || !parameter.takes_reference ||
      value == kQdNull)
    return false;
  QdTypeInfoRef type = QdValueGetTypeInfo(value);
  return (type == parameter.type.named_type || type == parameter.conforming_plain_type) &&
         QdScriptForeignRegisterIsOwn(registers, index, count, result_register);
}

// Inlined into both planned calls, where it is much of what a counted loop's pass costs.
[[gnu::always_inline]] inline bool StorePlannedResult(QdScriptExecution *execution,
                                                      const QdScriptForeignCallPlan *plan,
                                                      void *result, uint32_t result_register) {
  if (plan->result_plain && result_register != kQdScriptNoRegister) {
    void *contents = QdScriptGetPlainResultContents(execution, plan, result_register);
    if (contents == nullptr)
      return QdScriptStorePlainResultAsValue(
          execution, plan, QdScriptFrameGetRegisterTypeRecord(execution->frame, result_register),
          result, result_register);
    QdScriptCopyPlainContents(contents, result, plan->result_descriptor->size);
    return true;
  }
  return StoreResult(execution, plan->result_type, plan->result_descriptor, result,
                     result_register);
}

// A C call by a plain plan when every argument is a value of its parameter's very type (false,
// with nothing done, otherwise): the call reads the contents where they lie, as the planned path
// would, and the result comes back from a buffer on the stack.
bool CallPlainC(QdScriptExecution *execution, QdScriptForeignHandlerDefinition *definition,
                const QdScriptForeignCallPlan *plan, uint32_t result_register,
                const uint32_t *registers) {
  void *pointers[kQdScriptMaxForeignArguments];
  const QdValueRef *frame_registers = execution->frame->registers;
  for (uint32_t i = 0; i < plan->parameter_count; i++) {
    QdValueRef value = frame_registers[registers[i]];
    if (QdForeignValueGetTypeIfForeign(value) != plan->parameters[i].type.named_type) return false;
    pointers[i] = QdForeignValueGetContentsInline(value);
  }
  alignas(16) uint8_t result[kQdScriptForeignPlainResultSize];
  ffi_call(definition->call_layout, FFI_FN(definition->function), result, pointers);
  // Plain results need no clean-up when native code raised an error.
  if (QdErrorIsPending())
    QdScriptExecutionFail(execution);
  else
    StorePlannedResult(execution, plan,
                       plan->result == kQdScriptForeignPlanNoResult ? nullptr : result,
                       result_register);
  return true;
}

// Plain contents an out or inout argument came back with, into its register as the general
// unmarshal would store them: copied into a value of the very type the register alone holds,
// else stored as a value (the imported plain value where the register takes one).
bool StorePlainContents(QdScriptExecution *execution, const QdResolvedTypeInfo &type,
                        const QdForeignTypeDescriptor *descriptor, void *contents, uint32_t index) {
  QdTypeInfoRef value_type = type.named_type != nullptr ? type.named_type : type.type;
  void *held =
      QdForeignValueGetContentsIfSoleHolderInline(execution->frame->registers[index], value_type);
  if (held != nullptr) {
    QdScriptCopyPlainContents(held, contents, descriptor->size);
    return true;
  }
  return QdScriptStorePlainAsValue(execution, &type, descriptor,
                                   QdScriptFrameGetRegisterTypeRecord(execution->frame, index),
                                   contents, index);
}

// A call by the definition's plan: the same steps as the general path, with nothing resolved
// and no storage measured.
void CallPlanned(QdScriptExecution *execution, QdScriptInstance *instance,
                 QdScriptForeignHandlerDefinition *definition, QdScriptForeignCallPlan *plan,
                 uint32_t result_register, const uint32_t *registers) {
  QdScriptForeignInvocation invocation;
  memset(invocation.area, 0, plan->used);
  invocation.used = plan->used;
  invocation.argument_count = 0;
  QdValueRef *frame_registers = execution->frame->registers;
  bool prepared = true;
  uint32_t in_place = 0;  // a bit per parameter changed where it lies
  for (uint32_t i = 0; i < plan->parameter_count; i++) {
    QdScriptForeignPlanParameter &parameter = plan->parameters[i];
    void *storage = invocation.area + parameter.storage;
    QdValueRef value = nullptr;
    if (parameter.mode != kQdHandlerTypeFieldModeOut) {
      value = frame_registers[registers[i]];
      if (value == nullptr) {
        QdScriptExecutionFetchRegister(execution, registers[i]);
        prepared = false;
        break;
      }
    }
    void *contents = value != nullptr
                         ? ContentsChangedInPlace(parameter, value, registers, i,
                                                  plan->parameter_count, result_register)
                         : nullptr;
    if (contents != nullptr) {
      void *slot = invocation.area + parameter.slot;
      storage = contents;
      *static_cast<void **>(slot) = storage;
      invocation.arguments[i] = {slot, nullptr, storage, parameter.layout};
      invocation.argument_pointers[i] = slot;
      invocation.argument_layouts[i] = parameter.layout;
      invocation.argument_count = i + 1;
      in_place |= 1u << i;
      continue;
    }
    if (parameter.plain && parameter.mode == kQdHandlerTypeFieldModeIn &&
        QdValueGetTypeInfo(value) == parameter.type.named_type) {
      // Plain contents of the very type are read where they lie: the call only reads an in
      // argument, and nothing needs cleaning up after it.
      storage = QdForeignValueGetContentsPtr(value);
      invocation.arguments[i] = {storage, nullptr, storage, parameter.layout};
      invocation.argument_pointers[i] = storage;
      invocation.argument_layouts[i] = parameter.layout;
      invocation.argument_count = i + 1;
      continue;
    }
    if (value != nullptr && HandsOverReference(parameter, value, registers, i,
                                               plan->parameter_count, result_register)) {
      *static_cast<QdValueRef *>(storage) = value;
      frame_registers[registers[i]] = nullptr;
    } else if (!MarshalPlanned(execution, value, parameter, storage)) {
      if (!execution->error)
        QdScriptThrowInvalidArgumentError(instance, &definition->base, i, value);
      QdScriptExecutionFail(execution);
      prepared = false;
      break;
    }
    void *pointer = storage;
    if (parameter.mode != kQdHandlerTypeFieldModeIn) {
      pointer = invocation.area + parameter.slot;
      *static_cast<void **>(pointer) = storage;
    }
    invocation.arguments[i] = {pointer, parameter.cleanup, storage, parameter.layout};
    invocation.argument_pointers[i] = pointer;
    invocation.argument_layouts[i] = parameter.layout;
    invocation.argument_count = i + 1;
  }
  void *result =
      plan->result == kQdScriptForeignPlanNoResult ? nullptr : invocation.area + plan->result;
  if (prepared && CallByKind(execution, definition, plan->handler_type, invocation, result)) {
    if (QdErrorIsPending()) {
      // The native code raised an error; a result it made is not used.
      if (result != nullptr && plan->result_cleanup != nullptr) plan->result_cleanup(result);
      QdScriptExecutionFail(execution);
    } else if (StorePlannedResult(execution, plan, result, result_register)) {
      for (uint32_t i = 0; !execution->error && i < plan->parameter_count; i++) {
        const QdScriptForeignPlanParameter &parameter = plan->parameters[i];
        if (parameter.mode == kQdHandlerTypeFieldModeIn) continue;
        QdScriptForeignArgument &argument = invocation.arguments[i];
        if ((in_place & (1u << i)) != 0) {
          // Contents the call left undefined come back as the null value.
          const QdForeignTypeDescriptor *descriptor = parameter.descriptor;
          if (descriptor->isDefined != nullptr && !descriptor->isDefined(argument.storage))
            QdScriptExecutionStoreRegister(execution, registers[i], kQdNull);
          continue;
        }
        argument.cleanup = nullptr;
        if (parameter.plain) {
          if (!StorePlainContents(execution, parameter.type, parameter.descriptor, argument.storage,
                                  registers[i]))
            break;
          continue;
        }
        if (!QdScriptUnmarshalIntoRegisterWithDescriptor(
                execution, &parameter.type, parameter.descriptor, argument.storage, registers[i]))
          break;
      }
    }
  }
  CleanUp(invocation);
}

}  // namespace

extern "C" {

bool QdScriptForeignRegisterIsOwn(const uint32_t *registers, uint32_t index, uint32_t count,
                                  uint32_t result_register) {
  if (registers[index] == result_register) return false;
  for (uint32_t i = 0; i < count; i++)
    if (i != index && registers[i] == registers[index]) return false;
  return true;
}

// A register of the any type takes the plain value the contents import, which is what storing a
// new foreign value there would convert it to; any other gets a new value.
bool QdScriptStorePlainResultAsValue(QdScriptExecution *execution,
                                     const QdScriptForeignCallPlan *plan,
                                     const QdScriptType *record, void *result,
                                     uint32_t result_register) {
  return QdScriptStorePlainAsValue(execution, &plan->result_type, plan->result_descriptor, record,
                                   result, result_register);
}

bool QdScriptStorePlainAsValue(QdScriptExecution *execution, const QdResolvedTypeInfo *type,
                               const QdForeignTypeDescriptor *descriptor,
                               const QdScriptType *record, void *result, uint32_t result_register) {
  if (record != nullptr && (record->shortcuts & kQdScriptTypeTakesPlainValues) != 0 &&
      descriptor->importValue != nullptr) {
    QdValueRef imported;
    if (!descriptor->importValue(descriptor, result, false, &imported))
      return QdScriptExecutionFail(execution);
    if (QdValueGetTypeCode(imported) != kQdValueTypeCodeForeignValue) {
      // The register's type takes every plain value as it is.
      QdValueRef *slot = &execution->frame->registers[result_register];
      QdValueRef previous = *slot;
      *slot = imported;
      QdValueRelease(previous);
      return true;
    }
    QdScriptExecutionStoreRegister(execution, result_register, imported);
    QdValueRelease(imported);
    return !execution->error;
  }
  return QdScriptUnmarshalIntoRegisterWithDescriptor(execution, type, descriptor, result,
                                                     result_register);
}

void QdScriptDestroyForeignCallPlan(QdScriptForeignCallPlan *plan) {
  QdMemoryDeallocate(plan);
}

void QdScriptExecutionInvokeForeignHandler(QdScriptExecution *execution, QdScriptInstance *instance,
                                           QdScriptForeignHandlerDefinition *definition,
                                           uint32_t result_register,
                                           const uint32_t *argument_registers,
                                           uint32_t argument_count) {
  if (definition->binding_kind == kQdScriptBindingKindUnbound &&
      !QdScriptInstanceEnsureForeignBinding(instance, definition)) {
    QdScriptExecutionFail(execution);
    return;
  }
  // A definition's type is fixed while its module lives, and so is the plan made from it.
  QdScriptForeignCallPlan *plan = definition->call_plan;
  QdTypeInfoRef type = nullptr;
  if (plan == nullptr) {
    type = QdScriptGetTypeOfDefinition(instance->module, &definition->base);
    plan = definition->call_plan = CreatePlan(type);
  }
  if (plan != nullptr) {
    if (argument_count != plan->parameter_count) {
      QdScriptThrowWrongNumberOfArgumentsError(instance, &definition->base, argument_count);
      QdScriptExecutionFail(execution);
      return;
    }
    if (plan->plain && definition->binding_kind == kQdScriptBindingKindC &&
        CallPlainC(execution, definition, plan, result_register, argument_registers))
      return;
    CallPlanned(execution, instance, definition, plan, result_register, argument_registers);
    return;
  }
  Call call;
  call.execution = execution;
  call.instance = instance;
  call.definition = definition;
  call.type = type;
  call.registers = argument_registers;
  call.invocation.argument_count = 0;
  call.invocation.used = 0;
  uint32_t parameters = QdHandlerTypeInfoGetParameterCount(call.type);
  bool variadic = QdHandlerTypeInfoIsVariadic(call.type);
  if (argument_count < parameters || (!variadic && argument_count != parameters)) {
    QdScriptThrowWrongNumberOfArgumentsError(instance, &definition->base, argument_count);
    QdScriptExecutionFail(execution);
    return;
  }
  bool prepared = true;
  for (uint32_t i = 0; prepared && i < parameters; i++) prepared = PrepareArgument(call, i);
  for (uint32_t i = parameters; prepared && i < argument_count; i++)
    prepared = PrepareVariadicArgument(call, i);

  QdResolvedTypeInfo result_type;
  void *result = nullptr;
  if (prepared) {
    prepared =
        QdTypeInfoResolve(QdHandlerTypeInfoGetReturnType(call.type), &result_type) || Fail(call);
  }
  if (prepared && result_type.named_type != kQdNullTypeInfo) {
    // libffi widens integral results narrower than a register to a whole register.
    size_t size = StorageOf(result_type).size;
    prepared = QdScriptInvocationTakeStorage(
                   &call.invocation, size < sizeof(ffi_arg) ? sizeof(ffi_arg) : size, &result) ||
               Fail(call);
  }
  if (prepared && CallByKind(execution, definition, call.type, call.invocation, result)) {
    if (QdErrorIsPending()) {
      // The native code raised an error; a result it made is not used.
      if (result != nullptr) {
        Storage kind = StorageOf(result_type);
        if (kind.cleanup != nullptr) kind.cleanup(result);
      }
      Fail(call);
    } else {
      StoreResults(call, result_type, result, result_register);
    }
  }
  CleanUp(call.invocation);
}

}  // extern "C"
