// The in-process clipboard.
#include "platform/linux-ui/clipboard.h"

#include "foundation/foundation.h"

namespace {

QdClipboard gProcessClipboard;

bool CopyData(const QdAutoRef<QdDataRef> &data, QdDataRef *r_data) {
  if (!data) return false;
  QdValueRetain(data.get());
  *r_data = data.get();
  return true;
}

}  // namespace

QdClipboard *gClipboard = &gProcessClipboard;

bool QdClipboard::lock() {
  if (lockCount_++ == 0) storedSinceLock_ = false;
  return true;
}

bool QdClipboard::lockAndPull() {
  return lock();
}

void QdClipboard::unlock() {
  if (lockCount_ > 0) --lockCount_;
}

bool QdClipboard::store(QdAutoRef<QdDataRef> &slot, QdDataRef data) {
  if (lockCount_ == 0 || data == nullptr) return false;
  if (!storedSinceLock_) {
    objects_.reset();
    image_.reset();
    storedSinceLock_ = true;
  }
  slot = QdAutoRef<QdDataRef>::Retained(data);
  return true;
}

bool QdClipboard::addObjects(QdDataRef objects) {
  return store(objects_, objects);
}

bool QdClipboard::addImage(QdDataRef image) {
  return store(image_, image);
}

bool QdClipboard::copyObjects(QdDataRef *r_objects) const {
  return CopyData(objects_, r_objects);
}

bool QdClipboard::copyImage(QdDataRef *r_image) const {
  return CopyData(image_, r_image);
}
