// The backgrounds a card knows without walking its list: after each command that places,
// removes, creates, deletes, relayers, groups, ungroups, undoes or redoes groups, changes their
// background behaviour or makes and copies cards, every card of the stack answers the same
// backgrounds, in the same order, as a walk of its whole list, with the stack closed and open.
#include <string>

#include "tests/engine/stack/sample_stack_script_fixture.h"
#include "tests/support/value_text.h"

namespace {

std::string Names(const std::vector<QdObject *> &objects) {
  std::string names;
  for (QdObject *object : objects) {
    QdAutoRef<QdStringRef> name;
    if (!names.empty()) names += ",";
    names += object->getShortName(&name) ? QdTestText(name) : "?";
  }
  return names;
}

// The card's backgrounds, bottom up, found by resolving every entry.
std::vector<QdObject *> WalkedBackgrounds(QdCard *card) {
  std::vector<QdObject *> found;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects)) {
    QdObject *control = card->resolveEntry(entry);
    if (control != nullptr && control->getChunkType() == kQdChunkTypeGroup &&
        static_cast<QdGroup *>(control)->isBackground())
      found.push_back(control);
  }
  return found;
}

std::vector<QdObject *> KnownBackgrounds(QdCard *card) {
  QdObjectHandleList held;
  card->collectBackgrounds(nullptr, &held);
  std::vector<QdObject *> found;
  for (QdObjectHandle &handle : held) found.push_back(handle.get());
  return found;
}

class CardBackgroundsTest : public SampleStackScriptTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    SampleStackScriptTest::SetUp();
    if (GetParam()) {
      ASSERT_EQ(stack_->openWindow(stack_->rect, kQdStackModeDefault, nullptr, 0, 0), 1u);
    }
  }
  void TearDown() override {
    if (GetParam()) stack_->close();
    QdUndoListClear(&gUndoList);
    // A group ungrouped by one case would otherwise be the next case's new group.
    QdDeleteObjectRing(&gUngroupedGroups);
    SampleStackScriptTest::TearDown();
  }

  // Every card answers its backgrounds once, so that what it knows is up to date before the
  // command under test and only that command's updates can keep it so.
  void LearnBackgrounds() {
    for (QdCard *card : QdListRange<QdCard>(stack_->cards)) KnownBackgrounds(card);
  }

  // "name: backgrounds" of each card by a whole walk, one line each; a card whose known
  // backgrounds differ from the walk is reported.
  std::string CheckCards() {
    std::string lines;
    for (QdCard *card : QdListRange<QdCard>(stack_->cards)) {
      QdAutoRef<QdStringRef> name;
      const std::string card_name = card->getShortName(&name) ? QdTestText(name) : "?";
      const std::vector<QdObject *> walked = WalkedBackgrounds(card);
      EXPECT_EQ(KnownBackgrounds(card), walked) << "card " << card_name;
      lines += card_name + ":" + Names(walked) + "\n";
    }
    return lines;
  }
};

TEST_P(CardBackgroundsTest, EveryCommandKeepsWhatCardsKnowOfTheirBackgrounds) {
  // The sample stack: cards One and Two show the background "Background", card Three the card
  // group "Local"; the scripts run on card One.
  struct Case {
    const char *setup;
    const char *command;
    const char *cards;
    // Where the open card gives another order: a control put back at a layer just above a
    // group's child goes below that group, which only an open card does.
    const char *openCards = nullptr;
  } const cases[] = {
      {"", "place group \"Local\" of card \"Three\" onto card \"One\"",
       "One:Background,Local\nTwo:Background\nThree:Local\n"},
      {"", "set the backgroundBehavior of group \"Local\" of card \"Three\" to true",
       "One:Background\nTwo:Background\nThree:Local\n"},
      {"", "set the backgroundBehavior of group \"Background\" to false",
       "One:\nTwo:\nThree:\n"},
      {"", "remove group \"Background\" from card \"Two\"", "One:Background\nTwo:\nThree:\n"},
      {"", "remove group \"Background\" from card \"One\"", "One:\nTwo:Background\nThree:\n"},
      {"", "create group \"New\"", "One:Background\nTwo:Background\nThree:\n"},
      {"create group \"New\"\nset the backgroundBehavior of group \"New\" to true",
       "relayer group \"New\" to back of this card",
       "One:New,Background\nTwo:Background\nThree:\n"},
      {"create group \"New\"\nset the backgroundBehavior of group \"New\" to true",
       "relayer group \"Background\" to front of this card",
       "One:New,Background\nTwo:Background\nThree:\n"},
      {"create group \"New\"\nset the backgroundBehavior of group \"New\" to true",
       "relayer group \"New\" before layer 1", "One:New,Background\nTwo:Background\nThree:\n"},
      {"create group \"New\"\nset the backgroundBehavior of group \"New\" to true",
       "delete group \"New\"", "One:Background\nTwo:Background\nThree:\n"},
      {"create group \"New\"\ncreate group \"Top\"\n"
       "set the backgroundBehavior of group \"New\" to true\ndelete group \"New\"",
       "undo", "One:Background,New\nTwo:Background\nThree:\n"},
      {"create group \"New\"\ncreate group \"Top\"\n"
       "set the backgroundBehavior of group \"New\" to true\ndelete group \"New\"\nundo",
       "redo", "One:Background\nTwo:Background\nThree:\n"},
      {"create group \"A\"\ncreate group \"B\"", "group group \"A\" and group \"B\"",
       "One:Background\nTwo:Background\nThree:\n"},
      {"create group \"A\"\ncreate group \"B\"\ngroup group \"A\" and group \"B\"\n"
       "set the name of group id (word 3 of it) to \"G\"\n"
       "set the backgroundBehavior of group \"G\" to true",
       "ungroup group \"G\"", "One:Background\nTwo:Background\nThree:\n"},
      {"create group \"A\"\ncreate group \"B\"\ngroup group \"A\" and group \"B\"\n"
       "set the name of group id (word 3 of it) to \"G\"\nungroup group \"G\"",
       "group group \"A\" and group \"B\"\nset the backgroundBehavior of group \"G\" to true",
       "One:Background,G\nTwo:Background\nThree:\n", "One:G,Background\nTwo:Background\nThree:\n"},
      {"", "create card \"Four\"",
       "One:Background\nFour:Background\nTwo:Background\nThree:\n"},
      {"", "clone card \"Two\" as \"Four\"",
       "One:Background\nFour:Background\nTwo:Background\nThree:\n"},
      {"", "copy card \"One\"\npaste",
       "One:Background\nOne:Background\nTwo:Background\nThree:\n"},
      {"", "delete card \"Two\"", "One:Background\nThree:\n"},
      {"", "set the id of group \"Background\" to 5000",
       "One:Background\nTwo:Background\nThree:\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " / " + c.command);
    TearDown();
    SetUp();
    if (*c.setup != '\0') {
      ASSERT_EQ(Run(c.setup), "");
    }
    LearnBackgrounds();
    ASSERT_EQ(Run(c.command), "");
    EXPECT_EQ(CheckCards(), GetParam() && c.openCards != nullptr ? c.openCards : c.cards);
  }
}

TEST_P(CardBackgroundsTest, MessagesReachTheBackgroundsTopDownPastTheOneTheyCameFrom) {
  ASSERT_EQ(Run("create group \"Upper\"\n"
                "set the backgroundBehavior of group \"Upper\" to true\n"
                "put \"on ping\" & return & \"global gOut\" & return & \"put the short name of "
                "me & comma after gOut\" & return & \"pass ping\" & return & \"end ping\" into "
                "tScript\n"
                "set the script of group \"Upper\" to tScript\n"
                "set the script of group \"Background\" to tScript"),
            "");
  EXPECT_EQ(Run("send \"ping\" to this card"), "Upper,Background,");
  EXPECT_EQ(Run("send \"ping\" to group \"Upper\""), "Upper,Background,");
  EXPECT_EQ(Run("set the backgroundBehavior of group \"Upper\" to false\n"
                "send \"ping\" to this card"),
            "Background,");
}

INSTANTIATE_TEST_SUITE_P(ClosedAndOpen, CardBackgroundsTest, testing::Bool());

}  // namespace
