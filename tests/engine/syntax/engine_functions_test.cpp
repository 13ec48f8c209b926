// Function classes run from an object script: what the running handler was called with
// (paramCount, params, param), the result a command left, and the digest, matrix and array
// decoding functions over values the script builds.
#include "engine/app/engine.h"
#include "tests/engine/object/test_objects.h"
#include "tests/engine/script/script_run_fixture.h"

namespace {

// Sends messages to a button whose script gathers the answers of the functions into gOut,
// separated by bars, and compares that one text. Each test installs the same script and sends the
// message of the handler it needs, with parameters where they matter. Some answers come from
// engine globals, such as the command arguments and the user interface flag, so the tests that
// change these put them back.
class EngineFunctionsTest : public ScriptRunPropertiesFixture {
 protected:
  void TearDown() override {
    // The stack is a member of the fixture and is destroyed after TearDown, so the global
    // reference to the default stack is dropped while the stack still exists.
    gDefaultStack.reset();
    ScriptRunFixture::TearDown();
  }

  QdExecStatus Send(const char *message, std::initializer_list<const char *> values = {}) {
    // Appends through a pointer to the last link, which keeps the parameters in the order given;
    // with no values the list stays null. The list is still owned here after the message returns,
    // so it is deleted on success and on error alike.
    QdParameter *first = nullptr;
    QdParameter **tail = &first;
    for (const char *value : values) {
      *tail = new QdParameter;
      (*tail)->setValue(Utf8(value));
      tail = &(*tail)->next;
    }
    QdExecStatus status = button.message(QdNAME(message), first);
    QdParameterListDelete(first);
    return status;
  }

  // Each object is built on the one declared before it, so the order of these members matters.
  // They are destroyed in reverse, the button first.
  TestObject<kQdChunkTypeNone> root;
  TestStack stack{&root, "Main"};
  TestCard card{&stack, "One"};
  TestButton button{&card, "Go"};
};

const char *const kScript = R"(global gOut
on probe pFirst
  put the paramCount & "|" & the params & "|" & param(2) & "|" & paramCount() into gOut
  setter
  put "|" & the result after gOut
  put "|" & twice("a", "b") after gOut
end probe

on setter
  return "done"
end setter

function twice
  return the params && param(0) && the paramcount
end twice

on arguments
  put commandArguments() into tArgs
  put tArgs[2] & "|" & commandArguments(1) & "|" & the commandArguments of 2 into gOut
  put "|" & commandArguments(5) & "|" & the number of lines of tArgs[1] after gOut
end arguments

on whereAmI
  put the environment & "|" & environment() into gOut
end whereAmI

on describe
  put the version & "|" & the buildNumber & "|" & platform() & "|" & (the machine is empty) into gOut
  put "|" & line 1 of the commandNames & "|" & ("put" is among the lines of the commandNames) after gOut
  put "|" & ("length" is among the lines of the functionNames) after gOut
  put "|" & ("quote" is among the lines of the constantNames) after gOut
  put "|" & ("textfont" is among the lines of the propertyNames) after gOut
  put "|" & interrupt() after gOut
  put "|" & me & "|" & the target & "|" & target() & "|" & the waitDepth after gOut
end describe

on noArgument
  put commandArguments(0) into gOut
end noArgument

on digests
  put base64encode(md5digest("abc")) & "|" & base64encode(sha1digest("abc")) into gOut
end digests

on matrices
  put 1 into tGrid[1,1]
  put 2 into tGrid[1,2]
  put 3 into tGrid[1,3]
  put transpose(tGrid) into tFlipped
  put the extents of tGrid & "|" & extents(tFlipped) & "|" & tFlipped[3,1] into gOut
  put arrayDecode(arrayEncode(tGrid)) into tBack
  put "|" & tBack[1,2] & "|" & (the extents of "text") after gOut
end matrices
)";

TEST_F(EngineFunctionsTest, HandlerParametersAndTheResult) {
  button.setScriptRef(Utf8(kScript));
  ASSERT_EQ(Send("probe", {"x", "y"}), kQdExecStatusNormal) << ListText(gExecErrors);
  // The probe handler declares one parameter but is sent two, and paramCount counts what was
  // passed, hence 2. Inside twice, params, param(0) and paramcount describe that function's own
  // call, and param(0) is its name.
  EXPECT_EQ(Global("gOut"), "2|probe \"x\",\"y\"|y|2|done|twice(\"a\",\"b\") twice 2");
}

TEST_F(EngineFunctionsTest, CommandArgumentsByIndexAndWhole) {
  button.setScriptRef(Utf8(kScript));
  ASSERT_TRUE(button.parseScript(false, true)) << ListText(gParseErrors);
  ASSERT_TRUE(QdArrayCreateMutable(&gCommandArguments));
  // The line break inside the first argument is what makes the number of lines of tArgs[1] come
  // out as 2. No argument has index 5, and asking for it gives empty instead of an error.
  QdArrayStoreValueAtIndex(gCommandArguments, 1, Utf8("-v\nquiet"));
  QdArrayStoreValueAtIndex(gCommandArguments, 2, Utf8("setup.qd"));
  EXPECT_EQ(Send("arguments"), kQdExecStatusNormal) << ListText(gExecErrors);
  EXPECT_EQ(Global("gOut"), "setup.qd|-v\nquiet|setup.qd||2");
  EXPECT_EQ(Send("noArgument"), kQdExecStatusError);
  // Index 0 is an execution error, unlike an index past the end. The list is cleared afterwards so
  // that this error does not linger into the run below.
  EXPECT_EQ(ListText(gExecErrors).rfind("862,", 0), 0u) << ListText(gExecErrors);
  gExecErrors->clear();
  // The array belongs to the test, so it is released here, and the global is set to null so that
  // nothing reads it afterwards.
  QdValueRelease(gCommandArguments);
  gCommandArguments = nullptr;
  // An engine started without arguments has none, and the array is empty.
  EXPECT_EQ(Send("arguments"), kQdExecStatusNormal) << ListText(gExecErrors);
  EXPECT_EQ(Global("gOut"), "||||0");
}

TEST_F(EngineFunctionsTest, TheEnvironmentSaysWhetherThereIsAUserInterface) {
  button.setScriptRef(Utf8(kScript));
  for (bool headless : {false, true}) {
    // The checks in this loop do not end the test when they fail, so the flag is reset after the
    // loop in any case and does not leak into other tests.
    gNoUserInterface = headless;
    EXPECT_EQ(Send("whereAmI"), kQdExecStatusNormal) << ListText(gExecErrors);
    EXPECT_EQ(Global("gOut"), headless ? "installer command line|installer command line"
                                       : "installer|installer");
  }
  gNoUserInterface = false;
}

TEST_F(EngineFunctionsTest, TheEngineDescribesItselfAndTheRunningScript) {
  button.setScriptRef(Utf8(kScript));
  ASSERT_EQ(Send("describe"), kQdExecStatusNormal) << ListText(gExecErrors);
  // The version, build number and platform are compared literally, so this text has to change with
  // them. The first "false" says that the machine is not empty and the second is interrupt(); me
  // and both forms of the target name the button the message was sent to.
  EXPECT_EQ(Global("gOut"),
            "9.5.1|15505|Linux|false|_internal|true|true|true|true|false|"
            "button \"Go\"|button \"Go\"|button \"Go\"|0");
  // "the me" is no form of me.
  QdHandlerList list;
  EXPECT_FALSE(list.parse(nullptr, Utf8("on x\nget the me\nend x\n")));
  EXPECT_NE(ListText(gParseErrors).find("242,"), std::string::npos) << ListText(gParseErrors);
  gParseErrors->clear();
}

TEST_F(EngineFunctionsTest, DigestsMatricesAndArrayDecoding) {
  button.setScriptRef(Utf8(kScript));
  ASSERT_EQ(Send("digests"), kQdExecStatusNormal) << ListText(gExecErrors);
  // Digests are binary, so they are compared in base64: 16 bytes for MD5 and 20 for SHA-1.
  EXPECT_EQ(Global("gOut"), "kAFQmDzST7DWlj99KOF/cg==|qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
  ASSERT_EQ(Send("matrices"), kQdExecStatusNormal) << ListText(gExecErrors);
  // The extents give one line for each dimension, lowest and highest index: the grid of 1 by 3
  // reads 1,1 and 1,3, and its transpose the reverse. Element 3,1 of the transpose is the grid's
  // 1,3, which is 3. The 2 has survived encoding and decoding, and the extents of plain text are
  // empty.
  EXPECT_EQ(Global("gOut"), "1,1\n1,3|1,3\n1,1|3|2|");
}

}  // namespace
