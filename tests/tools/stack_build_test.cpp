// The stack builder: a description of a stack and its cards becomes a stack file whose cards
// come in the described order with their names, size and scripts; a description it cannot use
// builds nothing.
#include "engine/stack/stack.h"
#include "tests/engine/installer/installer_fixture.h"

namespace {

class StackBuildTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(QdSInitialize()); }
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
           "card \"one\" stack.script\n",                               // no stack first
           "stack \"Setup\" stack.script\n",                            // no card
           "stack \"Setup\" stack.script\ncard \"one\" missing.script\n",  // no such script
           "stack \"Setup\" stack.script\ncard one stack.script\n",     // name not quoted
           "stack \"Setup\" stack.script\nsize 0 10\ncard \"a\" stack.script\n",
       }) {
    RunResult run = Build(description);
    EXPECT_NE(run.exit_code, 0) << description;
    EXPECT_NE(run.output.find("quaverline-stack: "), std::string::npos) << run.output;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(ReadWholeFile(output_, &bytes)) << description;
  }
}

}  // namespace
