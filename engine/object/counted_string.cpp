// The counted-string views' comparisons, searches and line splitting, for engine code written
// against plain characters.
#include <ctype.h>
#include <string.h>

#include <new>

#include "engine/object/number_text.h"

namespace {

// tolower_l is defined only for unsigned char values and EOF, so a negative char has to be
// converted first.
char Lower(char c) { return char(tolower_l((unsigned char)c, QdCLocale())); }

bool EqualCaselessN(const char *a, const char *b, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The index counts units, not bytes. The copy is needed because a wide unit may lie at an odd
// address.
uint16_t UnitAt(const char *chars, uint32_t index, bool wide) {
  if (!wide) return (unsigned char)chars[index];
  uint16_t unit;
  memcpy(&unit, chars + index * 2, 2);
  return unit;
}

}  // namespace

// The view borrows the string, which must outlive it. Null gives a length of zero.
void QdCountedStringSetCString(QdCountedString *r_view, const char *string) {
  r_view->chars = string;
  r_view->length = string != nullptr ? uint32_t(strlen(string)) : 0;
}

bool QdCountedString::equalsCaseless(const QdCountedString &other) const {
  return length == other.length &&
         (chars == other.chars || EqualCaselessN(chars, other.chars, length));
}

// A hit moves the view to the character; a miss changes nothing. Finding a wide character at unit
// 2 of 10 bytes advances 4 and leaves 6.
bool QdCountedString::findChar(uint32_t *x_remaining, uint16_t character, bool wide) {
  uint32_t width = wide ? 2 : 1, units = *x_remaining / width;
  for (uint32_t i = 0; i < units; ++i) {
    if (UnitAt(chars, i, wide) != character) continue;
    chars += i * width;
    *x_remaining -= i * width;
    return true;
  }
  return false;
}

// An empty needle is never found. The offset is in bytes and is written only on success.
bool QdCountedString::findIn(const QdCountedString &haystack, uint32_t *r_offset,
                             bool exact) const {
  if (length == 0 || haystack.length == 0 || haystack.length < length) return false;
  for (uint32_t offset = 0; offset + length <= haystack.length; ++offset) {
    const char *at = haystack.chars + offset;
    bool match = exact ? memcmp(at, chars, length) == 0 : EqualCaselessN(at, chars, length);
    if (match) {
      *r_offset = offset;
      return true;
    }
  }
  return false;
}

// Writes exactly length bytes and no terminator.
void QdCountedString::copyLowered(char *r_buffer) const {
  for (uint32_t i = 0; i < length; ++i) r_buffer[i] = Lower(chars[i]);
}

// The caller must delete[] the array, whose lines point into this view's text. Empty text gives
// one empty line.
bool QdCountedString::splitLines(QdCountedString **r_lines, uint32_t *r_count, bool wide) const {
  uint32_t width = wide ? 2 : 1, units = length / width, count = 1;
  // Leaves out the last unit, so a final newline opens no extra line: "a\nb\n" gives "a" and "b".
  for (uint32_t i = 0; i + 1 < units; ++i)
    if (UnitAt(chars, i, wide) == '\n') ++count;
  QdCountedString *lines = new (std::nothrow) QdCountedString[count];
  if (lines == nullptr) return false;
  uint32_t line = 0, start = 0;
  for (uint32_t i = 0; i < units; ++i) {
    if (UnitAt(chars, i, wide) != '\n') continue;
    lines[line++] = {chars + start * width, (i - start) * width};
    start = i + 1;
    if (line == count) break;
  }
  // Text after the last newline; skipped when a final newline has already closed the last line.
  if (line < count) lines[line++] = {chars + start * width, (units - start) * width};
  *r_lines = lines;
  *r_count = line;
  return true;
}
