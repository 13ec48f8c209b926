// The engine's host of the system services: the script core's, with the screen's wait, the
// engine thread's wake-up, the stop flag and the serial control text.
#include "engine/app/system_host.h"

#include "engine/app/engine.h"
#include "engine/app/globals.h"
#include "engine/app/notify.h"
#include "engine/app/os_poll.h"
#include "engine/app/screen.h"
#include "engine/app/script_system_host.h"
#include "engine/script/script.h"

namespace {

class EngineSystemHost final : public QdScriptSystemHost {
 public:
  bool wait(double seconds) override {
    if (gScreen == nullptr) return QdSystemHost::wait(seconds);
    return gScreen->wait(seconds, false, false);
  }
  bool waitForInput(int fd, double seconds) override {
    if (gScreen == nullptr) return QdSystemHost::waitForInput(fd, seconds);
    const int previous = QdOsPollWatchDescriptor(fd);
    const bool stop = gScreen->wait(seconds, false, true);
    QdOsPollWatchDescriptor(previous);
    return stop;
  }
  void wake() override {
    QdNotifyWake();
    QdSystemHost::wake();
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
  QdSystemHostSet(QdScriptSystemHostGet());
}
