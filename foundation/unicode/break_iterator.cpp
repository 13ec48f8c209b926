// Break iterators over string values: character, word, line, sentence and title boundaries.
// Each iterator walks its own clone of the locale's ICU prototype, so iterators of one kind
// can be used side by side over different texts. A range of a string may also be walked in
// place, through a text provider that reads its native or UTF-16 units without copying them.
#include <unicode/brkiter.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <memory>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/api/text_codec.h"
#include "foundation/api/unicode.h"
#include "foundation/string.h"
#include "foundation/unicode/locale.h"

struct __QdBreakIterator {
  icu::BreakIterator *iterator;  // owned
  icu::UnicodeString *text;      // owned; the ICU iterator refers to it; null before any text
  uint32_t base;                 // where the iterator's text starts in the string it walks
};

namespace {

// Native text read in place: the provider converts a few units at a time into the UText's
// own chunk, so a walk costs what it reads, not the length of the text. `context` holds the
// bytes and `a` their count; native and UTF-16 indices are the same.
constexpr int32_t kNativeChunkUnits = 128;

int64_t NativeTextLength(UText *ut) { return ut->a; }

void NativeTextFill(UText *ut, int64_t start, int64_t limit) {
  const char *bytes = static_cast<const char *>(ut->context);
  auto *units = static_cast<char16_t *>(ut->pExtra);
  QdUnicodeMapRunFromNative(bytes + start, uint32_t(limit - start), units);
  ut->chunkContents = reinterpret_cast<const UChar *>(units);
  ut->chunkNativeStart = start;
  ut->chunkNativeLimit = limit;
  ut->chunkLength = int32_t(limit - start);
  ut->nativeIndexingLimit = ut->chunkLength;
}

UBool NativeTextAccess(UText *ut, int64_t index, UBool forward) {
  int64_t length = ut->a;
  if (index < 0) index = 0;
  if (index > length) index = length;
  bool inside = forward ? (index >= ut->chunkNativeStart && index < ut->chunkNativeLimit)
                        : (index > ut->chunkNativeStart && index <= ut->chunkNativeLimit);
  if (!inside) {
    // A forward walk reads the chunk that starts at the index, a backward one the chunk that
    // ends there; at either end of the text the chunk touching that end is kept or read.
    int64_t start;
    if (forward)
      start = index < length ? index : (length > kNativeChunkUnits ? length - kNativeChunkUnits : 0);
    else
      start = index > kNativeChunkUnits ? index - kNativeChunkUnits : 0;
    int64_t limit = length - start > kNativeChunkUnits ? start + kNativeChunkUnits : length;
    if (!(start == ut->chunkNativeStart && limit == ut->chunkNativeLimit &&
          ut->chunkContents == ut->pExtra))
      NativeTextFill(ut, start, limit);
  }
  ut->chunkOffset = int32_t(index - ut->chunkNativeStart);
  return forward ? index < length : index > 0;
}

UText *NativeTextClone(UText *dest, const UText *src, UBool deep, UErrorCode *status) {
  if (U_FAILURE(*status)) return dest;
  if (deep) {
    *status = U_UNSUPPORTED_ERROR;
    return dest;
  }
  dest = utext_setup(dest, kNativeChunkUnits * int32_t(sizeof(UChar)), status);
  if (U_FAILURE(*status)) return dest;
  dest->providerProperties = src->providerProperties;
  dest->pFuncs = src->pFuncs;
  dest->context = src->context;
  dest->a = src->a;
  NativeTextFill(dest, 0, 0);
  NativeTextAccess(dest, UTEXT_GETNATIVEINDEX(src), true);
  return dest;
}

int32_t NativeTextExtract(UText *ut, int64_t start, int64_t limit, UChar *dest,
                          int32_t capacity, UErrorCode *status) {
  if (U_FAILURE(*status)) return 0;
  if (capacity < 0 || (dest == nullptr && capacity > 0) || start > limit) {
    *status = U_ILLEGAL_ARGUMENT_ERROR;
    return 0;
  }
  int64_t length = ut->a;
  start = start < 0 ? 0 : (start > length ? length : start);
  limit = limit < start ? start : (limit > length ? length : limit);
  int32_t count = int32_t(limit - start);
  int32_t copied = count < capacity ? count : capacity;
  QdUnicodeMapRunFromNative(static_cast<const char *>(ut->context) + start, uint32_t(copied),
                            reinterpret_cast<char16_t *>(dest));
  if (count < capacity)
    dest[count] = 0;
  else
    *status = count == capacity ? U_STRING_NOT_TERMINATED_WARNING : U_BUFFER_OVERFLOW_ERROR;
  NativeTextAccess(ut, limit, true);
  return count;
}

int64_t NativeTextOffsetToNative(const UText *ut) {
  return ut->chunkNativeStart + ut->chunkOffset;
}

int32_t NativeTextIndexToOffset(const UText *ut, int64_t index) {
  return int32_t(index - ut->chunkNativeStart);
}

void NativeTextClose(UText *) {}

const UTextFuncs *NativeTextFuncs() {
  static const UTextFuncs funcs = [] {
    UTextFuncs table = {};
    table.tableSize = sizeof(UTextFuncs);
    table.clone = NativeTextClone;
    table.nativeLength = NativeTextLength;
    table.access = NativeTextAccess;
    table.extract = NativeTextExtract;
    table.mapOffsetToNative = NativeTextOffsetToNative;
    table.mapNativeIndexToUTF16 = NativeTextIndexToOffset;
    table.close = NativeTextClose;
    return table;
  }();
  return &funcs;
}

}  // namespace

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
  iterator->base = 0;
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
  // Made by a constructor of ICU's own (not the inline empty one, which would bind the
  // program to ICU's tables at start), with room for the text.
  std::unique_ptr<icu::UnicodeString> text(new icu::UnicodeString(int32_t(length), 0, 0));
  if (text == nullptr) return QdErrorThrowOutOfMemory();
  char16_t *units = text->getBuffer(static_cast<int32_t>(length));
  if (units == nullptr) return QdErrorThrowOutOfMemory();
  uint32_t copied = QdStringGetChars(string, kQdRangeAll, units);
  text->releaseBuffer(static_cast<int32_t>(copied));
  iterator->iterator->setText(*text);
  delete iterator->text;
  iterator->text = text.release();
  iterator->base = 0;
  return true;
}

bool QdBreakIteratorSetTextRange(QdBreakIteratorRef iterator, QdStringRef string,
                                 QdRange range) {
  __QdString *direct = QdStringGetDirect(string);
  range = QdStringClampRange(range, direct->length);
  UErrorCode status = U_ZERO_ERROR;
  UText *text;
  if (QdStringIsUnicodeRecord(direct)) {
    text = utext_openUChars(nullptr, reinterpret_cast<const UChar *>(direct->units + range.offset),
                            int64_t(range.length), &status);
  } else {
    text = utext_setup(nullptr, kNativeChunkUnits * int32_t(sizeof(UChar)), &status);
    if (U_SUCCESS(status)) {
      text->pFuncs = NativeTextFuncs();
      text->context = direct->native + range.offset;
      text->a = range.length;
      NativeTextFill(text, 0, 0);
    }
  }
  // The ICU iterator keeps its own shallow clone of the provider, so this one closes here.
  if (U_SUCCESS(status)) iterator->iterator->setText(text, status);
  utext_close(text);
  if (U_FAILURE(status)) return QdErrorThrowOutOfMemory();
  delete iterator->text;
  iterator->text = nullptr;
  iterator->base = range.offset;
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
  uint32_t base = iterator->base;
  uint32_t start = x_range->offset + x_range->length;
  for (;;) {
    int32_t boundary = iterator->iterator->next();
    if (boundary == icu::BreakIterator::DONE) return false;
    uint32_t end = static_cast<uint32_t>(boundary);
    // The boundaries come from the iterator's text; never read past this string.
    uint32_t limit = base < length && end < length - base ? base + end : length;
    for (uint32_t index = base + start; index < limit;) {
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
