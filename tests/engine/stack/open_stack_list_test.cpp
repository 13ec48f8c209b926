// The open stacks in window order: where a newly opened stack goes among palettes and modal
// stacks, the top stack, the stacks a modal stack or a sheet blocks, the listing scripts see,
// and keyboard accelerators and mnemonics matched over the open stacks.
#include <string>
#include <vector>

#include "engine/object/object_input.h"
#include "tests/engine/stack/dispatch_fixture.h"

namespace {

std::vector<std::string> gActivated;

class OpenStackListTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    gRaisePalettes = true;
    gActivated.clear();
    gAcceleratorActivate = [](QdObject *button, uint32_t key) {
      gActivated.push_back(Text(QdNameGetString(button->getName())));
    };
  }
  void TearDown() override {
    gAcceleratorActivate = nullptr;
    DispatchFixture::TearDown();
  }

  static QdStack *OpenStack(const char *name, QdStackMode mode, QdStack *owner = nullptr) {
    QdStack *stack = new QdStack;
    stack->setNameFromCString(name);
    gDispatch->addStack(stack);
    stack->openWindow(QdRectangle{0, 0, 0, 0}, mode, owner, 0, 0);
    return stack;
  }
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
  OpenStack("Dialog", kQdStackModeModal);
  EXPECT_EQ(Order(), "Dialog\nTools\nMain");
  gRaisePalettes = false;
  OpenStack("Second", kQdStackModeTopLevel);
  EXPECT_EQ(Order(), "Dialog\nSecond\nTools\nMain") << "only the modal stack stays in front";
  EXPECT_EQ(Text(QdNameGetString(gOpenStacks.getNthStack(2)->getName())), "Second");
  EXPECT_EQ(gOpenStacks.getNthStack(5), nullptr);
}

TEST_F(OpenStackListTest, TheTopStackIsTheFrontmostOfTheLowestMode) {
  QdStack *palette = OpenStack("Tools", kQdStackModePalette);
  EXPECT_TRUE(gTopStack.refersTo(palette));
  QdStack *locked = OpenStack("Locked", kQdStackModeTopLevel);
  EXPECT_TRUE(gTopStack.refersTo(locked));
  QdStack *editable = OpenStack("Editable", kQdStackModeTopLevelEditable);
  OpenStack("Later", kQdStackModeTopLevelEditable);
  EXPECT_EQ(gTopStack->getName(), QdNAME("Later"));
  gDispatch->findStackByName(QdNAME("Later"))->close();
  EXPECT_TRUE(gTopStack.refersTo(editable));
}

TEST_F(OpenStackListTest, ModalStacksBlockThoseBehindAndSheetsOnlyTheirOwner) {
  QdStack *main = OpenStack("Main", kQdStackModeTopLevel);
  QdStack *other = OpenStack("Other", kQdStackModeTopLevel);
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

TEST_F(OpenStackListTest, AcceleratorsCompareShiftOnlyForLetters) {
  QdStack *main = OpenStack("Main", kQdStackModeTopLevel);
  QdStack closed;
  QdCard *card = NewCard(main, "card");
  QdGroup *letter = NewGroup(main, "Letter");
  QdGroup *digit = NewGroup(main, "Digit");
  QdGroup *hidden = NewGroup(main, "Hidden");
  for (QdGroup *group : {letter, digit, hidden}) group->parent = card;
  gOpenStacks.addAccelerator(letter, main, 'a', kQdModifierCommand);
  gOpenStacks.addAccelerator(digit, main, '1', kQdModifierCommand);
  gOpenStacks.addAccelerator(hidden, &closed, 'z', 0);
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
  gOpenStacks.removeAccelerators(letter, nullptr);
  EXPECT_FALSE(gOpenStacks.handleAccelerator('a', kQdModifierCommand));

  gOpenStacks.addMenuMnemonic(digit, 'f');
  EXPECT_EQ(gOpenStacks.findMenuMnemonicButton('f'), digit);
  EXPECT_EQ(gOpenStacks.findMenuMnemonicButton('g'), nullptr);
  gOpenStacks.removeMenuMnemonic(digit);
  EXPECT_EQ(gOpenStacks.findMenuMnemonicButton('f'), nullptr);
  for (QdGroup *group : {letter, digit, hidden}) delete group;
}

}  // namespace
