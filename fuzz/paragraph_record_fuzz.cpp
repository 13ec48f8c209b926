// Feeds arbitrary bytes to the paragraph and block record reader. The first byte picks the
// stack version and whether the record has attributes; every paragraph that loads must keep
// blocks that cover its text, and must save and load again.
#include <stdlib.h>

#include "engine/script/script.h"
#include "engine/text/text.h"
#include "graphics/graphics.h"
#include "platform/linux-system/linux_system.h"

namespace {

const uint32_t kVersions[] = {1300, 2000, 2400, 5500, 7000, 8100};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && QdScriptStateInitialize();
  if (!initialized) abort();
  if (count < 1 || count > (1 << 16)) return 0;
  const uint32_t version = kVersions[bytes[0] % 6];
  const bool hasAttributes = (bytes[0] & 0x80) != 0;
  QdFileHandle *stream = QdMemoryFileHandleCreateWithBuffer(bytes + 1, count - 1);
  if (stream == nullptr) abort();
  QdParagraph paragraph;
  if (paragraph.load(stream, version, hasAttributes, (bytes[0] & 0x40) != 0) == kQdIoStatusNormal) {
    if (!paragraph.blocksCoverText()) abort();
    QdFileHandle *copy = QdMemoryFileHandleCreate();
    if (paragraph.save(copy, 8100) == kQdIoStatusNormal && QdOsSeekSet(copy, 1)) {
      QdParagraph again;
      if (again.load(copy, 8100, paragraph.hasAttributes()) != kQdIoStatusNormal ||
          !again.blocksCoverText() || again.getTextLength() != paragraph.getTextLength())
        abort();
    }
    QdOsCloseFile(copy);
  }
  if (!paragraph.blocksCoverText()) abort();
  QdOsCloseFile(stream);
  QdErrorReset();
  return 0;
}
