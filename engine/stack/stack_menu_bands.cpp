// The frame of a menu cut to the screen: a 3-D border round the card and, while items lie
// above or below the window, a raised band at that edge with a triangle pointing that way.
// The card draws only what the border and the bands leave.
#include <algorithm>

#include "engine/render/render.h"
#include "engine/stack/object_drawing.h"
#include "engine/stack/stack_menu.h"
#include "engine/stack/stack_object.h"

namespace {

// Menus of this family draw no border of their own and inset their bands by 1 only.
constexpr uint32_t kBorderlessFamily = 6;
constexpr uint32_t kRaised = 0;
constexpr uint32_t kBandBevel = 2;
// The triangle: its tip 4 pixels from the window's edge, 10 wide and 5 high.
constexpr int32_t kTipInset = 4;
constexpr int32_t kTriangleHalf = 5;

// The display's text colour, as the platform's style gives it for menus.
QdColor ArrowColor() {
  QdColor color = {0, 0, 0};
  QdThemeGetControlColor(kQdControlTypeMenu, 0, 0, kQdControlColorText, &color);
  return color;
}

void DrawBand(QdStack *stack, QdDrawContext *context, const QdRectangle &band, bool up,
              uint32_t family) {
  if (gTheme != nullptr) {
    QdDrawContextThemeSink sink(context);
    if (gTheme->drawMenuScrollBand(&sink, band, up)) return;
  }
  const QdRectangle face = QdRectangleInset(band, family == kBorderlessFamily ? 1 : 2);
  QdObjectSetDrawColor(stack, context, kQdColorSlotBack, false);
  context->fillRect(face, false);
  QdObjectDrawThreeDBorder(stack, context, face, kRaised, kBandBevel);
  const int16_t mid = int16_t(band.x + band.width / 2);
  const int32_t tip = up ? band.y + kTipInset : band.y + band.height - kTipInset;
  const int32_t base = up ? tip + kTriangleHalf : tip - kTriangleHalf;
  const QdPoint triangle[3] = {{mid, int16_t(tip)},
                               {int16_t(mid + kTriangleHalf), int16_t(base)},
                               {int16_t(mid - kTriangleHalf), int16_t(base)}};
  context->setForeground(ArrowColor());
  context->fillPolygon(triangle, 3);
}

}  // namespace

void QdStack::drawMenuScrollBands(QdDrawContext *context, QdRectangle *io_dirty) {
  const int32_t w = rect.width, h = rect.height, band = kQdMenuScrollBand;
  int32_t left = io_dirty->x, top = io_dirty->y;
  int32_t right = left + io_dirty->width, bottom = top + io_dirty->height;
  const uint32_t family = QdMenuThemeRead().family;
  if (family != kBorderlessFamily) {
    if (context != nullptr)
      QdObjectDrawThreeDBorder(this, context, {0, 0, rect.width, rect.height}, kRaised,
                               borderWidth);
    left = std::max(left, 2);
    top = std::max(top, 2);
    right = std::min(right, w - 2);
    bottom = std::min(bottom, h - 2);
  }
  if (menuScroll < 0 && top < band) {
    top = band;
    if (context != nullptr) DrawBand(this, context, {0, 0, rect.width, uint16_t(band)}, true, family);
  }
  if (h < menuScroll + menuFullHeight && bottom > h - band) {
    bottom = h - band;
    if (context != nullptr)
      DrawBand(this, context, {0, int16_t(h - band), rect.width, uint16_t(band)}, false, family);
  }
  if (right <= left || bottom <= top) {
    *io_dirty = QdRectangle{int16_t(left), int16_t(top), 0, 0};
    return;
  }
  *io_dirty =
      QdRectangle{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}
