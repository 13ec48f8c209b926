// The editing tools' press, drag and release on a control: selecting it, moving the selection
// or resizing by a handle, the messages that end each drag, creating a control by dragging it
// out, and pasting one. The selection and undo lists are the stack library's (QdStackServices).
#include "engine/object/control.h"
#include "engine/object/control_services.h"
#include "engine/object/message_path.h"
#include "engine/object/message_values.h"
#include "engine/object/object_input.h"
#include "engine/object/object_services.h"
#include "engine/object/predefined_names.h"
#include "graphics/graphics.h"

namespace {

// The change kinds and properties an editing drag marks for the property watchers.
constexpr uint8_t kChangeKindResizing = 2;
constexpr uint8_t kChangeKindResized = 4;
constexpr uint32_t kPropertyLocation = 259;
constexpr uint32_t kPropertyRectangle = 264;
constexpr uint32_t kLookAndFeelMac = 4;

// A move drag copies the selection while the duplicate modifier is held alone: alt under the
// Mac look (the setting's, or that of the loaded theme's family), control otherwise.
bool DuplicateModifierHeld() {
  const bool mac = gLookAndFeel == kLookAndFeelMac ||
                   gControlServices->getThemeFamily() == kLookAndFeelMac;
  const uint32_t wanted = mac ? kQdModifierOption : kQdModifierCommand;
  const uint32_t others = uint32_t(kQdModifierShift) | (mac ? kQdModifierCommand : kQdModifierOption);
  return (gModifierState & wanted) != 0 && (gModifierState & others) == 0;
}

}  // namespace

void QdControl::startEditDrag(bool allowDrag) {
  QdObjectHandle self(this);
  const QdExecStatus status = QdObjectSendMessageWithCString(this, gNameMouseDown, "1");
  if (!self.isValid()) return;
  // A handler that took the press replaces the built-in editing.
  if (status == kQdExecStatusNormal && !gEngineSettings.abortPending) return;
  gEngineSettings.abortPending = false;

  gStackServices->releaseActiveField(getStack().get());
  releaseKeyFocus();
  if (!self.isValid()) return;
  const uint16_t handle = getHandleAt(lastMouseX, lastMouseY);
  state |= handle;
  const bool extend = (gModifierState & kQdModifierShift) != 0;
  if (!gStackServices->selectForEditing(this, extend, handle != 0) || !self.isValid()) return;
  if (!gStackServices->isMouseButtonHeld()) {
    state &= ~kQdControlStateEditDrag;
    return;
  }
  if (!allowDrag) return;
  if (handle == 0) {
    state |= kQdControlStateMoving;
    gStackServices->startSelectionDrag(lastMouseX, lastMouseY, DuplicateModifierHeld());
    return;
  }
  gStackServices->recordResize(this, rect);
  gResizeAspectRatio = double(rect.height) / double(rect.width);
  markChangeKind(kChangeKindResizing);
}

void QdControl::finishEditDrag(bool sendMessage, bool releasedOutside) {
  const uint32_t was = state;
  state &= ~kQdControlStateEditDrag;
  QdObjectHandle self(this);
  if ((was & kQdControlStateMoving) == 0) {
    if ((was & kQdControlStateCreating) != 0)
      sendNewMessage();
    else if ((was & kQdControlStateResizing) != 0)
      QdObjectSendMessage(this, gNameResizeControl);
  } else if (gStackServices->finishSelectionDrag() && self.isValid()) {
    QdObjectSendMessage(this, gNameMoveControl);
  }
  if (!self.isValid()) return;
  layerRedrawAll();
  if (sendMessage) {
    QdObjectSendMessageWithCString(this, releasedOutside ? gNameMouseRelease : gNameMouseUp, "1");
    if (!self.isValid()) return;
  }
  if ((was & kQdControlStateResizing) != 0) markChangeKind(kChangeKindResized);
}

bool QdControl::trackEditDrag(int32_t x, int32_t y) {
  if ((state & kQdControlStateMoving) != 0) {
    recordMove(x, y);
    gStackServices->dragSelectionTo(int16_t(x), int16_t(y));
    markPropertyChanged(kPropertyLocation);
  } else {
    resizeDrag(x, y);
    markPropertyChanged(kPropertyRectangle);
  }
  return true;
}

void QdControl::startCreateDrag(int32_t x, int32_t y) {
  int16_t left = int16_t(x), top = int16_t(y);
  QdSnapToGrid(&left);
  QdSnapToGrid(&top);
  const uint16_t unit = uint16_t(gSizeUnit);
  rect = {left, top, unit, unit};
  // The press lies on the bottom-right pixel, so the drag resizes from that corner.
  recordMove(left + unit - 1, top + unit - 1);
  state |= uint32_t(kQdControlStateCreating) | kQdObjectStatePressed;
  QdObjectHandle self(this);
  startEditDrag(false);
  // From the snapped point, so a grid cannot put the press left of the new left edge.
  if (self.isValid()) mouseMove(left, top);
}

void QdControl::paste() {
  gStackServices->pasteControl(this);
}
