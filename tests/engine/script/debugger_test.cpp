// The debugger seen from scripts: breakpoint and watch tables set and read as text, the
// traceBreak, trace, traceError and updateVariable messages a card's debugger handlers receive,
// tracing only at the asked depth, abort and return from a suspended script, debugDo in the
// suspended context, the context list, assert and the statements this engine refuses.
#include <algorithm>

#include "engine/commands/exec_debugging.h"
#include "script_run_fixture.h"
#include "tests/engine/object/test_objects.h"

namespace {

using TestRoot = TestObject<kQdChunkTypeNone>;

// One stack "Debugged" with one card "Main" holding buttons found by name.
class OneCardLookup : public QdChunkObjectLookup {
 public:
  bool findDefaultStack(QdExecContext &, QdObjectPtr &r_stack) override {
    r_stack = {stack, 0};
    return true;
  }
  bool findStack(QdExecContext &, const QdObjectPtr &, const QdChunkSelector &selector, bool,
                 QdObjectPtr &r_stack) override {
    if (!Named(stack, selector)) return false;
    r_stack = {stack, 0};
    return true;
  }
  bool findBackground(QdExecContext &, const QdObjectPtr &, const QdChunkSelector &, bool,
                      QdObjectPtr &) override {
    return false;
  }
  bool findCard(QdExecContext &, const QdObjectPtr &, const QdChunkSelector &selector, bool,
                QdObjectPtr &r_card) override {
    if (!Named(card, selector)) return false;
    r_card = {card, 0};
    return true;
  }
  bool findThisCard(QdExecContext &, const QdObjectPtr &, QdObjectPtr &r_card) override {
    r_card = {card, 0};
    return true;
  }
  bool findControl(QdExecContext &, const QdObjectPtr &, uint16_t chunk_type,
                   const QdChunkSelector &selector, uint16_t, bool,
                   QdObjectPtr &r_control) override {
    // The type must match as well as the name, and the first match in list order wins.
    for (QdObject *control : controls) {
      if (control->getChunkType() == chunk_type && Named(control, selector)) {
        r_control = {control, 0};
        return true;
      }
    }
    return false;
  }
  bool copyObjectText(QdExecContext &, const QdObjectPtr &, QdStringRef *) override {
    return false;
  }
  uint32_t countObjects(QdExecContext &, const QdObjectPtr &, uint16_t, uint16_t) override {
    return 0;
  }

  // Only selection by name can match; a number or any other kind of selector finds nothing. The
  // null check comes first because an object may have no name to compare.
  static bool Named(QdObject *object, const QdChunkSelector &selector) {
    return selector.kind == QdChunkSelector::kName && object->getName() != nullptr &&
           QdNameIsEqualToCaseless(object->getName(), selector.name);
  }

  // None of these pointers is owned. SetUp points them at the fixture's own objects, which must
  // stay alive as long as the lookup is installed.
  QdObject *stack = nullptr;
  QdObject *card = nullptr;
  std::vector<QdObject *> controls;
};

class DebuggerTest : public ScriptRunPropertiesFixture {
 protected:
  void SetUp() override {
    ScriptRunFixture::SetUp();
    lookup_.stack = &stack;
    lookup_.card = &card;
    lookup_.controls = {&button, &comma_button};
    // The services and the lookup are globals shared by the whole test program, so the earlier
    // values are kept here and put back in TearDown.
    saved_services_ = gStackServices;
    gStackServices = &services_;
    saved_lookup_ = gChunkObjectLookup;
    gChunkObjectLookup = &lookup_;
    gDefaultStack = &stack;
    card.setScriptRef(Utf8(kDebuggerScript));
    EXPECT_TRUE(card.parseScript(true, true)) << ListText(gParseErrors);
  }
  void TearDown() override {
    // The debugger's tables are global as well and would carry breakpoints into the next test.
    // Shutting it down and starting it again happens here, while the stack, card and buttons they
    // refer to still exist.
    QdDebugFinalize();
    QdDebugInitialize();
    gChunkObjectLookup = saved_lookup_;
    gStackServices = saved_services_;
    gDefaultStack.reset();
    ScriptRunFixture::TearDown();
  }

  // Runs handler "t" of the button's script after the given lines.
  QdExecStatus Run(const std::string &body) {
    button.setScriptRef(Utf8("global gOut, gAction\non t\n" + body + "\nend t\n"));
    button.parseScript(true, true);
    // Emptied after the parse and before the message, so the list afterwards holds only what this
    // run raised.
    gExecErrors->clear();
    return button.message(QdNAME("t"), nullptr);
  }

  std::string LongId(QdObject &object) {
    QdAutoRef<QdStringRef> id;
    if (!object.getLongId(0, &id)) return "<none>";
    return Text(id);
  }

  // The card's debugger: each message appends what it was given to gOut and lets the script
  // go on unless gAction asks otherwise.
  static constexpr const char *kDebuggerScript = R"(global gOut, gAction
on traceBreak h, l, c, info
  put "break:" & h & ":" & l & ":" & info & "|" after gOut
  if gAction = "abort" then set the traceAbort to true
  if gAction = "peek" then
    set the debugContext to 1
    debugDo "put tSecret & " & quote & "|" & quote & " after gOut"
  end if
  set the traceReturn to true
end traceBreak
on trace h, l
  put "trace:" & h & ":" & l & "|" after gOut
  set the traceReturn to true
end trace
on traceError h, l, c, info
  put "error:" & h & ":" & l & ":" & line 1 of info & "|" after gOut
  set the traceReturn to true
end traceError
on updateVariable l, n, v
  put "update:" & l & ":" & n & "=" & v & "|" after gOut
end updateVariable
on traceDone
  put "done|" after gOut
end traceDone
on assertError h, l, c, tId
  put "assert:" & h & ":" & l & ":" & c & ":" & (tId <> empty) & "|" after gOut
end assertError
)";

  QdStackServices services_;
  QdStackServices *saved_services_ = nullptr;
  OneCardLookup lookup_;
  QdChunkObjectLookup *saved_lookup_ = nullptr;
  // Order matters from here on: each object is constructed with a pointer to its owner, so owners
  // come first and are destroyed last.
  TestRoot root;
  TestStack stack{&root, "Debugged"};
  TestCard card{&stack, "Main"};
  TestButton button{&card, "Go"};
  // The comma in the name tests that a breakpoint's object is read with its quotes respected and
  // not cut at the first comma.
  TestButton comma_button{&card, "a,b"};
};

TEST_F(DebuggerTest, BreakpointTextRoundTrips) {
  // Five entries go in and two come out. The button "none" does not exist, "me,0" has no valid
  // line and "me" has no line at all, so these are dropped without an error. Objects come back as
  // long ids, and the text after the line number is kept.
  ASSERT_EQ(Run("set the breakpoints to \"button \" & quote & \"a,b\" & quote & \",4,when x\" & "
                "return & \"me,3\" & return & \"button \" & quote & \"none\" & quote & \",2\" & "
                "return & \"me,0\" & return & \"me\"\nput the breakpoints into gOut"),
            kQdExecStatusNormal)
      << ListText(gExecErrors);
  EXPECT_EQ(Global("gOut"), LongId(comma_button) + ",4,when x\n" + LongId(button) + ",3");
  EXPECT_EQ(gBreakpointCount, 2u);

  Run("set the breakpoints to empty\nput \"[\" & the breakpoints & \"]\" into gOut");
  EXPECT_EQ(Global("gOut"), "[]");
  EXPECT_EQ(gBreakpointCount, 0u);
}

TEST_F(DebuggerTest, ClearingOneObjectKeepsOthers) {
  Run("set the breakpoints to \"me,3\" & return & \"button \" & quote & \"a,b\" & quote & \",5\"");
  QdDebugClearBreakpoints(&button);
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(QdDebugGetBreakpoints(&text));
  EXPECT_EQ(Text(text), LongId(comma_button) + ",5");
  // An object going away takes its breakpoints with it.
  comma_button.removeReferences();
  ASSERT_EQ(gBreakpoints.size(), 2u) << "cleared entries stay in the table";
  // A line of 0 marks a cleared entry. Both objects had one breakpoint each, so both entries must
  // show it.
  for (const QdBreakpoint &entry : gBreakpoints) EXPECT_EQ(entry.line, 0u);
}

TEST_F(DebuggerTest, TwoBreakpointsOnOneLineSendTwoMessages) {
  // The body starts on line 3 of the button's script.
  const std::string body =
      "set the breakpoints to \"me,5,first\" & return & \"me,5,second\"\n"
      "put empty into gOut\nput \"ran|\" after gOut";
  ASSERT_EQ(Run(body), kQdExecStatusNormal) << ListText(gExecErrors);
  EXPECT_EQ(Global("gOut"), "break:t:5:first|break:t:5:second|ran|");
}

TEST_F(DebuggerTest, ABreakpointOnALoopStopsBeforeEachFurtherPass) {
  ASSERT_EQ(Run("set the breakpoints to \"me,5\"\nput empty into gOut\nrepeat 2 times\n"
                "put \"x|\" after gOut\nend repeat"),
            kQdExecStatusNormal)
      << ListText(gExecErrors);
  // The breakpoint is on the "repeat" line, which is reached three times for two passes: before
  // each pass, and once more when the loop finds that it is finished.
  EXPECT_EQ(Global("gOut"), "break:t:5:|x|break:t:5:|x|break:t:5:|");
}

TEST_F(DebuggerTest, TraceAbortStopsTheSuspendedScriptAndTraceReturnLetsItGoOn) {
  Run("put \"abort\" into gAction\nset the breakpoints to \"me,7\"\nput empty into gOut\n"
      "put \"before|\" after gOut\nput \"after|\" after gOut");
  EXPECT_EQ(Global("gOut"), "before|break:t:7:|");
  EXPECT_TRUE(QdExecAbortPending()) << "the script is aborted when control returns";
  // Nothing here returns to an event loop that would take the abort up, so it is cleared by hand
  // before the next run.
  QdExecSetAbortPending(false);

  Run("put empty into gAction\nset the breakpoints to \"me,7\"\nput empty into gOut\n"
      "put \"before|\" after gOut\nput \"after|\" after gOut");
  EXPECT_EQ(Global("gOut"), "before|break:t:7:|after|");
  // Back in the event loop, the object whose script the debugger stopped hears "traceDone".
  QdDebugControlReturned();
  EXPECT_EQ(Global("gOut"), "before|break:t:7:|after|done|");
  QdDebugControlReturned();
  EXPECT_EQ(Global("gOut"), "before|break:t:7:|after|done|") << "once";
}

TEST_F(DebuggerTest, TraceUntilTracesOnlyAtThatDepth) {
  button.setScriptRef(Utf8(R"(global gOut
on t
  put empty into gOut
  a
end t
on a
  b
end a
on b
  c
end b
on c
  put "c|" after gOut
  put "d|" after gOut
end c
)"));
  button.parseScript(true, true);
  // Sent from "t", "c" runs with its three callers' contexts recorded.
  gTraceMode = true;
  // "t" runs at depth 0, "a" at 1, "b" at 2 and "c" at 3, so "c" is the first handler deep enough
  // to be traced.
  gTraceUntil = 3;
  button.message(QdNAME("t"), nullptr);
  EXPECT_EQ(Global("gOut"), "trace:c:13|c|d|");
  EXPECT_EQ(gTraceUntil, kQdTraceUntilNone);
  EXPECT_FALSE(gTraceMode) << "without a trace stack tracing stops after the message";
}

TEST_F(DebuggerTest, TracingGoesOnWhileATraceStackIsSet) {
  gTraceStack = &stack;
  gTraceMode = true;
  Run("put empty into gOut\nput 1 into x\nput 2 into y");
  EXPECT_TRUE(gTraceMode);
  gTraceMode = false;
  EXPECT_EQ(Global("gOut"), "trace:t:4|trace:t:5|");
}

TEST_F(DebuggerTest, FailuresAreOfferedAsTraceError) {
  ASSERT_EQ(Run("set the breakpoints to \"me,99\"\nput empty into gOut\nput 1 / zz() into x"),
            kQdExecStatusError);
  std::string out = Global("gOut");
  EXPECT_EQ(out.rfind("error:t:5:", 0), 0u) << out;
  // Each message of the card's script ends in one bar, so counting bars counts reports, even
  // though the error passes through several levels on its way out.
  EXPECT_EQ(std::count(out.begin(), out.end(), '|'), 1) << "one report for one failure: " << out;
  // The report leaves the error lock down: the errors of the unwind reach the lists.
  EXPECT_EQ(gErrorLock, 0);
  EXPECT_GT(gExecErrors->getCount(), 0);
  ASSERT_EQ(Run("put empty into gOut\nput 1 / zz() into x"), kQdExecStatusError);
  EXPECT_GT(gExecErrors->getCount(), 0) << "a later error of the run is not lost";

  // Inside try the failure is caught, not offered.
  Run("set the breakpoints to \"me,99\"\nput empty into gOut\ntry\nput zz() into x\n"
      "catch e\nend try");
  EXPECT_EQ(Global("gOut"), "");
}

// A debugger handler that never lets the script go on: the wait ends once the trace stack it
// named is gone, instead of turning the event loop for ever.
TEST_F(DebuggerTest, TheWaitEndsWhenTheTraceStackDies) {
  // Made on the heap, unlike the fixture's stack, because it has to be destroyed in the middle of
  // the wait.
  auto *doomed = new TestStack(&root, "Doomed");
  gTraceStack = doomed;
  int turns = 0;
  // The hook is a plain function pointer, so its lambda can capture nothing. It reaches the test's
  // locals through these static pointers.
  static int *sTurns;
  static TestStack *sDoomed;
  sTurns = &turns;
  sDoomed = doomed;
  bool (*saved_hook)() = gDebugWaitHook;
  gDebugWaitHook = [] {
    if (++*sTurns == 1) delete sDoomed;
    // The limit of 50 turns lets a wait that misses the stack's end fail the test and not hang it.
    return *sTurns < 50;
  };
  // Replaces the card's usual script with a handler that never sets traceReturn, so nothing in the
  // script itself ends the wait.
  card.setScriptRef(Utf8("on traceBreak\nend traceBreak"));
  card.parseScript(true, true);
  Run("set the breakpoints to \"me,4\"\nput 1 into x");
  gDebugWaitHook = saved_hook;
  // The stack goes in the first turn, and the wait must notice it before taking a second.
  EXPECT_EQ(turns, 1);
  EXPECT_FALSE(gTraceStack.isValid());
}

TEST_F(DebuggerTest, WatchedVariablesSendUpdates) {
  // An entry is an object, a handler, a variable and a condition. Leaving the first two empty
  // watches a global, and an entry with too few parts is dropped.
  Run("set the watchedVariables to \",,gWatch,\" & return & \"me,t,tLocal,tLocal > 5\" & "
      "return & \"too,few\"\nput the watchedVariables into gOut");
  EXPECT_EQ(Global("gOut"), ",,gWatch,\n" + LongId(button) + ",t,tLocal,tLocal > 5");

  Run("global gWatch\nput empty into gOut\nput 7 into gWatch\nput 3 into tLocal\n"
      "put 9 into tLocal\nput 1 into gWatch2");
  EXPECT_EQ(Global("gOut"), "update:5:gWatch=7|update:7:tLocal=9|");

  // A local of the global's name is not the global.
  Run("put empty into gOut\nput 4 into gWatch");
  EXPECT_EQ(Global("gOut"), "");
}

// A watched parameter is reported whenever a call binds it: the first call, which makes the
// handler's frame, the later ones, which reuse it, and a call of a computed argument.
TEST_F(DebuggerTest, WatchedParametersAreReportedAtEveryCall) {
  // This run only sets the watch, which stays in place when the button's script is replaced below.
  // The empty condition reports every value.
  Run("set the watchedVariables to \"me,keep,pA,\"");
  button.setScriptRef(
      Utf8("global gOut\non t\nput empty into gOut\nrepeat with i = 1 to 3\nkeep i\n"
           "end repeat\nkeep 5 * 2\nend t\non keep pA\nput pA into tLast\nend keep\n"));
  button.parseScript(true, true);
  button.message(QdNAME("t"), nullptr);
  // The reported line is 0 because the parameter is bound before any line of "keep" runs. Reading
  // pA inside the handler adds no report.
  EXPECT_EQ(Global("gOut"), "update:0:pA=1|update:0:pA=2|update:0:pA=3|update:0:pA=10|");
}

TEST_F(DebuggerTest, DebugDoRunsInTheSuspendedContext) {
  Run("put \"peek\" into gAction\nput \"hidden\" into tSecret\nset the breakpoints to \"me,7\"\n"
      "put empty into gOut\nput \"x|\" after gOut");
  EXPECT_EQ(Global("gOut"), "break:t:7:|hidden|x|");
}

TEST_F(DebuggerTest, ContextsAreListedAndSelected) {
  Run("put the executionContexts into gOut");
  EXPECT_EQ(Global("gOut"), LongId(button) + ",t,3");
  // Only one context is running, so none of these numbers names one, and the property reads back
  // as empty.
  for (const char *selection : {"0", "-1", "5"}) {
    Run(std::string("set the debugContext to ") + selection +
        "\nput \"[\" & the debugContext & \"]\" into gOut");
    EXPECT_EQ(Global("gOut"), "[]") << selection;
  }
  EXPECT_EQ(Run("set the traceStack to \"Debugged\"\nput the traceStack into gOut"),
            kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "Debugged");
  // The stack is looked up by name when the property is set, so an unknown name fails there and
  // not at the first use.
  EXPECT_EQ(Run("set the traceStack to \"Nowhere\""), kQdExecStatusError);
  EXPECT_EQ(ListText(gExecErrors).find("454"), 0u) << ListText(gExecErrors);
  Run("set the traceStack to empty\nput \"[\" & the traceStack & \"]\" into gOut");
  EXPECT_EQ(Global("gOut"), "[]");
}

struct AssertCase {
  const char *statement;
  const char *out;
  QdExecStatus status;
};

TEST_F(DebuggerTest, AssertReportsFailedAssertions) {
  // The word after "assert" is a mode only when an expression follows it, so "assert true" alone
  // tests the value true. A failed assertion is reported and the script goes on to "after". Under
  // "failure" an error in the expression is the wanted result and is swallowed, while under "true"
  // the same error ends the script before "after".
  const AssertCase cases[] = {
      {"assert true 1 = 2", "assert:t:4:1:true|after", kQdExecStatusNormal},
      {"assert 1 = 1", "after", kQdExecStatusNormal},
      {"assert true", "after", kQdExecStatusNormal},
      {"assert false 1 = 2", "after", kQdExecStatusNormal},
      {"assert false 1 = 1", "assert:t:4:1:true|after", kQdExecStatusNormal},
      {"assert success 1", "after", kQdExecStatusNormal},
      {"assert failure zz()", "after", kQdExecStatusNormal},
      {"assert failure 1", "assert:t:4:1:true|after", kQdExecStatusNormal},
      {"assert true zz()", "", kQdExecStatusError},
  };
  for (const AssertCase &c : cases) {
    EXPECT_EQ(Run(std::string("put empty into gOut\n") + c.statement + "\nput \"after\" after gOut"),
              c.status)
        << c.statement;
    EXPECT_EQ(Global("gOut"), c.out) << c.statement;
  }
}

TEST_F(DebuggerTest, IncludeAndRequireAreRefused) {
  EXPECT_EQ(Run("include \"lib.qvs\""), kQdExecStatusError);
  // Finding the number at position 0 means it is the first error of the list. Run empties the list
  // after parsing, so the refusal comes from running the statement.
  EXPECT_EQ(ListText(gExecErrors).find("732"), 0u) << ListText(gExecErrors);
  EXPECT_EQ(Run("require \"lib.qvs\""), kQdExecStatusError);
  EXPECT_EQ(ListText(gExecErrors).find("735"), 0u) << ListText(gExecErrors);
}

}  // namespace
