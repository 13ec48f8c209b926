// The cache table: FNV-1a hashing, probing, zero values, replacement and random eviction.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "graphics/cache_table.h"
#include "graphics/graphics.h"

namespace {

// Makes a heap copy of the bytes without a terminator. Set hands it to the table and does not free
// it, while Get merely lends the bytes of its string.
uint8_t *Key(const std::string &text) {
  uint8_t *key = static_cast<uint8_t *>(malloc(text.size()));
  memcpy(key, text.data(), text.size());
  return key;
}

void Set(QdGCacheTable *table, const std::string &text, uint32_t value) {
  QdGCacheTableSet(table, Key(text), uint32_t(text.size()), &value, 4);
}

const uint32_t *Get(QdGCacheTable *table, const std::string &text) {
  return static_cast<const uint32_t *>(QdGCacheTableGet(
      table, reinterpret_cast<const uint8_t *>(text.data()), uint32_t(text.size())));
}

TEST(CacheTable, HashIsFnv1a) {
  // With no bytes the hash is the FNV-1a offset basis, and the null pointer is not read.
  EXPECT_EQ(QdGCacheTableHash(nullptr, 0), 0x811c9dc5u);
  const uint8_t a[1] = {'a'};
  EXPECT_EQ(QdGCacheTableHash(a, 1), 0xe40c292cu);
}

TEST(CacheTable, StoresReplacesAndNeverReturnsZero) {
  QdGCacheTable *table;
  ASSERT_TRUE(QdGCacheTableCreate(16, 8, 10000, &table));
  Set(table, "one", 1);
  Set(table, "zero", 0);
  ASSERT_NE(Get(table, "one"), nullptr);
  EXPECT_EQ(*Get(table, "one"), 1u);
  // A stored zero reads as null, just like the missing key "two", yet it still counts among the
  // two entries below.
  EXPECT_EQ(Get(table, "zero"), nullptr);
  EXPECT_EQ(Get(table, "two"), nullptr);
  uint32_t used = table->bytesUsed;
  Set(table, "one", 7);
  EXPECT_EQ(*Get(table, "one"), 7u);
  EXPECT_EQ(table->entryCount, 2u);
  EXPECT_EQ(table->bytesUsed, used);
  QdGCacheTableDestroy(table);
  QdGCacheTableDestroy(nullptr);
  // The budget of 24 × 16 + 32 = 416 bytes is used up by the slots and the fixed part, leaving
  // nothing for keys, so creation fails.
  EXPECT_FALSE(QdGCacheTableCreate(16, 8, 24 * 16 + 32, &table));
}

TEST(CacheTable, TheEntryPastTheBoundEvictsExactlyOne) {
  QdGCacheTable *table;
  ASSERT_TRUE(QdGCacheTableCreate(65535, 32767, 0xffff00, &table));
  // Values start at 1 because a zero would read as missing and spoil the count of survivors.
  for (uint32_t i = 0; i < 32767; i++) Set(table, "key " + std::to_string(i), i + 1);
  EXPECT_EQ(table->entryCount, 32767u);
  Set(table, "one more", 5);
  EXPECT_EQ(table->entryCount, 32767u);
  EXPECT_EQ(*Get(table, "one more"), 5u);
  uint32_t found = 0;
  for (uint32_t i = 0; i < 32767; i++) found += Get(table, "key " + std::to_string(i)) != nullptr;
  EXPECT_EQ(found, 32766u);
  QdGCacheTableDestroy(table);
}

TEST(CacheTable, TheByteBudgetEvictsAndAFullTableReplaces) {
  QdGCacheTable *table;
  // The 20 spare bytes hold two keys of eight; a third exceeds them. The bound below therefore
  // allows an overshoot of less than one key.
  ASSERT_TRUE(QdGCacheTableCreate(4, 100, 24 * 4 + 32 + 20, &table));
  for (int i = 0; i < 10; i++) Set(table, std::string(8, char('a' + i)), 1);
  EXPECT_LT(table->bytesUsed, table->byteBudget + 8);
  EXPECT_NE(Get(table, std::string(8, 'j')), nullptr);
  QdGCacheTableDestroy(table);

  // Four slots, all taken: a fifth key takes the slot of its hash, and the count stays.
  ASSERT_TRUE(QdGCacheTableCreate(4, 100, 100000, &table));
  for (int i = 0; i < 5; i++) Set(table, std::to_string(i), i + 1);
  EXPECT_EQ(table->entryCount, 4u);
  // That is 96 for the slots, 32 fixed and 4 for the one-byte keys: replacing a key gives back the
  // old one's byte.
  EXPECT_EQ(table->bytesUsed, 24u * 4 + 32 + 4);
  QdGCacheTableDestroy(table);
}

}  // namespace
