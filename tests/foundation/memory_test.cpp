// The memory functions: zero-filled blocks, 0-byte requests, resizing and refusal of sizes
// that cannot be represented.
#include <gtest/gtest.h>
#include <malloc.h>
#include <string.h>

#include "foundation/foundation.h"

// Huge requests must come back as failures rather than stop the sanitised program.
extern "C" const char *__asan_default_options() {
  // The sanitiser's runtime finds this hook by its C name at start-up. Without the setting, a
  // request near SIZE_MAX would end the process before the function under test could return false.
  return "allocator_may_return_null=1";
}

namespace {

// An empty range passes, which the slack check relies on when a heap reports no bytes beyond the
// request.
bool IsZero(const void *block, size_t size) {
  const uint8_t *bytes = static_cast<const uint8_t *>(block);
  for (size_t i = 0; i < size; i++)
    if (bytes[i] != 0) return false;
  return true;
}

// Expects that the last call failed with the out-of-memory error pending, and clears it.
void ExpectOutOfMemoryPending() {
  // A failed ASSERT in a helper leaves only the helper; the calling test carries on after it.
  ASSERT_TRUE(QdErrorIsPending());
  QdErrorRef first = QdErrorPeek();
  // The error is recognised by identity: the pending one is cleared, an out-of-memory error is
  // raised on purpose, and the two pointers must match. The first pointer is compared after the
  // reset but not read through.
  QdErrorReset();
  QdErrorThrowOutOfMemory();
  EXPECT_EQ(QdErrorPeek(), first);
  QdErrorReset();
}

TEST(MemoryTest, NewBlocksAreZeroFilledAndNeverNull) {
  for (size_t size : {size_t(0), size_t(1), size_t(64), size_t(4096)}) {
    void *allocated = nullptr;
    void *created = nullptr;
    ASSERT_TRUE(QdMemoryAllocate(size, &allocated));
    ASSERT_TRUE(QdMemoryNew(size, &created));
    ASSERT_NE(allocated, nullptr);
    ASSERT_NE(created, nullptr);
    // A request for 0 bytes must still give a block with 4 readable zero bytes.
    size_t usable = size == 0 ? 4 : size;
    EXPECT_TRUE(IsZero(allocated, usable));
    EXPECT_TRUE(IsZero(created, usable));
    QdMemoryDeallocate(allocated);
    QdMemoryDelete(created);
  }
  QdMemoryDeallocate(nullptr);
  QdMemoryDelete(nullptr);
  QdMemoryFreeArray(nullptr);
}

TEST(MemoryTest, AllocateCopy) {
  void *block;
  // The 7 bytes are six letters and the terminator, so the copy can be read as a C string.
  ASSERT_TRUE(QdMemoryAllocateCopy("quaver", 7, &block));
  EXPECT_STREQ(static_cast<char *>(block), "quaver");
  QdMemoryDeallocate(block);
  ASSERT_TRUE(QdMemoryAllocateCopy(nullptr, 0, &block));
  EXPECT_NE(block, nullptr);
  QdMemoryDeallocate(block);
}

TEST(MemoryTest, ReallocateKeepsContentAndZeroesNewBytes) {
  void *block;
  ASSERT_TRUE(QdMemoryAllocate(100, &block));
  memset(block, 0xAB, 100);
  // Shrinking then growing again must not bring the old bytes back.
  ASSERT_TRUE(QdMemoryReallocate(block, 10, &block));
  ASSERT_TRUE(QdMemoryReallocate(block, 1000, &block));
  const uint8_t *bytes = static_cast<const uint8_t *>(block);
  for (size_t i = 0; i < 10; i++) EXPECT_EQ(bytes[i], 0xAB) << i;
  // Bytes 10 to 99 held 0xAB before the shrink, so this fails if either resize leaves them behind.
  EXPECT_TRUE(IsZero(bytes + 10, 990));
  // Resizing to 0 must not act as a free: a block comes back and still has to be deallocated.
  ASSERT_TRUE(QdMemoryReallocate(block, 0, &block));
  EXPECT_NE(block, nullptr);
  QdMemoryDeallocate(block);
  ASSERT_TRUE(QdMemoryReallocate(nullptr, 16, &block));
  EXPECT_TRUE(IsZero(block, 16));
  QdMemoryDeallocate(block);
}

TEST(MemoryTest, AnUnclearedBlockHasZeroSlackThatGrowingKeeps) {
  // A block the heap hands out again, dirty, for the uncleared one.
  void *dirty;
  ASSERT_TRUE(QdMemoryAllocate(200, &dirty));
  // Fills the whole usable size, not just 200 bytes, so that a recycled block has non-zero bytes
  // past any later, smaller request.
  memset(dirty, 0xCD, malloc_usable_size(dirty));
  QdMemoryDeallocate(dirty);
  void *block;
  ASSERT_TRUE(QdMemoryAllocateUncleared(197, &block));
  memset(block, 0xAB, 197);
  const uint8_t *bytes = static_cast<const uint8_t *>(block);
  // Looks past the 197 requested bytes, up to what the heap really gave. With 200 usable bytes
  // that is 3 bytes of slack.
  EXPECT_TRUE(IsZero(bytes + 197, malloc_usable_size(block) - 197));
  ASSERT_TRUE(QdMemoryReallocate(block, 1000, &block));
  bytes = static_cast<const uint8_t *>(block);
  for (size_t i = 0; i < 197; i++) ASSERT_EQ(bytes[i], 0xAB) << i;
  // 197 kept bytes and 803 new ones make up the 1000.
  EXPECT_TRUE(IsZero(bytes + 197, 803));
  QdMemoryDeallocate(block);
  ASSERT_TRUE(QdMemoryAllocateUncleared(0, &block));
  EXPECT_NE(block, nullptr);
  QdMemoryDeallocate(block);
}

TEST(MemoryTest, ClearSecure) {
  char secret[] = "password";
  QdMemoryClearSecure(secret, sizeof(secret));
  EXPECT_TRUE(IsZero(secret, sizeof(secret)));
}

TEST(MemoryTest, CountedArrays) {
  void *array = nullptr;
  uint32_t count = 0;
  ASSERT_TRUE(QdMemoryNewCountedArray(3, sizeof(uint64_t), &array, &count));
  EXPECT_EQ(count, 3u);
  EXPECT_TRUE(IsZero(array, 3 * sizeof(uint64_t)));
  uint64_t *elements = static_cast<uint64_t *>(array);
  elements[0] = 1;
  elements[1] = 2;
  elements[2] = 3;
  ASSERT_TRUE(QdMemoryResizeCountedArray(5, sizeof(uint64_t), &array, &count));
  // The resize may move the array, so the element pointer has to be taken again from the out
  // parameter.
  elements = static_cast<uint64_t *>(array);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(elements[2], 3u);
  EXPECT_EQ(elements[3], 0u);
  EXPECT_EQ(elements[4], 0u);
  ASSERT_TRUE(QdMemoryResizeCountedArray(3, sizeof(uint64_t), &array, &count));
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(static_cast<uint64_t *>(array)[0], 1u);
  ASSERT_TRUE(QdMemoryResizeCountedArray(0, sizeof(uint64_t), &array, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_NE(array, nullptr);
  QdMemoryFreeArray(array);

  ASSERT_TRUE(QdMemoryNewZeroedArray(0, 8, &array));
  EXPECT_NE(array, nullptr);
  QdMemoryFreeArray(array);
}

TEST(MemoryTest, ArraySizesThatOverflowFailAsOutOfMemory) {
  ASSERT_FALSE(QdErrorIsPending());
  // The variable's own address serves as a marker that no allocation can return, so any write to
  // the out parameter shows.
  void *array = &array;
  uint32_t count = 7;
  EXPECT_FALSE(QdMemoryNewCountedArray(UINT32_MAX, SIZE_MAX / 2, &array, &count));
  EXPECT_EQ(array, &array);
  EXPECT_EQ(count, 7u);
  ExpectOutOfMemoryPending();

  // With a 64-bit size_t the product is 2 * 2^63 = 2^64, which wraps to 0. An unchecked
  // multiplication would ask for 0 bytes and succeed.
  EXPECT_FALSE(QdMemoryNewZeroedArray(2, SIZE_MAX / 2 + 1, &array));
  EXPECT_EQ(array, &array);
  ExpectOutOfMemoryPending();

  void *small;
  ASSERT_TRUE(QdMemoryNewCountedArray(2, 8, &small, &count));
  void *before = small;
  EXPECT_FALSE(QdMemoryResizeCountedArray(UINT32_MAX, SIZE_MAX / 4, &small, &count));
  // After a failed resize the caller still owns the old array, with its old count, and frees it
  // below.
  EXPECT_EQ(small, before);
  EXPECT_EQ(count, 2u);
  ExpectOutOfMemoryPending();
  QdMemoryFreeArray(small);
}

TEST(MemoryTest, ExhaustionFailsWithoutChangingTheOutParameter) {
  void *block = &block;
  // This size can be represented, so no overflow check on a product catches it; the heap itself
  // has to refuse.
  EXPECT_FALSE(QdMemoryAllocate(SIZE_MAX - 64, &block));
  EXPECT_EQ(block, &block);
  ExpectOutOfMemoryPending();
  EXPECT_FALSE(QdMemoryNew(SIZE_MAX - 64, &block));
  ExpectOutOfMemoryPending();

  void *small;
  ASSERT_TRUE(QdMemoryAllocate(8, &small));
  memcpy(small, "kept", 5);
  // A separate out parameter shows both halves of the rule: it stays unwritten, and the old block
  // keeps its content and its owner.
  void *resized = &resized;
  EXPECT_FALSE(QdMemoryReallocate(small, SIZE_MAX - 64, &resized));
  EXPECT_EQ(resized, &resized);
  EXPECT_STREQ(static_cast<char *>(small), "kept");
  ExpectOutOfMemoryPending();
  QdMemoryDeallocate(small);
}

}  // namespace
