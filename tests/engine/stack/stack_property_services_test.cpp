// What the object properties ask of the stacks, answered by the stack library: layers and
// numbers of controls on their card, new ids against the stack's counter and the ids in use,
// and behaviours set from a reference, with their users and refused cycles.
#include "tests/engine/stack/group_support.h"

namespace {

enum : uint32_t {
  kId = 221,
  kNumber = 226,
  kLayer = 459,
  kBehavior = 620,
  kBehaviorUses = 745,
};

// Card "One" shows group "Radio" (buttons "shared" and "user", field "entry") below group
// "Second"; the card is open, as a shown card is.
class StackPropertyServicesTest : public StackPropertyTest {
 protected:
  void SetUp() override {
    StackPropertyTest::SetUp();
    shared_ = AddButton(stack_, group_, "shared", {0, 0, 10, 10});
    user_ = AddButton(stack_, group_, "user", {0, 0, 10, 10});
    field_ = new TestField;
    field_->id = stack_->allocateObjectId();
    field_->setNameFromCString("entry");
    group_->appendControl(field_);
    second_ = NewGroup(stack_, "Second");
    stack_->appendControl(second_);
    card_->appendEntry(second_->id);
    stack_->currentCard = card_;
    card_->open();
    gDefaultStack = stack_;
  }
  void TearDown() override {
    card_->close();
    gDefaultStack.reset();
    StackPropertyTest::TearDown();
  }

  GroupStack fixture_;
  QdStack *stack_ = fixture_.stack;
  QdCard *card_ = fixture_.card;
  QdGroup *group_ = fixture_.group;
  QdGroup *second_ = nullptr;
  HiliteButton *shared_ = nullptr, *user_ = nullptr;
  QdControl *field_ = nullptr;
};

TEST_F(StackPropertyServicesTest, LayersAndNumbersCountOnTheCardOfTheReference) {
  // A group counts itself, then its children.
  EXPECT_EQ(Get(group_, kLayer), "1");
  EXPECT_EQ(Get(user_, kLayer), "3");
  EXPECT_EQ(Get(second_, kLayer), "5");
  EXPECT_EQ(Get(second_, kNumber), "2");
  EXPECT_EQ(Get(user_, kNumber), "2");
  EXPECT_EQ(Get(group_, kLayer, false, 99999), "error 88");

  EXPECT_EQ(Set(group_, kLayer, "top"), "ok");
  EXPECT_EQ(Get(second_, kLayer), "1");
  EXPECT_EQ(Get(group_, kLayer), "2");
  EXPECT_EQ(Get(group_, kNumber), "2");
  // A control inside a group keeps its place there.
  EXPECT_EQ(Set(user_, kLayer, "1"), "error 345");
  EXPECT_EQ(Set(second_, kLayer, "bottom"), "ok");
  EXPECT_EQ(Get(second_, kLayer), "1");
}

TEST_F(StackPropertyServicesTest, NewIdsRaiseTheCounterAndIdsInUseAreRefused) {
  const uint32_t above = stack_->id + 10;
  EXPECT_EQ(Set(second_, kId, std::to_string(above)), "ok");
  EXPECT_EQ(stack_->id, above);
  EXPECT_EQ(second_->id, above);
  // The card shows it under its new id.
  EXPECT_TRUE(card_->containsControl(above));
  EXPECT_EQ(Get(second_, kLayer), "5");
  for (uint32_t used : {card_->id, shared_->id})
    EXPECT_EQ(Set(second_, kId, std::to_string(used)), "error 257") << used;
  EXPECT_EQ(second_->id, above);
}

TEST_F(StackPropertyServicesTest, BehavioursResolveTheirReferenceAndRefuseCycles) {
  EXPECT_EQ(Get(user_, kBehavior), "");
  EXPECT_EQ(Set(user_, kBehavior, "button \"shared\" of group \"Radio\""), "ok");
  EXPECT_EQ(Get(user_, kBehavior),
            "button id " + std::to_string(shared_->id) + " of stack \"Main\"");
  EXPECT_NE(shared_->miscFlags & kQdMiscFlagIsBehavior, 0);
  // Its user is listed by long id.
  QdExecContext ctx(shared_, nullptr, nullptr);
  QdExecValue uses = {};
  ASSERT_TRUE(shared_->getProperty(&ctx, 0, kBehaviorUses, nullptr, false, &uses));
  QdValueRef first = nullptr;
  ASSERT_TRUE(QdArrayFetchValueAtIndex(QdArrayRef(uses.payload.valueRef), 1, &first));
  QdAutoRef<QdStringRef> userId;
  ASSERT_TRUE(user_->formatName(kQdPropertyLongId, &userId));
  EXPECT_EQ(Text(QdStringRef(first)), Text(userId));
  QdExecValueRelease(uses);

  EXPECT_EQ(Set(shared_, kBehavior, "button \"user\" of group \"Radio\""), "error 678");
  EXPECT_EQ(Set(user_, kBehavior, "field \"entry\" of group \"Radio\""), "error 673");
  EXPECT_EQ(Set(user_, kBehavior, "button \"nowhere\""), "error 673");
  EXPECT_EQ(Get(user_, kBehavior),
            "button id " + std::to_string(shared_->id) + " of stack \"Main\"");
  EXPECT_EQ(Set(user_, kBehavior, ""), "ok");
  EXPECT_EQ(user_->parentScript, nullptr);
}

}  // namespace
