// Handler values: creation, invocation with arrays and proper lists, the native function
// pointers made from libffi closures (and the closure entry that turns machine arguments into
// values and the result back), and the steps the value core calls for type code 12.
#include "foundation/handler.h"

#include <string.h>

#include "foundation/api/error.h"
#include "foundation/api/foreign.h"
#include "foundation/api/memory.h"
#include "foundation/api/proper_list.h"
#include "foundation/api/string.h"
#include "foundation/api/type_info.h"
#include "foundation/type_info.h"

namespace {

// The closure entry keeps its arguments in a fixed array of this many values.
constexpr uint32_t kQdHandlerClosureMaxParameters = 16;

// Invokes and, whatever happens, leaves no result value behind on failure.
bool QdHandlerCallInvoke(QdHandlerRef handler, QdValueRef *arguments, uint32_t argument_count,
                         QdValueRef *r_result) {
  QdValueRef result = nullptr;
  if (!handler->callbacks->invoke(QdHandlerGetContext(handler), arguments, argument_count,
                                  &result)) {
    QdValueRelease(result);
    return false;
  }
  *r_result = result;
  return true;
}

QdErrorRef QdHandlerInvokeWithList(QdHandlerRef handler, QdProperListRef *x_arguments,
                                   QdValueRef *r_result) {
  QdProperListRef list = *x_arguments;
  uint32_t count = QdProperListGetLength(list);
  QdValueRef *arguments = nullptr;
  void *array;
  bool done = QdMemoryNewZeroedArray(count, sizeof(QdValueRef), &array);
  if (done) {
    arguments = static_cast<QdValueRef *>(array);
    for (uint32_t i = 0; i < count; i++)
      arguments[i] = QdValueRetain(QdProperListFetchElementAtIndex(list, i));
    QdValueRef result = nullptr;
    done = QdHandlerCallInvoke(handler, arguments, count, &result);
    QdProperListRef new_list;
    if (done && QdProperListCreateWithElementsAndRelease(arguments, count, &new_list)) {
      if (new_list != list) {
        *x_arguments = new_list;
        QdValueRelease(list);
      }
      *r_result = result;
      return nullptr;
    }
    // Invoke succeeded but the list could not be made: its result is dropped with the rest.
    if (done) QdValueRelease(result);
    done = false;
  }
  *r_result = nullptr;
  QdErrorRef error = nullptr;
  if (!QdErrorCatch(&error)) error = nullptr;
  if (arguments != nullptr) {
    for (uint32_t i = 0; i < count; i++) QdValueRelease(arguments[i]);
    QdMemoryFreeArray(arguments);
  }
  return error;
}

// The bytes a failed call must clear: libffi widens integral results narrower than a
// register to an ffi_arg.
size_t QdHandlerResultSize(const ffi_type *type) {
  switch (type->type) {
    case FFI_TYPE_VOID:
      return 0;
    case FFI_TYPE_UINT8:
    case FFI_TYPE_SINT8:
    case FFI_TYPE_UINT16:
    case FFI_TYPE_SINT16:
    case FFI_TYPE_UINT32:
    case FFI_TYPE_SINT32:
    case FFI_TYPE_INT:
      return sizeof(ffi_arg);
    default:
      return type->size;
  }
}

// Widens an integral result written in its own size to the ffi_arg libffi expects.
void QdHandlerWidenResult(const ffi_type *type, void *result) {
  switch (type->type) {
    case FFI_TYPE_UINT8: {
      uint8_t value;
      memcpy(&value, result, sizeof(value));
      *static_cast<ffi_arg *>(result) = value;
      break;
    }
    case FFI_TYPE_SINT8: {
      int8_t value;
      memcpy(&value, result, sizeof(value));
      *static_cast<ffi_sarg *>(result) = value;
      break;
    }
    case FFI_TYPE_UINT16: {
      uint16_t value;
      memcpy(&value, result, sizeof(value));
      *static_cast<ffi_arg *>(result) = value;
      break;
    }
    case FFI_TYPE_SINT16: {
      int16_t value;
      memcpy(&value, result, sizeof(value));
      *static_cast<ffi_sarg *>(result) = value;
      break;
    }
    case FFI_TYPE_UINT32: {
      uint32_t value;
      memcpy(&value, result, sizeof(value));
      *static_cast<ffi_arg *>(result) = value;
      break;
    }
    case FFI_TYPE_SINT32:
    case FFI_TYPE_INT: {
      int32_t value;
      memcpy(&value, result, sizeof(value));
      *static_cast<ffi_sarg *>(result) = value;
      break;
    }
    default:
      break;
  }
}

// The value of one machine argument of the parameter type; false with an error pending.
bool QdHandlerImportArgument(QdTypeInfoRef type, void *slot, QdValueRef *r_value) {
  QdResolvedTypeInfo resolved;
  QdTypeInfoRef unbound;
  if (!QdTypeInfoResolveQuietly(type, &resolved, &unbound)) return QdErrorThrowUnboundType(unbound);
  if (!QdTypeInfoIsForeign(resolved.type)) {
    *r_value = QdValueRetain(*static_cast<QdValueRef *>(slot));
    return true;
  }
  const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(resolved.type);
  if (descriptor->isDefined != nullptr && !descriptor->isDefined(slot)) {
    *r_value = QdValueRetain(kQdNull);
    return true;
  }
  if (descriptor->bridgeType == kQdNullTypeInfo || descriptor->importValue == nullptr) {
    QdForeignValueRef foreign;
    if (!QdForeignValueCreate(type, slot, &foreign)) return false;
    *r_value = foreign;
    return true;
  }
  return descriptor->importValue(descriptor, slot, false, r_value);
}

// Writes a foreign result: a value of the very type gives its contents, anything else goes
// through the type's export.
bool QdHandlerExportResult(QdTypeInfoRef return_type, const QdResolvedTypeInfo &resolved,
                           QdValueRef value, void *result) {
  const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(resolved.type);
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeForeignValue) {
    QdResolvedTypeInfo value_type;
    QdTypeInfoRef unbound;
    if (QdTypeInfoResolveQuietly(QdValueGetTypeInfo(value), &value_type, &unbound) &&
        value_type.type == resolved.type)
      return descriptor->copy(descriptor, QdForeignValueGetContentsPtr(value), result);
  }
  if (descriptor->exportValue == nullptr)
    return QdErrorCreateAndThrow(kQdForeignExportErrorTypeInfo, "type",
                                 static_cast<QdValueRef>(return_type), "reason",
                                 static_cast<QdValueRef>(QdSTR("value cannot be exported")),
                                 static_cast<const char *>(nullptr));
  return descriptor->exportValue(descriptor, value, false, result);
}

// Called by machine code through the closure: converts the arguments, invokes the handler and
// stores its result. Every failure leaves its error pending and the result slot zeroed.
void QdHandlerClosureEntry(ffi_cif *cif, void *result, void **slots, void *user_data) {
  QdHandlerRef handler = static_cast<QdHandlerRef>(user_data);
  QdTypeInfoRef type = handler->type_info;
  size_t result_size = QdHandlerResultSize(cif->rtype);
  if (result_size != 0) memset(result, 0, result_size);

  uint32_t count = QdHandlerTypeInfoGetParameterCount(type);
  if (count > kQdHandlerClosureMaxParameters) {
    QdErrorThrowUnimplemented(
        QdSTR("closures only supported for handlers with at most 16 parameters"));
    return;
  }
  QdTypeInfoRef return_type = QdHandlerTypeInfoGetReturnType(type);
  QdResolvedTypeInfo resolved_return;
  QdTypeInfoRef unbound;
  if (!QdTypeInfoResolveQuietly(return_type, &resolved_return, &unbound)) {
    QdErrorThrowUnboundType(unbound);
    return;
  }

  QdValueRef arguments[kQdHandlerClosureMaxParameters] = {};
  uint32_t converted = 0;
  bool done = true;
  for (; converted < count; converted++) {
    if (QdHandlerTypeInfoGetParameterMode(type, converted) != kQdHandlerTypeFieldModeIn) {
      done = QdErrorThrowUnimplemented(QdSTR("closures only support in arguments"));
      break;
    }
    if (!QdHandlerImportArgument(QdHandlerTypeInfoGetParameterType(type, converted),
                                 slots[converted], &arguments[converted])) {
      done = false;
      break;
    }
  }

  QdValueRef value = nullptr;
  if (done) done = QdHandlerCallInvoke(handler, arguments, count, &value);
  if (done && result_size != 0) {
    if (value == nullptr) value = QdValueRetain(kQdNull);
    if (QdTypeInfoIsForeign(resolved_return.type)) {
      done = QdHandlerExportResult(return_type, resolved_return, value, result);
      if (done) QdHandlerWidenResult(cif->rtype, result);
    } else {
      // The reference passes to the machine caller.
      *static_cast<QdValueRef *>(result) = value;
      value = nullptr;
    }
    if (!done) memset(result, 0, result_size);
  }
  QdValueRelease(value);
  for (uint32_t i = 0; i < converted; i++) QdValueRelease(arguments[i]);
}

void QdHandlerFinalizeValue(QdValueRef value) {
  QdHandlerRef handler = static_cast<QdHandlerRef>(value);
  if (handler->closure != nullptr) ffi_closure_free(handler->closure);
  QdValueRelease(handler->type_info);
}

bool QdHandlerDescribeValue(QdValueRef value, QdStringRef *r_description) {
  QdHandlerRef handler = static_cast<QdHandlerRef>(value);
  if (handler->callbacks->describe == nullptr)
    return QdStringCreateWithCString("<handler>", r_description);
  return handler->callbacks->describe(QdHandlerGetContext(handler), r_description);
}

// Handlers are equal only to themselves and hash by address: the value core does both.
const QdValueTypeOps kQdHandlerTypeOps = {
    QdHandlerFinalizeValue, nullptr, nullptr, nullptr, QdHandlerDescribeValue,
};

}  // namespace

extern "C" {

bool QdHandlerCreate(QdTypeInfoRef type, const QdHandlerCallbacks *callbacks, const void *context,
                     QdHandlerRef *r_handler) {
  size_t size;
  if (callbacks->size > SIZE_MAX ||
      __builtin_add_overflow(kQdHandlerContextOffset, static_cast<size_t>(callbacks->size), &size))
    return QdErrorThrowOutOfMemory();
  // The foundation's start-up has no step for handlers, so every creation (re)registers the
  // steps; a handler therefore never exists without them.
  QdValueRegisterTypeOps(kQdValueTypeCodeHandler, &kQdHandlerTypeOps);
  QdValueRef raw;
  if (!QdValueCreateRaw(kQdValueTypeCodeHandler, size, &raw)) return false;
  QdHandlerRef handler = static_cast<QdHandlerRef>(raw);
  handler->type_info = static_cast<QdTypeInfoRef>(QdValueRetain(type));
  handler->callbacks = callbacks;
  if (callbacks->size != 0) memcpy(QdHandlerGetContext(handler), context, callbacks->size);
  *r_handler = handler;
  return true;
}

void *QdHandlerGetContext(QdHandlerRef handler) {
  return reinterpret_cast<char *>(handler) + kQdHandlerContextOffset;
}

const QdHandlerCallbacks *QdHandlerGetCallbacks(QdHandlerRef handler) {
  return handler->callbacks;
}

bool QdHandlerInvoke(QdHandlerRef handler, QdValueRef *arguments, uint32_t argument_count,
                     QdValueRef *r_result) {
  return QdHandlerCallInvoke(handler, arguments, argument_count, r_result);
}

bool QdHandlerExternalInvoke(QdHandlerRef handler, QdValueRef *arguments, uint32_t argument_count,
                             QdValueRef *r_result) {
  return QdHandlerCallInvoke(handler, arguments, argument_count, r_result);
}

QdErrorRef QdHandlerTryToInvokeWithList(QdHandlerRef handler, QdProperListRef *x_arguments,
                                        QdValueRef *r_result) {
  return QdHandlerInvokeWithList(handler, x_arguments, r_result);
}

QdErrorRef QdHandlerTryToExternalInvokeWithList(QdHandlerRef handler, QdProperListRef *x_arguments,
                                                QdValueRef *r_result) {
  return QdHandlerInvokeWithList(handler, x_arguments, r_result);
}

bool QdHandlerGetFunctionPtr(QdHandlerRef handler, void **r_function) {
  if (handler->closure == nullptr) {
    ffi_cif *call_interface;
    if (!QdHandlerTypeInfoGetLayoutType(handler->type_info, FFI_DEFAULT_ABI, &call_interface))
      return false;
    void *code;
    ffi_closure *closure =
        static_cast<ffi_closure *>(ffi_closure_alloc(sizeof(ffi_closure), &code));
    if (closure == nullptr) return QdErrorThrowOutOfMemory();
    if (ffi_prep_closure_loc(closure, call_interface, QdHandlerClosureEntry, handler, code) !=
        FFI_OK) {
      ffi_closure_free(closure);
      return QdErrorThrowGeneric(QdSTR("unexpected libffi failure"));
    }
    handler->closure = closure;
    handler->function = code;
  }
  *r_function = handler->function;
  return true;
}

}  // extern "C"
