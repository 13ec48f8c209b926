// Break iterators over string values: character, word, line, sentence and title boundaries.
// Each iterator walks its own clone of the locale's ICU prototype, so iterators of one kind
// can be used side by side over different texts.
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/api/unicode.h"
#include "foundation/unicode/locale.h"

struct __QdBreakIterator {
  icu::BreakIterator *iterator;  // owned
  icu::UnicodeString *text;      // owned; the ICU iterator refers to it; null before any text
};

extern "C" {

bool QdBreakIteratorCreate(QdLocaleRef locale, QdBreakIteratorKind kind,
                           QdBreakIteratorRef *r_iterator) {
  icu::BreakIterator *prototype = QdLocaleGetBreakIteratorPrototype(locale, kind);
  if (prototype == nullptr) return false;
  std::unique_ptr<icu::BreakIterator> own(prototype->clone());
  if (own == nullptr) return QdErrorThrowOutOfMemory();
  void *block = nullptr;
  if (!QdMemoryNew(sizeof(__QdBreakIterator), &block)) return false;
  QdBreakIteratorRef iterator = static_cast<QdBreakIteratorRef>(block);
  iterator->iterator = own.release();
  iterator->text = nullptr;
  *r_iterator = iterator;
  return true;
}

void QdBreakIteratorRelease(QdBreakIteratorRef iterator) {
  if (iterator == nullptr) return;
  delete iterator->iterator;
  delete iterator->text;
  QdMemoryDelete(iterator);
}

bool QdBreakIteratorSetText(QdBreakIteratorRef iterator, QdStringRef string) {
  uint32_t length = QdStringGetLength(string);
  if (length > INT32_MAX) return QdErrorThrowOutOfMemory();
  std::unique_ptr<icu::UnicodeString> text(new icu::UnicodeString());
  if (text == nullptr) return QdErrorThrowOutOfMemory();
  char16_t *units = text->getBuffer(static_cast<int32_t>(length));
  if (units == nullptr) return QdErrorThrowOutOfMemory();
  uint32_t copied = QdStringGetChars(string, kQdRangeAll, units);
  text->releaseBuffer(static_cast<int32_t>(copied));
  iterator->iterator->setText(*text);
  delete iterator->text;
  iterator->text = text.release();
  return true;
}

int32_t QdBreakIteratorNext(QdBreakIteratorRef iterator) {
  return iterator->iterator->next();
}

int32_t QdBreakIteratorAdvance(QdBreakIteratorRef iterator, int32_t count) {
  return iterator->iterator->next(count);
}

bool QdBreakIteratorIsBoundary(QdBreakIteratorRef iterator, int32_t offset) {
  return iterator->iterator->isBoundary(offset);
}

int32_t QdBreakIteratorPreceding(QdBreakIteratorRef iterator, int32_t offset) {
  return iterator->iterator->preceding(offset);
}

int32_t QdBreakIteratorFollowing(QdBreakIteratorRef iterator, int32_t offset) {
  return iterator->iterator->following(offset);
}

bool QdBreakIteratorNextWord(QdStringRef string, QdBreakIteratorRef iterator, QdRange *x_range) {
  uint32_t length = QdStringGetLength(string);
  uint32_t start = x_range->offset + x_range->length;
  for (;;) {
    int32_t boundary = iterator->iterator->next();
    if (boundary == icu::BreakIterator::DONE) return false;
    uint32_t end = static_cast<uint32_t>(boundary);
    // The boundaries come from the iterator's text; never read past this string.
    uint32_t limit = end < length ? end : length;
    for (uint32_t index = start; index < limit;) {
      uint32_t codepoint = QdStringGetCodepointAtIndex(string, index);
      int32_t c = static_cast<int32_t>(codepoint);
      if (QdUnicodeIsAlphabetic(c) || QdUnicodeIsDigit(c)) {
        *x_range = QdRangeMake(start, end - start);
        return true;
      }
      index += codepoint > 0xFFFF ? 2 : 1;
    }
    start = end;
  }
}

}  // extern "C"
