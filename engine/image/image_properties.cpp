// The image's property table, consulted before the controls' table, with the operations its
// rows call: the hot spot, the referenced file, buffering, the magnifier, the stored size, the
// frames and repeats, the data properties that read and replace the pixels, resize quality, the
// stored compression, the angle, the centre rectangle and the metadata.
#include <string.h>

#include <algorithm>

#include "engine/image/image_control.h"
#include "engine/image/image_export.h"
#include "engine/image/image_limits.h"
#include "engine/properties/properties.h"
#include "engine/script/script.h"

namespace {

// Each row of the table joins a property id to a getter and setter that recover the image from an
// untyped reference and then use a field or one of the QdImage methods further down.
// getPropertyTable links the rows to the controls' table. The pixel properties share two paths.
// Reads go through LockForRead and UnlockAfterRead, which must be paired, as they hold the rep and
// a temporary location lock. Writes go through StartPixelSet, which refuses a busy rep and
// supplies a bitmap to change; the setter then stores it with setBitmap, destroys its own bitmap
// and updates the geometry.
QdImage *Self(void *reference) {
  return static_cast<QdImage *>(static_cast<QdObjectPropertyRef *>(reference)->object);
}

// Fills the fields by position, so the order must follow QdPropertyInfo. A null setter leaves the
// property without a way to write it, and isArray marks a row that takes a key.
constexpr QdPropertyInfo Row(uint32_t property, QdPropertyType type, QdPropertyGetter getter,
                             QdPropertySetter setter, const void *typeInfo = nullptr,
                             uint8_t isArray = 0) {
  return {property, 0, type, typeInfo, getter, setter, 0, isArray, kQdPropertyModeObject};
}

// The numbers are what resizeQuality stores. The count in the type record below is written by hand
// and must change with the entries.
const QdExecEnumEntry kQualityEntries[] = {{"normal", 0, 0}, {"good", 1, 0}, {"best", 2, 0}};
const QdExecEnumTypeInfo kQualityType = {"Interface.ImageResizeQuality", 3, kQualityEntries};
const QdExecEnumEntry kCompressionEntries[] = {{"png", kQdImageCompressionPng, 0},
                                               {"jpeg", kQdImageCompressionJpeg, 0},
                                               {"gif", kQdImageCompressionGif, 0},
                                               {"pict", kQdImageCompressionDrawing, 0},
                                               {"rle", kQdImageCompressionRle, 0}};
const QdExecEnumTypeInfo kCompressionType = {"Interface.ImagePaintCompression", 5,
                                             kCompressionEntries};

int32_t InInt(const void *value) {
  return *static_cast<const int32_t *>(value);
}
// A missing value becomes empty data, so the setters can ask for its length without a null test.
QdDataRef InData(const void *value) {
  const QdDataRef *data = static_cast<const QdDataRef *>(value);
  return data != nullptr && *data != nullptr ? *data : kQdEmptyData;
}
// Runs the read into the property's out value; a read that fails fails the property.
template <class Read>
void PutData(QdExecContext *ctx, void *r_value, Read read) {
  // On failure r_value is left unwritten and the error status is set. On success the reference
  // that the read created passes to the caller.
  QdDataRef data = nullptr;
  if (!read(&data)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  *static_cast<QdValueRef *>(r_value) = data;
}

void GetXHot(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = Self(reference)->hotSpotX;
}
void SetXHot(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setHotSpotX(InInt(value));
}
void GetYHot(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = Self(reference)->hotSpotY;
}
void SetYHot(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setHotSpotY(InInt(value));
}
void GetHotSpot(QdExecContext *, void *reference, void *r_value) {
  *static_cast<QdPoint *>(r_value) = {Self(reference)->hotSpotX, Self(reference)->hotSpotY};
}
void SetHotSpot(QdExecContext *, void *reference, const void *value) {
  // Each coordinate goes through its own setter, so both are clamped to the picture.
  const QdPoint point = *static_cast<const QdPoint *>(value);
  Self(reference)->setHotSpotX(point.x);
  Self(reference)->setHotSpotY(point.y);
}

void GetFilename(QdExecContext *, void *reference, void *r_value) {
  QdImage *image = Self(reference);
  // The name is reported only for an image that refers to its file; otherwise the result is null,
  // even if a name is stored. The caller receives a reference of its own.
  QdStringRef name = image->getFlag(kQdImageFlagReferencesFile) ? image->filename.get() : nullptr;
  *static_cast<QdStringRef *>(r_value) = name != nullptr ? QdStringRef(QdValueRetain(name)) : nullptr;
}
void SetFilename(QdExecContext *ctx, void *reference, const void *value) {
  // No value is treated as the empty name, which clears the file reference.
  const QdStringRef *text = static_cast<const QdStringRef *>(value);
  Self(reference)->setFilenameProperty(ctx, text != nullptr && *text != nullptr ? *text
                                                                                : kQdEmptyString);
}

template <uint32_t kFlag, bool kRedraw>
void GetFlag(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->getFlag(kFlag);
}
template <uint32_t kFlag, bool kRedraw>
void SetFlag(QdExecContext *, void *reference, const void *value) {
  // A redraw needs three things: changeFlag returned true, the row asked for redraws and the image
  // is open. The dontDither row passes false for kRedraw, so setting it does not redraw.
  QdImage *image = Self(reference);
  if (image->changeFlag(*static_cast<const bool *>(value), kFlag) && kRedraw &&
      image->getOpenCount() != 0)
    image->layerRedrawAll();
}

// The two pixmap id properties read as having no value. Their setter accepts a write and ignores
// it, so a script that sets them does not fail.
void GetNothing(QdExecContext *, void *, void *r_value) {
  *static_cast<void **>(r_value) = nullptr;
}
void SetNothing(QdExecContext *, void *, const void *) {}

void GetMagnify(QdExecContext *, void *reference, void *r_value) {
  *static_cast<bool *>(r_value) = Self(reference)->getStateFlag(kQdImageStateMagnifying);
}
void SetMagnify(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setMagnify(*static_cast<const bool *>(value));
}

void GetSize(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->getStoredSize();
}

void GetCurrentFrame(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = uint32_t(Self(reference)->currentFrame + 1);
}
void SetCurrentFrame(QdExecContext *, void *reference, const void *value) {
  // Scripts count frames from 1 and currentFrame counts from 0, so a script's 1 becomes 0 here and
  // the getter adds the 1 back.
  Self(reference)->setCurrentFrame(int32_t(*static_cast<const uint32_t *>(value)) - 1);
}

void GetFrameCount(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = Self(reference)->getFrameCountProperty();
}

void GetRepeatCount(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = Self(reference)->repeatCount;
}
void SetRepeatCount(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setRepeatCount(InInt(value));
}

template <bool kHeight>
void GetFormattedSide(QdExecContext *, void *reference, void *r_value) {
  // Both start at 0, the size reported when getRepGeometry writes nothing.
  uint32_t width = 0, height = 0;
  Self(reference)->getRepGeometry(&width, &height);
  *static_cast<int32_t *>(r_value) = int32_t(kHeight ? height : width);
}

void GetText(QdExecContext *ctx, void *reference, void *r_value) {
  PutData(ctx, r_value, [&](QdDataRef *r_data) { return Self(reference)->getText(r_data); });
}
void SetText(QdExecContext *ctx, void *reference, const void *value) {
  Self(reference)->setText(ctx, InData(value));
}
void GetImageData(QdExecContext *ctx, void *reference, void *r_value) {
  PutData(ctx, r_value, [&](QdDataRef *r_data) { return Self(reference)->getImageData(r_data); });
}
void SetImageData(QdExecContext *ctx, void *reference, const void *value) {
  Self(reference)->setImageData(ctx, InData(value));
}
template <bool kMask>
void GetAlphaBytes(QdExecContext *ctx, void *reference, void *r_value) {
  // One template serves both properties: maskData reduces each alpha to 0 or 255, and alphaData
  // gives it unchanged.
  PutData(ctx, r_value,
          [&](QdDataRef *r_data) { return Self(reference)->getAlphaBytes(kMask, r_data); });
}
template <bool kMask>
void SetAlphaBytes(QdExecContext *ctx, void *reference, const void *value) {
  Self(reference)->setAlphaBytes(ctx, kMask, InData(value));
}

void GetResizeQuality(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->resizeQuality;
}
void SetResizeQuality(QdExecContext *, void *reference, const void *value) {
  Self(reference)->resizeQuality = uint8_t(*static_cast<const uint32_t *>(value));
}

void GetPaintCompression(QdExecContext *, void *reference, void *r_value) {
  *static_cast<uint32_t *>(r_value) = Self(reference)->getCompression();
}

void GetAngle(QdExecContext *, void *reference, void *r_value) {
  *static_cast<int32_t *>(r_value) = Self(reference)->angle;
}
void SetAngle(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setAngle(InInt(value));
}

void GetCenterRect(QdExecContext *, void *reference, void *r_value) {
  QdImage *image = Self(reference);
  // The out value is a pointer to the caller's rectangle. Setting that pointer to null reports
  // that there is no centre rectangle; otherwise the rectangle is written through it.
  void **out = static_cast<void **>(r_value);
  if (!image->hasCenterRect())
    *out = nullptr;
  else
    *static_cast<QdRectangle *>(*out) = image->centerRect;
}
// Passes the pointer on as it is, because null is how the rectangle is removed.
void SetCenterRect(QdExecContext *, void *reference, const void *value) {
  Self(reference)->setCenterRect(static_cast<const QdRectangle *>(value));
}

// Serves both metadata rows; a null key asks for the whole array. take() hands the reference to
// the out value, so the holder does not release it on return.
void FormMetadata(QdExecContext *ctx, void *reference, QdNameRef key, void *r_value) {
  QdAutoRef<QdValueRef> value;
  if (!Self(reference)->getMetadata(key, &value)) {
    ctx->setStatus(kQdExecStatusError);
    return;
  }
  QdExecValueSetValueRef(*static_cast<QdExecValue *>(r_value), value.take());
}
void GetMetadataKey(QdExecContext *ctx, void *reference, void *r_value) {
  FormMetadata(ctx, reference, static_cast<QdObjectPropertyRef *>(reference)->index, r_value);
}
void GetMetadata(QdExecContext *ctx, void *reference, void *r_value) {
  FormMetadata(ctx, reference, nullptr, r_value);
}

// The metadata id appears twice on purpose: the row with isArray set reads one key, the other
// reads the whole array. Rows with a null setter, such as size and frameCount, can be read but not
// set.
const QdPropertyInfo kImageRows[] = {
    Row(kQdPropertyIdXhot, kQdPropertyTypeInt16, GetXHot, SetXHot),
    Row(kQdPropertyIdYhot, kQdPropertyTypeInt16, GetYHot, SetYHot),
    Row(kQdPropertyIdHotspot, kQdPropertyTypePoint, GetHotSpot, SetHotSpot),
    Row(kQdPropertyIdFilename, kQdPropertyTypeOptionalString, GetFilename, SetFilename),
    Row(kQdPropertyIdAlwaysbuffer, kQdPropertyTypeBool, GetFlag<kQdImageFlagAlwaysBuffer, true>,
        SetFlag<kQdImageFlagAlwaysBuffer, true>),
    Row(kQdPropertyIdImagepixmapid, kQdPropertyTypeOptionalUInt16, GetNothing, SetNothing),
    Row(kQdPropertyIdMaskpixmapid, kQdPropertyTypeOptionalUInt16, GetNothing, SetNothing),
    Row(kQdPropertyIdDontdither, kQdPropertyTypeBool, GetFlag<kQdImageFlagDontDither, false>,
        SetFlag<kQdImageFlagDontDither, false>),
    Row(kQdPropertyIdMagnify, kQdPropertyTypeBool, GetMagnify, SetMagnify),
    Row(kQdPropertyIdSize, kQdPropertyTypeUInt16, GetSize, nullptr),
    Row(kQdPropertyIdCurrentframe, kQdPropertyTypeUInt16, GetCurrentFrame, SetCurrentFrame),
    Row(kQdPropertyIdFramecount, kQdPropertyTypeInt16, GetFrameCount, nullptr),
    Row(kQdPropertyIdPalindromeframes, kQdPropertyTypeBool, GetFlag<kQdImageFlagPalindrome, true>,
        SetFlag<kQdImageFlagPalindrome, true>),
    Row(kQdPropertyIdConstantmask, kQdPropertyTypeBool, GetFlag<kQdImageFlagConstantMask, true>,
        SetFlag<kQdImageFlagConstantMask, true>),
    Row(kQdPropertyIdRepeatcount, kQdPropertyTypeInt16, GetRepeatCount, SetRepeatCount),
    Row(kQdPropertyIdFormattedheight, kQdPropertyTypeInt16, GetFormattedSide<true>, nullptr),
    Row(kQdPropertyIdFormattedwidth, kQdPropertyTypeInt16, GetFormattedSide<false>, nullptr),
    Row(kQdPropertyIdText, kQdPropertyTypeData, GetText, SetText),
    Row(kQdPropertyIdImagedata, kQdPropertyTypeData, GetImageData, SetImageData),
    Row(kQdPropertyIdMaskdata, kQdPropertyTypeData, GetAlphaBytes<true>, SetAlphaBytes<true>),
    Row(kQdPropertyIdAlphadata, kQdPropertyTypeData, GetAlphaBytes<false>, SetAlphaBytes<false>),
    Row(kQdPropertyIdResizequality, kQdPropertyTypeEnum, GetResizeQuality, SetResizeQuality,
        &kQualityType),
    Row(kQdPropertyIdPaintcompression, kQdPropertyTypeEnum, GetPaintCompression, nullptr,
        &kCompressionType),
    Row(kQdPropertyIdAngle, kQdPropertyTypeInt16, GetAngle, SetAngle),
    Row(kQdPropertyIdCenterrectangle, kQdPropertyTypeOptionalRectangle, GetCenterRect,
        SetCenterRect),
    Row(kQdPropertyIdMetadata, kQdPropertyTypeExecValue, GetMetadataKey, nullptr, nullptr, 1),
    Row(kQdPropertyIdMetadata, kQdPropertyTypeExecValue, GetMetadata, nullptr),
};

}  // namespace

const QdPropertyTable *QdImage::getPropertyTable() const {
  // Built on the first call and then reused. The controls' table is fetched at that moment, so
  // gObjectPropertyAccess has to be set up before this is first called.
  static const QdPropertyTable table = {gObjectPropertyAccess->getControlTable(),
                                        sizeof kImageRows / sizeof kImageRows[0], kImageRows};
  return &table;
}

// Keeps the spot within 1 and the natural width. For a picture 64 wide, 0 becomes 1 and 100
// becomes 64. The lower bound is applied last, so a picture with no width still gives 1.
void QdImage::setHotSpotX(int32_t value) {
  uint32_t width = 0, height = 0;
  getNaturalSize(&width, &height);
  hotSpotX = int16_t(std::max<int32_t>(1, std::min<int32_t>(value, int32_t(width))));
}

void QdImage::setHotSpotY(int32_t value) {
  uint32_t width = 0, height = 0;
  getNaturalSize(&width, &height);
  hotSpotY = int16_t(std::max<int32_t>(1, std::min<int32_t>(value, int32_t(height))));
}

// Refused while the rep is busy, since a new file name can replace the rep. A file that cannot be
// opened is reported through the result and not as a script error.
void QdImage::setFilenameProperty(QdExecContext *ctx, QdStringRef name) {
  if (rep != nullptr && rep->isBusy()) {
    ctx->throwError(kQdExecErrorImageBusy);
    return;
  }
  const bool empty = QdStringIsEmpty(name);
  const bool same = filename.get() != nullptr &&
                    QdStringIsEqualTo(filename, name, kQdStringOptionCompareExact);
  // Setting the same name again does nothing, so the file is not read again. The exception is an
  // empty name while the rep is still a referenced one: that goes on to setFilename, which is then
  // given the chance to drop it.
  if (same && !(rep != nullptr && rep->getType() == kQdImageRepTypeReferenced && empty)) return;
  setFilename(name);
  updateGeometry();
  // Clearing the name counts as success even though no rep is left. Only a name that leads to no
  // rep sets the message.
  if (rep != nullptr || empty)
    QdResultClear();
  else
    QdResultSetCString("could not open image");
}

void QdImage::setMagnify(bool on) {
  if (!changeStateFlag(on, kQdImageStateMagnifying)) return;
  if (on) {
    // changeStateFlag has already set the bit, but startMagnify sets it itself and returns early
    // without a Magnify stack. Clearing it first keeps the property false when the magnifier could
    // not open.
    state &= ~kQdImageStateMagnifying;
    // The point is relative to the image, so half its width and height centres the magnified area.
    startMagnify(rect.width / 2, rect.height / 2);
  } else {
    endMagnify(true);
  }
  if (openCount != 0) layerRedrawAll();
}

// The number of bytes the picture takes as stored, not its decoded size. No rep, or a type without
// stored bytes in this list, gives 0.
uint32_t QdImage::getStoredSize() {
  if (rep == nullptr) return 0;
  switch (rep->getType()) {
    case kQdImageRepTypeEncoded:
      return static_cast<QdEncodedImageRep *>(rep)->length;
    case kQdImageRepTypeVector:
      return static_cast<QdVectorImageRep *>(rep)->length;
    case kQdImageRepTypeCompressed: {
      const QdImageCompressedBitmap *record = static_cast<QdCompressedImageRep *>(rep)->record;
      // A record holds either one block or a set of planes. With no block size the planes are
      // added up, so 100, 200 and 300 bytes give 600. The 64-bit sum is capped so that it cannot
      // wrap.
      if (record->dataSize != 0) return record->dataSize;
      uint64_t sum = 0;
      for (uint32_t i = 0; record->planeSizes != nullptr && i < record->colorCount; ++i)
        sum += record->planeSizes[i];
      return sum > UINT32_MAX ? UINT32_MAX : uint32_t(sum);
    }
    default:
      return 0;
  }
}

// A still picture reports 0, not 1. Larger counts stop at 32767, the most a signed 16-bit value
// holds, so 40000 frames read as 32767.
int16_t QdImage::getFrameCountProperty() {
  const uint32_t count = getFrameCount();
  return count <= 1 ? 0 : int16_t(std::min<uint32_t>(count, 32767));
}

// Sets both the count and what remains of it, so an animation in progress starts its repeats
// afresh. A negative value clears the stored flag.
void QdImage::setRepeatCount(int32_t value) {
  setFlag(value >= 0, kQdImageFlagRepeatCountStored);
  repeatCount = repeatsLeft = int16_t(value);
  const uint32_t count = getFrameCount();
  if (openCount != 0 && count > 1 && value != 0) {
    // Moves on one frame at once and wraps at the end: with 4 frames, frame 3 would become 4 and
    // goes to 0. Scheduling the next frame then restarts an animation that had stopped.
    setCurrentFrame(uint32_t(currentFrame + 1) >= count ? 0 : currentFrame + 1);
    scheduleNextFrame();
  }
}

bool QdImage::getText(QdDataRef *r_data) {
  // A picture held in a file of its own has no bytes in the image, so it reads as empty data and
  // not as a failure.
  if (rep == nullptr || rep->getType() == kQdImageRepTypeReferenced)
    return QdDataCreateWithBytes(nullptr, 0, r_data);
  // Pending paint is stored first, or the bytes would lack it. Committing can replace the rep,
  // which is why its type is read again below.
  commitEditing();
  switch (rep->getType()) {
    case kQdImageRepTypeEncoded: {
      auto *encoded = static_cast<QdEncodedImageRep *>(rep);
      return QdDataCreateWithBytes(encoded->bytes, encoded->length, r_data);
    }
    case kQdImageRepTypeVector: {
      auto *vector = static_cast<QdVectorImageRep *>(rep);
      return QdDataCreateWithBytes(vector->bytes, vector->length, r_data);
    }
    case kQdImageRepTypeCompressed: {
      const QdImageCompressedBitmap *record = static_cast<QdCompressedImageRep *>(rep)->record;
      // The single block is returned when there is one. Otherwise the first plane alone is
      // returned, not all the planes joined.
      if (record->data != nullptr || record->planes == nullptr || record->colorCount == 0)
        return QdDataCreateWithBytes(record->data, record->dataSize, r_data);
      return QdDataCreateWithBytes(record->planes[0], record->planeSizes[0], r_data);
    }
    default:
      return QdDataCreateWithBytes(nullptr, 0, r_data);
  }
}

// Replaces the picture with whatever format the import recognises in the bytes. Bytes that cannot
// be imported leave the current picture as it is and raise no error.
void QdImage::setText(QdExecContext *ctx, QdDataRef data) {
  if (rep != nullptr && rep->isBusy()) {
    ctx->throwError(kQdExecErrorImageBusy);
    return;
  }
  if (QdDataGetLength(data) != 0) {
    QdFileHandle *stream =
        QdMemoryFileHandleCreateWithBuffer(QdDataGetBytePtr(data), QdDataGetLength(data));
    if (stream == nullptr) return;
    QdImageCompressedBitmap *record = nullptr;
    QdImageBitmap *bitmap = nullptr;
    const bool imported =
        QdImageImportStream(stream, nullptr, nullptr, nullptr, &record, &bitmap);
    QdOsCloseFile(stream);
    if (!imported) return;
    // The import can give a compressed record, a bitmap or both. They still belong to this method
    // after being set, and are destroyed below.
    if (record != nullptr) setCompressedRecord(record);
    if (bitmap != nullptr) setBitmap(bitmap, false);
    QdImageCompressedBitmapDestroy(record);
    QdImageBitmapDestroy(bitmap);
  } else if (!getFlag(kQdImageFlagReferencesFile)) {
    // Empty data removes the picture, and the compression flags that described it go too. An image
    // that refers to a file keeps its rep.
    flags &= ~kQdImageFlagsCompression;
    setRep(nullptr);
  }
  updateGeometry();
}

namespace {

// The current frame at the rectangle's size, for a read that must not move the image.
bool LockForRead(QdImage *image, bool premultiplied, QdImageBitmap **r_bitmap) {
  // The lock flag is forced on so that the read cannot move the image, and put back here if
  // locking fails. After a success the caller has to restore it through UnlockAfterRead, so it
  // must read the flag before calling this.
  const bool locked = image->getFlag(kQdObjectFlagLockLocation);
  image->setFlag(true, kQdObjectFlagLockLocation);
  // The extra reference keeps the rep alive while its bitmap is in use; both ways out release it.
  image->retainRep();
  const bool ok = image->lockBitmap(r_bitmap, premultiplied, true);
  if (!ok) {
    image->releaseRep();
    image->setFlag(locked, kQdObjectFlagLockLocation);
  }
  return ok;
}

// Undoes LockForRead in reverse order. The bitmap is unlocked while the rep is still held, and
// locked is the flag's value from before the read.
void UnlockAfterRead(QdImage *image, QdImageBitmap *bitmap, bool locked) {
  image->unlockBitmap(bitmap);
  image->releaseRep();
  image->setFlag(locked, kQdObjectFlagLockLocation);
}

// The picture a data setter starts from: a copy of the current frame, or opaque black.
bool StartingBitmap(QdImage *image, QdImageBitmap **r_bitmap) {
  if (image->rep != nullptr) return image->copyBitmap(false, r_bitmap);
  // The size is checked before the allocation. Without a rep the rectangle gives the bitmap its
  // size.
  if (!QdImageFrameSizeAllowed(image->rect.width, image->rect.height) ||
      !QdImageBitmapCreate(image->rect.width, image->rect.height, r_bitmap))
    return false;
  // Alpha is 0xFF in every pixel, so both transparency marks are 0. A setter that changes alpha
  // has to work them out again.
  QdImageBitmapFill(*r_bitmap, 0xFF000000);
  (*r_bitmap)->hasTransparency = (*r_bitmap)->hasPartialAlpha = 0;
  return true;
}

// The checks every pixel setter makes and the bitmap it starts from: error 895 while busy, and
// nothing to do for empty data or an image with no rows (nothing to divide the length by).
bool StartPixelSet(QdImage *image, QdExecContext *ctx, QdDataRef data, QdImageBitmap **r_bitmap) {
  if (image->rep != nullptr && image->rep->isBusy()) {
    ctx->throwError(kQdExecErrorImageBusy);
    return false;
  }
  if (QdDataGetLength(data) == 0 || image->rect.height == 0 || image->rect.width == 0)
    return false;
  return StartingBitmap(image, r_bitmap);
}

}  // namespace

bool QdImage::getImageData(QdDataRef *r_data) {
  const uint32_t w = rect.width, h = rect.height;
  // Worked out in 64 bits: 65535 by 65535 pixels at 4 bytes each is over 17 billion, which would
  // wrap in 32 bits. A size that does not fit in 32 bits fails the read.
  const uint64_t size = uint64_t(w) * h * 4;
  if (size > UINT32_MAX) return false;
  // With no picture the result is still the full length, all zero bytes, so scripts can rely on
  // width * height * 4.
  if (rep == nullptr) {
    void *zeros = nullptr;
    // An image with no area asks for 1 byte, so the allocation is never of size 0. The data
    // created still has length 0.
    if (!QdMemoryAllocate(size_t(size == 0 ? 1 : size), &zeros)) return false;
    memset(zeros, 0, size_t(size));
    const bool ok = QdDataCreateWithBytes(static_cast<uint8_t *>(zeros), uint32_t(size), r_data);
    QdMemoryDeallocate(zeros);
    return ok;
  }
  const bool locked = getFlag(kQdObjectFlagLockLocation);
  QdImageBitmap *bitmap = nullptr;
  if (!LockForRead(this, false, &bitmap)) return false;
  void *bytes = nullptr;
  bool ok = QdMemoryAllocate(size_t(size == 0 ? 1 : size), &bytes);
  if (ok) {
    uint8_t *out = static_cast<uint8_t *>(bytes);
    for (uint32_t y = 0; y < h; ++y) {
      // The bitmap can be smaller than the rectangle. Pixels beyond it are written as zeros, so
      // each row keeps its full width in the output.
      const uint32_t *row = y < bitmap->height ? QdImageBitmapRow(bitmap, y) : nullptr;
      for (uint32_t x = 0; x < w; ++x, out += 4) {
        const uint32_t p = row != nullptr && x < bitmap->width ? row[x] : 0;
        // Each pixel is written as alpha, red, green, blue, whatever the machine's byte order:
        // 0x80FF4020 becomes the bytes 80 FF 40 20.
        out[0] = uint8_t(p >> 24), out[1] = uint8_t(p >> 16), out[2] = uint8_t(p >> 8);
        out[3] = uint8_t(p);
      }
    }
    ok = QdDataCreateWithBytes(static_cast<uint8_t *>(bytes), uint32_t(size), r_data);
    QdMemoryDeallocate(bytes);
  }
  UnlockAfterRead(this, bitmap, locked);
  return ok;
}

void QdImage::setImageData(QdExecContext *ctx, QdDataRef data) {
  QdImageBitmap *bitmap = nullptr;
  if (!StartPixelSet(this, ctx, data, &bitmap)) return;
  const uint32_t length = QdDataGetLength(data);
  const uint8_t *bytes = QdDataGetBytePtr(data);
  // The data is divided evenly among the rows, up to 4 bytes per pixel. For an image 10 wide and 4
  // high, 160 bytes give 40 per row, the full width. With 80 bytes each row gets 20, which sets 5
  // pixels and leaves the other 5 as they were.
  const uint32_t row_length = std::min<uint64_t>(length / rect.height, uint64_t(rect.width) * 4);
  for (uint32_t y = 0; y < bitmap->height && y < rect.height; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    const uint8_t *in = bytes + uint64_t(y) * row_length;
    // The first byte of each group is skipped and the pixel keeps its own alpha. The bytes 00 FF
    // 40 20 over 0x80112233 give 0x80FF4020.
    for (uint32_t x = 0; x < row_length / 4 && x < bitmap->width; ++x, in += 4)
      row[x] = (row[x] & 0xFF000000) | uint32_t(in[1]) << 16 | uint32_t(in[2]) << 8 | in[3];
  }
  setBitmap(bitmap, false);
  QdImageBitmapDestroy(bitmap);
  updateGeometry();
}

bool QdImage::getAlphaBytes(bool mask, QdDataRef *r_data) {
  const uint32_t w = rect.width, h = rect.height;
  const uint64_t size = uint64_t(w) * h;
  if (size > UINT32_MAX) return false;
  void *bytes = nullptr;
  if (!QdMemoryAllocate(size_t(size == 0 ? 1 : size), &bytes)) return false;
  // Zeros are the answer for an image without a picture, and for the part of the rectangle the
  // bitmap does not cover.
  memset(bytes, 0, size_t(size));
  bool ok = true;
  if (rep != nullptr) {
    const bool locked = getFlag(kQdObjectFlagLockLocation);
    QdImageBitmap *bitmap = nullptr;
    ok = LockForRead(this, true, &bitmap);
    if (ok) {
      uint8_t *out = static_cast<uint8_t *>(bytes);
      for (uint32_t y = 0; y < h && y < bitmap->height; ++y) {
        const uint32_t *row = QdImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < w && x < bitmap->width; ++x) {
          // The alpha byte is used only when the bitmap is marked as having transparency;
          // otherwise each pixel counts as opaque.
          const uint8_t alpha = bitmap->hasTransparency ? uint8_t(row[x] >> 24) : 255;
          // For the mask any alpha above 0 counts as shown, so 1 becomes 255. The output row is w
          // bytes long even where the bitmap is narrower.
          out[uint64_t(y) * w + x] = mask ? (alpha > 0 ? 255 : 0) : alpha;
        }
      }
      UnlockAfterRead(this, bitmap, locked);
    }
  }
  // A failed lock skips the copy but still reaches the release of the buffer.
  if (ok) ok = QdDataCreateWithBytes(static_cast<uint8_t *>(bytes), uint32_t(size), r_data);
  QdMemoryDeallocate(bytes);
  return ok;
}

void QdImage::setAlphaBytes(QdExecContext *ctx, bool mask, QdDataRef data) {
  QdImageBitmap *bitmap = nullptr;
  if (!StartPixelSet(this, ctx, data, &bitmap)) return;
  const uint32_t length = QdDataGetLength(data);
  const uint8_t *bytes = QdDataGetBytePtr(data);
  // One byte per pixel here. An image 10 wide and 4 high takes 40 bytes; with 20, the first 5
  // pixels of each row change and the rest keep their alpha.
  const uint32_t row_length = std::min<uint32_t>(length / rect.height, rect.width);
  for (uint32_t y = 0; y < bitmap->height && y < rect.height; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    const uint8_t *in = bytes + uint64_t(y) * row_length;
    for (uint32_t x = 0; x < row_length && x < bitmap->width; ++x) {
      // Mask data is all or nothing: any byte other than 0 makes the pixel opaque. The colour bits
      // stay as they are, so a hidden pixel can be shown again with its colour.
      const uint8_t alpha = mask ? (in[x] != 0 ? 255 : 0) : in[x];
      row[x] = (row[x] & 0x00FFFFFF) | uint32_t(alpha) << 24;
    }
  }
  // The alpha values have changed, so the transparency marks must be worked out again before the
  // bitmap is stored. A bitmap that started as opaque black has them at 0, and getAlphaBytes would
  // then read 255 everywhere.
  QdImageBitmapCheckTransparency(bitmap);
  setBitmap(bitmap, false);
  QdImageBitmapDestroy(bitmap);
  updateGeometry();
  if (!mask && openCount != 0) layerRedrawAll();
}

void QdImage::setAngle(int32_t value) {
  // Brings any angle into 0 to 359. The remainder keeps the sign of the value, so -90 stays -90
  // and needs 360 added to become 270; 450 becomes 90.
  int32_t reduced = value % 360;
  if (reduced < 0) reduced += 360;
  if (uint32_t(reduced) == angle) return;
  // Saved before the transform is built, because the rectangle can change with it and the layer
  // update needs the area covered before.
  const QdRectangle old = rect;
  buildRotationTransform(uint32_t(reduced));
  angle = uint16_t(reduced);
  setFlag(reduced != 0, kQdImageFlagAngleStored);
  // The drawing rep was made for the old angle. It is released and set to null, so it cannot be
  // drawn again at the new one.
  QdImageRepReleaseIfSet(drawRep);
  drawRep = nullptr;
  if (openCount != 0) layerRectChangedFrom(old, false);
  notifyReferrers(false);
}

void QdImage::setCenterRect(const QdRectangle *area) {
  if (area == nullptr) {
    // These values stand for no rectangle, and the getter then reports none.
    centerRect = {-32768, -32768, 65535, 65535};
  } else {
    centerRect = *area;
    // A corner left of or above the picture moves to 0 while the size stays as given: x -5 with
    // width 20 becomes x 0 with width 20.
    if (centerRect.x < 1) centerRect.x = 0;
    if (centerRect.y < 1) centerRect.y = 0;
  }
  notifyReferrers(false);
  if (openCount != 0) layerRedrawAll();
}

// A missing rep, missing metadata or an unknown key gives an empty array and not a failure. False
// is returned only when an array cannot be created. The caller owns the reference it gets.
bool QdImage::getMetadata(QdNameRef key, QdValueRef *r_value) {
  QdAutoRef<QdArrayRef> array;
  if (rep == nullptr || !QdImageRepCopyMetadataArray(rep, &array)) {
    if (!QdArrayCreateMutable(&array)) return false;
  }
  if (key == nullptr || QdNameIsEmpty(key)) {
    *r_value = QdValueRetain(array);
    return true;
  }
  // The fetched element belongs to the array, which is released on return. It is therefore
  // retained before it is handed out.
  QdValueRef element = nullptr;
  if (QdArrayFetchValue(array, false, key, &element)) {
    *r_value = QdValueRetain(element);
    return true;
  }
  QdAutoRef<QdArrayRef> empty;
  if (!QdArrayCreateMutable(&empty)) return false;
  *r_value = QdValueRetain(empty);
  return true;
}
