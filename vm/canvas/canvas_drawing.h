// The canvas's drawing operations: layers with and without effects, fill, stroke and clip,
// the current path, images and text.
#pragma once

#include "vm/canvas/canvas_values.h"

extern "C" {

// Lists the C entry points that draw on a canvas value, and the helper that places aligned text.
// The canvas comes after the other inputs, and only an out parameter may follow it. Fill, stroke
// and clip each come in a form that takes its shape as an argument, while the fill and stroke
// forms without one have only the canvas to work from. Layer calls come as begin and end, with one
// end for the three kinds of begin.
QD_EXPORT void QdCanvasBeginLayer(QdValueRef canvas);
QD_EXPORT void QdCanvasBeginLayerWithEffect(QdValueRef effect, QdValueRef canvas);
QD_EXPORT void QdCanvasBeginEffectOnlyLayerWithEffect(QdValueRef effect, QdValueRef canvas);
QD_EXPORT void QdCanvasEndLayer(QdValueRef canvas);
QD_EXPORT void QdCanvasFill(QdValueRef canvas);
QD_EXPORT void QdCanvasFillPath(QdValueRef path, QdValueRef canvas);
QD_EXPORT void QdCanvasStroke(QdValueRef canvas);
QD_EXPORT void QdCanvasStrokePath(QdValueRef path, QdValueRef canvas);
QD_EXPORT void QdCanvasClipToRect(QdValueRef rectangle, QdValueRef canvas);
QD_EXPORT void QdCanvasClipToPath(QdValueRef path, QdValueRef canvas);
QD_EXPORT void QdCanvasAddPath(QdValueRef path, QdValueRef canvas);
QD_EXPORT void QdCanvasMoveTo(QdValueRef point, QdValueRef canvas);
QD_EXPORT void QdCanvasLineTo(QdValueRef point, QdValueRef canvas);
QD_EXPORT void QdCanvasCurveThroughPoint(QdValueRef through, QdValueRef end, QdValueRef canvas);
QD_EXPORT void QdCanvasCurveThroughPoints(QdValueRef first, QdValueRef second, QdValueRef end,
                                          QdValueRef canvas);
QD_EXPORT void QdCanvasClosePath(QdValueRef canvas);
QD_EXPORT void QdCanvasDrawImage(QdValueRef image, QdValueRef destination, QdValueRef canvas);
QD_EXPORT void QdCanvasDrawRectOfImage(QdValueRef source, QdValueRef image, QdValueRef destination,
                                       QdValueRef canvas);
QD_EXPORT void QdCanvasFillText(QdStringRef text, QdValueRef point, QdValueRef canvas);
// The alignment is one packed integer covering both axes, of the kind QdCanvasAlignmentEvaluate
// produces from a horizontal and a vertical number.
QD_EXPORT void QdCanvasFillTextAligned(QdStringRef text, int32_t alignment, QdValueRef rectangle,
                                       QdValueRef canvas);
// Hands its result back as the return value, unlike the two OnCanvas measuring calls below, which
// write a rectangle through a pointer.
QD_EXPORT QdValueRef QdCanvasMeasureText(QdStringRef text, QdValueRef canvas);
QD_EXPORT void QdCanvasAlignmentEvaluate(int32_t horizontal, int32_t vertical,
                                         int32_t *r_alignment);
QD_EXPORT void QdCanvasFontMeasureTextTypographicBoundsOnCanvas(QdStringRef text, QdValueRef canvas,
                                                                QdValueRef *r_rectangle);
QD_EXPORT void QdCanvasFontMeasureTextImageBoundsOnCanvas(QdStringRef text, QdValueRef canvas,
                                                          QdValueRef *r_rectangle);

}  // extern "C"

// The offsets of aligned text in a rectangle of the size, truncated toward zero; false for an
// alignment outside -1..1 on either axis.
bool QdCanvasAlignText(int32_t alignment, float width, float height, float text_width, float ascent,
                       float descent, float *r_dx, float *r_dy);
