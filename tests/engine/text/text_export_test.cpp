// The export walk and its text writers (plain, labelled, formatted; list numbering from where
// the range starts), splitting text into paragraphs, the styled-text record (tag 25) with the
// checks on what it reads, page breaks and tab lists.
#include "tests/engine/text/paragraph_fixture.h"
#include "tests/support/memory_handle.h"

namespace {

// Runs the export walk, the text splitter, the styled-text record and the page and tab helpers on
// small rings of paragraphs. Ring builds opened paragraphs, makes them the field's first ones and
// lists the ring in owned_; Split lists its result there too. Export collects the walk's text as
// UTF-8, while Record and the local collector take its events directly when a test needs list
// numbers or run ranges. Positions count characters from the ring's start, plus one for each
// paragraph break. Tests that depend on lines or heights call layout after Ring.
class TextExport : public ParagraphFixture {
 protected:
  // A ring of opened paragraphs of the field.
  QdParagraph *Ring(std::initializer_list<std::u16string> texts) {
    QdListNode *ring = nullptr;
    for (const std::u16string &text : texts) {
      auto *paragraph = new QdParagraph;
      paragraph->setField(&field_);
      paragraph->setText(Text(text));
      paragraph->open(field_.font);
      // appendTo takes the address of the list pointer and sets it for the first paragraph, so
      // ring has to start as null.
      paragraph->appendTo(&ring);
    }
    owned_.push_back(static_cast<QdParagraph *>(ring));
    field_.first = static_cast<QdParagraph *>(ring);
    return static_cast<QdParagraph *>(ring);
  }
  // Counts from 0 and follows next without checking for the end, so n has to stay below the number
  // of paragraphs.
  static QdParagraph *At(QdParagraph *ring, int n) {
    while (n-- > 0) ring = ring->next();
    return ring;
  }
  static std::string Export(uint32_t flags, QdParagraph *ring, int32_t start, int32_t end) {
    QdAutoRef<QdStringRef> text;
    EXPECT_TRUE(QdTextExportString(flags, ring, start, end, &text));
    return Utf8(text.get());
  }
  static std::vector<std::string> Texts(QdParagraph *ring) {
    std::vector<std::string> texts;
    for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring))
      texts.push_back(Utf8(paragraph->getText()));
    return texts;
  }
  QdParagraph *Split(const char *text, bool formatted) {
    QdParagraph *ring = QdFieldSplitText(&field_, QdSTR(text), formatted);
    owned_.push_back(ring);
    return ring;
  }
};

struct Events {
  std::vector<uint32_t> kinds;
  std::vector<int32_t> numbers;
};

// Numbers are taken at paragraph starts only, so numbers has one entry per paragraph while kinds
// has one per event. Returning true lets the walk go on.
bool Record(void *context, uint32_t event, const QdFieldExportRecord &record) {
  auto *events = static_cast<Events *>(context);
  events->kinds.push_back(event);
  if (event == kQdExportEventParagraphStart) events->numbers.push_back(record.listNumber);
  return true;
}

TEST_F(TextExport, PlainTextJoinsParagraphsWithoutATrailingLineFeed) {
  // The letter a is at 0, the break at 1 and b at 2, so the whole text ends at 3.
  QdParagraph *ring = Ring({u"a", u"b"});
  EXPECT_EQ(Export(kQdExportPlainText, ring, 0, INT32_MAX), "a\nb");
  // A range across the break, and one inside the second paragraph.
  EXPECT_EQ(Export(kQdExportPlainText, ring, 0, 3), "a\nb");
  EXPECT_EQ(Export(kQdExportPlainText, ring, 2, 3), "b");
}

TEST_F(TextExport, AnEmptyRangeReportsNothingUnlessItsParagraphHasAttributes) {
  QdParagraph *ring = Ring({u""});
  Events events;
  EXPECT_TRUE(QdTextExportParagraphs(nullptr, kQdExportPlainText, ring, 0, 0, Record, &events));
  EXPECT_TRUE(events.kinds.empty());
  // One set attribute is enough for the empty paragraph to be reported, as a start and an end with
  // no run between them.
  ring->setSpaceAbove(4);
  EXPECT_TRUE(QdTextExportParagraphs(nullptr, kQdExportPlainText, ring, 0, 0, Record, &events));
  EXPECT_EQ(events.kinds, (std::vector<uint32_t>{kQdExportEventParagraphStart,
                                                 kQdExportEventParagraphEnd}));
}

TEST_F(TextExport, ListNumbersContinueFromAboveOnlyForARangeStartingAParagraph) {
  QdParagraph *ring = Ring({u"one", u"two", u"three"});
  for (int i = 0; i < 3; ++i) At(ring, i)->setListStyle(kQdListStyleDecimal);
  // Paragraph 3 starts at 8: numbered 3; from its middle nothing before it is fed.
  EXPECT_EQ(Export(kQdExportLabelledText, ring, 8, INT32_MAX), "3.\tthree");
  // Position 10 is two letters into "three". The expected string is the label "1.", a tab and
  // "ree"; the t belongs to the escape.
  EXPECT_EQ(Export(kQdExportLabelledText, ring, 10, INT32_MAX), "1.\tree");
  EXPECT_EQ(Export(kQdExportLabelledText, ring, 0, INT32_MAX), "1.\tone\n2.\ttwo\n3.\tthree");
  // A bullet between numbered paragraphs of one depth does not break the count.
  At(ring, 1)->setListStyle(kQdListStyleDisc);
  Events events;
  QdTextExportParagraphs(nullptr, kQdExportLabelledText, ring, 0, INT32_MAX, Record, &events);
  // The bullet itself reports 0, and the paragraph after it goes on with 2.
  EXPECT_EQ(events.numbers, (std::vector<int32_t>{1, 0, 2}));
  // An explicit list index restarts the count.
  At(ring, 2)->setListIndex(7);
  EXPECT_EQ(Export(kQdExportLabelledText, ring, 0, INT32_MAX),
            "1.\tone\n\u2022\ttwo\n7.\tthree");
}

TEST_F(TextExport, FormattedTextBreaksAtSoftLineEndsWithATabPerListDepth) {
  field_.contentWidth = 60;
  QdParagraph *ring = Ring({u"aaaa bbbb cccc dddd"});
  ring->setListStyle(kQdListStyleDecimal);
  ring->setListDepth(2);
  ring->layout(true, false);
  ASSERT_GT(ring->countLines(), 1);
  const std::string text = Export(kQdExportFormattedText, ring, 0, INT32_MAX);
  // Depth 2 puts one tab before the label and one after it. Continuation lines have no label and
  // start with both tabs, which the next check looks for after the space that stays at the line
  // end.
  EXPECT_EQ(text.rfind("\t1.\t", 0), 0u) << text;
  EXPECT_NE(text.find(" \n\t\t"), std::string::npos) << text;
  // Without the line breaks flag the paragraph is one line.
  EXPECT_EQ(Export(kQdExportLabelledText, ring, 0, INT32_MAX), "\t1.\taaaa bbbb cccc dddd");
}

TEST_F(TextExport, RunsMergeOnlyWhereTheStylesAreEqual) {
  QdParagraph *ring = Ring({u"abcdef"});
  // Offsets passed to splitAt count from the paragraph's start, not the block's: splitting at 2
  // and then at 4 gives the ranges 0-2, 2-4 and 4-6.
  QdBlock *bold = ring->findBlock(0)->splitAt(2);
  bold->splitAt(4);
  // Despite the variable's name the style is plain 0x55 with the link bit; any difference from the
  // neighbours will do to keep the run apart.
  bold->setTextStyle(uint16_t(0x55 | kQdTextStyleLinkBit));
  struct Runs {
    std::vector<std::pair<int32_t, int32_t>> ranges;
  } runs;
  auto collect = [](void *context, uint32_t event, const QdFieldExportRecord &record) {
    if (event == kQdExportEventNativeRun || event == kQdExportEventUnicodeRun)
      static_cast<Runs *>(context)->ranges.emplace_back(record.start, record.length);
    return true;
  };
  QdTextExportParagraphs(nullptr, kQdExportRuns | kQdExportCharacterStyles, ring, 0, INT32_MAX,
                         collect, &runs);
  EXPECT_EQ(runs.ranges, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {2, 2}, {4, 2}}));
  runs.ranges.clear();
  // Without the character styles flag the blocks' styles don't divide runs, so the range from 1 to
  // 5 comes out as one run of length 4.
  QdTextExportParagraphs(nullptr, kQdExportRuns, ring, 1, 5, collect, &runs);
  EXPECT_EQ(runs.ranges, (std::vector<std::pair<int32_t, int32_t>>{{1, 4}}));
}

TEST_F(TextExport, SplittingTextMakesOneParagraphPerLineOrPerBlankLine) {
  // A line feed at the end opens one more, empty paragraph, and empty text still gives one
  // paragraph. In formatted text a single line feed becomes a space and a blank line separates
  // paragraphs.
  EXPECT_EQ(Texts(Split("a\n", false)), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(Texts(Split("", false)), (std::vector<std::string>{""}));
  EXPECT_EQ(Texts(Split("ab\ncd\n\nef\ngh", true)), (std::vector<std::string>{"ab cd", "ef gh"}));
  // Three line feeds: the third starts the next paragraph with a space.
  EXPECT_EQ(Texts(Split("a\n\n\nb", true)), (std::vector<std::string>{"a", " b"}));
  QdParagraph *plain = QdFieldParagraphsFromPlainText(&field_, QdSTR("a"));
  owned_.push_back(plain);
  EXPECT_EQ(Texts(plain), (std::vector<std::string>{"a"}));
}

TEST_F(TextExport, StyledTextRecordsRoundTripAndGiveTheNextTagBack) {
  QdParagraph *ring = Ring({u"first", u"second"});
  At(ring, 1)->setSpaceAbove(6);
  QdStyledText holder;
  QdParagraph *copies = nullptr;
  // The holder gets copies, since the ring itself is already listed in owned_.
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring)) {
    QdListNode *list = copies;
    (new QdParagraph(*paragraph))->appendTo(&list);
    copies = static_cast<QdParagraph *>(list);
  }
  holder.setParagraphs(copies);
  QdTestMemoryHandle out;
  ASSERT_EQ(holder.saveRecord(out, 8100), kQdIoStatusNormal);
  std::vector<uint8_t> bytes = out.bytes();
  ASSERT_EQ(bytes[0], 25);
  bytes.push_back(4);  // the next record's tag

  // loadRecord expects the stream just after the tag, so the leading 25 is left out.
  QdTestMemoryHandle in(bytes.data() + 1, bytes.size() - 1);
  QdStyledText read;
  ASSERT_EQ(read.loadRecord(in, 8100, false), kQdIoStatusNormal);
  EXPECT_EQ(Texts(read.getParagraphs()), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(read.getParagraphs()->next()->getSpaceAbove(), 6);
  uint8_t tag = 0;
  // The record has no paragraph after the second, and the loader finds that out by meeting a
  // foreign tag. It has to leave that tag unread, or the caller would lose the start of the next
  // record.
  EXPECT_EQ(QdIoReadUInt8(&tag, in), kQdIoStatusNormal);
  EXPECT_EQ(tag, 4);
}

TEST_F(TextExport, ABrokenStyledTextRecordFailsAndKeepsNothing) {
  QdParagraph *ring = Ring({u"first", u"second"});
  QdStyledText holder;
  holder.setParagraphs(new QdParagraph(*ring));
  QdTestMemoryHandle out;
  ASSERT_EQ(holder.saveRecord(out, 8100), kQdIoStatusNormal);
  std::vector<uint8_t> bytes = out.bytes();
  // A second paragraph record cut short, then one whose text length passes the data.
  std::vector<uint8_t> cut(bytes.begin() + 1, bytes.end());
  cut.insert(cut.end(), bytes.begin() + 1, bytes.begin() + 4);
  std::vector<uint8_t> longer(bytes.begin() + 1, bytes.end());
  longer.insert(longer.end(), {12, 0xFF, 0xFF, 'a'});
  for (const std::vector<uint8_t> &broken : {cut, longer}) {
    QdTestMemoryHandle in(broken.data(), broken.size());
    QdStyledText read;
    EXPECT_NE(read.loadRecord(in, 8100, false), kQdIoStatusNormal);
    // The first paragraph is complete in both inputs, so it has been read before the failure and
    // must be dropped again.
    EXPECT_EQ(read.getParagraphs(), nullptr);
  }
}

TEST_F(TextExport, PagesCutNoLineAndGiveATallLineAPageOfItsOwn) {
  QdParagraph *single = Ring({u"short"});
  single->layout(true, false);
  std::vector<uint32_t> heights;
  std::vector<QdFieldRange> ranges;
  QdTextComputePages(single, 500, 0, &heights, &ranges);
  // Text that fits one page reports the page height of 500, not its own height. Ranges count from
  // 1 and include both ends, so "short" is 1 to 5.
  EXPECT_EQ(heights, (std::vector<uint32_t>{500}));
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0].first, 1);
  EXPECT_EQ(ranges[0].last, 5);

  QdParagraph *ring = Ring({u"ab", u"cd", u"ef"});
  for (QdParagraph *paragraph : QdListRange<QdParagraph>(ring)) paragraph->layout(true, false);
  const int32_t line = ring->getHeight(0);
  heights.clear();
  ranges.clear();
  // Two lines fit a page; the third starts the next.
  QdTextComputePages(ring, 2 * line + 1, 0, &heights, &ranges);
  EXPECT_EQ(heights, (std::vector<uint32_t>{uint32_t(2 * line), uint32_t(line)}));
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[1].first, 7);
  // Pages lower than a line: every line is a page, and no text is left out.
  heights.clear();
  ranges.clear();
  QdTextComputePages(ring, line / 2, 0, &heights, &ranges);
  EXPECT_EQ(heights.size(), 3u);
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(ranges.back().last, 8);
}

TEST_F(TextExport, TabListsAscendAndRefuseItemsAboveSixteenBits) {
  struct Case {
    std::vector<uint32_t> items;
    bool widths;
    std::vector<uint16_t> stops;
  };
  // An item smaller than the stop before it is added to that stop: 10, 20, 5 gives 10, 20, 25.
  // With widths set, items are added up from the start.
  for (const Case &c : {Case{{20, 10}, false, {20, 30}}, Case{{10, 20, 5}, false, {10, 20, 25}},
                        Case{{20, 10}, true, {20, 30}}, Case{{}, false, {}}}) {
    std::vector<uint16_t> stops;
    EXPECT_TRUE(QdFieldStopsFromList(c.items, c.widths, &stops));
    EXPECT_EQ(stops, c.stops);
  }
  // 65536 is one more than 16 bits hold. The 1 put in beforehand shows that a refused list leaves
  // the output as it was.
  std::vector<uint16_t> stops = {1};
  EXPECT_FALSE(QdFieldStopsFromList({65536}, false, &stops));
  EXPECT_EQ(stops, (std::vector<uint16_t>{1}));
  QdAutoRef<QdStringRef> text;
  // Written as widths, each stop becomes its distance from the previous one: 10, 20-10 and 25-20.
  ASSERT_TRUE(QdFieldFormatTabList({10, 20, 25}, true, &text));
  EXPECT_EQ(Utf8(text.get()), "10,10,5");
  EXPECT_FALSE(QdFieldParseTabList(nullptr, QdSTR("10,x"), false, &stops));
  std::vector<uint32_t> codes;
  EXPECT_TRUE(QdFieldParseTabAlignments(QdSTR("LEFT,Center,right"), &codes));
  // The parser refuses justify as a tab alignment, although the formatter below has a name for
  // code 3.
  EXPECT_FALSE(QdFieldParseTabAlignments(QdSTR("left,justify"), &codes));
  ASSERT_TRUE(QdFieldFormatTabAlignments({0, 3}, &text));
  EXPECT_EQ(Utf8(text.get()), "left,justify");
}

}  // namespace
