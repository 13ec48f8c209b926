// Calling a foreign handler from bytecode: binding it on first use, preparing each declared
// and variadic argument in the invocation record, calling by binding kind (libffi for C
// functions, the shim for builtin ones, the Java bridge), then storing the result and the out
// and inout values into registers and cleaning up what the call did not take over.
#include <string.h>

#include "foundation/foundation.h"
#include "vm/definition_info.h"
#include "vm/foreign_binding.h"
#include "vm/foreign_call.h"
#include "vm/runtime_errors.h"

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
};

bool Fail(Call &call) {
  return QdScriptExecutionFail(call.execution);
}

bool PrepareArgument(Call &call, uint32_t index) {
  QdHandlerTypeFieldMode mode = QdHandlerTypeInfoGetParameterMode(call.type, index);
  QdResolvedTypeInfo type;
  if (!QdTypeInfoResolve(QdHandlerTypeInfoGetParameterType(call.type, index), &type))
    return Fail(call);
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

bool CallC(Call &call, void *result) {
  QdScriptForeignInvocation &invocation = call.invocation;
  ffi_cif *layout = call.definition->call_layout;
  if (!QdHandlerTypeInfoIsVariadic(call.type)) {
    ffi_call(layout, FFI_FN(call.definition->function), result, invocation.argument_pointers);
    return true;
  }
  ffi_cif variadic;
  if (ffi_prep_cif_var(&variadic, layout->abi, layout->nargs, invocation.argument_count,
                       layout->rtype, invocation.argument_layouts) != FFI_OK) {
    QdScriptThrowGenericReason("unexpected libffi failure");
    return Fail(call);
  }
  ffi_call(&variadic, FFI_FN(call.definition->function), result, invocation.argument_pointers);
  return true;
}

bool CallByKind(Call &call, void *result) {
  QdScriptForeignHandlerDefinition *definition = call.definition;
  switch (definition->binding_kind) {
    case kQdScriptBindingKindC:
      return CallC(call, result);
    case kQdScriptBindingKindBuiltinShim:
      reinterpret_cast<QdScriptShim>(definition->function)(result,
                                                           call.invocation.argument_pointers);
      return true;
    case kQdScriptBindingKindJava:
      QdJavaCallJNIMethod(QdNameGetString(definition->java_class_name), definition->java_method_id,
                          definition->java_call_kind, result, call.invocation.argument_pointers,
                          call.invocation.argument_count);
      return true;
    default:
      return Fail(call);
  }
}

// The result and the values the call left in out and inout arguments, into their registers.
void StoreResults(Call &call, const QdResolvedTypeInfo &result_type, void *result,
                  uint32_t result_register) {
  if (result_register == kQdScriptNoRegister) {
    QdValueRef value;
    if (result != nullptr && !QdScriptUnmarshalValue(call.execution, &result_type, result, &value))
      return;
    if (result != nullptr) QdValueRelease(value);
  } else if (result == nullptr) {
    QdScriptExecutionStoreRegister(call.execution, result_register, kQdNull);
  } else if (!QdScriptUnmarshalIntoRegister(call.execution, &result_type, result,
                                            result_register)) {
    return;
  }
  uint32_t parameters = QdHandlerTypeInfoGetParameterCount(call.type);
  for (uint32_t i = 0; !call.execution->error && i < parameters; i++) {
    if (QdHandlerTypeInfoGetParameterMode(call.type, i) == kQdHandlerTypeFieldModeIn) continue;
    QdResolvedTypeInfo type;
    if (!QdTypeInfoResolve(QdHandlerTypeInfoGetParameterType(call.type, i), &type)) {
      Fail(call);
      return;
    }
    QdScriptForeignArgument &argument = call.invocation.arguments[i];
    argument.cleanup = nullptr;
    if (!QdScriptUnmarshalIntoRegister(call.execution, &type, argument.storage, call.registers[i]))
      return;
  }
}

}  // namespace

extern "C" void QdScriptExecutionInvokeForeignHandler(QdScriptExecution *execution,
                                                      QdScriptInstance *instance,
                                                      QdScriptForeignHandlerDefinition *definition,
                                                      uint32_t result_register,
                                                      const uint32_t *argument_registers,
                                                      uint32_t argument_count) {
  if (!QdScriptInstanceEnsureForeignBinding(instance, definition)) {
    QdScriptExecutionFail(execution);
    return;
  }
  Call call;
  call.execution = execution;
  call.instance = instance;
  call.definition = definition;
  call.type = QdScriptGetTypeOfDefinition(instance->module, &definition->base);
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
  if (prepared && CallByKind(call, result)) {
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
  for (uint32_t i = 0; i < call.invocation.argument_count; i++) {
    QdScriptForeignArgument &argument = call.invocation.arguments[i];
    if (argument.cleanup != nullptr) argument.cleanup(argument.storage);
  }
}
