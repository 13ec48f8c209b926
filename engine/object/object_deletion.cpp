// The deletion protocol of objects: joining and leaving deleted-object pools, parking a
// deleted object until its pool drains, the deletion check and the removal of references.
#include "engine/object/object_base.h"
#include "engine/object/object_services.h"

void QdObject::joinCurrentPool() {
  deletionPool = gCurrentDeletedObjectPool;
  if (deletionPool != nullptr) deletionPool->refCount += 1;
  miscFlags &= ~kQdMiscFlagPoolDetached;
}

void QdObject::leavePool() {
  if (deletionPool == nullptr) return;
  QdDeletedObjectPoolLeave(deletionPool);
  deletionPool = nullptr;
}

void QdObject::moveToDeletionPool() {
  QdDeletedObjectPool *pool = gCurrentDeletedObjectPool;
  if (deletionPool != nullptr) {
    if ((miscFlags & kQdMiscFlagPoolDetached) != 0) {
      // Deleted while a message to it runs: it is held until that message ends, keeping the
      // count of the pool it joined.
      QdDeletedObjectPoolHold(this);
      return;
    }
    pool = QdDeletedObjectPoolLeave(deletionPool);
    deletionPool = nullptr;
    while (pool != nullptr && (pool->flags & kQdDeletedObjectPoolPopped) != 0) pool = pool->outer;
  }
  if (pool == nullptr) {
    // No pool stands any more (the engine has shut its pools down): nothing can still run
    // that holds the object, so it goes at once.
    delete this;
    return;
  }
  appendTo(&pool->waiting);
  if (pool == gCurrentDeletedObjectPool) gEngineDeferredActions |= kQdEngineDeferredDeletedObjects;
}

QdDeletedObjectPool *QdObject::detachFromPool() {
  // The root has no outer pool to detach to; it drains only at shutdown anyway.
  if ((miscFlags & kQdMiscFlagPoolDetached) != 0 || deletionPool == nullptr ||
      deletionPool->outer == nullptr) {
    return nullptr;
  }
  miscFlags |= kQdMiscFlagPoolDetached;
  return deletionPool;
}

void QdObject::restorePool(QdDeletedObjectPool *pool) {
  if (pool == nullptr) return;
  miscFlags &= ~kQdMiscFlagPoolDetached;
}

void QdObject::parkAfterMessage(QdObject *object) {
  // Only a held object is known to live: the message found it deleted, and nothing destroys
  // a held object before this.
  if (!QdDeletedObjectPoolRelease(object)) return;
  object->miscFlags &= ~kQdMiscFlagPoolDetached;
  object->moveToDeletionPool();
}

void QdObject::scheduleDeletion(bool immediate) {
  if (!immediate) moveToDeletionPool();
}

bool QdObject::isDeletable() {
  if (parent.isValid() && scriptDepth == 0 && !gStackServices->isMenuObject(this) &&
      !gPopupMenuOwner.refersTo(this)) {
    return true;
  }
  QdAutoRef<QdStringRef> longName;
  if (!formatName(kQdPropertyLongName, &longName)) longName.reset();
  gScriptServices->addExecError(347, longName.get());
  return false;
}

void QdObject::removeReferences() {
  if ((watchFlags & kQdWatchFlagInIdCache) != 0) {
    QdObject *stack = getStack().get();
    if (stack != nullptr) gStackServices->uncacheObject(stack, this);
  }
  gScreenServices->cancelPendingMessage(this, nullptr, nullptr);
  gScriptServices->markInsertedScriptsRemoved(this);
  gScriptServices->clearBreakpoints(this);
  if ((miscFlags & kQdMiscFlagIsBehavior) != 0) {
    gStackServices->unbindParentScriptObject(this);
    miscFlags &= ~kQdMiscFlagIsBehavior;
  }
  if (proxy != nullptr) {
    QdObjectProxyClear(proxy);
    proxy = nullptr;
  }
}
