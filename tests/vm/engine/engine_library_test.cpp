// The engine library through a library extension that imports it: a handler that sends a
// function message back to a script handler, logs collected into one "logChanged", a post
// delivered by the wait loop, and the answers it gives with no script running.
#include "tests/vm/engine/extension_fixture.h"

namespace {

// Drives the engine's entry points from two sides: from module handlers written in the assembler
// text below, and by direct calls from C++. SetUp gives the card a script whose handlers record
// what reaches them in globals, then loads the module. The tests start a module handler, check
// that logs and posts have not arrived yet, run the event queue or the wait loop, and look at the
// globals again. In the text, the first register after the handler's name in an invoke takes the
// result.
const char kTalker[] = R"(module talk.lib kind 2
dependency com.zortavel.engine
import send from com.zortavel.engine handler QdEngineExecSendWithArguments
import log from com.zortavel.engine handler QdEngineExecLog
import post from com.zortavel.engine handler QdEngineExecPost
type any.t foreign "QdAnyTypeInfo"
type string.t foreign "QdStringTypeInfo"
type square.type handler (in x as string.t) returns any.t
type plain.type handler () returns any.t
value yes true
value squareName "square"
value first "first"
value second "second"
value arrive "arrive"
handler squareOf square.type
  local flag as any.t
  local name as any.t
  local arguments as any.t
  local answer as any.t
  assign-constant flag yes
  assign-constant name squareName
  assign-list arguments x
  invoke send answer flag name arguments
  return answer
end
handler logTwice plain.type
  local text as any.t
  local ignored as any.t
  assign-constant text first
  invoke log ignored text
  assign-constant text second
  invoke log ignored text
  return
end
handler postArrive plain.type
  local text as any.t
  local ignored as any.t
  assign-constant text arrive
  invoke post ignored text
  return
end
export squareOf
export logTwice
export postArrive
)";

class EngineLibraryTest : public ExtensionFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first, before card_ is given its script and the module is loaded.
    ExtensionFixture::SetUp();
    // The run handler takes the result only if the command left gOut empty. logChanged adds a bar
    // after each message, so the bars in gLog count the deliveries.
    card_->setScriptRef(
        Utf8("on run pCommand\n  global gOut\n  do pCommand\n"
             "  if gOut is empty then put the result into gOut\nend run\n"
             "function square pNumber\n  return pNumber * pNumber\nend square\n"
             "on logChanged pText\n  global gLog\n  put pText & \"|\" after gLog\nend logChanged\n"
             "on arrive\n  global gArrived\n  put \"arrived\" into gArrived\nend arrive\n"));
    ASSERT_EQ(Load(Assemble(kTalker)), "");
  }
};

TEST_F(EngineLibraryTest, AHandlerSendsAFunctionMessageBackToAScript) {
  // squareOf puts 7 in a one-element list and sends "square" with it; the script's function
  // returns 7 * 7, and that answer travels back through the module.
  EXPECT_EQ(Run("squareOf 7"), "49");
  bool handled = false;
  QdEngineEvalMessageWasHandled(&handled);
  EXPECT_TRUE(handled);
}

TEST_F(EngineLibraryTest, TwoLogsInOnePassGiveOneLogChanged) {
  Run("logTwice");
  EXPECT_EQ(Global("gLog"), "");
  QdEventQueueDispatch();
  // The two texts are quoted and joined by a newline. The single bar at the end shows that one
  // message carried both.
  EXPECT_EQ(Global("gLog"), "\"first\"\n\"second\"|");
}

TEST_F(EngineLibraryTest, APostArrivesOnTheNextPassOfTheWaitLoop) {
  Run("postArrive");
  EXPECT_EQ(Global("gArrived"), "");
  // The post was only queued until here; a wait of zero length is enough to deliver it.
  gScreen->wait(0, true, true);
  EXPECT_EQ(Global("gArrived"), "arrived");
}

// Without a running script the caller is the script object for nothing and the delimiters are
// the defaults.
TEST_F(EngineLibraryTest, AnswersWithNoScriptRunning) {
  QdValueRef caller = nullptr;
  QdEngineEvalCaller(&caller);
  ASSERT_NE(caller, nullptr);
  // Starts as true, so the test passes only if the call really writes false.
  bool exists = true;
  QdEngineEvalScriptObjectExists(caller, &exists);
  EXPECT_FALSE(exists);
  QdValueRelease(caller);
  QdAutoRef<QdStringRef> item, line;
  QdEngineEvalTheItemDelimiter(&item);
  QdEngineEvalTheLineDelimiter(&line);
  EXPECT_EQ(Text(item), ",");
  EXPECT_EQ(Text(line), "\n");
}

TEST_F(EngineLibraryTest, ScriptObjectsOutliveTheirObjects) {
  QdCard *extra = NewCard(stack_, "extra");
  // The references below name no stack, so the default stack is where the card is looked up.
  gDefaultStack = stack_;
  QdAutoRef<QdValueRef> found(QdEngineExecResolveScriptObject(Utf8("card \"extra\"")));
  QdAutoRef<QdValueRef> again(QdEngineExecResolveScriptObject(Utf8("card \"extra\"")));
  QdAutoRef<QdValueRef> missing(QdEngineExecResolveScriptObject(Utf8("card \"gone\"")));
  QdAutoRef<QdValueRef> trailing(QdEngineExecResolveScriptObject(Utf8("card \"extra\" of")));
  ASSERT_NE(found.get(), nullptr);
  EXPECT_TRUE(QdValueIsEqualTo(found, again));
  bool exists = false;
  QdEngineEvalScriptObjectExists(found, &exists);
  EXPECT_TRUE(exists);
  // A card that isn't there and a valid reference followed by leftover text come to the same:
  // neither stands for an existing object.
  for (QdValueRef nothing : {missing.get(), trailing.get()}) {
    QdEngineEvalScriptObjectExists(nothing, &exists);
    EXPECT_FALSE(exists);
  }
  // The card leaves its stack before it is deleted, so the stack is not left listing a dead card.
  // The value in found is still held and has to notice the deletion itself.
  stack_->removeCard(extra);
  delete extra;
  QdEngineEvalScriptObjectExists(found, &exists);
  EXPECT_FALSE(exists);
  QdAutoRef<QdStringRef> description;
  ASSERT_TRUE(QdValueCopyDescription(found, &description));
  EXPECT_EQ(Text(description), "<deleted script object>");
  QdAutoRef<QdValueRef> sent(QdEngineExecSendToScriptObject(false, Utf8("x"), found));
  EXPECT_EQ(sent.get(), nullptr);
  EXPECT_EQ(QdTestCaughtMessage(), "object does not exist");
}

// Only functions the program's own modules bound may be called on every pass.
TEST_F(EngineLibraryTest, RunLoopActionsRefuseArbitraryAddresses) {
  void *action = nullptr;
  EXPECT_FALSE(QdEngineAddRunloopAction(reinterpret_cast<void *>(&QdEngineRunloopBreakWait),
                                        nullptr, &action));
  EXPECT_EQ(action, nullptr);
  // The refusal leaves an error pending; clearing it keeps it out of whatever runs next.
  QdErrorReset();
}

}  // namespace
