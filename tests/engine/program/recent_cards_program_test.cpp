// Going back through the recent cards in a real installer: a stack file marked as an imported
// stack (flag 0x800000) closes when the history leaves it for another stack; an unmarked one
// stays open.
#include <stdlib.h>

#include "engine/stack/stack.h"
#include "tests/engine/program/stack_script_fixture.h"

namespace {

constexpr uint32_t kImportedStackFlag = 0x800000;

class RecentCardsProgramTest : public testing::Test {
 protected:
  // A one-card stack file named "Other", with or without the mark.
  std::string SaveOther(bool marked) {
    EXPECT_TRUE(QdSInitialize());
    QdStackLibraryInitialize();
    QdStack *stack = new QdStack;
    stack->setNameFromCString("Other");
    stack->setFlag(marked, kImportedStackFlag);
    QdCard *card = new QdCard;
    card->id = stack->allocateObjectId();
    card->setNameFromCString("Away");
    stack->appendCard(card);
    stack->currentCard = card;
    const std::string path = work_ / "Other.qd";
    QdAutoRef<QdStringRef> message;
    EXPECT_EQ(QdStackFileSave(stack, Native(path.c_str()), kQdStackFileVersion7000, &message),
              kQdIoStatusNormal);
    delete stack;
    QdSFinalize();
    return path;
  }

  TemporaryFolder work_;
};

TEST_F(RecentCardsProgramTest, LeavingAMarkedStackClosesIt) {
  const struct {
    bool marked;
    const char *after;
  } cases[] = {{true, "back: Main open: Main\n"}, {false, "back: Main open: Main,Other\n"}};
  for (const auto &c : cases) {
    setenv("QD_OTHER", SaveOther(c.marked).c_str(), 1);
    RunResult run = RunStackScript(
        work_,
        "  global $QD_OTHER\n"
        "  go stack $QD_OTHER\n"
        "  put \"went:\" && the short name of this card && (the hcStack of stack \"Other\") "
        "into msg\n"
        "  go back\n"
        "  put the openStacks into tOpen\n"
        "  sort lines of tOpen\n"
        "  replace return with comma in tOpen\n"
        "  put \"back:\" && the short name of this stack && \"open:\" && tOpen into msg\n");
    EXPECT_NE(run.output.find(std::string("went: Away ") + (c.marked ? "true" : "false") + "\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(c.after), std::string::npos) << c.marked << "\n" << run.output;
    unsetenv("QD_OTHER");
  }
}

}  // namespace
