// Feeds arbitrary bytes to the BMAP row coder of HyperCard pictures at a size the first four
// bytes give: decoding reads only the bytes given and writes only its buffer, refuses sizes
// above its cap, and always yields exactly the rows asked for.
#include <stddef.h>

#include <vector>

#include "engine/stack/stack.h"
#include "foundation/foundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize();
  if (!initialized || count < 4) return 0;
  const uint32_t width = uint32_t(bytes[0]) << 4 | bytes[1] >> 4;
  const uint32_t height = uint32_t(bytes[1] & 0xF) << 8 | bytes[2];
  // The data lives in a copy of its own, so that a read past it shows.
  std::vector<uint8_t> coded(bytes + 4, bytes + count);
  std::vector<uint8_t> bits;
  if (QdHcDecodeBitmap(coded.data(), coded.size(), width, height, &bits) &&
      bits.size() != size_t(QdHcRowBytes(width)) * height)
    __builtin_trap();
  if (bytes[3] == 0) QdHcResetPatterns();
  QdHyperCardSetImportLog(nullptr);
  return 0;
}
