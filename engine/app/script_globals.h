// The script globals that start-up makes ("$0" ... "$#", the "$" environment globals, "msg"
// and "each") and "the result", on the script core's variables. The one interface through
// which this library reads and writes them.
#pragma once

#include "foundation/foundation.h"

class QdVariable;

// "msg" (the message box's variable) and "each".
extern QdVariable *gMessageVariable;
extern QdVariable *gEachVariable;
// "Qddialogdata"; "the result" and "Qdurlresult" are the script core's gResult and gUrlResult.
extern QdVariable *gDialogData;

// The script core's state (error lists, the result) and the engine's own variables.
bool QdEngineGlobalsCreate();
// Frees every global and variable made here.
void QdEngineGlobalsDestroy();
// Makes the global when it is missing and stores the value in it.
bool QdEngineSetGlobal(QdNameRef name, QdValueRef value);
// A new reference to the global's value; false when there is no such global.
bool QdEngineCopyGlobal(QdNameRef name, QdValueRef *r_value);
bool QdEngineHasGlobals();
// "the result".
bool QdEngineSetResult(QdValueRef value);
bool QdEngineCopyResult(QdValueRef *r_value);
