// The card's properties through its table: its number, which moves it among the cards and
// counts marked cards only under that filter, the rectangle of its visible controls, the lists
// of its groups and controls, and the object properties a card refuses or only reads.
#include "tests/engine/stack/group_support.h"

namespace {

// Checks a stack card's properties by numeric property id, comparing the text that Get returns and
// the "ok" or "error N" that Set returns. The fixture builds one stack of five cards, and each
// test reads or sets properties on those cards. Tests that need controls register them with the
// stack, then place them on a card by id.
enum : uint32_t {
  kNumber = 226,
  kLayer = 459,
  kMark = 403,
  kFormattedRect = 563,
  kBackgroundNames = 335,
  kGroupIds = 405,
  kControlIds = 634,
  kChildControlIds = 636,
  kDefaultButton = 404,
  kVisible = 273,
  kRectangle = 264,
  kWidth = 274,
  kShowPict = 395,
};

class CardPropertiesTest : public StackPropertyTest {
 protected:
  void SetUp() override {
    StackPropertyTest::SetUp();
    for (const char *name : {"c1", "c2", "c3", "c4", "c5"})
      cards_.push_back(NewCard(&stack_, name));
  }

  // Walks the stack's own list, so it shows moves. Each name is followed by a space, so expected
  // strings end in one.
  std::string Order() {
    std::string order;
    for (QdCard *card : QdListRange<QdCard>(stack_.cards))
      order += Text(QdNameGetString(card->getName())) + " ";
    return order;
  }

  QdStack stack_;
  // Keeps creation order whatever the stack's order becomes, so cards_[2] is c3 throughout.
  std::vector<QdCard *> cards_;
};

TEST_F(CardPropertiesTest, SettingTheNumberMovesTheCard) {
  EXPECT_EQ(Get(cards_[2], kNumber), "3");
  const struct {
    const char *number, *order;
  } cases[] = {
      {"1", "c3 c1 c2 c4 c5 "},      {"9", "c1 c2 c4 c5 c3 "},  {"top", "c1 c2 c4 c5 c3 "},
      {"bottom", "c3 c1 c2 c4 c5 "}, {"-4", "c3 c1 c2 c4 c5 "}, {"4", "c1 c2 c4 c3 c5 "},
  };
  // The moves accumulate, but the other four cards keep their relative order, so each result
  // depends only on the value set. Numbers out of range are clamped: 9 puts c3 last and -4 puts it
  // first.
  for (const auto &c : cases) {
    EXPECT_EQ(Set(cards_[2], kNumber, c.number), "ok") << c.number;
    EXPECT_EQ(Order(), c.order) << c.number;
  }
  EXPECT_EQ(Get(cards_[2], kLayer), "4");
  EXPECT_EQ(Set(cards_[2], kNumber, "sideways"), "error 349");
}

TEST_F(CardPropertiesTest, WithMarkedCardsOnlyTheNumberCountsMarkedCards) {
  EXPECT_EQ(Set(cards_[1], kMark, "true"), "ok");
  EXPECT_EQ(Set(cards_[3], kMark, "true"), "ok");
  stack_.setMarkedOnly(true);
  // c2 and c4 are marked, so c4 is the second marked card but the fourth of all.
  EXPECT_EQ(Get(cards_[3], kNumber), "2");
  stack_.setMarkedOnly(false);
  EXPECT_EQ(Get(cards_[3], kNumber), "4");
  EXPECT_EQ(Get(cards_[3], kMark), "true");
}

TEST_F(CardPropertiesTest, ACardRefusesTheObjectPropertiesItHidesAndItsGeometry) {
  EXPECT_EQ(Get(cards_[0], kVisible), "error 348");
  EXPECT_EQ(Set(cards_[0], kVisible, "false"), "error 361");
  EXPECT_EQ(Set(cards_[0], kRectangle, "0,0,10,10"), "error 361");
  EXPECT_EQ(Set(cards_[0], kWidth, "10", true), "error 361");
  EXPECT_EQ(Get(cards_[0], kRectangle), "0,0,400,300");
  EXPECT_EQ(Get(cards_[0], kDefaultButton), "");
  // The set reports success, yet the property still reads true.
  EXPECT_EQ(Set(cards_[0], kShowPict, "false"), "ok");
  EXPECT_EQ(Get(cards_[0], kShowPict), "true");
}

TEST_F(CardPropertiesTest, VisibleControlsGiveTheFormattedRectangle) {
  QdCard *card = cards_[0];
  // No visible control: the empty rectangle at the card's centre.
  EXPECT_EQ(Get(card, kFormattedRect), "200,150,200,150");
  QdGroup *group = NewGroup(&stack_, "Shown");
  stack_.appendControl(group);
  card->appendEntry(group->id);
  AddButton(&stack_, group, "b", {10, 20, 30, 40});
  QdGroup *hidden = NewGroup(&stack_, "Hidden");
  hidden->rect = {300, 250, 50, 20};
  hidden->setFlag(false, kQdObjectFlagVisible);
  stack_.appendControl(hidden);
  card->appendEntry(hidden->id);
  // The button spans 10 to 40 across and 20 to 60 down, and the result lies 4 pixels outside it on
  // each side. Counting the hidden group would push the right edge to at least 350.
  EXPECT_EQ(Get(card, kFormattedRect), "6,16,44,64");
}

TEST_F(CardPropertiesTest, ListsWalkTheEntriesAndExpandGroupsInTheFullForms) {
  // [button 3, group 5 {field 6, group 7 {button 8}}], a card group and a gone control.
  QdCard *card = cards_[0];
  QdGroup *outer = NewBackground(&stack_, "Outer");
  stack_.appendControl(outer);
  HiliteButton *loose = new HiliteButton;
  // The id must be set before appendEntry, which records the control by it.
  loose->id = stack_.allocateObjectId();
  stack_.appendControl(loose);
  card->appendEntry(loose->id);
  card->appendEntry(outer->id);
  TestField *field = new TestField;
  field->id = stack_.allocateObjectId();
  outer->appendControl(field);
  QdGroup *inner = NewGroup(&stack_, "Inner");
  outer->appendControl(inner);
  HiliteButton *deep = AddButton(&stack_, inner, "deep", {0, 0, 1, 1});
  QdGroup *local = NewGroup(&stack_, "Local");
  stack_.appendControl(local);
  card->appendEntry(local->id);
  // No control has this id, and the lists below leave the entry out.
  card->appendEntry(99999);
  auto id = [](QdObject *object) { return std::to_string(object->id); };
  // Depth first: a group's id comes before those of its contents, and nested groups are expanded
  // too.
  EXPECT_EQ(Get(card, kControlIds), id(loose) + "\n" + id(outer) + "\n" + id(field) + "\n" +
                                        id(inner) + "\n" + id(deep) + "\n" + id(local));
  EXPECT_EQ(Get(card, kChildControlIds), id(loose) + "\n" + id(outer) + "\n" + id(local));
  // Only groups placed directly on the card count, so the inner group is absent.
  EXPECT_EQ(Get(card, kGroupIds), id(outer) + "\n" + id(local));
  // Local is a group but was not made as a background, so it is not named.
  EXPECT_EQ(Get(card, kBackgroundNames), "Outer");
  EXPECT_EQ(Set(card, kGroupIds, "1"), "error 361");
}

}  // namespace
