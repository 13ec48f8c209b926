// Collation of UTF-16 runs in a locale: a collator is made for each call with the collation
// options applied, used for one comparison or sort key, and deleted.
#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <memory>

#include "foundation/api/memory.h"
#include "foundation/api/unicode.h"
#include "foundation/unicode/locale.h"

namespace {

// Compares two UTF-16 runs, or turns one into a sort key, under rules set by option bits. Both
// entry points refuse lengths above INT32_MAX, because ICU takes signed lengths, and then share
// this builder, so order by key and order by direct comparison follow the same locale and options.
// The builder tries the requested locale, then ICU's default, and gives null when neither yields a
// collator or an option cannot be applied. A comparison that fails answers 0, the same as for
// equal runs, while sort key creation reports failure through its bool.
std::unique_ptr<icu::Collator> QdUnicodeCreateCollator(QdLocaleRef locale, uint32_t options) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(*QdLocaleGetIcuLocale(locale), status));
  if (U_FAILURE(status) || collator == nullptr) {
    // ICU calls do nothing when handed a status that already holds a failure, so it is cleared
    // before the second attempt.
    status = U_ZERO_ERROR;
    collator.reset(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || collator == nullptr) return nullptr;
  }
  // Strength is one value held in the masked bits, so exactly one case applies; the flags tested
  // further down are independent and may be combined with it.
  switch (options & kQdUnicodeCollateStrengthMask) {
    case kQdUnicodeCollateStrengthPrimary:
      collator->setStrength(icu::Collator::PRIMARY);
      break;
    case kQdUnicodeCollateStrengthSecondary:
      collator->setStrength(icu::Collator::SECONDARY);
      break;
    case kQdUnicodeCollateStrengthTertiary:
      collator->setStrength(icu::Collator::TERTIARY);
      break;
    case kQdUnicodeCollateStrengthQuaternary:
      collator->setStrength(icu::Collator::QUATERNARY);
      break;
    case kQdUnicodeCollateStrengthIdentical:
      collator->setStrength(icu::Collator::IDENTICAL);
      break;
    default:
      break;  // the collator keeps its own strength
  }
  // The attribute calls share one status: a failure in one makes the later ones do nothing, so the
  // single check at the end covers all three.
  if (options & kQdUnicodeCollateNormalisation)
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
  if (options & kQdUnicodeCollateNumeric)
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  if (options & kQdUnicodeCollateAlternateShifted)
    collator->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, status);
  if (U_FAILURE(status)) return nullptr;
  return collator;
}

}  // namespace

extern "C" {

int32_t QdUnicodeCollate(QdLocaleRef locale, uint32_t options, const char16_t *a_chars,
                         uint32_t a_length, const char16_t *b_chars, uint32_t b_length) {
  if (a_length > INT32_MAX || b_length > INT32_MAX) return 0;
  std::unique_ptr<icu::Collator> collator = QdUnicodeCreateCollator(locale, options);
  if (collator == nullptr) return 0;
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult result = collator->compare(a_chars, static_cast<int32_t>(a_length), b_chars,
                                              static_cast<int32_t>(b_length), status);
  if (U_FAILURE(status)) return 0;
  return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

bool QdUnicodeCreateSortKey(QdLocaleRef locale, uint32_t options, const char16_t *chars,
                            uint32_t length, uint8_t **r_key, uint32_t *r_key_length) {
  if (length > INT32_MAX) return false;
  std::unique_ptr<icu::Collator> collator = QdUnicodeCreateCollator(locale, options);
  if (collator == nullptr) return false;
  // With no buffer and zero capacity ICU only measures the key; the size counts the zero byte that
  // ends it.
  int32_t size = collator->getSortKey(chars, static_cast<int32_t>(length), nullptr, 0);
  if (size <= 0) return false;
  void *block = nullptr;
  if (!QdMemoryAllocate(static_cast<size_t>(size), &block)) return false;
  uint8_t *key = static_cast<uint8_t *>(block);
  // The second pass must fill exactly the measured size. Otherwise the block is released here and
  // the outputs stay unwritten; on success the block passes to the caller.
  if (collator->getSortKey(chars, static_cast<int32_t>(length), key, size) != size) {
    QdMemoryDeallocate(block);
    return false;
  }
  *r_key = key;
  *r_key_length = static_cast<uint32_t>(size);
  return true;
}

uint32_t QdUnicodeCollateOptionsFromCompareOptions(uint32_t compare_options) {
  // Values 0 and 1 differ only in the normalisation bit; 3 and anything above it take the default
  // case.
  switch (compare_options) {
    case 0:
      return kQdUnicodeCollateStrengthIdentical;
    case 1:
      return kQdUnicodeCollateStrengthIdentical | kQdUnicodeCollateNormalisation;
    case 2:
      return kQdUnicodeCollateStrengthTertiary;
    default:
      return kQdUnicodeCollateStrengthSecondary | kQdUnicodeCollateNormalisation;
  }
}

}  // extern "C"
