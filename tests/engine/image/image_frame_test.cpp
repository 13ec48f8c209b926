// Frame arrays, the stored picture record's deep copy, the colour-table test and the referrer
// list with its registration order and notification.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/image/image.h"

namespace {

// The first test builds a stored picture record by hand, copies it and destroys the two
// separately; the second drives a referrer list through registration, notification and deletion.
// Block supplies the record's byte buffers from the engine's allocator, terminator included, and
// the record's destroy call frees them.
uint8_t *Block(const char *text) {
  void *block;
  EXPECT_TRUE(QdMemoryAllocateCopy(text, strlen(text) + 1, &block));
  return static_cast<uint8_t *>(block);
}

TEST(ImageFrame, CompressedBitmapCopyIsDeep) {
  QdImageCompressedBitmap *record;
  ASSERT_TRUE(QdImageCompressedBitmapCreate(kQdImageCompressionRle, &record));
  record->data = Block("runs");
  record->dataSize = 5;
  record->colorCount = 2;
  void *block;
  ASSERT_TRUE(QdMemoryAllocate(2 * sizeof(QdColor), &block));
  record->colors = static_cast<QdColor *>(block);
  record->colors[0] = {1, 2, 3};
  record->colors[1] = {0, 0, 0};
  ASSERT_TRUE(QdMemoryAllocate(2 * sizeof(uint8_t *), &block));
  record->planes = static_cast<uint8_t **>(block);
  record->planes[0] = Block("a");
  record->planes[1] = Block("bcd");
  ASSERT_TRUE(QdMemoryAllocate(2 * sizeof(uint32_t), &block));
  record->planeSizes = static_cast<uint32_t *>(block);
  // The sizes count the terminating zero: "a" takes 2 bytes and "bcd" takes 4.
  record->planeSizes[0] = 2, record->planeSizes[1] = 4;

  QdImageCompressedBitmap *copy;
  ASSERT_TRUE(QdImageCompressedBitmapCopy(record, &copy));
  EXPECT_NE(copy->planes[1], record->planes[1]);
  EXPECT_STREQ(reinterpret_cast<char *>(copy->planes[1]), "bcd");
  EXPECT_EQ(copy->planeSizes[1], 4u);
  EXPECT_EQ(copy->colors[0].blue, 3);
  EXPECT_EQ(copy->mask, nullptr);
  EXPECT_FALSE(QdImageColorTableLacksBlack(copy->colors, copy->colorCount));
  // With a count of 1 only the first colour, 1, 2, 3, is seen; the black entry comes second.
  EXPECT_TRUE(QdImageColorTableLacksBlack(copy->colors, 1));
  EXPECT_TRUE(QdImageColorTableLacksBlack(nullptr, 0));
  QdImageCompressedBitmapDestroy(copy);
  // The original is read after the copy is gone, which would fail if they shared a buffer.
  EXPECT_STREQ(reinterpret_cast<char *>(record->data), "runs");
  QdImageCompressedBitmapDestroy(record);
  QdImageCompressedBitmapDestroy(nullptr);
  QdImageFramesDestroy(nullptr, 3);
}

// The answer decides whether the referrer stays listed; each notification's deleted flag is kept
// in order.
class Referrer : public QdObject {
 public:
  bool answer = true;
  std::vector<bool> told;
  bool imageChanged(QdObject *, bool deleted) override {
    told.push_back(deleted);
    return answer;
  }
};

TEST(ImageFrame, ReferrersRegisterOnceAtTheHeadAndLeaveWhenTold) {
  QdImageReferrerList list;
  Referrer *a = new Referrer, *b = new Referrer, *c = new Referrer;
  list.registerReferrer(a);
  list.registerReferrer(b);
  // The list was b, a; registering a again moves it to the head without a second entry.
  list.registerReferrer(a);
  EXPECT_EQ(list.count(), 2u);
  EXPECT_EQ(list.objectAt(0), a);
  list.registerReferrer(c);
  b->answer = false;
  list.notifyReferrers(nullptr, false);
  EXPECT_EQ(list.count(), 2u);  // b said false
  EXPECT_EQ(b->told.size(), 1u);
  delete c;
  list.registerReferrer(a);  // the dead one goes on the way
  EXPECT_EQ(list.count(), 1u);
  // A deletion notice empties the list even though a answers true. The list does not own its
  // referrers, so the test deletes them.
  list.notifyReferrers(nullptr, true);
  EXPECT_EQ(list.count(), 0u);
  EXPECT_EQ(a->told.back(), true);
  delete a;
  delete b;
}

}  // namespace
