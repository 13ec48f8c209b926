// Machine objects: the reference-counted header shared by compiled modules and module
// instances, their creation, and the retain and release that destroy them at the last
// reference.
#pragma once

#include "foundation/api/base.h"

QD_EXTERN_C_BEGIN

typedef uint32_t QdScriptObjectKind;
enum {
  kQdScriptObjectKindPackage = 1,  // reserved: nothing creates one
  kQdScriptObjectKindModule = 2,
  kQdScriptObjectKindInstance = 3,
};

// The header every machine object starts with. Counts are plain integers: the machine is used
// from the engine's thread only.
typedef struct QdScriptObject {
  uint32_t references;
  QdScriptObjectKind kind;
} QdScriptObject;

typedef struct QdScriptModule QdScriptModule;
typedef struct QdScriptInstance QdScriptInstance;

// Allocates size bytes, zero-filled, with one reference and the kind set.
QD_EXPORT bool QdScriptCreateObject(QdScriptObjectKind kind, size_t size,
                                    QdScriptObject **r_object);
QD_EXPORT QdScriptObject *QdScriptRetainObject(QdScriptObject *object);
// Null is ignored.
QD_EXPORT void QdScriptReleaseObject(QdScriptObject *object);
QD_EXPORT void QdScriptReleaseObjectArray(QdScriptObject **objects, uint32_t count);

QD_EXPORT QdScriptModule *QdScriptRetainModule(QdScriptModule *module);
QD_EXPORT void QdScriptReleaseModule(QdScriptModule *module);
QD_EXPORT uint32_t QdScriptGetRetainCountOfModule(QdScriptModule *module);

QD_EXTERN_C_END

#ifdef __cplusplus
// An owner of machine objects collected by the module readers: releases each when it dies.
class QdAutoScriptObjectRefArrayBase {
 public:
  QdAutoScriptObjectRefArrayBase() = default;
  QdAutoScriptObjectRefArrayBase(const QdAutoScriptObjectRefArrayBase &) = delete;
  QdAutoScriptObjectRefArrayBase &operator=(const QdAutoScriptObjectRefArrayBase &) = delete;
  ~QdAutoScriptObjectRefArrayBase();

  // Takes a reference of its own to the object.
  bool push(QdScriptObject *object);
  uint32_t count() const { return count_; }
  QdScriptObject *operator[](uint32_t index) const { return objects_[index]; }

 private:
  QdScriptObject **objects_ = nullptr;
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
};
#endif
