// Parsing text into number values: "0x" hexadecimal and decimal integers first, then C reals
// for decimal text, always in the C locale. UTF-16 text is read through its native rendering,
// each unit without a native form becoming '?'.
#include <errno.h>
#include <locale.h>
#include <stdlib.h>

#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/api/text_codec.h"
#include "foundation/number.h"

namespace {

// A terminated native copy of some text: on the stack when short, else on the heap.
class NativeBuffer {
 public:
  NativeBuffer() = default;
  NativeBuffer(const NativeBuffer &) = delete;
  NativeBuffer &operator=(const NativeBuffer &) = delete;
  ~NativeBuffer() {
    if (chars_ != inline_) QdMemoryDeallocate(chars_);
  }

  // Room for count characters and a terminator.
  bool Reserve(uint32_t count) {
    if (count < sizeof(inline_)) return true;
    void *block;
    if (!QdMemoryAllocate(size_t(count) + 1, &block)) return false;
    chars_ = static_cast<char *>(block);
    return true;
  }
  char *chars() { return chars_; }

 private:
  char inline_[128];
  char *chars_ = inline_;
};

struct ParseResult {
  QdNumberRef number;
  uint32_t used;
};

// The number at the start of a terminated native text of the given length. Whole: the
// number must use all of the text; otherwise the longest number there is taken.
bool ParseNative(const char *text, uint32_t length, bool whole, bool integer_only,
                 ParseResult *r_result) {
  const char *end_of_text = text + length;
  const char *digits = text;
  int base = 10;
  if (!integer_only && length >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    digits = text + 2;
  }
  // A conversion that consumed nothing (the empty text among others) is never a number.
  auto accepts = [&](const char *end, const char *start) {
    return end > start && (!whole || end == end_of_text);
  };

  errno = 0;
  char *integer_end;
  long integer = strtol_l(digits, &integer_end, base, QdNumberCLocale());
  bool in_range = errno != ERANGE && integer >= INT32_MIN && integer <= INT32_MAX;
  bool integer_ok = in_range && accepts(integer_end, digits);
  if (!integer_ok && (base == 16 || integer_only)) return false;

  const char *real_end = nullptr;
  double real = 0;
  if (base == 10 && !integer_only && (!integer_ok || !whole)) {
    errno = 0;
    char *end;
    real = strtod_l(text, &end, QdNumberCLocale());
    if (errno != ERANGE && accepts(end, text)) real_end = end;
  }
  // A partial parse keeps the integer unless the real reaches further ("1.5" is 1.5, not 1).
  if (integer_ok && (real_end == nullptr || real_end <= integer_end)) {
    if (!QdNumberCreateWithInteger(int32_t(integer), &r_result->number)) return false;
    r_result->used = uint32_t(integer_end - text);
    return true;
  }
  if (real_end == nullptr) return false;
  if (!QdNumberCreateWithReal(real, &r_result->number)) return false;
  r_result->used = uint32_t(real_end - text);
  return true;
}

bool ParseRange(QdStringRef string, QdRange range, bool whole, bool integer_only,
                ParseResult *r_result) {
  uint32_t length = QdStringGetLength(string);
  uint32_t start = range.offset < length ? range.offset : length;
  uint32_t count = range.length < length - start ? range.length : length - start;
  NativeBuffer buffer;
  if (!buffer.Reserve(count)) return false;
  uint32_t copied = QdStringGetNativeChars(string, QdRangeMake(start, count), buffer.chars());
  buffer.chars()[copied] = '\0';
  return ParseNative(buffer.chars(), copied, whole, integer_only, r_result);
}

}  // namespace

extern "C" {

locale_t QdNumberCLocale(void) {
  // Made once; should the C library be unable to make it, the process locale is the fallback.
  static const locale_t locale = [] {
    locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c_locale != locale_t(0) ? c_locale : LC_GLOBAL_LOCALE;
  }();
  return locale;
}

bool QdNumberParse(QdStringRef string, QdNumberRef *r_number) {
  ParseResult result;
  if (!ParseRange(string, kQdRangeAll, true, false, &result)) return false;
  *r_number = result.number;
  return true;
}

bool QdNumberParseInteger(QdStringRef string, QdNumberRef *r_number) {
  ParseResult result;
  if (!ParseRange(string, kQdRangeAll, true, true, &result)) return false;
  *r_number = result.number;
  return true;
}

bool QdNumberParseOffset(QdStringRef string, uint32_t start, uint32_t count,
                         QdNumberRef *r_number) {
  ParseResult result;
  if (!ParseRange(string, QdRangeMake(start, count), true, false, &result)) return false;
  *r_number = result.number;
  return true;
}

bool QdNumberParseOffsetPartial(QdStringRef string, uint32_t offset, uint32_t *r_chars_used,
                                QdNumberRef *r_number) {
  ParseResult result;
  if (!ParseRange(string, QdRangeMake(offset, UINT32_MAX), false, false, &result)) return false;
  *r_chars_used = result.used;
  *r_number = result.number;
  return true;
}

bool QdNumberParseUnicodeChars(const char16_t *chars, uint32_t count, QdNumberRef *r_number) {
  NativeBuffer buffer;
  if (!buffer.Reserve(count)) return false;
  uint32_t converted = 0;
  QdUnicodeMapRunToNative(chars, count, buffer.chars(), &converted, '?');
  buffer.chars()[converted] = '\0';
  ParseResult result;
  if (!ParseNative(buffer.chars(), converted, true, false, &result)) return false;
  *r_number = result.number;
  return true;
}

}  // extern "C"
