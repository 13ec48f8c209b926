// The logical font table: search and growth, the fallback entry, and the file form with its
// Unicode marks in both string forms.
#include <gtest/gtest.h>

#include "tests/engine/stack/stack_io_support.h"

namespace {

class LogicalFontTable : public testing::Test {
 protected:
  void TearDown() override { QdLogicalFontTableClear(); }
};

TEST_F(LogicalFontTable, FindAddAndFallback) {
  QdNameRef name;
  uint16_t style, size;
  bool unicode;
  QdLogicalFontTableGet(0xFFFF, &name, &style, &size, &unicode);
  EXPECT_EQ(name, QdNAME("Helvetica"));
  EXPECT_EQ(style, 85);
  EXPECT_EQ(size, 14);
  EXPECT_FALSE(unicode);

  EXPECT_EQ(QdLogicalFontTableFindOrAdd(QdNAME("Arial"), 85, 12, false, true), 0u);
  EXPECT_EQ(QdLogicalFontTableFindOrAdd(QdNAME("Arial"), 85, 12, true, true), 1u);
  EXPECT_EQ(QdLogicalFontTableFindOrAdd(QdNAME("Arial"), 85, 12, false, true), 0u);
  EXPECT_EQ(QdLogicalFontTableFind(QdNAME("Courier"), 85, 12, false), 1u) << "the last index";
  EXPECT_EQ(QdLogicalFontTableFindOrAdd(QdNAME("Courier"), 85, 12, false, false), 1u);
  for (uint16_t i = 0; i < 40; ++i)
    QdLogicalFontTableFindOrAdd(QdNAME("Times"), 85, i, false, true);
  EXPECT_EQ(QdLogicalFontTableGetCount(), 42u);
  QdLogicalFontTableGet(1, &name, &style, &size, &unicode);
  EXPECT_EQ(name, QdNAME("Arial"));
  EXPECT_EQ(size, 12);
  EXPECT_TRUE(unicode);
}

TEST_F(LogicalFontTable, FileFormRoundTripsInBothVersions) {
  EXPECT_EQ(Written([](QdFileHandle *h) { return QdLogicalFontTableSave(h, 8100); }),
            (Bytes{0, 0}));
  QdLogicalFontTableFindOrAdd(QdNAME("Arial"), 1, 12, false, true);
  QdLogicalFontTableFindOrAdd(QdNAME("Arial"), 1, 12, true, true);
  Bytes modern = Written([](QdFileHandle *h) { return QdLogicalFontTableSave(h, 7000); });
  EXPECT_EQ(modern,
            (Bytes{0, 2, 0,  12,  0,   1,   0,   5,   'A', 'r', 'i', 'a', 'l', 0,   12,  0,
                   1, 0, 13, 'A', 'r', 'i', 'a', 'l', ',', 'u', 'n', 'i', 'c', 'o', 'd', 'e'}));
  Bytes old = Written([](QdFileHandle *h) { return QdLogicalFontTableSave(h, 5500); });
  EXPECT_EQ(Bytes(old.begin(), old.begin() + 13),
            (Bytes{0, 2, 0, 12, 0, 1, 0, 6, 'A', 'r', 'i', 'a', 'l'}));
  for (auto [bytes, version] : {std::pair{modern, 7000u}, std::pair{old, 5500u}}) {
    Reader in(bytes);
    ASSERT_EQ(QdLogicalFontTableLoad(in.get(), version), kQdIoStatusNormal);
    ASSERT_EQ(QdLogicalFontTableGetCount(), 2u);
    QdNameRef name;
    uint16_t style, size;
    bool unicode;
    QdLogicalFontTableGet(1, &name, &style, &size, &unicode);
    EXPECT_EQ(name, QdNAME("Arial"));
    EXPECT_EQ(style, 1);
    EXPECT_EQ(size, 12);
    EXPECT_TRUE(unicode);
  }
}

TEST_F(LogicalFontTable, AnyCommaMarksUnicodeAndTruncationFails) {
  Bytes bytes{0, 1, 0, 9, 0, 0, 0, 6, 'S', 'a', 'n', 's', ',', 'x'};
  Reader in(bytes);
  ASSERT_EQ(QdLogicalFontTableLoad(in.get(), 8100), kQdIoStatusNormal);
  QdNameRef name;
  uint16_t style, size;
  bool unicode;
  QdLogicalFontTableGet(0, &name, &style, &size, &unicode);
  EXPECT_EQ(name, QdNAME("Sans"));
  EXPECT_TRUE(unicode);

  bytes.pop_back();
  in = Reader(bytes);
  EXPECT_EQ(QdLogicalFontTableLoad(in.get(), 8100), kQdIoStatusError);
  Bytes huge_count{0xFF, 0xFF, 0, 1};
  in = Reader(huge_count);
  EXPECT_EQ(QdLogicalFontTableLoad(in.get(), 8100), kQdIoStatusError);
}

}  // namespace
