// Chunks in running scripts: put into, after and before chunks of variables from a handler,
// reading chunks with indexes computed at run time, and the errors of chunk statements at
// their lines.
#include "script_run_fixture.h"
#include "tests/engine/object/test_objects.h"

namespace {

using TestRoot = TestObject<kQdChunkTypeNone>;

const char *const kScript = R"(global gOut
on items
  put "a,b,c" into x
  put "X" into item 2 of x
  put "!" after item 3 of x
  put x & "|" into gOut
  put "one" & return & "two" into y
  put 1 into line 5 of y
  put y after gOut
end items

on words
  put "  one" & tab & tab & " two   three" into x
  put empty into gOut
  repeat with i = -1 down to -3
    put "<" & word i of x & ">" after gOut
  end repeat
  put "<" & word 2 of x & ">" after gOut
end words

on badIndex
  put "abc" into x
  put char "z" of x into y
end badIndex
)";

class ChunkScriptTest : public ScriptRunFixture {
 protected:
  void SetUp() override {
    ScriptRunFixture::SetUp();
    saved_ = gStackServices;
    // services_ belongs to the fixture, so TearDown puts the old pointer back before the member
    // goes.
    gStackServices = &services_;
    button.setScriptRef(Utf8(kScript));
  }
  void TearDown() override {
    gStackServices = saved_;
    ScriptRunFixture::TearDown();
  }

  QdExecStatus Send(const char *message) { return button.message(QdNAME(message), nullptr); }

  TestStackServices services_;
  QdStackServices *saved_ = nullptr;
  TestRoot root;
  TestStack stack{&root, "Main"};
  TestCard card{&stack, "First"};
  TestButton button{&card, "Go"};
};

TEST_F(ChunkScriptTest, PutsIntoChunksOfVariables) {
  EXPECT_EQ(Send("items"), kQdExecStatusNormal) << ListText(gExecErrors);
  EXPECT_EQ(Global("gOut"), "a,X,c!|one\ntwo\n\n\n1");
}

TEST_F(ChunkScriptTest, WordsAcrossRunsOfSpacesAndTabs) {
  EXPECT_EQ(Send("words"), kQdExecStatusNormal) << ListText(gExecErrors);
  // Negative indexes count from the end, -1 to -3 giving three, two, one; a run of spaces and tabs
  // separates words once.
  EXPECT_EQ(Global("gOut"), "<three><two><one><two>");
}

TEST_F(ChunkScriptTest, BadIndexFailsAtItsStatement) {
  EXPECT_NE(Send("badIndex"), kQdExecStatusNormal);
  // Eight characters reach just past the first entry's line break, so entries after it aren't
  // compared.
  EXPECT_EQ(ListText(gExecErrors).substr(0, 8), "71,23,3\n");
}

}  // namespace
