// The Objective-C bridge without a runtime: the object value type, whose values all hold a
// null id, the three foreign id types that bridge to it, and the fixed answers of the
// operations that would need the runtime.
#include <string.h>

#include "foundation/api/bridge.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/string_format.h"
#include "foundation/api/type_info.h"
#include "foundation/api/value.h"

QdTypeInfoRef kQdObjcObjectTypeInfo = nullptr;
QdTypeInfoRef kQdObjcIdTypeInfo = nullptr;
QdTypeInfoRef kQdObjcRetainedIdTypeInfo = nullptr;
QdTypeInfoRef kQdObjcAutoreleasedIdTypeInfo = nullptr;

namespace {

struct QdObjcObjectPayload {
  void *object_id;
};

QdObjcObjectPayload *QdObjcPayloadOf(QdValueRef object) {
  return static_cast<QdObjcObjectPayload *>(
      QdValueGetCustomPayload(static_cast<QdCustomValueRef>(object)));
}

bool QdObjcIsObject(QdValueRef value) {
  return QdValueGetTypeInfo(value) == kQdObjcObjectTypeInfo;
}

// An object value with a null id: without a runtime no id is ever kept.
bool QdObjcObjectCreateNull(QdValueRef *r_object) {
  QdCustomValueRef object;
  if (!QdValueCreateCustom(kQdObjcObjectTypeInfo, sizeof(QdObjcObjectPayload), &object))
    return false;
  *r_object = object;
  return true;
}

// Object value callbacks.

void QdObjcObjectDestroy(QdValueRef object) {}

bool QdObjcObjectCopy(QdValueRef object, bool release, QdValueRef *r_copy) {
  *r_copy = release ? object : QdValueRetain(object);
  return true;
}

bool QdObjcObjectEqual(QdValueRef left, QdValueRef right) {
  return left == right || QdObjcPayloadOf(left)->object_id == QdObjcPayloadOf(right)->object_id;
}

uint32_t QdObjcObjectHash(QdValueRef object) {
  return QdHashPointer(QdObjcPayloadOf(object)->object_id);
}

bool QdObjcObjectDescribe(QdValueRef object, QdStringRef *r_description) {
  return QdStringFormat(r_description, "<objc object %p>", QdObjcPayloadOf(object)->object_id);
}

const QdValueCustomCallbacks kQdObjcObjectCallbacks = {
    0,
    QdObjcObjectDestroy,
    QdObjcObjectCopy,
    QdObjcObjectEqual,
    QdObjcObjectHash,
    QdObjcObjectDescribe,
    nullptr,
    nullptr,
};

// Id type operations: the contents are one pointer.

void *QdObjcStoredPointer(const void *contents) {
  void *pointer;
  memcpy(&pointer, contents, sizeof(pointer));
  return pointer;
}

void QdObjcIdFinalize(void *contents) {}

bool QdObjcIdMove(const QdForeignTypeDescriptor *descriptor, void *source, void *target) {
  memcpy(target, source, sizeof(void *));
  return true;
}

bool QdObjcIdCopy(const QdForeignTypeDescriptor *descriptor, const void *source, void *target) {
  memcpy(target, source, sizeof(void *));
  return true;
}

bool QdObjcIdEqual(const QdForeignTypeDescriptor *descriptor, const void *left, const void *right,
                   bool *r_equal) {
  *r_equal = true;
  return true;
}

bool QdObjcIdHash(const QdForeignTypeDescriptor *descriptor, const void *contents,
                  uint32_t *r_hash) {
  *r_hash = QdHashPointer(QdObjcStoredPointer(contents));
  return true;
}

bool QdObjcIdImport(const QdForeignTypeDescriptor *descriptor, void *contents, bool take_over,
                    QdValueRef *r_value) {
  return QdObjcObjectCreateNull(r_value);
}

bool QdObjcWriteId(void *object_id, QdValueRef value, bool release, void *contents) {
  memcpy(contents, &object_id, sizeof(object_id));
  if (release) QdValueRelease(value);
  return true;
}

// Only an object value has an id to hand over; anything else exports as null.
bool QdObjcIdExport(const QdForeignTypeDescriptor *descriptor, QdValueRef value, bool release,
                    void *contents) {
  void *object_id = QdObjcIsObject(value) ? QdObjcPayloadOf(value)->object_id : nullptr;
  return QdObjcWriteId(object_id, value, release, contents);
}

bool QdObjcNullIdExport(const QdForeignTypeDescriptor *descriptor, QdValueRef value, bool release,
                        void *contents) {
  return QdObjcWriteId(nullptr, value, release, contents);
}

bool QdObjcIdDescribe(const QdForeignTypeDescriptor *descriptor, const void *contents,
                      QdStringRef *r_description) {
  return QdStringFormat(r_description, "<objc id %p>", QdObjcStoredPointer(contents));
}

bool QdObjcRetainedIdDescribe(const QdForeignTypeDescriptor *descriptor, const void *contents,
                              QdStringRef *r_description) {
  return QdStringFormat(r_description, "<objc retained id %p>", QdObjcStoredPointer(contents));
}

bool QdObjcAutoreleasedIdDescribe(const QdForeignTypeDescriptor *descriptor, const void *contents,
                                  QdStringRef *r_description) {
  return QdStringFormat(r_description, "<objc autoreleased id %p>", QdObjcStoredPointer(contents));
}

const QdForeignLayoutCode kQdObjcIdLayout[] = {kQdForeignLayoutPointer};

struct QdObjcIdTypeEntry {
  QdTypeInfoRef *global;
  const char *name;
  decltype(QdForeignTypeDescriptor::exportValue) export_value;
  decltype(QdForeignTypeDescriptor::describe) describe;
};

const QdObjcIdTypeEntry kQdObjcIdTypes[] = {
    {&kQdObjcIdTypeInfo, "com.zortavel.objc.Id", QdObjcIdExport, QdObjcIdDescribe},
    {&kQdObjcRetainedIdTypeInfo, "com.zortavel.objc.RetainedId", QdObjcNullIdExport,
     QdObjcRetainedIdDescribe},
    {&kQdObjcAutoreleasedIdTypeInfo, "com.zortavel.objc.AutoreleasedId", QdObjcNullIdExport,
     QdObjcAutoreleasedIdDescribe},
};

bool QdObjcCreateIdType(const QdObjcIdTypeEntry &entry) {
  QdForeignTypeDescriptor descriptor = {};
  descriptor.size = sizeof(void *);
  descriptor.baseType = kQdNullTypeInfo;
  descriptor.bridgeType = kQdObjcObjectTypeInfo;
  descriptor.layout = kQdObjcIdLayout;
  descriptor.layoutLength = 1;
  descriptor.finalize = QdObjcIdFinalize;
  descriptor.move = QdObjcIdMove;
  descriptor.copy = QdObjcIdCopy;
  descriptor.equal = QdObjcIdEqual;
  descriptor.hash = QdObjcIdHash;
  descriptor.importValue = QdObjcIdImport;
  descriptor.exportValue = entry.export_value;
  descriptor.describe = entry.describe;
  descriptor.promotedType = kQdNullTypeInfo;
  return QdNamedForeignTypeInfoCreate(QdNAME(entry.name), &descriptor, entry.global);
}

}  // namespace

extern "C" {

QdTypeInfoRef QdObjcObjectTypeInfo(void) {
  return kQdObjcObjectTypeInfo;
}

QdTypeInfoRef QdObjcIdTypeInfo(void) {
  return kQdObjcIdTypeInfo;
}

QdTypeInfoRef QdObjcRetainedIdTypeInfo(void) {
  return kQdObjcRetainedIdTypeInfo;
}

QdTypeInfoRef QdObjcAutoreleasedIdTypeInfo(void) {
  return kQdObjcAutoreleasedIdTypeInfo;
}

bool QdObjcObjectCreateWithId(void *object_id, QdValueRef *r_object) {
  return QdObjcObjectCreateNull(r_object);
}

bool QdObjcObjectCreateWithRetainedId(void *object_id, QdValueRef *r_object) {
  return QdObjcObjectCreateNull(r_object);
}

bool QdObjcObjectCreateWithAutoreleasedId(void *object_id, QdValueRef *r_object) {
  return QdObjcObjectCreateNull(r_object);
}

void *QdObjcObjectGetId(QdValueRef object) {
  return QdObjcPayloadOf(object)->object_id;
}

void *QdObjcObjectGetRetainedId(QdValueRef object) {
  return nullptr;
}

void *QdObjcObjectGetAutoreleasedId(QdValueRef object) {
  return nullptr;
}

bool QdObjcCreateDelegate(QdStringRef protocol_name, QdArrayRef handlers, QdValueRef *r_delegate) {
  return false;
}

bool QdObjcCreateDelegateWithContext(QdStringRef protocol_name, QdArrayRef handlers,
                                     QdValueRef context, QdValueRef *r_delegate) {
  return false;
}

bool QdObjcCreateInformalDelegate(QdProperListRef foreign_handlers, QdArrayRef handlers,
                                  QdValueRef *r_delegate) {
  return false;
}

bool QdObjcCreateInformalDelegateWithContext(QdProperListRef foreign_handlers, QdArrayRef handlers,
                                             QdValueRef context, QdValueRef *r_delegate) {
  return false;
}

QdValueRef QdObjcObjectCreateActionProxy(QdHandlerRef handler, QdValueRef context) {
  QdValueRef proxy;
  if (!QdObjcObjectCreateNull(&proxy)) return nullptr;
  return proxy;
}

void *QdObjcObjectGetActionProxySelector(void) {
  return nullptr;
}

bool QdObjcInitialize(void) {
  if (!QdNamedCustomTypeInfoCreate(QdNAME("com.zortavel.objc.ObjcObject"), kQdNullTypeInfo,
                                   &kQdObjcObjectCallbacks, &kQdObjcObjectTypeInfo))
    return false;
  for (const QdObjcIdTypeEntry &entry : kQdObjcIdTypes)
    if (!QdObjcCreateIdType(entry)) return false;
  return true;
}

void QdObjcFinalize(void) {
  for (const QdObjcIdTypeEntry &entry : kQdObjcIdTypes) {
    QdValueRelease(*entry.global);
    *entry.global = nullptr;
  }
  QdValueRelease(kQdObjcObjectTypeInfo);
  kQdObjcObjectTypeInfo = nullptr;
}

}  // extern "C"
