// The field's property-table rows for a chunk of its text that the chunk machinery
// (field_chunk_properties.h) does not hold itself: the chunk as text (plain, labelled, formatted,
// their UTF-16 forms, RTF, HTML and styled-text arrays), where it stands (character and line
// index, the formatted rectangle) and the attributes of the paragraphs it touches. Each getter
// and setter receives a QdTextRangePropertyRef.
#pragma once

#include <stdint.h>

class QdExecContext;
class QdField;

// --- The chunk as text ---

void QdFieldChunkGetText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetText(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetUnicodeText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetUnicodeText(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetPlainText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetUnicodePlainText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetFormattedText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetUnicodeFormattedText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetRtfText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetRtfText(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetHtmlText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveHtmlText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetHtmlText(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetStyledText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveStyledText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkSetStyledText(QdExecContext *ctx, void *reference, const void *value);
void QdFieldChunkGetFormattedStyledText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetEffectiveFormattedStyledText(QdExecContext *ctx, void *reference,
                                                 void *r_value);

// --- Where the chunk stands ---

// The formatted box of [start, finish) of the part's text in card coordinates: the top of the
// start's line, the left of the smallest x the range reaches on its lines, the width to the
// largest, and the height from the start's line through the finish's. All zero (false) when the
// field is not open or does not show the part.
struct QdFieldFormattedBox {
  int32_t left = 0, top = 0, width = 0, height = 0;
};
bool QdFieldChunkGetFormattedBox(QdField *field, uint32_t part, int32_t start, int32_t finish,
                                 QdFieldFormattedBox *r_box);

void QdFieldChunkGetCharIndex(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetLineIndex(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetFormattedTop(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetFormattedLeft(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetFormattedWidth(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetFormattedHeight(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldChunkGetFormattedRect(QdExecContext *ctx, void *reference, void *r_value);
