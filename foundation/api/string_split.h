// String splitting and delimited regions: the text between delimiter occurrences (chunks) as
// an array, a proper list or a list of ranges, a string divided at one character, and the
// positions of delimited chunks. A delimiter at the very end of the text starts no further
// chunk; two delimiters in a row enclose an empty one.
#pragma once

#include "foundation/api/base.h"
#include "foundation/api/string_compare.h"

QD_EXTERN_C_BEGIN

// The chunks at keys 1, 2, 3 ... or, with a key delimiter, each chunk divided at its first key
// delimiter into a key (a name, compared exactly; a later equal key replaces the value) and a
// value. An empty string gives kQdEmptyArray.
QD_EXPORT bool QdStringSplit(QdStringRef string, QdStringRef element_delimiter,
                             QdStringRef key_delimiter, QdStringOptions options,
                             QdArrayRef *r_array);
// The chunks as a proper list of strings; an empty string gives kQdEmptyProperList.
QD_EXPORT bool QdStringSplitByDelimiter(QdStringRef string, QdStringRef delimiter,
                                        QdStringOptions options, QdProperListRef *r_list);

// The text before the first occurrence of the character and the text after it; without one,
// the whole text and kQdEmptyString.
QD_EXPORT bool QdStringDivideAtChar(QdStringRef string, uint32_t codepoint, QdStringOptions options,
                                    QdStringRef *r_head, QdStringRef *r_tail);
// The text before the code unit at index and the text after it (the unit belongs to neither).
QD_EXPORT bool QdStringDivideAtIndex(QdStringRef string, uint32_t index, QdStringRef *r_head,
                                     QdStringRef *r_tail);

// The ranges of the chunks between occurrences of a native delimiter byte, in a new array the
// caller frees with QdMemoryFreeArray. An empty text has one empty chunk.
QD_EXPORT bool QdStringBreakIntoChunks(QdStringRef string, char delimiter, QdStringOptions options,
                                       QdRange **r_ranges, uint32_t *r_count);

// The first occurrence of the needle after the skip-th delimiter occurrence in the range. The
// index counts the delimiter occurrences of the range before the needle; the found range is
// the needle's occurrence, the before range the last delimiter occurrence before it ({range
// start, 0} when none), the after range the first one after it ({range end, 0} when none).
// False, with no error, when there is no such needle. The range outputs may be null.
QD_EXPORT bool QdStringDelimitedOffset(QdStringRef string, QdRange range, QdStringRef needle,
                                       QdStringRef delimiter, uint32_t skip,
                                       QdStringOptions options, uint32_t *r_index, QdRange *r_found,
                                       QdRange *r_before, QdRange *r_after);
// The region of `chunks.length` chunks after skipping `chunks.offset` delimiter occurrences in
// the range, without the delimiter that ends the last chunk. A count of 0 gives the empty
// region at the region start.
QD_EXPORT bool QdStringForwardDelimitedRegion(QdStringRef string, QdRange range,
                                              QdStringRef delimiter, QdRange chunks,
                                              QdStringOptions options, QdRange *r_region);

QD_EXTERN_C_END
