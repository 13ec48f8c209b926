// The script language's process-wide state, made once at start-up on the engine's thread.
#include "engine/script/script_state.h"

#include "engine/script/script_error_list.h"

bool QdScriptInitialize() {
  if (gParseErrors == nullptr) gParseErrors = new QdScriptErrorList;
  if (gExecErrors == nullptr) gExecErrors = new QdScriptErrorList;
  gErrorLock = 0;
  return true;
}

void QdScriptFinalize() {
  delete gParseErrors;
  delete gExecErrors;
  gParseErrors = gExecErrors = nullptr;
}
