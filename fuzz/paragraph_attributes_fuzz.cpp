// Feeds arbitrary bytes to the reader of a paragraph's attribute record (tag 26); the first
// byte picks the stack version. What loads must measure and save as many bytes as it reads
// back.
#include <stdlib.h>

#include "engine/script/script.h"
#include "engine/text/text.h"
#include "graphics/graphics.h"
#include "platform/linux-system/linux_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize() && QdScriptStateInitialize();
  if (!initialized) abort();
  if (count < 1 || count > (1 << 16)) return 0;
  const uint32_t version = (bytes[0] & 1) != 0 ? 7000 : 5500;
  QdFileHandle *stream = QdMemoryFileHandleCreateWithBuffer(bytes + 1, count - 1);
  if (stream == nullptr) abort();
  QdParagraph paragraph;
  if (paragraph.loadAttributes(stream, version) == kQdIoStatusNormal && paragraph.hasAttributes()) {
    QdFileHandle *copy = QdMemoryFileHandleCreate();
    if (paragraph.saveAttributes(copy, version) != kQdIoStatusNormal) abort();
    if (QdOsGetFileSize(copy) < paragraph.measureAttributes(version)) abort();
    QdOsSeekSet(copy, 0);
    QdParagraph again;
    if (again.loadAttributes(copy, version) != kQdIoStatusNormal) abort();
    QdOsCloseFile(copy);
  }
  QdOsCloseFile(stream);
  QdErrorReset();
  return 0;
}
