// Stack and card events through the dispatcher's stack entry points: clicks reaching a group's
// script, a quick click, the pointer tool's marquee under both selection modes, focus traversal
// with tab groups and cantModify, the arrow keys in menus, the idle tick, a closed stack's
// externals, a reshape under a screen lock, and pointer messages that reach a handler as soon
// as one is in their path.
#include <gtest/gtest.h>

#include "engine/stack/card_render.h"
#include "tests/engine/stack/event_fixture.h"

namespace {

class CardEvents : public EventFixture {};

TEST_F(CardEvents, AClickOnAButtonInAGroupReachesTheGroupsScript) {
  Logs(group_, "G", {"mouseDown", "mouseUp"});
  Logs(card_, "card", {"mouseDown", "mouseUp"});
  Click(25, 25);
  EXPECT_EQ(Log(), "mouseDown G;mouseUp G;");
  EXPECT_EQ(card_->getMouseControl(), group_);
  EXPECT_EQ(group_->getMouseChild(), a_);
  // Over no control the card hears the click itself.
  Click(300, 200);
  EXPECT_EQ(Log(), "mouseDown card;mouseUp card;");
  EXPECT_EQ(card_->getMouseControl(), nullptr);
}

TEST_F(CardEvents, AQuickClickSendsTheDownAndReleasesWithMessagesLocked) {
  Logs(card_, "card", {"mouseDown", "mouseUp", "mouseRelease"});
  Move(300, 200);
  // The button is up again by the time the press is handled.
  stack_->mouseDown(1);
  EXPECT_EQ(Log(), "mouseDown card;");
  EXPECT_EQ(card_->mousePressed, 0);
  EXPECT_FALSE(gEngineSettings.lockMessages);
}

TEST_F(CardEvents, ThePointerToolStartsAOnePixelMarqueeAndClearsTheSelection) {
  UsePointerTool();
  gSelection.add(group_, false);
  Move(300, 200);
  Press();
  EXPECT_EQ(card_->state & kQdCardStateMarquee, kQdCardStateMarquee);
  EXPECT_EQ(gMarqueeRect.x, 300);
  EXPECT_EQ(gMarqueeRect.y, 200);
  EXPECT_EQ(gMarqueeRect.width, 1);
  EXPECT_EQ(gMarqueeRect.height, 1);
  EXPECT_EQ(gSelection.count(), 0u);
  Release();
  EXPECT_EQ(card_->state & kQdCardStateMarquee, 0u);
}

// A second control on the card, half of it inside the marquee dragged from (0, 0) to (150, 150).
TEST_F(CardEvents, AHalfCoveredControlIsSelectedUnderIntersectOnly) {
  struct Case {
    uint32_t mode;
    bool selected;
  };
  class ModeServices : public QdStackEventServices {
   public:
    uint32_t getSelectionMode() override { return mode; }
    uint32_t mode = kQdSelectionModeIntersect;
  };
  PressButton *half = new PressButton;
  half->id = stack_->allocateObjectId();
  half->rect = {100, 100, 100, 100};
  stack_->appendControl(half);
  card_->appendControl(half);
  for (const Case &c :
       {Case{kQdSelectionModeIntersect, true}, Case{kQdSelectionModeSurround, false}}) {
    ModeServices services;
    services.mode = c.mode;
    gStackEventServices = &services;
    UsePointerTool();
    Move(0, 0);
    Press();
    Move(150, 150);
    Release();
    EXPECT_EQ(gSelection.contains(half), c.selected) << "mode " << c.mode;
    gSelection.clear(false);
    gStackEventServices = QdStackEventServicesGetDefault();
  }
}

TEST_F(CardEvents, TraversalSendsFocusInOnlyWhenTheCardHasControlsButNoneTakesTheFocus) {
  Logs(card_, "card", {"focusIn"});
  for (PressButton *button : {a_, b_}) button->flags &= ~kQdObjectFlagTraversalOn;
  EXPECT_TRUE(card_->focusNext(false));
  EXPECT_EQ(Log(), "focusIn card;");
  // A card without controls only forgets its focus.
  Logs(second_, "second", {"focusIn"});
  second_->open();
  EXPECT_FALSE(second_->focusNext(false));
  second_->close();
  EXPECT_EQ(Log(), "");
}

TEST_F(CardEvents, TabLeavesATabGroupAndTheArrowsWrapInsideIt) {
  group_->setFlag(true, kQdGroupFlagTabGroupBehavior);
  PressButton *c = AddButton(group_, "C", {120, 20, 40, 20});
  PressButton *outside = new PressButton;
  outside->id = stack_->allocateObjectId();
  outside->rect = {20, 200, 40, 20};
  stack_->appendControl(outside);
  card_->appendControl(outside);
  ASSERT_TRUE(card_->focusNext(true));
  EXPECT_EQ(group_->keyFocusChild, a_);
  EXPECT_TRUE(a_->getStateFlag(kQdObjectStateFocused));
  Key(kQdKeyRight);
  EXPECT_EQ(group_->keyFocusChild, b_);
  Key(kQdKeyDown);
  EXPECT_EQ(group_->keyFocusChild, c);
  Key(kQdKeyRight);
  EXPECT_EQ(group_->keyFocusChild, a_);
  Key(kQdKeyLeft);
  EXPECT_EQ(group_->keyFocusChild, c);
  EXPECT_TRUE(c->getStateFlag(kQdObjectStateFocused));
  EXPECT_FALSE(a_->getStateFlag(kQdObjectStateFocused));
  // Tab goes past the whole group.
  Key(kQdKeyTab);
  EXPECT_TRUE(outside->getStateFlag(kQdObjectStateFocused));
  EXPECT_FALSE(c->getStateFlag(kQdObjectStateFocused));
  EXPECT_EQ(card_->getFocusedControl(), outside);
}

TEST_F(CardEvents, AGroupThatIsNoTabGroupPassesTabToItsChildAndCantModifyStopsTab) {
  ASSERT_TRUE(card_->focusNext(true));
  ASSERT_EQ(group_->keyFocusChild, a_);
  Key(kQdKeyTab);
  EXPECT_EQ(group_->keyFocusChild, b_);
  stack_->setFlag(true, kQdStackFlagCantModify);
  Key(kQdKeyTab);
  EXPECT_EQ(group_->keyFocusChild, b_);
  EXPECT_FALSE(stack_->focusNext(false));
}

TEST_F(CardEvents, TheArrowsChangeCardsExceptInMenusOrWithNavigationArrowsOff) {
  EXPECT_TRUE(Key(kQdKeyRight));
  EXPECT_EQ(stack_->currentCard, second_);
  EXPECT_TRUE(Key(kQdKeyLeft, kQdModifierCommand));
  EXPECT_EQ(stack_->currentCard, card_);
  stack_->mode = QdStackMode(7);
  EXPECT_FALSE(Key(kQdKeyRight));
  EXPECT_EQ(stack_->currentCard, card_);
  class NoArrows : public QdStackEventServices {
    bool getNavigationArrows() override { return false; }
  } services;
  stack_->mode = kQdStackModeTopLevel;
  gStackEventServices = &services;
  EXPECT_FALSE(Key(kQdKeyRight));
  gStackEventServices = QdStackEventServicesGetDefault();
  EXPECT_EQ(stack_->currentCard, card_);
}

TEST_F(CardEvents, AFailingIdleHandlerStopsTheIdleTicks) {
  stack_->setScriptRef(Utf8("global gLog\non idle\n  put \"idle;\" after gLog\nend idle"));
  stack_->parseScript(true, true);
  // No ticks without the key focus.
  EXPECT_FALSE(stack_->idleTimer());
  stack_->takeKeyFocus();
  EXPECT_TRUE(stack_->idleTimer());
  EXPECT_EQ(Log(), "idle;");
  stack_->setScriptRef(Utf8("on idle\n  get 1 + \"a\"\nend idle"));
  stack_->parseScript(true, true);
  ++gErrorLock;
  EXPECT_FALSE(stack_->idleTimer());
  --gErrorLock;
}

TEST_F(CardEvents, LosingTheFocusSuspendsAndRegainingItResumes) {
  Logs(card_, "card", {"suspendStack", "resumeStack"});
  stack_->takeKeyFocus();
  EXPECT_TRUE(gFocusedStack.refersTo(stack_));
  stack_->releaseKeyFocus();
  EXPECT_TRUE(stack_->getStateFlag(kQdStackStateResumeOwed));
  stack_->takeKeyFocus();
  EXPECT_EQ(Log(), "suspendStack card;resumeStack card;");
  EXPECT_FALSE(stack_->getStateFlag(kQdStackStateResumeOwed));
}

TEST_F(CardEvents, AReshapeAsksForAnUpdateAndKeepsTheScreenLock) {
  stack_->window = 77;
  QdRedrawLockScreen();
  gDispatch->windowReshaped(77);
  EXPECT_EQ(QdRedrawGetScreenLockCount(), 1u);
  EXPECT_TRUE(QdRedrawIsUpdateRequested());
  QdRedrawResetScreenLock();
  stack_->window = 0;
}

TEST_F(CardEvents, AWindowCloseRequestThatIsHandledKeepsTheStackOpen) {
  stack_->window = 78;
  Logs(card_, "card", {"closeStackRequest"});
  gDispatch->windowCloseRequest(78);
  EXPECT_EQ(Log(), "closeStackRequest card;");
  EXPECT_GT(stack_->getOpenCount(), 0u);
  card_->setScriptRef(Utf8(""));
  card_->parseScript(true, true);
  gDispatch->windowCloseRequest(78);
  EXPECT_EQ(stack_->getOpenCount(), 0u);
}

// Externals that count the lists made and answer "fromExternal".
class CountingExternals : public QdExternalServices {
 public:
  class List : public QdExternalList {
   public:
    void load(QdStringRef) override {}
    bool hasHandlers() const override { return true; }
    QdExecStatus handleMessage(QdObject *, QdHandlerType, QdNameRef message,
                               QdParameter *) override {
      return QdNameIsEqualToCaseless(message, QdNAME("fromExternal")) ? kQdExecStatusNormal
                                                                      : kQdExecStatusNotHandled;
    }
    bool listHandlerNames(QdHandlerType, QdStringRef *) const override { return false; }
    bool listExternalNames(QdStringRef *) const override { return false; }
  };
  QdExternalList *createList() override {
    ++made;
    return new List;
  }
  int made = 0;
};

TEST_F(CardEvents, AMessageToAClosedStackLoadsExternalsOnlyWhereOpeningWould) {
  CountingExternals externals;
  QdExternalServices *saved = gExternalServices;
  gExternalServices = &externals;
  stack_->close();
  ASSERT_EQ(stack_->getOpenCount(), 0u);
  stack_->unloadExternals();
  stack_->externals = Utf8("/opt/lib/external.so");
  // Read from data: the message finds no external library.
  stack_->origin = kQdStackOriginData;
  EXPECT_EQ(stack_->handleMessage(kQdHandlerTypeMessage, QdNAME("fromExternal"), nullptr, nullptr),
            kQdExecStatusNotHandled);
  EXPECT_EQ(externals.made, 0);
  EXPECT_EQ(stack_->externalsList, nullptr);
  // Opened deliberately, the externals load for it and answer.
  stack_->origin = kQdStackOriginOpened;
  EXPECT_EQ(stack_->handleMessage(kQdHandlerTypeMessage, QdNAME("fromExternal"), nullptr, nullptr),
            kQdExecStatusNormal);
  EXPECT_EQ(externals.made, 1);
  stack_->unloadExternals();
  gExternalServices = saved;
}

// The pointer passing over plain controls finds no handler anywhere on its path; a handler put
// in any place of that path afterwards hears the next move, with its point.
TEST_F(CardEvents, APointerMessageThatWentUnheardReachesAHandlerAddedAnywhereOnItsPath) {
  const std::string handlers =
      "global gLog\n"
      "on mouseEnter\n  put \"enter;\" after gLog\nend mouseEnter\n"
      "on mouseMove x, y\n  put \"move\" && x & \",\" & y & \";\" after gLog\nend mouseMove\n";
  const struct {
    const char *place;
    QdObject *holder;
    const char *setUp, *tearDown;
  } cases[] = {
      {"button", a_, "", ""},
      {"group", group_, "", ""},
      {"card", card_, "", ""},
      {"stack", stack_, "", ""},
      {"front script", second_, "insert the script of card \"Two\" into front",
       "remove the script of card \"Two\" from front"},
      {"back script", second_, "insert the script of card \"Two\" into back",
       "remove the script of card \"Two\" from back"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.place);
    Move(300, 200);
    Move(30, 30);
    Move(31, 31);
    Move(300, 200);
    EXPECT_EQ(Log(), "");
    c.holder->setScriptRef(Utf8(handlers));
    Run(c.setUp);
    Move(30, 30);
    Move(32, 33);
    EXPECT_EQ(Log(), "enter;move 30,30;move 32,33;");
    Run(c.tearDown);
    c.holder->setScriptRef(Utf8(""));
    c.holder->parseScript(true, true);
    Move(300, 200);
  }
}

// The last stop outside the scripts hears every message it may answer, and one that answers no
// name is still asked when it cannot tell.
TEST_F(CardEvents, APointerMessageReachesTheLastStopUnlessItAnswersNoneOfThatName) {
  static int asked;
  asked = 0;
  QdDispatchLastStop savedStop = gDispatchLastStop;
  QdDispatchLastStopAnswers savedAnswers = gDispatchLastStopAnswers;
  gDispatchLastStop = [](QdHandlerType, QdNameRef name, QdParameter *) {
    if (QdNameIsEqualToCaseless(name, gNameMouseEnter)) ++asked;
    return kQdExecStatusNotHandled;
  };
  gDispatchLastStopAnswers = nullptr;
  Move(300, 200);
  Move(30, 30);
  EXPECT_EQ(asked, 1);
  gDispatchLastStopAnswers = [](QdNameRef name) {
    return !QdNameIsEqualToCaseless(name, gNameMouseEnter);
  };
  Move(300, 200);
  Move(30, 30);
  EXPECT_EQ(asked, 1);
  gDispatchLastStopAnswers = [](QdNameRef) { return true; };
  Move(300, 200);
  Move(30, 30);
  EXPECT_EQ(asked, 2);
  gDispatchLastStop = savedStop;
  gDispatchLastStopAnswers = savedAnswers;
}

}  // namespace
