// Editing keys and cursor moves inside one paragraph: deletes and moves by kind over graphemes,
// words and sentences, the answers that send the field next door, visual moves through a
// right-to-left run, points to cursor and selection, and the caret's geometry.
#include <math.h>

#include "engine/text/block.h"
#include "tests/engine/text/paragraph_fixture.h"

namespace {

// Tests call the paragraph's key and point methods directly and play the part of the field: they
// read the returned status, which says whether the paragraph dealt with the request or a neighbour
// has to.
class ParagraphCursor : public ParagraphFixture {
 protected:
  // The paragraph is laid out before the cursor is placed, so tests can ask for moves and geometry
  // at once. Make has registered it for deletion, so the caller must not free it.
  QdParagraph *At(const std::u16string &text, int32_t cursor) {
    QdParagraph *paragraph = Make(text);
    paragraph->layout(true, false);
    paragraph->setCursor(cursor);
    return paragraph;
  }
};

// A status of 0 means the key was handled here, -1 that the paragraph before is concerned and 1
// the one after. Cursors count UTF-16 units, so an emoji takes two. A null deleted text means that
// no paragraph is handed back.
struct DeleteCase {
  const char16_t *text;
  int32_t cursor;
  int kind;
  int status;
  const char16_t *after;
  const char16_t *deleted;
  int32_t cursorAfter;
};

TEST_F(ParagraphCursor, DeletesByKind) {
  // Kind 3 goes back to the start of a word and takes the blanks after it along: from 9 in "abc
  // def  " it removes "def  " and stops at 4. Kind 5 goes forward to the end of a word, so from 3
  // it takes the blank in front, " def". Kind 7 is accepted and removes nothing.
  const DeleteCase cases[] = {
      {u"abc", 3, 1, 0, u"ab", u"c", 2},
      {u"ab\U0001F600", 4, 1, 0, u"ab", u"\U0001F600", 2},
      // A base with a combining accent is one character: kind 1 takes both, kind 2 the accent.
      {u"xe\u0301", 3, 1, 0, u"x", u"e\u0301", 1},
      {u"xe\u0301", 3, 2, 0, u"xe", u"\u0301", 2},
      // A precomposed letter decomposes first, so kind 2 leaves its base.
      {u"x\u00E9", 2, 2, 0, u"xe", u"\u0301", 2},
      {u"abc def", 7, 3, 0, u"abc ", u"def", 4},
      {u"abc def  ", 9, 3, 0, u"abc ", u"def  ", 4},
      {u"abc def", 0, 4, 0, u"bc def", u"a", 0},
      {u"abc def", 3, 5, 0, u"abc", u" def", 3},
      {u"abc def", 0, 5, 0, u" def", u"abc", 0},
      {u"abc def", 4, 6, 0, u"def", u"abc ", 0},
      {u"abc def", 2, 9, 0, u"ab", u"c def", 2},
      {u"abc", 1, 7, 0, u"abc", nullptr, 1},
      // At the edges the field joins paragraphs.
      {u"abc", 0, 1, -1, u"abc", nullptr, 0},
      {u"abc", 0, 3, -1, u"abc", nullptr, 0},
      {u"abc", 3, 4, 1, u"abc", nullptr, 3},
      {u"abc", 3, 9, 1, u"abc", nullptr, 3},
  };
  for (const DeleteCase &c : cases) {
    QdParagraph *paragraph = At(c.text, c.cursor);
    QdParagraph *deleted = nullptr;
    EXPECT_EQ(paragraph->deleteForKey(c.kind, &deleted), c.status) << c.kind;
    EXPECT_EQ(TextOf(paragraph), c.after) << c.kind;
    EXPECT_EQ(paragraph->getCursor(), c.cursorAfter) << c.kind;
    // Called for its own checks, that the blocks still cover the text without gaps; the returned
    // string is not needed.
    Blocks(paragraph);
    if (c.deleted == nullptr) {
      EXPECT_EQ(deleted, nullptr) << c.kind;
    } else {
      // ASSERT, because the next line would read through a null pointer.
      ASSERT_NE(deleted, nullptr) << c.kind;
      EXPECT_EQ(TextOf(deleted), c.deleted) << c.kind;
      // The removed text comes back as a separate paragraph that belongs to the caller.
      delete deleted;
    }
  }
}

TEST_F(ParagraphCursor, DecomposingKeepsTheStylesOfLaterRuns) {
  QdParagraph *paragraph = At(u"\u00E9ab", 1);
  // Puts "ab" in a run of its own behind the accented letter.
  paragraph->getBlocks()->splitAt(1)->setTextSize(uint16_t(30));
  QdParagraph *deleted = nullptr;
  paragraph->deleteForKey(2, &deleted);
  delete deleted;
  EXPECT_EQ(TextOf(paragraph), u"eab");
  // Decomposing makes the text one unit longer and removing the accent makes it one shorter, so
  // the second run has to start at 1 again. A shift applied only once would leave its range off by
  // one.
  EXPECT_EQ(Blocks(paragraph), "0+1 1+2");
}

// A status of 0 means the move was handled. Otherwise the status is a move kind, the cursor has
// not moved, and the field is to carry on in a neighbour: 23 and 26 at the start both answer 24,
// and 28 and 31 at the end answer 29.
struct MoveCase {
  const char16_t *text;
  int32_t cursor;
  int kind;
  int status;
  int32_t after;
};

TEST_F(ParagraphCursor, MovesByKind) {
  // Kind 26 goes to the start of a word, so 13 gives 8 and 7 gives 4, while 31 goes to the end of
  // one, 0 to 3 and 3 to 7. Kind 40 finds sentence starts, 12 to 10 and 10 to 5, and 44 stops just
  // before the closing mark, at 3 and then 8. Blanks alone before the cursor do not count as a
  // sentence, so "  One" from 2 answers 40. Kinds 27 and 32 pass on at the edge, but 41 and 45
  // stay there with status 0.
  const MoveCase cases[] = {
      {u"abc", 2, 24, 0, 1},  {u"abc", 0, 24, 24, 0}, {u"abc", 0, 23, 24, 0},
      {u"abc", 1, 29, 0, 2},  {u"abc", 3, 29, 29, 3}, {u"abc", 3, 28, 29, 3},
      {u"xe\u0301y", 1, 29, 0, 3},
      {u"one two three", 13, 26, 0, 8}, {u"one two three", 8, 26, 0, 4},
      {u"one two three", 7, 26, 0, 4},  {u"one two three", 0, 26, 24, 0},
      {u"one two three", 0, 31, 0, 3},  {u"one two three", 3, 31, 0, 7},
      {u"one two", 7, 31, 29, 7},
      {u"abc", 2, 27, 0, 0},  {u"abc", 0, 27, 27, 0}, {u"abc", 0, 41, 0, 0},
      {u"abc", 1, 32, 0, 3},  {u"abc", 3, 32, 32, 3}, {u"abc", 3, 45, 0, 3},
      // Sentences end at '.', '!' and '?'.
      {u"One. Two! Three", 12, 40, 0, 10}, {u"One. Two! Three", 10, 40, 0, 5},
      {u"One. Two! Three", 2, 40, 0, 0},   {u"  One", 2, 40, 40, 2},
      {u"One. Two! Three", 0, 44, 0, 3},   {u"One. Two! Three", 3, 44, 0, 8},
      {u"One. Two", 8, 44, 44, 8},
      {u"abc", 1, 57, 0, 1},
  };
  for (const MoveCase &c : cases) {
    QdParagraph *paragraph = At(c.text, c.cursor);
    EXPECT_EQ(paragraph->moveForKey(c.kind, false), c.status) << c.kind << " from " << c.cursor;
    EXPECT_EQ(paragraph->getCursor(), c.after) << c.kind << " from " << c.cursor;
  }
}

class VisualField : public TestField {
 public:
  bool hasVisualCursorMovement() const override { return true; }
};

TEST_F(ParagraphCursor, LeftInsideARightToLeftRunMovesForwardOnlyWhenMovingVisually) {
  VisualField visual;
  visual.font = field_.font;
  const std::u16string text = u"ab \u05D0\u05D1\u05D2 cd";
  for (bool isVisual : {false, true}) {
    QdParagraph *paragraph = Make(text);
    // The other field is set before the layout so that the paragraph is laid out and moved under
    // the same field.
    if (isVisual) paragraph->setField(&visual);
    paragraph->layout(true, false);
    paragraph->setCursor(4);
    EXPECT_EQ(paragraph->moveForKey(23, false), 0);
    // The Hebrew letters are at 3, 4 and 5, and they run leftwards on screen. From 4, a visual
    // step to the left therefore goes on to 5, while the logical one goes back to 3; kind 28
    // mirrors this.
    EXPECT_EQ(paragraph->getCursor(), isVisual ? 5 : 3) << isVisual;
    paragraph->setCursor(4);
    EXPECT_EQ(paragraph->moveForKey(28, false), 0);
    EXPECT_EQ(paragraph->getCursor(), isVisual ? 3 : 5) << isVisual;
    // The visual field is a local that dies with this test, but the paragraph lives until
    // TearDown, so it must not be left pointing there.
    paragraph->setField(&field_);
  }
}

TEST_F(ParagraphCursor, PointsPlaceTheCursorAndSelectWordsAndParagraphs) {
  QdParagraph *paragraph = At(u"alpha beta gamma", 0);
  const int32_t x = int32_t(Width(u"alpha be"));
  // Of the three flags after the first 0, the first extends the selection, the second selects the
  // word and the third the paragraph. The two after the next 0 say whether this is the first and
  // the last paragraph, which decides who takes a point above or below.
  EXPECT_EQ(paragraph->setCursorFromPoint(x, 5, 0, false, false, false, 0, true, true, false), 0);
  EXPECT_EQ(paragraph->getCursor(), 8);
  EXPECT_FALSE(paragraph->hasSelection());

  // Extending from the anchor at 8 to a point inside "gamma".
  const int32_t x2 = int32_t(Width(u"alpha beta ga"));
  paragraph->setCursorFromPoint(x2, 5, 0, true, false, false, 0, true, true, false);
  int32_t start = 0, end = 0;
  paragraph->getSelectedRange(&start, &end);
  EXPECT_EQ(start, 8);
  EXPECT_EQ(end, 13);

  // Without the extend flag the old selection is replaced: the point at 8 lies in "beta", which
  // runs from 6 to 10.
  paragraph->setCursorFromPoint(x, 5, 0, false, true, false, 0, true, true, false);
  paragraph->getSelectedRange(&start, &end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 10);

  paragraph->setCursorFromPoint(x, 5, 0, false, false, true, 0, true, true, false);
  paragraph->getSelectedRange(&start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 16);

  // Above and below the paragraph: the first takes the point at its start, a later one
  // passes it up; the last takes it at its end.
  EXPECT_EQ(paragraph->setCursorFromPoint(x, -4, 0, false, false, false, 0, false, false, true), -1);
  EXPECT_EQ(paragraph->setCursorFromPoint(x, -4, 0, false, false, false, 0, true, true, true), 0);
  EXPECT_EQ(paragraph->getCursor(), 0);
  EXPECT_EQ(paragraph->setCursorFromPoint(x, 500, 0, false, false, false, 0, true, false, true), 1);
  EXPECT_EQ(paragraph->setCursorFromPoint(x, 500, 0, false, false, false, 0, true, true, true), 0);
  EXPECT_EQ(paragraph->getCursor(), 16);
}

TEST_F(ParagraphCursor, ExtendingPastAParagraphSelectsToItsEdge) {
  QdParagraph *paragraph = At(u"alpha beta", 0);
  // Sets the anchor at 3 in a paragraph that is the first but not the last, so a point below it
  // can be passed on.
  paragraph->setCursorFromPoint(int32_t(Width(u"alp")), 5, 0, false, false, false, 0, true,
                                false, false);
  // The x of 0 plays no part once the point is below the text: the selection runs to the end at
  // 10, and status 1 sends the field on to the next paragraph.
  EXPECT_EQ(paragraph->setCursorFromPoint(0, 500, 0, true, false, false, 0, true, false, false), 1);
  int32_t start = 0, end = 0;
  paragraph->getSelectedRange(&start, &end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 10);
  // The range alone cannot tell a selection that stops at the last character from one that
  // continues past the break, so a state bit records it.
  EXPECT_TRUE(paragraph->getState() & kQdParagraphSelectedThroughBreak);
}

TEST_F(ParagraphCursor, TheCaretStandsAtTheIndexInsideItsLine) {
  // Room for "alpha beta " and two units more, so "gamma" wraps and the second line starts at
  // index 11.
  field_.contentWidth = int32_t(Width(u"alpha beta ")) + 2;
  QdParagraph *paragraph = At(u"alpha beta gamma", 0);
  ASSERT_EQ(paragraph->countLines(), 2);
  const int32_t lineHeight = paragraph->getLineHeightAt(0, 0);
  const QdRectangle first = paragraph->getCursorRect(3, 0, false, 0);
  EXPECT_EQ(first.x, int32_t(floorf(Width(u"alp"))));
  EXPECT_EQ(first.y, 1);
  // The caret keeps one unit free at the top and at the bottom of its line, hence y of 1 and a
  // height smaller by 2.
  EXPECT_EQ(first.height, lineHeight - 2);
  EXPECT_EQ(first.width, gQdTextCursorWidth);
  const QdRectangle second = paragraph->getCursorRect(13, 0, false, 0);
  // Index 13 is two characters into the second line, so x is measured from that line's start and
  // not from the paragraph's.
  EXPECT_EQ(second.x, int32_t(floorf(Width(u"ga"))));
  EXPECT_EQ(second.y, lineHeight + 1);
  const QdRectangle upper = paragraph->getCursorRect(3, 20, false, 1);
  const QdRectangle lower = paragraph->getCursorRect(3, 20, false, 2);
  // With a height of 20 given, the same inset leaves 18, which the two halves share without a gap
  // or an overlap.
  EXPECT_EQ(upper.height + lower.height, 18);
  EXPECT_EQ(lower.y, upper.y + upper.height);
}

TEST_F(ParagraphCursor, TheRangeAtAPointIsTheWordTheLinkOrTheCharacter) {
  QdParagraph *paragraph = At(u"see the link now", 0);
  // splitAt returns the block that starts at the index, so the second split ends the link at 12
  // and leaves " now" outside it.
  QdBlock *link = paragraph->getBlocks()->splitAt(8);
  link->splitAt(12);
  link->setTextStyle(uint16_t(0x55 | kQdTextStyleLinkBit));
  // The blocks changed after At had laid the paragraph out, so it is laid out again before points
  // are looked up.
  paragraph->layout(true, false);
  int32_t start = 0, end = 0;
  paragraph->getRangeAtPoint(int32_t(Width(u"see t")), 4, 0, &start, &end, true, false);
  EXPECT_EQ(start, 4);
  EXPECT_EQ(end, 7);
  paragraph->getRangeAtPoint(int32_t(Width(u"see the li")), 4, 0, &start, &end, true, false);
  EXPECT_EQ(start, 8);
  EXPECT_EQ(end, 12);
  // One unit past the edge between "t" and "h" makes sure the point falls on "h", the character
  // from 5 to 6.
  paragraph->getRangeAtPoint(int32_t(Width(u"see t")) + 1, 4, 0, &start, &end, false, false);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(end, 6);
  // Far to the right of the text and with the last flag set, the range is empty.
  paragraph->getRangeAtPoint(2000, 4, 0, &start, &end, false, true);
  EXPECT_EQ(start, end);
}

}  // namespace
