// Menus built from a button's text: item buttons with their marks, separators that start a new
// radio group, cascades by depth, and accelerators that reach the button through the open
// stacks; and what stacks used as menus learn of their items.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/controls/controls.h"
#include "engine/controls/draw/button_draw.h"
#include "engine/text/text.h"
#include "tests/engine/controls/golden_image.h"
#include "tests/engine/stack/event_fixture.h"

namespace {

class ButtonMenuTest : public EventFixture {
 protected:
  // Set after the engine's start-up, which installs the text library's own drawing.
  std::optional<FixedTestFontScope> font_;
  void SetUp() override {
    EventFixture::SetUp();
    QdControlsLibraryInitialize();
    font_.emplace();
    if (gScreen == nullptr) {
      gScreen = new QdScreen;
      ownsScreen_ = true;
    }
  }
  void TearDown() override {
    gLookAndFeel = kQdLookWindows95;
    gEventTime = 0;
    if (ownsScreen_) {
      delete gScreen;
      gScreen = nullptr;
    }
    font_.reset();
    EventFixture::TearDown();
  }
  bool ownsScreen_ = false;
  QdButton *AddMenu(const char *name, const char *items, uint8_t mode) {
    QdButton *button = new QdButton;
    button->id = stack_->allocateObjectId();
    button->setNameFromCString(name);
    button->rect = {100, 100, 80, 24};
    button->setStyle(kQdButtonStyleMenu);
    button->menuMode = mode;
    button->text = Utf8(items);
    button->setScriptRef(Utf8(
        "global gLog\non menuPick p, q\n  put \"menuPick \" & p & \",\" & q & \";\" after gLog\n"
        "end menuPick\non mouseUp b\n  put \"mouseUp \" & b & \";\" after gLog\nend mouseUp"));
    button->parseScript(true, true);
    stack_->appendControl(button);
    card_->appendEntry(button->id);
    button->open();
    return button;
  }
  static std::vector<QdButton *> Items(QdButton *button) {
    std::vector<QdButton *> items;
    QdStack *menu = static_cast<QdStack *>(button->menuStack.get());
    if (menu == nullptr) return items;
    for (QdObject *item : QdListRange<QdObject>(menu->controls))
      items.push_back(static_cast<QdButton *>(item));
    return items;
  }
};

TEST_F(ButtonMenuTest, ASeparatorIsATwoPixelDisabledLineThatStartsANewRadioGroup) {
  QdButton *menu = AddMenu("Pick", "!rOne\n!uTwo\n-\n!uThree", kQdButtonMenuPulldown);
  const std::vector<QdButton *> items = Items(menu);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[2]->menuItemKind, 2);
  EXPECT_EQ(items[2]->rect.height, 2);
  EXPECT_TRUE(items[2]->getFlag(kQdObjectFlagDisabled));
  EXPECT_EQ(items[0]->family, 1);
  EXPECT_EQ(items[1]->family, 1);
  EXPECT_EQ(items[3]->family, 2);
  EXPECT_TRUE(items[0]->getCardHilite(0));
  EXPECT_FALSE(items[1]->getCardHilite(0));
  // A line with "!" makes every item leave room for a mark.
  EXPECT_EQ(items[1]->getStyleBits(), kQdButtonBitsRadio);
  EXPECT_EQ(items[2]->getStyleBits(), kQdButtonBitsRectangle);
  // Items follow each other downwards, the separator with two pixels above and below it.
  EXPECT_EQ(items[2]->rect.y, items[1]->rect.y + items[1]->rect.height + 2);
  EXPECT_EQ(items[3]->rect.y, items[2]->rect.y + 4);
}

TEST_F(ButtonMenuTest, AControlAcceleratorShowsItsTextAndPicksThroughTheOpenStacks) {
  QdButton *menu = AddMenu("File", "Open\nSave/ctrl s\n\tAs Text", kQdButtonMenuPulldown);
  const std::vector<QdButton *> items = Items(menu);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(Text(items[1]->acceleratorText), "Ctrl+s");
  EXPECT_EQ(items[1]->menuMode, kQdButtonMenuCascade);
  EXPECT_EQ(Items(items[1]).size(), 1u);
  Log();
  EXPECT_TRUE(gOpenStacks.handleAccelerator('s', kQdModifierCommand));
  EXPECT_EQ(Log(), "menuPick Save,;");
  EXPECT_FALSE(gOpenStacks.handleAccelerator('q', kQdModifierCommand));
}

TEST_F(ButtonMenuTest, MenuItemsAnswerTheMenuItemServices) {
  QdButton *menu = AddMenu("Edit", "Cut/|cutTag\nCopy", kQdButtonMenuPulldown);
  const std::vector<QdButton *> items = Items(menu);
  ASSERT_EQ(items.size(), 2u);
  QdMenuButtonFacts facts;
  ASSERT_TRUE(gMenuItemServices->getButtonFacts(items[0], &facts));
  EXPECT_EQ(Text(facts.label), "Cut");
  EXPECT_TRUE(facts.nameAsPick);
  QdAutoRef<QdStringRef> pick;
  QdMenuItemCopyPick(items[0], facts.nameAsPick, facts.label, &pick);
  EXPECT_EQ(Text(pick), "cutTag");
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(gMenuItemServices->copyMenuText(menu, &text));
  EXPECT_EQ(Text(text), "Cut/|cutTag\nCopy");
  EXPECT_FALSE(gMenuItemServices->getButtonFacts(card_, &facts));
}

TEST_F(ButtonMenuTest, AMenuNamingNoStackHasNoMenuAndReportsNothing) {
  QdButton *menu = AddMenu("Named", "", kQdButtonMenuPulldown);
  QdAutoRef<QdNameRef> name;
  QdNameCreateWithNativeChars("No Such Stack", 13, &name);
  menu->menuName = name;
  EXPECT_FALSE(menu->findMenu());
  EXPECT_FALSE(menu->menuStack.isValid());
}

TEST_F(ButtonMenuTest, AClickedPulldownStaysOpenWithItsFirstItemFocusedUntilTheNextClick) {
  QdButton *menu = AddMenu("File", "Open\nClose", kQdButtonMenuPulldown);
  Move(110, 110);
  Press();
  Release();
  EXPECT_TRUE(menu->getStateFlag(kQdButtonStateMenuOpen));
  const std::vector<QdButton *> items = Items(menu);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0]->getStateFlag(kQdObjectStateFocused));
  Log();
  Press();
  Release();
  EXPECT_FALSE(menu->getStateFlag(kQdButtonStateMenuOpen));
  EXPECT_EQ(Log(), "mouseUp 1;");
  EXPECT_TRUE(menu->getStateFlag(kQdButtonStateVisited));
}

TEST_F(ButtonMenuTest, AnOptionListReleasedWithin250MillisecondsStaysOpen) {
  gLookAndFeel = kQdLookMotif;
  QdButton *option = AddMenu("Size", "Small\nLarge", kQdButtonMenuOption);
  Move(110, 110);
  gEventTime = 1000;
  Press();
  ASSERT_TRUE(option->getStateFlag(kQdButtonStateMenuOpen));
  gEventTime = 1100;
  Release();
  EXPECT_TRUE(option->getStateFlag(kQdButtonStateMenuOpen));
  gEventTime = 2000;
  option->state |= kQdObjectStatePressed;
  option->mouseUp(1, false);
  EXPECT_FALSE(option->getStateFlag(kQdButtonStateMenuOpen));
}

TEST_F(ButtonMenuTest, APickInACascadeIsQueuedForTheTopButtonWithItsPath) {
  QdButton *menu = AddMenu("Menu", "Edit\n\tCopy\n\tPaste", kQdButtonMenuPulldown);
  const std::vector<QdButton *> items = Items(menu);
  ASSERT_EQ(items.size(), 1u);
  const std::vector<QdButton *> sub = Items(items[0]);
  ASSERT_EQ(sub.size(), 2u);
  Log();
  sub[0]->deliverPick(Text(sub[0]->label) == "Copy" ? sub[0]->label.get() : nullptr);
  EXPECT_EQ(Log(), "") << "queued, not sent at once";
  bool found = false;
  for (const auto &entry : gScreen->getPendingMessages()) {
    const QdPendingMessage &message = entry.second;
    if (message.object.get() != menu) continue;
    EXPECT_EQ(Text(QdNameGetString(message.message)), "menuPick");
    ASSERT_EQ(QdProperListGetLength(message.parameters), 1u);
    EXPECT_EQ(
        Text(static_cast<QdStringRef>(QdProperListFetchElementAtIndex(message.parameters, 0))),
        "Edit|Copy");
    found = true;
  }
  EXPECT_TRUE(found);
}

TEST_F(ButtonMenuTest, MenuHistoryIsClampedToTheLinesAndTheLabelFollows) {
  QdButton *option = AddMenu("Size", "Small\nMedium\nLarge", kQdButtonMenuOption);
  struct Case {
    int32_t set;
    uint16_t read;
    const char *label;
  } cases[] = {{0, 1, "Small"}, {7, 3, "Large"}, {-4, 1, "Small"}, {2, 2, "Medium"}};
  for (const Case &c : cases) {
    option->setMenuHistory(c.set);
    EXPECT_EQ(option->menuHistory, c.read) << c.set;
    EXPECT_EQ(Text(option->label), c.label) << c.set;
  }
  EXPECT_EQ(Log(), "menuPick Large,Small;menuPick Small,Large;menuPick Medium,Small;");
}

// In menus that nest, the number counts the items at every depth and the pick is the item's path
// of tags, with no previous item.
TEST_F(ButtonMenuTest, MenuHistoryOfANestingMenuPicksThePathOfItsItem) {
  QdButton *menu =
      AddMenu("Go", "File\nOpen/O\nSub\n\tDeep1\n\tDeep2/|d2\nQuit", kQdButtonMenuPulldown);
  struct Case {
    int32_t set;
    uint16_t read;
    const char *log;
  } cases[] = {{2, 2, "menuPick Open,;"},
               {4, 4, "menuPick Sub|Deep1,;"},
               {5, 5, "menuPick Sub|d2,;"},
               {4, 4, "menuPick Sub|Deep1,;"},
               {99, 6, ""},
               {0, 6, ""}};
  for (const Case &c : cases) {
    menu->setMenuHistory(c.set);
    EXPECT_EQ(menu->menuHistory, c.read) << c.set;
    EXPECT_EQ(Log(), c.log) << c.set;
  }
}

TEST_F(ButtonMenuTest, ATabInParenthesesCannotBePicked) {
  QdButton *tabs = AddMenu("Tabs", "One\n(Two\nThree", kQdButtonMenuTabbed);
  tabs->rect = {10, 10, 200, 60};
  // Each tab is its text (6 pixels a character) plus 12, from 2 pixels right of the edge.
  for (int32_t x : {12 + 20 + 6, 12 + 30 + 30 + 6}) {
    Move(x, 14);
    Press();
    Release();
  }
  EXPECT_EQ(tabs->menuHistory, 3);
  EXPECT_EQ(Log(), "mouseUp 1;menuPick Three,One;mouseUp 1;");
}

// The popup command shows any menu button's menu as a popup at the mouse, and menuButton()
// names the button while its menu is open; without a stack under the mouse it fails.
TEST_F(ButtonMenuTest, ThePopupCommandOpensAButtonsMenuAtTheMouse) {
  QdButton *menu = AddMenu("Pick", "One\nTwo", kQdButtonMenuPulldown);
  const char *popup =
      "global gOut\nput empty into gOut\ntry\n  popup button \"Pick\" at 30,40\n"
      "catch e\n  put \"error\" into gOut\nend try\nput menuButton() after gOut";
  gStackEventServices->setMouseStack(nullptr);
  Run(popup);
  EXPECT_EQ(Global("gOut"), "error");
  EXPECT_FALSE(menu->getStateFlag(kQdButtonStateMenuOpen));
  Move(10, 10);
  Run(popup);
  ASSERT_TRUE(menu->getStateFlag(kQdButtonStateMenuOpen));
  EXPECT_EQ(Global("gOut"), "button \"Pick\"");
  // The menu object names the same button while its menu is open.
  Run("global gOut\nput the short name of the menuObject into gOut");
  EXPECT_EQ(Global("gOut"), "Pick");
  EXPECT_EQ(gMouseX, 30);
  EXPECT_EQ(gMouseY, 40);
  QdStack *shown = static_cast<QdStack *>(menu->menuStack.get());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(uint32_t(shown->mode), uint32_t(kQdButtonMenuPopup));
  // A second popup while it is open changes nothing; closing ends the popup mode.
  Run(popup);
  EXPECT_TRUE(menu->getStateFlag(kQdButtonStateMenuOpen));
  menu->closeMenu(false, true);
  EXPECT_EQ(menu->menuWindowMode, 0);
  Run("global gOut\nput menuButton() into gOut");
  EXPECT_EQ(Global("gOut"), "");
  // Other window modes still refuse a button.
  Run("global gOut\nput empty into gOut\ntry\n  modal button \"Pick\"\ncatch e\n"
      "  put \"error\" into gOut\nend try");
  EXPECT_EQ(Global("gOut"), "error");
}

TEST_F(ButtonMenuTest, AnOptionListOfTwelveLinesShowsFiveWithAScrollBar) {
  gLookAndFeel = kQdLookWindows95;
  std::string lines;
  for (int i = 1; i <= 12; ++i)
    lines += (i > 1 ? "\n" : "") + std::string("Item ") + std::to_string(i);
  QdButton *option = AddMenu("Size", lines.c_str(), kQdButtonMenuOption);
  option->menuLines = 5;
  ASSERT_TRUE(option->findMenu());
  QdStack *menu = static_cast<QdStack *>(option->menuStack.get());
  QdField *list = option->getListField();
  ASSERT_NE(list, nullptr);
  const int32_t textHeight = int32_t(QdButtonFontAscent(option) + QdButtonFontDescent(option));
  EXPECT_EQ(menu->rect.height, 5 * textHeight + 4);
  EXPECT_EQ(menu->rect.width, option->rect.width);
  EXPECT_TRUE(option->getStateFlag(kQdButtonStateListScrollbar));
  EXPECT_NE(list->vScrollbar, nullptr);
  // Three lines fit: no scroll bar, three text heights.
  option->setText(Utf8("a\nb\nc"));
  ASSERT_TRUE(option->findMenu());
  menu = static_cast<QdStack *>(option->menuStack.get());
  EXPECT_EQ(menu->rect.height, 3 * textHeight + 4);
  EXPECT_FALSE(option->getStateFlag(kQdButtonStateListScrollbar));
}

TEST_F(ButtonMenuTest, AComboBoxEditsItsLabelInItsEntryField) {
  QdButton *combo = AddMenu("Font", "Serif\nSans\nMono", kQdButtonMenuComboBox);
  ASSERT_NE(combo->entryField, nullptr);
  combo->setMenuHistory(2);
  EXPECT_EQ(Text(combo->label), "Sans");
  QdAutoRef<QdStringRef> shown;
  const auto fieldText = [&]() {
    QdStringRef text = nullptr;
    const int32_t length = QdField::getTextLength(combo->entryField->getParagraphsForCard(0));
    EXPECT_TRUE(combo->entryField->copyTextOfRange(0, 0, length, &text));
    shown = QdAutoRef<QdStringRef>(text);
    return Text(shown);
  };
  EXPECT_EQ(fieldText(), "Sans");
  // The field sits inside the border, left of the arrow's square.
  EXPECT_EQ(combo->entryField->rect.width,
            combo->rect.width - 2 * combo->borderWidth - combo->rect.height);
  // Typing into the field is the label.
  combo->entryField->setPlainText(Utf8("Courier").get());
  EXPECT_EQ(Text(combo->getLabelOrName()), "Courier");
  combo->setLabel(Utf8("Mono").get());
  EXPECT_EQ(fieldText(), "Mono");
  // The list is a field holding the lines; picking its third line sets label and field.
  ASSERT_TRUE(combo->findMenu());
  ASSERT_NE(combo->getListField(), nullptr);
  // A press on the text goes to the field; one on the arrow opens the list.
  Move(110, 110);
  Press();
  Release();
  EXPECT_FALSE(combo->getStateFlag(kQdButtonStateMenuOpen));
  Move(170, 110);
  gEventTime = 1000;
  Press();
  ASSERT_TRUE(combo->getStateFlag(kQdButtonStateMenuOpen));
  // The pointer over the list's third line.
  QdStack *list = static_cast<QdStack *>(combo->menuStack.get());
  const int32_t textHeight = int32_t(QdButtonFontAscent(combo) + QdButtonFontDescent(combo));
  gDispatch->mouseMoveInStack(list, 10, 8 + 2 * textHeight + textHeight / 2);
  EXPECT_EQ(combo->getListField()->getHilitedLines(), std::vector<uint32_t>{3});
  gEventTime = 2000;
  combo->state |= kQdObjectStatePressed;
  Log();
  combo->mouseUp(1, false);
  EXPECT_FALSE(combo->getStateFlag(kQdButtonStateMenuOpen));
  EXPECT_EQ(Text(combo->label), "Mono");
  EXPECT_EQ(combo->menuHistory, 3);
  EXPECT_EQ(Log(), "menuPick Mono,;");
  // Another mode takes the field's text and drops the field.
  combo->entryField->setPlainText(Utf8("Typed").get());
  combo->menuMode = kQdButtonMenuComboBox;
  combo->setStyle(kQdButtonStyleStandard);
  EXPECT_EQ(combo->entryField, nullptr);
  EXPECT_EQ(Text(combo->label), "Typed");
  combo->setStyle(kQdButtonStyleMenu);
  EXPECT_NE(combo->entryField, nullptr);
}

// Held outside a long list, the pointer scrolls it one line per move: down below the list, up
// above its top (over the button).
TEST_F(ButtonMenuTest, APointerHeldOutsideALongListScrollsItALineAtATime) {
  std::string lines;
  for (int i = 1; i <= 12; ++i)
    lines += (i > 1 ? "\n" : "") + std::string("Font ") + std::to_string(i);
  QdButton *combo = AddMenu("Font", lines.c_str(), kQdButtonMenuComboBox);
  combo->menuLines = 5;
  combo->freeMenu(true);
  Move(170, 110);
  gEventTime = 1000;
  Press();
  ASSERT_TRUE(combo->getStateFlag(kQdButtonStateMenuOpen));
  QdField *list = combo->getListField();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(combo->getStateFlag(kQdButtonStateListScrollbar));
  const int32_t line = list->textHeight;
  ASSERT_GT(line, 0);
  EXPECT_EQ(list->currentVScroll(), 0);
  const struct {
    int32_t y;
    int32_t scroll;
  } steps[] = {{400, 1}, {410, 2}, {420, 3}, {105, 2}, {90, 1}, {60, 0}, {50, 0}};
  for (const auto &step : steps) {
    Move(170, step.y);
    EXPECT_EQ(list->currentVScroll(), step.scroll * line) << step.y;
  }
  // Released, the pointer no longer scrolls it.
  gEventTime = 2000;
  Release();
  combo->closeMenu(false, true);
  Move(170, 400);
  EXPECT_EQ(list->currentVScroll(), 0);
}

// A popup released where it was pressed (closer than the double-click delta both ways) stays
// open; released after a move of the delta or more, the release picks.
TEST_F(ButtonMenuTest, APopupReleasedWithinTheDoubleClickDeltaStaysOpen) {
  QdButton *popup = AddMenu("Pop", "One\nTwo", kQdButtonMenuPopup);
  const struct {
    int32_t dx, dy;
    bool open;
  } cases[] = {{0, 0, true}, {3, -3, true}, {4, 0, false}, {0, -5, false}};
  for (const auto &c : cases) {
    Move(110, 110);
    Press();
    ASSERT_TRUE(popup->getStateFlag(kQdButtonStateMenuOpen));
    Move(110 + c.dx, 110 + c.dy);
    Release();
    EXPECT_EQ(popup->getStateFlag(kQdButtonStateMenuOpen), c.open) << c.dx << "," << c.dy;
    popup->closeMenu(false, true);
  }
}

// Under a theme a pulldown of the group its stack names as the menu bar is drawn as the
// theme's menu-bar item, armed while its menu is open; other pulldowns are not.
TEST_F(ButtonMenuTest, APulldownOfTheStacksMenuBarGroupIsTheThemesMenuBarItem) {
  struct BarTheme : QdTheme {
    bool drawMenuBarItem(QdThemePartSink *, const QdRectangle &,
                         const QdThemeMenuButton &button) override {
      drawn.push_back(button);
      return true;
    }
    std::vector<QdThemeMenuButton> drawn;
  } theme;
  QdButton *file = new QdButton;
  file->id = stack_->allocateObjectId();
  file->setNameFromCString("File");
  file->rect = {20, 60, 50, 20};
  file->setStyle(kQdButtonStyleMenu);
  file->menuMode = kQdButtonMenuPulldown;
  file->text = Utf8("Open\nClose");
  group_->appendControl(file);
  file->open();
  QdTheme *saved = gTheme;
  gTheme = &theme;
  std::vector<uint32_t> pixels(100 * 100, 0xFFFFFFFFu);
  const auto draw = [&](QdButton *button) {
    QdGraphicsContext context(100, 100, 100 * 4, pixels.data(), true);
    button->draw(&context, {0, 0, 100, 100}, false, false);
  };
  for (const char *bar : {"Other", "g"}) {
    ASSERT_TRUE(QdNameCreate(Utf8(bar).get(), &stack_->menuBar));
    theme.drawn.clear();
    draw(file);
    EXPECT_EQ(theme.drawn.size(), std::string(bar) == "g" ? 1u : 0u) << bar;
  }
  file->state |= kQdButtonStateArmed;
  draw(file);
  ASSERT_EQ(theme.drawn.size(), 2u);
  EXPECT_FALSE(theme.drawn[0].armed);
  EXPECT_TRUE(theme.drawn[1].armed);
  EXPECT_EQ(theme.drawn[1].rect.x, 20);
  // A pulldown of the card itself is no menu-bar item.
  QdButton *loose = AddMenu("Loose", "A\nB", kQdButtonMenuPulldown);
  draw(loose);
  EXPECT_EQ(theme.drawn.size(), 2u);
  gTheme = saved;
  stack_->menuBar.reset();
}

// The cards of a menu built from a button's text take their background from a theme that draws
// menus; under one that does not they keep their own colour.
TEST_F(ButtonMenuTest, ABuiltMenuDrawsTheThemesPopupMenuBackground) {
  struct MenuTheme : QdTheme {
    bool drawPopupMenuBackground(QdThemePartSink *, const QdRectangle &clip,
                                 const QdRectangle &rect, bool) override {
      drawn.push_back({clip, rect});
      return drawsMenus;
    }
    struct Drawn {
      QdRectangle clip, rect;
    };
    std::vector<Drawn> drawn;
    bool drawsMenus = true;
  } theme;
  QdButton *button = AddMenu("Pick", "One\nTwo", kQdButtonMenuPulldown);
  QdStack *menu = static_cast<QdStack *>(button->menuStack.get());
  ASSERT_NE(menu, nullptr);
  QdCard *card = menu->currentCard;
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(menu->setColorSlot(1, QdColor{0, 0, 0xFFFF}, nullptr));
  QdTheme *saved = gTheme;
  gTheme = &theme;
  std::vector<uint32_t> pixels(100 * 100, 0xFFFFFFFFu);
  const QdRectangle dirty = {0, 0, 10, 10};
  // The fake theme paints nothing, so the pixel stays white while it draws the background, and
  // takes the card's blue when it does not.
  for (bool draws : {true, false}) {
    theme.drawsMenus = draws;
    QdGraphicsContext context(100, 100, 100 * 4, pixels.data(), true);
    QdCardDrawBackground(card, &context, dirty);
    EXPECT_EQ(pixels[5 * 100 + 5] == 0xFFFFFFFFu, draws) << std::hex << pixels[5 * 100 + 5];
  }
  gTheme = saved;
  ASSERT_EQ(theme.drawn.size(), 2u);
  EXPECT_EQ(theme.drawn[0].clip.width, dirty.width);
  EXPECT_EQ(theme.drawn[0].rect.width, card->rect.width);
  EXPECT_EQ(theme.drawn[0].rect.height, card->rect.height);
  // The card of an ordinary stack never asks.
  gTheme = &theme;
  theme.drawn.clear();
  {
    QdGraphicsContext context(100, 100, 100 * 4, pixels.data(), true);
    QdCardDrawBackground(card_, &context, dirty);
  }
  gTheme = saved;
  EXPECT_TRUE(theme.drawn.empty());
}

// Under the Macintosh look a tab shows its press and is picked at the release, only when the
// release is over the tab pressed.
TEST_F(ButtonMenuTest, MacintoshTabsPickAtTheReleaseOverThePressedTab) {
  gLookAndFeel = kQdLookMacintosh;
  QdButton *tabs = AddMenu("Tabs", "One\nTwo\nThree", kQdButtonMenuTabbed);
  tabs->rect = {10, 10, 200, 60};
  ASSERT_TRUE(QdButtonTabsAreThemed());
  // Each tab is its text (6 pixels a character) plus two thirds of (ascent + 10), plus 7.
  const int32_t extra = (9 + 10) * 2 / 3 + 7;
  const int32_t first = 12 + 5, third = 12 + 18 + extra + 18 + extra + 5;
  Move(third, 14);
  Press();
  EXPECT_EQ(tabs->menuHistory, 1) << "not at the press";
  Release();
  EXPECT_EQ(tabs->menuHistory, 3);
  Move(first, 14);
  Press();
  Move(third, 14);
  Release();
  EXPECT_EQ(tabs->menuHistory, 3) << "released over another tab";
  EXPECT_EQ(Log(), "menuPick Three,One;mouseUp 1;mouseUp 1;");
}

}  // namespace
