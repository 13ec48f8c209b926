// The drawing context: a reference-counted surface over 32-bit premultiplied pixels with a
// stack of graphics states (transform, opacity, blend mode, antialiasing, fill and stroke
// attributes), clips, and a current path built lazily and consumed by fill, stroke and clip.
// A context that meets a failure becomes invalid for good and ignores every later call.
#pragma once

#include <stdint.h>

#include "graphics/paint.h"
#include "graphics/path.h"
#include "graphics/region.h"

extern "C" {

// An opaque, counted handle: its fields are reached only through the functions below.
typedef struct QdGContext *QdGContextRef;

// Where two nested outlines run the same way, the inner area has winding number 2: it is filled
// under the non-zero rule and left as a hole under even-odd.
enum QdGFillRule : uint32_t { kQdGFillRuleNonZero = 0, kQdGFillRuleEvenOdd = 1 };
enum QdGPaintStyle : uint32_t { kQdGPaintStyleOpaque = 0, kQdGPaintStyleStippled = 1 };
// These values run opposite to Cairo's, where miter is 0 and bevel is 2, so they must be mapped
// and not cast.
enum QdGJoinStyle : uint32_t { kQdGJoinStyleBevel = 0, kQdGJoinStyleRound = 1,
                               kQdGJoinStyleMiter = 2 };
// These happen to have the same numbers as Cairo's line caps.
enum QdGCapStyle : uint32_t { kQdGCapStyleButt = 0, kQdGCapStyleRound = 1,
                              kQdGCapStyleSquare = 2 };

// Each side may be 0 to 32767. On success the caller owns one reference and gives it up with
// QdGContextRelease; on failure *r_context is not written.
bool QdGContextCreate(int32_t width, int32_t height, bool has_alpha, QdGContextRef *r_context);
// The pixels stay the caller's and must outlive the context. The stride is in bytes, a multiple of
// 4 and at least four times the width.
bool QdGContextCreateWithPixels(int32_t width, int32_t height, uint32_t stride, void *pixels,
                                bool has_alpha, QdGContextRef *r_context);
// Draws into the raster's own pixels; returns false for an A8 raster.
bool QdGContextCreateWithRaster(const QdGRaster *raster, QdGContextRef *r_context);
QdGContextRef QdGContextRetain(QdGContextRef ctx);
// Null is ignored. The last release also frees any states and layers still open.
void QdGContextRelease(QdGContextRef ctx);
// The drawing calls return nothing, so this is how a caller learns that one of them failed.
bool QdGContextIsValid(QdGContextRef ctx);
// The base layer's pixels, flushed; a caller may change them until the next drawing call.
void *QdGContextGetPixelPtr(QdGContextRef ctx);
// The three size queries describe the base layer even while another is open, still answer for an
// invalid context, and give 0 for null.
uint32_t QdGContextGetWidth(QdGContextRef ctx);
uint32_t QdGContextGetHeight(QdGContextRef ctx);
uint32_t QdGContextGetStride(QdGContextRef ctx);
bool QdGContextIsOpaque(QdGContextRef ctx);

// Saves attributes, transform and clip together; each save needs one restore.
void QdGContextSave(QdGContextRef ctx);
// A restore without a matching save makes the context invalid.
void QdGContextRestore(QdGContextRef ctx);
void QdGContextSetFlatness(QdGContextRef ctx, float flatness);
void QdGContextSetShouldAntialias(QdGContextRef ctx, bool antialias);
// Opacities are clamped to 0 through 1, and NaN counts as 1.
void QdGContextSetOpacity(QdGContextRef ctx, float opacity);
void QdGContextSetBlendMode(QdGContextRef ctx, uint32_t mode);
void QdGContextSetFillRule(QdGContextRef ctx, uint32_t rule);
void QdGContextSetFillOpacity(QdGContextRef ctx, float opacity);
// The context takes its own reference, so the caller keeps and later releases its own. Null means
// no fill.
void QdGContextSetFillPaint(QdGContextRef ctx, QdGPaintRef paint);
void QdGContextSetFillNone(QdGContextRef ctx);
// Makes a new solid paint on each call; if that fails the context becomes invalid.
void QdGContextSetFillRGBAColor(QdGContextRef ctx, float red, float green, float blue,
                                float alpha);
void QdGContextSetFillPattern(QdGContextRef ctx, QdGImageRef image, QdGAffineTransform transform,
                              QdGImageFilter filter);
void QdGContextSetFillGradient(QdGContextRef ctx, int32_t function, const float *offsets,
                               const QdGColor *colors, uint32_t count, bool mirror, bool wrap,
                               int32_t repeats, QdGAffineTransform transform,
                               QdGImageFilter filter);
void QdGContextSetFillPaintStyle(QdGContextRef ctx, uint32_t style);
void QdGContextSetStrokeOpacity(QdGContextRef ctx, float opacity);
void QdGContextSetStrokePaint(QdGContextRef ctx, QdGPaintRef paint);
void QdGContextSetStrokeNone(QdGContextRef ctx);
void QdGContextSetStrokeRGBAColor(QdGContextRef ctx, float red, float green, float blue,
                                  float alpha);
void QdGContextSetStrokePattern(QdGContextRef ctx, QdGImageRef image,
                                QdGAffineTransform transform, QdGImageFilter filter);
void QdGContextSetStrokeGradient(QdGContextRef ctx, int32_t function, const float *offsets,
                                 const QdGColor *colors, uint32_t count, bool mirror, bool wrap,
                                 int32_t repeats, QdGAffineTransform transform,
                                 QdGImageFilter filter);
void QdGContextSetStrokePaintStyle(QdGContextRef ctx, uint32_t style);
void QdGContextSetStrokeWidth(QdGContextRef ctx, float width);
void QdGContextSetStrokeMiterLimit(QdGContextRef ctx, float limit);
void QdGContextSetStrokeJoinStyle(QdGContextRef ctx, uint32_t style);
void QdGContextSetStrokeCapStyle(QdGContextRef ctx, uint32_t style);
// Keeps the current lengths and changes the phase; QdGContextSetStrokeDashArray does the reverse.
void QdGContextSetStrokeDashPhase(QdGContextRef ctx, float phase);
void QdGContextSetStrokeDashArray(QdGContextRef ctx, const float *lengths, uint32_t count);
void QdGContextSetStrokeDashes(QdGContextRef ctx, float phase, const float *lengths,
                               uint32_t count);

// Replaces what was set since the last save, not the transform inherited from it.
void QdGContextSetTransform(QdGContextRef ctx, QdGAffineTransform transform);
// Combines with the current transform: a translation of 5 after one of 10 moves by 15.
void QdGContextConcatCTM(QdGContextRef ctx, QdGAffineTransform transform);
void QdGContextRotateCTM(QdGContextRef ctx, float degrees);
void QdGContextTranslateCTM(QdGContextRef ctx, float dx, float dy);
void QdGContextScaleCTM(QdGContextRef ctx, float sx, float sy);
void QdGContextResetCTM(QdGContextRef ctx);
QdGAffineTransform QdGContextGetDeviceTransform(QdGContextRef ctx);

// Narrows the clip by a rectangle in user space, under the current transform and antialiasing.
void QdGContextClipToRect(QdGContextRef ctx, QdGRectangle rect);
// Replaces the clip instead of narrowing it.
void QdGContextSetClipToRect(QdGContextRef ctx, QdGRectangle rect);
void QdGContextClipToPath(QdGContextRef ctx, QdGPathRef path);
// The region is mapped by the current transform first; null is ignored.
void QdGContextClipToRegion(QdGContextRef ctx, QdGRegionRef region);
// Takes the region in device pixels, so the transform has no effect, and its edges are not
// antialiased.
void QdGContextClipToDeviceRegion(QdGContextRef ctx, QdGRegionRef region);
void QdGContextSetClipToDeviceRegion(QdGContextRef ctx, QdGRegionRef region);
// The device bounds mapped back to user space; empty when the transform cannot be inverted.
QdGRectangle QdGContextGetClipBounds(QdGContextRef ctx);
// Rounded outward to whole pixels: a clip from 1.2 to 3.5 gives 1 to 4, a width of 3.
QdGIntegerRectangle QdGContextGetDeviceClipBounds(QdGContextRef ctx);

void QdGContextBeginPath(QdGContextRef ctx);
void QdGContextAddRectangle(QdGContextRef ctx, QdGRectangle rect);
void QdGContextAddRoundedRectangle(QdGContextRef ctx, QdGRectangle rect, QdGSize radii);
void QdGContextAddEllipse(QdGContextRef ctx, QdGPoint centre, QdGSize radii, float rotation);
void QdGContextAddArc(QdGContextRef ctx, QdGPoint centre, QdGSize radii, float rotation,
                      float start, float end);
void QdGContextAddSector(QdGContextRef ctx, QdGPoint centre, QdGSize radii, float rotation,
                         float start, float end);
void QdGContextAddSegment(QdGContextRef ctx, QdGPoint centre, QdGSize radii, float rotation,
                          float start, float end);
void QdGContextAddLine(QdGContextRef ctx, QdGPoint start, QdGPoint end);
void QdGContextAddPolygon(QdGContextRef ctx, const QdGPoint *points, uint32_t count);
void QdGContextAddPolyline(QdGContextRef ctx, const QdGPoint *points, uint32_t count);
void QdGContextAddDot(QdGContextRef ctx, QdGPoint point);
void QdGContextAddPath(QdGContextRef ctx, QdGPathRef path);
void QdGContextMoveTo(QdGContextRef ctx, QdGPoint point);
void QdGContextLineTo(QdGContextRef ctx, QdGPoint point);
void QdGContextQuadraticTo(QdGContextRef ctx, QdGPoint control, QdGPoint end);
void QdGContextCubicTo(QdGContextRef ctx, QdGPoint control1, QdGPoint control2, QdGPoint end);
void QdGContextArcTo(QdGContextRef ctx, QdGSize radii, float rotation, bool large_arc,
                     bool sweep, QdGPoint end);
void QdGContextCloseSubpath(QdGContextRef ctx);

void QdGContextFill(QdGContextRef ctx);
void QdGContextStroke(QdGContextRef ctx);
void QdGContextFillAndStroke(QdGContextRef ctx);
// Clips to the current path, whereas QdGContextClipToPath takes one from its caller and leaves the
// context's own path alone.
void QdGContextClip(QdGContextRef ctx);
void QdGContextCopyPath(QdGContextRef ctx, QdGPathRef *r_path);

}  // extern "C"
