// Colour values, compared and hashed by their payload bytes. A component setter given the value
// the component has already (compared as numbers) keeps the very value in the slot.
#include "vm/canvas/canvas_color.h"

#include <string.h>

namespace {

// Wraps four floats as the payload of a canvas value and reads them back through one accessor.
// Creation funnels into QdCanvasColorCreateWithRGBA, which the setters also use: they change a
// copy of the payload and put a newly made value in the caller's slot. When creation fails, the
// caller's slot or result keeps what it held.
const QdCanvasColor &ColorOf(QdValueRef value) {
  return *QdCanvasPayloadOf<QdCanvasColor>(value);
}

// Bytes, not numbers, decide: 0 and -0 differ, while a not-a-number component equals one with the
// same bits. This relies on the structure having no padding.
bool Equal(QdValueRef left, QdValueRef right) {
  return left == right || memcmp(&ColorOf(left), &ColorOf(right), sizeof(QdCanvasColor)) == 0;
}

// Hashes the same bytes that Equal compares, so equal colours hash alike; the two must change
// together.
uint32_t Hash(QdValueRef value) {
  return QdCanvasHashPayload(&ColorOf(value), sizeof(QdCanvasColor));
}

// An alpha of at least 1 is left out; a not-a-number alpha is shown.
bool Describe(QdValueRef value, QdStringRef *r_description) {
  const QdCanvasColor &c = ColorOf(value);
  // Alpha 0.5 on red gives "<color: 1, 0, 0, 0.5>", while alpha 1 or 2 gives "<color: 1, 0, 0>".
  if (c.alpha >= 1)
    return QdStringFormat(r_description, "<color: %g, %g, %g>", double(c.red), double(c.green),
                          double(c.blue));
  return QdStringFormat(r_description, "<color: %g, %g, %g, %g>", double(c.red), double(c.green),
                        double(c.blue), double(c.alpha));
}

void SetComponent(float QdCanvasColor::*component, float value, QdValueRef *x_color) {
  QdCanvasColor color = ColorOf(*x_color);
  // Setting 0 over -0 changes nothing, since they compare equal. Not-a-number never compares
  // equal, so setting it goes on to make a new value.
  if (color.*component == value) return;
  color.*component = value;
  QdValueRef made;
  if (QdCanvasColorCreateWithRGBA(color.red, color.green, color.blue, color.alpha, &made))
    QdCanvasReplaceValue(made, x_color);
}

}  // namespace

// Entries are matched by position, so their order must follow the callback structure's fields.
const QdValueCustomCallbacks kQdCanvasColorCallbacks = {0,    nullptr,  QdCanvasCopyValue, Equal,
                                                        Hash, Describe, nullptr,           nullptr};

extern "C" {

bool QdCanvasColorCreateWithRGBA(float red, float green, float blue, float alpha,
                                 QdValueRef *r_color) {
  // Filled by position, so the arguments must stay in the structure's field order.
  const QdCanvasColor color = {red, green, blue, alpha};
  return QdCanvasValueCreate(kQdCanvasColorTypeInfo, &color, sizeof color, nullptr, r_color);
}

void QdCanvasColorMakeRGBA(float red, float green, float blue, float alpha, QdValueRef *r_color) {
  QdValueRef made;
  if (QdCanvasColorCreateWithRGBA(red, green, blue, alpha, &made)) *r_color = made;
}

// A list that QdCanvasColorFromList turns down leaves r_color untouched.
void QdCanvasColorMakeWithList(QdProperListRef list, QdValueRef *r_color) {
  float c[4];
  if (QdCanvasColorFromList(list, c)) QdCanvasColorMakeRGBA(c[0], c[1], c[2], c[3], r_color);
}

void QdCanvasColorGetRed(QdValueRef color, float *r_value) {
  *r_value = ColorOf(color).red;
}

void QdCanvasColorGetGreen(QdValueRef color, float *r_value) {
  *r_value = ColorOf(color).green;
}

void QdCanvasColorGetBlue(QdValueRef color, float *r_value) {
  *r_value = ColorOf(color).blue;
}

void QdCanvasColorGetAlpha(QdValueRef color, float *r_value) {
  *r_value = ColorOf(color).alpha;
}

void QdCanvasColorSetRed(float value, QdValueRef *x_color) {
  SetComponent(&QdCanvasColor::red, value, x_color);
}

void QdCanvasColorSetGreen(float value, QdValueRef *x_color) {
  SetComponent(&QdCanvasColor::green, value, x_color);
}

void QdCanvasColorSetBlue(float value, QdValueRef *x_color) {
  SetComponent(&QdCanvasColor::blue, value, x_color);
}

void QdCanvasColorSetAlpha(float value, QdValueRef *x_color) {
  SetComponent(&QdCanvasColor::alpha, value, x_color);
}

}  // extern "C"
