// Conversions between engine values and the C data of the named interface.
#include "engine/externals/v2_values.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "engine/externals/include/quaverline/external.h"

namespace {

constexpr double kEpsilon = 2.220446049250313e-15;

uint32_t Type(QdExternalOptions options) {
  return options.word & kQdExternalTypeMask;
}

bool IsSignedType(QdExternalOptions options) {
  return (Type(options) & 0x0f) == 2;
}

// The text as native bytes, for the parsers.
std::string NativeText(QdStringRef text) {
  std::string bytes(QdStringGetLength(text), '\0');
  QdStringGetNativeChars(text, QdRangeMake(0, QdStringGetLength(text)), bytes.data());
  return bytes;
}

bool OctalApplies(QdExternalOptions options) {
  const uint32_t base = options.word & kQdExternalBaseMask;
  if (base == kQdExternalBaseOctal) return true;
  return base == 0 && options.ctx != nullptr && options.ctx->getConvertOctals();
}

uint32_t Text(bool ok, QdStringRef *r_string) {
  if (ok) return kQdExternalErrorNone;
  QdErrorReset();
  return kQdExternalErrorOutOfMemory;
}

uint32_t FormatC(const char *format, double value, QdStringRef *r_string) {
  char buffer[512];
  snprintf(buffer, sizeof buffer, format, value);
  return Text(QdStringCreateWithNativeChars(buffer, strlen(buffer), r_string), r_string);
}

size_t UTF16Length(const char16_t *text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

uint32_t MakeString(QdExternalOptions options, const void *value, QdStringRef *r_string) {
  switch (Type(options)) {
    case kQdExternalTypeNativeString: {
      auto *s = static_cast<const QdExternalString *>(value);
      if (s->buffer == nullptr && s->length != 0) return kQdExternalErrorNoValue;
      return Text(QdStringCreateWithNativeChars(s->buffer, s->length, r_string), r_string);
    }
    case kQdExternalTypeNativeCString: {
      const char *s = *static_cast<const char *const *>(value);
      if (s == nullptr) return kQdExternalErrorNoValue;
      return Text(QdStringCreateWithNativeChars(s, strlen(s), r_string), r_string);
    }
    case kQdExternalTypeUTF8String:
    case kQdExternalTypeUTF8CString: {
      const char *bytes;
      size_t length;
      if (Type(options) == kQdExternalTypeUTF8String) {
        auto *s = static_cast<const QdExternalString *>(value);
        bytes = s->buffer;
        length = s->length;
      } else {
        bytes = *static_cast<const char *const *>(value);
        length = bytes != nullptr ? strlen(bytes) : 0;
      }
      if (bytes == nullptr && length != 0) return kQdExternalErrorNoValue;
      return Text(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes ? bytes : ""),
                                          static_cast<uint32_t>(length), kQdStringEncodingUTF8,
                                          false, r_string),
                  r_string);
    }
    case kQdExternalTypeUTF16String: {
      auto *s = static_cast<const QdExternalString *>(value);
      if (s->buffer == nullptr && s->length != 0) return kQdExternalErrorNoValue;
      return Text(QdStringCreateWithChars(reinterpret_cast<const char16_t *>(s->buffer), s->length,
                                          r_string),
                  r_string);
    }
    case kQdExternalTypeUTF16CString: {
      auto *s = *static_cast<const char16_t *const *>(value);
      if (s == nullptr) return kQdExternalErrorNoValue;
      return Text(QdStringCreateWithChars(s, static_cast<uint32_t>(UTF16Length(s)), r_string),
                  r_string);
    }
    case kQdExternalTypeNativeChar:
      return Text(QdStringCreateWithNativeChars(static_cast<const char *>(value), 1, r_string),
                  r_string);
    default:
      return kQdExternalErrorBadType;
  }
}

// Copies the bytes into a new malloc block with a terminating zero of `unit` bytes.
void *CopyBlock(const void *bytes, size_t size, size_t unit) {
  void *block = malloc(size + unit);
  if (block == nullptr) return nullptr;
  if (size != 0) memcpy(block, bytes, size);
  memset(static_cast<char *>(block) + size, 0, unit);
  return block;
}

// A C-string type gets the pointer, a string type the record of pointer and length.
void WriteText(bool c_string, void *r_output, const void *buffer, uint32_t length) {
  if (c_string) {
    *static_cast<const void **>(r_output) = buffer;
    return;
  }
  auto *out = static_cast<QdExternalString *>(r_output);
  out->buffer = static_cast<const char *>(buffer);
  out->length = length;
}

}  // namespace

bool QdExternalIsKnownType(uint32_t options) {
  switch (options & kQdExternalTypeMask) {
    case kQdExternalTypeBoolean:
    case kQdExternalTypeInteger:
    case kQdExternalTypeCardinal:
    case kQdExternalTypeReal:
    case kQdExternalTypeNativeString:
    case kQdExternalTypeNativeCString:
    case kQdExternalTypeUTF8String:
    case kQdExternalTypeUTF8CString:
    case kQdExternalTypeUTF16String:
    case kQdExternalTypeUTF16CString:
    case kQdExternalTypeNativeChar:
      return true;
    default:
      return false;
  }
}

bool QdExternalCaseSensitive(QdExternalOptions options) {
  switch (options.word & kQdExternalCaseMask) {
    case kQdExternalCaseSensitive:
      return true;
    case 0:
      return options.ctx != nullptr && options.ctx->getCaseSensitive();
    default:
      return false;
  }
}

uint32_t QdExternalFormatReal(double value, QdExternalOptions options, QdStringRef *r_string) {
  switch (options.word & kQdExternalNumberFormatMask) {
    case kQdExternalNumberFormatDecimal:
      return FormatC("%f", value, r_string);
    case kQdExternalNumberFormatScientific:
      return FormatC("%e", value, r_string);
    case kQdExternalNumberFormatCompact:
      return FormatC("%0.16g", value, r_string);
    default: {
      QdNumberFormat format =
          options.ctx != nullptr ? options.ctx->getNumberFormat() : kQdDefaultNumberFormat;
      return Text(QdFormatNumber(value, format.width, format.trailing, format.forced, r_string),
                  r_string);
    }
  }
}

uint32_t QdExternalValueToString(QdValueRef value, QdExternalOptions options,
                                 QdStringRef *r_string) {
  if (value == nullptr) return Text(QdStringCopy(kQdEmptyString, r_string), r_string);
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeBoolean:
      return Text(QdStringCreateWithCString(value == kQdTrue ? "true" : "false", r_string),
                  r_string);
    case kQdValueTypeCodeNumber:
      return QdExternalFormatReal(QdNumberFetchAsReal(QdNumberRef(value)), options, r_string);
    case kQdValueTypeCodeName:
      return Text(QdStringCopy(QdNameGetString(QdNameRef(value)), r_string), r_string);
    case kQdValueTypeCodeString:
      return Text(QdStringCopy(QdStringRef(value), r_string), r_string);
    case kQdValueTypeCodeData: {
      QdDataRef data = QdDataRef(value);
      return Text(
          QdStringCreateWithNativeChars(reinterpret_cast<const char *>(QdDataGetBytePtr(data)),
                                        QdDataGetLength(data), r_string),
          r_string);
    }
    case kQdValueTypeCodeArray:
      return kQdExternalErrorNotAString;
    default:
      return Text(QdStringCopy(kQdEmptyString, r_string), r_string);
  }
}

uint32_t QdExternalRealToInteger(double value, QdExternalOptions options, uint32_t *r_integer) {
  // Not a number has no integer part; an infinity is too large for any.
  if (isnan(value)) return kQdExternalErrorNotAnInteger;
  if (isinf(value)) return kQdExternalErrorNumericOverflow;
  double whole;
  const double fraction = modf(fabs(value), &whole);
  double n;
  if (fraction < kEpsilon)
    n = whole;
  else if (1 - fraction < kEpsilon)
    n = whole + 1;
  else
    return kQdExternalErrorNotAnInteger;
  if (IsSignedType(options)) {
    if (value >= 0 ? n > 2147483647.0 : n > 2147483648.0) return kQdExternalErrorNumericOverflow;
    const int64_t signed_value = value >= 0 ? int64_t(n) : -int64_t(n);
    *r_integer = static_cast<uint32_t>(static_cast<int32_t>(signed_value));
    return kQdExternalErrorNone;
  }
  if (value < 0 || n > 4294967295.0) return kQdExternalErrorNumericOverflow;
  *r_integer = static_cast<uint32_t>(n);
  return kQdExternalErrorNone;
}

// Passes over leading white space and a sign; false when no character follows them.
static bool SkipToNumber(const std::string &s, size_t *x_index, bool *r_negative) {
  size_t i = *x_index;
  while (i < s.size() && isspace(static_cast<unsigned char>(s[i]))) ++i;
  if (i == s.size()) return false;
  if (s[i] == '+' || s[i] == '-') {
    *r_negative = s[i] == '-';
    if (++i == s.size()) return false;
  }
  *x_index = i;
  return true;
}

uint32_t QdExternalParseInteger(QdStringRef text, QdExternalOptions options, bool is_signed,
                                uint32_t *r_integer) {
  const std::string s = NativeText(text);
  size_t i = 0;
  bool negative = false;
  if (!SkipToNumber(s, &i, &negative)) return kQdExternalErrorNotANumber;
  uint32_t base = 10;
  if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X') && i + 2 < s.size() &&
      isxdigit(static_cast<unsigned char>(s[i + 2]))) {
    base = 16;
    i += 2;
  } else if (s[i] == '0' && OctalApplies(options)) {
    base = 8;
    ++i;
  }
  uint64_t magnitude = 0;
  size_t digits = base == 8 ? 1 : 0;
  for (; i < s.size(); ++i, ++digits) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t digit;
    if (isdigit(c))
      digit = c - '0';
    else if (base == 16 && isxdigit(c))
      digit = static_cast<uint32_t>(tolower(c) - 'a' + 10);
    else
      break;
    if (digit >= base) break;
    magnitude = magnitude * base + digit;
    if (magnitude > UINT32_MAX) return kQdExternalErrorNumericOverflow;
  }
  if (base == 10 && i < s.size() && s[i] == '.') {
    if (digits == 0) return kQdExternalErrorNotANumber;
    for (++i; i < s.size() && isdigit(static_cast<unsigned char>(s[i])); ++i)
      if (s[i] != '0') return kQdExternalErrorNotAnInteger;
  }
  if (digits == 0) return kQdExternalErrorNotANumber;
  while (i < s.size() && isspace(static_cast<unsigned char>(s[i]))) ++i;
  if (i != s.size()) return kQdExternalErrorNotANumber;
  if (is_signed) {
    if (magnitude > (negative ? 2147483648u : 2147483647u)) return kQdExternalErrorNumericOverflow;
    const int64_t value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    *r_integer = static_cast<uint32_t>(static_cast<int32_t>(value));
    return kQdExternalErrorNone;
  }
  if (negative) return kQdExternalErrorNumericOverflow;
  *r_integer = static_cast<uint32_t>(magnitude);
  return kQdExternalErrorNone;
}

uint32_t QdExternalParseReal(QdStringRef text, QdExternalOptions options, double *r_real) {
  const std::string s = NativeText(text);
  size_t i = 0;
  bool negative = false;
  if (!SkipToNumber(s, &i, &negative)) return kQdExternalErrorNotANumber;
  double value;
  if (s[i] == '0' &&
      ((i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) || OctalApplies(options))) {
    QdAutoRef<QdStringRef> rest;
    uint32_t integer = 0;
    if (!QdStringCreateWithNativeChars(s.data() + i, static_cast<uint32_t>(s.size() - i), &rest)) {
      QdErrorReset();
      return kQdExternalErrorOutOfMemory;
    }
    const uint32_t status = QdExternalParseInteger(rest, options, false, &integer);
    if (status != kQdExternalErrorNone) return status;
    value = integer;
  } else {
    char buffer[384];
    const size_t count = s.size() - i < 383 ? s.size() - i : 383;
    memcpy(buffer, s.data() + i, count);
    buffer[count] = '\0';
    char *end = nullptr;
    value = strtod(buffer, &end);
    if (end == buffer) return kQdExternalErrorNotANumber;
    while (*end != '\0' && isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0') return kQdExternalErrorNotANumber;
  }
  *r_real = negative ? -value : value;
  return kQdExternalErrorNone;
}

uint32_t QdExternalParseBoolean(QdStringRef text, bool *r_truth) {
  if (QdStringIsEqualToCString(text, "true", kQdStringOptionCompareCaseless)) {
    *r_truth = true;
  } else if (QdStringIsEqualToCString(text, "false", kQdStringOptionCompareCaseless)) {
    *r_truth = false;
  } else {
    return kQdExternalErrorNotABoolean;
  }
  return kQdExternalErrorNone;
}

uint32_t QdExternalMakeValue(QdExternalOptions options, const void *value, QdValueRef *r_value) {
  bool ok;
  switch (Type(options)) {
    case kQdExternalTypeBoolean:
      *r_value = QdValueRetain(*static_cast<const uint8_t *>(value) != 0 ? kQdTrue : kQdFalse);
      return kQdExternalErrorNone;
    case kQdExternalTypeInteger:
      ok = QdNumberCreateWithInteger(*static_cast<const int32_t *>(value),
                                     reinterpret_cast<QdNumberRef *>(r_value));
      break;
    case kQdExternalTypeCardinal:
      ok = QdNumberCreateWithUnsignedInteger(*static_cast<const uint32_t *>(value),
                                             reinterpret_cast<QdNumberRef *>(r_value));
      break;
    case kQdExternalTypeReal:
      ok = QdNumberCreateWithReal(*static_cast<const double *>(value),
                                  reinterpret_cast<QdNumberRef *>(r_value));
      break;
    default:
      return MakeString(options, value, reinterpret_cast<QdStringRef *>(r_value));
  }
  if (ok) return kQdExternalErrorNone;
  QdErrorReset();
  return kQdExternalErrorOutOfMemory;
}

uint32_t QdExternalMakeText(QdExternalOptions options, const void *value, QdStringRef *r_text) {
  char buffer[32];
  switch (Type(options)) {
    case kQdExternalTypeBoolean:
      return Text(QdStringCreateWithCString(*static_cast<const uint8_t *>(value) ? "true" : "false",
                                            r_text),
                  r_text);
    case kQdExternalTypeInteger:
      snprintf(buffer, sizeof buffer, "%d", *static_cast<const int32_t *>(value));
      return Text(QdStringCreateWithCString(buffer, r_text), r_text);
    case kQdExternalTypeCardinal:
      snprintf(buffer, sizeof buffer, "%u", *static_cast<const uint32_t *>(value));
      return Text(QdStringCreateWithCString(buffer, r_text), r_text);
    case kQdExternalTypeReal:
      return QdExternalFormatReal(*static_cast<const double *>(value), options, r_text);
    default:
      return MakeString(options, value, r_text);
  }
}

uint32_t QdExternalFetchValue(QdValueRef value, QdExternalOptions options, void *r_output,
                              char **x_native_buffer) {
  const uint32_t type = Type(options);
  const QdValueTypeCode code = value != nullptr ? QdValueGetTypeCode(value) : kQdValueTypeCodeNull;
  if (type == kQdExternalTypeBoolean && code == kQdValueTypeCodeBoolean) {
    *static_cast<uint8_t *>(r_output) = value == kQdTrue;
    return kQdExternalErrorNone;
  }
  if ((type == kQdExternalTypeInteger || type == kQdExternalTypeCardinal) &&
      code == kQdValueTypeCodeNumber)
    return QdExternalRealToInteger(QdNumberFetchAsReal(QdNumberRef(value)), options,
                                   static_cast<uint32_t *>(r_output));
  if (type == kQdExternalTypeReal && code == kQdValueTypeCodeNumber) {
    *static_cast<double *>(r_output) = QdNumberFetchAsReal(QdNumberRef(value));
    return kQdExternalErrorNone;
  }
  if (!QdExternalIsKnownType(options.word)) return kQdExternalErrorBadType;
  QdAutoRef<QdStringRef> text;
  uint32_t status = QdExternalValueToString(value, options, &text);
  if (status != kQdExternalErrorNone) return status;
  switch (type) {
    case kQdExternalTypeBoolean: {
      bool truth = false;
      status = QdExternalParseBoolean(text, &truth);
      if (status == kQdExternalErrorNone) *static_cast<uint8_t *>(r_output) = truth;
      return status;
    }
    case kQdExternalTypeInteger:
    case kQdExternalTypeCardinal:
      return QdExternalParseInteger(text, options, type == kQdExternalTypeInteger,
                                    static_cast<uint32_t *>(r_output));
    case kQdExternalTypeReal:
      return QdExternalParseReal(text, options, static_cast<double *>(r_output));
    case kQdExternalTypeNativeString:
    case kQdExternalTypeNativeCString: {
      char *chars = nullptr;
      uint32_t count = 0;
      free(*x_native_buffer);
      *x_native_buffer = nullptr;
      if (!QdStringNormalizeAndConvertToNative(text, &chars, &count)) {
        QdErrorReset();
        return kQdExternalErrorOutOfMemory;
      }
      if (type == kQdExternalTypeNativeCString && memchr(chars, '\0', count) != nullptr) {
        QdMemoryDeallocate(chars);
        return kQdExternalErrorNotACString;
      }
      *x_native_buffer = chars;
      WriteText(type == kQdExternalTypeNativeCString, r_output, chars, count);
      return kQdExternalErrorNone;
    }
    case kQdExternalTypeUTF8String:
    case kQdExternalTypeUTF8CString: {
      char *chars = nullptr;
      uint32_t count = 0;
      if (!QdStringConvertToUTF8(text, &chars, &count)) {
        QdErrorReset();
        return kQdExternalErrorOutOfMemory;
      }
      WriteText(type == kQdExternalTypeUTF8CString, r_output, chars, count);
      return kQdExternalErrorNone;
    }
    case kQdExternalTypeUTF16String:
    case kQdExternalTypeUTF16CString: {
      const uint32_t count = QdStringGetLength(text);
      std::u16string units(count, u'\0');
      QdStringGetChars(text, QdRangeMake(0, count), units.data());
      void *block = CopyBlock(units.data(), count * sizeof(char16_t), sizeof(char16_t));
      if (block == nullptr) return kQdExternalErrorOutOfMemory;
      WriteText(type == kQdExternalTypeUTF16CString, r_output, block, count);
      return kQdExternalErrorNone;
    }
    default: {  // one native character
      char *chars = nullptr;
      uint32_t count = 0;
      if (!QdStringNormalizeAndConvertToNative(text, &chars, &count)) {
        QdErrorReset();
        return kQdExternalErrorOutOfMemory;
      }
      *static_cast<char *>(r_output) = chars[0];
      QdMemoryDeallocate(chars);
      return kQdExternalErrorNone;
    }
  }
}
