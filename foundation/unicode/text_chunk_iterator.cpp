// The text chunk iterators: the base class's shared search operations, one subclass per way of
// cutting a text (at a delimiter, into words, by break iteration, into characters, code
// points or code units), the factory that picks one for a text unit, and the word rule that
// the script core also uses when it scans words.
#include "foundation/unicode/text_chunk_iterator.h"

#include "foundation/api/error.h"
#include "foundation/api/locale.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/api/string_index.h"
#include "foundation/api/text_codec.h"
#include "foundation/api/unicode.h"
#include "foundation/api/value.h"
#include "foundation/string.h"

namespace {

bool IsEmptyNeedle(QdStringRef needle) {
  return needle == nullptr || QdStringGetLength(needle) == 0;
}

// Which code units are white space, answered without a property lookup for the native bytes
// (through the code page) and the UTF-16 units below U+0100, which is nearly all text.
struct WhitespaceTables {
  bool native[256];
  bool latin1[256];
};

const WhitespaceTables &Whitespace() {
  static const WhitespaceTables tables = [] {
    WhitespaceTables made{};
    for (uint32_t i = 0; i < 256; ++i) {
      made.native[i] = QdUnicodeIsWhitespace(QdUnicodeMapFromNative(char(i)));
      made.latin1[i] = QdUnicodeIsWhitespace(int32_t(i));
    }
    return made;
  }();
  return tables;
}

inline bool IsWhitespaceUnit(char16_t unit) {
  return unit < 0x100 ? Whitespace().latin1[unit] : QdUnicodeIsWhitespace(unit);
}

// The first index in [index, limit) whose code unit is (or, with `white` false, is not) white
// space; limit when there is none.
uint32_t FindWhitespace(QdStringRef string, uint32_t index, uint32_t limit, bool white) {
  const __QdString *direct = QdStringGetDirect(string);
  if (QdStringIsUnicodeRecord(direct)) {
    const char16_t *units = direct->units;
    while (index < limit && IsWhitespaceUnit(units[index]) != white) ++index;
  } else {
    const bool *table = Whitespace().native;
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(direct->native);
    while (index < limit && table[bytes[index]] != white) ++index;
  }
  return index;
}

// The first occurrence of a delimiter in [from, to); a missing or empty delimiter, and a match
// that covers no text, are never found (such a match could not move a walk forward).
bool FindDelimiter(QdStringRef text, QdStringRef delimiter, uint32_t from, uint32_t to,
                   QdStringOptions options, QdRange *r_found) {
  if (IsEmptyNeedle(delimiter) || from >= to) return false;
  // A one-unit delimiter that has no case (below "A", as the string search itself treats it)
  // or is compared exactly is looked for as a character, which walks the text once.
  if (QdStringGetLength(delimiter) == 1) {
    char16_t unit = QdStringGetCharAtIndex(delimiter, 0);
    bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
    if (!surrogate && (unit < u'A' || options == kQdStringOptionCompareExact)) {
      uint32_t index;
      if (!QdStringFirstIndexOfCharInRange(text, unit, QdRangeMake(from, to - from),
                                           kQdStringOptionCompareExact, &index))
        return false;
      *r_found = QdRangeMake(index, 1);
      return true;
    }
  }
  return QdStringFind(text, QdRangeMake(from, to - from), delimiter, options, r_found) &&
         r_found->length != 0;
}

// The end of the word starting at index, looking no further than limit.
uint32_t SkipWordWithin(QdStringRef text, QdStringRef line_delimiter, QdStringOptions options,
                        uint32_t index, uint32_t limit) {
  if (index >= limit) return index;
  if (QdStringGetCharAtIndex(text, index) != u'"') {
    return FindWhitespace(text, index, limit, true);
  }
  uint32_t after = index + 1;
  uint32_t quote;
  bool closed = QdStringFirstIndexOfCharInRange(text, '"', QdRangeMake(after, limit - after),
                                                kQdStringOptionCompareExact, &quote);
  QdRange found;
  if (FindDelimiter(text, line_delimiter, after, closed ? quote : limit, options, &found)) {
    uint32_t end = found.offset + found.length;
    return end < limit ? end : limit;
  }
  return closed ? quote + 1 : limit;
}

// Lines, paragraphs and items: the text between occurrences of a delimiter. A trailing
// delimiter ends the last chunk without opening an empty one.
class QdDelimitedChunkIterator final : public QdTextChunkIterator {
 public:
  QdDelimitedChunkIterator(QdStringRef string, QdTextUnit unit, QdRange range,
                           QdStringRef delimiter)
      : QdTextChunkIterator(string, unit, range) {
    setDelimiter(delimiter);
    matched_ = delimiter != nullptr ? QdStringGetLength(delimiter) : 0;
  }

  bool next() override {
    if (at_last_) return false;
    uint32_t start = chunkEnd() + (first_ ? 0 : matched_);
    first_ = false;
    if (start >= end_) {
      at_last_ = true;
      return false;
    }
    QdRange found;
    if (FindDelimiter(text_, delimiter_, start, end_, options_, &found)) {
      chunk_ = QdRangeMake(start, found.offset - start);
      matched_ = found.length;
      if (found.offset + found.length >= end_) at_last_ = true;
    } else {
      chunk_ = QdRangeMake(start, end_ - start);
      at_last_ = true;
    }
    return true;
  }

  uint32_t findChunk(QdStringRef needle, uint32_t skip, uint32_t limit, bool whole) override {
    if (IsEmptyNeedle(needle)) return QdTextChunkIterator::findChunk(needle, skip, limit, whole);
    if (!skipChunks(skip)) return 0;
    uint32_t examined = chunk_.offset;
    QdRange found;
    if (!findOccurrence(needle, examined, whole, &found)) return 0;
    // Every delimiter lying wholly before the occurrence closes one chunk before its own.
    uint32_t number = 1;
    QdRange delimiter;
    for (uint32_t at = examined;
         FindDelimiter(text_, delimiter_, at, found.offset, options_, &delimiter) &&
         number <= limit;
         at = delimiter.offset + delimiter.length)
      ++number;
    return number <= limit ? number : 0;
  }

  bool isAmong(QdStringRef needle) override {
    if (IsEmptyNeedle(needle)) {
      while (next())
        if (chunk_.length == 0) return true;
      return false;
    }
    if (at_last_) return false;
    uint32_t examined = first_ ? chunk_.offset : chunkEnd() + matched_;
    QdRange found;
    return findOccurrence(needle, examined, true, &found);
  }

 private:
  // The first occurrence of the needle in [from, end); with bounded set, only one that stands
  // between chunk edges (from, the walk's ends, or a delimiter on each side).
  bool findOccurrence(QdStringRef needle, uint32_t from, bool bounded, QdRange *r_found) const {
    for (uint32_t at = from; at < end_;) {
      QdRange found;
      if (!QdStringFind(text_, QdRangeMake(at, end_ - at), needle, options_, &found)) return false;
      if (!bounded || isBounded(found, from)) {
        *r_found = found;
        return true;
      }
      // Resuming one unit on never steps over a bounded occurrence that overlaps this one.
      at = found.offset + 1;
    }
    return false;
  }

  bool isBounded(QdRange found, uint32_t from) const {
    uint32_t after = found.offset + found.length;
    uint32_t shared;
    bool before_ok = found.offset == from || found.offset == start_ ||
                     (!IsEmptyNeedle(delimiter_) &&
                      QdStringSharedSuffix(text_, QdRangeMake(start_, found.offset - start_),
                                           delimiter_, options_, &shared));
    if (!before_ok) return false;
    return after >= end_ || (!IsEmptyNeedle(delimiter_) &&
                             QdStringSharedPrefix(text_, QdRangeMake(after, end_ - after),
                                                  delimiter_, options_, &shared));
  }

  uint32_t matched_;  // length of the delimiter as last matched in the text
  bool first_ = true;
};

// Words: runs of non-white-space code units, or quoted runs (see SkipWordWithin).
class QdWordChunkIterator final : public QdTextChunkIterator {
 public:
  QdWordChunkIterator(QdStringRef string, QdRange range, QdStringRef line_delimiter)
      : QdTextChunkIterator(string, kQdTextUnitWord, range) {
    setDelimiter(line_delimiter);
  }

  bool next() override {
    if (at_last_) return false;
    uint32_t start = chunkEnd();
    start = FindWhitespace(text_, start, end_, false);
    if (start >= end_) {
      at_last_ = true;
      return false;
    }
    uint32_t end = SkipWordWithin(text_, delimiter_, options_, start, end_);
    chunk_ = QdRangeMake(start, end - start);
    if (end >= end_) at_last_ = true;
    return true;
  }
};

// Sentences and true words: the text is segmented once, at creation, by the default locale's
// break iterators; next() hands out the stored ranges.
class QdBreakChunkIterator final : public QdTextChunkIterator {
 public:
  QdBreakChunkIterator(QdStringRef string, QdTextUnit unit, QdRange range)
      : QdTextChunkIterator(string, unit, range) {}
  ~QdBreakChunkIterator() override { QdMemoryDeallocate(ranges_); }

  bool segment() {
    if (at_last_) return true;
    QdStringRef source = nullptr;
    bool whole = start_ == 0 && end_ == QdStringGetLength(text_);
    if (whole)
      source = static_cast<QdStringRef>(QdValueRetain(text_));
    else if (!QdStringCopySubstring(text_, getRange(), &source))
      return false;
    QdBreakIteratorKind kind =
        unit_ == kQdTextUnitSentence ? kQdBreakIteratorKindSentence : kQdBreakIteratorKindWord;
    QdBreakIteratorRef breaker = nullptr;
    bool ok = QdBreakIteratorCreate(kQdDefaultLocale, kind, &breaker) &&
              QdBreakIteratorSetText(breaker, source) &&
              (kind == kQdBreakIteratorKindSentence ? collectSentences(breaker, source)
                                                    : collectWords(breaker, source));
    QdBreakIteratorRelease(breaker);
    QdValueRelease(source);
    return ok;
  }

  bool next() override {
    if (at_last_ || read_ >= count_) {
      at_last_ = true;
      return false;
    }
    chunk_ = ranges_[read_++];
    if (read_ == count_) at_last_ = true;
    return true;
  }

 private:
  bool collectSentences(QdBreakIteratorRef breaker, QdStringRef source) {
    uint32_t length = QdStringGetLength(source);
    uint32_t previous = 0;
    for (int32_t boundary = QdBreakIteratorNext(breaker); boundary >= 0;
         boundary = QdBreakIteratorNext(breaker)) {
      uint32_t at = uint32_t(boundary) < length ? uint32_t(boundary) : length;
      if (at > previous && !append(QdRangeMake(previous, at - previous))) return false;
      previous = at;
    }
    return true;
  }

  bool collectWords(QdBreakIteratorRef breaker, QdStringRef source) {
    QdRange word = QdRangeMake(0, 0);
    while (QdBreakIteratorNextWord(source, breaker, &word))
      if (!append(word)) return false;
    return true;
  }

  // Stores a range found in the segmented text, moved back to the string's offsets.
  bool append(QdRange range) {
    if (count_ == capacity_) {
      uint32_t capacity = capacity_ == 0 ? 16 : capacity_ * 2;
      void *grown = nullptr;
      if (!QdMemoryReallocate(ranges_, size_t(capacity) * sizeof(QdRange), &grown)) return false;
      ranges_ = static_cast<QdRange *>(grown);
      capacity_ = capacity;
    }
    ranges_[count_++] = QdRangeMake(start_ + range.offset, range.length);
    return true;
  }

  QdRange *ranges_ = nullptr;  // owned
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
  uint32_t read_ = 0;
};

// Compares chunk after chunk with the needle; under exact comparison only chunks of the
// needle's length can be equal to it, so the others are passed without a comparison.
bool WalkForEqualChunk(QdTextChunkIterator *iterator, QdStringRef needle) {
  if (IsEmptyNeedle(needle)) return false;
  QdStringRef text = iterator->getText();
  QdStringOptions options = iterator->getCompareOptions();
  uint32_t length = QdStringGetLength(needle);
  while (iterator->next()) {
    QdRange chunk = iterator->getChunk();
    if (options == kQdStringOptionCompareExact && chunk.length != length) continue;
    if (QdStringSubstringIsEqualTo(text, chunk, needle, options)) return true;
  }
  return false;
}

// Characters: grapheme clusters.
class QdGraphemeChunkIterator final : public QdTextChunkIterator {
 public:
  QdGraphemeChunkIterator(QdStringRef string, QdRange range)
      : QdTextChunkIterator(string, kQdTextUnitCharacter, range) {}

  bool next() override {
    uint32_t start;
    if (!startNextChunk(&start)) return false;
    int32_t boundary = QdStringNextGraphemeBoundary(text_, start);
    if (boundary < 0 || uint32_t(boundary) >= end_) {
      chunk_ = QdRangeMake(start, end_ - start);
      at_last_ = true;
    } else {
      chunk_ = QdRangeMake(start, uint32_t(boundary) - start);
    }
    return true;
  }

  bool isAmong(QdStringRef needle) override { return WalkForEqualChunk(this, needle); }
};

// Code points: a valid surrogate pair is one chunk of two units, any other unit one chunk.
class QdCodepointChunkIterator final : public QdTextChunkIterator {
 public:
  QdCodepointChunkIterator(QdStringRef string, QdRange range)
      : QdTextChunkIterator(string, kQdTextUnitCodepoint, range) {}

  bool next() override {
    uint32_t start;
    if (!startNextChunk(&start)) return false;
    uint32_t width = start + 1 < end_ && QdStringIsValidSurrogatePair(text_, start) ? 2 : 1;
    chunk_ = QdRangeMake(start, width);
    if (start + width >= end_) at_last_ = true;
    return true;
  }

  bool isAmong(QdStringRef needle) override { return WalkForEqualChunk(this, needle); }
};

// Code units; also serves characters and code points of strings whose every unit is one.
class QdCodeunitChunkIterator final : public QdTextChunkIterator {
 public:
  QdCodeunitChunkIterator(QdStringRef string, QdRange range)
      : QdTextChunkIterator(string, kQdTextUnitCodeunit, range) {}

  bool next() override {
    uint32_t start;
    if (!startNextChunk(&start)) return false;
    chunk_ = QdRangeMake(start, 1);
    if (start + 1 >= end_) at_last_ = true;
    return true;
  }

  // Without skipping, the current unit is the first one examined.
  uint32_t findChunk(QdStringRef needle, uint32_t skip, uint32_t limit, bool whole) override {
    uint64_t first = skip == kQdChunkSkipNone ? chunk_.offset : uint64_t(nextStart()) + skip;
    if (first >= end_) return 0;
    QdRange found;
    if (!findUnit(needle, uint32_t(first), whole, &found)) return 0;
    uint32_t number = found.offset - uint32_t(first) + 1;
    return number <= limit ? number : 0;
  }

  uint32_t countChunks() override { return end_ - nextStart(); }

  // A needle is among the code units only when it equals one of them, as a whole.
  bool isAmong(QdStringRef needle) override {
    QdRange found;
    return findUnit(needle, nextStart(), true, &found);
  }

 private:
  uint32_t nextStart() const { return at_last_ ? end_ : chunkEnd(); }

  // The first occurrence of the needle from index on; with one_unit, only a match covering
  // exactly one code unit of the text counts.
  bool findUnit(QdStringRef needle, uint32_t index, bool one_unit, QdRange *r_found) const {
    if (IsEmptyNeedle(needle)) return false;
    for (uint32_t at = index; at < end_;) {
      if (!QdStringFind(text_, QdRangeMake(at, end_ - at), needle, options_, r_found)) return false;
      if (!one_unit || r_found->length == 1) return true;
      at = r_found->offset + 1;
    }
    return false;
  }
};

}  // namespace

QdTextChunkIterator::QdTextChunkIterator(QdStringRef string, QdTextUnit unit)
    : QdTextChunkIterator(string, unit, kQdRangeAll) {}

QdTextChunkIterator::QdTextChunkIterator(QdStringRef string, QdTextUnit unit, QdRange range)
    : text_(static_cast<QdStringRef>(QdValueRetain(string))), unit_(unit) {
  // A range reaching past the text is cut to it, so no walk ever reads beyond the string.
  QdRange clamped = QdStringClampRange(range, QdStringGetLength(string));
  start_ = clamped.offset;
  end_ = clamped.offset + clamped.length;
  chunk_ = QdRangeMake(start_, 0);
  at_last_ = clamped.length == 0;
}

QdTextChunkIterator::~QdTextChunkIterator() {
  QdValueRelease(delimiter_);
  QdValueRelease(text_);
}

void *QdTextChunkIterator::operator new(size_t size) noexcept {
  void *block = nullptr;
  if (!QdMemoryAllocate(size, &block)) return nullptr;
  return block;
}

void QdTextChunkIterator::operator delete(void *block) noexcept {
  QdMemoryDeallocate(block);
}

void QdTextChunkIterator::setDelimiter(QdStringRef delimiter) {
  if (delimiter == delimiter_) return;
  QdValueRetain(delimiter);
  QdValueRelease(delimiter_);
  delimiter_ = delimiter;
}

bool QdTextChunkIterator::chunkMatches(QdStringRef needle, bool whole) const {
  if (whole) return QdStringSubstringIsEqualTo(text_, chunk_, needle, options_);
  return QdStringSubstringContains(text_, chunk_, needle, options_);
}

bool QdTextChunkIterator::skipChunks(uint32_t skip) {
  if (skip == kQdChunkSkipNone) return true;
  for (uint64_t step = 0; step <= skip; ++step)
    if (!next()) return false;
  return true;
}

uint32_t QdTextChunkIterator::findChunk(QdStringRef needle, uint32_t skip, uint32_t limit,
                                        bool whole) {
  if (!skipChunks(skip)) return 0;
  for (uint32_t number = 1; number <= limit; ++number) {
    if (chunkMatches(needle, whole)) return number;
    if (number == UINT32_MAX || !next()) break;
  }
  return 0;
}

uint32_t QdTextChunkIterator::countChunks() {
  uint32_t count = 0;
  while (next()) ++count;
  return count;
}

bool QdTextChunkIterator::isAmong(QdStringRef needle) {
  if (IsEmptyNeedle(needle)) return false;
  while (next())
    if (QdStringSubstringIsEqualTo(text_, chunk_, needle, options_)) return true;
  return false;
}

extern "C" {

QdTextUnit QdChunkReduceTextUnit(QdStringRef string, QdTextUnit unit) {
  if (unit == kQdTextUnitCharacter && QdStringIsTrivial(string)) return kQdTextUnitCodeunit;
  if (unit == kQdTextUnitCodepoint && QdStringIsBasic(string)) return kQdTextUnitCodeunit;
  return unit;
}

QdTextUnit QdChunkTextUnitFromIndexKind(uint32_t kind) {
  if (kind == 0) return kQdTextUnitCodeunit;
  if (kind == 1) return kQdTextUnitCodepoint;
  return kQdTextUnitCharacter;
}

void QdChunkSkipWord(QdStringRef string, QdStringRef line_delimiter, QdStringOptions options,
                     bool skip_spaces, uint32_t *x_index) {
  uint32_t length = QdStringGetLength(string);
  uint32_t index = SkipWordWithin(string, line_delimiter, options, *x_index, length);
  if (skip_spaces) index = FindWhitespace(string, index, length, false);
  *x_index = index;
}

QdTextChunkIterator *QdChunkCreateTextIterator(QdStringRef string, const QdRange *range,
                                               QdTextUnit unit, QdStringRef line_delimiter,
                                               QdStringRef item_delimiter,
                                               QdStringOptions options) {
  QdRange walked = range != nullptr ? *range : kQdRangeAll;
  QdTextChunkIterator *iterator = nullptr;
  switch (QdChunkReduceTextUnit(string, unit)) {
    case kQdTextUnitLine:
      iterator = new QdDelimitedChunkIterator(string, unit, walked, line_delimiter);
      break;
    case kQdTextUnitParagraph:
      iterator = new QdDelimitedChunkIterator(string, unit, walked, kQdLineEndString);
      break;
    case kQdTextUnitItem:
      iterator = new QdDelimitedChunkIterator(string, unit, walked, item_delimiter);
      break;
    case kQdTextUnitWord:
      iterator = new QdWordChunkIterator(string, walked, line_delimiter);
      break;
    case kQdTextUnitSentence:
    case kQdTextUnitTrueWord: {
      QdBreakChunkIterator *breaker = new QdBreakChunkIterator(string, unit, walked);
      if (breaker != nullptr && !breaker->segment()) {
        delete breaker;
        return nullptr;
      }
      iterator = breaker;
      break;
    }
    case kQdTextUnitCharacter:
      iterator = new QdGraphemeChunkIterator(string, walked);
      break;
    case kQdTextUnitCodepoint:
      iterator = new QdCodepointChunkIterator(string, walked);
      break;
    case kQdTextUnitCodeunit:
      iterator = new QdCodeunitChunkIterator(string, walked);
      break;
    default:
      return nullptr;
  }
  if (iterator != nullptr) iterator->setCompareOptions(options);
  return iterator;
}

}  // extern "C"
