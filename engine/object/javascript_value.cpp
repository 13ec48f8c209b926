// JavaScript object values: the custom type's callbacks (equality and hash by handle, the
// release operation run at destruction) and the creation of the type and of its values.
#include "engine/object/javascript_value.h"

#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/string_format.h"
#include "foundation/api/type_info.h"

#include <unordered_set>

// Wraps a JavaScript handle in a custom foundation value whose behaviour comes from the callback
// table below. The type is made once and kept here; null means it does not exist yet, and creating
// a value makes it on demand. A separate set remembers the addresses of values handed out, and
// destroying a value removes its address before the handle is released.
QdTypeInfoRef kQdJSObjectTypeInfo = nullptr;

namespace {

// Holds bare addresses and no references, so an entry does not keep its value alive.
std::unordered_set<const void *> &HandedOut() {
  static std::unordered_set<const void *> pointers;
  return pointers;
}

struct QdJSObjectPayload {
  uintptr_t handle;
  QdJSObjectReleaseCallback release;
};

QdJSObjectPayload *QdJSObjectPayloadOf(QdValueRef value) {
  return static_cast<QdJSObjectPayload *>(
      QdValueGetCustomPayload(static_cast<QdCustomValueRef>(value)));
}

void QdJSObjectDestroy(QdValueRef value) {
  QdJSObjectPayload *payload = QdJSObjectPayloadOf(value);
  // Without this, a new value at the same address would count as handed out.
  HandedOut().erase(value);
  if (payload->release != nullptr) payload->release(payload->handle);
}

// A copy is the same value: with release set the caller's reference moves to it, otherwise one is
// added.
bool QdJSObjectCopy(QdValueRef value, bool release, QdValueRef *r_copy) {
  *r_copy = release ? value : QdValueRetain(value);
  return true;
}

bool QdJSObjectEqual(QdValueRef left, QdValueRef right) {
  return QdJSObjectPayloadOf(left)->handle == QdJSObjectPayloadOf(right)->handle;
}

// Equal handles give equal hashes, as equality needs; only the low 32 bits count, so different
// handles may collide.
uint32_t QdJSObjectHash(QdValueRef value) {
  return QdHashUInteger(static_cast<uint32_t>(QdJSObjectPayloadOf(value)->handle));
}

bool QdJSObjectDescribe(QdValueRef value, QdStringRef *r_description) {
  return QdStringFormat(r_description, "<javascript object %d>",
                        static_cast<int>(QdJSObjectPayloadOf(value)->handle));
}

const QdValueCustomCallbacks kQdJSObjectCallbacks = {
    0,       QdJSObjectDestroy, QdJSObjectCopy, QdJSObjectEqual, QdJSObjectHash, QdJSObjectDescribe,
    nullptr, nullptr,
};

}  // namespace

extern "C" {

bool QdJSObjectInitialize(void) {
  if (kQdJSObjectTypeInfo != nullptr) return true;
  QdTypeInfoRef type;
  if (!QdNamedCustomTypeInfoCreate(QdNAME("com.zortavel.emscripten.JSObject"), kQdNullTypeInfo,
                                   &kQdJSObjectCallbacks, &type))
    return false;
  kQdJSObjectTypeInfo = type;
  return true;
}

bool QdJSObjectCreate(uintptr_t handle, QdJSObjectReleaseCallback release, QdValueRef *r_value) {
  // A value asked for before the library's start-up still gets its type.
  if (!QdJSObjectInitialize()) return false;
  QdCustomValueRef value;
  // On failure the release operation has not been stored, so the handle stays with the caller.
  if (!QdValueCreateCustom(kQdJSObjectTypeInfo, sizeof(QdJSObjectPayload), &value)) return false;
  QdJSObjectPayload *payload = QdJSObjectPayloadOf(value);
  payload->handle = handle;
  payload->release = release;
  *r_value = value;
  return true;
}

uintptr_t QdJSObjectGetID(QdValueRef value) {
  return QdJSObjectPayloadOf(value)->handle;
}

bool QdJSObjectNoteHandedOut(QdValueRef value) {
  // Other types are refused, because only QdJSObjectDestroy takes an address out again.
  if (kQdJSObjectTypeInfo == nullptr || QdValueGetTypeInfo(value) != kQdJSObjectTypeInfo)
    return false;
  HandedOut().insert(value);
  return true;
}

// The pointer is looked up but not followed, so it may belong to a value already gone.
bool QdJSObjectIsHandedOut(const void *pointer) {
  return pointer != nullptr && HandedOut().count(pointer) != 0;
}

}  // extern "C"
