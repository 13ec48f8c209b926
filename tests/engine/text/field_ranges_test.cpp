// A field's text by index: setting whole texts (plain and formatted), replacing ranges across
// paragraph breaks, the selection and its chunk descriptions, find in its modes and going on
// without wrapping, sorting lines with their styles or items as plain text, and the undo entry
// of a paste.
#include <gtest/gtest.h>

#include "engine/stack/stack.h"
#include "engine/text/field_editing.h"
#include "engine/text/text.h"
#include "tests/engine/text/card_field_fixture.h"

namespace {

std::vector<std::string> Texts(QdParagraph *ring) {
  std::vector<std::string> texts;
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring))
    texts.push_back(Utf8(paragraph->getText()));
  return texts;
}

QdAutoRef<QdStringRef> Str(const char *text) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithCString(text, &string));
  return QdAutoRef<QdStringRef>(string);
}

std::string Described(QdStringRef text) {
  QdAutoRef<QdStringRef> held(text);
  return Utf8(held.get());
}

std::string TextOf(QdStringRef text) {
  return Utf8(text);
}

class FieldRanges : public CardFieldTest {
 protected:
  void Set(const char *text, bool formatted = false) {
    ASSERT_TRUE(field_->setText(0, Str(text), formatted));
  }
  std::vector<std::string> Shown() { return Texts(field_->paragraphs); }
  std::string Plain() {
    QdAutoRef<QdStringRef> text;
    EXPECT_TRUE(field_->copyTextOfRange(0, 0, INT32_MAX, &text));
    return TextOf(text.get());
  }
};

TEST_F(FieldRanges, SettingTextSplitsAtLineFeedsOrAtBlankLinesWhenFormatted) {
  Set("a\n");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"a", ""}));
  Set("");
  EXPECT_EQ(Shown(), (std::vector<std::string>{""}));
  Set("one\ntwo\n\nthree\nfour", true);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"one two", "three four"}));
  // The other card's text is its own entry; the shown one is untouched.
  auto *two = static_cast<QdCard *>(one_->getNext());
  ASSERT_TRUE(field_->setText(two->id, Str("elsewhere"), false));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"one two", "three four"}));
  EXPECT_EQ(Texts(field_->findCardData(two->id, false)->getParagraphs()),
            (std::vector<std::string>{"elsewhere"}));
}

TEST_F(FieldRanges, ReplacingARangeJoinsOrSplitsParagraphs) {
  struct Case {
    const char *text;
    int32_t from, to;
    const char *replacement;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"hello\nworld!!", 2, 8, "", {"herld!!"}},
      {"abc\ndef\nghi", 1, 10, "X", {"aXi"}},
      {"abcdef", 3, 3, "\n", {"abc", "def"}},
      {"abc", INT32_MAX, 0, "!\nnew", {"abc!", "new"}},
      {"ab\ncd", 2, 3, "", {"abcd"}},
  };
  for (const Case &c : cases) {
    Set(c.text);
    ASSERT_TRUE(field_->replaceTextRange(0, c.from, c.to, Str(c.replacement), false, 1));
    EXPECT_EQ(Shown(), c.shown) << c.text << " " << c.from;
    for (QdParagraph *paragraph : QdListRange<QdParagraph>(field_->paragraphs))
      EXPECT_TRUE(paragraph->blocksCoverText());
  }
}

TEST_F(FieldRanges, AParagraphARangeEmptiesTakesTheAttributesOfTheTextThatStays) {
  struct Case {
    int32_t from, to;
    std::vector<std::string> shown;
    std::vector<uint8_t> aligns;
  };
  // "a" left, "b" centred, "c" right.
  const Case cases[] = {
      {0, 2, {"b", "c"}, {1, 2}},  // the first line with its break
      {2, 4, {"a", "c"}, {0, 2}},  // a middle line with its break
      {0, 4, {"c"}, {2}},          // two lines with their breaks
      {3, 5, {"a", "b"}, {0, 1}},  // the last line with the break before it
      {1, 4, {"ac"}, {0}},         // a paragraph that keeps some of its text keeps its own
  };
  for (const Case &c : cases) {
    Set("a\nb\nc");
    QdParagraph *p = field_->paragraphs;
    p->next()->setTextAlign(1);
    p->next()->next()->setTextAlign(2);
    ASSERT_TRUE(field_->replaceTextRange(0, c.from, c.to, Str(""), false, 1));
    EXPECT_EQ(Shown(), c.shown) << c.from << " " << c.to;
    std::vector<uint8_t> aligns;
    for (QdParagraph *paragraph : QdListRange<QdParagraph>(field_->paragraphs))
      aligns.push_back(paragraph->getEffectiveTextAlign());
    EXPECT_EQ(aligns, c.aligns) << c.from << " " << c.to;
  }
}

// Styled text put in place of a range that starts a paragraph and crosses its break: the
// paragraph keeps its own attributes, not those of the paragraph where the range ends, so
// setting a range to its own styled text changes nothing.
TEST_F(FieldRanges, StyledTextInPlaceOfWholeLinesKeepsTheFirstLinesAttributes) {
  const std::string setUp =
      "put \"one\" & return & \"two\" & return & \"three\" & return into field 1\n"
      "set the textAlign of line 1 of field 1 to \"center\"\n"
      "set the textAlign of line 2 of field 1 to \"right\"\n"
      "set the leftIndent of line 4 of field 1 to 9\n";
  const std::string report =
      "put the effective textAlign of line 1 of field 1 && the effective textAlign of line 2 of "
      "field 1 && the effective textAlign of line 3 of field 1 && \"[\" & the leftIndent of line "
      "3 of field 1 & \"]\" && the leftIndent of line 4 of field 1 && the number of lines of "
      "field 1 && field 1 into gOut";
  for (const char *property : {"htmlText", "rtfText", "styledText"}) {
    for (const char *chunk : {"line 1 to 2", "char 1 to 6", "char 1 to 8", "line 2 to 3",
                              "char 9 to 14", "char 1 to -1", "char 3 to 6", "char 4"}) {
      const std::string range = std::string(" of ") + chunk + " of field 1";
      const std::string set =
          std::string("set the ") + property + range + " to the " + property + range + "\n";
      EXPECT_EQ(Run(setUp + set + report), "center right left [] 9 3 one\ntwo\nthree\n")
          << property << range;
    }
  }
  // Into another field's lines, the first line keeps that field's attributes, as a single line
  // does.
  EXPECT_EQ(Run("put \"one\" & return & \"two\" into field 1\n"
                "set the textAlign of line 2 of field 1 to \"right\"\n"
                "put the htmlText of field 1 into tSource\n"
                "put \"a\" & return & \"b\" & return & \"c\" into field 1\n"
                "set the textAlign of line 1 of field 1 to \"center\"\n"
                "set the htmlText of line 1 to 2 of field 1 to tSource\n"
                "put the htmlText of field 1 into gOut"),
            "<p align=\"center\">one</p>\n<p align=\"right\">two</p>\n<p>c</p>");
}

TEST_F(FieldRanges, ParagraphsSplicedInPlaceOfARangeJoinBothEnds) {
  Set("abcdef");
  field_->setParagraphs(QdFieldSplitText(field_, Str("X"), false), 0, 2, 4, false);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"abXef"}));
  field_->setParagraphs(QdFieldSplitText(field_, Str("1\n2\n3"), false), 0, 1, 1, false);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"a1", "2", "3bXef"}));
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(field_->paragraphs))
    EXPECT_TRUE(paragraph->blocksCoverText());
}

TEST_F(FieldRanges, SelectionsDescribeThemselvesAsCharAndLineChunks) {
  Set("abcdef\nghi");
  ASSERT_TRUE(field_->setSelection(3, 3, false, false));
  EXPECT_EQ(Described(field_->getSelectedChunk()), "char 4 to 3 of field 1");
  ASSERT_TRUE(field_->setSelection(1, 4, false, false));
  EXPECT_EQ(Described(field_->getSelectedChunk()), "char 2 to 4 of field 1");
  EXPECT_EQ(Described(field_->getSelectedLine()), "line 1 of field 1");
  EXPECT_EQ(Described(field_->getSelectedText()), "bcd");
  ASSERT_TRUE(field_->setSelection(5, 9, false, false));
  EXPECT_EQ(Described(field_->getSelectedLine()), "line 1 to 2 of field 1");
  EXPECT_EQ(Described(field_->getSelectedText()), "f\ngh");
  // In a stack with HyperCard addressing a field lying on a card is a card field.
  stack_->setFlag(true, 0x400000);
  EXPECT_EQ(Described(field_->getSelectedLine()), "line 1 to 2 of card field 1");
  EXPECT_EQ(Described(field_->formatCharChunk(0, 2, false)), "char 1 to 2 of card field 1");
  stack_->setFlag(false, 0x400000);
}

TEST_F(FieldRanges, FindRecordsByModeAndGoesOnWithoutWrapping) {
  Set("the cathedral and a cat.\nscat cat");
  struct Case {
    uint32_t mode;
    const char *word;
    bool found;
    int32_t start, length;
  };
  // Normal finds a word start and records the whole word; whole wants the word alone.
  const Case cases[] = {
      {kQdFindNormal, "cat", true, 4, 9},
      {kQdFindWhole, "cat", true, 20, 3},
      {kQdFindNormal, "hedral", false, 0, 0},
      {kQdFindString, "hedral", true, 7, 6},
      {kQdFindWhole, "cathedral and", true, 4, 13},
  };
  for (const Case &c : cases) {
    field_->clearFound();
    EXPECT_EQ(field_->find(kQdStringOptionCompareCaseless, 0, c.mode, Str(c.word), true), c.found)
        << c.word;
    if (!c.found) continue;
    EXPECT_EQ(field_->foundStart, c.start) << c.word;
    EXPECT_EQ(field_->foundLength, c.length) << c.word;
  }
  // Again with record: on after the last find, to the end, then no further.
  field_->clearFound();
  ASSERT_TRUE(field_->find(kQdStringOptionCompareCaseless, 0, kQdFindWhole, Str("cat"), true));
  EXPECT_EQ(field_->foundStart, 20);
  ASSERT_TRUE(field_->find(kQdStringOptionCompareCaseless, 0, kQdFindWhole, Str("cat"), true));
  EXPECT_EQ(field_->foundStart, 30);
  EXPECT_EQ(Described(field_->getFoundChunk()), "char 31 to 33 of field 1");
  EXPECT_EQ(Described(field_->getFoundLine()), "line 2 of field 1");
  EXPECT_FALSE(field_->find(kQdStringOptionCompareCaseless, 0, kQdFindWhole, Str("cat"), true));
  // A field that must not be searched finds nothing.
  field_->setFlag(true, kQdFieldFlagDontSearch);
  field_->clearFound();
  EXPECT_FALSE(field_->find(kQdStringOptionCompareCaseless, 0, kQdFindString, Str("the"), true));
}

TEST_F(FieldRanges, SortingLinesKeepsStylesAndSortingItemsMakesPlainText) {
  Set("pear\napple\nfig");
  field_->paragraphs->findBlock(0)->setTextSize(uint16_t(24));
  QdExecContext ctx(nullptr, nullptr, nullptr);
  ASSERT_TRUE(field_->sort(ctx, 0, 61, kQdSortAscending, kQdSortText, nullptr));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"apple", "fig", "pear"}));
  uint16_t size = 0;
  EXPECT_TRUE(field_->paragraphs->prev()->findBlock(0)->getTextSize(&size));
  EXPECT_EQ(size, 24);
  Set("pear,apple,fig");
  field_->paragraphs->findBlock(0)->setTextSize(uint16_t(24));
  ASSERT_TRUE(field_->sort(ctx, 0, 64, kQdSortAscending, kQdSortText, nullptr));
  EXPECT_EQ(Plain(), "apple,fig,pear");
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(field_->paragraphs))
    EXPECT_FALSE(paragraph->findBlock(0)->getTextSize(&size));
  // An empty last line stays last.
  Set("b\na\n");
  ASSERT_TRUE(field_->sort(ctx, 0, 61, kQdSortAscending, kQdSortText, nullptr));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"a", "b", ""}));
}

TEST_F(FieldRanges, APasteIsOneTypingEntryHoldingTheSelectionItReplaced) {
  field_->setFlag(false, kQdFieldFlagLockText);
  Set("abcdef");
  ASSERT_TRUE(field_->setSelection(1, 3, false, false));
  QdParagraph *pasted = QdFieldSplitText(field_, Str("XY\nZ"), false);
  field_->pasteParagraphs(pasted, true);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"aXY", "Zdef"}));
  EXPECT_EQ(QdUndoListGetFirstObject(&gUndoList), field_);
  auto *record = static_cast<QdFieldUndoRecord *>(QdUndoListGetFirstRecord(&gUndoList));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, kQdFieldUndoTyped);
  EXPECT_EQ(record->index, 1);
  EXPECT_EQ(record->length, 4);
  ASSERT_NE(record->paragraphs, nullptr);
  EXPECT_EQ(Texts(record->paragraphs), (std::vector<std::string>{"bc"}));
  // One undo takes the paste away and gives the selection back.
  ASSERT_TRUE(QdUndoListUndo(&gUndoList));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"abcdef"}));
  int32_t start = 0, end = 0;
  ASSERT_TRUE(field_->getSelectionRange(false, &start, &end, true, false));
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 3);
  // A locked field takes no paste, and the ring is still freed.
  field_->setFlag(true, kQdFieldFlagLockText);
  field_->pasteParagraphs(QdFieldSplitText(field_, Str("no"), false), true);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"abcdef"}));
  QdUndoListClear(&gUndoList);
}

TEST_F(FieldRanges, StyledDataCarriesTheSelectedParagraphs) {
  Set("one\ntwo\nthree");
  ASSERT_TRUE(field_->setSelection(2, 6, false, false));
  QdAutoRef<QdDataRef> data;
  ASSERT_TRUE(field_->copySelectionAsStyledData(&data));
  QdParagraph *ring = nullptr;
  ASSERT_TRUE(QdStyledTextParagraphsFromData(data.get(), field_, &ring));
  EXPECT_EQ(Texts(ring), (std::vector<std::string>{"e", "tw"}));
  QdParagraphDeleteRing(ring);
  // Bytes that are not a styled-text blob give nothing.
  QdAutoRef<QdDataRef> junk;
  ASSERT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>("junk"), 4, &junk));
  EXPECT_FALSE(QdStyledTextParagraphsFromData(junk.get(), field_, &ring));
}

// A copied run's own font, size and style come back with the paste.
TEST_F(FieldRanges, CopyAndPasteKeepTheFontSizeAndStyleOfRuns) {
  Set("abc def");
  QdBlock *run = field_->paragraphs->findBlock(0)->splitAt(4);
  QdAutoRef<QdNameRef> family;
  ASSERT_TRUE(QdNameCreateWithNativeChars("Quaverline Test Mono", 20, &family));
  uint16_t bold = kQdTextStylePlain;
  QdTextStyleSetFlag(&bold, kQdTextStyleBold, true);
  run->setTextFont(family);
  run->setTextSize(uint16_t(21));
  run->setTextStyle(bold);
  ASSERT_TRUE(field_->setSelection(2, 7, false, false));
  QdAutoRef<QdDataRef> data;
  ASSERT_TRUE(field_->copySelectionAsStyledData(&data));
  QdParagraph *ring = nullptr;
  ASSERT_TRUE(QdStyledTextParagraphsFromData(data.get(), field_, &ring));
  ASSERT_TRUE(field_->setSelection(0, 0, true, false));
  field_->pasteParagraphs(ring, true);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"c defabc def"}));
  // The pasted "def" sets all three; the pasted "c " none.
  const std::vector<QdBlock *> blocks = field_->paragraphs->listBlocks();
  ASSERT_GE(blocks.size(), 3u);
  QdNameRef name = nullptr;
  uint16_t size = 0, style = 0;
  EXPECT_FALSE(blocks[0]->getTextFont(&name));
  EXPECT_FALSE(blocks[0]->getTextSize(&size));
  EXPECT_EQ(blocks[1]->getIndex(), 2);
  ASSERT_TRUE(blocks[1]->getTextFont(&name));
  EXPECT_TRUE(QdNameIsEqualToCaseless(name, family));
  ASSERT_TRUE(blocks[1]->getTextSize(&size));
  EXPECT_EQ(size, 21);
  ASSERT_TRUE(blocks[1]->getTextStyle(&style));
  EXPECT_EQ(style, bold);
  QdUndoListClear(&gUndoList);
}

}  // namespace
