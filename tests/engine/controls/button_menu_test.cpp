// Menus built from a button's text: item buttons with their marks, separators that start a new
// radio group, cascades by depth, and accelerators that reach the button through the open
// stacks; and what stacks used as menus learn of their items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/controls.h"
#include "tests/engine/stack/event_fixture.h"

namespace {

class ButtonMenuTest : public EventFixture {
 protected:
  void SetUp() override {
    EventFixture::SetUp();
    QdControlsLibraryInitialize();
  }
  QdButton *AddMenu(const char *name, const char *items, uint8_t mode) {
    QdButton *button = new QdButton;
    button->id = stack_->allocateObjectId();
    button->setNameFromCString(name);
    button->rect = {100, 100, 80, 24};
    button->setStyle(kQdButtonStyleMenu);
    button->menuMode = mode;
    button->text = Utf8(items);
    button->setScriptRef(Utf8(
        "global gLog\non menuPick p\n  put \"menuPick \" & p & \";\" after gLog\nend menuPick"));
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
  EXPECT_EQ(Log(), "menuPick Save;");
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

}  // namespace
