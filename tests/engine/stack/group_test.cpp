// Groups laid out around their children, their descendants found by ordinal, number, id and
// name, the mouse child chosen among overlapping children, focus references dropped up the
// tree, and radio behaviour.
#include "tests/engine/script/chunk_reader.h"
#include "tests/engine/stack/group_support.h"

namespace {

// Fixture with a fresh stack, card and group per test. The stack lives in fixture_, whose
// destructor runs after TearDown, so a test may hold raw pointers into the tree until it ends.
class GroupTest : public StackPropertyTest {
 protected:
  void TearDown() override {
    // Some tests make the stack the default one. The reference has to go here, while the stack
    // still exists, because fixture_ deletes it once TearDown has returned.
    gDefaultStack.reset();
    StackPropertyTest::TearDown();
  }

  QdGroup *NestedGroup(QdGroup *outer, const char *name) {
    QdGroup *inner = NewGroup(fixture_.stack, name);
    outer->appendControl(inner);
    return inner;
  }

  // Gives x, y, width, height in that order, so the last two numbers in an expected string are
  // sizes, not the right and bottom edges.
  static std::string Rect(const QdRectangle &r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
  }

  // Must stay declared before stack_ and group_: members are initialised in declaration order, and
  // both of them read it.
  GroupStack fixture_;
  QdStack *stack_ = fixture_.stack;
  QdGroup *group_ = fixture_.group;
};

TEST_F(GroupTest, ANewGroupIsNoBackground) {
  // Built directly instead of through NewGroup, so the flags checked are those the constructor
  // leaves.
  QdGroup group;
  EXPECT_FALSE(group.isBackground());
  EXPECT_TRUE(group.getFlag(kQdObjectFlagTraversalOn));
  EXPECT_FALSE(group.getFlag(kQdObjectFlagShowBorder));
}

TEST_F(GroupTest, ThreeButtonsGiveTheUnionOfTheirRectanglesPlusTheMargins) {
  AddButton(stack_, group_, "a", {10, 10, 50, 20});
  AddButton(stack_, group_, "b", {70, 15, 40, 20});
  HiliteButton *c = AddButton(stack_, group_, "c", {20, 50, 30, 30});
  // The children span 10..110 by 10..80; each default margin adds 4.
  EXPECT_EQ(Rect(group_->rect), "6,6,108,78");
  EXPECT_EQ(group_->findChildByOrdinal(kQdReferenceLast, kQdChunkTypeButton), c);

  // A child that moves drags the group's rectangle along; one that is hidden does not count.
  c->setRectangle({20, 50, 30, 60});
  // The third button now reaches from 50 to 110, so the union is 100 high and the margins make it
  // 108. No computeBounds call is needed after setRectangle.
  EXPECT_EQ(Rect(group_->rect), "6,6,108,108");
  c->setFlag(false, kQdObjectFlagVisible);
  // The test asks for new bounds itself after changing the flag. What remains visible spans
  // 10..110 by 10..35, so the height is 25 + 8 = 33.
  group_->computeBounds(false);
  EXPECT_EQ(Rect(group_->rect), "6,6,108,33");

  // Border, label strip and scrollbars grow it; margins back at 4 are no longer saved.
  group_->setBorderWidth(2);
  group_->setShowBorder(true);
  // A border of 2 goes around the outside: the corner moves from 6 to 4 and both sizes grow by 2 +
  // 2.
  EXPECT_EQ(Rect(group_->rect), "4,4,112,37");
  group_->setShowBorder(false);
  group_->setFlag(true, kQdGroupFlagHScrollbar | kQdGroupFlagVScrollbar);
  group_->computeBounds(false);
  // With the border off again, the two scrollbars add 20 to the width and 20 to the height, while
  // the corner stays at 6,6.
  EXPECT_EQ(Rect(group_->rect), "6,6,128,53");
  group_->setFlag(false, kQdGroupFlagHScrollbar | kQdGroupFlagVScrollbar);
  // The last four values are left 0, top 1, right 2, bottom 3. Around children spanning 10..110 by
  // 10..35 this gives x 10 - 0, y 10 - 1, width 100 + 0 + 2 and height 25 + 1 + 3.
  group_->setMargins(QdControlMargins{1, 0, 1, 2, 3});
  EXPECT_TRUE(group_->getFlag(kQdGroupFlagMargins));
  EXPECT_EQ(Rect(group_->rect), "10,9,102,29");
  // One value for all four, as the "margins" property gives it.
  group_->setMargins(QdControlMargins{0, 4, 0, 0, 0});
  // With a leading 0 the single 4 applies to all sides, the zeros after it are ignored, and the
  // flag set by the previous call is cleared.
  EXPECT_FALSE(group_->getFlag(kQdGroupFlagMargins));
  EXPECT_EQ(group_->bottomMargin, 4);
}

TEST_F(GroupTest, AGroupWithoutVisibleChildrenKeepsItsCornerAndTheMarginsAlone) {
  // The starting size is far from the result, so the check proves that it is dropped: what is left
  // is 4 + 4 each way at the old corner.
  group_->rect = {30, 40, 200, 100};
  group_->computeBounds(false);
  EXPECT_EQ(Rect(group_->rect), "30,40,8,8");
}

// The label strip and the border grow an empty group's size but never move it, however often
// its bounds are taken again: each opening of its card takes them once more.
TEST_F(GroupTest, AnEmptyGroupStaysAtItsCornerEachTimeItOpens) {
  group_->setBorderWidth(2);
  float ascent = 0, descent = 0;
  ASSERT_TRUE(group_->getFontMetrics(&ascent, &descent));
  // Adding 0.5 before the cast rounds to the nearest whole number, since the cast truncates.
  // Metrics summing to 14.3 would give 14, and a strip of 12.
  const int32_t strip = int32_t(ascent + descent + 0.5f) - 2;
  struct Case {
    bool showName, showBorder;
    int width, height;
  } cases[] = {
      {true, false, 8, 8 + strip},
      {false, true, 12, 12},
      {true, true, 12, 12 + strip},
  };
  // A border of 2 makes 8 into 12 in both directions, and the label adds its strip to the height
  // alone. Unlike a group with children, whose corner moves out by the border width, this one must
  // stay at 30,40.
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.showName) + " " + std::to_string(c.showBorder));
    group_->setFlag(c.showName, kQdGroupFlagShowName);
    group_->setFlag(c.showBorder, kQdObjectFlagShowBorder);
    group_->rect = {30, 40, 200, 100};
    const std::string expected =
        "30,40," + std::to_string(c.width) + "," + std::to_string(c.height);
    // The bounds start from the rectangle the previous round left, so an error of even one pixel
    // would add up. Repeating the opening makes such a drift visible.
    for (int opening = 0; opening < 3; ++opening) {
      group_->open();
      EXPECT_EQ(Rect(group_->rect), expected) << "opening " << opening;
      group_->close();
    }
    // The rectangle has settled by now, and a further pass is expected to return false.
    EXPECT_FALSE(group_->computeBounds(false));
  }
}

TEST_F(GroupTest, NestedGroupsFollowAChildAndLockedUpdatesDoNot) {
  // Margins add up through the levels: the button at 20 puts the inner group at 16 and the outer
  // one at 12. Widening the button to 30 gives 30 + 8 = 38 inside and 38 + 8 = 46 outside.
  QdGroup *inner = NestedGroup(group_, "Inner");
  HiliteButton *button = AddButton(stack_, inner, "deep", {20, 20, 10, 10});
  EXPECT_EQ(Rect(inner->rect), "16,16,18,18");
  button->setRectangle({20, 20, 30, 10});
  EXPECT_EQ(Rect(inner->rect), "16,16,38,18");
  EXPECT_EQ(Rect(group_->rect), "12,12,46,26");

  // Only the outer group is locked. The inner one still follows its child, to 50 + 8 = 58, while
  // the outer one keeps the 46 it had.
  group_->groupFlags |= kQdGroupLockUpdates;
  button->setRectangle({20, 20, 50, 10});
  EXPECT_EQ(Rect(inner->rect), "16,16,58,18");
  EXPECT_EQ(Rect(group_->rect), "12,12,46,26");
}

TEST_F(GroupTest, ALockedScrollingGroupMovesItsContentsToItsCorner) {
  group_->rect = {0, 0, 200, 200};
  // Flags and rectangle are set before the button is added, because appending it is what triggers
  // the layout under test.
  group_->setFlag(true, uint32_t(kQdObjectFlagLockLocation) | kQdGroupFlagVScrollbar);
  group_->setFlag(false, kQdObjectFlagShowBorder);
  HiliteButton *near = AddButton(stack_, group_, "near", {30, 50, 10, 10});
  // The contents, margin included, begin 26 pixels right of the group's left: they move left.
  EXPECT_EQ(near->rect.x, 4);
  // The location is locked, so the contents moved and the group's own rectangle did not shrink
  // around them.
  EXPECT_EQ(Rect(group_->rect), "0,0,200,200");
  // Contents that already begin left of the corner stay.
  near->setRectangle({-10, 10, 10, 10});
  EXPECT_EQ(near->rect.x, -10);
}

TEST_F(GroupTest, DescendantsAreCountedInPreOrderWithoutTheGroupAsked) {
  HiliteButton *a = AddButton(stack_, group_, "a", {0, 0, 10, 10});
  QdGroup *inner = NestedGroup(group_, "Inner");
  HiliteButton *b = AddButton(stack_, inner, "b", {0, 0, 10, 10});
  HiliteButton *c = AddButton(stack_, group_, "c", {0, 0, 10, 10});
  // A name that begins with a digit: looking up "2" must give the second button, while "2x" must
  // match this one by name.
  HiliteButton *d = AddButton(stack_, group_, "2x", {0, 0, 10, 10});
  d->altId = 77;
  auto name = [](const char *text) { return ::Text(text); };
  // The lookups run while the table is built, before any comparison. Button order is a, b, c, 2x,
  // with b counted where its group stands, before c. Name lookup ignores case, since "B" finds b,
  // and a name that is a number counts from 1, so "0" finds nothing.
  const struct {
    QdControl *found;
    QdControl *expected;
  } cases[] = {
      {group_->findChildByOrdinal(kQdReferenceFirst + 1, kQdChunkTypeButton), b},
      {group_->findChildByOrdinal(kQdReferenceLast, kQdChunkTypeButton), d},
      // Four buttons: the middle one is the third.
      {group_->findChildByOrdinal(kQdReferenceMiddle, kQdChunkTypeButton), c},
      // Controls: a, Inner, b, c, 2x; never the group asked.
      {group_->findChildByOrdinal(kQdReferenceLast, kQdChunkTypeControl), d},
      {group_->findChildByOrdinal(kQdReferenceFirst + 1, kQdChunkTypeControl), inner},
      {group_->findChildByOrdinal(kQdReferenceLast, kQdChunkTypeGroup), inner},
      {group_->findChildByOrdinal(kQdReferenceNext, kQdChunkTypeButton), nullptr},
      {group_->findChildByName(name("0"), kQdChunkTypeButton), nullptr},
      {group_->findChildByName(name("2"), kQdChunkTypeButton), b},
      {group_->findChildByName(name("2x"), kQdChunkTypeButton), d},
      {group_->findChildByName(name("B"), kQdChunkTypeButton), b},
      {group_->findChildByName(name("b"), kQdChunkTypeGroup), nullptr},
      {group_->findChildById(b->id, kQdChunkTypeButton), b},
      {group_->findChildById(77, kQdChunkTypeControl), d},
      {group_->findChildById(inner->id, kQdChunkTypeButton), nullptr},
      // Without alternate ids a group looks inside itself for images only.
      {group_->findById(kQdChunkTypeButton, b->id, false), nullptr},
      {group_->findById(kQdChunkTypeButton, b->id, true), b},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(cases[i].found, cases[i].expected) << "case " << i;
  (void)a;
  // With no children there is no last button, and the lookup has to return null.
  QdGroup empty;
  EXPECT_EQ(empty.findChildByOrdinal(kQdReferenceLast, kQdChunkTypeButton), nullptr);
}

TEST_F(GroupTest, HitTestsLookAtTheChildrenAndTheGroupOnlyWhenOpaque) {
  // The buttons span 10..60 and 40..90 on both axes. They overlap at 45,45, where the one appended
  // later wins. The point 80,15 is right of the first and above the second.
  HiliteButton *low = AddButton(stack_, group_, "low", {10, 10, 50, 50});
  HiliteButton *high = AddButton(stack_, group_, "high", {40, 40, 50, 50});
  // The group spans 6..94 by 6..94.
  EXPECT_EQ(group_->findControlAtPoint(45, 45), high) << "the topmost child";
  EXPECT_EQ(group_->findControlAtPoint(15, 15), low);
  EXPECT_EQ(group_->findControlAtPoint(80, 15), nullptr) << "no child there, not opaque";
  // Opaque makes the group itself answer where no child does, but not outside its rectangle, as
  // the point at 200,200 shows.
  group_->flags |= kQdObjectFlagOpaque;
  EXPECT_EQ(group_->findControlAtPoint(80, 15), group_);
  EXPECT_EQ(group_->findControlAtPoint(200, 200), nullptr);

  EXPECT_TRUE(group_->isInRectangle({12, 12, 2, 2}));
  // The opaque flag is still set here, so it does not make isInRectangle count the bare area of a
  // group.
  EXPECT_FALSE(group_->isInRectangle({80, 8, 4, 4})) << "inside the group, beside the children";
  QdGroup empty;
  empty.rect = {0, 0, 20, 20};
  EXPECT_FALSE(empty.isInRectangle({5, 5, 2, 2})) << "an empty group in the browse tool";
}

TEST_F(GroupTest, ChunksFindTheLastButtonOfAGroupAndCountItsButtons) {
  // The chunks below name no stack, so they are resolved from the default one.
  gDefaultStack = stack_;
  for (const char *name : {"a", "b", "c"}) AddButton(stack_, group_, name, {0, 0, 10, 10});
  QdGroup *inner = NestedGroup(group_, "Inner");
  AddButton(stack_, inner, "deep", {0, 0, 10, 10});
  ChunkReader reader;
  // An empty expected name means that the lookup must fail. The button in the nested group comes
  // fourth, which makes it the last button, and "group 1 of group 1" steps inside instead of
  // finding the same group again.
  const std::pair<const char *, const char *> cases[] = {
      {"last button of group \"Radio\"", "deep"},
      {"button 3 of group 1", "c"},
      {"button \"b\" of group 1", "b"},
      {"button id 0 of group 1", ""},
      {"button 0 of group 1", ""},
      {"group 1 of group 1", "Inner"},
  };
  for (const auto &[script, expected] : cases) {
    QdObjectPtr found;
    std::string error;
    const bool ok = reader.find(script, found, error);
    EXPECT_EQ(ok ? Text(QdNameGetString(found.object->getName())) : "", expected) << script;
  }
  uint32_t count = 0;
  ASSERT_TRUE(reader.read("group 1")->countChunks(reader.ctx, kQdChunkTypeButton, 0, count));
  // Three direct buttons and the nested one. The group count that follows is 1 because the group
  // asked does not count itself.
  EXPECT_EQ(count, 4u);
  ASSERT_TRUE(reader.read("group 1")->countChunks(reader.ctx, kQdChunkTypeGroup, 0, count));
  EXPECT_EQ(count, 1u);
}

TEST_F(GroupTest, TheTopmostChildThatTakesTheMoveBecomesTheMouseChild) {
  gDefaultStack = stack_;
  HiliteButton *lower = AddButton(stack_, group_, "lower", {0, 0, 100, 100});
  HiliteButton *upper = AddButton(stack_, group_, "upper", {0, 0, 50, 50});
  // Both scripts append to one global, so the final text records the order of messages across the
  // two buttons.
  for (HiliteButton *button : {lower, upper}) {
    std::string name = Text(QdNameGetString(button->getName()));
    button->setScriptRef(Utf8("global gMouseOut\non mouseEnter\n  put \"enter " + name +
                              ",\" after gMouseOut\nend mouseEnter\non mouseLeave\n  put \"leave " +
                              name + ",\" after gMouseOut\nend mouseLeave"));
  }
  EXPECT_TRUE(group_->trackMouseChild(10, 10, false));
  EXPECT_EQ(group_->getMouseChild(), upper);
  EXPECT_TRUE(group_->trackMouseChild(80, 80, false));
  EXPECT_EQ(group_->getMouseChild(), lower);
  EXPECT_FALSE(group_->trackMouseChild(500, 500, false));
  EXPECT_EQ(group_->getMouseChild(), nullptr);
  // When the mouse passes from one child to another, the old one gets its leave message before the
  // new one gets its enter message.
  EXPECT_EQ(Global("gMouseOut"), "enter upper,leave upper,enter lower,leave lower,");
  QdControl::mouseLeave();
}

TEST_F(GroupTest, TheMouseReachesAButtonInsideANestedGroup) {
  gDefaultStack = stack_;
  QdGroup *inner = NestedGroup(group_, "Inner");
  HiliteButton *deep = AddButton(stack_, inner, "deep", {20, 20, 10, 10});
  deep->setScriptRef(
      Utf8("global gDeepOut\non mouseEnter\n  put \"enter,\" after gDeepOut\n"
           "end mouseEnter\non mouseLeave\n  put \"leave,\" after gDeepOut\n"
           "end mouseLeave"));
  EXPECT_TRUE(group_->trackMouseChild(25, 25, false));
  // Each level holds only its direct child: the outer group points to the nested group, and that
  // one to the button. Leaving must clear both links and still send a single leave message.
  EXPECT_EQ(group_->getMouseChild(), inner);
  EXPECT_EQ(inner->getMouseChild(), deep);
  EXPECT_FALSE(group_->trackMouseChild(200, 200, false));
  EXPECT_EQ(group_->getMouseChild(), nullptr);
  EXPECT_EQ(inner->getMouseChild(), nullptr);
  EXPECT_EQ(Global("gDeepOut"), "enter,leave,");
}

TEST_F(GroupTest, RemovingTheFocusedChildClearsTheFocusOfEveryEnclosingGroup) {
  QdGroup *inner = NestedGroup(group_, "Inner");
  HiliteButton *button = AddButton(stack_, inner, "focused", {0, 0, 10, 10});
  // Opened from the outside in, because removeChild drops focus references only in an open group,
  // as the second half of this test shows.
  group_->open();
  inner->open();
  button->open();
  // The focus chain is written by hand, from the outer group down to the button, so that the test
  // needs no real focus change.
  group_->keyFocusChild = inner;
  group_->state |= kQdObjectStateFocused;
  inner->keyFocusChild = button;
  inner->lastFocusedChild = button;
  inner->state |= kQdObjectStateFocused;
  inner->removeChild(button, true);
  EXPECT_EQ(inner->keyFocusChild, nullptr);
  EXPECT_EQ(inner->lastFocusedChild, nullptr);
  EXPECT_EQ(group_->keyFocusChild, nullptr);
  EXPECT_FALSE(inner->getStateFlag(kQdObjectStateFocused));
  EXPECT_FALSE(group_->getStateFlag(kQdObjectStateFocused));
  EXPECT_EQ(button->getOwner(), stack_);
  inner->close();
  group_->close();
  stack_->appendControl(button);

  // A closed group neither closes the child nor forgets it.
  HiliteButton *other = AddButton(stack_, inner, "other", {0, 0, 10, 10});
  inner->keyFocusChild = other;
  inner->removeChild(other, true);
  EXPECT_EQ(inner->keyFocusChild, other);
  // The reference survived the removal, so the test clears it rather than leave the group pointing
  // at a control it no longer holds.
  inner->keyFocusChild = nullptr;
  stack_->appendControl(other);
}

TEST_F(GroupTest, NestedGroupsOpenOutsideInAndCloseInsideOut) {
  QdGroup *middle = NestedGroup(group_, "Middle");
  QdGroup *inner = NestedGroup(middle, "Inner");
  // This group gets no script, and neither does the outermost one, so neither adds to the recorded
  // text.
  NestedGroup(middle, "Silent");
  for (QdGroup *nested : {middle, inner}) {
    const std::string name = Text(QdNameGetString(nested->getName()));
    nested->setScriptRef(Utf8("global gControlOut\non preOpenControl\n  put \"pre " + name +
                              ",\" after gControlOut\nend preOpenControl\non openControl\n"
                              "  put \"open " +
                              name +
                              ",\" after gControlOut\nend openControl\n"
                              "on closeControl\n  put \"close " +
                              name + ",\" after gControlOut\nend closeControl"));
  }
  // The argument true sends preOpenControl and false sends openControl. The first pass covers both
  // scripted groups before the second begins.
  EXPECT_TRUE(group_->sendOpenControl(true));
  EXPECT_TRUE(group_->sendOpenControl(false));
  EXPECT_TRUE(group_->sendCloseControl());
  EXPECT_EQ(Global("gControlOut"),
            "pre Middle,pre Inner,open Middle,open Inner,close Inner,close Middle,");
}

TEST_F(GroupTest, AnOpenScrollingGroupClampsItsOffsetOnceItIsBoundedAgain) {
  group_->rect = {0, 0, 100, 100};
  // The lock keeps the view at 100 by 100; without it the group would grow around the tall button
  // and there would be nothing to scroll.
  group_->setFlag(true, kQdObjectFlagLockLocation);
  AddButton(stack_, group_, "tall", {10, 10, 50, 300});
  group_->setFlag(true, kQdGroupFlagUnboundedVScroll);
  group_->open();
  // Unbounded and without a scrollbar, the contents scroll past their end.
  EXPECT_EQ(Set(group_, 565, "1000"), "ok");
  EXPECT_EQ(group_->vScroll, 1000);
  // Clearing the unbounded setting applies the limit at once to the offset already stored: 1000
  // drops to 308 - 100 = 208, without another scroll write.
  EXPECT_EQ(Set(group_, 400, "false"), "ok");
  // The contents are 308 high in a view of 100.
  EXPECT_EQ(group_->vScroll, 208);
  EXPECT_EQ(Set(group_, 565, "-50"), "ok");
  EXPECT_EQ(group_->vScroll, 0);
  group_->close();
  // A closed group keeps its offset.
  EXPECT_EQ(Set(group_, 565, "30"), "ok");
  // The write still reports "ok" although the offset did not change, so success alone does not
  // show that a closed group scrolled.
  EXPECT_EQ(group_->vScroll, 0);
}

TEST_F(GroupTest, ScrollingMovesTheContentsOfNestedGroupsToo) {
  group_->rect = {0, 0, 100, 100};
  group_->setFlag(true, uint32_t(kQdObjectFlagLockLocation) | kQdGroupFlagUnboundedVScroll);
  QdGroup *inner = NestedGroup(group_, "Inner");
  HiliteButton *deep = AddButton(stack_, inner, "deep", {10, 10, 50, 300});
  // A copy taken before scrolling, to compare with afterwards. The nested group starts at y 10 - 4
  // = 6 and must end at -34.
  const QdRectangle inner_before = inner->rect;
  // The group has to be open, since a closed one ignores the scroll write.
  group_->open();
  EXPECT_EQ(Set(group_, 565, "40"), "ok");
  // The nested group and what it shows move up together, so the button stays inside it.
  EXPECT_EQ(deep->rect.y, 10 - 40);
  EXPECT_EQ(inner->rect.y, inner_before.y - 40);
  EXPECT_EQ(Rect(inner->rect), Rect(QdRectangleOffset(inner_before, 0, -40)));
  group_->close();
}

TEST_F(GroupTest, RadioBehaviourUnhilitesTheOtherRadioButtonsOnThatCardOnly) {
  HiliteButton *a = AddButton(stack_, group_, "a", {0, 0, 10, 10});
  HiliteButton *b = AddButton(stack_, group_, "b", {0, 0, 10, 10});
  HiliteButton *check = AddButton(stack_, group_, "check", {0, 0, 10, 10});
  QdGroup *inner = NestedGroup(group_, "Inner");
  HiliteButton *nested = AddButton(stack_, inner, "nested", {0, 0, 10, 10});
  // The button "check" is left out on purpose: it sits among the radio buttons without their style
  // and has to keep its hilite.
  for (HiliteButton *radio : {a, b, nested}) radio->makeRadio();
  group_->setFlag(true, kQdGroupFlagRadioBehavior);
  // The hilites go straight into the maps under cards 5 and 6, so any change seen later comes from
  // hiliteRadioButton.
  b->hilites = {{5, true}, {6, true}};
  check->hilites = {{5, true}};
  nested->hilites = {{5, true}};
  a->hilites[5] = true;
  group_->hiliteRadioButton(5, a);
  EXPECT_FALSE(b->hilites[5]);
  EXPECT_TRUE(b->hilites[6]);
  EXPECT_TRUE(check->hilites[5]);
  // The nested button has the radio style too, but belongs to the inner group, so the outer
  // group's radio behaviour does not reach it.
  EXPECT_TRUE(nested->hilites[5]);
  EXPECT_EQ(group_->findHilitedButton(5), a);

  // An unhilited button changes nothing; nor does a group without radio behaviour.
  b->hilites[5] = false;
  // The first button has no entry for card 6, which reads as false, so the call must leave the
  // other button's hilite there alone.
  group_->hiliteRadioButton(6, a);
  EXPECT_TRUE(b->hilites[6]);
  group_->setFlag(false, kQdGroupFlagRadioBehavior);
  group_->hiliteRadioButton(5, a);
  EXPECT_TRUE(check->hilites[5]);
}

}  // namespace
