// The geometry rows of every object. Each read takes the plain or the effective rectangle by
// the row's form; each write changes that rectangle and applies it through one operation.
// Coordinates are 16-bit and wrap; halves are the unsigned sizes shifted right.
#include "engine/properties/object_geometry_properties.h"

#include "engine/object/object.h"

namespace {

// Each value is the property id in a row and, except for the location lock, also the template
// argument that picks the case in GetGeometry and SetGeometry.
enum Geometry : uint32_t {
  kRectangle = 264,
  kWidth = 274,
  kHeight = 257,
  kLeft = 258,
  kRight = 265,
  kTop = 269,
  kBottom = 228,
  kLocation = 259,
  kTopLeft = 270,
  kTopRight = 271,
  kBottomLeft = 229,
  kBottomRight = 230,
  kLockLocation = 260,
};

QdObject *Self(void *reference) {
  return static_cast<QdObjectPropertyRef *>(reference)->object;
}

// Keeps the low 16 bits and reads them as signed, so 40000 becomes -25536. Going through unsigned
// types makes the narrowing well defined for negative sums too.
int16_t Wrap(int32_t value) {
  return int16_t(uint16_t(uint32_t(value)));
}

// The right and bottom edges lie just past the last pixel: x 10 with width 100 gives 110.
QdPoint Corner(const QdRectangle &r, bool right, bool bottom) {
  return {Wrap(r.x + (right ? r.width : 0)), Wrap(r.y + (bottom ? r.height : 0))};
}

// One function is made per property and form, so the switch is settled at compile time and the row
// needs no further data.
template <Geometry kWhich, bool kEffective>
void GetGeometry(QdExecContext *ctx, void *reference, void *r_value) {
  QdRectangle r = Self(reference)->getRectangle(kEffective);
  switch (kWhich) {
    case kRectangle:
      *(QdRectangle *)r_value = r;
      return;
    // The sizes and edges are written as 32-bit values although their rows are typed as 16-bit, so
    // the result must have room for 32 bits.
    case kWidth:
      *(uint32_t *)r_value = r.width;
      return;
    case kHeight:
      *(uint32_t *)r_value = r.height;
      return;
    case kLeft:
      *(int32_t *)r_value = r.x;
      return;
    case kTop:
      *(int32_t *)r_value = r.y;
      return;
    case kRight:
      *(int32_t *)r_value = Wrap(r.x + r.width);
      return;
    case kBottom:
      *(int32_t *)r_value = Wrap(r.y + r.height);
      return;
    // Odd sizes round down: x 10 with width 5 gives 12.
    case kLocation:
      *(QdPoint *)r_value = {Wrap(r.x + (r.width >> 1)), Wrap(r.y + (r.height >> 1))};
      return;
    case kTopLeft:
      *(QdPoint *)r_value = Corner(r, false, false);
      return;
    case kTopRight:
      *(QdPoint *)r_value = Corner(r, true, false);
      return;
    case kBottomLeft:
      *(QdPoint *)r_value = Corner(r, false, true);
      return;
    case kBottomRight:
      *(QdPoint *)r_value = Corner(r, true, true);
      return;
    default:
      return;
  }
}

// Width and height keep the centre unless the location is locked, and are at least 1.
void Resize(int16_t &origin, uint16_t &size, uint32_t value, bool locked) {
  // Going from origin 10, size 100 to size 50 moves the origin by 25 to 35, and the centre stays
  // at 60. An odd difference rounds downwards: from 10 to 13 the origin moves by -2, so the far
  // edge gains 1.
  uint16_t newSize = value == 0 ? 1 : uint16_t(value);
  if (!locked) origin = Wrap(origin + ((int32_t(size) - int32_t(newSize)) >> 1));
  size = newSize;
}

template <Geometry kWhich, bool kEffective>
void SetGeometry(QdExecContext *ctx, void *reference, const void *value) {
  QdObject *object = Self(reference);
  QdRectangle r = object->getRectangle(kEffective);
  // Two readings of the same value: p for the point rows, n for the edge rows. The template
  // argument decides which one is used.
  const QdPoint &p = *(const QdPoint *)value;
  int32_t n = *(const int32_t *)value;
  switch (kWhich) {
    case kRectangle:
      r = *(const QdRectangle *)value;
      break;
    case kWidth:
      // The lock matters only for width and height; the edge, corner and location rows move the
      // object regardless.
      Resize(r.x, r.width, *(const uint32_t *)value, object->getFlag(kQdObjectFlagLockLocation));
      break;
    case kHeight:
      Resize(r.y, r.height, *(const uint32_t *)value, object->getFlag(kQdObjectFlagLockLocation));
      break;
    case kLeft:
      r.x = Wrap(n);
      break;
    case kTop:
      r.y = Wrap(n);
      break;
    case kRight:
      // Setting an edge moves the object and keeps its size: right 110 with width 100 gives x 10.
      r.x = Wrap(n - r.width);
      break;
    case kBottom:
      r.y = Wrap(n - r.height);
      break;
    case kLocation:
      // Subtracts the same rounded half that the getter adds, so a written location reads back
      // unchanged, also with odd sizes.
      r.x = Wrap(p.x - (r.width >> 1));
      r.y = Wrap(p.y - (r.height >> 1));
      break;
    case kTopLeft:
      r.x = p.x, r.y = p.y;
      break;
    case kTopRight:
      r.x = Wrap(p.x - r.width), r.y = p.y;
      break;
    case kBottomLeft:
      r.x = p.x, r.y = Wrap(p.y - r.height);
      break;
    case kBottomRight:
      r.x = Wrap(p.x - r.width), r.y = Wrap(p.y - r.height);
      break;
    default:
      return;
  }
  // The rectangle goes back in the form it was read in, so the flag must match the one given to
  // getRectangle above.
  QdObjectChangeRectangle(object, ctx, kEffective, r);
}

void GetLockLocation(QdExecContext *ctx, void *reference, void *r_value) {
  *(bool *)r_value = Self(reference)->getFlag(kQdObjectFlagLockLocation);
}

// Only sets the flag; the rectangle stays as it is until the next change of width or height.
void SetLockLocation(QdExecContext *ctx, void *reference, const void *value) {
  Self(reference)->changeFlag(*(const bool *)value, kQdObjectFlagLockLocation);
}

// Makes the plain and effective rows of one property. The second field, 0 or 1, must agree with
// the template argument, or a form would work on the wrong rectangle.
#define QD_GEOMETRY_ROWS(which, type)                                                      \
  {which, 0, type, nullptr, GetGeometry<which, false>, SetGeometry<which, false>, 1, 0,     \
   kQdPropertyModeObject},                                                                 \
      {which, 1, type, nullptr, GetGeometry<which, true>, SetGeometry<which, true>, 1, 0,   \
       kQdPropertyModeObject}

const QdPropertyInfo kGeometryRows[] = {
    QD_GEOMETRY_ROWS(kRectangle, kQdPropertyTypeRectangle),
    QD_GEOMETRY_ROWS(kWidth, kQdPropertyTypeUInt16),
    QD_GEOMETRY_ROWS(kHeight, kQdPropertyTypeUInt16),
    QD_GEOMETRY_ROWS(kLeft, kQdPropertyTypeInt16),
    QD_GEOMETRY_ROWS(kRight, kQdPropertyTypeInt16),
    QD_GEOMETRY_ROWS(kTop, kQdPropertyTypeInt16),
    QD_GEOMETRY_ROWS(kBottom, kQdPropertyTypeInt16),
    QD_GEOMETRY_ROWS(kLocation, kQdPropertyTypePoint),
    QD_GEOMETRY_ROWS(kTopLeft, kQdPropertyTypePoint),
    QD_GEOMETRY_ROWS(kTopRight, kQdPropertyTypePoint),
    QD_GEOMETRY_ROWS(kBottomLeft, kQdPropertyTypePoint),
    QD_GEOMETRY_ROWS(kBottomRight, kQdPropertyTypePoint),
    {kLockLocation, 0, kQdPropertyTypeBool, nullptr, GetLockLocation, SetLockLocation, 0, 0,
     kQdPropertyModeObject},
};
#undef QD_GEOMETRY_ROWS

}  // namespace

const QdPropertyTable *QdObjectGeometryPropertyTable() {
  // The null first field ends the chain: no table lies beneath this one. As a local static it is
  // ready at the first call, even if that comes while other files are still initializing their
  // tables.
  static const QdPropertyTable kTable = {
      nullptr, sizeof(kGeometryRows) / sizeof(kGeometryRows[0]), kGeometryRows};
  return &kTable;
}

// Headless there is no stack under the mouse, so no mouse move is ever due, and controls have
// no layer to redraw: every object takes the rectangle and hands it to its native layer.
void QdObjectChangeRectangle(QdObject *object, QdExecContext *ctx, bool effective,
                             const QdRectangle &rectangle) {
  // The workers pass either form, but the object stores the plain rectangle, so an effective one
  // is converted first.
  QdRectangle plain = rectangle;
  if (effective) {
    // The difference between the two present rectangles gives the margins. With own x 10, width
    // 100 and effective x 5, width 110, writing effective x 50, width 200 gives plain x 55, width
    // 190.
    QdRectangle own = object->getRectangle(false), grown = object->getRectangle(true);
    plain.x = Wrap(plain.x + own.x - grown.x);
    plain.y = Wrap(plain.y + own.y - grown.y);
    plain.width = uint16_t(plain.width + own.width - grown.width);
    plain.height = uint16_t(plain.height + own.height - grown.height);
  }
  // An unchanged rectangle ends here, before any redraw or layer work. The test uses the converted
  // rectangle, so it holds for both forms.
  const QdRectangle &old = object->rect;
  if (plain.x == old.x && plain.y == old.y && plain.width == old.width &&
      plain.height == old.height)
    return;
  // A control's old and new places are redrawn, so the window shows the change.
  if (QdControl *control = object->asControl())
    control->layerSetRect(plain, false);
  else
    object->setRectangleAndLayer(plain);
}
