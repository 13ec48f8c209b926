// Scripts run: an object script compiled into handlers and run on objects with no display;
// messages along the owner chain of a control in a group on a card, with a behaviour; the
// recursion limit; calls, control statements, "do" of built text, and the compile errors of
// handlers.
#include "engine/app/globals.h"
#include "engine/stack/parent_script.h"
#include "script_run_fixture.h"
#include "tests/engine/object/test_objects.h"

namespace {

using TestRoot = TestObject<kQdChunkTypeNone>;

// Stacks' answers for the tests: every tool is browse, and a behaviour use is the object it
// names.
class BehaviorServices : public QdStackServices {
 public:
  // The argument is not a real use: the tests cast a button's address into parentScript and this
  // casts it back. A test using these services must therefore store nothing else there, and the
  // QdObject part has to sit at the start of the test button for the round trip to hold.
  QdObject *getBehaviorObject(QdParentScriptUse *use) override {
    return reinterpret_cast<QdObject *>(use);
  }
};

// One handler "t" runs; what it leaves in gOut, the status and the first error code.
struct ControlCase {
  const char *body;
  // The handler empties gOut before the body runs, so an empty expectation means that the body
  // wrote nothing.
  const char *out;
  QdExecStatus status;
  // Compared with the start of the error list, so it tells the first entry and nothing of later
  // ones. A row without a code puts no condition on the list.
  const char *firstError;
};

class ScriptRunTest : public ScriptRunFixture {
 protected:
  // Runs the case's body as handler "t" of the button.
  void RunCase(const ControlCase &c) {
    SetScript(button, std::string("global gOut\non t\nput empty into gOut\n") + c.body +
                          "\nend t\n");
    // Compiling before sending makes a row that does not parse fail here with its parse errors,
    // instead of later as a message nobody handled.
    ASSERT_TRUE(button.parseScript(true, true)) << c.body << "\n" << ListText(gParseErrors);
    gExecErrors->clear();
    EXPECT_EQ(Send(button, "t"), c.status) << c.body << "\n" << ListText(gExecErrors);
    EXPECT_EQ(Global("gOut"), c.out) << c.body;
    EXPECT_EQ(ListText(gExecErrors).rfind(c.firstError, 0), 0u)
        << c.body << "\n" << ListText(gExecErrors);
  }

  // What handler "t" of the button leaves in gOut after the body, or "error" and the first
  // error code.
  std::string Outcome(const std::string &body) {
    // Puts the same frame around the body as RunCase but returns the outcome as text, so that two
    // ways of writing one computation can be compared, failures included.
    SetScript(button, "global gOut\non t\nput empty into gOut\n" + body + "\nend t\n");
    if (!button.parseScript(true, true)) return "parse";
    gExecErrors->clear();
    QdExecStatus status = Send(button, "t");
    std::string errors = ListText(gExecErrors);
    // Cleared again after the text was taken, since the tables call this thousands of times and a
    // thrown value would otherwise keep the list locked.
    gExecErrors->clear();
    // Cuts the list at its first comma: "153,5,1" becomes "error 153". Positions are left out on
    // purpose, because the compared bodies differ in their lines. A thrown text without a comma is
    // kept whole.
    if (status != kQdExecStatusNormal) return "error " + errors.substr(0, errors.find(','));
    return Global("gOut");
  }

  void SetUp() override {
    ScriptRunFixture::SetUp();
    // The services are one process-wide pointer, so the previous ones are kept and put back in
    // TearDown, before this fixture and its own services are gone.
    saved_ = gStackServices;
    gStackServices = &services_;
  }
  void TearDown() override {
    // The pointer is a cast address that just services_ can turn back into an object, so it is
    // removed before the saved services return and before the button is destroyed.
    button.parentScript = nullptr;
    gStackServices = saved_;
    // The fixture's stack dies after this method, and the global must not go on naming it.
    gDefaultStack.reset();
    ScriptRunFixture::TearDown();
  }

  static void SetScript(QdObject &object, const std::string &text) {
    // Setting the text does not compile it here. Tests that need the errors or the handler list at
    // once call parseScript; in the others the first message or handler look-up does it.
    object.setScriptRef(Utf8(text));
  }
  static QdNameRef Name(const char *text) { return QdNAME(text); }

  // Sends the message with text parameters.
  QdExecStatus Send(QdObject &object, const char *message,
                    std::initializer_list<const char *> values = {}) {
    // The parameters are linked through a pointer to the last next field, which keeps their order
    // without a special case for the first one and leaves a null list when no values are given.
    QdParameter *first = nullptr;
    QdParameter **tail = &first;
    for (const char *value : values) {
      *tail = new QdParameter;
      (*tail)->setValue(Utf8(value));
      tail = &(*tail)->next;
    }
    QdExecStatus status = object.message(Name(message), first);
    // The list belongs to this method, which deletes it after the message has returned, whatever
    // the status was.
    QdParameterListDelete(first);
    return status;
  }

  BehaviorServices services_;
  QdStackServices *saved_ = nullptr;
  // Each object takes the address of its owner, so the order of these members is the order of the
  // chain and must stay: root, stack, card, group, button. They are destroyed the other way round,
  // the owned before the owner. The behaviour button hangs from the card, outside the chain of the
  // button that receives the messages.
  TestRoot root;
  TestStack stack{&root, "Installer"};
  TestCard card{&stack, "Welcome"};
  TestGroup group{&card, "Buttons"};
  TestButton button{&group, "Next"};
  TestButton behavior{&card, "Behaviour"};
};

const char *const kObjectScript = R"(global gOut
-- text outside handlers is ignored
on mouseUp
  put fact(5) into gOut
end mouseUp

function fact n
  if n <= 1 then return 1
  return n * fact(n - 1)
end fact

on loops
  put empty into gOut
  repeat with i = 1 to 5
    put i after gOut
  end repeat
  repeat with i = 3 down to 1
    put i after gOut
  end repeat
  repeat for each item tItem in "a,b,c"
    put tItem after gOut
  end repeat
  repeat for each word tWord in "  red green "
    put "<" & tWord & ">" after gOut
  end repeat
  repeat 2 times
    put "x" after gOut
  end repeat
  put 0 into tN
  repeat while tN < 3
    put tN + 1 into tN
    if tN = 2 then next repeat
    put "w" & tN after gOut
  end repeat
  repeat
    exit repeat
  end repeat
  repeat with i = 1 to 10
    if i = 3 then
      exit repeat
    else
      put "-" after gOut
    end if
  end repeat
end loops

on pick pValue
  put empty into gOut
  switch pValue
    case "a"
      put "A" after gOut
    case "b"
      put "B" after gOut
      break
    case "c"
      put "C" after gOut
    default
      put "D" after gOut
  end switch
  switch
    case pValue = "z"
      put "!" after gOut
  end switch
end pick

on catching
  put empty into gOut
  try
    put "t" after gOut
    throw "boom"
    put "never" after gOut
  catch tError
    put "[" & tError & "]" after gOut
  finally
    put "f" after gOut
  end try
  try
    throw "lost"
  end try
  put "." after gOut
end catching

on building
  put 7 into tX
  put "put tX * 6 " & "into tY" into tCommand
  do tCommand
  put tY into gOut
end building

on swapper
  put "left" into tA
  put "right" into tB
  swap tA, tB
  put tA & tB into gOut
end swapper

private command swap @pFirst, @pSecond
  put pFirst into tKeep
  put pSecond into pFirst
  put tKeep into pSecond
end swap

on values
  get twice(21)
  put it into gOut
  put "/" & plain() after gOut
end values

function twice pN
  return pN * 2 for value
end twice

function plain
  return "p"
end plain

on failing
  inner
end failing

on inner
  put missing(1) into tLost
end inner

on recurse
  recurse
end recurse

on stopHere
  put "s" into gOut
  exit to top
  put "never" into gOut
end stopHere
)";

TEST_F(ScriptRunTest, ObjectScriptRunsItsHandlers) {
  SetScript(button, kObjectScript);
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "120");
  EXPECT_EQ(Send(button, "loops"), kQdExecStatusNormal) << ListText(gExecErrors);
  // In order: 1 to 5, 3 down to 1, the items, the words, two passes of "x", w1 and w3 without the
  // w2 that "next repeat" skipped, and two dashes before the loop leaves at 3.
  EXPECT_EQ(Global("gOut"), "12345321abc<red><green>xxw1w3--");
  EXPECT_EQ(Send(button, "catching"), kQdExecStatusNormal) << ListText(gExecErrors);
  // The throw skips "never", the catch receives "boom", and the finally part runs after it. The
  // second try has no catch and still swallows its throw, so the final dot is reached and the
  // error list is empty.
  EXPECT_EQ(Global("gOut"), "t[boom]f.");
  EXPECT_EQ(gExecErrors->getCount(), 0);
  EXPECT_EQ(Send(button, "building"), kQdExecStatusNormal) << ListText(gExecErrors);
  // The text given to "do" reads tX and creates tY among the handler's own variables, which is how
  // the next statement finds 6 times 7.
  EXPECT_EQ(Global("gOut"), "42");
  EXPECT_EQ(Send(button, "swapper"), kQdExecStatusNormal) << ListText(gExecErrors);
  // The private handler takes both parameters by reference, so its puts change the caller's tA and
  // tB.
  EXPECT_EQ(Global("gOut"), "rightleft");
  EXPECT_EQ(Send(button, "values"), kQdExecStatusNormal) << ListText(gExecErrors);
  EXPECT_EQ(Global("gOut"), "42/p");
  // "exit to top" ends every running handler without an error.
  EXPECT_EQ(Send(button, "stopHere"), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "s");
  // The pending abort that "exit to top" relies on is process-wide state, so it is cleared by hand
  // to keep it from stopping scripts of later tests.
  QdExecSetAbortPending(false);
}

TEST_F(ScriptRunTest, SwitchFallsThroughUntilBreak) {
  SetScript(button, kObjectScript);
  // "a" runs on into the next case and stops at its break, giving AB; "c" has no break and runs on
  // into the default, giving CD. For "z" the first switch gives D, and the second, which has no
  // value of its own, takes the case whose condition is true and adds the exclamation mark.
  const std::pair<const char *, const char *> cases[] = {
      {"a", "AB"}, {"b", "B"}, {"c", "CD"}, {"q", "D"}, {"z", "D!"}};
  for (const auto &[value, expected] : cases) {
    EXPECT_EQ(Send(button, "pick", {value}), kQdExecStatusNormal);
    EXPECT_EQ(Global("gOut"), expected) << value;
  }
}

TEST_F(ScriptRunTest, NestedFailureListsItsLinesInnermostFirst) {
  SetScript(button, kObjectScript);
  EXPECT_EQ(Send(button, "failing"), kQdExecStatusError);
  std::string errors = ListText(gExecErrors);
  size_t call = errors.find("219,");
  size_t inner = errors.find("241,");
  size_t passed = errors.find("573,");
  size_t outer = errors.find(",failing");
  ASSERT_NE(call, std::string::npos) << errors;
  // The list is in the order of raising: 219 for the call of a function that does not exist, 241
  // naming "inner", 573 for the call that failed in turn, and last the entry naming "failing".
  EXPECT_LT(call, inner) << errors;
  EXPECT_NE(errors.find(",inner", inner), std::string::npos) << errors;
  EXPECT_LT(inner, passed) << errors;
  EXPECT_LT(passed, outer) << errors;
  // Each level's entry gives the failing statement's line in that handler.
  EXPECT_NE(errors.find("241,122,"), std::string::npos) << errors;
  EXPECT_NE(errors.find("241,118,"), std::string::npos) << errors;
}

TEST_F(ScriptRunTest, MessagesTravelUpTheOwnerChain) {
  SetScript(card, "global gOut\non mouseUp\n  put \"card\" into gOut\nend mouseUp\n");
  SetScript(group, "global gOut\non passMe\n  put \"group\" into gOut\n  pass passMe\nend passMe\n");
  // Neither the button nor the group has a mouseUp handler, so the message climbs two owners
  // before the card answers.
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "card");
  // A pass that nobody above handles stays a pass.
  EXPECT_EQ(Send(button, "passMe"), kQdExecStatusPass);
  EXPECT_EQ(Global("gOut"), "group");
  EXPECT_EQ(Send(button, "nobodyHasIt"), kQdExecStatusNotHandled);
  // The result is emptied after a message sent without keeping it.
  QdResultSetCString("stale");
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNormal);
  EXPECT_TRUE(gResult->isEmpty() || Global("Qdresult").empty());
}

TEST_F(ScriptRunTest, BehaviourRunsAroundTheObjectsHandlers) {
  SetScript(button, "global gOut\non mouseUp\n  put \"own\" after gOut\n  pass mouseUp\nend mouseUp\n");
  // The "before" handler puts into gOut and the others append, so the final text is a record of
  // the order in which the handlers ran, with nothing left over from earlier.
  SetScript(behavior,
            "global gOut\nbefore mouseUp\n  put \"before,\" into gOut\nend mouseUp\n"
            "on mouseUp\n  put \",behaviour\" after gOut\nend mouseUp\n"
            "after mouseUp\n  put \",after\" after gOut\nend mouseUp\n");
  SetScript(card, "global gOut\non mouseUp\n  put \",card\" after gOut\nend mouseUp\n");
  button.parentScript = reinterpret_cast<QdParentScriptUse *>(&behavior);
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNormal);
  // The behaviour handled the message the button passed, so the card never saw it.
  EXPECT_EQ(Global("gOut"), "before,own,behaviour,after");
}

TEST_F(ScriptRunTest, LockedMessagesAndDetachedObjectsRunNothing) {
  SetScript(button, kObjectScript);
  // The setting is process-wide, so it is switched off again before the second half, which would
  // otherwise fail to run for the wrong reason.
  gEngineSettings.lockMessages = true;
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNotHandled);
  gEngineSettings.lockMessages = false;
  // The same script, but on a button without an owner. It holds a mouseUp handler, and the message
  // is still reported as not handled.
  TestButton loose(nullptr, "Loose");
  SetScript(loose, kObjectScript);
  EXPECT_EQ(Send(loose, "mouseUp"), kQdExecStatusNotHandled);
}

TEST_F(ScriptRunTest, AnEmptyScriptOrALostOwnerLeavesNoHandlers) {
  SetScript(button, kObjectScript);
  // Found first so that a compiled list exists; the null result after the text is emptied then
  // shows that the old list was dropped, not that there never was one.
  ASSERT_NE(button.findHandler(kQdHandlerTypeMessage, Name("mouseUp"), false), nullptr);
  SetScript(button, "");
  EXPECT_EQ(button.findHandler(kQdHandlerTypeMessage, Name("mouseUp"), false), nullptr);
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNotHandled);

  TestButton leaving(&card, "Leaving");
  SetScript(leaving, kObjectScript);
  ASSERT_NE(leaving.findHandler(kQdHandlerTypeMessage, Name("mouseUp"), false), nullptr);
  // The script text stays as it was and just the owner goes, which is enough for the look-up to
  // find nothing.
  leaving.parent.reset();
  EXPECT_EQ(leaving.findHandler(kQdHandlerTypeMessage, Name("mouseUp"), false), nullptr);
}

TEST_F(ScriptRunTest, ANewScriptTextRunsItsOwnHandlers) {
  // The versions share their handler's name and differ in one word, so a handler list kept from
  // the previous text would show in gOut.
  auto says = [](const char *word) {
    return std::string("global gOut\non mouseUp\n  put \"") + word + "\" into gOut\nend mouseUp\n";
  };
  SetScript(button, says("old"));
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "old");
  SetScript(button, says("new"));
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "new");
  // A text that does not compile leaves no handler, and the next text compiles again.
  SetScript(button, "on mouseUp\n  put 1 into\nend mouseUp\n");
  // The failed text must not leave the "old" or "new" handler in reach either.
  EXPECT_EQ(button.findHandler(kQdHandlerTypeMessage, Name("mouseUp"), false), nullptr);
  gParseErrors->clear();
  gExecErrors->clear();
  SetScript(button, says("again"));
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "again");
}

TEST_F(ScriptRunTest, ObjectsWithoutScriptTextStillRunWhatTheyHold) {
  SetScript(card, "global gOut\non mouseUp\n  put \"card\" into gOut\nend mouseUp\n");
  // A button with no text of its own but a behaviour runs the behaviour's handler.
  SetScript(button, "");
  SetScript(behavior, "global gOut\non mouseUp\n  put \"behaviour\" into gOut\nend mouseUp\n");
  button.parentScript = reinterpret_cast<QdParentScriptUse *>(&behavior);
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "behaviour");
  button.parentScript = nullptr;
  // With the behaviour taken away the same message passes the empty button and reaches the card,
  // so the earlier answer came from the behaviour alone.
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "card");

  // The list of a text emptied while one of its handlers runs stays until that handler ends,
  // and answers the messages sent meanwhile.
  SetScript(button, kObjectScript);
  ASSERT_TRUE(button.parseScript(true, true));
  // Raising the depth by hand makes the button look as if one of its handlers were running,
  // without the need for a script that empties its own text.
  ++button.scriptDepth;
  SetScript(button, "");
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "120");
  --button.scriptDepth;
  // Back at depth zero the look-up lets go of the old list, and the next message goes on to the
  // card.
  EXPECT_EQ(button.findHandler(kQdHandlerTypeMessage, Name("mouseUp"), false), nullptr);
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "card");

  // A message through an object without text clears its special-handler flags and keeps the
  // mark of a failed compile.
  const std::pair<uint8_t, uint8_t> flags[] = {
      {kQdHandlerFlagIdle | kQdHandlerFlagMouseWithin, 0},
      {kQdHandlerFlagParseFailed, kQdHandlerFlagParseFailed},
  };
  for (const auto &[before, after] : flags) {
    // The group lies between the button and the card and has no text, so the unhandled message
    // passes through it. That passage is what changes its flags.
    group.handlerFlags = before;
    EXPECT_EQ(Send(button, "nobodyHasIt"), kQdExecStatusNotHandled);
    EXPECT_EQ(group.handlerFlags, after) << int(before);
  }
  group.handlerFlags = 0;
}

TEST_F(ScriptRunTest, EndlessRecursionStopsAtTheLimitAndTheEngineGoesOn) {
  SetScript(button, kObjectScript);
  EXPECT_EQ(Send(button, "recurse"), kQdExecStatusError);
  std::string errors = ListText(gExecErrors);
  // The recursion error is the first entry and has no position. The failure output is cut to 200
  // characters because the many levels that unwind can each add entries of their own.
  EXPECT_EQ(errors.rfind("2,0,0", 0), 0u) << errors.substr(0, 200);
  gExecErrors->clear();
  // The button that ran into the limit handles a normal message afterwards, including the
  // recursive "fact", so the count of running levels has come back down.
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "120");
}

TEST_F(ScriptRunTest, ScriptsThatDoNotCompileReportWhy) {
  // In the order of the rows: a handler named like a command, a private getprop, a parameter named
  // twice, an end with another name, a missing end, an else without if, a repeat closed by the
  // handler's end, a pass of another message, a pass in a private handler and an exit of another
  // name. The last row has no code and asks just for the failure.
  const std::pair<const char *, const char *> cases[] = {
      {"on put\nend put\n", "169"},
      {"private getprop x\nend x\n", "165"},
      {"on a p, p\nend a\n", "493"},
      {"on a\n  put 1 into x\nend b\n", "167"},
      {"on a\n  put 1 into x\n", "168"},
      {"on a\n  else\nend a\n", "176"},
      {"on a\n  repeat\n  put 1 into x\nend a\n", "339"},
      {"on a\n  pass b\nend a\n", "269"},
      {"private on a\n  pass a\nend a\n", "472"},
      {"on a\n  exit b\nend a\n", "97"},
      {"on a\n  repeat times\n  end repeat\nend a\n", ""},
  };
  for (const auto &[script, code] : cases) {
    QdHandlerList list;
    gParseErrors->clear();
    EXPECT_FALSE(list.parse(nullptr, Utf8(script))) << script;
    if (*code != 0) {
      // The comma belongs to the comparison: without it a code would also match any longer number
      // that starts with the same digits.
      EXPECT_EQ(ListText(gParseErrors).rfind(std::string(code) + ",", 0), 0u)
          << script << ListText(gParseErrors);
    }
  }
}

TEST_F(ScriptRunTest, HandlersAreFoundByKindAndNameIgnoringCase) {
  QdHandlerList list;
  ASSERT_TRUE(list.parse(nullptr, Utf8("-- only comments\n\n"
                                       "on mouseUp\n  put 1 into x\nend mouseUp\n"
                                       "on MOUSEUP\n  put 2 into x\nend MOUSEUP\n"
                                       "function mouseUp\n  return 1\nend mouseUp\n"
                                       "on log\nend log\n"
                                       "on byRef @pA pB, pC\nend byRef\n")))
      << ListText(gParseErrors);
  // The look-ups on this one list run in a deliberate order: the same name with another kind, a
  // miss, then the first name again. An answer remembered from the previous look-up would give the
  // wrong handler at one of these steps.
  QdHandler *found = nullptr;
  ASSERT_EQ(list.findHandler(kQdHandlerTypeMessage, QdNAME("MouseUp"), found),
            kQdExecStatusNormal);
  // The first of two handlers of one name wins.
  EXPECT_EQ(found->firstLine, 3);
  QdHandler *message = found;
  EXPECT_EQ(list.findHandler(kQdHandlerTypeFunction, QdNAME("mouseup"), found),
            kQdExecStatusNormal);
  // A repeated name of another kind, or after a miss, still finds its own kind's handler.
  EXPECT_NE(found, message);
  EXPECT_EQ(found->firstLine, 9);
  EXPECT_EQ(list.findHandler(kQdHandlerTypeFunction, QdNAME("log"), found),
            kQdExecStatusNotFound);
  EXPECT_EQ(list.findHandler(kQdHandlerTypeMessage, QdNAME("mouseUp"), found),
            kQdExecStatusNormal);
  // The same handler object comes back after the other look-ups, not an equal one.
  EXPECT_EQ(found, message);
  EXPECT_EQ(list.findHandler(kQdHandlerTypeMessage, QdNAME("log"), found), kQdExecStatusNormal);
  EXPECT_EQ(list.findHandler(kQdHandlerTypeMessage, QdNAME("byRef"), found), kQdExecStatusNormal);
  // The declaration is "@pA pB, pC": parameters count as separate with or without a comma between
  // them.
  EXPECT_EQ(found->getParamDeclCount(), 3);
  EXPECT_EQ(list.findHandler(kQdHandlerTypeGetprop, QdNAME("mouseUp"), found),
            kQdExecStatusNotFound);
  // The text has four message handlers, but the second mouseUp repeats the first one's name and is
  // not counted.
  EXPECT_EQ(list.getHandlerCount(kQdHandlerTypeMessage), 3u);
  QdHandlerList empty;
  // A text without a handler is a success with nothing in it, not a parse error.
  EXPECT_TRUE(empty.parse(nullptr, Utf8("-- nothing\n\n")));
  // A new text replaces what earlier lookups found.
  ASSERT_TRUE(list.parse(nullptr, Utf8("\non mouseUp\nend mouseUp\n")));
  ASSERT_EQ(list.findHandler(kQdHandlerTypeMessage, QdNAME("mouseUp"), found),
            kQdExecStatusNormal);
  EXPECT_EQ(found->firstLine, 2);
  EXPECT_EQ(list.findHandler(kQdHandlerTypeMessage, QdNAME("log"), found), kQdExecStatusNotFound);
}

TEST_F(ScriptRunTest, ByReferenceParameterNeedsAVariable) {
  SetScript(button,
            "on kickOff\n  bump 1 + 1\nend kickOff\n"
            "on bump @pValue\n  put 3 into pValue\nend bump\n");
  // "1 + 1" is a value without a variable behind it, so there is nothing the parameter could refer
  // to, and the call fails with an entry naming "bump".
  EXPECT_EQ(Send(button, "kickOff"), kQdExecStatusError);
  EXPECT_NE(ListText(gExecErrors).find("242,3,1,bump"), std::string::npos)
      << ListText(gExecErrors);
}

// A by-reference parameter bound to a whole variable takes a put directly; one bound to an
// element puts into that element and leaves the rest of the array alone.
TEST_F(ScriptRunTest, PutIntoByReferenceParametersReachesTheVariableOrTheElement) {
  SetScript(button,
            "global gOut\non kickOff\n  put \"a\" into tWhole\n  put \"b\" into tArr[\"k\"]\n"
            "  fill tWhole, tArr[\"k\"]\n"
            "  put tWhole & \"/\" & tArr[\"k\"] & \"/\" & the keys of tArr into gOut\n"
            "end kickOff\n"
            "on fill @pWhole, @pElement\n  put \"1\" after pWhole\n  put \"2\" before pElement\n"
            "  put \"3\" after pElement\n  put pWhole & \"x\" into pWhole\nend fill\n");
  EXPECT_EQ(Send(button, "kickOff"), kQdExecStatusNormal);
  // The whole variable goes from "a" to "a1" to "a1x", reading its own value on the way. The
  // element goes from "b" to "2b" to "2b3". The single key "k" shows that no other element was
  // created.
  EXPECT_EQ(Global("gOut"), "a1x/2b3/k");
}

TEST_F(ScriptRunTest, DoAsRunsJavaScriptAndOtherLanguagesAreNotFound) {
  SetScript(button,
            "global gOut\non other\n  do \"result = 6 * 7;\" as \"javascript\"\n"
            "  put the result into gOut\n  do \"x = 1\" as \"vbscript\"\n"
            "  put comma & the result after gOut\n  do \"throw 1\" as \"javascript\"\n"
            "  put comma & the result after gOut\nend other\n");
  // The status stays normal for all three: an unknown language and a script that throws are told
  // through the result, and the handler goes on. The first 42 is what the script left in its own
  // variable "result".
  EXPECT_EQ(Send(button, "other"), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "42,alternate language not found,execution error");
  QdExecContext ctx(nullptr, nullptr, nullptr);
  QdAutoRef<QdStringRef> languages;
  QdExecEngineEvalAlternatelanguages(ctx, &languages);
  EXPECT_EQ(Text(languages), "javascript");
}

TEST_F(ScriptRunTest, StoredScriptsNeverBindToADebuggedContext) {
  // A handler stopped in the debugger, whose local "x" holds a value.
  QdHandlerList debugged;
  ASSERT_TRUE(debugged.parse(nullptr, Utf8("on paused\n  put 5 into x\nend paused\n")));
  QdHandler *paused = nullptr;
  ASSERT_EQ(debugged.findHandler(kQdHandlerTypeMessage, QdNAME("paused"), paused),
            kQdExecStatusNormal);
  QdExecContext stopped(nullptr, &debugged, paused);
  ASSERT_TRUE(paused->beginActivation(stopped, nullptr));
  // While this context is pushed it is the one a compile could take for the running handler, which
  // is the condition the test needs when "reveal" is compiled below.
  bool pushed = QdExecPushContext(stopped);
  // A stored script naming "x" gets a local of its own, holding its own name.
  SetScript(button, "global gOut\non reveal\n  put x into gOut\nend reveal\n");
  EXPECT_EQ(Send(button, "reveal"), kQdExecStatusNormal);
  // A variable without a value gives its own name, so "x" here means that the script did not bind
  // to the paused handler's local.
  EXPECT_EQ(Global("gOut"), "x");
  // Undone in the reverse order: the context leaves the stack before the activation it refers to
  // ends, and the pop is told whether the push took place.
  QdExecPopContext(pushed);
  paused->endActivation();
}

TEST_F(ScriptRunTest, DoTextSeesTheHandlersVariablesAndReportsAtTheDo) {
  SetScript(button,
            "global gOut\non twoLines\n  put 1 into tA\n"
            "  do \"put 2 into tA\" & return & \"put tA + 1 into tA\"\n"
            "  put tA into gOut\nend twoLines\n"
            "on broken\n  do \"put 1 into\" & return & \"put into\"\nend broken\n");
  EXPECT_EQ(Send(button, "twoLines"), kQdExecStatusNormal) << ListText(gExecErrors);
  // The first line of the text sets the handler's tA to 2 and the second adds 1 to that same
  // variable, so the handler reads 3 afterwards.
  EXPECT_EQ(Global("gOut"), "3");
  EXPECT_EQ(Send(button, "broken"), kQdExecStatusError);
  EXPECT_NE(ListText(gExecErrors).find("161,8,"), std::string::npos) << ListText(gExecErrors);
}

// The lines of a do text are numbered on from the do's own line, so an error on its first line is
// placed at the do, one on its third line two lines below it, and the do's own error at the do.
TEST_F(ScriptRunTest, DoTextErrorsCarryLinesOfTheHoldingScript) {
  SetScript(button,
            "on threeLines\n  put 1 into tA\n"
            "  do \"put 1 into a\" & return & \"put 2 into b\" & return & \"put 1 / 0 into c\"\n"
            "end threeLines\n"
            "on firstLine\n  do \"put 1 / 0 into c\"\nend firstLine\n");
  gExecErrors->clear();
  EXPECT_EQ(Send(button, "threeLines"), kQdExecStatusError);
  std::string errors = ListText(gExecErrors);
  EXPECT_EQ(errors.substr(0, 8), "153,5,1\n") << errors;
  EXPECT_NE(errors.find("162,3,"), std::string::npos) << errors;
  gExecErrors->clear();
  EXPECT_EQ(Send(button, "firstLine"), kQdExecStatusError);
  errors = ListText(gExecErrors);
  EXPECT_EQ(errors.substr(0, 8), "153,6,1\n") << errors;
  EXPECT_NE(errors.find("162,6,"), std::string::npos) << errors;
}

TEST_F(ScriptRunTest, AScriptThatDoesNotCompileIsReportedOnceToItsOwner) {
  SetScript(card, "global gOut\non scriptParsingError pErrors\n  put pErrors into gOut\n"
                  "end scriptParsingError\n");
  SetScript(button, "on mouseUp\n  put 1 into\nend mouseUp\n");
  // The message is not handled, although the button's text names it, because nothing of a text
  // that does not compile can run. The card still learns of it through scriptParsingError, which
  // puts the errors into gOut.
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNotHandled);
  // The errors end with the object's long id; a failed script is not compiled again.
  std::string errors = Global("gOut");
  EXPECT_NE(errors.find("\n300,2,"), std::string::npos) << errors;
  EXPECT_NE(errors.find("\n1,0,0,button"), std::string::npos) << errors;
  // The card loses its handler so that no second report could be taken for the first.
  SetScript(card, "");
  card.parseScript(true, true);
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNotHandled);
  // The call fails on the mark left by the first attempt, and the parse list stays empty, which
  // shows that the text was not read again. Elsewhere these tests pass true as the second argument
  // to compile at once.
  EXPECT_FALSE(button.parseScript(true, false));
  EXPECT_EQ(gParseErrors->getCount(), 0);
}

TEST_F(ScriptRunTest, SendDispatchAndFrontScriptsReachHandlers) {
  SetScript(card, "global gOut\non greet pWho, pHow\n  put pWho & \"/\" & pHow after gOut\nend greet\n"
                  "on mouseUp\n  put \"card\" after gOut\nend mouseUp\n");
  SetScript(behavior, "global gOut\non mouseUp\n  put \"front,\" after gOut\n  pass mouseUp\n"
                      "end mouseUp\n");
  SetScript(button, "on noop\nend noop\n");
  ASSERT_TRUE(button.parseScript(true, true));
  QdExecContext ctx(&button, nullptr, nullptr);
  // The message text's parameters are evaluated; one that fails is its own text.
  QdExecEngineSend(ctx, Utf8("greet 1 + 2,\"b\""), nullptr);
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusNormal) << ListText(gExecErrors);
  EXPECT_EQ(Global("gOut"), "3/b");
  // The handlers below append to gOut, so what "greet" left there has to go first.
  QdVariableFindGlobalByCString("gOut")->clear();
  QdExecEngineDispatch(ctx, kQdHandlerTypeMessage, QdNAME("nobodyHasIt"), nullptr, 0, nullptr);
  // A dispatched message that nobody handles is not an error for the sender.
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusNormal);
  // A front script sees the message before the target and passes it on.
  QdExecEngineInsert(ctx, &behavior, true);
  QdAutoRef<QdStringRef> fronts;
  QdExecEngineEvalFrontScripts(ctx, &fronts);
  EXPECT_NE(Text(fronts).find("button"), std::string::npos);
  EXPECT_EQ(Send(button, "mouseUp"), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "front,card");
  // The front scripts are process-wide and the inserted object is a member of this fixture, so it
  // has to be out of the list before the test ends. The prune comes before the check that the list
  // itself is empty.
  QdExecEngineRemoveAllScripts(ctx, true);
  QdInsertedScriptsPrune();
  QdExecEngineEvalFrontScripts(ctx, &fronts);
  EXPECT_EQ(Text(fronts), "");
  EXPECT_TRUE(gFrontScripts.empty());
}




TEST_F(ScriptRunTest, ControlStatementsFollowTheirStatusRules) {
  // Rows with less obvious loop rules: an end of 3.5 still lets 4 run, the body's change of i to
  // 10 is read back and ends the loop after "1", and a step of zero is an error instead of an
  // endless loop. A "for each" over nothing empties its variable, so "v" is gone. "exit repeat"
  // inside a switch leaves the loop, while "break" leaves just the switch.
  const ControlCase cases[] = {
      {"if true then put 1 into gOut else put 2 into gOut", "1", kQdExecStatusNormal, ""},
      {"if false then put 1 into gOut\nelse put 2 into gOut", "2", kQdExecStatusNormal, ""},
      {"if false\nthen put 1 into gOut\nput 3 into gOut", "3", kQdExecStatusNormal, ""},
      {"if 1 = 1 then\nput \"a\" into gOut\nput \"b\" after gOut\nelse\nput \"c\" into gOut\n"
       "end if",
       "ab", kQdExecStatusNormal, ""},
      {"repeat with i = 1 to 3.5\nput i after gOut\nend repeat", "1234", kQdExecStatusNormal, ""},
      {"repeat with i = 1 to 5\nput i after gOut\nput 10 into i\nend repeat", "1",
       kQdExecStatusNormal, ""},
      {"repeat with i = 1 to 0\nput i after gOut\nend repeat", "", kQdExecStatusNormal, ""},
      {"repeat with i = 1 to 3 step 0\nput i after gOut\nend repeat", "", kQdExecStatusError,
       "495"},
      {"put \"v\" into tLine\nrepeat for each line tLine in empty\nput \"x\" after gOut\n"
       "end repeat\nput \"[\" & tLine & \"]\" after gOut",
       "[]", kQdExecStatusNormal, ""},
      {"repeat for each sentence s in \"One two. Three? Four\"\nput \"[\" & s & \"]\" after gOut\n"
       "end repeat",
       "[One two. ][Three? ][Four]", kQdExecStatusNormal, ""},
      {"repeat for each trueword w in \"it's  fine, \" & quote & \"x\" & quote\n"
       "put \"[\" & w & \"]\" after gOut\nend repeat",
       "[it's][fine][x]", kQdExecStatusNormal, ""},
      {"repeat for each token t in \"put 1+\" & quote & \"a b\" & quote\n"
       "put \"[\" & t & \"]\" after gOut\nend repeat",
       "[put][1][+][a b]", kQdExecStatusNormal, ""},
      {"repeat for each codepoint c in \"a\U0001F600b\"\nput \"[\" & c & \"]\" after gOut\n"
       "end repeat",
       "[a][\U0001F600][b]", kQdExecStatusNormal, ""},
      {"repeat for each char c in \"e\u0301x\"\nput \"[\" & c & \"]\" after gOut\nend repeat",
       "[e\u0301][x]", kQdExecStatusNormal, ""},
      {"repeat with i = 1 to 3\nswitch i\ncase 2\nexit repeat\nend switch\nput i after gOut\n"
       "end repeat",
       "1", kQdExecStatusNormal, ""},
      {"repeat with i = 1 to 3\nswitch i\ncase 2\nbreak\nend switch\nput i after gOut\n"
       "end repeat",
       "123", kQdExecStatusNormal, ""},
      {"next repeat", "", kQdExecStatusError, "241"},
      {"put 1 into gOut\nbreak\nput 2 into gOut", "1", kQdExecStatusNormal, ""},
      {"try\nput 1 into gOut\nfinally\nput 2 after gOut\nreturn 5\nend try\nput 3 after gOut",
       "123", kQdExecStatusNormal, ""},
      {"try\nthrow \"inner\"\ncatch tE\npass t\nend try", "", kQdExecStatusError, "inner"},
      {"do \"put 1 into gOut\" & return & \"exit repeat\" & return & \"put 2 into gOut\"\n"
       "put 3 after gOut",
       "13", kQdExecStatusNormal, ""},
  };
  // Outside loops: "next repeat" fails, but a "break" outside a switch ends the handler quietly
  // after "1". A return in the finally part does not leave the handler, so 3 is still added. An
  // error passed on from a catch keeps its thrown text. "exit repeat" in a "do" text ends that
  // text alone, so the handler goes on and gives 13.
  for (const ControlCase &c : cases) RunCase(c);
}

// The put forms: the message box, the output forms a server would write, cookies and unicode.
TEST_F(ScriptRunTest, PutFormsFollowTheirRules) {
  // The header and content forms fail with 467 here, while the cookie form lets the handler go on.
  // "A" and "B", each followed by a null, are the two-byte units of "AB". In the row giving 3.0
  // the copied value is still a number, formatted when it is joined to a text. In the last row tY
  // keeps "a" after tX becomes 4, so the put made a copy.
  const ControlCase cases[] = {
      {"put header \"X-A: 1\"", "", kQdExecStatusError, "467"},
      {"put new header \"X-A: 1\"", "", kQdExecStatusError, "467"},
      {"put content \"x\"", "", kQdExecStatusError, "467"},
      {"put secure httponly cookie \"n\" for \"/\" on \"example.org\" with \"v\" until 10\n"
       "put \"ok\" into gOut",
       "ok", kQdExecStatusNormal, ""},
      {"put unicode \"A\" & null & \"B\" & null into gOut", "AB", kQdExecStatusNormal, ""},
      {"put \"new\" into gOut", "new", kQdExecStatusNormal, ""},
      // A whole variable put into another: a copy, a number staying a number, a variable
      // without a value giving its name, and a put of a variable into itself.
      {"put 1.5 into tX\nput tX into tY\nadd 1 to tY\nput tX && tY into gOut", "1.5 2.5",
       kQdExecStatusNormal, ""},
      {"put 1 + 2 into tX\nput tX into tY\nset the numberFormat to \"0.0\"\n"
       "put tY & \"\" into gOut",
       "3.0", kQdExecStatusNormal, ""},
      {"put tNone into tY\nput tY into gOut", "tNone", kQdExecStatusNormal, ""},
      {"put \"a\" into tX\nput tX into tY\nput 4 into tX\nput tX into tX\nput tX & tY into gOut",
       "4a", kQdExecStatusNormal, ""},
  };
  for (const ControlCase &c : cases) RunCase(c);
  SetScript(button, "on t\nput \"a\"\nput \"b\" after msg\nput \"<\" before message box\nend t\n");
  ASSERT_TRUE(button.parseScript(true, true));
  // A put without a destination goes to msg and replaces its text; "msg" and "message box" name
  // the same place, so the three puts give "a", "ab" and "<ab".
  EXPECT_EQ(Send(button, "t"), kQdExecStatusNormal) << ListText(gExecErrors);
  EXPECT_EQ(Global("msg"), "<ab");
  // These combinations are refused while compiling, so no handler is left to run.
  for (const char *bad : {"put unicode binary \"x\"", "put unicode header \"x\"",
                          "put secure \"x\" into y", "put cookie"}) {
    SetScript(button, std::string("on t\n") + bad + "\nend t\n");
    EXPECT_FALSE(button.parseScript(true, true)) << bad;
  }
}

// Arithmetic gives the same whichever way its operands arrive: as number literals, as numbers a
// variable holds natively, or as texts a variable holds, under the settings a script can change.
// Each row is computed the three ways (the literal way only for operands written as numbers).
TEST_F(ScriptRunTest, ArithmeticReadsNumbersAndTextsAlike) {
  struct Operand {
    const char *text;
    bool literal;  // can be written bare in a script
  };
  // The long rows lie where number formats part: 9007199254740993 is one more than 2 to the power
  // 53 and has no exact double, and the next two are the ends of the signed 64-bit range. "010"
  // changes its value with convertOctals, and 1e300 overflows when multiplied by itself.
  const Operand kOperands[] = {
      {"3", true},
      {"-7", true},
      {"2.5", true},
      {"1.50", true},
      {"0", true},
      {"9007199254740991", true},
      {"9007199254740993", true},
      {"9223372036854775807", true},
      {"-9223372036854775808", true},
      {"-2147483648", true},
      {"1e300", true},
      {"010", true},
      {"0x10", false},
      {"", false},
      {"abc", false},
  };
  const char *const kOperators[] = {"+", "-", "*", "/", "div", "mod", "wrap"};
  const char *const kSettings[] = {"", "set the numberFormat to \"0.00\"\n",
                                   "set the convertOctals to true\n"};
  // Three settings, 15 by 15 operands and seven operators give 4725 combinations, each run in up
  // to four forms, so a row added to the operands lengthens the test noticeably.
  for (const char *settings : kSettings) {
    for (const Operand &a : kOperands) {
      for (const Operand &b : kOperands) {
        for (const char *op : kOperators) {
          // Multiplying by 1 keeps the figure but makes the first result an operand in turn, so a
          // value passed on inside an expression is covered too. The loop form below multiplies by
          // i, which is 1, for the same reason.
          std::string expression = std::string("(x ") + op + " y) * 1";
          std::string texts = std::string(settings) + "put \"" + a.text + "\" into x\nput \"" +
                              b.text + "\" into y\n";
          std::string as_text = Outcome(texts + "put " + expression + " into gOut");
          // The same operands held as numbers, made by arithmetic under the same settings.
          std::string numbers = texts + "put x + 0 into x\nput y + 0 into y\n";
          std::string as_numbers =
              Outcome(numbers + "put " + expression + " into gOut");
          SCOPED_TRACE(std::string(settings) + "[" + a.text + "] " + op + " [" + b.text + "]");
          // When the number form fails, its code is not compared: for "abc" the added zero already
          // fails, before the operator under test is reached, and may report another code. It is
          // just wrong for the numbers to fail where the texts succeed.
          if (as_numbers.rfind("error", 0) != 0) {
            EXPECT_EQ(as_numbers, as_text);
            // The loop counter and "add" read the same numbers.
            EXPECT_EQ(Outcome(numbers + "repeat with i = 1 to 1\nput (x " + op +
                                  " y) * i into gOut\nend repeat"),
                      as_text);
          } else if (as_text.rfind("error", 0) != 0) {
            ADD_FAILURE() << "only the numbers failed: " << as_numbers;
          }
          // Operands that cannot be written bare are left out here, as the statement would not
          // mean the same or would not compile.
          if (a.literal && b.literal) {
            std::string literals = std::string(settings) + "put (" + a.text + " " + op + " " +
                                   b.text + ") * 1 into gOut";
            EXPECT_EQ(Outcome(literals), as_text);
          }
        }
      }
    }
  }
}

// The figures of a few rows, and the errors with their codes.
TEST_F(ScriptRunTest, ArithmeticResultsAndErrors) {
  // The first row sums 3 times 1 to 1000, which is 1501500, and less 1000003 that leaves 501497.
  // Two rows step past what 32 bits hold or take the smallest 32-bit number mod -1, which a plain
  // machine division cannot do. The remainder has the sign of the dividend, so -7 mod 3 is -1.
  const ControlCase cases[] = {
      {"put 0 into x\nrepeat with i = 1 to 1000\nput (x + i * 3) mod 1000003 into x\n"
       "end repeat\nput x into gOut",
       "501497", kQdExecStatusNormal, ""},
      {"put 9007199254740991 into x\nput x + 1 into gOut", "9007199254740992",
       kQdExecStatusNormal, ""},
      {"put 2147483647 into x\nput x * 2 + 1 into gOut", "4294967295", kQdExecStatusNormal, ""},
      {"put -2147483648 into x\nput x mod -1 into gOut", "0", kQdExecStatusNormal, ""},
      {"put -7 mod 3 into gOut", "-1", kQdExecStatusNormal, ""},
      {"put 7.5 mod 2 into gOut", "1.5", kQdExecStatusNormal, ""},
      {"set the numberFormat to \"0.00\"\nput 1 into x\nput x / 4 into gOut", "0.25",
       kQdExecStatusNormal, ""},
      {"put 010 + 0 into gOut", "10", kQdExecStatusNormal, ""},
      {"set the convertOctals to true\nput 010 + 0 into gOut", "8", kQdExecStatusNormal, ""},
      {"put \"0x10\" into x\nput x + 1 into gOut", "17", kQdExecStatusNormal, ""},
      {"put empty into x\nput x + 1 into gOut", "1", kQdExecStatusNormal, ""},
      {"put 1 into x\nput x / 0 into gOut", "", kQdExecStatusError, "153"},
      {"put \"abc\" into x\nput (x + 1) * 2 into gOut", "", kQdExecStatusError, "394"},
      {"put 1 into x\nput x - \"abc\" into gOut", "", kQdExecStatusError, "313"},
      {"put 1e300 into x\nput x * x into gOut", "", kQdExecStatusError, "152"},
      {"put 3 into x\nput (x) mod 0 into gOut", "", kQdExecStatusError, "153"},
      {"put 2 into a[1]\nput 3 into a[2]\nput a * 2 + 1 into b\nput b[1] & b[2] into gOut",
       "57", kQdExecStatusNormal, ""},
      {"put 2 into a[1]\nput 1 - a into gOut", "", kQdExecStatusError, "314"},
      {"put 5 into x\nadd 2 to x\nadd \"3\" to x\nadd x to x\nput x into gOut", "20",
       kQdExecStatusNormal, ""},
      {"put 5 into x\nadd \"abc\" to x", "", kQdExecStatusError, "10"},
  };
  // The failing rows tell cases apart by code: 153 for a zero divisor, 152 for an overflow, and
  // different codes for a bad text on the left of a plus and on the right of a minus. An array
  // takes a number on its right, element by element, so 2 and 3 become 5 and 7, but not on its
  // left.
  for (const ControlCase &c : cases) RunCase(c);
}

// Text put after or before a variable, and the number a variable's text then reads as.
TEST_F(ScriptRunTest, PutAfterAndBeforeEditTheVariablesText) {
  // The row ending in 13 guards the number read from a text: t is "1" when it is first added to,
  // then becomes "12", and the second sum must use 12 and not the value read before. Appending t
  // to itself twice gives 2 and then 4 letters, so the source is read in full before the target
  // grows.
  const ControlCase cases[] = {
      {"put empty into t\nrepeat with i = 1 to 100\nput \"abc\" after t\nend repeat\n"
       "put the length of t & char 299 to 300 of t into gOut",
       "300bc", kQdExecStatusNormal, ""},
      {"put 5 into t\nput \"abc\" after t\nput \"<\" before t\nput t into gOut", "<5abc",
       kQdExecStatusNormal, ""},
      {"set the numberFormat to \"0.00\"\nput 3 / 2 into t\nput \"x\" after t\nput t into gOut",
       "1.50x", kQdExecStatusNormal, ""},
      {"put empty into t\nput \"1\" after t\nput t + 1 into y\nput \"2\" after t\n"
       "put t + 1 into gOut",
       "13", kQdExecStatusNormal, ""},
      {"put \"ab\" into t\nput \"\" after t\nput \"\" before t\nput t into gOut", "ab",
       kQdExecStatusNormal, ""},
      {"put \"a\" into t\nput \"\xE6\x97\xA5\" after t\nput \"b\" after t\nput \"c\" before t\n"
       "put t into gOut",
       "ca\xE6\x97\xA5" "b", kQdExecStatusNormal, ""},
      {"put \"a\" into t\nput t after t\nput t after t\nput t into gOut", "aaaa",
       kQdExecStatusNormal, ""},
      {"put \"a\" into t[1]\nput \"b\" after t[1]\nput t[1] into gOut", "ab",
       kQdExecStatusNormal, ""},
      {"put \"x\" after gOut\nput \"y\" after gOut", "xy", kQdExecStatusNormal, ""},
  };
  // "1.50x" shows that a number is written in the current number format at the moment a text is
  // joined to it.
  for (const ControlCase &c : cases) RunCase(c);
}

// A joined text put after or before a whole variable is added from the join's characters; it
// must leave what putting the same text, held in a variable, leaves: over texts, numbers and
// formatted numbers, wide text on either side, a text too long for the join's buffer, the
// variable itself as an operand, an array, bytes and a failing operand.
TEST_F(ScriptRunTest, JoinedTextPutAfterOrBeforeAVariableEqualsPuttingItsValue) {
  // The last entry sets nothing, so t has no value at all when the put reaches it.
  const char *const kSetUps[] = {
      "put empty into t",
      "put 5 into t",
      "set the numberFormat to \"0.00\"\nput 3 / 2 into t",
      "put \"ab\" into t\nput \"c\" after t",
      "put \"\xE6\x97\xA5\" into t",
      "put \"a\" into t[1]",
      "",
  };
  const char *const kSources[] = {
      "\"line \" & i & \" of the text\" & return",
      "t & \"x\" & i",
      "\"a\" & \"\xE6\x97\xA5\"",
      "\"x\" & 1.5 & pi && (2 ^ 40)",
      "s & \"z\"",
      "numToByte(65) & numToByte(66)",
      "\"a\" & (1 + \"b\")",
      "empty & empty",
  };
  for (const char *set_up : kSetUps) {
    for (const char *source : kSources) {
      for (const char *preposition : {"after", "before"}) {
        // s is made 300 characters long for the source that has to outgrow the join's buffer, and
        // i is the number the joins write as text.
        std::string prelude = std::string("put 7 into i\nput empty into s\nrepeat 300 times\n"
                                          "put \"y\" after s\nend repeat\n") +
                              set_up + "\n";
        std::string tail = std::string(" ") + preposition + " t\nput t into gOut";
        std::string joined = Outcome(prelude + "put " + source + tail);
        // The long way round: the join is finished in tmp before t is touched, which makes it the
        // reference even when t is itself an operand.
        std::string general =
            Outcome(prelude + "put " + source + " into tmp\nput tmp" + tail);
        // Outcome returns the error code as text, so a source with a failing operand must fail
        // with the same code both ways.
        EXPECT_EQ(joined, general) << set_up << " | " << source << " | " << preposition;
      }
    }
  }
  // The first put makes "5<7" from the number 5, and the second sets "x7" in front of it.
  EXPECT_EQ(Outcome("put 5 into t\nput 7 into i\nput \"<\" & i after t\nput \"x\" & i before t\n"
                    "put t into gOut"),
            "x75<7");
  EXPECT_EQ(Outcome("put \"a\" & 1 after gOut\nput \"b\" & 2 after gOut"), "a1b2");
}

// The names a script reads about itself, and the handler listing of its compiled script.
TEST_F(ScriptRunTest, NameListsDescribeTheRunningHandlerAndItsScript) {
  SetScript(button, R"(global gOut, gSeen
local sCount
on t pA, pB
  global gInside
  local tX
  put 1 into gSeen
  put the variableNames & "|" & the localNames into gOut
  put "|" & the globalNames after gOut
end t
private function hidden
end hidden
setprop color
end color
)");
  ASSERT_TRUE(button.parseScript(true, true)) << ListText(gParseErrors);
  ASSERT_EQ(Send(button, "t"), kQdExecStatusNormal) << ListText(gExecErrors);
  const std::string out = Global("gOut");
  // The four lines are the parameters, the handler's locals with "it" first, the script's locals,
  // and the globals with the handler's own declaration before the script's. The text is cut at the
  // last bar because another bar stands between the first two lists.
  EXPECT_EQ(out.substr(0, out.rfind('|')), "pA,pB\nit,tX\nsCount\ngInside,gOut,gSeen|it,tX");
  // Globals holding a value, newest first; gInside was declared but never set.
  const std::string globals = out.substr(out.rfind('|') + 1);
  // Commas around both the list and the name make the search match whole names. Other globals of
  // the suite may be in the list, so it is not compared as a whole.
  EXPECT_NE(("," + globals + ",").find(",gSeen,"), std::string::npos) << globals;
  EXPECT_EQ(("," + globals + ",").find(",gInside,"), std::string::npos) << globals;

  std::vector<QdAutoRef<QdStringRef>> lines;
  // The first argument lets private handlers in and the second adds the object's long id, which
  // appears on the first line and not on the second. Each line gives the kind, the name and the
  // first and last line of the handler; with private ones included, "hidden" comes between the
  // other two as "PF".
  ASSERT_TRUE(button.handlers->listHandlers(false, true, lines));
  ASSERT_EQ(lines.size(), 2u);
  QdAutoRef<QdStringRef> id;
  ASSERT_TRUE(button.getLongId(0, &id));
  EXPECT_EQ(Text(lines[0]), "M t 3 9 " + Text(id));
  EXPECT_EQ(Text(lines[1]), "S color 12 13");
  lines.clear();
  ASSERT_TRUE(button.handlers->listHandlers(true, false, lines));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Text(lines[1]), "PF hidden 10 11");
}

TEST_F(ScriptRunTest, PreserveVariablesKeepsScriptLocalsAcrossARecompile) {
  const char *script = R"(global gOut
local sKept, sReset = 5
on bump
  add 1 to sKept
  add 1 to sReset
  put sKept & "," & sReset into gOut
end bump
)";
  for (bool preserve : {false, true}) {
    // The first compile of each round runs with the setting off, so that the locals of the round
    // before do not carry over into this one.
    gPreserveVariables = false;
    SetScript(button, script);
    ASSERT_TRUE(button.parseScript(true, true));
    gPreserveVariables = preserve;
    Send(button, "bump");
    Send(button, "bump");
    ASSERT_TRUE(button.parseScript(true, true));
    Send(button, "bump");
    // Two bumps bring sKept to 2 and sReset to 7. After the recompile the third bump gives 3 if
    // sKept was preserved and 1 if not. sReset is declared with a value and starts again from 5
    // either way, giving 6.
    EXPECT_EQ(Global("gOut"), preserve ? "3,6" : "1,6") << preserve;
  }
  gPreserveVariables = false;
}

TEST_F(ScriptRunTest, TheAbortKeyStopsLoopsAndCalls) {
  SetScript(button, R"(global gOut
on loop
  put empty into gOut
  repeat 3 times
    put "x" after gOut
  end repeat
end loop
on calls
  put "y" into gOut
  nothing
end calls
on nothing
end nothing
)");
  ASSERT_TRUE(button.parseScript(true, true));
  // The flag stays set until it is cleared below, so both handlers run with the key held down.
  gScriptAbortFlag = true;
  gExecErrors->clear();
  EXPECT_EQ(Send(button, "loop"), kQdExecStatusError);
  EXPECT_EQ(Global("gOut"), "x") << "the key is asked only after an iteration";
  EXPECT_EQ(ListText(gExecErrors).rfind("488,", 0), 0u) << ListText(gExecErrors);
  gExecErrors->clear();
  EXPECT_EQ(Send(button, "calls"), kQdExecStatusError);
  // The call of a handler, even an empty one, is a point where the key is noticed, with its own
  // code.
  EXPECT_EQ(ListText(gExecErrors).rfind("240,", 0), 0u) << ListText(gExecErrors);
  gScriptAbortFlag = false;
  // The same loop now completes, which shows that the key leaves nothing behind once it is
  // released.
  EXPECT_EQ(Send(button, "loop"), kQdExecStatusNormal);
  EXPECT_EQ(Global("gOut"), "xxx");
}

TEST_F(ScriptRunTest, ConvertRewritesDatesInContainersAndIt) {
  // The trip through dateItems and back must return the very second it started from. A literal has
  // no container to change, so its outcome goes to "it", and a text that is no date arrives there
  // unchanged.
  const ControlCase cases[] = {
      {"put 1000000000 into x\nconvert x to dateItems\nconvert x from dateitems to seconds\n"
       "put x into gOut",
       "1000000000", kQdExecStatusNormal, ""},
      {"convert \"banana\" to seconds\nput it into gOut", "banana", kQdExecStatusNormal, ""},
      {"put 0 into x\nconvert x to english long date and long time\nput (x <> 0) into gOut",
       "true", kQdExecStatusNormal, ""},
  };
  for (const ControlCase &c : cases) RunCase(c);
  // Each of these lacks a part or names no known format, and is refused while compiling.
  for (const char *bad : {"convert x", "convert x to", "convert x to banana",
                          "convert x to date and", "convert x from to seconds"}) {
    SetScript(button, std::string("on t\n") + bad + "\nend t\n");
    EXPECT_FALSE(button.parseScript(true, true)) << bad;
  }
}

TEST_F(ScriptRunTest, EditSendsEditScriptAndDoRefusesTargetsItCannotRunIn) {
  SetScript(card, "global gOut\non editScript pAt\n  put \"edit:\" & pAt & \"|\" after gOut\n"
                  "end editScript\n");
  // The card's handler receives the message the button's "edit" sends, with the 5 as its
  // parameter, and the handler goes on afterwards. The refused "do" forms leave gOut empty, so
  // their text did not run.
  const ControlCase cases[] = {
      {"edit the script of me at 5\nput \"after\" after gOut", "edit:5|after",
       kQdExecStatusNormal, ""},
      {"do \"put 1 into gOut\" in me", "", kQdExecStatusError, "881,"},
      {"do \"put 1 into gOut\" in browser", "", kQdExecStatusError, "702,0,0"},
  };
  for (const ControlCase &c : cases) RunCase(c);
  for (const char *bad : {"edit", "edit the script me", "edit the script of"}) {
    SetScript(button, std::string("on t\n") + bad + "\nend t\n");
    EXPECT_FALSE(button.parseScript(true, true)) << bad;
  }
}

// Elements put or added to by keys made from text keep the array rules: keys that differ only in
// case are one key unless caseSensitive is set, the text of a number is the number's key, and a
// deleted key stored again comes back; every key stored that way is handed out by "the keys".
TEST_F(ScriptRunTest, PutIntoElementsByTextKeysKeepsTheKeyRules) {
  struct KeyCase {
    const char *body;
    const char *out;
  };
  // In the third row "05", "5" and "-5" are three keys, and a[5] reads "y": the text "5" is the
  // key of the number 5, but "05" is not. In the fourth a deleted key leaves the listing and
  // returns when stored again. The 300 keys add up to 45150 and are still found in another case.
  const KeyCase kCases[] = {
      {"put 1 into a[\"k\" & 1]\nput 2 into a[\"K\" & 1]\n"
       "put the number of lines of the keys of a & \":\" & a[\"k1\"] & \":\" & the keys of a "
       "into gOut",
       "1:2:k1"},
      {"set the caseSensitive to true\nput 1 into a[\"k\" & 1]\nput 2 into a[\"K\" & 1]\n"
       "put the number of lines of the keys of a & \":\" & a[\"k1\"] & a[\"K1\"] into gOut",
       "2:12"},
      {"put \"x\" into a[\"0\" & 5]\nput \"y\" into a[\"\" & 5]\nput \"z\" into a[\"-\" & 5]\n"
       "put a[5] & a[\"05\"] & a[-5] & the number of lines of the keys of a into gOut",
       "yxz3"},
      {"put 1 into a[\"k\" & 1]\ndelete variable a[\"K1\"]\n"
       "put the number of lines of the keys of a into gOut\nput 3 into a[\"k\" & 1]\n"
       "put \":\" & a[\"K1\"] & \":\" & the keys of a after gOut",
       "0:3:k1"},
      {"repeat with i = 1 to 300\nput i into a[\"key\" & i]\nend repeat\n"
       "repeat for each key k in a\nadd a[k] to s\nend repeat\n"
       "put s & \":\" & a[\"KEY300\"] & \":\" & the number of lines of the keys of a into gOut",
       "45150:300:300"},
      {"put \"text\" into a\nput 1 into a[\"k\" & 1]\nput a[\"k1\"] & the keys of a into gOut",
       "1k1"},
      // Words counted by "add 1 to a[w]": case folds past ASCII, and numbers keep their keys.
      {"put \"the The THE \xc3\xa9t\xc3\xa9 \xc3\x89T\xc3\x89 05 5\" into t\n"
       "repeat for each word w in t\nadd 1 to a[w]\nend repeat\n"
       "put a[\"the\"] & a[\"\xc3\x89t\xc3\xa9\"] & a[5] & a[\"05\"] & \":\" & "
       "the number of lines of the keys of a into gOut",
       "3211:4"},
      {"set the caseSensitive to true\nput \"the The the\" into t\n"
       "repeat for each word w in t\nadd 1 to a[w]\nend repeat\n"
       "put a[\"the\"] & a[\"The\"] & \":\" & the number of lines of the keys of a into gOut",
       "21:2"},
      {"put \"Word\" into w\nadd 1 to a[w]\nput \"WORD\" into w\nadd 1 to a[w]\n"
       "put 7 into w\nadd 1 to a[w]\nadd 2 to a[\"7\"]\n"
       "put a[\"word\"] & a[7] & \":\" & the number of lines of the keys of a into gOut",
       "23:2"},
  };
  // In the counting rows the result is the counts run together and then the number of keys: 3 for
  // "the", 2 for the accented word, 1 for 5 and 1 for "05" give "3211:4". In the last row "Word"
  // is counted twice and the key 7 gets 1 and then 2, giving "23:2".
  for (const KeyCase &c : kCases) EXPECT_EQ(Outcome(c.body), c.out) << c.body;
}

// The words are those of the text as it was when the loop began, cut at any character at or
// below the space, in native text (where the code page's upper bytes are letters) and in text
// beyond it; after the last word the variable holds that word.
TEST_F(ScriptRunTest, RepeatForEachWordWalksTheTextAsItWasAtTheStart) {
  struct WordCase {
    const char *body;
    const char *out;
  };
  // In the first row each pass adds " z" to t, yet the loop stops after the three words that were
  // there at the start. A put into w inside the body does not stay once the next word is fetched,
  // leaving early keeps the current word, and a text of spaces empties w.
  const WordCase kCases[] = {
      {"put \"a b  c\" into t\nrepeat for each word w in t\nput \" z\" after t\n"
       "put w after gOut\nend repeat\nput \":\" & w & \":\" & t after gOut",
       "abc:c:a b  c z z z"},
      {"put tab & \"a\" & return & \"b\" & tab & tab & \"c,d\" & return into t\n"
       "repeat for each word w in t\nput \"<\" & w & \">\" after gOut\nend repeat",
       "<a><b><c,d>"},
      {"repeat for each word w in \"x y\"\nput \"q\" into w\nend repeat\nput w into gOut", "y"},
      {"repeat for each word w in \"x y z\"\nif w is \"y\" then exit repeat\nend repeat\n"
       "put w into gOut",
       "y"},
      {"put \"x\" into w\nrepeat for each word w in \"   \"\nput \"!\" after gOut\n"
       "end repeat\nput \"[\" & w & \"]\" after gOut",
       "[]"},
      {"repeat for each word w in \"\xe2\x82\xac" "5 \xc3\xa9t\xc3\xa9\"\n"
       "put the length of w after gOut\nend repeat",
       "23"},
      {"repeat for each word w in \"\xce\xb1\xce\xb2 \xce\xb3  x\"\n"
       "put the length of w after gOut\nend repeat",
       "211"},
      {"repeat for each word w in 12.5\nput w & \";\" after gOut\nend repeat", "12.5;"},
  };
  // The rows on lengths count characters and not bytes: the euro sign with 5 is 2 and the accented
  // word is 3, giving "23".
  for (const WordCase &c : kCases) EXPECT_EQ(Outcome(c.body), c.out) << c.body;
}

}  // namespace
