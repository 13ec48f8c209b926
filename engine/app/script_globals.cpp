// The script globals, in a caseless foundation array until the script core's global
// variables take them over.
#include "engine/app/script_globals.h"

namespace {

QdArrayRef gScriptGlobals = nullptr;

}  // namespace

bool QdEngineGlobalsCreate() {
  QdEngineGlobalsDestroy();
  return QdArrayCreateMutable(&gScriptGlobals);
}

void QdEngineGlobalsDestroy() {
  QdValueRelease(gScriptGlobals);
  gScriptGlobals = nullptr;
}

bool QdEngineSetGlobal(QdNameRef name, QdValueRef value) {
  if (gScriptGlobals == nullptr && !QdArrayCreateMutable(&gScriptGlobals)) return false;
  return QdArrayStoreValue(gScriptGlobals, false, name, value);
}

bool QdEngineCopyGlobal(QdNameRef name, QdValueRef *r_value) {
  QdValueRef value = nullptr;
  if (gScriptGlobals == nullptr || !QdArrayFetchValue(gScriptGlobals, false, name, &value))
    return false;
  *r_value = QdValueRetain(value);
  return true;
}

bool QdEngineHasGlobals() {
  return gScriptGlobals != nullptr && !QdArrayIsEmpty(gScriptGlobals);
}

bool QdEngineSetResult(QdValueRef value) { return QdEngineSetGlobal(QdNAME("Qdresult"), value); }

bool QdEngineCopyResult(QdValueRef *r_value) {
  return QdEngineCopyGlobal(QdNAME("Qdresult"), r_value);
}
