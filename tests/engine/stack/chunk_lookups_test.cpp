// The stacks library's searches behind the object parts of chunks, on a stack built in memory
// and seen from a handler of its first card: stacks, substacks, cards, backgrounds and groups
// by number, name, ordinal and id; the background and marked-card filters; the stack-wide id
// fallback; controls of kinds that do not exist yet, which are never found; and a constant card
// reference resolved again after each change that could make it name another card.
#include <functional>
#include <memory>
#include <string>

#include "tests/engine/script/chunk_reader.h"
#include "tests/engine/stack/sample_stack_script_fixture.h"
#include "tests/engine/stack/stand_in_controls.h"

namespace {

class ChunkLookupsTest : public SampleStackScriptTest {
 protected:
  void TearDown() override {
    reader_.reset();
    SampleStackScriptTest::TearDown();
  }

  QdChunk *Read(const std::string &script) { return reader_->read(script); }

  // The object found as "<name>/<part id>", or "error" and the error codes.
  std::string Find(const std::string &script) {
    QdObjectPtr found;
    std::string error;
    if (!reader_->find(script, found, error)) return error.substr(0, error.find(','));
    QdNameRef name = found.object->getName();
    return (name != nullptr ? Text(QdNameGetString(name)) : "?") + "/" +
           std::to_string(found.partId);
  }

  // The card the chunk names as "<name>/<number in its stack>", or "error" and the first code.
  std::string Resolve(QdChunk *chunk) {
    QdObjectPtr found;
    if (!chunk->getObject(ctx_, found)) {
      std::string errors = ListText(gExecErrors);
      gExecErrors->clear();
      ctx_.setStatus(kQdExecStatusNormal);
      return "error " + errors.substr(0, errors.find(','));
    }
    auto *card = static_cast<QdCard *>(found.object);
    auto *stack = static_cast<QdStack *>(card->getOwner());
    return Text(QdNameGetString(card->getName())) + "/" +
           std::to_string(stack->getCardNumber(card));
  }

  QdObject *Control(const char *name) {
    QdObject *found = nullptr;
    QdObjectForEachInTree(stack_, [&](QdObject *object) {
      if (found == nullptr && object->getChunkType() == kQdChunkTypeGroup &&
          QdObjectHasName(object, QdNAME(name)))
        found = object;
    });
    return found;
  }
  QdCard *Card(int n) {
    QdCard *card = stack_->cards;
    while (--n > 0) card = static_cast<QdCard *>(card->getNext());
    return card;
  }
  static std::string Id(const QdObject *object) { return std::to_string(object->id); }

  std::unique_ptr<ChunkReader> reader_ = std::make_unique<ChunkReader>();
  QdExecContext &ctx_ = reader_->ctx;
};

TEST_F(ChunkLookupsTest, StacksAndSubstacksByNameNumberAndId) {
  EXPECT_EQ(Find("this stack"), "Main/0");
  EXPECT_EQ(Find("stack \"Main\""), "Main/0");
  EXPECT_EQ(Find("stack \"palette\""), "Palette/0");
  EXPECT_EQ(Find("stack 1"), "Palette/0");
  EXPECT_EQ(Find("stack id " + Id(stack_->substacks)), "Palette/0");
  EXPECT_EQ(Find("stack \"Palette\" of stack \"Main\""), "Palette/0");
  EXPECT_EQ(Find("stack 2"), "error 91");
  EXPECT_EQ(Find("stack id 0"), "error 91");
  EXPECT_EQ(Find("stack \"Elsewhere\""), "error 91");
  EXPECT_EQ(Find("card 1 of stack \"Palette\""), "Tools/" + Id(stack_->substacks->cards));
}

TEST_F(ChunkLookupsTest, CardsByNumberNameOrdinalAndId) {
  QdCard *two = Card(2), *three = Card(3);
  const std::pair<const char *, std::string> cases[] = {
      {"card 2", "Two/" + Id(two)},
      {"card \"three\"", "Three/" + Id(three)},
      {"the last card", "Three/" + Id(three)},
      {"next card", "Two/" + Id(two)},
      {"this card", "One/" + Id(one_)},
      {"card \"window\"", "One/" + Id(one_)},
      {"card \"Window\"", "error 88"},
      {"card 4", "error 88"},
      {"recent card", "error 88"},
      {"card 0", "error 88"},
      {"card \"Four\"", "error 88"},
      {"card id 99999", "error 88"},
  };
  for (const auto &[script, expected] : cases) EXPECT_EQ(Find(script), expected) << script;
  EXPECT_EQ(Find("card id " + Id(three)), "Three/" + Id(three));
  // Only marked cards count for a marked card part, and only for that search.
  three->setMark(true);
  EXPECT_EQ(Find("the first marked card"), "Three/" + Id(three));
  EXPECT_EQ(Find("the second marked card"), "error 88");
  EXPECT_EQ(Find("card 1"), "One/" + Id(one_));
}

TEST_F(ChunkLookupsTest, BackgroundsAloneOrNarrowingTheCards) {
  QdObject *background = Control("Background");
  EXPECT_EQ(Find("background 1"), "Background/0");
  EXPECT_EQ(Find("background \"background\""), "Background/0");
  EXPECT_EQ(Find("background id " + Id(background)), "Background/0");
  EXPECT_EQ(Find("background \"Nope\""), "error 87");
  // A card part counts only the background's cards; a background not found narrows nothing.
  EXPECT_EQ(Find("card 2 of background 1"), "Two/" + Id(Card(2)));
  EXPECT_EQ(Find("card 3 of background 1"), "error 88");
  EXPECT_EQ(Find("card 3 of background \"Nope\""), "Three/" + Id(Card(3)));
  // The filter does not outlive the search.
  EXPECT_EQ(Find("card 3"), "Three/" + Id(Card(3)));
}

TEST_F(ChunkLookupsTest, GroupsOfCardsAndGroupsWithTheStackWideIdFallback) {
  QdObject *local = Control("Local");
  QdCard *three = Card(3);
  const std::pair<std::string, std::string> cases[] = {
      {"group 1", "Background/" + Id(one_)},
      {"group \"Background\" of card 2", "Background/" + Id(Card(2))},
      {"group \"Inner\" of group 1", "Inner/" + Id(one_)},
      {"group 1 of group 1", "Inner/" + Id(one_)},
      {"group \"Local\"", "error 87"},
      {"group 1 of card 3", "Local/" + Id(three)},
      {"group 2", "Inner/" + Id(one_)},
      {"group 3", "error 87"},
      // Controls have no order relative to an object, so next and previous name none.
      {"next group", "error 87"},
      {"the previous group", "error 87"},
      // By id a group of the current card is found, another card's only with a stack named.
      {"group id " + Id(local), "error 87"},
      {"group id " + Id(local) + " of stack \"Main\"", "Local/0"},
      {"group id " + Id(local) + " of card 1 of stack \"Main\"", "error 87"},
      {"group id " + Id(Control("Inner")), "Inner/" + Id(one_)},
  };
  for (const auto &[script, expected] : cases) EXPECT_EQ(Find(script), expected) << script;
}

TEST_F(ChunkLookupsTest, ControlsThatDoNotExistYetAreNeverFound) {
  EXPECT_EQ(Find("button 1"), "error 89");
  EXPECT_EQ(Find("field id 1005"), "error 89");
  EXPECT_EQ(Find("button \"Next\" of card 1"), "error 89");
  EXPECT_EQ(Find("field 1 of stack \"Elsewhere\""), "error 91");
  EXPECT_EQ(Find("field 1 of card 9"), "error 88");
}

// With card and background addressing a field named without a layer is a background field and
// a button a card button; a group is any group.
TEST_F(ChunkLookupsTest, HcAddressingGivesTheLayerALayerlessNameMeans) {
  auto place = [&](QdObject *control, const char *name) {
    control->setNameFromCString(name);
    control->id = stack_->allocateObjectId();
    stack_->appendControl(control);
    one_->appendEntry(control->id);
  };
  place(new StandInField, "Note");
  place(new StandInButton, "Go");
  const std::string card = "/" + Id(one_);
  struct Case {
    const char *script;
    std::string plain, hc;
  } cases[] = {
      {"field 1", "Note" + card, "error 89"},
      {"field \"Note\"", "Note" + card, "error 89"},
      {"card field 1", "Note" + card, "Note" + card},
      {"button 1", "Go" + card, "Go" + card},
      {"group 1", "Background" + card, "Background" + card},
  };
  for (bool hc : {false, true}) {
    constexpr uint32_t kHcAddressing = 0x400000;
    stack_->flags = hc ? stack_->flags | kHcAddressing : stack_->flags & ~kHcAddressing;
    for (const Case &c : cases) EXPECT_EQ(Find(c.script), hc ? c.hc : c.plain) << c.script << hc;
    uint32_t count = 0;
    ASSERT_TRUE(Read("card 1")->countChunks(ctx_, kQdChunkTypeField, 0, count));
    EXPECT_EQ(count, hc ? 0u : 1u);
  }
}

TEST_F(ChunkLookupsTest, CountsTheCardsOfAStackAndTheGroupsOfACard) {
  uint32_t count = 0;
  ASSERT_TRUE(Read("this stack")->countChunks(ctx_, kQdChunkTypeCard, 0, count));
  EXPECT_EQ(count, 3u);
  // A nested group counts after the group holding it.
  ASSERT_TRUE(Read("card 1")->countChunks(ctx_, kQdChunkTypeGroup, 0, count));
  EXPECT_EQ(count, 2u);
  ASSERT_TRUE(Read("card 1")->countChunks(ctx_, kQdChunkTypeButton, 0, count));
  EXPECT_EQ(count, 0u);
}

// A handler of the first card resolves chunks as it runs: an object found has no text to get
// (94), one not found raises its own error.
TEST_F(ChunkLookupsTest, AScriptOfACardResolvesObjectsOfItsStack) {
  one_->setScriptRef(Utf8(R"(global gOut
on probeEach
  put empty into gOut
  try
    get card "Two"
  catch tError
    put item 1 of tError & "," after gOut
  end try
  try
    get group "Inner" of group 1
  catch tError
    put item 1 of tError & "," after gOut
  end try
  try
    get card 9
  catch tError
    put item 1 of tError & "," after gOut
  end try
  try
    get stack "Palette"
  catch tError
    put item 1 of tError & "," after gOut
  end try
  try
    get group id 99 of stack "Main"
  catch tError
    put item 1 of tError & "," after gOut
  end try
  try
    get button 1
  catch tError
    put item 1 of tError after gOut
  end try
end probeEach)"));
  EXPECT_EQ(one_->message(QdNAME("probeEach"), nullptr), kQdExecStatusNormal)
      << ListText(gExecErrors);
  EXPECT_EQ(Global("gOut"), "94,94,88,94,87,89");
}

// "there is" resolves the reference without raising: an object missing at any level is false.
TEST_F(ChunkLookupsTest, ThereIsAnswersWhetherAReferenceFindsItsObject) {
  one_->setScriptRef(Utf8(R"(global gOut
on probeThere
  put (there is a card "Two") & (there is a card 9) & (there is no stack "Palette") into gOut
  put "," & (there is a group "Inner" of group 1) & (there is a button 1) after gOut
  put "," & (there is not a group id 99 of stack "Main") after gOut
end probeThere)"));
  EXPECT_EQ(one_->message(QdNAME("probeThere"), nullptr), kQdExecStatusNormal)
      << ListText(gExecErrors);
  EXPECT_EQ(Global("gOut"), "truefalsefalse,truefalse,true") << ListText(gParseErrors);
  EXPECT_EQ(gExecErrors->getCount(), 0);
}

// A reference of constant parts is resolved once and used again; every change that could make
// it name another card (or none) is seen on the next use. Each case resolves the same chunk
// before and after its change, as a statement run twice does.
TEST_F(ChunkLookupsTest, AConstantCardReferenceFollowsEveryChangeThatMovesIt) {
  std::vector<QdCard *> parked;
  QdStack *other = nullptr;
  const std::string three_id = Id(Card(3));
  struct Case {
    std::string script;
    std::function<void()> change;
    const char *before;
    const char *after;
  } const cases[] = {
      {"card \"Two\"", [&] { Card(2)->setNameFromCString("Gone"); }, "Two/2", "error 88"},
      {"card \"Three\"", [&] { one_->setNameRef(QdNAME("Three")); }, "Three/3", "Three/1"},
      {"card \"Three\"",
       [&] {
         QdCard *card = NewCard(stack_, "Three");
         stack_->moveCardToNumber(card, 2);
       },
       "Three/3", "Three/2"},
      {"card \"Two\"",
       [&] {
         parked.push_back(Card(2));
         stack_->removeCard(parked.back());
       },
       "Two/2", "error 88"},
      {"card \"Three\"", [&] { stack_->moveCardToNumber(Card(3), 1); }, "Three/3", "Three/1"},
      {"card \"2\"", [&] { stack_->moveCardToNumber(Card(3), 1); }, "Two/2", "One/2"},
      {"card id " + three_id,
       [&] {
         parked.push_back(Card(3));
         stack_->removeCard(parked.back());
       },
       "Three/3", "error 88"},
      // The same words from another default stack name that stack's card.
      {"card \"Two\"",
       [&] {
         other = new QdStack;
         other->setNameFromCString("Other");
         NewCard(other, "Two");
         gDefaultStack = other;
       },
       "Two/2", "Two/1"},
  };
  for (const Case &c : cases) {
    delete stack_;
    stack_ = MakeSampleStack();
    one_ = stack_->cards;
    stack_->currentCard = one_;
    gDefaultStack = stack_;
    QdChunk *chunk = Read(c.script);
    EXPECT_EQ(Resolve(chunk), c.before) << c.script;
    EXPECT_EQ(Resolve(chunk), c.before) << c.script;
    c.change();
    EXPECT_EQ(Resolve(chunk), c.after) << c.script;
    gDefaultStack = stack_;
    delete other;
    other = nullptr;
    for (QdCard *card : parked) delete card;
    parked.clear();
  }
}

}  // namespace
