// The engine program: starts the foundation, its system layer and the extension-language
// machine, runs the engine until it quits, and returns the engine's exit code (-1 when a
// library fails to start).
#include <stdio.h>
#include <unistd.h>

#include "engine/app/app.h"
#include "engine/commands/commands.h"
#include "engine/controls/controls.h"
#include "engine/exec/exec.h"
#include "engine/extensions/extensions.h"
#include "engine/externals/externals.h"
#include "engine/image/image.h"
#include "engine/net/net.h"
#include "engine/program/program.h"
#include "engine/text/text.h"
#include "foundation/foundation.h"
#include "platform/linux-system/linux_system.h"
#include "vm/machine/machine.h"

int main(int argc, char **argv) {
  // A copy started as another's privileged helper is refused: there is no such helper here.
  if (argc == 2 && QdOsIsElevatedHelperSwitch(argv[1])) {
    fputs("quaverline: the elevated helper is not supported on this system\n", stderr);
    return 1;
  }
  if (!QdInitialize()) return -1;
  if (!QdSInitialize()) {
    QdFinalize();
    return -1;
  }
  // The extension-language machine reads and makes usable its builtin modules.
  if (!QdScriptInitialize()) {
    QdSFinalize();
    QdFinalize();
    return -1;
  }
  QdEngineInstallLibraries();
  const int exit_code = QdEngineRun(argc, argv, environ);
  QdButtonDestroyBuiltinImages();
  // The paint tools' stamps and point lists go with the engine.
  QdPaintToolsFinalize();
  // The font files scripts started using are let go with the engine.
  QdFontFinalize();
  QdNetFinalize();
  // The stacks that held the external libraries are gone with the engine.
  QdExternalUnloadAll();
  QdExtensionFinalize();
  QdExecFinalize();
  QdScriptFinalize();
  QdSFinalize();
  QdFinalize();
  return exit_code;
}
