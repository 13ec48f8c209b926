// Solid paints and patterns, two of the three kinds of canvas paint: one colour, or an image
// tiled under a transform whose steps, as for transforms, apply before the existing ones.
#pragma once

#include "vm/canvas/canvas_values.h"

struct QdCanvasSolidPaint {
  QdValueRef color;
  // The graphics paint of the colour, made when the paint is first drawn with and kept, so a
  // handler alternating paints builds none per shape. Neither compared nor hashed.
  QdGPaintRef graphics;
};

struct QdCanvasPattern {
  QdValueRef image;
  QdValueRef transform;
};

// The solid paint's graphics paint (borrowed), made on first use; null when it cannot be made.
QdGPaintRef QdCanvasSolidPaintGetGPaint(QdValueRef paint);

extern "C" {

QD_EXPORT void QdCanvasSolidPaintMakeWithColor(QdValueRef color, QdValueRef *r_paint);
QD_EXPORT void QdCanvasSolidPaintGetColor(QdValueRef paint, QdValueRef *r_color);
QD_EXPORT void QdCanvasSolidPaintSetColor(QdValueRef color, QdValueRef *x_paint);

QD_EXPORT void QdCanvasPatternMakeWithImage(QdValueRef image, QdValueRef *r_pattern);
QD_EXPORT void QdCanvasPatternMakeWithTransformedImage(QdValueRef image, QdValueRef transform,
                                                       QdValueRef *r_pattern);
QD_EXPORT void QdCanvasPatternMakeWithScaledImage(QdValueRef image, float sx, float sy,
                                                  QdValueRef *r_pattern);
QD_EXPORT void QdCanvasPatternMakeWithImageScaledWithList(QdValueRef image, QdProperListRef list,
                                                          QdValueRef *r_pattern);
QD_EXPORT void QdCanvasPatternMakeWithRotatedImage(QdValueRef image, float angle,
                                                   QdValueRef *r_pattern);
QD_EXPORT void QdCanvasPatternMakeWithTranslatedImage(QdValueRef image, float dx, float dy,
                                                      QdValueRef *r_pattern);
QD_EXPORT void QdCanvasPatternMakeWithImageTranslatedWithList(QdValueRef image,
                                                              QdProperListRef list,
                                                              QdValueRef *r_pattern);
QD_EXPORT void QdCanvasPatternGetImage(QdValueRef pattern, QdValueRef *r_image);
QD_EXPORT void QdCanvasPatternSetImage(QdValueRef image, QdValueRef *x_pattern);
QD_EXPORT void QdCanvasPatternGetTransform(QdValueRef pattern, QdValueRef *r_transform);
QD_EXPORT void QdCanvasPatternSetTransform(QdValueRef transform, QdValueRef *x_pattern);
QD_EXPORT void QdCanvasPatternTransform(QdValueRef *x_pattern, QdValueRef transform);
QD_EXPORT void QdCanvasPatternScale(QdValueRef *x_pattern, float sx, float sy);
QD_EXPORT void QdCanvasPatternScaleWithList(QdValueRef *x_pattern, QdProperListRef list);
QD_EXPORT void QdCanvasPatternRotate(QdValueRef *x_pattern, float angle);
QD_EXPORT void QdCanvasPatternTranslate(QdValueRef *x_pattern, float dx, float dy);
QD_EXPORT void QdCanvasPatternTranslateWithList(QdValueRef *x_pattern, QdProperListRef list);

QD_EXPORT bool QdCanvasSolidPaintCreateWithColor(QdValueRef color, QdValueRef *r_paint);
QD_EXPORT bool QdCanvasPatternCreateWithImageAndTransform(QdValueRef image, QdValueRef transform,
                                                          QdValueRef *r_pattern);

}  // extern "C"

// The form that takes the transform as a matrix: the transform value is made first.
void QdCanvasPatternMakeWithTransformedImage(QdValueRef image, const QdGAffineTransform &transform,
                                             QdValueRef *r_pattern);
