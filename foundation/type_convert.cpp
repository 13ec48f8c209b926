// The strict conversions of script text to integers, reals and booleans, and integers written
// and read in bases 2 to 36. Every rejection is a plain false for the caller to report.
#include <stdlib.h>
#include <string.h>

#include "foundation/api/data.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/api/string_compare.h"
#include "foundation/api/text_codec.h"
#include "foundation/number.h"
#include "foundation/string.h"

namespace {

// The longest text the real conversion hands to the C library.
constexpr uint32_t kQdRealTextLimit = 384;

// White space, digits and hex digits as the C locale classifies them.
inline bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
inline bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

struct Span {
  const char *chars;
  uint32_t count;
};

inline Span SkipSpace(Span span) {
  while (span.count > 0 && IsSpace(*span.chars)) {
    span.chars++;
    span.count--;
  }
  return span;
}

inline Span Advance(Span span, uint32_t count) {
  return Span{span.chars + count, span.count - count};
}

// Reads an integer at the start of the span: white space, an optional sign, then "0x" and hex
// digits, or (with octal) '0' and octal digits, or decimal digits. White space ends it, and a
// point is allowed when only zeros follow it. On success r_rest is what follows the number
// and the white space after it.
bool ScanInteger(Span span, bool octal, int32_t *r_value, Span *r_rest) {
  span = SkipSpace(span);
  if (span.count == 0) return false;
  bool negative = false;
  if (*span.chars == '+' || *span.chars == '-') {
    negative = *span.chars == '-';
    span = Advance(span, 1);
    if (span.count == 0) return false;
  }
  uint32_t after_sign = span.count;
  uint32_t base = 10;
  if (span.chars[0] == '0' && span.count >= 3 && (span.chars[1] == 'x' || span.chars[1] == 'X')) {
    base = 16;
    span = Advance(span, 2);
  } else if (octal && span.chars[0] == '0') {
    base = 8;
    span = Advance(span, 1);
  }
  uint32_t value = 0;
  while (span.count > 0) {
    char c = *span.chars;
    if (IsDigit(c)) {
      // Like the C library's digit test, 8 and 9 count as digits in base 8 too.
      uint32_t digit = uint32_t(c - '0');
      if (base != 16 && (uint64_t(value) * base + digit > uint64_t(INT32_MAX))) return false;
      value = value * base + digit;
      span = Advance(span, 1);
    } else if (IsSpace(c)) {
      span = SkipSpace(span);
      break;
    } else if (c == '.') {
      if (after_sign <= 1) return false;
      span = Advance(span, 1);
      while (span.count > 0 && *span.chars == '0') span = Advance(span, 1);
      if (span.count > 0) {
        if (!IsSpace(*span.chars)) return false;
        span = Advance(span, 1);
      }
      break;
    } else if (base == 16 && IsHexDigit(c)) {
      // Hexadecimal digits wrap modulo 2^32, so "0xFFFFFFFF" reads as -1.
      value = value * 16 + uint32_t((c | 0x20) - 'a' + 10);
      span = Advance(span, 1);
    } else {
      return false;
    }
  }
  *r_rest = SkipSpace(span);
  *r_value = int32_t(negative ? 0u - value : value);
  return true;
}

bool ConvertToReal(Span span, bool octal, double *r_value) {
  int32_t integer;
  Span rest;
  if (ScanInteger(span, octal, &integer, &rest)) {
    if (rest.count != 0) return false;
    *r_value = double(integer);
    return true;
  }
  span = SkipSpace(span);
  if (span.count == 0) return false;
  if (span.count >= 2) {
    char second = span.chars[1];
    if (second == 'x' || second == 'X') {
      if (span.count == 2 || !IsHexDigit(span.chars[2])) return false;
    }
    if (second == '+' || second == '-') return false;
  }
  if (span.count > kQdRealTextLimit) return false;
  char text[kQdRealTextLimit + 1];
  memcpy(text, span.chars, span.count);
  text[span.count] = '\0';
  char *end;
  double real = strtod_l(text, &end, QdNumberCLocale());
  if (end == text) return false;
  Span after = SkipSpace(Span{end, uint32_t(span.count - (end - text))});
  if (after.count != 0) return false;
  *r_value = real;
  return true;
}

// Whether every character of the string has a native form. The can-be-native bit answers at
// once when set; otherwise the text is asked, so equal texts convert alike whatever edits made
// them.
bool HasOnlyNativeCharacters(QdStringRef string) {
  if (QdStringCanBeNative(string)) return true;
  QdStringCheckCharacters(string);
  if (QdStringCanBeNative(string)) return true;
  const __QdString *direct = QdStringGetDirect(string);
  char native;
  for (uint32_t i = 0; i < direct->length; ++i)
    if (!QdUnicodeCharMapToNative(direct->units[i], &native)) return false;
  return true;
}

// Runs the conversion over the string's native text. Strings with a character that has no
// native form are never numbers.
template <typename Convert>
bool WithNativeText(QdStringRef string, Convert convert) {
  if (!HasOnlyNativeCharacters(string)) return false;
  uint32_t length = QdStringGetLength(string);
  const char *chars = QdStringGetNativeCharPtr(string);
  if (chars != nullptr) return convert(Span{chars, length});
  void *block;
  if (!QdMemoryAllocate(length, &block)) return false;
  char *copy = static_cast<char *>(block);
  uint32_t copied = QdStringGetNativeChars(string, kQdRangeAll, copy);
  bool result = convert(Span{copy, copied});
  QdMemoryDeallocate(copy);
  return result;
}

}  // namespace

extern "C" {

bool QdTypeConvertStringToLongInteger(QdStringRef string, int32_t *r_value) {
  return WithNativeText(string, [&](Span span) {
    int32_t value;
    Span rest;
    if (!ScanInteger(span, false, &value, &rest) || rest.count != 0) return false;
    *r_value = value;
    return true;
  });
}

bool QdTypeConvertStringToReal(QdStringRef string, double *r_value, bool octal) {
  return WithNativeText(string, [&](Span span) { return ConvertToReal(span, octal, r_value); });
}

bool QdTypeConvertDataToReal(QdDataRef data, double *r_value, bool octal) {
  Span span{reinterpret_cast<const char *>(QdDataGetBytePtr(data)), QdDataGetLength(data)};
  return ConvertToReal(span, octal, r_value);
}

bool QdTypeConvertStringToBool(QdStringRef string, bool *r_value) {
  if (QdStringIsEqualTo(string, kQdTrueString, kQdStringOptionCompareCaselessNormalized)) {
    *r_value = true;
    return true;
  }
  if (QdStringIsEqualTo(string, kQdFalseString, kQdStringOptionCompareCaselessNormalized)) {
    *r_value = false;
    return true;
  }
  return false;
}

bool QdBaseConvFormatInteger(uint32_t value, bool negative, uint32_t base, QdStringRef *r_string) {
  // Bases 0 and 1 would never end the digit loop (or divide by zero); they have no digits.
  if (base < 2 || base > 36) return false;
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  char scratch[34];
  char *end = scratch + sizeof(scratch);
  char *cursor = end;
  do {
    *--cursor = kDigits[value % base];
    value /= base;
  } while (value != 0);
  if (negative) *--cursor = '-';
  return QdStringCreateWithNativeChars(cursor, uint32_t(end - cursor), r_string);
}

bool QdBaseConvParseInteger(QdStringRef string, uint32_t base, bool *r_negative, uint32_t *r_value,
                            bool *r_error) {
  uint32_t length = QdStringGetLength(string);
  if (length == 0) {
    *r_error = true;
    return false;
  }
  void *block;
  if (!QdMemoryAllocate(length, &block)) return false;
  char *text = static_cast<char *>(block);
  uint32_t count = QdStringGetNativeChars(string, kQdRangeAll, text);
  bool negative = false;
  uint32_t index = 0;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    index = 1;
  }
  uint32_t value = 0;
  for (; index < count; index++) {
    char c = text[index];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    uint32_t digit;
    if (IsDigit(c) && uint32_t(c - '0') < base) {
      digit = uint32_t(c - '0');
    } else if (c >= 'A' && uint32_t(c - 'A') + 10 < base) {
      digit = uint32_t(c - 'A') + 10;
    } else {
      QdMemoryDeallocate(text);
      *r_error = true;
      return false;
    }
    value = value * base + digit;
  }
  QdMemoryDeallocate(text);
  *r_negative = negative;
  *r_value = value;
  return true;
}

}  // extern "C"
