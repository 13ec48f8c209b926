// The engine program. Until the engine's start-up exists it starts the foundation, shows a
// few of its values and shuts it down again.
#include <stdio.h>

#include "foundation/foundation.h"

int main(int argc, char **argv) {
  if (!QdInitialize()) {
    fprintf(stderr, "quaverline: the foundation failed to start\n");
    return 1;
  }
  printf("Quaverline foundation started.\n");
  printf("hash of null: 0x%08X, of true: 0x%08X, of false: 0x%08X\n", QdValueHash(kQdNull),
         QdValueHash(kQdTrue), QdValueHash(kQdFalse));
  QdFinalize();
  printf("Quaverline foundation stopped.\n");
  return 0;
}
