// The go, push and pop statements run from scripts on a stack in memory: the card messages a
// go sends, the references go accepts and the result a missing card leaves, the recent and
// pushed cards, the window-mode clauses a headless engine accepts, parse errors, and a stack
// given as data, which is read untrusted and only when the network category allows it.
#include "engine/app/globals.h"
#include "tests/engine/stack/navigation_fixture.h"

namespace {

// Runs navigation statements the way a script would and checks the card reached, the messages sent
// and the result left. Go writes the statements into a "doIt" handler of the stack script, next to
// handlers that log messages, calls it from the current card and returns the log. The current card
// carries over from one Go to the next within a test. Recent cards, pushed cards, the default
// stack, the open stacks and the error lists are global, so the tests reset what they change.
// ParseError checks a single line without running it.
class GoStatement : public NavigationFixture {
 protected:
  void SetUp() override {
    NavigationFixture::SetUp();
    // The stack has to be open before a go can close and open its cards; reading the log
    // afterwards drops the messages of this first opening.
    ASSERT_EQ(stack_->openWindow(stack_->rect, kQdStackModeDefault, nullptr, 0, 0), 1u);
    Log();
    gRecentCards.clear();
    gPushedCards.clear();
    // Opening the history with the starting card gives "go back" a place to return to after the
    // first go.
    gRecentCards.add(one_);
  }
  void TearDown() override {
    // Both lists refer to cards of the fixture's stack, so they are emptied before the base class
    // tears that stack down.
    gRecentCards.clear();
    gPushedCards.clear();
    NavigationFixture::TearDown();
  }

  // What the statements of the last Go left in the result.
  std::string Result() const { return result_; }
  // Uses a context of its own with no object attached, because it is called from C++ after the
  // handler has finished.
  static std::string CurrentResult() {
    QdExecContext ctx(nullptr, nullptr, nullptr);
    QdAutoRef<QdValueRef> value;
    QdAutoRef<QdStringRef> text;
    // The marker differs from the empty string, so a result that can't be read as text isn't taken
    // for an empty one.
    if (!gResult->copyValue(&value) || !ctx.convertToString(value, &text)) return "<not text>";
    return Text(text);
  }
  // Runs the statements from a handler of the stack script, called from the current card, and
  // gives the messages they sent; the result stays as they left it.
  std::string Go(const std::string &statements) {
    // The stack script is replaced on each call, so handlers a test put there itself would be
    // lost; handlers meant to react to a go belong on a card.
    SetScript(stack_, Logger({"preOpenStack", "openStack", "closeStack", "preOpenBackground",
                              "openBackground", "closeBackground", "preOpenCard", "openCard",
                              "closeCard", "newCard"},
                             "", true) +
                          "on doIt\n" + statements + "\nend doIt\n");
    // Drops what was logged before this point, so the text returned covers just the statements.
    Log();
    // The message goes to the card and passes up to the stack script, where doIt is defined. The
    // card is looked up at the time of the call, so each Go starts where the last one ended.
    stack_->currentCard->message(QdNAME("doIt"), nullptr, true, true);
    // Copied as soon as the handler returns, before other code can change gResult.
    result_ = CurrentResult();
    return Log();
  }
  std::string result_;
  // The first parse error code of the line as a handler's statement, or "ok".
  std::string ParseError(const std::string &line) {
    // Card three's script serves as scratch space and is overwritten, so a test can't rely on a
    // script there after calling this.
    gParseErrors->clear();
    QdCard *scratch = three_;
    scratch->setScriptRef(Utf8("on t\n" + line + "\nend t\n"));
    bool parsed = scratch->parseScript(false, true);
    std::string errors = ListText(gParseErrors);
    // A harmless comment replaces the tested line, so a line that failed to parse doesn't stay
    // behind on the card.
    scratch->setScriptRef(Utf8("-- none"));
    scratch->parseScript(false, true);
    gParseErrors->clear();
    // Both signs must agree: an error entry counts as a failure even when parseScript reports
    // success.
    if (parsed && errors.empty()) return "ok";
    // The code is the text before the first comma, "160" for an entry such as "160,…". A failed
    // parse without any entry gives an empty string, which matches neither "ok" nor a code.
    return errors.substr(0, errors.find(','));
  }
};

// The new card is announced with preOpen messages, card before control, and then opened in the
// same order; closing runs the other way, control before card. Cards one and two share a
// background, so no background messages appear.
TEST_F(GoStatement, GoNextCardSendsTheMessagesInOrder) {
  EXPECT_EQ(Go("go next card"),
            "closeCard;preOpenCard;preOpenControl Local;openCard;openControl Local;");
  EXPECT_EQ(stack_->currentCard, two_);
  EXPECT_EQ(Go("go to the previous card"), "closeControl Local;closeCard;preOpenCard;openCard;");
  EXPECT_EQ(stack_->currentCard, one_);
  Go("go next");
  EXPECT_EQ(stack_->currentCard, two_);
}

TEST_F(GoStatement, CardsByNumberNameIdAndThroughAStack) {
  struct Case {
    std::string statement;
    QdCard *card;
  };
  const Case cases[] = {
      {"go card 3", three_},
      {"go card \"Two\"", two_},
      {"go card id " + Id(one_), one_},
      {"go last card", three_},
      {"go card 2 of stack \"Nav\"", two_},
      {"go stack \"Nav\"", two_},
      {"put \"Nav\" into x\n  go x", two_},
      {"put \"card 3 of stack Nav\" into y\n  go y", three_},
      {"go first card of this stack", one_},
  };
  // The order of the rows matters. "go stack" with no card named stays on that stack's current
  // card, so those rows expect card two because the row before them went there.
  for (const Case &c : cases) {
    Go(c.statement);
    EXPECT_EQ(stack_->currentCard, c.card) << c.statement;
    EXPECT_EQ(Result(), "") << c.statement;
  }
}

TEST_F(GoStatement, AMissingCardLeavesTheResultAndNoError) {
  // No message at all may be sent: the destination is looked up before the current card is closed.
  EXPECT_EQ(Go("go card \"x\""), "");
  EXPECT_EQ(Result(), "No such a card");
  EXPECT_EQ(stack_->currentCard, one_);
  EXPECT_EQ(ListText(gExecErrors), "");

  Go("go marked card 1");
  EXPECT_EQ(Result(), "No such a card");
  EXPECT_FALSE(stack_->getStateFlag(kQdStackStateMarkedOnly)) << "the filter is cleared";
  // Under the marked filter, numbers count marked cards alone, so "marked card 1" is now the
  // second card of the stack.
  two_->setMark(true);
  Go("go marked card 1");
  EXPECT_EQ(stack_->currentCard, two_);

  // A missing stack leaves a differently worded result from a missing card, and scripts may
  // compare these texts, so both are checked exactly.
  Go("go stack \"Elsewhere\"");
  EXPECT_EQ(Result(), "no such card");
}

TEST_F(GoStatement, AHandlerThatGoesElsewhereWins) {
  // Once only: the go from the handler closes this card again.
  SetScript(one_,
            "on closeCard\n  global gOnce\n  if gOnce = \"\" then\n    put 1 into gOnce\n"
            "    go card 3\n  end if\nend closeCard");
  // The outer go sends closeCard to card one, whose handler goes to card three. When control comes
  // back, the outer go must notice that the card has changed and give up, or card two would win.
  Go("go card 2");
  EXPECT_EQ(stack_->currentCard, three_);
  EXPECT_EQ(Result(), "");
}

// The history holds one, two, three. Going back moves a position within it and keeps the later
// cards, otherwise the "go forth" below would have nowhere to go.
TEST_F(GoStatement, BackForthAndRecent) {
  Go("go card 2");
  Go("go card 3");
  Go("go back");
  EXPECT_EQ(stack_->currentCard, two_);
  Go("go back 1");
  EXPECT_EQ(stack_->currentCard, one_);
  // 2.9 counts as 2 steps, from card one past two to three; rounding would ask for 3.
  Go("go forth 2.9");
  EXPECT_EQ(stack_->currentCard, three_) << "the count is truncated";
  Go("go recent card");
  EXPECT_EQ(stack_->currentCard, two_);
}

TEST_F(GoStatement, PushAndPop) {
  Go("push card\n  go card 3\n  pop card");
  EXPECT_EQ(stack_->currentCard, one_);
  QdAutoRef<QdStringRef> id;
  ASSERT_TRUE(two_->formatName(kQdPropertyLongId, &id));
  // Pushing a named card stores it without going there, so card one is still current when the pop
  // delivers card two's long id.
  Go("push card 2\n  global gId\n  pop card into gId");
  EXPECT_EQ(stack_->currentCard, one_) << "popping into a container does not go";
  EXPECT_EQ(Global("gId"), Text(id));
}

TEST_F(GoStatement, WindowModesAreAcceptedHeadless) {
  Go("go stack \"Nav\" as modal");
  EXPECT_EQ(stack_->getMode(), kQdStackModeModal);
  // The mode may also be given as a number, where 4 selects the same mode as the word palette.
  Go("go stack \"Nav\" as 4");
  EXPECT_EQ(stack_->getMode(), kQdStackModePalette);
  Go("go card 2 of stack \"Nav\" in a new window without dialog");
  EXPECT_EQ(stack_->currentCard, two_);
  // Unlike a missing card, a missing window is an execution error and not just a result. The list
  // is cleared afterwards so the error doesn't linger into later checks.
  Go("go card 2 in window \"Nowhere\"");
  EXPECT_EQ(ListText(gExecErrors).substr(0, 4), "229,") << "no such window to go in";
  gExecErrors->clear();
  Go("go card 1 in window \"Nav\"");
  EXPECT_EQ(stack_->currentCard, one_) << "an open stack's window is accepted";
  // "invisible" takes away the stack's visible flag, but the go itself still happens.
  Go("go invisible card 3");
  EXPECT_FALSE(stack_->getFlag(kQdObjectFlagVisible));
  EXPECT_EQ(stack_->currentCard, three_);
}

TEST_F(GoStatement, WindowsAboveTheDocumentModesReleaseEveryScreenLock) {
  const std::pair<const char *, bool> cases[] = {
      {"go stack \"Nav\" as modal", true},
      {"go stack \"Nav\" as palette", true},
      {"go stack \"Nav\" as toplevel", false},
      {"go card 2", false},  // the default mode keeps the caller's locks
      {"go card 1 in window \"Nav\"", false},
  };
  for (const auto &[statement, releases] : cases) {
    // Two locks are taken so that a release of all of them, leaving 0, can be told apart from a
    // single unlock, which would leave 1.
    QdRedrawLockScreen();
    QdRedrawLockScreen();
    Go(statement);
    EXPECT_EQ(QdRedrawGetScreenLockCount(), releases ? 0u : 2u) << statement;
    // Without this a statement that failed early would also leave both locks in place and pass as
    // one that keeps them.
    EXPECT_EQ(ListText(gParseErrors) + ListText(gExecErrors), "") << statement;
    // Rows that keep the locks would otherwise hand two of them on to the next row.
    QdRedrawResetScreenLock();
  }
}

// "as 16" is refused while parsing because the number is no accepted mode, whereas 4 is taken. "go
// stack of card" fails since a stack can't lie inside a card.
TEST_F(GoStatement, ParseErrors) {
  const std::pair<const char *, const char *> cases[] = {
      {"go", "160"},
      {"go card 1 of", "160"},
      {"go stack \"a\" of card 1", "152"},
      {"go stack \"x\" as 16", "161"},
      {"go stack \"x\" as modal", "ok"},
      {"go stack \"x\" in a new window without dialog", "ok"},
      {"go to the previous card", "ok"},
      {"go next", "ok"},
      {"go back 3", "ok"},
      {"go cards", "159"},
      {"pop card at field 1", "280"},
      {"pop card into x", "ok"},
      {"pop", "281"},
      {"push recent card", "ok"},
      {"push card", "ok"},
      {"go url \"file:/tmp/x\"", "ok"},
      {"go visible stack \"x\" in window \"y\"", "ok"},
      {"go stack \"x\" in window of this stack", "ok"},
  };
  for (const auto &c : cases) EXPECT_EQ(ParseError(c.first), c.second) << c.first;
}

TEST_F(GoStatement, ShowCardsFlipsThroughTheCards) {
  QdExecContext ctx(one_, nullptr, nullptr);
  QdExecInterfaceShowAllCards(ctx);
  EXPECT_EQ(stack_->currentCard, one_) << "all three cards, back to the first";
  // Cards one and two share a background that card three lacks. It therefore closes on the step
  // from two to three and opens again on the step from three back to one.
  EXPECT_EQ(Log(), std::string("closeCard;preOpenCard;preOpenControl Local;openCard;"
                               "openControl Local;closeControl Local;closeCard;closeControl "
                               "Inner;closeControl Bg;closeBackground ") +
                       Id(background_) + ";preOpenCard;openCard;closeCard;preOpenBackground " +
                       Id(background_) + ";preOpenControl Bg;preOpenControl Inner;preOpenCard;" +
                       "openBackground " + Id(background_) +
                       ";openControl Bg;openControl Inner;openCard;");
  // Card three is the sole marked card, so the show ends there. The marked filter must be off
  // again afterwards, or the next call would stay on card three.
  three_->setMark(true);
  QdExecInterfaceShowMarkedCards(ctx);
  EXPECT_EQ(stack_->currentCard, three_);
  EXPECT_FALSE(stack_->getStateFlag(kQdStackStateMarkedOnly));
  // Counts two steps from card three and wraps at the end: first card one, then card two.
  QdExecInterfaceShowCards(ctx, 2);
  EXPECT_EQ(stack_->currentCard, two_);
}

TEST_F(GoStatement, MarkUnmarkFindAndChoose) {
  // A condition that is false for a card leaves its mark alone, so the last line doesn't undo the
  // two before it.
  Go("mark card 2\nmark card \"Three\"\nmark cards where 1 > 2");
  EXPECT_FALSE(one_->isMarked());
  EXPECT_TRUE(two_->isMarked());
  EXPECT_TRUE(three_->isMarked());
  // Finding "x" matches nothing here, so after the unmark no card gains a mark.
  Go("unmark all cards\nmark cds by finding whole \"x\"");
  EXPECT_FALSE(two_->isMarked() || three_->isMarked());
  // The condition is evaluated for each card and is true for all three.
  Go("mark cards where 1 < 2");
  EXPECT_TRUE(one_->isMarked() && two_->isMarked() && three_->isMarked());
  // Without fields nothing is found, and find does not fail.
  Go("find words \"anything\" in field 1");
  EXPECT_EQ(Result(), "not found");
  Go("choose the pointer tool");
  EXPECT_EQ(gEngineSettings.tool, 16u);
  Go("choose \"browse\"");
  EXPECT_EQ(gEngineSettings.tool, 1u);
  EXPECT_EQ(ParseError("mark all"), "231");
  EXPECT_EQ(ParseError("mark cards by"), "230");
  EXPECT_EQ(ParseError("find"), "132");
  EXPECT_EQ(ParseError("choose"), "33");
}

// A dispatcher is created for the test so that a stack can be found by name beyond the default
// one.
TEST_F(GoStatement, AStackNamedByTheScriptIsFoundThroughTheDispatcher) {
  QdDispatchCreate(QdSTR("/opt/program"));
  QdStack *other = new QdStack;
  other->setNameFromCString("Other");
  QdCard *card = NewCard(other, "Far");
  // The name passed to Logger is added to each logged message, which tells this stack's messages
  // from those of the fixture's stack.
  other->setScriptRef(Utf8(Logger({"preOpenStack", "openStack", "openCard"}, "Other", false)));
  gDispatch->addStack(other);
  std::string log = Go("go stack \"Other\"");
  // The first stack sends no close messages: going to another top-level stack opens it beside the
  // one already open.
  EXPECT_EQ(log, "preOpenStack Other;openStack Other;openCard Other;");
  EXPECT_EQ(other->currentCard, card);
  EXPECT_EQ(QdStackGetDefault(), other) << "a top-level stack gone to becomes the default stack";
  Go("go card 1 of stack id " + Id(other));
  EXPECT_EQ(Result(), "");
  // The default is now the other stack, so the open stacks are closed and the default is set back
  // to the fixture's stack before the dispatcher is destroyed.
  gOpenStacks.closeAll();
  gDefaultStack = stack_;
  QdDispatchDestroy();
}

TEST_F(GoStatement, CloseStackClosesTheStackNamedOrTheDefaultOne) {
  QdDispatchCreate(QdSTR("/opt/program"));
  QdStack *other = new QdStack;
  other->setNameFromCString("Other");
  NewCard(other, "Far");
  other->setScriptRef(Utf8(Logger({"openStack", "closeStack"}, "Other", false)));
  gDispatch->addStack(other);
  Go("go stack \"Other\"");
  ASSERT_EQ(other->getOpenCount(), 1u);
  // The fixture's stack logs closeStack as well, so a single entry shows that it stayed open.
  EXPECT_EQ(Go("close stack \"Other\""), "closeStack Other;");
  EXPECT_EQ(other->getOpenCount(), 0u);
  EXPECT_EQ(stack_->getOpenCount(), 1u) << "only the stack named closes";
  // With the other stack closed, the default falls to the fixture's stack, and that is the one
  // this statement closes.
  Go("close card window");
  EXPECT_EQ(stack_->getOpenCount(), 0u) << "without a stack the default one closes";
  for (const char *line : {"close stack \"Other\"", "close this stack", "close card window"}) {
    EXPECT_EQ(ParseError(line), "ok") << line;
  }
  EXPECT_EQ(ParseError("close"), "52");
  // Both stacks were closed, and a closed stack may be queued for destruction. They are taken off
  // the queue so that a later sweep can't delete stack_, which the fixture still uses.
  gStacksToDestroy.remove(other);
  gStacksToDestroy.remove(stack_);
  gOpenStacks.closeAll();
  gDefaultStack = stack_;
  QdDispatchDestroy();
}

// "home" is a property word too, but go reads it as the destination: the dispatcher's first
// stack, after the default stack (which asks to be destroyed) was closed.
TEST_F(GoStatement, GoHomeClosesTheDefaultStackAndOpensTheFirstMainStack) {
  QdDispatchCreate(QdSTR("/opt/program"));
  QdStack *home = new QdStack;
  home->setNameFromCString("Home");
  QdCard *card = NewCard(home, "Start");
  home->setScriptRef(Utf8(Logger({"openStack", "openCard"}, "Home", false)));
  gDispatch->addStack(home);
  // This flag asks for the stack to be destroyed on closing, which the check on gStacksToDestroy
  // relies on.
  stack_->flags |= 0x20000000;  // destroyStack
  EXPECT_EQ(ParseError("go home"), "ok");
  std::string log = Go("go home");
  // The default stack closes completely, from the card out to the stack, before the first message
  // of the home stack.
  EXPECT_EQ(log,
            "closeCard;closeControl Inner;closeControl Bg;closeBackground 1005;closeStack;"
            "openStack Home;openCard Home;");
  EXPECT_EQ(stack_->getOpenCount(), 0u);
  // Closing only queues the stack for destruction, since the running handler belongs to its
  // script; the pointer therefore still works here.
  EXPECT_TRUE(gStacksToDestroy.contains(stack_));
  EXPECT_EQ(home->currentCard, card);
  EXPECT_EQ(QdStackGetDefault(), home);
  // Off the queue and with the flag cleared, the stack survives for the fixture and isn't queued
  // again by a later close.
  gStacksToDestroy.remove(stack_);
  stack_->flags &= ~0x20000000u;
  // Without main stacks there is no home card.
  gDispatch->removeStack(home);
  // The handler can still run because stack_ keeps its current card although it is closed.
  Go("go home");
  EXPECT_EQ(Result(), "No such card");
  gDispatch->addStack(home);
  gOpenStacks.closeAll();
  gDefaultStack = stack_;
  QdDispatchDestroy();
}

// Builds a stack for any text, as the stack file reader will, counting the requests.
class BuildingLookup : public QdChunkObjectLookup {
 public:
  // Wraps another lookup and passes each query on to it, apart from building a stack from text,
  // which is answered here. The inner lookup isn't owned and has to outlive the wrapper.
  explicit BuildingLookup(QdChunkObjectLookup *inner) : inner_(inner) {}
  bool findDefaultStack(QdExecContext &ctx, QdObjectPtr &r) override {
    return inner_->findDefaultStack(ctx, r);
  }
  bool findStack(QdExecContext &ctx, const QdObjectPtr &from, const QdChunkSelector &selector,
                 bool substack, QdObjectPtr &r) override {
    return inner_->findStack(ctx, from, selector, substack, r);
  }
  bool findBackground(QdExecContext &ctx, const QdObjectPtr &from, const QdChunkSelector &s,
                      bool filter_only, QdObjectPtr &r) override {
    return inner_->findBackground(ctx, from, s, filter_only, r);
  }
  bool findCard(QdExecContext &ctx, const QdObjectPtr &from, const QdChunkSelector &s, bool marked,
                QdObjectPtr &r) override {
    return inner_->findCard(ctx, from, s, marked, r);
  }
  bool findThisCard(QdExecContext &ctx, const QdObjectPtr &from, QdObjectPtr &r) override {
    return inner_->findThisCard(ctx, from, r);
  }
  bool findControl(QdExecContext &ctx, const QdObjectPtr &container, uint16_t type,
                   const QdChunkSelector &s, uint16_t owner_type, bool stack_wide,
                   QdObjectPtr &r) override {
    return inner_->findControl(ctx, container, type, s, owner_type, stack_wide, r);
  }
  bool copyObjectText(QdExecContext &ctx, const QdObjectPtr &object, QdStringRef *r) override {
    return inner_->copyObjectText(ctx, object, r);
  }
  uint32_t countObjects(QdExecContext &ctx, const QdObjectPtr &object, uint16_t type,
                        uint16_t owner_type) override {
    return inner_->countObjects(ctx, object, type, owner_type);
  }
  bool buildStackFromText(QdExecContext &, QdStringRef, bool untrusted,
                          QdObjectPtr &r_stack) override {
    ++builds;
    // Keeps the trust the caller asked for, separately from the flag on the stack, so that a test
    // can check both.
    askedUntrusted = untrusted;
    built = new QdStack;
    built->parent = root;
    // As the stacks library's reader does, the stack read is marked as data of that trust.
    built->origin = kQdStackOriginData;
    built->untrusted = untrusted;
    // The handler leaves "opened;" in the log if it runs, which is how the test sees whether the
    // stack's scripts were allowed to act.
    built->setScriptRef(
        QdSTR("global gLog\non openStack\n  put \"opened;\" after gLog\nend openStack"));
    r_stack = {built, 0};
    return true;
  }
  QdChunkObjectLookup *inner_;
  QdObject *root = nullptr;
  // Each build overwrites this pointer, so the test has to close and delete the stack before
  // asking for another.
  QdStack *built = nullptr;
  int builds = 0;
  bool askedUntrusted = false;
};

TEST_F(GoStatement, AStackGivenAsDataIsReadUntrustedWhenTheNetworkIsAllowed) {
  BuildingLookup lookup(gChunkObjectLookup);
  lookup.root = &root_;
  QdChunkObjectLookup *saved = gChunkObjectLookup;
  // The global now points at a local object, so it has to be set back before the test returns.
  gChunkObjectLookup = &lookup;
  uint32_t saved_denied = gSecurityDenied;
  // The expression builds two lines, script "Remote" and on x, so the destination is the content
  // of a stack and not the name of one.
  const std::string data =
      "go stack (\"script \" & quote & \"Remote\" & quote & return & \"on x\")";

  gSecurityDenied = kQdSecureNetwork;
  Go(data);
  EXPECT_EQ(lookup.builds, 0) << "nothing is read while the network is denied";
  EXPECT_NE(ListText(gExecErrors), "");
  gExecErrors->clear();

  // The network is now allowed and the disk denied, so the text is read, but some category is
  // still denied and the stack's handlers must not run.
  gSecurityDenied = kQdSecureDisk;
  std::string log = Go(data);
  EXPECT_EQ(lookup.builds, 1);
  EXPECT_TRUE(lookup.askedUntrusted);
  ASSERT_NE(lookup.built, nullptr);
  EXPECT_TRUE(lookup.built->untrusted);
  EXPECT_EQ(lookup.built->origin, kQdStackOriginData) << "it loads no externals";
  EXPECT_EQ(lookup.built->externalsList, nullptr);
  EXPECT_NE(lookup.built->getOpenCount(), 0u);
  EXPECT_EQ(log.find("opened;"), std::string::npos) << "no opening handler runs";
  // An open stack is closed before it is deleted, and the pointer is cleared so that the next
  // check for a built stack can't pass on the old one.
  lookup.built->close();
  delete lookup.built;
  lookup.built = nullptr;

  // The same data with nothing denied: its openStack handler now runs, so the denied mask decides
  // this and not the text.
  gSecurityDenied = 0;
  log = Go(data);
  ASSERT_NE(lookup.built, nullptr);
  EXPECT_NE(log.find("opened;"), std::string::npos) << "an engine that denies nothing runs it";
  lookup.built->close();
  delete lookup.built;

  gSecurityDenied = saved_denied;
  gChunkObjectLookup = saved;
}

}  // namespace
