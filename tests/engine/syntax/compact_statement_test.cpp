// compact in a card script: a stack is accepted, a card is refused with 111 and an object
// that does not resolve with 110 after the chunk's own error.
#include "tests/engine/script/script_run_fixture.h"
#include "tests/engine/stack/stack_tree_support.h"

namespace {

class CompactStatementTest : public ScriptRunFixture {
 protected:
  void SetUp() override {
    ScriptRunFixture::SetUp();
    stack_ = MakeSampleStack();
    stack_->currentCard = stack_->cards;
    gDefaultStack = stack_;
  }
  void TearDown() override {
    gDefaultStack.reset();
    delete stack_;
    ScriptRunFixture::TearDown();
  }

  QdStack *stack_ = nullptr;
};

TEST_F(CompactStatementTest, OnlyStacksAreCompacted) {
  stack_->cards->setScriptRef(Utf8(R"(global gOut
on probeCompact
  compact this stack
  put "stack" into gOut
  try
    compact this card
  catch tError
    put "," & tError after gOut
  end try
  try
    compact stack "Nowhere"
  catch tError
    put "," & tError after gOut
  end try
end probeCompact)"));
  EXPECT_EQ(stack_->cards->message(QdNAME("probeCompact"), nullptr), kQdExecStatusNormal)
      << ListText(gExecErrors);
  EXPECT_EQ(Global("gOut"), "stack,111,6,1,91,11,1\n110,11,1");
}

}  // namespace
