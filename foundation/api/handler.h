// Handler values: callable values made of a handler type, the creator's table of callbacks and
// a block of context bytes. They are invoked with an array or a proper list of arguments, and
// can be handed to C code as a native function pointer built on a libffi closure.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

// The creator's callbacks; the table must outlive every handler made with it. invoke may
// replace argument values in the array (out and inout parameters), releasing the old ones.
typedef struct QdHandlerCallbacks {
  uint64_t size;  // context bytes copied into each handler
  void *creator_entry;
  bool (*invoke)(void *context, QdValueRef *arguments, uint32_t argument_count,
                 QdValueRef *r_result);
  bool (*describe)(void *context, QdStringRef *r_description);  // optional
  void *creator_query;
} QdHandlerCallbacks;

QD_EXPORT bool QdHandlerCreate(QdTypeInfoRef type, const QdHandlerCallbacks *callbacks,
                               const void *context, QdHandlerRef *r_handler);
QD_EXPORT void *QdHandlerGetContext(QdHandlerRef handler);
QD_EXPORT const QdHandlerCallbacks *QdHandlerGetCallbacks(QdHandlerRef handler);

QD_EXPORT bool QdHandlerInvoke(QdHandlerRef handler, QdValueRef *arguments, uint32_t argument_count,
                               QdValueRef *r_result);
QD_EXPORT bool QdHandlerExternalInvoke(QdHandlerRef handler, QdValueRef *arguments,
                                       uint32_t argument_count, QdValueRef *r_result);

// Invokes with the elements of the list; on success the list variable receives a new list of
// the (possibly replaced) arguments, the result holds invoke's result and null is returned.
// On failure the result value is null and the caught error is returned (the caller releases
// it).
QD_EXPORT QdErrorRef QdHandlerTryToInvokeWithList(QdHandlerRef handler,
                                                  QdProperListRef *x_arguments,
                                                  QdValueRef *r_result);
QD_EXPORT QdErrorRef QdHandlerTryToExternalInvokeWithList(QdHandlerRef handler,
                                                          QdProperListRef *x_arguments,
                                                          QdValueRef *r_result);

// A machine-code function with the handler type's C signature that invokes the handler; valid
// while the handler lives. Errors raised during a call stay pending for the calling code,
// which sees a zeroed result.
QD_EXPORT bool QdHandlerGetFunctionPtr(QdHandlerRef handler, void **r_function);

QD_EXTERN_C_END
