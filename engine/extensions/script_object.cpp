// The script-object type (a custom type over a weak object handle and a part number) with its
// identity, hash and description, and the error types of the engine library.
#include "engine/extensions/script_object.h"

#include <new>

QdTypeInfoRef kQdEngineScriptObjectTypeInfo = nullptr;
QdTypeInfoRef kQdEngineScriptObjectDoesNotExistErrorTypeInfo = nullptr;
QdTypeInfoRef kQdEngineScriptObjectNoContextErrorTypeInfo = nullptr;
uint32_t gEngineNoScriptAccessDepth = 0;

namespace {

constexpr uint32_t kPropertyName = 217;

struct Payload {
  QdObjectHandle handle;
  uint32_t part;
};

Payload *PayloadOf(QdValueRef value) {
  return static_cast<Payload *>(QdValueGetCustomPayload(static_cast<QdCustomValueRef>(value)));
}

void Destroy(QdValueRef value) {
  PayloadOf(value)->~Payload();
}

bool Copy(QdValueRef value, bool release, QdValueRef *r_copy) {
  *r_copy = release ? value : QdValueRetain(value);
  return true;
}

bool Equal(QdValueRef left, QdValueRef right) {
  const Payload *a = PayloadOf(left), *b = PayloadOf(right);
  return a->handle.get() == b->handle.get() && a->part == b->part;
}

uint32_t Hash(QdValueRef value) {
  const Payload *payload = PayloadOf(value);
  return QdHashInteger(static_cast<int32_t>(payload->part)) ^ QdHashPointer(payload->handle.get());
}

bool Describe(QdValueRef value, QdStringRef *r_description) {
  QdObject *object = PayloadOf(value)->handle.get();
  if (object == nullptr) return QdStringCreateWithCString("<deleted script object>", r_description);
  QdAutoRef<QdStringRef> name;
  if (!object->formatName(kPropertyName, &name)) return false;
  return QdStringFormat(r_description, "<script object %@>", name.get());
}

const QdValueCustomCallbacks kCallbacks = {0,    Destroy,  Copy,    Equal,
                                           Hash, Describe, nullptr, nullptr};

bool CreateErrorType(const char *type_name, const char *message, QdTypeInfoRef *r_type) {
  QdAutoRef<QdStringRef> text;
  return QdStringCreateWithCString(message, &text) &&
         QdNamedErrorTypeInfoCreate(QdNAME(type_name), QdNAME("engine"), text, r_type);
}

}  // namespace

QdTypeInfoRef QdEngineScriptObjectTypeInfo(void) {
  return kQdEngineScriptObjectTypeInfo;
}

bool QdEngineScriptObjectCreate(QdObject *object, uint32_t part, QdValueRef *r_script_object) {
  QdCustomValueRef value = nullptr;
  if (!QdValueCreateCustom(kQdEngineScriptObjectTypeInfo, sizeof(Payload), &value)) return false;
  new (QdValueGetCustomPayload(value)) Payload{QdObjectHandle(object), part};
  *r_script_object = value;
  return true;
}

void QdEngineDisallowScriptAccess(void) {
  gEngineNoScriptAccessDepth++;
}

void QdEngineAllowScriptAccess(void) {
  if (gEngineNoScriptAccessDepth > 0) gEngineNoScriptAccessDepth--;
}

QdObject *QdEngineScriptObjectGetObject(QdValueRef script_object, uint32_t *r_part) {
  const Payload *payload = PayloadOf(script_object);
  if (r_part != nullptr) *r_part = payload->part;
  return payload->handle.get();
}

bool QdEngineCheckScriptAccess() {
  return gEngineNoScriptAccessDepth == 0 ||
         QdErrorCreateAndThrow(kQdEngineScriptObjectNoContextErrorTypeInfo, nullptr);
}

QdObject *QdEngineRequireObject(QdValueRef script_object) {
  QdObject *object = QdEngineScriptObjectGetObject(script_object);
  if (object == nullptr)
    QdErrorCreateAndThrow(kQdEngineScriptObjectDoesNotExistErrorTypeInfo, nullptr);
  return object;
}

bool QdEngineScriptObjectsInitialize() {
  gEngineNoScriptAccessDepth = 0;
  return CreateErrorType("com.zortavel.engine.ScriptObjectDoesNotExistError",
                         "object does not exist",
                         &kQdEngineScriptObjectDoesNotExistErrorTypeInfo) &&
         CreateErrorType("com.zortavel.engine.ScriptObjectNoContextError",
                         "script access not allowed",
                         &kQdEngineScriptObjectNoContextErrorTypeInfo) &&
         QdNamedCustomTypeInfoCreate(QdNAME("com.zortavel.engine.ScriptObject"), kQdNullTypeInfo,
                                     &kCallbacks, &kQdEngineScriptObjectTypeInfo);
}

void QdEngineScriptObjectsFinalize() {
  // The name is free again for the next start-up.
  if (kQdEngineScriptObjectTypeInfo != nullptr)
    QdNamedTypeInfoUnbind(kQdEngineScriptObjectTypeInfo);
  for (QdTypeInfoRef *type :
       {&kQdEngineScriptObjectTypeInfo, &kQdEngineScriptObjectDoesNotExistErrorTypeInfo,
        &kQdEngineScriptObjectNoContextErrorTypeInfo}) {
    QdValueRelease(*type);
    *type = nullptr;
  }
}
