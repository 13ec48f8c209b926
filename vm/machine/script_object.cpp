// Machine objects: creation, reference counting and the destruction that the last release of a
// module or an instance runs.
#include "vm/machine/script_object.h"

#include "foundation/foundation.h"
#include "vm/machine/instance.h"
#include "vm/machine/module.h"

extern "C" {

bool QdScriptCreateObject(QdScriptObjectKind kind, size_t size, QdScriptObject **r_object) {
  void *block;
  if (!QdMemoryAllocate(size, &block)) return false;
  QdScriptObject *object = static_cast<QdScriptObject *>(block);
  object->references = 1;
  object->kind = kind;
  *r_object = object;
  return true;
}

QdScriptObject *QdScriptRetainObject(QdScriptObject *object) {
  object->references++;
  return object;
}

void QdScriptReleaseObject(QdScriptObject *object) {
  if (object == nullptr || --object->references != 0) return;
  switch (object->kind) {
    case kQdScriptObjectKindModule:
      QdScriptDestroyModule(reinterpret_cast<QdScriptModule *>(object));
      break;
    case kQdScriptObjectKindInstance:
      QdScriptDestroyInstance(reinterpret_cast<QdScriptInstance *>(object));
      break;
    default:
      break;
  }
  QdMemoryDeallocate(object);
}

void QdScriptReleaseObjectArray(QdScriptObject **objects, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) QdScriptReleaseObject(objects[i]);
}

QdScriptModule *QdScriptRetainModule(QdScriptModule *module) {
  QdScriptRetainObject(&module->base);
  return module;
}

void QdScriptReleaseModule(QdScriptModule *module) {
  if (module != nullptr) QdScriptReleaseObject(&module->base);
}

uint32_t QdScriptGetRetainCountOfModule(QdScriptModule *module) {
  return module != nullptr ? module->base.references : 0;
}

}  // extern "C"

QdAutoScriptObjectRefArrayBase::~QdAutoScriptObjectRefArrayBase() {
  QdScriptReleaseObjectArray(objects_, count_);
  QdMemoryDeallocate(objects_);
}

bool QdAutoScriptObjectRefArrayBase::push(QdScriptObject *object) {
  if (count_ == capacity_) {
    void *block = objects_;
    uint32_t capacity = capacity_;
    if (!QdMemoryResizeCountedArray(capacity == 0 ? 4 : capacity * 2, sizeof(QdScriptObject *),
                                    &block, &capacity))
      return false;
    objects_ = static_cast<QdScriptObject **>(block);
    capacity_ = capacity;
  }
  objects_[count_++] = QdScriptRetainObject(object);
  return true;
}
