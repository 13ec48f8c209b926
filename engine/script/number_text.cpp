// Number text: fixed notation in the C locale padded to the format's width, then trimmed of
// the zeros the format does not keep.
#include "engine/script/number_text.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <charconv>

namespace {

// Ten times the double epsilon: tiny negative results print as 0, never as "-0".
constexpr double kNegativeZeroLimit = -2.220446049250313e-15;
// Fixed notation of any finite double needs at most 309 integer digits, a sign and a point.
constexpr uint32_t kFixedOverhead = 312;
constexpr uint32_t kStackCapacity = 512;

// Removes a "-" that only zeros and points follow, up to an exponent or the end.
uint32_t DropNegativeZeroSign(char *text, uint32_t length) {
  if (length == 0 || text[0] != '-') return length;
  for (uint32_t i = 1; i < length && text[i] != 'e'; ++i)
    if (text[i] != '0' && text[i] != '.') return length;
  memmove(text, text + 1, length - 1);
  return length - 1;
}

// Writes the fixed text of a finite value into `text` (room for `capacity`); the length.
uint32_t WriteFixed(char *text, uint32_t capacity, double value, uint16_t width, uint16_t trailing,
                    uint16_t force) {
  std::to_chars_result written =
      std::to_chars(text, text + capacity, value, std::chars_format::fixed, trailing);
  uint32_t length = static_cast<uint32_t>(written.ptr - text);
  if (length < width) {
    // Zero padding goes between the sign and the digits, as "%0*f" puts it.
    uint32_t sign = text[0] == '-' ? 1 : 0;
    uint32_t pad = width - length;
    memmove(text + sign + pad, text + sign, length - sign);
    memset(text + sign, '0', pad);
    length = width;
  }
  if (trailing > 0) {
    const char *point = static_cast<const char *>(memchr(text, '.', length));
    if (point != nullptr) {
      uint32_t after = length - static_cast<uint32_t>(point - text) - 1;
      while (after > force && text[length - 1] == '0') {
        --length;
        --after;
      }
      if (after == 0) --length;
    }
  }
  return length;
}

}  // namespace

bool QdScriptFormatNumber(double value, uint16_t width, uint16_t trailing, uint16_t force,
                          QdStringRef *r_string) {
  double shown = value < 0 && value >= kNegativeZeroLimit ? 0.0 : value;
  uint32_t capacity = (width > kFixedOverhead + trailing ? width : kFixedOverhead + trailing) + 1;
  char stack[kStackCapacity];
  char *text = stack;
  void *block = nullptr;
  if (capacity > kStackCapacity) {
    if (!QdMemoryAllocate(capacity, &block)) return false;
    text = static_cast<char *>(block);
  }
  uint32_t length;
  if (isfinite(shown)) {
    length = WriteFixed(text, capacity, shown, width, trailing, force);
  } else {
    length = static_cast<uint32_t>(snprintf(text, capacity, "%f", shown));
  }
  length = DropNegativeZeroSign(text, length);
  bool made = QdStringCreateWithNativeChars(text, length, r_string);
  QdMemoryDeallocate(block);
  if (made) QdStringSetNumericValue(*r_string, value);
  return made;
}

bool QdScriptCopyValueAsString(QdValueRef value, QdStringRef *r_string) {
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNull:
    case kQdValueTypeCodeArray:
      *r_string = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
      return true;
    case kQdValueTypeCodeBoolean:
      *r_string = static_cast<QdStringRef>(
          QdValueRetain(value == kQdTrue ? kQdTrueString : kQdFalseString));
      return true;
    case kQdValueTypeCodeNumber:
      return QdScriptFormatNumber(QdNumberFetchAsReal(static_cast<QdNumberRef>(value)), 8, 6, 0,
                                  r_string);
    case kQdValueTypeCodeName:
      *r_string =
          static_cast<QdStringRef>(QdValueRetain(QdNameGetString(static_cast<QdNameRef>(value))));
      return true;
    case kQdValueTypeCodeString:
      return QdStringCopy(static_cast<QdStringRef>(value), r_string);
    case kQdValueTypeCodeData:
      return QdStringDecode(static_cast<QdDataRef>(value), kQdStringEncodingNative, false,
                            r_string);
    default:
      return false;
  }
}
