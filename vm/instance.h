// Module instances: the variable slots of one use of a usable module. Library modules share one
// instance, which dependent modules hold; widget modules get one per widget.
#pragma once

#include "vm/module.h"

QD_EXTERN_C_BEGIN

struct QdScriptInstance {
  QdScriptObject base;
  QdScriptModule *module;  // counted
  QdValueRef *slots;       // slot_count entries; null means unassigned
  void *host_pointer;      // the widget host's, opaque to the machine
};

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

QD_EXTERN_C_END
