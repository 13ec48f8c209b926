// The printf-style string formatter. Ordinary directives go one at a time to the C library's
// formatter, each argument read with its own type, in the C locale; "%@" and "%*@" insert a
// foundation value (or a range of it) as text.
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>

#include <cstdint>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/string_format.h"
#include "foundation/api/text_codec.h"
#include "foundation/string.h"

namespace {

enum class Length { kNone, kChar, kShort, kLong, kLongLong, kIntMax, kPtrDiff, kSize, kLongDouble };

struct Directive {
  const char *start;  // the "%"
  const char *end;    // just past the conversion character
  char conversion;
  Length length;
  bool width_star;
  bool precision_star;
  // The directive rewritten for the C formatter: flags, width, precision, standard modifier.
  char fragment[64];
};

bool IsFlag(char c) {
  return c == ' ' || c == '#' || c == '+' || c == '-' || c == '0';
}

bool IsConversion(char c) {
  return c != '\0' && strchr("%@AEFGaefgXcdiouxps", c) != nullptr;
}

const char *StandardModifier(Length length) {
  switch (length) {
    case Length::kChar:
      return "hh";
    case Length::kShort:
      return "h";
    case Length::kLong:
      return "l";
    case Length::kLongLong:
      return "ll";
    case Length::kIntMax:
      return "j";
    case Length::kPtrDiff:
      return "t";
    case Length::kSize:
      return "z";
    case Length::kLongDouble:
      return "L";
    default:
      return "";
  }
}

// Parses the directive at p (which points at "%"); false when it is cut off by the end of the
// format or its conversion is not accepted.
bool ParseDirective(const char *p, Directive *r_directive) {
  Directive d = {};
  d.start = p++;
  const char *flags = p;
  while (IsFlag(*p)) ++p;
  size_t flag_count = size_t(p - flags);
  const char *width = p;
  if (*p == '*') {
    d.width_star = true;
    ++p;
  } else {
    while (*p >= '0' && *p <= '9') ++p;
  }
  size_t width_count = size_t(p - width);
  const char *precision = p;
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      d.precision_star = true;
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') ++p;
    }
  }
  size_t precision_count = size_t(p - precision);
  switch (*p) {
    case 'h':
      ++p;
      d.length = Length::kShort;
      if (*p == 'h') {
        ++p;
        d.length = Length::kChar;
      }
      break;
    case 'l':
      ++p;
      d.length = Length::kLong;
      if (*p == 'l') {
        ++p;
        d.length = Length::kLongLong;
      }
      break;
    case 'j':
      ++p;
      d.length = Length::kIntMax;
      break;
    case 't':
      ++p;
      d.length = Length::kPtrDiff;
      break;
    case 'z':
      ++p;
      d.length = Length::kSize;
      break;
    case 'L':
      ++p;
      d.length = Length::kLongDouble;
      break;
    case 'I':
      // The Windows modifiers: I32 is the default width, I64 is long long, a lone I is
      // pointer-sized.
      if (p[1] == '3' && p[2] == '2') {
        p += 3;
        d.length = Length::kNone;
      } else if (p[1] == '6' && p[2] == '4') {
        p += 3;
        d.length = Length::kLongLong;
      } else {
        p += 1;
        d.length = Length::kSize;
      }
      break;
    default:
      break;
  }
  if (!IsConversion(*p)) return false;
  // "h" and "hh" fit the integer conversions alone; with any other the C formatter's result
  // is undefined.
  if ((d.length == Length::kShort || d.length == Length::kChar) && strchr("diouxXn", *p) == nullptr)
    return false;
  d.conversion = *p++;
  d.end = p;
  // The fragment keeps the written flags, width and precision (stars stay stars) and the
  // standard form of the modifier; its length is bounded by the directive's own.
  const char *modifier = StandardModifier(d.length);
  size_t needed = 1 + flag_count + width_count + precision_count + strlen(modifier) + 2;
  if (needed > sizeof d.fragment) return false;
  char *f = d.fragment;
  *f++ = '%';
  memcpy(f, flags, flag_count);
  f += flag_count;
  memcpy(f, width, width_count);
  f += width_count;
  memcpy(f, precision, precision_count);
  f += precision_count;
  strcpy(f, modifier);
  f += strlen(modifier);
  *f++ = d.conversion;
  *f = '\0';
  *r_directive = d;
  return true;
}

// Checks every directive before any argument is read, so a bad format never reads one.
bool ValidateFormat(const char *format) {
  for (const char *p = format; *p != '\0';) {
    if (*p != '%') {
      ++p;
      continue;
    }
    Directive d;
    if (!ParseDirective(p, &d)) return false;
    p = d.end;
  }
  return true;
}

// Appends native bytes to a direct mutable string of either form.
bool AppendNative(QdStringRef string, const char *chars, uint32_t count) {
  if (count == 0) return true;
  uint32_t at = string->length;
  if (!QdStringExpandAt(string, at, count)) return false;
  if (QdStringIsUnicodeRecord(string)) {
    QdUnicodeMapRunFromNative(chars, count, string->units + at);
    string->flags &= ~(kQdStringFlagIsChecked | kQdStringFlagHasNumber);
  } else {
    memcpy(string->native + at, chars, count);
    QdStringNoteNativeChange(string);
  }
  return true;
}

bool AllNative(const char16_t *units, uint32_t count) {
  char native;
  for (uint32_t i = 0; i < count; ++i)
    if (!QdUnicodeCharMapToNative(units[i], &native)) return false;
  return true;
}

// Appends UTF-16 units, switching the string to UTF-16 the first time a unit has no native
// form.
bool AppendUnits(QdStringRef string, const char16_t *units, uint32_t count) {
  if (count == 0) return true;
  uint32_t at = string->length;
  if (!QdStringIsUnicodeRecord(string) && !AllNative(units, count)) {
    if (!QdStringMakeUnicode(string)) return false;
  }
  if (!QdStringExpandAt(string, at, count)) return false;
  if (!QdStringIsUnicodeRecord(string)) {
    uint32_t written;
    QdUnicodeMapRunToNative(units, count, string->native + at, &written, '?');
    QdStringNoteNativeChange(string);
    return true;
  }
  bool checked = QdStringFlagIsSet(string, kQdStringFlagCanBeNative);
  bool all_native = QdStringCopyCharsCheckingNative(string->units + at, units, count);
  QdStringNoteUnicodeChange(string, checked && all_native);
  return true;
}

bool AppendRange(QdStringRef string, QdStringRef text, QdRange range) {
  const __QdString *direct = QdStringGetDirect(text);
  QdRange clamped = QdStringClampRange(range, direct->length);
  if (QdStringIsUnicodeRecord(direct))
    return AppendUnits(string, direct->units + clamped.offset, clamped.length);
  return AppendNative(string, direct->native + clamped.offset, clamped.length);
}

// The C formatter in the C locale, whatever the process locale is.
class CLocaleScope {
 public:
  CLocaleScope() {
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    previous_ = c_locale != locale_t(0) ? uselocale(c_locale) : locale_t(0);
  }
  ~CLocaleScope() {
    if (previous_ != locale_t(0)) uselocale(previous_);
  }

 private:
  locale_t previous_;
};

template <typename T>
int CallFormatter(char *buffer, size_t size, const char *fragment, int stars, const int *star,
                  T value) {
  switch (stars) {
    case 0:
      return snprintf(buffer, size, fragment, value);
    case 1:
      return snprintf(buffer, size, fragment, star[0], value);
    default:
      return snprintf(buffer, size, fragment, star[0], star[1], value);
  }
}

// Formats one argument and appends the result as native text.
template <typename T>
bool AppendFormatted(QdStringRef string, const char *fragment, int stars, const int *star,
                     T value) {
  char small[256];
  int length = CallFormatter(small, sizeof small, fragment, stars, star, value);
  if (length < 0) return false;
  if (size_t(length) < sizeof small) return AppendNative(string, small, uint32_t(length));
  void *block;
  if (!QdMemoryAllocate(size_t(length) + 1, &block)) return false;
  char *buffer = static_cast<char *>(block);
  bool ok = CallFormatter(buffer, size_t(length) + 1, fragment, stars, star, value) == length &&
            AppendNative(string, buffer, uint32_t(length));
  QdMemoryDeallocate(buffer);
  return ok;
}

// Replaces the conversion (and an "l" before it) of a fragment, for wide characters and wide
// strings, which are converted to native text before the C formatter sees them.
void NarrowFragment(char *fragment) {
  size_t length = strlen(fragment);
  char conversion = fragment[length - 1];
  if (length >= 2 && fragment[length - 2] == 'l') {
    fragment[length - 2] = conversion;
    fragment[length - 1] = '\0';
  }
}

bool AppendWideString(QdStringRef string, Directive &d, int stars, const int *star,
                      const char16_t *units) {
  static const char16_t kNull[] = u"(null)";
  if (units == nullptr) units = kNull;
  uint32_t count = 0;
  while (units[count] != 0) ++count;
  void *block;
  if (!QdMemoryAllocate(size_t(count) + 1, &block)) return false;
  char *chars = static_cast<char *>(block);
  uint32_t written;
  QdUnicodeMapRunToNative(units, count, chars, &written, '?');
  chars[count] = '\0';
  NarrowFragment(d.fragment);
  bool ok = AppendFormatted(string, d.fragment, stars, star, static_cast<const char *>(chars));
  QdMemoryDeallocate(chars);
  return ok;
}

bool AppendInteger(QdStringRef string, const Directive &d, int stars, const int *star,
                   va_list *args) {
  bool is_signed = d.conversion == 'd' || d.conversion == 'i';
  const char *f = d.fragment;
  switch (d.length) {
    case Length::kLong:
      return is_signed ? AppendFormatted(string, f, stars, star, va_arg(*args, long))
                       : AppendFormatted(string, f, stars, star, va_arg(*args, unsigned long));
    case Length::kLongLong:
    case Length::kLongDouble:
      return is_signed ? AppendFormatted(string, f, stars, star, va_arg(*args, long long))
                       : AppendFormatted(string, f, stars, star, va_arg(*args, unsigned long long));
    case Length::kIntMax:
      return is_signed ? AppendFormatted(string, f, stars, star, va_arg(*args, intmax_t))
                       : AppendFormatted(string, f, stars, star, va_arg(*args, uintmax_t));
    case Length::kPtrDiff:
      return AppendFormatted(string, f, stars, star, va_arg(*args, ptrdiff_t));
    case Length::kSize:
      return is_signed ? AppendFormatted(string, f, stars, star, va_arg(*args, ssize_t))
                       : AppendFormatted(string, f, stars, star, va_arg(*args, size_t));
    default:
      // Narrower arguments arrive promoted to int.
      return is_signed ? AppendFormatted(string, f, stars, star, va_arg(*args, int))
                       : AppendFormatted(string, f, stars, star, va_arg(*args, unsigned int));
  }
}

// Appends the text of a value: a string as it is, anything else as its description, a null
// pointer as "(null)".
bool AppendValue(QdStringRef string, QdValueRef value, const QdRange *range) {
  QdRange whole = kQdRangeAll;
  if (range == nullptr) range = &whole;
  if (value == nullptr) {
    QdStringRef null_text = QdSTR("(null)");
    return null_text != nullptr && AppendRange(string, null_text, *range);
  }
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeString)
    return AppendRange(string, static_cast<QdStringRef>(value), *range);
  QdStringRef description;
  if (!QdValueCopyDescription(value, &description)) return false;
  bool ok = AppendRange(string, description, *range);
  QdValueRelease(description);
  return ok;
}

bool AppendDirective(QdStringRef string, Directive &d, va_list *args) {
  if (d.conversion == '@') {
    const QdRange *range = d.width_star ? va_arg(*args, const QdRange *) : nullptr;
    QdValueRef value = va_arg(*args, QdValueRef);
    return AppendValue(string, value, range);
  }
  int star[2];
  int stars = 0;
  if (d.width_star) star[stars++] = va_arg(*args, int);
  if (d.precision_star) star[stars++] = va_arg(*args, int);
  switch (d.conversion) {
    case '%':
      return AppendNative(string, "%", 1);
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      return AppendInteger(string, d, stars, star, args);
    case 'c':
      if (d.length == Length::kLong) {
        // A wide character is a UTF-16 unit; it is formatted as its native byte.
        char native = QdUnicodeCharMapToNativeLossy(char16_t(va_arg(*args, unsigned int)));
        NarrowFragment(d.fragment);
        return AppendFormatted(string, d.fragment, stars, star, int(uint8_t(native)));
      }
      return AppendFormatted(string, d.fragment, stars, star, va_arg(*args, int));
    case 's':
      if (d.length == Length::kLong)
        return AppendWideString(string, d, stars, star, va_arg(*args, const char16_t *));
      {
        const char *chars = va_arg(*args, const char *);
        return AppendFormatted(string, d.fragment, stars, star,
                               chars != nullptr ? chars : "(null)");
      }
    case 'p':
      return AppendFormatted(string, d.fragment, stars, star, va_arg(*args, void *));
    default:  // the floating-point conversions
      if (d.length == Length::kLongDouble)
        return AppendFormatted(string, d.fragment, stars, star, va_arg(*args, long double));
      return AppendFormatted(string, d.fragment, stars, star, va_arg(*args, double));
  }
}

}  // namespace

extern "C" {

bool QdStringFormatV(QdStringRef *r_string, const char *format, va_list args) {
  if (!ValidateFormat(format)) return false;
  QdStringRef result;
  if (!QdStringCreateMutable(63, &result)) return false;
  va_list walk;
  va_copy(walk, args);
  bool ok = true;
  {
    CLocaleScope c_locale;
    const char *p = format;
    while (ok && *p != '\0') {
      const char *literal = p;
      while (*p != '\0' && *p != '%') ++p;
      ok = AppendNative(result, literal, uint32_t(p - literal));
      if (!ok || *p == '\0') break;
      Directive d;
      ParseDirective(p, &d);
      ok = AppendDirective(result, d, &walk);
      p = d.end;
    }
  }
  va_end(walk);
  if (!ok) {
    QdValueRelease(result);
    return false;
  }
  return QdStringCopyAndRelease(result, r_string);
}

bool QdStringFormat(QdStringRef *r_string, const char *format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = QdStringFormatV(r_string, format, args);
  va_end(args);
  return ok;
}

bool QdStringAppendFormatV(QdStringRef string, const char *format, va_list args) {
  QdStringRef text;
  if (!QdStringFormatV(&text, format, args)) return false;
  bool ok = QdStringResolveIndirect(string) && AppendRange(string, text, kQdRangeAll);
  QdValueRelease(text);
  return ok;
}

bool QdStringAppendFormat(QdStringRef string, const char *format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = QdStringAppendFormatV(string, format, args);
  va_end(args);
  return ok;
}

}  // extern "C"
