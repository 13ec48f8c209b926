// The engine's integer and real scanners over native characters, and the readers of one, two
// and four numbers built on them. They work on the string's native characters in place and
// never allocate.
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include "engine/object/number_text.h"
#include "foundation/api/string.h"

namespace {

// The C library's default-locale classes, independent of the process locale.
bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Gives -1 for a character that is no hexadecimal digit, so callers test for a result of at least
// 0.
int32_t HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A view of borrowed characters that need not end in a zero. Neither peek nor skip checks the end,
// so left must be above 0 before either is used.
struct Cursor {
  const char *at;
  uint32_t left;

  char peek() const { return *at; }
  void skip() { at++, left--; }
  void skipSpace() {
    while (left > 0 && IsSpace(*at)) skip();
  }
};

// The characters of a string up to its first zero character.
Cursor CursorOf(QdStringRef string) {
  uint32_t length;
  const char *chars = QdStringGetNativeCharPtrAndLength(string, &length);
  if (chars == nullptr) return {"", 0};
  return {chars, uint32_t(strnlen(chars, length))};
}

}  // namespace

locale_t QdCLocale() {
  // Made once, on the first call, and kept for the life of the process.
  static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

// The cursor and length are written back on failure too, wherever the scan stopped. A returned 0
// is a number only when r_done is true.
int32_t QdCharsParseInteger(const char **x_cursor, uint32_t *x_length, char delimiter, bool *r_done,
                            bool roundFraction, bool convertOctals) {
  Cursor c = {*x_cursor, *x_length};
  *r_done = false;
  auto leave = [&](uint32_t value) {
    *x_cursor = c.at;
    *x_length = c.left;
    return int32_t(value);
  };
  c.skipSpace();
  if (c.left == 0) return leave(0);
  bool negative = false;
  if (c.peek() == '+' || c.peek() == '-') {
    negative = c.peek() == '-';
    c.skip();
    // A sign with nothing after it is no number.
    if (c.left == 0) return leave(0);
  }
  uint32_t lengthAfterSign = c.left;
  uint32_t base = 10;
  // The length test asks for a character after the "x"; a bare "0x" is scanned as a 0 and fails at
  // the "x".
  if (c.peek() == '0' && lengthAfterSign > 2 && (c.at[1] == 'x' || c.at[1] == 'X')) {
    base = 16;
    c.skip(), c.skip();
  } else if (c.peek() == '0' && convertOctals) {
    // With convertOctals "010" gives 8, without it 10. A lone "0" leaves nothing for the loop and
    // still succeeds as 0.
    base = 8;
    c.skip();
  }
  uint32_t value = 0;
  while (c.left > 0) {
    char ch = c.peek();
    if (IsDigit(ch)) {
      // Decimal and octal numbers fail past the largest signed 32-bit value; hexadecimal
      // numbers wrap.
      if (base != 16 && uint64_t(value) * base + uint32_t(ch - '0') > 2147483647u) return leave(0);
      value = value * base + uint32_t(ch - '0');
      c.skip();
    } else if (IsSpace(ch)) {
      // Blanks end the number, and one delimiter after them goes too, so "12 5" and "12 , 5" both
      // leave the cursor at "5".
      c.skipSpace();
      if (c.left > 0 && delimiter != 0 && c.peek() == delimiter) c.skip();
      break;
    } else if (delimiter != 0 && ch == delimiter) {
      c.skip();
      break;
    } else if (ch == '.') {
      // A point needs something beside it: "." alone fails, while ".5" is accepted when rounding.
      if (lengthAfterSign <= 1) return leave(0);
      c.skip();
      if (roundFraction) {
        // The first fraction digit alone decides: "2.5" gives 3 and "2.49" gives 2. The sign is
        // applied later, so "-2.5" gives -3.
        if (c.left > 0 && c.peek() > '4') value++;
        while (c.left > 0 && IsDigit(c.peek())) c.skip();
      } else {
        while (c.left > 0 && c.peek() == '0') c.skip();
      }
      // Without rounding only zeros were skipped, so "3.00" is 3 but "3.5" stops at the 5 and
      // fails here. QdCharsParseReal counts on that failure to send real fractions to strtod.
      if (c.left > 0) {
        if (!(delimiter != 0 && c.peek() == delimiter) && !IsSpace(c.peek())) return leave(0);
        c.skip();
      }
      break;
    } else if (base == 16 && HexValue(ch) >= 0) {
      value = value * 16 + uint32_t(HexValue(ch));
      c.skip();
    } else {
      return leave(0);
    }
  }
  // Trailing blanks are consumed so that a length of 0 means the whole text was used, which
  // ReadListNumber tests.
  c.skipSpace();
  *r_done = true;
  // Negating as unsigned stays defined for wrapped hexadecimal values: "0xFFFFFFFF" gives -1. The
  // decimal limit applied before the sign, so "-2147483648" fails.
  return leave(negative ? 0u - value : value);
}

double QdCharsParseReal(const char **x_cursor, uint32_t *x_length, char delimiter, bool *r_done,
                        bool convertOctals) {
  // The integer attempt works on copies, because it moves its cursor even when it fails and strtod
  // must start from the beginning.
  const char *integerCursor = *x_cursor;
  uint32_t integerLength = *x_length;
  int32_t integer =
      QdCharsParseInteger(&integerCursor, &integerLength, delimiter, r_done, false, convertOctals);
  // Whole numbers in 32-bit range end here. Others, such as "2.5" or "3000000000", go on to
  // strtod.
  if (*r_done) {
    *x_cursor = integerCursor;
    *x_length = integerLength;
    return integer;
  }
  Cursor c = {*x_cursor, *x_length};
  c.skipSpace();
  // strtod would read "0x" alone as zero and accept a second sign; neither is a number here.
  if (c.left >= 2) {
    char second = c.at[1];
    if ((second == 'x' || second == 'X') && (c.left < 3 || HexValue(c.at[2]) < 0)) return 0;
    if (second == '+' || second == '-') return 0;
  }
  char buffer[384];
  // strtod needs a terminated string and the source may have none. At most 383 characters are
  // copied; the cursor later advances only by what was read.
  uint32_t count = c.left < 383 ? c.left : 383;
  memcpy(buffer, c.at, count);
  buffer[count] = 0;
  char *end;
  double value = strtod_l(buffer, &end, QdCLocale());
  // Here r_done is still false from the integer attempt, and the caller's cursor has not moved.
  if (end == buffer) return 0;
  c.at += end - buffer;
  c.left -= uint32_t(end - buffer);
  c.skipSpace();
  if (c.left > 0 && delimiter != 0 && c.peek() == delimiter) c.skip();
  *x_cursor = c.at;
  *x_length = c.left;
  *r_done = true;
  return value;
}

namespace {

// One number of a list; `last` asks for the whole rest, otherwise text must follow.
bool ReadListNumber(Cursor &c, bool last, bool round, int32_t *r_value) {
  bool done;
  *r_value = QdCharsParseInteger(&c.at, &c.left, ',', &done, round, false);
  // Demanding text after every number but the last makes the count exact: "1,2" fails as a
  // rectangle and "1,2,3" as a pair. One closing comma is consumed with its number, so "5," passes
  // as a single one.
  return done && (last ? c.left == 0 : c.left > 0);
}

bool ReadNumbers(QdStringRef string, int32_t *values, uint32_t count) {
  Cursor c = CursorOf(string);
  for (uint32_t i = 0; i < count; i++)
    if (!ReadListNumber(c, i + 1 == count, true, &values[i])) return false;
  return true;
}

}  // namespace

// The counted length is used whole, so a zero character inside it fails the scan instead of ending
// the text as CursorOf does. A fraction other than zeros fails too.
bool QdCountedString::toInteger(int32_t *r_value) const {
  Cursor c = {chars, length};
  return ReadListNumber(c, true, false, r_value);
}

bool QdCountedString::toInteger(uint32_t *r_value) const {
  int32_t value;
  if (!toInteger(&value)) return false;
  *r_value = uint32_t(value);
  return true;
}

bool QdStringToInteger(QdStringRef string, int32_t *r_value) {
  Cursor c = CursorOf(string);
  return ReadListNumber(c, true, false, r_value);
}

// Text after the number is ignored but must be set off by a blank or comma: "12 abc" gives 12,
// "12abc" fails. On failure the output is set to 0.
bool QdStringToIntegerPrefix(QdStringRef string, int32_t *r_value) {
  Cursor c = CursorOf(string);
  bool done;
  *r_value = QdCharsParseInteger(&c.at, &c.left, ',', &done, false, false);
  return done;
}

// Unlike QdStringToInteger this rounds a fraction, so "2.6" gives 3.
bool QdStringToInt16(QdStringRef string, int16_t *r_value) {
  int32_t value;
  if (!ReadNumbers(string, &value, 1)) return false;
  *r_value = int16_t(value);
  return true;
}

bool QdStringToUInt16(QdStringRef string, uint16_t *r_value) {
  int32_t value;
  if (!ReadNumbers(string, &value, 1)) return false;
  *r_value = uint16_t(value);
  return true;
}

bool QdStringToPoint(QdStringRef string, int16_t *r_x, int16_t *r_y) {
  Cursor c = CursorOf(string);
  int32_t x, y;
  if (!ReadListNumber(c, false, true, &x)) return false;
  *r_x = int16_t(x);
  // The first output is already written, so a failure here leaves it changed.
  if (!ReadListNumber(c, true, true, &y)) return false;
  *r_y = int16_t(y);
  return true;
}

bool QdStringToInt32Pair(QdStringRef string, int32_t *r_first, int32_t *r_second) {
  Cursor c = CursorOf(string);
  if (!ReadListNumber(c, false, true, r_first)) return false;
  return ReadListNumber(c, true, true, r_second);
}

bool QdStringToRectangle(QdStringRef string, int16_t *r_a, int16_t *r_b, int16_t *r_c,
                         int16_t *r_d) {
  // Reading into locals leaves all four outputs untouched when a number fails.
  int32_t values[4];
  if (!ReadNumbers(string, values, 4)) return false;
  *r_a = int16_t(values[0]), *r_b = int16_t(values[1]);
  *r_c = int16_t(values[2]), *r_d = int16_t(values[3]);
  return true;
}

bool QdStringToRectangle32(QdStringRef string, int32_t *r_a, int32_t *r_b, int32_t *r_c,
                           int32_t *r_d) {
  Cursor c = CursorOf(string);
  // The numbers go straight to the outputs, so a failure leaves the earlier ones changed.
  int32_t *outputs[4] = {r_a, r_b, r_c, r_d};
  for (uint32_t i = 0; i < 4; i++)
    if (!ReadListNumber(c, i == 3, true, outputs[i])) return false;
  return true;
}
