// The base key handling of every object: the key messages, the keys the engine itself gives
// meaning to (tab moves the focus), the accelerators of the open stacks, the start of a drag
// and which group holds a control.
#include "engine/object/object_input.h"

#include "engine/object/control.h"

#include <stdio.h>
#include <stdlib.h>

#include "engine/object/message_values.h"
#include "engine/object/object_base.h"
#include "engine/object/object_services.h"
#include "engine/object/predefined_names.h"
#include "foundation/foundation.h"

uint32_t gModifierState = 0;
uint32_t gDragDelta = 4;
bool gEmacsKeyBindings = false;

namespace {

uint32_t LowerAscii(uint32_t c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

bool Handled(QdExecStatus status) {
  return status == kQdExecStatusNormal;
}

bool Send(QdObject *object, QdNameRef message) {
  return Handled(QdObjectSendMessage(object, message));
}

bool SendText(QdObject *object, QdNameRef message, const char *parameter) {
  return Handled(QdObjectSendMessageWithCString(object, message, parameter));
}

bool SendString(QdObject *object, QdNameRef message, QdStringRef parameter) {
  return Handled(QdObjectSendMessageWithString(object, message, parameter));
}

bool SendNumber(QdObject *object, QdNameRef message, long number) {
  char text[24];
  snprintf(text, sizeof text, "%ld", number);
  return SendText(object, message, text);
}

// The message of a key that is not one of the engine's own, with its parameter.
bool SendCharacterKey(QdObject *object, QdStringRef text, uint32_t key) {
  const bool command = (gModifierState & kQdModifierCommand) != 0;
  const bool option = (gModifierState & kQdModifierOption) != 0;
  char parameter[24] = "";
  bool useText = false;
  if (key >= 256 && key < kQdKeyNativeBase && (key < kQdKeyKeypadFirst || key > kQdKeyKeypadLast))
    snprintf(parameter, sizeof parameter, "%ld", static_cast<long>(key));
  else if (command)
    snprintf(parameter, sizeof parameter, "%c", static_cast<char>(key));
  else
    useText = true;
  QdNameRef message = command ? gNameCommandKeyDown : option ? gNameOptionKeyDown : gNameKeyDown;
  if (message == gNameKeyDown && (text == nullptr || QdStringIsEmpty(text))) return false;
  if (useText) return SendString(object, message, text != nullptr ? text : kQdEmptyString);
  return SendText(object, message, parameter);
}

// Tab moves the focus on from the focused control of the object's stack; the stack refuses
// while it cannot be modified.
void MoveFocus(QdObject *object) {
  QdObject *stack = object->getStack().get();
  if (stack == nullptr) return;
  if ((gModifierState & kQdModifierShift) != 0)
    stack->focusPrevious(false);
  else
    stack->focusNext(false);
}

// Control-C, V, X and Z as clipboard keys while emacsKeyBindings is off.
bool SendCommandLetter(QdObject *object, uint32_t key) {
  if (gEmacsKeyBindings || (gModifierState & kQdModifierCommand) == 0) return false;
  switch (LowerAscii(key)) {
    case 'c':
      return Send(object, gNameCopyKey);
    case 'v':
      return Send(object, gNamePasteKey);
    case 'x':
      return Send(object, gNameCutKey);
    case 'z':
      return Send(object, gNameUndoKey);
    default:
      return false;
  }
}

bool TryAccelerators(uint32_t key) {
  return gStackServices->handleAccelerator(key, gModifierState);
}

// The stack shown as the object's popped-up menu, null for none. A menu whose stack was closed
// some other way (or went) is over, and is closed here.
QdObject *ShownPopupMenu(QdObject *object) {
  if ((object->state & kQdObjectStatePoppedUpMenu) == 0) return nullptr;
  QdObject *menu = gPopupMenuStack.get();
  if (menu != nullptr && menu->getOpenCount() != 0) return menu;
  object->closeMenu(false, true);
  return nullptr;
}

}  // namespace

uint32_t QdKeyCodeToLower(uint32_t key) {
  if ((key >> 24) == 1) return kQdKeyNativeBase + LowerAscii(key & 0xFF);
  if (key < 128) return LowerAscii(key);
  return key;
}

bool QdObject::keyDown(QdStringRef text, uint32_t key) {
  const bool shift = (gModifierState & kQdModifierShift) != 0;
  const bool command = (gModifierState & kQdModifierCommand) != 0;
  const bool option = (gModifierState & kQdModifierOption) != 0;
  if (SendNumber(this, gNameRawKeyDown, static_cast<int32_t>(key))) return true;
  if (key >= kQdKeyF1 && key <= kQdKeyF35) {
    const long number = static_cast<long>(key - kQdKeyF1 + 1);
    if (SendNumber(this, gNameFunctionKey, number)) return true;
    if (number == 1 && SendString(this, gNameHelp, text != nullptr ? text : kQdEmptyString))
      return true;
  }
  bool virtualKey = false;
  switch (key) {
    case kQdKeyTab:
      if (Send(this, gNameTabKey)) return true;
      MoveFocus(this);
      break;
    case kQdKeyReturn:
      if (Send(this, gNameReturnKey)) return true;
      break;
    case kQdKeyKeypadEnter:
      if (Send(this, gNameEnterKey)) return true;
      break;
    case kQdKeyEscape:
      if (Send(this, gNameEscapeKey)) return true;
      break;
    case kQdKeyDelete:
      if (Send(this, shift ? gNameCutKey : gNameDeleteKey)) return true;
      break;
    case kQdKeyBackspace:
      if (Send(this, option ? gNameUndoKey : gNameBackspaceKey)) return true;
      break;
    case kQdKeyInsert:
      if (command && Send(this, gNameCopyKey)) return true;
      if (!command && shift && Send(this, gNamePasteKey)) return true;
      break;
    case kQdKeyLeft:
      if (SendText(this, gNameArrowKey, "left")) return true;
      break;
    case kQdKeyRight:
      if (SendText(this, gNameArrowKey, "right")) return true;
      break;
    case kQdKeyUp:
      if (SendText(this, gNameArrowKey, "up")) return true;
      break;
    case kQdKeyDown:
      if (SendText(this, gNameArrowKey, "down")) return true;
      break;
    case kQdKeyVirtualCopy:
    case kQdKeyVirtualCut:
    case kQdKeyVirtualPaste:
    case kQdKeyVirtualUndo:
    case kQdKeyVirtualHelp: {
      QdNameRef message = key == kQdKeyVirtualCopy    ? gNameCopyKey
                          : key == kQdKeyVirtualCut   ? gNameCutKey
                          : key == kQdKeyVirtualPaste ? gNamePasteKey
                          : key == kQdKeyVirtualUndo  ? gNameUndoKey
                                                      : gNameHelp;
      if (Send(this, message) || TryAccelerators(key)) return true;
      virtualKey = true;
      break;
    }
    default:
      if (SendCharacterKey(this, text, key)) return true;
      break;
  }
  if (!virtualKey && (key > 255 || command || option) && TryAccelerators(key)) return true;
  if (SendCommandLetter(this, key)) return true;
  QdObject *menu = ShownPopupMenu(this);
  return menu != nullptr && gStackServices->popupMenuKey(this, menu, text, key);
}

// The popped-up menu of the object: its stack takes the object's pointer input.

bool QdObject::openMenu(QdObject *menuStack) {
  // A menu whose stack was closed some other way no longer shows.
  QdObject *shown = gPopupMenuStack.get();
  if (shown != nullptr && shown->getOpenCount() == 0) {
    if (QdObject *owner = gPopupMenuOwner.get())
      owner->closeMenu(false, true);
    else
      gPopupMenuStack.reset();
  }
  if (menuStack == nullptr || gPopupMenuStack.isValid() ||
      (state & kQdObjectStatePoppedUpMenu) != 0)
    return false;
  gPopupMenuStack = menuStack;
  state |= kQdObjectStatePoppedUpMenu;
  ++gPopupMenuDepth;
  gPopupMenuOwner = this;
  gStackServices->getMousePosition(&gPopupClickX, &gPopupClickY);
  gStackServices->beginPopupMenu(this);
  return true;
}

void QdObject::closeMenu(bool keepFocus, bool disarm) {
  if ((state & kQdObjectStatePoppedUpMenu) == 0) return;
  QdObjectHandle self(this);
  state &= ~kQdObjectStatePoppedUpMenu;
  QdObjectHandle menu = gPopupMenuStack;
  gPopupMenuStack.reset();
  if (QdControl *control = asControl()) control->layerRedrawAll();
  gStackServices->endPopupMenu(this, menu.get(), keepFocus && (state & kQdObjectStatePressed) == 0);
  if (gPopupMenuDepth > 0) --gPopupMenuDepth;
  if (gPopupMenuOwner.refersTo(this) || !gPopupMenuOwner.isValid()) gPopupMenuOwner.reset();
}

bool QdObject::mouseMove(int32_t x, int32_t y) {
  QdObject *menu = ShownPopupMenu(this);
  if (menu == nullptr) return false;
  gStackServices->popupMenuMove(this, menu, x, y);
  return true;
}

bool QdObject::mouseDown(uint16_t button) {
  QdObject *menu = ShownPopupMenu(this);
  if (menu == nullptr) return false;
  if (gStackServices->popupMenuDown(this, menu, button)) {
    state |= kQdObjectStatePressed;
    return true;
  }
  // A press outside every menu closes it.
  QdObjectHandle self(this);
  closeMenu(false, true);
  if (self.isValid()) state &= ~kQdObjectStatePressed;
  return false;
}

bool QdObject::mouseUp(uint16_t button, bool release) {
  QdObject *menu = ShownPopupMenu(this);
  if (menu == nullptr) return false;
  int32_t x = 0, y = 0;
  gStackServices->getMousePosition(&x, &y);
  // A release near where the menu opened belongs to the click that opened it.
  const int32_t delta = int32_t(gDragDelta);
  if (std::abs(x - gPopupClickX) < delta && std::abs(y - gPopupClickY) < delta) return true;
  state &= ~kQdObjectStatePressed;
  QdObjectHandle self(this);
  QdObjectHandle held(menu);
  gStackServices->popupMenuUp(this, menu, button);
  if (self.isValid()) closeMenu(true, true);
  return true;
}

bool QdObject::keyUp(QdStringRef text, uint32_t key) {
  if (SendNumber(this, gNameRawKeyUp, static_cast<int32_t>(key))) return true;
  const char16_t first =
      text != nullptr && QdStringGetLength(text) > 0 ? QdStringGetCharAtIndex(text, 0) : 0;
  if (first < ' ' || first == 127 || (key >= kQdKeyLeft && key <= kQdKeyDown)) return false;
  return SendString(this, gNameKeyUp, text);
}

void QdObject::startDrag() {
  QdObjectHandle self(this);
  QdObjectSendMessage(this, gNameDragStart);
  if (self.isValid()) gDragStartObject = this;
}

// Without a display there is no mouse move to replay at the mouse position, so the control the
// mouse was over is left directly, which is the message that move would send.
void QdObject::hideCleanup() {
  QdObjectHandle self(this);
  QdObject *under = gMouseControl.get();
  bool inside = openCount > 0 && under != nullptr && containsControl(under);
  if ((state & kQdObjectStateFocused) != 0) {
    // A control's card gives up the focus, so that it no longer names the control as focused.
    QdObject *card = asControl() != nullptr ? getCard(0) : nullptr;
    if (card != nullptr && card->getOpenCount() != 0)
      card->releaseKeyFocus();
    else
      releaseKeyFocus();
  }
  if (inside && self.isValid() && gMouseControl.get() == under) QdControl::mouseLeave();
}

bool QdObject::containsControl(QdObject *control) {
  if (control == this) return true;
  if (getChunkType() != kQdChunkTypeGroup || control == nullptr) return false;
  for (QdObject *owner = control->parent.get();
       owner != nullptr && owner->getChunkType() == kQdChunkTypeGroup;
       owner = owner->parent.get()) {
    if (owner == this) return true;
  }
  return false;
}
