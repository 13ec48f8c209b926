// Calls of handlers by name from a running handler: a call the running script itself answers
// reaches the same handlers, in the same order, as the full message path does, while front
// scripts, behaviours, passes and script changes come and go between and during calls. Every
// case runs on closed objects and again on open ones.
#include <string>

#include "engine/commands/commands.h"
#include "script_run_fixture.h"
#include "tests/engine/object/test_objects.h"

namespace {

// A behaviour use is the object it names.
class BehaviorServices : public QdStackServices {
 public:
  QdObject *getBehaviorObject(QdParentScriptUse *use) override {
    return reinterpret_cast<QdObject *>(use);
  }
};

// The button's script (handler "t" is sent), the card's and the behaviour's; the behaviour is
// set on the button before the second send when `behaviourBetween`; the button's script is
// replaced by `scriptBetween` before it when given; gOut after each of the two sends.
struct CallCase {
  const char *name;
  const char *button;
  const char *card;
  const char *behaviour;
  bool behaviourBetween;
  const char *scriptBetween;
  const char *first;
  const char *second;
};

const CallCase kCases[] = {
    {"own handler with parameters",
     "on t\n  f 1, \"b\"\n  f\n  put twice(21) after gOut\nend t\n"
     "on f pA, pB\n  put the paramCount & param(2) & pA & \",\" after gOut\nend f\n"
     "function twice pN\n  return pN * 2\nend twice\n",
     "", "", false, nullptr, "2b1,0,42", "2b1,0,42"},
    {"a handler that is not in the script goes up the path",
     "on t\n  f\n  g\nend t\non f\n  put \"own,\" after gOut\nend f\n",
     "on g\n  put \"card\" after gOut\nend g\n", "", false, nullptr, "own,card", "own,card"},
    {"a pass goes on to the owner",
     "on t\n  f\nend t\non f\n  put \"own,\" after gOut\n  pass f\nend f\n",
     "on f\n  put \"card\" after gOut\nend f\n", "", false, nullptr, "own,card", "own,card"},
    {"a front script inserted during the run sees the next call first",
     "on t\n  f\n  enterFront\n  f\nend t\non f\n  put \"own,\" after gOut\nend f\n",
     "on enterFront\n  insert the script of me into front\nend enterFront\n"
     "on f\n  put \"front,\" after gOut\nend f\n",
     "", false, nullptr, "own,front,", "front,front,"},
    {"a back script does not come before the own handler",
     "on t\n  f\n  enterBack\n  f\n  g\nend t\non f\n  put \"own,\" after gOut\nend f\n",
     "on enterBack\n  insert the script of me into back\nend enterBack\n"
     "on f\n  put \"back,\" after gOut\nend f\non g\n  put \"g\" after gOut\nend g\n",
     "", false, nullptr, "own,own,g", "own,own,g"},
    {"a behaviour set between calls runs its before and after handlers",
     "on t\n  f\nend t\non f\n  put \"own,\" after gOut\nend f\n", "",
     "before f\n  put \"before,\" after gOut\nend f\nafter f\n  put \"after\" after gOut\nend f\n",
     true, nullptr, "own,", "before,own,after"},
    {"a script replaced between calls answers with its new handler",
     "on t\n  f\nend t\non f\n  put \"old\" after gOut\nend f\n", "", "", false,
     "on t\n  f\nend t\non f\n  put \"new\" after gOut\nend f\n", "old", "new"},
    {"a handler of the called name added to the script answers from then on", "on t\n  f\nend t\n",
     "on f\n  put \"card\" after gOut\nend f\n", "", false,
     "on t\n  f\nend t\non f\n  put \"own\" after gOut\nend f\n", "card", "own"},
    {"parameters are fresh copies of the arguments on every call",
     "on t\n  put \"a\" into tA\n  put 1 into tArr[1]\n  f tA, tArr, tUnset, 4\n  f tA, tArr\n"
     "  put tA & tArr[1] after gOut\nend t\n"
     "on f pA, pB, pC\n  put pA & pB[1] & pC & param(4) & the paramCount & \",\" after gOut\n"
     "  put \"z\" into pA\n  put 9 into pB[1]\nend f\n",
     "", "", false, nullptr, "a1tUnset44,a12,a1", "a1tUnset44,a12,a1"},
    {"arguments of every kind reach fresh parameters on each call from one site",
     "on t\n  put 3 into tN\n  put \"x\" into tS\n  put 1 into tArr[1]\n  repeat 2 times\n"
     "    f tN, tS, tArr, tUnset, \"lit\", 7\n    put tN & tS & tArr[1] & \",\" after gOut\n"
     "  end repeat\nend t\n"
     "on f pN, pS, pA, pU, pL, pK\n  put pN & pS & pA[1] & pU & pL & pK & \";\" after gOut\n"
     "  add 1 to pN\n  put \"y\" after pS\n  put 2 into pA[1]\n  put \"z\" after pL\n"
     "  add 1 to pK\nend f\n",
     "", "", true, nullptr, "3x1tUnsetlit7;3x1,3x1tUnsetlit7;3x1,",
     "3x1tUnsetlit7;3x1,3x1tUnsetlit7;3x1,"},
    {"a pass hands the owner the arguments as the caller gave them",
     "on t\n  f 1\nend t\non f pA\n  put pA after gOut\n  put 2 into pA\n  pass f\nend f\n",
     "on f pA\n  put pA after gOut\nend f\n", "", false, nullptr, "11", "11"},
    {"a handler without statements empties the result",
     "on t\n  r\n  put the result after gOut\n  e 1, 2\n  put \",\" & the result after gOut\n"
     "end t\non r\n  return \"x\"\nend r\non e pA, pB\nend e\n",
     "", "", false, nullptr, "x,", "x,"},
    {"a handler without statements still needs a variable for a by-reference parameter",
     "on t\n  put 1 into gOut\n  b 1\nend t\non b @pA\nend b\n", "", "", false, nullptr,
     "error 242", "error 242"},
    {"one call site sees a front script inserted between two of its calls",
     "on t\n  repeat with i = 1 to 2\n    f i\n    if i = 1 then enterFront\n  end repeat\nend t\n"
     "on f pN\n  put \"own\" & pN & \",\" after gOut\nend f\n",
     "on enterFront\n  insert the script of me into front\nend enterFront\n"
     "on f pN\n  put \"front\" & pN & \",\" after gOut\nend f\n",
     "", false, nullptr, "own1,front2,", "front1,front2,"},
    {"a front script that passes lets the own handler run",
     "on t\n  enterFront\n  f 1\n  put twice(2) after gOut\nend t\n"
     "on f pN\n  put \"own\" & pN & \",\" after gOut\nend f\n"
     "function twice pN\n  return pN * 2\nend twice\n",
     "on enterFront\n  insert the script of me into front\nend enterFront\n"
     "on f\n  put \"front,\" after gOut\n  pass f\nend f\n",
     "", false, nullptr, "front,own1,4", "front,own1,4"},
    {"a function's result, the result and it after own calls",
     "on t\n  put twice(3) & \",\" & the result & \",\" after gOut\n  v\n"
     "  put it & \",\" & the result after gOut\nend t\n"
     "function twice pN\n  return pN * 2\nend twice\non v\n  return \"x\" for value\nend v\n",
     "", "", false, nullptr, "6,6,x,", "6,6,x,"},
    {"a function returns what a variable holds: a number it keeps as one, a text or a name",
     "on t\n  put 2 into tN\n  put doubled(tN) + 1 into tSum\n"
     "  put tSum & \",\" & the result & \",\" & textOf() & \",\" & nameOf() after gOut\n"
     "  set the numberFormat to \"0.0\"\n  put \",\" & doubled(1) after gOut\nend t\n"
     "function doubled pN\n  put pN * 2 into tX\n  return tX\nend doubled\n"
     "function textOf\n  put \"a\" into tX\n  return tX\nend textOf\n"
     "function nameOf\n  return tNone\nend nameOf\n",
     "", "", false, nullptr, "5,4,a,tNone,2.0", "5,4,a,tNone,2.0"},
    {"a variable argument is read when its parameter is bound, after the later arguments",
     "global gX, gA\non t\n  put 1 into gX\n  put 1 into gA[1]\n  f gX, gA[1], bump()\nend t\n"
     "on f pA, pB, pC\n  put pA & pB & pC after gOut\nend f\n"
     "function bump\n  put 2 into gX\n  put 2 into gA[1]\n  return 3\nend bump\n",
     "", "", true, nullptr, "223", "223"},
    {"a handler's locals and it start afresh on every call",
     "on t\n  f\n  f\nend t\non f\n  put tLocal & it & \",\" after gOut\n"
     "  put \"x\" into tLocal\n  get 5\nend f\n",
     "", "", true, nullptr, "tLocal,tLocal,", "tLocal,tLocal,"},
    {"by-reference parameters change the caller's variable and element",
     "on t\n  put 1 into tA\n  put 1 into tB[2]\n  b tA, tB[2]\n  put tA & tB[2] after gOut\n"
     "end t\non b @pA, @pB\n  add 1 to pA\n  add 2 to pB\nend b\n",
     "", "", true, nullptr, "23", "23"},
    {"a call of many arguments",
     "on t\n  f 1, 2, 3, 4, 5, 6, 7\n  put g(1, 2, 3, 4, 5, 6, 7, 8) after gOut\nend t\n"
     "on f\n  put the paramCount & param(7) after gOut\nend f\n"
     "function g\n  return the paramCount & param(8)\nend g\n",
     "", "", false, nullptr, "7788", "7788"},
    {"a pass hands the owner variables and elements to bind by reference",
     "on t\n  put 1 into a\n  put 2 into b\n  put 3 into c\n  put 4 into d\n"
     "  put 5 into e[1]\n  f a, b, c, d, e[1]\n  put \",\" & e[1] after gOut\nend t\n"
     "on f p1, p2, p3, p4, p5\n  put p1 & p2 & p3 & p4 & p5 & \",\" after gOut\n"
     "  put 0 into p5\n  pass f\nend f\n",
     "on f @p1, p2, p3, p4, @p5\n  put p1 + p5 after gOut\n  add 10 to p5\nend f\n", "", true,
     nullptr, "12345,6,15", "12345,6,15"},
    {"locals a do declares reach the handler's recursion and no later run",
     "on t\n  r 1, empty, empty\n  r 1, \"tX\", \"one\"\n  r 1, \"tY\", \"two\"\nend t\n"
     "on r pN, pName, pValue\n  if pN = 2 then\n"
     "    if pName is not empty then do \"put \" & pName & \" after gOut\"\n    exit r\n  end if\n"
     "  if pName is not empty then do \"local \" & pName & \" = \" & quote & pValue & quote\n"
     "  r 2, pName, pValue\nend r\n",
     "", "", false, nullptr, "onetwo", "onetwo"},
    {"a pass after a recursion through the same call site hands on this run's arguments",
     "on t\n  f 2\nend t\non f pN\n  if pN > 0 then f pN - 1\n  put pN & \",\" after gOut\n"
     "  pass f\nend f\n",
     "on f pN\n  put \"c\" & pN & \",\" after gOut\nend f\n", "", true, nullptr, "0,c0,1,c1,2,c2,",
     "0,c0,1,c1,2,c2,"},
    {"each level of a recursion keeps its own locals and parameters",
     "on t\n  r 3\n  put sumTo(4) after gOut\nend t\n"
     "on r pN\n  put \"v\" & pN into tMine\n  if pN > 1 then r pN - 1\n"
     "  put tMine & pN & \",\" after gOut\nend r\n"
     "function sumTo pN\n  if pN = 0 then return 0\n  put pN into tOwn\n"
     "  put sumTo(pN - 1) into tRest\n  return tOwn + tRest\nend sumTo\n",
     "", "", false, nullptr, "v11,v22,v33,10", "v11,v22,v33,10"},
    {"a do stores into the handler's locals, and none of it lasts to the next call",
     "on t\n  f\n  f\nend t\n"
     "on f\n  put tNew & \",\" after gOut\n  do \"put 1 into tNew\"\n"
     "  put tNew & \",\" after gOut\n  do \"put 2 into tOnlyDo\"\n"
     "  do \"put tOnlyDo & \" & quote & \",\" & quote & \" after gOut\"\nend f\n",
     "", "", true, nullptr, "tNew,1,2,tNew,1,2,", "tNew,1,2,tNew,1,2,"},
    {"an own handler that passes, then a behaviour's handler of the name",
     "on t\n  f 1\nend t\non f pN\n  put \"own\" & pN & \",\" after gOut\n  pass f\nend f\n",
     "on f pN\n  put \"card\" & pN after gOut\nend f\n",
     "on f pN\n  put \"behaviour\" & pN after gOut\nend f\n", true, nullptr, "own1,card1",
     "own1,behaviour1"},
    {"a private handler comes before the path",
     "on t\n  f\nend t\nprivate command f\n  put \"private\" after gOut\nend f\n",
     "on f\n  put \"card\" after gOut\nend f\n", "", false, nullptr, "private", "private"},
};

class HandlerCallTest : public ScriptRunFixture, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ScriptRunFixture::SetUp();
    saved_ = gStackServices;
    gStackServices = &services_;
    // Open objects, as on a shown card of an open stack.
    uint32_t open = GetParam() ? 1 : 0;
    for (QdObject *object : {static_cast<QdObject *>(&stack), static_cast<QdObject *>(&card),
                             static_cast<QdObject *>(&button), static_cast<QdObject *>(&behavior)})
      object->openCount = open;
  }
  void TearDown() override {
    Reset();
    for (QdObject *object : {static_cast<QdObject *>(&stack), static_cast<QdObject *>(&card),
                             static_cast<QdObject *>(&button), static_cast<QdObject *>(&behavior)})
      object->openCount = 0;
    gStackServices = saved_;
    gDefaultStack.reset();
    ScriptRunFixture::TearDown();
  }

  // No inserted scripts and no behaviour, as before the first case.
  void Reset() {
    QdExecContext ctx(nullptr, nullptr, nullptr);
    QdExecEngineRemoveAllScripts(ctx, true);
    QdExecEngineRemoveAllScripts(ctx, false);
    QdInsertedScriptsPrune();
    button.parentScript = nullptr;
  }

  static void SetScript(QdObject &object, const std::string &text) {
    object.setScriptRef(Utf8("global gOut\n" + text));
    object.parseScript(true, true);
  }

  // Sends "t" to the button with gOut and the error list emptied first: the status, and the
  // error list after it.
  QdExecStatus Send(std::string &r_errors) {
    if (QdVariable *out = QdVariableFindGlobalByCString("gOut")) out->clear();
    gExecErrors->clear();
    QdExecStatus status = button.message(QdNAME("t"), nullptr);
    r_errors = ListText(gExecErrors);
    gExecErrors->clear();
    return status;
  }

  // gOut after sending "t", or the first error.
  std::string SendT() {
    std::string errors;
    if (Send(errors) != kQdExecStatusNormal) return "error " + errors.substr(0, errors.find(','));
    return Global("gOut");
  }

  // The status, gOut and the whole error list after sending "t".
  std::string SendWithErrors() {
    std::string errors;
    QdExecStatus status = Send(errors);
    return std::to_string(status) + "|" + Global("gOut") + "|" + errors;
  }

  BehaviorServices services_;
  QdStackServices *saved_ = nullptr;
  TestObject<kQdChunkTypeNone> root;
  TestStack stack{&root, "Calls"};
  TestCard card{&stack, "Card"};
  TestButton button{&card, "Caller"};
  TestButton behavior{&card, "Behaviour"};
};

TEST_P(HandlerCallTest, CallsReachTheHandlersTheMessagePathReaches) {
  for (const CallCase &c : kCases) {
    SCOPED_TRACE(c.name);
    Reset();
    SetScript(button, c.button);
    SetScript(card, c.card);
    SetScript(behavior, c.behaviour);
    EXPECT_EQ(SendT(), c.first);
    if (c.behaviourBetween) button.parentScript = reinterpret_cast<QdParentScriptUse *>(&behavior);
    if (c.scriptBetween != nullptr) SetScript(button, c.scriptBetween);
    EXPECT_EQ(SendT(), c.second);
  }
}

// The failures of own handlers called from the running script leave the same error entries, at
// the same lines, as when a behaviour without handlers makes the call walk the whole path.
TEST_P(HandlerCallTest, FailuresInOwnHandlersReportAsOnTheFullPath) {
  const char *const kScripts[] = {
      "on t\n  put 1 into x\n  f x\nend t\non f pA\n  put pA into y\n  add \"a\" to y\nend f\n",
      "on t\n  put g(1) into x\nend t\nfunction g pA\n  put 1 into y\n  return h(pA)\nend g\n"
      "function h pA\n  return pA + \"b\"\nend h\n",
      "on t\n  b 1\nend t\non b @pA\n  put 2 into pA\nend b\n",
      "on t\n  try\n    f\n  catch e\n    put item 1 of line 1 of e into gOut\n  end try\n"
      "  f\nend t\non f\n  throw \"oops\"\nend f\n",
      // A called handler that sets the script of its own object while it runs.
      "on t\n  f 1\n  f 2\nend t\n"
      "on f pN\n  put pN after gOut\n  set the script of me to \"on f\" & return & \"end f\"\n"
      "end f\n",
  };
  for (const char *script : kScripts) {
    SCOPED_TRACE(script);
    Reset();
    SetScript(button, script);
    SetScript(behavior, "");
    std::string direct = SendWithErrors();
    button.parentScript = reinterpret_cast<QdParentScriptUse *>(&behavior);
    EXPECT_EQ(SendWithErrors(), direct);
  }
}

// Calls whose arguments are literals and variables run the script's own handler straight from
// them; what the called handler sees and does, and what the caller finds after it, is what the
// same call shows when a behaviour without handlers sends it along the whole path.
TEST_P(HandlerCallTest, OwnCallsAnswerAsOnTheFullPath) {
  const char *const kScripts[] = {
      // What the handler reads of its parameters and variables.
      "on t\n  put 1 into tA\n  f tA, \"b\", tUnset\n  f\nend t\n"
      "on f pA, pB\n  global gIn\n  put 5 into gIn\n"
      "  put the params & \"|\" & the paramCount & \"|\" & param(3) & \"|\" after gOut\n"
      "  put the variableNames & \"|\" & the localNames & \";\" after gOut\nend f\n",
      // Results, it, exits and returns.
      "on t\n  put twice(4) & \",\" & the result after gOut\n  v 1\n  put \",\" & it after gOut\n"
      "  e 2\n  put \",\" & the result after gOut\nend t\n"
      "function twice pN\n  return pN * 2\nend twice\non v pN\n  return pN for value\nend v\n"
      "on e pN\n  if pN > 1 then exit e\n  put \"no\" after gOut\nend e\n",
      // send, call and do from the called handler.
      "on t\n  f 1, 2\nend t\non f pA, pB\n  send \"g pA\" to me\n  call \"g pB\"\n"
      "  do \"g pA + pB\"\nend f\non g pN\n  put pN & \",\" after gOut\nend g\n",
      // A function that passes hands its arguments to the owner's.
      "on t\n  put 1 into tN\n  put bumped(tN) & \",\" & bumped(7) after gOut\nend t\n"
      "function bumped pN\n  put 9 into pN\n  pass bumped\nend bumped\n",
      // A parameter bound to an element, handed on as an argument.
      "on t\n  put 1 into tA[1]\n  b tA[1]\n  put tA[1] after gOut\nend t\n"
      "on b @pA\n  f pA\n  add 1 to pA\n  f pA\nend b\n"
      "on f pX\n  put pX & \",\" after gOut\nend f\n",
      // Deep recursion through one call site, each level with its own arguments.
      "on t\n  r 12, 1\nend t\non r pN, pStep\n  if pN > 0 then r pN - pStep, pStep\n"
      "  put pN mod 10 after gOut\nend r\n",
  };
  const char *const kCard =
      "function bumped pN\n  return pN + 1\nend bumped\n"
      "on f pN\n  put \"card\" & pN & \",\" after gOut\nend f\n";
  for (const char *script : kScripts) {
    SCOPED_TRACE(script);
    Reset();
    SetScript(button, script);
    SetScript(card, kCard);
    SetScript(behavior, "");
    std::string direct = SendWithErrors();
    button.parentScript = reinterpret_cast<QdParentScriptUse *>(&behavior);
    EXPECT_EQ(SendWithErrors(), direct);
    EXPECT_EQ(direct.substr(0, 2), "1|");
  }
}

// Endless recursion through calls of the running script stops at the limit with its error,
// and the engine runs the next message.
TEST_P(HandlerCallTest, RecursionStopsAtTheLimit) {
  SetScript(button, "on t\n  put 1 into gOut\n  r\nend t\non r\n  r\nend r\n");
  EXPECT_EQ(SendT(), "error 2");
  SetScript(button, "on t\n  put \"fine\" into gOut\nend t\n");
  EXPECT_EQ(SendT(), "fine");
}

INSTANTIATE_TEST_SUITE_P(ClosedAndOpen, HandlerCallTest, testing::Bool());

}  // namespace
