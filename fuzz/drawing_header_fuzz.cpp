// Feeds arbitrary bytes to the compiled-drawing header reader, which must put the stream back
// where it found it and answer only sides a picture can have.
#include <stddef.h>

#include "engine/image/image.h"
#include "foundation/foundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize();
  if (!initialized) return 0;
  QdFileHandle *in = QdMemoryFileHandleCreateWithBuffer(bytes, count);
  uint32_t width = 0, height = 0;
  if (QdImageReadDrawingHeader(in, &width, &height) && (width > 32767 || height > 32767))
    __builtin_trap();
  if (QdOsTell(in) != 0) __builtin_trap();
  QdOsCloseFile(in);
  return 0;
}
