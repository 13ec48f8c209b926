// A group's own scroll bars: scroll bar controls of the library above, reached through the
// embedded scroll bar services, made and removed with the hScrollbar and vScrollbar flags and
// owned by the group outside its children. The group places them along its bottom and right,
// gives them its scroll offsets, view and contents, draws them over its children and hands
// them the presses, moves and releases that land on them; each move of a thumb (a drag, an
// arrow, the track, a held press repeating on the bar's own timer) comes back to the group,
// which scrolls its children to follow it. With both bars the square between them takes the
// theme's scroll-bar face colour.
#include <algorithm>
#include <cmath>

#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/stack/group.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_window.h"

namespace {

constexpr int32_t kAutomaticLineIncrement = 8;

QdEmbeddedScrollbarServices *gEmbeddedScrollbars = nullptr;

bool Meets(const QdRectangle &a, const QdRectangle &b, QdRectangle *r_meet) {
  *r_meet = QdRectangleIntersect(a, b);
  return r_meet->width != 0 && r_meet->height != 0;
}

// The offset a thumb stands for: its position in whole pixels, within the offsets an i32 holds.
int32_t ThumbOffset(double position) {
  if (!(position == position)) return 0;
  return int32_t(std::clamp(std::trunc(position), double(INT32_MIN), double(INT32_MAX)));
}

uint32_t TrackingBit(bool vertical) {
  return vertical ? kQdGroupStateTrackingVertical : kQdGroupStateTrackingHorizontal;
}

}  // namespace

void QdEmbeddedScrollbarsInstall(QdEmbeddedScrollbarServices *services) {
  gEmbeddedScrollbars = services;
}

QdEmbeddedScrollbarServices *QdEmbeddedScrollbarsGet() {
  return gEmbeddedScrollbars;
}

bool QdGroup::hasScrollbar(bool vertical) const {
  return getFlag(vertical ? kQdGroupFlagVScrollbar : kQdGroupFlagHScrollbar);
}

QdRectangle QdGroup::getScrollbarRect(bool vertical) const {
  QdRectangle horizontal, vertical_rect;
  computeScrollbarRects(&horizontal, &vertical_rect);
  return vertical ? vertical_rect : horizontal;
}

void QdGroup::adoptScrollbar(QdControl *bar) {
  bar->parent = QdObjectHandle(this);
  bar->setReceivesMessages(false);
  for (uint32_t flag : {uint32_t(kQdObjectFlagDisabled), uint32_t(kQdObjectFlagThreeD),
                        uint32_t(kQdObjectFlagOpaque)})
    bar->setFlag(getFlag(flag), flag);
  if (gEmbeddedScrollbars != nullptr) gEmbeddedScrollbars->setEmbedded(bar, this);
}

QdControl *QdGroup::makeScrollbar(bool vertical) {
  QdControl *&slot = vertical ? vScrollbar : hScrollbar;
  if (slot != nullptr) return slot;
  if (gEmbeddedScrollbars == nullptr) return nullptr;
  QdControl *bar = gEmbeddedScrollbars->create(!vertical);
  if (bar == nullptr) return nullptr;
  adoptScrollbar(bar);
  slot = bar;
  while (bar->getOpenCount() < openCount) bar->open();
  return bar;
}

void QdGroup::makeMissingScrollbars() {
  bool made = false;
  for (bool vertical : {false, true})
    if (hasScrollbar(vertical) && getScrollbar(vertical) == nullptr)
      made = makeScrollbar(vertical) != nullptr || made;
  if (made) layoutScrollbars();
}

bool QdGroup::setScrollbar(bool vertical, bool on) {
  const bool changed = changeFlag(on, vertical ? kQdGroupFlagVScrollbar : kQdGroupFlagHScrollbar);
  QdControl *&slot = vertical ? vScrollbar : hScrollbar;
  if (on && slot == nullptr) {
    if (openCount != 0) vertical ? scrollVertically(0, true) : scrollHorizontally(0, true);
    // A new bar gives the group its thickness.
    if (QdControl *bar = makeScrollbar(vertical))
      scrollbarWidth = vertical ? bar->rect.width : bar->rect.height;
  } else if (!on && slot != nullptr) {
    state &= ~TrackingBit(vertical);
    QdControl *gone = slot;
    slot = nullptr;
    while (gone->getOpenCount() != 0) gone->close();
    delete gone;
  }
  if (!changed) return false;
  normalizeScrollOrigin();
  // The bounds make room for the bar, or give its room back, and lay the bars out.
  computeBounds(false);
  layerDirty = 1;
  if (openCount != 0) layerRedrawAll();
  return true;
}

void QdGroup::setScrollbarWidth(uint16_t width) {
  if (width == scrollbarWidth) return;
  scrollbarWidth = width;
  layoutScrollbars();
  if (openCount != 0) layerRedrawAll();
}

void QdGroup::layoutScrollbars() {
  if (hScrollbar == nullptr && vScrollbar == nullptr) return;
  QdRectangle placed[2];
  computeScrollbarRects(&placed[0], &placed[1]);
  placingScrollbars = true;
  for (bool vertical : {false, true}) {
    QdControl *bar = getScrollbar(vertical);
    const QdRectangle &place = placed[vertical ? 1 : 0];
    if (bar != nullptr && !QdRectangleIsEqual(bar->rect, place)) bar->setRectangleAndLayer(place);
  }
  placingScrollbars = false;
  resetScrollbars(false);
}

void QdGroup::resetScrollbars(bool thumbsOnly) {
  if (gEmbeddedScrollbars == nullptr || (hScrollbar == nullptr && vScrollbar == nullptr)) return;
  const QdRectangle view = getViewRectangle();
  const int32_t height = getEffectiveTextHeight();
  const double line = height != 0 ? height : kAutomaticLineIncrement;
  // The bar's range runs from 0 to the contents' extent, or further while the contents are
  // scrolled past their end; the thumb is the view.
  auto reset = [&](QdControl *bar, int32_t offset, double shown, double content) {
    if (bar == nullptr) return;
    if (thumbsOnly) {
      gEmbeddedScrollbars->setThumbPosition(bar, offset);
      return;
    }
    const double end = offset + std::max(shown, content - offset);
    gEmbeddedScrollbars->configure(bar, offset, shown, line, end);
  };
  reset(hScrollbar, hScroll, view.width, contentBounds.width);
  reset(vScrollbar, vScroll, view.height, contentBounds.height);
}

void QdGroup::readScrollbars() {
  if (gEmbeddedScrollbars == nullptr) return;
  QdObjectHandle self(this);
  if (hScrollbar != nullptr)
    scrollHorizontally(ThumbOffset(gEmbeddedScrollbars->getThumbPosition(hScrollbar)) - hScroll,
                       true);
  // The script that heard of the scroll may have deleted the group or its bar.
  if (self.isValid() && vScrollbar != nullptr)
    scrollVertically(ThumbOffset(gEmbeddedScrollbars->getThumbPosition(vScrollbar)) - vScroll,
                     true);
}

void QdGroup::forgetScrollbar(QdControl *scrollbar) {
  if (scrollbar == hScrollbar) hScrollbar = nullptr;
  if (scrollbar == vScrollbar) vScrollbar = nullptr;
}

void QdGroup::drawScrollbars(QdDrawContext *context, const QdRectangle &dirty) {
  QdRectangle clip;
  if ((hScrollbar == nullptr && vScrollbar == nullptr) || !Meets(dirty, rect, &clip)) return;
  context->save();
  context->clipToRect(clip);
  for (QdControl *bar : {hScrollbar, vScrollbar}) {
    QdRectangle meet;
    if (bar != nullptr && Meets(bar->rect, clip, &meet)) bar->draw(context, meet, false, false);
  }
  fillScrollbarCorner(context, clip);
  context->restore();
}

void QdGroup::fillScrollbarCorner(QdDrawContext *context, const QdRectangle &clip) {
  if (hScrollbar == nullptr || vScrollbar == nullptr) return;
  const QdRectangle &horizontal = hScrollbar->rect, &vertical = vScrollbar->rect;
  const QdRectangle corner = {
      int16_t(horizontal.x + horizontal.width), int16_t(vertical.y + vertical.height),
      uint16_t(std::max(0, vertical.width - 1)), uint16_t(std::max(0, horizontal.height - 1))};
  QdRectangle shown;
  QdColor face;
  if (!Meets(corner, clip, &shown) ||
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

bool QdGroup::isOverScrollbar(int32_t x, int32_t y) const {
  for (const QdControl *bar : {hScrollbar, vScrollbar})
    if (bar != nullptr && QdRectangleContainsPoint(bar->rect, x, y)) return true;
  return false;
}

bool QdGroup::scrollbarMouseDown(uint16_t button, bool twice) {
  const int32_t x = lastMouseX, y = lastMouseY;
  state &= ~(kQdGroupStateTrackingHorizontal | kQdGroupStateTrackingVertical);
  for (bool vertical : {false, true}) {
    QdControl *bar = getScrollbar(vertical);
    if (bar == nullptr || !QdRectangleContainsPoint(bar->rect, x, y)) continue;
    state |= TrackingBit(vertical);
    QdObjectHandle self(this);
    bar->recordMove(x, y);
    twice ? bar->doubleDown(button) : bar->mouseDown(button);
    if (self.isValid()) readScrollbars();
    return true;
  }
  return false;
}

bool QdGroup::scrollbarMouseMove(int32_t x, int32_t y) {
  QdControl *bar =
      isTrackingScrollbar() ? getScrollbar((state & kQdGroupStateTrackingVertical) != 0) : nullptr;
  // A bar whose release was lost (it happened over another window) ended its press on its
  // timer: the group tracks it no longer.
  if (bar != nullptr && !bar->getStateFlag(kQdObjectStatePressed)) {
    state &= ~(kQdGroupStateTrackingHorizontal | kQdGroupStateTrackingVertical);
    bar = nullptr;
  }
  QdObjectHandle self(this);
  if (bar != nullptr) {
    // The tracked bar takes the move wherever the pointer is, until the release; the group
    // scrolls to follow it, shows the result at once and hears of the move itself.
    bar->mouseMove(x, y);
    if (!self.isValid()) return true;
    readScrollbars();
    if (!self.isValid()) return true;
    if (QdObject *stack = getStack().get(); stack != nullptr && gStackWindowServices != nullptr)
      gStackWindowServices->syncWindow(static_cast<QdStack *>(stack));
    QdObjectSendPoint(this, gNameMouseMove, x, y);
    return true;
  }
  QdControl *over = nullptr;
  for (QdControl *each : {hScrollbar, vScrollbar})
    if (each != nullptr && QdRectangleContainsPoint(each->rect, x, y)) over = each;
  if (over == nullptr || getStateFlag(kQdObjectStateSelected)) {
    for (QdControl *each : {hScrollbar, vScrollbar})
      if (each != nullptr) each->releaseMouseFocus();
    return false;
  }
  // Over a bar the pointer is within the group's card, not one of its children: a theme that
  // draws hover states gets the move to the bar under it.
  if (gTheme != nullptr && gTheme->getThemePropBool(0)) over->mouseMove(x, y);
  if (!self.isValid()) return true;
  QdObject *card = getOwner();
  while (card != nullptr && card->getChunkType() != kQdChunkTypeCard) card = card->getOwner();
  QdObjectSendPoint(card != nullptr ? card : this,
                    gStackServices->isDragging() ? gNameDragMove : gNameMouseMove, x, y);
  return true;
}

bool QdGroup::scrollbarMouseUp(uint16_t button, bool twice) {
  if (!isTrackingScrollbar()) return false;
  const bool vertical = (state & kQdGroupStateTrackingVertical) != 0;
  state &= ~(kQdGroupStateTrackingHorizontal | kQdGroupStateTrackingVertical);
  if (QdControl *bar = getScrollbar(vertical)) {
    QdObjectHandle self(this);
    // Released anywhere, the press ends as a release on the bar.
    twice ? bar->doubleUp(button) : bar->mouseUp(button, false);
    if (self.isValid()) readScrollbars();
  }
  return true;
}
