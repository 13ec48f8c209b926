// Rectangle and point values. Both compare and hash by their payload bytes, so 0 and -0 are
// different coordinates; edge setters move a rectangle, only width and height resize it.
#include "vm/canvas/canvas_rectangle.h"

#include <string.h>

namespace {

// Reads rectangles and points out of their values' payloads and answers each change with a new
// value: the payload is copied, the copy altered, a value made of it and handed to
// QdCanvasReplaceValue for the caller's slot. Two callback tables bind comparison, hashing and
// description to the two kinds. The exported functions are thin wrappers over the helpers above
// them. Where a result needs a new value, it is written only once that value has been made, so a
// failure leaves the output or the slot as it was.
const QdGRectangle &RectangleOf(QdValueRef value) {
  return *QdCanvasPayloadOf<QdGRectangle>(value);
}

const QdGPoint &PointOf(QdValueRef value) {
  return *QdCanvasPayloadOf<QdGPoint>(value);
}

// Identity is tested first, which spares the memcmp for one and the same value. Because bytes
// decide, two values holding the same not-a-number bits are equal, which a float comparison would
// deny.
template <typename Payload>
bool EqualBytes(QdValueRef left, QdValueRef right) {
  return left == right || memcmp(QdCanvasPayloadOf<Payload>(left),
                                 QdCanvasPayloadOf<Payload>(right), sizeof(Payload)) == 0;
}

// Covers exactly the bytes EqualBytes compares, so equal values get equal hashes. Loosening one of
// the two, say by treating 0 and -0 alike, means changing the other as well.
template <typename Payload>
uint32_t HashBytes(QdValueRef value) {
  return QdCanvasHashPayload(QdCanvasPayloadOf<Payload>(value), sizeof(Payload));
}

// The foundation's formatter writes numbers in the "C" locale, whatever the process's.
bool DescribeRectangle(QdValueRef value, QdStringRef *r_description) {
  const QdGRectangle &r = RectangleOf(value);
  // The text shows the far corner, not the size: origin (10, 20) with size 30 by 40 ends in (40,
  // 60).
  const float right = r.origin.x + r.size.width, bottom = r.origin.y + r.size.height;
  return QdStringFormat(r_description, "<rectangle (%g, %g) - (%g, %g)>", double(r.origin.x),
                        double(r.origin.y), double(right), double(bottom));
}

bool DescribePoint(QdValueRef value, QdStringRef *r_description) {
  return QdStringFormat(r_description, "(%g, %g)", double(PointOf(value).x),
                        double(PointOf(value).y));
}

// Assigns plainly, so whatever r_value held before is overwritten without being handed on; a slot
// that already holds a value goes through ReplaceRectangle instead.
void StoreRectangle(const QdGRectangle &rectangle, QdValueRef *r_value) {
  QdValueRef made;
  if (QdCanvasRectangleCreateWithGRectangle(rectangle, &made)) *r_value = made;
}

void ReplaceRectangle(const QdGRectangle &rectangle, QdValueRef *x_rectangle) {
  QdValueRef made;
  if (QdCanvasRectangleCreateWithGRectangle(rectangle, &made))
    QdCanvasReplaceValue(made, x_rectangle);
}

// Replaces the rectangle in the slot by a copy that change has altered.
template <typename Change>
void ChangeRectangle(QdValueRef *x_rectangle, Change change) {
  // A copy, not a reference: change must not write into the payload of the value still in the
  // slot.
  QdGRectangle r = RectangleOf(*x_rectangle);
  change(r);
  ReplaceRectangle(r, x_rectangle);
}

void ReplacePoint(const QdGPoint &point, QdValueRef *x_point) {
  QdValueRef made;
  if (QdCanvasPointCreateWithGPoint(point, &made)) QdCanvasReplaceValue(made, x_point);
}

}  // namespace

// Entries are matched by position. Equality and hashing must be instantiated for the same payload
// type.
const QdValueCustomCallbacks kQdCanvasRectangleCallbacks = {0,
                                                            nullptr,
                                                            QdCanvasCopyValue,
                                                            EqualBytes<QdGRectangle>,
                                                            HashBytes<QdGRectangle>,
                                                            DescribeRectangle,
                                                            nullptr,
                                                            nullptr};
const QdValueCustomCallbacks kQdCanvasPointCallbacks = {
    0,       nullptr, QdCanvasCopyValue, EqualBytes<QdGPoint>, HashBytes<QdGPoint>, DescribePoint,
    nullptr, nullptr};

extern "C" {

bool QdCanvasRectangleCreateWithGRectangle(QdGRectangle rectangle, QdValueRef *r_value) {
  return QdCanvasValueCreate(kQdCanvasRectangleTypeInfo, &rectangle, sizeof rectangle, nullptr,
                             r_value);
}

void QdCanvasRectangleGetGRectangle(QdValueRef rectangle, QdGRectangle *r_rectangle) {
  *r_rectangle = RectangleOf(rectangle);
}

bool QdCanvasPointCreateWithGPoint(QdGPoint point, QdValueRef *r_value) {
  return QdCanvasValueCreate(kQdCanvasPointTypeInfo, &point, sizeof point, nullptr, r_value);
}

void QdCanvasPointGetGPoint(QdValueRef point, QdGPoint *r_point) {
  *r_point = PointOf(point);
}

// The edges are not sorted: left 50 and right 20 are kept as a width of -30.
void QdCanvasRectangleMakeWithLTRB(float left, float top, float right, float bottom,
                                   QdValueRef *r_rectangle) {
  StoreRectangle({{left, top}, {right - left, bottom - top}}, r_rectangle);
}

void QdCanvasRectangleMakeWithList(QdProperListRef list, QdValueRef *r_rectangle) {
  QdGRectangle rectangle;
  if (QdCanvasRectangleFromList(list, &rectangle)) StoreRectangle(rectangle, r_rectangle);
}

void QdCanvasRectangleGetLeft(QdValueRef rectangle, float *r_value) {
  *r_value = RectangleOf(rectangle).origin.x;
}

void QdCanvasRectangleGetTop(QdValueRef rectangle, float *r_value) {
  *r_value = RectangleOf(rectangle).origin.y;
}

// The edge is not stored but added up on each call, so rounding can show: left 100000000 and right
// 1 give a width of -100000000 in single precision, and the right edge then reads 0.
void QdCanvasRectangleGetRight(QdValueRef rectangle, float *r_value) {
  *r_value = RectangleOf(rectangle).origin.x + RectangleOf(rectangle).size.width;
}

void QdCanvasRectangleGetBottom(QdValueRef rectangle, float *r_value) {
  *r_value = RectangleOf(rectangle).origin.y + RectangleOf(rectangle).size.height;
}

void QdCanvasRectangleGetWidth(QdValueRef rectangle, float *r_value) {
  *r_value = RectangleOf(rectangle).size.width;
}

void QdCanvasRectangleGetHeight(QdValueRef rectangle, float *r_value) {
  *r_value = RectangleOf(rectangle).size.height;
}

void QdCanvasRectangleSetLeft(float value, QdValueRef *x_rectangle) {
  ChangeRectangle(x_rectangle, [value](QdGRectangle &r) { r.origin.x = value; });
}

void QdCanvasRectangleSetTop(float value, QdValueRef *x_rectangle) {
  ChangeRectangle(x_rectangle, [value](QdGRectangle &r) { r.origin.y = value; });
}

// Solves right = x + width for x: a rectangle from 10 to 40 given the right edge 100 spans 70 to
// 100.
void QdCanvasRectangleSetRight(float value, QdValueRef *x_rectangle) {
  ChangeRectangle(x_rectangle, [value](QdGRectangle &r) { r.origin.x = value - r.size.width; });
}

void QdCanvasRectangleSetBottom(float value, QdValueRef *x_rectangle) {
  ChangeRectangle(x_rectangle, [value](QdGRectangle &r) { r.origin.y = value - r.size.height; });
}

// The origin stays, so the right edge gives way: 10 to 40 with the width 50 becomes 10 to 60.
void QdCanvasRectangleSetWidth(float value, QdValueRef *x_rectangle) {
  ChangeRectangle(x_rectangle, [value](QdGRectangle &r) { r.size.width = value; });
}

void QdCanvasRectangleSetHeight(float value, QdValueRef *x_rectangle) {
  ChangeRectangle(x_rectangle, [value](QdGRectangle &r) { r.size.height = value; });
}

void QdCanvasPointMake(float x, float y, QdValueRef *r_point) {
  QdValueRef made;
  if (QdCanvasPointCreateWithGPoint({x, y}, &made)) *r_point = made;
}

void QdCanvasPointMakeWithList(QdProperListRef list, QdValueRef *r_point) {
  QdGPoint point;
  QdValueRef made;
  // The order of the two calls matters: point has no value until the list has been read.
  if (QdCanvasPointFromList(list, &point) && QdCanvasPointCreateWithGPoint(point, &made))
    *r_point = made;
}

void QdCanvasPointGetX(QdValueRef point, float *r_value) {
  *r_value = PointOf(point).x;
}

void QdCanvasPointGetY(QdValueRef point, float *r_value) {
  *r_value = PointOf(point).y;
}

void QdCanvasPointSetX(float value, QdValueRef *x_point) {
  ReplacePoint({value, PointOf(*x_point).y}, x_point);
}

void QdCanvasPointSetY(float value, QdValueRef *x_point) {
  ReplacePoint({PointOf(*x_point).x, value}, x_point);
}

}  // extern "C"
