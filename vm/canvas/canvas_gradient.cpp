// Gradient stops and gradients. Every setter and operation copies the gradient's fields,
// changes the one it is about and makes the gradient anew, so the other fields are kept. A ramp
// must hold gradient stops only, in order of offset, each within 0..1; an element that is not
// a stop is an error rather than a silent failure that would hand back nothing.
#include "vm/canvas/canvas_gradient.h"

#include "vm/canvas/canvas_names.h"
#include "vm/canvas/canvas_rectangle.h"
#include "vm/canvas/canvas_transform.h"

namespace {

// Builds and edits two kinds of immutable value: a stop, which pairs an offset with a colour, and
// a gradient, which holds a ramp of stops, a transform and a few settings. The from, to and via
// points are not stored. They are the images of the unit points (0,0), (1,0) and (0,1) under the
// transform, so moving a point means solving for a new transform. Edits pass through
// ChangeGradient or ReplaceStop, which put a new value in the variable only once it has been made.
// Ramps are checked when they are set, and a single added stop is inserted in order.
const QdCanvasGradientStop &StopOf(QdValueRef value) {
  return *QdCanvasPayloadOf<QdCanvasGradientStop>(value);
}

void DestroyStop(QdValueRef value) {
  QdValueRelease(StopOf(value).color);
}

// Stops that are not the same value need equal offsets and equal colours. The identity test lets a
// stop with a not-a-number offset equal itself.
bool EqualStop(QdValueRef left, QdValueRef right) {
  return left == right || (StopOf(left).offset == StopOf(right).offset &&
                           QdValueIsEqualTo(StopOf(left).color, StopOf(right).color));
}

// 0 and -0 are equal offsets, so both hash as 0.
uint32_t HashStop(QdValueRef value) {
  return QdValueHash(StopOf(value).color) ^ QdHashDouble(double(StopOf(value).offset) + 0.0);
}

void RetainStop(void *payload) {
  QdValueRetain(static_cast<QdCanvasGradientStop *>(payload)->color);
}

// Releases the two references RetainGradient takes; a new counted field would have to be added to
// both.
void DestroyGradient(QdValueRef value) {
  QdValueRelease(QdCanvasGradientGetPayload(value).ramp);
  QdValueRelease(QdCanvasGradientGetPayload(value).transform);
}

bool EqualGradient(QdValueRef left, QdValueRef right) {
  if (left == right) return true;
  const QdCanvasGradient &l = QdCanvasGradientGetPayload(left);
  const QdCanvasGradient &r = QdCanvasGradientGetPayload(right);
  return l.function == r.function && QdValueIsEqualTo(l.ramp, r.ramp) && l.flags == r.flags &&
         l.repeat == r.repeat && QdValueIsEqualTo(l.transform, r.transform) && l.filter == r.filter;
}

// Leaves out the function and the filter, which Equal does compare. That is allowed, since equal
// gradients still hash alike; gradients that differ only in function merely share a hash.
uint32_t HashGradient(QdValueRef value) {
  const QdCanvasGradient &g = QdCanvasGradientGetPayload(value);
  return QdValueHash(g.ramp) ^ QdValueHash(g.transform) ^ QdHashInteger(g.repeat) ^
         QdHashInteger((g.flags & kQdCanvasGradientMirror) != 0) ^
         QdHashInteger((g.flags & kQdCanvasGradientWrap) != 0);
}

// Gradient structs are filled with borrowed references, and this gives the new value its own.
void RetainGradient(void *payload) {
  QdValueRetain(static_cast<QdCanvasGradient *>(payload)->ramp);
  QdValueRetain(static_cast<QdCanvasGradient *>(payload)->transform);
}

// Demands exactly the stop type, so that StopOf can read the element's payload afterwards.
bool IsStop(QdValueRef element) {
  return QdValueGetTypeInfo(element) == kQdCanvasGradientStopTypeInfo;
}

bool ThrowNotAStop() {
  return QdErrorCreateAndThrowWithMessage(kQdCanvasGradientInvalidRampErrorTypeInfo,
                                          QdSTR("gradient ramp element is not a gradient stop"),
                                          nullptr);
}

// Both ends are allowed: 0 and 1 are in range.
bool OutOfRange(float offset) {
  return offset < 0 || offset > 1;
}

bool CreateGradient(const QdCanvasGradient &gradient, QdValueRef *r_gradient) {
  return QdCanvasValueCreate(kQdCanvasGradientTypeInfo, &gradient, sizeof gradient, RetainGradient,
                             r_gradient);
}

// If the new gradient cannot be made, the variable keeps the old one.
void ReplaceGradient(const QdCanvasGradient &gradient, QdValueRef *x_gradient) {
  QdValueRef made;
  if (CreateGradient(gradient, &made)) QdCanvasReplaceValue(made, x_gradient);
}

// Replaces the gradient in the slot by a copy that change has altered.
template <typename Change>
void ChangeGradient(QdValueRef *x_gradient, Change change) {
  // A plain struct copy that takes no references. The ramp and the transform stay alive through
  // the gradient still in the variable until the new value has retained them.
  QdCanvasGradient gradient = QdCanvasGradientGetPayload(*x_gradient);
  change(gradient);
  ReplaceGradient(gradient, x_gradient);
}

void ReplaceTransform(QdValueRef transform, QdValueRef *x_gradient) {
  ChangeGradient(x_gradient, [transform](QdCanvasGradient &g) { g.transform = transform; });
}

// The colour may belong to the very stop being replaced, so the new stop, which retains it, is
// made before the old one is given up.
void ReplaceStop(float offset, QdValueRef color, QdValueRef *x_stop) {
  QdValueRef made;
  if (QdCanvasGradientStopCreate(offset, color, &made)) QdCanvasReplaceValue(made, x_stop);
}

// The point the transform maps the unit point to, as a point value.
void StoreMappedPoint(QdValueRef gradient, QdGPoint unit, QdValueRef *r_point) {
  const QdGAffineTransform &t =
      QdCanvasTransformGetGAffineTransform(QdCanvasGradientGetPayload(gradient).transform);
  QdValueRef made;
  if (QdCanvasPointCreateWithGPoint(QdGPointApplyAffineTransform(unit, t), &made)) *r_point = made;
}

// Moves one of the from (0), to (1) and via (2) points, keeping the other two.
void SetMappedPoint(int which, QdValueRef point, QdValueRef *x_gradient) {
  const QdGAffineTransform &t =
      QdCanvasTransformGetGAffineTransform(QdCanvasGradientGetPayload(*x_gradient).transform);
  // All three points are worked out from the old transform first, so that the two not being set
  // stay where they are.
  QdGPoint points[3] = {QdGPointApplyAffineTransform({0, 0}, t),
                        QdGPointApplyAffineTransform({1, 0}, t),
                        QdGPointApplyAffineTransform({0, 1}, t)};
  QdCanvasPointGetGPoint(point, &points[which]);
  // The new transform has to send (0,0) to f, (1,0) to the second point and (0,1) to v. Its
  // columns are therefore the differences from f, with f as the translation.
  const QdGPoint &f = points[0], &to = points[1], &v = points[2];
  QdAutoRef<QdValueRef> transform;
  // With from (10,10), to (110,10) and via (10,60) the matrix is {100, 0, 0, 50, 10, 10}. Moving
  // from to (20,10) gives {90, 0, -10, 50, 20, 10}. The gradient changes only if the transform was
  // made and no error is pending.
  if (QdCanvasTransformCreateWithGAffineTransform(
          {to.x - f.x, to.y - f.y, v.x - f.x, v.y - f.y, f.x, f.y}, &transform) &&
      !QdErrorIsPending())
    ReplaceTransform(transform, x_gradient);
}

// The gradient's transform × step, then the gradient with that transform.
void MultiplyBy(QdValueRef *x_gradient, const QdGAffineTransform &step) {
  // Holds the product only for the length of the call; the new gradient retains it. As in
  // SetMappedPoint, a pending error leaves the gradient unchanged.
  QdAutoRef<QdValueRef> transform;
  if (QdCanvasTransformCreateConcatenated(QdCanvasGradientGetPayload(*x_gradient).transform, step,
                                          &transform) &&
      !QdErrorIsPending())
    ReplaceTransform(transform, x_gradient);
}

// A list that does not yield a step leaves the gradient as it was.
void MultiplyByList(QdValueRef *x_gradient, QdCanvasTransformStep kind, QdProperListRef list) {
  QdGAffineTransform step;
  if (QdCanvasTransformStepFromList(kind, list, &step)) MultiplyBy(x_gradient, step);
}

// The index a new stop of the offset goes to: after every stop of a smaller or equal offset.
bool FindStopIndex(QdProperListRef ramp, float offset, uint32_t *r_index) {
  const uint32_t length = QdProperListGetLength(ramp);
  for (uint32_t i = 0; i < length; i++) {
    QdValueRef element = QdProperListFetchElementAtIndex(ramp, i);
    if (!IsStop(element)) return ThrowNotAStop();
    // The strict comparison puts a new stop behind those with the same offset: adding 0.5 to a
    // ramp of 0, 0.5, 0.5, 1 gives index 3, and adding 1 gives 4, the length.
    if (StopOf(element).offset > offset) {
      *r_index = i;
      return true;
    }
  }
  *r_index = length;
  return true;
}

}  // namespace

const QdValueCustomCallbacks kQdCanvasGradientStopCallbacks = {
    0, DestroyStop, QdCanvasCopyValue, EqualStop, HashStop, nullptr, nullptr, nullptr};
const QdValueCustomCallbacks kQdCanvasGradientCallbacks = {
    0, DestroyGradient, QdCanvasCopyValue, EqualGradient, HashGradient, nullptr, nullptr, nullptr};

// The reference points into the gradient value and must not be used after that value has been
// replaced.
const QdCanvasGradient &QdCanvasGradientGetPayload(QdValueRef gradient) {
  return *QdCanvasPayloadOf<QdCanvasGradient>(gradient);
}

extern "C" {

// The offset is not checked here. A stop at 1.5 can be made, and is refused when a ramp containing
// it is set or when it is added to a gradient.
bool QdCanvasGradientStopCreate(float offset, QdValueRef color, QdValueRef *r_stop) {
  const QdCanvasGradientStop payload = {offset, color};
  return QdCanvasValueCreate(kQdCanvasGradientStopTypeInfo, &payload, sizeof payload, RetainStop,
                             r_stop);
}

// An empty ramp passes, so a caller that needs at least one stop has to test for that itself, as
// QdCanvasGradientMakeWithRamp does.
bool QdCanvasGradientCheckRamp(QdProperListRef ramp) {
  const uint32_t length = QdProperListGetLength(ramp);
  float previous = 0;
  for (uint32_t i = 0; i < length; i++) {
    QdValueRef element = QdProperListFetchElementAtIndex(ramp, i);
    if (!IsStop(element)) return ThrowNotAStop();
    const float offset = StopOf(element).offset;
    // A not-a-number offset passes both tests.
    if (OutOfRange(offset)) return QdCanvasThrow(kQdCanvasGradientStopRangeErrorTypeInfo);
    // Equal neighbours are allowed, which permits a hard colour edge: 0, 0.5, 0.5, 1 passes, while
    // 0.5, 0.2 raises the order error.
    if (i > 0 && offset < previous) return QdCanvasThrow(kQdCanvasGradientStopOrderErrorTypeInfo);
    previous = offset;
  }
  return true;
}

void QdCanvasGradientStopMake(float offset, QdValueRef color, QdValueRef *r_stop) {
  QdValueRef made;
  if (QdCanvasGradientStopCreate(offset, color, &made)) *r_stop = made;
}

void QdCanvasGradientStopGetOffset(QdValueRef stop, float *r_offset) {
  *r_offset = StopOf(stop).offset;
}

// Only the variable's stop changes; a gradient whose ramp holds the old stop keeps that one.
void QdCanvasGradientStopSetOffset(float offset, QdValueRef *x_stop) {
  ReplaceStop(offset, StopOf(*x_stop).color, x_stop);
}

// The caller gets its own reference, so the colour outlives the stop if need be.
void QdCanvasGradientStopGetColor(QdValueRef stop, QdValueRef *r_color) {
  *r_color = QdValueRetain(StopOf(stop).color);
}

void QdCanvasGradientStopSetColor(QdValueRef color, QdValueRef *x_stop) {
  ReplaceStop(StopOf(*x_stop).offset, color, x_stop);
}

void QdCanvasGradientEvaluateType(int32_t type, int32_t *r_type) {
  *r_type = type;
}

// The type number is stored unchecked, and nothing is written to *r_gradient unless the ramp
// passes and the value is made.
void QdCanvasGradientMakeWithRamp(int32_t type, QdProperListRef ramp, QdValueRef *r_gradient) {
  if (QdProperListIsEmpty(ramp)) {
    QdCanvasThrow(kQdCanvasGradientInvalidRampErrorTypeInfo);
    return;
  }
  if (!QdCanvasGradientCheckRamp(ramp)) return;
  // Value initialisation zeroes the fields not set below, so a new gradient has the filter 0 and
  // neither mirror nor wrap.
  QdCanvasGradient gradient{};
  gradient.function = type;
  gradient.ramp = ramp;
  gradient.repeat = 1;
  // The identity puts from at (0,0), to at (1,0) and via at (0,1) until a transform or a point is
  // set.
  gradient.transform = kQdCanvasIdentityTransform;
  QdValueRef made;
  if (CreateGradient(gradient, &made)) *r_gradient = made;
}

void QdCanvasGradientGetRamp(QdValueRef gradient, QdProperListRef *r_ramp) {
  *r_ramp = static_cast<QdProperListRef>(QdValueRetain(QdCanvasGradientGetPayload(gradient).ramp));
}

// The whole ramp is checked before the gradient is touched, so a bad one leaves the old ramp in
// place.
void QdCanvasGradientSetRamp(QdProperListRef ramp, QdValueRef *x_gradient) {
  if (QdCanvasGradientCheckRamp(ramp))
    ChangeGradient(x_gradient, [ramp](QdCanvasGradient &g) { g.ramp = ramp; });
}

void QdCanvasGradientGetTypeAsString(QdValueRef gradient, QdStringRef *r_type) {
  QdStringRef name;
  // *r_type is written only when the stored function has a name.
  if (QdCanvasNumberToName(kQdCanvasGradientTypeNames,
                           QdCanvasGradientGetPayload(gradient).function, &name))
    *r_type = name;
}

// An unknown name raises the type error and the gradient keeps its function.
void QdCanvasGradientSetTypeAsString(QdStringRef type, QdValueRef *x_gradient) {
  int32_t function;
  if (!QdCanvasNameToNumber(kQdCanvasGradientTypeNames, type, &function)) {
    QdCanvasThrow(kQdCanvasGradientTypeErrorTypeInfo);
    return;
  }
  ChangeGradient(x_gradient, [function](QdCanvasGradient &g) { g.function = function; });
}

void QdCanvasGradientGetRepeat(QdValueRef gradient, int32_t *r_repeat) {
  *r_repeat = QdCanvasGradientGetPayload(gradient).repeat;
}

void QdCanvasGradientSetRepeat(int32_t repeat, QdValueRef *x_gradient) {
  ChangeGradient(x_gradient, [repeat](QdCanvasGradient &g) { g.repeat = repeat; });
}

void QdCanvasGradientGetWrap(QdValueRef gradient, bool *r_wrap) {
  *r_wrap = (QdCanvasGradientGetPayload(gradient).flags & kQdCanvasGradientWrap) != 0;
}

void QdCanvasGradientSetWrap(bool wrap, QdValueRef *x_gradient) {
  ChangeGradient(x_gradient, [wrap](QdCanvasGradient &g) {
    // Only the wrap bit changes, so the mirror setting in the same word survives.
    g.flags = wrap ? g.flags | kQdCanvasGradientWrap : g.flags & ~kQdCanvasGradientWrap;
  });
}

void QdCanvasGradientGetMirror(QdValueRef gradient, bool *r_mirror) {
  *r_mirror = (QdCanvasGradientGetPayload(gradient).flags & kQdCanvasGradientMirror) != 0;
}

void QdCanvasGradientSetMirror(bool mirror, QdValueRef *x_gradient) {
  ChangeGradient(x_gradient, [mirror](QdCanvasGradient &g) {
    g.flags = mirror ? g.flags | kQdCanvasGradientMirror : g.flags & ~kQdCanvasGradientMirror;
  });
}

void QdCanvasGradientGetFrom(QdValueRef gradient, QdValueRef *r_point) {
  StoreMappedPoint(gradient, {0, 0}, r_point);
}

void QdCanvasGradientGetTo(QdValueRef gradient, QdValueRef *r_point) {
  StoreMappedPoint(gradient, {1, 0}, r_point);
}

void QdCanvasGradientGetVia(QdValueRef gradient, QdValueRef *r_point) {
  StoreMappedPoint(gradient, {0, 1}, r_point);
}

// The to and via points stay in place, so both axes of the transform change along with its origin.
void QdCanvasGradientSetFrom(QdValueRef point, QdValueRef *x_gradient) {
  SetMappedPoint(0, point, x_gradient);
}

void QdCanvasGradientSetTo(QdValueRef point, QdValueRef *x_gradient) {
  SetMappedPoint(1, point, x_gradient);
}

void QdCanvasGradientSetVia(QdValueRef point, QdValueRef *x_gradient) {
  SetMappedPoint(2, point, x_gradient);
}

void QdCanvasGradientGetTransform(QdValueRef gradient, QdValueRef *r_transform) {
  *r_transform = QdValueRetain(QdCanvasGradientGetPayload(gradient).transform);
}

// Replaces the transform outright, whereas QdCanvasGradientTransform multiplies the current one.
void QdCanvasGradientSetTransform(QdValueRef transform, QdValueRef *x_gradient) {
  ReplaceTransform(transform, x_gradient);
}

void QdCanvasGradientAddStop(QdValueRef stop, QdValueRef *x_gradient) {
  const float offset = StopOf(stop).offset;
  // Tested here because FindStopIndex looks only at the stops already in the ramp and would
  // happily place an offset of 2 at the end.
  if (OutOfRange(offset)) {
    QdCanvasThrow(kQdCanvasGradientStopRangeErrorTypeInfo);
    return;
  }
  QdProperListRef ramp = nullptr;
  uint32_t index = 0;
  QdProperListRef copy;
  // Works on a mutable copy, as the ramp belongs to the old gradient and may be shared with other
  // values.
  if (!QdProperListMutableCopy(QdCanvasGradientGetPayload(*x_gradient).ramp, &ramp)) return;
  // On failure the mutable copy is released and the gradient is left alone.
  if (!FindStopIndex(ramp, offset, &index) || !QdProperListInsertElement(ramp, stop, index)) {
    QdValueRelease(ramp);
    return;
  }
  if (!QdProperListCopyAndRelease(ramp, &copy)) return;
  // Drops this function's reference at the end, after the new gradient has retained the list.
  QdAutoRef<QdProperListRef> inserted(copy);
  ChangeGradient(x_gradient, [copy](QdCanvasGradient &g) { g.ramp = copy; });
}

void QdCanvasGradientTransform(QdValueRef *x_gradient, QdValueRef transform) {
  MultiplyBy(x_gradient, QdCanvasTransformGetGAffineTransform(transform));
}

void QdCanvasGradientScale(QdValueRef *x_gradient, float sx, float sy) {
  MultiplyBy(x_gradient, QdGAffineTransformMakeScale(sx, sy));
}

// Takes the scale factors from a list, which is turned into a matrix before the gradient's
// transform is multiplied.
void QdCanvasGradientScaleWithList(QdValueRef *x_gradient, QdProperListRef list) {
  MultiplyByList(x_gradient, QdCanvasTransformStep::kScale, list);
}

// The angle is passed on without conversion, in whatever unit QdGAffineTransformMakeRotation
// takes.
void QdCanvasGradientRotate(QdValueRef *x_gradient, float angle) {
  MultiplyBy(x_gradient, QdGAffineTransformMakeRotation(angle));
}

void QdCanvasGradientTranslate(QdValueRef *x_gradient, float dx, float dy) {
  MultiplyBy(x_gradient, QdGAffineTransformMakeTranslation(dx, dy));
}

void QdCanvasGradientTranslateWithList(QdValueRef *x_gradient, QdProperListRef list) {
  MultiplyByList(x_gradient, QdCanvasTransformStep::kTranslation, list);
}

}  // extern "C"
