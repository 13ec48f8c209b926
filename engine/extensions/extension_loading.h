// Extensions loaded by scripts: the list of loaded extension modules, loading them from a file
// or from data with their support modules, unloading, the resource folder of each, the foreign
// libraries their bindings open, and the messages no script handled reaching the exported
// handlers of library extensions (the most recently loaded library wins a name clash).
#pragma once

#include "engine/script/script.h"
#include "foundation/foundation.h"
#include "vm/machine/machine.h"

// Empties the list, installs the machine's load-library callback, the dispatcher's last stop
// and the "loadedExtensions" property. Finalize frees every record.
bool QdExtensionInitialize();
void QdExtensionFinalize();

// The load and unload commands' extension forms. They report through the result, never as
// script errors; the resource path may be null.
void QdExtensionLoadFromFile(QdExecContext &ctx, QdStringRef path, QdStringRef resource_path);
void QdExtensionLoadFromData(QdExecContext &ctx, QdDataRef data, QdStringRef resource_path);
void QdExtensionUnload(QdExecContext &ctx, QdStringRef name);

// The names of the loaded extensions, newest first.
bool QdExtensionListLoaded(QdProperListRef *r_list);

// Makes the module usable, instantiates a library and records it; failures set the result.
bool QdExtensionRegisterModule(QdScriptModule *module);
// The first module is the main one; every other must be named after it with a "." suffix.
// On refusal r_message holds the message for the result.
bool QdExtensionLoadModules(QdScriptModule *const *modules, uint32_t count,
                            QdStringRef resource_path, QdStringRef *r_message);
bool QdExtensionSetResourcePath(QdScriptModule *module, QdStringRef path);
// The kept path, or the empty string; false for a module that was not loaded as an extension.
bool QdExtensionCopyResourcePath(QdScriptModule *module, QdStringRef *r_path);

// The machine's load-library callback for the foreign bindings of modules.
bool QdExtensionLoadLibrary(QdScriptModule *module, QdStringRef name, QdSLibraryRef *r_library);

// The dispatcher's last stop: runs the exported handler of that name of the newest library
// extension. NotHandled when none has one.
QdExecStatus QdExtensionHandleMessage(QdNameRef message, QdParameter *parameters);
// Whether a loaded extension has a handler for the message.
bool QdExtensionAnswersMessage(QdNameRef message);
void QdExtensionRebuildHandlerMap();
