// The script error lists: the entry format and its hints, the first position, the error lock,
// a list locked by a thrown value, the entry limit, and errors raised through a context.
#include "engine/script/script_error_list.h"

#include "engine/object/object.h"

#include "script_fixture.h"

namespace {

using ScriptErrorListTest = ScriptTest;

// The row with no text and the row with a null hint both stop after the column, without a trailing
// comma, and a hint of two lines keeps its first one, so "first\nsecond" is listed as "first". The
// boolean and the real number are written as a script would show them.
TEST_F(ScriptErrorListTest, EntriesReadBackAsCodeLineColumnAndHint) {
  QdAutoRef<QdNumberRef> number;
  ASSERT_TRUE(QdNumberCreateWithReal(2.5, &number));
  gExecErrors->addAt(219, 3, 7);
  gExecErrors->addWithCString(573, 4, 1, "first\nsecond");
  // 4000000000 is above 2147483647, the largest signed 32-bit value, so the listing also proves
  // that number hints are written unsigned.
  gExecErrors->addWithNumber(489, 5, 2, 4000000000u);
  gExecErrors->add(220, 6, 3, number);
  gExecErrors->add(221, 7, 4, Utf8(""));
  gExecErrors->add(222, 8, 5, nullptr);
  gExecErrors->add(223, 9, 6, kQdTrue);
  EXPECT_EQ(ListText(gExecErrors),
            "219,3,7\n573,4,1,first\n489,5,2,4000000000\n220,6,3,2.5\n221,7,4\n222,8,5\n"
            "223,9,6,true");
  EXPECT_EQ(gExecErrors->getCount(), 7);
}

TEST_F(ScriptErrorListTest, FirstPositionIsTheFirstEntryWithALine) {
  uint16_t line, column;
  gParseErrors->addAt(100, 0, 9);
  gParseErrors->getFirstPosition(&line, &column);
  EXPECT_EQ(line, 0);
  gParseErrors->addAt(101, 12, 4);
  gParseErrors->addAt(102, 13, 5);
  gParseErrors->getFirstPosition(&line, &column);
  EXPECT_EQ(line, 12);
  EXPECT_EQ(column, 4);
  gParseErrors->clear();
  gParseErrors->getFirstPosition(&line, &column);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(ListText(gParseErrors), "");
}

TEST_F(ScriptErrorListTest, ErrorLockIgnoresEveryAdd) {
  gErrorLock = 1;
  gParseErrors->addAt(100, 5, 5);
  gParseErrors->addWithCString(100, 5, 5, "x");
  gErrorLock = 0;
  uint16_t line, column;
  gParseErrors->getFirstPosition(&line, &column);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(gParseErrors->getCount(), 0);
  EXPECT_EQ(ListText(gParseErrors), "");
}

TEST_F(ScriptErrorListTest, ThrownTextLocksTheListUntilCleared) {
  gExecErrors->addAt(1, 1, 1);
  // The thrown text replaces the entry 1,1,1 already in the list, and 2,2,2 is dropped while the
  // list is locked.
  gExecErrors->setText(Utf8("my error"), true);
  gExecErrors->addAt(2, 2, 2);
  EXPECT_EQ(ListText(gExecErrors), "my error");
  gExecErrors->clear();
  gExecErrors->addAt(3, 3, 3);
  EXPECT_EQ(ListText(gExecErrors), "3,3,3");
}

TEST_F(ScriptErrorListTest, ListKeepsAtMost1025EntriesButStillTakesTheFirstPosition) {
  for (int i = 0; i < 1100; ++i) gExecErrors->addAt(7, 0, 0);
  gExecErrors->addAt(8, 40, 2);
  EXPECT_EQ(gExecErrors->getCount(), 1025);
  std::string text = ListText(gExecErrors);
  EXPECT_EQ(text.find("8,40,2"), std::string::npos);
  uint16_t line, column;
  gExecErrors->getFirstPosition(&line, &column);
  EXPECT_EQ(line, 40);
}

TEST_F(ScriptErrorListTest, HintsGrowOneLineAtATime) {
  QdAutoRef<QdStringRef> hints;
  ASSERT_TRUE(QdStringCreateMutable(0, &hints));
  ASSERT_TRUE(QdScriptErrorListAppendHint(hints, Utf8("a")));
  ASSERT_TRUE(QdScriptErrorListAppendHint(hints, Utf8("b")));
  EXPECT_EQ(Text(hints), "a\nb");
}

TEST_F(ScriptErrorListTest, ContextRaisesAtTheStatementAndFailsEvenWhenTheListIsLocked) {
  QdExecContext context(nullptr, nullptr, nullptr);
  context.setLineAndColumn(12, 3);
  context.throwError(347, Utf8("x"));
  EXPECT_EQ(context.getStatus(), kQdExecStatusError);
  // Each raise leaves the error status behind, so it is put back to normal to see the next raise
  // set it.
  context.setStatus(kQdExecStatusNormal);
  context.throwErrorWithNumber(348, 9);
  EXPECT_EQ(ListText(gExecErrors), "347,12,3,x\n348,12,3,9");

  context.setStatus(kQdExecStatusNormal);
  context.throwUserError(Utf8("thrown"));
  EXPECT_TRUE(context.hasError());
  // Without this reset the status would still be the one left by the thrown value, and the check
  // after the next raise would prove nothing.
  context.setStatus(kQdExecStatusNormal);
  context.throwError(349);
  EXPECT_EQ(context.getStatus(), kQdExecStatusError);
  EXPECT_EQ(ListText(gExecErrors), "thrown");
}

TEST_F(ScriptErrorListTest, ClearingTheExecutionListForgetsTheObjectThatRaisedIt) {
  QdObject object;
  gErrorObject = &object;
  // Clearing the parse list must leave the error object alone, since it belongs to the execution
  // list.
  gParseErrors->clear();
  EXPECT_TRUE(gErrorObject.refersTo(&object));
  gExecErrors->clear();
  EXPECT_FALSE(gErrorObject.isValid());
}

TEST_F(ScriptErrorListTest, ObjectModelErrorsReachTheExecutionListWithoutPosition) {
  gScriptServices->addExecError(347, Utf8("button \"OK\""));
  EXPECT_EQ(ListText(gExecErrors), "347,0,0,button \"OK\"");
}

}  // namespace
