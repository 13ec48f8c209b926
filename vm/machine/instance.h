// Module instances: the variable slots of one use of a usable module, its properties and
// handlers called by name, and the handler values that stand for its handlers. Library modules
// share one instance, which dependent modules hold; widget modules get one per widget.
#pragma once

#include "foundation/api/handler.h"
#include "vm/machine/module.h"

QD_EXTERN_C_BEGIN

// One cached handler value of an instance, kept sorted by definition address.
typedef struct QdScriptHandlerValueEntry {
  const QdScriptDefinition *definition;
  QdHandlerRef value;  // owned
} QdScriptHandlerValueEntry;

struct QdScriptInstance {
  QdScriptObject base;
  QdScriptModule *module;  // counted
  QdValueRef *slots;       // slot_count entries; null means unassigned
  void *host_pointer;      // the widget host's, opaque to the machine
  QdScriptHandlerValueEntry *handler_values;
  uint32_t handler_value_count;
  uint32_t handler_value_capacity;
};

// The context copied into every handler value the machine makes. The instance is a weak link:
// it is not counted, and the instance clears it when it dies, so a handler value that outlives
// its instance refuses to run instead of reaching freed memory.
typedef struct QdScriptHandlerContext {
  QdScriptInstance *instance;  // null once the instance has died
  QdScriptDefinition *definition;
} QdScriptHandlerContext;

// The operations of the machine's handler values.
QD_EXPORT extern const QdHandlerCallbacks kQdScriptHandlerCallbacks;

// An instance of a usable module: the shared one of a module that is not a widget module (with
// one more reference), or a new one. A module that is not usable gives false without an error.
QD_EXPORT bool QdScriptModuleCreateInstance(QdScriptModule *module, QdScriptInstance **r_instance);
QD_EXPORT QdScriptInstance *QdScriptRetainInstance(QdScriptInstance *instance);
QD_EXPORT void QdScriptReleaseInstance(QdScriptInstance *instance);
QD_EXPORT QdScriptModule *QdScriptGetModuleOfInstance(QdScriptInstance *instance);
QD_EXPORT void QdScriptSetInstanceHostPtr(QdScriptInstance *instance, void *host_pointer);
QD_EXPORT void *QdScriptGetInstanceHostPtr(QdScriptInstance *instance);
// Called by the last release.
QD_EXPORT void QdScriptDestroyInstance(QdScriptInstance *instance);

// Properties by exported name: a variable getter or setter reads or writes its slot, a handler
// one is run. The value read is a new reference; a written value must conform to the setter's
// type (no conversion is tried).
QD_EXPORT bool QdScriptInstanceGetProperty(QdScriptInstance *instance, QdNameRef property,
                                           QdValueRef *r_value);
QD_EXPORT bool QdScriptInstanceSetProperty(QdScriptInstance *instance, QdNameRef property,
                                           QdValueRef value);
// Runs the exported handler (never a foreign one) of the name; the arguments array is written
// back with the out and inout values. The IfExists form gives null for a missing handler.
QD_EXPORT bool QdScriptInstanceCallHandler(QdScriptInstance *instance, QdNameRef handler,
                                           QdValueRef *arguments, uint32_t argument_count,
                                           QdValueRef *r_result);
QD_EXPORT bool QdScriptInstanceCallHandlerIfExists(QdScriptInstance *instance, QdNameRef handler,
                                                   QdValueRef *arguments, uint32_t argument_count,
                                                   QdValueRef *r_result);
QD_EXPORT bool QdScriptInstanceCallDefinition(QdScriptInstance *instance,
                                              QdScriptDefinition *handler, QdValueRef *arguments,
                                              uint32_t argument_count, QdValueRef *r_result);

// The instance's handler value for a handler or foreign handler definition, made on first use
// and cached; borrowed (the instance owns it).
QD_EXPORT bool QdScriptInstanceGetHandlerValue(QdScriptInstance *instance,
                                               QdScriptDefinition *definition,
                                               QdHandlerRef *r_value);
QD_EXPORT bool QdScriptHandlerIsInternal(QdHandlerRef value);
// The instance is null when it has died.
QD_EXPORT void QdScriptHandlerGetInstanceAndDefinition(QdHandlerRef value,
                                                       QdScriptInstance **r_instance,
                                                       QdScriptDefinition **r_definition);

QD_EXTERN_C_END
