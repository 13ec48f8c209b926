// The script core's host of the system services.
#include "engine/script/script_system_host.h"

#include "engine/script/script_error_list.h"
#include "engine/script/secure_mode.h"

bool QdScriptSystemHost::allowsDisk() {
  return QdSecureAllowsDisk();
}

void QdScriptSystemHost::addExecError(uint32_t code, QdStringRef hint) {
  // Before the state is made and after it is freed there is no list, and the error is dropped.
  if (gExecErrors != nullptr) gExecErrors->add(code, 0, 0, hint);
}

QdScriptSystemHost *QdScriptSystemHostGet() {
  // Made on the first call; later calls return the same host.
  static QdScriptSystemHost host;
  return &host;
}
