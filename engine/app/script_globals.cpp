// The engine's globals and variables over the script core's.
#include "engine/app/script_globals.h"

#include "engine/script/script.h"

// Sets up and tears down the engine's own variables around the script core's state, and reads and
// writes globals and "the result" through it. The dialog data variable is created and destroyed
// here, while "msg" and "each" are borrowed pointers to globals that the core's state owns.
QdVariable *gMessageVariable = nullptr;
QdVariable *gEachVariable = nullptr;
QdVariable *gDialogData = nullptr;

bool QdEngineGlobalsCreate() {
  // Clears an earlier set first, so a repeated call starts afresh, as does one after a creation
  // that failed halfway.
  QdEngineGlobalsDestroy();
  if (!QdScriptStateInitialize() || !QdVariableCreate(QdNAME("Qddialogdata"), &gDialogData) ||
      !QdVariableEnsureGlobal(QdNAME("msg"), &gMessageVariable) ||
      !QdVariableEnsureGlobal(QdNAME("each"), &gEachVariable))
    return false;
  gMessageVariable->isMessageVariable = true;
  return true;
}

void QdEngineGlobalsDestroy() {
  QdVariableDestroy(gDialogData);
  gDialogData = nullptr;
  // The globals go with the script core's state.
  gMessageVariable = gEachVariable = nullptr;
  QdScriptStateFinalize();
}

bool QdEngineSetGlobal(QdNameRef name, QdValueRef value) {
  QdVariable *global = nullptr;
  return QdVariableEnsureGlobal(name, &global) && global->setValue(value);
}

bool QdEngineCopyGlobal(QdNameRef name, QdValueRef *r_value) {
  QdVariable *global = QdVariableFindGlobal(name);
  return global != nullptr && global->copyValue(r_value);
}

bool QdEngineHasGlobals() {
  return gGlobalVariables != nullptr;
}

bool QdEngineSetResult(QdValueRef value) {
  // There is no result variable to write to without the core's state, so the value is refused.
  if (gResult == nullptr) return false;
  QdResultSetValue(value);
  return true;
}

bool QdEngineCopyResult(QdValueRef *r_value) {
  return gResult != nullptr && gResult->copyValue(r_value);
}
