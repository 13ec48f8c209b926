// Solid paints and patterns. Both hold their parts as retained values and compare by them; a
// pattern's transform operations make the new transform value first and the pattern only when
// no error is pending after it.
#include "vm/canvas/canvas_paint.h"

#include <math.h>

#include "vm/canvas/canvas_color.h"
#include "vm/canvas/canvas_transform.h"

namespace {

// Building or changing a paint ends in one of two Create functions, which hand a payload of
// borrowed references and a retain callback to QdCanvasValueCreate. Make functions write the new
// value to an out argument; Set functions and the transform operations make a whole new value from
// the old one's other parts and swap it into the variable with QdCanvasReplaceValue. When a step
// fails, the out argument or variable keeps what it held. List forms first turn the list into a
// matrix and then join the route of the float forms. The one field written after creation is the
// solid paint's graphics paint, filled in by QdCanvasSolidPaintGetGPaint.
const QdCanvasSolidPaint &SolidOf(QdValueRef value) {
  return *QdCanvasPayloadOf<QdCanvasSolidPaint>(value);
}

const QdCanvasPattern &PatternOf(QdValueRef value) {
  return *QdCanvasPayloadOf<QdCanvasPattern>(value);
}

// Gives back the colour reference taken by RetainSolid and the graphics paint that
// QdCanvasSolidPaintGetGPaint may have stored since.
void DestroySolid(QdValueRef value) {
  QdValueRelease(SolidOf(value).color);
  QdGPaintRelease(SolidOf(value).graphics);
}

// A paint that has already made its graphics paint still equals a new one of the same colour.
bool EqualSolid(QdValueRef left, QdValueRef right) {
  return left == right || QdValueIsEqualTo(SolidOf(left).color, SolidOf(right).color);
}

// Uses nothing beyond the colour that EqualSolid compares, since equal paints must hash alike.
uint32_t HashSolid(QdValueRef value) {
  return QdValueHash(SolidOf(value).color);
}

// Takes the colour alone: graphics is null in the payload that QdCanvasSolidPaintCreateWithColor
// passes.
void RetainSolid(void *payload) {
  QdValueRetain(static_cast<QdCanvasSolidPaint *>(payload)->color);
}

void DestroyPattern(QdValueRef value) {
  QdValueRelease(PatternOf(value).image);
  QdValueRelease(PatternOf(value).transform);
}

// Parts are compared by value, so patterns holding separately made but equal transforms are equal.
bool EqualPattern(QdValueRef left, QdValueRef right) {
  return left == right || (QdValueIsEqualTo(PatternOf(left).image, PatternOf(right).image) &&
                           QdValueIsEqualTo(PatternOf(left).transform, PatternOf(right).transform));
}

// Mixes just the two parts that EqualPattern compares. A part may be left out of the hash, but one
// hashed without being compared would let equal patterns hash apart.
uint32_t HashPattern(QdValueRef value) {
  return QdValueHash(PatternOf(value).transform) ^ QdValueHash(PatternOf(value).image);
}

// Must stay in step with DestroyPattern, which releases each reference taken here once.
void RetainPattern(void *payload) {
  QdValueRetain(static_cast<QdCanvasPattern *>(payload)->image);
  QdValueRetain(static_cast<QdCanvasPattern *>(payload)->transform);
}

void StorePattern(QdValueRef image, QdValueRef transform, QdValueRef *r_pattern) {
  QdValueRef made;
  if (QdCanvasPatternCreateWithImageAndTransform(image, transform, &made)) *r_pattern = made;
}

// The image or transform may be borrowed from the pattern now in the variable. The new pattern
// therefore takes its own references before the old one is replaced; the other order could free a
// part still in use.
void ReplacePattern(QdValueRef image, QdValueRef transform, QdValueRef *x_pattern) {
  QdValueRef made;
  if (QdCanvasPatternCreateWithImageAndTransform(image, transform, &made))
    QdCanvasReplaceValue(made, x_pattern);
}

// A pattern of the image under an elementary transform, made first as a value of its own.
void StoreDerived(QdValueRef image, const QdGAffineTransform &transform, QdValueRef *r_pattern) {
  // Drops this function's reference to the transform on return; the pattern holds one of its own
  // by then.
  QdAutoRef<QdValueRef> value;
  if (QdCanvasTransformCreateWithGAffineTransform(transform, &value) && !QdErrorIsPending())
    StorePattern(image, value, r_pattern);
}

// The pattern's transform × step, then the pattern of its image and that transform.
void MultiplyBy(QdValueRef *x_pattern, const QdGAffineTransform &step) {
  // Holds the product until ReplacePattern has finished with it. The old pattern is only read
  // here, so a failed or pending error leaves the variable as it was.
  QdAutoRef<QdValueRef> transform;
  if (QdCanvasTransformCreateConcatenated(PatternOf(*x_pattern).transform, step, &transform) &&
      !QdErrorIsPending())
    ReplacePattern(PatternOf(*x_pattern).image, transform, x_pattern);
}

// The step is uninitialised until the list has been accepted, so it is read only on success; a
// refused list leaves the pattern unchanged.
void MultiplyByList(QdValueRef *x_pattern, QdCanvasTransformStep kind, QdProperListRef list) {
  QdGAffineTransform step;
  if (QdCanvasTransformStepFromList(kind, list, &step)) MultiplyBy(x_pattern, step);
}

void StoreDerivedFromList(QdValueRef image, QdCanvasTransformStep kind, QdProperListRef list,
                          QdValueRef *r_pattern) {
  QdGAffineTransform step;
  if (QdCanvasTransformStepFromList(kind, list, &step)) StoreDerived(image, step, r_pattern);
}

}  // namespace

// Entries are matched by position, and the equality and hash functions must be changed as a pair.
const QdValueCustomCallbacks kQdCanvasSolidPaintCallbacks = {
    0, DestroySolid, QdCanvasCopyValue, EqualSolid, HashSolid, nullptr, nullptr, nullptr};
const QdValueCustomCallbacks kQdCanvasPatternCallbacks = {
    0, DestroyPattern, QdCanvasCopyValue, EqualPattern, HashPattern, nullptr, nullptr, nullptr};

// Returns the cached graphics paint without adding a reference, so it lives no longer than the
// paint value. If creation fails the cache stays null and the next call tries again.
QdGPaintRef QdCanvasSolidPaintGetGPaint(QdValueRef paint) {
  // SolidOf gives a const view, so the payload is fetched directly here in order to fill the
  // cache. Neither equality nor the hash sees this write.
  auto &solid = *static_cast<QdCanvasSolidPaint *>(
      QdValueGetCustomPayload(static_cast<QdCustomValueRef>(paint)));
  if (solid.graphics != nullptr) return solid.graphics;
  const QdCanvasColor &c = *QdCanvasPayloadOf<QdCanvasColor>(solid.color);
  // A not-a-number component counts as 0.
  auto finite = [](float v) { return isfinite(v) ? v : 0.0f; };
  // Infinite components also become 0, while finite ones pass unclamped: (infinity, 0.5, 1.5, 1)
  // is handed on as (0, 0.5, 1.5, 1).
  QdGPaintRef made;
  if (QdGSolidPaintCreate(finite(c.red), finite(c.green), finite(c.blue), finite(c.alpha), &made))
    solid.graphics = made;
  return solid.graphics;
}

// Stays outside the extern "C" block because it shares its name with the form taking a transform
// value, and two overloads cannot both have C linkage.
void QdCanvasPatternMakeWithTransformedImage(QdValueRef image, const QdGAffineTransform &transform,
                                             QdValueRef *r_pattern) {
  StoreDerived(image, transform, r_pattern);
}

extern "C" {

bool QdCanvasSolidPaintCreateWithColor(QdValueRef color, QdValueRef *r_paint) {
  // The colour is borrowed at this point; RetainSolid is what gives the new value its own
  // reference.
  const QdCanvasSolidPaint payload = {color, nullptr};
  return QdCanvasValueCreate(kQdCanvasSolidPaintTypeInfo, &payload, sizeof payload, RetainSolid,
                             r_paint);
}

bool QdCanvasPatternCreateWithImageAndTransform(QdValueRef image, QdValueRef transform,
                                                QdValueRef *r_pattern) {
  const QdCanvasPattern payload = {image, transform};
  return QdCanvasValueCreate(kQdCanvasPatternTypeInfo, &payload, sizeof payload, RetainPattern,
                             r_pattern);
}

void QdCanvasSolidPaintMakeWithColor(QdValueRef color, QdValueRef *r_paint) {
  QdValueRef made;
  if (QdCanvasSolidPaintCreateWithColor(color, &made)) *r_paint = made;
}

void QdCanvasSolidPaintGetColor(QdValueRef paint, QdValueRef *r_color) {
  *r_color = QdValueRetain(SolidOf(paint).color);
}

void QdCanvasSolidPaintSetColor(QdValueRef color, QdValueRef *x_paint) {
  QdValueRef made;
  if (QdCanvasSolidPaintCreateWithColor(color, &made)) QdCanvasReplaceValue(made, x_paint);
}

// Uses the shared identity transform value, so no transform has to be made and StorePattern can be
// called directly.
void QdCanvasPatternMakeWithImage(QdValueRef image, QdValueRef *r_pattern) {
  StorePattern(image, kQdCanvasIdentityTransform, r_pattern);
}

void QdCanvasPatternMakeWithTransformedImage(QdValueRef image, QdValueRef transform,
                                             QdValueRef *r_pattern) {
  StorePattern(image, transform, r_pattern);
}

void QdCanvasPatternMakeWithScaledImage(QdValueRef image, float sx, float sy,
                                        QdValueRef *r_pattern) {
  StoreDerived(image, QdGAffineTransformMakeScale(sx, sy), r_pattern);
}

void QdCanvasPatternMakeWithImageScaledWithList(QdValueRef image, QdProperListRef list,
                                                QdValueRef *r_pattern) {
  StoreDerivedFromList(image, QdCanvasTransformStep::kScale, list, r_pattern);
}

void QdCanvasPatternMakeWithRotatedImage(QdValueRef image, float angle, QdValueRef *r_pattern) {
  StoreDerived(image, QdGAffineTransformMakeRotation(angle), r_pattern);
}

void QdCanvasPatternMakeWithTranslatedImage(QdValueRef image, float dx, float dy,
                                            QdValueRef *r_pattern) {
  StoreDerived(image, QdGAffineTransformMakeTranslation(dx, dy), r_pattern);
}

void QdCanvasPatternMakeWithImageTranslatedWithList(QdValueRef image, QdProperListRef list,
                                                    QdValueRef *r_pattern) {
  StoreDerivedFromList(image, QdCanvasTransformStep::kTranslation, list, r_pattern);
}

void QdCanvasPatternGetImage(QdValueRef pattern, QdValueRef *r_image) {
  *r_image = QdValueRetain(PatternOf(pattern).image);
}

// Carries the old transform over to the new pattern; other variables holding the old pattern still
// see the old image.
void QdCanvasPatternSetImage(QdValueRef image, QdValueRef *x_pattern) {
  ReplacePattern(image, PatternOf(*x_pattern).transform, x_pattern);
}

void QdCanvasPatternGetTransform(QdValueRef pattern, QdValueRef *r_transform) {
  *r_transform = QdValueRetain(PatternOf(pattern).transform);
}

void QdCanvasPatternSetTransform(QdValueRef transform, QdValueRef *x_pattern) {
  ReplacePattern(PatternOf(*x_pattern).image, transform, x_pattern);
}

// The matrix is the right-hand factor, as in the other steps, so the given transform acts on the
// image before those already in the pattern.
void QdCanvasPatternTransform(QdValueRef *x_pattern, QdValueRef transform) {
  MultiplyBy(x_pattern, QdCanvasTransformGetGAffineTransform(transform));
}

void QdCanvasPatternScale(QdValueRef *x_pattern, float sx, float sy) {
  MultiplyBy(x_pattern, QdGAffineTransformMakeScale(sx, sy));
}

void QdCanvasPatternScaleWithList(QdValueRef *x_pattern, QdProperListRef list) {
  MultiplyByList(x_pattern, QdCanvasTransformStep::kScale, list);
}

void QdCanvasPatternRotate(QdValueRef *x_pattern, float angle) {
  MultiplyBy(x_pattern, QdGAffineTransformMakeRotation(angle));
}

// The offset is measured in the pattern's own space: after a scale by 2, a translation by (10, 0)
// takes the image's origin to (10, 0) and then, through the scale, to (20, 0).
void QdCanvasPatternTranslate(QdValueRef *x_pattern, float dx, float dy) {
  MultiplyBy(x_pattern, QdGAffineTransformMakeTranslation(dx, dy));
}

void QdCanvasPatternTranslateWithList(QdValueRef *x_pattern, QdProperListRef list) {
  MultiplyByList(x_pattern, QdCanvasTransformStep::kTranslation, list);
}

}  // extern "C"
