// Finding the paragraph of a text index goes on from where the last lookup ended: every kind of
// change to a ring or to a paragraph's text between two lookups still gives the paragraph a
// walk from the start gives, and chunk properties set after edits, paragraph deletions and
// switches between card texts style exactly the characters they name.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/properties/properties.h"
#include "engine/text/field_chunk_properties.h"
#include "engine/text/field_editing.h"
#include "engine/text/text.h"
#include "engine/text/text_export.h"
#include "engine/text/text_style.h"
#include "tests/engine/text/card_field_fixture.h"
#include "tests/support/value_text.h"

namespace {

QdParagraph *MakeParagraph(const char *text) {
  auto *paragraph = new QdParagraph;
  QdAutoRef<QdStringRef> string;
  EXPECT_TRUE(QdStringCreateWithNativeChars(text, uint32_t(strlen(text)), &string));
  paragraph->setText(string.get());
  return paragraph;
}

QdParagraph *MakeRing(const std::vector<const char *> &texts) {
  QdListNode *ring = nullptr;
  for (const char *text : texts) MakeParagraph(text)->appendTo(&ring);
  return static_cast<QdParagraph *>(ring);
}

QdParagraph *Nth(QdParagraph *ring, int n) {
  while (n-- > 0) ring = ring->next();
  return ring;
}

// What a walk from the ring's start finds for the index: the paragraph, the index in it and
// the paragraph's number.
struct Found {
  QdParagraph *paragraph;
  int32_t index, number;
  bool operator==(const Found &) const = default;
};

Found Walk(QdParagraph *ring, int32_t index) {
  int32_t number = 1;
  QdParagraph *paragraph = ring;
  while (index > paragraph->getTextLength() && paragraph->next() != ring) {
    index -= paragraph->getTextLength() + 1;
    paragraph = paragraph->next();
    number++;
  }
  return {paragraph, std::min(index, paragraph->getTextLength()), number};
}

Found Find(QdParagraph *ring, int32_t index) {
  int32_t number = 0;
  QdParagraph *paragraph = QdFieldFindParagraph(ring, &index, nullptr, &number);
  return {paragraph, index, number};
}

TEST(FieldParagraphLookup, EveryChangeBetweenLookupsGivesWhatAWalkFromTheStartGives) {
  struct Change {
    const char *what;
    std::function<void(QdParagraph **ring)> apply;
  };
  const std::vector<Change> changes = {
      {"text typed into an earlier paragraph",
       [](QdParagraph **ring) {
         Nth(*ring, 1)->setCursor(1);
         Nth(*ring, 1)->insertRange(QdSTR("xyzzy"), 0, 5);
       }},
      {"text typed into the paragraph found last",
       [](QdParagraph **ring) {
         Nth(*ring, 3)->setCursor(0);
         Nth(*ring, 3)->insertRange(QdSTR("longer "), 0, 7);
       }},
      {"text deleted from the first paragraph",
       [](QdParagraph **ring) { (*ring)->deleteRange(0, 3, 1); }},
      {"an earlier paragraph's text replaced",
       [](QdParagraph **ring) { Nth(*ring, 2)->setText(QdSTR("a much longer paragraph")); }},
      {"an earlier paragraph unlinked and deleted",
       [](QdParagraph **ring) {
         QdParagraph *doomed = Nth(*ring, 1);
         QdListNode *head = *ring;
         doomed->removeFrom(&head);
         delete doomed;
       }},
      {"the first paragraph split",
       [](QdParagraph **ring) { (*ring)->splitAt(2); }},
      {"two paragraphs joined",
       [](QdParagraph **ring) { (*ring)->joinNext(false); }},
      {"a paragraph linked in before the one found",
       [](QdParagraph **ring) { MakeParagraph("inserted")->insertBefore(Nth(*ring, 3)); }},
      {"the head removed, so the ring starts elsewhere",
       [](QdParagraph **ring) {
         QdParagraph *old = *ring;
         QdListNode *head = old;
         old->removeFrom(&head);
         *ring = static_cast<QdParagraph *>(head);
         delete old;
       }},
  };
  for (const Change &change : changes) {
    SCOPED_TRACE(change.what);
    QdParagraph *ring = MakeRing({"first one", "two", "", "the fourth", "last"});
    // Remember a position in the last paragraph and one in the middle, then change the ring.
    const int32_t total = QdFieldGetRingLength(ring);
    EXPECT_EQ(Find(ring, total - 1), Walk(ring, total - 1));
    EXPECT_EQ(Find(ring, 16), Walk(ring, 16));
    change.apply(&ring);
    const int32_t length = QdFieldGetRingLength(ring);
    for (int32_t index = length + 2; index >= 0; --index)
      EXPECT_EQ(Find(ring, index), Walk(ring, index)) << "index " << index;
    for (int32_t index = 0; index <= length + 2; index += 3)
      EXPECT_EQ(Find(ring, index), Walk(ring, index)) << "index " << index;
    QdFieldDeleteParagraphRing(&ring);
  }
}

TEST(FieldParagraphLookup, TheRangeEndMovesWithTheIndexFromARememberedPosition) {
  QdParagraph *ring = MakeRing({"abc", "defgh", "ij"});
  int32_t start = 9, end = 11;
  EXPECT_EQ(QdFieldFindParagraph(ring, &start, &end, nullptr), Nth(ring, 1));
  EXPECT_EQ(start, 5);
  EXPECT_EQ(end, 7);
  start = 10, end = 12;
  int32_t number = 0;
  EXPECT_EQ(QdFieldFindParagraph(ring, &start, &end, &number), Nth(ring, 2));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 2);
  EXPECT_EQ(number, 3);
  // Past the end both stop at the last paragraph's end.
  start = 40, end = 50;
  EXPECT_EQ(QdFieldFindParagraph(ring, &start, &end, nullptr), Nth(ring, 2));
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 2);
  QdFieldDeleteParagraphRing(&ring);
}

// The text of the runs whose own style is bold, each followed by "|", paragraph by paragraph.
std::string BoldText(QdParagraph *ring) {
  std::string out;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring)) {
    for (QdBlock *run : paragraph->listBlocks()) {
      uint16_t style = 0;
      if (!run->getTextStyle(&style) || !QdTextStyleHasFlag(style, kQdTextStyleBold)) continue;
      QdAutoRef<QdStringRef> text;
      EXPECT_TRUE(QdStringCopySubstring(
          paragraph->getText(), QdRangeMake(uint32_t(run->getIndex()), uint32_t(run->getLength())),
          &text));
      out += QdTestText(text.get()) + "|";
    }
    out += "/";
  }
  return out;
}

class FieldParagraphLookupScripts : public CardFieldTest {};

TEST_F(FieldParagraphLookupScripts, ChunksSetAfterEditsStyleTheCharactersTheyName) {
  ASSERT_EQ(Run("put \"one two\" & return & \"three four\" & return & \"five six\" into field 1\n"
                "set the textStyle of word 2 of line 3 of field 1 to bold\n"
                "put \"ok\" into gOut"),
            "ok");
  EXPECT_EQ(BoldText(field_->getParagraphsForCard(0)), "//six|/");
  // Text put in before the styled range moves everything after it.
  ASSERT_EQ(Run("put \"zero \" before char 1 of field 1\n"
                "set the textStyle of word 1 of line 3 of field 1 to bold\n"
                "put \"ok\" into gOut"),
            "ok");
  EXPECT_EQ(BoldText(field_->getParagraphsForCard(0)), "//five|six|/");
  // The first paragraph and its break deleted in front of the range.
  ASSERT_EQ(Run("put empty into char 1 to 13 of field 1\n"
                "set the textStyle[\"bold\"] of word 2 of line 1 of field 1 to true\n"
                "put the textStyle of word 2 of line 1 of field 1 & \",\" & "
                "the textStyle of word 1 of line 2 of field 1 into gOut"),
            "bold,bold");
  EXPECT_EQ(Run("put field 1 into gOut"), "three four\nfive six");
  EXPECT_EQ(BoldText(field_->getParagraphsForCard(0)), "four|/five|six|/");
  // Typing into the first paragraph between two sets.
  ASSERT_EQ(Run("put \"ABC\" after char 2 of field 1\n"
                "set the textStyle of char 1 of line 2 of field 1 to plain\n"
                "put \"ok\" into gOut"),
            "ok");
  EXPECT_EQ(BoldText(field_->getParagraphsForCard(0)), "four|/ive|six|/");
}

// The range of a property set through the property layer, as the field's own rows get it.
bool SetBold(QdField *field, uint32_t part, int32_t from, int32_t to) {
  QdExecContext ctx(field, nullptr, nullptr);
  QdAutoRef<QdNameRef> bold;
  EXPECT_TRUE(QdNameCreateWithNativeChars("bold", 4, &bold));
  QdExecValue on;
  on.type = kQdExecValueTypeBool;
  on.payload.boolValue = 1;
  QdTextRangePropertyRef reference = {{field, part, bold}, from, to, 0, nullptr, 0};
  return QdObjectSetTextRangeProperty(&ctx, reference, kQdPropertyIdTextstyle, bold, false, false,
                                      on);
}

TEST_F(FieldParagraphLookupScripts, EachCardsTextIsStyledAtItsOwnOffsets) {
  QdField field;
  field.setText(1001, QdSTR("aaaa\nbbbb\ncccc"), false);
  field.setText(1002, QdSTR("dd\nee\nff\ngg"), false);
  // Offset 10 is in paragraph 3 of the first card's text and paragraph 4 of the second's.
  ASSERT_TRUE(SetBold(&field, 1001, 10, 12));
  ASSERT_TRUE(SetBold(&field, 1002, 9, 11));
  ASSERT_TRUE(SetBold(&field, 1001, 5, 6));
  EXPECT_EQ(BoldText(field.getParagraphsForCard(1001)), "/b|/cc|/");
  EXPECT_EQ(BoldText(field.getParagraphsForCard(1002)), "///gg|/");
  // The first card's text replaced: the new text is styled at its own offsets.
  field.setText(1001, QdSTR("x\nyyyyyyyyyyyy"), false);
  ASSERT_TRUE(SetBold(&field, 1001, 10, 12));
  EXPECT_EQ(BoldText(field.getParagraphsForCard(1001)), "/yy|/");
  // Paragraphs of a card's text belong to the field that asks for them, also after one of them
  // was given away and another linked in since the field last asked.
  QdParagraph *ring = field.getParagraphsForCard(1002);
  ring->next()->setField(nullptr);
  MakeParagraph("hh")->insertBefore(ring);
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(field.getParagraphsForCard(1002)))
    EXPECT_EQ(paragraph->getField(), static_cast<QdParagraphOwner *>(&field));
}

}  // namespace
