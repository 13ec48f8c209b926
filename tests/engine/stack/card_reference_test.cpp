// Card and background references: ordinals, numbers, names and ids under the card filter,
// card numbering and moving cards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/engine/object/test_objects.h"
#include "tests/engine/stack/stack_tree_support.h"

namespace {

// Gives each test a fresh stack of four cards, A to D, held in cards_ in the order they were made,
// so cards_[0] is card number 1. Find turns a card reference into the name of the card found,
// which lets the tests compare plain strings. A test that asks for something relative to the
// current card sets currentCard first.
class CardReference : public testing::Test {
 protected:
  void SetUp() override {
    QdStackLibraryInitialize();
    stack_.reset(new QdStack);
    for (const char *name : {"A", "B", "C", "D"}) cards_.push_back(NewCard(stack_.get(), name));
  }
  // Answers "none" when no card is found and "unnamed" for a card without a name, so the two can't
  // be confused. With text left null a null string is passed on; otherwise the temporary that Text
  // makes lives to the end of the full expression, so the pointer from get() holds during the
  // call.
  std::string Find(QdObjectReference type, const char *text = nullptr) {
    QdCard *card =
        stack_->findCard(type, text != nullptr ? Text(text).get() : nullptr, kQdChunkTypeCard);
    if (card == nullptr) return "none";
    return card->name != nullptr ? Utf8(QdNameGetString(card->name)) : "unnamed";
  }

  std::unique_ptr<QdStack> stack_;
  // Keeps the order of creation even after a test has moved cards in the stack's own list, so an
  // index here is a card number only until the first move.
  std::vector<QdCard *> cards_;
};

TEST_F(CardReference, OrdinalsNumbersNamesAndIds) {
  stack_->currentCard = cards_[3];
  EXPECT_EQ(Find(kQdReferenceThis), "D");
  // No card is called Window, yet as a name this text answers with the current card.
  EXPECT_EQ(Find(kQdReferenceExpression, "Window"), "D");
  EXPECT_EQ(Find(kQdReferenceNext), "A") << "the next of the last wraps";
  EXPECT_EQ(Find(kQdReferencePrevious), "C");
  EXPECT_EQ(Find(kQdReferenceFirst), "A");
  // Ordinals count on from kQdReferenceFirst: adding 2 gives the third card, C, and adding 4 asks
  // for a fifth card of four, which finds nothing.
  EXPECT_EQ(Find(QdObjectReference(kQdReferenceFirst + 2)), "C");
  EXPECT_EQ(Find(QdObjectReference(kQdReferenceFirst + 4)), "none");
  EXPECT_EQ(Find(kQdReferenceLast), "D");
  EXPECT_EQ(Find(kQdReferenceMiddle), "C") << "index 2 of 4";
  // Text that reads as a number is a card number counted from 1, so "2" is B and "0" is no card.
  // Other text is matched as a name without regard to case.
  EXPECT_EQ(Find(kQdReferenceExpression, "2"), "B");
  EXPECT_EQ(Find(kQdReferenceExpression, "0"), "none");
  EXPECT_EQ(Find(kQdReferenceExpression, "c"), "C");
  EXPECT_EQ(Find(kQdReferenceExpression, "nobody"), "none");
  NewCard(stack_.get(), "E")->setNameRef(nullptr);  // an unnamed card matches no name
  EXPECT_EQ(Find(kQdReferenceExpression, "e"), "none");
  EXPECT_EQ(Find(kQdReferenceId, std::to_string(cards_[1]->id).c_str()), "B");
  EXPECT_EQ(Find(kQdReferenceId, "x"), "none");
  // Any of the cards may come back, so the test can ask only that there is one.
  EXPECT_NE(Find(kQdReferenceAny), "none");
  // The current card exists, but findCard asked for a group instead of a card answers null.
  EXPECT_EQ(stack_->findCard(kQdReferenceThis, nullptr, kQdChunkTypeGroup), nullptr);
}

TEST_F(CardReference, MarkedCardsOnly) {
  // With only B and D marked and the filter on, card numbers count the marked cards alone: B is 1
  // and D is 2, though D is fourth in the stack.
  cards_[1]->setMark(true);
  cards_[3]->setMark(true);
  stack_->setMarkedOnly(true);
  stack_->currentCard = cards_[0];
  EXPECT_EQ(Find(kQdReferenceExpression, "2"), "D");
  // An id doesn't get past the filter: C exists but is unmarked. The current card is the
  // exception, as the next check shows with the unmarked A.
  EXPECT_EQ(Find(kQdReferenceId, std::to_string(cards_[2]->id).c_str()), "none");
  EXPECT_EQ(Find(kQdReferenceId, std::to_string(cards_[0]->id).c_str()), "A")
      << "the current card answers to its id";
  EXPECT_EQ(Find(kQdReferenceNext), "B");
  // Without a card, getCardNumber gives how many cards pass the filter; with one, its number among
  // them.
  EXPECT_EQ(stack_->getCardNumber(nullptr), 2u);
  EXPECT_EQ(stack_->getCardNumber(cards_[3]), 2u);
  // The filter stays on while the last marks go, so the search for a next card has to end after a
  // full round without a match.
  for (QdCard *card : cards_) card->setMark(false);
  EXPECT_EQ(Find(kQdReferenceNext), "none") << "no card passes, the current one neither";
}

TEST_F(CardReference, BackgroundsAndTheirFilter) {
  QdGroup *band = NewBackground(stack_.get(), "Band");
  QdGroup *other = NewBackground(stack_.get(), "Other");
  stack_->appendControl(band);
  stack_->appendControl(other);
  // An entry puts a group on a card by the group's id. Band ends up on B and C, Other on C alone,
  // and A and D show no background.
  cards_[1]->appendEntry(band->id);
  cards_[2]->appendEntry(band->id);
  cards_[2]->appendEntry(other->id);
  stack_->currentCard = cards_[2];
  auto name = [](QdObject *o) { return o != nullptr ? Utf8(QdNameGetString(o->name)) : "none"; };
  EXPECT_EQ(name(stack_->findBackground(kQdReferenceThis, nullptr, kQdChunkTypeGroup)), "Band");
  EXPECT_EQ(name(stack_->findBackground(kQdReferenceLast, nullptr, kQdChunkTypeGroup)), "Other");
  EXPECT_EQ(name(stack_->findBackground(kQdReferenceNext, nullptr, kQdChunkTypeGroup)), "Other");
  EXPECT_EQ(name(stack_->findBackground(kQdReferenceExpression, Text("other"), kQdChunkTypeGroup)),
            "Other");
  EXPECT_EQ(name(stack_->findBackground(kQdReferenceId, Text(std::to_string(band->id).c_str()),
                                        kQdChunkTypeGroup)),
            "Band");
  // A shows no background, so there is none from which to go on to the next.
  stack_->currentCard = cards_[0];
  EXPECT_EQ(name(stack_->findBackground(kQdReferenceNext, nullptr, kQdChunkTypeGroup)), "none");

  // Only B and C carry Band, so the count drops to two and the first card is B. Next starts from
  // A, which is outside the filter, and reaches B as well.
  stack_->setBackgroundFilter(band);
  EXPECT_EQ(stack_->getCardNumber(nullptr), 2u);
  EXPECT_EQ(Find(kQdReferenceFirst), "B");
  EXPECT_EQ(Find(kQdReferenceNext), "B");
}

TEST_F(CardReference, MovingCards) {
  // Numbers count from 1, so this gives C A B D. A number beyond the end, such as 99 below, puts
  // the card last: A B D C.
  stack_->moveCardToNumber(cards_[2], 1);
  EXPECT_EQ(Find(kQdReferenceFirst), "C");
  stack_->moveCardToNumber(cards_[2], 99);
  EXPECT_EQ(Find(kQdReferenceLast), "C");
  // The target number holds for the finished order: without A the cards are B D C, and A goes in
  // as the third, giving B D A C.
  stack_->moveCardToNumber(cards_[0], 3);
  std::string order;
  for (QdCard *card : QdListRange<QdCard>(stack_->cards))
    order += Utf8(QdNameGetString(card->name));
  EXPECT_EQ(order, "BDAC");
  EXPECT_TRUE(stack_->getStateFlag(kQdStackStateTitleStale)) << "the title shows the number";
}

TEST_F(CardReference, BackgroundsByOrdinalIdAndName) {
  QdGroup *band = NewBackground(stack_.get(), "Band");
  QdGroup *other = NewBackground(stack_.get(), "Other");
  stack_->appendControl(band);
  stack_->appendControl(other);
  // Gives Other a second id that finds it too. Band gets none, and the lookup of 0 below must not
  // take that for a match.
  other->altId = 40;
  cards_[0]->appendEntry(other->id);
  stack_->currentCard = cards_[0];
  // The card shows one group, so the last background is the first group of the stack.
  EXPECT_EQ(stack_->findBackgroundByOrdinal(kQdReferenceLast), band);
  EXPECT_EQ(stack_->findBackgroundByOrdinal(kQdReferenceThis), other);
  EXPECT_EQ(stack_->findBackgroundById(other->id), other);
  EXPECT_EQ(stack_->findBackgroundById(40), other) << "an alternative id";
  EXPECT_EQ(stack_->findBackgroundById(0), nullptr) << "no alternative id is none";
  // The number counts the groups of the stack, not those of the card: Other is the only group on
  // the current card but second in the stack.
  EXPECT_EQ(stack_->findBackgroundByName(Text("2")), other);
  EXPECT_EQ(stack_->findBackgroundByName(Text("0")), nullptr);
  // The text may also be a whole reference, with the object word and a quoted name, and case is
  // ignored here too.
  EXPECT_EQ(stack_->findBackgroundByName(Text("group \"band\"")), band);
  EXPECT_EQ(stack_->findBackgroundByName(Text("Nobody")), nullptr);
}

TEST_F(CardReference, ObjectNumbers) {
  QdGroup *band = NewBackground(stack_.get(), "Band");
  QdGroup *other = NewBackground(stack_.get(), "Other");
  stack_->appendControl(band);
  stack_->appendControl(other);
  cards_[1]->appendEntry(band->id);
  cards_[1]->appendEntry(other->id);
  stack_->currentCard = cards_[1];
  QdStack *sub1 = new QdStack, *sub2 = new QdStack;
  stack_->appendSubstack(sub1);
  stack_->appendSubstack(sub2);
  // With an object, number is its place among its kind, counted from 1; with a null object it is
  // how many there are, so four cards, two substacks and no audio clips.
  struct Case {
    QdChunkType type;
    QdObject *object;
    uint32_t number;
  } cases[] = {
      {kQdChunkTypeCard, cards_[2], 3},   {kQdChunkTypeCard, nullptr, 4},
      {kQdChunkTypeStack, sub2, 2},       {kQdChunkTypeStack, nullptr, 2},
      {kQdChunkTypeBackground, other, 2}, {kQdChunkTypeAudioClip, nullptr, 0},
      {kQdChunkTypeGroup, other, 2},      {kQdChunkTypeGroup, nullptr, 2},
      {kQdChunkTypeControl, band, 1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(stack_->getObjectNumber(c.type, c.object), c.number) << c.type;
}

TEST_F(CardReference, Clips) {
  EXPECT_EQ(stack_->findClip(kQdReferenceAny, nullptr, kQdChunkTypeAudioClip), nullptr)
      << "any of no clips";
  QdObject *beep = new TestObject<kQdChunkTypeAudioClip>(stack_.get(), "Beep");
  QdObject *boing = new TestObject<kQdChunkTypeAudioClip>(stack_.get(), "Boing");
  // The list order set here makes Beep clip 1 and Boing clip 2. Each clip needs its own id for the
  // lookup by id at the end, and appendTo takes the list head as a plain node pointer, hence the
  // cast.
  for (QdObject *clip : {beep, boing}) {
    clip->id = stack_->allocateObjectId();
    clip->appendTo(reinterpret_cast<QdListNode **>(&stack_->audioClips));
  }
  // A null clip means nothing may be found. The middle of two is index 1, counted from 0, so
  // Boing. The name "boing" finds nothing among video clips, since only the audio list is filled,
  // and a request for a next clip or for a card has no answer.
  struct Case {
    QdObjectReference type;
    const char *text;
    QdChunkType kind;
    QdObject *clip;
  } cases[] = {
      {kQdReferenceLast, nullptr, kQdChunkTypeAudioClip, boing},
      {QdObjectReference(kQdReferenceFirst + 1), nullptr, kQdChunkTypeAudioClip, boing},
      {QdObjectReference(kQdReferenceFirst + 2), nullptr, kQdChunkTypeAudioClip, nullptr},
      {kQdReferenceMiddle, nullptr, kQdChunkTypeAudioClip, boing},
      {kQdReferenceExpression, "1", kQdChunkTypeAudioClip, beep},
      {kQdReferenceExpression, "0", kQdChunkTypeAudioClip, nullptr},
      {kQdReferenceExpression, "boing", kQdChunkTypeAudioClip, boing},
      {kQdReferenceExpression, "boing", kQdChunkTypeVideoClip, nullptr},
      {kQdReferenceNext, nullptr, kQdChunkTypeAudioClip, nullptr},
      {kQdReferenceLast, nullptr, kQdChunkTypeCard, nullptr},
  };
  for (const Case &c : cases)
    EXPECT_EQ(stack_->findClip(c.type, c.text != nullptr ? Text(c.text).get() : nullptr, c.kind),
              c.clip)
        << c.type << " " << (c.text != nullptr ? c.text : "");
  EXPECT_EQ(stack_->findClip(kQdReferenceId, Text(std::to_string(beep->id).c_str()),
                             kQdChunkTypeAudioClip),
            beep);
}

}  // namespace
