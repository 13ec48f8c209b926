// Makes canvas images from arbitrary pixel input (width, height and format as 32-bit signed
// numbers, then the pixel bytes) over stand-in pixel representations, and reads each back: its
// size, its description and, for a size that fits in memory here, its pixels, whose length
// must be width × height × 4.
#include <stdlib.h>
#include <string.h>

#include "foundation/foundation.h"
#include "tests/vm/canvas/pixel_image_rep.h"
#include "vm/canvas/canvas.h"
#include "vm/machine/machine.h"

namespace {

int32_t ReadInt32(const uint8_t *bytes) {
  uint32_t value;
  memcpy(&value, bytes, 4);
  return static_cast<int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  // The program starts the canvas module when extension code first needs it; this target calls
  // its functions directly, so it starts it as that first need would.
  static bool initialized = QdInitialize() && QdSInitialize() && QdScriptInitialize() &&
                            QdCanvasModuleEnsureStarted();
  static QdTestImageScope *scope = new QdTestImageScope;
  if (!initialized || scope == nullptr) abort();
  if (count < 12) return 0;
  const int32_t width = ReadInt32(bytes), height = ReadInt32(bytes + 4);
  const int32_t format = ReadInt32(bytes + 8);
  QdAutoRef<QdDataRef> pixels;
  if (!QdDataCreateWithBytes(bytes + 12, static_cast<uint32_t>(count - 12), &pixels)) abort();
  QdValueRef image = nullptr;
  QdCanvasImageMakeWithPixelsInFormat(width, height, pixels, format, &image);
  if (image == nullptr) {
    // Refused: a side below 1 or a block above the cap, and nothing else.
    if (!QdErrorIsPending()) abort();
    QdErrorReset();
    if (width >= 1 && height >= 1 &&
        uint64_t(width) * uint64_t(height) * 4 <= kQdCanvasImageMaxPixelBytes)
      abort();
    return 0;
  }
  uint32_t read_width = 0, read_height = 0;
  QdCanvasImageGetWidth(image, &read_width);
  QdCanvasImageGetHeight(image, &read_height);
  if (read_width != uint32_t(width) || read_height != uint32_t(height)) abort();
  QdAutoRef<QdStringRef> description;
  if (!QdValueCopyDescription(image, &description)) abort();
  if (uint64_t(width) * uint64_t(height) <= (1u << 20)) {
    QdDataRef out = nullptr;
    QdCanvasImageGetPixels(image, &out);
    if (out == nullptr || QdDataGetLength(out) != uint64_t(width) * uint64_t(height) * 4) abort();
    QdValueRelease(out);
  }
  QdValueRelease(image);
  if (QdErrorIsPending()) abort();
  return 0;
}
