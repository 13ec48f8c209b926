// String index mapping: ranges in code points, characters, true words and sentences turned
// into ranges of code units and back, with the surrogate and grapheme primitives text walks
// use. Trivial and basic text (all native text among it) maps as code units without walking;
// only UTF-16 text whose character check found surrogate pairs or combining sequences walks.
#include "foundation/api/string_index.h"

#include "foundation/api/bidi.h"
#include "foundation/api/unicode.h"
#include "foundation/string.h"

namespace {

// Converts ranges between code units and larger text units by walking forward from the start of
// the text, or of the part being searched. Mapping skips range.offset elements, notes the unit
// index, then takes range.length more; unmapping counts the elements before the range apart from
// those within it. Code point and grapheme walks run on UnitText, while words and sentences step a
// break iterator held by BreakWalk. Mappers that run past the end give an empty or shortened range
// and still return true. The fast-path tests must come before GetUnitText, because UnitText reads
// only UTF-16 units.
inline bool IsHighSurrogate(uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool IsLowSurrogate(uint32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A borrowed view of a UTF-16 text that reads it code point by code point.
struct UnitText {
  const char16_t *units;
  uint32_t length;

  // Checks that a second unit exists before reading it, so a high surrogate at the very end is no
  // pair. Callers must still pass an index that is inside the text when they go on to read the
  // code point there.
  bool pairAt(uint32_t index) const {
    return index + 1 < length && IsHighSurrogate(units[index]) && IsLowSurrogate(units[index + 1]);
  }
  // The number of units of the code point that starts at index.
  uint32_t widthAt(uint32_t index) const { return pairAt(index) ? 2 : 1; }
  int32_t codepointAt(uint32_t index) const {
    if (pairAt(index))
      return int32_t(QdStringSurrogatesToCodepoint(units[index], units[index + 1]));
    // An unpaired surrogate comes back as its own value with width 1, so malformed text still
    // moves every walk forward.
    return units[index];
  }
  // The start of the code point that ends at index (index > 0).
  uint32_t startBefore(uint32_t index) const {
    // The test for 2 keeps index - 2 from wrapping below zero when only one unit precedes.
    if (index >= 2 && pairAt(index - 2)) return index - 2;
    return index - 1;
  }
};

// The text of a UTF-16 string; native strings never reach the walks.
UnitText GetUnitText(QdStringRef string) {
  // The view borrows the units and holds no reference, so the string must outlive it and stay
  // unchanged during a walk.
  __QdString *direct = QdStringGetDirect(string);
  return UnitText{direct->units, direct->length};
}

bool IsUnicode(QdStringRef string) {
  return QdStringIsUnicodeRecord(QdStringGetDirect(string));
}

// The sum is taken in 64 bits: offset 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits and seem
// to fit. Once this has passed, offset + length can be computed in 32 bits.
bool RangeFits(QdRange range, uint32_t length) {
  return uint64_t(range.offset) + range.length <= length;
}

// The index after the cluster that starts at index, or the text's length when it ends the text.
uint32_t ClusterEnd(const UnitText &text, uint32_t index) {
  int32_t left = text.codepointAt(index);
  index += text.widthAt(index);
  while (index < text.length) {
    int32_t right = text.codepointAt(index);
    if (QdUnicodeIsGraphemeClusterBoundary(left, right)) break;
    left = right;
    index += text.widthAt(index);
  }
  return index;
}

// A break iterator of the locale over the string, released when the holder goes.
struct BreakWalk {
  // Starts as null so that the destructor has a defined value to release when creation fails. Each
  // holder is opened once; a second open would overwrite the iterator without releasing the first.
  QdBreakIteratorRef iterator = nullptr;
  ~BreakWalk() { QdBreakIteratorRelease(iterator); }
  bool open(QdLocaleRef locale, QdBreakIteratorKind kind, QdStringRef string) {
    return QdBreakIteratorCreate(locale, kind, &iterator) &&
           QdBreakIteratorSetText(iterator, string);
  }
  bool openWithin(QdLocaleRef locale, QdBreakIteratorKind kind, QdStringRef string,
                  QdRange within) {
    return QdBreakIteratorCreate(locale, kind, &iterator) &&
           QdBreakIteratorSetTextRange(iterator, string, within);
  }
};

}  // namespace

extern "C" {

// Code unit ranges pass through unclamped, even past the end of the string. Any kind other than
// code unit and code point is treated as grapheme.
bool QdStringMapIndices(QdStringRef string, QdStringIndexKind kind, QdRange range,
                        QdRange *r_range) {
  if (kind == kQdStringIndexKindCodeunit) {
    *r_range = range;
    return true;
  }
  // Text that needs no walk takes the mappers' own fast paths, which clamp the range.
  if (kind == kQdStringIndexKindCodepoint)
    return QdStringMapCodepointIndices(string, range, r_range);
  return QdStringMapGraphemeIndices(string, range, r_range);
}

bool QdStringUnmapIndices(QdStringRef string, QdStringIndexKind kind, QdRange range,
                          QdRange *r_range) {
  if (kind == kQdStringIndexKindCodeunit) {
    *r_range = range;
    return true;
  }
  // Text that needs no walk takes the mappers' own fast paths, which clamp the range.
  if (kind == kQdStringIndexKindCodepoint)
    return QdStringUnmapCodepointIndices(string, range, r_range);
  return QdStringUnmapGraphemeIndices(string, range, r_range);
}

// For the units A, D83D, DE00, B, the code point range {1, 2} skips A to reach index 1, then takes
// the pair and B to reach index 4, giving {1, 3}.
bool QdStringMapCodepointIndices(QdStringRef string, QdRange range, QdRange *r_range) {
  uint32_t length = QdStringGetLength(string);
  if (QdStringIsBasic(string)) {
    *r_range = QdStringClampRange(range, length);
    return true;
  }
  UnitText text = GetUnitText(string);
  uint32_t index = 0;
  for (uint32_t skipped = 0; skipped < range.offset; ++skipped) {
    // Stops a huge offset from looping on after the text is used up, and keeps widthAt inside the
    // text.
    if (index >= length) {
      *r_range = QdRangeMake(length, 0);
      return true;
    }
    index += text.widthAt(index);
  }
  uint32_t start = index;
  for (uint32_t taken = 0; taken < range.length && index < length; ++taken)
    index += text.widthAt(index);
  *r_range = QdRangeMake(start, index - start);
  return true;
}

// A code point belongs to the side on which it starts. With the units A, D83D, DE00, B, the range
// {1, 2} gives {1, 1}; {2, 2} starts inside the pair, which then counts as before the range,
// giving {2, 1}. On walked text a range that does not fit returns false, whereas the fast path
// clamps it.
bool QdStringUnmapCodepointIndices(QdStringRef string, QdRange range, QdRange *r_range) {
  uint32_t length = QdStringGetLength(string);
  if (QdStringCanBeNative(string) || QdStringIsBasic(string)) {
    *r_range = QdStringClampRange(range, length);
    return true;
  }
  if (!RangeFits(range, length)) return false;
  UnitText text = GetUnitText(string);
  uint32_t end = range.offset + range.length;
  uint32_t start_count = 0, count = 0;
  for (uint32_t index = 0; index < end; index += text.widthAt(index)) {
    if (index < range.offset)
      ++start_count;
    else
      ++count;
  }
  *r_range = QdRangeMake(start_count, count);
  return true;
}

// Each step asks for the next boundary strictly inside the text, and a negative answer means the
// current cluster is the last. Skipping past that cluster gives {length, 0}; taking it extends the
// range to the length.
bool QdStringMapGraphemeIndices(QdStringRef string, QdRange range, QdRange *r_range) {
  uint32_t length = QdStringGetLength(string);
  if (QdStringIsTrivial(string)) {
    *r_range = QdStringClampRange(range, length);
    return true;
  }
  uint32_t start = 0;
  for (uint32_t skipped = 0; skipped < range.offset; ++skipped) {
    int32_t next = QdStringNextGraphemeBoundary(string, start);
    if (next < 0) {
      *r_range = QdRangeMake(length, 0);
      return true;
    }
    start = uint32_t(next);
  }
  uint32_t end = start;
  for (uint32_t taken = 0; taken < range.length; ++taken) {
    int32_t next = QdStringNextGraphemeBoundary(string, end);
    if (next < 0) {
      end = length;
      break;
    }
    end = uint32_t(next);
  }
  *r_range = QdRangeMake(start, end - start);
  return true;
}

// Unlike the code point version, this clamps an oversized range instead of failing. A cluster cut
// by the range's start counts as before it, and one cut by its end counts as inside.
bool QdStringUnmapGraphemeIndices(QdStringRef string, QdRange range, QdRange *r_range) {
  QdRange clamped = QdStringClampRange(range, QdStringGetLength(string));
  if (QdStringCanBeNative(string) || QdStringIsTrivial(string)) {
    *r_range = clamped;
    return true;
  }
  UnitText text = GetUnitText(string);
  uint32_t end = clamped.offset + clamped.length;
  uint32_t start_count = 0, count = 0;
  for (uint32_t index = 0; index < end; index = ClusterEnd(text, index)) {
    if (index < clamped.offset)
      ++start_count;
    else
      ++count;
  }
  *r_range = QdRangeMake(start_count, count);
  return true;
}

bool QdStringMapTrueWordIndices(QdStringRef string, QdLocaleRef locale, QdRange range,
                                QdRange *r_range) {
  return QdStringMapTrueWordIndicesWithin(string, locale, kQdRangeAll, range, r_range);
}

// Returns false only when the iterator cannot be opened; too few words give an empty range at the
// end of within. For "one two three" and the range {1, 2}, two steps reach "two" at 4 and one more
// reaches "three" at 8, so the result is {4, 9}.
bool QdStringMapTrueWordIndicesWithin(QdStringRef string, QdLocaleRef locale, QdRange within,
                                      QdRange range, QdRange *r_range) {
  within = QdStringClampRange(within, QdStringGetLength(string));
  uint32_t end = within.offset + within.length;
  BreakWalk walk;
  if (!walk.openWithin(locale, kQdBreakIteratorKindWord, string, within)) return false;
  // The step counter below is 64 bits wide because its test is <=: with an offset of UINT32_MAX a
  // 32-bit counter could never exceed it.
  QdRange word = QdRangeMake(0, 0);
  // The word at the range's offset is reached after offset + 1 steps.
  for (uint64_t step = 0; step <= range.offset; ++step) {
    if (!QdBreakIteratorNextWord(string, walk.iterator, &word)) {
      *r_range = QdRangeMake(end, 0);
      return true;
    }
  }
  // Word offsets are treated as relative to within, so within.offset is added once, when the
  // result is made. The length needs no such shift, being a difference of two relative positions.
  uint32_t start = word.offset;
  // A length of 0 wraps to the largest count, reaching the last word.
  uint32_t more = range.length - 1;
  for (uint32_t step = 0; step < more; ++step) {
    // Running out of words leaves the last one found in word, so the range ends there and not at
    // trailing spaces or punctuation.
    if (!QdBreakIteratorNextWord(string, walk.iterator, &word)) break;
  }
  *r_range = QdRangeMake(within.offset + start, word.offset + word.length - start);
  return true;
}

// Words are sorted by where they end, not where they start. In "ab cd" the range {1, 4} gives {0,
// 2}: "ab" ends at 2, after the range's start, so it counts as inside. A word that ends beyond the
// range is not counted and stops the walk.
bool QdStringUnmapTrueWordIndices(QdStringRef string, QdLocaleRef locale, QdRange range,
                                  QdRange *r_range) {
  if (!RangeFits(range, QdStringGetLength(string))) return false;
  BreakWalk walk;
  if (!walk.open(locale, kQdBreakIteratorKindWord, string)) return false;
  uint32_t end = range.offset + range.length;
  uint32_t start_count = 0, count = 0;
  QdRange word = QdRangeMake(0, 0);
  while (QdBreakIteratorNextWord(string, walk.iterator, &word)) {
    uint32_t word_end = word.offset + word.length;
    if (word_end <= range.offset)
      ++start_count;
    else if (word_end <= end)
      ++count;
    else
      break;
  }
  *r_range = QdRangeMake(start_count, count);
  return true;
}

bool QdStringMapSentenceIndices(QdStringRef string, QdLocaleRef locale, QdRange range,
                                QdRange *r_range) {
  return QdStringMapSentenceIndicesWithin(string, locale, kQdRangeAll, range, r_range);
}

// Takes the text between sentence boundaries, so a sentence's trailing spaces stay with it. A
// length of 0 gives an empty range at the start of the chosen sentence.
bool QdStringMapSentenceIndicesWithin(QdStringRef string, QdLocaleRef locale, QdRange within,
                                      QdRange range, QdRange *r_range) {
  within = QdStringClampRange(within, QdStringGetLength(string));
  uint32_t length = within.length;
  BreakWalk walk;
  if (!walk.openWithin(locale, kQdBreakIteratorKindSentence, string, within)) return false;
  // A new walk stands at the boundary at 0.
  int32_t start = 0;
  for (uint32_t step = 0; step < range.offset; ++step) {
    start = QdBreakIteratorNext(walk.iterator);
    if (start < 0) {
      *r_range = QdRangeMake(within.offset + length, 0);
      return true;
    }
  }
  int32_t end = start;
  for (uint32_t step = 0; step < range.length; ++step) {
    int32_t next = QdBreakIteratorNext(walk.iterator);
    if (next < 0) {
      // No boundary is left, so the range runs to the end of within; a length larger than the
      // number of sentences is therefore harmless.
      end = int32_t(length);
      break;
    }
    end = next;
  }
  *r_range = QdRangeMake(within.offset + uint32_t(start), uint32_t(end - start));
  return true;
}

// Counts sentence starts, so a sentence that began before the range belongs to start_count even if
// the range cuts into it. With boundaries at 0, 10 and 20, the range {5, 10} gives {1, 1}. An
// empty range at 0 counts nothing.
bool QdStringUnmapSentenceIndices(QdStringRef string, QdLocaleRef locale, QdRange range,
                                  QdRange *r_range) {
  if (!RangeFits(range, QdStringGetLength(string))) return false;
  BreakWalk walk;
  if (!walk.open(locale, kQdBreakIteratorKindSentence, string)) return false;
  uint32_t end = range.offset + range.length;
  uint32_t start_count = 0, count = 0;
  // The boundary at 0 comes first, then each one the walk reaches.
  for (int32_t boundary = 0; boundary >= 0 && uint32_t(boundary) < end;
       boundary = QdBreakIteratorNext(walk.iterator)) {
    if (uint32_t(boundary) < range.offset)
      ++start_count;
    else
      ++count;
  }
  *r_range = QdRangeMake(start_count, count);
  return true;
}

bool QdStringCodepointIsWordPart(uint32_t codepoint) {
  int32_t c = int32_t(codepoint);
  return QdUnicodeIsAlphabetic(c) || QdUnicodeIsDigit(c);
}

// Returns -1 when the cluster at index is the last one, so the text's length is never reported as
// a boundary. An index inside a cluster is walked from there, not from the cluster's start.
int32_t QdStringNextGraphemeBoundary(QdStringRef string, uint32_t index) {
  uint32_t length = QdStringGetLength(string);
  if (QdStringIsTrivial(string)) return index + 1 < length ? int32_t(index + 1) : -1;
  if (index >= length) return -1;
  uint32_t end = ClusterEnd(GetUnitText(string), index);
  return end < length ? int32_t(end) : -1;
}

// Walks back one code point at a time until a boundary lies just before later. With e, U+0301, x,
// index 3 gives 2, while index 2 steps over the combining mark and gives 0. Only index 0 gives -1.
int32_t QdStringPreviousGraphemeBoundary(QdStringRef string, uint32_t index) {
  if (index == 0) return -1;
  if (QdStringIsTrivial(string)) return int32_t(index - 1);
  UnitText text = GetUnitText(string);
  // An index past the end is pulled back so that startBefore reads inside the text.
  if (index > text.length) index = text.length;
  uint32_t later = text.startBefore(index);
  while (later > 0) {
    uint32_t earlier = text.startBefore(later);
    if (QdUnicodeIsGraphemeClusterBoundary(text.codepointAt(earlier), text.codepointAt(later)))
      return int32_t(later);
    later = earlier;
  }
  return 0;
}

bool QdStringIsGraphemeClusterBoundary(QdStringRef string, uint32_t index) {
  if (QdStringIsTrivial(string) || index == 0) return true;
  UnitText text = GetUnitText(string);
  if (index >= text.length) return true;
  // An index between the two halves of a pair is never a boundary; this has to be settled first,
  // as the code point reads below expect index to start a code point.
  if (text.pairAt(index - 1)) return false;
  return QdUnicodeIsGraphemeClusterBoundary(text.codepointAt(text.startBefore(index)),
                                            text.codepointAt(index));
}

// Adding 0x40 before the shift restores the 0x10000 that surrogates leave out. For D83D and DE00:
// 0x3D + 0x40 = 0x7D, shifted to 0x1F400, then joined with 0x200 to give 0x1F600. The inputs are
// masked, not checked, so callers test for a pair first.
uint32_t QdStringSurrogatesToCodepoint(char16_t high, char16_t low) {
  return ((uint32_t(high & 0x3FF) + 0x40) << 10) | (low & 0x3FF);
}

// r_units needs room for two units; the return value says how many were written.
uint32_t QdStringCodepointToSurrogates(uint32_t codepoint, char16_t *r_units) {
  if (codepoint < 0x10000) {
    r_units[0] = char16_t(codepoint);
    return 1;
  }
  // The subtraction wraps and the cast keeps the low 16 bits: 0x1F600 >> 10 is 0x7D, and 0x7D -
  // 0x2840 becomes 0xD83D. It joins the 0xD800 base with the removal of 0x10000, which is 0x40
  // after the shift.
  r_units[0] = char16_t((codepoint >> 10) - 0x2840);
  r_units[1] = char16_t((codepoint & 0x3FF) | 0xDC00);
  return 2;
}

bool QdStringIsValidSurrogatePair(QdStringRef string, uint32_t index) {
  // Must come first, since the units of a native string cannot be read as UTF-16.
  if (!IsUnicode(string)) return false;
  return GetUnitText(string).pairAt(index);
}

// Text whose first strong direction is not right to left, including text with no strong character
// found, resolves as left to right.
bool QdStringResolvesLeftToRight(QdStringRef string) {
  if (QdStringCanBeNative(string)) return true;
  return !QdBidiFirstStrongIsRtl(string, 0);
}

}  // extern "C"
