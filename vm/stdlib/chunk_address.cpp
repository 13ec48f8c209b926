// Strict position resolution for the standard library over the foundation's chunk resolvers;
// this file adds what the library's rules say beyond them: a reversed range past the end sits
// at the end, and searches before a position cover what lies before it.
#include "vm/stdlib/chunk_address.h"

#include "vm/stdlib/stdlib_errors.h"

namespace {

// The unit alone picks the cast, and static_cast checks nothing, so the caller must pair them
// rightly: data for bytes, a string for code units and characters, a proper list for elements.
// Start and count come back counted in that same unit, which lets callers compare them with
// QdStdlibCountUnits.
bool ResolveRangeOf(QdValueRef container, QdStdlibUnit unit, int32_t first, int32_t last,
                    uint32_t *r_start, uint32_t *r_count) {
  switch (unit) {
    case kQdStdlibUnitByte:
      return QdChunkResolveByteRange(static_cast<QdDataRef>(container), nullptr, first, last, true,
                                     false, false, r_start, r_count);
    case kQdStdlibUnitCodeunit:
      return QdChunkResolveCodeunitRange(static_cast<QdStringRef>(container), nullptr, first, last,
                                         true, false, false, r_start, r_count);
    case kQdStdlibUnitChar:
      return QdChunkResolveCharRange(static_cast<QdStringRef>(container), nullptr, first, last,
                                     true, false, false, r_start, r_count);
    case kQdStdlibUnitElement:
      return QdChunkResolveElementRange(static_cast<QdProperListRef>(container), nullptr, first,
                                        last, true, false, false, r_start, r_count);
  }
  // A unit value outside the four cases counts as unresolved, which the callers report as out of
  // range.
  return false;
}

// The two flags widen what is accepted by one place at either edge: before_first admits index 0,
// after_last admits n + 1. A single element allows neither, a position after a unit allows the
// first, a position before a unit the second.
bool ResolveIndexOf(QdValueRef container, QdStdlibUnit unit, int32_t index, bool before_first,
                    bool after_last, uint32_t *r_start, uint32_t *r_count) {
  switch (unit) {
    case kQdStdlibUnitByte:
      return QdChunkResolveByteIndex(static_cast<QdDataRef>(container), nullptr, index, true,
                                     before_first, after_last, r_start, r_count);
    case kQdStdlibUnitCodeunit:
      return QdChunkResolveCodeunitIndex(static_cast<QdStringRef>(container), nullptr, index, true,
                                         before_first, after_last, r_start, r_count);
    case kQdStdlibUnitChar:
      return QdChunkResolveCharIndex(static_cast<QdStringRef>(container), nullptr, index, true,
                                     before_first, after_last, r_start, r_count);
    case kQdStdlibUnitElement:
      return QdChunkResolveElementIndex(static_cast<QdProperListRef>(container), nullptr, index,
                                        true, before_first, after_last, r_start, r_count);
  }
  return false;
}

}  // namespace

uint32_t QdStdlibCountUnits(QdValueRef container, QdStdlibUnit unit) {
  switch (unit) {
    case kQdStdlibUnitByte:
      return QdDataGetLength(static_cast<QdDataRef>(container));
    case kQdStdlibUnitCodeunit:
      return QdStringGetLength(static_cast<QdStringRef>(container));
    // Characters are graphemes, so the whole code unit range is mapped onto them: "e" followed by
    // U+0301 holds two code units but counts as one character.
    case kQdStdlibUnitChar: {
      auto string = static_cast<QdStringRef>(container);
      QdRange chars;
      // A failed mapping falls back on the code unit count, which is never below the number of
      // characters.
      if (!QdStringUnmapGraphemeIndices(string, QdRangeMake(0, QdStringGetLength(string)), &chars))
        return QdStringGetLength(string);
      return chars.length;
    }
    case kQdStdlibUnitElement:
      return QdProperListGetLength(static_cast<QdProperListRef>(container));
  }
  return 0;
}

// r_range is written only on success; a refusal raises the error and leaves it as it was.
bool QdStdlibResolveRange(QdValueRef container, QdStdlibUnit unit, int32_t first, int32_t last,
                          QdRange *r_range) {
  uint32_t start, count;
  if (!ResolveRangeOf(container, unit, first, last, &start, &count))
    return QdStdlibThrowOutOfRange();
  // Only an empty range can need moving, so the units, costly to count for characters, are counted
  // just here. Over 3 units, a start of 6 with count 0 becomes the empty range at 3, which is
  // still a valid place to insert.
  if (count == 0) {
    uint32_t units = QdStdlibCountUnits(container, unit);
    if (start > units) start = units;
  }
  *r_range = QdRangeMake(start, count);
  return true;
}

// With both edge flags off, index 0 and index n + 1 are refused, so the range names a unit that
// exists.
bool QdStdlibResolveElement(QdValueRef container, QdStdlibUnit unit, int32_t index,
                            QdRange *r_range) {
  uint32_t start, count;
  if (!ResolveIndexOf(container, unit, index, false, false, &start, &count))
    return QdStdlibThrowOutOfRange();
  *r_range = QdRangeMake(start, count);
  return true;
}

// Adding the count steps over the unit: index 2 resolves to start 1, count 1, giving position 2.
// In five units index -1 gives 4 + 1 = 5, the end.
bool QdStdlibResolveAfter(QdValueRef container, QdStdlibUnit unit, int32_t index,
                          uint32_t *r_position) {
  uint32_t start, count;
  if (!ResolveIndexOf(container, unit, index, true, false, &start, &count))
    return QdStdlibThrowOutOfRange();
  *r_position = start + count;
  return true;
}

// The count is ignored because the position is the unit's own start: index 3 gives 2. In five
// units index 6 is still accepted and gives 5.
bool QdStdlibResolveBefore(QdValueRef container, QdStdlibUnit unit, int32_t index,
                           uint32_t *r_position) {
  uint32_t start, count;
  if (!ResolveIndexOf(container, unit, index, false, true, &start, &count))
    return QdStdlibThrowOutOfRange();
  *r_position = start;
  return true;
}

// The position is at most the unit count, so the subtraction cannot wrap. In five units, after 2
// covers the three from position 2, and after 5 covers an empty range at the end.
bool QdStdlibSearchAfter(QdValueRef container, QdStdlibUnit unit, int32_t after, QdRange *r_range) {
  uint32_t position;
  if (!QdStdlibResolveAfter(container, unit, after, &position)) return false;
  *r_range = QdRangeMake(position, QdStdlibCountUnits(container, unit) - position);
  return true;
}

bool QdStdlibSearchBefore(QdValueRef container, QdStdlibUnit unit, int32_t before,
                          bool zero_is_whole, QdRange *r_range) {
  // This case is settled before any resolving, since 0 names no unit for QdStdlibResolveBefore to
  // find.
  if (before == 0 && zero_is_whole) {
    *r_range = QdRangeMake(0, QdStdlibCountUnits(container, unit));
    return true;
  }
  uint32_t position;
  // The resolved position doubles as the length, because the range starts at 0: before 4 covers
  // units 1 to 3, and before 1 covers nothing.
  if (before == 0 || !QdStdlibResolveBefore(container, unit, before, &position))
    return QdStdlibThrowOutOfRange();
  *r_range = QdRangeMake(0, position);
  return true;
}
