// The object-id cache: its hash, growth by threshold, entries of dead objects, objects that
// share an id, and the stack look-ups that go through it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/engine/stack/sample_stack_script_fixture.h"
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
  // The walks entered the top-level groups they passed, and the nested group a deep one found.
  EXPECT_EQ(stack->objectIdCache->getCount(), 3u);
  EXPECT_EQ(stack->findCachedObject(1005)->getTypeName(), std::string("group"));
  EXPECT_NE(stack->findCachedObject(1006), nullptr);
  QdCard *card = stack->findCardById(1003);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(stack->findCachedObject(1003), card);
  // Card entries find their controls through the cache.
  EXPECT_EQ(card->resolveEntry(card->objects), stack->findCachedObject(1005));
}

// A miss fills the cache from the whole control list; what changes after that must not be
// answered from the stale entries.
class FilledIdCache : public SampleStackScriptTest {
 protected:
  void SetUp() override {
    SampleStackScriptTest::SetUp();
    for (const char *name : {"A", "B", "C"}) {
      groups_.push_back(NewGroup(stack_, name));
      one_->addControl(groups_.back(), nullptr);
    }
    ASSERT_EQ(stack_->findObjectById(kQdChunkTypeControl, 99999, false), nullptr);
    for (QdGroup *group : groups_) ASSERT_EQ(stack_->findCachedObject(group->id), group);
  }
  QdObject *Find(QdStack *stack, uint32_t id) {
    return stack->findObjectById(kQdChunkTypeControl, id, false);
  }
  std::vector<QdGroup *> groups_;
};

TEST_F(FilledIdCache, AnswersAfterDeletionRenumberingAndLeaving) {
  const uint32_t a = groups_[0]->id, b = groups_[1]->id, c = groups_[2]->id;
  ASSERT_EQ(Run("delete group \"A\""), "");
  EXPECT_EQ(Find(stack_, a), nullptr);
  EXPECT_EQ(Run("set the id of group \"B\" to 5000\nput the id of group \"B\" into gOut"),
            "5000");
  EXPECT_EQ(Find(stack_, b), nullptr);
  EXPECT_EQ(Find(stack_, 5000), groups_[1]);

  // The third leaves for another stack: only that stack finds it from now on.
  std::unique_ptr<QdStack> other(new QdStack);
  ASSERT_TRUE(one_->removeControlEntry(groups_[2]));
  stack_->removeControl(groups_[2]);
  other->appendControl(groups_[2]);
  EXPECT_EQ(Find(stack_, c), nullptr);
  EXPECT_EQ(Find(other.get(), c), groups_[2]);
  other->removeControl(groups_[2]);
  stack_->appendControl(groups_[2]);
  one_->appendControl(groups_[2]);
  EXPECT_EQ(Find(stack_, c), groups_[2]);
  EXPECT_EQ(Find(other.get(), c), nullptr);
}

}  // namespace
