// The behaviour registry: records shared by equal references, freed with their last use, the
// table growing and shrinking, chains to a behaviour's own behaviour, and unbinding.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/stack/parent_script.h"
#include "tests/engine/stack/stack_tree_support.h"

namespace {

// A plain object that can be copied, as controls will be.
class Copyable : public QdObject {
 public:
  // Declaring the copy constructor suppresses the implicit default one, which User needs.
  Copyable() = default;
  Copyable(const Copyable &source) : QdObject(source) {}
};

class ParentScript : public testing::Test {
 protected:
  void SetUp() override { QdStackLibraryInitialize(); }
  // Makes an object that refers to the behaviour with this id in the named stack. Each user gets
  // its own id, from 5000 up, so that users sharing a record can be told apart in its list.
  std::unique_ptr<Copyable> User(uint32_t id, const char *stack_name) {
    auto object = std::make_unique<Copyable>();
    object->id = 5000 + users_++;
    EXPECT_TRUE(object->setParentScriptRef(id, QdNAME(stack_name)));
    return object;
  }
  uint32_t users_ = 0;
};

TEST_F(ParentScript, EqualReferencesShareOneRecord) {
  // Declared before the users, so it is destroyed after them even if an ASSERT leaves the test
  // early.
  auto behavior = std::make_unique<QdGroup>();
  // The third reference differs only in the case of the stack name and must still find the same
  // record.
  auto a = User(1001, "Lib"), b = User(1001, "Lib"), c = User(1001, "LIB");
  QdParentScript *record = a->getParentScript();
  EXPECT_EQ(b->getParentScript(), record);
  EXPECT_EQ(c->getParentScript(), record);
  EXPECT_EQ(record->countUses(), 3u);
  // Binding links the record to the object both ways: the object gains the behaviour flag and can
  // be used to look the record up.
  record->bind(behavior.get());
  EXPECT_NE(behavior->miscFlags & kQdMiscFlagIsBehavior, 0);
  EXPECT_EQ(QdParentScriptFindByObject(behavior.get()), record);
  QdAutoRef<QdArrayRef> ids;
  ASSERT_TRUE(record->listUserIds(&ids));
  EXPECT_EQ(QdArrayGetCount(ids), 3u);

  uint32_t before = QdParentScriptTableCount();
  a.reset();
  b.reset();
  EXPECT_EQ(QdParentScriptTableCount(), before) << "the record stays while one use is left";
  // This drops the last of three uses, so the record leaves the table and the flag on the
  // behaviour is cleared.
  c.reset();
  EXPECT_EQ(QdParentScriptTableCount(), before - 1);
  EXPECT_EQ(behavior->miscFlags & kQdMiscFlagIsBehavior, 0) << "its behaviour serves no one";
  EXPECT_NE(User(2, "Other")->getParentScript(), nullptr);
}

TEST_F(ParentScript, TheTableGrowsAndShrinks) {
  std::vector<std::unique_ptr<Copyable>> users;
  uint32_t base = QdParentScriptTableCount();
  // Starts at the current count, so records already present are allowed for. Each id is new, so
  // the table ends with 1025 records, one more than 1024, and its size is 2048.
  for (uint32_t i = base; i < 1025; ++i) users.push_back(User(i + 1, "Many"));
  EXPECT_EQ(QdParentScriptTableSize(), 2048u);
  while (QdParentScriptTableCount() >= 640) users.pop_back();
  // The loop stops at 639 records, by which point the table has halved from 2048 to 1024.
  EXPECT_EQ(QdParentScriptTableSize(), 1024u);
  users.clear();
  // Names that differ only in case must hash alike, or equal references would miss the shared
  // record.
  EXPECT_EQ(QdParentScriptHash(7, QdNAME("Lib")), QdParentScriptHash(7, QdNAME("lib")));
}

TEST_F(ParentScript, ChainsCopiesAndUnbinding) {
  std::unique_ptr<QdStack> stack(MakeSampleStack());
  QdObject *middle = stack->findControlById(1007);  // a behaviour that has a behaviour
  QdObject *top = stack->findControlById(1005);
  ASSERT_TRUE(middle->setParentScriptRef(1005, QdNAME("Main")));
  auto user = User(1007, "Main");
  QdParentScript *record = user->getParentScript();
  record->bind(middle);
  middle->getParentScript()->bind(top);
  // Chains are rebuilt only after both records are bound: the user's record leads to middle, whose
  // own record leads to top.
  ASSERT_TRUE(record->rebuildChains());
  ASSERT_NE(user->parentScript->getChained(), nullptr);
  EXPECT_EQ(user->parentScript->getChained()->getParentScript(), middle->getParentScript());

  // A copy of the user has its own use of the same record, with its own chain.
  std::unique_ptr<Copyable> copy(new Copyable(*user));
  ASSERT_NE(copy->parentScript, nullptr);
  // The use belongs to one object while the record is shared, so the two pointers differ but
  // getParentScript agrees.
  EXPECT_NE(copy->parentScript, user->parentScript);
  EXPECT_EQ(copy->getParentScript(), record);
  EXPECT_NE(copy->parentScript->getChained(), nullptr);

  record->markUnresolved();
  EXPECT_EQ(record->getState(), 1u);
  // Both middle and top belong to this stack, so both records lose their object, though the record
  // itself stays while it has users.
  QdParentScriptUnbindStack(stack.get());
  EXPECT_EQ(record->getObject(), nullptr);
  EXPECT_EQ(middle->getParentScript()->getObject(), nullptr);
}

TEST_F(ParentScript, StacksResolveTheirBehaviors) {
  std::unique_ptr<QdStack> stack(MakeSampleStack());
  QdStack *palette = stack->substacks;
  QdCard *card = stack->cards;
  // An id of 0 refers to the named stack itself rather than to an object in it. The name matches
  // whatever its case.
  ASSERT_TRUE(card->setParentScriptRef(0, QdNAME("palette")));
  QdObject *local = stack->findControlById(1007);
  // No stack has this name, so resolution leaves the record without an object and marks it with
  // state 1, as markUnresolved does.
  ASSERT_TRUE(local->setParentScriptRef(0, QdNAME("Nowhere")));
  // Two stacks that are each other's behaviour must not send resolution round for ever.
  ASSERT_TRUE(stack->setParentScriptRef(0, QdNAME("Palette")));
  ASSERT_TRUE(palette->setParentScriptRef(0, QdNAME("Main")));
  // One call on the main stack also resolves the references held by its card, its control and its
  // substack.
  ASSERT_TRUE(stack->resolveBehaviors());
  EXPECT_EQ(card->getParentScript()->getObject(), palette);
  EXPECT_NE(palette->miscFlags & kQdMiscFlagIsBehavior, 0);
  EXPECT_EQ(local->getParentScript()->getObject(), nullptr);
  EXPECT_EQ(local->getParentScript()->getState(), 1u) << "not looked up again";
  EXPECT_EQ(palette->getParentScript()->getObject(), stack.get());
  ASSERT_NE(card->parentScript->getChained(), nullptr) << "the palette's own behaviour";
  // The chain runs from the card to the palette and on to the main stack, the palette's own
  // behaviour.
  EXPECT_EQ(card->parentScript->getChained()->getParentScript()->getObject(), stack.get());
}

}  // namespace
