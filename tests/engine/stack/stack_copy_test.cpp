// Copies of stacks: a whole stack copied with its cards and controls under their ids, unnamed
// copies named from the time, new stacks made from a pattern and placed, and pasted stacks
// renamed while their name is taken.
#include <memory>
#include <string>

#include "tests/engine/stack/dispatch_fixture.h"

namespace {

// Copies, makes and pastes stacks and checks the names, ids, places and owners they end up with.
// In the fixture's tests gStackCopyClock points at FakeClock, so names made from the time depend
// on gFakeNow; TearDown puts the old clock back. Tests that need a default stack or names already
// taken add stacks to gDispatch with AddStack, and expected positions follow from the rectangles
// given there. The last test uses no fixture, because it needs gDispatch to be null.
time_t gFakeNow = 0;
time_t FakeClock() {
  return gFakeNow;
}

class StackCopy : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    saved_clock_ = gStackCopyClock;
    gStackCopyClock = FakeClock;
  }
  void TearDown() override {
    gStackCopyClock = saved_clock_;
    gTemplateStack.reset();
    DispatchFixture::TearDown();
  }
  static QdStack *AddStack(const char *name, QdRectangle rect = {100, 100, 400, 300}) {
    QdStack *stack = new QdStack;
    stack->setNameFromCString(name);
    stack->rect = rect;
    NewCard(stack, "card");
    gDispatch->addStack(stack);
    return stack;
  }
  static std::string Name(QdObject *object) { return ::Utf8(QdNameGetString(object->getName())); }

  time_t (*saved_clock_)() = nullptr;
};

TEST_F(StackCopy, ACopyHoldsTheSameTreeUnderTheSameIds) {
  std::unique_ptr<QdStack> source(MakeSampleStack());
  source->verticalScroll = 20;
  source->linkAttributes = new QdLinkAttributes;
  source->linkAttributes->linkColorName = ::Text("blue");
  source->untrusted = true;
  source->fileName = ::Text("/stacks/main.qd");
  source->menuFlags = 0x3;
  // With the substack out of the source, the two dumps compare the main stack's cards and
  // controls.
  QdStack *sub = source->substacks;
  sub->removeFrom(reinterpret_cast<QdListNode **>(&source->substacks));
  delete sub;

  std::unique_ptr<QdStack> copy(new QdStack(*source));
  // The source is scrolled by 20 and the copy starts at 0 but 20 taller to make up for it, so the
  // source is grown by the same amount before the dumps are compared.
  source->rect.height = uint16_t(source->rect.height + 20);
  EXPECT_EQ(Dump(copy.get()), Dump(source.get()));
  EXPECT_EQ(copy->id, source->id) << "the id counter goes on from the source's";
  EXPECT_EQ(copy->allocateObjectId(), source->id + 1);
  EXPECT_EQ(copy->currentCard, copy->cards);
  EXPECT_EQ(copy->verticalScroll, 0);
  EXPECT_EQ(copy->substacks, nullptr);
  EXPECT_TRUE(!copy->fileName || QdStringIsEmpty(copy->fileName));
  EXPECT_EQ(copy->menuFlags, 0x2) << "script-only kept, the menu bit not";
  EXPECT_TRUE(copy->untrusted);
  ASSERT_NE(copy->linkAttributes, nullptr);
  EXPECT_NE(copy->linkAttributes, source->linkAttributes);
  EXPECT_EQ(::Utf8(copy->linkAttributes->linkColorName.get()), "blue");
  // The copies are the copy's own: its cards show its controls.
  QdObject *background = copy->cards->resolveEntry(copy->cards->objects);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->getOwner(), copy.get());
  EXPECT_NE(background, source->controls);
  QdGroup *inner = static_cast<QdGroup *>(static_cast<QdGroup *>(background)->children);
  EXPECT_EQ(inner->id, static_cast<QdGroup *>(source->controls)->children->id);
  EXPECT_EQ(inner->getOwner(), background);
}

TEST_F(StackCopy, UnnamedCopiesAreNamedFromTheSecond) {
  QdStack unnamed;
  unnamed.setNameRef(kQdEmptyName);
  struct Case {
    time_t now;
    const char *name;
  } cases[] = {
      {1700000000, "Stack 1700000000"},   {1700000000, "Stack 1700000000.2"},
      {1700000000, "Stack 1700000000.3"}, {1700000001, "Stack 1700000001"},
      {1700000001, "Stack 1700000001.2"},
  };
  // Each copy is gone before the next is made, so .2 and .3 come from a remembered count and not
  // from names in use; a new second starts the count again.
  for (const Case &c : cases) {
    gFakeNow = c.now;
    QdStack copy(unnamed);
    EXPECT_EQ(Name(&copy), c.name);
  }
  QdStack named;
  named.setNameFromCString("Tools");
  QdStack copy(named);
  EXPECT_EQ(Name(&copy), "Tools") << "a named stack's copy keeps the name";
}

TEST_F(StackCopy, NewStacksLandOnTheDefaultStack) {
  QdStack *home = AddStack("Home", {100, 100, 400, 300});
  gDefaultStack = home;
  QdStack *pattern = new QdStack;
  pattern->setNameFromCString("Template");
  // The copy keeps the script; a main stack passes past the first stack to the dispatcher, so
  // the new stack's own handler hears the message.
  pattern->setScriptRef(
      ::Text("on newStack\n  global gOut\n  put \"new\" into gOut\nend newStack"));
  pattern->rect = {0, 0, 200, 100};
  gTemplateStack = pattern;

  QdStack *made = pattern->newStack();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(gDispatch->hasStack(made));
  EXPECT_EQ(made->getOwner(), home) << "owned by the first main stack";
  // Centred and then moved by 32: 100 + 100 + 32 = 232, and the same for y.
  EXPECT_EQ(made->rect.x, 100 + (400 - 200) / 2 + 32);
  EXPECT_EQ(made->rect.y, 100 + (300 - 100) / 2 + 32);
  EXPECT_EQ(made->getOpenCount(), 0u) << "made closed";
  EXPECT_EQ(Global("gOut"), "new") << "\"newStack\" went to the new stack";

  // As the template, the pattern's copy was centred while the pattern stood at 0, 0 and now keeps
  // 50; once it is no longer the template, the same rectangle is centred again.
  pattern->rect = {50, 60, 200, 100};
  EXPECT_EQ(pattern->newStack()->rect.x, 50) << "a template placed elsewhere keeps its place";
  gTemplateStack.reset();
  QdStack *from_pattern = pattern->newStack();
  EXPECT_EQ(from_pattern->rect.x, 232) << "any other pattern is centred";
  EXPECT_EQ(from_pattern->rect.y, 232);
  delete pattern;
}

TEST_F(StackCopy, PastedStacksTakeTheFirstFreeCopyName) {
  QdStack *home = AddStack("Main", {0, 0, 600, 400});
  AddStack("Copy of Main");
  gDefaultStack = home;
  // Pasted stacks stay in the dispatcher, so the order matters. Copy of Main is taken, so Main
  // becomes Copy (2) of Main. The first empty name is free, while the second finds it taken. The
  // lower-case copy of main collides with Copy of Main, so names are compared without regard to
  // case.
  struct Case {
    const char *name;
    const char *pasted;
  } cases[] = {
      {"Main", "Copy (2) of Main"},
      {"Other", "Other"},
      {"", ""},
      {"", "Copy of Unnamed"},
      {"copy of main", "Copy of copy of main"},
  };
  for (const Case &c : cases) {
    QdStack *stack = new QdStack;
    stack->setNameFromCString(c.name);
    stack->rect = {0, 0, 200, 100};
    stack->paste();
    EXPECT_EQ(Name(stack), c.pasted) << c.name;
    EXPECT_TRUE(gDispatch->hasStack(stack));
    // (600 - 200) / 2 = 200 and (400 - 100) / 2 = 150, without the 32 that a new stack is moved
    // by.
    EXPECT_EQ(stack->rect.x, 200) << "centred on the default stack";
    EXPECT_EQ(stack->rect.y, 150);
    EXPECT_NE(stack->getMode(), kQdStackModeClosed) << "opened";
  }
}

}  // namespace

namespace {

TEST(StackCopyHeadless, ANewStackBeforeTheDispatcherExistsKeepsItsPatternsOwner) {
  ASSERT_EQ(gDispatch, nullptr);
  QdStack owner, pattern;
  pattern.setNameFromCString("Pattern");
  pattern.parent = &owner;
  // With no dispatcher to take the stack in, the test holds and frees it; the owner comes from the
  // pattern, not from a first main stack.
  std::unique_ptr<QdStack> made(pattern.newStack());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getOwner(), &owner);
  EXPECT_EQ(::Utf8(QdNameGetString(made->getName())), "Pattern");
}

}  // namespace
