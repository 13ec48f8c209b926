// Chunk ranges and text chunk iterators: turning 1-based chunk indexes that may count from the
// end into 0-based ranges (leniently, or strictly refusing what falls outside), and making the
// iterators that walk a string line by line, item by item, word by word and so on. The
// iterator classes themselves are C++ (foundation/unicode/text_chunk_iterator.h, included
// below for C++ callers).
#pragma once

#include "foundation/api/base.h"
#include "foundation/api/string_compare.h"

QD_EXTERN_C_BEGIN

// The chunk kinds of strings.
typedef uint32_t QdTextUnit;
enum {
  kQdTextUnitLine = 0,
  kQdTextUnitParagraph = 1,
  kQdTextUnitSentence = 2,
  kQdTextUnitItem = 3,
  kQdTextUnitTrueWord = 4,
  kQdTextUnitWord = 5,
  kQdTextUnitToken = 6,
  kQdTextUnitCharacter = 7,  // grapheme cluster
  kQdTextUnitCodepoint = 8,
  kQdTextUnitCodeunit = 9,
  kQdTextUnitByte = 10,
};

// Counts the units of a container, or of the optional sub-range of them (given in the same
// units: the sub-range's length cut to what the container holds past its start). A negative count
// stands for the largest signed 32-bit value.
typedef int32_t (*QdChunkCountCallback)(void *context, const QdRange *range);

// Range resolution. first and last are 1-based; negative values count from the end (-1 is the
// last unit) and 0 lies before the first. The result {start, count} is 0-based, in the
// container's units, counted from the sub-range's start when one is given. Lenient resolution
// never fails and does not cut the range to the container (the caller clamps it); strict
// resolution answers false for an empty range, one starting before the first unit or ending
// past the last, except where allow_before_first (start just before the first unit) or
// allow_after_last (end just past the last unit) permit it.
QD_EXPORT bool QdChunkResolveRange(QdChunkCountCallback callback, void *context,
                                   const QdRange *range, int32_t first, int32_t last, bool strict,
                                   bool allow_before_first, bool allow_after_last,
                                   uint32_t *r_start, uint32_t *r_count);
// One index: the result count is 1 for a position inside the container's span, 0 before it.
QD_EXPORT bool QdChunkResolveIndex(QdChunkCountCallback callback, void *context,
                                   const QdRange *range, int32_t index, bool strict,
                                   bool allow_before_first, bool allow_after_last,
                                   uint32_t *r_start, uint32_t *r_count);

// Typed forms: bytes of a data value, code units and characters (grapheme clusters) of a
// string, elements of a proper list.
QD_EXPORT bool QdChunkResolveByteRange(QdDataRef data, const QdRange *range, int32_t first,
                                       int32_t last, bool strict, bool allow_before_first,
                                       bool allow_after_last, uint32_t *r_start, uint32_t *r_count);
QD_EXPORT bool QdChunkResolveByteIndex(QdDataRef data, const QdRange *range, int32_t index,
                                       bool strict, bool allow_before_first, bool allow_after_last,
                                       uint32_t *r_start, uint32_t *r_count);
QD_EXPORT bool QdChunkResolveCodeunitRange(QdStringRef string, const QdRange *range, int32_t first,
                                           int32_t last, bool strict, bool allow_before_first,
                                           bool allow_after_last, uint32_t *r_start,
                                           uint32_t *r_count);
QD_EXPORT bool QdChunkResolveCodeunitIndex(QdStringRef string, const QdRange *range, int32_t index,
                                           bool strict, bool allow_before_first,
                                           bool allow_after_last, uint32_t *r_start,
                                           uint32_t *r_count);
QD_EXPORT bool QdChunkResolveCharRange(QdStringRef string, const QdRange *range, int32_t first,
                                       int32_t last, bool strict, bool allow_before_first,
                                       bool allow_after_last, uint32_t *r_start, uint32_t *r_count);
QD_EXPORT bool QdChunkResolveCharIndex(QdStringRef string, const QdRange *range, int32_t index,
                                       bool strict, bool allow_before_first, bool allow_after_last,
                                       uint32_t *r_start, uint32_t *r_count);
QD_EXPORT bool QdChunkResolveElementRange(QdProperListRef list, const QdRange *range, int32_t first,
                                          int32_t last, bool strict, bool allow_before_first,
                                          bool allow_after_last, uint32_t *r_start,
                                          uint32_t *r_count);
QD_EXPORT bool QdChunkResolveElementIndex(QdProperListRef list, const QdRange *range, int32_t index,
                                          bool strict, bool allow_before_first,
                                          bool allow_after_last, uint32_t *r_start,
                                          uint32_t *r_count);

#ifdef __cplusplus
class QdTextChunkIterator;
#else
typedef struct QdTextChunkIterator QdTextChunkIterator;
#endif

// A new iterator over the string (or the code units of the optional sub-range) for the unit,
// owned by the caller, who deletes it. Lines are cut at line_delimiter, items at
// item_delimiter, paragraphs at a line feed; the compare options govern delimiter search and
// chunk comparison. Null for tokens and bytes (no error) and when the iterator cannot be made
// (the error is pending).
QD_EXPORT QdTextChunkIterator *QdChunkCreateTextIterator(QdStringRef string, const QdRange *range,
                                                         QdTextUnit unit,
                                                         QdStringRef line_delimiter,
                                                         QdStringRef item_delimiter,
                                                         QdStringOptions options);
// The unit the factory really walks the string by: code units for characters of a string
// whose every unit is a character, and for code points of a string without surrogate pairs.
QD_EXPORT QdTextUnit QdChunkReduceTextUnit(QdStringRef string, QdTextUnit unit);
// 0 gives code units, 1 code points, anything else characters.
QD_EXPORT QdTextUnit QdChunkTextUnitFromIndexKind(uint32_t kind);
// Moves x_index from the start of a word to its end: a word opened by a double quote ends just
// after the closing quote, or when the line delimiter comes first just after that delimiter,
// else at the end of the text; any other word ends before the next white space. With
// skip_spaces the white space after the word is passed too.
QD_EXPORT void QdChunkSkipWord(QdStringRef string, QdStringRef line_delimiter,
                               QdStringOptions options, bool skip_spaces, uint32_t *x_index);

QD_EXTERN_C_END

#ifdef __cplusplus
#include "foundation/unicode/text_chunk_iterator.h"
#endif
