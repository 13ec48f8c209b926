// The script globals that start-up makes ("$0" ... "$#", the "$" environment globals,
// "Qdresult", "msg" and their kin), kept by caseless name. It is the one interface through
// which this library reads and writes script globals, so moving it onto the script core's
// global variables changes only script_globals.cpp.
#pragma once

#include "foundation/foundation.h"

bool QdEngineGlobalsCreate();
void QdEngineGlobalsDestroy();
// Makes the global when it is missing and stores the value in it.
bool QdEngineSetGlobal(QdNameRef name, QdValueRef value);
// A new reference to the global's value; false when there is no such global.
bool QdEngineCopyGlobal(QdNameRef name, QdValueRef *r_value);
bool QdEngineHasGlobals();
// "the result": the global "Qdresult".
bool QdEngineSetResult(QdValueRef value);
bool QdEngineCopyResult(QdValueRef *r_value);
