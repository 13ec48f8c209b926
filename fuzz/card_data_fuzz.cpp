// Feeds arbitrary bytes to the card data reader (tags 11 and 9); the first byte picks the
// stack version and whether the owner is a button. Every paragraph read keeps blocks that
// cover its text, and a record saves again.
#include <stdlib.h>

#include "engine/script/script.h"
#include "engine/text/text.h"
#include "graphics/graphics.h"
#include "platform/linux-system/linux_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && QdScriptStateInitialize();
  if (!initialized) abort();
  if (count < 1 || count > (1 << 16)) return 0;
  static const uint32_t kVersions[] = {2400, 5500, 7000, 8100};
  const uint32_t version = kVersions[bytes[0] & 3];
  const bool button = (bytes[0] & 4) != 0;
  QdFileHandle *stream = QdMemoryFileHandleCreateWithBuffer(bytes + 1, count - 1);
  if (stream == nullptr) abort();
  QdCardData record;
  if (record.load(stream, nullptr, button, version) == kQdIoStatusNormal && !button) {
    QdParagraph *ring = record.getParagraphs();
    QdParagraph *paragraph = ring;
    do {
      if (!paragraph->blocksCoverText()) abort();
      paragraph = paragraph->next();
    } while (paragraph != ring);
    QdFileHandle *copy = QdMemoryFileHandleCreate();
    record.save(copy, kQdCardDataTagField, 0, nullptr, 8100);
    QdOsCloseFile(copy);
  }
  QdOsCloseFile(stream);
  QdErrorReset();
  return 0;
}
