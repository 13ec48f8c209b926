// Importing a picture into an image: the stream's stored form or decoded bitmap becomes the
// image's content, the image takes the picture's size (unless its location is locked), an
// animation starts over, and an unnamed image is named after the picture or its file.
#include <string.h>

#include "engine/image/image_control.h"
#include "engine/image/image_export.h"

uint32_t QdImage::importFromStream(QdStringRef path, QdFileHandle *stream,
                                   QdFileHandle *mask_stream) {
  QdPoint hot_spot = {1, 1};
  QdAutoRef<QdStringRef> picture_name;
  QdImageCompressedBitmap *record = nullptr;
  QdImageBitmap *bitmap = nullptr;
  if (!QdImageImportStream(stream, mask_stream, &hot_spot, &picture_name, &record, &bitmap))
    return 2;
  bool ok = record != nullptr ? setCompressedRecord(record) : setBitmap(bitmap, false);
  QdImageCompressedBitmapDestroy(record);
  QdImageBitmapDestroy(bitmap);
  uint32_t width = 0, height = 0;
  if (!ok || !getRepGeometry(&width, &height)) return 2;
  hotSpotX = hot_spot.x, hotSpotY = hot_spot.y;
  if (!getFlag(kQdObjectFlagLockLocation)) {
    QdRectangle next = rect;
    next.width = uint16_t(width), next.height = uint16_t(height);
    layerSetRectNow(next, false);
  }
  if (getFrameCount() > 1) {
    if (!getFlag(kQdImageFlagRepeatCountStored)) repeatCount = -1;
    state |= kQdImageStateArmed;
    repeatsLeft = repeatCount;
  }
  if (getName() == nullptr || QdNameIsEmpty(getName())) {
    QdAutoRef<QdStringRef> chosen = QdAutoRef<QdStringRef>::Retained(picture_name);
    if (QdStringIsEmpty(chosen) && path != nullptr) {
      uint32_t length = QdStringGetLength(path), start = 0, slash;
      if (QdStringLastIndexOfChar(path, '/', length, kQdStringOptionCompareExact, &slash))
        start = slash + 1;
      if (!QdStringCopySubstring(path, {start, length - start}, &chosen)) return 2;
    }
    if (!QdStringIsEmpty(chosen)) {
      QdAutoRef<QdNameRef> name;
      if (!QdNameCreate(chosen, &name)) return 2;
      setNameRef(name);
    }
  }
  return 0;
}
