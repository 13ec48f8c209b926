// A group's own scroll bars through the native theme: their values from the scroll offset,
// the view and the contents; their drawing; and a press on one, which scrolls a line (an
// arrow) or a page (the track) at once, or makes the contents follow the thumb until the
// release. Without a native theme a group has no scroll bars to draw or press.
#include <algorithm>
#include <cmath>

#include "engine/render/render.h"
#include "engine/stack/group.h"

namespace {

constexpr uint32_t kTrackingHorizontal = 0x4000, kTrackingVertical = 0x8000;
constexpr int32_t kAutomaticLineIncrement = 8;

QdRectangle Intersect(const QdRectangle &a, const QdRectangle &b) {
  return QdRectangleIntersect(a, b);
}

bool IsEmpty(const QdRectangle &rect) {
  return rect.width == 0 || rect.height == 0;
}

// A pressed, released or moved bar and the contents it scrolled show at once.
void RedrawIfOpen(QdGroup *group) {
  if (group->getOpenCount() != 0) group->layerRedrawAll();
}

}  // namespace

bool QdGroup::hasScrollbar(bool vertical) const {
  return getFlag(vertical ? kQdGroupFlagVScrollbar : kQdGroupFlagHScrollbar);
}

QdRectangle QdGroup::getScrollbarRect(bool vertical) const {
  QdRectangle horizontal, vertical_rect;
  computeScrollbarRects(&horizontal, &vertical_rect);
  return vertical ? vertical_rect : horizontal;
}

QdWidgetInfo QdGroup::getScrollbarWidget(bool vertical, QdScrollbarValues *r_values) const {
  const QdRectangle view = getViewRectangle();
  const double offset = vertical ? vScroll : hScroll;
  const double shown = vertical ? view.height : view.width;
  const double content = vertical ? contentBounds.height : contentBounds.width;
  *r_values = {0, offset, offset + std::max(shown, content - offset), shown};
  QdWidgetInfo info;
  info.type = kQdWidgetScrollbar;
  info.attributes = vertical ? kQdWidgetAttributeVertical : 0;
  if (getFlag(kQdObjectFlagDisabled)) info.state |= kQdWidgetStateDisabled;
  const uint32_t tracking = vertical ? kTrackingVertical : kTrackingHorizontal;
  if ((state & tracking) != 0) {
    info.state |= kQdWidgetStatePressed | kQdWidgetStateMouseOver;
    info.part = scrollbarPart;
  }
  info.data_kind = kQdWidgetDataScrollbar;
  info.data = r_values;
  info.object = this;
  return info;
}

void QdGroup::drawScrollbars(QdDrawContext *context, const QdRectangle &dirty) {
  if (gTheme == nullptr || !getFlag(kQdGroupFlagHScrollbar | kQdGroupFlagVScrollbar)) return;
  const QdRectangle clip = Intersect(dirty, rect);
  if (IsEmpty(clip)) return;
  QdDrawContextThemeSink sink(context);
  context->save();
  context->clipToRect(clip);
  for (bool vertical : {false, true}) {
    if (!hasScrollbar(vertical)) continue;
    const QdRectangle bar = getScrollbarRect(vertical);
    if (IsEmpty(Intersect(bar, clip))) continue;
    QdScrollbarValues values;
    gTheme->drawWidget(&sink, getScrollbarWidget(vertical, &values), bar);
  }
  context->restore();
}

bool QdGroup::drawThemedFrame(QdDrawContext *context, int32_t ascent, int32_t descent,
                              int32_t textWidth, bool framePass) {
  if (gTheme == nullptr || borderWidth != 2 || !getFlag(kQdObjectFlagShowBorder) ||
      !getFlag(kQdObjectFlagThreeD) || !gTheme->isWidgetSupported(kQdWidgetGroupBox, nullptr, rect))
    return false;
  const bool opaque = getFlag(kQdObjectFlagOpaque);
  if (opaque && framePass) return true;
  QdRectangle box = rect;
  QdRectangle gap = {};
  const bool labelled = textWidth >= 0;
  if (labelled) {
    box.y = int16_t(box.y + ascent / 2);
    box.height = uint16_t(std::max<int32_t>(0, box.height - ascent / 2 - borderWidth / 2));
    gap = {int16_t(rect.x + borderWidth + 6), int16_t(rect.y + borderWidth / 2 - 2),
           uint16_t(textWidth + 4), uint16_t(ascent + descent)};
  }
  QdWidgetInfo info;
  info.type = kQdWidgetGroupBox + (opaque && !framePass ? 1 : 0);
  const QdObject *owner = getOwner();
  if (owner != nullptr && owner->getChunkType() == kQdChunkTypeGroup &&
      owner->getFlag(kQdObjectFlagShowBorder))
    info.type += 2;
  if (getFlag(kQdObjectFlagDisabled)) info.state |= kQdWidgetStateDisabled;
  if (labelled) {
    info.data_kind = kQdWidgetDataRectangle;
    info.data = &gap;
  }
  info.object = this;
  QdDrawContextThemeSink sink(context);
  return gTheme->drawWidget(&sink, info, box);
}

bool QdGroup::scrollbarMouseDown() {
  if (gTheme == nullptr) return false;
  const int32_t x = lastMouseX, y = lastMouseY;
  for (bool vertical : {false, true}) {
    if (!hasScrollbar(vertical)) continue;
    const QdRectangle bar = getScrollbarRect(vertical);
    QdScrollbarValues values;
    const QdWidgetInfo info = getScrollbarWidget(vertical, &values);
    const uint32_t part = gTheme->hitTestWidget(info, x, y, bar);
    if (part == kQdWidgetPartNone) continue;
    state |= vertical ? kTrackingVertical : kTrackingHorizontal;
    scrollbarPart = uint8_t(part);
    scrollbarGrip = vertical ? y : x;
    scrollbarGripOffset = vertical ? vScroll : hScroll;
    const int32_t line =
        getEffectiveTextHeight() != 0 ? getEffectiveTextHeight() : kAutomaticLineIncrement;
    const int32_t page = int32_t(values.thumb_size);
    int32_t delta = 0;
    switch (part) {
      case kQdWidgetPartArrowFirst:
        delta = -line;
        break;
      case kQdWidgetPartArrowLast:
        delta = line;
        break;
      case kQdWidgetPartTrackBefore:
        delta = -page;
        break;
      case kQdWidgetPartTrackAfter:
        delta = page;
        break;
      default:
        break;
    }
    if (delta != 0) vertical ? scrollVertically(delta, true) : scrollHorizontally(delta, true);
    RedrawIfOpen(this);
    return true;
  }
  return false;
}

bool QdGroup::isOverScrollbar(int32_t x, int32_t y) const {
  if (gTheme == nullptr) return false;
  for (bool vertical : {false, true})
    if (hasScrollbar(vertical) && QdRectangleContainsPoint(getScrollbarRect(vertical), x, y))
      return true;
  return false;
}

bool QdGroup::isTrackingScrollbar() const {
  return (state & (kTrackingHorizontal | kTrackingVertical)) != 0;
}

bool QdGroup::scrollbarMouseMove(int32_t x, int32_t y) {
  if (!isTrackingScrollbar()) return !getStateFlag(kQdObjectStateSelected) && isOverScrollbar(x, y);
  const bool vertical = (state & kTrackingVertical) != 0;
  if (scrollbarPart != kQdWidgetPartThumb || gTheme == nullptr) return true;
  // The contents follow the thumb: the pointer's travel along the track, scaled from the
  // track's free length to the range the offset can take.
  const QdRectangle bar = getScrollbarRect(vertical);
  QdScrollbarValues values;
  QdWidgetInfo info = getScrollbarWidget(vertical, &values);
  QdRectangle before = {}, after = {};
  info.part = kQdWidgetPartTrackBefore;
  gTheme->getWidgetRect(info, kQdWidgetRectLayout, bar, &before);
  info.part = kQdWidgetPartTrackAfter;
  gTheme->getWidgetRect(info, kQdWidgetRectLayout, bar, &after);
  const int32_t free = vertical ? before.height + after.height : before.width + after.width;
  const double range = values.end - values.start - values.thumb_size;
  if (free <= 0 || range <= 0) return true;
  const int32_t travel = (vertical ? y : x) - scrollbarGrip;
  const int32_t wanted = scrollbarGripOffset + int32_t(std::lround(travel * range / free));
  const int32_t current = vertical ? vScroll : hScroll;
  if (wanted == current) return true;
  vertical ? scrollVertically(wanted - current, true) : scrollHorizontally(wanted - current, true);
  RedrawIfOpen(this);
  return true;
}

bool QdGroup::scrollbarMouseUp() {
  if (!isTrackingScrollbar()) return false;
  state &= ~(kTrackingHorizontal | kTrackingVertical);
  scrollbarPart = 0;
  RedrawIfOpen(this);
  return true;
}
