// Buttons on an open card, driven through the dispatcher's input entry points: the messages a
// click sends in and out of the button, hilite tracking while the mouse is held, check boxes
// and radio buttons, keyboard activation with its flash, the per-card hilite and the style.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/app.h"
#include "engine/controls/controls.h"
#include "tests/engine/stack/event_fixture.h"

namespace {

// Puts buttons on an open card, plays mouse and key input to them and checks the messages, hilites
// and states that result. AddPushButton gives each button a script that appends its mouse messages
// to gLog, and Log returns that text and empties it, so each check sees only what came after the
// last one. The look, the screen and the modifier keys are globals shared with other tests, so
// they are put back after use.
class ButtonTest : public EventFixture {
 protected:
  // The wait loop of the keyboard flash runs on a screen.
  void SetUp() override {
    EventFixture::SetUp();
    // A screen that already exists is used as it is; the flag makes TearDown delete only one
    // created here.
    if (gScreen == nullptr) {
      gScreen = new QdScreen;
      ownsScreen_ = true;
    }
  }
  void TearDown() override {
    // Restored here too, so a test that stops early cannot leave the Motif look to the next one.
    gLookAndFeel = kQdLookWindows95;
    if (ownsScreen_) {
      delete gScreen;
      // Without this the next SetUp would take the deleted screen for a live one.
      gScreen = nullptr;
    }
    EventFixture::TearDown();
  }
  bool ownsScreen_ = false;

  QdButton *AddPushButton(const char *name, QdRectangle rect, QdButtonStyle style) {
    QdButton *button = new QdButton;
    // The id has to exist before the card's entry can refer to it below.
    button->id = stack_->allocateObjectId();
    button->setNameFromCString(name);
    button->rect = rect;
    button->setStyle(style);
    stack_->appendControl(button);
    card_->appendEntry(button->id);
    // The card is already open, so a button added to it now has to be opened separately.
    button->open();
    std::string script = "global gLog\n";
    // Each handler logs its name and the mouse button it was given: a press with button 1 appends
    // "mouseDown 1;".
    for (const char *message : {"mouseDown", "mouseUp", "mouseRelease"})
      script += std::string("on ") + message + " b\n  put \"" + message +
                " \" & b & \";\" after gLog\nend " + message + "\n";
    button->setScriptRef(Utf8(script));
    button->parseScript(true, true);
    return button;
  }
};

TEST_F(ButtonTest, ReleasedInsideSendsMouseUpAndVisitsOutsideSendsMouseRelease) {
  struct Case {
    int32_t releaseX;
    const char *log;
    bool visited;
  } cases[] = {{110, "mouseDown 1;mouseUp 1;", true}, {300, "mouseDown 1;mouseRelease 1;", false}};
  // The button spans x from 100 to 160, so a release at 110 is inside and one at 300 outside.
  for (const Case &c : cases) {
    QdButton *button = AddPushButton("Push", {100, 100, 60, 24}, kQdButtonStyleStandard);
    Move(110, 110);
    Press();
    EXPECT_TRUE(button->isHilited());
    Move(c.releaseX, 110);
    Release();
    EXPECT_EQ(Log(), c.log);
    EXPECT_EQ(button->getStateFlag(kQdButtonStateVisited), c.visited);
    EXPECT_FALSE(button->isHilited());
    // The button is taken off the card and marked for deletion before it is deleted, and the next
    // case puts a new one in the same place.
    card_->removeControl(button);
    button->scheduleDeletion(true);
    delete button;
  }
}

TEST_F(ButtonTest, DraggingOutAndBackFollowsTheHiliteAndARadioThatWasOnStaysOn) {
  QdButton *push = AddPushButton("Push", {100, 100, 60, 24}, kQdButtonStyleStandard);
  Move(110, 110);
  Press();
  EXPECT_TRUE(push->isHilited());
  Move(300, 110);
  EXPECT_FALSE(push->isHilited());
  Move(120, 110);
  EXPECT_TRUE(push->isHilited());
  Release();
  Log();

  QdButton *radio = AddPushButton("Radio", {100, 150, 60, 24}, kQdButtonStyleRadioButton);
  radio->setCardHilite(0, true);
  gLookAndFeel = kQdLookMotif;  // under Motif a radio button tracks like a push button
  Move(110, 160);
  Press();
  EXPECT_TRUE(radio->isHilited());
  Move(300, 160);
  // A push button loses its hilite when the pointer leaves it, but a radio button that was on
  // before the press keeps it.
  EXPECT_TRUE(radio->isHilited());
  Release();
  gLookAndFeel = kQdLookWindows95;
  EXPECT_TRUE(radio->getCardHilite(0));
}

TEST_F(ButtonTest, ACheckBoxTogglesOnlyWhenReleasedInside) {
  QdButton *box = AddPushButton("Box", {100, 100, 80, 20}, kQdButtonStyleCheckBox);
  struct Step {
    int32_t releaseX;
    bool hilite;
  } steps[] = {{110, true}, {300, true}, {110, false}};
  // The steps share one box, so each builds on the last: off turns on, a release outside leaves it
  // on, and the next release inside turns it off.
  for (const Step &step : steps) {
    Move(110, 110);
    Press();
    Move(step.releaseX, 110);
    Release();
    EXPECT_EQ(box->getCardHilite(0), step.hilite) << step.releaseX;
  }
}

TEST_F(ButtonTest, KeyboardActivationFlashesThenSendsMouseUp) {
  QdButton *push = AddPushButton("Push", {100, 100, 60, 24}, kQdButtonStyleStandard);
  push->setStateFlag(true, kQdButtonStateArmed);
  const double before = QdOsGetCurrentTime();
  push->activate(' ');
  // Only a lower limit is checked, so a slow machine cannot fail the test.
  EXPECT_GE(QdOsGetCurrentTime() - before, 0.19);
  // The keyboard sends mouseUp alone, with no mouseDown before it, and reports mouse button 1.
  EXPECT_EQ(Log(), "mouseUp 1;");
  EXPECT_FALSE(push->isHilited());
  EXPECT_TRUE(push->getStateFlag(kQdButtonStateVisited));
  // A disabled button ignores activation, so nothing is logged.
  push->setFlag(true, kQdObjectFlagDisabled);
  push->activate(' ');
  EXPECT_EQ(Log(), "");
}

TEST_F(ButtonTest, AButtonDeletedDuringTheFlashIsNotTouchedAgain) {
  QdButton *push = AddPushButton("Doomed", {100, 100, 60, 24}, kQdButtonStyleStandard);
  card_->setScriptRef(Utf8("on killIt\n  delete button \"Doomed\"\nend killIt"));
  card_->parseScript(true, true);
  // Queued with no delay, the message is due as soon as the flash waits, and its handler deletes
  // the button in the middle of activate.
  gScreen->addMessage(card_, QdNAME("killIt"), 0, nullptr);
  // The raw pointer dangles once the button is gone; only the handle can be asked afterwards
  // whether it still exists.
  QdObjectHandle handle(push);
  push->activate(' ');
  EXPECT_FALSE(handle.isValid());
  EXPECT_EQ(Log(), "");
}

TEST_F(ButtonTest, ReturnActivatesAnArmedOrDefaultButtonButNotWithAlt) {
  struct Case {
    uint32_t state;
    uint32_t modifiers;
    bool activates;
  } cases[] = {{kQdButtonStateArmed, 0, true},
               {kQdButtonStateDrawnDefault, 0, true},
               {kQdButtonStateDrawnDefault, kQdModifierOption, false},
               {0, 0, false}};
  QdButton *push = AddPushButton("Push", {100, 100, 60, 24}, kQdButtonStyleStandard);
  for (const Case &c : cases) {
    // Only the two bits under test are replaced, since one button serves all the cases and its
    // other state must stay.
    push->state = (push->state & ~(kQdButtonStateArmed | kQdButtonStateDrawnDefault)) | c.state;
    gModifierState = c.modifiers;
    // The result tells the caller whether the button used the key, so it has to agree with whether
    // mouseUp was sent.
    EXPECT_EQ(push->keyDown(kQdEmptyString, kQdKeyReturn), c.activates);
    gModifierState = 0;
    EXPECT_EQ(Log(), c.activates ? "mouseUp 1;" : "");
  }
}

TEST_F(ButtonTest, SharedHiliteShowsOnEveryCardAndOwnHilitesAreKeptPerCard) {
  QdButton *shared = AddPushButton("Shared", {100, 100, 60, 24}, kQdButtonStyleCheckBox);
  shared->setFlag(true, kQdButtonFlagSharedHilite);
  shared->setCardHilite(card_->id, true);
  // The hilite was set for the first card but is read for the second, which a shared hilite must
  // answer alike.
  EXPECT_TRUE(shared->getCardHilite(second_->id));
  QdButton *own = AddPushButton("Own", {100, 150, 60, 24}, kQdButtonStyleCheckBox);
  own->setFlag(false, kQdButtonFlagSharedHilite);
  own->setCardHilite(card_->id, true);
  EXPECT_TRUE(own->getCardHilite(card_->id));
  // A card that was never given a hilite of its own reads as false.
  EXPECT_FALSE(own->getCardHilite(second_->id));
}

TEST_F(ButtonTest, MixedStoresTrueAndShowsTheMixedState) {
  QdButton *box = AddPushButton("Box", {100, 100, 60, 24}, kQdButtonStyleCheckBox);
  box->setCardHiliteValue(0, kQdHiliteMixed);
  // The per-card hilite is only on or off, so mixed counts as on there and a state flag tells the
  // two apart.
  EXPECT_TRUE(box->getCardHilite(0));
  EXPECT_TRUE(box->getStateFlag(kQdButtonStateMixed));
}

TEST_F(ButtonTest, AMnemonicPastTheLabelInstallsNone) {
  QdButton *push = AddPushButton("Abc", {100, 100, 60, 24}, kQdButtonStyleStandard);
  // Any mnemonic already installed is removed first, so the lookup below finds only what
  // installMnemonic adds.
  push->removeMnemonic();
  push->mnemonic = 4;
  push->installMnemonic();
  EXPECT_EQ(stack_->findMnemonicButton('c'), nullptr);
  // Mnemonics count from 1, so in "Abc" 3 is the c and 4 is past the end.
  push->mnemonic = 3;
  push->installMnemonic();
  EXPECT_EQ(stack_->findMnemonicButton('c'), push);
}

TEST_F(ButtonTest, StyleBitsFiveReadAsPopupUnderHyperCardAddressing) {
  QdButton *menu = AddPushButton("Menu", {100, 100, 60, 24}, kQdButtonStyleMenu);
  EXPECT_EQ(menu->getStyle(), kQdButtonStyleMenu);
  // Nothing is written to the button; the stack's setting alone changes how its style reads.
  Run("set the hcAddressing of this stack to true");
  EXPECT_EQ(menu->getStyle(), kQdButtonStylePopup);
  struct Case {
    QdButtonStyle set, read;
  } cases[] = {{kQdButtonStyleTransparent, kQdButtonStyleTransparent},
               {kQdButtonStyleShadow, kQdButtonStyleShadow},
               {kQdButtonStyleOpaque, kQdButtonStyleOpaque},
               {kQdButtonStyleRectangle, kQdButtonStyleRectangle},
               {kQdButtonStyleStandard, kQdButtonStyleStandard}};
  // These styles read back as they were set even with the setting still on.
  for (const Case &c : cases) {
    menu->setStyle(c.set);
    EXPECT_EQ(menu->getStyle(), c.read) << c.set;
  }
}

// Return and Enter with no control taking them activate the card's default button; the card
// reports it as its defaultButton, and a focused push button acts as the default in its place.
TEST_F(ButtonTest, ReturnWithoutFocusActivatesTheCardsDefaultButton) {
  Run("global gOut\nput the defaultButton of this card into gOut");
  EXPECT_EQ(Global("gOut"), "");
  QdButton *next = AddPushButton("Next", {100, 100, 60, 24}, kQdButtonStyleStandard);
  next->setDefault(true);
  EXPECT_EQ(card_->getDefaultButton(), next);
  EXPECT_TRUE(next->getStateFlag(kQdButtonStateDrawnDefault));
  Run("global gOut, gId\nput the defaultButton of this card into gOut\n"
      "put the long id of button \"Next\" into gId");
  // Two empty strings would also compare equal, so the id is first shown to have been fetched.
  EXPECT_NE(Global("gId"), "");
  EXPECT_EQ(Global("gOut"), Global("gId"));
  struct Case {
    uint32_t key;
    uint32_t modifiers;
    const char *log;
  } cases[] = {{kQdKeyReturn, 0, "mouseUp 1;"},
               {kQdKeyKeypadEnter, 0, "mouseUp 1;"},
               {kQdKeyReturn, kQdModifierCommand, ""},
               {kQdKeyReturn, kQdModifierOption, ""}};
  // Return and keypad Enter both activate the button; holding Command or Option with Return stops
  // it.
  for (const Case &c : cases) {
    Key(c.key, c.modifiers);
    EXPECT_EQ(Log(), c.log) << c.key << " " << c.modifiers;
  }
  // Without the flag the card forgets it, and Return does nothing.
  next->setDefault(false);
  EXPECT_EQ(card_->getDefaultButton(), nullptr);
  EXPECT_FALSE(next->getStateFlag(kQdButtonStateDrawnDefault));
  // A false result means that nothing took the key.
  EXPECT_FALSE(Key(kQdKeyReturn));
  EXPECT_EQ(Log(), "");
}

TEST_F(ButtonTest, AFocusedPushButtonTakesTheDefaultLookAndGivesItBack) {
  QdButton *next = AddPushButton("Next", {100, 100, 60, 24}, kQdButtonStyleStandard);
  next->setDefault(true);
  QdButton *other = AddPushButton("Other", {200, 100, 60, 24}, kQdButtonStyleStandard);
  // The button gets a border and keyboard traversal before it is given the focus below.
  other->setFlag(true, kQdObjectFlagShowBorder);
  other->setFlag(true, kQdObjectFlagTraversalOn);
  // The card's own default button is the one it had when it opened.
  card_->close();
  ASSERT_EQ(card_->open(), 1u);
  // The card remembers this button apart from the current default, so it can return to it once the
  // focus moves away.
  EXPECT_EQ(card_->standingDefaultButton.get(), next);
  card_->focusControl(other);
  EXPECT_EQ(card_->getFocusedControl(), other);
  EXPECT_EQ(card_->getDefaultButton(), other);
  EXPECT_TRUE(other->getStateFlag(kQdButtonStateDrawnDefault));
  // Only one button wears the default look at a time, so the first gives it up while the other has
  // the focus.
  EXPECT_FALSE(next->getStateFlag(kQdButtonStateDrawnDefault));
  Key(kQdKeyReturn);
  EXPECT_EQ(Log(), "mouseUp 1;");
  // The focus leaving for a control that is no button gives the look back.
  card_->focusControl(a_);
  EXPECT_FALSE(other->getStateFlag(kQdButtonStateDrawnDefault));
  EXPECT_TRUE(next->getStateFlag(kQdButtonStateDrawnDefault));
  EXPECT_EQ(card_->getDefaultButton(), next);
  // A deleted default button is never activated.
  next->scheduleDeletion(true);
  delete next;
  // The card answers null here, not a pointer to the deleted button.
  EXPECT_EQ(card_->getDefaultButton(), nullptr);
}

// A button showing only its icon is an unadorned layer, unless it is a combo box.
TEST_F(ButtonTest, OnlyAnIconButtonThatIsNoComboBoxIsUnadorned) {
  QdButton *icon = AddPushButton("Icon", {100, 100, 32, 32}, kQdButtonStyleTransparent);
  // Leaves the icon as the only thing shown, with the name, shadow and borders cleared; bits
  // outside these masks stay as the style set them.
  icon->flags = (icon->flags | kQdButtonFlagShowIcon) &
                ~(kQdButtonFlagShowName | kQdButtonFlagArmBorder | kQdButtonFlagHiliteBorder |
                  kQdObjectFlagShadow | kQdObjectFlagShowBorder);
  icon->extraFlags |= kQdExtraFlagNoFocusBorder;
  EXPECT_TRUE(icon->computeLayerUnadorned());
  icon->menuMode = kQdButtonMenuComboBox;
  EXPECT_FALSE(icon->computeLayerUnadorned());
  // The menu mode is reset first, so the shown name alone accounts for the last result.
  icon->menuMode = kQdButtonMenuNone;
  icon->setFlag(true, kQdButtonFlagShowName);
  EXPECT_FALSE(icon->computeLayerUnadorned());
}

}  // namespace
