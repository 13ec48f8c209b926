// Open menus driven by the headless display device's synthetic events: the pointer held for the
// button's window while its menu is up (events posted to the menu's own window come to it),
// moving along a menu bar of pulldown buttons, picking with the pointer and by mnemonic, the
// keys that move along the bar, a long menu scrolling under the pointer, and the popped-up
// menu any object shows with QdObject::openMenu.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "tests/engine/app/headless_event_fixture.h"
#include "tests/engine/controls/golden_image.h"
#include "tests/support/value_text.h"

namespace {

class ButtonTracking : public HeadlessEventFixture {
 protected:
  void SetUp() override {
    HeadlessEventFixture::SetUp();
    QdControlsLibraryInitialize();
    font_.emplace();
    file_ = AddPulldown("File", {10, 0, 50, 20}, "&Open\nClose");
    edit_ = AddPulldown("Edit", {70, 0, 50, 20}, "Cut\nCopy");
  }
  void TearDown() override {
    for (QdButton *button : {file_, edit_})
      if (button != nullptr) button->closeMenu(false, true);
    font_.reset();
    HeadlessEventFixture::TearDown();
  }
  QdButton *AddPulldown(const char *name, QdRectangle rect, const char *items,
                        uint8_t mode = kQdButtonMenuPulldown) {
    QdButton *button = new QdButton;
    button->id = stack_->allocateObjectId();
    button->setNameFromCString(name);
    button->rect = rect;
    button->setStyle(kQdButtonStyleMenu);
    button->menuMode = mode;
    button->text = Utf8(items);
    button->setScriptRef(Utf8(std::string("global gLog\non menuPick p\n  put \"pick ") + name +
                              " \" & p & \";\" after gLog\nend menuPick\non mouseDown\n  put "
                              "\"down " +
                              name + ";\" after gLog\nend mouseDown"));
    button->parseScript(true, true);
    stack_->appendControl(button);
    card_->appendEntry(button->id);
    button->open();
    return button;
  }
  // The event, served at once.
  void Send(uint32_t window, QdUiEventKind kind, int32_t x, int32_t y, uint32_t button = 0) {
    PostTo(window, kind, x, y, button);
    Serve();
  }
  void Key(uint32_t keyval, uint32_t character = 0) {
    QdUiEvent event;
    event.kind = kQdUiEventKeyPress;
    event.window = window_;
    event.keyval = keyval;
    event.character = character;
    device_->postEvent(event);
    event.kind = kQdUiEventKeyRelease;
    device_->postEvent(event);
    Serve();
  }
  // A click on the button leaves its pulldown open.
  void ClickOpen(QdButton *button) {
    const int32_t x = button->rect.x + 5, y = button->rect.y + 5;
    Send(window_, kQdUiEventMotion, x, y);
    Send(window_, kQdUiEventButtonPress, x, y, 1);
    Send(window_, kQdUiEventButtonRelease, x, y, 1);
  }
  static QdStack *MenuOf(QdButton *button) {
    QdObject *menu = button->menuStack.get();
    return menu != nullptr ? menu->asStack() : nullptr;
  }
  static bool IsOpen(QdButton *button) { return button->getStateFlag(kQdButtonStateMenuOpen); }
  // The centre of item n (from 0) of the button's menu, in the menu window's own pixels.
  static QdPoint ItemCentre(QdButton *button, uint32_t n) {
    QdStack *menu = MenuOf(button);
    QdObject *item = menu->controls;
    for (uint32_t i = 0; i < n; ++i) item = static_cast<QdObject *>(item->getNext());
    return {int16_t(item->rect.x + item->rect.width / 2),
            int16_t(item->rect.y + item->rect.height / 2)};
  }

  std::optional<FixedTestFontScope> font_;
  QdButton *file_ = nullptr;
  QdButton *edit_ = nullptr;
};

TEST_F(ButtonTracking, AnOpenMenuHoldsThePointerAndRoutesInputToItsButton) {
  ClickOpen(file_);
  ASSERT_TRUE(IsOpen(file_));
  EXPECT_EQ(device_->getGrabWindow(), window_);
  EXPECT_TRUE(gDispatch->menuObject.refersTo(file_));
  EXPECT_TRUE(gMenuObject.refersTo(file_));
  Key(0xFF1B);
  EXPECT_FALSE(IsOpen(file_));
  EXPECT_EQ(device_->getGrabWindow(), 0u);
  EXPECT_FALSE(gDispatch->menuObject.isValid());
  EXPECT_FALSE(gMenuObject.isValid());
}

// Events the device reports for the menu's own window come to the grabbing window, so the
// button sees the item under the pointer and picks it.
TEST_F(ButtonTracking, APressAndReleaseInTheMenusWindowPicksTheItemUnderThePointer) {
  ClickOpen(edit_);
  QdStack *menu = MenuOf(edit_);
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->window, 0u);
  const QdPoint copy = ItemCentre(edit_, 1);
  Log();
  Send(menu->window, kQdUiEventMotion, copy.x, copy.y);
  Send(menu->window, kQdUiEventButtonPress, copy.x, copy.y, 1);
  Send(menu->window, kQdUiEventButtonRelease, copy.x, copy.y, 1);
  EXPECT_FALSE(IsOpen(edit_));
  EXPECT_EQ(Log(), "pick Edit Copy;");
  EXPECT_EQ(device_->getGrabWindow(), 0u);
}

// A pulldown's pick, by the pointer or by Return on the focused item, is its menuHistory.
TEST_F(ButtonTracking, APulldownsPickBecomesItsMenuHistory) {
  QdButton *view = AddPulldown("View", {130, 0, 50, 20}, "Small\nMedium\nLarge");
  ClickOpen(view);
  const QdPoint large = ItemCentre(view, 2);
  Send(MenuOf(view)->window, kQdUiEventMotion, large.x, large.y);
  Send(MenuOf(view)->window, kQdUiEventButtonPress, large.x, large.y, 1);
  Send(MenuOf(view)->window, kQdUiEventButtonRelease, large.x, large.y, 1);
  ASSERT_FALSE(IsOpen(view));
  EXPECT_EQ(view->menuHistory, 3);
  // Opened by a click, the first item has the focus; Down moves it to the second.
  ClickOpen(view);
  ASSERT_TRUE(IsOpen(view));
  Key(0xFF54);
  Log();
  Key(0xFF0D);
  EXPECT_FALSE(IsOpen(view));
  EXPECT_EQ(Log(), "pick View Medium;");
  EXPECT_EQ(view->menuHistory, 2);
  view->closeMenu(false, true);
}

// An option list clicked open stays up for the release of that click and picks at the next
// one: the release is timed by the display's clock, which each event brings.
TEST_F(ButtonTracking, AnOptionListClickedOpenPicksTheLineOfTheNextClick) {
  QdButton *option =
      AddPulldown("Size", {130, 0, 80, 20}, "Small\nMedium\nLarge", kQdButtonMenuOption);
  Send(window_, kQdUiEventMotion, 150, 10);
  Send(window_, kQdUiEventButtonPress, 150, 10, 1);
  ASSERT_TRUE(IsOpen(option));
  // The release of the same click, a tenth of a second later.
  time_ -= 400;
  Send(window_, kQdUiEventButtonRelease, 150, 10, 1);
  ASSERT_TRUE(IsOpen(option));
  QdStack *menu = MenuOf(option);
  ASSERT_NE(menu, nullptr);
  QdField *list = option->getListField();
  ASSERT_NE(list, nullptr);
  // Down the list until the pointer is over its third line.
  int32_t y = 0;
  while (y < menu->rect.height && list->getHilitedLines() != std::vector<uint32_t>{3})
    Send(menu->window, kQdUiEventMotion, 20, ++y);
  ASSERT_LT(y, menu->rect.height);
  Log();
  Send(menu->window, kQdUiEventButtonPress, 20, y, 1);
  Send(menu->window, kQdUiEventButtonRelease, 20, y, 1);
  EXPECT_FALSE(IsOpen(option));
  EXPECT_EQ(Log(), "pick Size Large;");
  EXPECT_EQ(option->menuHistory, 3);
}

// Return in an open option list picks the line under the pointer, as a release there would.
TEST_F(ButtonTracking, ReturnInAnOptionListPicksItsHilitedLine) {
  QdButton *option =
      AddPulldown("Size", {130, 0, 80, 20}, "Small\nMedium\nLarge", kQdButtonMenuOption);
  Send(window_, kQdUiEventMotion, 150, 10);
  Send(window_, kQdUiEventButtonPress, 150, 10, 1);
  time_ -= 400;
  Send(window_, kQdUiEventButtonRelease, 150, 10, 1);
  ASSERT_TRUE(IsOpen(option));
  QdStack *menu = MenuOf(option);
  QdField *list = option->getListField();
  ASSERT_NE(list, nullptr);
  int32_t y = 0;
  while (y < menu->rect.height && list->getHilitedLines() != std::vector<uint32_t>{2})
    Send(menu->window, kQdUiEventMotion, 20, ++y);
  ASSERT_LT(y, menu->rect.height);
  Log();
  Key(0xFF0D);
  EXPECT_FALSE(IsOpen(option));
  EXPECT_EQ(Log(), "pick Size Medium;");
  EXPECT_EQ(option->menuHistory, 2);
}

// Opened from the keyboard, an option list moves its hilite with the arrow keys, and Return
// picks the line reached.
TEST_F(ButtonTracking, TheArrowKeysChooseALineOfAnOptionList) {
  QdButton *option =
      AddPulldown("Size", {130, 0, 80, 20}, "Small\nMedium\nLarge", kQdButtonMenuOption);
  card_->focusControl(option);
  ASSERT_TRUE(option->getStateFlag(kQdObjectStateFocused));
  Key(0xFF54);
  ASSERT_TRUE(IsOpen(option));
  Key(0xFF54);
  Key(0xFF54);
  Key(0xFF52);
  Log();
  Key(0xFF0D);
  EXPECT_FALSE(IsOpen(option));
  EXPECT_EQ(Log(), "pick Size Medium;");
}

// A click in a combo box's text gives its entry field the focus, so what is typed next goes
// there.
TEST_F(ButtonTracking, AClickInAComboBoxsTextLetsTheUserTypeIntoIt) {
  QdButton *combo = AddPulldown("Size", {130, 0, 100, 20}, "Small\nLarge", kQdButtonMenuComboBox);
  ASSERT_NE(combo->entryField, nullptr);
  combo->entryField->setPlainText(Utf8(""));
  Send(window_, kQdUiEventMotion, 140, 10);
  Send(window_, kQdUiEventButtonPress, 140, 10, 1);
  Send(window_, kQdUiEventButtonRelease, 140, 10, 1);
  EXPECT_TRUE(combo->entryField->hasKeyFocus());
  Key('q', 'q');
  QdAutoRef<QdStringRef> typed;
  ASSERT_TRUE(combo->entryField->copyText(0, 100, &typed));
  EXPECT_EQ(QdTestText(typed.get()), "q");
}

// Pressed on File and dragged along the bar, the menu follows the pointer to Edit.
TEST_F(ButtonTracking, DraggingAlongTheMenuBarSwitchesToThePulldownUnderThePointer) {
  Send(window_, kQdUiEventMotion, 15, 5);
  Send(window_, kQdUiEventButtonPress, 15, 5, 1);
  ASSERT_TRUE(IsOpen(file_));
  Log();
  Send(window_, kQdUiEventMotion, 40, 5);
  EXPECT_TRUE(IsOpen(file_)) << "still over its own button";
  Send(window_, kQdUiEventMotion, 80, 5);
  EXPECT_FALSE(IsOpen(file_));
  EXPECT_TRUE(IsOpen(edit_));
  EXPECT_TRUE(gDispatch->menuObject.refersTo(edit_));
  EXPECT_EQ(device_->getGrabWindow(), window_);
  EXPECT_EQ(Log(), "down Edit;");
  // Back over File.
  Send(window_, kQdUiEventMotion, 20, 5);
  EXPECT_TRUE(IsOpen(file_));
  EXPECT_FALSE(IsOpen(edit_));
}

// Right and Tab move to the next pulldown of the card, Left to the previous, wrapping round.
TEST_F(ButtonTracking, ArrowKeysAndTabMoveAlongTheMenuBarAndWrapRound) {
  ClickOpen(file_);
  const struct {
    uint32_t keyval;
    bool fileOpen;
  } steps[] = {{0xFF53, false}, {0xFF53, true}, {0xFF51, false}, {0xFF09, true}};
  for (const auto &step : steps) {
    Key(step.keyval);
    EXPECT_EQ(IsOpen(file_), step.fileOpen) << std::hex << step.keyval;
    EXPECT_EQ(IsOpen(edit_), !step.fileOpen) << std::hex << step.keyval;
  }
  // Opened from the keyboard, the new menu's first item has the focus.
  QdStack *menu = MenuOf(file_);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->controls->getStateFlag(kQdObjectStateFocused));
}

TEST_F(ButtonTracking, AnItemsMnemonicKeyPicksIt) {
  ClickOpen(file_);
  Log();
  Key('o', 'o');
  EXPECT_FALSE(IsOpen(file_));
  EXPECT_EQ(Log(), "pick File Open;");
}

// Hovering a cascade item opens its submenu; a release over the submenu's item queues the
// path of labels for the top button.
TEST_F(ButtonTracking, ACascadeOpensUnderThePointerAndItsPickReachesTheTopButton) {
  QdButton *top = AddPulldown("Menu", {130, 0, 50, 20}, "Edit\n\tCopy\n\tPaste\nQuit");
  ClickOpen(top);
  QdStack *menu = MenuOf(top);
  ASSERT_NE(menu, nullptr);
  QdButton *edit = static_cast<QdButton *>(menu->controls);
  const QdPoint over = ItemCentre(top, 0);
  Send(menu->window, kQdUiEventMotion, over.x, over.y);
  ASSERT_TRUE(IsOpen(edit));
  QdStack *sub = MenuOf(edit);
  ASSERT_NE(sub, nullptr);
  EXPECT_GT(sub->rect.x, menu->rect.x) << "beside its item";
  const QdPoint paste = ItemCentre(edit, 1);
  Log();
  Send(sub->window, kQdUiEventMotion, paste.x, paste.y);
  EXPECT_TRUE(IsOpen(edit));
  Send(sub->window, kQdUiEventButtonPress, paste.x, paste.y, 1);
  Send(sub->window, kQdUiEventButtonRelease, paste.x, paste.y, 1);
  EXPECT_FALSE(IsOpen(top));
  EXPECT_EQ(Log(), "pick Menu Edit|Paste;");
  top->closeMenu(false, true);
}

// A menu taller than the work area is cut to it; the pointer in its bottom band scrolls it.
TEST_F(ButtonTracking, ALongMenuScrollsWhenThePointerEntersItsBottomBand) {
  std::string lines;
  for (int i = 1; i <= 150; ++i)
    lines += (i > 1 ? "\n" : "") + std::string("Item ") + std::to_string(i);
  QdButton *tall = AddPulldown("Tall", {130, 0, 50, 20}, lines.c_str());
  ClickOpen(tall);
  QdStack *menu = MenuOf(tall);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->isScrolledMenu()) << menu->rect.height;
  EXPECT_EQ(menu->menuScroll, 0);
  Send(menu->window, kQdUiEventMotion, 20, menu->rect.height - 4);
  EXPECT_LT(menu->menuScroll, 0);
  tall->closeMenu(false, true);
  EXPECT_EQ(menu->menuScroll, 0) << "closing shifts the items back";
}

// Any object can show a stack as its popped-up menu: the pointer is held and the object's
// input goes into the menu; a release over an item reaches it, and the menu closes.
TEST_F(ButtonTracking, AnObjectsPoppedUpMenuTakesItsInputUntilAReleaseClosesIt) {
  QdStack *shown = new QdStack;
  shown->setNameFromCString("Shown");
  shown->rect = {300, 300, 100, 60};
  QdCard *card = NewCard(shown, "Only");
  card->rect = {0, 0, 100, 60};
  QdButton *item = new QdButton;
  item->id = shown->allocateObjectId();
  item->setNameFromCString("Item");
  item->rect = {10, 10, 80, 20};
  shown->appendControl(item);
  card->appendEntry(item->id);
  Logs(item, "item", {"mouseDown", "mouseUp"});
  gDispatch->addStack(shown);
  Send(window_, kQdUiEventMotion, 15, 5);
  ASSERT_TRUE(file_->QdObject::openMenu(shown));
  ASSERT_EQ(shown->openWindow(shown->rect, kQdStackModePopup, nullptr, 0, 0), 1u);
  EXPECT_FALSE(file_->QdObject::openMenu(shown)) << "one popped-up menu at a time";
  EXPECT_TRUE(gDispatch->menuObject.refersTo(file_));
  EXPECT_EQ(device_->getGrabWindow(), window_);
  Log();
  Send(shown->window, kQdUiEventMotion, 20, 20);
  Send(shown->window, kQdUiEventButtonPress, 20, 20, 1);
  Send(shown->window, kQdUiEventButtonRelease, 20, 20, 1);
  EXPECT_EQ(Log(), "mouseDown item;mouseUp item;");
  EXPECT_FALSE(file_->getStateFlag(kQdObjectStatePoppedUpMenu));
  EXPECT_FALSE(gDispatch->menuObject.isValid());
  EXPECT_EQ(device_->getGrabWindow(), 0u);
  EXPECT_EQ(shown->getOpenCount(), 0u);
  EXPECT_FALSE(gPopupMenuStack.isValid());
  // A press outside every menu closes it without reaching an item.
  ASSERT_TRUE(file_->QdObject::openMenu(shown));
  ASSERT_EQ(shown->openWindow(shown->rect, kQdStackModePopup, nullptr, 0, 0), 1u);
  Send(window_, kQdUiEventMotion, 300, 250);
  Send(window_, kQdUiEventButtonPress, 300, 250, 1);
  Send(window_, kQdUiEventButtonRelease, 300, 250, 1);
  EXPECT_FALSE(file_->getStateFlag(kQdObjectStatePoppedUpMenu));
  EXPECT_EQ(Log(), "");
  // Escape closes it too.
  ASSERT_TRUE(file_->QdObject::openMenu(shown));
  ASSERT_EQ(shown->openWindow(shown->rect, kQdStackModePopup, nullptr, 0, 0), 1u);
  Key(0xFF1B);
  EXPECT_FALSE(file_->getStateFlag(kQdObjectStatePoppedUpMenu));
  EXPECT_EQ(shown->getOpenCount(), 0u);
}

// With raiseMenus on, a menu opened by the pointer brings the button's stack in front of the
// other open stacks, on the screen and in the list of open stacks; with it off they stay.
TEST_F(ButtonTracking, RaiseMenusBringsTheButtonsStackForwardWhenItsMenuOpens) {
  QdStack *front = new QdStack;
  front->setNameFromCString("Front");
  front->rect = {0, 0, 200, 100};
  NewCard(front, "Card")->rect = {0, 0, 200, 100};
  gDispatch->addStack(front);
  const auto below = [&](uint32_t lower, uint32_t upper) {
    const std::vector<uint32_t> order = device_->getStackingOrder();
    const auto at = [&](uint32_t window) { return std::find(order.begin(), order.end(), window); };
    return at(lower) != order.end() && at(upper) != order.end() && at(lower) < at(upper);
  };
  for (bool raise : {false, true}) {
    gRaiseMenus = raise;
    ASSERT_EQ(front->openWindow(front->rect, kQdStackModeDefault, nullptr, 0, 0), 1u);
    ASSERT_TRUE(below(window_, front->window));
    ASSERT_EQ(gOpenStacks.getNthStack(1), front);
    ClickOpen(file_);
    ASSERT_TRUE(IsOpen(file_));
    EXPECT_EQ(below(front->window, window_), raise) << raise;
    // The menu stack itself now leads the list, where it does not count.
    QdStack *frontmost = nullptr;
    for (uint32_t n = 1; frontmost == nullptr && n <= 3; ++n)
      frontmost = gOpenStacks.getNthStack(n);
    EXPECT_EQ(frontmost, raise ? stack_ : front) << raise;
    file_->closeMenu(false, true);
  }
  gRaiseMenus = true;
  front->close();
  screen_->destroyStackWindow(front);
  front->window = 0;
}

}  // namespace
