// Paragraph attributes: the setters' clamping and list rules, the record freed with its last
// bit, effective values against the field's, style arrays, the interchange copy both ways, and
// the stack-file form with its counts checked and records of older writers.
#include "tests/engine/text/text_fixture.h"
#include "tests/support/memory_handle.h"

namespace {

// Every test gets a new paragraph_ without attributes. The tests tell two things apart:
// hasAttribute asks for one presence bit, while hasAttributes asks whether the paragraph has a
// record at all.
class ParagraphAttributes : public TextFixture {
 protected:
  // A style array of text values.
  static QdAutoRef<QdArrayRef> Array(
      std::initializer_list<std::pair<const char *, const char *>> pairs) {
    // Numbers, colours and booleans are passed as text too, so the tests that use this also run
    // the parsing of each value.
    QdAutoRef<QdArrayRef> array;
    EXPECT_TRUE(QdArrayCreateMutable(&array));
    for (const auto &pair : pairs) {
      QdAutoRef<QdStringRef> value;
      EXPECT_TRUE(QdStringCreateWithCString(pair.second, &value));
      EXPECT_TRUE(QdArrayStoreValue(array, false, Name(pair.first), value));
    }
    return array;
  }
  QdParagraph paragraph_;
};

TEST_F(ParagraphAttributes, ListDepthOutsideItsRangeChangesNothing) {
  // A new paragraph for each depth shows that a refused value does not even create a record.
  for (const char *depth : {"17", "0"}) {
    QdParagraph paragraph;
    paragraph.setAttributesFromArray(Array({{"listDepth", depth}}));
    EXPECT_FALSE(paragraph.hasAttributes()) << depth;
  }
  // Depth counts from 1 and the index from 0, so "3" gives index 2. No list style was given, and
  // the depth alone makes a disc list.
  paragraph_.setAttributesFromArray(Array({{"listDepth", "3"}}));
  EXPECT_EQ(paragraph_.getListStyle(), kQdListStyleDisc);
  EXPECT_EQ(paragraph_.getListDepthIndex(), 2);
  // The direct setter refuses as well and does not clamp: the index stays 2.
  paragraph_.setListDepth(17);
  EXPECT_EQ(paragraph_.getListDepthIndex(), 2);
}

TEST_F(ParagraphAttributes, AListIndentMakesADiscList) {
  // The sign is dropped: -20 reads back as 20.
  paragraph_.setListIndent(-20);
  EXPECT_EQ(paragraph_.getListStyle(), kQdListStyleDisc);
  EXPECT_EQ(paragraph_.getListDepthIndex(), 0);
  EXPECT_EQ(paragraph_.getEffectiveListIndent(), 20);
  // The first indent shares the slot and takes it over.
  paragraph_.setFirstIndent(7);
  EXPECT_TRUE(paragraph_.hasAttribute(kQdParagraphHasListIndent));
  EXPECT_EQ(paragraph_.getEffectiveFirstIndent(), 7);
  // The two setters are not symmetrical. Setting the first indent left the list indent's bit on,
  // but setting the list indent takes the first indent's bit away.
  paragraph_.setListIndent(5);
  EXPECT_FALSE(paragraph_.hasAttribute(kQdParagraphHasFirstIndent));
}

TEST_F(ParagraphAttributes, SettersClamp) {
  struct Case {
    const char *key, *value;
    int32_t stored;
  } cases[] = {{"spaceAbove", "-5", 0},
               {"spaceAbove", "40000", 32767},
               {"spaceBelow", "12", 12},
               {"listIndex", "0", 1},
               {"listIndex", "70000", 65535}};
  // Values are kept as text and converted with atoi. A key that is neither of the two spacings
  // goes to setListIndex, so a new key in the table needs its own branch.
  for (const Case &c : cases) {
    QdParagraph paragraph;
    if (strcmp(c.key, "spaceAbove") == 0) {
      paragraph.setSpaceAbove(atoi(c.value));
      EXPECT_EQ(paragraph.getSpaceAbove(), c.stored) << c.value;
    } else if (strcmp(c.key, "spaceBelow") == 0) {
      paragraph.setSpaceBelow(atoi(c.value));
      EXPECT_EQ(paragraph.getSpaceBelow(), c.stored) << c.value;
    } else {
      // The index is held between 1 and 65535: 0 becomes 1 and 70000 becomes 65535. Spacing, by
      // contrast, starts at 0 and stops at 32767.
      paragraph.setListIndex(uint32_t(atoi(c.value)));
      EXPECT_EQ(paragraph.getListIndex(), c.stored) << c.value;
    }
  }
  // The width has a top of one byte: 511 reads back as 255.
  paragraph_.setBorderWidth(0x1FF);
  EXPECT_EQ(paragraph_.getBorderWidth(), 0xFF);
}

TEST_F(ParagraphAttributes, ClearingTheOnlyAttributeLeavesNoRecord) {
  paragraph_.setLeftIndent(10);
  ASSERT_TRUE(paragraph_.hasAttributes());
  // Each attribute has its own way to be cleared: nullopt for the indent, false for hidden, an
  // empty string for the metadata. The steps share one paragraph, so a bit left behind by one of
  // them would also fail the checks after it.
  paragraph_.setLeftIndent(std::nullopt);
  EXPECT_FALSE(paragraph_.hasAttributes());
  paragraph_.setHidden(true);
  EXPECT_TRUE(paragraph_.isHidden());
  paragraph_.setHidden(false);
  EXPECT_FALSE(paragraph_.hasAttributes());
  paragraph_.setMetadata(QdSTR("note"));
  paragraph_.setMetadata(kQdEmptyString);
  EXPECT_FALSE(paragraph_.hasAttributes());
}

TEST_F(ParagraphAttributes, TabAlignRefusesJustifyAndAnyOtherWord) {
  // Upper case and the blank after a comma are accepted in the words.
  EXPECT_TRUE(paragraph_.setTabAlign(QdSTR("left, Center,right")));
  EXPECT_EQ(paragraph_.getEffectiveTabAlignments(),
            (std::vector<uint32_t>{kQdTabAlignLeft, kQdTabAlignCenter, kQdTabAlignRight}));
  // The list is taken whole or not at all: "left" is valid, yet the three earlier alignments stay
  // because of the second word.
  EXPECT_FALSE(paragraph_.setTabAlign(QdSTR("left,justify")));
  EXPECT_EQ(paragraph_.getEffectiveTabAlignments().size(), 3u);
  // An empty list counts as success and clears the attribute, and with it the record.
  EXPECT_TRUE(paragraph_.setTabAlign(kQdEmptyString));
  EXPECT_FALSE(paragraph_.hasAttributes());
}

TEST_F(ParagraphAttributes, EffectiveValuesFollowTheRules) {
  // A field with vertical grid lines and a first indent of 9, so values taken from the field can
  // be told from the paragraph's own.
  struct Grid : QdParagraphOwner {
    bool getVGrid() const override { return true; }
    int16_t getFirstIndent() const override { return 9; }
  } field;
  paragraph_.setField(&field);
  EXPECT_TRUE(paragraph_.getEffectiveVGrid());
  // The field's vertical grid alone turns wrapping off, and it suppresses the field's first
  // indent, so 0 is seen and not 9. With no tab stops set, a single stop at 64 comes back and the
  // grid flag is raised.
  EXPECT_TRUE(paragraph_.getEffectiveDontWrap());
  EXPECT_EQ(paragraph_.getEffectiveFirstIndent(), 0);
  bool grid = false;
  EXPECT_EQ(paragraph_.getEffectiveTabStops(&grid), std::vector<uint16_t>{64});
  EXPECT_TRUE(grid);
  // A list never shows vertical grid lines, whatever its own vGrid says.
  paragraph_.setVGrid(true);
  paragraph_.setListStyle(kQdListStyleDecimal);
  EXPECT_FALSE(paragraph_.getEffectiveVGrid());
  // With the grid gone because of the list, the field's first indent of 9 shows again.
  EXPECT_EQ(paragraph_.getEffectiveFirstIndent(), 9);
  std::vector<uint16_t> stops;
  ASSERT_TRUE(QdTextParseTabStops(QdSTR("100,50,300"), &stops));
  // A stop smaller than the one before it is taken as a distance: 50 after 100 becomes 150, while
  // 300 is larger than 150 and stands as it is.
  EXPECT_EQ(stops, (std::vector<uint16_t>{100, 150, 300}));
  // One word that is not a number fails the whole list.
  EXPECT_FALSE(QdTextParseTabStops(QdSTR("10,x"), &stops));
}

TEST_F(ParagraphAttributes, AStyleArrayAppliesItsKeysInOrder) {
  paragraph_.setAttributesFromArray(Array({{"listStyle", "decimal"},
                                           {"listDepth", "2"},
                                           {"listIndent", "30"},
                                           {"firstIndent", "-4"},
                                           {"textAlign", "Right"},
                                           {"tabStops", "10,20"},
                                           {"backgroundColor", "255,0,0"},
                                           {"hGrid", "true"},
                                           {"hidden", "false"},
                                           {"padding", "junk"}}));
  EXPECT_EQ(paragraph_.getListStyle(), kQdListStyleDecimal);
  EXPECT_EQ(paragraph_.getListDepthIndex(), 1);
  // Both indent bits are on, which fits the first indent being applied after the list indent; the
  // other order would have cleared the first indent's bit. The shared slot therefore holds -4 and
  // not 30.
  EXPECT_TRUE(paragraph_.hasAttribute(kQdParagraphHasListIndent));
  EXPECT_TRUE(paragraph_.hasAttribute(kQdParagraphHasFirstIndent));
  EXPECT_EQ(paragraph_.getAttributes()->firstIndent, -4);
  EXPECT_EQ(paragraph_.getEffectiveTextAlign(), 2);
  // The top byte is masked off, so only the red, green and blue parts are compared.
  EXPECT_EQ(paragraph_.getAttributes()->backColor & 0xFFFFFF, 0xFF0000u);
  EXPECT_TRUE(paragraph_.getEffectiveHGrid());
  // A value that cannot be parsed drops its own key only; the other keys still apply.
  EXPECT_FALSE(paragraph_.hasAttribute(kQdParagraphHasPadding));
  EXPECT_FALSE(paragraph_.isHidden());
}

TEST_F(ParagraphAttributes, TheInterchangeCopyRoundTrips) {
  paragraph_.setListIndent(-12);
  paragraph_.setSpaceBelow(3);
  paragraph_.setTabStops(std::vector<uint16_t>{40, 80});
  paragraph_.setMetadata(QdSTR("m"));
  paragraph_.setHidden(true);
  // An explicit false is a stored value here, unlike setHidden(false), which removes its bit. The
  // copy must carry the presence bit as well, or it would fall back to the field's setting.
  paragraph_.setDontWrap(false);
  QdParagraphStyle style;
  paragraph_.exportStyle(&style);
  EXPECT_EQ(style.listIndent, 12);
  // Both bits of 0x88 must be set; other bits of the mask are not checked.
  EXPECT_EQ(style.mask1 & 0x88, 0x88);
  QdParagraph copy;
  copy.importStyle(style);
  EXPECT_EQ(copy.getSpaceBelow(), 3);
  EXPECT_EQ(copy.getEffectiveTabStops(), (std::vector<uint16_t>{40, 80}));
  EXPECT_TRUE(copy.isHidden());
  EXPECT_TRUE(copy.hasAttribute(kQdParagraphHasDontWrap));
  EXPECT_EQ(Utf8(copy.getMetadata()), "m");
  QdParagraph empty;
  // A style with nothing marked as present must not create an empty record.
  empty.importStyle(QdParagraphStyle{});
  EXPECT_FALSE(empty.hasAttributes());
}

TEST_F(ParagraphAttributes, TheStackFileFormRoundTripsAtEachVersion) {
  // Each version is written and read with the same number, so this checks that a version agrees
  // with itself, not that one can read another.
  for (uint32_t version : {5500u, 7000u, 8100u}) {
    QdParagraph paragraph;
    paragraph.setTextAlign(1);
    paragraph.setListStyle(kQdListStyleUpperRoman);
    paragraph.setListDepth(4);
    paragraph.setLeftIndent(-3);
    paragraph.setTabStops(std::vector<uint16_t>{10, 20, 30});
    paragraph.setBorderColor(QdSTR("0,0,255"));
    paragraph.setPadding(4);
    paragraph.setHidden(true);
    paragraph.setMetadata(QdSTR("meta"));
    paragraph.setListIndex(7);
    // Justify is accepted through this setter, although the text form in setTabAlign refuses it.
    paragraph.setTabAlignments({kQdTabAlignRight, kQdTabAlignJustify});
    QdTestMemoryHandle stream;
    ASSERT_EQ(paragraph.saveAttributes(stream, version), kQdIoStatusNormal);
    const std::vector<uint8_t> bytes = stream.bytes();
    // measureAttributes counts the record's contents without the two-byte length in front, hence
    // the 2.
    EXPECT_EQ(bytes.size(), paragraph.measureAttributes(version) + 2) << version;
    QdTestMemoryHandle input(bytes.data(), bytes.size());
    QdParagraph loaded;
    ASSERT_EQ(loaded.loadAttributes(input, version), kQdIoStatusNormal) << version;
    EXPECT_EQ(loaded.getAttributes()->presence, paragraph.getAttributes()->presence);
    EXPECT_EQ(loaded.getAttributes()->tabStops, paragraph.getAttributes()->tabStops);
    EXPECT_EQ(loaded.getEffectiveTabAlignments(), paragraph.getEffectiveTabAlignments());
    EXPECT_EQ(loaded.getListIndex(), 7);
    EXPECT_TRUE(loaded.isHidden());
    EXPECT_EQ(Utf8(loaded.getMetadata()), "meta");
    // Ending exactly at the last byte shows that the loader took everything the writer put out, so
    // whatever follows in a stack file would be read from the right place.
    EXPECT_EQ(QdOsTell(input), bytes.size());
  }
}

TEST_F(ParagraphAttributes, ARecordWithoutTheExtendedPartLoads) {
  // Length 4: the presence word (space above) and the space above, with no extended part;
  // the byte after the record is not read.
  const uint8_t bytes[] = {0x00, 0x04, 0x00, 0x20, 0x00, 0x09, 0xAA};
  QdTestMemoryHandle input(bytes, sizeof bytes);
  ASSERT_EQ(paragraph_.loadAttributes(input, 7000), kQdIoStatusNormal);
  EXPECT_EQ(paragraph_.getSpaceAbove(), 9);
  // What the extended part would have held reads as its default: not hidden, and list index 0, a
  // value that setListIndex itself never stores.
  EXPECT_FALSE(paragraph_.isHidden());
  EXPECT_EQ(paragraph_.getListIndex(), 0);
  // Two bytes of length and four of contents make 6, the offset of the 0xAA byte.
  EXPECT_EQ(QdOsTell(input), 6u);
}

TEST_F(ParagraphAttributes, CountsPastTheRecordFailTheLoad) {
  struct Case {
    std::vector<uint8_t> bytes;
  } cases[] = {
      // Tab stops: count 0x4000 in a record of 6 bytes.
      {{0x00, 0x06, 0x00, 0x80, 0x40, 0x00, 0x00, 0x01}},
      // Tab alignments: extended presence 8, count 300 with two bytes left.
      {{0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x01, 0x2C, 0x00, 0x01}},
      // A length past the end of the stream.
      {{0x00, 0x40, 0x00, 0x00}},
  };
  // In the first case 0x4000 asks for 16384 stops while two bytes are left; in the last the length
  // promises 64 bytes and two follow. Only failure is required, not a particular status.
  for (const Case &c : cases) {
    QdTestMemoryHandle input(c.bytes.data(), c.bytes.size());
    QdParagraph paragraph;
    EXPECT_NE(paragraph.loadAttributes(input, 7000), kQdIoStatusNormal);
  }
}

}  // namespace
