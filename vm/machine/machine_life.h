// The machine's life and process-wide settings: start-up and shut-down, the registry of the
// builtin modules compiled into the program, the running executable's library, the load-library
// callback, the current module and the widget hooks.
#pragma once

#include "foundation/api/system.h"
#include "vm/machine/module.h"

QD_EXTERN_C_BEGIN

// One compiled-in module. The module field is filled when the module is first needed.
typedef struct QdScriptBuiltinModule {
  struct QdScriptBuiltinModule *next;
  QdScriptModule *module;
  const uint8_t *data;
  size_t size;
  bool (*initializer)(void);
  void (*finalizer)(void);
  const QdScriptShimTable *shims;
} QdScriptBuiltinModule;

typedef bool (*QdScriptLoadLibraryCallback)(QdScriptModule *module, QdStringRef name,
                                            QdSLibraryRef *r_library);
typedef void *(*QdScriptWidgetEnterHook)(QdScriptInstance *instance, void *host_pointer,
                                         QdValueRef *arguments, uint32_t argument_count);
typedef void (*QdScriptWidgetLeaveHook)(QdScriptInstance *instance, void *host_pointer,
                                        void *token);

// Pushes the descriptor at the head of the builtin list; one already registered is left alone.
QD_EXPORT void QdScriptRegisterBuiltinModule(QdScriptBuiltinModule *descriptor);
// The first registered descriptor in list order (follow next for the others).
QD_EXPORT QdScriptBuiltinModule *QdScriptGetFirstBuiltinModule(void);
// Calls the callback for each builtin module in list order, reading those not read yet (a module
// whose image cannot be read is passed as null); false when a call returned false.
QD_EXPORT bool QdScriptForEachBuiltinModule(bool (*callback)(void *context, QdScriptModule *module),
                                            void *context);
QD_EXPORT void QdScriptSetBuiltinModuleHooks(QdScriptModule *module, bool (*initializer)(void),
                                             void (*finalizer)(void),
                                             const QdScriptShimTable *shims);

// Creates the runtime error types. Builtin modules are read and made usable when first needed
// (one that cannot be made usable stays loaded and unusable); shut-down releases those read.
QD_EXPORT bool QdScriptInitialize(void);
QD_EXPORT void QdScriptFinalize(void);
// The descriptor's module (borrowed), read and made usable now if it was not yet; null when its
// image cannot be read.
QD_EXPORT QdScriptModule *QdScriptGetBuiltinModule(QdScriptBuiltinModule *descriptor);
// The module kind of the descriptor's image, without reading the rest of it.
QD_EXPORT bool QdScriptGetKindOfBuiltinModule(QdScriptBuiltinModule *descriptor,
                                              uint32_t *r_kind);
// The builtin module of the name that has not been read yet, read and made usable (borrowed);
// the look-up of loaded modules calls it when no loaded module has the name.
QD_EXPORT bool QdScriptReadBuiltinModuleNamed(QdNameRef name, QdScriptModule **r_module);

// Borrowed.
QD_EXPORT QdSLibraryRef QdScriptGetExecutableLibrary(void);
QD_EXPORT void QdScriptSetLoadLibraryCallback(QdScriptLoadLibraryCallback callback);
// An empty name gives the executable's library to a builtin module; other names, and the empty
// name of other modules, go to the callback when one is installed. Without one the empty name
// gives the executable's library and others go to the system loader (which refuses relative
// paths). The library is a new reference.
QD_EXPORT bool QdScriptLoadForeignLibrary(QdScriptModule *module, QdStringRef name,
                                          QdSLibraryRef *r_library);

// A direct caller of a native function that C bindings name. A handler bound by name to the
// function calls the shim instead of going through libffi: the argument storages are the ones
// libffi would be handed, so results and errors are the same. Registered before modules bind.
typedef struct QdScriptNativeShim {
  void *function;
  QdScriptShim shim;
  struct QdScriptNativeShim *next;
} QdScriptNativeShim;
QD_EXPORT void QdScriptRegisterNativeShim(QdScriptNativeShim *entry);
// The shim registered for the function, or null.
QD_EXPORT QdScriptShim QdScriptFindNativeShim(void *function);

QD_EXPORT void QdScriptSetWidgetHooks(QdScriptWidgetEnterHook enter, QdScriptWidgetLeaveHook leave);
QD_EXPORT QdScriptWidgetEnterHook QdScriptGetWidgetEnterHook(void);
QD_EXPORT QdScriptWidgetLeaveHook QdScriptGetWidgetLeaveHook(void);

// The module whose handler runs (null outside handlers); setting returns the previous one.
QD_EXPORT QdScriptModule *QdScriptGetCurrentModule(void);
QD_EXPORT QdScriptModule *QdScriptSetCurrentModule(QdScriptModule *module);

QD_EXTERN_C_END
