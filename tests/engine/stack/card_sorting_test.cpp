// Sorting, finding and marking cards: the card order a sort leaves (marked cards only, with
// the unmarked cards first and in their old order), marking by an expression, splitting find
// text into words, and the find walk round the card ring with a field search that stands in
// for the field class.
#include <map>

#include "engine/commands/global_property_workers.h"
#include "engine/properties/properties.h"
#include "engine/properties/property_expression.h"
#include "tests/engine/stack/navigation_fixture.h"

namespace {

// Each card holds one text; the card itself stands for the field that holds it.
class CardTexts : public QdFieldSearchServices {
 public:
  // Counts the call before anything else, so searches tells how many cards a find looked at. A
  // card holds at most one hit: when the search is to go on after the last find and that was this
  // card, nothing more is found. Otherwise the word matches anywhere in the card's text, with case
  // respected and mode ignored; a card without a text never matches.
  QdObject *findInFields(QdCard *card, QdStringRef word, uint32_t mode, QdObject *lastField,
                         bool continueAfterLast) override {
    ++searches;
    if (continueAfterLast && lastField == card) return nullptr;
    auto text = texts.find(card);
    if (text == texts.end()) return nullptr;
    return text->second.find(Words(word)) != std::string::npos ? card : nullptr;
  }
  void clearFound(QdObject *field) override { ++cleared; }
  void showFound(QdObject *field) override { shown = field; }
  // The conversion hands over a buffer that must be freed here, and its length comes from count,
  // so the text is copied out before the buffer is released.
  static std::string Words(QdStringRef word) {
    char *chars = nullptr;
    uint32_t count = 0;
    if (!QdStringConvertToUTF8(word, &chars, &count)) return "";
    std::string text(chars, count);
    QdMemoryDeallocate(chars);
    return text;
  }
  std::map<QdCard *, std::string> texts;
  QdObject *shown = nullptr;
  int searches = 0;
  int cleared = 0;
};

// Adds a fourth card to the navigation fixture, giving One Two Three Four, and puts texts_ in
// place of the real field search. Sort keys and conditions are parsed from script text by
// Expression, and Order and Result turn the outcome into strings.
class CardSorting : public NavigationFixture {
 protected:
  // Keys such as "the name of this card" are property expressions, so the property libraries have
  // to be ready before a test parses one.
  static void SetUpTestSuite() {
    NavigationFixture::SetUpTestSuite();
    QdExecGlobalPropertiesInitialize();
    QdPropertyExpressionInitialize();
    QdObjectPropertiesInitialize();
  }
  static void TearDownTestSuite() {
    gPropertyMaker = nullptr;
    NavigationFixture::TearDownTestSuite();
  }
  void SetUp() override {
    NavigationFixture::SetUp();
    four_ = NewCard(stack_, "Four");
    // The search service is a global, so the earlier one is kept for TearDown to put back;
    // otherwise it would point at texts_ after the fixture is gone. The found field is global too
    // and is reset on both sides, so no find carries over into another test.
    saved_search_ = gFieldSearchServices;
    gFieldSearchServices = &texts_;
    gFoundField.reset();
  }
  void TearDown() override {
    gFoundField.reset();
    gFieldSearchServices = saved_search_;
    for (QdExpression *expression : expressions_) delete expression;
    NavigationFixture::TearDown();
  }
  // The fixture keeps the parsed expression and deletes it in TearDown, so a test can pass the
  // pointer straight on without owning it. Text that doesn't parse fails the test here.
  QdExpression *Expression(const std::string &text) {
    QdScriptPoint point(nullptr, nullptr, Utf8(text));
    point.setHandler(&handler_);
    QdExpression *root = nullptr;
    EXPECT_EQ(point.parseExpression(false, true, root), kQdParseStatusNormal) << text;
    expressions_.push_back(root);
    return root;
  }
  std::string Order() {
    std::string names;
    for (QdCard *card : QdListRange<QdCard>(stack_->cards))
      names += Text(QdNameGetString(card->getName())) + " ";
    return names;
  }
  // Reads what a find left in the result: empty after a hit, "not found" after a miss. "<not
  // text>" keeps a failed conversion apart from an empty result.
  std::string Result() {
    QdAutoRef<QdValueRef> value;
    QdAutoRef<QdStringRef> text;
    if (!gResult->copyValue(&value) || !ctx_.convertToString(value, &text)) return "<not text>";
    return Text(text);
  }

  QdCard *four_ = nullptr;
  CardTexts texts_;
  QdFieldSearchServices *saved_search_ = nullptr;
  QdHandler handler_{kQdHandlerTypeMessage, false};
  QdExecContext ctx_{nullptr, nullptr, nullptr};
  std::vector<QdExpression *> expressions_;
};

constexpr uint32_t kText = 7, kNumeric = 9, kAscending = 12, kDescending = 13;

TEST_F(CardSorting, SortsByAKeyOnEachCardAndGoesToTheFirst) {
  ASSERT_EQ(stack_->openWindow(stack_->rect, kQdStackModeDefault, nullptr, 0, 0), 1u);
  EXPECT_FALSE(stack_->sortCards(ctx_, kAscending, kText, nullptr, false)) << "no key";
  ASSERT_TRUE(
      stack_->sortCards(ctx_, kAscending, kText, Expression("the name of this card"), false));
  // The key is compared as text, so the order is alphabetical and not that of creation.
  EXPECT_EQ(Order(), "Four One Three Two ");
  EXPECT_EQ(stack_->currentCard, four_);
  EXPECT_EQ(four_->getOpenCount(), 1u);
  EXPECT_EQ(one_->getOpenCount(), 0u) << "the card shown before is closed by the change";
  ASSERT_TRUE(
      stack_->sortCards(ctx_, kDescending, kText, Expression("the name of this card"), false));
  EXPECT_EQ(Order(), "Two Three One Four ");
}

TEST_F(CardSorting, TheSortStatementSortsTheDefaultStacksCards) {
  ASSERT_EQ(stack_->openWindow(stack_->rect, kQdStackModeDefault, nullptr, 0, 0), 1u);
  Run("sort cards descending by the name of this card");
  EXPECT_EQ(Order(), "Two Three One Four ");
  EXPECT_EQ(stack_->currentCard, two_);
}

TEST_F(CardSorting, MarkedOnlySortsPutTheUnmarkedCardsFirstInTheirOrder) {
  // Puts Three ahead of One, so that sorting the marked pair by id has something to change: Three
  // One becomes One Three, while the unmarked Two and Four keep their order in front.
  stack_->moveCardToNumber(three_, 1);
  ASSERT_EQ(Order(), "Three One Two Four ");
  three_->setMark(true);
  one_->setMark(true);
  ASSERT_TRUE(
      stack_->sortCards(ctx_, kAscending, kNumeric, Expression("the id of this card"), true));
  EXPECT_EQ(Order(), "Two Four One Three ");
  EXPECT_EQ(stack_->currentCard, two_);

  // One card: its key is evaluated, nothing is sorted, and it is still gone to.
  QdStack single;
  single.parent = &root_;
  QdCard *only = NewCard(&single, "Only");
  // Cleared so that the check on currentCard can pass only if the sort itself goes to the card.
  single.currentCard = nullptr;
  ASSERT_TRUE(
      single.sortCards(ctx_, kAscending, kText, Expression("the name of this card"), false));
  EXPECT_EQ(single.currentCard, only);
}

TEST_F(CardSorting, MarkingWhereAnExpressionHolds) {
  // The name of a card reads as the word card and the quoted name, so the text compared with it is
  // built with the quote constant.
  stack_->markCardsWhere(
      ctx_, Expression("the name of this card = \"card \" & quote & \"Two\" & quote"), true);
  EXPECT_TRUE(two_->isMarked());
  EXPECT_FALSE(one_->isMarked());
  EXPECT_EQ(stack_->currentCard, one_) << "the current card is put back";
  // The last argument asks for marks to be taken off, so Two would lose its mark if the text
  // counted as a condition that holds.
  stack_->markCardsWhere(ctx_, Expression("\"not a boolean\""), false);
  EXPECT_TRUE(two_->isMarked()) << "a non-boolean leaves every mark";
  EXPECT_EQ(ListText(gExecErrors), "") << "errors are not recorded";
  // Without an expression every card gets the mark.
  stack_->markCardsWhere(ctx_, nullptr, true);
  for (QdCard *card : QdListRange<QdCard>(stack_->cards)) EXPECT_TRUE(card->isMarked());
}

TEST_F(CardSorting, FindTextIsSplitIntoWordsByMode) {
  // Normal and word mode split at spaces, and a run of spaces splits once; whole and string mode
  // keep the text together. Text of spaces alone still gives one word instead of none, and in
  // characters mode a no-break space separates words too.
  const struct {
    const char *text;
    uint32_t mode;
    size_t words;
  } cases[] = {
      {"alpha  beta", kQdFindNormal, 2}, {"alpha beta", kQdFindWhole, 1},
      {"alpha beta", kQdFindWord, 2},    {"alpha beta", kQdFindString, 1},
      {"   ", kQdFindNormal, 1},         {"a\u00a0b", kQdFindCharacters, 2},
  };
  for (const auto &c : cases) {
    std::vector<QdAutoRef<QdStringRef>> words;
    ASSERT_TRUE(QdFindSplitWords(Utf8(c.text), c.mode, &words));
    EXPECT_EQ(words.size(), c.words) << c.text << " mode " << c.mode;
  }
}

TEST_F(CardSorting, FindGoesOnceRoundTheRingFromTheCurrentCard) {
  ASSERT_EQ(stack_->openWindow(stack_->rect, kQdStackModeDefault, nullptr, 0, 0), 1u);
  // Reading the log also empties it, so the check for closeCard sees only what the find sends.
  Log();
  // One holds just "alpha", so a find for both words must pass it by. Three holds them in the
  // other order, which doesn't matter in normal mode.
  texts_.texts = {{one_, "alpha"}, {three_, "alpha beta"}};
  stack_->find(ctx_, kQdFindNormal, Utf8("beta alpha"), nullptr);
  EXPECT_EQ(stack_->currentCard, three_) << "every word on one card";
  EXPECT_EQ(Result(), "");
  EXPECT_EQ(gFoundField.get(), three_);
  EXPECT_EQ(texts_.shown, three_);
  EXPECT_NE(Log().find("closeCard;"), std::string::npos) << "the found card is gone to";
  int cleared = texts_.cleared;
  stack_->goToCard(two_, true, false);
  EXPECT_EQ(texts_.cleared, cleared + 1) << "leaving the card clears the found text";
  stack_->goToCard(three_, true, false);

  // Found again on the current card: the search goes on after the last find, round the ring.
  stack_->find(ctx_, kQdFindNormal, Utf8("alpha"), nullptr);
  // From Three the walk passes Four, which has no text, and wraps round to One; the next find goes
  // on from One past Two to Three.
  EXPECT_EQ(stack_->currentCard, one_);
  stack_->find(ctx_, kQdFindNormal, Utf8("alpha"), nullptr);
  EXPECT_EQ(stack_->currentCard, three_);
  Log();
  // With no last find to go on after, the current card is searched first and matches, so the stack
  // stays on Three.
  gFoundField.reset();
  stack_->find(ctx_, kQdFindNormal, Utf8("alpha"), nullptr);
  EXPECT_EQ(stack_->currentCard, three_);
  EXPECT_EQ(Log(), "") << "a find on the current card sends no card messages";

  texts_.searches = 0;
  // Whole mode looks for "beta alpha" as one piece, and Three has the words the other way round.
  // The walk tries all four cards once and leaves the current card alone.
  stack_->find(ctx_, kQdFindWhole, Utf8("beta alpha"), nullptr);
  EXPECT_EQ(Result(), "not found");
  EXPECT_EQ(stack_->currentCard, three_);
  EXPECT_EQ(texts_.searches, 4) << "each card once";
  EXPECT_EQ(Log(), "");
}

TEST_F(CardSorting, MarkingByFindingMarksTheCardsThatMatch) {
  texts_.texts = {{two_, "gamma"}, {four_, "x gamma"}};
  // Starts on a card without a match, so both hits lie elsewhere on the ring and the last check
  // shows that the current card is put back.
  stack_->currentCard = three_;
  stack_->markCardsByFinding(ctx_, kQdFindNormal, Utf8("gamma"), nullptr, true);
  EXPECT_TRUE(two_->isMarked());
  EXPECT_TRUE(four_->isMarked());
  EXPECT_FALSE(one_->isMarked());
  EXPECT_EQ(stack_->currentCard, three_);
}

}  // namespace
