// Foreign calls: the invocation record built on the native stack for one call of a foreign
// handler, marshalling register values into native storage and back, and the call itself
// through libffi, a builtin shim or the Java bridge.
#pragma once

#include <ffi.h>

#include "vm/machine/interpreter.h"

QD_EXTERN_C_BEGIN

#define kQdScriptMaxForeignArguments 32
#define kQdScriptForeignStorageSize 4096

typedef void (*QdScriptStorageCleanup)(void *storage);

typedef struct QdScriptForeignArgument {
  void *pointer;  // what the call receives: the storage, or a slot holding its address
  QdScriptStorageCleanup cleanup;  // null once the contents have been taken over
  void *storage;
  ffi_type *layout;
} QdScriptForeignArgument;

// Every argument's storage and the result's come from the area, each at the next offset that
// is a multiple of its size; nothing is allocated per call.
typedef struct QdScriptForeignInvocation {
  uint32_t argument_count;
  QdScriptForeignArgument arguments[kQdScriptMaxForeignArguments];
  void *argument_pointers[kQdScriptMaxForeignArguments];
  ffi_type *argument_layouts[kQdScriptMaxForeignArguments];
  uint32_t used;
  alignas(16) uint8_t area[kQdScriptForeignStorageSize];
} QdScriptForeignInvocation;

// What every call of a bound, non-variadic foreign handler repeats, worked out once: each
// parameter's resolved type, descriptor, clean-up and the offsets of its storage (and of its
// by-reference slot) in the invocation record's area, and the same for the result.
typedef struct QdScriptForeignPlanParameter {
  QdResolvedTypeInfo type;
  const QdForeignTypeDescriptor *descriptor;  // null unless the type is foreign
  QdScriptStorageCleanup cleanup;
  ffi_type *layout;
  uint32_t mode;
  uint32_t storage;
  uint32_t slot;         // by reference only
  bool takes_any;        // a reference parameter of the any type, optional or not
  bool takes_reference;  // a value reference, not a foreign type or native function pointer
  bool plain;            // a foreign type of plain bytes (QdForeignTypeDescriptorIsPlain)
  // A builtin type of plain values that an earlier call found conforming to this reference
  // parameter, so a value of it is handed over without resolving again; null for none yet.
  QdTypeInfoRef conforming_plain_type;
} QdScriptForeignPlanParameter;

#define kQdScriptForeignPlanNoResult 0xFFFFFFFFu
#define kQdScriptForeignPlainResultSize 64

typedef struct QdScriptForeignCallPlan {
  QdTypeInfoRef handler_type;
  uint32_t parameter_count;
  uint32_t used;  // bytes of the area the storages take
  QdResolvedTypeInfo result_type;
  const QdForeignTypeDescriptor *result_descriptor;
  QdScriptStorageCleanup result_cleanup;
  uint32_t result;  // offset, or kQdScriptForeignPlanNoResult for the null type
  // A result of plain bytes may be copied into the register's value when nothing else holds it;
  // the type a result value is made with.
  bool result_plain;
  QdTypeInfoRef result_value_type;
  // Every parameter is an in parameter of plain bytes, and the result is plain bytes of at most
  // kQdScriptForeignPlainResultSize or nothing: a C call given values of the parameters' very
  // types reads them where they lie and needs no invocation record.
  bool plain;
  QdScriptForeignPlanParameter parameters[];
} QdScriptForeignCallPlan;

QD_EXPORT void QdScriptDestroyForeignCallPlan(QdScriptForeignCallPlan *plan);

// Calls the foreign handler with the argument registers, stores the result into the result
// register (unless it is kQdScriptNoRegister) and the out and inout values into their
// argument registers; on failure sets the execution's error flag.
QD_EXPORT void QdScriptExecutionInvokeForeignHandler(QdScriptExecution *execution,
                                                     QdScriptInstance *instance,
                                                     QdScriptForeignHandlerDefinition *definition,
                                                     uint32_t result_register,
                                                     const uint32_t *argument_registers,
                                                     uint32_t argument_count);

// Zeroed storage of the size from the area; out of memory when the area is full.
QD_EXPORT bool QdScriptInvocationTakeStorage(QdScriptForeignInvocation *invocation, size_t size,
                                             void **r_storage);
// Pushes an argument passed by value, or by reference (the call receives the address of a slot
// holding the storage's address); out of memory at the 33rd.
QD_EXPORT bool QdScriptInvocationPushValue(QdScriptForeignInvocation *invocation, void *storage,
                                           QdScriptStorageCleanup cleanup, ffi_type *layout);
QD_EXPORT bool QdScriptInvocationPushReference(QdScriptForeignInvocation *invocation, void *storage,
                                               QdScriptStorageCleanup cleanup);
// The clean-up of storage that holds a value reference.
QD_EXPORT void QdScriptReleaseValueSlot(void *storage);

// Writes a value (null for an out parameter's absent one) into storage of the resolved type.
// Refused (false, nothing pending) when the value does not convert; failed (false, error
// flag set) when a step failed.
QD_EXPORT bool QdScriptMarshalValue(QdScriptExecution *execution, QdValueRef value,
                                    const QdResolvedTypeInfo *type, void *storage);
// A new value that takes over the storage's contents.
QD_EXPORT bool QdScriptUnmarshalValue(QdScriptExecution *execution, const QdResolvedTypeInfo *type,
                                      void *storage, QdValueRef *r_value);

// Unmarshals into a register as a register store would, reusing the register's foreign value
// when nothing else holds it.
QD_EXPORT bool QdScriptUnmarshalIntoRegister(QdScriptExecution *execution,
                                             const QdResolvedTypeInfo *type, void *storage,
                                             uint32_t index);
// The same with the type's descriptor (null when it is not foreign) already looked up.
QD_EXPORT bool QdScriptUnmarshalIntoRegisterWithDescriptor(
    QdScriptExecution *execution, const QdResolvedTypeInfo *type,
    const QdForeignTypeDescriptor *descriptor, void *storage, uint32_t index);

// Whether the register of an output argument is named by no other argument and not by the
// result, so the call may change its value where it lies and the order of the stores after it
// is moot.
QD_EXPORT bool QdScriptForeignRegisterIsOwn(const uint32_t *registers, uint32_t index,
                                            uint32_t count, uint32_t result_register);
// Stores the plan's plain result into a register (not kQdScriptNoRegister) whose value it
// cannot change in place (see foreign_result.h), whose declared type record is given (null for
// none or a temporary).
QD_EXPORT bool QdScriptStorePlainResultAsValue(QdScriptExecution *execution,
                                               const QdScriptForeignCallPlan *plan,
                                               const QdScriptType *record, void *result,
                                               uint32_t result_register);
// The same for plain contents of a resolved foreign type and its descriptor.
QD_EXPORT bool QdScriptStorePlainAsValue(QdScriptExecution *execution,
                                         const QdResolvedTypeInfo *type,
                                         const QdForeignTypeDescriptor *descriptor,
                                         const QdScriptType *record, void *result,
                                         uint32_t result_register);

QD_EXTERN_C_END
