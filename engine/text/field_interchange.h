// The field's styled-text properties (styledText, formattedStyledText, htmlText and rtfText of
// the whole field), as property table getters and setters over the styled-text converters, and
// the same over a range of a card part's text, which the chunk rows use.
#pragma once

#include <stdint.h>

class QdExecContext;
class QdField;

// [start, finish) of the part's text as each format; the value goes where the row type's
// native shape does (an array, a string). A failed export fails the context.
void QdFieldGetStyledTextOfRange(QdExecContext *ctx, QdField *field, uint32_t part, int32_t start,
                                 int32_t finish, bool formatted, bool effective, void *r_value);
void QdFieldGetHtmlTextOfRange(QdExecContext *ctx, QdField *field, uint32_t part, int32_t start,
                               int32_t finish, bool effective, void *r_value);
void QdFieldGetRtfTextOfRange(QdExecContext *ctx, QdField *field, uint32_t part, int32_t start,
                              int32_t finish, void *r_value);
// Replaces [start, finish) (0 and INT32_MAX: the whole text) with the paragraphs read from the
// value, the field importing meanwhile. HTML is refused, with "the result" saying so, while the
// field is still importing.
void QdFieldSetStyledTextOfRange(QdField *field, uint32_t part, int32_t start, int32_t finish,
                                 const void *value);
void QdFieldSetHtmlTextOfRange(QdField *field, uint32_t part, int32_t start, int32_t finish,
                               const void *value);
void QdFieldSetRtfTextOfRange(QdField *field, uint32_t part, int32_t start, int32_t finish,
                              const void *value);

void QdFieldGetStyledText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldGetEffectiveStyledText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldGetFormattedStyledText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldGetEffectiveFormattedStyledText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldSetStyledText(QdExecContext *ctx, void *reference, const void *value);
void QdFieldGetHtmlText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldGetEffectiveHtmlText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldSetHtmlText(QdExecContext *ctx, void *reference, const void *value);
void QdFieldGetRtfText(QdExecContext *ctx, void *reference, void *r_value);
void QdFieldSetRtfText(QdExecContext *ctx, void *reference, const void *value);
