// The engine's own number scanner over native characters and the conversions built on it,
// the number-format setting in both directions, the formatting of a real number by such a
// format, the random generator behind "random" and "any", and a few numeric utilities.
#pragma once

#include <locale.h>
#include <stdint.h>

#include "foundation/api/base.h"
#include "graphics/graphics.h"

// A borrowed view of native (Windows-1252) characters; not a value.
struct QdCountedString {
  const char *chars;
  uint32_t length;

  // The whole text as one integer; fractions other than zeros are refused.
  bool toInteger(uint32_t *r_value) const;
  bool toInteger(int32_t *r_value) const;
  bool createStringRef(QdStringRef *r_string) const;

  // Equal lengths and the same characters, ignoring case in the C locale.
  bool equalsCaseless(const QdCountedString &other) const;
  // Moves the view to the first unit (8-bit, or 16-bit when wide) equal to the character
  // within the remaining bytes, which become the bytes from there to the end; false, view
  // unchanged, when there is none.
  bool findChar(uint32_t *x_remaining, uint16_t character, bool wide);
  // The first offset of this text in the haystack, byte for byte when exact, else ignoring
  // case; false for an empty needle or haystack, or a haystack shorter than the needle.
  bool findIn(const QdCountedString &haystack, uint32_t *r_offset, bool exact) const;
  // The characters lowered in the C locale into a buffer of at least length bytes.
  void copyLowered(char *r_buffer) const;
  // One view per line (cut at line feeds, 8-bit or 16-bit units); a line feed in the last
  // unit starts no empty line. The array is new[]; false when memory runs out.
  bool splitLines(QdCountedString **r_lines, uint32_t *r_count, bool wide) const;
};

// The view over the C string (length 0 for null or empty).
void QdCountedStringSetCString(QdCountedString *r_view, const char *string);

// The C library's default locale, for conversions that must not follow the process locale.
locale_t QdCLocale();

// Scans one integer at the cursor, leaving cursor and length after what was consumed. A zero
// delimiter means none. Done tells whether a number was read.
int32_t QdCharsParseInteger(const char **x_cursor, uint32_t *x_length, char delimiter, bool *r_done,
                            bool roundFraction, bool convertOctals);
// An integer when the integer scan reads one, else a real read by the C library's rules.
double QdCharsParseReal(const char **x_cursor, uint32_t *x_length, char delimiter, bool *r_done,
                        bool convertOctals);

bool QdStringToInteger(QdStringRef string, int32_t *r_value);
bool QdStringToIntegerPrefix(QdStringRef string, int32_t *r_value);
bool QdStringToInt16(QdStringRef string, int16_t *r_value);
bool QdStringToUInt16(QdStringRef string, uint16_t *r_value);
bool QdStringToPoint(QdStringRef string, int16_t *r_x, int16_t *r_y);
bool QdStringToInt32Pair(QdStringRef string, int32_t *r_first, int32_t *r_second);
// Writes the four values only when all four were read.
bool QdStringToRectangle(QdStringRef string, int16_t *r_a, int16_t *r_b, int16_t *r_c,
                         int16_t *r_d);
// Writes each value as soon as it is read.
bool QdStringToRectangle32(QdStringRef string, int32_t *r_a, int32_t *r_b, int32_t *r_c,
                           int32_t *r_d);

// The number format: the whole field width, the most digits after the point and the digits
// after the point always shown.
struct QdNumberFormat {
  uint16_t width;
  uint16_t trailing;
  uint16_t forced;
};
constexpr QdNumberFormat kQdDefaultNumberFormat = {8, 6, 0};

bool QdNumberFormatToString(uint16_t width, uint16_t trailing, uint16_t forced,
                            QdStringRef *r_string);
void QdNumberFormatParse(QdStringRef string, uint16_t *r_width, uint16_t *r_trailing,
                         uint16_t *r_forced);
// The text of a number under a format; the string caches the number.
bool QdFormatNumber(double value, uint16_t width, uint16_t trailing, uint16_t forced,
                    QdStringRef *r_string);

// The "randomseed" global property.
extern uint32_t gRandomSeed;
void QdRandomSeed();
double QdRandomReal();
int32_t QdRandomInteger(int32_t n);
// At start-up: the sine table, and a seed from the system's random source.
void QdEngineUtilitiesInitialize();

double QdWrap(double a, double b);
int32_t QdFixedFromReal(double x);
double QdRealFromFixed(int32_t n);
// An IEEE 754 80-bit extended real stored big-endian.
double QdReal80Decode(const uint8_t bytes[10]);
bool QdColorFormat(QdColor color, QdStringRef *r_string);

// Appends the points of the text to a foundation-allocated array (its capacity is the count
// passed in). False when a pair was malformed or a blank line made a break; the list is whole.
bool QdStringParsePoints(QdPoint **x_points, uint32_t *x_count, QdStringRef text);
