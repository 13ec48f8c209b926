// Feeds arbitrary bytes to the HyperCard importer, whole: the envelope (plain, MacBinary or
// BinHex 4.0), the blocks, the resource fork and the build of the stack. Every size, count and
// offset of the file is checked against the bytes there are, so no input reads outside them or
// allocates beyond the caps; a stack that is made holds its cards' ids below its id counter.
#include <stddef.h>

#include "engine/controls/controls.h"
#include "engine/image/image.h"
#include "engine/stack/stack.h"
#include "engine/text/text.h"
#include "foundation/foundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && QdGPlatformInitialize() &&
                            (QdStackLibraryInitialize(), QdImageLibraryInitialize(),
                             QdTextLibraryInitialize(), QdControlsLibraryInitialize(), true);
  if (!initialized) return 0;
  QdStringRef path = nullptr;
  if (!QdStringCreateWithCString("/fuzz/Stack", &path)) return 0;
  QdStack *stack = nullptr;
  const QdIoStatus status = QdHyperCardImportStackFromBytes(path, bytes, count, &stack);
  QdValueRelease(path);
  if ((status == kQdIoStatusNormal) != (stack != nullptr)) __builtin_trap();
  if (stack != nullptr) {
    if (stack->getChunkType() != kQdChunkTypeStack) __builtin_trap();
    // Card ids are the file's own, and the stack's counter is the highest id in use.
    for (QdCard *card : QdListRange<QdCard>(stack->cards))
      if (card->id > stack->id) __builtin_trap();
    delete stack;
  }
  QdHyperCardSetImportLog(nullptr);
  QdLogicalFontTableClear();
  return 0;
}
