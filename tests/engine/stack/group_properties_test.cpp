// The group's properties through its table: the hilited button of a radio group by number, id
// and name on one card, the formatted and bounding rectangles, background and shared
// behaviour with their refusals, the control lists, lock updates and the rows inherited or
// read-only.
#include "tests/engine/stack/group_support.h"

namespace {

// Reads and writes a group's property rows by number and checks both the answer and the effect on
// the group and its children. The fixture puts a field and three buttons in a group on a card; the
// tests write through Set, which answers "ok" or "error" with a number, and compare the text that
// Get returns. Hilites belong to a card, so those rows are given the card's id as well. The layout
// tests rest on one sum: the rectangle around the children, widened on each side by a margin of 4
// and by the border when it is shown.
enum : uint32_t {
  kHilitedButton = 392,
  kHilitedButtonId = 393,
  kHilitedButtonName = 394,
  kLabel = 497,
  kUnicodeLabel = 399,
  kFormattedRect = 563,
  kBackgroundBehavior = 397,
  kSharedBehavior = 402,
  kBoundingRect = 398,
  kCardIds = 336,
  kControlIds = 634,
  kChildControlNames = 637,
  kLockUpdates = 36,
  kLeftMargin = 492,
  kRadioBehavior = 391,
  kDisabled = 261,
  kEnabled = 262,
  kShowBorder = 227,
  kBorderWidth = 275,
};

// GoogleTest builds a new fixture for each test, so changes to flags, rectangles and hilites do
// not carry over from one test to the next.
class GroupPropertiesTest : public StackPropertyTest {
 protected:
  void SetUp() override {
    StackPropertyTest::SetUp();
    // The field goes in ahead of the buttons, so a button's number differs from its place among
    // the children: "one" is button 1 but the second child. The control lists below also depend on
    // this order.
    field_ = new TestField;
    field_->id = stack_->allocateObjectId();
    field_->setNameFromCString("entry");
    field_->rect = {0, 0, 10, 10};
    group_->appendControl(field_);
    for (const char *name : {"one", "two", "three"})
      buttons_.push_back(AddButton(stack_, group_, name, {0, 0, 10, 10}));
  }

  // Declared first because the next three members are initialized from it, and members are
  // initialized in order of declaration.
  GroupStack fixture_;
  QdStack *stack_ = fixture_.stack;
  QdGroup *group_ = fixture_.group;
  uint32_t card_ = fixture_.card->id;
  QdControl *field_ = nullptr;
  std::vector<HiliteButton *> buttons_;
};

TEST_F(GroupPropertiesTest, TheHilitedButtonRoundTripsOnItsCard) {
  // Number 2 means buttons_[1]: only buttons are counted, from 1, and the field before them is
  // passed over.
  EXPECT_EQ(Set(group_, kHilitedButton, "2", false, card_), "ok");
  EXPECT_EQ(Get(group_, kHilitedButton, false, card_), "2");
  EXPECT_TRUE(buttons_[1]->hilites[card_]);
  EXPECT_FALSE(buttons_[0]->hilites[card_] || buttons_[2]->hilites[card_]);
  // Another card has its own hilites.
  EXPECT_EQ(Get(group_, kHilitedButton, false, card_ + 1000), "0");
  EXPECT_EQ(Get(group_, kHilitedButtonId, false, card_), std::to_string(buttons_[1]->id));
  EXPECT_EQ(Get(group_, kHilitedButtonName, false, card_), "two");

  EXPECT_EQ(Set(group_, kHilitedButtonId, std::to_string(buttons_[2]->id), false, card_), "ok");
  EXPECT_EQ(Get(group_, kHilitedButton, false, card_), "3");
  // The name is matched without regard to case: "ONE" finds "one".
  EXPECT_EQ(Set(group_, kHilitedButtonName, "ONE", false, card_), "ok");
  EXPECT_EQ(Get(group_, kHilitedButton, false, card_), "1");
  // A name that matches nothing is not an error; it takes the hilite away, and the number reads 0.
  EXPECT_EQ(Set(group_, kHilitedButtonName, "no object is named so", false, card_), "ok");
  EXPECT_EQ(Get(group_, kHilitedButton, false, card_), "0");
  // Button 1 is hilited first so that writing 0 has a hilite to remove.
  EXPECT_EQ(Set(group_, kHilitedButton, "1", false, card_), "ok");
  EXPECT_EQ(Set(group_, kHilitedButton, "0", false, card_), "ok");
  for (HiliteButton *button : buttons_) EXPECT_FALSE(button->hilites[card_]);
  EXPECT_EQ(Get(group_, kHilitedButtonName, false, card_), "");
}

// With all three radio buttons hilited, the switch has to pick one: the child with the key focus
// keeps its hilite and the others lose theirs.
TEST_F(GroupPropertiesTest, SwitchingRadioBehaviourOnAppliesItToTheFocusedChild) {
  for (HiliteButton *button : buttons_) {
    button->makeRadio();
    button->hilites[card_] = true;
  }
  group_->keyFocusChild = buttons_[1];
  // Turned off first, so that the next write is a real change from off to on.
  EXPECT_EQ(Set(group_, kRadioBehavior, "false"), "ok");
  EXPECT_EQ(Set(group_, kRadioBehavior, "true", false, card_), "ok");
  EXPECT_FALSE(buttons_[0]->hilites[card_]);
  EXPECT_TRUE(buttons_[1]->hilites[card_]);
  EXPECT_FALSE(buttons_[2]->hilites[card_]);
  group_->keyFocusChild = nullptr;
}

TEST_F(GroupPropertiesTest, BoundingRectFixesTheContentsUntilItIsCleared) {
  buttons_[0]->setRectangle({10, 10, 20, 20});
  field_->setRectangle({0, 0, 5, 5});
  // The children reach from 0,0 to 30,30 (10 + 20); a margin of 4 on each side gives -4 to 34. The
  // text is left, top, right, bottom.
  EXPECT_EQ(Get(group_, kFormattedRect), "-4,-4,34,34");
  EXPECT_EQ(Get(group_, kBoundingRect), "");
  EXPECT_EQ(Set(group_, kBoundingRect, "0,0,300,200"), "ok");
  EXPECT_EQ(Get(group_, kFormattedRect), "0,0,300,200");
  EXPECT_EQ(Get(group_, kBoundingRect), "0,0,300,200");
  // Fixed contents are no longer the children's, and the rectangle follows them.
  buttons_[0]->setRectangle({10, 10, 40, 40});
  EXPECT_EQ(group_->rect.width, 300);
  EXPECT_EQ(Set(group_, kBoundingRect, ""), "ok");
  // Cleared, the contents are the children's again, including the resize made meanwhile: 10 + 40 +
  // 4 = 54.
  EXPECT_EQ(Get(group_, kFormattedRect), "-4,-4,54,54");
}

TEST_F(GroupPropertiesTest, LockedUpdatesLeaveTheGroupUntilTheyEnd) {
  buttons_[0]->setRectangle({0, 0, 10, 10});
  const QdRectangle before = group_->rect;
  EXPECT_EQ(Set(group_, kLockUpdates, "true"), "ok");
  buttons_[0]->setRectangle({0, 0, 100, 10});
  EXPECT_EQ(group_->rect.width, before.width);
  EXPECT_EQ(Set(group_, kLockUpdates, "false"), "ok");
  // Unlocking catches up with the child's change: 100 plus two margins of 4.
  EXPECT_EQ(group_->rect.width, 108);
  // The margins are the controls' rows, which lay the group out again.
  EXPECT_EQ(Set(group_, kLeftMargin, "10"), "ok");
  // Only the left margin grows, from 4 to 10, so the width gains 6.
  EXPECT_EQ(group_->rect.width, 114);
}

TEST_F(GroupPropertiesTest, SharedAndBackgroundBehaviourRefuseWhatCannotHold) {
  QdCard *two = NewCard(stack_, "Two");
  // The group's id in a second card's entries is what puts it on two cards.
  two->appendEntry(group_->id);
  group_->setFlag(true, kQdGroupFlagShared);
  // On two cards the group stays shared.
  EXPECT_EQ(Set(group_, kSharedBehavior, "false"), "error 722");
  EXPECT_EQ(Get(group_, kSharedBehavior), "true");
  // Unlinks the second card's entry before freeing it, which leaves the group on one card, so the
  // same write now succeeds.
  delete two->objects->removeFrom(reinterpret_cast<QdListNode **>(&two->objects));
  EXPECT_EQ(Set(group_, kSharedBehavior, "false"), "ok");
  EXPECT_EQ(Get(group_, kSharedBehavior), "false");
  EXPECT_EQ(Set(group_, kCardIds, "1"), "error 361");
  EXPECT_EQ(Get(group_, kCardIds), std::to_string(fixture_.card->id));

  QdGroup *nested = NewGroup(stack_, "Nested");
  group_->appendControl(nested);
  // The flag is the inverse of the property: set, backgroundBehavior reads false.
  nested->setFlag(true, kQdGroupFlagNotBackground);
  EXPECT_EQ(Set(nested, kBackgroundBehavior, "true"), "error 721");
  EXPECT_EQ(Get(nested, kBackgroundBehavior), "false");
  EXPECT_EQ(Set(nested, kSharedBehavior, "true"), "error 721");
  // A set flag on a nested group still reads false.
  nested->setFlag(true, kQdGroupFlagShared);
  EXPECT_EQ(Get(nested, kSharedBehavior), "false");
  // A top-level group made a background is shared as well.
  group_->setFlag(true, kQdGroupFlagNotBackground);
  // Shared behaviour was turned off above, so the true read next comes from this write.
  EXPECT_EQ(Set(group_, kBackgroundBehavior, "true"), "ok");
  EXPECT_EQ(Get(group_, kSharedBehavior), "true");
}

TEST_F(GroupPropertiesTest, ControlListsExpandNestedGroupsOnlyInTheirFullForms) {
  QdGroup *inner = NewGroup(stack_, "Inner");
  group_->appendControl(inner);
  HiliteButton *deep = AddButton(stack_, inner, "deep", {0, 0, 10, 10});
  std::string ids;
  // The casts give the braced list a single element type. The nested group's id comes before that
  // of its own child.
  for (QdObject *child :
       {static_cast<QdObject *>(field_), static_cast<QdObject *>(buttons_[0]),
        static_cast<QdObject *>(buttons_[1]), static_cast<QdObject *>(buttons_[2]),
        static_cast<QdObject *>(inner), static_cast<QdObject *>(deep)})
    ids += (ids.empty() ? "" : "\n") + std::to_string(child->id);
  EXPECT_EQ(Get(group_, kControlIds), ids);
  EXPECT_EQ(Get(group_, kChildControlNames), "entry\none\ntwo\nthree\nInner");
  EXPECT_EQ(Get(inner, kControlIds), std::to_string(deep->id));
}

TEST_F(GroupPropertiesTest, DisablingAGroupDisablesItsChildrenAtEveryDepth) {
  QdGroup *inner = NewGroup(stack_, "Inner");
  group_->appendControl(inner);
  HiliteButton *deep = AddButton(stack_, inner, "deep", {0, 0, 10, 10});
  EXPECT_EQ(Set(group_, kDisabled, "true"), "ok");
  for (QdObject *object : {static_cast<QdObject *>(buttons_[0]), static_cast<QdObject *>(inner),
                           static_cast<QdObject *>(deep), static_cast<QdObject *>(field_)})
    EXPECT_TRUE(object->getFlag(kQdObjectFlagDisabled));
  EXPECT_EQ(Get(group_, kEnabled), "false");
  // Written through the opposite row, which undoes the disabling down to the innermost button.
  EXPECT_EQ(Set(group_, kEnabled, "true"), "ok");
  EXPECT_FALSE(deep->getFlag(kQdObjectFlagDisabled));
}

TEST_F(GroupPropertiesTest, TheBorderIsPartOfTheLayout) {
  for (HiliteButton *button : buttons_) button->setRectangle({10, 10, 10, 10});
  field_->setRectangle({10, 10, 10, 10});
  // The children all cover 10 to 20, so with margins the group runs from 6 to 24.
  EXPECT_EQ(group_->rect.width, 18);
  EXPECT_EQ(Set(group_, kBorderWidth, "3"), "ok");
  EXPECT_EQ(Set(group_, kShowBorder, "true"), "ok");
  // A border of 3 on each side adds 6 to the width and moves the left edge from 6 to 3.
  EXPECT_EQ(group_->rect.width, 24);
  EXPECT_EQ(group_->rect.x, 3);
}

TEST_F(GroupPropertiesTest, TheLabelRoundTripsAsTextAndAsUtf16) {
  EXPECT_EQ(Set(group_, kLabel, "Caf\xC3\xA9"), "ok");
  EXPECT_TRUE(group_->getFlag(kQdGroupFlagLabel));
  QdExecContext ctx(group_, nullptr, nullptr);
  QdExecValue value = {};
  ASSERT_TRUE(group_->getProperty(&ctx, 0, kUnicodeLabel, nullptr, false, &value));
  ASSERT_EQ(value.type, kQdExecValueTypeDataRef);
  // Takes a reference of its own, so the data outlives the release of the value on the next line.
  QdAutoRef<QdDataRef> data = QdAutoRef<QdDataRef>::Retained(QdDataRef(value.payload.valueRef));
  QdExecValueRelease(value);
  // Four characters of two bytes each. The last, U+00E9, has its low byte first.
  ASSERT_EQ(QdDataGetLength(data), 8u);
  EXPECT_EQ(QdDataGetByteAtIndex(data, 6), 0xE9);
  EXPECT_EQ(QdDataGetByteAtIndex(data, 7), 0x00);
  QdExecValue back = {};
  back.type = kQdExecValueTypeDataRef;
  // The extra reference belongs to back and is given up by its release below, leaving the one held
  // by data untouched.
  back.payload.valueRef = QdValueRetain(data.get());
  EXPECT_TRUE(group_->setProperty(&ctx, 0, kUnicodeLabel, nullptr, false, back));
  QdExecValueRelease(back);
  EXPECT_EQ(Get(group_, kLabel), "Caf\xC3\xA9");
}

}  // namespace
