// Recent and pushed cards: one entry per visit, the limit of 32, going back and forth round
// the ring, the listing, locking, and cards that are deleted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/engine/stack/stack_tree_support.h"

namespace {

// Feeds a history with cards from one stack and compares what it returns with the order of the
// visits. The fixture's own history_ is used for most checks, while the tests of deleted stacks go
// through the global recent and pushed histories. Going through a history also changes the stack's
// current card and the default stack, so tests that touch such globals put them back before the
// fixture frees its stack.
class CardHistory : public testing::Test {
 protected:
  void SetUp() override {
    stack_.reset(new QdStack);
    stack_->setNameFromCString("S");
    for (int i = 0; i < 40; ++i)
      cards_.push_back(NewCard(stack_.get(), ("c" + std::to_string(i)).c_str()));
  }
  std::string Names(QdCardHistory &history) {
    QdAutoRef<QdStringRef> text;
    EXPECT_TRUE(history.formatList(nullptr, kQdPropertyShortName, &text));
    return Utf8(text);
  }

  std::unique_ptr<QdStack> stack_;
  std::vector<QdCard *> cards_;
  QdCardHistory history_;
};

TEST_F(CardHistory, VisitsTheLimitAndLocking) {
  history_.add(cards_[0]);
  history_.add(cards_[0]);
  EXPECT_EQ(history_.getCount(), 1u) << "the same card twice in a row is one visit";
  // The first card added here is c0 again, which makes no second entry, so 40 entries go in.
  // Trimming to 32 drops the oldest eight, c0 to c7, and leaves c39 down to c8.
  for (QdCard *card : cards_) history_.add(card);
  history_.trim();
  EXPECT_EQ(history_.getCount(), 32u);
  std::string names = Names(history_);
  EXPECT_EQ(names.substr(0, 8), "c39\nc38\n") << "newest first";
  EXPECT_EQ(names.substr(names.size() - 3), "\nc8") << "the oldest kept";
  // While this global is set, add records nothing and c39 stays the newest. It is cleared at once
  // so that later additions count.
  gLockRecent = true;
  history_.add(cards_[5]);
  gLockRecent = false;
  EXPECT_EQ(history_.getCard(0), cards_[39]);
}

TEST_F(CardHistory, BackForthAndDeletedCards) {
  for (int i = 0; i < 4; ++i) history_.add(cards_[i]);
  // Offsets run from the current position: after visits to c0, c1, c2 and c3, offset 0 is c3 and
  // -2 is c1. Reading a card this way does not move the position, as the next step to c2 shows.
  EXPECT_EQ(history_.getCard(-2), cards_[1]);
  EXPECT_EQ(history_.go(-1), cards_[2]);
  EXPECT_EQ(history_.go(-1), cards_[1]) << "two steps back from the newest";
  EXPECT_EQ(stack_->currentCard, cards_[1]);
  EXPECT_EQ(gDefaultStack.get(), stack_.get());
  // The end marker is the entry the history began with; the entry after it wraps to the newest.
  EXPECT_EQ(history_.goToEnd(true), cards_[0]);
  EXPECT_EQ(history_.goToEnd(false), cards_[3]);
  EXPECT_EQ(history_.go(1), cards_[0]) << "forth from the newest wraps to the oldest";

  QdAutoRef<QdStringRef> ids;
  ASSERT_TRUE(history_.formatList(stack_.get(), kQdPropertyLongId, &ids));
  EXPECT_NE(Utf8(ids).find("card id"), std::string::npos);

  history_.removeCard(cards_[2]);
  EXPECT_EQ(history_.getCount(), 3u);
  EXPECT_EQ(Names(history_).find("c2"), std::string::npos);
  // A card that dies drops out at the next trim.
  QdCard *doomed = cards_[1];
  // Unlinked before it is freed, so the stack's list never leads to a dead card. The history is
  // not told; trim finds out by itself and leaves c0 and c3.
  doomed->removeFrom(reinterpret_cast<QdListNode **>(&stack_->cards));
  delete doomed;
  history_.trim();
  EXPECT_EQ(history_.getCount(), 2u);
  history_.removeStack(stack_.get());
  EXPECT_EQ(history_.getCount(), 0u);
  gDefaultStack.reset();
}

TEST_F(CardHistory, PushedCards) {
  QdCardHistory pushed;
  QdCardHistoryPush(&pushed, cards_[1]);
  // Pushing null adds nothing: the pops below give c2 and then c1 with no gap between them.
  QdCardHistoryPush(&pushed, nullptr);
  QdCardHistoryPush(&pushed, cards_[2]);
  EXPECT_EQ(QdCardHistoryPop(&pushed), cards_[2]);
  EXPECT_EQ(QdCardHistoryPop(&pushed), cards_[1]);
  stack_->currentCard = cards_[7];
  gDefaultStack = stack_.get();
  EXPECT_EQ(QdCardHistoryPop(&pushed), cards_[7]) << "nothing pushed: the current card";
  gDefaultStack.reset();
}

TEST_F(CardHistory, ADeletedStackLeavesTheHistories) {
  QdStack *gone = new QdStack;
  QdCard *lost = NewCard(gone, "lost");
  QdCardHistoryPush(&gPushedCards, cards_[1]);
  QdCardHistoryPush(&gPushedCards, lost);
  gRecentCards.add(cards_[1]);
  gRecentCards.add(lost);
  // The lost card is the newest in both histories, so it would be the first one popped if the
  // deletion left it there.
  delete gone;
  EXPECT_EQ(gRecentCards.getCount(), 1u);
  EXPECT_EQ(QdCardHistoryPop(&gPushedCards), cards_[1]) << "the deleted stack's card is skipped";
  // These histories are global and would otherwise carry a card of this fixture into later tests.
  gRecentCards.clear();
  gPushedCards.clear();
}

TEST_F(CardHistory, PopWithNothingPushedGivesTheDispatchersFirstStacksCard) {
  QdDispatchCreate(nullptr);
  QdStack *first = new QdStack;
  QdCard *shown = NewCard(first, "shown");
  // With nothing pushed, the dispatcher's first stack comes before the default stack, whose card
  // is the answer in PushedCards, where the test sets up no dispatcher.
  gDispatch->addStack(first);
  stack_->currentCard = cards_[3];
  gDefaultStack = stack_.get();
  QdCardHistory pushed;
  EXPECT_EQ(QdCardHistoryPop(&pushed), shown) << "not the default stack's card";
  gDefaultStack.reset();
  QdDispatchDestroy();
}

}  // namespace
