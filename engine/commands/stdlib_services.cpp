// The engine's services for the standard library. Quitting from an extension module ends the
// engine as the quit command does once its request is granted: the exit code is chosen, the
// quit flag is raised and the running scripts stop, and the event loop then shuts the engine
// down in order instead of the process ending under the stacks and the payload.
#include "engine/commands/stdlib_services.h"

#include "engine/app/app.h"
#include "engine/script/script.h"
#include "vm/stdlib/stdlib.h"

namespace {

class QdEngineStdlibServices : public QdStdlibServices {
 public:
  bool allowsDisk() override { return QdSecureAllowsDisk(); }
  bool quit(int32_t status) override {
    gExitCode = status;
    gExitCodeChosen = true;
    gQuitRequested = 1;
    QdExecSetAbortPending(true);
    return true;
  }
};

QdEngineStdlibServices gEngineStdlibServices;

}  // namespace

void QdStdlibServicesInstall() {
  gStdlibServices = &gEngineStdlibServices;
}
