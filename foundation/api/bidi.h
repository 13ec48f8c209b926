// Bidirectional text: the resolved embedding level of every code unit of a string and the
// first-strong test that chooses a paragraph's direction.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

// Paragraph level argument of QdBidiComputeLevels that asks for the first-strong rule.
#define kQdBidiParagraphLevelAuto (-1)

// One level per code unit (the whole string is one paragraph) in a new buffer that the caller
// releases with QdMemoryDeallocate; an empty string gives no buffer and a count of 0. The
// paragraph level is 0, 1 or kQdBidiParagraphLevelAuto. False (out-of-memory pending) when the
// buffers cannot be made; nothing is then allocated.
QD_EXPORT bool QdBidiComputeLevels(QdStringRef string, int32_t paragraph_level, uint8_t **r_levels,
                                   uint32_t *r_count);
// True when the first strong character from the start index on is right-to-left (R or AL);
// characters inside left-to-right and right-to-left isolates are skipped.
QD_EXPORT bool QdBidiFirstStrongIsRtl(QdStringRef string, uint32_t start);

QD_EXTERN_C_END
