// The open stacks in window order: where a newly opened stack goes among palettes and modal
// stacks, the top stack, the stacks a modal stack or a sheet blocks, the listing scripts see,
// and keyboard accelerators matched over the open stacks.
#include <string>
#include <vector>

#include "engine/object/object_input.h"
#include "engine/stack/stack_menu.h"
#include "tests/engine/stack/dispatch_fixture.h"
#include "tests/support/value_text.h"

namespace {

// Opens stacks in several modes through gDispatch and checks what gOpenStacks then reports or
// does: their order, which are blocked, raising palettes, idle messages and accelerators.
// OpenStack names, adds and opens a stack, and Order reads the list back front to back, so most
// checks compare one string. The fixture also steers three globals: gRaisePalettes,
// gMenuItemServices and the list below, which ActivatingButtons fills when an accelerator fires.
// SetUp gives them known values before each test, since tests change them.
std::vector<std::string> gActivated;

// Every object counts as a button that notes its activation.
class ActivatingButtons : public QdMenuItemServices {
 public:
  bool activateButton(QdObject *button, uint32_t key) override {
    gActivated.push_back(QdTestText(QdNameGetString(button->getName())));
    return true;
  }
};

class OpenStackListTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    // Tests turn this global off, so it is set again here to keep one test's choice from reaching
    // the next.
    gRaisePalettes = true;
    gActivated.clear();
    gMenuItemServices = &buttons_;
  }
  void TearDown() override {
    // buttons_ dies with the fixture, so the global must stop pointing at it before then.
    gMenuItemServices = QdMenuItemServicesGetDefault();
    DispatchFixture::TearDown();
  }
  ActivatingButtons buttons_;

  // The name is set before the stack is added, so gDispatch->findStackByName can find it. Only the
  // sheet test passes an owner.
  static QdStack *OpenStack(const char *name, QdStackMode mode, QdStack *owner = nullptr) {
    QdStack *stack = new QdStack;
    stack->setNameFromCString(name);
    gDispatch->addStack(stack);
    stack->openWindow(QdRectangle{0, 0, 0, 0}, mode, owner, 0, 0);
    return stack;
  }
  // Gives the short names joined by newlines, front to back, and an empty string when no stack is
  // open.
  static std::string Order() {
    QdExecContext ctx(nullptr, nullptr, nullptr);
    QdAutoRef<QdStringRef> names;
    EXPECT_TRUE(gOpenStacks.listStacks(&ctx, kQdPropertyShortName, &names));
    return Text(names);
  }
};

TEST_F(OpenStackListTest, NewStacksGoBehindPalettesWhileTheyAreRaised) {
  EXPECT_EQ(Order(), "");
  OpenStack("Tools", kQdStackModePalette);
  OpenStack("Main", kQdStackModeTopLevel);
  EXPECT_EQ(Order(), "Tools\nMain");
  // A modal stack goes in front even of raised palettes, so Dialog lands ahead of Tools.
  OpenStack("Dialog", kQdStackModeModal);
  EXPECT_EQ(Order(), "Dialog\nTools\nMain");
  // With raising off, Second passes Tools but still stops behind Dialog, giving Dialog, Second,
  // Tools, Main.
  gRaisePalettes = false;
  OpenStack("Second", kQdStackModeTopLevel);
  EXPECT_EQ(Order(), "Dialog\nSecond\nTools\nMain") << "only the modal stack stays in front";
  // Positions count from 1 at the front. Four stacks are open, so 2 is Second and 5 is past the
  // end and gives null.
  EXPECT_EQ(Text(QdNameGetString(gOpenStacks.getNthStack(2)->getName())), "Second");
  EXPECT_EQ(gOpenStacks.getNthStack(5), nullptr);
}

TEST_F(OpenStackListTest, TheTopStackIsTheFrontmostOfTheLowestMode) {
  QdStack *palette = OpenStack("Tools", kQdStackModePalette);
  // A palette is the top stack only while nothing of a lower mode is open; Locked takes its place
  // next.
  EXPECT_TRUE(gTopStack.refersTo(palette));
  QdStack *locked = OpenStack("Locked", kQdStackModeTopLevel);
  EXPECT_TRUE(gTopStack.refersTo(locked));
  QdStack *editable = OpenStack("Editable", kQdStackModeTopLevelEditable);
  // Later and Editable share a mode, so the one in front wins. Tools lies ahead of both but its
  // mode ranks after theirs. Closing Later hands the place to Editable, not to Locked.
  OpenStack("Later", kQdStackModeTopLevelEditable);
  EXPECT_EQ(gTopStack->getName(), QdNAME("Later"));
  gDispatch->findStackByName(QdNAME("Later"))->close();
  EXPECT_TRUE(gTopStack.refersTo(editable));
}

TEST_F(OpenStackListTest, ModalStacksBlockThoseBehindAndSheetsOnlyTheirOwner) {
  QdStack *main = OpenStack("Main", kQdStackModeTopLevel);
  QdStack *other = OpenStack("Other", kQdStackModeTopLevel);
  // The sheet is owned by main, so other stays usable although it too lies behind the sheet.
  QdStack *sheet = OpenStack("Sheet", kQdStackModeSheet, main);
  EXPECT_TRUE(gOpenStacks.isBlocked(main));
  EXPECT_FALSE(gOpenStacks.isBlocked(other));
  sheet->close();
  EXPECT_FALSE(gOpenStacks.isBlocked(main));
  QdStack *dialog = OpenStack("Dialog", kQdStackModeModal);
  EXPECT_TRUE(gOpenStacks.isBlocked(main));
  EXPECT_TRUE(gOpenStacks.isBlocked(other));
  EXPECT_FALSE(gOpenStacks.isBlocked(dialog));
  dialog->close();
  EXPECT_FALSE(gOpenStacks.isBlocked(main));
  EXPECT_FALSE(gOpenStacks.isBlocked(other));
}

TEST_F(OpenStackListTest, RaisingPalettesBringsTheVisibleOnesForwardInTheirOrder) {
  // With raising off each stack opens at the very front, which leaves palettes on both sides of
  // Main: Hidden, Tools, Main, Back.
  gRaisePalettes = false;
  OpenStack("Back", kQdStackModePalette);
  QdStack *main = OpenStack("Main", kQdStackModeTopLevel);
  OpenStack("Tools", kQdStackModePalette);
  QdStack *hidden = OpenStack("Hidden", kQdStackModePalette);
  hidden->setFlag(false, kQdObjectFlagVisible);
  EXPECT_EQ(Order(), "Hidden\nTools\nMain\nBack");
  EXPECT_EQ(gOpenStacks.raisePalettes(main), nullptr) << "raisepalettes is off";

  gRaisePalettes = true;
  // Tools and Back move to the front and keep their relative order. Hidden is skipped and stays
  // just ahead of Main. The result is the last palette in the raised run, here Back.
  QdStack *behind = gOpenStacks.raisePalettes(main);
  EXPECT_EQ(Order(), "Tools\nBack\nHidden\nMain");
  ASSERT_NE(behind, nullptr);
  EXPECT_EQ(Text(QdNameGetString(behind->getName())), "Back") << "the backmost palette moved";

  QdStack *dialog = OpenStack("Dialog", kQdStackModeModal);
  std::string before = Order();
  EXPECT_EQ(gOpenStacks.raisePalettes(dialog), nullptr) << "a modal stack keeps palettes behind";
  EXPECT_EQ(Order(), before);
}

// Records each idle message cancelled ("cancel", with the message's name) and scheduled.
class IdleRecorder : public QdScreenServices {
 public:
  // Cancelled messages other than idle are ignored, so the recorded calls hold only what the test
  // compares.
  void cancelPendingMessage(QdObject *object, QdNameRef message, QdParameter *) override {
    if (QdNameIsEqualToCaseless(message, gNameIdle)) calls.push_back({"cancel", object});
  }
  void scheduleIdle(QdObject *object) override { calls.push_back({"idle", object}); }
  // Both kinds of call go into one list, so their order relative to each other is checked too.
  std::vector<std::pair<std::string, QdObject *>> calls;
};

TEST_F(OpenStackListTest, RestartingIdleMessagesReschedulesEveryOpenStackAndItsCard) {
  QdStack *main = OpenStack("Main", kQdStackModeTopLevel);
  QdStack *tools = OpenStack("Tools", kQdStackModePalette);
  IdleRecorder recorder;
  QdScreenServices *saved = gScreenServices;
  // Installed only after the stacks are open, so nothing scheduled by opening them is recorded.
  // The saved services return right after the call because the recorder is local to this test.
  gScreenServices = &recorder;
  gOpenStacks.restartIdleMessages();
  gScreenServices = saved;
  std::vector<std::pair<std::string, QdObject *>> expected;
  // Tools comes first because palettes are raised. Two stacks, each with its card, and two calls
  // per object make eight entries, each cancel just before its idle.
  for (QdStack *stack : {tools, main}) {
    for (QdObject *object :
         {static_cast<QdObject *>(stack), static_cast<QdObject *>(stack->currentCard)}) {
      expected.push_back({"cancel", object});
      expected.push_back({"idle", object});
    }
  }
  EXPECT_EQ(recorder.calls, expected) << "front to back, each stack before its card";
}

TEST_F(OpenStackListTest, AcceleratorsCompareShiftOnlyForLetters) {
  QdStack *main = OpenStack("Main", kQdStackModeTopLevel);
  // This stack is never opened, so the accelerator registered for it must not fire: the 'z' case
  // expects nothing.
  QdStack closed;
  QdCard *card = NewCard(main, "card");
  QdGroup *letter = NewGroup(main, "Letter");
  QdGroup *digit = NewGroup(main, "Digit");
  QdGroup *hidden = NewGroup(main, "Hidden");
  for (QdGroup *group : {letter, digit, hidden}) group->parent = card;
  gOpenStacks.addAccelerator(letter, main, 'a', kQdModifierCommand);
  gOpenStacks.addAccelerator(digit, main, '1', kQdModifierCommand);
  gOpenStacks.addAccelerator(hidden, &closed, 'z', 0);
  // An empty name means nothing may fire. 'a' and 'A' both match Letter, but adding Shift stops
  // it; '1' matches Digit with Shift held as well. Other modifiers must still agree, so Option
  // with '1' fires nothing.
  struct Case {
    uint32_t key;
    uint32_t modifiers;
    const char *fired;
  } cases[] = {
      {'a', kQdModifierCommand, "Letter"},
      {'A', kQdModifierCommand, "Letter"},
      {'a', kQdModifierCommand | kQdModifierShift, ""},
      {'1', kQdModifierCommand | kQdModifierShift, "Digit"},
      {'1', kQdModifierOption, ""},
      {'z', 0, ""},
  };
  for (const Case &c : cases) {
    gActivated.clear();
    bool fired = gOpenStacks.handleAccelerator(c.key, c.modifiers);
    EXPECT_EQ(fired, *c.fired != '\0') << c.key << "/" << c.modifiers;
    EXPECT_EQ(gActivated.empty() ? "" : gActivated[0], c.fired) << c.key << "/" << c.modifiers;
  }
  // Once Letter's accelerator is removed, the same Command and 'a' that fired in the first case
  // finds no match.
  gOpenStacks.removeAccelerators(letter, nullptr);
  EXPECT_FALSE(gOpenStacks.handleAccelerator('a', kQdModifierCommand));
  for (QdGroup *group : {letter, digit, hidden}) delete group;
}

}  // namespace
