// The field's side of the keyboard and the mouse: keys on their way to the field functions,
// presses, releases, double clicks and moves becoming selections, link clicks and messages,
// the cursor blink and selection scroll timers, taking and losing the key focus with its
// messages, and undoing text edits.
#include <algorithm>

#include "engine/app/app.h"
#include "engine/stack/stack.h"
#include "engine/text/block.h"
#include "engine/text/field.h"
#include "engine/text/field_editing.h"
#include "engine/text/field_key_maps.h"
#include "engine/text/text_style.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

// The field's own scroll bar that a press went to, while the press lasts.
QdControl *TrackedScrollbar(const QdField *field) {
  // The state bits set by mouseDown name the bar, not the pointer's place, so a thumb dragged off
  // its bar still answers here. Null means the press is the field's own or has ended.
  if (field->getStateFlag(kQdFieldStateTrackingVScrollbar)) return field->vScrollbar;
  if (field->getStateFlag(kQdFieldStateTrackingHScrollbar)) return field->hScrollbar;
  return nullptr;
}

// The link run under the last press: its paragraph and range, while the button is held.
struct PressedLink {
  // The range is half open, start included and end not, as mouseMove tests it. The flag turns
  // false when the pointer leaves the link with the button held and true again when it returns.
  QdObjectHandle field;
  QdParagraph *paragraph = nullptr;
  int32_t start = 0, end = 0;
  bool pressed = false;
};
// One record serves every field, so a method must check that it refers to its own field before
// using the paragraph, which is a plain pointer and not owned.
PressedLink gPressedLink;

// The selection clipboard (the X11 primary selection) is feature 5 of the display.
constexpr uint32_t kQdScreenFeatureSelectionClipboard = 5;
// The engine's focus border.
constexpr int32_t kQdFocusBorderWidth = 2;

QdStack *StackOf(QdField *field) {
  QdObject *stack = field->findStack();
  return stack != nullptr ? stack->asStack() : nullptr;
}

// A field outside a stack counts as being browsed.
uint32_t ToolOf(QdField *field) {
  QdStack *stack = StackOf(field);
  return stack != nullptr ? stack->getEffectiveTool(field) : kQdToolNumberBrowse;
}

const char *ButtonText(uint16_t button) {
  return button == 1 ? "1" : button == 2 ? "2" : "3";
}

bool IsLinkBlock(const QdBlock *block) {
  uint16_t style = 0;
  return block != nullptr && block->getTextStyle(&style) && (style & kQdTextStyleLinkBit) != 0;
}

// Marks the non-empty blocks lying wholly inside the range. For a link from 5 to 12, blocks 5-9
// and 9-12 change and one at 12-20 does not. Nothing is drawn here, so the callers redraw the
// layer afterwards.
void MarkLinkPressed(bool pressed) {
  QdParagraph *p = gPressedLink.paragraph;
  if (p == nullptr) return;
  for (QdBlock *block : p->listBlocks())
    if (block->getIndex() >= gPressedLink.start && block->getEnd() <= gPressedLink.end &&
        !block->isEmpty())
      block->setLinkPressed(pressed);
  gPressedLink.pressed = pressed;
}

// Resets the record alone. The blocks lose their pressed mark through MarkLinkPressed(false),
// which reads the range from the record and therefore has to come first.
void ForgetPressedLink() {
  gPressedLink = PressedLink();
}

}  // namespace

// --- Keys ---

bool QdField::keyDown(QdStringRef text, uint32_t key) {
  if (getStateFlag(kQdFieldStateImporting)) return false;
  // A message can run a script that deletes the field. The handle is tested after each send before
  // a member is touched, and a deleted field reports the key as taken.
  QdObjectHandle self(this);
  const bool traversalKey = key == kQdKeyTab || key == kQdKeyReturn || key == kQdKeyKeypadEnter;
  bool skipBase = false;
  if (traversalKey) {
    const std::string number = std::to_string(key);
    // Tab, Return and Enter send their raw key message here, with the key number as decimal text,
    // and never reach the object's base handling below.
    if (QdObjectSendMessageWithCString(this, gNameRawKeyDown, number.c_str()) ==
        kQdExecStatusNormal)
      return true;
    if (!self.isValid()) return true;
    skipBase = key == kQdKeyTab;
    if (key != kQdKeyTab) {
      const QdExecStatus status = QdObjectSendMessageWithString(
          this, key == kQdKeyReturn ? gNameReturnInField : gNameEnterInField,
          text != nullptr ? text : kQdEmptyString);
      if (!self.isValid()) return true;
      // An error in the handler counts as handled too, so a failing script does not also let the
      // key act on the text.
      if (status == kQdExecStatusNormal || status == kQdExecStatusError) return true;
      skipBase = true;
    }
  }
  // Both this test and the wheel test below rely on the key codes of their group being
  // consecutive.
  const bool arrow = key >= kQdKeyLeft && key <= kQdKeyDown;
  // The base handling is the object's: a control's would take the space bar as a click.
  if (arrow && !gTextArrows) return QdObject::keyDown(text, key);
  const bool wheel = key >= kQdKeyWheelDown && key <= kQdKeyWheelRight;
  if (!skipBase) {
    if (QdObject::keyDown(text, key)) return true;
    if (!self.isValid()) return true;
  }
  // A wheel key works without a cursor. Other keys need the cursor in this field, unless the field
  // is a list or has the state that lets it take keys without one; refusing them leaves them to
  // the caller.
  if (!wheel) {
    const bool cursorHere = focusedParagraph != nullptr && gActiveField.refersTo(this);
    if (!cursorHere && !getStateFlag(kQdFieldStateKeysWithoutCursor) &&
        !getFlag(kQdFieldFlagListBehavior))
      return false;
  }
  const QdFieldKeyChoice choice = QdFieldChooseFunction(key, gModifierState, gEmacsKeyBindings);
  if (!choice.handled) return false;
  const bool hasText = text != nullptr && !QdStringIsEmpty(text);
  // Code 0 stands for plain text entry. A key with neither a function nor text leaves a running
  // composition alone.
  if (choice.code != 0 || hasText) {
    // Text the input method commits takes the place of its preedit text.
    if (choice.code == 0) deleteCompositionText();
    stopComposition(false, choice.code != 0);
  }
  return runFunction(choice.code, text, key);
}

// --- Presses and releases ---

bool QdField::mouseDown(uint16_t button) {
  // A second button pressed while the first is held is refused, so one press runs at a time until
  // something clears the pressed state.
  if (getStateFlag(kQdObjectStatePressed)) return false;
  if (getStateFlag(kQdObjectStatePoppedUpMenu)) return QdControl::mouseDown(button);
  QdObjectHandle self(this);
  state |= kQdObjectStatePressed;
  state &= ~kQdFieldStatePressInSelection;
  const uint32_t tool = ToolOf(this);
  if (!self.isValid()) return true;
  // A press on one of the field's own scroll bars is the bar's until it ends: the bar moves
  // its thumb (and repeats a held arrow or page), and the field scrolls to follow it.
  if (tool == kQdToolNumberBrowse) {
    // The vertical bar is tried first and takes the press if both contain the point.
    for (QdControl *bar : {vScrollbar, hScrollbar}) {
      if (bar == nullptr ||
          !bar->isInRectangle(QdRectangle{int16_t(gMouseX), int16_t(gMouseY), 1, 1}))
        continue;
      state |=
          bar == vScrollbar ? kQdFieldStateTrackingVScrollbar : kQdFieldStateTrackingHScrollbar;
      // The bar gets the pointer's position before the press, since the moves so far went to the
      // field.
      bar->recordMove(gMouseX, gMouseY);
      bar->mouseDown(button);
      return true;
    }
  }
  const bool locked = getFlag(kQdFieldFlagLockText);
  const bool list = getFlag(kQdFieldFlagListBehavior);
  const bool control = (gModifierState & kQdModifierCommand) != 0;
  if (button == 1 && tool == kQdToolNumberBrowse) {
    gClickField = QdObjectHandle(this);
    bool linkPressed = false;
    // With the command modifier held, an unlocked field treats a click as a locked one does: links
    // can be followed and mouse messages are sent.
    if (locked || control) {
      QdParagraph *hit = nullptr;
      int32_t top = 0, index = 0;
      ForgetPressedLink();
      if (hitTest(gMouseX, gMouseY, &hit, &top, &index) && hit != nullptr) {
        int32_t start = 0, end = 0;
        // The point is made relative to the paragraph. With the pointer at y 130, a text origin of
        // 20 and a paragraph top of 80, the paragraph is asked about y 30.
        hit->getRangeAtPoint(gMouseX - getTextOriginX(), gMouseY - getTextOriginY() - top,
                             fixedLineSpacing, &start, &end, true, false);
        // The block at the start of the range decides for the whole run. An empty range means
        // there is no text under the point.
        if (start < end && IsLinkBlock(hit->findBlock(start))) {
          gPressedLink.field = QdObjectHandle(this);
          gPressedLink.paragraph = hit;
          gPressedLink.start = start;
          gPressedLink.end = end;
          MarkLinkPressed(true);
          layerRedrawAll();
          linkPressed = true;
        }
      }
      // Outside a list, a locked or command press ends here without starting a selection, and a
      // link found above waits for mouseUp.
      if (!list) {
        QdObjectSendMessageWithCString(this, gNameMouseDown, "1");
        return true;
      }
    }
    // A field that cannot take the focus just sends the message, except for a list that is locked
    // or clicked with the command modifier, which still selects its lines.
    if (!getFlag(kQdObjectFlagTraversalOn) && !((locked || control) && list)) {
      QdObjectSendMessageWithCString(this, gNameMouseDown, "1");
      return true;
    }
    if (getFlag(kQdObjectFlagTraversalOn) && !hasKeyFocus() && !getFlag(kQdFieldFlagNoAutoHilite)) {
      // Tells takeKeyFocus that the focus comes from a press, so that auto-tab does not select the
      // whole text under the click.
      state |= kQdFieldStateFocusByPress;
      if (QdCard *card = QdFieldGetCurrentCard(this)) card->focusControl(this);
      if (!self.isValid()) return true;
      // The pressed state is taken back when the focus was not gained; otherwise the next press
      // would be refused.
      if (!hasKeyFocus()) {
        state &= ~kQdObjectStatePressed;
        return false;
      }
      // mouseUp clears this flag. Finding it gone means the button was released while the focus
      // messages ran, and a selection started now would have no release to end it.
      if (!getStateFlag(kQdFieldStateFocusByPress)) return true;
    }
    // Paragraphs form a ring, so a lone paragraph is its own next.
    const bool empty =
        paragraphs == nullptr || (paragraphs->next() == paragraphs && paragraphs->isEmpty());
    // Compares the bottom of the text with the pointer, both measured from the field's top. A top
    // margin of 8, a content height of 100 and a scroll of 20 put the bottom at 88, so a press at
    // 90 is below the last line and selects nothing.
    const bool belowLast = list && topMargin + contentHeight - vScroll < gMouseY - rect.y;
    if (empty || belowLast) {
      if (locked || control) QdObjectSendMessageWithCString(this, gNameMouseDown, "1");
      return true;
    }
    // A double click arrives through doubleDown, which passes 1 to startSelection. A plain press
    // that the screen still counts as a double click is therefore the third one and passes 2.
    const bool triple = gScreen != nullptr && gScreen->isDoubleClick();
    startSelection(gMouseX, gMouseY, triple ? 2 : 0);
    if (!self.isValid()) return true;
    if (locked || list) QdObjectSendMessageWithCString(this, gNameMouseDown, "1");
    // On a list's link the selection ends with the press itself instead of waiting for mouseUp.
    if (self.isValid() && linkPressed && list) endSelection();
    return true;
  }
  if (button == 1 && (tool == kQdToolNumberField || tool == kQdToolNumberPointer)) {
    // With an editing tool the field is handled as an object, so its text selection or hilited
    // lines are given up before the drag starts.
    if (list)
      unhiliteAllLines();
    else if (gActiveField.refersTo(this))
      unselect(true, true);
    startEditDrag(true);
    return true;
  }
  // The help tool claims the press here and sends its message at mouseUp.
  if (button == 1) return tool == kQdToolNumberHelp;
  if (button == 2) {
    // In an unlocked field the middle button pastes on release, so the press is taken without a
    // message.
    if (!locked && tool == kQdToolNumberBrowse) return true;
    gClickField = QdObjectHandle(this);
    QdObjectSendMessageWithCString(this, gNameMouseDown, "2");
    return true;
  }
  if (button == 3) {
    gClickField = QdObjectHandle(this);
    QdObjectSendMessageWithCString(this, gNameMouseDown, "3");
  }
  return true;
}

// The release argument chooses mouseRelease over mouseUp as the message. A text drag may have
// cleared the pressed state, so the dragging state is enough to accept the call.
bool QdField::mouseUp(uint16_t button, bool release) {
  if (!getStateFlag(kQdObjectStatePressed) && !getStateFlag(kQdFieldStateDragging)) return false;
  if (getStateFlag(kQdObjectStatePoppedUpMenu)) return QdControl::mouseUp(button, release);
  if (QdControl *bar = TrackedScrollbar(this)) {
    // The tracking bits are cleared before the bar is called, so the field is already out of the
    // press when the bar's handling runs.
    state &= ~(uint32_t(kQdObjectStatePressed) | kQdFieldStateTrackingVScrollbar |
               kQdFieldStateTrackingHScrollbar);
    bar->mouseUp(button, release);
    return true;
  }
  QdObjectHandle self(this);
  state &= ~(uint32_t(kQdObjectStatePressed) | kQdFieldStateFocusByPress);
  // An owed message is sent alone: no selection is ended and no link is clicked on this path.
  if (getStateFlag(kQdFieldStateOwedMouseUp)) {
    state &= ~kQdFieldStateOwedMouseUp;
    QdObjectSendMessageWithCString(this, release ? gNameMouseRelease : gNameMouseUp,
                                   ButtonText(button));
    return true;
  }
  const uint32_t tool = ToolOf(this);
  const bool locked = getFlag(kQdFieldFlagLockText);
  const bool list = getFlag(kQdFieldFlagListBehavior);
  const bool control = (gModifierState & kQdModifierCommand) != 0;
  if (button == 1 && tool == kQdToolNumberBrowse) {
    const bool dragging = getStateFlag(kQdFieldStateDragging);
    // A press inside the selection might have become a drag. As it did not, it counts as a plain
    // click: the old selection is dropped and a new one starts where the button went down, to be
    // ended just below.
    if (getStateFlag(kQdFieldStatePressInSelection) && !dragging) {
      state &= ~kQdFieldStatePressInSelection;
      unselect(false, false);
      startSelection(gClickX, gClickY, 0);
      if (!self.isValid()) return true;
    }
    if (getStateFlag(kQdFieldStateSelecting)) {
      endSelection();
      // The undo list is emptied before the message, so anything the handler records afterwards is
      // kept.
      QdUndoListClear(&gUndoList);
      QdObjectSendMessage(this, gNameSelectionChanged);
      if (!self.isValid()) return true;
    }
    // An unlocked field clicked without the command modifier sends no mouseUp or mouseRelease, and
    // neither does the end of a drag.
    if (dragging || (!locked && !control)) {
      state &= ~kQdFieldStateDragging;
      ForgetPressedLink();
      return true;
    }
    if (!release) {
      const bool empty =
          paragraphs == nullptr || (paragraphs->next() == paragraphs && paragraphs->isEmpty());
      // A list click that hit no line is reported as mouseRelease, even though the button came up
      // over the field.
      if (list && (empty || topMargin + contentHeight - vScroll < gMouseY - rect.y)) {
        ForgetPressedLink();
        QdObjectSendMessageWithCString(this, gNameMouseRelease, "1");
        return true;
      }
      // The link is followed only if the pointer is still on it; after leaving it the release
      // becomes an ordinary mouseUp.
      if (gPressedLink.field.refersTo(this) && gPressedLink.pressed) {
        MarkLinkPressed(false);
        QdParagraph *p = gPressedLink.paragraph;
        p->setLinkVisited(gPressedLink.start, gPressedLink.end, true);
        layerRedrawAll();
        QdAutoRef<QdStringRef> linkText;
        QdStringRef link = p->getLinkTextAt(gPressedLink.start);
        // A link without text of its own passes its visible characters. A link from 5 to 12 copies
        // the range at 5 with length 7.
        if (link == nullptr || QdStringIsEmpty(link)) {
          QdStringCopySubstring(p->getText(),
                                QdRangeMake(uint32_t(gPressedLink.start),
                                            uint32_t(gPressedLink.end - gPressedLink.start)),
                                &linkText);
          link = linkText.get();
        }
        // The record goes before the message because the handler may change the text and with it
        // the paragraph the record points to.
        ForgetPressedLink();
        const QdExecStatus status = QdObjectSendMessageWithString(
            this, gNameLinkClicked, link != nullptr ? link : kQdEmptyString);
        // A handled linkClicked replaces mouseUp. When no handler took it, or the handler failed,
        // mouseUp still follows.
        if (!self.isValid() || status == kQdExecStatusNormal) return true;
      }
      ForgetPressedLink();
      QdObjectSendMessageWithCString(this, gNameMouseUp, "1");
      return true;
    }
    ForgetPressedLink();
    QdObjectSendMessageWithCString(this, gNameMouseRelease, "1");
    return true;
  }
  if (button == 1 && (tool == kQdToolNumberField || tool == kQdToolNumberPointer)) {
    finishEditDrag(true, release);
    return true;
  }
  if (button == 1) {
    if (tool != kQdToolNumberHelp) return false;
    QdObjectSendMessage(this, gNameHelp);
    return true;
  }
  if (button == 2 && !locked && tool == kQdToolNumberBrowse) {
    QdAutoRef<QdStringRef> text;
    if (gScreen != nullptr && gScreen->hasFeature(kQdScreenFeatureSelectionClipboard) &&
        gSelectionClipboard != nullptr && gSelectionClipboard->copyText(&text) &&
        text.get() != nullptr) {
      QdParagraph *hit = nullptr;
      int32_t top = 0, index = 0;
      // The paste goes where the button went down, not where it came up. Without a paragraph
      // there, nothing is inserted.
      if (hitTest(gClickX, gClickY, &hit, &top, &index) && hit != nullptr) {
        unselect(false, false);
        focusedParagraph = hit;
        focusedParagraphY = top;
        // An index past the end of the paragraph puts the cursor at its end.
        hit->setCursor(std::clamp(index, 0, hit->getTextLength()));
        insertKeyedString(text);
      }
    }
    return true;
  }
  QdObjectSendMessageWithCString(this, release ? gNameMouseRelease : gNameMouseUp,
                                 ButtonText(button));
  return true;
}

// The browse tool's button 1 is treated specially; the rest falls through to the control's own
// double click.
bool QdField::doubleDown(uint16_t button) {
  if (button != 1 || ToolOf(this) != kQdToolNumberBrowse) return QdControl::doubleDown(button);
  QdObjectHandle self(this);
  gClickField = QdObjectHandle(this);
  const bool list = getFlag(kQdFieldFlagListBehavior);
  // In a toggling list the second press must toggle the line again, so it runs as an ordinary
  // press before the double click is handled.
  if (list && getFlag(kQdFieldFlagToggleHilites)) {
    mouseDown(button);
    if (!self.isValid()) return true;
    return QdControl::doubleDown(button);
  }
  const bool control = (gModifierState & kQdModifierCommand) != 0;
  // The field must already be active or be one that takes no focus, because this path starts a
  // selection without asking for the focus. It also sets the pressed state itself, as mouseDown is
  // not called.
  if (!getFlag(kQdFieldFlagLockText) && !control &&
      (gActiveField.refersTo(this) || !getFlag(kQdObjectFlagTraversalOn))) {
    state |= kQdObjectStatePressed;
    startSelection(gMouseX, gMouseY, 1);
    return true;
  }
  return QdControl::doubleDown(button);
}

bool QdField::doubleUp(uint16_t button) {
  if (button == 1 && ToolOf(this) == kQdToolNumberBrowse) {
    QdObjectHandle self(this);
    state &= ~kQdObjectStatePressed;
    if (getStateFlag(kQdFieldStateSelecting)) {
      endSelection();
      QdUndoListClear(&gUndoList);
      QdObjectSendMessage(this, gNameSelectionChanged);
      return true;
    }
    if (getStateFlag(kQdFieldStateDragging)) {
      state &= ~kQdFieldStateDragging;
      eraseCursor();
      return true;
    }
    if (getFlag(kQdFieldFlagListBehavior) && getFlag(kQdFieldFlagToggleHilites)) {
      mouseUp(button, false);
      if (!self.isValid()) return true;
    }
  }
  return QdControl::doubleUp(button);
}

// The order of the tests is an order of claims: a held scroll bar first, then drops and hiliting,
// then a running selection, then a held link, and the control's handling last.
bool QdField::mouseMove(int32_t x, int32_t y) {
  if (QdControl *bar = TrackedScrollbar(this)) {
    recordMove(x, y);
    bar->mouseMove(x, y);
    return true;
  }
  if (isQuietMiss(x, y)) {
    recordMove(x, y);
    return false;
  }
  if (getStateFlag(kQdFieldStateImporting)) return false;
  if (gStackServices->isDragging() && gDragDestination.refersTo(this)) trackTextDrop(x, y);
  constexpr uint32_t kMenuList =
      kQdFieldFlagAutoArm | kQdFieldFlagLockText | kQdFieldFlagListBehavior;
  // All three flags must be set for the hilite to follow the pointer as in a menu. A repeated move
  // at the same place is ignored, which leaves a hilite set by other means alone.
  if ((flags & kMenuList) == kMenuList && (x != lastMouseX || y != lastMouseY))
    hiliteLineAtPoint(x, y);
  if (getStateFlag(kQdFieldStateSelecting) && isOpen()) {
    extendSelection(x, y);
    recordMove(x, y);
    // An unlocked field is done once the selection is extended. A locked one goes on, so that link
    // tracking and the control's handling still run.
    if (!getFlag(kQdFieldFlagLockText)) return true;
  }
  if (gPressedLink.field.refersTo(this) && getFlag(kQdFieldFlagLockText)) {
    QdParagraph *hit = nullptr;
    int32_t top = 0, index = 0;
    const bool inside = hitTest(x, y, &hit, &top, &index) && hit == gPressedLink.paragraph &&
                        index >= gPressedLink.start && index < gPressedLink.end;
    // Blocks are marked and drawn only when the pointer crosses the link's edge, not on every
    // move.
    if (inside != gPressedLink.pressed) {
      MarkLinkPressed(inside);
      layerRedrawAll();
    }
  }
  return QdControl::mouseMove(x, y);
}

// A text drag over an unlocked field that no "dragEnter" handler accepted is the field's own:
// it shows where the text would land and accepts the drop.
void QdField::trackTextDrop(int32_t x, int32_t y) {
  if (!isOpen()) return;
  // The conditions are tested once, on entry. Later moves must skip them, because the drag action
  // set here is no longer 0 and would fail the test.
  if (!getStateFlag(kQdFieldStateDropPosition)) {
    if (getFlag(kQdFieldFlagLockText) || gDragAction != 0 || gDragBoard == nullptr ||
        !gDragBoard->hasTextOrStyledText())
      return;
    state = (state | kQdFieldStateDropPosition) & ~kQdObjectStatePressed;
    gDragAction = kQdDragActionCopy;
    if (gScreen != nullptr) gScreen->addPendingMessage(this, gNameInternal2, gSyncRate);
  }
  recordMove(x, y);
  showDropCursor();
}

void QdField::releaseMouseFocus() {
  // Leaving while showing a drop position gives the drop up.
  if (getStateFlag(kQdFieldStateDropPosition) && gStackServices->isDragging()) {
    state &= ~kQdFieldStateDropPosition;
    gDragAction = 0;
    // A focused field keeps its cursor, since it still marks the typing position.
    if (!hasKeyFocus()) eraseCursor();
  }
  // With these bits gone a later mouseUp finds no tracked bar and no selection to end.
  state &= ~(kQdFieldStateSelecting | kQdFieldStateTrackingVScrollbar |
             kQdFieldStateTrackingHScrollbar | kQdFieldStateIBeam);
  if (gPressedLink.field.refersTo(this)) ForgetPressedLink();
  QdControl::releaseMouseFocus();
}

void QdField::startDrag() {
  if (getStateFlag(kQdFieldStateTrackingVScrollbar | kQdFieldStateTrackingHScrollbar)) return;
  const bool inSelection = getStateFlag(kQdFieldStatePressInSelection);
  // A locked field may start a drag from anywhere, by script. An unlocked one needs the press to
  // be inside the selection, as elsewhere a move with the button held selects text.
  if (!getFlag(kQdFieldFlagLockText) && !inSelection) return;
  QdObjectHandle self(this);
  const QdExecStatus status = QdObjectSendMessage(this, gNameDragStart);
  if (!self.isValid()) return;
  gDragStartObject = QdObjectHandle(this);
  // A handler that took dragStart decides what is dragged; the selection is put on the board only
  // when none did.
  if (status == kQdExecStatusNormal || !inSelection || gDragBoard == nullptr) return;
  int32_t start = 0, end = 0;
  if (!getSelectionIndices(&start, &end) || start == end) return;
  // The styled text goes on the drag board, which it may leave by moving or by copying.
  QdAutoRef<QdDataRef> styled;
  gDragBoard->clear();
  const bool placed = copySelectionAsStyledData(&styled) && gDragBoard->addStyledText(styled);
  // When the text could not be copied or placed, no action is allowed.
  gAllowableDragActions = placed ? kQdDragActionMove | kQdDragActionCopy : 0;
}

// --- Timers ---

bool QdField::takeTimerMessage(QdNameRef message, QdAutoRef<QdProperListRef> &x_parameters) {
  if (message == gNameInternal) {
    // The blink keeps itself alive: each tick switches the cursor and asks for the next. Losing
    // the focus or starting a drag ends it simply by not asking again.
    if (isOpen() && hasKeyFocus() && !getStateFlag(kQdFieldStateDragging)) {
      if (gCursorShown && gCursorField.refersTo(this))
        eraseCursor();
      else
        showCursor(false, false);
      if (gScreen != nullptr) gScreen->addPendingMessage(this, gNameInternal, gBlinkRate);
    }
    return true;
  }
  if (message == gNameInternal2) {
    if (!isOpen()) return true;
    const QdRectangle text = getTextRect();
    // The right and bottom edges are outside: with x 10 and width 100, 109 is inside and 110 is
    // not.
    const bool outside = gMouseX < text.x || gMouseY < text.y ||
                         gMouseX >= text.x + int32_t(text.width) ||
                         gMouseY >= text.y + int32_t(text.height);
    // The timer goes on while the pointer is inside too, so that scrolling starts when it leaves.
    // Outside, it extends the selection even if the mouse rests and sends no moves.
    if (getStateFlag(kQdFieldStateSelecting) || getStateFlag(kQdFieldStateDragging)) {
      if (outside && getStateFlag(kQdFieldStateSelecting)) extendSelection(gMouseX, gMouseY);
      if (outside && getStateFlag(kQdFieldStateDragging)) showDropCursor();
      if (gScreen != nullptr) gScreen->addPendingMessage(this, gNameInternal2, gSyncRate);
    }
    return true;
  }
  return QdControl::takeTimerMessage(message, x_parameters);
}

// --- Focus ---

void QdField::takeKeyFocus() {
  if (!isOpen() || !getFlag(kQdObjectFlagTraversalOn) || hasKeyFocus()) return;
  QdObjectHandle self(this);
  // Set before any message, so a nested call returns at the first test.
  state |= kQdObjectStateFocused;
  if (QdObject *active = gActiveField.get(); active != nullptr && active != this) {
    // The chunk type is checked first because the cast itself checks nothing.
    if (active->getChunkType() == kQdChunkTypeField)
      static_cast<QdField *>(active)->unselect(true, true);
    if (!self.isValid()) return;
  }
  gActiveField = QdObjectHandle(this);
  clearFound();
  if (focusedParagraph == nullptr) focusedParagraph = paragraphs;
  const bool byPress = getStateFlag(kQdFieldStateFocusByPress);
  if (getFlag(kQdFieldFlagListBehavior)) {
    if (!getFlag(kQdFieldFlagToggleHilites) && focusedParagraph != nullptr) {
      const bool lone = paragraphs->next() == paragraphs;
      // A list without toggling hilites the focused line when it gets the focus, but a lone line
      // that is empty or already selected is left as it is.
      if (!(lone && (paragraphs->isEmpty() || paragraphs->isWhollySelected()))) {
        focusedParagraph->setWhollySelected(true);
        showCursor(true, true);
      }
    }
    layerRedrawAll();
    showCursor(false, false);
    QdObjectSendMessage(this, gNameFocusIn);
  } else {
    layerRedrawAll();
    if (gScreen != nullptr) gScreen->addPendingMessage(this, gNameInternal, gBlinkRate);
    // The index of a null paragraph is the end of the text, so tabbing in selects everything. A
    // press sets its own selection instead.
    if (!byPress && getFlag(kQdFieldFlagAutoTab))
      selectIndices(0, getIndexOfParagraph(nullptr, -1));
    const bool opening = getFlag(kQdObjectFlagTraversalOn) && !getFlag(kQdFieldFlagLockText);
    QdObjectSendMessage(this, opening ? gNameOpenField : gNameFocusIn);
    if (!self.isValid()) return;
    // The handler may have moved the focus elsewhere, so it is tested again before the cursor and
    // the input method are turned on.
    if (hasKeyFocus()) showCursor(false, false);
  }
  if (!self.isValid()) return;
  if (!getFlag(kQdFieldFlagLockText) && gScreen != nullptr && hasKeyFocus()) {
    gScreen->setTextInput(findStack(), true);
    QdRectangle area;
    if (focusedParagraph != nullptr &&
        getCursorRectangle(focusedParagraph, focusedParagraph->getCursor(), &area)) {
      // The cursor rectangle is relative to its paragraph. The text origin is added to both
      // coordinates and the paragraph's top to y, which lets the input method place its window
      // beside the cursor.
      area.x = int16_t(area.x + getTextOriginX());
      area.y = int16_t(area.y + getTextOriginY() + focusedParagraphY);
      gScreen->setTextInputCursorArea(findStack(), area);
    }
  }
}

// The composition ends while the field still has the focus; then the focused state goes, so
// handlers of the messages below see the field without it.
void QdField::releaseKeyFocus() {
  if (!hasKeyFocus()) return;
  QdObjectHandle self(this);
  if (QdStack *stack = StackOf(this)) stack->updateCursor(false);
  stopComposition(false, false);
  if (gScreen != nullptr) gScreen->setTextInput(findStack(), false);
  state &= ~kQdObjectStateFocused;
  if (getFlag(kQdFieldFlagListBehavior)) {
    if (gActiveField.refersTo(this)) unselect(true, true);
    layerRedrawAll();
    eraseCursor();
    QdObjectSendMessage(this, gNameFocusOut);
  } else {
    if (gScreen != nullptr) gScreen->cancelPendingMessage(this, gNameInternal, nullptr);
    eraseCursor();
    layerRedrawAll();
    if (getFlag(kQdFieldFlagLockText)) {
      QdObjectSendMessage(this, gNameFocusOut);
    } else if (getStateFlag(kQdFieldStateChangedSinceFocus)) {
      QdObjectSendMessage(this, gNameCloseField);
      if (self.isValid() && !hasKeyFocus()) state &= ~kQdFieldStateChangedSinceFocus;
    } else {
      QdObjectSendMessage(this, gNameExitField);
    }
  }
  if (!self.isValid()) return;
  int32_t start = 0, end = 0;
  getSelectionIndices(&start, &end);
  // A field that loses the focus with text selected stays the active field, so its selection can
  // still be found. With nothing selected the record is dropped, unless a handler made another
  // field active.
  if (!hasKeyFocus() && gActiveField.refersTo(this) && start == end) gActiveField.reset();
  if (getStateFlag(kQdObjectStateSelected)) pendingLayout = false;
}

int32_t QdField::getFocusBorderWidth() const {
  if (!getStateFlag(kQdObjectStateFocused) || gLookAndFeel == kQdLookWindows95 ||
      borderWidth == 0 || getExtraFlagNoFocusBorder())
    return 0;
  return kQdFocusBorderWidth;
}

void QdField::select() {
  // Text selection is given up before the field is selected as an object.
  if (gActiveField.refersTo(this)) unselect(true, true);
  QdControl::select();
}

// --- Undo ---

void QdField::undo(QdUndoRecord *base) {
  auto *record = dynamic_cast<QdFieldUndoRecord *>(base);
  if (record == nullptr) {
    QdControl::undo(base);
    return;
  }
  if (!isOpen()) return;
  QdObjectHandle self(this);
  // Each way out from here must unlock the screen, including the early return for a deleted field.
  QdRedrawLockScreen();
  if (!hasKeyFocus()) {
    if (QdCard *card = QdFieldGetCurrentCard(this)) card->focusControl(this);
    if (!self.isValid()) {
      QdRedrawUnlockScreen();
      return;
    }
  }
  eraseCursor();
  const int32_t textEnd = getIndexOfParagraph(nullptr, -1);
  switch (record->kind) {
    case kQdFieldUndoDeleted: {
      // Stored indices are clamped because the text may have become shorter since: index 40 in a
      // text of 25 characters becomes 25.
      const int32_t start = std::clamp(record->index, 0, textEnd);
      if (record->paragraphs != nullptr) {
        const int32_t end = insertParagraphCopies(start, record->paragraphs);
        selectIndices(start, end);
        // Changing the kind turns the same record into its own redo, so the next undo takes the
        // text out again.
        record->kind = kQdFieldUndoUndeleted;
      } else if (record->breakRemoved) {
        int32_t offset = 0, top = 0;
        QdParagraph *p = findParagraphOfIndex(start, &offset, &top);
        if (p != nullptr) {
          QdParagraph *below = p->splitAt(offset);
          // When the split yields no second paragraph, an empty one is made by copying the empty
          // range at the paragraph's end, and it is linked in directly after it.
          if (below == nullptr) {
            below = p->copyRange(p->getTextLength(), p->getTextLength());
            below->setField(this);
            if (isOpen()) below->open(getFont());
            below->insertBefore(p->next());
          }
          relayoutAll(false);
          selectIndices(start, start + 1);
          state |= kQdFieldStateChangedSinceFocus;
        }
        record->breakRemoved = false;
        // A break counts as one index, so the copied range is two empty paragraphs with a ring
        // length of 0 + 0 + 1 = 1. That is the length the next undo deletes.
        record->paragraphs = copyParagraphsOfRange(start, start + 1);
        record->kind = kQdFieldUndoUndeleted;
      }
      break;
    }
    case kQdFieldUndoUndeleted: {
      const int32_t start = std::clamp(record->index, 0, textEnd);
      const int32_t end =
          std::clamp(start + QdFieldGetRingLength(record->paragraphs), start, textEnd);
      unselect(false, false);
      // The saved paragraphs stay in the record, so changing the kind back is enough for the text
      // to be inserted again.
      deleteIndexRange(start, end);
      selectIndices(start, start);
      record->kind = kQdFieldUndoDeleted;
      break;
    }
    case kQdFieldUndoTyped:
    case kQdFieldUndoMoved: {
      const int32_t start = std::clamp(record->index, 0, textEnd);
      const int32_t end = std::clamp(start + record->length, start, textEnd);
      // The copy must be taken before the deletion, as it becomes the text the next undo puts
      // back. With "abc" typed at 10 over "hello", 10 to 13 is copied and deleted, "hello" goes in
      // at 10, and the record then holds length 5 and "abc".
      QdParagraph *removed = copyParagraphsOfRange(start, end);
      unselect(false, false);
      deleteIndexRange(start, end);
      // The end of the text is asked for again because the deletion has just shortened it; the
      // earlier value would let the index run past the end.
      const int32_t at = record->kind == kQdFieldUndoMoved
                             ? std::clamp(record->secondIndex, 0, getIndexOfParagraph(nullptr, -1))
                             : start;
      if (record->paragraphs != nullptr) {
        const int32_t after = insertParagraphCopies(at, record->paragraphs);
        selectIndices(at, after);
        record->length = after - at;
      } else {
        selectIndices(at, at);
        record->length = 0;
      }
      // The next undo has to take the text from where it now is. Text of 4 characters moved from 5
      // to 20 is deleted at 20 to 24 and inserted at 5; after the swap the record says 5 first and
      // 20 second.
      if (record->kind == kQdFieldUndoMoved) std::swap(record->index, record->secondIndex);
      // The field received copies, so the record still owns the old ring and deletes it before
      // taking the removed text.
      QdFieldDeleteParagraphRing(&record->paragraphs);
      record->paragraphs = removed;
      break;
    }
    default:
      break;
  }
  relayoutAll(false);
  relayoutFocused(true, true, true);
  layerRedrawAll();
  showCursor(true, true);
  QdRedrawUnlockScreen();
  // The change is announced after the screen is unlocked, and not at all if the field is gone.
  if (self.isValid()) notifyTextChanged();
}
