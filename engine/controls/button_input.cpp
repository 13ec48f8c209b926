// How a button with its menu closed takes the keyboard focus, keys and the mouse: arming and
// hiliting during a press, "mouseUp" inside and "mouseRelease" outside, visiting, and
// activation by Space, Return, an accelerator or a mnemonic.
#include <string>

#include "engine/app/app.h"
#include "engine/controls/button.h"
#include "engine/controls/draw/button_draw.h"
#include "engine/text/text.h"

namespace {

bool IsMacLook() {
  return gLookAndFeel == kQdLookMacintosh;
}

bool IsMotifLook() {
  return gLookAndFeel == kQdLookMotif;
}

// The number travels as decimal text, so button 3 arrives as "3". The string is a local and lives
// until the call returns, which keeps the pointer good for the send.
void SendButtonNumber(QdObject *object, QdNameRef message, uint16_t button) {
  const std::string number = std::to_string(button);
  QdObjectSendMessageWithCString(object, message, number.c_str());
}

}  // namespace

// This tests the last recorded mouse position, so a move must be recorded before the answer is
// current. Left and top edges count and right and bottom do not: x 10 with width 20 covers 10 to
// 29. Without an entry field the answer is false, so callers that get true may use the field
// without a null test.
bool QdButton::mouseInEntryField() const {
  if (entryField == nullptr) return false;
  const QdRectangle &r = entryField->rect;
  return lastMouseX >= r.x && lastMouseX < r.x + int32_t(r.width) && lastMouseY >= r.y &&
         lastMouseY < r.y + int32_t(r.height);
}

// The same half-open test on the whole button, so a point in the entry field counts as inside here
// too.
bool QdButton::mouseInButton() const {
  return lastMouseX >= rect.x && lastMouseX < rect.x + int32_t(rect.width) &&
         lastMouseY >= rect.y && lastMouseY < rect.y + int32_t(rect.height);
}

// Keyboard focus.

void QdButton::takeKeyFocus() {
  const bool combo = isMenuButton() && menuMode == kQdButtonMenuComboBox;
  // Under the Macintosh look only a button drawn as default, an autoArm button or a combo box
  // takes the focus. focusNext makes the same test, and the two must agree, or traversal would
  // stop at a button that then refuses.
  if (IsMacLook() && !getStateFlag(kQdButtonStateDrawnDefault) && !getFlag(kQdButtonFlagAutoArm) &&
      !combo)
    return;
  if (!getFlag(kQdObjectFlagTraversalOn) || getStateFlag(kQdObjectStateFocused)) return;
  // The old outset has to be measured before the state changes, since getFocusBorderWidth depends
  // on the focused and drawn-default bits. layerOutsetChanged then gets the width from before,
  // while the button already reports the new one.
  const int16_t outset = int16_t(getFocusBorderWidth());
  state |= kQdObjectStateFocused | kQdButtonStateArmed;
  resetIcon();
  // A focused push button with a border acts as the card's default button; it shows the look
  // when the card has a default button of its own.
  if (getStyleBits() == kQdButtonBitsStandard && getFlag(kQdObjectFlagShowBorder)) {
    if (QdCard *card = getOpenCard()) {
      card->setDefaultButton(this);
      if (card->standingDefaultButton.isValid()) setStateFlag(true, kQdButtonStateDrawnDefault);
    }
  }
  if (entryField != nullptr) entryField->takeKeyFocus();
  // A tabbed menu has no focus ring in getFocusBorderWidth, so gaining the focus does not go
  // through the outset change.
  if (!(isMenuButton() && menuMode == kQdButtonMenuTabbed)) layerOutsetChanged(outset);
  QdObjectSendMessage(this, gNameFocusIn);
}

// A combo box holds the focus for its entry field, which is no control of the card: a press in
// the field focuses the box, which hands the focus on to the field.
bool QdButton::setFocusTarget(QdObject *object) {
  // The null test matters because entryField is null on a button without one, and a null object
  // would otherwise match it.
  return object == this || (object != nullptr && object == entryField);
}

// Only answers whether the button can be the next stop; taking the focus is left to takeKeyFocus.
// A button that already has the focus answers false, so traversal can move past it.
bool QdButton::focusNext(bool fromTop) {
  const bool combo = isMenuButton() && menuMode == kQdButtonMenuComboBox;
  if (IsMacLook() && !getStateFlag(kQdButtonStateDrawnDefault) && !getFlag(kQdButtonFlagAutoArm) &&
      !combo)
    return false;
  if (!getFlag(kQdObjectFlagVisible) && !showsInvisibleObjects()) return false;
  return getFlag(kQdObjectFlagTraversalOn) && !getStateFlag(kQdObjectStateFocused) &&
         !getFlag(kQdObjectFlagDisabled);
}

// The button is a single stop, so the answer is the same in both directions.
bool QdButton::focusPrevious(bool fromBottom) {
  return focusNext(fromBottom);
}

void QdButton::releaseKeyFocus() {
  if (!getStateFlag(kQdObjectStateFocused)) return;
  const int16_t outset = int16_t(getFocusBorderWidth());
  // Must come before the armed bit is cleared below, because it reads isArmed. With the menu open
  // the pressed bit stays, as the press still belongs to the menu.
  if (getFlag(kQdButtonFlagAutoArm) && isArmed() && !getStateFlag(kQdButtonStateMenuOpen))
    state &= ~kQdObjectStatePressed;
  state &= ~(kQdObjectStateFocused | kQdButtonStateArmed);
  resetIcon();
  if (entryField != nullptr) {
    entryField->takeKeyFocus();
    entryField->releaseKeyFocus();
    entryField->unselect(false, false);
  }
  // Takes back the default look that gaining the focus may have given; a button with the default
  // flag of its own keeps it. The outset was measured earlier, so it still includes this border.
  if (getStateFlag(kQdButtonStateDrawnDefault) && !getFlag(kQdButtonFlagDefault))
    state &= ~kQdButtonStateDrawnDefault;
  layerOutsetChanged(outset);
  QdObjectSendMessage(this, gNameFocusOut);
}

// The default border and the Motif focus ring add up. A focused default button under Motif with
// gFocusBorderWidth at 2 gives 4 + 2 = 6; under Windows 95 a default button gives 1, focused or
// not.
int32_t QdButton::getFocusBorderWidth() const {
  int32_t width = 0;
  if (getStateFlag(kQdButtonStateDrawnDefault)) width = gLookAndFeel == kQdLookWindows95 ? 1 : 4;
  if (IsMotifLook() && getStateFlag(kQdObjectStateFocused) &&
      (getFlag(kQdObjectFlagShowBorder) || !getFlag(kQdButtonFlagAutoArm)) &&
      (extraFlags & kQdExtraFlagNoFocusBorder) == 0 &&
      !(isMenuButton() && menuMode == kQdButtonMenuTabbed))
    width += int32_t(gFocusBorderWidth);
  return width;
}

// Keys.

bool QdButton::keyDown(QdStringRef text_, uint32_t key) {
  // A combo box's keys edit its entry field; Down still opens the list.
  if (entryField != nullptr && !getStateFlag(kQdButtonStateMenuOpen) && key != kQdKeyDown &&
      entryField->keyDown(text_, key))
    return true;
  if (QdObject::keyDown(text_, key)) return true;
  // An open menu takes the keys from here on. The entry field was skipped above for the same
  // state, so typing does not edit the text while the list is down.
  if (getStateFlag(kQdButtonStateMenuOpen)) return menuKeyDown(text_, key);
  const bool focused = getStateFlag(kQdObjectStateFocused);
  const bool enter = key == kQdKeyReturn || key == kQdKeyKeypadEnter;
  if (isMenuButton() && focused) {
    // Option and cascade menus open by Space, Return, keypad Enter or Right; Down opens every mode
    // but cascade. findMenu is tested last, so it runs only for a key that could open the menu.
    const bool listLike = menuMode == kQdButtonMenuOption || menuMode == kQdButtonMenuCascade;
    if (((listLike && (key == ' ' || enter || key == kQdKeyRight)) ||
         (menuMode != kQdButtonMenuCascade && key == kQdKeyDown)) &&
        findMenu()) {
      openMenu(false);
      return true;
    }
  }
  if ((gModifierState & kQdModifierOption) != 0) return false;
  // Space activates without further conditions, while Return needs an armed button or the default
  // look. takeKeyFocus sets the armed bit, which is how a focused button comes to answer Return.
  if (key == ' ' || (enter && (isArmed() || getStateFlag(kQdButtonStateDrawnDefault)))) {
    activate(key);
    return true;
  }
  return false;
}

bool QdButton::keyUp(QdStringRef text_, uint32_t key) {
  if (entryField != nullptr && entryField->keyUp(text_, key)) return true;
  return QdObject::keyUp(text_, key);
}

// Activation: a radio button turns on; any other autoHilite button flashes for 0.2 seconds.
// Other messages run during the flash and may delete the button, so it is held by its handle
// and nothing more is done when it went away.
void QdButton::activate(uint32_t key) {
  if (getFlag(kQdObjectFlagDisabled)) return;
  QdObjectHandle self(this);
  // A button with a menu ends in this branch whatever the key matches: it neither flashes nor
  // sends "mouseUp".
  if (findMenu()) {
    // The item whose accelerator is the key, searched through the cascades.
    QdStack *menu = static_cast<QdStack *>(menuStack.get());
    QdAutoRef<QdStringRef> pick;
    bool disabled = false;
    menu->findMenuItemByShortcut(key, &pick, &disabled);
    if (pick.get() == nullptr || QdStringIsEmpty(pick.get())) {
      if ((gModifierState & kQdModifierOption) != 0)
        SendButtonNumber(this, gNameMouseDown, menuMouseButton);
      return;
    }
    // A disabled item still ends the search, and the key picks nothing.
    if (disabled) return;
    // The callback gets the pick first; "menuPick" is sent only when there is no callback or it
    // declines.
    if (pickCallback == nullptr || !pickCallback->takePick(this, pick.get(), nullptr))
      QdObjectSendMessageWithString(this, gNameMenuPick, pick.get());
    return;
  }
  if (getFlag(kQdButtonFlagAutoHilite)) {
    if (getStyleBits() == kQdButtonBitsRadio) {
      // The hilite is stored before the group and the family are told, so both work with this
      // button already on. Either step may delete the button, hence the handle test after each.
      storeCardHilite(0, kQdHiliteOn);
      QdObject *owner = getOwner();
      if (owner != nullptr && owner->getChunkType() == kQdChunkTypeGroup)
        static_cast<QdGroup *>(owner)->hiliteRadioButton(0, this);
      if (!self.isValid()) return;
      resetIcon();
      unhiliteFamily();
      if (!self.isValid()) return;
    } else {
      // The flash shows the opposite of the current hilite. For a check box that opposite is the
      // result and is stored; other buttons go back to where they were.
      const uint8_t flashed = isHilited() ? kQdHiliteOff : kQdHiliteOn;
      if (getStyleBits() == kQdButtonBitsCheckBox) {
        storeCardHilite(0, flashed);
        resetIcon();
        layerRedrawAll();
      } else {
        applyHiliteState(flashed);
        resetIcon();
        layerRedrawAll();
        // The state is put back before the wait, so code that runs during the 0.2 seconds finds
        // the resting hilite, and the early return after a deletion leaves nothing to undo. A
        // button that was off goes on, then off, then waits.
        applyHiliteState(flashed == kQdHiliteOn ? kQdHiliteOff : kQdHiliteOn);
        if (gScreen != nullptr) gScreen->wait(0.2, true, false);
        if (!self.isValid()) return;
      }
    }
    setStateFlag(true, kQdButtonStateVisited);
    resetIcon();
    layerRedrawAll();
  }
  QdObjectSendMessageWithCString(this, gNameMouseUp, "1");
}

// The mouse.

void QdButton::pressInBrowse() {
  // Outside Motif, a check box or radio button without an icon keeps its stored hilite during the
  // press. gButtonPressHilite then only says whether the press is inside, and releaseInBrowse
  // makes the change.
  const bool plain = !IsMotifLook() && !getFlag(kQdButtonFlagShowIcon) && isCheckOrRadio();
  if (getFlag(kQdButtonFlagAutoHilite) || family != 0) {
    if (!plain) {
      // A radio button that is on stays on, and its press-time hilite is off, so that dragging
      // out of it does not turn it off either.
      const bool on = isHilited();
      if (getStyleBits() == kQdButtonBitsRadio && on) {
        gButtonPressHilite = 0;
      } else {
        // Records the hilite the button has while the pointer is inside; mouseMove shows the
        // opposite outside. A check box with an icon that was on gets off here, and dragging out
        // turns it on again.
        gButtonPressHilite = on ? kQdHiliteOff : kQdHiliteOn;
        storeCardHilite(0, gButtonPressHilite);
      }
    } else {
      gButtonPressHilite = 1;
    }
    resetIcon();
    layerRedrawAll();
  }
  // The active field is released before "mouseDown" goes out, so the handler runs after the field
  // has let go.
  if (!IsMacLook() && getFlag(kQdObjectFlagTraversalOn) && !getStateFlag(kQdObjectStateFocused)) {
    gStackServices->releaseActiveField(QdObjectFindStack(this));
  }
  QdObjectSendMessageWithCString(this, gNameMouseDown, "1");
}

bool QdButton::mouseDown(uint16_t button) {
  if ((state & kQdObjectStatePoppedUpMenu) != 0) return QdObject::mouseDown(button);
  // Already pressed means no second press is started. An autoArm button usually arrives here,
  // because mouseMove sets the pressed bit when it arms, so its "mouseDown" is sent from this
  // branch.
  if ((state & kQdObjectStatePressed) != 0) {
    resetIcon();
    layerRedrawAll();
    if (getFlag(kQdButtonFlagAutoArm)) SendButtonNumber(this, gNameMouseDown, button);
    return true;
  }
  state |= kQdObjectStatePressed;
  const uint32_t tool = getEffectiveTool();
  // In the browse tool a press on a combo box's text edits it; the arrow opens the list.
  if (button == 1 && tool == kQdToolNumberBrowse && mouseInEntryField()) {
    // Remembers where the press went, so that mouseUp hands the release to the field even when the
    // pointer has left it.
    state |= kQdButtonStatePressToEntry;
    entryField->mouseDown(button);
    return true;
  }
  // A menuMouseButton of 0 lets any mouse button work the menu.
  const bool menuPress = hasMenu() && (menuMouseButton == 0 || menuMouseButton == button);
  if (menuPress) return menuMouseDown(button);
  if (button != 1) {
    SendButtonNumber(this, gNameMouseDown, button);
    return true;
  }
  switch (tool) {
    case kQdToolNumberBrowse:
      pressInBrowse();
      return true;
    case kQdToolNumberButton:
    case kQdToolNumberPointer:
      startEditDrag(true);
      return true;
    case kQdToolNumberHelp:
      return true;
    default:
      // Other tools do not use the press, so the bit set above is taken back; otherwise the next
      // press would look like a repeated one.
      state &= ~kQdObjectStatePressed;
      return false;
  }
}

bool QdButton::mouseMove(int32_t x, int32_t y) {
  // The short way out is closed while the button is armed or mouseInside is set, since those
  // states have to be undone when the pointer leaves.
  if (isQuietMiss(x, y) && !mouseInside && !isArmed()) {
    recordMove(x, y);
    return false;
  }
  if ((state & kQdObjectStatePoppedUpMenu) != 0) return QdObject::mouseMove(x, y);
  if (getStateFlag(kQdButtonStateMenuOpen)) return menuMouseMove(x, y);
  const uint32_t tool = getEffectiveTool();
  if (isIgnoringMouse(tool)) return false;
  // Recorded before inside is worked out, because mouseInButton reads the recorded position and
  // not x and y.
  if (tool == kQdToolNumberBrowse || tool == kQdToolNumberHelp) recordMove(x, y);
  const bool inside = mouseInButton();
  QdObjectHandle self(this);
  if (entryField != nullptr && (tool == kQdToolNumberBrowse || tool == kQdToolNumberHelp)) {
    entryField->mouseMove(x, y);
    if (!self.isValid()) return true;
  }
  if (getFlag(kQdButtonFlagAutoArm)) {
    if (inside) {
      if (!isArmed()) {
        // Arming by hover sets the pressed bit with no mouse button down. "mouseMove" is sent once
        // on arming, not for each move inside.
        state |= kQdButtonStateArmed | kQdObjectStatePressed;
        resetIcon();
        layerRedrawAll();
        QdObjectSendPoint(this, gNameMouseMove, x, y);
        if (!self.isValid()) return true;
      }
      // A cascade item under the pointer (armed already when it has the focus) opens its
      // submenu.
      if (isMenuButton() && menuMode == kQdButtonMenuCascade &&
          !getStateFlag(kQdButtonStateMenuOpen) && findMenu()) {
        state |= kQdObjectStatePressed;
        openMenu(true);
        if (!self.isValid()) return true;
      }
    } else if (isArmed()) {
      const int16_t outset = int16_t(getFocusBorderWidth());
      state &= ~(kQdButtonStateArmed | kQdObjectStatePressed | kQdObjectStateFocused);
      mouseInside = false;
      resetIcon();
      layerOutsetChanged(outset);
    }
  } else if (QdStackEventButtonIsDown(1) && (state & kQdObjectStatePressed) != 0 &&
             getFlag(kQdButtonFlagAutoHilite) &&
             !(isMenuButton() && menuMode == kQdButtonMenuTabbed) &&
             (state & kQdObjectStateSelected) == 0 && tool == kQdToolNumberBrowse) {
    const bool plain = !IsMotifLook() && !getFlag(kQdButtonFlagShowIcon) && isCheckOrRadio();
    if (!plain) {
      // Inside, the button shows the press-time hilite, and outside the opposite. A push button
      // that was off has on recorded: dragging out gives off, coming back gives on. A radio button
      // pressed while on has 0 recorded, and radioKeeps stops it from being turned off inside.
      const bool expected = inside ? gButtonPressHilite != 0 : gButtonPressHilite == 0;
      const bool radioKeeps = getStyleBits() == kQdButtonBitsRadio && gButtonPressHilite == 0;
      if (isHilited() != expected && !radioKeeps) {
        storeCardHilite(0, expected ? kQdHiliteOn : kQdHiliteOff);
        resetIcon();
        layerRedrawAll();
      }
    } else if ((gButtonPressHilite != 0) != inside) {
      gButtonPressHilite = inside ? 1 : 0;
      layerRedrawAll();
    }
  }
  // The hover icon and the theme's hover look follow the mouse, while nothing is dragged.
  if (!gDragSource.isValid()) {
    const bool tabbed = isMenuButton() && menuMode == kQdButtonMenuTabbed;
    const bool hoverIcon = icons != nullptr && icons->ids[kQdButtonIconHover] != 0;
    const bool themeHover = gTheme != nullptr && gTheme->getThemePropBool(0);
    if (tabbed && QdButtonThemeDrawsTabs()) {
      // The theme's tabs change only when the pointer moves to another tab.
      mouseInside = inside;
      // The tab is compared as an index, with -1 for no tab, so moving within one tab costs no
      // redraw.
      const int32_t tab = inside ? int32_t(findTabAt(rect.x + gTheme->getMetric(4))) : -1;
      if (tab != gButtonHoverTab) {
        gButtonHoverTab = tab;
        layerRedrawAll();
      }
    } else if ((hoverIcon || tabbed) ? mouseInside != inside
                                     : themeHover && inside && !mouseInside) {
      mouseInside = inside;
      resetIcon();
      layerRedrawAll();
    }
  }
  return trackMove(x, y, tool);
}

void QdButton::releaseMouseFocus() {
  QdObjectHandle self(this);
  if (entryField != nullptr) entryField->releaseMouseFocus();
  if (getFlag(kQdButtonFlagAutoArm) && isArmed()) {
    state &= ~kQdButtonStateArmed;
    mouseInside = false;
    resetIcon();
    layerRedrawAll();
  } else if (mouseInside) {
    mouseInside = false;
    gButtonHoverTab = -1;
    resetIcon();
    layerRedrawAll();
  }
  if ((state & kQdObjectStatePressed) != 0) {
    // The pressed bit is off while the hilite is dropped and redrawn, and set again before
    // QdControl::releaseMouseFocus runs. Check boxes and radio buttons keep their hilite, as it is
    // their value.
    state &= ~kQdObjectStatePressed;
    if (getFlag(kQdButtonFlagAutoHilite) && !isCheckOrRadio()) {
      if (storeCardHilite(0, kQdHiliteOff)) layerRedrawAll();
    }
    gButtonPressHilite = 0;
    state |= kQdObjectStatePressed;
  }
  QdControl::releaseMouseFocus();
}

void QdButton::releaseInBrowse(bool outside) {
  const bool autoHilite = getFlag(kQdButtonFlagAutoHilite);
  const bool autoArm = getFlag(kQdButtonFlagAutoArm);
  const bool plain = autoHilite && !getFlag(kQdButtonFlagShowIcon) && !autoArm && isCheckOrRadio();
  const bool inside = !outside && mouseInButton();
  // Starts from the current hilite, so a case that matches nothing below stores the value
  // unchanged. A check box toggled at press time relies on this: off became on at the press and
  // stays on here.
  uint8_t hilite = isHilited() ? kQdHiliteOn : kQdHiliteOff;
  if (IsMotifLook() || !plain) {
    if ((isHilited() && (autoHilite || family != 0)) || (isArmed() && autoArm)) {
      switch (getStyleBits()) {
        case kQdButtonBitsCheckBox:
          // Arming does not touch the hilite, so an autoArm check box is toggled at the release.
          if (autoArm && isArmed() && autoHilite) hilite = isHilited() ? kQdHiliteOff : kQdHiliteOn;
          break;
        case kQdButtonBitsRadio:
          if (autoHilite && autoArm) hilite = isArmed() ? kQdHiliteOn : kQdHiliteOff;
          break;
        default:
          hilite = kQdHiliteOff;
          break;
      }
    }
    // Cleared only after the switch, which reads isArmed to choose the hilite.
    state &= ~kQdButtonStateArmed;
  } else if (inside) {
    // A plain button changes only now, and only when released inside. A check box toggles, while a
    // radio button can only go on.
    if (getStyleBits() == kQdButtonBitsCheckBox)
      hilite = isHilited() ? kQdHiliteOff : kQdHiliteOn;
    else
      hilite = kQdHiliteOn;
  }
  storeCardHilite(0, hilite);
  QdObjectHandle self(this);
  resetIcon();
  layerRedrawAll();
  if (hilite == kQdHiliteOn) {
    unhiliteFamily();
    if (!self.isValid()) return;
  }
  // The message goes last, after hilite, family and icon are settled, because its handler may
  // delete the button.
  if (!inside) {
    QdObjectSendMessageWithCString(this, gNameMouseRelease, "1");
  } else {
    setStateFlag(true, kQdButtonStateVisited);
    resetIcon();
    QdObjectSendMessageWithCString(this, gNameMouseUp, "1");
  }
}

bool QdButton::mouseUp(uint16_t button, bool release) {
  if ((state & kQdObjectStatePoppedUpMenu) != 0) return QdObject::mouseUp(button, release);
  if ((state & kQdObjectStatePressed) == 0) {
    // A release without a press here only clears a hilite left on a push button; the false result
    // says the release was not used.
    if (getFlag(kQdButtonFlagAutoHilite) && !isCheckOrRadio() && isHilited()) {
      storeCardHilite(0, kQdHiliteOff);
      resetIcon();
      layerRedrawAll();
    }
    return false;
  }
  QdObjectHandle self(this);
  const uint32_t tool = getEffectiveTool();
  if (!QdStackEventButtonIsDown(button) || button == 0) state &= ~kQdObjectStatePressed;
  // A press that went to the entry field is released there.
  if (getStateFlag(kQdButtonStatePressToEntry) && entryField != nullptr) {
    state &= ~(kQdButtonStatePressToEntry | kQdObjectStatePressed);
    entryField->mouseUp(button, release);
    return true;
  }
  if ((state & kQdControlStateGrabbed) != 0) {
    // A grabbed press takes back the press-time hilite: if it was on, off is stored, and the other
    // way round.
    state &= ~kQdControlStateGrabbed;
    if (getFlag(kQdButtonFlagAutoHilite))
      storeCardHilite(0, gButtonPressHilite != 0 ? kQdHiliteOff : kQdHiliteOn);
    layerRedrawAll();
    SendButtonNumber(this, release ? gNameMouseRelease : gNameMouseUp, button);
    return true;
  }
  const bool menuRelease = hasMenu() && (menuMouseButton == 0 || menuMouseButton == button);
  // Tabbed menus come here even with no menu open, so their releases are handled by menuMouseUp
  // too.
  if (menuRelease && (getStateFlag(kQdButtonStateMenuOpen) || menuMode == kQdButtonMenuTabbed)) {
    menuMouseUp(button, release);
    return true;
  }
  if (menuRelease) {
    // A menu that did not open: the release is a plain one.
    if (tool == kQdToolNumberBrowse)
      SendButtonNumber(this, release || !mouseInButton() ? gNameMouseRelease : gNameMouseUp,
                       button);
  } else if (button == 1) {
    switch (tool) {
      case kQdToolNumberBrowse:
        releaseInBrowse(release);
        break;
      case kQdToolNumberButton:
      case kQdToolNumberPointer:
        finishEditDrag(true, release);
        break;
      case kQdToolNumberHelp:
        QdObjectSendMessage(this, gNameHelp);
        break;
      default:
        return false;
    }
  } else {
    const bool inside = !release && mouseInButton();
    if (inside) setStateFlag(true, kQdButtonStateVisited);
    SendButtonNumber(this, inside ? gNameMouseUp : gNameMouseRelease, button);
  }
  if (!self.isValid()) return true;
  gButtonPressHilite = 0;
  if (isArmed() && !getFlag(kQdButtonFlagAutoArm)) {
    state &= ~kQdButtonStateArmed;
    resetIcon();
    layerRedrawAll();
  }
  // An autoArm button keeps the pressed bit, which belongs to its armed state; mouseMove clears
  // both when the pointer leaves.
  if (!getFlag(kQdButtonFlagAutoArm)) state &= ~kQdObjectStatePressed;
  return true;
}

bool QdButton::doubleDown(uint16_t button) {
  if (getEffectiveTool() == kQdToolNumberBrowse && mouseInEntryField()) {
    state |= kQdButtonStatePressToEntry;
    return entryField->doubleDown(button);
  }
  return QdControl::doubleDown(button);
}

bool QdButton::doubleUp(uint16_t button) {
  // The second release follows the flag and not the pointer, so it reaches the field that got the
  // double press.
  if (getStateFlag(kQdButtonStatePressToEntry) && entryField != nullptr) {
    state &= ~kQdButtonStatePressToEntry;
    return entryField->doubleUp(button);
  }
  return QdControl::doubleUp(button);
}
