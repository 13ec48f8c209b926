// The graphic's geometry and look: the rectangle grown from the points for the stroke, arrows
// and markers (and shrunk back for fitting points into a rectangle), the generated outlines of
// the non-point styles, drawing fill, stroke, arrowheads, markers and the label through the
// engine's drawing context, and the hit test.
#include <math.h>

#include <algorithm>

#include "engine/controls/draw/path.h"
#include "engine/controls/graphic.h"

namespace {

// Grows the rectangle by n on every side (shrinks for a negative n), keeping the extent
// inside 0..65535.
QdRectangle Grow(QdRectangle r, int32_t n) {
  // Sums are taken in int32_t so that the 16-bit fields cannot wrap. {10, 10, 100, 50} grown by 3
  // becomes {7, 7, 106, 56}. Shrinking past nothing gives an extent of 0, but the origin still
  // moves by the full amount.
  return {QdGraphicClamp16(int32_t(r.x) - n), QdGraphicClamp16(int32_t(r.y) - n),
          uint16_t(std::clamp<int32_t>(int32_t(r.width) + 2 * n, 0, 65535)),
          uint16_t(std::clamp<int32_t>(int32_t(r.height) + 2 * n, 0, 65535))};
}

// The box of the non-break points; false when there is none.
bool PointBox(const std::vector<QdPoint> &list, int32_t *r_left, int32_t *r_top, int32_t *r_right,
              int32_t *r_bottom) {
  // The outputs stay unwritten until a non-break point turns up, so a caller must test the result
  // before it reads them.
  bool any = false;
  for (QdPoint p : list) {
    if (QdGraphicPointIsBreak(p)) continue;
    if (!any) {
      *r_left = *r_right = p.x;
      *r_top = *r_bottom = p.y;
      any = true;
      continue;
    }
    *r_left = std::min<int32_t>(*r_left, p.x);
    *r_right = std::max<int32_t>(*r_right, p.x);
    *r_top = std::min<int32_t>(*r_top, p.y);
    *r_bottom = std::max<int32_t>(*r_bottom, p.y);
  }
  return any;
}

// Has QdArcPoints build an outline and copies it into a vector. The array it made is given back
// with QdMemoryDeallocate once copied, so the result owns its points. A failed call gives an empty
// list.
std::vector<QdPoint> Outline(QdRectangle r, uint16_t radius, int32_t start, int32_t arc,
                             uint32_t flags) {
  QdPoint *made = nullptr;
  uint32_t count = 0;
  std::vector<QdPoint> list;
  if (!QdArcPoints(&made, &count, r, radius, start, arc, flags)) return list;
  list.assign(made, made + count);
  QdMemoryDeallocate(made);
  return list;
}

}  // namespace

// The distance from an arrow's end point to each corner of its head. The product is formed before
// the shift: arrowSize 8 and lineSize 2 give (16 * 2 >> 3) + 8 + 2 = 14. drawArrow draws with this
// length while outsetForStroke and pointArea reserve it, so all three have to go on using the same
// value.
uint16_t QdGraphic::getArrowLength() const {
  return uint16_t(((uint32_t(arrowSize) + 8) * lineSize >> 3) + arrowSize + 2);
}

// The stroke width the box grows by: lineSize, widened for miter joins and square caps.
static int32_t StrokeWidth(const QdGraphic &g) {
  int32_t w = g.lineSize;
  const uint32_t style = g.getStyle();
  // A pointed join can reach as far as miterLimit times the line width, so the worst case is taken
  // without looking at the angles: a line of 3 with limit 10 counts as 30.
  if ((style == kQdGraphicStylePolygon || style == kQdGraphicStyleCurve) &&
      g.getJoinStyle() == kQdGraphicJoinMiter && g.miterLimit > 1)
    w = int32_t(ceil(double(w) * g.miterLimit));
  // The corner of a square cap lies half the width times the square root of 2 from the end point,
  // so a width of 10 counts as 15. This scales the width already widened for miters, and round
  // ends take precedence over the square cap.
  if (g.isPointStyle() && !g.getFlag(kQdGraphicFlagRoundEnds) && g.getFlag(kQdGraphicFlagSquareCap))
    w = std::max<int32_t>(w, int32_t(ceil(w * 1.414213562)));
  return w;
}

// Turns a box around the points into the box that also holds what is drawn around them. pointArea
// undoes these steps, so a change to one needs the matching change in the other.
QdRectangle QdGraphic::outsetForStroke(QdRectangle r) const {
  // With no line, or with resizing turned off, arrows and markers add nothing either.
  if (getFlag(kQdGraphicFlagDontResize) || lineSize == 0) return r;
  const uint32_t style = getStyle();
  // Half of the line falls outside the outline, and one more pixel covers the half lost for odd
  // widths: a line of 3 gives 2.
  const int32_t c = lineSize / 2 + 1;
  if (style == kQdGraphicStyleRectangle || style == kQdGraphicStyleRoundRect ||
      style == kQdGraphicStyleOval)
    return Grow(r, c);
  const int32_t w = StrokeWidth(*this);
  // The arrow length replaces the stroke's share and is not added to it. Even with arrowSize 0 it
  // comes to lineSize + 2, which is more than the half width of a plain line.
  if (getFlag(kQdGraphicFlagStartArrow | kQdGraphicFlagEndArrow))
    r = Grow(r, getArrowLength());
  else
    r = Grow(r, w / 2 + 1);
  if (style == kQdGraphicStylePolygon) {
    int32_t left, top, right, bottom;
    // Marker points are offsets that draw adds to each point, so the box grows by the marker's
    // reach from 0 and not by its size. PointBox has to succeed here before the four values are
    // read.
    if (getFlag(kQdGraphicFlagMarkerDrawn) &&
        PointBox(markerPoints, &left, &top, &right, &bottom)) {
      int32_t x = r.x, y = r.y, width = r.width, height = r.height;
      // Only a side that passes 0 moves an edge. A marker from -4 to 4 turns x 10, width 20 into x
      // 6, width 28, while one from 2 to 6 leaves x alone and adds 6 to the width.
      if (left < 0) x += left, width -= left;
      if (top < 0) y += top, height -= top;
      if (right > 0) width += right;
      if (bottom > 0) height += bottom;
      r = {QdGraphicClamp16(x), QdGraphicClamp16(y), uint16_t(std::clamp(width, 0, 65535)),
           uint16_t(std::clamp(height, 0, 65535))};
      r = Grow(r, markerLineSize / 2 + 1);
    } else {
      // Without markers a polygon's box is kept at least 8 by 8 around the same middle, so a flat
      // line or single point still has some area. A width of 2 moves x left by 3; x must be worked
      // out before the width is overwritten.
      if (r.width < 8) r.x = QdGraphicClamp16(r.x - (8 - r.width) / 2), r.width = 8;
      if (r.height < 8) r.y = QdGraphicClamp16(r.y - (8 - r.height) / 2), r.height = 8;
    }
  }
  return r;
}

// Works back from an outer rectangle to the area left for the points, by shrinking where
// outsetForStroke grows. The round trip is not exact for small shapes: the 8 by 8 minimum is not
// taken back, and extents that would fall below the limits are clamped.
QdRectangle QdGraphic::pointArea(QdRectangle r) const {
  if (getFlag(kQdGraphicFlagDontResize) || lineSize == 0) return r;
  const uint32_t style = getStyle();
  const int32_t c = lineSize / 2 + 1;
  if (style == kQdGraphicStyleRectangle || style == kQdGraphicStyleRoundRect ||
      style == kQdGraphicStyleOval)
    return Grow(r, -c);
  const int32_t w = StrokeWidth(*this);
  if (getFlag(kQdGraphicFlagStartArrow | kQdGraphicFlagEndArrow))
    r = Grow(r, -int32_t(getArrowLength()));
  else
    r = Grow(r, -(w / 2 + 1));
  int32_t left, top, right, bottom;
  if (style == kQdGraphicStylePolygon && getFlag(kQdGraphicFlagMarkerDrawn) &&
      PointBox(markerPoints, &left, &top, &right, &bottom)) {
    // The marker line was added last in outsetForStroke, though taking the shares off in another
    // order gives the same result as long as nothing is clamped.
    r = Grow(r, -(markerLineSize / 2 + 1));
    int32_t x = r.x, y = r.y, width = r.width, height = r.height;
    if (left < 0) x -= left, width += left;
    if (top < 0) y -= top, height += top;
    if (right > 0) width -= right;
    if (bottom > 0) height -= bottom;
    // The extent stops at 1 here, whereas Grow lets it go down to 0.
    r = {QdGraphicClamp16(x), QdGraphicClamp16(y), uint16_t(std::clamp(width, 1, 65535)),
         uint16_t(std::clamp(height, 1, 65535))};
  }
  return r;
}

// Refits rect to the points after they change. It only assigns rect and asks for no redraw. When
// there are no points, or nothing but breaks, the old rect stays.
void QdGraphic::recomputeRectangle() {
  if (!isPointStyle() || getFlag(kQdGraphicFlagDontResize) || points.empty()) return;
  int32_t left, top, right, bottom;
  if (!PointBox(points, &left, &top, &right, &bottom)) return;
  // The extent is the plain difference of the extremes, so a single point gives a 0 by 0 box and
  // its size comes wholly from outsetForStroke.
  rect = outsetForStroke({QdGraphicClamp16(left), QdGraphicClamp16(top),
                          uint16_t(std::min(right - left, 65535)),
                          uint16_t(std::min(bottom - top, 65535))});
}

std::vector<QdPoint> QdGraphic::getRectanglePoints() const {
  // The sum of a signed 16-bit x and an unsigned 16-bit width can exceed 16 bits, so it is formed
  // in int32_t first.
  const int16_t right = QdGraphicClamp16(int32_t(rect.x) + rect.width);
  const int16_t bottom = QdGraphicClamp16(int32_t(rect.y) + rect.height);
  return {{rect.x, rect.y}, {right, rect.y}, {right, bottom}, {rect.x, bottom}};
}

std::vector<QdPoint> QdGraphic::getRoundRectPoints() const {
  return Outline(rect, roundRadius, 0, 0, flags);
}

// The radius passed is half of the longer side: a 40 by 100 rectangle gives 50.
std::vector<QdPoint> QdGraphic::getOvalPoints() const {
  return Outline(rect, uint16_t(std::max(rect.width, rect.height) / 2), startAngle, arcAngle,
                 flags);
}

// Spaces the corners evenly on an ellipse one pixel inside r, starting at angle, which is in
// degrees. Fewer than 3 sides count as 3. For {0, 0, 100, 100}, 4 sides and angle 0, the centre is
// 50, 50 and the radii are 49, giving (99, 50), (50, 99), (1, 50), (50, 1) and (99, 50) again.
std::vector<QdPoint> QdGraphic::getRegularPoints(QdRectangle r) const {
  const uint32_t n = std::max<uint32_t>(polySides, 3);
  const int32_t cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  const double rx = double(r.width / 2) - 1, ry = double(r.height / 2) - 1;
  const double start = angle * 2 * M_PI / 360, step = 2 * M_PI / n;
  std::vector<QdPoint> list(n + 1);
  for (uint32_t m = 0; m < n; ++m)
    list[m] = {QdGraphicClamp16(cx + int32_t(cos(start + m * step) * rx)),
               QdGraphicClamp16(cy + int32_t(sin(start + m * step) * ry))};
  // The first corner is repeated as a copy, not computed again, so that the ends match exactly and
  // the outline counts as closed.
  list[n] = list[0];
  return list;
}

std::vector<QdPoint> QdGraphic::getEffectivePoints() {
  switch (getStyle()) {
    case kQdGraphicStyleRectangle:
      return getRectanglePoints();
    case kQdGraphicStyleRoundRect:
      return getRoundRectPoints();
    case kQdGraphicStyleOval:
      return getOvalPoints();
    case kQdGraphicStyleRegular:
      // The stroke is centred on the outline, so half of it is taken off to keep it within rect.
      // The points are made afresh and regularPoints is not touched.
      return getRegularPoints(lineSize != 0 ? Grow(rect, -(lineSize / 2)) : rect);
    default:
      return points;
  }
}

// Fills a list that may hold several subpaths divided by breaks. With a fill rule and antialiasing
// the whole list becomes one path, so the rule can act across subpaths. Otherwise each run between
// breaks is filled by itself and overlapping runs do not cut holes in each other.
void QdGraphic::fillPointList(QdDrawContext *dc, const QdPoint *list, size_t count) {
  const uint32_t rule = getFillRule();
  if (rule != kQdGraphicFillRuleNone && getFlag(kQdGraphicFlagAntialiased)) {
    QdPath *path = QdPathCreatePolygon(list, uint32_t(count), false);
    if (path == nullptr) return;
    dc->fillPath(path, rule == kQdGraphicFillRuleEvenOdd);
    QdPathRelease(path);
    return;
  }
  size_t start = 0;
  while (start < count) {
    size_t stop = start;
    while (stop < count && !QdGraphicPointIsBreak(list[stop])) ++stop;
    const size_t run = stop - start;
    // Two points enclose nothing, and neither does a run that stays in one column or one row, such
    // as (5, 1), (5, 9), (5, 4). Those runs are not sent to fillPolygon.
    if (run > 2) {
      bool xs = true, ys = true;
      for (size_t i = start + 1; i < stop; ++i) {
        xs = xs && list[i].x == list[start].x;
        ys = ys && list[i].y == list[start].y;
      }
      if (!xs && !ys) dc->fillPolygon(list + start, uint16_t(std::min<size_t>(run, 65535)));
    }
    // Steps over the break itself. Two breaks in a row give an empty run, which the length test
    // drops.
    start = stop + 1;
  }
}

// Strokes each run between breaks separately, so no line joins two subpaths. The caller must have
// set the line attributes first, because the cap is read back from the context.
void QdGraphic::strokePointList(QdDrawContext *dc, const QdPoint *list, size_t count) {
  const bool antialiased = getFlag(kQdGraphicFlagAntialiased);
  size_t start = 0;
  while (start < count) {
    size_t stop = start;
    while (stop < count && !QdGraphicPointIsBreak(list[stop])) ++stop;
    const size_t run = stop - start;
    // True when every point of the run coincides, which includes a run of one point; an empty run
    // is excluded.
    bool same = run > 0;
    for (size_t i = start + 1; i < stop && same; ++i)
      same = list[i].x == list[start].x && list[i].y == list[start].y;
    if (antialiased && same) {
      uint16_t width, style, cap, join;
      dc->getLineAttributes(width, style, cap, join);
      // A line without length shows only its caps, so with butt caps there is nothing to draw.
      // Otherwise one point stands for the whole run.
      if (cap != kQdGraphicCapButt) dc->drawLines(list + start, 1, false);
    } else if (run > 1) {
      // A run that ends where it began is passed as closed, so that its ends can be joined rather
      // than capped.
      const bool closed = list[start].x == list[stop - 1].x && list[start].y == list[stop - 1].y;
      dc->drawLines(list + start, uint16_t(std::min<size_t>(run, 65535)), closed);
    } else if (run == 1) {
      dc->drawLines(list + start, 1, false);
    }
    start = stop + 1;
  }
}

// Fills a triangle centred on to, pointing away from from, in the colour already set. The tip lies
// a full arrow length beyond the point: from (0, 0) to (100, 0) with length 14 it is at (114, 0),
// with the back corners at (91, 9) and (91, -9).
void QdGraphic::drawArrow(QdDrawContext *dc, QdPoint from, QdPoint to) {
  // Two equal points give no direction to aim at.
  if (arrowSize == 0 || (from.x == to.x && from.y == to.y)) return;
  const double theta = atan2(double(to.y - from.y), double(to.x - from.x));
  const double l = getArrowLength();
  auto corner = [&](double a) {
    return QdPoint{QdGraphicClamp16(to.x + int32_t(cos(a) * l)),
                   QdGraphicClamp16(to.y + int32_t(sin(a) * l))};
  };
  const QdPoint triangle[3] = {corner(theta), corner(theta + 3 * M_PI / 4),
                               corner(theta - 3 * M_PI / 4)};
  dc->fillPolygon(triangle, 3);
}

void QdGraphic::drawLabel(QdDrawContext *dc, const QdRectangle &area) {
  QdStringRef text = getLabelOrName();
  if (text == nullptr || QdStringIsEmpty(text)) return;
  // This reference is released at the end of the method, so a return added further down has to
  // release it too.
  QdFont *font = getFontCopy();
  if (font == nullptr) return;
  QdObjectSetDrawColor(this, dc, 0, false);
  // Ascent and descent from the text drawing that draws the lines, as buttons take them.
  const float a = gTextDrawing->getAscent(font), d = gTextDrawing->getDescent(font),
              g = QdFontGetLeading(font);
  const float pitch = a + d + g;
  // The lines, split at line feeds.
  std::vector<QdRange> lines;
  const uint32_t length = QdStringGetLength(text);
  uint32_t begin = 0;
  // The loop runs one step past the last character to close the final line. "a\nb" gives the
  // ranges {0, 1} and {2, 1}, and a trailing line feed leaves an empty last line.
  for (uint32_t i = 0; i <= length; ++i)
    if (i == length || QdStringGetCharAtIndex(text, i) == '\n') {
      lines.push_back(QdRangeMake(begin, i - begin));
      begin = i + 1;
    }
  // The middle of the space between the margins: height 100 at y 10 with margins 4 and 6 gives 4 +
  // 45 + 10 = 59.
  const int32_t centreY =
      topMargin + (int32_t(area.height) - bottomMargin - topMargin) / 2 + area.y;
  const int32_t border = getFlag(kQdObjectFlagShowBorder) ? borderWidth : 0;
  const bool disabled = getFlag(kQdObjectFlagDisabled) && gLookAndFeel != 2;
  for (size_t n = 0; n < lines.size(); ++n) {
    const QdRange range = lines[n];
    const int32_t width = gTextDrawing->measureTextSubstring(font, text, range.offset, range.length,
                                                             QdGAffineTransformMakeIdentity());
    int32_t x;
    switch (flags & kQdGraphicFlagAlignment) {
      case kQdGraphicFlagAlignCentre:
        x = leftMargin + (int32_t(area.width) - rightMargin - leftMargin) / 2 + area.x - width / 2;
        break;
      case kQdGraphicFlagAlignRight:
        x = area.x + area.width - rightMargin - border - width + 2;
        break;
      default:
        x = leftMargin + border + area.x - 2;
    }
    // Centres the text's height on centreY. With ascent 12, descent 4, leading 2 and centre 59,
    // one line has its baseline at 63. Two lines have a pitch of 18 and baselines at 59 - 18 + 1 +
    // 12 = 54 and at 72.
    const double baseline = lines.size() == 1
                                ? centreY + double(a - d) / 2
                                : centreY - lines.size() * pitch / 2 + g / 2 + a + n * pitch;
    const int16_t y = QdGraphicClamp16(lround(baseline));
    // Disabled text is drawn twice: first one pixel right and down in the normal colour, then in
    // place over it in the bottom colour. The normal colour is put back afterwards for the rules,
    // the dotted box and the next line.
    if (disabled) {
      dc->drawTextChars(float(x + 1), int16_t(y + 1), text, {range.offset, range.length}, font,
                        false, 0, 0);
      QdObjectSetDrawColor(this, dc, kQdColorSlotBottom, false);
    }
    dc->drawTextChars(float(x), y, text, {range.offset, range.length}, font, false, 0, 0);
    if (disabled) QdObjectSetDrawColor(this, dc, 0, false);
    const uint16_t style = getEffectiveTextStyle();
    if ((style & 0x1000) != 0)
      dc->drawLine(QdGraphicClamp16(x), QdGraphicClamp16(y + 1), QdGraphicClamp16(x + width),
                   QdGraphicClamp16(y + 1));
    if ((style & 0x2000) != 0) {
      const int16_t sy = QdGraphicClamp16(y - int32_t(a / 2));
      dc->drawLine(QdGraphicClamp16(x), sy, QdGraphicClamp16(x + width), sy);
    }
    // A single selected line gets a dotted box close around its text. Several lines share one box
    // around the area, drawn after the loop.
    if (getStateFlag(kQdObjectStateSelected) && lines.size() == 1) {
      static const uint8_t kDots[] = {1, 1};
      dc->setDashes(0, kDots, 2);
      dc->setLineAttributes(0, 1, 1, 2);
      dc->drawRect({QdGraphicClamp16(x - 1), QdGraphicClamp16(y - int32_t(a)),
                    uint16_t(std::max(width + 2, 0)), uint16_t(a + d)},
                   false);
      // Back to solid lines, so the dots do not carry over into later drawing.
      dc->setLineAttributes(0, 0, 1, 2);
    }
  }
  if (getStateFlag(kQdObjectStateSelected) && lines.size() > 1) {
    static const uint8_t kDots[] = {1, 1};
    dc->setDashes(0, kDots, 2);
    dc->setLineAttributes(0, 1, 1, 2);
    dc->drawRect(Grow(area, -3), false);
    dc->setLineAttributes(0, 0, 1, 2);
  }
  QdFontRelease(font);
}

// Paints from back to front: fill, stroke, arrowheads, markers, label, border, edit handles. When
// isolated is set, the caller looks after begin and end as well as opacity and ink; sprite leaves
// out just opacity and ink.
bool QdGraphic::draw(QdDrawContext *dc, const QdRectangle &dirty, bool isolated, bool sprite) {
  const bool antialiased = getFlag(kQdGraphicFlagAntialiased);
  dc->setQuality(antialiased ? 1 : 0);
  if (!isolated) {
    if (!sprite) {
      dc->setOpacity(uint8_t(opacity * 255 / 100));
      dc->setFunction(ink);
    }
    if (bitmapEffects != nullptr) {
      // A refused start ends the drawing before anything is painted, and end is not called for it.
      if (!dc->beginWithEffects(bitmapEffects, rect)) return false;
    } else {
      dc->begin(strokeGradient != nullptr);
    }
  }
  QdRectangle area = rect;
  if (getFlag(kQdObjectFlagShowBorder)) area = Grow(area, -int32_t(borderWidth));
  const uint32_t style = getStyle();
  // The corners are kept once made, by this method or by isInRectangle, and are rebuilt only when
  // the list is empty. Code that changes the rectangle, angle, sides or line size has to empty it.
  if (style == kQdGraphicStyleRegular && regularPoints.empty())
    regularPoints = getRegularPoints(lineSize != 0 ? Grow(area, -(lineSize / 2)) : area);

  if (getFlag(kQdGraphicFlagFilled)) {
    QdObjectSetDrawColor(this, dc, kQdColorSlotBack, false);
    // Declared outside the if because setGradient gets its address, which has to stay valid
    // through the drawing below.
    QdGradientFill fill;
    if (fillGradient) {
      fill = fillGradient->view();
      dc->setGradient(&fill);
    }
    switch (style) {
      case kQdGraphicStyleRectangle:
      case kQdGraphicStyleRoundRect:
      case kQdGraphicStyleOval: {
        const bool stroked = lineSize != 0;
        if (stroked) dc->setLineAttributes(lineSize, 0, 1, 2);
        if (style == kQdGraphicStyleRectangle)
          dc->fillRect(area, stroked);
        else if (style == kQdGraphicStyleRoundRect)
          dc->fillRoundRect(area, roundRadius, stroked);
        else
          dc->fillArc(area, startAngle, arcAngle, stroked);
        if (stroked) dc->setLineAttributes(0, 0, 1, 2);
        break;
      }
      case kQdGraphicStyleRegular:
        dc->fillPolygon(regularPoints.data(), uint16_t(regularPoints.size()));
        break;
      case kQdGraphicStylePolygon:
      case kQdGraphicStyleCurve:
        fillPointList(dc, points.data(), points.size());
        break;
      default:
        break;
    }
  }

  // A zero line size also drops the arrowheads, but not the markers, which have a line size of
  // their own.
  if (lineSize != 0) {
    QdObjectSetDrawColor(this, dc, 0, false);
    QdGradientFill stroke;
    if (strokeGradient) {
      stroke = strokeGradient->view();
      dc->setGradient(&stroke);
    }
    uint16_t line_style = 0;
    if (!dashes.empty()) {
      dc->setDashes(0, dashes.data(), uint16_t(dashes.size()));
      line_style = 1;
    }
    switch (style) {
      case kQdGraphicStyleRectangle:
        dc->setLineAttributes(lineSize, line_style, 1, kQdGraphicJoinMiter);
        // A right angle needs a miter ratio of only about 1.41, so a limit of 10 keeps the corners
        // pointed.
        dc->setMiterLimit(10);
        dc->drawRect(area, true);
        break;
      case kQdGraphicStyleRoundRect:
        dc->setLineAttributes(lineSize, line_style, 1, kQdGraphicJoinBevel);
        dc->drawRoundRect(area, roundRadius, true);
        break;
      case kQdGraphicStyleOval:
        dc->setLineAttributes(lineSize, line_style, 1, kQdGraphicJoinBevel);
        if (getFlag(kQdGraphicFlagFilled) && arcAngle != 360)
          dc->drawSegment(area, startAngle, arcAngle, true);
        else
          dc->drawArc(area, startAngle, arcAngle, true);
        break;
      case kQdGraphicStyleRegular:
        dc->setLineAttributes(lineSize, line_style, 1, kQdGraphicJoinRound);
        dc->drawLines(regularPoints.data(), uint16_t(regularPoints.size()), true);
        break;
      case kQdGraphicStylePolygon:
      case kQdGraphicStyleCurve:
      case kQdGraphicStyleLine: {
        const bool arrows = getFlag(kQdGraphicFlagStartArrow | kQdGraphicFlagEndArrow);
        // Without antialiasing, lines that carry arrows get butt ends in place of the chosen cap.
        const uint32_t cap = antialiased || !arrows ? getCapStyle() : kQdGraphicCapButt;
        const uint32_t join = getJoinStyle();
        dc->setLineAttributes(lineSize, line_style, uint16_t(cap), uint16_t(join));
        if (join == kQdGraphicJoinMiter) dc->setMiterLimit(miterLimit);
        strokePointList(dc, points.data(), points.size());
        // Both arrowheads take their direction from a neighbouring point, so the indexes need at
        // least two points.
        if (points.size() >= 2) {
          // Arrowheads are solid whatever the dashes.
          dc->setLineAttributes(lineSize, 0, uint16_t(cap), uint16_t(join));
          if (getFlag(kQdGraphicFlagStartArrow)) drawArrow(dc, points[1], points[0]);
          if (getFlag(kQdGraphicFlagEndArrow))
            drawArrow(dc, points[points.size() - 2], points.back());
        }
        break;
      }
      default:
        break;
    }
  }

  if (style == kQdGraphicStylePolygon && getFlag(kQdGraphicFlagMarkerDrawn) && !points.empty() &&
      !markerPoints.empty() && (markerLineSize != 0 || getFlag(kQdGraphicFlagMarkerFilled))) {
    QdObjectSetDrawColor(this, dc, 2, false);
    dc->setLineAttributes(markerLineSize, 0, kQdGraphicCapRound, kQdGraphicJoinRound);
    // One buffer serves all markers; each pass overwrites every entry.
    std::vector<QdPoint> moved(markerPoints.size());
    for (QdPoint p : points) {
      if (QdGraphicPointIsBreak(p)) continue;
      // Breaks are copied unshifted, since adding the point to them would turn them into ordinary
      // coordinates and join the marker's subpaths.
      for (size_t i = 0; i < markerPoints.size(); ++i)
        moved[i] = QdGraphicPointIsBreak(markerPoints[i])
                       ? markerPoints[i]
                       : QdPoint{QdGraphicClamp16(markerPoints[i].x + p.x),
                                 QdGraphicClamp16(markerPoints[i].y + p.y)};
      if (getFlag(kQdGraphicFlagMarkerFilled)) {
        QdObjectSetDrawColor(this, dc, kQdColorSlotBorder, false);
        fillPointList(dc, moved.data(), moved.size());
        // The marker's line colour is restored for the stroke that follows and for the next
        // marker.
        QdObjectSetDrawColor(this, dc, 2, false);
      }
      if (markerLineSize != 0) strokePointList(dc, moved.data(), moved.size());
    }
  }

  if (getFlag(kQdGraphicFlagShowName)) drawLabel(dc, area);
  // Puts the line attributes and quality back to plain values before the border and the handles
  // are drawn.
  dc->setLineAttributes(0, 0, 1, 2);
  dc->setQuality(0);
  if (getFlag(kQdObjectFlagShowBorder)) {
    if (getFlag(kQdObjectFlagThreeD))
      QdObjectDrawThreeDBorder(this, dc, rect, 0, borderWidth);
    else
      QdObjectDrawPlainBorder(this, dc, rect, borderWidth);
  }
  // Drawn last so that the handles lie on top, yet before end so that they belong to the same
  // drawing.
  if (editTool) editTool->draw(dc, dirty);
  if (!isolated) dc->end();
  return true;
}

bool QdGraphic::isInRectangle(const QdRectangle &area) {
  if (!isVisible(false) && !showsInvisibleObjects()) return false;
  if (!overlaps(area)) return false;
  const QdRectangle overlap = QdRectangleIntersect(area, rect);
  // A larger area, such as a selection rectangle, hits by overlap alone. Only an overlap of at
  // most 2 by 2, as a pointer makes, goes on to the exact tests, which use the area's top left
  // corner.
  if (getStateFlag(kQdObjectStateSelected) || overlap.width > 2 || overlap.height > 2) return true;
  const int32_t x = area.x, y = area.y;
  if (editTool && editTool->hitTest(x, y) >= 0) return true;
  const bool filled = getFlag(kQdGraphicFlagFilled);
  switch (getStyle()) {
    case kQdGraphicStylePolygon:
    case kQdGraphicStyleCurve:
      // With fewer than two points there is no line to measure against, so the whole rectangle
      // counts.
      if (points.size() < 2) return true;
      if (filled && QdPolygonContainsPoint(points.data(), uint32_t(points.size()), x, y))
        return true;
      [[fallthrough]];
    case kQdGraphicStyleLine:
      return QdPolylineDistanceToPoint(points.data(), uint32_t(points.size()), x, y, lineSize);
    case kQdGraphicStyleOval: {
      // An oval this small is hit anywhere in its rectangle.
      if (rect.width < 5 || rect.height < 5) return true;
      const double ry = rect.height / 2 + 1, rx = rect.width / 2 + 1;
      const double dy = fabs(y - (rect.y + ry)), dx = fabs(x - (rect.x + rx));
      // Above 1 the point lies outside the ellipse. A 100 by 60 rectangle has radii 51 and 31, one
      // pixel more than half.
      if ((dy / ry) * (dy / ry) + (dx / rx) * (dx / rx) > 1) return false;
      if (filled) return true;
      // An unfilled oval is hit only on its ring. With a line of 1 the inner radii in that example
      // are 48 and 28, and a point within them misses. A line too thick to leave an inside makes
      // the whole oval count.
      const double iy = ry - (lineSize + 2), ix = rx - (lineSize + 2);
      if (iy > 0 && ix > 0) return (dy / iy) * (dy / iy) + (dx / ix) * (dx / ix) > 1;
      return true;
    }
    case kQdGraphicStyleRegular: {
      if (regularPoints.empty())
        regularPoints = getRegularPoints(lineSize != 0 ? Grow(rect, -(lineSize / 2)) : rect);
      if (QdPolylineDistanceToPoint(regularPoints.data(), uint32_t(regularPoints.size()), x, y,
                                    lineSize))
        return true;
      return filled &&
             QdPolygonContainsPoint(regularPoints.data(), uint32_t(regularPoints.size()), x, y);
    }
    default: {
      // An unselected text graphic is not hit by a small area.
      if (getStyleProperty() == kQdGraphicStyleText) return false;
      if (filled) return true;
      // Without a fill only the frame counts: a line of 2 and a border of 3 make a band 5 pixels
      // deep, and the inside lets the point through.
      int32_t band = lineSize;
      if (getFlag(kQdObjectFlagShowBorder)) band += borderWidth;
      const QdRectangle inner = Grow(rect, -band);
      return !QdRectangleContainsPoint(inner, x, y);
    }
  }
}
