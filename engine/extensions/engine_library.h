// The native side of the "com.zortavel.engine" module that extension code reaches engine objects
// and scripts through: script objects, sends and posts, script text run in an object, the
// result of the last send, the log, the run loop and the current delimiters. Each function
// follows the library convention: inputs first, the produced value last or as the result, a
// pending error on failure.
#pragma once

#include "engine/extensions/script_object.h"
#include "engine/script/script.h"
#include "foundation/foundation.h"
#include "vm/machine/machine.h"

extern "C" {
QD_EXPORT QdValueRef QdEngineExecResolveScriptObject(QdStringRef object_id);
QD_EXPORT void QdEngineEvalScriptObjectExists(QdValueRef object, bool *r_exists);
QD_EXPORT void QdEngineEvalScriptObjectDoesNotExist(QdValueRef object, bool *r_exists);
// Properties by name: an engine property ("short name" and the like) or else a custom one of
// the object's current set. The read value is a new reference, null on failure.
QD_EXPORT void QdEngineExecGetPropertyOfScriptObject(QdStringRef property, QdValueRef object,
                                                     QdValueRef *r_value);
QD_EXPORT void QdEngineExecSetPropertyOfScriptObject(QdValueRef value, QdStringRef property,
                                                     QdValueRef object);
QD_EXPORT void QdEngineEvalOwnerOfScriptObject(QdValueRef object, QdValueRef *r_owner);
QD_EXPORT void QdEngineEvalChildrenOfScriptObject(QdValueRef object, QdProperListRef *r_children);
// Key 0 shift, 1 command, 2 control, 3 option, 4 caps lock; of the event being delivered or
// as the keys stand now.
QD_EXPORT void QdEngineEvalKeyIsDown(uint8_t key, bool of_event, bool *r_state);
// Absolute paths unchanged; others against the stack file's folder, then the system's.
QD_EXPORT QdStringRef QdEngineExecResolveFilePath(QdStringRef path);
QD_EXPORT QdStringRef QdEngineExecResolveFilePathRelativeToObject(QdStringRef path,
                                                                  QdValueRef object);

// Results are new references; nothing is the null value.
QD_EXPORT QdValueRef QdEngineExecSendToScriptObject(bool is_function, QdStringRef message,
                                                    QdValueRef target);
QD_EXPORT QdValueRef QdEngineExecSendToScriptObjectWithArguments(bool is_function,
                                                                 QdStringRef message,
                                                                 QdValueRef target,
                                                                 QdProperListRef arguments);
QD_EXPORT void QdEngineExecPostToScriptObject(QdStringRef message, QdValueRef target);
QD_EXPORT void QdEngineExecPostToScriptObjectWithArguments(QdStringRef message, QdValueRef target,
                                                           QdProperListRef arguments);
QD_EXPORT QdValueRef QdEngineExecSend(bool is_function, QdStringRef message);
QD_EXPORT QdValueRef QdEngineExecSendWithArguments(bool is_function, QdStringRef message,
                                                   QdProperListRef arguments);
QD_EXPORT void QdEngineExecPost(QdStringRef message);
QD_EXPORT void QdEngineExecPostWithArguments(QdStringRef message, QdProperListRef arguments);
QD_EXPORT void QdEngineEvalCaller(QdValueRef *r_object);
QD_EXPORT void QdEngineEvalMessageWasHandled(bool *r_handled);
QD_EXPORT void QdEngineEvalMessageWasNotHandled(bool *r_handled);
QD_EXPORT QdValueRef QdEngineExecExecuteScript(QdStringRef script);
QD_EXPORT QdValueRef QdEngineExecExecuteScriptWithArguments(QdStringRef script,
                                                            QdProperListRef arguments);
QD_EXPORT QdValueRef QdEngineExecExecuteScriptInScriptObject(QdStringRef script, QdValueRef target);
QD_EXPORT QdValueRef QdEngineExecExecuteScriptInScriptObjectWithArguments(
    QdStringRef script, QdValueRef target, QdProperListRef arguments);
QD_EXPORT void QdEngineExecLog(QdValueRef message);
QD_EXPORT void QdEngineExecLogWithValues(QdStringRef format, QdProperListRef values);

typedef void (*QdEngineRunloopCallback)(void *context);
// Only functions of the program's own bound modules are accepted as callbacks.
QD_EXPORT bool QdEngineAddRunloopAction(void *callback, void *context, void **r_action);
QD_EXPORT void QdEngineRemoveRunloopAction(void *action);
QD_EXPORT bool QdEngineRunloopWait(void);
QD_EXPORT void QdEngineRunloopBreakWait(void);

QD_EXPORT void QdEngineEvalTheColumnDelimiter(QdStringRef *r_delimiter);
QD_EXPORT void QdEngineEvalTheRowDelimiter(QdStringRef *r_delimiter);
QD_EXPORT void QdEngineEvalTheLineDelimiter(QdStringRef *r_delimiter);
QD_EXPORT void QdEngineEvalTheItemDelimiter(QdStringRef *r_delimiter);
QD_EXPORT void QdEngineEvalMyResourcesFolder(QdStringRef *r_folder);
}

// The object's script as an array: "valid", then unless it does not compile "handlers" by name
// (each with "type", "is_private", "parameters", "start_line", "end_line"); with details also
// the private handlers, "constants", "locals" and "globals" of the script and of each handler.
bool QdEngineExecDescribeScriptOfScriptObject(QdValueRef script_object, bool include_details,
                                              QdArrayRef *r_description);
// Makes the object properties that describe scripts ask this library.
void QdEngineScriptObjectServicesInstall();

// Drops the name kept for the text of the last message sent or posted.
void QdEngineForgetMessageName();

// The property number a name stands for; 361 for a custom property.
uint32_t QdEngineLookupPropertyName(QdStringRef name);

// The context of the running script, or null when none runs.
QdExecContext *QdEngineRunningContext();
// The current card of the default stack, or null with "no default stack".
QdObject *QdEngineGetDefaultTarget();

// Whether the module's builtin descriptor is registered (it is, from before the program's
// entry); asking links the module's registration into every program that starts extensions.
bool QdEngineModuleIsRegistered();
// The browser and JavaScript interop modules, registered beside it.
bool QdBrowserModuleIsRegistered();
bool QdEmscriptenModuleIsRegistered();

// The module's start-up and shut-down: the script-object and error types and the log buffer.
bool QdEngineModuleInitialize();
void QdEngineModuleFinalize();
