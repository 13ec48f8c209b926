// The whole-number parser of the text-based image formats, and the byte writer of the row
// writers.
#include "engine/image/codecs/text_number.h"

#include "engine/image/codecs/row_writer.h"

// Reads a text in one pass as sign, optional 0x prefix and digits, refusing any character outside
// the base. The byte writer adds to the caller's total only after a successful write, so a failed
// write leaves the total as it was.
bool QdImageParseWholeInteger(const char *text, size_t length, int64_t *r_value) {
  size_t i = 0;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t base = 10;
  if (i + 1 < length && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
    base = 16, i += 2;
  if (i == length) return false;
  int64_t value = 0;
  for (; i < length; ++i) {
    char c = text[i];
    int digit = QdImageHexDigit(c);
    if (digit < 0 || uint32_t(digit) >= base) return false;
    value = value * base + digit;
    // Testing after each digit keeps value far below the 64-bit limit however long the text is.
    // 2147483648 passes here because with a minus sign it is INT32_MIN; without one the last range
    // check refuses it.
    if (value > int64_t(INT32_MAX) + 1) return false;
  }
  value = negative ? -value : value;
  if (value > INT32_MAX || value < INT32_MIN) return false;
  *r_value = value;
  return true;
}

int QdImageHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool QdImageWriteBytes(QdFileHandle *stream, const void *bytes, uint64_t count, uint64_t *x_total) {
  if (count == 0) return true;
  if (QdIoWriteBytes(bytes, 1, count, stream) != kQdIoStatusNormal) return false;
  *x_total += count;
  return true;
}
