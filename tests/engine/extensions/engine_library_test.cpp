// The engine library through a library extension that imports it: a handler that sends a
// function message back to a script handler, logs collected into one "logChanged", a post
// delivered by the wait loop, and the answers it gives with no script running.
#include <stdio.h>

#include <algorithm>
#include <utility>

#include "tests/engine/extensions/extension_fixture.h"

namespace {

// In an invoke line the first name after the handler receives its return value and the arguments
// follow, so "invoke send answer flag name arguments" leaves in answer what the script function
// returned. squareOf wraps its one parameter in a list first, because send takes the message's
// arguments as a list.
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
    ExtensionFixture::SetUp();
    // Setting the script replaces the one the base fixture wrote, so the run handler is repeated
    // here; Run sends "run" to this card and depends on it. logChanged ends each text with "|",
    // which makes the number of messages countable. The results go into globals because the tests
    // read them from outside the script.
    card_->setScriptRef(
        Utf8("on run pCommand\n  global gOut\n  do pCommand\n"
             "  if gOut is empty then put the result into gOut\nend run\n"
             "function square pNumber\n  return pNumber * pNumber\nend square\n"
             "on logChanged pText\n  global gLog\n  put pText & \"|\" after gLog\nend logChanged\n"
             "on arrive\n  global gArrived\n  put \"arrived\" into gArrived\nend arrive\n"));
    ASSERT_EQ(Load(Assemble(kTalker)), "");
  }
};

// The call goes out and back: run executes "squareOf 7", the extension sends "square" with a list
// holding 7, and the card's function returns 7 * 7. The statement puts nothing into gOut, so run
// copies the result, 49, there.
TEST_F(EngineLibraryTest, AHandlerSendsAFunctionMessageBackToAScript) {
  EXPECT_EQ(Run("squareOf 7"), "49");
  // Starts at false so that only the call can make it true. The answer is still available after
  // the handler that sent the message has returned.
  bool handled = false;
  QdEngineEvalMessageWasHandled(&handled);
  EXPECT_TRUE(handled);
}

TEST_F(EngineLibraryTest, TwoLogsInOnePassGiveOneLogChanged) {
  Run("logTwice");
  EXPECT_EQ(Global("gLog"), "");
  QdEventQueueDispatch();
  // The texts arrive in quotes with a line break between them. The single "|" at the end shows one
  // message; two messages would have left one after each text.
  EXPECT_EQ(Global("gLog"), "\"first\"\n\"second\"|");
}

TEST_F(EngineLibraryTest, APostArrivesOnTheNextPassOfTheWaitLoop) {
  Run("postArrive");
  EXPECT_EQ(Global("gArrived"), "");
  // A wait of length 0 still makes a pass of the loop, and that pass delivers the posted message.
  gScreen->wait(0, true, true);
  EXPECT_EQ(Global("gArrived"), "arrived");
}

// Without a running script the caller is the script object for nothing and the delimiters are
// the defaults.
TEST_F(EngineLibraryTest, AnswersWithNoScriptRunning) {
  // The caller comes back as an owned reference, released below. It is a real value even here, one
  // that can be asked whether it exists, and not a null.
  QdValueRef caller = nullptr;
  QdEngineEvalCaller(&caller);
  ASSERT_NE(caller, nullptr);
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

// A script object is a reference that does not keep its card alive. After the card is deleted the
// value is still held, and asking whether it exists, describing it and sending to it must each
// notice the deletion.
TEST_F(EngineLibraryTest, ScriptObjectsOutliveTheirObjects) {
  QdCard *extra = NewCard(stack_, "extra");
  gDefaultStack = stack_;
  QdAutoRef<QdValueRef> found(QdEngineExecResolveScriptObject(Utf8("card \"extra\"")));
  QdAutoRef<QdValueRef> again(QdEngineExecResolveScriptObject(Utf8("card \"extra\"")));
  QdAutoRef<QdValueRef> missing(QdEngineExecResolveScriptObject(Utf8("card \"gone\"")));
  // The text begins with a valid reference but goes on after it, and the leftover word makes the
  // whole text name nothing.
  QdAutoRef<QdValueRef> trailing(QdEngineExecResolveScriptObject(Utf8("card \"extra\" of")));
  ASSERT_NE(found.get(), nullptr);
  EXPECT_TRUE(QdValueIsEqualTo(found, again));
  bool exists = false;
  QdEngineEvalScriptObjectExists(found, &exists);
  EXPECT_TRUE(exists);
  for (QdValueRef nothing : {missing.get(), trailing.get()}) {
    QdEngineEvalScriptObjectExists(nothing, &exists);
    EXPECT_FALSE(exists);
  }
  // The card leaves the stack before it is deleted, so that the stack keeps no pointer to freed
  // memory.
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
  // The base TearDown fails a test that ends with an error pending, so the one raised by the
  // refusal is cleared here.
  QdErrorReset();
}

// Each handler takes an object as text, resolves it to a script object in a local and passes that
// to the engine library. Answers given through an out parameter sit last in the invoke line, as
// value does in "invoke getprop ignored pName object value". setprop takes the new value before
// the name and the object. childrenOf returns the length of the list, a plain number the script
// can compare.
const char kInspector[] = R"(module inspect.lib kind 2
dependency com.zortavel.engine
dependency com.zortavel.list
import count from com.zortavel.list handler QdListEvalNumberOfElementsIn
import resolve from com.zortavel.engine handler QdEngineExecResolveScriptObject
import getprop from com.zortavel.engine handler QdEngineExecGetPropertyOfScriptObject
import setprop from com.zortavel.engine handler QdEngineExecSetPropertyOfScriptObject
import owner from com.zortavel.engine handler QdEngineEvalOwnerOfScriptObject
import children from com.zortavel.engine handler QdEngineEvalChildrenOfScriptObject
import ScriptObject from com.zortavel.engine type ScriptObject
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type object.t defined ScriptObject
type get.type handler (in pId as any.t, in pName as any.t) returns oany.t
type set.type handler (in pId as any.t, in pName as any.t, in pValue as any.t) returns oany.t
type one.type handler (in pId as any.t) returns oany.t
value shortName "short name"
handler propertyOf get.type
  local object as object.t
  local value as oany.t
  local ignored as oany.t
  invoke resolve object pId
  invoke getprop ignored pName object value
  return value
end
handler changeProperty set.type
  local object as object.t
  local ignored as oany.t
  invoke resolve object pId
  invoke setprop ignored pValue pName object
  return
end
handler ownerOf one.type
  local object as object.t
  local parent as object.t
  local name as any.t
  local value as oany.t
  local ignored as oany.t
  invoke resolve object pId
  invoke owner ignored object parent
  assign-constant name shortName
  invoke getprop ignored name parent value
  return value
end
handler childrenOf one.type
  local object as object.t
  local list as oany.t
  local ignored as oany.t
  local number as oany.t
  invoke resolve object pId
  invoke children ignored object list
  invoke count ignored list number
  return number
end
export propertyOf
export changeProperty
export ownerOf
export childrenOf
)";

// Gives the stack a second card and makes it the default stack, so that "card 2" and "this stack"
// can be resolved from C++ too, with no script running.
class ScriptObjectAccessTest : public ExtensionFixture {
 protected:
  void SetUp() override {
    ExtensionFixture::SetUp();
    extra_ = NewCard(stack_, "extra");
    gDefaultStack = stack_;
    ASSERT_EQ(Load(Assemble(kInspector)), "");
  }
  // Points to a card that sits in stack_. Once a test has removed and deleted the card, the
  // pointer must not be used again.
  QdCard *extra_ = nullptr;
};

// An extension reads and writes engine and custom properties and walks owners and children.
TEST_F(ScriptObjectAccessTest, AnExtensionReadsAndWritesProperties) {
  EXPECT_EQ(Run("propertyOf \"card 2\", \"short name\""), "extra");
  // The script itself reads the new name back, which shows that the card has changed and not just
  // the extension's view of it.
  EXPECT_EQ(Run("changeProperty \"card 2\", \"name\", \"renamed\"\n"
                "put the short name of card 2 into gOut"),
            "renamed");
  // uTag is no engine property, so setting it creates a custom property of the card. The text that
  // reaches gOut is the result propertyOf leaves, copied there by run.
  EXPECT_EQ(Run("changeProperty \"card 1\", \"uTag\", \"blue\"\n"
                "propertyOf \"card 1\", \"uTag\""),
            "blue");
  EXPECT_EQ(Run("put the uTag of card 1 into gOut"), "blue");
  EXPECT_EQ(Run("ownerOf \"card 2\""), "Home");
  EXPECT_EQ(Run("childrenOf \"this stack\""), "2");
  // A name that stands for no object gives an object that does not exist.
  EXPECT_NE(Run("propertyOf \"card 9\", \"short name\"").find("error"), std::string::npos);
}

TEST_F(ScriptObjectAccessTest, OwnersChildrenAndNames) {
  QdAutoRef<QdValueRef> card(QdEngineExecResolveScriptObject(Utf8("card 2")));
  QdAutoRef<QdValueRef> stack(QdEngineExecResolveScriptObject(Utf8("this stack")));
  QdValueRef owner = nullptr;
  QdEngineEvalOwnerOfScriptObject(stack, &owner);
  ASSERT_NE(owner, nullptr);
  bool exists = true;
  QdEngineEvalScriptObjectExists(owner, &exists);
  EXPECT_FALSE(exists) << "a top-level stack has no owner";
  // owner is reused for the next answer, and each answer is an owned reference, so it is released
  // before the variable is overwritten or it would leak.
  QdValueRelease(owner);
  QdEngineEvalOwnerOfScriptObject(card, &owner);
  EXPECT_EQ(QdEngineScriptObjectGetObject(owner), stack_);
  QdValueRelease(owner);
  QdProperListRef children = nullptr;
  QdEngineEvalChildrenOfScriptObject(stack, &children);
  ASSERT_NE(children, nullptr);
  ASSERT_EQ(QdProperListGetLength(children), 2u);
  // The elements are borrowed from the list and not released one by one, so the list has to live
  // until the last of them has been checked.
  EXPECT_EQ(QdEngineScriptObjectGetObject(QdProperListFetchElementAtIndex(children, 0)), card_);
  EXPECT_EQ(QdEngineScriptObjectGetObject(QdProperListFetchElementAtIndex(children, 1)), extra_);
  QdValueRelease(children);
  // An adjective is part of the lookup: "name" gives 217 and "short name" 218. An adjective before
  // an unknown word gives 1, while an unknown word alone gives 361. "name of" also gives 361,
  // because the whole text has to match and not only its first word.
  const struct {
    const char *name;
    uint32_t property;
  } names[] = {{"short name", 218}, {"short foo", 1}, {"name of", 361},
               {"name", 217},       {"long id", 224}, {"myCustomThing", 361}};
  for (const auto &c : names)
    EXPECT_EQ(QdEngineLookupPropertyName(Utf8(c.name)), c.property) << c.name;
  // With script access withheld, resolving is refused; owner and children still answer.
  QdEngineDisallowScriptAccess();
  QdAutoRef<QdValueRef> refused(QdEngineExecResolveScriptObject(Utf8("card 2")));
  EXPECT_EQ(refused.get(), nullptr);
  EXPECT_EQ(QdTestCaughtMessage(), "script access not allowed");
  QdEngineEvalOwnerOfScriptObject(card, &owner);
  EXPECT_NE(owner, nullptr);
  QdValueRelease(owner);
  // The switch outlasts the test, so access has to be given back or later tests could not resolve
  // an object.
  QdEngineAllowScriptAccess();
}

TEST_F(ScriptObjectAccessTest, KeysAndPaths) {
  bool down = true;
  QdEngineEvalKeyIsDown(5, false, &down);
  EXPECT_FALSE(down);
  const uint32_t saved = gEventModifiers;
  gEventModifiers = 0x80;
  QdEngineEvalKeyIsDown(4, true, &down);
  EXPECT_TRUE(down);
  QdEngineEvalKeyIsDown(0, true, &down);
  EXPECT_FALSE(down);
  gEventModifiers = saved;
  QdAutoRef<QdStringRef> absolute(QdEngineExecResolveFilePath(Utf8("/tmp/x.txt")));
  EXPECT_EQ(Text(absolute), "/tmp/x.txt");
  // stack_ is the default stack, so its file name fixes the folder that relative paths start from,
  // /work/stacks, and "./" is dropped in joining. The test creates none of these folders; the
  // answer comes from the text of the paths.
  stack_->setFileName(Utf8("/work/stacks/home.quv"));
  QdAutoRef<QdStringRef> relative(QdEngineExecResolveFilePath(Utf8("./data/a.txt")));
  EXPECT_EQ(Text(relative), "/work/stacks/data/a.txt");
}

// A value as text: arrays with their keys in caseless order, lists in brackets.
std::string ValueText(QdValueRef value) {
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeBoolean:
      return value == kQdTrue ? "true" : "false";
    case kQdValueTypeCodeNumber: {
      char buffer[32];
      // %g writes whole numbers without a decimal point, so a line number held as 12.0 reads "12"
      // in the expected text.
      snprintf(buffer, sizeof buffer, "%g", QdNumberFetchAsReal(static_cast<QdNumberRef>(value)));
      return buffer;
    }
    case kQdValueTypeCodeString:
      return QdTestText(static_cast<QdStringRef>(value));
    case kQdValueTypeCodeProperList: {
      QdProperListRef list = static_cast<QdProperListRef>(value);
      std::string text = "[";
      for (uint32_t i = 0; i < QdProperListGetLength(list); i++)
        text += (i ? ", " : "") + ValueText(QdProperListFetchElementAtIndex(list, i));
      return text + "]";
    }
    case kQdValueTypeCodeArray: {
      // The entries are collected before anything is written, because the expected text cannot
      // rely on the order in which the array hands them out.
      std::vector<std::pair<std::string, std::string>> entries;
      uintptr_t at = 0;
      QdNameRef key = nullptr;
      QdValueRef element = nullptr;
      while (QdArrayIterate(static_cast<QdArrayRef>(value), &at, &key, &element))
        entries.emplace_back(QdTestText(QdNameGetString(key)), ValueText(element));
      auto lower = [](std::string t) {
        for (char &c : t) c = char(tolower(c));
        return t;
      };
      // Lower case serves the comparison only; the entries keep their spelling. By plain character
      // codes "Zed" would come before "bump", here it comes after.
      std::sort(entries.begin(), entries.end(),
                [&](const auto &a, const auto &b) { return lower(a.first) < lower(b.first); });
      std::string text = "{";
      for (size_t i = 0; i < entries.size(); i++)
        text += (i ? ", " : "") + entries[i].first + ": " + entries[i].second;
      return text + "}";
    }
    default:
      return "<other>";
  }
}

// The description of a script, keyed by handler name, with line ranges and, with details, the
// private handlers and what the script and each handler declare.
TEST_F(ScriptObjectAccessTest, DescribesTheScriptOfAnObject) {
  // Lines count from 1 over the whole text: the command bump fills 4 to 9, hidden 10 to 11, the
  // function bump 12 to 14 and the getprop handler 15 to 17. Two handlers share the name bump,
  // which matters below because the description is keyed by name.
  extra_->setScriptRef(
      Utf8("constant kSize = 3\nlocal sCount, sName\nglobal gShared\n"
           "on bump pA, pB\n  local tSum\n  global gOther\n  constant kStep = 2\n"
           "  put pA + pB into tSum\nend bump\n"
           "private on hidden\nend hidden\n"
           "function bump pX\n  return pX\nend bump\n"
           "getprop uColour\n  return \"red\"\nend uColour\n"));
  QdAutoRef<QdValueRef> card(QdEngineExecResolveScriptObject(Utf8("card 2")));
  QdAutoRef<QdArrayRef> plain, detailed;
  ASSERT_TRUE(QdEngineExecDescribeScriptOfScriptObject(card, false, &plain));
  ASSERT_TRUE(QdEngineExecDescribeScriptOfScriptObject(card, true, &detailed));
  QdValueRef value = nullptr;
  ASSERT_TRUE(QdArrayFetchValue(plain, false, QdNAME("valid"), &value));
  EXPECT_EQ(value, kQdTrue);
  // No script-level names without details; the private handler is left out.
  EXPECT_FALSE(QdArrayFetchValue(plain, false, QdNAME("locals"), &value));
  ASSERT_TRUE(QdArrayFetchValue(plain, false, QdNAME("handlers"), &value));
  EXPECT_EQ(ValueText(value),
            "{bump: {end_line: 14, is_private: false, parameters: [pX], start_line: 12, "
            "type: function}, uColour: {end_line: 17, is_private: false, parameters: [], "
            "start_line: 15, type: getprop}}");
  ASSERT_TRUE(QdArrayFetchValue(detailed, false, QdNAME("handlers"), &value));
  QdValueRef hidden = nullptr;
  ASSERT_TRUE(QdArrayFetchValue(static_cast<QdArrayRef>(value), false, QdNAME("hidden"), &hidden));
  // hidden declares nothing, yet its locals hold "it", which is there without a declaration.
  EXPECT_EQ(ValueText(hidden),
            "{constants: [], end_line: 11, globals: [], is_private: true, locals: [it], "
            "parameters: [], start_line: 10, type: command}");
  for (const auto &[key, text] : std::vector<std::pair<const char *, std::string>>{
           {"constants", "{kSize: 3}"}, {"locals", "[sCount, sName]"}, {"globals", "[gShared]"}})
    ASSERT_TRUE(QdArrayFetchValue(detailed, false, QdNAME(key), &value) &&
                ValueText(value) == text)
        << key << ": " << ValueText(value);
  // The command handler's details, through the property the development tools read.
  EXPECT_EQ(Run("put the quvscriptdescription of card 2 into tD\n"
                "put tD[\"handlers\"][\"hidden\"][\"is_private\"] into gOut"),
            "true");
  extra_->setScriptRef(
      Utf8("on bump pA, pB\n  local tSum\n  global gOther\n  constant kStep = 2\nend bump\n"));
  // A new text is compiled again as setting the script property does.
  extra_->parseScript(false, true);
  ASSERT_TRUE(QdEngineExecDescribeScriptOfScriptObject(card, true, &detailed));
  ASSERT_TRUE(QdArrayFetchValue(detailed, false, QdNAME("handlers"), &value));
  // With no function of the same name, the command bump now has the key. Its constant is listed by
  // name alone, while at script level a constant comes with its value, as in {kSize: 3}.
  EXPECT_EQ(ValueText(value),
            "{bump: {constants: [kStep], end_line: 5, globals: [gOther], is_private: false, "
            "locals: [it, tSum], parameters: [pA, pB], start_line: 1, type: command}}");
  // A script that does not compile is described by its validity alone.
  extra_->setScriptRef(Utf8("on broken\n  put 1 +\nend oops\n"));
  extra_->parseScript(false, true);
  ASSERT_TRUE(QdEngineExecDescribeScriptOfScriptObject(card, true, &detailed));
  // The whole array is compared, so this also shows that no handlers key remains from the previous
  // text, even with details asked for.
  EXPECT_EQ(ValueText(detailed), "{valid: false}");
  // A deleted object no longer has a script to describe.
  stack_->removeCard(extra_);
  delete extra_;
  EXPECT_FALSE(QdEngineExecDescribeScriptOfScriptObject(card, false, &detailed));
  EXPECT_EQ(QdTestCaughtMessage(), "object does not exist");
}

}  // namespace
