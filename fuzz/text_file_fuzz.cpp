// Feeds arbitrary bytes to the byte-order-mark sniffer and the "file:" reader's decoder. The
// mark found must fit the bytes, and decoded text holds no carriage return.
#include <stdlib.h>

#include "foundation/foundation.h"
#include "platform/linux-system/file_handle.h"
#include "platform/linux-system/system_layer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize();
  if (!initialized) abort();
  if (count > 65536) return 0;
  uint32_t mark = 0;
  QdOsSniffTextEncoding(bytes, count, &mark);
  if (mark > count) abort();
  QdStringRef text = nullptr;
  if (QdOsDecodeTextFile(bytes, uint32_t(count), &text)) {
    uint32_t at = 0;
    if (QdStringFirstIndexOfChar(text, u'\r', 0, kQdStringOptionCompareExact, &at)) abort();
    QdValueRelease(text);
  }
  QdErrorReset();
  return 0;
}
