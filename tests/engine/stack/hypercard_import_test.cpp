// HyperCard files read into records, on small files the writer makes: the three envelopes, the
// blocks and their log lines, the BMAP row coder, icons, cursors and sounds, and files whose
// sizes and counts point past their bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/stack/stack.h"
#include "tests/engine/stack/hypercard_writer.h"

namespace {

using hc::Bytes;

// Copies the import log out and frees both engine objects it is given. The log is not tied to an
// importer, so the text holds whatever was logged since the last QdHyperCardSetImportLog(nullptr).
// Comparing it with one exact line therefore also shows that nothing else was logged.
std::string Log() {
  QdStringRef text = nullptr;
  EXPECT_TRUE(QdHyperCardCopyImportLog(&text));
  char *chars = nullptr;
  uint32_t count = 0;
  EXPECT_TRUE(QdStringConvertToNative(text, &chars, &count));
  // The length is passed in, so the copy does not depend on a terminator, and it has to happen
  // before the native buffer is freed.
  std::string result(chars, count);
  QdMemoryDeallocate(chars);
  QdValueRelease(text);
  return result;
}

// Clears the shared log first, so a later Log() shows only this file's lines. The tests expect 0
// for a file that was read and 2 for one that was refused, and give each file a fresh importer.
uint32_t Parse(const Bytes &file, QdHyperCardImporter *importer) {
  QdHyperCardSetImportLog(nullptr);
  return importer->parse(file.data(), file.size());
}

// 128 bytes are 32 rows of 32 one-bit pixels, 4 bytes a row.
Bytes Icon(uint8_t fill) {
  return Bytes(128, fill);
}

// A data fork of exactly size bytes: a short STAK block, padding and the tail.
Bytes DataForkOf(size_t size) {
  // The tail takes 12 bytes, so the STAK block gets the rest. Stak only pads and its shortest
  // block is 109 bytes, so the size is exact from 121 upwards.
  Bytes fork = hc::Stak(2, 0, 0, "", size - 12);
  Bytes tail = hc::Tail();
  fork.insert(fork.end(), tail.begin(), tail.end());
  return fork;
}

TEST(HyperCardEnvelopeTest, EachEnvelopeYieldsTheDataForkAndItsResources) {
  const Bytes resources = hc::ResourceFork({{"ICON", 2000, "star", Icon(0xF0)}});
  // 300 is chosen because it is no multiple of 128: MacBinary must add 84 bytes of padding, and a
  // reader that did not round up would look for the resource fork too early.
  const Bytes dataFork = DataForkOf(300);
  ASSERT_EQ(dataFork.size(), 300u);
  const Bytes macBinary = hc::MacBinary("Mac Stack", dataFork, resources);
  // 128 plus the data fork rounded up to 128.
  ASSERT_EQ(macBinary.size(), 512u + resources.size());
  const std::string binHex = hc::BinHex("Hex Stack", dataFork, resources);
  const Bytes binHexBytes(binHex.begin(), binHex.end());
  // A plain data fork carries neither a file name nor resources, so its row expects an empty name
  // and no icons.
  struct Case {
    const char *name;
    Bytes file;
    const char *fileName;
    size_t icons;
  } cases[] = {
      {"plain", dataFork, "", 0},
      {"MacBinary", macBinary, "Mac Stack", 1},
      {"BinHex", binHexBytes, "Hex Stack", 1},
  };
  for (const Case &c : cases) {
    QdHyperCardImporter importer;
    ASSERT_EQ(Parse(c.file, &importer), 0u) << c.name;
    EXPECT_EQ(importer.fileName, c.fileName) << c.name;
    ASSERT_EQ(importer.icons.size(), c.icons) << c.name;
    if (c.icons != 0) {
      EXPECT_EQ(importer.icons[0].id, 2000u);
      EXPECT_EQ(importer.icons[0].name, "star");
      EXPECT_EQ(importer.icons[0].imageBits, Icon(0xF0));
    }
  }
}

// Sends one script through the BinHex writer and the importer. The seven z become z, 0x90, 7, and
// each 0x90 of the script becomes 0x90 0x00, so a run count, an escaped marker directly after it
// and two escaped markers in a row are all decoded.
TEST(HyperCardEnvelopeTest, BinHexLineBreaksAndRunMarkersDecode) {
  // The stack script holds a literal 0x90 right after a run and a byte before it that must stay.
  std::string script = "on x\rput 1\r";
  script += std::string(7, 'z');
  script += "\x90q\x90\x90";
  // Kept apart from the literal above because the e would be read as a further hex digit of \x90.
  script += "end x";
  const Bytes dataFork = hc::Join({hc::Stak(2, 400, 300, script), hc::Tail()});
  // At 64 columns line breaks fall inside the coded data. At 1000 all of it fits on one line, as
  // the long zero stretches of the block shrink to a few runs.
  for (size_t columns : {64, 1000}) {
    const std::string text = hc::BinHex("S", dataFork, {}, columns);
    QdHyperCardImporter importer;
    ASSERT_EQ(Parse(Bytes(text.begin(), text.end()), &importer), 0u) << columns;
    Bytes expected(script.begin(), script.end());
    // The expected text goes through the same script conversion as the import, so a mismatch
    // points at the envelope decoding and not at the character mapping.
    const std::string converted = QdHcConvertScript(expected.data(), expected.size());
    EXPECT_EQ(importer.stackScript, converted) << columns;
    EXPECT_EQ(importer.cardWidth, 400);
    EXPECT_EQ(importer.cardHeight, 300);
  }
  // The decoded stream itself: a run and an escaped marker.
  const Bytes runs = hc::BinHexRuns({'a', 'a', 'a', 'a', 0x90, 'b'});
  EXPECT_EQ(runs, (Bytes{'a', 0x90, 4, 0x90, 0x00, 'b'}));
}

// Version 1 gives 512 by 342 even with 640 by 480 stored in the block. In version 2 a zero width
// discards the stored height as well: 0 by 480 becomes 512 by 342, not 512 by 480.
TEST(HyperCardEnvelopeTest, BlocksSetTheCardSizeAndLogWhatIsSkipped) {
  struct Case {
    uint8_t version;
    uint16_t width, height;
    uint16_t expectWidth, expectHeight;
  } cases[] = {{1, 640, 480, 512, 342}, {2, 640, 480, 640, 480}, {2, 0, 480, 512, 342}};
  for (const Case &c : cases) {
    QdHyperCardImporter importer;
    const Bytes file = hc::Join({hc::Stak(c.version, c.width, c.height), hc::Tail()});
    ASSERT_EQ(Parse(file, &importer), 0u);
    EXPECT_EQ(importer.cardWidth, c.expectWidth) << int(c.version);
    EXPECT_EQ(importer.cardHeight, c.expectHeight) << int(c.version);
  }
  hc::Card card;
  card.id = 77;
  QdHyperCardImporter importer;
  // The card stands after the unknown and the FREE block, so finding it shows that both were
  // stepped over by their sizes.
  const Bytes file = hc::Join({hc::Stak(2, 512, 342), hc::Block("XYZW", 0, Bytes(8, 1)),
                               hc::Block("FREE", 0, {}), hc::CardBlock(card), hc::Tail()});
  ASSERT_EQ(Parse(file, &importer), 0u);
  // The type is logged as hex, X Y Z W being 58 59 5a 57. FREE is skipped without a line.
  EXPECT_EQ(Log(), "Error: unknown section type -> 58595a57");
  ASSERT_EQ(importer.cards.size(), 1u);
  EXPECT_EQ(importer.cards[0].id, 77u);
}

// Each file breaks one rule and must give 2. Bytes{1, 2} is too short even for one block header.
TEST(HyperCardEnvelopeTest, FilesThatAreNoStackOrPointPastTheirBytesFail) {
  const Bytes good = hc::Join({hc::Stak(2, 512, 342), hc::Tail()});
  Bytes tooBig = good;
  // The first block's size field now reaches far past the end of the file.
  hc::PutAt(tooBig, 0, 0x7FFFFFF0, 4);
  Bytes tinyBlock = good;
  // A size of 4 is less than the 12-byte header that every block has, so stepping by it would land
  // inside the same header.
  hc::PutAt(tinyBlock, 0, 4, 4);
  // Cuts off exactly the TAIL block, which is a bare 12-byte header.
  Bytes noTail(good.begin(), good.end() - 12);
  Bytes futureVersion = hc::Join({hc::Stak(3, 512, 342), hc::Tail()});
  Bytes macBinaryOther = hc::MacBinary("x", good, {});
  // Offset 65 holds the file type, so this is a well-formed envelope around something that is not
  // a stack.
  hc::PutAt(macBinaryOther, 65, hc::Type("TEXT"), 4);
  // The coded data of a BinHex file starts at a colon, and this text has none.
  const std::string noColon = "BinHex but nothing follows";
  // The FF FF 53 54 block stands for 512 bytes, which this file does not have.
  Bytes shortSpecial =
      hc::Join({hc::Stak(2, 512, 342), hc::Block("\xFF\xFFST", 0, Bytes(8)), hc::Tail()});
  for (const Bytes &file : {tooBig, tinyBlock, noTail, futureVersion, macBinaryOther,
                            Bytes(noColon.begin(), noColon.end()), shortSpecial, Bytes{1, 2}}) {
    QdHyperCardImporter importer;
    EXPECT_EQ(Parse(file, &importer), 2u);
  }
  // With 512 bytes present the special block is stepped over whatever its size field says.
  Bytes special = hc::Block("\xFF\xFFST", 0, Bytes(500));
  hc::PutAt(special, 0, 12, 4);
  QdHyperCardImporter importer;
  EXPECT_EQ(Parse(hc::Join({hc::Stak(2, 512, 342), special, hc::Tail()}), &importer), 0u);
}

TEST(HyperCardEnvelopeTest, BadPartsAndContentsAreBoundedByTheirBlock) {
  hc::Card card;
  card.id = 5;
  hc::Part button;
  card.parts = {button, button};
  // The sign of the id tells whose part the text belongs to: -1 is part 1 of the card, 3 is part 3
  // of the background.
  card.contents = {{-1, "hello", {}}, {3, "background text", {}}};
  Bytes block = hc::CardBlock(card);
  QdHyperCardImporter importer;
  ASSERT_EQ(Parse(hc::Join({hc::Stak(2, 512, 342), block, hc::Tail()}), &importer), 0u);
  ASSERT_EQ(importer.cards.size(), 1u);
  const QdHcCardRecord &parsed = importer.cards[0];
  ASSERT_EQ(parsed.parts.size(), 2u);
  ASSERT_EQ(parsed.contents.size(), 2u);
  EXPECT_TRUE(parsed.contents[0].cardPart);
  EXPECT_EQ(parsed.contents[0].partId, 1);
  EXPECT_EQ(parsed.contents[0].text, "hello");
  EXPECT_FALSE(parsed.contents[1].cardPart);
  EXPECT_EQ(parsed.contents[1].partId, 3);
  // Text for a background part still records the card it was found on, here the block id 5.
  EXPECT_EQ(parsed.contents[1].cardId, 5u);

  // A part of size 0 ends the part list with a log line.
  Bytes zeroPart = block;
  // Parts start at offset 54 and the default part takes 34 bytes, so this clears the size word of
  // the second part, at 88. A size of 0 would never move the reader on.
  hc::PutAt(zeroPart, 54 + hc::PartBytes(button).size(), 0, 2);
  QdHyperCardImporter second;
  ASSERT_EQ(Parse(hc::Join({hc::Stak(2, 512, 342), zeroPart, hc::Tail()}), &second), 0u);
  // The first part is kept and the parse still succeeds.
  EXPECT_EQ(second.cards[0].parts.size(), 1u);
  EXPECT_EQ(Log(), "Error: part 2 of card 5 has size 0");

  // A style area longer than its entry drops the runs; one shorter than 2 bytes too.
  for (uint16_t styleSize : {0x8000 | 0x7000, 0x8000 | 1}) {
    hc::Card styled;
    styled.id = 6;
    styled.parts = {button};
    styled.contents = {{-1, "abcd", {{0, 1}}}};
    Bytes bytes = hc::CardBlock(styled);
    // After the 34-byte part come the entry's part id and size, two bytes each, and then the style
    // word, at offset 92.
    hc::PutAt(bytes, 54 + hc::PartBytes(button).size() + 4, styleSize, 2);
    QdHyperCardImporter third;
    ASSERT_EQ(Parse(hc::Join({hc::Stak(2, 512, 342), bytes, hc::Tail()}), &third), 0u);
    ASSERT_EQ(third.cards[0].contents.size(), 1u);
    EXPECT_TRUE(third.cards[0].contents[0].styleRuns.empty());
  }

  // Part and contents counts that claim more than the block holds read only what is there.
  Bytes overCount = block;
  // Offset 48 is the contents count.
  hc::PutAt(overCount, 48, 0xFFFF, 2);
  QdHyperCardImporter fourth;
  ASSERT_EQ(Parse(hc::Join({hc::Stak(2, 512, 342), overCount, hc::Tail()}), &fourth), 0u);
  // Only an upper bound is checked: what matters is that the claimed 65535 entries are not made,
  // not how the few bytes after the two real ones are read.
  EXPECT_LE(fourth.cards[0].contents.size(), 4u);
  Bytes overParts = block;
  // Offset 40 is the part count. The bytes after the two real parts are the contents, whose first
  // word is part id -1. Taken as a part size that is 0xFFFF, which points past the block, and here
  // the whole parse fails.
  hc::PutAt(overParts, 40, 0xFFFF, 2);
  QdHyperCardImporter fifth;
  EXPECT_EQ(Parse(hc::Join({hc::Stak(2, 512, 342), overParts, hc::Tail()}), &fifth), 2u);
}

// Builds the block by hand because CardBlock writes the version 2 layout. There the picture,
// background id, both counts and the first entry sit four bytes later, and the flags two bytes
// later.
TEST(HyperCardEnvelopeTest, VersionOneCardsPlaceTheirFieldsAndTextsAsThatVersionDoes) {
  hc::Body body;
  body.u32(12, 0);    // no picture
  body.u8(18, 0x40);  // flags
  body.u32(32, 900);  // background
  body.u16(36, 0);    // parts
  body.u16(44, 2);    // contents entries
  hc::Bytes entries;
  // An entry here is an id, a zero-terminated text and two more bytes, with no size word. The
  // first takes 14 bytes and the second 7, so entries are not padded to an even length and the
  // name follows at once.
  hc::Put(entries, uint16_t(-3), 2);
  hc::PutText(entries, "card\rtext");
  entries.insert(entries.end(), 2, 0);
  hc::Put(entries, 4, 2);
  hc::PutText(entries, "bg");
  entries.insert(entries.end(), 2, 0);
  hc::PutText(entries, "Old card");
  // The literal is split because the e of end would otherwise join the hex escape \xb2.
  hc::PutText(entries,
              "on x\r\xb2"
              "end x");
  body.raw(50, entries);
  QdHyperCardImporter importer;
  ASSERT_EQ(Parse(hc::Join({hc::Stak(1, 0, 0), hc::Block("CARD", 12, body.bytes), hc::Tail()}),
                  &importer),
            0u);
  ASSERT_EQ(importer.cards.size(), 1u);
  const QdHcCardRecord &card = importer.cards[0];
  EXPECT_EQ(card.backgroundId, 900u);
  EXPECT_EQ(card.flags, 0x40);
  ASSERT_EQ(card.contents.size(), 2u);
  EXPECT_TRUE(card.contents[0].cardPart);
  EXPECT_EQ(card.contents[0].partId, 3);
  EXPECT_EQ(card.contents[0].text, "card\ntext");
  EXPECT_FALSE(card.contents[1].cardPart);
  EXPECT_EQ(card.contents[1].partId, 4);
  EXPECT_EQ(card.name, "Old card");
  EXPECT_EQ(card.script, "on x\n<=end x");
}

// Decodes coded bytes as a bitmap of the width and height.
Bytes Decode(const Bytes &coded, uint32_t width, uint32_t height) {
  Bytes bits;
  EXPECT_TRUE(QdHcDecodeBitmap(coded.data(), coded.size(), width, height, &bits));
  return bits;
}

// Makes one row per fill byte; the default of 4 bytes suits a 32-pixel width.
Bytes Rows(std::initializer_list<uint8_t> fills, uint32_t rowBytes = 4) {
  Bytes out;
  for (uint8_t fill : fills) out.insert(out.end(), rowBytes, fill);
  return out;
}

TEST(HyperCardBitmapTest, RowBytesRoundWidthsUpToWholeWords) {
  // Rows are padded to whole 32-bit words, so 33 pixels need two words, 8 bytes.
  for (auto [width, bytes] : {std::pair{1u, 4u}, {32u, 4u}, {33u, 8u}, {64u, 8u}, {65u, 12u}})
    EXPECT_EQ(QdHcRowBytes(width), bytes) << width;
}

TEST(HyperCardBitmapTest, TheRowCoderWritesEachOpcodesRows) {
  QdHcResetPatterns();
  // All cases are 32 pixels wide, 4 bytes a row. In 0xA3 0x81 0x82 the low five bits of the prefix
  // repeat only the next opcode, three times. 0x21 means one zero and then two bytes, and such
  // runs may cross a row end: 0, 9, 8, 1 fill the first row and 2, 3, 4, 0 the second. In the
  // delta modes a zero difference repeats the unit to its left, so coded 1, 0, 0, 0 gives 1, 1, 1,
  // 1.
  struct Case {
    const char *name;
    Bytes coded;
    uint32_t height;
    Bytes rows;
  } cases[] = {
      {"A3 81 writes three white rows", {0xA3, 0x81, 0x82}, 4, Rows({0, 0, 0, 0xFF})},
      {"A0 81 writes none", {0xA0, 0x81, 0x82}, 2, Rows({0xFF, 0})},
      {"0x82 black and 0x85 the row above", {0x82, 0x85}, 2, Rows({0xFF, 0xFF})},
      {"0x86 the row two above", {0x82, 0x81, 0x86}, 3, Rows({0xFF, 0, 0xFF})},
      {"0x85 on the first row reads zeros", {0x85, 0x82}, 2, Rows({0, 0xFF})},
      {"0x84 before any 0x83 uses AA 55", {0xA3, 0x84}, 3, Rows({0xAA, 0x55, 0xAA})},
      {"0x80 copies a row", {0x80, 1, 2, 3, 4}, 1, {1, 2, 3, 4}},
      {"0x00-0x7F zeros then bytes", {0x21, 9, 8, 0x40, 1, 2, 3, 4}, 2, {0, 9, 8, 1, 2, 3, 4, 0}},
      {"a 0 prefix is skipped", {0x00, 0x40, 5, 6, 7, 8}, 1, {5, 6, 7, 8}},
      {"0xC1 copies 8 bytes", {0xC1, 1, 2, 3, 4, 5, 6, 7, 8}, 2, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"0xE1 writes 16 zeros", {0x82, 0xE1, 0x82}, 6, Rows({0xFF, 0, 0, 0, 0, 0xFF})},
      {"mode 0x8A copies the row above", {0x82, 0x8A, 0x04}, 2, Rows({0xFF, 0xFF})},
      {"mode 0x8B the row two above", {0x82, 0x81, 0x8B, 0x04}, 3, Rows({0xFF, 0, 0xFF})},
      {"mode 0x8F byte delta",
       {0x8F, 0x40, 0, 0, 0, 0, 0x40, 1, 0, 0, 0},
       2,
       {0, 0, 0, 0, 1, 1, 1, 1}},
      {"mode 0x88 16-bit delta",
       {0x88, 0x40, 0, 0, 0, 0, 0x40, 1, 2, 0, 0},
       2,
       {0, 0, 0, 0, 1, 2, 1, 2}},
      {"mode 0x8C bit delta from the first row",
       {0x8C, 0x40, 0x80, 0, 0, 0},
       1,
       {0xFF, 0xFF, 0xFF, 0xFF}},
      {"mode 0x8E 2-bit delta", {0x8E, 0x40, 0x40, 0, 0, 0}, 1, {0x55, 0x55, 0x55, 0x55}},
      {"data ending early leaves the rest white",
       {0x82, 0x40, 1},
       3,
       {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    // The pattern bytes outlive a bitmap, so without this reset a case could depend on the ones
    // before it.
    QdHcResetPatterns();
    EXPECT_EQ(Decode(c.coded, 32, c.height), c.rows) << c.name;
  }
  // 0x83 changes the shared pattern for bitmaps decoded later.
  QdHcResetPatterns();
  // 0x83 replaces the pattern byte of its own row only. Row 1 still draws 0x55, while the next
  // bitmap starts with 0x3C on row 0.
  EXPECT_EQ(Decode({0x83, 0x3C, 0x84}, 32, 2), Rows({0x3C, 0x55}));
  EXPECT_EQ(Decode({0x84}, 32, 1), Rows({0x3C}));
  // Puts the default pattern back for tests that run later in the same process.
  QdHcResetPatterns();
}

TEST(HyperCardBitmapTest, BadStreamsStopWithALogLineAndStayInTheBuffer) {
  QdHyperCardSetImportLog(nullptr);
  // Decoding stops at the unknown opcode, so the 0x82 after it draws nothing and rows 1 and 2 stay
  // white.
  EXPECT_EQ(Decode({0x82, 0x87, 0x82}, 32, 3), Rows({0xFF, 0, 0}));
  EXPECT_EQ(Log(), "Unknown BMAP opcode 87 at offset 1, line 1");
  QdHyperCardSetImportLog(nullptr);
  EXPECT_EQ(Decode({0x93}, 32, 1), Rows({0}));
  EXPECT_EQ(Log(), "Unknown BMAP opcode 93 at offset 0, line 0");
  // 31 black rows from the last row: the rows past the end go to the spare rows or nowhere.
  QdHyperCardSetImportLog(nullptr);
  // 0x81 fills row 0, then the prefix asks for 31 rows starting at row 1, the last one. Offset 3
  // in the log is the end of the coded bytes.
  EXPECT_EQ(Decode({0x81, 0xBF, 0x82}, 32, 2), Rows({0, 0xFF}));
  EXPECT_EQ(Log(), "Error: ran off end of image at offset 3 line 1");
  Bytes big;
  // Forty pairs ask for 1240 rows in an image of one row. The result must still be exactly 4
  // bytes.
  for (int i = 0; i < 40; i++) big.insert(big.end(), {0xBF, 0x82});
  EXPECT_EQ(Decode(big, 32, 1), Rows({0xFF}));
  // Sizes beyond the cap are refused before anything is allocated.
  Bytes bits;
  // 65535 pixels are 8192 bytes a row, so this size would need over 500 million bytes. Unlike a
  // bad opcode it makes the call return false.
  EXPECT_FALSE(QdHcDecodeBitmap(big.data(), big.size(), 65535, 65535, &bits));
}

TEST(HyperCardBitmapTest, BmapBlocksGiveRectanglesAndBits) {
  QdHcResetPatterns();
  QdHyperCardImporter importer;
  // Set by hand because parse(), which would read it from the STAK block, is not run here, and
  // Bmap writes the version 2 layout.
  importer.version = 2;
  const int16_t rect[4] = {10, 37, 12, 70};  // top, left, bottom, right
  Bytes block = hc::Bmap(900, rect, {0xA2, 0x82});
  QdHcImageRecord record;
  ASSERT_TRUE(QdHcParseBitmap(importer, block.data(), block.size(), &record));
  EXPECT_EQ(record.id, 900u);
  EXPECT_EQ(importer.maxId, 900u);
  // The sides are widened to multiples of 32: left 37 goes down to 32 and right 70 up to 96,
  // giving a width of 64 and 8 bytes a row. Top and bottom stay as they are.
  EXPECT_EQ(record.imageRect.left, 32);
  EXPECT_EQ(record.imageRect.top, 10);
  EXPECT_EQ(record.imageRect.width, 64);
  EXPECT_EQ(record.imageRect.height, 2);
  EXPECT_EQ(record.imageBits, Rows({0xFF, 0xFF}, 8));
  EXPECT_TRUE(record.maskBits.empty());
  // A bottom above the top gives no bitmap; a mask length past the block gives no image data.
  const int16_t upside[4] = {12, 0, 10, 32};
  Bytes flipped = hc::Bmap(901, upside, {0x82});
  QdHcImageRecord none;
  // The block still counts as parsed; only its bits are left empty.
  ASSERT_TRUE(QdHcParseBitmap(importer, flipped.data(), flipped.size(), &none));
  EXPECT_TRUE(none.imageBits.empty());
  Bytes pastEnd = hc::Bmap(902, rect, {0x82});
  // Offset 56 is the length of the mask data, and the image data starts after it. Added to 64 in
  // 32 bits, 0xFFFFFFF0 would wrap round to 48, back inside the block.
  hc::PutAt(pastEnd, 56, 0xFFFFFFF0, 4);
  QdHcImageRecord white;
  ASSERT_TRUE(QdHcParseBitmap(importer, pastEnd.data(), pastEnd.size(), &white));
  EXPECT_EQ(white.imageBits, Rows({0, 0}, 8));
  // A mask far from the picture would widen both past the pixel cap: no pixels are made.
  QdHcImageRecord apart = record;
  // Covering the picture and this mask together would take 32000 by 31992 pixels, about a billion,
  // though the two hold only a few bytes.
  apart.maskRect = {32000, 32000, 32, 2};
  apart.maskBits.assign(8, 0xFF);
  QdHcRect covered;
  std::vector<uint32_t> pixels;
  EXPECT_FALSE(QdHcImageRecordMakePixels(apart, &covered, &pixels));
  ASSERT_TRUE(QdHcImageRecordMakePixels(record, &covered, &pixels));
  // One 32-bit value for each pixel of the covered rectangle, 64 by 2.
  EXPECT_EQ(pixels.size(), 64u * 2);
}

TEST(HyperCardResourceTest, IconsCursorsAndSoundsFromTheirData) {
  QdHyperCardSetImportLog(nullptr);
  QdHyperCardImporter importer;
  std::vector<QdHcImageRecord> icons(17);
  // One importer takes all 17 icons because an icon's place follows from how many came before it,
  // not from its id. Sixteen cells of 32 pixels make a row, so number 15 is at 480, 0 and number
  // 16 starts the next row at 0, 32.
  for (int i = 0; i < 17; i++)
    ASSERT_TRUE(QdHcParseIcon(importer, uint16_t(100 + i), "", Icon(1).data(), 128, &icons[i]));
  EXPECT_EQ(icons[15].imageRect.left, 480);
  EXPECT_EQ(icons[15].imageRect.top, 0);
  EXPECT_EQ(icons[16].imageRect.left, 0);
  EXPECT_EQ(icons[16].imageRect.top, 32);
  QdHcImageRecord shortIcon;
  EXPECT_FALSE(QdHcParseIcon(importer, 7, "tiny", Icon(1).data(), 127, &shortIcon));
  EXPECT_EQ(Log(), "Error: icon id 7 \"tiny\" is too short");

  // A cursor is 32 bytes of image, 32 of mask and two words for the hot spot, the vertical one
  // first.
  Bytes cursor(68, 0);
  for (int i = 0; i < 32; i++) cursor[i] = uint8_t(i + 1);
  cursor[32] = 0xEE;
  hc::PutAt(cursor, 64, 5, 2);
  hc::PutAt(cursor, 66, 9, 2);
  QdHcImageRecord parsed;
  ASSERT_TRUE(QdHcParseCursor(importer, 128, "arrow", cursor.data(), cursor.size(), &parsed));
  EXPECT_EQ(parsed.yHot, 5);
  EXPECT_EQ(parsed.xHot, 9);
  EXPECT_EQ(parsed.imageRect.width, 16);
  EXPECT_EQ(parsed.maskRect.height, 16);
  // A 16-pixel row has 2 bytes in the resource but 4 in the record, so each pair is followed by
  // two zero bytes.
  EXPECT_EQ(Bytes(parsed.imageBits.begin(), parsed.imageBits.begin() + 8),
            (Bytes{1, 2, 0, 0, 3, 4, 0, 0}));
  EXPECT_EQ(parsed.maskBits[0], 0xEE);
  QdHcImageRecord shortCursor;
  // 67 bytes cut off the last byte of the hot spot.
  EXPECT_FALSE(QdHcParseCursor(importer, 129, "", cursor.data(), 67, &shortCursor));

  // A format-1 sound: header fields at 24 (count), 28 (rate), 40 (encoding), 41 (base note).
  auto sound = [](uint16_t rate, int8_t note, uint32_t count, size_t samples) {
    Bytes data(42, 0);
    hc::PutAt(data, 0, 1, 2);
    // The sound header starts at offset 20, which puts its count at 24, its encoding at 40 and its
    // first sample at 42.
    hc::PutAt(data, 16, 20, 4);
    hc::PutAt(data, 24, count, 4);
    hc::PutAt(data, 28, rate, 2);
    data[41] = uint8_t(note);
    // Samples are unsigned bytes with silence at 128. The record holds them signed, so 129 is read
    // back as 1.
    for (size_t i = 0; i < samples; i++) data.push_back(uint8_t(128 + i));
    return data;
  };
  // Note 60 leaves the rate alone and each 12 notes change it by a factor of two: 72 halves 11127
  // to 5563, rounded down, and 48 would double 40000 to 80000, over the 65535 limit. A rate of 0
  // is refused. A count of a million with three samples present is cut to 3.
  struct Case {
    uint16_t rate;
    int8_t note;
    uint32_t count;
    size_t samples;
    bool read;
    uint16_t expectRate;
    uint32_t expectCount;
  } cases[] = {
      {11127, 60, 4, 4, true, 11127, 4}, {11127, 72, 4, 4, true, 5563, 4},
      {40000, 48, 4, 4, false, 0, 0},  // twice the rate is more than 16 bits hold
      {0, 60, 4, 4, false, 0, 0},        {8000, 60, 1000000, 3, true, 8000, 3},
  };
  for (const Case &c : cases) {
    QdHcSoundRecord record;
    Bytes data = sound(c.rate, c.note, c.count, c.samples);
    EXPECT_EQ(QdHcParseSound(importer, 3, "beep", data.data(), data.size(), &record), c.read)
        << c.rate << " " << int(c.note);
    if (!c.read) continue;
    EXPECT_EQ(record.sampleRate, c.expectRate);
    EXPECT_EQ(record.sampleCount, c.expectCount);
    EXPECT_EQ(record.samples[1], 1);
  }
  // A sound that is not plain samples is dropped.
  Bytes compressed = sound(8000, 60, 4, 4);
  // Offset 40 is the encoding byte, which is 0 in the sounds above.
  compressed[40] = 0xFE;
  QdHcSoundRecord dropped;
  EXPECT_FALSE(QdHcParseSound(importer, 4, "", compressed.data(), compressed.size(), &dropped));
}

TEST(HyperCardResourceTest, ResourcesOfOtherTypesAreLoggedByTypeIdAndName) {
  const Bytes resources = hc::ResourceFork({{"ICON", 300, "", Icon(0)},
                                            {"XCMD", 17, "flash", Bytes(4, 0)},
                                            {"ICON", 301, "b", Icon(0)}});
  QdHyperCardImporter importer;
  const Bytes file = hc::MacBinary("S", hc::Join({hc::Stak(2, 512, 342), hc::Tail()}), resources);
  ASSERT_EQ(Parse(file, &importer), 0u);
  // The id is padded to five places, hence the run of spaces.
  EXPECT_EQ(Log(), "Not converting XCMD id    17 \"flash\"");
  ASSERT_EQ(importer.icons.size(), 2u);
  // The XCMD between the two icons takes no cell in the icon grid.
  EXPECT_EQ(importer.icons[1].imageRect.left, 32);
  // A map offset past the fork reads no resources.
  Bytes broken = resources;
  // Offset 8 of the fork is where ResourceFork writes the length of the data, and the map follows
  // the data. 256 plus 0xFFFFFF00 lies far past the fork, and in 32 bits the sum would wrap to 0.
  hc::PutAt(broken, 8, 0xFFFFFF00, 4);
  QdHyperCardImporter second;
  ASSERT_EQ(
      Parse(hc::MacBinary("S", hc::Join({hc::Stak(2, 512, 342), hc::Tail()}), broken), &second),
      0u);
  // Only the resources are lost; the stack itself is still read.
  EXPECT_TRUE(second.icons.empty());
}

TEST(HyperCardTextTest, TextScriptAndStyleConversions) {
  const uint8_t text[] = {'a', 13, 0x8A, 173};
  // In plain text 13 becomes a newline and the other bytes go through the character table, 173
  // among them.
  EXPECT_EQ(QdHcConvertText(text, 4),
            std::string("a\n") + char(kQdCharsetToNative[0x8A]) + char(kQdCharsetToNative[173]));
  const uint8_t script[] = {'a', 173, 'b', 178, 179, 194, 13};
  // Scripts treat some of the same bytes as operators: 173 becomes <>, 178 <= and 179 >=, while
  // 194 becomes a backslash. The text can grow, here from 7 bytes to 10.
  EXPECT_EQ(QdHcConvertScript(script, 7), "a<>b<=>=\\\n");
  struct Case {
    // 0xFFFF gives the same plain style as 0 and is not read as every bit set. 0x100, 0x200, 0x400
    // and 0x8000 each add one engine bit, 0x300 adds two, and 0x0800 has no counterpart and is
    // dropped.
    uint16_t hc, engine;
  } cases[] = {{0xFFFF, 0x55},  {0, 0x55},        {0x100, 0x57},  {0x200, 0x155},
               {0x400, 0x1055}, {0x8000, 0x4055}, {0x0800, 0x55}, {0x300, 0x157}};
  for (const Case &c : cases) EXPECT_EQ(QdHcConvertTextStyle(c.hc), c.engine) << c.hc;
}

}  // namespace
