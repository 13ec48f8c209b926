// Native storage of foreign calls: the invocation record's storage area and argument list, and
// marshalling values into storage of a resolved type and back into values.
#include <string.h>

#include "foundation/foundation.h"
#include "vm/machine/foreign_call.h"

namespace {

const QdForeignTypeDescriptor *DescriptorOf(const QdResolvedTypeInfo *type) {
  return QdTypeInfoIsForeign(type->type) ? QdForeignTypeInfoGetDescriptor(type->type) : nullptr;
}

QdTypeInfoRef ValueTypeOf(const QdResolvedTypeInfo *type) {
  return type->named_type != nullptr ? type->named_type : type->type;
}

bool IsForeignHandlerType(const QdResolvedTypeInfo *type) {
  return QdTypeInfoIsHandler(type->type) && QdHandlerTypeInfoIsForeign(type->type);
}

// Contents of a foreign type for no value (or the null value): its initial state.
bool Initialize(const QdForeignTypeDescriptor *descriptor, void *storage) {
  return descriptor->initialize == nullptr || descriptor->initialize(storage);
}

bool MarshalIntoForeign(QdValueRef value, const QdResolvedTypeInfo *source,
                        const QdForeignTypeDescriptor *target, void *storage) {
  const QdForeignTypeDescriptor *own = DescriptorOf(source);
  if (own == target) return target->copy(target, QdForeignValueGetContentsPtr(value), storage);
  if (own != nullptr) {
    QdAutoRef<QdValueRef> plain;
    if (own->importValue == nullptr ||
        !own->importValue(own, QdForeignValueGetContentsPtr(value), false, &plain))
      return false;
    return target->exportValue != nullptr && target->exportValue(target, plain, false, storage);
  }
  if (value == kQdNull) return Initialize(target, storage);
  return target->exportValue != nullptr && target->exportValue(target, value, false, storage);
}

bool MarshalIntoReference(QdValueRef value, const QdResolvedTypeInfo *source,
                          const QdResolvedTypeInfo *target, void *storage) {
  auto *slot = static_cast<QdValueRef *>(storage);
  const QdForeignTypeDescriptor *own = DescriptorOf(source);
  if (own != nullptr) {
    if (own->bridgeType == kQdNullTypeInfo || source->type == target->type ||
        own->importValue == nullptr) {
      *slot = QdValueRetain(value);
      return true;
    }
    return own->importValue(own, QdForeignValueGetContentsPtr(value), false, slot);
  }
  if (IsForeignHandlerType(target)) {
    void *function = nullptr;
    if (value != kQdNull && !QdHandlerGetFunctionPtr(static_cast<QdHandlerRef>(value), &function))
      return false;
    *static_cast<void **>(storage) = function;
    return true;
  }
  *slot = value == kQdNull ? nullptr : QdValueRetain(value);
  return true;
}

}  // namespace

extern "C" {

bool QdScriptInvocationTakeStorage(QdScriptForeignInvocation *invocation, size_t size,
                                   void **r_storage) {
  size_t unit = size == 0 ? 1 : size;
  size_t start = (unit & (unit - 1)) == 0 ? (invocation->used + unit - 1) & ~(unit - 1)
                                          : (invocation->used + unit - 1) / unit * unit;
  if (start > kQdScriptForeignStorageSize || size > kQdScriptForeignStorageSize - start)
    return QdErrorThrowOutOfMemory();
  void *storage = invocation->area + start;
  memset(storage, 0, size);
  invocation->used = static_cast<uint32_t>(start + size);
  *r_storage = storage;
  return true;
}

bool QdScriptInvocationPushValue(QdScriptForeignInvocation *invocation, void *storage,
                                 QdScriptStorageCleanup cleanup, ffi_type *layout) {
  if (invocation->argument_count == kQdScriptMaxForeignArguments) {
    // The storage would otherwise be left uncleaned.
    if (cleanup != nullptr) cleanup(storage);
    return QdErrorThrowOutOfMemory();
  }
  uint32_t index = invocation->argument_count++;
  invocation->arguments[index] = {storage, cleanup, storage, layout};
  invocation->argument_pointers[index] = storage;
  invocation->argument_layouts[index] = layout;
  return true;
}

bool QdScriptInvocationPushReference(QdScriptForeignInvocation *invocation, void *storage,
                                     QdScriptStorageCleanup cleanup) {
  void *slot;
  if (invocation->argument_count == kQdScriptMaxForeignArguments ||
      !QdScriptInvocationTakeStorage(invocation, sizeof(void *), &slot)) {
    if (cleanup != nullptr) cleanup(storage);
    return invocation->argument_count == kQdScriptMaxForeignArguments ? QdErrorThrowOutOfMemory()
                                                                      : false;
  }
  *static_cast<void **>(slot) = storage;
  uint32_t index = invocation->argument_count++;
  invocation->arguments[index] = {slot, cleanup, storage, &ffi_type_pointer};
  invocation->argument_pointers[index] = slot;
  invocation->argument_layouts[index] = &ffi_type_pointer;
  return true;
}

void QdScriptReleaseValueSlot(void *storage) {
  QdValueRelease(*static_cast<QdValueRef *>(storage));
}

bool QdScriptMarshalValue(QdScriptExecution *execution, QdValueRef value,
                          const QdResolvedTypeInfo *type, void *storage) {
  const QdForeignTypeDescriptor *target = DescriptorOf(type);
  if (value == nullptr) {
    if (target != nullptr && !Initialize(target, storage)) return QdScriptExecutionFail(execution);
    if (target == nullptr) *static_cast<void **>(storage) = nullptr;
    return true;
  }
  QdResolvedTypeInfo source;
  if (!QdTypeInfoResolve(QdValueGetTypeInfo(value), &source))
    return QdScriptExecutionFail(execution);
  if (!QdResolvedTypeInfoConforms(&source, type)) {
    if (QdErrorIsPending()) QdScriptExecutionFail(execution);
    return false;
  }
  bool marshalled = target != nullptr ? MarshalIntoForeign(value, &source, target, storage)
                                      : MarshalIntoReference(value, &source, type, storage);
  if (!marshalled) QdScriptExecutionFail(execution);
  return marshalled;
}

bool QdScriptUnmarshalIntoRegister(QdScriptExecution *execution, const QdResolvedTypeInfo *type,
                                   void *storage, uint32_t index) {
  return QdScriptUnmarshalIntoRegisterWithDescriptor(execution, type, DescriptorOf(type), storage,
                                                     index);
}

bool QdScriptUnmarshalIntoRegisterWithDescriptor(QdScriptExecution *execution,
                                                 const QdResolvedTypeInfo *type,
                                                 const QdForeignTypeDescriptor *descriptor,
                                                 void *storage, uint32_t index) {
  QdValueRef current = execution->frame->registers[index];
  // The register holds the only reference to a value of the very type, so no one can see its
  // contents change: the new contents replace them instead of a new value being made.
  void *contents = descriptor != nullptr
                       ? QdForeignValueGetContentsIfSoleHolder(current, ValueTypeOf(type))
                       : nullptr;
  if (contents != nullptr && (descriptor->isDefined == nullptr || descriptor->isDefined(storage))) {
    descriptor->finalize(contents);
    if (descriptor->move(descriptor, storage, contents)) return true;
    // The old contents are gone, so the register cannot keep the value.
    execution->frame->registers[index] = nullptr;
    QdValueRelease(current);
    return QdScriptExecutionFail(execution);
  }
  QdValueRef value;
  if (!QdScriptUnmarshalValue(execution, type, storage, &value)) return false;
  QdScriptExecutionStoreRegister(execution, index, value);
  QdValueRelease(value);
  return !execution->error;
}

bool QdScriptUnmarshalValue(QdScriptExecution *execution, const QdResolvedTypeInfo *type,
                            void *storage, QdValueRef *r_value) {
  const QdForeignTypeDescriptor *descriptor = DescriptorOf(type);
  if (descriptor != nullptr) {
    if (descriptor->isDefined != nullptr && !descriptor->isDefined(storage)) {
      descriptor->finalize(storage);
      *r_value = QdValueRetain(kQdNull);
      return true;
    }
    QdForeignValueRef value;
    if (!QdForeignValueCreateAndRelease(ValueTypeOf(type), storage, &value)) {
      descriptor->finalize(storage);
      return QdScriptExecutionFail(execution);
    }
    *r_value = value;
    return true;
  }
  // A native function pointer has no value to come back as.
  if (type->named_type == kQdNullTypeInfo || IsForeignHandlerType(type)) {
    *r_value = QdValueRetain(kQdNull);
    return true;
  }
  QdValueRef held = *static_cast<QdValueRef *>(storage);
  *r_value = held != nullptr ? held : QdValueRetain(kQdNull);
  return true;
}

}  // extern "C"
