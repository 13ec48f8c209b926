// Feeds arbitrary text to URL decoding, as native text and as UTF-8. Decoding never fails and
// leaves no carriage return, and what it gives survives URL encoding and decoding again.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "foundation/foundation.h"

namespace {

void Check(QdStringRef text, bool utf8) {
  QdStringRef decoded = nullptr, encoded = nullptr, again = nullptr;
  if (!QdFilterUrlDecode(text, utf8, &decoded)) abort();
  uint32_t at = 0;
  if (QdStringFirstIndexOfChar(decoded, u'\r', 0, kQdStringOptionCompareExact, &at)) abort();
  if (!QdFilterUrlEncode(decoded, utf8, &encoded) || !QdFilterUrlDecode(encoded, utf8, &again))
    abort();
  if (!QdStringIsEqualTo(decoded, again, kQdStringOptionCompareExact)) abort();
  QdValueRelease(again);
  QdValueRelease(encoded);
  QdValueRelease(decoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize();
  if (!initialized) abort();
  if (count > 4096) return 0;
  QdStringRef text = nullptr;
  if (QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes), uint32_t(count),
                                    &text)) {
    Check(text, false);
    Check(text, true);
    QdValueRelease(text);
  }
  text = nullptr;
  if (QdStringCreateWithBytes(bytes, uint32_t(count), kQdStringEncodingUTF8, false, &text)) {
    Check(text, true);
    QdValueRelease(text);
  }
  QdErrorReset();
  return 0;
}
