// Number formats in both directions (the text 0.###### and the triple 8, 6, 0), and the text of
// a real number under a format. The text is sized from the format itself, so no width or number
// of digits a script sets can overflow or cut it.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <charconv>
#include <string>

#include "engine/object/number_text.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"

bool QdNumberFormatToString(uint16_t width, uint16_t trailing, uint16_t forced,
                            QdStringRef *r_string) {
  // The point takes one place of the width.
  uint32_t zeros = trailing == 0 ? width : (width > trailing + 1 ? width - trailing - 1 : 0);
  uint32_t shownForced = forced < trailing ? forced : trailing;
  std::string text(zeros, '0');
  if (trailing > 0) {
    text += '.';
    text.append(shownForced, '0');
    text.append(trailing - shownForced, '#');
  }
  return QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), r_string);
}

void QdNumberFormatParse(QdStringRef string, uint16_t *r_width, uint16_t *r_trailing,
                         uint16_t *r_forced) {
  uint32_t length;
  const char *text = QdStringGetNativeCharPtrAndLength(string, &length);
  *r_width = uint16_t(length);
  *r_trailing = *r_forced = 0;
  const char *point = text != nullptr ? (const char *)memchr(text, '.', length) : nullptr;
  if (point == nullptr) return;
  uint32_t after = uint32_t(text + length - (point + 1));
  if (after == 0) *r_width = uint16_t(length - 1);
  uint32_t forced = 0;
  while (forced < after && point[1 + forced] != '#') forced++;
  uint32_t hashes = 0;
  while (forced + hashes < after && point[1 + forced + hashes] == '#') hashes++;
  *r_forced = uint16_t(forced);
  *r_trailing = uint16_t(forced + hashes);
}

namespace {

// Room for "%0*.*f" of any finite double: a sign, 309 integer digits, the point and the
// fraction, or the field width when that is wider, and a terminator.
size_t FixedTextCapacity(uint16_t width, uint16_t trailing) {
  size_t digits = 1 + 309 + 1 + size_t(trailing);
  return (digits > width ? digits : width) + 1;
}

// Prints as "%0*.*f" does: fixed notation, zeros between the sign and the digits up to the
// width. Returns the length.
size_t PrintFixed(char *buffer, size_t capacity, double value, uint16_t width, uint16_t trailing) {
  auto [end, error] =
      std::to_chars(buffer, buffer + capacity - 1, value, std::chars_format::fixed, trailing);
  size_t length = size_t(end - buffer);
  if (length < width) {
    size_t sign = buffer[0] == '-' ? 1 : 0;
    size_t pad = width - length;
    memmove(buffer + sign + pad, buffer + sign, length - sign);
    memset(buffer + sign, '0', pad);
    length = width;
  }
  return length;
}

// Drops the zeros after the forced digits, and the point when no digit follows it.
size_t TrimFraction(const char *text, size_t length, uint16_t forced) {
  const char *point = (const char *)memchr(text, '.', length);
  if (point == nullptr) return length;
  size_t keep = size_t(point - text) + 1 + forced;
  while (length > keep && text[length - 1] == '0') length--;
  if (text[length - 1] == '.') length--;
  return length;
}

// "-0", "-0.00" and the like lose their sign.
size_t DropNegativeZero(char *text, size_t length) {
  if (length == 0 || text[0] != '-') return length;
  for (size_t i = 1; i < length && text[i] != 'e'; i++)
    if (text[i] != '0' && text[i] != '.') return length;
  memmove(text, text + 1, length - 1);
  return length - 1;
}

// An integral value the format shows without fraction digits, printed as the fixed form
// prints and trims it (its digits, zeros after the sign up to the width) without a real
// conversion; false when the value or the format needs the general path.
bool PrintIntegral(double value, uint16_t width, uint16_t trailing, uint16_t forced,
                   char *buffer, size_t capacity, size_t *r_length) {
  if ((forced != 0 && trailing != 0) || !(value > -1e15 && value < 1e15)) return false;
  int64_t integer = int64_t(value);
  if (double(integer) != value || (integer == 0 && signbit(value))) return false;
  char digits[24];
  char *end = std::to_chars(digits, digits + sizeof(digits), integer).ptr;
  size_t count = size_t(end - digits);
  size_t printed = count + (trailing > 0 ? 1 + size_t(trailing) : 0);
  size_t pad = printed < width ? width - printed : 0;
  if (count + pad > capacity) return false;
  size_t sign = integer < 0 ? 1 : 0;
  memcpy(buffer, digits, sign);
  memset(buffer + sign, '0', pad);
  memcpy(buffer + sign + pad, digits + sign, count - sign);
  *r_length = count + pad;
  return true;
}

}  // namespace

bool QdFormatNumber(double value, uint16_t width, uint16_t trailing, uint16_t forced,
                    QdStringRef *r_string) {
  // Tiny negative results of arithmetic print as zero, not as a negative zero.
  if (value >= -2.220446049250313e-15 && value < 0) value = 0;
  char small[384];
  char *buffer = small;
  size_t length;
  if (!PrintIntegral(value, width, trailing, forced, small, sizeof(small), &length)) {
    if (isfinite(value)) {
      size_t capacity = FixedTextCapacity(width, trailing);
      if (capacity > sizeof(small) && !QdMemoryAllocate(capacity, (void **)&buffer)) return false;
      length = PrintFixed(buffer, capacity, value, width, trailing);
      if (trailing > 0) length = TrimFraction(buffer, length, forced);
    } else {
      length = size_t(snprintf(buffer, sizeof(small), "%f", value));
    }
  }
  length = DropNegativeZero(buffer, length);
  QdStringRef string;
  bool made = QdStringCreateWithNativeChars(buffer, uint32_t(length), &string);
  if (buffer != small) QdMemoryDeallocate(buffer);
  if (!made) return false;
  QdStringSetNumericValue(string, value);
  *r_string = string;
  return true;
}
