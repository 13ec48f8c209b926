// Locale records: creation from a name or a Windows locale identifier, reference counting, the
// default "en_US" locale made at start-up, and the ICU locale and break iterator prototypes
// made on first use.
#include "foundation/unicode/locale.h"

#include <unicode/uloc.h>

#include <string.h>

#include <string>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"

// Holds one reference from QdLocaleInitialize to QdLocaleFinalize and is null outside that span.
// The lookups below use it when they are given a null locale.
QdLocaleRef kQdDefaultLocale = nullptr;

namespace {

// The caller receives the record's single reference. The name is copied, so the argument need not
// outlive the call. The ICU locale and the prototypes are not set here, yet first use tests them
// for null, so the block has to come zeroed from QdMemoryNew.
bool QdLocaleCreateWithIcuName(const char *name, QdLocaleRef *r_locale) {
  void *block = nullptr;
  void *text = nullptr;
  const size_t length = strlen(name);
  if (!QdMemoryNew(sizeof(__QdLocale), &block)) return false;
  if (!QdMemoryNew(length + 1, &text)) {
    QdMemoryDelete(block);
    return false;
  }
  // The extra byte carries the terminator: "en_US" copies 6 bytes.
  memcpy(text, name, length + 1);
  QdLocaleRef locale = static_cast<QdLocaleRef>(block);
  locale->references = 1;
  locale->name = static_cast<char *>(text);
  *r_locale = locale;
  return true;
}

// The locale's ICU locale, made from its name the first time; null when memory runs out. An
// unknown name still gives a locale: ICU falls back when it is used.
const icu::Locale *IcuLocaleOf(QdLocaleRef locale) {
  if (locale->icu_locale == nullptr) locale->icu_locale = new icu::Locale(locale->name);
  return locale->icu_locale;
}

}  // namespace

icu::BreakIterator *QdLocaleGetBreakIteratorPrototype(QdLocaleRef locale,
                                                      QdBreakIteratorKind kind) {
  if (locale == nullptr) locale = kQdDefaultLocale;
  // The kind indexes an array of five slots, so anything outside 0 to 4 must be turned away before
  // the slot is touched.
  if (locale == nullptr || kind < 0 || kind >= kQdBreakIteratorKindCount) return nullptr;
  // Bound as a reference to the slot, so that the assignment at the end fills the record's cache.
  icu::BreakIterator *&prototype = locale->prototypes[kind];
  if (prototype != nullptr) return prototype;

  const icu::Locale *icu_locale = IcuLocaleOf(locale);
  if (icu_locale == nullptr) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale &where = *icu_locale;
  icu::BreakIterator *made = nullptr;
  switch (kind) {
    case kQdBreakIteratorKindCharacter:
      made = icu::BreakIterator::createCharacterInstance(where, status);
      break;
    case kQdBreakIteratorKindWord:
      made = icu::BreakIterator::createWordInstance(where, status);
      break;
    case kQdBreakIteratorKindLine:
      made = icu::BreakIterator::createLineInstance(where, status);
      break;
    case kQdBreakIteratorKindSentence:
      made = icu::BreakIterator::createSentenceInstance(where, status);
      break;
    case kQdBreakIteratorKindTitle:
      made = icu::BreakIterator::createTitleInstance(where, status);
      break;
  }
  // The slot stays null on failure, so a later call tries again.
  if (U_FAILURE(status)) {
    delete made;
    return nullptr;
  }
  // From here the record owns the iterator and deletes it on its last release; callers must not
  // delete it.
  prototype = made;
  return prototype;
}

extern "C" {

bool QdLocaleInitialize(void) {
  return QdLocaleCreateWithIcuName("en_US", &kQdDefaultLocale);
}

void QdLocaleFinalize(void) {
  QdLocaleRelease(kQdDefaultLocale);
  // Cleared so that later lookups see no default rather than a released record. Other holders of a
  // reference keep the record itself alive.
  kQdDefaultLocale = nullptr;
}

bool QdLocaleCreateWithName(QdStringRef name, QdLocaleRef *r_locale) {
  uint32_t length = QdStringGetLength(name);
  std::string text(length, '\0');
  QdStringGetNativeChars(name, kQdRangeAll, text.data());
  // The name is read as a C string, so it ends at the first null character.
  return QdLocaleCreateWithIcuName(text.c_str(), r_locale);
}

bool QdLocaleCreateWithLcid(uint32_t lcid, QdLocaleRef *r_locale) {
  UErrorCode status = U_ZERO_ERROR;
  // A first call without a buffer only measures the name, so the overflow error is the expected
  // outcome and is let through.
  int32_t length = uloc_getLocaleForLCID(lcid, nullptr, 0, &status);
  if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) return false;
  if (length <= 0) return false;
  std::string name(static_cast<size_t>(length) + 1, '\0');
  // ICU functions return at once when the status already holds an error, so the overflow from
  // measuring must be cleared.
  status = U_ZERO_ERROR;
  uloc_getLocaleForLCID(lcid, name.data(), length + 1, &status);
  if (U_FAILURE(status)) return false;
  return QdLocaleCreateWithIcuName(name.c_str(), r_locale);
}

QdLocaleRef QdLocaleRetain(QdLocaleRef locale) {
  locale->references += 1;
  return locale;
}

void QdLocaleRelease(QdLocaleRef locale) {
  if (locale == nullptr || --locale->references != 0) return;
  // Slots never used are null, which delete accepts. The name and these members are reached
  // through the record, so the record is freed last.
  for (icu::BreakIterator *prototype : locale->prototypes) delete prototype;
  delete locale->icu_locale;
  QdMemoryDelete(locale->name);
  QdMemoryDelete(locale);
}

const icu::Locale *QdLocaleGetIcuLocale(QdLocaleRef locale) {
  if (locale == nullptr) locale = kQdDefaultLocale;
  const icu::Locale *icu_locale = locale != nullptr ? IcuLocaleOf(locale) : nullptr;
  // Falling back to ICU's own default keeps the result non-null even before a default locale
  // exists.
  return icu_locale != nullptr ? icu_locale : &icu::Locale::getDefault();
}

}  // extern "C"
