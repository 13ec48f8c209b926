// A group's own scroll bars through the native theme: their values from the scroll offset,
// the view and the contents; their drawing; and a press on one, which scrolls a line (an
// arrow) or a page (the track) at once, or makes the contents follow the thumb until the
// release. With both bars the square between them takes the theme's scroll-bar face colour.
// A held arrow or track repeats its step on the group's "internal" timer: first after the
// repeat delay, then at the repeat rate. Without a native theme a group has no scroll bars
// to draw or press.
#include <algorithm>
#include <cmath>

#include "engine/render/render.h"
#include "engine/stack/group.h"
#include "engine/stack/stack_events.h"

namespace {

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
  info.attributes = vertical ? uint32_t(kQdWidgetAttributeVertical) : 0u;
  if (getFlag(kQdObjectFlagDisabled)) info.state |= kQdWidgetStateDisabled;
  const uint32_t tracking =
      vertical ? kQdGroupStateTrackingVertical : kQdGroupStateTrackingHorizontal;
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
  fillScrollbarCorner(context, clip);
  context->restore();
}

void QdGroup::fillScrollbarCorner(QdDrawContext *context, const QdRectangle &clip) {
  if (!hasScrollbar(false) || !hasScrollbar(true)) return;
  QdRectangle horizontal, vertical;
  computeScrollbarRects(&horizontal, &vertical);
  const QdRectangle corner = {
      int16_t(horizontal.x + horizontal.width), int16_t(vertical.y + vertical.height),
      uint16_t(std::max(0, scrollbarWidth - 1)), uint16_t(std::max(0, scrollbarWidth - 1))};
  const QdRectangle shown = Intersect(corner, clip);
  QdColor face;
  if (IsEmpty(shown) ||
      !QdThemeGetControlColor(kQdControlTypeScrollbar, 0, 0, kQdControlColorBack, &face))
    return;
  context->setForeground(face);
  context->fillRect(shown, false);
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

// The step a press on the part makes: a line for an arrow, a page for the track, none for
// the thumb.
int32_t QdGroup::getScrollbarStep(uint32_t part, const QdScrollbarValues &values) const {
  const int32_t line =
      getEffectiveTextHeight() != 0 ? getEffectiveTextHeight() : kAutomaticLineIncrement;
  const int32_t page = int32_t(values.thumb_size);
  switch (part) {
    case kQdWidgetPartArrowFirst:
      return -line;
    case kQdWidgetPartArrowLast:
      return line;
    case kQdWidgetPartTrackBefore:
      return -page;
    case kQdWidgetPartTrackAfter:
      return page;
    default:
      return 0;
  }
}

void QdGroup::stepScrollbar(bool vertical, uint32_t part) {
  QdScrollbarValues values;
  getScrollbarWidget(vertical, &values);
  const int32_t delta = getScrollbarStep(part, values);
  if (delta != 0) vertical ? scrollVertically(delta, true) : scrollHorizontally(delta, true);
  RedrawIfOpen(this);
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
    state |= vertical ? kQdGroupStateTrackingVertical : kQdGroupStateTrackingHorizontal;
    scrollbarPart = uint8_t(part);
    scrollbarGrip = vertical ? y : x;
    scrollbarGripOffset = vertical ? vScroll : hScroll;
    QdObjectHandle self(this);
    stepScrollbar(vertical, part);
    if (self.isValid() && isTrackingScrollbar() && getScrollbarStep(part, values) != 0)
      gScreenServices->scheduleMessage(this, gNameInternal, gStackEventServices->getRepeatDelay());
    return true;
  }
  return false;
}

void QdGroup::scrollbarRepeat() {
  if (!isTrackingScrollbar() || gTheme == nullptr) return;
  // The release was lost (it happened over another window): the press ends here.
  if ((gStackEventServices->getMouseButtons() & 1) == 0) {
    scrollbarMouseUp();
    return;
  }
  const bool vertical = (state & kQdGroupStateTrackingVertical) != 0;
  const uint32_t part = scrollbarPart;
  if (part == kQdWidgetPartThumb) return;
  // A held track pages only until the thumb reaches the pointer.
  if (part == kQdWidgetPartTrackBefore || part == kQdWidgetPartTrackAfter) {
    QdScrollbarValues values;
    const QdWidgetInfo info = getScrollbarWidget(vertical, &values);
    if (gTheme->hitTestWidget(info, lastMouseX, lastMouseY, getScrollbarRect(vertical)) != part)
      return;
  }
  QdObjectHandle self(this);
  stepScrollbar(vertical, part);
  if (self.isValid() && isTrackingScrollbar())
    gScreenServices->scheduleMessage(this, gNameInternal, gStackEventServices->getRepeatRate());
}

bool QdGroup::isOverScrollbar(int32_t x, int32_t y) const {
  if (gTheme == nullptr) return false;
  for (bool vertical : {false, true})
    if (hasScrollbar(vertical) && QdRectangleContainsPoint(getScrollbarRect(vertical), x, y))
      return true;
  return false;
}

bool QdGroup::scrollbarMouseMove(int32_t x, int32_t y) {
  if (!isTrackingScrollbar()) return !getStateFlag(kQdObjectStateSelected) && isOverScrollbar(x, y);
  const bool vertical = (state & kQdGroupStateTrackingVertical) != 0;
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
  state &= ~(kQdGroupStateTrackingHorizontal | kQdGroupStateTrackingVertical);
  scrollbarPart = 0;
  gScreenServices->cancelPendingMessage(this, gNameInternal, nullptr);
  RedrawIfOpen(this);
  return true;
}
