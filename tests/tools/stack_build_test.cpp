// The stack builder: a description of a stack and its cards becomes a stack file whose cards
// come in the described order with their names, size, scripts and background colours, with
// groups that keep the rectangle, label, border, colours, script and parent described, and
// buttons with their label, style and default flag, fields with their style and lock (their
// text shows in the installer's window tests), and scroll bars with their style, range and
// position; a description it cannot use builds nothing.
#include "engine/controls/controls.h"
#include "engine/stack/stack.h"
#include "engine/text/text.h"
#include "tests/engine/installer/installer_fixture.h"

namespace {

class StackBuildTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(QdSInitialize());
    QdStackLibraryInitialize();
    QdTextLibraryInitialize();
    QdControlsLibraryInitialize();
  }
  static void TearDownTestSuite() { QdSFinalize(); }

  void Write(const std::string &name, const std::string &text) {
    WriteWholeFile(folder_ / name, Bytes(text));
  }
  RunResult Build(const std::string &description) {
    Write("stack.desc", description);
    return RunProgram({QD_STACK_TOOL, folder_ / "stack.desc", output_});
  }
  static std::string Text(QdStringRef string) {
    char *text = nullptr;
    if (string == nullptr || !QdStringConvertToUTF8String(string, &text)) return "<none>";
    std::string result(text);
    QdMemoryDeallocate(text);
    return result;
  }

  QdStack *Load() {
    QdStack *stack = nullptr;
    QdAutoRef<QdStringRef> message, path;
    EXPECT_TRUE(QdStringCreateWithCString(output_.c_str(), &path));
    EXPECT_EQ(QdStackFileLoad(path, &stack, &message), kQdIoStatusNormal) << Text(message);
    return stack;
  }
  // A group of the stack by name, at the top level or one level down.
  static QdGroup *FindGroup(QdStack *stack, const char *name) {
    for (QdObject *control : QdListRange<QdObject>(stack->controls)) {
      if (control->getChunkType() != kQdChunkTypeGroup) continue;
      QdGroup *group = static_cast<QdGroup *>(control);
      if (Text(QdNameGetString(group->getName())) == name) return group;
      for (QdObject *child : QdListRange<QdObject>(group->children))
        if (Text(QdNameGetString(child->getName())) == name) return static_cast<QdGroup *>(child);
    }
    return nullptr;
  }

  TemporaryFolder folder_;
  std::string output_ = folder_ / "built.qd";
};

TEST_F(StackBuildTest, BuildsTheDescribedCardsInOrder) {
  Write("stack.script", "on startUp\nend startUp\n");
  Write("one.script", "on openCard\n  put 1 into msg\nend openCard\n");
  Write("two.script", "");
  RunResult run = Build(
      "# a comment\nstack \"Setup\" stack.script\nsize 300 200\ncard \"one\" one.script\n"
      "card \"two\" two.script\n");
  ASSERT_EQ(run.exit_code, 0) << run.output;

  QdStack *stack = nullptr;
  QdAutoRef<QdStringRef> message, path;
  ASSERT_TRUE(QdStringCreateWithCString(output_.c_str(), &path));
  ASSERT_EQ(QdStackFileLoad(path, &stack, &message), kQdIoStatusNormal) << Text(message);
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(Text(QdNameGetString(stack->getName())), "Setup");
  EXPECT_EQ(Text(stack->script.get()), "on startUp\nend startUp\n");
  ASSERT_EQ(stack->countCards(), 2u);
  QdCard *first = stack->cards;
  EXPECT_EQ(Text(QdNameGetString(first->getName())), "one");
  EXPECT_EQ(Text(first->script.get()), "on openCard\n  put 1 into msg\nend openCard\n");
  EXPECT_EQ(first->rect.width, 300);
  EXPECT_EQ(first->rect.height, 200);
  EXPECT_EQ(Text(QdNameGetString(static_cast<QdCard *>(first->getNext())->getName())), "two");
  delete stack;
}

TEST_F(StackBuildTest, RefusesDescriptionsItCannotUse) {
  Write("stack.script", "");
  for (const char *description : {
           "card \"one\" stack.script\n",                                  // no stack first
           "stack \"Setup\" stack.script\n",                               // no card
           "stack \"Setup\" stack.script\ncard \"one\" missing.script\n",  // no such script
           "stack \"Setup\" stack.script\ncard one stack.script\n",        // name not quoted
           "stack \"Setup\" stack.script\nsize 0 10\ncard \"a\" stack.script\n",
           // a card's settings before any card
           "stack \"Setup\" stack.script\nback 1,2,3\ncard \"a\" stack.script\n",
       }) {
    RunResult run = Build(description);
    EXPECT_NE(run.exit_code, 0) << description;
    EXPECT_NE(run.output.find("quaverline-stack: "), std::string::npos) << run.output;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(ReadWholeFile(output_, &bytes)) << description;
  }
}

TEST_F(StackBuildTest, CardsAndGroupsKeepWhatTheDescriptionGives) {
  Write("stack.script", "");
  Write("group.script", "on mouseUp\n  beep\nend mouseUp\n");
  RunResult run = Build(
      "stack \"S\" stack.script\n"
      "card \"one\" stack.script\n"
      "back 10,20,30\n"
      "group \"Title\" 5,6,100,20 label \"Hello there\"\n"
      "group \"Next\" 200,150,80,30 label - border 3 back 255,255,255 border-color 0,84,166 "
      "text-color 1,2,3 script group.script\n"
      "group \"Bar\" 10,100,200,20 border 1\n"
      "group \"Fill\" 11,101,0,18 back 0,120,215 in \"Bar\"\n"
      "card \"two\" stack.script\n");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  QdStack *stack = Load();
  ASSERT_NE(stack, nullptr);
  QdCard *one = stack->cards;
  EXPECT_EQ(one->getEffectivePixel(1), 0xFF0A141Eu);
  uint32_t entries = 0;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(one->objects)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 3u);  // Fill stands in Bar, not on the card

  // A text label: shown name, no border, not filled, on its card only; the rectangle stays.
  QdGroup *title = FindGroup(stack, "Title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->rect.x, 5);
  EXPECT_EQ(title->rect.y, 6);
  EXPECT_EQ(title->rect.width, 100);
  EXPECT_EQ(title->rect.height, 20);
  EXPECT_EQ(Text(title->label.get()), "Hello there");
  EXPECT_TRUE(title->getFlag(kQdGroupFlagShowName));
  EXPECT_FALSE(title->getFlag(kQdObjectFlagShowBorder));
  EXPECT_FALSE(title->getFlag(kQdObjectFlagOpaque));
  EXPECT_FALSE(title->isBackground());

  // "label -" shows the name; the colours go to the back, border and text slots.
  QdGroup *next = FindGroup(stack, "Next");
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->label.get() == nullptr || QdStringIsEmpty(next->label));
  EXPECT_TRUE(next->getFlag(kQdGroupFlagShowName));
  EXPECT_TRUE(next->getFlag(kQdObjectFlagShowBorder));
  EXPECT_TRUE(next->getFlag(kQdObjectFlagOpaque));
  EXPECT_FALSE(next->getFlag(kQdObjectFlagThreeD));  // a plain border in the border colour
  EXPECT_EQ(next->borderWidth, 3);
  EXPECT_EQ(next->getEffectivePixel(1), 0xFFFFFFFFu);
  EXPECT_EQ(next->getEffectivePixel(3), 0xFF0054A6u);
  EXPECT_EQ(next->getEffectivePixel(0), 0xFF010203u);
  EXPECT_EQ(Text(next->script.get()), "on mouseUp\n  beep\nend mouseUp\n");

  // A group inside another keeps its own rectangle, even an empty one.
  QdGroup *fill = FindGroup(stack, "Fill");
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->parent.get(), FindGroup(stack, "Bar"));
  EXPECT_EQ(fill->rect.x, 11);
  EXPECT_EQ(fill->rect.width, 0);
  EXPECT_EQ(fill->rect.height, 18);
  delete stack;
}

TEST_F(StackBuildTest, RefusesGroupAndColourLinesItCannotUse) {
  Write("stack.script", "");
  const std::string head = "stack \"S\" stack.script\ncard \"one\" stack.script\n";
  for (const char *line : {
           "back 10,20\n", "back 10,20,300\n", "back 1,2,3,4\n",
           "group \"G\" 1,2,3\n",               // three numbers
           "group \"G\" 1,2,3,-4\n",            // a negative height
           "group G 1,2,3,4\n",                 // name not quoted
           "group \"G\" 1,2,3,4 border\n",      // an option without its value
           "group \"G\" 1,2,3,4 border 0\n",    // no border is no option
           "group \"G\" 1,2,3,4 label Next\n",  // label text not quoted
           "group \"G\" 1,2,3,4 shadow 2\n",    // no such option
           "group \"G\" 1,2,3,4 in \"Nowhere\"\n", "group \"G\" 1,2,3,4 script missing.script\n",
           "group \"G 1,2,3,4\n",  // no closing quote
       }) {
    RunResult run = Build(head + line);
    EXPECT_NE(run.exit_code, 0) << line;
    EXPECT_NE(run.output.find("quaverline-stack: "), std::string::npos) << run.output;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(ReadWholeFile(output_, &bytes)) << line;
  }
}

TEST_F(StackBuildTest, ButtonsArePushButtonsWithTheirLabelAndDefault) {
  Write("stack.script", "");
  Write("next.script", "on mouseUp\n  goOn\nend mouseUp\n");
  RunResult run = Build(
      "stack \"S\" stack.script\ncard \"c\" stack.script\n"
      "button \"Next\" 200,150,80,30 label \"Go on\" border 2 back 255,255,255 default true "
      "script next.script\nbutton \"Plain\" 10,10,40,20\n");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  QdStack *stack = Load();
  ASSERT_NE(stack, nullptr);
  std::vector<QdButton *> buttons;
  for (QdObject *control : QdListRange<QdObject>(stack->controls))
    if (control->getChunkType() == kQdChunkTypeButton)
      buttons.push_back(static_cast<QdButton *>(control));
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(Text(buttons[0]->getLabelOrName().get()), "Go on");
  EXPECT_TRUE(buttons[0]->getFlag(kQdButtonFlagDefault));
  EXPECT_EQ(buttons[0]->getStyle(), kQdButtonStyleStandard);
  EXPECT_EQ(buttons[0]->borderWidth, 2);
  EXPECT_EQ(Text(buttons[0]->script.get()), "on mouseUp\n  goOn\nend mouseUp\n");
  EXPECT_EQ(buttons[0]->rect.x, 200);
  EXPECT_FALSE(buttons[1]->getFlag(kQdButtonFlagDefault));
  delete stack;
  EXPECT_NE(Build("stack \"S\" stack.script\ncard \"c\" stack.script\n"
                  "button \"B\" 1,2,3,4 default maybe\n")
                .exit_code,
            0);
}

// The controls of the stack of one kind, in the order they were described.
template <typename Control>
std::vector<Control *> ControlsOf(QdStack *stack, uint32_t chunk_type) {
  std::vector<Control *> found;
  for (QdObject *control : QdListRange<QdObject>(stack->controls))
    if (control->getChunkType() == chunk_type) found.push_back(static_cast<Control *>(control));
  return found;
}

TEST_F(StackBuildTest, FieldsAndScrollBarsKeepTheirStyleTextAndRange) {
  Write("stack.script", "");
  Write("licence.txt", "First line\nsecond line\n");
  RunResult run = Build(
      "stack \"S\" stack.script\ncard \"c\" stack.script\n"
      "field \"Licence\" 20,56,440,196 style scrolling locked true text licence.txt "
      "back 255,255,255\n"
      "field \"Folder\" 20,96,336,24 wrap false\n"
      "scrollbar \"Progress\" 20,140,440,24 style progress start 0 end 1000 position 250\n"
      "scrollbar \"Side\" 0,0,16,100\n"
      "button \"Check\" 1,2,60,20 style checkbox border 2\n");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  QdStack *stack = Load();
  ASSERT_NE(stack, nullptr);
  const std::vector<QdField *> fields = ControlsOf<QdField>(stack, kQdChunkTypeField);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0]->getStyle(), kQdFieldStyleScrolling);
  EXPECT_TRUE(fields[0]->getFlag(kQdFieldFlagVScrollbar));
  EXPECT_TRUE(fields[0]->getFlag(kQdFieldFlagLockText));
  EXPECT_EQ(fields[0]->rect.height, 196);
  EXPECT_EQ(fields[0]->getEffectivePixel(1), 0xFFFFFFFFu);
  EXPECT_EQ(fields[1]->getStyle(), kQdFieldStyleRectangle);
  EXPECT_FALSE(fields[1]->getFlag(kQdFieldFlagLockText));
  EXPECT_TRUE(fields[1]->getFlag(kQdFieldFlagDontWrap));

  const std::vector<QdScrollbar *> bars = ControlsOf<QdScrollbar>(stack, kQdChunkTypeScrollbar);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0]->getStyle(), kQdScrollbarStyleProgress);
  EXPECT_TRUE(bars[0]->isHorizontal());
  EXPECT_EQ(bars[0]->endValue, 1000);
  EXPECT_NEAR(bars[0]->getThumbPosition(), 250, 0.1);
  EXPECT_EQ(bars[1]->getStyle(), kQdScrollbarStylePlain);
  EXPECT_FALSE(bars[1]->isHorizontal());

  const std::vector<QdButton *> buttons = ControlsOf<QdButton>(stack, kQdChunkTypeButton);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0]->getStyle(), kQdButtonStyleCheckBox);
  // The style is set before the border, which it would otherwise take away.
  EXPECT_TRUE(buttons[0]->getFlag(kQdObjectFlagShowBorder));
  delete stack;
}

TEST_F(StackBuildTest, RefusesFieldAndScrollBarLinesItCannotUse) {
  Write("stack.script", "");
  const std::string head = "stack \"S\" stack.script\ncard \"one\" stack.script\n";
  for (const char *line : {
           "field \"F\" 1,2,3,4 style round\n",       // no such field style
           "field \"F\" 1,2,3,4 text missing.txt\n",  // no such text file
           "field \"F\" 1,2,3,4 locked yes\n",        // not true or false
           "field \"F\" 1,2,3\n",                     // three numbers
           "scrollbar \"B\" 1,2,3,4 style slider\n",  // no such scroll bar style
           "scrollbar \"B\" 1,2,3,4 end lots\n",      // not a number
           "scrollbar \"B\" 1,2,3,4 position 1x\n",   // not a number
           "scrollbar \"B\" 1,2,3,4 label \"x\"\n",   // no such option
           "button \"B\" 1,2,3,4 style menu\n",       // not a style of the description
       }) {
    RunResult run = Build(head + line);
    EXPECT_NE(run.exit_code, 0) << line;
    EXPECT_NE(run.output.find("quaverline-stack: "), std::string::npos) << run.output;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(ReadWholeFile(output_, &bytes)) << line;
  }
}

}  // namespace
