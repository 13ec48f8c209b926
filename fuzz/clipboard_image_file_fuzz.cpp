// Feeds arbitrary bytes as a PNG, GIF or JPEG file to the version-5 DIB an own clipboard item
// offers beside it: a file that decodes gives a 124-byte header whose width and height account
// for every byte that follows, and the check made when the file is added agrees with it.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "platform/linux-ui/clipboard_images.h"
#include "platform/linux-ui/linux_ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  if (count > (1 << 16)) return 0;
  std::string dib;
  const bool made = QdClipboardImageFileToDibV5(bytes, count, &dib);
  if (made != QdClipboardImageFileDecodes(bytes, count)) abort();
  if (!made) return 0;
  if (dib.size() < 124) abort();
  uint32_t header, width, height;
  memcpy(&header, dib.data(), 4);
  memcpy(&width, dib.data() + 4, 4);
  memcpy(&height, dib.data() + 8, 4);
  if (header != 124 || dib.size() != 124 + uint64_t(width) * 4 * height) abort();
  return 0;
}
