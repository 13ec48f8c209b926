// Feeds arbitrary bytes to the BMP file and DIB decoders: the DIB of a BMP file, and the BMP
// file of a DIB with the pixel offset its header gives. Wrapping and unwrapping keep the bytes.
#include <stdlib.h>

#include <string>

#include "platform/linux-ui/clipboard_codecs.h"
#include "platform/linux-ui/linux_ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  const std::string dib = QdClipboardDecodeBmpFile(bytes, count);
  if (count > 14 && dib.size() != count - 14) abort();

  std::string bmp;
  if (!QdClipboardEncodeBmpFile(bytes, count, &bmp)) abort();
  if (bmp.size() != count + 14 || bmp.compare(0, 2, "BM") != 0) abort();
  if (QdClipboardBmpPixelOffset(bytes, count) < 14) abort();
  const std::string back =
      QdClipboardDecodeBmpFile(reinterpret_cast<const uint8_t *>(bmp.data()), bmp.size());
  if (count > 0 && back != std::string(reinterpret_cast<const char *>(bytes), count)) abort();
  return 0;
}
