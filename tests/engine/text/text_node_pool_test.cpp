// The node pools under paragraphs and blocks: freed slots are handed out again, emptied chunks
// are kept as spares up to a limit and given back beyond it, other sizes and large nodes go to
// the C++ heap, and under AddressSanitizer a freed node, a deleted paragraph among them, cannot
// be read.
#include "engine/text/text_node_pool.h"

#include <gtest/gtest.h>

#include <string.h>

#include <utility>
#include <vector>

#include "engine/text/paragraph.h"

namespace {

TEST(TextNodePool, AFreedSlotIsHandedOutAgain) {
  QdTextNodePool pool(40);
  void *first = pool.allocate(40);
  void *second = pool.allocate(40);
  EXPECT_NE(first, second);
  EXPECT_EQ(pool.getLiveCount(), 2u);
  pool.release(first, 40);
  EXPECT_EQ(pool.allocate(40), first);
  pool.release(first, 40);
  pool.release(second, 40);
  EXPECT_EQ(pool.getLiveCount(), 0u);
  EXPECT_EQ(pool.getChunkCount(), 1u);
  EXPECT_EQ(pool.getSpareCount(), 1u);
}

// A slot is the node size rounded up to 16 bytes by default, to 8 when the nodes ask for no more.
TEST(TextNodePool, SlotsTakeTheAlignmentAskedFor) {
  for (const auto &[align, apart] : {std::pair<size_t, ptrdiff_t>{16, 48}, {8, 40}}) {
    QdTextNodePool pool(40, align);
    auto *first = static_cast<char *>(pool.allocate(40));
    auto *second = static_cast<char *>(pool.allocate(40));
    EXPECT_EQ(second - first, apart) << align;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % align, 0u) << align;
    memset(second, 1, 40);
    pool.release(first, 40);
    pool.release(second, 40);
  }
}

TEST(TextNodePool, EmptiedChunksAreKeptUpToALimitAndUsedAgain) {
  // Nodes of 4 KiB: 15 to a chunk, so 300 chunks take 4500 nodes.
  QdTextNodePool pool(4096);
  std::vector<void *> nodes;
  for (int i = 0; i < 4500; i++) nodes.push_back(pool.allocate(4096));
  const uint32_t chunks = pool.getChunkCount();
  EXPECT_GE(chunks, 300u);
  for (void *node : nodes) static_cast<char *>(node)[4095] = 1;
  for (void *node : nodes) pool.release(node, 4096);
  // 256 chunks (16 MiB) stay; the rest went back.
  EXPECT_EQ(pool.getSpareCount(), 256u);
  EXPECT_EQ(pool.getChunkCount(), 256u);
  nodes.clear();
  for (int i = 0; i < 256 * 15; i++) nodes.push_back(pool.allocate(4096));
  EXPECT_EQ(pool.getChunkCount(), 256u);
  EXPECT_EQ(pool.getSpareCount(), 0u);
  for (void *node : nodes) pool.release(node, 4096);
  EXPECT_EQ(pool.getLiveCount(), 0u);
}

TEST(TextNodePool, NodesComeBackInAnyOrder) {
  QdTextNodePool pool(104);
  std::vector<void *> nodes;
  for (int i = 0; i < 2000; i++) nodes.push_back(pool.allocate(104));
  // Every other node, then the rest: chunks leave and rejoin the list of chunks with room.
  for (size_t i = 0; i < nodes.size(); i += 2) pool.release(nodes[i], 104);
  for (size_t i = 0; i < nodes.size(); i += 2) nodes[i] = pool.allocate(104);
  const uint32_t chunks = pool.getChunkCount();
  for (size_t i = nodes.size(); i-- > 0;) pool.release(nodes[i], 104);
  EXPECT_EQ(pool.getChunkCount(), chunks);
  EXPECT_EQ(pool.getSpareCount(), chunks);
  EXPECT_EQ(pool.getLiveCount(), 0u);
}

TEST(TextNodePool, OtherSizesComeFromTheHeap) {
  QdTextNodePool pool(64);
  void *larger = pool.allocate(96);
  ASSERT_NE(larger, nullptr);
  EXPECT_EQ(pool.getLiveCount(), 0u);
  EXPECT_EQ(pool.getChunkCount(), 0u);
  pool.release(larger, 96);
  // Nodes above 4 KiB would leave a chunk too few slots.
  QdTextNodePool large(8192);
  void *node = large.allocate(8192);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(large.getChunkCount(), 0u);
  large.release(node, 8192);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(TextNodePoolDeathTest, ReadingAFreedNodeIsCaught) {
  QdTextNodePool pool(48);
  char *node = static_cast<char *>(pool.allocate(48));
  pool.release(node, 48);
  EXPECT_DEATH(
      {
        volatile char byte = node[0];
        (void)byte;
      },
      "use-after-poison");
  EXPECT_DEATH(
      {
        volatile char byte = node[40];
        (void)byte;
      },
      "use-after-poison");
}

TEST(TextNodePoolDeathTest, ADeletedParagraphCannotBeRead) {
  auto *paragraph = new QdParagraph;
  delete paragraph;
  EXPECT_DEATH(
      {
        volatile int32_t length = reinterpret_cast<volatile int32_t *>(paragraph)[4];
        (void)length;
      },
      "use-after-poison");
}
#endif

}  // namespace
