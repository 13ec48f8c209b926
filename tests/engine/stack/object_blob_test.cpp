// The record framing of object blobs: headers and lengths written around a body, and the
// checks that refuse a whole blob for one bad record.
#include <gtest/gtest.h>

#include "tests/engine/stack/stack_io_support.h"

namespace {

Bytes Record(uint32_t version, const Bytes &body) {
  return Written([&](QdFileHandle *h) {
    uint64_t start;
    QdIoStatus status = QdObjectBlobBeginRecord(h, version, &start);
    if (status == kQdIoStatusNormal) status = QdIoWriteBytes(body.data(), 1, body.size(), h);
    if (status == kQdIoStatusNormal) status = QdObjectBlobEndRecord(h, start);
    return status;
  });
}

TEST(ObjectBlob, RecordsSplitInOrder) {
  Bytes blob = Record(2700, Bytes{1, 2, 3});
  EXPECT_EQ(Bytes(blob.begin(), blob.begin() + 12),
            (Bytes{'Q', 'U', 'A', 'V', '2', '7', '0', '0', 0, 0, 0, 3}));
  Bytes second = Record(8100, Bytes{9});
  blob.insert(blob.end(), second.begin(), second.end());
  std::vector<QdObjectBlobRecord> records;
  ASSERT_TRUE(QdObjectBlobSplit(blob.data(), blob.size(), &records));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].version, 2700u);
  EXPECT_EQ(records[0].length, 3u);
  EXPECT_EQ(records[0].body[2], 3);
  EXPECT_EQ(records[1].version, 8100u);
  EXPECT_EQ(records[1].body[0], 9);
  ASSERT_TRUE(QdObjectBlobSplit(blob.data(), 0, &records));
  EXPECT_TRUE(records.empty());
}

TEST(ObjectBlob, BadRecordsRefuseTheWholeBlob) {
  Bytes good = Record(8100, Bytes{1});
  Bytes too_new = good, too_old = good, too_long = good,
        short_header(good.begin(), good.begin() + 11);
  too_new[7] = '1';                    // QUAV8101
  too_old[4] = '2', too_old[5] = '6';  // QUAV2600
  too_long[11] = 2;
  for (const Bytes &bad : {too_new, too_old, too_long, short_header}) {
    Bytes blob = good;
    blob.insert(blob.end(), bad.begin(), bad.end());
    std::vector<QdObjectBlobRecord> records;
    EXPECT_FALSE(QdObjectBlobSplit(blob.data(), blob.size(), &records));
    EXPECT_TRUE(records.empty());
  }
}

}  // namespace
