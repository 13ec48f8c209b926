// Paragraph geometry and list labels: the left offset of list paragraphs, wrap widths with
// first indents, grid border joins, list numbering across depths, skip and restarts, and the
// labels of every numbered style.
#include "tests/engine/text/paragraph_fixture.h"

namespace {

// Sets list, indent, border and padding attributes on small paragraphs of the shared field_ and
// checks the figures computed from them, without running a layout. Cases that depend on neighbours
// build a circular chain with Ring, which also makes its first paragraph the head of the field.
// List numbers and labels are then asked for relative to that head, so a ring has to be linked and
// styled before it is queried.
class ParagraphGeometry : public ParagraphFixture {
 protected:
  // A ring of paragraphs of the field, the first one the field's first.
  std::vector<QdParagraph *> Ring(size_t count) {
    std::vector<QdParagraph *> ring;
    for (size_t i = 0; i < count; i++) {
      QdParagraph *paragraph = i == 0 ? Make(u"p") : new QdParagraph;
      paragraph->setField(&field_);
      // In a circular chain the place before the first paragraph is also the place after the last,
      // so this appends and keeps ring[i] in chain order.
      if (i > 0) paragraph->insertBefore(ring[0]);
      ring.push_back(paragraph);
    }
    field_.first = ring[0];
    return ring;
  }
  static std::string Label(QdParagraph *paragraph, QdParagraph *first) {
    char16_t buffer[20];
    const uint32_t length = paragraph->formatListLabel(first, buffer);
    // Each 16-bit unit is narrowed to a char, which loses nothing only while labels are ASCII.
    return std::string(buffer, buffer + length);
  }
};

TEST_F(ParagraphGeometry, AListParagraphsLeftOffset) {
  QdParagraph *paragraph = Make(u"item");
  paragraph->setListStyle(kQdListStyleDisc);
  paragraph->setListDepth(3u);
  paragraph->setListIndent(20);
  paragraph->setLeftIndent(5);
  paragraph->setBorderWidth(2u);
  // Two list indents of 20, one fewer than the depth of 3, plus the left indent of 5 and the
  // border of 2 make 47.
  EXPECT_EQ(paragraph->getLeftOffset(), 47);
  int32_t first = 0, others = 0;
  paragraph->getWrapWidths(&first, &others);
  // The list indent is taken off once more, beyond the left offset, and the right border takes 2,
  // leaving 331.
  EXPECT_EQ(first, 400 - 20 - 2 - 47);
  EXPECT_EQ(first, others);
}

TEST_F(ParagraphGeometry, AFirstIndentNarrowsOrWidensTheFirstLine) {
  QdParagraph *paragraph = Make(u"text");
  // A negative first indent hangs the first line out: it starts at 40 - 30 = 10 and has 390 of
  // 400, while the others start at 40 and have 360.
  paragraph->setFirstIndent(-30);
  paragraph->setLeftIndent(40);
  EXPECT_EQ(paragraph->getLeftOffset(), 10);
  int32_t first = 0, others = 0;
  paragraph->getWrapWidths(&first, &others);
  EXPECT_EQ(first, 390);
  EXPECT_EQ(others, 360);
  paragraph->setFirstIndent(20);
  paragraph->setLeftIndent(std::nullopt);
  paragraph->getWrapWidths(&first, &others);
  EXPECT_EQ(first, others - 20);
}

TEST_F(ParagraphGeometry, AdjacentGridParagraphsShareABorder) {
  std::vector<QdParagraph *> ring = Ring(2);
  for (QdParagraph *paragraph : ring) paragraph->setHGrid(true);
  EXPECT_TRUE(ring[0]->joinsNextBorder());
  EXPECT_TRUE(ring[1]->joinsPreviousBorder());
  // The shared border is counted once, as the top of the lower paragraph.
  EXPECT_EQ(ring[0]->getBottomBorderWidth(), 0);
  EXPECT_EQ(ring[1]->getTopBorderWidth(), 1);
  EXPECT_EQ(ring[0]->getTopBorderWidth(), 1);
  // Space between the two paragraphs ends the sharing, so each needs its own border again.
  ring[1]->setSpaceAbove(4);
  EXPECT_FALSE(ring[0]->joinsNextBorder());
  EXPECT_EQ(ring[1]->getTopSpace(), 4 + 1);
}

TEST_F(ParagraphGeometry, ListsNumberAcrossDepthsSkipsAndRestarts) {
  struct Case {
    std::vector<std::pair<uint8_t, uint32_t>> styleAndDepth;
    // A 0 marks a paragraph whose number is not checked. The deeper item counts from 1 without
    // disturbing the outer count, a skipped item lets the count go on to 2, and a bullet restarts
    // it at 1.
    std::vector<int32_t> numbers;
  } cases[] = {
      {{{kQdListStyleDecimal, 1},
        {kQdListStyleDecimal, 1},
        {kQdListStyleDecimal, 2},
        {kQdListStyleDecimal, 1}},
       {1, 2, 1, 3}},
      {{{kQdListStyleDecimal, 1}, {kQdListStyleSkip, 1}, {kQdListStyleDecimal, 1}}, {1, 0, 2}},
      {{{kQdListStyleDecimal, 1}, {kQdListStyleDisc, 1}, {kQdListStyleDecimal, 1}}, {1, 0, 1}},
  };
  for (const Case &c : cases) {
    std::vector<QdParagraph *> ring = Ring(c.styleAndDepth.size());
    for (size_t i = 0; i < ring.size(); i++) {
      ring[i]->setListStyle(c.styleAndDepth[i].first);
      ring[i]->setListDepth(c.styleAndDepth[i].second);
    }
    for (size_t i = 0; i < ring.size(); i++)
      if (c.numbers[i] != 0) EXPECT_EQ(ring[i]->computeListNumber(ring[0]), c.numbers[i]) << i;
    // The rings are deleted by the fixture from their first paragraph.
  }
  std::vector<QdParagraph *> ring = Ring(2);
  ring[0]->setListStyle(kQdListStyleDecimal);
  // An explicit index sets the number of its own paragraph, and the next one counts on from it: 5,
  // then 6.
  ring[0]->setListIndex(5u);
  ring[1]->setListStyle(kQdListStyleDecimal);
  EXPECT_EQ(ring[1]->computeListNumber(ring[0]), 6);
  EXPECT_EQ(Label(ring[1], ring[0]), "6.");
  ring[1]->setListStyle(kQdListStyleSkip);
  EXPECT_EQ(Label(ring[1], ring[0]), "");
}

TEST_F(ParagraphGeometry, LabelsOfEveryNumberedStyle) {
  // Latin labels have no zero digit: 52 is 1 * 26 + 26, "az", and 53 is 2 * 26 + 1, "ba". Roman
  // 9999 gives only four thousands, which keeps the label short.
  struct Case {
    uint8_t style;
    int32_t number;
    const char *label;
  } cases[] = {
      {kQdListStyleLowerLatin, 1, "a."},       {kQdListStyleLowerLatin, 26, "z."},
      {kQdListStyleLowerLatin, 27, "aa."},     {kQdListStyleLowerLatin, 52, "az."},
      {kQdListStyleLowerLatin, 53, "ba."},     {kQdListStyleLowerLatin, 702, "zz."},
      {kQdListStyleUpperLatin, 28, "AB."},     {kQdListStyleUpperRoman, 3549, "MMMDXLIX."},
      {kQdListStyleLowerRoman, 9999, "mmmm."}, {kQdListStyleLowerRoman, 14, "xiv."},
      {kQdListStyleDecimal, 12, "12."},
  };
  for (const Case &c : cases) {
    char16_t buffer[20];
    const uint32_t length = QdListFormatNumber(c.style, c.number, buffer);
    EXPECT_EQ(std::string(buffer, buffer + length), c.label) << c.number;
  }
  EXPECT_EQ(QdListBulletChar(kQdListStyleDisc, true), 0x2022);
  EXPECT_EQ(QdListBulletChar(kQdListStyleCircle, true), 0x25E6);
  EXPECT_EQ(QdListBulletChar(kQdListStyleSquare, false), 0x95);
}

TEST_F(ParagraphGeometry, RectanglesHoldBordersAndPadding) {
  QdParagraph *paragraph = Make(u"box");
  paragraph->setBorderWidth(2u);
  paragraph->setPadding(3u);
  paragraph->setSpaceAbove(4);
  QdRectangle inner, border;
  // The result is the height of the frame alone, 10; the space above is left out and only moves
  // inner.y, to 29.
  EXPECT_EQ(paragraph->computeRectangles(10, 20, 200, 150, 60, &inner, &border), 2 + 2 + 6);
  // The explicit padding pads the sides too: L = R = border 2 + padding 3.
  EXPECT_EQ(inner.x, 10 + 5);
  EXPECT_EQ(inner.y, 20 + 4 + 3 + 2);
  EXPECT_EQ(inner.width, 200 - 5 - 5);
  EXPECT_EQ(border.x, 10);
  EXPECT_EQ(border.width, inner.width + 4 + 6);
  EXPECT_EQ(border.height, inner.height + 4 + 6);
}

}  // namespace
