// Blocks: metrics with a text shift and for images, loose and strict comparison, splitting,
// fitting words and images into a width, hit testing, the version a block needs, the drawing
// colours and the visitor's walk.
#include "engine/text/block.h"

#include "engine/render/render.h"

#include "tests/engine/text/paragraph_fixture.h"

namespace {

// Builds small paragraphs through the fixture and checks their blocks directly: metrics,
// comparison, splitting, line fitting, hit testing, style transfer, colours and visiting. Expected
// widths are measured with the fixture's own font rather than written as numbers, while the image
// metrics are fixed. Two helper types at the end make hidden behaviour visible: a field that turns
// colour slots into greys, and a visitor that writes down what it is handed.
class Block : public ParagraphFixture {};

TEST_F(Block, AShiftMovesAscentAndDescent) {
  QdParagraph *paragraph = Make(u"shifted");
  QdBlock *block = paragraph->getBlocks();
  const float ascent = block->getAscent(), descent = block->getDescent();
  // Keeps the shifted ascent above zero, and stops the test if the font is too small for that.
  ASSERT_GT(ascent, 5);
  // A positive shift lowers the text: what the ascent loses the descent gains, so the total height
  // stays the same.
  block->setTextShift(5);
  EXPECT_FLOAT_EQ(block->getAscent(), ascent - 5);
  EXPECT_FLOAT_EQ(block->getDescent(), descent + 5);
  // Zero removes the attribute instead of storing it, and as it was the only one the whole
  // attribute record goes too.
  block->setTextShift(0);
  EXPECT_FALSE(block->hasFlag(kQdBlockFlagTextShift));
  EXPECT_EQ(block->getAttributes(), nullptr);
}

TEST_F(Block, LooseAndStrictEqualityDifferOnTheVisitedFlag) {
  QdParagraph *paragraph = Make(u"abcdef");
  QdBlock *first = paragraph->getBlocks();
  QdBlock *second = first->splitAt(3);
  EXPECT_TRUE(first->sameAttributes(*second, false));
  second->setVisited(true);
  // The second argument selects the loose comparison, which ignores the visited flag but, as shown
  // below, not the colour.
  EXPECT_TRUE(first->sameAttributes(*second, true));
  EXPECT_FALSE(first->sameAttributes(*second, false));
  second->setVisited(false);
  const QdColor red = {0xFFFF, 0, 0};
  second->setForeColor(&red);
  EXPECT_FALSE(first->sameAttributes(*second, true));
  first->setForeColor(&red);
  EXPECT_TRUE(first->sameAttributes(*second, false));
  first->setImageSource(QdSTR("1"));
  second->setImageSource(QdSTR("1"));
  // Two image blocks do not match even with equal sources and the loose comparison.
  EXPECT_FALSE(first->sameAttributes(*second, true));
}

TEST_F(Block, SplittingAtTheStartMovesEveryCharacterToTheCopy) {
  QdParagraph *paragraph = Make(u"abc");
  QdBlock *block = paragraph->getBlocks();
  QdBlock *copy = block->splitAt(0);
  EXPECT_TRUE(block->isEmpty());
  EXPECT_EQ(copy->getLength(), 3);
  EXPECT_EQ(block->next(), copy);
  EXPECT_EQ(copy->getFont(), block->getFont());
  EXPECT_EQ(Blocks(paragraph), "0+0 0+3");
}

TEST_F(Block, AWordFitsUpToItsBreakAndSpacesHang) {
  QdParagraph *paragraph = Make(u"abc def");
  QdBlock *block = paragraph->getBlocks();
  int32_t breakAt = -1;
  bool fits = false;
  // The room ends inside "def", so the break falls at 4, after "abc" and its space. The return
  // value tells whether the whole block fitted, the flag whether the part before the break did.
  EXPECT_FALSE(block->fitWidth(0, Width(u"abc d"), &breakAt, &fits));
  EXPECT_TRUE(fits);
  EXPECT_EQ(breakAt, 4);
  EXPECT_TRUE(block->fitWidth(0, Width(u"abc def") + 1, &breakAt, &fits));
  EXPECT_EQ(breakAt, 7);
  // A word too wide for the room is taken whole.
  EXPECT_FALSE(block->fitWidth(0, Width(u"a"), &breakAt, &fits));
  // Even "abc" is too wide here, yet the break is still 4; only the flag tells this case from the
  // first one.
  EXPECT_FALSE(fits);
  EXPECT_EQ(breakAt, 4);
}

TEST_F(Block, AnImageNeverBreaksAndMovesWhole) {
  QdParagraph *paragraph = Make(u"x");
  QdBlock *block = paragraph->getBlocks();
  block->setImageSource(QdSTR("7"));
  EXPECT_EQ(block->getWidth(), 20);
  EXPECT_EQ(block->getAscent(), 12);
  EXPECT_EQ(block->getLeading(), 2);
  int32_t breakAt = -1;
  // Starts as the opposite of the expected value, so the check proves that the call wrote it.
  bool fits = true;
  EXPECT_FALSE(block->fitWidth(0, 19, &breakAt, &fits));
  EXPECT_FALSE(fits);
  EXPECT_EQ(breakAt, 1);
  EXPECT_TRUE(block->fitWidth(0, 20, &breakAt, &fits));
  // The image is 20 wide and counts as one character: 15 lies past its middle and gives the index
  // after it, 5 the index before it.
  EXPECT_EQ(block->getIndexAtX(15, false, false, false), 1);
  EXPECT_EQ(block->getIndexAtX(5, false, false, false), 0);
}

TEST_F(Block, HitTestingFindsTheNearestCharacterEdge) {
  QdParagraph *paragraph = Make(u"abcd");
  QdBlock *block = paragraph->getBlocks();
  const float ab = Width(u"ab");
  EXPECT_EQ(block->getIndexAtX(ab - 1, false, false, false), 2);
  EXPECT_EQ(block->getIndexAtX(ab + 1, false, false, false), 2);
  EXPECT_EQ(block->getIndexAtX(-5, false, false, false), 0);
  EXPECT_EQ(block->getIndexAtX(1000, false, false, false), 4);
  EXPECT_FLOAT_EQ(block->getXOfIndex(2), ab);
  // Level 1 is right-to-left, so index 0 moves to the right edge, a full text width from the left.
  block->setLevel(1);
  EXPECT_FLOAT_EQ(block->getXOfIndex(0), Width(u"abcd"));
}

TEST_F(Block, ALongBlockNeedsTheLatestFileVersion) {
  QdBlock block;
  block.setRange(0, 40000);
  EXPECT_EQ(block.getMinimumFileVersion(), 8100u);
  block.setRange(0, 30000);
  // The limit lies somewhere between 30000 and 40000 characters; these two lengths do not pin it
  // down.
  EXPECT_EQ(block.getMinimumFileVersion(), 2400u);
}

TEST_F(Block, AttributesTravelThroughTheRunStyle) {
  QdParagraph *paragraph = Make(u"link");
  QdBlock *block = paragraph->getBlocks();
  block->setLinkText(QdSTR("http://x"));
  block->setTextSize(uint16_t(18));
  block->setTextShift(-2);
  const QdColor color = {0x1200, 0x3400, 0x5600};
  block->setBackColor(&color);
  QdBlockStyle style;
  block->exportAttributes(&style);
  EXPECT_EQ(style.mask, 0x2 | 0x4 | 0x80);
  // The style keeps the high byte of each channel under an opaque 0xFF, so 0x1200, 0x3400, 0x5600
  // become 0xFF123456.
  EXPECT_EQ(style.backColor, 0xFF123456u);
  QdBlock other(paragraph);
  other.importAttributes(style);
  QdColor back;
  ASSERT_TRUE(other.getBackColor(&back));
  // Reading back repeats the byte, 0x12 * 257 = 0x1212, so the original 0x1200 does not return
  // exactly.
  EXPECT_EQ(back.red, 0x12 * 257);
  uint16_t size = 0;
  EXPECT_TRUE(other.getTextSize(&size));
  EXPECT_EQ(size, 18);
  EXPECT_EQ(other.getLinkText(), block->getLinkText());
}

// Gives each colour slot a grey of its number, so the colour drawn tells the slot.
class SlotField : public TestField {
 public:
  void setDrawColor(QdDrawContext *context, uint32_t slot) const override {
    // Slot 8 becomes 0x8888 and is seen as 0x88 in the pixel. Slots 0 to 15 stay distinct; 16
    // would overflow the 16 bits.
    const uint16_t grey = uint16_t(slot * 0x1111);
    context->setForeground({grey, grey, grey});
  }
};

TEST_F(Block, DrawingColoursTakeTheGivenThenTheBlocksThenTheFieldsSlot) {
  SlotField slots;
  slots.font = field_.font;
  QdParagraph *paragraph = Make(u"colour");
  paragraph->setField(&slots);
  QdBlock *block = paragraph->getBlocks();
  uint32_t pixel = 0;
  QdGraphicsContext context(1, 1, 4, &pixel, true);
  // The red channel of the pixel filled after the setter ran.
  auto red = [&](void (QdBlock::*setter)(QdDrawContext *, const QdColor *) const,
                 const QdColor *given) {
    (block->*setter)(&context, given);
    // The setters only change the context, so a fill of the single pixel is needed to see the
    // colour.
    context.fillRect({0, 0, 1, 1}, false);
    return (pixel >> 16) & 0xFF;
  };
  // With neither a given nor an own colour, text uses slot 8, the stroke slot 0 and the border
  // slot 3.
  EXPECT_EQ(red(&QdBlock::setTextColor, nullptr), 0x88u);
  EXPECT_EQ(red(&QdBlock::setStrokeColor, nullptr), 0x00u);
  EXPECT_EQ(red(&QdBlock::setBorderDrawColor, nullptr), 0x33u);
  const QdColor own = {0x4444, 0, 0}, given = {0xEEEE, 0, 0};
  block->setForeColor(&own);
  EXPECT_EQ(red(&QdBlock::setTextColor, nullptr), 0x44u);
  EXPECT_EQ(red(&QdBlock::setBorderDrawColor, nullptr), 0x44u);
  EXPECT_EQ(red(&QdBlock::setStrokeColor, &given), 0xEEu);
  // The local field dies at the end of this test, so the paragraph must stop pointing to it first.
  paragraph->setField(&field_);
}

// Names what it hears, and stops at the block that starts at stopAt.
class RecordingVisitor : public QdObjectVisitor {
 public:
  bool onParagraph(void *paragraph) override {
    heard += "P" + std::to_string(static_cast<QdParagraph *>(paragraph)->getTextLength());
    return true;
  }
  bool onBlock(void *block) override {
    const int32_t start = static_cast<QdBlock *>(block)->getIndex();
    heard += " b" + std::to_string(start);
    // The block is written down before the answer, so the one that stops the walk is still heard.
    return start != stopAt;
  }
  std::string heard;
  // No block starts at -1, so by default the walk is not stopped.
  int32_t stopAt = -1;
};

TEST_F(Block, AParagraphsVisitHandsOverItselfThenEachBlockUntilOneSaysStop) {
  QdParagraph *paragraph = Make(u"abcdef");
  // The second split runs on the block starting at 2, but 4 counts from the start of the
  // paragraph, giving blocks at 0, 2 and 4.
  paragraph->getBlocks()->splitAt(2)->splitAt(4);
  RecordingVisitor all;
  EXPECT_TRUE(paragraph->visit(&all));
  EXPECT_EQ(all.heard, "P6 b0 b2 b4");
  RecordingVisitor stopped;
  stopped.stopAt = 2;
  EXPECT_FALSE(paragraph->visit(&stopped));
  EXPECT_EQ(stopped.heard, "P6 b0 b2");
}

}  // namespace
