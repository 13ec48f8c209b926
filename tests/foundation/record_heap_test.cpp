// The small-record heap: size classes, reuse of freed blocks, zero-filled blocks, empty chunks
// kept or given back, and the fall-back for sizes and blocks it does not serve.
#include "foundation/record_heap.h"

#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <vector>

#include "foundation/foundation.h"
#include "tests/support/zero_bytes.h"

namespace {

TEST(RecordHeapTest, SizesRoundUpToTheirClass) {
  const struct {
    size_t size;
    size_t block;
  } cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {32, 32}, {100, 112}, {256, 256}};
  for (const auto &entry : cases) {
    void *block = QdRecordHeapTryAllocate(entry.size);
    ASSERT_NE(block, nullptr) << entry.size;
    EXPECT_TRUE(QdRecordHeapOwns(block));
    EXPECT_EQ(QdRecordHeapBlockSize(block), entry.block) << entry.size;
    EXPECT_EQ(QdRecordUsableSize(block), entry.block) << entry.size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << entry.size;
    QdRecordHeapFree(block);
  }
  EXPECT_EQ(QdRecordHeapTryAllocate(257), nullptr);
}

TEST(RecordHeapTest, FreedBlocksComeBackZeroFilled) {
  void *first = QdRecordHeapTryAllocate(48);
  ASSERT_NE(first, nullptr);
  memset(first, 0xA5, 48);
  QdRecordHeapFree(first);
  void *again = QdRecordHeapTryAllocate(40);  // the same class
  EXPECT_EQ(again, first);
  EXPECT_TRUE(AllZero(again, 48));
  QdRecordHeapFree(again);
}

TEST(RecordHeapTest, LiveBlocksAreDistinctAndDoNotOverlap) {
  std::vector<char *> blocks;
  std::set<char *> seen;
  // Enough 64-byte blocks to fill several chunks.
  for (int i = 0; i < 5000; i++) {
    char *block = static_cast<char *>(QdRecordHeapTryAllocate(64));
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(seen.insert(block).second);
    ASSERT_TRUE(AllZero(block, 64)) << i;
    memset(block, i & 0xFF, 64);
    blocks.push_back(block);
  }
  for (size_t i = 0; i < blocks.size(); i++)
    for (int j = 0; j < 64; j++) ASSERT_EQ(uint8_t(blocks[i][j]), uint8_t(i & 0xFF)) << i;
  for (char *block : blocks) QdRecordHeapFree(block);
}

TEST(RecordHeapTest, EmptyChunksAreUsedAgain) {
  QdRecordHeapStatistics before;
  QdRecordHeapGetStatistics(&before);
  std::vector<void *> blocks;
  for (int i = 0; i < 20000; i++) blocks.push_back(QdRecordHeapTryAllocate(32));
  QdRecordHeapStatistics full;
  QdRecordHeapGetStatistics(&full);
  EXPECT_EQ(full.blocks, before.blocks + 20000);
  EXPECT_GE(full.chunks, before.chunks + 9);  // 2048 blocks of 32 bytes a chunk
  // Written before they go, so that a chunk used again shows whether it was cleared.
  for (void *block : blocks) {
    memset(block, 0xA5, 32);
    QdRecordHeapFree(block);
  }
  QdRecordHeapStatistics after;
  QdRecordHeapGetStatistics(&after);
  EXPECT_EQ(after.blocks, before.blocks);
  // At most the one chunk kept for the next record of the class outlives its blocks.
  EXPECT_LE(after.chunks, before.chunks + 1);
  EXPECT_GE(after.kept_chunks, 8u);
  // The chunks kept are used again, and read as zero.
  blocks.clear();
  for (int i = 0; i < 20000; i++) {
    blocks.push_back(QdRecordHeapTryAllocate(32));
    ASSERT_TRUE(AllZero(blocks.back(), 32)) << i;
  }
  for (void *block : blocks) QdRecordHeapFree(block);
}

TEST(RecordHeapTest, EmptyChunksPastTheKeptOnesGoBackToTheSystem) {
  QdRecordHeapStatistics before;
  QdRecordHeapGetStatistics(&before);
  // More chunks of 256-byte blocks, 256 a chunk, than are kept.
  std::vector<void *> blocks;
  const int count = int(kQdRecordHeapKeptChunks + 8) * 256;
  for (int i = 0; i < count; i++) blocks.push_back(QdRecordHeapTryAllocate(256));
  for (void *block : blocks) {
    memset(block, 0x5A, 256);
    QdRecordHeapFree(block);
  }
  QdRecordHeapStatistics after;
  QdRecordHeapGetStatistics(&after);
  EXPECT_EQ(after.blocks, before.blocks);
  EXPECT_LE(after.chunks, before.chunks + 1);
  EXPECT_EQ(after.kept_chunks, kQdRecordHeapKeptChunks);
  // Kept chunks and chunks given back alike come back zero-filled.
  blocks.clear();
  for (int i = 0; i < count; i++) {
    blocks.push_back(QdRecordHeapTryAllocate(256));
    ASSERT_TRUE(AllZero(blocks.back(), 256)) << i;
  }
  for (void *block : blocks) QdRecordHeapFree(block);
}

TEST(RecordHeapTest, RecordFunctionsServeEveryBlock) {
  // A large record comes from the C heap and is freed there; the small one from wherever the
  // build's record memory comes from.
  for (size_t size : {size_t(24), size_t(4096)}) {
    void *block = nullptr;
    ASSERT_TRUE(QdRecordAllocate(size, &block));
    EXPECT_GE(QdRecordUsableSize(block), size);
    EXPECT_TRUE(AllZero(block, size));
    memset(block, 1, size);
    QdRecordFree(block);
  }
  void *large = nullptr;
  ASSERT_TRUE(QdRecordAllocate(4096, &large));
  EXPECT_FALSE(QdRecordHeapOwns(large));
  QdRecordFree(large);
}

#if defined(__SANITIZE_ADDRESS__)
// Freed blocks are poisoned, so the sanitizer still catches a use after free.
TEST(RecordHeapDeathTest, ReadingAFreedBlockIsCaught) {
  char *block = static_cast<char *>(QdRecordHeapTryAllocate(32));
  ASSERT_NE(block, nullptr);
  QdRecordHeapFree(block);
  EXPECT_DEATH(
      {
        volatile char byte = block[8];
        (void)byte;
      },
      "use-after-poison");
}
#endif

}  // namespace
