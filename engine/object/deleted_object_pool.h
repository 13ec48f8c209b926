// Deferred deletion. A deleted object waits in a deleted-object pool and is destroyed when the
// pool drains, at the end of the wait that pushed it, so no handler of an enclosing level can
// touch a destroyed object. Pools nest like waits: each wait that dispatches pushes one.
#pragma once

#include <stdint.h>

#include "engine/object/list_node.h"

class QdObject;

struct QdDeletedObjectPool {
  // Live objects that joined the pool and have not left it, plus one for the pool pushed inside
  // it while that one lives. The root starts at 2 so that it is never freed before shutdown.
  int32_t refCount;
  QdDeletedObjectPool *outer;
  // Objects whose destruction waits for the drain.
  QdListNode *waiting;
  uint8_t flags;
};

enum : uint8_t { kQdDeletedObjectPoolPopped = 0x1 };

// The bit of gEngineDeferredActions that tells the event loop objects wait to be destroyed.
enum : uint32_t { kQdEngineDeferredDeletedObjects = 4 };

// The engine's deferred work, run by the event loop when it is safe.
extern uint32_t gEngineDeferredActions;
// The innermost pool; null before QdDeletedObjectPoolsInitialize and after finalising.
extern QdDeletedObjectPool *gCurrentDeletedObjectPool;

// At start-up: the root pool (count 2) and the first current pool inside it.
bool QdDeletedObjectPoolsInitialize();
// At shutdown: pops to the root, destroys what waits there, frees the root and the spare.
void QdDeletedObjectPoolsFinalize();
// At the start and end of a wait; nothing while locked or when not wanted.
void QdDeletedObjectPoolPush(bool wanted);
void QdDeletedObjectPoolPop(bool wanted);
// Destroys every object waiting in the current pool, including those parked meanwhile.
void QdDeletedObjectPoolDrain();
// The debugger holds the lock while it runs a nested loop inside a handler.
void QdDeletedObjectPoolsLock();
void QdDeletedObjectPoolsUnlock();

// A deleted object whose own message still runs is held apart from every pool, out of reach
// of any drain, until that message ends and releases it (false when the object is not held);
// finalising destroys what is still held.
void QdDeletedObjectPoolHold(QdObject *object);
bool QdDeletedObjectPoolRelease(const QdObject *object);

// For the objects' own bookkeeping: lowers a pool's count for an object that leaves it and
// frees, walking outward, every popped pool that nobody refers to any more. Returns the first
// pool on the way out that was not freed (the pool itself when it lives on).
QdDeletedObjectPool *QdDeletedObjectPoolLeave(QdDeletedObjectPool *pool);
