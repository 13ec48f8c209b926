// The object-id cache: its hash, growth by threshold, entries of dead objects, objects that
// share an id, and the stack look-ups that go through it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/engine/stack/stack_tree_support.h"

namespace {

std::unique_ptr<QdGroup> GroupWithId(uint32_t id) {
  auto group = std::make_unique<QdGroup>();
  group->id = id;
  return group;
}

TEST(ObjectIdCache, Hash) {
  EXPECT_EQ(QdObjectIdCache::hash(1), 1u);
  EXPECT_EQ(QdObjectIdCache::hash(4096), 4385u);
}

TEST(ObjectIdCache, GrowsAtItsThreshold) {
  QdObjectIdCache cache;
  std::vector<std::unique_ptr<QdGroup>> objects;
  for (uint32_t id = 1; id <= 3; ++id) {
    objects.push_back(GroupWithId(id));
    ASSERT_TRUE(cache.cacheObject(objects.back().get()));
  }
  EXPECT_EQ(cache.getCapacity(), 3u);
  objects.push_back(GroupWithId(4));
  ASSERT_TRUE(cache.cacheObject(objects.back().get()));
  EXPECT_EQ(cache.getCapacity(), 7u);
  // A table of 7 is chosen for at most 6 entries: the seventh grows it before it is full.
  for (uint32_t id = 5; id <= 7; ++id) {
    objects.push_back(GroupWithId(id));
    ASSERT_TRUE(cache.cacheObject(objects.back().get()));
  }
  EXPECT_EQ(cache.getCapacity(), 13u);
  EXPECT_EQ(cache.getCount(), 7u);
  for (uint32_t id = 1; id <= 7; ++id) EXPECT_EQ(cache.findCachedObject(id), objects[id - 1].get());
  EXPECT_EQ(cache.findCachedObject(99), nullptr);
}

TEST(ObjectIdCache, DeadEntriesAndSharedIds) {
  QdObjectIdCache cache;
  auto first = GroupWithId(10);
  auto kept = GroupWithId(11);
  ASSERT_TRUE(cache.cacheObject(first.get()));
  ASSERT_TRUE(cache.cacheObject(kept.get()));
  EXPECT_NE(first->watchFlags & kQdWatchFlagInIdCache, 0);

  // A second object with a cached id takes the slot; the first entry is released.
  auto twin = GroupWithId(10);
  ASSERT_TRUE(cache.cacheObject(twin.get()));
  EXPECT_EQ(cache.getCount(), 2u);
  EXPECT_EQ(cache.findCachedObject(10), twin.get());
  EXPECT_EQ(first->watchFlags & kQdWatchFlagInIdCache, 0);

  // A cached object that dies is found dead, and its entry leaves.
  twin.reset();
  EXPECT_EQ(cache.findCachedObject(10), nullptr);
  EXPECT_EQ(cache.getCount(), 1u);
  cache.uncacheObject(kept.get());
  EXPECT_EQ(cache.getCount(), 0u);
  EXPECT_EQ(cache.findCachedObject(11), nullptr);
  EXPECT_EQ(kept->watchFlags & kQdWatchFlagInIdCache, 0);
}

TEST(ObjectIdCache, StackLookupsByTypeAndId) {
  std::unique_ptr<QdStack> stack(MakeSampleStack());
  EXPECT_EQ(stack->findObjectById(kQdChunkTypeControl, 1005, false)->getTypeName(),
            std::string("group"));
  EXPECT_EQ(stack->findObjectById(kQdChunkTypeButton, 1005, false), nullptr);
  EXPECT_EQ(stack->findObjectById(kQdChunkTypeGroup, 1006, false), nullptr) << "nested";
  EXPECT_NE(stack->findObjectById(kQdChunkTypeGroup, 1006, true), nullptr);
  ASSERT_NE(stack->objectIdCache, nullptr);
  EXPECT_EQ(stack->objectIdCache->getCount(), 2u);
  QdCard *card = stack->findCardById(1003);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(stack->findCachedObject(1003), card);
  // Card entries find their controls through the cache.
  EXPECT_EQ(card->resolveEntry(card->objects), stack->findCachedObject(1005));
}

}  // namespace
