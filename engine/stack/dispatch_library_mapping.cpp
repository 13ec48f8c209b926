// The dispatcher's library mapping and the global property scripts reach it through. It is the
// one store of mappings: the library loader looks names up in it, and every path stored in it
// stays inside the folders libraries may come from.
#include "engine/object/object.h"
#include "engine/properties/properties.h"
#include "engine/stack/dispatch.h"

namespace {

constexpr uint16_t kExecErrorLibraryMapping = 907;
constexpr uint32_t kPropertyLibraryMapping = 746;

// A missing or empty mapping is an error, so a script learns that the load would not be
// redirected.
void GetLibraryMapping(QdExecContext *ctx, void *reference, void *r_value) {
  QdNameRef name = QdNameRef(reference);
  QdStringRef path = nullptr;
  if (gDispatch == nullptr || !gDispatch->lookupLibraryMapping(QdNameGetString(name), &path)) {
    ctx->throwError(kExecErrorLibraryMapping, QdValueRef(name));
    return;
  }
  *(QdStringRef *)r_value = QdStringRef(QdValueRetain(path));
}

void SetLibraryMapping(QdExecContext *ctx, void *reference, const void *value) {
  QdStringRef path = *(const QdStringRef *)value;
  if (gDispatch == nullptr || !gDispatch->storeLibraryMapping(QdNameRef(reference), path))
    ctx->throwError(kExecErrorLibraryMapping, path);
}

}  // namespace

bool QdDispatch::lookupLibraryMapping(QdStringRef name, QdStringRef *r_path) const {
  QdAutoRef<QdNameRef> key;
  QdValueRef value = nullptr;
  if (libraryMapping_.get() == nullptr || !QdNameCreate(name, &key)) {
    QdErrorReset();
    return false;
  }
  if (!QdArrayFetchValue(libraryMapping_, false, key, &value) ||
      QdValueGetTypeCode(value) != kQdValueTypeCodeString || QdStringIsEmpty(QdStringRef(value)))
    return false;
  if (r_path != nullptr) *r_path = QdStringRef(value);
  return true;
}

bool QdDispatch::storeLibraryMapping(QdNameRef name, QdStringRef path) {
  if (libraryMapping_.get() == nullptr) return false;
  if (path == nullptr || QdStringIsEmpty(path)) {
    QdArrayRemoveValue(libraryMapping_, false, name);
    return true;
  }
  if (!QdLibraryIsAllowedMapping(path)) return false;
  if (QdArrayStoreValue(libraryMapping_, false, name, path)) return true;
  QdErrorReset();
  return false;
}

void QdDispatchInstallLibraryMappingProperty() {
  QdGlobalPropertyInstall(kPropertyLibraryMapping, false, true, GetLibraryMapping,
                          SetLibraryMapping, nullptr);
}
