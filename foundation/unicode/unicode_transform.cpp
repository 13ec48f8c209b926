// Normalisation, full case mapping in a locale and simple case folding of UTF-16 runs, each
// into a new buffer from the foundation allocator that the caller releases.
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstring>

#include "foundation/api/memory.h"
#include "foundation/api/unicode.h"
#include "foundation/unicode/locale.h"

namespace {

// Copies the units into a block the caller owns and adds no terminating zero. Both results are
// written only once the copy has succeeded.
bool QdUnicodeCopyOut(const char16_t *units, int32_t length, char16_t **r_chars,
                      uint32_t *r_length) {
  void *block = nullptr;
  if (!QdMemoryAllocateCopy(units, static_cast<size_t>(length) * sizeof(char16_t), &block))
    return false;
  *r_chars = static_cast<char16_t *>(block);
  *r_length = static_cast<uint32_t>(length);
  return true;
}

// Takes the ICU getter as a parameter so the four forms share one body. The normaliser it returns
// belongs to ICU and is never deleted here.
bool QdUnicodeNormalise(const icu::Normalizer2 *(*instance)(UErrorCode &), const char16_t *chars,
                        uint32_t length, char16_t **r_chars, uint32_t *r_length) {
  // ICU counts in int32_t. Without this check a length of 0xFFFFFFFF would become -1, which ICU
  // reads as "find the terminating zero".
  if (length > INT32_MAX) return false;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2 *normaliser = instance(status);
  if (U_FAILURE(status)) return false;
  // A read-only alias: the input is not copied before normalising.
  const icu::UnicodeString source(false, chars, static_cast<int32_t>(length));
  // ICU's own constructor and the normaliser's virtual call, not the inline ones that would
  // bind the program to ICU's tables at start.
  icu::UnicodeString result(static_cast<int32_t>(length), 0, 0);
  // The capacity given to the result is only a starting size and the string grows as needed:
  // U+00E9 under NFD becomes U+0065 U+0301, two units from one. The caller's units must stay valid
  // until this call ends, since source merely points at them.
  normaliser->normalize(source, result, status);
  if (U_FAILURE(status) || result.isBogus()) return false;
  // The result's storage goes away on return, hence the copy.
  return QdUnicodeCopyOut(result.getBuffer(), result.length(), r_chars, r_length);
}

using QdCaseMapper = int32_t (*)(UChar *, int32_t, const UChar *, int32_t, const char *,
                                 UErrorCode *);

// Measures, then maps into a buffer with one spare unit for a terminating zero.
bool QdUnicodeMapCase(QdCaseMapper mapper, QdLocaleRef locale, const char16_t *chars,
                      uint32_t length, char16_t **r_chars, uint32_t *r_length) {
  if (length > INT32_MAX) return false;
  const char *name = QdLocaleGetIcuLocale(locale)->getName();
  UErrorCode status = U_ZERO_ERROR;
  // With no buffer, ICU reports the length it would need and normally sets the overflow status, so
  // that one failure is expected. Uppercasing the single unit U+00DF gives 2, for "SS".
  int32_t needed = mapper(nullptr, 0, chars, static_cast<int32_t>(length), name, &status);
  if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) return false;
  // INT32_MAX is refused because needed + 1 is passed below as an int32_t capacity and would
  // overflow.
  if (needed < 0 || needed == INT32_MAX) return false;
  void *block = nullptr;
  if (!QdMemoryAllocate((static_cast<size_t>(needed) + 1) * sizeof(char16_t), &block)) return false;
  char16_t *units = static_cast<char16_t *>(block);
  // ICU calls return at once when handed a failing status, so the overflow left by measuring must
  // be cleared.
  status = U_ZERO_ERROR;
  int32_t written = mapper(units, needed + 1, chars, static_cast<int32_t>(length), name, &status);
  if (U_FAILURE(status) || written != needed) {
    QdMemoryDeallocate(block);
    return false;
  }
  // The zero is not counted in the reported length.
  units[needed] = 0;
  *r_chars = units;
  *r_length = static_cast<uint32_t>(needed);
  return true;
}

}  // namespace

extern "C" {

bool QdUnicodeNormaliseNFC(const char16_t *chars, uint32_t length, char16_t **r_chars,
                           uint32_t *r_length) {
  return QdUnicodeNormalise(icu::Normalizer2::getNFCInstance, chars, length, r_chars, r_length);
}

bool QdUnicodeNormaliseNFD(const char16_t *chars, uint32_t length, char16_t **r_chars,
                           uint32_t *r_length) {
  return QdUnicodeNormalise(icu::Normalizer2::getNFDInstance, chars, length, r_chars, r_length);
}

// Compatibility forms also replace characters that NFC keeps: the ligature U+FB01 becomes the two
// letters "fi".
bool QdUnicodeNormaliseNFKC(const char16_t *chars, uint32_t length, char16_t **r_chars,
                            uint32_t *r_length) {
  return QdUnicodeNormalise(icu::Normalizer2::getNFKCInstance, chars, length, r_chars, r_length);
}

bool QdUnicodeNormaliseNFKD(const char16_t *chars, uint32_t length, char16_t **r_chars,
                            uint32_t *r_length) {
  return QdUnicodeNormalise(icu::Normalizer2::getNFKDInstance, chars, length, r_chars, r_length);
}

bool QdUnicodeLowercase(QdLocaleRef locale, const char16_t *chars, uint32_t length,
                        char16_t **r_chars, uint32_t *r_length) {
  return QdUnicodeMapCase(u_strToLower, locale, chars, length, r_chars, r_length);
}

bool QdUnicodeUppercase(QdLocaleRef locale, const char16_t *chars, uint32_t length,
                        char16_t **r_chars, uint32_t *r_length) {
  return QdUnicodeMapCase(u_strToUpper, locale, chars, length, r_chars, r_length);
}

// Maps one code point to one, without a locale, so U+00DF stays as it is. The result has no
// terminating zero.
bool QdUnicodeFold(const char16_t *chars, uint32_t length, char16_t **r_chars, uint32_t *r_length) {
  // Simple folding keeps each code point in its plane, so the length is unchanged; a lone
  // surrogate is kept as it stands.
  void *block = nullptr;
  if (!QdMemoryAllocate(static_cast<size_t>(length) * sizeof(char16_t), &block)) return false;
  char16_t *units = static_cast<char16_t *>(block);
  uint32_t in = 0;
  uint32_t out = 0;
  while (in < length) {
    UChar32 codepoint = chars[in];
    uint32_t width = 1;
    // The bound check comes before the read of the next unit, so a lead surrogate at the end is
    // taken alone. The pair D801 DC00 gives U+10400, which folds to U+10428 and is written as D801
    // DC28.
    if (U16_IS_LEAD(chars[in]) && in + 1 < length && U16_IS_TRAIL(chars[in + 1])) {
      codepoint = U16_GET_SUPPLEMENTARY(chars[in], chars[in + 1]);
      width = 2;
    }
    UChar32 folded =
        U16_IS_SURROGATE(codepoint) ? codepoint : u_foldCase(codepoint, U_FOLD_CASE_DEFAULT);
    // A folding of another width is dropped in favour of the original, so out keeps step with in
    // and cannot pass the end of the block.
    if (U16_LENGTH(folded) != static_cast<int32_t>(width)) folded = codepoint;
    if (width == 1) {
      units[out++] = static_cast<char16_t>(folded);
    } else {
      units[out++] = U16_LEAD(folded);
      units[out++] = U16_TRAIL(folded);
    }
    in += width;
  }
  *r_chars = units;
  *r_length = out;
  return true;
}

}  // extern "C"
