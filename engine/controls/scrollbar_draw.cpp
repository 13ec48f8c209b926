// The scroll bar drawn through the native theme when one is loaded and takes its widget type,
// and otherwise by the engine in the emulated looks: the track, the arrows, the thumb with its
// border, the progress fill in blocks, the scale's groove, pointer thumb and ticks, the value
// text and the border.
#include <math.h>

#include <algorithm>

#include "engine/controls/scrollbar.h"
#include "engine/render/render.h"

namespace {

// These are compared with gLookAndFeel; a look that matches none of them takes the plain branches.
constexpr uint32_t kLookMotif = 2;
constexpr uint32_t kLookMacintosh = 4;
constexpr uint32_t kLookWindows95 = 5;
constexpr uint32_t kColorSlotFore = 0;
constexpr uint32_t kColorSlotHilite = 2;

// The colours of the Macintosh look: dark gray edges, lightest blue, the thumb, the dragged
// thumb, dark blue, darkest blue and the inactive track.
const QdColor kMacColors[] = {{0x7070, 0x7070, 0x7070}, {0xcccc, 0xcccc, 0xffff},
                              {0x9999, 0x9999, 0xffff}, {0x6666, 0x6666, 0xcccc},
                              {0x3333, 0x3333, 0x9999}, {0x0000, 0x0000, 0x5555},
                              {0xe8e8, 0xe8e8, 0xe8e8}};

// The sizes are held at 0 because they are unsigned: a rectangle 3 wide inset by 2 would come to
// -1 and wrap. The origin still moves, so an empty result is not at the old corner.
QdRectangle Inset(const QdRectangle &rect, int32_t by) {
  return {int16_t(rect.x + by), int16_t(rect.y + by),
          uint16_t(std::max<int32_t>(0, int32_t(rect.width) - 2 * by)),
          uint16_t(std::max<int32_t>(0, int32_t(rect.height) - 2 * by))};
}

bool IsEmpty(const QdRectangle &rect) {
  return rect.width == 0 || rect.height == 0;
}

// An arrow button in its square: the face, the raised (or pressed) edge and the triangle.
void DrawArrow(QdScrollbar *bar, QdDrawContext *dc, const QdRectangle &square, int direction,
               bool pressed) {
  QdObjectSetDrawColor(bar, dc, kQdColorSlotBack, false);
  dc->fillRect(square, false);
  QdObjectDrawThreeDBorder(bar, dc, square, pressed ? 2 : 0, 1);
  const int32_t size = std::min(square.width, square.height);
  // In a square of 16 at the origin half is 4 and the centre is 8, 8. The left arrow then has its
  // tip at 4, 8 and its base at x 10 from y 4 to 12. The minimum of 1 keeps a triangle even in a
  // tiny square.
  const int32_t half = std::max(1, size / 4);
  const int32_t cx = square.x + square.width / 2, cy = square.y + square.height / 2;
  QdPoint tip[3];
  switch (direction) {
    case 0:  // left
      tip[0] = {int16_t(cx - half), int16_t(cy)};
      tip[1] = {int16_t(cx + half / 2), int16_t(cy - half)};
      tip[2] = {int16_t(cx + half / 2), int16_t(cy + half)};
      break;
    case 1:  // right
      tip[0] = {int16_t(cx + half), int16_t(cy)};
      tip[1] = {int16_t(cx - half / 2), int16_t(cy - half)};
      tip[2] = {int16_t(cx - half / 2), int16_t(cy + half)};
      break;
    case 2:  // up
      tip[0] = {int16_t(cx), int16_t(cy - half)};
      tip[1] = {int16_t(cx - half), int16_t(cy + half / 2)};
      tip[2] = {int16_t(cx + half), int16_t(cy + half / 2)};
      break;
    default:  // down
      tip[0] = {int16_t(cx), int16_t(cy + half)};
      tip[1] = {int16_t(cx - half), int16_t(cy - half / 2)};
      tip[2] = {int16_t(cx + half), int16_t(cy - half / 2)};
      break;
  }
  QdObjectSetDrawColor(bar, dc, kColorSlotFore, false);
  dc->fillPolygon(tip, 3);
}

}  // namespace

int32_t QdScrollbar::getTickCount() const {
  // The steps between ticks are the page less the line increment; without one there are none,
  // and there are never more ticks than pixels across the bar.
  const double step = pageIncrement - lineIncrement;
  // Written as a negation so that NaN also gives no ticks.
  if (!(step > 0)) return 0;
  // By default the step is 8192 - 512 = 7680, and 65535 / 7680 = 8.5 is cut to 8, which makes 9.
  const double count = floor(fabs(endValue - startValue) / step) + 1;
  if (!(count >= 1)) return 0;
  // The limit is applied while the count is still a double, since a very small step could give a
  // number too large for int32_t.
  return int32_t(std::min<double>(count, std::max<int32_t>(rect.width, 1)));
}

int32_t QdScrollbar::getProgressLength(int32_t extent) const {
  const double range = endValue - startValue;
  if (range == 0 || extent <= 0) return 0;
  // From 0 to 100 at 25 an extent of 200 fills 50 pixels. A range from 100 to 0 at 75 does the
  // same, as both differences are negative and the signs cancel.
  const double filled = trunc((thumbPosition - startValue) / range * extent);
  // Positions before the start, and NaN, fill nothing; positions past the end are held to the
  // extent below.
  if (!(filled > 0)) return 0;
  return int32_t(std::min<double>(filled, extent));
}

void QdScrollbar::drawValue(QdDrawContext *dc, const QdRectangle &thumb) {
  QdAutoRef<QdStringRef> text;
  if (!createPositionText(&text)) return;
  QdFont *font = getFont();
  const float ascent = gTextDrawing->getAscent(font);
  const float descent = gTextDrawing->getDescent(font);
  // The text of a horizontal bar goes above or below the thumb, so it is left out when the height
  // beside the thumb cannot hold the ascent.
  if (ascent >= float(int32_t(rect.height) - int32_t(thumb.height)) && isHorizontal()) return;
  const uint32_t length = QdStringGetLength(text);
  const int32_t width =
      gTextDrawing->measureTextSubstring(font, text, 0, length, QdGAffineTransformMakeIdentity());
  float x, y;
  if (isHorizontal()) {
    // The text is centred on the thumb and follows it along the bar.
    x = float(thumb.x + (int32_t(thumb.width) - width) / 2);
    x = std::clamp(x, float(rect.x), float(rect.x + int32_t(rect.width) - width));
    y = gLookAndFeel == kLookMotif ? rect.y + ascent : rect.y + rect.height - descent;
  } else {
    // On a vertical bar the text is centred in the room to the right of the thumb, level with its
    // middle.
    x = float(thumb.x + thumb.width + (int32_t(rect.width) - int32_t(thumb.width) - width) / 2);
    y = thumb.y + (ascent + thumb.height) / 2;
  }
  QdObjectSetDrawColor(this, dc, kColorSlotFore, false);
  dc->drawTextChars(x, int16_t(y), text, {0, length}, font, false, 0, 0);
}

void QdScrollbar::drawTicks(QdDrawContext *dc, const QdRectangle &thumb) {
  const int32_t n = getTickCount();
  if (n == 0) return;
  const bool mac = gLookAndFeel == kLookMacintosh;
  const int32_t x0 = rect.x + (mac ? 1 : 0);
  const int32_t thumbWidth = mac ? 27 : thumb.width;
  // The ticks are inset by half a thumb at both ends, so the outer ones stand where the middle of
  // the thumb would be with the thumb flush against either end.
  const int32_t h = thumbWidth / 2;
  const int32_t y = thumb.y + thumb.height + 2;
  dc->setForeground(dc->getBlack());
  for (int32_t i = 1; i < n; ++i) {
    // The product is formed before the division, so the rounding error does not add up from tick
    // to tick. With a width of 200, a thumb of 30 and 9 steps, the first short tick is 171 / 9 =
    // 19 pixels past the long one.
    const int32_t x = x0 + h + (int32_t(rect.width) - thumbWidth + 1) * i / n;
    dc->drawLine(int16_t(x), int16_t(y), int16_t(x), int16_t(y + 3));
  }
  dc->drawLine(int16_t(x0 + h), int16_t(y), int16_t(x0 + h), int16_t(y + 4));
  const int16_t end = int16_t(x0 + rect.width - h);
  dc->drawLine(end, int16_t(y), end, int16_t(y + 4));
}

void QdScrollbar::drawScale(QdDrawContext *dc, const QdRectangle &thumb, bool inactive) {
  // The groove: four lines along the whole width.
  const int32_t offset =
      std::min(int32_t(floor(rect.height * 0.25 * std::min(1.0, thumb.height / 26.0))) + 1, 8);
  const int16_t top = int16_t(rect.y + offset);
  const int16_t left = rect.x, right = int16_t(rect.x + rect.width - 1);
  dc->setForeground(dc->getGray());
  dc->drawLine(left, top, right, top);
  dc->setForeground(dc->getBlack());
  dc->drawLine(left, int16_t(top + 1), right, int16_t(top + 1));
  QdObjectSetDrawColor(this, dc, kQdColorSlotTop, false);
  dc->drawLine(left, int16_t(top + 2), right, int16_t(top + 2));
  dc->drawLine(left, int16_t(top + 3), right, int16_t(top + 3));
  // The shape lies 2 pixels inside the thumb's rectangle, so a thumb of 4 pixels or less has no
  // room for it.
  if (thumb.width > 4 && thumb.height > 4) {
    // The thumb: a pentagon pointing down.
    const int16_t x = thumb.x, y = thumb.y, w = int16_t(thumb.width), h = int16_t(thumb.height);
    // A thumb 16 wide and 26 high has straight sides down to y 17 and its point at 8, 24. The
    // points run clockwise from the top left, and the edge lines below rely on that order.
    const QdPoint shape[] = {{int16_t(x + 2), int16_t(y + 2)},
                             {int16_t(x + w - 2), int16_t(y + 2)},
                             {int16_t(x + w - 2), int16_t(y + h - w / 2 - 1)},
                             {int16_t(x + w / 2), int16_t(y + h - 2)},
                             {int16_t(x + 2), int16_t(y + h - w / 2 - 1)}};
    QdObjectSetDrawColor(this, dc, inactive ? kQdColorSlotBack : kQdColorSlotShadow, false);
    dc->fillPolygon(shape, 5);
    // The left and top edges are drawn light and the right and lower right ones dark, which makes
    // the thumb look raised.
    QdObjectSetDrawColor(this, dc, kQdColorSlotBack, false);
    dc->drawLine(shape[4].x, shape[4].y, shape[0].x, shape[0].y);
    dc->drawLine(shape[0].x, shape[0].y, shape[1].x, shape[1].y);
    dc->setForeground(dc->getGray());
    dc->drawLine(shape[1].x, shape[1].y, shape[2].x, shape[2].y);
    dc->setForeground(dc->getBlack());
    dc->drawLine(shape[2].x, shape[2].y, shape[3].x, shape[3].y);
    QdObjectSetDrawColor(this, dc, kQdColorSlotTop, false);
    dc->drawLine(int16_t(shape[0].x + 1), int16_t(shape[0].y + 1), int16_t(shape[4].x + 1),
                 shape[4].y);
  }
  // The value takes the place of the ticks; the two are not drawn together.
  if (getFlag(kQdScrollbarFlagShowValue))
    drawValue(dc, thumb);
  else
    drawTicks(dc, thumb);
}

void QdScrollbar::drawProgressBlocks(QdDrawContext *dc, const QdRectangle &area, int32_t end) {
  if (end <= 0 || IsEmpty(area)) return;
  uint16_t index = 0;
  // A hilite pattern or colour found for the bar wins over the theme's accent colour. The index
  // itself is not used, as only whether one was found matters.
  if (getPatternIndex(kColorSlotHilite, &index) || getColorIndex(kColorSlotHilite, &index))
    QdObjectSetDrawColor(this, dc, kColorSlotHilite, false);
  else
    dc->setForeground(gThemeServices->getAccentColor());
  const bool horizontal = isHorizontal();
  const int32_t across = horizontal ? area.height : area.width;
  // An area 18 across has blocks of 12 with gaps of 2. For an end of 50 they start at 0, 14, 28
  // and 42, and the last is cut to 8 so the fill stops exactly at the end.
  const int32_t block = std::max(1, 2 * across / 3);
  for (int32_t at = 0; at < end; at += block + 2) {
    const int32_t length = std::min(block, end - at);
    const QdRectangle piece =
        horizontal ? QdRectangle{int16_t(area.x + at), area.y, uint16_t(length), area.height}
                   : QdRectangle{area.x, int16_t(area.y + area.height - at - length), area.width,
                                 uint16_t(length)};
    dc->fillRect(piece, false);
  }
}

// A false result sends draw on to the emulated looks. The theme can refuse twice, first for the
// widget type and then for the drawing itself, and nothing of the engine's own is drawn before the
// last refusal.
bool QdScrollbar::drawThemed(QdDrawContext *dc) {
  if (gTheme == nullptr) return false;
  const uint32_t type = getWidgetType();
  const QdRectangle bar = getBarRect();
  if (!gTheme->isWidgetSupported(type, nullptr, bar)) return false;
  // The theme reads a range from 0 forward, so a reversed range is turned round.
  const bool reversed = endValue < startValue;
  const double size = isScale() || isProgress() ? 0 : thumbSize;
  // From 100 down to 0 at 75 the theme is given 25 in a range of 0 to 100. The info holds only a
  // pointer to these values, so they have to outlive the drawWidget call.
  const QdScrollbarValues values = {
      0, reversed ? startValue - thumbPosition : thumbPosition - startValue,
      fabs(endValue - startValue), size};
  QdWidgetInfo info;
  info.type = type;
  info.attributes = isHorizontal() ? 0u : uint32_t(kQdWidgetAttributeVertical);
  if (getFlag(kQdObjectFlagDisabled) || (!isScale() && !isProgress() && thumbCoversRange()))
    info.state |= kQdWidgetStateDisabled;
  // The part shown pressed comes from the drag bit first and then from the shared scroll mode. The
  // mode belongs to whichever bar is pressed, so it is read only when this bar is the one.
  if ((state & kQdObjectStatePressed) != 0) {
    info.state |= kQdWidgetStatePressed | kQdWidgetStateMouseOver;
    if ((state & kQdScrollbarStateDragging) != 0)
      info.part = kQdWidgetPartThumb;
    else if (gScrollMode == kQdScrollModeLineDec)
      info.part = kQdWidgetPartArrowFirst;
    else if (gScrollMode == kQdScrollModeLineInc)
      info.part = kQdWidgetPartArrowLast;
    else if (gScrollMode == kQdScrollModePageDec)
      info.part = kQdWidgetPartTrackBefore;
    else if (gScrollMode == kQdScrollModePageInc)
      info.part = kQdWidgetPartTrackAfter;
  }
  info.data_kind = kQdWidgetDataScrollbar;
  info.data = &values;
  info.object = this;
  QdDrawContextThemeSink sink(dc);
  if (!gTheme->drawWidget(&sink, info, bar)) return false;
  // The theme draws no value text here, so the engine adds it over the finished widget.
  if (getFlag(kQdScrollbarFlagShowValue)) drawValue(dc, getThumbRect(thumbPosition));
  return true;
}

bool QdScrollbar::draw(QdDrawContext *dc, const QdRectangle &, bool isolated, bool sprite) {
  // Cleared before drawing starts, so a change made from now on can ask for a new redraw.
  redrawAsked = false;
  // The orientation follows the shape at each drawing: wider than high is horizontal, and a square
  // is vertical. It is set before the theme and the geometry, which both depend on it.
  flags = (flags & ~kQdScrollbarFlagOrientation) | (rect.height < rect.width ? 1u : 0u);
  if (!isolated) {
    // For a sprite the ink and opacity already in the context are left alone. Otherwise the
    // opacity is turned from percent into 0 to 255, so 50 becomes 127.
    if (!sprite) {
      dc->setFunction(ink);
      dc->setOpacity(uint8_t(uint32_t(opacity) * 255 / 100));
    }
    if (bitmapEffects != nullptr) {
      // When this fails there is no layer to close, so the method returns without calling end.
      // Every later return closes the layer unless the drawing is isolated.
      if (!dc->beginWithEffects(bitmapEffects, rect)) return true;
    } else {
      dc->begin(false);
    }
  }
  if (drawThemed(dc)) {
    if (!isolated) dc->end();
    return true;
  }
  const bool motif = gLookAndFeel == kLookMotif;
  const bool mac = gLookAndFeel == kLookMacintosh;
  const bool windows = gLookAndFeel == kLookWindows95;
  const bool horizontal = isHorizontal();
  const bool scale = isScale(), progress = isProgress();
  const bool plain = !scale && !progress;
  const bool inactive = getFlag(kQdObjectFlagDisabled) || (plain && thumbCoversRange());
  const bool opaque = getFlag(kQdObjectFlagOpaque);
  const bool border = getFlag(kQdObjectFlagShowBorder);
  const QdRectangle track = getBarRect();
  // The track, arrows and progress fill are laid out inside the border, which is drawn last.
  const QdRectangle inner = border ? Inset(track, mac ? 1 : borderWidth) : track;

  // The track.
  if (mac && inactive && !scale) {
    dc->setForeground(kMacColors[6]);
    dc->fillRect(inner, false);
  } else if (windows && plain) {
    dc->setForeground(dc->getGray());
    dc->setBackground(dc->getWhite());
    dc->setFillStyle(2, nullptr, 0, 0);
    dc->fillRect(inner, false);
    // The fill style and background are put back, or the arrows and thumb would be filled with the
    // track's pattern.
    dc->setBackground(dc->getBlack());
    dc->setFillStyle(0, nullptr, 0, 0);
  } else if (!inactive && opaque && (motif || progress || !horizontal || (mac && plain))) {
    QdObjectSetDrawColor(this, dc, kQdColorSlotShadow, false);
    dc->fillRect(inner, false);
  }

  // The arrows of a plain bar, in squares as long as the bar is thick.
  if (plain) {
    // A bar of 200 by 20 with a border of 2 has an inside of 196 by 16, so its arrows are squares
    // of 16 that start 2 and 182 pixels from the left.
    const int32_t side = horizontal ? inner.height : inner.width;
    // The mode is shared by all bars, so an arrow looks pressed only if this bar also holds the
    // press.
    const bool pressed = (state & kQdObjectStatePressed) != 0;
    if (horizontal) {
      DrawArrow(this, dc, {inner.x, inner.y, uint16_t(side), inner.height}, 0,
                pressed && gScrollMode == kQdScrollModeLineDec);
      DrawArrow(this, dc,
                {int16_t(inner.x + inner.width - side), inner.y, uint16_t(side), inner.height}, 1,
                pressed && gScrollMode == kQdScrollModeLineInc);
    } else {
      DrawArrow(this, dc, {inner.x, inner.y, inner.width, uint16_t(side)}, 2,
                pressed && gScrollMode == kQdScrollModeLineDec);
      DrawArrow(this, dc,
                {inner.x, int16_t(inner.y + inner.height - side), inner.width, uint16_t(side)}, 3,
                pressed && gScrollMode == kQdScrollModeLineInc);
    }
  }

  if (progress) {
    const QdRectangle fill = Inset(inner, 1);
    drawProgressBlocks(dc, fill, getProgressLength(horizontal ? fill.width : fill.height));
  } else {
    const QdRectangle thumb = getThumbRect(thumbPosition);
    // This scale is drawn even when inactive, with a duller thumb. In the other cases an inactive
    // bar shows no thumb and no value.
    if (scale && horizontal && !motif) {
      drawScale(dc, thumb, inactive);
    } else if (!inactive) {
      if (!IsEmpty(thumb)) {
        if (mac)
          dc->setForeground(kMacColors[(state & kQdScrollbarStateDragging) != 0 ? 3 : 2]);
        else
          QdObjectSetDrawColor(this, dc, kQdColorSlotBack, false);
        dc->fillRect(thumb, false);
        // With a single bit of depth the edge colours cannot be told apart from the face, so the
        // thumb stays a plain block.
        if (dc->getDepth() != 1) {
          if (getFlag(kQdObjectFlagThreeD))
            QdObjectDrawThreeDBorder(this, dc, thumb, 0, 2);
          else
            QdObjectDrawPlainBorder(this, dc, thumb, 2);
        }
        if (scale) {
          // Two lines across the middle of the thumb.
          const QdRectangle mark = Inset(thumb, 2);
          if (horizontal) {
            const int16_t x = int16_t(mark.x + mark.width / 2);
            QdObjectSetDrawColor(this, dc, kQdColorSlotTop, false);
            dc->drawLine(x, mark.y, x, int16_t(mark.y + mark.height - 1));
            QdObjectSetDrawColor(this, dc, kQdColorSlotBottom, false);
            // A dark line next to a light one looks like a notch cut into the thumb.
            dc->drawLine(int16_t(x - 1), mark.y, int16_t(x - 1), int16_t(mark.y + mark.height - 1));
          } else {
            const int16_t y = int16_t(mark.y + mark.height / 2);
            QdObjectSetDrawColor(this, dc, kQdColorSlotTop, false);
            dc->drawLine(mark.x, y, int16_t(mark.x + mark.width - 1), y);
            QdObjectSetDrawColor(this, dc, kQdColorSlotBottom, false);
            dc->drawLine(mark.x, int16_t(y - 1), int16_t(mark.x + mark.width - 1), int16_t(y - 1));
          }
        }
      }
      if (getFlag(kQdScrollbarFlagShowValue)) drawValue(dc, thumb);
    }
  }

  // The border around the track.
  if (border) {
    const bool horizontalScale = scale && horizontal;
    if (mac) {
      // A horizontal scale has no border in the Macintosh and Windows looks, where it is only a
      // groove with a thumb.
      if (!horizontalScale) QdObjectDrawPlainBorder(this, dc, track, 1);
    } else if (!(windows && horizontalScale)) {
      if (getFlag(kQdObjectFlagThreeD))
        QdObjectDrawThreeDBorder(this, dc, track, 2, borderWidth);
      else
        QdObjectDrawPlainBorder(this, dc, track, borderWidth);
    }
  }
  if (!isolated) dc->end();
  return true;
}
