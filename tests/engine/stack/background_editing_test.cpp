// Editing a background in place and ungrouping, as scripts reach them: the stack's cards and
// controls put aside and given back, a control added while editing joining the group, and
// ungrouping a group (its children where it stood, duplicate ids renewed, a group on two
// cards refused).
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/stack/event_fixture.h"

namespace {

class BackgroundEditing : public EventFixture {
 protected:
  // The ids of a ring of objects, in ring order.
  static std::vector<uint32_t> Ids(QdObject *ring) {
    std::vector<uint32_t> ids;
    for (QdObject *object : QdListRange<QdObject>(ring)) ids.push_back(object->id);
    return ids;
  }
  // The statement's error code, or 0 when it runs.
  std::string Try(const std::string &statement) {
    Run("global gLog\ntry\n  " + statement +
        "\n  put 0 into gLog\ncatch tError\n  put item 1 of line 1 of tError into gLog\nend try");
    return Log();
  }
  std::string Editing() {
    Run("global gLog\nput the editBackground of this stack into gLog");
    return Log();
  }
};

TEST_F(BackgroundEditing, EditingAndStoppingLeavesTheStackAsItWas) {
  const std::vector<uint32_t> controls = Ids(stack_->controls);
  const std::vector<uint32_t> cards = Ids(stack_->cards);
  const std::vector<uint32_t> children = Ids(group_->children);
  EXPECT_EQ(Editing(), "false");
  EXPECT_EQ(Try("set the editBackground of this stack to true"), "0");
  EXPECT_EQ(Editing(), "true");
  // A single temporary card under the current card's id shows the children alone.
  ASSERT_NE(stack_->currentCard, card_);
  EXPECT_EQ(stack_->currentCard->id, card_->id);
  EXPECT_EQ(Ids(stack_->cards), std::vector<uint32_t>{card_->id});
  EXPECT_EQ(Ids(stack_->controls), children);
  EXPECT_EQ(group_->children, nullptr);
  EXPECT_EQ(a_->getOwner(), stack_->currentCard);

  EXPECT_EQ(Try("stop editing"), "0");
  EXPECT_EQ(Editing(), "false");
  EXPECT_EQ(stack_->currentCard, card_);
  EXPECT_EQ(Ids(stack_->cards), cards);
  EXPECT_EQ(Ids(stack_->controls), controls);
  EXPECT_EQ(Ids(group_->children), children);
  EXPECT_EQ(a_->getOwner(), group_);
  EXPECT_NE(a_->getOpenCount(), 0u);
}

TEST_F(BackgroundEditing, AControlAddedWhileEditingJoinsTheGroupInLayerOrder) {
  EXPECT_EQ(Try("start editing group \"G\""), "0");
  QdCard *temporary = stack_->currentCard;
  PressButton *added = new PressButton;
  added->id = stack_->allocateObjectId();
  stack_->appendControl(added);
  temporary->appendControl(added);
  // The new control goes below A on the temporary card.
  temporary->relayerControl(added, a_);
  // Editing another group stops this edit first.
  QdGroup *other = NewGroup(stack_, "H");
  other->appendTo(reinterpret_cast<QdListNode **>(&stack_->savedControls));
  other->parent = card_;
  stack_->startEditingGroup(other);
  EXPECT_EQ(stack_->editedGroup, other);
  EXPECT_EQ(stack_->controls, nullptr);
  EXPECT_EQ(Try("set the editBackground of this stack to false"), "0");
  EXPECT_EQ(Ids(group_->children), (std::vector<uint32_t>{added->id, a_->id, b_->id}));
  EXPECT_EQ(added->getOwner(), group_);
  EXPECT_EQ(stack_->currentCard, card_);
}

TEST_F(BackgroundEditing, GoingToAnotherCardStopsTheEdit) {
  EXPECT_EQ(Try("start editing group \"G\""), "0");
  EXPECT_EQ(stack_->goToCard(second_, false, false), 1u);
  EXPECT_FALSE(stack_->isEditingGroup());
  EXPECT_EQ(stack_->currentCard, second_);
  EXPECT_EQ(Ids(group_->children), (std::vector<uint32_t>{a_->id, b_->id}));
}

TEST_F(BackgroundEditing, CopyingAndCompactingStopTheEditFirst) {
  for (bool copy : {true, false}) {
    SCOPED_TRACE(copy ? "copy" : "compact");
    stack_->startEditingGroup(group_);
    ASSERT_TRUE(stack_->isEditingGroup());
    if (copy) {
      QdStack duplicate(*stack_);
      EXPECT_EQ(Ids(duplicate.cards), (std::vector<uint32_t>{card_->id, second_->id}));
      EXPECT_EQ(Ids(duplicate.controls), std::vector<uint32_t>{group_->id});
    } else {
      stack_->compact();
    }
    EXPECT_FALSE(stack_->isEditingGroup());
    EXPECT_EQ(stack_->currentCard, card_);
    EXPECT_EQ(Ids(group_->children), (std::vector<uint32_t>{a_->id, b_->id}));
  }
}

TEST_F(BackgroundEditing, CardReferencesNameTheStacksOwnCardsWhileEditing) {
  EXPECT_EQ(Try("start editing group \"G\""), "0");
  QdCard *temporary = stack_->currentCard;
  EXPECT_EQ(stack_->findCardByName(QdSTR("Two")), second_);
  EXPECT_EQ(stack_->findCardByName(QdSTR("2")), second_);
  EXPECT_EQ(stack_->getObjectNumber(kQdChunkTypeCard, nullptr), 2u);
  // The temporary card has the id of the card it stands in for; the id names that card.
  QdAutoRef<QdStringRef> id;
  ASSERT_TRUE(QdStringFormat(&id, "%d", int(card_->id)));
  EXPECT_EQ(stack_->findCard(kQdReferenceId, id.get(), kQdChunkTypeCard), card_);
  EXPECT_EQ(stack_->findCard(kQdReferenceThis, nullptr, kQdChunkTypeCard), temporary);
  EXPECT_EQ(stack_->findBackground(kQdReferenceThis, nullptr, kQdChunkTypeGroup), group_);
  EXPECT_EQ(stack_->findBackgroundByName(QdSTR("G")), group_);
  EXPECT_EQ(stack_->findBackgroundByName(QdSTR("1")), group_);
  EXPECT_EQ(stack_->findBackgroundById(group_->id), group_);
  stack_->stopEditingGroup();
  EXPECT_EQ(stack_->findCard(kQdReferenceId, id.get(), kQdChunkTypeCard), card_);
}

TEST_F(BackgroundEditing, UngroupingPutsTheChildrenWhereTheGroupStood) {
  QdGroup *below = NewGroup(stack_, "Below");
  QdGroup *above = NewGroup(stack_, "Above");
  below->insertAtFront(reinterpret_cast<QdListNode **>(&stack_->controls));
  below->parent = stack_;
  stack_->appendControl(above);
  card_->appendControl(below);
  card_->appendControl(above);
  EXPECT_EQ(Try("ungroup group \"G\""), "0");
  EXPECT_EQ(Ids(stack_->controls), (std::vector<uint32_t>{below->id, a_->id, b_->id, above->id}));
  EXPECT_EQ(a_->getOwner(), card_);
  EXPECT_TRUE(gSelection.contains(a_) && gSelection.contains(b_));
}

TEST_F(BackgroundEditing, AChildWithADuplicateIdGetsANewOne) {
  QdGroup *other = NewGroup(stack_, "Other");
  other->id = b_->id;
  stack_->appendControl(other);
  const uint32_t old_id = b_->id;
  testing::internal::CaptureStderr();
  EXPECT_EQ(Try("ungroup group \"G\""), "0");
  const std::string written = testing::internal::GetCapturedStderr();
  // The repair is silent: the standard error stream carries script error reports alone.
  EXPECT_EQ(written.find("duplicate"), std::string::npos) << written;
  EXPECT_EQ(other->id, old_id);
  EXPECT_EQ(b_->id, stack_->id);
  EXPECT_EQ(stack_->findControlById(b_->id), b_);
}

TEST_F(BackgroundEditing, UngroupingABackgroundShownOnTwoCardsIsRefused) {
  second_->appendEntry(group_->id);
  EXPECT_EQ(Try("ungroup group \"G\""), "723");
  EXPECT_EQ(Ids(group_->children), (std::vector<uint32_t>{a_->id, b_->id}));
  EXPECT_TRUE(card_->containsControl(group_->id));
  EXPECT_TRUE(second_->containsControl(group_->id));
}

}  // namespace
