// The engine program: starts the foundation and its system layer, runs the engine until it
// quits, and returns the engine's exit code (-1 when a library fails to start).
#include <unistd.h>

#include "engine/app/engine.h"
#include "foundation/foundation.h"

int main(int argc, char **argv) {
  if (!QdInitialize()) return -1;
  if (!QdSInitialize()) {
    QdFinalize();
    return -1;
  }
  const int exit_code = QdEngineRun(argc, argv, environ);
  QdSFinalize();
  QdFinalize();
  return exit_code;
}
