// Deferred deletion: a deleted object waits in a pool and is destroyed when that pool drains;
// pools nest like waits and live on while objects that joined them live.
#include "engine/object/deleted_object_pool.h"

#include "tests/engine/object/test_objects.h"

namespace {

// A button that counts its destruction.
class Tracked : public TestButton {
 public:
  Tracked(QdObject *owner, int *destroyed) : TestButton(owner), destroyed_(destroyed) {}
  ~Tracked() override { *destroyed_ += 1; }

 private:
  int *destroyed_;
};

// A button whose destruction deletes another object, as a group destroying its children does.
class Parent : public TestButton {
 public:
  explicit Parent(QdObject *child) : child_(child) {}
  ~Parent() override {
    child_->removeReferences();
    child_->scheduleDeletion(false);
  }

 private:
  QdObject *child_;
};

class DeletedObjectPoolTest : public ObjectTest {
 protected:
  // Deletes the object the way a script does.
  static void Delete(QdObject *object) {
    object->removeReferences();
    object->scheduleDeletion(false);
  }
  TestCard card;
  int destroyed = 0;
};

TEST_F(DeletedObjectPoolTest, ObjectDeletedInWaitLivesUntilPoolPops) {
  QdDeletedObjectPoolPush(true);
  QdDeletedObjectPool *wait = gCurrentDeletedObjectPool;
  Tracked *button = new Tracked(&card, &destroyed);
  EXPECT_EQ(button->getDeletionPool(), wait);
  EXPECT_EQ(wait->refCount, 1);

  QdObjectHandle handle(button);
  Delete(button);
  EXPECT_EQ(handle.get(), nullptr);
  EXPECT_EQ(destroyed, 0);
  EXPECT_NE(gEngineDeferredActions & kQdEngineDeferredDeletedObjects, 0u);
  EXPECT_EQ(wait->waiting, static_cast<QdListNode *>(button));

  QdDeletedObjectPoolPop(true);
  EXPECT_EQ(destroyed, 1);
  EXPECT_NE(gCurrentDeletedObjectPool, wait);
}

TEST_F(DeletedObjectPoolTest, ObjectMadeOutsideWaitParksInCurrentPool) {
  Tracked *button = new Tracked(&card, &destroyed);
  QdDeletedObjectPoolPush(true);
  Delete(button);
  // The pool the object joined is not popped, so it waits there, not in the wait's pool.
  EXPECT_EQ(gCurrentDeletedObjectPool->waiting, nullptr);
  QdDeletedObjectPoolPop(true);
  EXPECT_EQ(destroyed, 1);
}

TEST_F(DeletedObjectPoolTest, DrainDestroysWhatDestructorsPark) {
  int childDestroyed = 0;
  Tracked *child = new Tracked(&card, &childDestroyed);
  Parent *parent = new Parent(child);
  parent->parent = &card;
  Delete(parent);
  QdDeletedObjectPoolDrain();
  EXPECT_EQ(childDestroyed, 1);
  EXPECT_EQ(gCurrentDeletedObjectPool->waiting, nullptr);
}

TEST_F(DeletedObjectPoolTest, DetachedObjectSurvivesNestedWait) {
  QdDeletedObjectPoolPush(true);
  QdDeletedObjectPool *outer = gCurrentDeletedObjectPool;
  QdDeletedObjectPoolPush(true);
  QdDeletedObjectPool *messagePool = gCurrentDeletedObjectPool;
  Tracked *button = new Tracked(&card, &destroyed);

  // The object's handler runs and deletes the object, then waits.
  const int32_t count = messagePool->refCount;
  QdDeletedObjectPool *old = button->detachFromPool();
  EXPECT_EQ(old, messagePool);
  EXPECT_EQ(button->detachFromPool(), nullptr);
  Delete(button);
  // Held apart: no drain reaches it, and it keeps the count of its pool.
  EXPECT_EQ(outer->waiting, nullptr);
  EXPECT_EQ(messagePool->waiting, nullptr);
  EXPECT_EQ(messagePool->refCount, count);
  QdDeletedObjectPoolPush(true);
  QdDeletedObjectPoolPop(true);
  QdDeletedObjectPoolDrain();
  EXPECT_EQ(destroyed, 0);

  // The message ends: the object waits in its own pool, which the wait's pop drains.
  QdObject::parkAfterMessage(button);
  EXPECT_EQ(messagePool->waiting, static_cast<QdListNode *>(button));
  QdDeletedObjectPoolPop(true);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(gCurrentDeletedObjectPool, outer);
  QdDeletedObjectPoolPop(true);
}

// An object made outside any wait, whose pool has only the root outside it, deleted during its
// own message: once the message ends it goes at the next drain, not at shutdown.
TEST_F(DeletedObjectPoolTest, ObjectMadeOutsideWaitsDeletedDuringItsMessageGoesAtTheNextDrain) {
  QdDeletedObjectPool *base = gCurrentDeletedObjectPool;
  for (int i = 0; i < 3; ++i) {
    Tracked *button = new Tracked(&card, &destroyed);
    ASSERT_EQ(button->detachFromPool(), base);
    Delete(button);
    QdObject::parkAfterMessage(button);
    EXPECT_EQ(base->waiting, static_cast<QdListNode *>(button));
    QdDeletedObjectPoolDrain();
    EXPECT_EQ(destroyed, i + 1);
  }
  // An object that is not held is left alone.
  TestButton other(&card);
  QdObject::parkAfterMessage(&other);
  EXPECT_EQ(base->waiting, nullptr);
}

// A message whose handling deletes the object finds no object to restore afterwards; the object
// still leaves the pool it joined when it is parked, so that popped pool goes too.
TEST_F(DeletedObjectPoolTest, ObjectDeletedDuringItsMessageLeavesItsPool) {
  QdDeletedObjectPool *base = gCurrentDeletedObjectPool;
  const int32_t baseCount = base->refCount;
  QdDeletedObjectPoolPush(true);
  QdDeletedObjectPool *made = gCurrentDeletedObjectPool;
  Tracked *button = new Tracked(&card, &destroyed);
  QdDeletedObjectPoolPop(true);
  EXPECT_EQ(base->refCount, baseCount + 1);

  EXPECT_EQ(button->detachFromPool(), made);
  Delete(button);
  QdDeletedObjectPoolDrain();
  EXPECT_EQ(destroyed, 0);
  QdObject::parkAfterMessage(button);
  EXPECT_EQ(base->refCount, baseCount);
  EXPECT_EQ(base->waiting, static_cast<QdListNode *>(button));
  QdDeletedObjectPoolDrain();
  EXPECT_EQ(destroyed, 1);
}

// Shutdown during the message destroys the held object with the rest.
TEST_F(DeletedObjectPoolTest, FinalizeDestroysHeldObjects) {
  Tracked *button = new Tracked(&card, &destroyed);
  ASSERT_NE(button->detachFromPool(), nullptr);
  Delete(button);
  QdDeletedObjectPoolsFinalize();
  EXPECT_EQ(destroyed, 1);
  ASSERT_TRUE(QdDeletedObjectPoolsInitialize());
}

TEST_F(DeletedObjectPoolTest, PoppedPoolLivesWhileItsObjectsLive) {
  QdDeletedObjectPool *base = gCurrentDeletedObjectPool;
  int32_t baseCount = base->refCount;
  QdDeletedObjectPoolPush(true);
  Tracked *survivor = new Tracked(&card, &destroyed);
  QdDeletedObjectPoolPop(true);
  // The popped pool still holds its count on the outer pool.
  EXPECT_EQ(base->refCount, baseCount + 1);
  EXPECT_EQ(gCurrentDeletedObjectPool, base);
  delete survivor;
  EXPECT_EQ(base->refCount, baseCount);

  // A pool whose objects are all gone goes at its pop.
  QdDeletedObjectPoolPush(true);
  delete new Tracked(&card, &destroyed);
  QdDeletedObjectPoolPop(true);
  EXPECT_EQ(base->refCount, baseCount);
  EXPECT_EQ(destroyed, 2);
}

TEST_F(DeletedObjectPoolTest, ObjectOfPoppedPoolParksOutward) {
  QdDeletedObjectPool *base = gCurrentDeletedObjectPool;
  QdDeletedObjectPoolPush(true);
  Tracked *button = new Tracked(&card, &destroyed);
  QdDeletedObjectPoolPop(true);
  Delete(button);
  EXPECT_EQ(base->waiting, static_cast<QdListNode *>(button));
  QdDeletedObjectPoolDrain();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(DeletedObjectPoolTest, LockedPoolsIgnorePushAndPop) {
  QdDeletedObjectPool *base = gCurrentDeletedObjectPool;
  QdDeletedObjectPoolsLock();
  QdDeletedObjectPoolPush(true);
  EXPECT_EQ(gCurrentDeletedObjectPool, base);
  QdDeletedObjectPoolsUnlock();
  QdDeletedObjectPoolPush(false);
  EXPECT_EQ(gCurrentDeletedObjectPool, base);
  QdDeletedObjectPoolPush(true);
  QdDeletedObjectPool *wait = gCurrentDeletedObjectPool;
  QdDeletedObjectPoolsLock();
  QdDeletedObjectPoolPop(true);
  EXPECT_EQ(gCurrentDeletedObjectPool, wait);
  QdDeletedObjectPoolsUnlock();
  QdDeletedObjectPoolPop(true);
  EXPECT_EQ(gCurrentDeletedObjectPool, base);
}

TEST_F(DeletedObjectPoolTest, FinalizeDestroysWaitingObjects) {
  QdDeletedObjectPoolPush(true);
  Delete(new Tracked(&card, &destroyed));
  QdDeletedObjectPoolsFinalize();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(gCurrentDeletedObjectPool, nullptr);
  ASSERT_TRUE(QdDeletedObjectPoolsInitialize());
}

TEST_F(DeletedObjectPoolTest, DeletionCheck) {
  TestStack stack(nullptr, "S");
  stack.mainStack = true;
  TestCard named(&stack, "Home");
  TestButton button(&named, "OK");
  EXPECT_TRUE(button.isDeletable());

  TestButton orphan;
  EXPECT_FALSE(orphan.isDeletable());
  button.scriptDepth = 1;
  EXPECT_FALSE(button.isDeletable());
  button.scriptDepth = 0;
  gPopupMenuOwner = &button;
  EXPECT_FALSE(button.isDeletable());
  gPopupMenuOwner.reset();

  ASSERT_EQ(services.errors.size(), 3u);
  for (const auto &error : services.errors) EXPECT_EQ(error.code, 347);
  EXPECT_EQ(services.errors[0].hint, "the templateButton");
  EXPECT_EQ(services.errors[1].hint, "button \"OK\" of card \"Home\" of stack \"S\"");
}

}  // namespace
