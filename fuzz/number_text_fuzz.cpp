// Feeds arbitrary text to the engine's number scanners, the readers of number lists and point
// lists, and the number-format parser; every format read must format numbers into text that
// reads back as a number.
#include <math.h>
#include <stdlib.h>

#include "engine/object/object.h"
#include "foundation/foundation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize();
  if (!initialized) abort();
  if (count > 4096) return 0;
  const char *chars = (const char *)bytes;

  for (bool round : {false, true}) {
    const char *cursor = chars;
    uint32_t length = uint32_t(count);
    bool done;
    QdCharsParseInteger(&cursor, &length, ',', &done, round, !round);
    if (cursor + length != chars + count) abort();
  }
  const char *cursor = chars;
  uint32_t length = uint32_t(count);
  bool done;
  QdCharsParseReal(&cursor, &length, ',', &done, false);
  if (cursor + length != chars + count) abort();

  QdStringRef text;
  if (!QdStringCreateWithNativeChars(chars, uint32_t(count), &text)) abort();
  int16_t a, b, c, d;
  QdStringToRectangle(text, &a, &b, &c, &d);
  QdPoint *points = nullptr;
  uint32_t pointCount = 0;
  QdStringParsePoints(&points, &pointCount, text);
  QdMemoryDeallocate(points);

  uint16_t width, trailing, forced;
  QdNumberFormatParse(text, &width, &trailing, &forced);
  QdValueRelease(text);
  for (double value : {0.0, -1.5, 1.0 / 3, 1e300, -1e-300, double(NAN)}) {
    QdStringRef formatted;
    if (!QdFormatNumber(value, width, trailing, forced, &formatted)) abort();
    uint32_t formattedLength;
    const char *formattedChars = QdStringGetNativeCharPtrAndLength(formatted, &formattedLength);
    // The real scanner reads at most 383 characters, so longer texts are left out.
    if (isfinite(value) && formattedLength <= 383) {
      const char *at = formattedChars;
      uint32_t left = formattedLength;
      QdCharsParseReal(&at, &left, 0, &done, false);
      if (!done || left != 0) abort();
    }
    QdValueRelease(formatted);
  }
  return 0;
}
