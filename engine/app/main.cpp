// The engine program: starts the foundation and its system layer, runs the engine until it
// quits, and returns the engine's exit code (-1 when a library fails to start).
#include <unistd.h>

#include "engine/app/engine.h"
#include "engine/app/mode.h"
#include "engine/app/project_capsule.h"
#include "foundation/foundation.h"

int main(int argc, char **argv) {
  if (!QdInitialize()) return -1;
  if (!QdSInitialize()) {
    QdFinalize();
    return -1;
  }
  // This program is the installer build: its project comes from its own capsule.
  QdModeSetProjectLoader(QdInstallerLoadProject);
  const int exit_code = QdEngineRun(argc, argv, environ);
  QdSFinalize();
  QdFinalize();
  return exit_code;
}
