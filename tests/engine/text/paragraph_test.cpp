// Paragraph editing: the blocks stay an exact cover of the text through inserts, deletes in
// the three modes, splits, joins and copies; typed text lands in the right block; lines of
// text with line feeds become paragraphs; positions never split surrogate pairs.
#include "engine/text/block.h"

#include "tests/engine/text/paragraph_fixture.h"

namespace {

// In these tests a string such as "0+2 2+1" from Blocks lists the blocks in order, each as its
// offset in the paragraph, a plus sign and its length.
class Paragraph : public ParagraphFixture {
 protected:
  // Types the text at the paragraph's cursor.
  static void Type(QdParagraph *paragraph, const std::u16string &text) {
    paragraph->insertText(Text(text));
  }
  // The result of getTextSize is ignored and size starts at 0, so a block without a size of its
  // own reads as 0. The block found is used unchecked, so index must lie where findBlock has one
  // to return.
  static uint16_t SizeAt(QdParagraph *paragraph, int32_t index) {
    uint16_t size = 0;
    paragraph->findBlock(index)->getTextSize(&size);
    return size;
  }
};

TEST_F(Paragraph, DeletingWithModeTwoKeepsTheStyleForWhatIsTypedNext) {
  for (int mode : {0, 1, 2}) {
    QdParagraph *paragraph = Make(u"plain BIG");
    // splitAt returns the block that starts at the given offset, here the one over "BIG", so the
    // size set next applies to offsets 6 to 9 only.
    QdBlock *big = paragraph->getBlocks()->splitAt(6);
    big->setTextSize(uint16_t(30));
    // The range is exactly the large block, so no text of size 30 is left. Whether that size still
    // counts for later typing depends on the mode alone.
    paragraph->deleteRange(6, 9, mode);
    Blocks(paragraph);
    EXPECT_EQ(TextOf(paragraph), u"plain ") << mode;
    paragraph->setCursor(6);
    Type(paragraph, u"x");
    EXPECT_EQ(TextOf(paragraph), u"plain x");
    Blocks(paragraph);
    // The typed x stands at index 6. Mode 2 gives it the 30 of the deleted text; modes 0 and 1
    // give it 0, as the plain text before it has.
    EXPECT_EQ(SizeAt(paragraph, 6), mode == 2 ? 30 : 0) << mode;
  }
}

TEST_F(Paragraph, TextTypedAtABlockEndGoesIntoAFollowingEmptyBlock) {
  QdParagraph *paragraph = Make(u"ab");
  // Splitting at the end of the text leaves a block of length 0 at offset 2, which can carry a
  // style before it has any text.
  QdBlock *empty = paragraph->getBlocks()->splitAt(2);
  empty->setTextSize(uint16_t(20));
  paragraph->setCursor(2);
  Type(paragraph, u"c");
  // Had the c gone to the block before the cursor, that block would read 0+3. The 2+1 shows it
  // went to the empty one, and so took size 20.
  EXPECT_EQ(Blocks(paragraph), "0+2 2+1");
  EXPECT_EQ(SizeAt(paragraph, 2), 20);
}

TEST_F(Paragraph, TypingBesideAnImageGoesIntoANewBlock) {
  // The image block covers the single character x, so 0 is the position just before the image and
  // 1 the position just after it.
  for (int32_t at : {0, 1}) {
    QdParagraph *paragraph = Make(u"x");
    paragraph->getBlocks()->setImageSource(QdSTR("5"));
    paragraph->setCursor(at);
    Type(paragraph, u"ab");
    const std::vector<QdBlock *> blocks = paragraph->listBlocks();
    ASSERT_EQ(blocks.size(), 2u) << at;
    // Typing at 0 puts the new block first and moves the image to index 1; typing at 1 leaves the
    // image at index 0. The image block must keep length 1 both times.
    EXPECT_EQ(blocks[at == 0 ? 1 : 0]->getLength(), 1);
    EXPECT_TRUE(blocks[at == 0 ? 1 : 0]->hasImage());
    EXPECT_FALSE(blocks[at == 0 ? 0 : 1]->hasImage());
    EXPECT_EQ(blocks[at == 0 ? 0 : 1]->getLength(), 2);
    Blocks(paragraph);
  }
}

TEST_F(Paragraph, LinesOfTypedTextBecomeParagraphs) {
  QdParagraph *paragraph = Make(u"");
  // The line feed and U+2029, the paragraph separator, both break the text, so two breaks give
  // three paragraphs.
  EXPECT_TRUE(paragraph->insertText(Text(u"a\nb\u2029c")));
  // Paragraphs are linked in a ring: the third step from the first of three comes back to it.
  ASSERT_EQ(paragraph->next()->next()->next(), paragraph);
  EXPECT_EQ(TextOf(paragraph), u"a");
  EXPECT_EQ(TextOf(paragraph->next()), u"b");
  QdParagraph *last = paragraph->next()->next();
  EXPECT_EQ(TextOf(last), u"c");
  // The cursor ends up behind the last inserted character, in the last paragraph, while the first
  // paragraph is left with cursor 0 and no selection.
  EXPECT_EQ(last->getCursor(), 1);
  int32_t start = 0, end = 0;
  last->getSelectedRange(&start, &end);
  EXPECT_EQ(start, 1);
  EXPECT_FALSE(paragraph->hasSelection());
  EXPECT_EQ(paragraph->getCursor(), 0);
  for (QdParagraph *each : {paragraph, paragraph->next(), last}) {
    Blocks(each);
    EXPECT_TRUE(each->isOpen());
  }
}

TEST_F(Paragraph, SplitJoinAndCopyKeepTheBlocksCovering) {
  QdParagraph *paragraph = Make(u"one two three");
  // The second splitAt is called on the block from 4 to the end, yet its 8 still counts from the
  // paragraph's start. The blocks become 0+4, 4+4 and 8+5, and size 9 falls on "three".
  paragraph->getBlocks()->splitAt(4)->splitAt(8)->setTextSize(uint16_t(9));
  paragraph->setListIndex(4u);
  paragraph->setCursor(10);
  // The cut at 6 runs through the middle block, which leaves two characters on either side. The
  // cursor at 10 lies behind the cut, so it becomes 10 - 6 = 4 in the tail.
  QdParagraph *tail = paragraph->splitAt(6);
  EXPECT_EQ(TextOf(paragraph), u"one tw");
  EXPECT_EQ(TextOf(tail), u"o three");
  EXPECT_EQ(Blocks(paragraph), "0+4 4+2");
  EXPECT_EQ(Blocks(tail), "0+2 2+5");
  EXPECT_EQ(tail->getCursor(), 4);
  // The list index stays with the front part; the tail starts again at 0.
  EXPECT_EQ(tail->getListIndex(), 0);
  EXPECT_EQ(paragraph->getListIndex(), 4);
  ASSERT_TRUE(paragraph->joinNext(true));
  EXPECT_EQ(paragraph->next(), paragraph);
  EXPECT_EQ(TextOf(paragraph), u"one two three");
  // The front part holds six characters, so its cursor stands at 6, and joining the tail back does
  // not restore the earlier 10.
  EXPECT_EQ(paragraph->getCursor(), 6);
  Blocks(paragraph);
  QdParagraph *copy = paragraph->copyRange(2, 10);
  owned_.push_back(copy);
  EXPECT_EQ(TextOf(copy), u"e two th");
  Blocks(copy);
  // Index 7 of the copy is index 2 + 7 = 9 of the source, inside "three", so its size 9 came
  // along.
  EXPECT_EQ(SizeAt(copy, 7), 9);
  QdParagraph *whole = Make(u"xy");
  whole->setCursor(2);
  // With the cursor at the end there is nothing to detach, and the result is null instead of an
  // empty paragraph.
  EXPECT_EQ(whole->detachTail(), nullptr);
  whole->setCursor(1);
  QdParagraph *detached = whole->detachTail();
  ASSERT_NE(detached, nullptr);
  owned_.push_back(detached);
  EXPECT_EQ(detached->next(), detached);
  EXPECT_EQ(whole->next(), whole);
  EXPECT_EQ(TextOf(detached), u"y");
}

// A paragraph made empty has no block until one is asked for; joining the next one to it still
// leaves blocks that cover the joined text once.
TEST_F(Paragraph, JoiningIntoAParagraphWithoutBlocksKeepsThemCovering) {
  auto *empty = new QdParagraph;
  empty->setField(&field_);
  owned_.push_back(empty);
  QdParagraph *following = Make(u"abc def");
  following->getBlocks()->splitAt(4)->setTextSize(uint16_t(9));
  // This takes the paragraph Make has just added off owned_, since it is about to be joined into
  // the other one.
  owned_.pop_back();
  // Inserting before the successor of empty makes the new paragraph the one joinNext will take.
  following->insertBefore(empty->getNext());
  ASSERT_TRUE(empty->joinNext(true));
  EXPECT_EQ(TextOf(empty), u"abc def");
  EXPECT_EQ(Blocks(empty), "0+4 4+3");
}

TEST_F(Paragraph, DeletingAcrossBlocksJoinsWhatIsLeft) {
  QdParagraph *paragraph = Make(u"aaabbbccc");
  paragraph->getBlocks()->splitAt(3)->splitAt(6);
  paragraph->listBlocks()[1]->setTextSize(uint16_t(14));
  paragraph->setCursor(9);
  // The range takes one a, the whole middle block and one c. Five characters go, so the cursor
  // moves from 9 to 4.
  paragraph->deleteRange(2, 7, 1);
  EXPECT_EQ(TextOf(paragraph), u"aacc");
  EXPECT_EQ(Blocks(paragraph), "0+2 2+2");
  EXPECT_EQ(paragraph->getCursor(), 4);
  // An end beyond the text, 40 against a length of 4, makes the call do nothing; it is not cut
  // down to the length.
  paragraph->deleteRange(0, 40, 1);
  EXPECT_EQ(TextOf(paragraph), u"aacc");
  // Size 14 went away with the middle block, so the two left have equal styles and can become one.
  paragraph->mergeBlocks();
  EXPECT_EQ(Blocks(paragraph), "0+4");
}

TEST_F(Paragraph, PositionsNeverSplitASurrogatePair) {
  // The emoji takes units 1 and 2, so b stands at index 3 and the text has four UTF-16 units.
  QdParagraph *paragraph = Make(u"a\U0001F600b");
  EXPECT_EQ(paragraph->nextCodepointIndex(1), 3);
  EXPECT_EQ(paragraph->previousCodepointIndex(3), 1);
  EXPECT_EQ(paragraph->getCodepointAt(1), 0x1F600u);
  EXPECT_EQ(paragraph->nextCharBoundary(0), 1);
  EXPECT_EQ(paragraph->nextCharBoundary(1), 3);
  EXPECT_EQ(paragraph->previousCharBoundary(3), 1);
  // With true the length counts the pair once: three characters where there are four units.
  EXPECT_EQ(paragraph->getTextLength(true), 3);
  QdParagraph *marked = Make(u"e\u0301x");
  // The combining accent belongs to the e before it, so the first boundary after 0 is 2.
  EXPECT_EQ(marked->nextCharBoundary(0), 2);
  EXPECT_FALSE(paragraph->startsRightToLeft(0));
  QdParagraph *hebrew = Make(u"\u05D0a");
  EXPECT_TRUE(hebrew->startsRightToLeft(0));
}

TEST_F(Paragraph, SelectionState) {
  QdParagraph *paragraph = Make(u"hello");
  paragraph->setSelectedRange(1, 3, false, false);
  int32_t start = 0, end = 0;
  paragraph->getSelectedRange(&start, &end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 3);
  EXPECT_EQ(paragraph->getCursor(), 3);
  // Cursor 3 and anchor 1 trade places; the selected text stays the same.
  paragraph->swapAnchor();
  EXPECT_EQ(paragraph->getAnchor(), 3);
  paragraph->setWhollySelected(true);
  paragraph->getSelectedRange(&start, &end);
  // Selecting the paragraph wholly overrides the range 1 to 3, so the end reported is the text
  // length 5.
  EXPECT_EQ(end, 5);
  EXPECT_TRUE(paragraph->isWhollySelected());
  paragraph->setSelectedRange(1, 3, false, false);
  paragraph->deleteSelection();
  EXPECT_EQ(TextOf(paragraph), u"hlo");
  EXPECT_FALSE(paragraph->hasSelection());
}

}  // namespace
