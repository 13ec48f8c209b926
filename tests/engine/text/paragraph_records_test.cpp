// Paragraph and block records: the stored flags and offsets at 5500 and 7000, extended block
// records that land on their start field, long blocks at 8100, flags that are never saved,
// round trips at every version, old paragraphs without blocks, and the checks on what the
// file gives: blocks that do not cover the text, bad extended sizes, font indexes outside
// the table; old font names in the other platform's character set; records through a file on
// disk, whose handle holds no view in memory; the in-place and stepwise readers agreeing on
// every cut of a styled record; formats that are never written; writes the stream refuses;
// the bytes a fully styled paragraph saves to at each version; and typing into loaded text.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <utility>

#include "tests/engine/stack/stack_io_support.h"
#include "tests/engine/text/paragraph_fixture.h"
#include "tests/support/memory_handle.h"

namespace {

// A field whose stack font table holds one entry: "DejaVu Serif" 14 bold.
class TableField : public TestField {
 public:
  uint16_t findFontIndex(QdNameRef, uint16_t, uint16_t) const override { return 0; }
  bool getFontOfIndex(uint16_t index, QdNameRef *r_name, uint16_t *r_size,
                      uint16_t *r_style) const override {
    if (index != 0) return false;
    *r_name = QdNAME("DejaVu Serif");
    *r_size = 14;
    *r_style = 0x57;
    return true;
  }
};

class ParagraphRecords : public ParagraphFixture {
 protected:
  void SetUp() override {
    ParagraphFixture::SetUp();
    table_.font = field_.font;
  }
  std::vector<uint8_t> Saved(QdParagraph *paragraph, uint32_t version) {
    QdTestMemoryHandle stream;
    EXPECT_EQ(paragraph->save(stream, version), kQdIoStatusNormal);
    return stream.bytes();
  }
  // Loads a saved paragraph; the tag byte is read first as the field does.
  QdParagraph *Loaded(const std::vector<uint8_t> &bytes, uint32_t version,
                      QdIoStatus expected = kQdIoStatusNormal) {
    QdTestMemoryHandle stream(bytes.data(), bytes.size());
    uint8_t tag = 0;
    EXPECT_EQ(QdIoReadUInt8(&tag, stream), kQdIoStatusNormal);
    auto *paragraph = new QdParagraph;
    paragraph->setField(&table_);
    owned_.push_back(paragraph);
    EXPECT_EQ(paragraph->load(stream, version, tag == 26), expected) << version;
    if (expected == kQdIoStatusNormal) EXPECT_EQ(QdOsTell(stream), bytes.size()) << version;
    return paragraph;
  }
  // A paragraph of the table's field with every kind of block attribute, and a paragraph
  // attribute.
  QdParagraph *MakeStyled() {
    QdParagraph *paragraph = Make(u"plain \u00E9t\u00E9 bold \u4E00 end");
    paragraph->setField(&table_);
    QdBlock *bold = paragraph->getBlocks()->splitAt(6);
    bold->splitAt(16)->splitAt(18);
    bold->setTextStyle(uint16_t(0x57));
    const QdColor blue = {0, 0, 0xFFFF}, grey = {0x8080, 0x8080, 0x8080};
    bold->setForeColor(&blue);
    bold->setBackColor(&grey);
    bold->setTextShift(-3);
    bold->setLinkText(QdSTR("link"));
    bold->next()->setImageSource(QdSTR("pic"));
    bold->setTextFont(QdNAME("DejaVu Serif"));
    paragraph->setSpaceBelow(4);
    paragraph->listBlocks().back()->setMetadata(QdSTR("tail"));
    return paragraph;
  }
  static uint32_t U32(const std::vector<uint8_t> &bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
           uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
  }
  TableField table_;
};

TEST_F(ParagraphRecords, NativeTextAt5500HasNoUnicodeFlagAndNoFontIndex) {
  QdParagraph *paragraph = Make(u"abc");
  // tag, u16 length 4, "abc", 0, tag 13, flags, u16 start, u16 length.
  std::vector<uint8_t> bytes = Saved(paragraph, 5500);
  ASSERT_EQ(bytes.size(), 1 + 2 + 4 + 1 + 4 + 2 + 2);
  EXPECT_EQ(bytes[7], 13);
  EXPECT_EQ(U32(bytes, 8) & (kQdBlockFlagUnicode | kQdBlockFlagFontIndex), 0u);
  EXPECT_EQ(bytes[15], 3);
  // At 7000: UTF-8 with a compact length, bit 29 and a font index, offsets doubled.
  bytes = Saved(paragraph, 7000);
  ASSERT_EQ(bytes.size(), 1 + 2 + 3 + 1 + 4 + 2 + 2 + 2);
  const uint32_t flags = U32(bytes, 7);
  EXPECT_NE(flags & kQdBlockFlagUnicode, 0u);
  EXPECT_NE(flags & kQdBlockFlagFontIndex, 0u);
  EXPECT_EQ(flags & kQdBlockFontMask, kQdBlockFontMask);
  EXPECT_EQ(bytes[16], 6);
  // The whole plain record, and at 8100 with offsets of four bytes.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{12, 0, 3, 'a', 'b', 'c', 13, 0x27, 0, 0, 0x08, 0, 0, 0, 0,
                                         0, 6}));
  EXPECT_EQ(Saved(paragraph, 8100),
            (std::vector<uint8_t>{12, 0, 3, 'a', 'b', 'c', 13, 0x27, 0, 0, 0x08,
                                  0,  0, 0, 0,   0,   0,   0,  0,    0, 6}));
}

TEST_F(ParagraphRecords, AnExtendedBlockLandsOnItsStartField) {
  QdParagraph *paragraph = Make(u"abc");
  paragraph->getBlocks()->setMetadata(QdSTR("note"));
  const std::vector<uint8_t> bytes = Saved(paragraph, 5500);
  EXPECT_EQ(bytes[7], 27);
  // The size: flags 4 and the metadata 4 + 3, no font index.
  EXPECT_EQ(bytes[9], 11);
  QdParagraph *loaded = Loaded(bytes, 5500);
  EXPECT_EQ(Utf8(loaded->getBlocks()->getMetadata()), "note");
  EXPECT_EQ(Blocks(loaded), "0+3");
}

TEST_F(ParagraphRecords, RoundTripsAtEveryVersion) {
  for (uint32_t version : {2400u, 5500u, 7000u, 8100u}) {
    QdParagraph *paragraph = Make(u"plain \u00E9t\u00E9 bold \u4E00 end");
    QdBlock *bold = paragraph->getBlocks()->splitAt(6);
    bold->splitAt(16)->splitAt(18);
    bold->setTextStyle(uint16_t(0x57));
    const QdColor blue = {0, 0, 0xFFFF};
    bold->setForeColor(&blue);
    bold->setTextShift(-3);
    bold->setLinkText(QdSTR("link"));
    bold->setFlagged(true);
    bold->setVisited(true);
    paragraph->setSpaceBelow(4);
    paragraph->listBlocks().back()->setMetadata(QdSTR("tail"));
    QdParagraph *loaded = Loaded(Saved(paragraph, version), version);
    EXPECT_EQ(TextOf(loaded), TextOf(paragraph)) << version;
    EXPECT_EQ(Blocks(loaded), Blocks(paragraph)) << version;
    QdBlock *run = loaded->listBlocks()[1];
    uint16_t style = 0;
    EXPECT_TRUE(run->getTextStyle(&style)) << version;
    EXPECT_EQ(style, 0x57);
    QdColor color = {};
    EXPECT_TRUE(run->getForeColor(&color));
    EXPECT_EQ(color.blue, 0xFFFF);
    int16_t shift = 0;
    EXPECT_TRUE(run->getTextShift(&shift));
    EXPECT_EQ(shift, -3);
    EXPECT_EQ(Utf8(run->getLinkText()), "link");
    EXPECT_FALSE(run->hasFlag(kQdBlockFlagFlagged));
    EXPECT_FALSE(run->hasFlag(kQdBlockFlagVisited));
    EXPECT_EQ(loaded->getSpaceBelow(), version >= 5500 ? 4 : 0);
    EXPECT_EQ(Utf8(loaded->listBlocks().back()->getMetadata()), version >= 5500 ? "tail" : "");
  }
}

TEST_F(ParagraphRecords, ALongBlockRoundTripsAt8100) {
  QdParagraph *paragraph = Make(std::u16string(40000, u'x'));
  EXPECT_EQ(paragraph->getBlocks()->getMinimumFileVersion(), 8100u);
  QdParagraph *loaded = Loaded(Saved(paragraph, 8100), 8100);
  EXPECT_EQ(Blocks(loaded), "0+40000");
}

TEST_F(ParagraphRecords, AnOldParagraphWithoutBlocksKeepsAllItsBytes) {
  const std::vector<uint8_t> bytes = {12, 0, 4, 'a', 'b', 'c', 0, 99};
  QdTestMemoryHandle stream(bytes.data(), bytes.size());
  uint8_t tag = 0;
  QdIoReadUInt8(&tag, stream);
  QdParagraph paragraph;
  ASSERT_EQ(paragraph.load(stream, 2400, false), kQdIoStatusNormal);
  EXPECT_EQ(TextOf(&paragraph), u"abc");
  EXPECT_EQ(Blocks(&paragraph), "0+3");
  // The next record's tag is left for the reader.
  EXPECT_EQ(QdOsTell(stream), 7u);
}

TEST_F(ParagraphRecords, OldFontNamesFromTheOtherPlatformAreMapped) {
  // At 1300 a block holds its font in place: "Caf" and the other platform's e acute (0x8E),
  // size 12, style plain; its text is that byte too.
  const std::vector<uint8_t> bytes = {12,  0,   3,   'a',  0x8E, 0, 13, 0, 0,    0, 0x08, 0, 5,
                                      'C', 'a', 'f', 0x8E, 0,    0, 12, 0, 0x55, 0, 0,    0, 2};
  for (bool mapped : {true, false}) {
    QdTestMemoryHandle stream(bytes.data(), bytes.size());
    uint8_t tag = 0;
    ASSERT_EQ(QdIoReadUInt8(&tag, stream), kQdIoStatusNormal);
    QdParagraph paragraph;
    paragraph.setField(&table_);
    ASSERT_EQ(paragraph.load(stream, 1300, false, mapped), kQdIoStatusNormal);
    QdNameRef name = nullptr;
    ASSERT_TRUE(paragraph.getBlocks()->getTextFont(&name));
    // Unmapped, 0x8E is the native character set's own character (Z caron).
    EXPECT_EQ(Utf8(QdNameGetString(name)), mapped ? "Caf\xC3\xA9" : "Caf\xC5\xBD") << mapped;
    EXPECT_EQ(TextOf(&paragraph), mapped ? u"a\u00E9" : u"a\u017D") << mapped;
    uint16_t size = 0;
    EXPECT_TRUE(paragraph.getBlocks()->getTextSize(&size));
    EXPECT_EQ(size, 12);
  }
}

TEST_F(ParagraphRecords, BlocksThatDoNotCoverTheTextAreRebuilt) {
  // "abcd" at 7000 with one block of 2 units starting at unit 1 (bytes 2 and 4).
  const std::vector<uint8_t> bytes = {12, 0, 4, 'a', 'b', 'c', 'd', 13, 0x20, 0, 0, 0, 0, 2, 0, 4};
  QdParagraph *paragraph = Loaded(bytes, 7000);
  EXPECT_EQ(TextOf(paragraph), u"abcd");
  EXPECT_EQ(Blocks(paragraph), "0+4");
  // An old-format block starting past the data fails the paragraph.
  const std::vector<uint8_t> old = {12, 0, 3, 'a', 'b', 0, 13, 0, 0, 0, 0, 0, 9, 0, 1};
  Loaded(old, 2400, kQdIoStatusError);
}

TEST_F(ParagraphRecords, ExtendedSizesMustStayInTheRecord) {
  struct Case {
    std::vector<uint8_t> bytes;
  } cases[] = {
      // Size 2: the flags alone take 4, so the end lies behind the reader.
      {{12, 0, 2, 'a', 'b', 27, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2}},
      // Size 0x3000, past the end of the stream.
      {{12, 0, 2, 'a', 'b', 27, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
  };
  // Below 7000 the text comes with its blocks: the paragraph keeps none of it, and a block.
  for (const Case &c : cases) EXPECT_EQ(Blocks(Loaded(c.bytes, 5500, kQdIoStatusError)), "0+0");
}

TEST_F(ParagraphRecords, AFontIndexOutsideTheTableGivesNoFontOfItsOwn) {
  for (int16_t index : {int16_t(0), int16_t(7), int16_t(-1)}) {
    // "ab" at 7000, one block: flags bit 29 | bit 3, all font parts the block's own.
    std::vector<uint8_t> bytes = {12,
                                  0,
                                  2,
                                  'a',
                                  'b',
                                  13,
                                  0x20,
                                  0,
                                  0,
                                  0x08,
                                  uint8_t(uint16_t(index) >> 8),
                                  uint8_t(index & 0xFF),
                                  0,
                                  0,
                                  0,
                                  4};
    QdParagraph *paragraph = Loaded(bytes, 7000);
    QdBlock *block = paragraph->getBlocks();
    EXPECT_EQ(block->hasFontAttributes(), index == 0) << index;
    if (index == 0) {
      uint16_t size = 0;
      EXPECT_TRUE(block->getTextSize(&size));
      EXPECT_EQ(size, 14);
    }
  }
}

TEST_F(ParagraphRecords, RecordsRoundTripThroughAFileOnDisk) {
  char name[] = "/tmp/qd_paragraph_records_XXXXXX";
  const int descriptor = mkstemp(name);
  ASSERT_GE(descriptor, 0);
  close(descriptor);
  QdAutoRef<QdStringRef> path;
  ASSERT_TRUE(QdStringCreateWithNativeChars(name, uint32_t(strlen(name)), &path));
  const std::u16string texts[] = {u"plain words", u"caf\u00E9 \u4E00", u"",
                                  std::u16string(700, u'y')};
  for (uint32_t version : {7000u, 8100u}) {
    QdFileHandle *file = QdOsOpenFileEx(path, kQdOsOpenReadWriteEmptied, false, false, 0);
    ASSERT_NE(file, nullptr);
    std::vector<QdParagraph *> saved;
    for (const std::u16string &text : texts) {
      saved.push_back(Make(text));
      EXPECT_EQ(saved.back()->save(file, version), kQdIoStatusNormal);
    }
    ASSERT_TRUE(QdOsSeekSet(file, 0));
    for (QdParagraph *paragraph : saved) {
      uint8_t tag = 0;
      ASSERT_EQ(QdIoReadUInt8(&tag, file), kQdIoStatusNormal);
      auto *loaded = new QdParagraph;
      owned_.push_back(loaded);
      EXPECT_EQ(loaded->load(file, version, tag == 26), kQdIoStatusNormal) << version;
      EXPECT_EQ(TextOf(loaded), TextOf(paragraph)) << version;
      EXPECT_EQ(Blocks(loaded), Blocks(paragraph)) << version;
    }
    EXPECT_TRUE(QdOsIsEof(file) || QdOsGetRemaining(file) == 0);
    QdOsCloseFile(file);
  }
  unlink(name);
}

// The reader in place (handles over memory) and the stepwise one (other handles) take the same
// records and refuse the same ones: each cut of a styled paragraph's record, at each version,
// gives both the same status, position, text, blocks and bytes saved again.
TEST_F(ParagraphRecords, BothReadersAgreeOnEveryCutOfARecord) {
  for (uint32_t version : {2400u, 5500u, 7000u, 8100u}) {
    QdParagraph *paragraph = MakeStyled();
    const std::vector<uint8_t> whole = Saved(paragraph, version);
    for (size_t cut = 1; cut <= whole.size(); cut++) {
      QdTestMemoryHandle view(whole.data(), cut);
      StreamedHandle stepwise(Bytes(whole.begin(), whole.begin() + cut));
      QdParagraph *loaded[2] = {};
      QdIoStatus status[2] = {};
      QdFileHandle *streams[2] = {view, &stepwise};
      for (int i = 0; i < 2; i++) {
        QdOsSeekSet(streams[i], 1);
        loaded[i] = QdParagraph::CreateByLoading(streams[i], version, whole[0] == 26, false,
                                                 &table_, &status[i]);
        owned_.push_back(loaded[i]);
      }
      ASSERT_EQ(status[0], status[1]) << version << " " << cut;
      EXPECT_EQ(TextOf(loaded[0]), TextOf(loaded[1])) << version << " " << cut;
      EXPECT_EQ(Blocks(loaded[0]), Blocks(loaded[1])) << version << " " << cut;
      if (status[0] != kQdIoStatusNormal) continue;
      EXPECT_EQ(QdOsTell(view), QdOsTell(&stepwise)) << version << " " << cut;
      EXPECT_EQ(Saved(loaded[0], version), Saved(loaded[1], version)) << version << " " << cut;
    }
    EXPECT_EQ(Saved(owned_.back(), version), whole) << version;
  }
}

// A block record's flag word decides what is read after it and which flags the block keeps:
// the in-place reader and the stepwise one agree on each word, at each version, whether the
// record is plain (flags never kept, font bits with every part inherited, a metadata bit
// without the extended form) or holds more (font parts of its own, a colour, a short record).
TEST_F(ParagraphRecords, BothReadersAgreeOnEveryBlockFlagWord) {
  const uint32_t words[] = {0x20000000, 0x27000000, 0x27000008, 0x3F8C8008, 0x27048008,
                            0x20000008, 0x25000008, 0x27004008, 0x00000000, 0x07000008};
  for (uint32_t version : {2400u, 5500u, 7000u, 8100u}) {
    const size_t offsetBytes = version >= 8100 ? 4 : 2;
    const std::vector<uint8_t> saved = Saved(Make(u"ab"), version);
    // The plain block the save wrote ends the record: tag, flags, a font index from 7000 on,
    // and the two offsets.
    const size_t blockBytes = 1 + 4 + (version >= 7000 ? 2 : 0) + 2 * offsetBytes;
    const std::vector<uint8_t> text(saved.begin(), saved.end() - blockBytes);
    const uint32_t length = version >= 7000 ? 4 : 2;
    for (uint32_t word : words) {
      std::vector<uint8_t> whole = text;
      whole.push_back(13);
      for (int shift = 24; shift >= 0; shift -= 8) whole.push_back(uint8_t(word >> shift));
      if ((word & kQdBlockFlagFontIndex) != 0) whole.insert(whole.end(), {0, 0});
      for (uint32_t offset : {0u, length})
        for (size_t at = offsetBytes; at-- > 0;) whole.push_back(uint8_t(offset >> (8 * at)));
      QdTestMemoryHandle view(whole.data(), whole.size());
      StreamedHandle stepwise(whole);
      QdParagraph *loaded[2] = {};
      QdIoStatus status[2] = {};
      QdFileHandle *streams[2] = {view, &stepwise};
      for (int i = 0; i < 2; i++) {
        QdOsSeekSet(streams[i], 1);
        loaded[i] =
            QdParagraph::CreateByLoading(streams[i], version, false, false, &table_, &status[i]);
        owned_.push_back(loaded[i]);
      }
      std::ostringstream where;
      where << version << " " << std::hex << word;
      ASSERT_EQ(status[0], status[1]) << where.str();
      EXPECT_EQ(TextOf(loaded[0]), TextOf(loaded[1])) << where.str();
      EXPECT_EQ(Blocks(loaded[0]), Blocks(loaded[1])) << where.str();
      const QdBlock *blocks[2] = {loaded[0]->getBlocks(), loaded[1]->getBlocks()};
      EXPECT_EQ(blocks[0]->getFlags(), blocks[1]->getFlags()) << where.str();
      EXPECT_EQ(blocks[0]->hasFontAttributes(), blocks[1]->hasFontAttributes()) << where.str();
      if (status[0] != kQdIoStatusNormal) continue;
      EXPECT_EQ(QdOsTell(view), QdOsTell(&stepwise)) << where.str();
      EXPECT_EQ(Saved(loaded[0], version), Saved(loaded[1], version)) << where.str();
    }
  }
}

// Text read from a record may carry a native form that stands in '?' for what it cannot hold;
// a save writes the text itself, so the record saved again is the record read.
TEST_F(ParagraphRecords, TextReadFromARecordSavesAsItWasRead) {
  for (uint32_t version : {7000u, 8100u}) {
    for (const std::u16string &text :
         {std::u16string(u"caf\u00E9 \u4E00"), std::u16string(u"\uFFFD\U0009670A\uFFFD")}) {
      const std::vector<uint8_t> saved = Saved(Make(text), version);
      QdParagraph *loaded = Loaded(saved, version);
      EXPECT_EQ(Saved(loaded, version), saved) << version;
      EXPECT_EQ(TextOf(Loaded(Saved(loaded, version), version)), text) << version;
    }
  }
}

// Formats before 2000 (fonts in place to 1300, background colours with their names) are read
// but never written: a save in one fails and writes nothing, plain text or styled. From 2000
// on a styled paragraph reads back as it was.
TEST_F(ParagraphRecords, NoRecordIsWrittenInAFormatItsReaderWouldMisread) {
  QdParagraph *styled = MakeStyled();
  QdParagraph *loaded = Loaded(Saved(styled, 2000), 2000);
  EXPECT_EQ(TextOf(loaded), TextOf(styled));
  EXPECT_EQ(Blocks(loaded), Blocks(styled));
  for (uint32_t version : {1300u, 1999u}) {
    for (QdParagraph *paragraph : {Make(u"plain"), MakeStyled()}) {
      QdTestMemoryHandle stream;
      EXPECT_EQ(paragraph->save(stream, version), kQdIoStatusError) << version;
      EXPECT_EQ(stream.size(), 0u) << version;
      EXPECT_EQ(paragraph->getBlocks()->save(stream, version, true, false), kQdIoStatusError);
      EXPECT_EQ(stream.size(), 0u) << version;
    }
  }
}

TEST_F(ParagraphRecords, AWriteTheStreamRefusesFailsTheSave) {
  // A read-only memory handle takes no byte, whether the text is short or long.
  const uint8_t bytes[1] = {};
  for (size_t length : {size_t(3), size_t(2000)}) {
    QdParagraph *paragraph = Make(std::u16string(length, u'z'));
    QdTestMemoryHandle stream(bytes, sizeof bytes);
    EXPECT_NE(paragraph->save(stream, 8100), kQdIoStatusNormal) << length;
  }
}

// The bytes a paragraph with every kind of attribute saves to, at each version: the stored
// format does not move.
TEST_F(ParagraphRecords, SavedBytesStayAsTheFormatHasThem) {
  struct Case {
    uint32_t version;
    const char *hex;
  } cases[] = {
      {2400,
       "0c00290070006c00610069006e002000e9007400e900200062006f006c006400204e00002000"
       "65006e0064000d2700000800000000000c0d22234008000000000000ffff808080808080fffd"
       "00056c696e6b00000c00140d274000080000000470696300002000040d270000080000002400"
       "04"},
      {5500,
       "1a00290070006c00610069006e002000e9007400e900200062006f006c006400204e00002000"
       "65006e0064000004004000040d2700000800000000000c0d22234008000000000000ffff8080"
       "80808080fffd00056c696e6b00000c00140d274000080000000470696300002000041b000d27"
       "008008000000057461696c0000240004"},
      {7000,
       "1a0018706c61696e20c3a974c3a920626f6c6420e4b88020656e640004004000040d27000008"
       "00000000000c0d22234008000000000000ffff808080808080fffd00046c696e6b000c00140d"
       "2740000800000003706963002000041b000c27008008000000047461696c00240004"},
      {8100,
       "1a0018706c61696e20c3a974c3a920626f6c6420e4b88020656e640004004000040d27000008"
       "0000000000000000000c0d22234008000000000000ffff808080808080fffd00046c696e6b00"
       "00000c000000140d274000080000000370696300000020000000041b000c2700800800000004"
       "7461696c0000002400000004"},
  };
  for (const Case &c : cases) {
    QdParagraph *paragraph = MakeStyled();
    std::string hex;
    for (uint8_t byte : Saved(paragraph, c.version)) {
      static const char kDigits[] = "0123456789abcdef";
      hex += kDigits[byte >> 4];
      hex += kDigits[byte & 15];
    }
    EXPECT_EQ(hex, c.hex) << c.version;
  }
}

}  // namespace

// A loaded paragraph's text is made at its stored length; typing into it, in the middle and
// past the end, and saving again keep every character, in old and new formats.
TEST_F(ParagraphRecords, ALoadedParagraphTakesTypingPastItsStoredLength) {
  const std::u16string typed(80, u'k');
  for (uint32_t version : {2400u, 7000u, 8100u}) {
    for (const std::u16string &text :
         {std::u16string(u"abc"), std::u16string(u"caf\u00E9 \u4E00"), std::u16string(150, u'w')}) {
      QdParagraph *loaded = Loaded(Saved(Make(text), version), version);
      loaded->setCursor(1);
      loaded->insertText(QdSTR("-"));
      loaded->setCursor(loaded->getTextLength());
      QdAutoRef<QdStringRef> more;
      ASSERT_TRUE(QdStringCreateWithChars(typed.data(), uint32_t(typed.size()), &more));
      loaded->insertText(more);
      const std::u16string expected = text.substr(0, 1) + u"-" + text.substr(1) + typed;
      EXPECT_EQ(TextOf(loaded), expected) << version;
      EXPECT_EQ(TextOf(Loaded(Saved(loaded, version), version)), expected) << version;
    }
  }
}

// A paragraph loaded with one plain block over its text leaves that block to be made when it is
// first asked for, and ASCII text its string. Every kind of edit, query and save of such a
// paragraph ends as it does on the same paragraph whose block and string were made at once: the
// same text, blocks, cursor and saved bytes.
TEST_F(ParagraphRecords, ABlockOrTextLeftToMakeActsAsTheLoadedOne) {
  for (const std::u16string text :
       {std::u16string(u"caf\u00E9 au lait"), std::u16string(u"cafe au lait")}) {
    const bool ascii = text.find(u'\u00E9') == std::u16string::npos;
    const std::pair<const char *, std::function<void(QdParagraph *)>> edits[] = {
        {"nothing", [](QdParagraph *) {}},
        {"typing inside",
         [](QdParagraph *p) {
           p->setCursor(1);
           p->insertText(QdSTR("-"));
         }},
        {"typing at the end",
         [](QdParagraph *p) {
           p->setCursor(p->getTextLength());
           p->insertText(QdSTR(" noir"));
         }},
        {"typing a line break",
         [](QdParagraph *p) {
           p->setCursor(2);
           p->insertText(QdSTR("x\ny"));
         }},
        {"deleting a mark",
         [](QdParagraph *p) {
           p->setCursor(4);
           QdParagraph *deleted = nullptr;
           p->deleteForKey(2, &deleted);
           delete deleted;
         }},
        {"deleting a character",
         [](QdParagraph *p) {
           p->setCursor(6);
           QdParagraph *deleted = nullptr;
           p->deleteForKey(1, &deleted);
           delete deleted;
         }},
        {"deleting a range", [](QdParagraph *p) { p->deleteRange(1, 3, 0); }},
        {"deleting keeping the style", [](QdParagraph *p) { p->deleteRange(0, 2, 2); }},
        {"splitting", [](QdParagraph *p) { p->splitAt(5); }},
        {"splitting at the start", [](QdParagraph *p) { p->splitAt(0); }},
        {"replacing the text", [](QdParagraph *p) { p->replaceTextKeepingBlocks(QdSTR("other")); }},
        {"appending a run", [](QdParagraph *p) { p->appendRun(QdSTR(" sucre"))->setTextSize(9); }},
        {"styling a block", [](QdParagraph *p) { p->findBlock(2)->splitAt(2)->setTextSize(9); }},
        {"opening and laying out",
         [this](QdParagraph *p) {
           p->open(field_.font);
           p->layout(true, false);
         }},
        {"copying a range",
         [this](QdParagraph *p) {
           QdParagraph *copy = p->copyRange(1, 6);
           owned_.push_back(copy);
           EXPECT_EQ(Blocks(copy), "0+5");
         }},
        {"copying the paragraph",
         [this, &text](QdParagraph *p) {
           auto *copy = new QdParagraph(*p);
           owned_.push_back(copy);
           EXPECT_EQ(TextOf(copy), text);
           copy->setCursor(2);
           copy->insertText(QdSTR("+"));
           EXPECT_EQ(TextOf(p), text);
         }},
        {"counting characters",
         [&text](QdParagraph *p) { EXPECT_EQ(p->getTextLength(true), int32_t(text.size())); }},
    };
    for (uint32_t version : {7000u, 8100u}) {
      const std::vector<uint8_t> record = Saved(Make(text), version);
      for (const auto &[name, edit] : edits) {
        QdParagraph *made = Loaded(record, version);
        ASSERT_NE(made->getBlocks(), nullptr);
        ASSERT_NE(made->getText(), nullptr);
        EXPECT_FALSE(made->hasTextToMake());
        QdParagraph *left = Loaded(record, version);
        EXPECT_TRUE(left->hasBlockToMake()) << version << " " << name;
        EXPECT_EQ(left->hasTextToMake(), ascii) << version << " " << name;
        edit(made);
        edit(left);
        EXPECT_EQ(TextOf(left), TextOf(made)) << version << " " << name;
        EXPECT_EQ(left->getCursor(), made->getCursor()) << version << " " << name;
        std::vector<QdParagraph *> rings[2] = {{made}, {left}};
        for (auto &ring : rings)
          for (QdParagraph *p = ring[0]->next(); p != ring[0]; p = p->next()) ring.push_back(p);
        ASSERT_EQ(rings[1].size(), rings[0].size()) << version << " " << name;
        for (size_t i = 0; i < rings[0].size(); i++) {
          EXPECT_EQ(Blocks(rings[1][i]), Blocks(rings[0][i])) << version << " " << name;
          EXPECT_EQ(Saved(rings[1][i], version), Saved(rings[0][i], version))
              << version << " " << name;
        }
      }
      // A join takes the next paragraph's blocks, made or not, into one whose block is made or
      // not.
      std::string joinedBlocks;
      std::vector<uint8_t> joinedBytes;
      for (int made = 3; made >= 0; made--) {
        QdParagraph *first = Loaded(record, version);
        QdTestMemoryHandle stream(record.data() + 1, record.size() - 1);
        QdIoStatus status = kQdIoStatusError;
        // The join deletes the paragraph it takes.
        QdParagraph *second =
            QdParagraph::CreateByLoading(stream, version, record[0] == 26, false, &table_, &status);
        ASSERT_EQ(status, kQdIoStatusNormal);
        if ((made & 1) != 0) first->getBlocks();
        if ((made & 2) != 0) second->getBlocks();
        second->insertBefore(first->getNext());
        ASSERT_TRUE(first->joinNext(false));
        EXPECT_EQ(TextOf(first), text + text) << version << " " << made;
        if (made == 3) {
          joinedBlocks = Blocks(first);
          joinedBytes = Saved(first, version);
          continue;
        }
        EXPECT_EQ(Blocks(first), joinedBlocks) << version << " " << made;
        EXPECT_EQ(Saved(first, version), joinedBytes) << version << " " << made;
      }
    }
  }
}

namespace {

// A field whose table holds its own font at index 5 and anything else at 1, counting lookups.
class IndexedField : public TableField {
 public:
  mutable int lookups = 0;
  uint16_t findFontIndex(QdNameRef name, uint16_t size, uint16_t style) const override {
    lookups++;
    return name == QdFontGetName(font) && size == QdFontGetSize(font) && style == 0x55 ? 5 : 1;
  }
};

}  // namespace

// A plain paragraph saved with its loaded block still to make writes the bytes the made block
// writes, with the field's font index, and leaves the block unmade; an index kept through the
// save serves every paragraph of the field after the first.
TEST_F(ParagraphRecords, ABlockLeftToMakeSavesWithoutBeingMade) {
  IndexedField field;
  field.font = field_.font;
  for (uint32_t version : {7000u, 8100u}) {
    for (const std::u16string &text : {std::u16string(u"plain"), std::u16string()}) {
      const std::vector<uint8_t> record = Saved(Make(text), version);
      QdParagraph *loaded[2] = {};
      for (QdParagraph *&paragraph : loaded) {
        QdTestMemoryHandle stream(record.data() + 1, record.size() - 1);
        QdIoStatus status = kQdIoStatusError;
        paragraph = QdParagraph::CreateByLoading(stream, version, false, false, &field, &status);
        owned_.push_back(paragraph);
        ASSERT_EQ(status, kQdIoStatusNormal);
      }
      loaded[1]->getBlocks();
      std::vector<uint8_t> saved[2];
      for (int i = 0; i < 2; i++) {
        QdInheritedFontIndex fonts;
        field.lookups = 0;
        QdTestMemoryHandle stream;
        for (int round = 0; round < 2; round++)
          ASSERT_EQ(loaded[i]->save(stream, version, &fonts), kQdIoStatusNormal);
        EXPECT_EQ(field.lookups, 1) << version << " " << i;
        saved[i] = stream.bytes();
      }
      EXPECT_EQ(saved[0], saved[1]) << version;
      EXPECT_TRUE(loaded[0]->hasBlockToMake()) << version;
      EXPECT_TRUE(loaded[0]->hasTextToMake()) << version;
      // The index follows the block's tag and flags at the end of the record.
      const size_t offsets = version >= 8100 ? 8 : 4;
      ASSERT_GE(saved[0].size(), 2 * (offsets + 2));
      EXPECT_EQ(saved[0][saved[0].size() - offsets - 1], 5) << version;
      // Without a kept index each save looks it up, to the same bytes.
      EXPECT_EQ(Saved(loaded[0], version), Saved(loaded[1], version)) << version;
      EXPECT_TRUE(loaded[0]->hasBlockToMake()) << version;
    }
  }
}
