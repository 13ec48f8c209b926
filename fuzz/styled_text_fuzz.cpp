// Feeds arbitrary bytes to the styled-text record reader (tag 25), as stack files and the
// private clipboard data of other processes give it; the first byte picks the stack version.
// Every paragraph read keeps blocks that cover its text, and the record saves again.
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
  QdFileHandle *stream = QdMemoryFileHandleCreateWithBuffer(bytes + 1, count - 1);
  if (stream == nullptr) abort();
  QdStyledText holder;
  if (holder.loadRecord(stream, version, (bytes[0] & 4) != 0) == kQdIoStatusNormal) {
    for (QdParagraph *paragraph : QdListRange<QdParagraph>(holder.getParagraphs()))
      if (!paragraph->blocksCoverText()) abort();
    QdFileHandle *copy = QdMemoryFileHandleCreate();
    holder.saveRecord(copy, 8100);
    QdOsCloseFile(copy);
  } else if (holder.getParagraphs() != nullptr) {
    // A record that fails keeps nothing.
    abort();
  }
  QdOsCloseFile(stream);
  QdErrorReset();
  return 0;
}
