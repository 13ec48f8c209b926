// The stack of deleted-object pools. A popped pool lives on while objects that joined it live
// (each holds one count) and while a pool pushed inside it lives (one more); the last to go
// frees it. One freed record is kept as a spare so that a wait's push rarely allocates. Beside
// the pools, the objects deleted while their own message runs are held until it ends.
#include "engine/object/deleted_object_pool.h"

#include <new>
#include <utility>

#include "engine/object/object_base.h"

uint32_t gEngineDeferredActions = 0;
QdDeletedObjectPool *gCurrentDeletedObjectPool = nullptr;

namespace {

QdDeletedObjectPool *gRootPool = nullptr;
QdDeletedObjectPool *gSparePool = nullptr;
QdListNode *gHeldObjects = nullptr;
int32_t gPoolLockCount = 0;

bool PoolsLocked() {
  return static_cast<uint32_t>(gPoolLockCount) > 0;
}

QdDeletedObjectPool *NewPool(QdDeletedObjectPool *outer, int32_t count) {
  QdDeletedObjectPool *pool = gSparePool;
  if (pool != nullptr) {
    gSparePool = nullptr;
  } else {
    pool = new (std::nothrow) QdDeletedObjectPool;
    if (pool == nullptr) return nullptr;
  }
  *pool = {count, outer, nullptr, 0};
  return pool;
}

void FreePool(QdDeletedObjectPool *pool) {
  if (gSparePool == nullptr && gRootPool != nullptr) {
    gSparePool = pool;
  } else {
    delete pool;
  }
}

bool IsPopped(const QdDeletedObjectPool *pool) {
  return (pool->flags & kQdDeletedObjectPoolPopped) != 0;
}

}  // namespace

bool QdDeletedObjectPoolsInitialize() {
  gRootPool = NewPool(nullptr, 2);
  if (gRootPool == nullptr) return false;
  gCurrentDeletedObjectPool = NewPool(gRootPool, 0);
  if (gCurrentDeletedObjectPool == nullptr) {
    delete gRootPool;
    gRootPool = nullptr;
    return false;
  }
  return true;
}

void QdDeletedObjectPoolsFinalize() {
  if (gRootPool == nullptr) return;
  int32_t lockCount = std::exchange(gPoolLockCount, 0);
  while (gCurrentDeletedObjectPool != gRootPool) QdDeletedObjectPoolPop(true);
  gPoolLockCount = lockCount;
  // What is held goes first, as its destruction may park more in the root.
  while (gHeldObjects != nullptr)
    delete static_cast<QdObject *>(gHeldObjects->removeFrom(&gHeldObjects));
  QdDeletedObjectPoolDrain();
  gCurrentDeletedObjectPool = nullptr;
  // The root drops its permanent count; objects that still live and joined it (or a pool
  // inside it) keep it until the last of them leaves.
  QdDeletedObjectPool *root = std::exchange(gRootPool, nullptr);
  root->flags |= kQdDeletedObjectPoolPopped;
  root->refCount -= 1;
  if (root->refCount == 0) delete root;
  delete gSparePool;
  gSparePool = nullptr;
}

void QdDeletedObjectPoolDrain() {
  QdDeletedObjectPool *pool = gCurrentDeletedObjectPool;
  if (pool == nullptr) return;
  while (pool->waiting != nullptr) {
    // Destroying one object may park more in this pool; the loop takes them too.
    delete static_cast<QdObject *>(pool->waiting->removeFrom(&pool->waiting));
  }
}

void QdDeletedObjectPoolPush(bool wanted) {
  if (PoolsLocked() || !wanted || gCurrentDeletedObjectPool == nullptr) return;
  QdDeletedObjectPoolDrain();
  QdDeletedObjectPool *pool = NewPool(gCurrentDeletedObjectPool, 0);
  if (pool == nullptr) return;
  gCurrentDeletedObjectPool->refCount += 1;
  gCurrentDeletedObjectPool = pool;
}

void QdDeletedObjectPoolPop(bool wanted) {
  if (PoolsLocked() || !wanted || gCurrentDeletedObjectPool == nullptr) return;
  // The root has no outer pool and is popped only by finalising, which stops at it.
  QdDeletedObjectPool *pool = gCurrentDeletedObjectPool;
  if (pool->outer == nullptr) return;
  QdDeletedObjectPoolDrain();
  gCurrentDeletedObjectPool = pool->outer;
  pool->flags |= kQdDeletedObjectPoolPopped;
  if (pool->refCount == 0) {
    pool->outer->refCount -= 1;
    FreePool(pool);
  }
  QdDeletedObjectPoolDrain();
}

void QdDeletedObjectPoolHold(QdObject *object) {
  object->appendTo(&gHeldObjects);
}

bool QdDeletedObjectPoolRelease(const QdObject *object) {
  // Addresses are compared only: an object that is not held may be gone.
  for (QdObject *held : QdListRange<QdObject>(gHeldObjects)) {
    if (held == object) {
      held->removeFrom(&gHeldObjects);
      return true;
    }
  }
  return false;
}

void QdDeletedObjectPoolsLock() {
  gPoolLockCount += 1;
}
void QdDeletedObjectPoolsUnlock() {
  gPoolLockCount -= 1;
}

QdDeletedObjectPool *QdDeletedObjectPoolLeave(QdDeletedObjectPool *pool) {
  pool->refCount -= 1;
  while (IsPopped(pool) && pool->refCount == 0) {
    QdDeletedObjectPool *outer = pool->outer;
    FreePool(pool);
    // Only the root, after shutdown, has no outer pool.
    if (outer == nullptr) return nullptr;
    outer->refCount -= 1;
    pool = outer;
  }
  return pool;
}
