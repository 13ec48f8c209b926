// Feeds arbitrary bytes to gzip decompression and base64 decoding; a member that decompresses
// must also survive a compression round trip.
#include <stdlib.h>
#include <string.h>

#include "foundation/foundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize();
  if (!initialized) abort();
  if (count > UINT32_MAX) return 0;

  QdDataRef data;
  if (!QdDataCreateWithBytes(bytes, static_cast<uint32_t>(count), &data)) abort();

  QdDataRef plain;
  if (QdFilterIsCompressed(data) && QdFilterDecompress(data, &plain)) {
    QdDataRef member, again;
    if (!QdFilterCompress(plain, &member) || !QdFilterDecompress(member, &again) ||
        !QdDataIsEqualTo(plain, again))
      abort();
    QdValueRelease(again);
    QdValueRelease(member);
    QdValueRelease(plain);
  }
  QdErrorReset();

  QdStringRef text;
  if (QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes),
                                    static_cast<uint32_t>(count), &text)) {
    QdDataRef decoded;
    if (!QdFilterDecodeBase64(text, &decoded)) abort();
    // Decoding yields at most three bytes for every four characters.
    if (QdDataGetLength(decoded) > count / 4 * 3 + 2) abort();
    QdValueRelease(decoded);
    QdValueRelease(text);
  }
  QdErrorReset();

  QdValueRelease(data);
  return 0;
}
