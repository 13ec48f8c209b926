// Opening and closing a card; copies of cards with and without their controls, within a stack
// and into another; new cards that take the current card's backgrounds; pasting a card read
// from a blob; and deleting a card that shares a background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/stack/editing_fixture.h"

namespace {

// Builds two stacks by hand and checks which control ids and which control objects a card ends up
// with after it is copied, cloned, pasted or deleted. A card holds a list of entries, each with a
// control's id and a handle to the control, while the controls themselves are listed in the stack.
// SetUp puts a shared group on both cards of the first stack and an unshared one on the first card
// alone, so a test can tell sharing from duplication by comparing ids and pointers.
class CardCopy : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    stack_ = new QdStack;
    other_ = new QdStack;
    first_ = NewCard(stack_, "first");
    second_ = NewCard(stack_, "second");
    stack_->currentCard = first_;
    NewCard(other_, "elsewhere");
    other_->currentCard = other_->cards;
    background_ = Add(first_, "background", true);
    // The second card gets an entry for the same id, not a group of its own; the stack still lists
    // the background once.
    second_->appendEntry(background_->id);
    own_ = Add(first_, "own", false);
  }
  void TearDown() override {
    // Global state goes first: the paste test leaves gDefaultStack naming stack_, and that
    // reference is dropped while the stack still exists.
    ClearEditing();
    gDefaultStack.reset();
    delete stack_;
    delete other_;
    TearDownEngine();
  }

  // The group always goes into stack_, so the card has to be one of that stack's cards. Both
  // appends are needed: the card's entry carries just the id, and the control is found under that
  // id in the stack.
  QdGroup *Add(QdCard *card, const char *name, bool shared) {
    QdGroup *group = shared ? NewBackground(stack_, name) : NewGroup(stack_, name);
    if (shared) group->flags |= kQdGroupFlagShared;
    stack_->appendControl(group);
    card->appendEntry(group->id);
    return group;
  }
  // Joins the control names in entry order with a space after each, so first_ gives "background
  // own ". An entry whose control is not found adds "? " and the walk goes on.
  static std::string Entries(QdCard *card) {
    std::string names;
    for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects)) {
      QdObject *control = card->resolveEntry(entry);
      names += (control != nullptr ? Utf8(QdNameGetString(control->name)) : "?") + " ";
    }
    return names;
  }

  QdStack *stack_ = nullptr;
  QdStack *other_ = nullptr;
  QdCard *first_ = nullptr;
  QdCard *second_ = nullptr;
  QdGroup *background_ = nullptr;
  QdGroup *own_ = nullptr;
};

TEST_F(CardCopy, TheCopyConstructorNamesTheSameIdsWithoutHandles) {
  // Looks up the source's first control beforehand; on a card whose entries were never resolved,
  // the check for an invalid handle in the copy would prove little.
  first_->resolveEntry(first_->objects);
  QdCard copy(*first_);
  ASSERT_EQ(copy.countEntries(), 2u);
  EXPECT_EQ(copy.objects->controlId, background_->id);
  EXPECT_FALSE(copy.objects->control.isValid());
  EXPECT_EQ(copy.objects->card, &copy);
  EXPECT_EQ(copy.id, 0u);
}

TEST_F(CardCopy, AnOpenCardOwnsAndOpensItsControlsAndAClosedOneHoldsIdsOnly) {
  first_->open();
  EXPECT_EQ(own_->getOwner(), first_);
  EXPECT_EQ(own_->getOpenCount(), 1u);
  first_->close();
  EXPECT_EQ(own_->getOpenCount(), 0u);
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(first_->objects))
    EXPECT_FALSE(entry->control.isValid());
}

TEST_F(CardCopy, CloningWithinTheStackSharesTheBackground) {
  QdCard *copy = first_->clone(true, true, stack_);
  EXPECT_EQ(stack_->currentCard, copy) << "inserted after the current card and gone to";
  EXPECT_EQ(copy->getNext(), second_);
  EXPECT_EQ(Entries(copy), "background own ");
  EXPECT_EQ(copy->objects->controlId, background_->id);
  // SetUp added the background first, so the entry after it is the unshared group's.
  QdCardObjectEntry *own_copy = static_cast<QdCardObjectEntry *>(copy->objects->getNext());
  EXPECT_NE(own_copy->controlId, own_->id);
  EXPECT_EQ(stack_->findControlById(own_copy->controlId), copy->resolveEntry(own_copy));
}

TEST_F(CardCopy, CloningIntoAnotherStackCopiesTheSharedGroupToo) {
  QdCard *copy = first_->clone(true, true, other_);
  EXPECT_EQ(copy->getStackObject(), other_);
  EXPECT_EQ(Entries(copy), "background own ");
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(copy->objects)) {
    QdObject *control = copy->resolveEntry(entry);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(other_->findControlById(entry->controlId), control);
    EXPECT_NE(control, background_);
    EXPECT_NE(control, own_);
  }
}

TEST_F(CardCopy, ANewCardShowsOnlyTheCurrentCardsBackgrounds) {
  // The blank card has no entries, so whatever the clone shows came from the current card, first_.
  QdCard blank;
  QdCard *fresh = blank.clone(true, false, stack_);
  EXPECT_EQ(Entries(fresh), "background ");
  // The stack's own id serves as the counter of ids handed out, so the newest object's id equals
  // it.
  EXPECT_EQ(fresh->id, stack_->id);
  EXPECT_EQ(stack_->countCards(), 3u);
}

TEST_F(CardCopy, APastedCardJoinsTheDefaultStackWithNewIds) {
  QdGroup *inner = NewGroup(stack_, "inner");
  // No card entry names this nested group, so the paste has to renumber children as well as the
  // controls listed on the card.
  own_->appendControl(inner);
  QdAutoRef<QdDataRef> data;
  ASSERT_TRUE(QdObjectSerializeToData(first_, first_->id, &data));
  std::vector<QdObject *> objects;
  ASSERT_TRUE(QdObjectBlobReadObjects(data, stack_, &objects));
  ASSERT_EQ(objects.size(), 1u);
  QdCard *pasted = static_cast<QdCard *>(objects[0]);

  gDefaultStack = stack_;
  // The refused paste must leave the card usable, since the same object is pasted again below.
  stack_->flags |= kQdStackFlagCantModify;
  pasted->paste();
  EXPECT_EQ(stack_->countCards(), 2u) << "the stack cannot be modified";
  stack_->flags &= ~kQdStackFlagCantModify;
  const uint32_t last_id = stack_->id;
  pasted->paste();
  EXPECT_EQ(stack_->countCards(), 3u);
  EXPECT_EQ(stack_->currentCard, pasted);
  EXPECT_GT(pasted->id, last_id);
  EXPECT_EQ(Entries(pasted), "background own ");
  EXPECT_EQ(pasted->blobControls, nullptr) << "the stack owns the controls now";
  QdCardObjectEntry *own_entry = static_cast<QdCardObjectEntry *>(pasted->objects->getNext());
  QdGroup *own_copy = static_cast<QdGroup *>(stack_->findControlById(own_entry->controlId));
  ASSERT_NE(own_copy, nullptr);
  EXPECT_NE(own_copy, own_);
  EXPECT_GT(own_copy->children->id, last_id) << "the child's id is new too";
}

TEST_F(CardCopy, DeletingACardKeepsItsSharedGroups) {
  // Unlike the raw own_ pointer, the handle tells when the group has been given up.
  QdObjectHandle own(own_);
  stack_->currentCard = second_;
  ASSERT_TRUE(first_->deleteObject(true));
  EXPECT_EQ(stack_->countCards(), 1u);
  EXPECT_EQ(stack_->findControlById(background_->id), background_);
  EXPECT_EQ(background_->getOwner(), stack_);
  EXPECT_EQ(stack_->findControlById(own_->id), nullptr);
  EXPECT_FALSE(own.isValid()) << "scheduled for deletion, its references gone";
  // deleteObject took the card out of the stack without freeing it, so deleting the stack in
  // TearDown no longer reaches it.
  delete first_;

  second_->flags |= kQdCardFlagCantDelete;
  EXPECT_FALSE(second_->deleteObject(true));
  EXPECT_EQ(stack_->countCards(), 1u);
}

}  // namespace
