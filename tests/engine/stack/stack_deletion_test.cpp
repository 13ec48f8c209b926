// Deleting stacks: who may be deleted (error 347 with the long name), a main stack deleted with
// its substacks and its messages, the engine's references to it dropped, a main stack held open
// for its substacks, and the closed stacks scheduled for destruction.
#include <string>
#include <vector>

#include "engine/stack/parent_script.h"
#include "tests/engine/stack/dispatch_fixture.h"
#include "tests/support/value_text.h"

namespace {

// Builds small stacks, deletes or destroys them, and reads the outcome from the engine's globals.
// Each stack from MakeStack has a deleteStack handler that appends its name to gOut, so gOut holds
// the order of the messages, while gExecErrors holds the refusals. A running handler is imitated
// by setting scriptDepth by hand. deleteObject leaves the stack object in memory, so a test can
// still read it and calls scheduleDeletion last; after destroyStack the stack is not read through
// its pointer again.
class StackDeletion : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    // gOut must start empty because the handlers append to it. The error list is cleared after the
    // script, so that a test sees only its own errors.
    RunScript("global gOut\nput empty into gOut");
    gExecErrors->clear();
  }
  // The scheduled stacks are taken off the list, not destroyed; entry 1 is taken again and again
  // until none is left. The two handles are dropped before the base fixture tears down.
  void TearDown() override {
    while (!gStacksToDestroy.isEmpty()) gStacksToDestroy.remove(gStacksToDestroy.getNthStack(1));
    gTopStack.reset();
    gLastTopLevelStack.reset();
    DispatchFixture::TearDown();
  }
  // A main stack with one card whose script notes "deleteStack" in gOut.
  static QdStack *AddStack(const char *name) {
    QdStack *stack = MakeStack(name);
    gDispatch->addStack(stack);
    return stack;
  }
  // The stack has no owner yet: the caller hands it to gDispatch or to a main stack. For the name
  // First the card's handler appends "First " to gOut, and the space keeps the names apart.
  static QdStack *MakeStack(const char *name) {
    QdStack *stack = new QdStack;
    stack->setNameFromCString(name);
    std::string script = std::string("on deleteStack\n  global gOut\n  put \"") + name +
                         " \" after gOut\nend deleteStack";
    NewCard(stack, "card")->setScriptRef(::Text(script.c_str()));
    return stack;
  }
  // The script runs in a throwaway stack with gDispatch as its parent. It is not added to the main
  // stacks, so it cannot become the first one.
  static void RunScript(const char *text) {
    QdStack scratch;
    scratch.parent = gDispatch;
    scratch.doScript(::Text(text), nullptr, true);
  }
  static std::string Errors() { return ListText(gExecErrors); }
};

TEST_F(StackDeletion, RefusalsAddError347WithTheLongName) {
  // Home comes first because isDeletable refuses the first main stack; with Doc in that place even
  // the first case would be refused.
  AddStack("Home");
  QdStack *stack = AddStack("Doc");
  QdStack *sub = MakeStack("Sub");
  stack->appendSubstack(sub);
  QdGroup *outer = NewGroup(stack, "outer");
  QdGroup *inner = NewGroup(stack, "inner");
  // The inner group sits two levels down, so its case passes only if the check walks into nested
  // controls.
  outer->appendChild(inner);
  stack->appendControl(outer);

  struct Case {
    const char *what;
    int32_t *depth;  // set to 1 while the case runs
    uint32_t flags;  // set while the case runs
    bool userAction;
    bool deletable;
  } cases[] = {
      {"nothing in the way", nullptr, 0, true, true},
      {"cantDelete, by script", nullptr, kQdStackFlagCantDelete, false, true},
      {"cantDelete, by the user", nullptr, kQdStackFlagCantDelete, true, false},
      {"a handler of the stack runs", &stack->scriptDepth, 0, false, false},
      {"a handler of a card runs", &stack->cards->scriptDepth, 0, false, false},
      {"a handler of a nested control runs", &inner->scriptDepth, 0, false, false},
      {"a handler of a substack runs", &sub->scriptDepth, 0, false, false},
  };
  // Each case sets its state, checks and undoes it, so the next one starts from a deletable stack.
  // A null depth means that no handler is imitated.
  for (const Case &c : cases) {
    gExecErrors->clear();
    if (c.depth != nullptr) *c.depth = 1;
    stack->flags |= c.flags;
    EXPECT_EQ(stack->isDeletable(c.userAction), c.deletable) << c.what;
    if (!c.deletable) {
      EXPECT_NE(Errors().find("347"), std::string::npos) << c.what;
      EXPECT_NE(Errors().find("stack \"Doc\""), std::string::npos) << c.what << ": " << Errors();
    }
    if (c.depth != nullptr) *c.depth = 0;
    stack->flags &= ~c.flags;
  }
  // Its cards and controls are put aside while a background is edited in place.
  gExecErrors->clear();
  stack->editedGroup = outer;
  EXPECT_FALSE(stack->isDeletable(false)) << "a background is edited in place";
  EXPECT_NE(Errors().find("347"), std::string::npos);
  stack->editedGroup = nullptr;
  EXPECT_FALSE(gDispatch->getStacks()->isDeletable(false)) << "the first stack stays";
  QdStack orphan;
  EXPECT_FALSE(orphan.isDeletable(false)) << "no owner";
}

TEST_F(StackDeletion, AStackWhoseHandlerRunsIsNotDeleted) {
  AddStack("Home");
  QdStack *stack = AddStack("Doc");
  stack->scriptDepth = 1;
  EXPECT_FALSE(stack->deleteObject(true));
  EXPECT_NE(Errors().find("347"), std::string::npos);
  EXPECT_TRUE(gDispatch->hasStack(stack));
  EXPECT_EQ(Global("gOut"), "") << "no message was sent";
  stack->scriptDepth = 0;
}

TEST_F(StackDeletion, SubstacksGoFirstAndEveryListLetsGo) {
  QdStack *home = AddStack("Home");
  QdStack *stack = AddStack("Doc");
  QdStack *first = MakeStack("First");
  QdStack *second = MakeStack("Second");
  stack->appendSubstack(first);
  stack->appendSubstack(second);
  gStacksInUse = {stack, home};
  // The handles are taken while the substacks live; after the delete the raw pointers first and
  // second must not be followed.
  QdObjectHandle held_first(first), held_second(second);

  ASSERT_TRUE(stack->deleteObject(true)) << Errors();
  EXPECT_EQ(Global("gOut"), "First Second Doc ");
  EXPECT_EQ(stack->substacks, nullptr);
  EXPECT_FALSE(gDispatch->hasStack(stack));
  EXPECT_EQ(gDispatch->getStacks(), home);
  ASSERT_EQ(gStacksInUse.size(), 1u);
  EXPECT_TRUE(gStacksInUse[0].refersTo(home));
  EXPECT_TRUE(stack->getStateFlag(kQdStackStateBeingDeleted));
  EXPECT_FALSE(held_first.isValid()) << "handles to the deleted substacks read null";
  EXPECT_FALSE(held_second.isValid());
  stack->scheduleDeletion(false);
}

TEST_F(StackDeletion, BehavioursOnADeletedStackLetGo) {
  QdStack *home = AddStack("Home");
  QdStack *library = AddStack("Library");
  QdCard *user = home->cards;
  // Id 0 with a stack name refers to the stack itself, as the resolved object shows.
  ASSERT_TRUE(user->setParentScriptRef(0, QdNAME("Library")));
  ASSERT_TRUE(QdObjectResolveParentScript(user));
  ASSERT_EQ(user->getParentScript()->getObject(), library);
  // Resolving marks the library as a behaviour source. Deleting it then clears the object in the
  // user's record, while the record itself stays with the card.
  ASSERT_NE(library->stackFlags & kQdStackStateBehaviorSource, 0u);
  ASSERT_TRUE(library->deleteObject(true)) << Errors();
  EXPECT_EQ(user->getParentScript()->getObject(), nullptr);
  library->scheduleDeletion(false);
}

TEST_F(StackDeletion, OneRefusingSubstackKeepsThemAll) {
  AddStack("Home");
  QdStack *stack = AddStack("Doc");
  QdStack *first = MakeStack("First");
  QdStack *second = MakeStack("Second");
  stack->appendSubstack(first);
  stack->appendSubstack(second);
  // The refusal sits in the second substack, so a delete that checked and deleted one substack at
  // a time would already have lost the first. The empty gOut shows that the checks come before the
  // first message.
  second->cards->scriptDepth = 1;
  EXPECT_FALSE(stack->deleteObject(true));
  EXPECT_EQ(stack->substacks, first);
  EXPECT_EQ(first->getNext(), second);
  EXPECT_EQ(Global("gOut"), "");
  second->cards->scriptDepth = 0;
}

TEST_F(StackDeletion, TheLastSubstackReleasesTheMainStacksHold) {
  AddStack("Home");
  QdStack *stack = AddStack("Doc");
  QdStack *sub = MakeStack("Sub");
  stack->appendSubstack(sub);
  stack->openForSubstack(false);
  EXPECT_NE(stack->stackFlags & kQdStackStateHeldForSubstacks, 0u);
  EXPECT_EQ(stack->getOpenCount(), 0u) << "the hold is not counted";
  ASSERT_TRUE(sub->deleteObject(true));
  sub->scheduleDeletion(false);
  EXPECT_EQ(stack->substacks, nullptr);
  EXPECT_EQ(stack->stackFlags & kQdStackStateHeldForSubstacks, 0u);
  EXPECT_EQ(stack->getOpenCount(), 0u);

  // Without substacks the argument decides: false neither takes nor drops the hold, true does
  // both. The flag goes unset, set, still set, unset.
  QdStack alone;
  alone.openForSubstack(false);
  EXPECT_EQ(alone.stackFlags & kQdStackStateHeldForSubstacks, 0u) << "no substack, no hold";
  alone.openForSubstack(true);
  EXPECT_NE(alone.stackFlags & kQdStackStateHeldForSubstacks, 0u);
  alone.closeForSubstack(false);
  EXPECT_NE(alone.stackFlags & kQdStackStateHeldForSubstacks, 0u);
  alone.closeForSubstack(true);
  EXPECT_EQ(alone.stackFlags & kQdStackStateHeldForSubstacks, 0u);
}

TEST_F(StackDeletion, TheTopLastTopLevelAndDefaultStacksMoveOn) {
  QdStack *home = AddStack("Home");
  QdStack *stack = AddStack("Doc");
  QdRectangle none = {0, 0, 0, 0};
  // Home is opened first, so Doc, opened last, becomes both the top and the last top-level stack,
  // and Home is what they fall back to.
  home->openWindow(none, kQdStackModeTopLevel, nullptr, 0, 0);
  stack->openWindow(none, kQdStackModeTopLevel, nullptr, 0, 0);
  gDefaultStack = stack;
  ASSERT_TRUE(gTopStack.refersTo(stack));
  ASSERT_TRUE(gLastTopLevelStack.refersTo(stack));
  ASSERT_TRUE(stack->deleteObject(true));
  EXPECT_EQ(stack->getOpenCount(), 0u) << "the open stack was closed";
  EXPECT_NE(stack->flags & kQdStackFlagDestroyWindow, 0u);
  EXPECT_TRUE(gTopStack.refersTo(home));
  EXPECT_TRUE(gLastTopLevelStack.refersTo(home));
  EXPECT_TRUE(gDefaultStack.refersTo(home));
  stack->scheduleDeletion(false);
}

// Home is the first main stack but is not opened, so the test can tell the next open stack, Other,
// from the first in the list.
TEST_F(StackDeletion, AnOpenStackDestroyedOutrightHandsTheTopToTheNextOpenStack) {
  QdStack *home = AddStack("Home");
  QdStack *other = AddStack("Other");
  QdStack *stack = AddStack("Doc");
  QdRectangle none = {0, 0, 0, 0};
  other->openWindow(none, kQdStackModeTopLevel, nullptr, 0, 0);
  stack->openWindow(none, kQdStackModeTopLevel, nullptr, 0, 0);
  gDefaultStack = stack;
  ASSERT_TRUE(gTopStack.refersTo(stack));
  gDispatch->destroyStack(stack);
  EXPECT_TRUE(gTopStack.refersTo(other));
  EXPECT_TRUE(gLastTopLevelStack.refersTo(other));
  // The default stack follows the last top-level stack, not the first main stack.
  EXPECT_TRUE(gDefaultStack.refersTo(other));
  EXPECT_FALSE(gDefaultStack.refersTo(home));
}

// Destroyed with its substacks, a stack closes each open substack before it goes.
TEST_F(StackDeletion, DestroyingWithSubstacksClosesThemFirst) {
  QdStack *stack = AddStack("Doc");
  QdStack *sub = MakeStack("Sub");
  stack->appendSubstack(sub);
  sub->openWindow(QdRectangle{0, 0, 0, 0}, kQdStackModeTopLevel, nullptr, 0, 0);
  ASSERT_NE(sub->getOpenCount(), 0u);
  ASSERT_TRUE(gOpenStacks.contains(sub));
  gDispatch->destroyStack(stack, true);
  EXPECT_FALSE(gDispatch->hasStack(stack));
  EXPECT_TRUE(gOpenStacks.isEmpty()) << "the substack left the open stacks as it closed";
}

TEST_F(StackDeletion, ClosedStacksThatAskToBeDestroyedWaitForTheMainLoop) {
  AddStack("Home");
  QdStack *stack = AddStack("Doc");
  QdStack *sub = MakeStack("Sub");
  stack->appendSubstack(sub);
  QdStack *panel = MakeStack("Panel");
  panel->parent = gDispatch;
  gDispatch->addPanelStack(panel);
  panel->flags |= kQdStackFlagDestroyStack;

  // A substack asks on behalf of its main stack. The calls down to the panel's each leave one
  // condition unmet: the flag, closed substacks, a closed main stack, not being the first stack,
  // not being a panel.
  sub->scheduleDestruction();
  EXPECT_FALSE(gStacksToDestroy.contains(stack)) << "no destroyStack flag";
  stack->flags |= kQdStackFlagDestroyStack;
  sub->openCount = 1;
  sub->scheduleDestruction();
  EXPECT_FALSE(gStacksToDestroy.contains(stack)) << "a substack is open";
  sub->openCount = 0;
  stack->openCount = 1;
  stack->scheduleDestruction();
  EXPECT_FALSE(gStacksToDestroy.contains(stack)) << "the stack is open";
  stack->openCount = 0;
  gDispatch->getStacks()->flags |= kQdStackFlagDestroyStack;
  gDispatch->getStacks()->scheduleDestruction();
  EXPECT_TRUE(gStacksToDestroy.isEmpty()) << "the first stack stays";
  panel->scheduleDestruction();
  EXPECT_TRUE(gStacksToDestroy.isEmpty()) << "panel stacks are not destroyed";

  // Now Doc has the flag and both open counts are 0, so the same call as at the start schedules
  // it.
  sub->scheduleDestruction();
  EXPECT_TRUE(gStacksToDestroy.contains(stack)) << "the substack's main stack goes";
  EXPECT_FALSE(gStacksToDestroy.contains(sub));
  gStacksToDestroy.destroyAll();
  EXPECT_FALSE(gDispatch->hasStack(stack));
  // The panel leaves the dispatcher's list before it is freed, or the list would keep a dangling
  // pointer.
  gDispatch->removePanelStack(panel);
  delete panel;
}

}  // namespace
