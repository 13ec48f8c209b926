// The shared drawing helpers of objects. Bands are filled six-point polygons so that a border
// of any width meets itself at the corners without overlap.
#include "engine/stack/object_drawing.h"

#include <math.h>

#include <algorithm>

namespace {

constexpr QdColor kBlack = {0, 0, 0};
constexpr QdColor kGray = {0x8080, 0x8080, 0x8080};

// The points must run in order around the band's outline. The braced list lives only until the
// call ends, so nothing may keep a pointer to it.
void FillBand(QdDrawContext *context, std::initializer_list<QdPoint> points) {
  context->fillPolygon(points.begin(), uint16_t(points.size()));
}

// Callers do their sums in 32 bits and narrow only here, so an intermediate such as a right edge
// cannot wrap early. The cast itself does not clamp.
QdPoint P(int32_t x, int32_t y) {
  return QdPoint{int16_t(x), int16_t(y)};
}

// Whether the control, or a group it is in, asks for a layer mode of its own: its patterns then
// start at its own corner, as its layer moves with it.
bool InLayerOfItsOwn(QdObject *object) {
  // The walk ends at the first parent that is no control, since a layer mode can only be asked of
  // a control.
  for (QdObject *o = object; o != nullptr; o = o->parent.get()) {
    QdControl *control = o->asControl();
    if (control == nullptr) return false;
    if (control->getRequestedLayerMode() != 0) return true;
  }
  return false;
}

}  // namespace

// A colour wins over a pattern, and a slot with neither gets fill style 2. All three paths set the
// fill style, so a pattern left by an earlier slot does not carry on into this one.
void QdObjectSetDrawColor(QdObject *object, QdDrawContext *context, uint32_t slot, bool reversed) {
  QdColor color = kBlack;
  QdPattern *pattern = nullptr;
  int16_t x = 0, y = 0;
  if (object->getEffectiveColor(slot, reversed, false, &color, &pattern, &x, &y, 0, object,
                                false)) {
    context->setForeground(color);
    context->setFillStyle(0, nullptr, 0, 0);
  } else if (pattern != nullptr) {
    if (InLayerOfItsOwn(object)) x = object->rect.x, y = object->rect.y;
    context->setFillStyle(1, pattern, x, y);
  } else {
    context->setFillStyle(2, nullptr, 0, 0);
  }
}

// Both bands lie inside r, so r has to include the room for the shadow. For r at (10, 20) sized
// 100 by 50 and s = 4, they are (14, 66) sized 96 by 4 and (106, 24) sized 4 by 46.
void QdObjectDrawShadow(QdObject *object, QdDrawContext *context, const QdRectangle &r, int32_t s) {
  QdObjectSetDrawColor(object, context, kQdColorSlotShadow, false);
  const int32_t right = r.x + r.width, bottom = r.y + r.height;
  QdRectangle bands[2];
  if (s >= 0) {
    bands[0] = {int16_t(r.x + s), int16_t(bottom - s), uint16_t(std::max(0, r.width - s)),
                uint16_t(s)};
    bands[1] = {int16_t(right - s), int16_t(r.y + s), uint16_t(s),
                uint16_t(std::max(0, r.height - s))};
  } else {
    // With s = -4 on the same rectangle the bands are (10, 20) sized 96 by 4 and (10, 24) sized 4
    // by 42. The left band starts under the top one, so the two do not overlap.
    bands[0] = {r.x, r.y, uint16_t(std::max(0, r.width + s)), uint16_t(-s)};
    bands[1] = {r.x, int16_t(r.y - s), uint16_t(-s), uint16_t(std::max(0, r.height + 2 * s))};
  }
  context->fillRects(bands, 2);
}

void QdObjectDrawThreeDBorder(QdObject *object, QdDrawContext *context, const QdRectangle &r,
                              uint32_t kind, uint32_t width) {
  if (width == 0) return;
  // The cap at half the height keeps the top and bottom edges from crossing: width 8 on a height
  // of 10 gives 5, and a height of 0 or 1 gives 0, which draws nothing.
  const int32_t n = int32_t(std::min<uint32_t>(width, r.height / 2));
  if (n == 0) return;
  const bool pressed = kind == 2 || kind == 3;
  const int32_t x = r.x, y = r.y, right = r.x + r.width, bottom = r.y + r.height;
  const uint32_t look = gLookAndFeel;
  // A pressed look swaps the top and bottom colours.
  auto top_colour = [&](bool swap) {
    QdObjectSetDrawColor(object, context, swap ? kQdColorSlotBottom : kQdColorSlotTop, false);
  };
  auto bottom_colour = [&](bool swap) {
    QdObjectSetDrawColor(object, context, swap ? kQdColorSlotTop : kQdColorSlotBottom, false);
  };
  // Here the border is four one-pixel bands, each with its own choice of colour. The test is on
  // the capped n, so width 5 on a height of 4 also comes this way.
  if ((look == 1 || look == 4 || look == 5) && n == 2) {
    // Outer top-left.
    if (kind == 3)
      context->setForeground(kBlack);
    else if (kind == 1)
      object->getFlag(kQdObjectFlagOpaque)
          ? context->setForeground(kGray)
          : QdObjectSetDrawColor(object, context, kQdColorSlotBack, false);
    else
      top_colour(kind == 2);
    FillBand(context, {P(x + 1, y + 1), P(right, y + 1), P(right, y + 2), P(x + 2, y + 2),
                       P(x + 2, bottom), P(x + 1, bottom)});
    // Inner top-left.
    if (kind == 1 || kind == 3)
      top_colour(kind == 3);
    else if (kind == 2)
      context->setForeground(kBlack);
    else
      QdObjectSetDrawColor(object, context, kQdColorSlotBack, false);
    FillBand(context, {P(x + 2, y + 2), P(right - 1, y + 2), P(right - 1, y + 3), P(x + 3, y + 3),
                       P(x + 3, bottom - 1), P(x + 2, bottom - 1)});
    // Inner bottom-right.
    if (!((look == 4 || look == 1) && kind == 2)) {
      // For kind 2 under look 1 or 4 this choice is skipped, and the fill below goes on with the
      // black set for the inner top-left band.
      if (pressed) {
        QdObject *owner = object->getOwner();
        QdObject *from =
            object->getChunkType() == kQdChunkTypeField && owner != nullptr ? owner : object;
        QdObjectSetDrawColor(from, context, kQdColorSlotBack, false);
      } else {
        bottom_colour(false);
      }
    }
    FillBand(context, {P(right - 1, bottom - 1), P(x + 1, bottom - 1), P(x + 2, bottom - 2),
                       P(right - 2, bottom - 2), P(right - 2, y + 2), P(right - 1, y + 1)});
    // Outer bottom-right.
    if (pressed)
      top_colour(false);
    else
      context->setForeground(kBlack);
    FillBand(context, {P(right, bottom), P(x, bottom), P(x + 1, bottom - 1),
                       P(right - 1, bottom - 1), P(right - 1, y + 1), P(right, y)});
    return;
  }
  if (look != 1 && look != 2 && look != 4 && look != 5) return;
  top_colour(pressed);
  FillBand(context, {P(x, y), P(right, y), P(right, y + n), P(x + n, y + n), P(x + n, bottom),
                     P(x, bottom)});
  // This band must come second: its slanted ends cut the mitre into the square ends of the first.
  // With n = 3 the first reaches (right, y + 3), and this one covers it below the line from (right
  // - 3, y + 3) to (right, y).
  bottom_colour(pressed);
  FillBand(context, {P(right, bottom), P(x, bottom), P(x + n, bottom - n), P(right - n, bottom - n),
                     P(right - n, y + n), P(right, y)});
}

void QdObjectDrawPlainBorder(QdObject *object, QdDrawContext *context, const QdRectangle &r,
                             uint32_t width) {
  if (width == 0) return;
  QdObjectSetDrawColor(object, context, kQdColorSlotBorder, false);
  uint16_t w, style, cap, join;
  double miter;
  // The width, join and miter limit change for this one rectangle only. Without the restore below
  // they would carry into whatever is drawn next.
  context->getLineAttributes(w, style, cap, join);
  context->getMiterLimit(miter);
  context->setLineAttributes(uint16_t(width), style, cap, 1);
  context->setMiterLimit(2.0);
  context->drawRect(r, true);
  context->setLineAttributes(w, style, cap, join);
  context->setMiterLimit(miter);
}

void QdDrawMarquee(QdDrawContext *context, const QdRectangle &r) {
  static const uint8_t kDashes[] = {4, 4};
  uint16_t w, style, cap, join;
  context->getLineAttributes(w, style, cap, join);
  context->setForeground(kBlack);
  context->setLineAttributes(0, 1, cap, join);
  context->setDashes(0, kDashes, 2);
  context->drawRect(r, false);
  context->setForeground(QdColor{0xFFFF, 0xFFFF, 0xFFFF});
  // The dashes are four on and four off, so starting 4 further in puts white exactly into the gaps
  // of the black pass.
  context->setDashes(4, kDashes, 2);
  context->drawRect(r, false);
  context->setLineAttributes(0, 0, cap, join);
}

void QdObjectDrawString(QdDrawContext *context, int16_t x, int16_t y, QdStringRef text,
                        QdFont *font) {
  if (text == nullptr) return;
  context->drawText(x, y, text, font, false, 0, QdStringResolvesLeftToRight(text) ? 0 : 1);
}

QdRectangle QdObjectPositionRectangle(const QdRectangle &object, const QdRectangle &r,
                                      uint32_t horizontal, uint32_t vertical) {
  QdRectangle moved = object;
  const int32_t w = object.width, h = object.height;
  switch (horizontal) {
    case 1:
      moved.x = int16_t(r.x - w);
      break;
    case 2:
      moved.x = r.x;
      break;
    case 3:
      // The shift rounds down for negative differences too: an object 15 wide over a reference 10
      // wide moves 2 left of r.x, and one 10 wide over 15 moves 3 right of it.
      moved.x = int16_t(r.x - ((w - int32_t(r.width)) >> 1));
      break;
    case 4:
      moved.x = int16_t(r.x + r.width - w);
      break;
    case 5:
      moved.x = int16_t(r.x + r.width);
      break;
    default:
      break;
  }
  switch (vertical) {
    case 6:
      moved.y = int16_t(r.y - h);
      break;
    case 7:
      moved.y = r.y;
      break;
    case 8:
      moved.y = int16_t(r.y - ((h - int32_t(r.height)) >> 1));
      break;
    case 9:
      moved.y = int16_t(r.y + r.height - h);
      break;
    case 10:
      moved.y = int16_t(r.y + r.height);
      break;
    default:
      break;
  }
  return moved;
}

QdRectangle QdGRectangleRoundIn(QdGRectangle rect) {
  // A NaN would pass through clamp unchanged, and converting it to an integer is undefined, so
  // edges that are not finite become 0 first.
  auto edge = [](double v) { return isfinite(v) ? std::clamp(v, -1e9, 1e9) : 0.0; };
  // Near edges round up and far edges down: origin 1.2 with width 3.6 gives x = 2, right = 4 and
  // width 2. With width 0.5 right is 1, left of x, and the clamp turns the width into 0.
  const double x = ceil(edge(rect.origin.x)), y = ceil(edge(rect.origin.y));
  const double right = floor(edge(double(rect.origin.x) + rect.size.width));
  const double bottom = floor(edge(double(rect.origin.y) + rect.size.height));
  return QdRectangle{int16_t(std::clamp(x, -32768.0, 32767.0)),
                     int16_t(std::clamp(y, -32768.0, 32767.0)),
                     uint16_t(std::clamp(right - x, 0.0, 65535.0)),
                     uint16_t(std::clamp(bottom - y, 0.0, 65535.0))};
}

QdOverlapAnswer QdObjectsOverlapByBounds(const QdRectangle &a, const QdRectangle &b,
                                         uint32_t threshold) {
  // An alpha byte is at most 255, so no pixel can reach such a threshold.
  if (threshold >= 256) return kQdOverlapNo;
  const QdRectangle both = QdRectangleIntersect(a, b);
  if (both.width == 0 || both.height == 0) return kQdOverlapNo;
  return threshold == 0 ? kQdOverlapYes : kQdOverlapByPixels;
}
