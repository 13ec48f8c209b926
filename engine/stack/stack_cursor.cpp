// The cursor of a stack's window: the current tool's, unless the engine is busy or a script
// set one, handed to the display only when it changes.
#include "engine/stack/dispatch.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_window.h"
#include "engine/stack/stack_window_look.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

constexpr uint32_t kLastStandardCursor = kQdUiStandardCursorCount - 1;

}  // namespace

// One count shared by all stacks; getToolCursor only asks whether it is zero, so after two holds
// and one reset it is 1 and still counts as pressed.
uint32_t gPressedCursorCount = 0;

void QdModeStackSetCursor(QdStack *stack, uint32_t cursor) {
  gStackWindowServices->setCursor(stack, cursor);
}

void QdStack::setCursor(uint32_t shape, bool force) {
  if (window == 0) return;
  const QdStackCursorSettings settings = gStackWindowServices->getCursorSettings();
  const uint32_t shown =
      QdStackShownCursor(settings.busy, settings.cursorSet ? &settings.cursor : nullptr, shape);
  // The comparison uses the shape after the busy and script overrides, so a call with an unchanged
  // tool shape still reaches the display once an override changes the result.
  if (!force && shown == cursor) return;
  cursor = shown;
  QdModeStackSetCursor(this, shown);
}

uint32_t QdStack::getToolCursor() {
  const QdStackCursorSettings settings = gStackWindowServices->getCursorSettings();
  return QdStackToolCursor(getEffectiveTool(this), gPressedCursorCount != 0,
                           settings.defaultCursorSet, settings.defaultCursor);
}

void QdStack::updateCursor(bool force) {
  setCursor(getToolCursor(), force);
}

void QdStack::holdPressedCursor() {
  if (openCount == 0) return;
  ++gPressedCursorCount;
  updateCursor(false);
}

void QdStack::resetCursor() {
  if (openCount == 0) return;
  // The count is unsigned, so a reset without a hold must stop at zero; wrapping would leave the
  // pressed state on.
  if (gPressedCursorCount > 0) --gPressedCursorCount;
  updateCursor(false);
}

// Dropping the remembered shape makes the next unforced setCursor differ from it and hand the
// cursor over again; shapes numbered above the standard range stay remembered.
void QdStack::forgetStandardCursor() {
  if (cursor <= kLastStandardCursor) cursor = kQdStackNoCursor;
}

void QdDispatch::forgetCursors() {
  for (QdStack *stack : QdListRange<QdStack>(getStacks()))
    stack->forEachInTree(
        [](QdStack *each, void *) {
          each->forgetStandardCursor();
          return true;
        },
        nullptr);
}
