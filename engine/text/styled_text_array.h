// Styled-text arrays, the script form of styled text: a sequence of paragraph arrays, each with
// "style", "metadata" and a sequence of "runs", each run with "text", "metadata" and "style".
#pragma once

#include <stdint.h>

#include "engine/text/paragraph.h"
#include "engine/text/text_export.h"

// The array of [start, end) of a ring of paragraphs. Formatted: soft line breaks end their run
// in a vertical tab. Effective: every style value present, the field's (the defaults, else the
// paragraphs' owner's) where the text sets none.
bool QdTextExportStyledText(QdParagraph *first, int32_t start, int32_t end, bool formatted,
                            bool effective, QdArrayRef *r_array,
                            const QdFieldExportDefaults *defaults = nullptr);
// The paragraphs an array describes, owned by owner; null when the array is not a sequence.
// Unusable entries are skipped; nesting deeper than the reader follows is skipped too.
QdParagraph *QdFieldParagraphsFromStyledText(QdParagraphOwner *owner, QdArrayRef array);

// How deep nested sequences of paragraphs or runs are followed.
constexpr int kQdStyledTextMaxDepth = 16;
