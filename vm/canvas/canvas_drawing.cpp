// The canvas's drawing operations. What puts pixels on the context synchronises the drawing
// state first; what only shapes the current path or the clip does not. Fills and strokes are
// bracketed by a non-group begin, with which the graphics library draws directly at full
// opacity in "source over" and through a temporary layer otherwise.
#include "vm/canvas/canvas_drawing.h"

#include <math.h>

#include "vm/canvas/canvas_effect.h"
#include "vm/canvas/canvas_font.h"
#include "vm/canvas/canvas_image.h"
#include "vm/canvas/canvas_object.h"
#include "vm/canvas/canvas_path.h"
#include "vm/canvas/canvas_rectangle.h"

namespace {

// Turns canvas values into graphics library types and passes them to the context of the given
// canvas. Fills, strokes, images, text and new layers go through QdCanvasSynchronize first; path
// and clip calls go through WithContext, which needs only a usable context. Layers pair a pushed
// canvas state with a begin on the context, and QdCanvasEndLayer undoes both. Text placement is
// worked out apart from drawing, in QdCanvasAlignText.
QdGPoint PointOf(QdValueRef point) {
  QdGPoint p;
  QdCanvasPointGetGPoint(point, &p);
  return p;
}

QdGRectangle RectangleOf(QdValueRef rectangle) {
  QdGRectangle r;
  QdCanvasRectangleGetGRectangle(rectangle, &r);
  return r;
}

// Shared by fill and stroke, which differ only in the operation passed. The begin and end must
// stay paired, so the one early return comes before the begin.
void Paint(QdValueRef canvas, void (*operation)(QdGContextRef)) {
  if (!QdCanvasSynchronize(canvas)) return;
  QdGContextRef context = QdCanvasGet(canvas)->context;
  QdGContextBegin(context, false);
  operation(context);
  QdGContextEnd(context);
}

// The state is pushed before the context's layer begins, and a failed push begins none.
// QdCanvasEndLayer relies on this pairing, as it ends a layer only after a successful pop.
void BeginEffectLayer(QdValueRef effect, QdValueRef canvas, bool effect_only) {
  if (!QdCanvasSynchronize(canvas) || !QdCanvasPushState(canvas, kQdCanvasStateLayer)) return;
  QdGLayerEffects record;
  QdCanvasEffectFillLayerEffects(effect, effect_only, &record);
  QdGContextRef context = QdCanvasGet(canvas)->context;
  // The layer is bounded by the current clip.
  QdGContextBeginWithEffects(context, QdGContextGetClipBounds(context), &record);
}

// The image drawn from its frame 0 locked at scale 1.
void DrawImage(QdValueRef image, const QdGRectangle &source, QdValueRef destination,
               QdValueRef canvas) {
  if (!QdCanvasSynchronize(canvas)) return;
  QdCanvasImageRep *rep = QdCanvasImageGetImageRep(image);
  QdCanvasImageBitmap bitmap;
  // A failed lock returns at once, as there is nothing to unlock.
  if (!gCanvasImageServices->lockBitmap(rep, 0, 1, &bitmap)) return;
  QdGImageRef drawn;
  if (QdCanvasImageBitmapCreateGImage(bitmap, &drawn)) {
    // The source rectangle is in the image's own coordinates and is mapped onto the destination.
    // The filter is the state's resize quality converted by number, so the two enumerations must
    // keep matching values.
    QdGContextDrawRectOfImage(QdCanvasGet(canvas)->context, drawn, source, RectangleOf(destination),
                              QdGImageFilter(QdCanvasCurrentState(canvas).image_resize_quality));
    QdGImageRelease(drawn);
  }
  // Stands outside the inner test so that the lock is released even when no image could be made
  // from the bitmap.
  gCanvasImageServices->unlockBitmap(rep, 0, &bitmap);
}

// Runs the operation only when the canvas has a usable context. The callback is a plain function
// pointer, so the lambdas passed here cannot capture and get their data through argument. It is
// called before this returns, which is why callers may pass the address of a local.
void WithContext(QdValueRef canvas, void (*operation)(QdGContextRef, const void *),
                 const void *argument) {
  QdGContextRef context = QdCanvasGetUsableContext(canvas);
  if (context != nullptr) operation(context, argument);
}

}  // namespace

// Gives the offset from the box's top left corner to the start of the text's baseline. Offsets are
// cut to whole numbers toward zero, so text wider than its box gets a negative one: width 10 and
// text 15, centred, give -2.5 and then -2.
bool QdCanvasAlignText(int32_t alignment, float width, float height, float text_width, float ascent,
                       float descent, float *r_dx, float *r_dy) {
  // Two bits each, horizontal in the low pair, with 1 taken off to give -1, 0 or 1. Alignment 6 is
  // binary 01 10: horizontal 1 (right), vertical 0 (middle).
  const int32_t horizontal = (alignment & 3) - 1, vertical = ((alignment >> 2) & 3) - 1;
  switch (horizontal) {
    case -1:
      *r_dx = 0;
      break;
    // Width 100 and text width 40 give 30 here, and 60 when aligned right.
    case 0:
      *r_dx = truncf((width - text_width) * 0.5f);
      break;
    case 1:
      *r_dx = truncf(width - text_width);
      break;
    // Reached when both bits of the pair are set, which decodes to 2.
    default:
      return false;
  }
  switch (vertical) {
    case -1:
      *r_dy = truncf(ascent);
      break;
    // The text's height is centred, then the ascent leads down to the baseline: height 20, ascent
    // 12 and descent 4 give 2 + 12 = 14. Top alignment gives 12 and bottom 16.
    case 0:
      *r_dy = truncf((height - (ascent + descent)) * 0.5f + ascent);
      break;
    case 1:
      *r_dy = truncf(height - descent);
      break;
    // By now r_dx has been written, so callers must go by the result and not by the offsets.
    default:
      return false;
  }
  return true;
}

extern "C" {

// Begins a group, unlike the non-group begin in Paint. Each successful call needs a matching
// QdCanvasEndLayer to pop the state and end the group.
void QdCanvasBeginLayer(QdValueRef canvas) {
  if (QdCanvasSynchronize(canvas) && QdCanvasPushState(canvas, kQdCanvasStateLayer))
    QdGContextBegin(QdCanvasGet(canvas)->context, true);
}

void QdCanvasBeginLayerWithEffect(QdValueRef effect, QdValueRef canvas) {
  BeginEffectLayer(effect, canvas, false);
}

void QdCanvasBeginEffectOnlyLayerWithEffect(QdValueRef effect, QdValueRef canvas) {
  BeginEffectLayer(effect, canvas, true);
}

void QdCanvasEndLayer(QdValueRef canvas) {
  QdGContextRef context = QdCanvasGetUsableContext(canvas);
  // The pop comes first and decides: if it fails, the context's layer is not ended. The context is
  // fetched beforehand, so without a usable one no state is popped either.
  if (context != nullptr && QdCanvasPopState(canvas)) QdGContextEnd(context);
}

void QdCanvasFill(QdValueRef canvas) {
  Paint(canvas, QdGContextFill);
}

void QdCanvasFillPath(QdValueRef path, QdValueRef canvas) {
  QdCanvasAddPath(path, canvas);
  // QdCanvasAddPath returns nothing, so the pending error is how a failure shows. Filling
  // regardless would paint the current path without the new part.
  if (!QdErrorIsPending()) QdCanvasFill(canvas);
}

void QdCanvasStroke(QdValueRef canvas) {
  Paint(canvas, QdGContextStroke);
}

void QdCanvasStrokePath(QdValueRef path, QdValueRef canvas) {
  QdCanvasAddPath(path, canvas);
  if (!QdErrorIsPending()) QdCanvasStroke(canvas);
}

void QdCanvasClipToRect(QdValueRef rectangle, QdValueRef canvas) {
  const QdGRectangle r = RectangleOf(rectangle);
  WithContext(
      canvas,
      [](QdGContextRef c, const void *a) {
        QdGContextClipToRect(c, *static_cast<const QdGRectangle *>(a));
      },
      &r);
}

// The path's own reference is handed over as the argument, not the address of a local as in
// QdCanvasClipToRect. The const_cast only undoes the const that the callback's signature adds.
void QdCanvasClipToPath(QdValueRef path, QdValueRef canvas) {
  WithContext(
      canvas,
      [](QdGContextRef c, const void *a) {
        QdGContextClipToPath(c, static_cast<QdGPathRef>(const_cast<void *>(a)));
      },
      QdCanvasPathGetGPath(path));
}

void QdCanvasAddPath(QdValueRef path, QdValueRef canvas) {
  WithContext(
      canvas,
      [](QdGContextRef c, const void *a) {
        QdGContextAddPath(c, static_cast<QdGPathRef>(const_cast<void *>(a)));
      },
      QdCanvasPathGetGPath(path));
}

void QdCanvasMoveTo(QdValueRef point, QdValueRef canvas) {
  const QdGPoint p = PointOf(point);
  WithContext(
      canvas,
      [](QdGContextRef c, const void *a) {
        QdGContextMoveTo(c, *static_cast<const QdGPoint *>(a));
      },
      &p);
}

void QdCanvasLineTo(QdValueRef point, QdValueRef canvas) {
  const QdGPoint p = PointOf(point);
  WithContext(
      canvas,
      [](QdGContextRef c, const void *a) {
        QdGContextLineTo(c, *static_cast<const QdGPoint *>(a));
      },
      &p);
}

// One control point and an end point, starting from the current point. The order in the array is
// the order in which the callback passes them on.
void QdCanvasCurveThroughPoint(QdValueRef through, QdValueRef end, QdValueRef canvas) {
  const QdGPoint p[2] = {PointOf(through), PointOf(end)};
  WithContext(
      canvas,
      [](QdGContextRef c, const void *a) {
        auto *q = static_cast<const QdGPoint *>(a);
        QdGContextQuadraticTo(c, q[0], q[1]);
      },
      p);
}

// The cubic counterpart, with two control points before the end point.
void QdCanvasCurveThroughPoints(QdValueRef first, QdValueRef second, QdValueRef end,
                                QdValueRef canvas) {
  const QdGPoint p[3] = {PointOf(first), PointOf(second), PointOf(end)};
  WithContext(
      canvas,
      [](QdGContextRef c, const void *a) {
        auto *q = static_cast<const QdGPoint *>(a);
        QdGContextCubicTo(c, q[0], q[1], q[2]);
      },
      p);
}

void QdCanvasClosePath(QdValueRef canvas) {
  WithContext(
      canvas, [](QdGContextRef c, const void *) { QdGContextCloseSubpath(c); }, nullptr);
}

void QdCanvasDrawImage(QdValueRef image, QdValueRef destination, QdValueRef canvas) {
  uint32_t width = 0, height = 0;
  if (!gCanvasImageServices->getGeometry(QdCanvasImageGetImageRep(image), &width, &height))
    QdCanvasThrow(kQdCanvasImageRepGetGeometryErrorTypeInfo);
  DrawImage(image, {{0, 0}, {float(width), float(height)}}, destination, canvas);
}

// Takes the source rectangle as given; it is not compared with the image's size here.
void QdCanvasDrawRectOfImage(QdValueRef source, QdValueRef image, QdValueRef destination,
                             QdValueRef canvas) {
  DrawImage(image, RectangleOf(source), destination, canvas);
}

void QdCanvasFillText(QdStringRef text, QdValueRef point, QdValueRef canvas) {
  if (!QdCanvasSynchronize(canvas)) return;
  const QdGPoint p = PointOf(point);
  // The point is passed on without any alignment offset. The font is the one in the current state,
  // read after the synchronisation.
  gCanvasFontServices->draw(QdCanvasGet(canvas)->context, p.x, p.y, text,
                            QdCanvasFontGetFont(QdCanvasCurrentState(canvas).font));
}

// Measuring and aligning need only a usable context, so synchronising waits until the alignment
// has been accepted. An invalid alignment therefore draws nothing and does not touch the drawing
// state.
void QdCanvasFillTextAligned(QdStringRef text, int32_t alignment, QdValueRef rectangle,
                             QdValueRef canvas) {
  QdGContextRef context = QdCanvasGetUsableContext(canvas);
  if (context == nullptr) return;
  QdFont *font = QdCanvasFontGetFont(QdCanvasCurrentState(canvas).font);
  const QdGRectangle r = RectangleOf(rectangle);
  // A whole number, as the engine measures widths.
  const float text_width =
      floorf(gCanvasFontServices->measure(font, text, QdGContextGetDeviceTransform(context)));
  float dx, dy;
  if (!QdCanvasAlignText(alignment, r.size.width, r.size.height, text_width,
                         gCanvasFontServices->getAscent(font),
                         gCanvasFontServices->getDescent(font), &dx, &dy) ||
      !QdCanvasSynchronize(canvas))
    return;
  // dy already includes the ascent: a rectangle at y 10 with top alignment and ascent 12 puts the
  // baseline at 22.
  gCanvasFontServices->draw(context, r.origin.x + dx, r.origin.y + dy, text, font);
}

QdValueRef QdCanvasMeasureText(QdStringRef text, QdValueRef canvas) {
  // Stays null when measuring fails, since the call below writes its result only on success;
  // callers must expect null.
  QdValueRef made = nullptr;
  QdCanvasFontMeasureTextTypographicBoundsOnCanvas(text, canvas, &made);
  return made;
}

// Packs the pair that QdCanvasAlignText unpacks, each input being -1, 0 or 1. Centre and middle
// (0, 0) give 5, right and bottom (1, 1) give 10.
void QdCanvasAlignmentEvaluate(int32_t horizontal, int32_t vertical, int32_t *r_alignment) {
  *r_alignment = (vertical + 1) * 4 + (horizontal + 1);
}

// Measures with the current state's font under the context's device transform, as aligned text
// does, so the bounds belong to the canvas as it is now. r_rectangle is left alone without a
// usable context or when measuring fails.
void QdCanvasFontMeasureTextTypographicBoundsOnCanvas(QdStringRef text, QdValueRef canvas,
                                                      QdValueRef *r_rectangle) {
  QdGContextRef context = QdCanvasGetUsableContext(canvas);
  QdValueRef made;
  if (context != nullptr &&
      QdCanvasFontMeasureTypographicBounds(QdCanvasCurrentState(canvas).font, text,
                                           QdGContextGetDeviceTransform(context), &made))
    *r_rectangle = made;
}

// Follows the same steps and failure rule as the typographic version, but asks the font for image
// bounds.
void QdCanvasFontMeasureTextImageBoundsOnCanvas(QdStringRef text, QdValueRef canvas,
                                                QdValueRef *r_rectangle) {
  QdGContextRef context = QdCanvasGetUsableContext(canvas);
  QdValueRef made;
  if (context != nullptr &&
      QdCanvasFontMeasureImageBounds(QdCanvasCurrentState(canvas).font, text,
                                     QdGContextGetDeviceTransform(context), &made))
    *r_rectangle = made;
}

}  // extern "C"
