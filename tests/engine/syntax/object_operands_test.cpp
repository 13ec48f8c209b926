// Statements and functions that take an object, run in a card script of a stack built in
// memory: compact (a stack is accepted, a card refused with 111, an object that does not
// resolve gives 110 after the chunk's own error), value evaluated as another object, and
// value, merge and do of text that runs itself stopping at the recursion limit.
#include "tests/engine/stack/sample_stack_script_fixture.h"

namespace {

using ObjectOperandsTest = SampleStackScriptTest;

TEST_F(ObjectOperandsTest, OnlyStacksAreCompacted) {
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
  EXPECT_EQ(Global("gOut"), "stack,111,6,5,91,11,5\n110,11,5");
}

TEST_F(ObjectOperandsTest, ValueRunsTheTextAsTheNamedObject) {
  stack_->cards->setScriptRef(Utf8(R"(global gOut
on probeValue
  put value("the name of me", card "Two") & "," & value("the name of me") into gOut
  try
    get value("1", card "Nine")
  catch tError
    put "," & item 1 of line 2 of tError after gOut
  end try
end probeValue)"));
  EXPECT_EQ(stack_->cards->message(QdNAME("probeValue"), nullptr), kQdExecStatusNormal)
      << ListText(gExecErrors);
  EXPECT_EQ(Global("gOut"), "card \"Two\",card \"One\",619");
}

TEST_F(ObjectOperandsTest, TextThatEvaluatesItselfStopsAtTheRecursionLimit) {
  stack_->cards->setScriptRef(Utf8(R"S(global gOut
on probeSelf
  put "value(x)" into x
  try
    get value(x)
  catch tError
    put item 1 of line 1 of tError into gOut
  end try
  put "[[merge(y)]]" into y
  put "|" & merge(y) after gOut
  put "do z" into z
  try
    do z
  catch tError
    put "|" & item 1 of line 1 of tError after gOut
  end try
end probeSelf)S"));
  EXPECT_EQ(stack_->cards->message(QdNAME("probeSelf"), nullptr), kQdExecStatusNormal)
      << ListText(gExecErrors);
  EXPECT_EQ(Global("gOut"), "2|[[merge(y)]]|2");
}

}  // namespace
