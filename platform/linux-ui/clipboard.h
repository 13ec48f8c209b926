// The clipboard as the engine's editing commands see it: locked around a change, reloaded from
// the system, and holding serialised objects and image data. A headless engine has no system
// clipboard to exchange with, so this one keeps its contents in the process; the desktop
// platform's clipboard formats replace it.
#pragma once

#include <stdint.h>

#include "foundation/api/auto_ref.h"
#include "foundation/api/base.h"

class QdClipboard {
 public:
  // False when the clipboard cannot be had; in-process it always can. Locks nest.
  bool lock();
  // Locks and reloads the contents from the system, of which a headless engine has none.
  bool lockAndPull();
  // Drops one lock.
  void unlock();
  // Stores data while locked. The first store after the clipboard was locked replaces what it
  // held, so a copy leaves only what that copy stored. False when not locked.
  bool addObjects(QdDataRef objects);
  bool addImage(QdDataRef image);

  bool isEmpty() const { return !objects_ && !image_; }
  bool hasObjects() const { return bool(objects_); }
  bool hasImage() const { return bool(image_); }
  // A new reference to the stored data; false when there is none.
  bool copyObjects(QdDataRef *r_objects) const;
  bool copyImage(QdDataRef *r_image) const;

 private:
  bool store(QdAutoRef<QdDataRef> &slot, QdDataRef data);

  uint32_t lockCount_ = 0;
  bool storedSinceLock_ = false;
  QdAutoRef<QdDataRef> objects_;
  QdAutoRef<QdDataRef> image_;
};

// The system clipboard that copy, cut and paste use.
extern QdClipboard *gClipboard;
