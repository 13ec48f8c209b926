// Character classes of the text code: white space, punctuation, line and paragraph
// separators, sentence terminators, the test whether a line may break between two code
// points, and word boundaries.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"

bool QdTextIsWhitespace(uint32_t codepoint);
// General categories Pd, Ps, Pe, Pc, Po, Pi, Pf.
bool QdTextIsPunctuation(uint32_t codepoint);
// U+000B and U+2028: a line break inside a paragraph.
bool QdTextIsLineSeparator(uint32_t codepoint);
// U+000A and U+2029.
bool QdTextIsParagraphSeparator(uint32_t codepoint);
// The index after the first paragraph separator at or after start; false when there is none.
bool QdTextFindParagraphBreak(QdStringRef text, uint32_t start, uint32_t *r_after);
// Whether a line may break between two adjacent code points: before a run of spaces (never
// inside one, and never before U+00A0), and between characters of scripts written without
// spaces unless the line-edge classes forbid it.
bool QdTextIsBreakAllowed(uint32_t before, uint32_t after);
// Characters with the Unicode Sentence_Terminal property ('.', '!', '?' among them).
bool QdTextIsSentenceTerminator(uint32_t codepoint);
// Word boundaries of the word break iterator, in UTF-16 units of the text: the first boundary
// after the index (the length at or past the end) and the last one before it (0 at or before
// the start).
int32_t QdTextNextWordBoundary(QdStringRef text, int32_t index);
int32_t QdTextPreviousWordBoundary(QdStringRef text, int32_t index);
