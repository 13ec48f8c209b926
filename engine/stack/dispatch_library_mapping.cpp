// The dispatcher's library mapping. It is the one store of mappings: the library loader looks
// names up in it, the "quvlibrarymapping" property of the engine commands reads and writes it,
// and every path stored in it stays inside the folders libraries may come from.
#include "engine/object/object.h"
#include "engine/stack/dispatch.h"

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
