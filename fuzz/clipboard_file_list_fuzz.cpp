// Feeds arbitrary bytes to the file-drop list decoder. Whatever decodes must encode again and
// decode; paths without line feeds of their own come back the same.
#include <stdlib.h>

#include "foundation/foundation.h"
#include "platform/linux-ui/clipboard_codecs.h"
#include "platform/linux-ui/linux_ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize();
  if (!initialized) abort();
  if (count > (1 << 20)) return 0;

  QdAutoRef<QdStringRef> paths;
  if (QdClipboardDecodeFileList(bytes, count, &paths)) {
    QdAutoRef<QdDataRef> list;
    if (!QdClipboardEncodeFileList(paths, &list)) abort();
    QdAutoRef<QdStringRef> again;
    if (!QdClipboardDecodeFileList(QdDataGetBytePtr(list), QdDataGetLength(list), &again))
      abort();
    char16_t *units = nullptr;
    uint32_t length = 0;
    if (!QdStringConvertToUnicode(paths, &units, &length)) abort();
    // A line feed inside a decoded path splits it once encoded again; only lists whose line
    // feeds all separate two paths must come back whole.
    bool separating = length == 0 || (units[0] != u'\n' && units[length - 1] != u'\n');
    for (uint32_t i = 1; i < length; ++i)
      if (units[i] == u'\n' && units[i - 1] == u'\n') separating = false;
    QdMemoryDeallocate(units);
    if (separating && !QdStringIsEqualTo(paths, again, kQdStringOptionCompareExact)) abort();
  }
  QdErrorReset();
  return 0;
}
