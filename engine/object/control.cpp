// The control base class: construction, focus, the mouse entering, moving over and leaving a
// control, double clicks, selection and the lookups over a card's children. Editing drags
// (moving and resizing in the pointer tool) are in control_edit_drags.cpp.
#include "engine/object/control.h"

#include "engine/object/control_services.h"
#include "engine/object/engine_utilities.h"
#include "engine/object/message_values.h"
#include "engine/object/object_input.h"
#include "engine/object/object_property_access.h"
#include "engine/object/object_services.h"
#include "engine/object/predefined_names.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"

// Gives controls their shared behaviour under the mouse, the keyboard focus and the editing tools.
// This handle names the control the mouse is over: QdControlTrackMouse compares it with the new
// hit and calls mouseEnter or mouseLeave, and the control's last close or its destruction clears
// it. Moves pass through mouseMove to trackMove, which carries on a drag or tests for a hit. A
// message can run a handler that destroys the control, so methods that go on afterwards hold a
// QdObjectHandle and test it before touching members.
QdObjectHandle gMouseControl;
uint32_t gFocusBorderWidth = 2;
uint32_t gSizeUnit = 8;
// The look starts in the family of the platform's own theme, "Windows 95" (5); no native
// theme loads, so it stays in that family until a script chooses another.
uint32_t gLookAndFeel = 5;
const int16_t kQdControlDefaultMargin = 4;

namespace {

// The tools in which a control is edited rather than used.
bool IsObjectTool(uint32_t tool) {
  switch (tool) {
    case kQdToolNumberButton:
    case kQdToolNumberField:
    case kQdToolNumberGraphic:
    case kQdToolNumberImage:
    case kQdToolNumberPointer:
    case kQdToolNumberScrollbar:
    case kQdToolNumberPlayer:
      return true;
    default:
      return false;
  }
}

QdExecStatus SendButton(QdObject *object, QdNameRef message, uint16_t button) {
  char text[8];
  // One digit is enough, as the callers pass only 1, 2 or 3.
  text[0] = static_cast<char>('0' + button % 10);
  text[1] = 0;
  return QdObjectSendMessageWithCString(object, message, text);
}

}  // namespace

QdControl::QdControl()
    : leftMargin(kQdControlDefaultMargin),
      rightMargin(kQdControlDefaultMargin),
      topMargin(kQdControlDefaultMargin),
      bottomMargin(kQdControlDefaultMargin) {
  // With gSizeUnit at 8 a new control measures 128 by 32.
  rect = {-1, -1, static_cast<uint16_t>(16 * gSizeUnit), static_cast<uint16_t>(4 * gSizeUnit)};
}

QdControl::QdControl(const QdControl &source)
    : QdObject(source),
      leftMargin(source.leftMargin),
      rightMargin(source.rightMargin),
      topMargin(source.topMargin),
      bottomMargin(source.bottomMargin),
      layerClipRect(source.layerClipRect),
      layerBits(source.layerBits & 0x7),
      layerFlags(source.layerFlags & kQdLayerFlagHasClipRect) {
  // The source may hold the keyboard focus; the duplicate must not claim it as well.
  state &= ~kQdObjectStateFocused;
  // Without memory for the copy the duplicate goes without effects.
  QdBitmapEffectsCopy(&bitmapEffects, source.bitmapEffects);
}

QdControl::~QdControl() {
  if (gMouseControl.refersTo(this)) gMouseControl.reset();
  QdBitmapEffectsFree(bitmapEffects);
}

// Without isQuad the left value stands for all four sides and the other three are ignored: a left
// of 6 gives 6 everywhere.
void QdControl::setMargins(const QdControlMargins &margins) {
  bool quad = margins.isQuad != 0;
  setLeftMargin(margins.left);
  setTopMargin(quad ? margins.top : margins.left);
  setRightMargin(quad ? margins.right : margins.left);
  setBottomMargin(quad ? margins.bottom : margins.left);
}

uint32_t QdControl::open() {
  // Only the first open resets the control. The mask keeps four state bits and clears the rest, so
  // a new flag that must outlast opening has to be added to it.
  if (openCount == 0) {
    if ((state & kQdControlStateSkipLayerReset) == 0) layerId = 0;
    layerMovePending = false;
    state &= 0x2000000b;
  }
  return QdObject::open();
}

uint32_t QdControl::close() {
  // The count still includes this open, so 1 means the last close.
  if (openCount == 1 && gMouseControl.refersTo(this)) gMouseControl.reset();
  return QdObject::close();
}

uint32_t QdControl::getEffectiveTool() {
  return gStackServices->getObjectTool(this);
}

bool QdControl::isIgnoringMouse() {
  // The tool matters only to a disabled control, so only then is it looked up.
  return isIgnoringMouse((flags & kQdObjectFlagDisabled) != 0 ? getEffectiveTool() : 0);
}

// A hidden control ignores the mouse unless invisible objects are shown. A disabled one ignores it
// only under the browse tool, so the editing tools still reach it.
bool QdControl::isIgnoringMouse(uint32_t tool) {
  if ((flags & kQdObjectFlagVisible) == 0 && !showsInvisibleObjects()) return true;
  return (flags & kQdObjectFlagDisabled) != 0 && tool == kQdToolNumberBrowse;
}

bool QdControl::matchesType(QdChunkType type) const {
  return type == getChunkType() || type == kQdChunkTypeControl;
}

// The state changes before the message goes out, here and in releaseKeyFocus, so a handler already
// sees the new focus and a nested release does not send focusOut twice.
void QdControl::takeKeyFocus() {
  if ((flags & kQdObjectFlagTraversalOn) == 0) return;
  state |= kQdObjectStateFocused;
  QdObjectSendMessage(this, gNameFocusIn);
}

void QdControl::releaseKeyFocus() {
  if ((state & kQdObjectStateFocused) == 0) return;
  state &= ~kQdObjectStateFocused;
  QdObjectSendMessage(this, gNameFocusOut);
}

void QdControl::hideCleanup() {
  // The base cleanup may end the control's life, so state is touched only while the handle is
  // valid.
  QdObjectHandle self(this);
  QdObject::hideCleanup();
  if (self.isValid()) state &= ~kQdControlStateGrabbed;
}

void QdControl::releaseMouseFocus() {
  if (gMouseControl.refersTo(this)) {
    // A pressed control gets a last move at its remembered position and then mouseRelease; one
    // that is not pressed is simply left.
    if ((state & kQdObjectStatePressed) != 0) {
      QdObjectHandle self(this);
      mouseMove(lastMouseX, lastMouseY);
      if (!self.isValid()) return;
      state &= ~(static_cast<uint32_t>(kQdObjectStatePressed) | kQdControlStateGrabbed);
      QdObjectSendMessage(this, gNameMouseRelease);
      if (!self.isValid()) return;
    } else {
      QdObjectHandle self(this);
      mouseLeave();
      if (!self.isValid()) return;
    }
  }
  // Puts the remembered position just outside the rectangle: a control at 20,30 remembers 19,29.
  lastMouseX = static_cast<int16_t>(rect.x - 1);
  lastMouseY = static_cast<int16_t>(rect.y - 1);
}

bool QdControl::keyDown(QdStringRef text, uint32_t key) {
  if (QdObject::keyDown(text, key)) return true;
  // Keys the base class did not take can act as a click: space, Return and Enter send mouseUp for
  // button 1, with no mouseDown before it.
  if (key != ' ' && key != kQdKeyReturn && key != kQdKeyKeypadEnter) return false;
  QdObjectSendMessageWithCString(this, gNameMouseUp, "1");
  return true;
}

bool QdControl::mouseMove(int32_t x, int32_t y) {
  if (isQuietMiss(x, y)) {
    recordMove(x, y);
    return false;
  }
  if ((state & kQdObjectStatePoppedUpMenu) != 0) return QdObject::mouseMove(x, y);
  return trackMove(x, y, getEffectiveTool());
}

// The cases run in order of priority: a grabbed control follows the mouse, then an edit drag does,
// and only then is the point tested against the control. The first two return true wherever the
// mouse is.
bool QdControl::trackMove(int32_t x, int32_t y, uint32_t tool) {
  if (isIgnoringMouse(tool)) return false;
  recordMove(x, y);
  if ((state & kQdControlStateGrabbed) != 0) {
    const int16_t left = static_cast<int16_t>(x - grabOffsetX);
    const int16_t top = static_cast<int16_t>(y - grabOffsetY);
    // A grab keeps the mouse at the same spot within the control: x of 110 with an offset of 10
    // puts the left edge at 100. An unchanged position is skipped because setRectangle also
    // updates the parent group.
    if (left != rect.x || top != rect.y) {
      QdRectangle moved = rect;
      moved.x = left;
      moved.y = top;
      setRectangle(moved);
    }
    QdObjectSendPoint(this, gNameMouseMove, x, y);
    return true;
  }
  // A move or resize drag of the pointer tool follows the mouse.
  if ((state & (kQdControlStateMoving | kQdControlStateResizing)) != 0) {
    trackEditDrag(x, y);
    QdObjectSendPoint(this, gNameMouseMove, x, y);
    return true;
  }
  // A handle of a selected control counts as part of it.
  const bool hit =
      isInRectangle({static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1}) ||
      ((state & kQdObjectStateSelected) != 0 &&
       QdRectangleContainsPoint(getVisibleRectangle(), x, y) && getHandleAt(x, y) != 0);
  const bool pressed = (state & kQdObjectStatePressed) != 0;
  // A pressed control goes on receiving moves outside its rectangle, but except under the pointer
  // tool it must also be the mouse control.
  if ((hit || pressed) && (gMouseControl.refersTo(this) || tool == kQdToolNumberPointer)) {
    QdObjectHandle self(this);
    QdObjectSendPoint(this, gStackServices->isDragging() ? gNameDragMove : gNameMouseMove, x, y);
    if (!self.isValid()) return false;
  }
  if (tool == kQdToolNumberBrowse || tool == kQdToolNumberHelp || tool == kQdToolNumberPointer)
    return pressed || hit;
  // Under the other editing tools an unselected control does not answer a hit. The pointer tool
  // has already returned above.
  if (IsObjectTool(tool)) return pressed || (hit && (state & kQdObjectStateSelected) != 0);
  return false;
}

void QdControl::mouseEnter() {
  QdObjectHandle self(this);
  QdObject *previous = gMouseControl.get();
  // mouseLeave is static and works on gMouseControl, so the previous control gets its leave
  // message before this one gets its enter message.
  if (previous != nullptr && previous != this) mouseLeave();
  if (!self.isValid()) return;
  if (gStackServices->isDragging()) {
    gDragDestination = this;
    QdObjectSendMessage(this, gNameDragEnter);
  } else {
    QdObjectSendMessage(this, gNameMouseEnter);
  }
  if (!self.isValid()) return;
  // A mouseWithin handler runs from the idle timer, which the control's own idle handler
  // already keeps going.
  if (hasHandlerInChain(kQdHandlerFlagMouseWithin) && self.isValid() &&
      (handlerFlags & kQdHandlerFlagIdle) == 0)
    gScreenServices->scheduleIdle(this);
  if (!self.isValid()) return;
  if (getEffectiveTool() == kQdToolNumberBrowse) gControlServices->tooltipSetText(tooltip.get());
  // Set last, after the handlers have run and the control is known to have outlived them.
  gMouseControl = this;
}

void QdControl::mouseLeave() {
  QdObject *control = gMouseControl.get();
  // Cleared before the message, so a handler that causes another leave finds no control and sends
  // nothing twice.
  gMouseControl.reset();
  if (control == nullptr) return;
  if (gStackServices->isDragging()) {
    QdObjectSendMessage(control, gNameDragLeave);
    gDragDestination.reset();
  } else {
    QdObjectSendMessage(control, gNameMouseLeave);
  }
}

void QdControlTrackMouse(QdControl *hit) {
  if (hit == nullptr) {
    if (gMouseControl.isValid()) QdControl::mouseLeave();
    return;
  }
  // Staying over the same control sends neither enter nor leave.
  if (!gMouseControl.refersTo(hit)) hit->mouseEnter();
}

bool QdControl::doubleDown(uint16_t button) {
  // Buttons 2 and 3 send their message under any tool; other numbers send none but still return
  // true. Button 1 depends on the tool.
  if (button != 1) {
    if (button == 2 || button == 3) SendButton(this, gNameMouseDoubleDown, button);
    return true;
  }
  const uint32_t tool = getEffectiveTool();
  if (tool != kQdToolNumberBrowse && !IsObjectTool(tool)) return false;
  SendButton(this, gNameMouseDoubleDown, 1);
  return true;
}

bool QdControl::doubleUp(uint16_t button) {
  if (button != 1) {
    if (button == 2 || button == 3) SendButton(this, gNameMouseDoubleUp, button);
    return button != 1;
  }
  const uint32_t tool = getEffectiveTool();
  if (tool != kQdToolNumberBrowse && !IsObjectTool(tool)) return false;
  // Under the editing tools a drag the double click started ends first, silently.
  if (tool != kQdToolNumberBrowse) {
    QdObjectHandle self(this);
    finishEditDrag(false, false);
    if (!self.isValid()) return true;
  }
  SendButton(this, gNameMouseDoubleUp, 1);
  return true;
}

int32_t QdControl::getFocusBorderWidth() const {
  // Only look 2 draws this border: the starting look of 5 gives 0, while a focused control under
  // look 2 gives gFocusBorderWidth unless its flag turns the border off.
  if ((state & kQdObjectStateFocused) == 0 || gLookAndFeel != 2) return 0;
  return (extraFlags & kQdExtraFlagNoFocusBorder) != 0 ? 0
                                                       : static_cast<int32_t>(gFocusBorderWidth);
}

void QdControl::select() {
  state |= kQdObjectStateSelected;
  // Comes last because focusOut may run a handler, and nothing here touches the control
  // afterwards.
  releaseKeyFocus();
}

void QdControl::deselect() {
  if ((state & kQdObjectStateSelected) == 0) return;
  // The mask takes in the 0xF80 bits that updateParentGroupBounds tests, so deselecting also
  // clears those.
  state &= ~0xF8Cu;
}

QdControl *QdControl::findByNumber(QdChunkType type, int16_t *io_count) {
  if (!matchesType(type)) return nullptr;
  // The count runs down across calls on successive controls: starting at 2, two matching controls
  // bring it to 0 and the third is found. It then drops to -1, so the next one does not match too.
  const bool found = *io_count == 0;
  *io_count -= 1;
  return found ? this : nullptr;
}

QdControl *QdControl::findByName(QdChunkType type, QdStringRef searched) {
  if (!matchesType(type)) return nullptr;
  return QdObjectNameMatches(searched, getChunkType(), QdNameGetString(getName())) ? this : nullptr;
}

QdControl *QdControl::findById(QdChunkType type, uint32_t controlId, bool alternate) {
  if (!matchesType(type)) return nullptr;
  // An alternate id of 0 is none: id 0 must not find every control that has none.
  return controlId == id || (alternate && altId != 0 && controlId == altId) ? this : nullptr;
}

bool QdControl::countUpTo(QdChunkType type, QdObject *stop, int16_t *io_count) {
  // A control of another type is not counted and does not end the count, even when it is stop.
  if (!matchesType(type)) return false;
  *io_count += 1;
  return stop == this;
}

bool QdControl::isInRectangle(const QdRectangle &area) {
  if ((flags & kQdObjectFlagVisible) == 0 && !showsInvisibleObjects()) return false;
  return overlaps(area);
}

QdControl *QdControl::findControlAtPoint(int32_t x, int32_t y) {
  if (isIgnoringMouse()) return nullptr;
  // The point is tested as a rectangle of one by one, so overlaps decides the hit for points and
  // areas alike.
  return isInRectangle({static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1}) ? this : nullptr;
}

void QdControl::setRectangle(const QdRectangle &rectangle) {
  rect = rectangle;
  updateParentGroupBounds();
}

bool QdControl::updateParentGroupBounds() {
  QdObject *owner = getOwner();
  if (owner == nullptr || owner->getChunkType() != kQdChunkTypeGroup) return false;
  // A child moved or resized by the mouse, or itself being laid out, lets the group scroll
  // towards the mouse.
  const bool doScroll = (state & 0xF80u) != 0;
  // The chunk type checked above shows that the owner is a group, which makes this cast valid.
  return static_cast<QdControl *>(owner)->updateForChild(doScroll);
}

const QdPropertyTable *QdControl::getPropertyTable() const {
  return gObjectPropertyAccess->getControlTable();
}
