// Layout: wrapping at break opportunities measured in the field's own font, no-break spaces
// and ideographs, bidi levels, tab stops (with their 32-bit arithmetic kept in range), right
// to left mirroring, forced breaks, visual order, and lines that always partition the blocks.
#include <math.h>

#include "tests/engine/text/paragraph_fixture.h"

namespace {

// Lays paragraphs out and checks the result from the lines down through their tab segments to the
// blocks and their visual order. LaidOut sets the field's width before it makes and lays out a
// paragraph, and Lines reads the text of each line back while checking that no block is missed or
// shared. Many expected widths are measured with Width, so they follow the font in use. Direction,
// tab stops and wrapping live on the shared field_, so a value set there also applies to
// paragraphs laid out later in the same test.
class ParagraphLayout : public ParagraphFixture {
 protected:
  // The text of each line; fails when the lines do not partition the blocks.
  static std::vector<std::u16string> Lines(QdParagraph *paragraph) {
    std::vector<std::u16string> lines;
    const std::u16string text = TextOf(paragraph);
    std::vector<QdBlock *> blocks = paragraph->listBlocks();
    // Index of the first block that no line has claimed yet; the next line has to start exactly
    // there.
    size_t next = 0;
    for (QdLine *line : paragraph->listLines()) {
      EXPECT_EQ(line->firstBlock, blocks[next]);
      // Stops on the line's last block. If blocks 0 to 2 form the line, next ends at 2 and the
      // increment below makes it 3. A last block that is not found runs next to the end and fails
      // the check.
      for (; next < blocks.size() && blocks[next] != line->lastBlock; next++) {
      }
      EXPECT_LT(next, blocks.size());
      next++;
      int32_t start = 0, length = 0;
      line->getTextRange(&start, &length);
      lines.push_back(text.substr(size_t(start), size_t(length)));
    }
    // Blocks left over here would belong to no line.
    EXPECT_EQ(next, blocks.size());
    Blocks(paragraph);
    return lines;
  }
  QdParagraph *LaidOut(const std::u16string &text, int32_t width) {
    field_.contentWidth = width;
    QdParagraph *paragraph = Make(text);
    paragraph->layout(true, false);
    return paragraph;
  }
  using Texts = std::vector<std::u16string>;
};

TEST_F(ParagraphLayout, WrapsAtBreakOpportunities) {
  // Room for the first word, its space and one more letter, so "def" has to move down. With a
  // no-break space there is no place to break, and the text stays on one line although it is too
  // wide.
  const int32_t width = int32_t(Width(u"abc d"));
  EXPECT_EQ(Lines(LaidOut(u"abc def", width)), (Texts{u"abc ", u"def"}));
  EXPECT_EQ(Lines(LaidOut(u"abc\u00A0def", width)), (Texts{u"abc\u00A0def"}));
  // A word wider than the line is not cut; it runs over up to the next break opportunity, and the
  // space stays with it.
  EXPECT_EQ(Lines(LaidOut(u"abcdefghij xyz", int32_t(Width(u"abc")))),
            (Texts{u"abcdefghij ", u"xyz"}));
  // The extra unit makes up for the fraction the cast drops, so one ideograph fits but two do not.
  const int32_t ideograph = int32_t(Width(u"\u4E00")) + 1;
  EXPECT_EQ(Lines(LaidOut(u"\u4E00\u4E8C", ideograph)), (Texts{u"\u4E00", u"\u4E8C"}));
  // An ideographic comma may not start a line, so it stays with its ideograph past the width.
  EXPECT_EQ(Lines(LaidOut(u"\u4E00\u3001", ideograph)), (Texts{u"\u4E00\u3001"}));
  EXPECT_EQ(Lines(LaidOut(u"one two three four", 10000)), (Texts{u"one two three four"}));
}

TEST_F(ParagraphLayout, AWrappedParagraphKeepsItsStylesAcrossLines) {
  field_.contentWidth = int32_t(Width(u"abc d"));
  QdParagraph *paragraph = Make(u"abc def ghi");
  // The split falls inside "abc", so the size changes in the middle of a word and the wrapping has
  // to measure across two blocks.
  paragraph->getBlocks()->splitAt(2)->setTextSize(uint16_t(20));
  paragraph->open(field_.font);
  paragraph->layout(true, false);
  // The larger size changes the widths, so only a lower bound on the line count is checked.
  EXPECT_GE(paragraph->countLines(), 2);
  Lines(paragraph);
  paragraph->close();
}

TEST_F(ParagraphLayout, DontWrapGivesOneLine) {
  field_.dontWrap = true;
  QdParagraph *paragraph = LaidOut(u"a long line of words that would wrap", 30);
  EXPECT_EQ(paragraph->countLines(), 1);
  EXPECT_NEAR(paragraph->getLines()->width, Width(u"a long line of words that would wrap"), 1);
}

TEST_F(ParagraphLayout, LatinInARightToLeftFieldGetsLevelTwo) {
  field_.direction = kQdTextDirectionRightToLeft;
  // A right to left field has base level 1, and Latin text inside it takes the next even level, 2.
  // With automatic direction the leading Latin letters give base level 0, and the Hebrew part of
  // the mixed text becomes a second block at level 1.
  EXPECT_EQ(LaidOut(u"latin", 400)->getBlocks()->getLevel(), 2);
  field_.direction = kQdTextDirectionAutomatic;
  EXPECT_EQ(LaidOut(u"latin", 400)->getBlocks()->getLevel(), 0);
  QdParagraph *mixed = LaidOut(u"ab \u05D0\u05D1", 400);
  EXPECT_EQ(mixed->listBlocks().size(), 2u);
  EXPECT_EQ(mixed->listBlocks()[1]->getLevel(), 1);
}

TEST_F(ParagraphLayout, SegmentsStartAtTheirTabStops) {
  field_.tabStops = {100, 200};
  QdParagraph *paragraph = LaidOut(u"a\tb", 400);
  QdLine *line = paragraph->getLines();
  std::vector<QdLineSegment *> segments = line->listSegments();
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0]->startX, 0);
  // The segment reaches to the tab stop, not just to the end of its letter, so the next one starts
  // where it ends.
  EXPECT_EQ(segments[0]->endX, 100);
  EXPECT_EQ(segments[1]->startX, 100);
  EXPECT_NEAR(line->width, 100 + Width(u"b"), 0.01);
  // Right to left: the segments are mirrored and align right.
  field_.direction = kQdTextDirectionRightToLeft;
  paragraph = LaidOut(u"a\tb", 400);
  segments = paragraph->getLines()->listSegments();
  const float width = paragraph->getLines()->width;
  // Mirrored, the first segment in text order ends at the right edge of the line and the last one
  // starts at 0.
  EXPECT_EQ(segments[0]->endX, int16_t(ceilf(width)));
  EXPECT_EQ(segments[0]->alignment, 2);
  EXPECT_EQ(segments[1]->startX, 0);
}

TEST_F(ParagraphLayout, TabStopsRepeatAndStayInRange) {
  struct Case {
    std::vector<uint16_t> stops;
    // Past the last stop the gap between the last two repeats, a single stop being its own gap:
    // {100, 200} gives 300 and {64} gives 128. Equal stops have no gap, so the position moves one
    // past x, 60 to 61. Results are capped at 32767.
    int32_t segment, x, position;
  } cases[] = {
      {{64}, 1, 10, 64},          {{64}, 2, 70, 128},         {{64}, 3, 130, 192},
      {{50, 50}, 2, 60, 61},      {{100, 200}, 1, 100, 200},  {{100, 200}, 2, 250, 300},
      {{32000}, 2, 32100, 32767}, {{65535}, 2, 32767, 32767},
  };
  for (const Case &c : cases) {
    field_.tabStops = c.stops;
    QdParagraph *paragraph = LaidOut(u"x", 400);
    EXPECT_EQ(paragraph->getLines()->tabStopPosition(c.segment, c.x), c.position) << c.x;
  }
  // A long repeat past the last stop never runs the segments backwards.
  field_.tabStops = {30000};
  QdParagraph *paragraph = LaidOut(u"a\tb\tc\td", 100000);
  int16_t previous = -1;
  for (QdLineSegment *segment : paragraph->getLines()->listSegments()) {
    // startX has 16 bits: the first repeat, 60000, would wrap to -5536 without the cap. Equal
    // starts pass because segments beyond the cap can share it.
    EXPECT_GE(segment->startX, previous);
    previous = segment->startX;
  }
}

TEST_F(ParagraphLayout, AVerticalTabForcesABreak) {
  EXPECT_EQ(Lines(LaidOut(u"ab\u000Bcd", 400)), (Texts{u"ab\u000B", u"cd"}));
  // The break belongs to the line it ends, so one at the end of the text leaves an empty line
  // after it.
  EXPECT_EQ(Lines(LaidOut(u"ab\u000B", 400)), (Texts{u"ab\u000B", u""}));
}

TEST_F(ParagraphLayout, LevelsShowInVisualOrder) {
  QdParagraph *paragraph = Make(u"ABCDE");
  QdBlock *block = paragraph->getBlocks();
  // splitAt takes an offset in the paragraph, not in the block, and returns the right part, so
  // this leaves five blocks of one letter.
  for (int32_t i = 1; i < 5; i++) block = block->splitAt(i);
  const uint8_t levels[] = {0, 1, 1, 2, 0};
  std::vector<QdBlock *> blocks = paragraph->listBlocks();
  for (size_t i = 0; i < 5; i++) blocks[i]->setLevel(levels[i]);
  // The line and segment are built by hand, without a layout, so the levels set above stay as they
  // are.
  QdLine line;
  line.paragraph = paragraph;
  QdLineSegment segment;
  segment.line = &line;
  segment.setBlocks(blocks[0], blocks[4]);
  segment.layoutVisualOrder();
  std::string shown(5, ' ');
  for (size_t i = 0; i < 5; i++) shown[blocks[i]->getVisualIndex()] = char('A' + i);
  // Level 2 reverses D alone, then levels 1 and up reverse B C D into D C B, between A and E,
  // which stay in place.
  EXPECT_EQ(shown, "ADCBE");
  EXPECT_EQ(segment.firstVisual, blocks[0]);
  EXPECT_EQ(segment.lastVisual, blocks[4]);
  // The blocks outlive the segment on the stack, so their pointers to it have to be cleared before
  // it goes.
  for (QdBlock *each : blocks) each->setSegment(nullptr);
}

TEST_F(ParagraphLayout, ASegmentAfterATabThatDoesNotFitMovesWhole) {
  const int32_t stop = int32_t(Width(u"aaaa")) + 5;
  field_.tabStops = {uint16_t(stop)};
  // After the stop there is room for only two of the eight letters. The word starts a new line
  // instead of being cut, and the tab stays behind.
  QdParagraph *paragraph = LaidOut(u"aaaa\tbbbbbbbb", stop + int32_t(Width(u"bb")));
  EXPECT_EQ(Lines(paragraph), (Texts{u"aaaa\t", u"bbbbbbbb"}));
}

TEST_F(ParagraphLayout, GeometryOfTheLines) {
  QdParagraph *paragraph = LaidOut(u"abc def", int32_t(Width(u"abc d")));
  paragraph->setSpaceAbove(3);
  // Heights are rounded up per line before they are added.
  const int32_t lineHeight = int32_t(ceilf(paragraph->getLines()->getHeight()));
  EXPECT_EQ(paragraph->getHeight(0), 3 + 2 * lineHeight);
  // A line height passed in replaces the measured one: two lines of 10 and the space above.
  EXPECT_EQ(paragraph->getHeight(10), 3 + 20);
  // Exactly enough for the space above and one line: the call uses it all up, returns false and
  // hands back the second line as the place to go on. With 1000 everything fits, and no line is
  // left.
  int32_t remaining = 3 + lineHeight;
  QdLine *line = nullptr;
  EXPECT_FALSE(paragraph->consumeHeight(0, &remaining, &line));
  EXPECT_EQ(line, paragraph->getLines()->next());
  EXPECT_EQ(remaining, 0);
  remaining = 1000;
  EXPECT_TRUE(paragraph->consumeHeight(0, &remaining, &line));
  EXPECT_EQ(line, nullptr);
  paragraph->setHidden(true);
  EXPECT_EQ(paragraph->getHeight(0), 0);
}

}  // namespace

namespace {

// A drawer that notes what it is asked to draw.
struct NotingDrawer : QdSegmentDrawer {
  // The left x and the edge bits of each block, in drawing order.
  std::vector<std::pair<float, uint8_t>> blocks;
  std::vector<std::pair<float, float>> underlines;
  void drawBlock(QdBlock *, float x, float, float, float, uint16_t, uint8_t edges) override {
    blocks.emplace_back(x, edges);
  }
  void drawFlaggedUnderline(float x1, float x2, float) override { underlines.emplace_back(x1, x2); }
};

TEST_F(ParagraphLayout, DrawingGivesBoxEdgesAndOneUnderlinePerFlaggedRun) {
  QdParagraph *paragraph = Make(u"aaabbbccc");
  QdBlock *b = paragraph->getBlocks()->splitAt(3);
  QdBlock *c = b->splitAt(6);
  for (QdBlock *block : paragraph->listBlocks()) block->setTextStyle(uint16_t(0x455));
  paragraph->getBlocks()->setFlagged(true);
  b->setFlagged(true);
  // The size keeps this block distinct from the first, so the box and the underline have to run
  // across two separate blocks.
  b->setTextSize(uint16_t(16));
  c->setTextStyle(uint16_t(0x55));
  paragraph->layout(true, false);
  ASSERT_EQ(paragraph->listBlocks().size(), 3u);
  NotingDrawer drawer;
  paragraph->getLines()->draw(drawer, 10, 20, 0x55);
  ASSERT_EQ(drawer.blocks.size(), 3u);
  EXPECT_EQ(drawer.blocks[0].first, 10);
  // The box spans the two blocks that have 0x400 in their style: edge 1 opens it on the first, 2
  // closes it on the second, and the third has none.
  EXPECT_EQ(drawer.blocks[0].second, 1);
  EXPECT_EQ(drawer.blocks[1].second, 2);
  EXPECT_EQ(drawer.blocks[2].second, 0);
  ASSERT_EQ(drawer.underlines.size(), 1u);
  EXPECT_EQ(drawer.underlines[0].first, 10);
  // The two flagged blocks share one underline, which ends where the third block starts, rounded
  // up.
  EXPECT_EQ(drawer.underlines[0].second, ceilf(drawer.blocks[2].first));
}

}  // namespace
