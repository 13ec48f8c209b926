// Character-set conversions through ICU's converters (see charset_convert.h).
#include "engine/object/charset_convert.h"

#include <unicode/ucnv.h>

#include <string.h>

#include "engine/object/unicode_convert.h"
#include "foundation/api/memory.h"

namespace {

// Turns language names into character-set numbers and converts data between those sets and UTF-16.
// The number chooses the route: UTF-16 is copied as it is, UTF-8 goes through the engine's own
// functions, and other sets go through an ICU converter opened and closed within the call. The
// converting routes fill a fresh block, which TakeBytes then passes to the new data object or
// frees.
struct LanguageRow {
  const char *name;
  uint8_t charset;
};

// Apart from 0, 17 and 18 each number has a case in ConverterName; a new row with a new number
// needs one too, or its text is converted as windows-1252.
const LanguageRow kLanguages[] = {
    {"ansi", 0},    {"arabic", 5},     {"bulgarian", 9}, {"chinese", 3},        {"english", 0},
    {"greek", 12},  {"hebrew", 6},     {"japanese", 2},  {"korean", 4},         {"lithuanian", 16},
    {"polish", 11}, {"roman", 1},      {"russian", 7},   {"simpleChinese", 13}, {"thai", 14},
    {"turkish", 8}, {"ukrainian", 10}, {"unicode", 17},  {"utf8", 18},          {"vietnamese", 15},
    {"w", 17},      {"*", 0},
};

// The converter of each Windows character set, by its number.
const char *ConverterName(uint8_t charset) {
  switch (charset) {
    case 1:
      return "macintosh";
    case 2:
      return "Shift_JIS";
    case 3:
      return "Big5";
    case 4:
      return "windows-949";
    case 5:
      return "windows-1256";
    case 6:
      return "windows-1255";
    case 7:
    case 9:
    case 10:
      return "windows-1251";
    case 8:
      return "windows-1254";
    case 11:
      return "windows-1250";
    case 12:
      return "windows-1253";
    case 13:
      return "GBK";
    case 14:
      return "windows-874";
    case 15:
      return "windows-1258";
    case 16:
      return "windows-1257";
    // Takes 0 and any number without a case. The UTF-16 and UTF-8 numbers do not get here, since
    // both conversions deal with them first.
    default:
      return "windows-1252";
  }
}

// Takes the buffer over, or frees it when the data cannot be made.
bool TakeBytes(void *bytes, uint32_t count, QdDataRef *r_data) {
  // On success the block belongs to the data object, so callers must not free it after either
  // outcome.
  if (QdDataCreateWithBytesAndRelease(static_cast<uint8_t *>(bytes), count, r_data)) return true;
  QdMemoryDeallocate(bytes);
  return false;
}

}  // namespace

uint8_t QdLanguageToCharset(QdStringRef language) {
  for (const LanguageRow &row : kLanguages)
    if (QdStringIsEqualToCString(language, row.name, kQdStringOptionCompareCaseless))
      return row.charset;
  return kQdCharsetAnsi;
}

bool QdDataConvertCharsetToUnicode(QdDataRef data, uint8_t charset, QdDataRef *r_data) {
  const uint8_t *bytes = QdDataGetBytePtr(data);
  uint32_t count = QdDataGetLength(data);
  if (charset == kQdCharsetUnicode || count == 0) return QdDataCopy(data, r_data);
  if (charset == kQdCharsetUtf8) {
    // The call without a buffer only measures. The result is a size in bytes, used as such for
    // both the block and the second call.
    uint32_t needed = QdUtf8DecodeToUtf16(bytes, count, nullptr, 0);
    void *units = nullptr;
    if (!QdMemoryAllocate(needed == 0 ? 1 : needed, &units)) return false;
    uint32_t written =
        needed == 0 ? 0 : QdUtf8DecodeToUtf16(bytes, count, static_cast<char16_t *>(units), needed);
    return TakeBytes(units, written, r_data);
  }
  UErrorCode status = U_ZERO_ERROR;
  UConverter *converter = ucnv_open(ConverterName(charset), &status);
  if (U_FAILURE(status)) return false;
  // Every byte gives at most one unit in these sets but the pairs of the CJK ones, which give
  // fewer; two units a byte leaves room for any of them.
  uint64_t capacity = uint64_t{count} * 2;
  void *units = nullptr;
  // Capacity counts units of two bytes, so 100 input bytes get 200 units in 400 bytes. The limit
  // keeps capacity, its byte size and count within a signed 32-bit number; more than 536870911
  // input bytes fail.
  bool ok =
      capacity <= INT32_MAX / 2 && QdMemoryAllocate(static_cast<uint32_t>(capacity * 2), &units);
  int32_t length = 0;
  if (ok) {
    length =
        ucnv_toUChars(converter, static_cast<UChar *>(units), static_cast<int32_t>(capacity),
                      reinterpret_cast<const char *>(bytes), static_cast<int32_t>(count), &status);
    // A result that exactly fills the buffer leaves no room for a terminator and brings this
    // warning. The length is known, so the terminator is not needed.
    ok = U_SUCCESS(status) || status == U_STRING_NOT_TERMINATED_WARNING;
  }
  ucnv_close(converter);
  if (!ok) {
    QdMemoryDeallocate(units);
    return false;
  }
  return TakeBytes(units, static_cast<uint32_t>(length) * 2, r_data);
}

bool QdDataConvertUnicodeToCharset(QdDataRef data, uint8_t charset, QdDataRef *r_data) {
  uint32_t count = QdDataGetLength(data) / 2;
  if (charset == kQdCharsetUnicode || count == 0) return QdDataCopy(data, r_data);
  // The data's bytes need not be aligned for units: work on an aligned copy.
  void *units = nullptr;
  // Doubling cannot wrap, because count is half of a 32-bit length.
  if (!QdMemoryAllocate(count * 2, &units)) return false;
  memcpy(units, QdDataGetBytePtr(data), count * 2);
  const auto *chars = static_cast<const char16_t *>(units);
  bool ok = false;
  if (charset == kQdCharsetUtf8) {
    // The length is given in bytes here, while ucnv_fromUChars below takes it in units.
    uint32_t needed = QdUtf16EncodeToUtf8(chars, count * 2, nullptr, 0);
    void *bytes = nullptr;
    if (QdMemoryAllocate(needed == 0 ? 1 : needed, &bytes)) {
      uint32_t written = needed == 0 ? 0
                                     : QdUtf16EncodeToUtf8(chars, count * 2,
                                                           static_cast<uint8_t *>(bytes), needed);
      ok = TakeBytes(bytes, written, r_data);
    }
    QdMemoryDeallocate(units);
    return ok;
  }
  UErrorCode status = U_ZERO_ERROR;
  UConverter *converter = ucnv_open(ConverterName(charset), &status);
  // When no converter opens, ok is still false and control falls through to freeing the aligned
  // copy.
  if (U_SUCCESS(status)) {
    // A unit gives at most the converter's longest character.
    uint64_t capacity = uint64_t{count} * ucnv_getMaxCharSize(converter);
    void *bytes = nullptr;
    if (capacity <= INT32_MAX &&
        QdMemoryAllocate(static_cast<uint32_t>(capacity == 0 ? 1 : capacity), &bytes)) {
      int32_t length = ucnv_fromUChars(
          converter, static_cast<char *>(bytes), static_cast<int32_t>(capacity),
          reinterpret_cast<const UChar *>(chars), static_cast<int32_t>(count), &status);
      if (U_SUCCESS(status) || status == U_STRING_NOT_TERMINATED_WARNING)
        ok = TakeBytes(bytes, static_cast<uint32_t>(length), r_data);
      else
        QdMemoryDeallocate(bytes);
    }
    ucnv_close(converter);
  }
  QdMemoryDeallocate(units);
  return ok;
}
