// Character classes of the text code: white space, punctuation, line and paragraph
// separators, and the test whether a line may break between two code points.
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
