// The logical font table: search and growth, the fallback entry, the file form with its
// Unicode marks in both string forms, and the walk that collects the fonts of objects and of
// text blocks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/engine/stack/stand_in_controls.h"

namespace {

// Checks a table that maps each combination of font name, style, size and Unicode bit to an index.
// Some tests go through the QdLogicalFontTable functions, which share one global table, and others
// load bytes into a local QdLogicalFontTable so the two cannot mix. The collector tests run
// QdLogicalFontTableBuild over objects and read the global table back through Entries as strings.
// Expected indices and counts assume an empty global table at the start, so the fixture clears it
// after each test.
class LogicalFontTable : public testing::Test {
 protected:
  void TearDown() override { QdLogicalFontTableClear(); }
};

TEST_F(LogicalFontTable, FindAddAndFallback) {
  QdNameRef name;
  uint16_t style, size;
  bool unicode;
  // The table is still empty here, so this index names no entry and the getter fills in the
  // fallback: Helvetica, style 85, size 14.
  QdLogicalFontTableGet(0xFFFF, &name, &style, &size, &unicode);
  EXPECT_EQ(name, QdNAME("Helvetica"));
  EXPECT_EQ(style, 85);
  EXPECT_EQ(size, 14);
  EXPECT_FALSE(unicode);

  EXPECT_EQ(QdLogicalFontTableFindOrAdd(QdNAME("Arial"), 85, 12, false, true), 0u);
  // The Unicode bit is part of the key: the same name, style and size with the bit set gets an
  // entry of its own.
  EXPECT_EQ(QdLogicalFontTableFindOrAdd(QdNAME("Arial"), 85, 12, true, true), 1u);
  EXPECT_EQ(QdLogicalFontTableFindOrAdd(QdNAME("Arial"), 85, 12, false, true), 0u);
  // A failed search returns the last index, here 1 of two entries, so the result alone does not
  // prove a match. With the add flag false, findOrAdd answers the same way.
  EXPECT_EQ(QdLogicalFontTableFind(QdNAME("Courier"), 85, 12, false), 1u) << "the last index";
  EXPECT_EQ(QdLogicalFontTableFindOrAdd(QdNAME("Courier"), 85, 12, false, false), 1u);
  // Forty sizes give forty distinct entries, 42 with the two Arial ones. Growth must leave the
  // earlier indices valid, which entry 1 shows below.
  for (uint16_t i = 0; i < 40; ++i)
    QdLogicalFontTableFindOrAdd(QdNAME("Times"), 85, i, false, true);
  EXPECT_EQ(QdLogicalFontTableGetCount(), 42u);
  QdLogicalFontTableGet(1, &name, &style, &size, &unicode);
  EXPECT_EQ(name, QdNAME("Arial"));
  EXPECT_EQ(size, 12);
  EXPECT_TRUE(unicode);
}

TEST_F(LogicalFontTable, AFullTableAddsNothingItsCountCannotHold) {
  // The count fills both bytes, and each 8-byte record holds size 12, style 85 and a length of 2
  // that covers 'F' and its closing zero.
  Bytes bytes{0xFF, 0xFF};
  for (uint32_t i = 0; i < kQdLogicalFontTableMaxCount; ++i)
    bytes.insert(bytes.end(), {0, 12, 0, 85, 0, 2, 'F', 0});
  Reader in(bytes);
  QdLogicalFontTable table;
  ASSERT_EQ(table.load(in.get(), 5500, false), kQdIoStatusNormal);
  // Nothing is added even though the add flag is true; the caller gets the last index, 0xFFFE, as
  // for a failed search.
  EXPECT_EQ(table.findOrAdd(QdNAME("New"), 85, 12, false, true), 0xFFFEu);
  EXPECT_EQ(table.getCount(), kQdLogicalFontTableMaxCount);
  // The count is saved in 16 bits, so one more entry would wrap it to zero and a reader would lose
  // the whole table.
  Bytes saved = Written([&](QdFileHandle *h) { return table.save(h, 5500); });
  EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 2), (Bytes{0xFF, 0xFF}));
}

TEST_F(LogicalFontTable, FileFormRoundTripsInBothVersions) {
  EXPECT_EQ(Written([](QdFileHandle *h) { return QdLogicalFontTableSave(h, 8100); }),
            (Bytes{0, 0}));
  QdLogicalFontTableFindOrAdd(QdNAME("Arial"), 1, 12, false, true);
  QdLogicalFontTableFindOrAdd(QdNAME("Arial"), 1, 12, true, true);
  Bytes modern = Written([](QdFileHandle *h) { return QdLogicalFontTableSave(h, 7000); });
  // After the count, each entry is size, style, then a counted name, the reverse of the style and
  // size order in the calls. The Unicode bit has no field: it lengthens the name from 5 bytes to
  // 13 with ",unicode".
  EXPECT_EQ(modern,
            (Bytes{0, 2, 0,  12,  0,   1,   0,   5,   'A', 'r', 'i', 'a', 'l', 0,   12,  0,
                   1, 0, 13, 'A', 'r', 'i', 'a', 'l', ',', 'u', 'n', 'i', 'c', 'o', 'd', 'e'}));
  Bytes old = Written([](QdFileHandle *h) { return QdLogicalFontTableSave(h, 5500); });
  // Before 7000 the name's length includes its closing zero, so "Arial" is stored as 6. The 13
  // bytes compared stop just short of that zero.
  EXPECT_EQ(Bytes(old.begin(), old.begin() + 13),
            (Bytes{0, 2, 0, 12, 0, 1, 0, 6, 'A', 'r', 'i', 'a', 'l'}));
  for (auto [bytes, version] : {std::pair{modern, 7000u}, std::pair{old, 5500u}}) {
    Reader in(bytes);
    QdLogicalFontTable table;
    ASSERT_EQ(table.load(in.get(), version, false), kQdIoStatusNormal);
    ASSERT_EQ(table.getCount(), 2u);
    QdNameRef name;
    uint16_t style, size;
    bool unicode;
    // Entry 1 is the one saved with the suffix: loading must strip it from the name and turn it
    // back into the bit.
    table.get(1, &name, &style, &size, &unicode);
    EXPECT_EQ(name, QdNAME("Arial"));
    EXPECT_EQ(style, 1);
    EXPECT_EQ(size, 12);
    EXPECT_TRUE(unicode);
  }
}

TEST_F(LogicalFontTable, AnyCommaMarksUnicodeAndTruncationFails) {
  // One entry of size 9 and style 0, with a 6-byte name. The name is cut at the comma, whatever
  // follows it.
  Bytes bytes{0, 1, 0, 9, 0, 0, 0, 6, 'S', 'a', 'n', 's', ',', 'x'};
  Reader in(bytes);
  QdLogicalFontTable table;
  ASSERT_EQ(table.load(in.get(), 8100, false), kQdIoStatusNormal);
  QdNameRef name;
  uint16_t style, size;
  bool unicode;
  table.get(0, &name, &style, &size, &unicode);
  EXPECT_EQ(name, QdNAME("Sans"));
  EXPECT_TRUE(unicode);

  // The name still promises 6 bytes but 5 are left.
  bytes.pop_back();
  in = Reader(bytes);
  EXPECT_EQ(table.load(in.get(), 8100, false), kQdIoStatusError);
  // A count of 65535 with two bytes behind it must end in an error when the entries run out.
  Bytes huge_count{0xFF, 0xFF, 0, 1};
  in = Reader(huge_count);
  EXPECT_EQ(table.load(in.get(), 8100, false), kQdIoStatusError);
}

// The table's entries as "name/style/size" with a "u" for the Unicode bit.
std::vector<std::string> Entries() {
  std::vector<std::string> entries;
  for (uint32_t i = 0; i < QdLogicalFontTableGetCount(); ++i) {
    QdNameRef name;
    uint16_t style, size;
    bool unicode;
    QdLogicalFontTableGet(i, &name, &style, &size, &unicode);
    // For example, Arial in style 85 at size 12 with the bit set reads "Arial/85/12u".
    entries.push_back(Utf8(QdNameGetString(name)) + "/" + std::to_string(style) + "/" +
                      std::to_string(size) + (unicode ? "u" : ""));
  }
  return entries;
}

// A styled-text object: it visits as one and holds blocks, as a field does.
class StyledText : public QdObject {
 public:
  bool acceptVisitor(QdObjectVisitor *visitor) override { return visitor->onStyledText(this); }
  // The two ids are ignored, so the blocks are visited whichever part is asked for.
  bool visitChildren(uint32_t, uint32_t, QdObjectVisitor *visitor) override {
    for (StandInBlock *block : blocks) visitor->onBlock(block);
    return true;
  }
  std::vector<StandInBlock *> blocks;
};

using Strings = std::vector<std::string>;

TEST_F(LogicalFontTable, BlocksAddTheirFontsWithTheUnicodeBit) {
  QdLogicalFontCollectorSetBlockReader(ReadStandInBlock);
  StandInField field;
  ASSERT_TRUE(QdObjectSetOwnFont(&field, QdNAME("Arial"), 85, 12));
  StandInBlock plain, own;
  own.attributes.name = QdNAME("Times");
  own.attributes.hasSize = true;
  own.attributes.size = 18;
  field.blocks = {&plain};
  QdLogicalFontTableBuild(&field, 0);
  // The field comes first, without the bit; its plain block inherits the font but carries the bit,
  // which makes a second entry.
  EXPECT_EQ(Entries(), (Strings{"Arial/85/12", "Arial/85/12u"}));

  // A field that holds Unicode text shares its entry with its blocks; a block's own font and
  // size keep the field's style.
  field.fontFlags |= kQdFontFlagNeedsUnicode;
  field.blocks = {&plain, &own};
  // Each build starts from an empty table: the "Arial/85/12" entry of the build before is gone.
  QdLogicalFontTableBuild(&field, 0);
  EXPECT_EQ(Entries(), (Strings{"Arial/85/12u", "Times/85/18u"}));

  // Styled text gives its blocks their defaults but adds no entry of its own.
  StyledText styled;
  ASSERT_TRUE(QdObjectSetOwnFont(&styled, QdNAME("Courier"), 1, 10));
  styled.blocks = {&plain};
  QdLogicalFontTableBuild(&styled, 0);
  EXPECT_EQ(Entries(), (Strings{"Courier/1/10u"}));
  QdLogicalFontCollectorSetBlockReader(nullptr);
}

TEST_F(LogicalFontTable, BuildVisitsTheObjectsOfThePartAsked) {
  std::unique_ptr<QdStack> stack(MakeSampleStack());
  QdCard *one = stack->cards;
  // The cards form a ring, so the one before the first is the last, the third.
  QdCard *three = static_cast<QdCard *>(one->getPrev());
  // Id 0 stands for no particular card, while a card's id limits the walk to that card's part.
  QdLogicalFontTableBuild(stack.get(), 0);
  EXPECT_EQ(Entries(), (Strings{"Courier/1/12"})) << "the background group's own font";
  QdLogicalFontTableBuild(one, 0);
  EXPECT_EQ(Entries(), (Strings{"Courier/1/12"})) << "through the card's object list";
  QdLogicalFontTableBuild(one, three->id);
  EXPECT_TRUE(Entries().empty()) << "another card's part";
  QdLogicalFontTableBuild(three, three->id);
  EXPECT_TRUE(Entries().empty()) << "the third card shows no font of its own";
}

}  // namespace
