// The field's styled-text properties (styledText, formattedStyledText, htmlText and rtfText of
// the whole field), as property table getters and setters over the styled-text converters.
#pragma once

class QdExecContext;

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
