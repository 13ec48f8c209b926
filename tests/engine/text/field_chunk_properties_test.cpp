// Properties of chunks of a field's text: the run rows read and written through scripts (fonts,
// sizes, styles and one named style, colours, links, flags), how runs split and join, the
// machinery's paragraph walk and writers, the attribute stores, the tab-list conversion, and
// the relayout pass keeping selection and scroll even when a writer fails.
#include <gtest/gtest.h>

#include "engine/properties/properties.h"
#include "engine/stack/stack.h"
#include "engine/text/field_chunk_properties.h"
#include "engine/text/text.h"
#include "tests/engine/syntax/card_script_fixture.h"

namespace {

// Scripts set and read properties of chunks of one field and leave their answer in gOut, while the
// tests look behind the scripts at the field's runs and paragraphs through field_. A script's
// chunk counts characters from 1 with both ends included; the C++ calls take offsets from 0 with
// the end left out. A change can split or join runs, so the run list is fetched again after each
// one. Later tests call the paragraph writers and attribute stores directly, with an execution
// context where a failure is expected.
class FieldChunkProperties : public CardScriptTest {
 protected:
  // The base fixture goes first because it provides stack_ and one_. The field gets its id and
  // parent and joins both the stack and the card before it is opened.
  void SetUp() override {
    CardScriptTest::SetUp();
    field_ = new QdField;
    field_->id = stack_->allocateObjectId();
    field_->rect = {10, 10, 300, 120};
    field_->parent = QdObjectHandle(static_cast<QdObject *>(one_));
    stack_->appendControl(field_);
    one_->appendControl(field_);
    field_->open();
  }
  // The field is closed while the stack and card it stands on still exist. It is not deleted here.
  void TearDown() override {
    field_->close();
    CardScriptTest::TearDown();
  }
  // The text is pasted into a quoted script literal, so a quote or a real line break in it would
  // change the script; texts of several lines are put together with "& return &" instead. The "ok"
  // shows that the script ran to its end.
  void SetText(const char *text) {
    ASSERT_EQ(Run(std::string("put \"") + text + "\" into field 1\nput \"ok\" into gOut"), "ok");
  }
  // The index counts paragraphs from 0 and must be below their number, since the walk does not
  // check for the end. The returned pointers hold only until the next change to the text or its
  // runs.
  std::vector<QdBlock *> Runs(int paragraph = 0) {
    QdParagraph *p = field_->getParagraphsForCard(0);
    for (int i = 0; i < paragraph; i++) p = p->next();
    return p->listBlocks();
  }
  QdParagraph *Paragraph(int index) {
    QdParagraph *p = field_->getParagraphsForCard(0);
    for (int i = 0; i < index; i++) p = p->next();
    return p;
  }
  QdField *field_ = nullptr;
};

TEST_F(FieldChunkProperties, ARangeInsideARunSplitsItAndEqualNeighboursJoinBeforeTheNextChange) {
  SetText("hello world");
  // Characters 3 to 5 are offsets [2, 5), which cuts "hello world" into runs of 2, 3 and 6.
  // Characters 1 to 2 lie in a run without a style and read as empty; 2 to 3 cross the boundary
  // and read as mixed.
  EXPECT_EQ(Run("set the textStyle of char 3 to 5 of field 1 to bold\n"
                "put the textStyle of char 3 to 5 of field 1 & \"/\" & "
                "the textStyle of char 1 to 2 of field 1 & \"/\" & "
                "the textStyle of char 2 to 3 of field 1 into gOut"),
            "bold//mixed");
  std::vector<QdBlock *> runs = Runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1]->getIndex(), 2);
  EXPECT_EQ(runs[1]->getLength(), 3);
  // Clearing leaves three equal runs; the next change joins them before it splits.
  EXPECT_EQ(Run("set the textStyle of char 3 to 5 of field 1 to empty\nput \"ok\" into gOut"), "ok");
  // The link range covers one character with a link and one without, yet reads as empty: links
  // that disagree do not give "mixed" as styles do.
  EXPECT_EQ(Run("set the linkText of char 1 of field 1 to \"a\"\n"
                "put the linkText of char 1 of field 1 & \"/\" & "
                "the linkText of char 1 to 2 of field 1 into gOut"),
            "a/");
  // The equal runs of 2, 3 and 6 became one of 11, which the link then cut into 1 and 10. Without
  // the joining there would be four.
  EXPECT_EQ(Runs().size(), 2u);
}

TEST_F(FieldChunkProperties, ARunThatLosesItsLastAttributeHasNoRecord) {
  SetText("abc def");
  EXPECT_EQ(Run("set the textSize of word 2 of field 1 to 20\n"
                "set the textSize of word 2 of field 1 to empty\n"
                "put the textSize of word 2 of field 1 into gOut"),
            "");
  // A run without attributes holds a null record, not an empty one, so clearing the only attribute
  // has to drop the record.
  for (QdBlock *run : Runs()) EXPECT_EQ(run->getAttributes(), nullptr);
}

TEST_F(FieldChunkProperties, FontsCompareByIdentityAndTheEffectiveFontFallsBackToTheField) {
  SetText("abcd");
  // Two families the machine has, whichever they are.
  const std::string fonts = Run("put the fontNames into gOut");
  // The names come one to a line, so a list without a line break has at most one family, and the
  // test needs two different ones.
  if (fonts.find('\n') == std::string::npos) GTEST_SKIP() << "fewer than two font families";
  EXPECT_EQ(Run("set the textFont of char 1 of field 1 to line 1 of the fontNames\n"
                "set the textFont of char 2 of field 1 to line 2 of the fontNames\n"
                "put the textFont of char 1 to 2 of field 1 into gOut"),
            "mixed");
  // Characters 3 and 4 have no font of their own: the plain form is empty and the effective form
  // gives the field's. Characters 2 and 3 are mixed because one has its own font and the other
  // falls back.
  EXPECT_EQ(Run("put (the textFont of char 1 of field 1 is line 1 of the fontNames) & \"/\" & "
                "the textFont of char 3 to 4 of field 1 & \"/\" & "
                "(the effective textFont of char 3 to 4 of field 1 is "
                "the effective textFont of field 1) & \"/\" & "
                "the effective textFont of char 2 to 3 of field 1 into gOut"),
            "true//true/mixed");
  // One font over all four characters replaces both earlier ones, so the range agrees again.
  EXPECT_EQ(Run("set the textFont of char 1 to 4 of field 1 to line 2 of the fontNames\n"
                "put the effective textFont of char 1 to 4 of field 1 is line 2 of the fontNames "
                "into gOut"),
            "true");
}

TEST_F(FieldChunkProperties, ASizeOfItsOwnAndNoneAreMixedEvenAtTheFieldsSize) {
  SetText("abcd");
  // Character 1 has its own 12 and character 2 takes 12 from the field. The values are equal, but
  // having a size and having none still counts as a difference, even in the effective form.
  EXPECT_EQ(Run("set the textSize of field 1 to 12\n"
                "set the textSize of char 1 of field 1 to 12\n"
                "put the effective textSize of char 1 to 2 of field 1 & \"/\" & "
                "the textSize of char 1 to 2 of field 1 & \"/\" & "
                "the effective textSize of char 3 to 4 of field 1 & \"/\" & "
                "the textSize of char 3 to 4 of field 1 into gOut"),
            "mixed/mixed/12/");
  // A style equal to the field's is not mixed against runs without one.
  EXPECT_EQ(Run("set the textStyle of field 1 to italic\n"
                "set the textStyle of char 1 of field 1 to italic\n"
                "put the effective textStyle of char 1 to 2 of field 1 & \"/\" & "
                "the textStyle of char 1 to 2 of field 1 into gOut"),
            "italic/mixed");
}

TEST_F(FieldChunkProperties, OneNamedStyleKeepsTheOthersAndAnUnknownNameIsAnError) {
  SetText("abcdef");
  // Bold is added to characters 1 to 5 and leaves the italic on 1 to 3 in place, so italic over 1
  // to 5 is mixed. Character 6 has no style of its own: asking for bold there gives empty, while
  // the effective form falls through to the field and gives false.
  EXPECT_EQ(Run("set the textStyle of char 1 to 3 of field 1 to italic\n"
                "set the textStyle[\"bold\"] of char 1 to 5 of field 1 to true\n"
                "put the textStyle of char 1 to 3 of field 1 & \"/\" & "
                "the textStyle of char 4 to 5 of field 1 & \"/\" & "
                "the textStyle[\"bold\"] of char 1 to 5 of field 1 & \"/\" & "
                "the textStyle[\"italic\"] of char 1 to 5 of field 1 & \"/\" & "
                "the textStyle[\"bold\"] of char 6 of field 1 & \"/\" & "
                "the effective textStyle[\"bold\"] of char 6 of field 1 into gOut"),
            "bold,italic/bold/true/mixed//false");
  // An unknown style name gives the same error as a key being set, as a key being read and as a
  // name in a whole style value.
  EXPECT_EQ(FirstError("set the textStyle[\"shiny\"] of char 1 of field 1 to true"), "346");
  EXPECT_EQ(FirstError("get the textStyle[\"shiny\"] of char 1 of field 1"), "346");
  EXPECT_EQ(FirstError("set the textStyle of char 1 of field 1 to \"shiny\""), "346");
}

TEST_F(FieldChunkProperties, ChunkRowsReadTheRunsNotTheField) {
  SetText("abc");
  // The field's own text size is not what a range of its runs has.
  EXPECT_EQ(Run("set the textSize of field 1 to 18\n"
                "put the textSize of char 1 of field 1 & \"/\" & "
                "the effective textSize of char 1 of field 1 & \"/\" & "
                "the textSize of field 1 into gOut"),
            "/18/18");
}

TEST_F(FieldChunkProperties, ColoursOfRunsAndTheirEffectiveDefault) {
  SetText("abcd");
  // textColor reads what foregroundColor stored. Over characters 1 to 3 it is mixed because
  // character 3 has no colour; character 4 alone reads as empty, and the background was never
  // touched.
  EXPECT_EQ(Run("set the foregroundColor of char 1 to 2 of field 1 to \"255,0,0\"\n"
                "put the foregroundColor of char 1 of field 1 & \"/\" & "
                "the textColor of char 1 to 3 of field 1 & \"/\" & "
                "the foregroundColor of char 4 of field 1 & \"/\" & "
                "the backgroundColor of char 1 of field 1 into gOut"),
            "255,0,0/mixed//");
  // Characters 3 and 4 take the field's blue. Character 2 keeps its own red, so 2 to 3 is mixed.
  EXPECT_EQ(Run("set the foregroundColor of field 1 to \"0,0,255\"\n"
                "put the effective foregroundColor of char 3 to 4 of field 1 & \"/\" & "
                "the effective foregroundColor of char 2 to 3 of field 1 into gOut"),
            "0,0,255/mixed");
  EXPECT_EQ(Run("set the foregroundColor of char 1 to 4 of field 1 to empty\n"
                "put the foregroundColor of char 1 to 4 of field 1 into gOut"),
            "");
  // The foreground was the only attribute these runs had, so clearing it leaves no record behind.
  for (QdBlock *run : Runs()) EXPECT_EQ(run->getAttributes(), nullptr);
}

TEST_F(FieldChunkProperties, LinksMetadataVisitedShiftAndEncoding) {
  SetText("ab cd");
  // Word 1 is characters 1 and 2, the space is 3 and word 2 is 4 and 5. Disagreement shows in
  // three ways here: a link over 1 to 4 reads as empty, visited over 2 to 3 as false, and the
  // shift over 2 to 4 as mixed. Without a shift of its own a run's effective shift is 0.
  EXPECT_EQ(Run("set the linkText of word 1 of field 1 to \"http://x\"\n"
                "set the metadata of char 4 of field 1 to \"m\"\n"
                "set the visited of word 1 of field 1 to true\n"
                "set the textShift of word 2 of field 1 to -3\n"
                "put the linkText of word 1 of field 1 & \"/\" & "
                "the linkText of char 1 to 4 of field 1 & \"/\" & "
                "the metadata of char 4 of field 1 & \"/\" & "
                "the visited of word 1 of field 1 & \"/\" & "
                "the visited of char 2 to 3 of field 1 & \"/\" & "
                "the textShift of word 2 of field 1 & \"/\" & "
                "the textShift of char 2 to 4 of field 1 & \"/\" & "
                "the effective textShift of char 1 of field 1 & \"/\" & "
                "the encoding of word 2 of field 1 into gOut"),
            "http://x//m/true/false/-3/mixed/0/native");
}

TEST_F(FieldChunkProperties, FlaggedRangesReadRelativeToTheChunkAndWriteBackUnchanged) {
  SetText("abcdefghij");
  // Ranges count from the start of the chunk. With the chunk starting at character 2, the flagged
  // 2 to 3 reads as 1,2 and 6 to 8 as 5,7.
  EXPECT_EQ(Run("set the flagged of char 2 to 3 of field 1 to true\n"
                "set the flagged of char 6 to 8 of field 1 to true\n"
                "put the flaggedRanges of char 2 to 9 of field 1 & \"/\" & "
                "the flagged of char 2 to 3 of field 1 & \"/\" & "
                "the flagged of char 1 to 2 of field 1 into gOut"),
            "1,2\n5,7/true/mixed");
  const std::string before = Run("put the flaggedRanges of field 1 into gOut");
  // Reading takes the chunk's start off and writing adds it back, so setting the chunk's own
  // ranges leaves the flags as they were. A writer that took the numbers as field positions would
  // move them one character to the left.
  EXPECT_EQ(Run("set the flaggedRanges of char 2 to 9 of field 1 to "
                "the flaggedRanges of char 2 to 9 of field 1\n"
                "put the flaggedRanges of field 1 into gOut"),
            before);
  EXPECT_EQ(before, "2,3\n6,8");
}

TEST_F(FieldChunkProperties, AnImageSourceOnAnEmptyChunkDoesNothing) {
  SetText("abc");
  // Characters 3 to 2 are an empty range. The text stays "abc" and no run becomes an image.
  EXPECT_EQ(Run("set the imageSource of char 3 to 2 of field 1 to \"pic\"\n"
                "put the imageSource of char 1 to 3 of field 1 & \"/\" & field 1 into gOut"),
            "/abc");
  for (QdBlock *run : Runs()) EXPECT_FALSE(run->hasImage());
}

TEST_F(FieldChunkProperties, ATextRangeOfAnObjectWithoutTextIsError65) {
  // A card has no text to take characters from, so reading and writing both stop with this error.
  EXPECT_EQ(FirstError("get the textFont of char 1 of card 1"), "65");
  EXPECT_EQ(FirstError("set the textFont of char 1 of card 1 to \"x\""), "65");
}

TEST_F(FieldChunkProperties, AChunkPastTheEndAddsItsLinesBeforeItIsStyled) {
  SetText("one");
  EXPECT_EQ(Run("set the textStyle of line 3 of field 1 to bold\n"
                "put (field 1 is \"one\" & return & return) & \"/\" & "
                "the textStyle of line 3 of field 1 & \"/\" & "
                "the textStyle of line 1 of field 1 into gOut"),
            "true/bold/");
}

// --- The machinery ---

TEST_F(FieldChunkProperties, ParagraphWritersReachTheNextParagraphOnlyThroughItsBreak) {
  SetText("aa\\nbb\\ncc");
  // Offsets: "aa" is 0 and 1, its break 2, "bb" 3 and 4, its break 5, "cc" 6 and 7, so the text
  // ends at 8.
  ASSERT_EQ(Run("put \"aa\" & return & \"bb\" & return & \"cc\" into field 1\n"
                "put the number of lines of field 1 into gOut"),
            "3");
  const uint32_t center = 512;
  // Line 2 without its break: [3, 5).
  ASSERT_TRUE(QdFieldChunkSetParagraphsWord(nullptr, field_, true, 0, 3, 5,
                                            QdFieldParagraphWriteTextAlign, center));
  EXPECT_FALSE(Paragraph(0)->hasAttribute(kQdParagraphHasTextAlign));
  EXPECT_TRUE(Paragraph(1)->hasAttribute(kQdParagraphHasTextAlign));
  EXPECT_FALSE(Paragraph(2)->hasAttribute(kQdParagraphHasTextAlign));
  // Through the break: [3, 6) reaches paragraph 3.
  ASSERT_TRUE(QdFieldChunkSetParagraphsWord(nullptr, field_, true, 0, 3, 6,
                                            QdFieldParagraphWriteTextAlign, center));
  EXPECT_TRUE(Paragraph(2)->hasAttribute(kQdParagraphHasTextAlign));
  QdFieldChunkValue<int32_t> align;
  // Paragraph 1 has no alignment and the other two have 512, so the whole text is mixed.
  QdFieldChunkGetParagraphOptionalInteger(field_, 0, 0, 8, QdFieldParagraphReadTextAlign, &align);
  EXPECT_TRUE(align.mixed);
  // The same result object is used again, so the reader has to reset the mixed mark left by the
  // call before.
  QdFieldChunkGetParagraphOptionalInteger(field_, 0, 3, 8, QdFieldParagraphReadTextAlign, &align);
  EXPECT_FALSE(align.mixed);
  EXPECT_EQ(align.value, std::optional<int32_t>(512));
}

TEST_F(FieldChunkProperties, ListDepthBoundsItsListAndListIndentRemovesAFirstIndent) {
  SetText("item");
  QdParagraph &p = *Paragraph(0);
  // Depths run from 1 to 16; these are the nearest values outside on either side.
  for (uint32_t depth : {0u, 17u}) {
    // Each refused call gets a context of its own to take the error. The calls further down
    // succeed and pass null.
    QdExecContext ctx(nullptr, nullptr, nullptr);
    EXPECT_FALSE(QdFieldParagraphWriteListDepth(&ctx, p, &depth)) << depth;
  }
  // A refused depth must not have turned the paragraph into a list on the way.
  EXPECT_EQ(p.getListStyle(), kQdListStyleNone);
  const uint32_t two = 2;
  EXPECT_TRUE(QdFieldParagraphWriteListDepth(nullptr, p, &two));
  // A valid depth on a paragraph that is no list makes it a disc list, since a depth needs a list
  // to belong to.
  EXPECT_EQ(p.getListStyle(), kQdListStyleDisc);
  EXPECT_EQ(QdFieldParagraphReadListDepth(p), std::optional<int32_t>(2));
  const int32_t first = 30, indent = 40;
  QdFieldParagraphWriteFirstIndent(nullptr, p, &first);
  EXPECT_TRUE(p.hasAttribute(kQdParagraphHasFirstIndent));
  // A list indent and a first indent do not stand together: storing 40 here takes the 30 away.
  QdFieldParagraphWriteListIndent(nullptr, p, &indent);
  EXPECT_FALSE(p.hasAttribute(kQdParagraphHasFirstIndent));
  EXPECT_EQ(QdFieldParagraphReadListIndent(p), std::optional<int32_t>(40));
}

TEST(FieldChunkTabLists, StopsAndWidthsConvertAndAnItemAboveSixteenBitsFails) {
  struct Case {
    std::vector<uint32_t> numbers;
    bool widths;
    std::vector<uint16_t> stops;
  };
  // As stops, 5 is smaller than the 20 before it and counts as a distance from there: 20 + 5 = 25.
  // As widths each number is added to the last stop: 10, 10 + 20 = 30, 30 + 5 = 35. An empty list
  // converts to an empty list.
  for (const Case &c : {Case{{10, 20, 5}, false, {10, 20, 25}}, Case{{10, 20, 5}, true, {10, 30, 35}},
                        Case{{}, false, {}}}) {
    std::vector<uint16_t> stops;
    ASSERT_TRUE(QdFieldChunkConvertTabList(nullptr, c.numbers, c.widths, &stops));
    EXPECT_EQ(stops, c.stops);
  }
  std::vector<uint16_t> stops;
  // Stops are stored in 16 bits, so 65535 is the largest; 65536 makes the conversion fail instead
  // of wrapping to 0.
  EXPECT_FALSE(QdFieldChunkConvertTabList(nullptr, {10, 65536}, false, &stops));
}

TEST(FieldChunkAttributeStores, ValuesAreClampedAndClearingKeepsTheHighBits) {
  QdParagraphAttributes record;
  // Alignment and list style are set first so that the end of the test can show that the stores
  // and the clearing left them alone.
  record.setTextAlign(2);
  record.setListStyle(kQdListStyleDecimal);
  const uint32_t zero = 0, big = 70000;
  // Counts are held to 1 through 65535: 0 becomes 1 and 70000 becomes 65535.
  QdParagraphAttributesSetCount(record, kQdParagraphHasListIndex, &QdParagraphAttributes::listIndex,
                                &zero);
  EXPECT_EQ(record.listIndex, 1);
  QdParagraphAttributesSetCount(record, kQdParagraphHasListIndex, &QdParagraphAttributes::listIndex,
                                &big);
  EXPECT_EQ(record.listIndex, 65535);
  const int32_t negative = -5, huge = 40000;
  // Spacings are held to 0 through 32767: -5 becomes 0 and 40000 becomes 32767.
  QdParagraphAttributesSetSpacing(record, kQdParagraphHasSpaceAbove,
                                  &QdParagraphAttributes::spaceAbove, &negative);
  EXPECT_EQ(record.spaceAbove, 0);
  QdParagraphAttributesSetSpacing(record, kQdParagraphHasSpaceBelow,
                                  &QdParagraphAttributes::spaceBelow, &huge);
  EXPECT_EQ(record.spaceBelow, 32767);
  const uint32_t width = 3;
  QdParagraphAttributesSetByte(record, kQdParagraphHasBorderWidth,
                               &QdParagraphAttributes::borderWidth, &width);
  EXPECT_EQ(record.borderWidth, 3);
  QdParagraphAttributesSetColor(record, kQdParagraphHasBackColor, &QdParagraphAttributes::backColor,
                                QdColor{0xFFFF, 0x8080, 0});
  // Each 16-bit channel keeps its high byte: 0xFFFF gives FF, 0x8080 gives 80 and 0 gives 00,
  // under a top byte of FF.
  EXPECT_EQ(record.backColor, 0xFFFF8000u);
  // A null value means clear: the field goes back to 0 and its presence bit goes off.
  QdParagraphAttributesSetByte(record, kQdParagraphHasBorderWidth,
                               &QdParagraphAttributes::borderWidth, nullptr);
  EXPECT_EQ(record.borderWidth, 0);
  EXPECT_EQ(record.presence & kQdParagraphHasBorderWidth, 0u);
  EXPECT_EQ(record.getTextAlign(), 2);
  EXPECT_EQ(record.getListStyle(), kQdListStyleDecimal);
}

TEST_F(FieldChunkProperties, AFailingWriterStillEndsThePassKeepingSelectionAndScroll) {
  SetText("one");
  ASSERT_EQ(Run("put \"one\" & return & \"two\" & return & \"three\" into field 1\n"
                "put \"ok\" into gOut"),
            "ok");
  gActiveField = QdObjectHandle(static_cast<QdObject *>(field_));
  // The text is "one", "two" and "three" with two breaks, 13 units in all; [4, 7) selects "two".
  field_->selectIndices(4, 7);
  int32_t start = 0, end = 0;
  ASSERT_TRUE(field_->getSelectionIndices(&start, &end));
  const uint32_t bad = 17;
  QdExecContext ctx(nullptr, nullptr, nullptr);
  // The range covers the whole text and the writer refuses depth 17, so the pass is broken off
  // while the field is being changed. The selection has to be restored on this path too, not only
  // after a success.
  EXPECT_FALSE(QdFieldChunkSetParagraphsValue(&ctx, field_, true, 0, 0, 13,
                                              QdFieldParagraphWriteListDepth, &bad));
  // The variables are zeroed so that the values checked below can only come from the second read.
  start = end = 0;
  ASSERT_TRUE(field_->getSelectionIndices(&start, &end));
  EXPECT_EQ(start, 4);
  EXPECT_EQ(end, 7);
  EXPECT_EQ(field_->vScroll, 0);
  // The global handle is emptied so that it does not go on naming this field after the test.
  gActiveField = QdObjectHandle();
}

}  // namespace
