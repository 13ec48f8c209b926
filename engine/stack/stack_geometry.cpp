// A stack's rectangle and its window's: the rectangle a script sets goes through the view (its
// scale and, in full screen, the display's viewport) to the window, and what the window
// reports after the user or the window manager moved or sized it comes back into the stack and
// on to the stacks whose windows its window owns; either way the card follows with
// "resizeStack", and a move the window made sends "moveStack". A menu bar shown above the
// window's area belongs to the window, not to the stack's rectangle.
#include <algorithm>
#include <vector>

#include "engine/script/script.h"
#include "engine/stack/open_stack_list.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_view_geometry.h"
#include "engine/stack/stack_window.h"

namespace {

uint16_t Clamp16u(int64_t v) {
  return uint16_t(std::clamp<int64_t>(v, 0, 65535));
}

// The open stacks whose windows the parent's owns take what their own windows show.
void SyncChildWindowStacks(QdStack *parent) {
  // The messages the children get may close or delete any stack, so each is held by a handle.
  std::vector<QdObjectHandle> children;
  for (QdStack *open : gOpenStacks.getStacksBackToFront())
    if (open != parent && open->parentWindowStack.refersTo(parent)) children.emplace_back(open);
  for (const QdObjectHandle &child : children) {
    if (QdStack *stack = static_cast<QdStack *>(child.get())) stack->viewFromWindowGeometry(true);
  }
}

}  // namespace

QdViewGeometryInput QdStack::getViewGeometryInput(const QdRectangle &requested) const {
  QdViewGeometryInput input = {};
  input.requested = requested;
  input.scaleFactor = float(scaleFactor);
  input.resizable = getFlag(kQdStackFlagSizes);
  input.maxWidth = maxWidth;
  input.maxHeight = maxHeight;
  input.mode = int32_t(viewFullscreenMode);
  // Full screen fits the stack to the display that holds most of its window as it would be;
  // without such a display the stack keeps its own view.
  if (isFullscreenInForce() &&
      gStackWindowServices->getDisplayViewport(QdStackComputeViewGeometry(input).window,
                                               &input.displayViewport) &&
      input.displayViewport.width != 0 && input.displayViewport.height != 0)
    input.fullscreen = true;
  return input;
}

void QdStack::setRectangle(const QdRectangle &rectangle) {
  const uint16_t old_width = rect.width, old_height = rect.height;
  QdRectangle placed = QdStackComputeViewGeometry(getViewGeometryInput(rectangle)).adjusted;
  if (placed.x != rect.x || placed.y != rect.y) setStateFlag(true, kQdStackStatePlaced);
  // The items go back to their unscrolled places before the scroll is forgotten.
  if (menuScroll != 0) shiftMenuControls(-menuScroll, false);
  menuScroll = 0;
  menuFullHeight = 0;
  const bool shown = openCount != 0 && window != 0;
  if (shown && (mode == kQdStackModePulldown || mode == kQdStackModeOption)) {
    placed.x = rect.x;
    placed.y = rect.y;
    minHeight = maxHeight = menuFullHeight = placed.height;
  }
  rect = lastRectangle = placed;
  if (shown && QdRedrawIsScreenLocked()) {
    setStateFlag(true, kQdStackStateGeometrySync);
    QdRedrawRequestUpdate();
  } else {
    recomputeView(false);
  }
  if (currentCard != nullptr) resizeStep(old_width, old_height);
}

void QdStack::applyPendingReshape() {
  if (!getStateFlag(kQdStackStateGeometrySync)) return;
  setStateFlag(false, kQdStackStateGeometrySync);
  if (openCount != 0 && window != 0) recomputeView(false);
}

void QdStack::syncFromView(const QdRectangle &shown, bool sendMove) {
  if (QdRedrawIsScreenLocked() || window == 0 || openCount == 0) return;
  QdObjectHandle self(this);
  const bool resized = shown.width != 0 && shown.height != 0 &&
                       (shown.width != rect.width || shown.height != rect.height);
  if (resized) {
    const uint16_t old_width = rect.width, old_height = rect.height;
    rect.width = shown.width;
    rect.height = shown.height;
    resizeStep(old_width, Clamp16u(int64_t(old_height) + verticalScroll));
    if (!self.isValid()) return;
  }
  // After "resizeStack", whose handler may have placed the stack itself.
  const bool moved = (shown.x != -1 || shown.y != -1) && (shown.x != rect.x || shown.y != rect.y);
  if (!resized && !moved) return;
  if (moved) {
    rect.x = shown.x;
    rect.y = shown.y;
    if (sendMove) {
      setStateFlag(true, kQdStackStatePlaced);
      markPropertyChanged(kQdPropertyIdRectangle);
      if (currentCard != nullptr) {
        QdParameter left, top;
        left.setNumber(rect.x);
        top.setNumber(rect.y);
        left.next = &top;
        currentCard->message(gNameMoveStack, &left);
        if (!self.isValid()) return;
      }
    }
  }
  SyncChildWindowStacks(this);
}

void QdStack::resizeStep(uint32_t oldWidth, uint32_t oldHeight) {
  QdCard *card = currentCard;
  if (card == nullptr) return;
  const uint16_t height = Clamp16u(int64_t(rect.height) + verticalScroll);
  if (card->rect.width == rect.width && card->rect.height == height) return;
  QdObjectHandle handle(card);
  QdRedrawLockScreen();
  card->rect = QdRectangle{0, 0, rect.width, height};
  invalidateRect(getVisibleCardRect());
  card->markPropertyChanged(kQdPropertyIdRectangle);
  markPropertyChanged(kQdPropertyIdRectangle);
  QdParameter width, new_height, old_width, old_height;
  width.setNumber(rect.width);
  new_height.setNumber(height);
  old_width.setNumber(oldWidth);
  old_height.setNumber(oldHeight);
  width.next = &new_height;
  new_height.next = &old_width;
  old_width.next = &old_height;
  card->message(gNameResizeStack, &width);
  QdRedrawUnlockScreen();
}
