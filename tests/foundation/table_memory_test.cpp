// Table memory: zero-filled blocks of every size, large ones mapped on huge-page boundaries and
// used again once freed, and sizes that overflow.
#include "foundation/table_memory.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "tests/support/zero_bytes.h"

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Blocks of many sizes, each written all over and freed, and asked for again in another order:
// every block comes back zero-filled, and large ones start on a huge-page boundary.
TEST(TableMemoryTest, BlocksComeZeroFilledAfterOthersWereFreed) {
  const std::vector<uint32_t> counts = {1, 1000, 1u << 20, 3u << 20, 5u << 20, 9u << 20};
  for (int round = 0; round < 3; round++) {
    std::vector<void *> blocks;
    for (size_t n = 0; n < counts.size(); n++) {
      uint32_t count = counts[(n + size_t(round)) % counts.size()];
      void *block = QdTableMemoryAllocate(count, 4);
      ASSERT_NE(block, nullptr) << count;
      EXPECT_TRUE(AllZero(block, size_t(count) * 4)) << count << " round " << round;
      if (size_t(count) * 4 >= 2 * kHugePage) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePage, 0u) << count;
      }
      memset(block, 0xA5, size_t(count) * 4);
      blocks.push_back(block);
    }
    for (size_t n = 0; n < counts.size(); n++)
      QdTableMemoryFree(blocks[n], counts[(n + size_t(round)) % counts.size()], 4);
  }
}

TEST(TableMemoryTest, OverflowingSizesAreRefused) {
  EXPECT_EQ(QdTableMemoryAllocate(UINT32_MAX, SIZE_MAX / 2), nullptr);
  void *empty = QdTableMemoryAllocate(0, 16);
  EXPECT_NE(empty, nullptr);
  QdTableMemoryFree(empty, 0, 16);
}

}  // namespace
