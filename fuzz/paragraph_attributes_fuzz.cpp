// Feeds arbitrary bytes to the reader of a paragraph's attribute record (tag 26); the first
// byte picks the stack version. What loads must measure and save as many bytes as it reads
// back. The same bytes, as script text, go to the readers of the text attributes scripts set
// on chunks: tab lists as stops and as widths (which give stops that never go back) and text
// style lists and style names.
#include <stdlib.h>

#include <vector>

#include "engine/script/script.h"
#include "engine/text/text.h"
#include "graphics/graphics.h"
#include "platform/linux-system/linux_system.h"

namespace {

void ReadAttributeTexts(const uint8_t *bytes, size_t count) {
  QdAutoRef<QdStringRef> text;
  if (!QdStringCreateWithBytes(bytes, uint32_t(count), kQdStringEncodingUTF8, false, &text)) {
    QdErrorReset();
    return;
  }
  for (bool widths : {false, true}) {
    std::vector<uint16_t> stops;
    if (!QdFieldParseTabList(nullptr, text, widths, &stops)) continue;
    for (size_t i = 1; i < stops.size(); i++)
      if (stops[i] < stops[i - 1]) abort();
  }
  uint16_t style = 0;
  QdTextStyleParseList(text, &style);
  QdTextStyleParseName(text, &style);
}

}  // namespace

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
  ReadAttributeTexts(bytes, count);
  QdErrorReset();
  return 0;
}
