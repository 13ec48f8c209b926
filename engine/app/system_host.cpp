// The engine's host of the system services: "the result", secure mode, the screen's wait,
// the engine thread's wake-up and the execution error list.
#include "engine/app/system_host.h"

#include "engine/app/engine.h"
#include "engine/app/globals.h"
#include "engine/app/notify.h"
#include "engine/app/screen.h"
#include "engine/script/exec_result.h"
#include "engine/script/script_error_list.h"
#include "engine/script/secure_mode.h"
#include "engine/script/variable.h"
#include "platform/linux-system/system_host.h"

namespace {

class EngineSystemHost final : public QdSystemHost {
 public:
  void setResult(const char *text) override {
    if (text == nullptr)
      QdResultClear();
    else
      QdResultSetCStringCopy(text);
  }
  void setResultValue(QdValueRef value) override {
    if (value == nullptr)
      QdResultClear();
    else
      QdResultSetValue(value);
  }
  bool resultIsEmpty() override { return gResult == nullptr || QdVariableIsEmpty(gResult); }
  bool allowsDisk() override { return QdSecureAllowsDisk(); }
  bool wait(double seconds) override {
    if (gScreen == nullptr) return QdSystemHost::wait(seconds);
    return gScreen->wait(seconds, false, false);
  }
  void wake() override {
    QdNotifyWake();
    QdSystemHost::wake();
  }
  void addExecError(uint32_t code, QdStringRef hint) override {
    if (gExecErrors != nullptr) gExecErrors->add(code, 0, 0, hint);
  }
  bool isInterrupted() override { return gScriptAbortFlag; }
  QdStringRef serialControlString() override {
    return gSerialControlString != nullptr ? gSerialControlString
                                           : QdSystemHost::serialControlString();
  }
};

EngineSystemHost gEngineSystemHost;

}  // namespace

void QdEngineSystemHostInstall() {
  QdSystemHostSet(&gEngineSystemHost);
}

void QdEngineSystemHostRemove() {
  QdSystemHostSet(nullptr);
}
