// Menu buttons in use: opening the menu stack at the button and closing it, the press and
// release while it is open (a click leaves a pulldown open, a quick release leaves an option
// list open), delivering the pick ("menuPick" with the path of labels for cascades, queued to
// the top menu button), menuHistory with the label of option buttons, and the tab strip.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/controls/button.h"
#include "engine/controls/draw/button_draw.h"
#include "engine/controls/menu_string.h"
#include "engine/text/text.h"

uint8_t gButtonMenuDepth = 0;
uint32_t gButtonMenuOpenTime = 0;
bool gRaiseMenus = true;

namespace {

constexpr uint32_t kOptionStayOpenMs = 250;
constexpr int32_t kListScrollbarWidth = 16;
constexpr int32_t kOptionIndicatorWidth = 12;

// The pointer's position (in the stack of the button) when the last menu opened, which a
// popup's release is measured from.
int32_t gMenuPressX = 0, gMenuPressY = 0;

QdStack *MenuStackOf(const QdButton *button) {
  QdObject *stack = button->menuStack.get();
  return stack != nullptr ? stack->asStack() : nullptr;
}

QdAutoRef<QdStringRef> LineOf(QdStringRef text, uint32_t n) {
  const uint32_t length = text != nullptr ? QdStringGetLength(text) : 0;
  uint32_t start = 0, line = 1;
  while (line < n && start <= length) {
    while (start < length && QdStringGetCharAtIndex(text, start) != '\n') ++start;
    ++start;
    ++line;
  }
  if (n == 0 || start > length) return QdAutoRef<QdStringRef>();
  uint32_t end = start;
  while (end < length && QdStringGetCharAtIndex(text, end) != '\n') ++end;
  QdStringRef copy = nullptr;
  if (!QdStringCopySubstring(text, QdRangeMake(start, end - start), &copy))
    return QdAutoRef<QdStringRef>();
  return QdAutoRef<QdStringRef>(copy);
}

bool IsEmpty(QdStringRef text) {
  return text == nullptr || QdStringIsEmpty(text);
}

// Counts the items of a menu text up to item `wanted` and keeps the tags of the items that lead
// to it, nesting as the built menu does: an item goes at most one level below the one before.
class MenuItemFinder : public QdMenuBuilder {
 public:
  explicit MenuItemFinder(uint32_t wanted) : wanted_(wanted) {}

  void addItem(const QdMenuItem &item) override {
    if (found()) return;
    level_ = count_ == 0 ? 0 : std::min<size_t>(item.depth, level_ + 1);
    ++count_;
    path_.resize(level_);
    path_.push_back(item.tag);
  }

  bool found() const { return wanted_ != 0 && count_ == wanted_; }
  uint32_t count() const { return count_; }

  // The tags from the top menu down to the item, joined with "|".
  QdAutoRef<QdStringRef> copyPath() const {
    QdAutoRef<QdStringRef> joined = QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
    for (size_t i = 0; i < path_.size(); ++i) {
      QdStringRef next = nullptr;
      QdStringRef tag = path_[i].get() != nullptr ? path_[i].get() : kQdEmptyString;
      if (!QdStringFormat(&next, i == 0 ? "%@%@" : "%@|%@", joined.get(), tag)) break;
      joined = QdAutoRef<QdStringRef>(next);
    }
    return joined;
  }

 private:
  uint32_t wanted_;
  uint32_t count_ = 0;
  size_t level_ = 0;
  std::vector<QdAutoRef<QdStringRef>> path_;
};

void SendNumber(QdObject *object, QdNameRef message, uint16_t number) {
  const std::string text = std::to_string(number);
  QdObjectSendMessageWithCString(object, message, text.c_str());
}

}  // namespace

void QdButton::openMenu(bool grab) {
  if (openCount == 0 || !findMenu()) return;
  QdStack *menu = MenuStackOf(this);
  QdStack *own = QdObjectFindStack(this);
  if (menu == nullptr || own == nullptr) return;
  state |= kQdButtonStateArmed | kQdButtonStateMenuOpen;
  resetIcon();
  if (!gMenuObject.isValid()) gMenuObject = QdObjectHandle(this);
  menuDepth = ++gButtonMenuDepth;
  const uint8_t windowMode = menuWindowMode != 0 ? menuWindowMode : menuMode;
  // The pointer stays with the button's window while the menu is open, and its input comes
  // to the button, which passes it on into the menu; a cascade opened by hovering leaves
  // both with the menu it lies in.
  if (grab && !isAutoArmCascade()) {
    gStackWindowServices->grabPointer(own, true);
    // The stack the menu is placed from comes to the front, so the menu is not opened behind
    // another stack's window: the stack under the pointer for a popup, else the button's.
    if (gRaiseMenus) {
      QdStack *placing = own;
      if (windowMode == kQdButtonMenuPopup && gStackEventServices->getMouseStack() != nullptr)
        placing = gStackEventServices->getMouseStack();
      gStackWindowServices->raiseWindow(placing);
      if (gOpenStacks.contains(placing)) gOpenStacks.reorder(placing);
    }
    if (gDispatch != nullptr) gDispatch->setMenuObject(this);
  }
  // The stack places the menu by the button as the screen shows it: pulldowns below it,
  // cascades beside it, popups at the mouse, option menus over it.
  QdRectangle at = own->mapRectangleToScreen(rect);
  if (menuMode == kQdButtonMenuOption && gLookAndFeel != kQdLookWindows95) {
    // The current item lies over the button, clear of the option indicator and the label.
    if (gLookAndFeel == kQdLookMotif) {
      if (2 * kOptionIndicatorWidth < at.width)
        at.width = uint16_t(at.width - 2 * kOptionIndicatorWidth);
    } else {
      at.width = uint16_t(std::max<int32_t>(0, int32_t(at.width) - at.height));
      at.x = int16_t(at.x + 2);
    }
    at.x = int16_t(at.x + labelWidth);
    at.width = uint16_t(std::max<int32_t>(0, int32_t(at.width) - labelWidth));
    menu->setMenuItemOffset(menuHistory, rect.height / 2);
  }
  // An option list built from the text shows the current line hilited.
  if (menuMode == kQdButtonMenuOption && !IsEmpty(text.get())) {
    if (QdField *list = getListField()) {
      const uint32_t line = menuHistory;
      list->setHilitedLines(&line, 1, true);
    }
  }
  menu->openWindow(at, QdStackMode(windowMode), own, 0, 0);
  // Opened from the keyboard (or left open by a click), the first item takes the focus.
  if ((state & kQdObjectStatePressed) == 0 && menu->currentCard != nullptr)
    menu->currentCard->focusNext(true);
  layerRedrawAll();
  gMenuPressX = lastMouseX;
  gMenuPressY = lastMouseY;
}

void QdButton::closeMenu(bool keepFocus, bool disarm) {
  if ((state & kQdObjectStatePoppedUpMenu) != 0) {
    QdObject::closeMenu(keepFocus, disarm);
    return;
  }
  if (!getStateFlag(kQdButtonStateMenuOpen)) return;
  QdObjectHandle self(this);
  if (!isAutoArmCascade()) {
    gStackWindowServices->grabPointer(QdObjectFindStack(this), false);
    if (gDispatch != nullptr && gDispatch->menuObject.refersTo(this)) gDispatch->clearMenuObject();
  }
  if (disarm) {
    state &= ~kQdButtonStateArmed;
    mouseInside = false;
    resetIcon();
  }
  layerRedrawAll();
  if (QdStack *menu = MenuStackOf(this)) {
    if (keepFocus && (state & kQdObjectStatePressed) == 0 && menu->currentCard != nullptr)
      menu->currentCard->releaseKeyFocus();
    // Open submenus close first.
    for (QdObject *item : QdListRange<QdObject>(menu->controls))
      if (item->getChunkType() == kQdChunkTypeButton)
        static_cast<QdButton *>(item)->closeMenu(keepFocus, disarm);
    menu->close();
  }
  if (!self.isValid()) return;
  state &= ~(kQdButtonStateMenuOpen | kQdButtonStateLeftOpen);
  menuWindowMode = 0;
  if (gButtonMenuDepth > 0) --gButtonMenuDepth;
  if (gMenuObject.refersTo(this)) gMenuObject.reset();
}

bool QdButton::popupMenu() {
  if (openCount == 0 || getStateFlag(kQdButtonStateMenuOpen) || !findMenu()) return false;
  lastMouseX = int16_t(std::clamp<int32_t>(gMouseX, INT16_MIN, INT16_MAX));
  lastMouseY = int16_t(std::clamp<int32_t>(gMouseY, INT16_MIN, INT16_MAX));
  menuWindowMode = kQdButtonMenuPopup;
  openMenu(true);
  if (!getStateFlag(kQdButtonStateMenuOpen)) menuWindowMode = 0;
  return getStateFlag(kQdButtonStateMenuOpen);
}

// A press that is not an ordinary one: tabs pick at once, other menus open.
bool QdButton::menuMouseDown(uint16_t button) {
  const uint32_t tool = getEffectiveTool();
  QdObjectHandle self(this);
  if (getStateFlag(kQdButtonStateMenuOpen)) {
    QdStack *menu = MenuStackOf(this);
    if (menu == nullptr) return true;
    int32_t x = lastMouseX, y = lastMouseY;
    QdStackMapPoint(QdObjectFindStack(this), menu, &x, &y);
    // A press on a list's scroll bar goes to the list.
    if (getStateFlag(kQdButtonStateListScrollbar) && x >= menu->rect.width - kListScrollbarWidth &&
        x < menu->rect.width && y >= 0 && y < menu->rect.height) {
      state |= kQdButtonStatePressToEntry;
      menu->mouseDown(button);
      return true;
    }
    if (menu->currentCard != nullptr) menu->currentCard->releaseKeyFocus();
    if (self.isValid()) menuMouseMove(lastMouseX, lastMouseY);
    return true;
  }
  if (tool == kQdToolNumberBrowse || tool == kQdToolNumberHelp) {
    SendNumber(this, gNameMouseDown, button);
    if (!self.isValid()) return true;
  }
  if (getStateFlag(kQdButtonStateMenuOpen)) return true;
  if (menuMode == kQdButtonMenuTabbed) {
    if (IsEmpty(text.get())) return true;
    if (tabs.empty()) splitTabs();
    gButtonPressTab = findTabAt(rect.x + 2);
    // Tabs that show their press pick at the release, over the same tab.
    if (QdButtonTabsAreThemed())
      layerRedrawAll();
    else if (gButtonPressTab < tabs.size())
      pickTab(gButtonPressTab);
    return true;
  }
  if (findMenu()) {
    openMenu(true);
    gButtonMenuOpenTime = gEventTime;
  }
  return true;
}

void QdButton::pickTab(uint32_t index) {
  if (index >= tabs.size() || index + 1 == menuHistory) return;
  QdStringRef tab = tabs[index].get();
  if (QdStringGetLength(tab) != 0 && QdStringGetCharAtIndex(tab, 0) == '(') return;
  QdAutoRef<QdStringRef> previous = menuHistory >= 1 && menuHistory <= tabs.size()
                                        ? tabs[menuHistory - 1]
                                        : QdAutoRef<QdStringRef>();
  setMenuHistoryValue(uint16_t(index + 1));
  layerRedrawAll();
  sendMenuPick(tab, previous.get());
}

namespace {

// The cascade item of the menu whose submenu is open, or null.
QdButton *OpenCascadeItem(QdStack *menu) {
  if (menu == nullptr) return nullptr;
  for (QdObject *item : QdListRange<QdObject>(menu->controls)) {
    if (item->getChunkType() != kQdChunkTypeButton) continue;
    QdButton *button = static_cast<QdButton *>(item);
    if (button->menuMode == kQdButtonMenuCascade && button->getStateFlag(kQdButtonStateMenuOpen))
      return button;
  }
  return nullptr;
}

bool InsideStack(const QdStack *stack, int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < stack->rect.width && y < stack->rect.height;
}

bool IsPulldownLike(const QdButton *button, uint8_t mouseButton, const QdObject *owner) {
  return button->isMenuButton() && button->menuMode == kQdButtonMenuPulldown &&
         button->menuMouseButton == mouseButton && button->getOwner() == owner &&
         button->isVisible(true) && !button->getFlag(kQdObjectFlagDisabled);
}

}  // namespace

// While the menu is open the pointer's moves go on into the menu (an open submenu under the
// pointer first); a pulldown left for another pulldown of the card hands the menu bar over.
bool QdButton::menuMouseMove(int32_t x, int32_t y) {
  recordMove(x, y);
  QdStack *menu = MenuStackOf(this);
  if (menu == nullptr) return false;
  QdObjectHandle self(this);
  int32_t mx = x, my = y;
  QdStackMapPoint(QdObjectFindStack(this), menu, &mx, &my);
  bool taken = false;
  if (QdButton *item = OpenCascadeItem(menu)) {
    QdStack *submenu = MenuStackOf(item);
    int32_t sx = mx, sy = my;
    QdStackMapPoint(menu, submenu, &sx, &sy);
    if (submenu != nullptr && InsideStack(submenu, sx, sy)) taken = item->mouseMove(mx, my);
  }
  if (!taken && self.isValid()) taken = menu->mouseMove(mx, my);
  if (!self.isValid()) return true;
  if (!taken && menuMode == kQdButtonMenuPulldown) {
    QdCard *card = getOpenCard();
    if (InsideStack(menu, mx, my) || card == nullptr ||
        !QdRectangleContainsPoint(card->rect, x, y) || mouseInButton())
      return true;
    std::vector<QdObjectHandle> others = collectSiblings();
    for (auto it = others.rbegin(); it != others.rend(); ++it) {
      QdObject *object = it->get();
      if (object == nullptr || object->getChunkType() != kQdChunkTypeButton) continue;
      QdButton *other = static_cast<QdButton *>(object);
      if (!IsPulldownLike(other, menuMouseButton, getOwner()) ||
          !QdRectangleContainsPoint(other->rect, x, y) || !other->findMenu())
        continue;
      switchMenuTo(other);
      return true;
    }
  } else if (!taken && (state & kQdObjectStatePressed) != 0 &&
             (menuMode == kQdButtonMenuComboBox ||
              (menuMode == kQdButtonMenuOption && gLookAndFeel == kQdLookWindows95))) {
    // Held outside the list, the pointer scrolls it a line at a time: up above the list's top
    // (the button's bottom), down below it.
    if (QdField *list = getListField())
      list->scrollVertically(
          y < rect.y + int32_t(rect.height) ? -list->textHeight : list->textHeight, true);
    if (!self.isValid()) return true;
  } else if (!taken && menuMode == kQdButtonMenuCascade) {
    if (mouseInButton()) return true;
    // Back over its own menu's other items, a hovered cascade lets its submenu go.
    QdStack *own = QdObjectFindStack(this);
    if (isAutoArmCascade() && own != nullptr && InsideStack(own, x, y)) {
      state &= ~kQdObjectStatePressed;
      closeMenu(true, true);
      return true;
    }
  }
  QdObjectSendPoint(this, gNameMouseMove, x, y);
  return true;
}

void QdButton::switchMenuTo(QdButton *next) {
  QdObjectHandle nextHeld(next);
  state &= ~kQdObjectStatePressed;
  closeMenu(true, true);
  if (!nextHeld.isValid()) return;
  // The screen shows the switch at once, when the new menu is up.
  QdRedrawLockScreen();
  next->state |= kQdObjectStatePressed;
  next->lastMouseX = lastMouseX;
  next->lastMouseY = lastMouseY;
  SendNumber(next, gNameMouseDown, menuMouseButton);
  if (nextHeld.isValid()) next->openMenu(true);
  QdRedrawUnlockScreen();
}

QdButton *QdButton::neighbourPulldown(bool previous) {
  std::vector<QdButton *> bar;
  QdObject *owner = getOwner();
  for (QdObjectHandle &handle : collectSiblings(true)) {
    QdObject *object = handle.get();
    if (object == this || (object != nullptr && object->getChunkType() == kQdChunkTypeButton &&
                           IsPulldownLike(static_cast<QdButton *>(object), menuMouseButton, owner)))
      bar.push_back(static_cast<QdButton *>(object));
  }
  if (bar.size() < 2) return nullptr;
  const size_t at = size_t(std::find(bar.begin(), bar.end(), this) - bar.begin());
  return bar[previous ? (at + bar.size() - 1) % bar.size() : (at + 1) % bar.size()];
}

bool QdButton::menuMouseUp(uint16_t button, bool release) {
  QdObjectHandle self(this);
  state &= ~kQdObjectStatePressed;
  if (getStateFlag(kQdButtonStatePressToEntry) && entryField == nullptr) {
    state &= ~kQdButtonStatePressToEntry;
    if (QdStack *menu = MenuStackOf(this)) menu->mouseUp(button, release);
    return true;
  }
  if (menuMode == kQdButtonMenuTabbed) {
    const uint16_t pressed = gButtonPressTab;
    gButtonPressTab = 0xFFFF;
    if (QdButtonTabsAreThemed()) {
      if (!release && pressed < tabs.size() && findTabAt(rect.x + 2) == pressed) pickTab(pressed);
      if (!self.isValid()) return true;
      layerRedrawAll();
    }
    SendNumber(this, release || !mouseInButton() ? gNameMouseRelease : gNameMouseUp, button);
    return true;
  }
  QdStack *menu = MenuStackOf(this);
  if (menu == nullptr || !getStateFlag(kQdButtonStateMenuOpen)) return false;
  const bool overButton = !release && mouseInButton();
  if ((menuMode == kQdButtonMenuOption || menuMode == kQdButtonMenuComboBox) &&
      gEventTime - gButtonMenuOpenTime < kOptionStayOpenMs)
    return true;
  // A popup released where it was pressed stays open (the press and release of a click open
  // it); a release the pointer moved to picks.
  const uint8_t windowMode = menuWindowMode != 0 ? menuWindowMode : menuMode;
  if (windowMode == kQdButtonMenuPopup &&
      uint32_t(std::abs(lastMouseX - gMenuPressX)) < gDoubleClickDelta &&
      uint32_t(std::abs(lastMouseY - gMenuPressY)) < gDoubleClickDelta)
    return true;
  if (menuMode == kQdButtonMenuPulldown && overButton) {
    if (!getStateFlag(kQdButtonStateLeftOpen)) {
      // The first release over its own button leaves the menu open with its first item
      // selected.
      state |= kQdButtonStateLeftOpen;
      if (menu->currentCard != nullptr) menu->currentCard->focusNext(true);
      return true;
    }
    closeMenu(true, true);
    if (!self.isValid()) return true;
    setStateFlag(true, kQdButtonStateVisited);
    SendNumber(this, gNameMouseUp, button);
    return true;
  }
  QdAutoRef<QdStringRef> pick;
  uint16_t item = 0;
  menu->menuMouseUp(button, &pick, &item);
  if (!self.isValid()) return true;
  // The picked item is the current one, whatever the menu's mode.
  if (item != 0) setMenuHistoryValue(item);
  if (getStateFlag(kQdButtonStateCascadeDelivered)) {
    closeMenu(true, true);
  } else if (!IsEmpty(pick.get())) {
    closeMenu(true, true);
    if (!self.isValid()) return true;
    if (item != 0 && !IsEmpty(text.get()) &&
        (menuMode == kQdButtonMenuOption || menuMode == kQdButtonMenuComboBox))
      setLabel(pick.get());
    deliverPick(pick.get());
  } else {
    SendNumber(this, gNameMouseRelease, button);
    if (self.isValid()) closeMenu(true, true);
  }
  if (!self.isValid()) return true;
  state &= ~kQdButtonStateCascadeDelivered;
  layerRedrawAll();
  return true;
}

bool QdButton::menuKeyDown(QdStringRef keyText, uint32_t key) {
  QdStack *menu = MenuStackOf(this);
  if (menu == nullptr) return false;
  QdObjectHandle self(this);
  if (key == kQdKeyEscape) {
    closeMenu(true, true);
    return true;
  }
  if (key == ' ' || key == kQdKeyReturn || key == kQdKeyKeypadEnter) {
    // A list's hilite goes with its menu, so the line the keys moved to is read first: it is
    // the pick, as under the pointer.
    QdAutoRef<QdStringRef> listPick;
    uint16_t listLine = 0;
    if (QdField *list = getListField()) {
      const std::vector<uint32_t> lines = list->getHilitedLines();
      if (!lines.empty()) {
        listPick = QdAutoRef<QdStringRef>(list->getSelectedText());
        listLine = uint16_t(std::min<uint32_t>(lines.front(), UINT16_MAX));
      }
    }
    closeMenu(false, true);
    if (!self.isValid()) return true;
    QdAutoRef<QdStringRef> pick;
    uint16_t item = 0;
    menu->menuKeyDown(keyText, key, &pick, &item);
    if (!self.isValid()) return true;
    if (IsEmpty(pick.get()) && listPick.get() != nullptr) {
      pick = listPick;
      item = listLine;
    }
    if (IsEmpty(pick.get())) {
      SendNumber(this, gNameMouseRelease, menuMouseButton);
      return true;
    }
    if (item != 0) setMenuHistoryValue(item);
    if (item != 0 && (menuMode == kQdButtonMenuOption || menuMode == kQdButtonMenuComboBox))
      setLabel(pick.get());
    deliverPick(pick.get());
    return true;
  }
  const bool left = key == kQdKeyLeft;
  if (key == kQdKeyTab || left || key == kQdKeyRight) {
    // An open submenu takes them first.
    if (QdButton *item = OpenCascadeItem(menu)) {
      if (item->menuKeyDown(keyText, key)) return true;
      if (!self.isValid()) return true;
    }
    if (menuMode == kQdButtonMenuCascade) {
      closeMenu(true, !left);
      return left;
    }
    if (menuMode == kQdButtonMenuPulldown) {
      QdButton *next = neighbourPulldown(left);
      if (next == nullptr || !next->findMenu()) return true;
      // Opened from the keyboard, the new menu focuses its first item.
      next->state &= ~kQdObjectStatePressed;
      switchMenuTo(next);
      if (QdObject *shown = next->menuStack.get()) {
        QdStack *stack = shown->asStack();
        if (stack != nullptr && stack->currentCard != nullptr) stack->currentCard->focusNext(true);
      }
      return true;
    }
    return false;
  }
  if (menu->currentCard != nullptr && (key == kQdKeyDown || key == kQdKeyUp)) {
    // The menu's focused item takes them first: a list moves its hilite by a line.
    QdObjectHandle card(menu->currentCard);
    if (menu->currentCard->getFocusedControl() != nullptr &&
        menu->currentCard->keyDown(keyText, key))
      return true;
    if (!self.isValid() || !card.isValid()) return true;
    return key == kQdKeyDown ? menu->currentCard->focusNext(false)
                             : menu->currentCard->focusPrevious(false);
  }
  // Any other key is the mnemonic of an item of the menu.
  if (QdObject *found = menu->findActiveMnemonicButton(key)) {
    QdObjectHandle item(found);
    closeMenu(false, true);
    if (!self.isValid() || !item.isValid()) return true;
    if (menuName.get() == nullptr || QdNameIsEmpty(menuName.get())) {
      QdMenuButtonFacts facts;
      QdAutoRef<QdStringRef> pick;
      if (!gMenuItemServices->getButtonFacts(item.get(), &facts)) return true;
      QdMenuItemCopyPick(item.get(), facts.nameAsPick, facts.label, &pick);
      if (menuMode == kQdButtonMenuOption || menuMode == kQdButtonMenuComboBox)
        setLabel(pick.get());
      if (self.isValid()) deliverPick(pick.get());
    } else {
      gMenuItemServices->activateButton(item.get(), QdKeyCodeToLower(key));
    }
    return true;
  }
  // With Alt held, the key of another menu button's mnemonic hands the menu bar over.
  if ((gModifierState & kQdModifierOption) != 0) {
    QdStack *own = QdObjectFindStack(this);
    QdObject *other = own != nullptr ? own->findActiveMnemonicButton(key) : nullptr;
    if (other != nullptr && other != this && other->getChunkType() == kQdChunkTypeButton &&
        static_cast<QdButton *>(other)->findMenu()) {
      switchMenuTo(static_cast<QdButton *>(other));
      return true;
    }
  }
  return false;
}

// The pick of a built menu's item goes, as the path of labels through the cascades, to the
// top menu button as a pending message; the pick of a menu button goes to itself.
void QdButton::deliverPick(QdStringRef picked) {
  QdObjectHandle self(this);
  const bool item =
      (menuName.get() == nullptr || QdNameIsEmpty(menuName.get())) && IsEmpty(text.get());
  if (!item) {
    if (pickCallback != nullptr && pickCallback->takePick(this, picked, nullptr)) return;
    const QdExecStatus status = QdObjectSendMessageWithString(this, gNameMenuPick, picked);
    if (self.isValid() && (status == kQdExecStatusPass || status == kQdExecStatusNotHandled))
      SendNumber(this, gNameMouseUp, menuMouseButton);
    return;
  }
  QdAutoRef<QdStringRef> path = QdAutoRef<QdStringRef>::Retained(picked);
  // The path starts at the cascade that picked from its submenu, else at the button whose
  // menu holds the item.
  QdObject *enclosing = nullptr;
  if (menuMode == kQdButtonMenuCascade && menuItemKind != 0) {
    enclosing = this;
  } else {
    QdStack *stack = QdObjectFindStack(this);
    enclosing = stack != nullptr ? stack->parent.get() : nullptr;
  }
  while (enclosing != nullptr && enclosing->getChunkType() == kQdChunkTypeButton &&
         static_cast<QdButton *>(enclosing)->menuMode == kQdButtonMenuCascade &&
         static_cast<QdButton *>(enclosing)->menuItemKind != 0) {
    QdButton *cascade = static_cast<QdButton *>(enclosing);
    QdAutoRef<QdStringRef> own =
        cascade->reportsItemNames && cascade->getName() != nullptr &&
                !QdNameIsEmpty(cascade->getName())
            ? QdAutoRef<QdStringRef>::Retained(QdNameGetString(cascade->getName()))
            : cascade->getLabelOrName();
    QdStringRef joined = nullptr;
    if (QdStringFormat(&joined, "%@|%@", own.get(), path.get()))
      path = QdAutoRef<QdStringRef>(joined);
    cascade->state |= kQdButtonStateCascadeDelivered;
    QdStack *outer = QdObjectFindStack(cascade);
    enclosing = outer != nullptr ? outer->parent.get() : nullptr;
  }
  if (enclosing == nullptr || enclosing == this || enclosing->getChunkType() != kQdChunkTypeButton)
    return;
  QdButton *top = static_cast<QdButton *>(enclosing);
  top->state |= kQdButtonStateCascadeDelivered;
  if (top->pickCallback != nullptr && top->pickCallback->takePick(top, path.get(), nullptr)) return;
  if (gScreen == nullptr) return;
  QdValueRef value = path.get();
  QdAutoRef<QdProperListRef> parameters;
  if (!QdProperListCreate(&value, 1, &parameters)) return;
  gScreen->addMessage(top, gNameMenuPick, QdOsGetCurrentTime(), parameters.get());
}

void QdButton::sendMenuPick(QdStringRef picked, QdStringRef previous) {
  if (pickCallback != nullptr && pickCallback->takePick(this, picked, previous)) return;
  if (previous == nullptr) {
    QdObjectSendMessageWithString(this, gNameMenuPick, picked);
    return;
  }
  const QdValueRef values[2] = {picked, previous};
  QdObjectSendMessage(this, gNameMenuPick, values, 2);
}

void QdButton::setMenuHistoryValue(uint16_t n) {
  menuHistory = n;
  markPropertyChanged(kQdPropertyIdMenuhistory);
}

void QdButton::setMenuHistory(int32_t n) {
  if (IsEmpty(text.get())) return;
  if (menuMode == kQdButtonMenuPulldown || menuMode == kQdButtonMenuPopup ||
      menuMode == kQdButtonMenuCascade) {
    // These menus nest: the number counts every item at every depth, and the pick names the
    // item by its path.
    MenuItemFinder finder(n < 0 ? 0 : uint32_t(n));
    QdMenuStringParse(text.get(), &finder, menuMode);
    setMenuHistoryValue(uint16_t(std::min<uint32_t>(finder.count(), 65535)));
    if (finder.found()) sendMenuPick(finder.copyPath().get(), nullptr);
    return;
  }
  const uint32_t count = QdButtonCountTextLines(text.get());
  if (count == 0) return;
  const uint16_t clamped = uint16_t(n < 2 ? 1 : (uint32_t(n) > count ? count : uint32_t(n)));
  const uint16_t previous = menuHistory;
  if (clamped != previous) {
    setMenuHistoryValue(clamped);
    if ((menuName.get() == nullptr || QdNameIsEmpty(menuName.get())) &&
        (state & kQdObjectStatePressed) == 0) {
      QdAutoRef<QdStringRef> now = LineOf(text.get(), clamped);
      QdAutoRef<QdStringRef> before = LineOf(text.get(), previous);
      QdObjectHandle self(this);
      sendMenuPick(now.get() != nullptr ? now.get() : kQdEmptyString,
                   before.get() != nullptr ? before.get() : kQdEmptyString);
      if (!self.isValid()) return;
    }
  }
  updateLabelFromMenuHistory();
  if (clamped != previous) layerRedrawAll();
}

bool QdButton::updateLabelFromMenuHistory() {
  if (menuMode != kQdButtonMenuOption && menuMode != kQdButtonMenuComboBox) {
    if (menuMode == kQdButtonMenuTabbed && openCount != 0) splitTabs();
    return false;
  }
  if (IsEmpty(text.get())) {
    const bool changed = !IsEmpty(label.get());
    label = QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
    flags &= ~kQdButtonFlagLabelSet;
    setEntryFieldText(kQdEmptyString);
    return changed;
  }
  QdAutoRef<QdStringRef> line = LineOf(text.get(), menuHistory);
  if (IsEmpty(line.get())) {
    setMenuHistoryValue(1);
    line = QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
  }
  const bool changed = label.get() == nullptr ||
                       !QdStringIsEqualTo(label.get(), line.get(), kQdStringOptionCompareExact);
  label = line;
  flags |= kQdButtonFlagLabelSet;
  setEntryFieldText(line.get());
  return changed;
}

namespace {

// What a tab takes beside the width of its text.
int32_t TabExtraWidth(QdButton *button) {
  if (QdButtonThemeDrawsTabs())
    return gTheme->getMetric(2) + gTheme->getMetric(1) - gTheme->getMetric(0);
  if (gLookAndFeel == kQdLookMacintosh)
    return int32_t((QdButtonFontAscent(button) + 10) * 2 / 3) + 7;
  return 12;
}

}  // namespace

uint16_t QdButton::findTabAt(int32_t start) {
  if (!mouseInButton()) return 0xFFFF;
  if (tabs.empty()) return 0;
  QdGraphicsContext measurer(1, 1, false);
  int32_t x = start;
  const int32_t extra = TabExtraWidth(this);
  for (size_t i = 0; i < tabs.size(); ++i) {
    QdStringRef tab = tabs[i].get();
    const uint32_t length = QdStringGetLength(tab);
    const uint32_t skip = length != 0 && QdStringGetCharAtIndex(tab, 0) == '(' ? 1 : 0;
    x += QdButtonMeasure(this, &measurer, tab, skip, length - skip) + extra;
    if (x > lastMouseX) return uint16_t(i);
  }
  return uint16_t(tabs.size());
}

int32_t QdButton::getTabsWidth() {
  if (tabs.empty()) splitTabs();
  QdGraphicsContext measurer(1, 1, false);
  const int32_t extra = TabExtraWidth(this);
  int32_t width = 0;
  for (const QdAutoRef<QdStringRef> &tab : tabs)
    width += QdButtonMeasure(this, &measurer, tab.get(), 0, QdStringGetLength(tab.get())) + extra;
  // The theme's tabs overlap by metric 0, and the row ends with metric 1.
  if (QdButtonThemeDrawsTabs()) width += gTheme->getMetric(0) + gTheme->getMetric(1);
  return width;
}
