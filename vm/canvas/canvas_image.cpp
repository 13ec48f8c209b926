// Image values and their makers and getters. An image holds one counted representation of the
// images library and is equal to another exactly when both hold the same representation, so
// two images of one file are one value. Pixel sizes are reckoned in 64 bits and capped, so a
// width and height given directly can neither overflow nor ask for an unbounded block.
#include "vm/canvas/canvas_image.h"

namespace {

constexpr uint32_t kPixelFormatDefault = 3;
constexpr double kDefaultDensity = 72;

QdCanvasImageServices gDefaultImageServices;
QdCanvasPathServices gDefaultPathServices;

// Holds nothing but the pointer, so the bytes have no padding and hashing them whole gives the
// same result for the same representation.
struct Payload {
  QdCanvasImageRep *rep;
};

// Gives back the reference that RetainRep took. It goes through whatever services are installed at
// that moment, so they must be the ones that made the representation.
void Destroy(QdValueRef value) {
  gCanvasImageServices->release(QdCanvasImageGetImageRep(value));
}

bool Equal(QdValueRef left, QdValueRef right) {
  return left == right || QdCanvasImageGetImageRep(left) == QdCanvasImageGetImageRep(right);
}

// Hashes the pointer itself, which agrees with Equal: values that compare equal share a
// representation and therefore a hash. A change to one needs the matching change to the other.
uint32_t Hash(QdValueRef value) {
  return QdCanvasHashPayload(QdCanvasPayloadOf<Payload>(value), sizeof(Payload));
}

// An image whose geometry cannot be had is still described, as plain "<image>", with no error
// thrown.
bool Describe(QdValueRef value, QdStringRef *r_description) {
  uint32_t width, height;
  if (!gCanvasImageServices->getGeometry(QdCanvasImageGetImageRep(value), &width, &height))
    return QdStringCreateWithCString("<image>", r_description);
  return QdStringFormat(r_description, "<image %ux%u>", width, height);
}

void RetainRep(void *payload) {
  gCanvasImageServices->retain(static_cast<Payload *>(payload)->rep);
}

// Makes the image of a representation the caller made, dropping the creation reference.
void StoreRep(QdCanvasImageRep *rep, QdValueRef *r_image) {
  // The release runs whether or not the value was created. On success the value keeps its own
  // reference through RetainRep; on failure this drops the creator's reference, and r_image is
  // left untouched.
  QdValueRef image;
  if (QdCanvasImageCreateWithImageRep(rep, &image)) *r_image = image;
  gCanvasImageServices->release(rep);
}

// The representation of a path that is not absolute: the default stack's file folder first,
// the process's current folder when no file is there.
bool CreateForRelativePath(QdStringRef path, QdCanvasImageRep **r_rep) {
  QdAutoRef<QdStringRef> resolved;
  // A failure here ends the search: the current folder is tried only when the stack gave a path
  // and no file is there. A file that exists but cannot be made into an image also fails without a
  // second try.
  if (!gCanvasPathServices->resolveAgainstDefaultStack(path, &resolved)) return false;
  if (gCanvasPathServices->fileExists(resolved))
    return gCanvasImageServices->createForFile(resolved, r_rep);
  QdAutoRef<QdStringRef> current;
  return gCanvasPathServices->resolveInCurrentFolder(path, &current) &&
         gCanvasImageServices->createForFile(current, r_rep);
}

// An image size read as a 32-bit integer with the fraction dropped; false unless above 0.
bool SizeFromNumber(QdNumberRef number, int32_t *r_size) {
  const double real = QdNumberFetchAsReal(number);
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too. The
  // upper bound keeps the cast within int32_t: 10.9 gives 10, 0.5 is refused, and 2147483648 is
  // refused.
  if (!(real >= 1 && real < 2147483648.0)) return false;
  *r_size = static_cast<int32_t>(real);
  return true;
}

// On failure the result is that of QdCanvasThrow, which has to be false for the width and height
// getters to leave their results unset.
bool Geometry(QdValueRef image, uint32_t *r_width, uint32_t *r_height) {
  return gCanvasImageServices->getGeometry(QdCanvasImageGetImageRep(image), r_width, r_height) ||
         QdCanvasThrow(kQdCanvasImageRepGetGeometryErrorTypeInfo);
}

}  // namespace

QdCanvasImageServices *gCanvasImageServices = &gDefaultImageServices;
QdCanvasPathServices *gCanvasPathServices = &gDefaultPathServices;

const QdValueCustomCallbacks kQdCanvasImageCallbacks = {0,    Destroy,  QdCanvasCopyValue, Equal,
                                                        Hash, Describe, nullptr,           nullptr};

QdCanvasImageRep *QdCanvasImageGetImageRep(QdValueRef image) {
  return QdCanvasPayloadOf<Payload>(image)->rep;
}

// For example, folder "/res/" and path "//a.png" give "/res/a.png", and "/res" gives the same.
bool QdCanvasJoinResourcePath(QdStringRef folder, QdStringRef path, QdStringRef *r_path) {
  const uint32_t length = QdStringGetLength(path);
  uint32_t start = 0;
  while (start < length && QdStringGetCharAtIndex(path, start) == '/') start++;
  const QdRange rest = {start, length - start};
  const uint32_t folder_length = QdStringGetLength(folder);
  // The path's leading slashes stay dropped here, so "/a.png" with an empty folder becomes the
  // relative "a.png". Returning now also keeps the folder_length - 1 below from wrapping around.
  if (folder_length == 0) return QdStringCopySubstring(path, rest, r_path);
  if (rest.length == 0) return QdStringCopy(folder, r_path);
  const bool slash = QdStringGetCharAtIndex(folder, folder_length - 1) == '/';
  return QdStringFormat(r_path, slash ? "%@%*@" : "%@/%*@", folder, &rest, path);
}

extern "C" {

// The caller keeps its own reference to rep and must still release it, as StoreRep does; the
// value's reference is taken by RetainRep.
bool QdCanvasImageCreateWithImageRep(QdCanvasImageRep *rep, QdValueRef *r_image) {
  const Payload payload = {rep};
  return QdCanvasValueCreate(kQdCanvasImageTypeInfo, &payload, sizeof payload, RetainRep, r_image);
}

void QdCanvasImageMakeWithPath(QdStringRef path, QdValueRef *r_image) {
  // Checked before the path is looked at, so an absolute path needs a default stack as well.
  if (!gCanvasPathServices->hasDefaultStack()) {
    QdErrorThrowGeneric(QdSTR("no default stack"));
    return;
  }
  QdCanvasImageRep *rep = nullptr;
  const bool made = gCanvasPathServices->isAbsolute(path)
                        ? gCanvasImageServices->createForFile(path, &rep)
                        : CreateForRelativePath(path, &rep);
  if (!made) {
    QdCanvasThrow(kQdCanvasImageRepReferencedErrorTypeInfo);
    return;
  }
  StoreRep(rep, r_image);
}

void QdCanvasImageMakeWithResourceFile(QdStringRef path, QdValueRef *r_image) {
  QdAutoRef<QdStringRef> folder, joined;
  QdCanvasImageRep *rep = nullptr;
  if (!gCanvasPathServices->copyResourcesFolder(&folder) ||
      !QdCanvasJoinResourcePath(folder, path, &joined) ||
      !gCanvasImageServices->createForFile(joined, &rep)) {
    // Any error left by the failed step is cleared first, so that the script sees the one
    // referenced-image error whichever of the three steps failed.
    QdErrorReset();
    QdCanvasThrow(kQdCanvasImageRepReferencedErrorTypeInfo);
    return;
  }
  StoreRep(rep, r_image);
}

void QdCanvasImageMakeWithData(QdDataRef data, QdValueRef *r_image) {
  QdCanvasImageRep *rep = nullptr;
  if (!gCanvasImageServices->createFromData(data, &rep)) {
    QdCanvasThrow(kQdCanvasImageRepDataErrorTypeInfo);
    return;
  }
  StoreRep(rep, r_image);
}

void QdCanvasImageMakeWithPixels(int32_t width, int32_t height, QdDataRef pixels,
                                 QdValueRef *r_image) {
  QdCanvasImageMakeWithPixelsInFormat(width, height, pixels, kPixelFormatDefault, r_image);
}

void QdCanvasImageMakeWithPixelsInFormat(int32_t width, int32_t height, QdDataRef pixels,
                                         int32_t format, QdValueRef *r_image) {
  // Refused before anything is allocated: no side below 1, no block above the cap.
  QdCanvasImageRep *rep = nullptr;
  // The sign tests come first because a negative side would turn into a huge number when cast to
  // uint64_t. The largest product, two sides of 2147483647 times 4, still fits in 64 bits. The cap
  // itself is allowed: 23170 by 23170 passes at 2147395600 bytes, 23171 by 23171 does not.
  if (width < 1 || height < 1 ||
      uint64_t(width) * uint64_t(height) * 4 > kQdCanvasImageMaxPixelBytes ||
      !gCanvasImageServices->createWithPixels(pixels, uint32_t(width), uint32_t(height), format,
                                              false, &rep)) {
    QdCanvasThrow(kQdCanvasImageRepPixelsErrorTypeInfo);
    return;
  }
  StoreRep(rep, r_image);
}

void QdCanvasImageMakeWithPixelsWithSizeAsList(QdProperListRef size, QdDataRef pixels,
                                               QdValueRef *r_image) {
  QdAutoRef<QdNumberRef> width, height;
  int32_t w, h;
  // The length test precedes the fetches, and each size is read only after its number was fetched.
  // Any failure, including a size below 1, gives the same list format error.
  if (size == nullptr || QdProperListGetLength(size) != 2 ||
      !QdCanvasListFetchNumberAt(size, 0, &width) || !QdCanvasListFetchNumberAt(size, 1, &height) ||
      !SizeFromNumber(width, &w) || !SizeFromNumber(height, &h)) {
    QdCanvasThrow(kQdCanvasImageSizeListFormatErrorTypeInfo);
    return;
  }
  QdCanvasImageMakeWithPixelsInFormat(w, h, pixels, kPixelFormatDefault, r_image);
}

void QdCanvasImageGetWidth(QdValueRef image, uint32_t *r_width) {
  uint32_t width, height;
  if (Geometry(image, &width, &height)) *r_width = width;
}

void QdCanvasImageGetHeight(QdValueRef image, uint32_t *r_height) {
  uint32_t width, height;
  if (Geometry(image, &width, &height)) *r_height = height;
}

void QdCanvasImageGetMetadata(QdValueRef image, QdArrayRef *r_metadata) {
  QdCanvasImageMetadata metadata;
  if (!gCanvasImageServices->getMetadata(QdCanvasImageGetImageRep(image), &metadata)) {
    QdCanvasThrow(kQdCanvasImageRepGetMetadataErrorTypeInfo);
    return;
  }
  // An image with no recorded density yields an empty array, not an error.
  QdAutoRef<QdArrayRef> array;
  QdAutoRef<QdNumberRef> density;
  if (!QdArrayCreateMutable(&array)) return;
  if (metadata.has_density && (!QdNumberCreateWithReal(metadata.density, &density) ||
                               !QdArrayStoreValue(array, false, QdNAME("density"), density)))
    return;
  QdArrayRef result;
  if (QdArrayCopyAndRelease(array.take(), &result)) *r_metadata = result;
}

// Never throws: unreadable metadata and a missing density both give the default, unlike
// QdCanvasImageGetMetadata, which throws for the first.
void QdCanvasImageGetDensity(QdValueRef image, double *r_density) {
  QdCanvasImageMetadata metadata;
  const bool known =
      gCanvasImageServices->getMetadata(QdCanvasImageGetImageRep(image), &metadata) &&
      metadata.has_density;
  *r_density = known ? metadata.density : kDefaultDensity;
}

void QdCanvasImageGetPixels(QdValueRef image, QdDataRef *r_pixels) {
  QdCanvasImageRep *rep = QdCanvasImageGetImageRep(image);
  QdCanvasImageBitmap bitmap;
  // Locks frame 0 at scale 1. From here each path must reach the unlock at the end, which is why
  // the failures below do not return early.
  if (!gCanvasImageServices->lockBitmap(rep, 0, 1, &bitmap)) {
    QdCanvasThrow(kQdCanvasImageRepLockErrorTypeInfo);
    return;
  }
  // The frame's own size is checked as the maker's is: in 64 bits, against the cap and the
  // stride the frame gives.
  const uint64_t row_bytes = uint64_t(bitmap.width) * 4;
  const uint64_t count = row_bytes * bitmap.height;
  void *block = nullptr;
  if (count > kQdCanvasImageMaxPixelBytes || bitmap.stride < row_bytes) {
    QdCanvasThrow(kQdCanvasImageRepLockErrorTypeInfo);
  } else if (QdMemoryAllocate(count != 0 ? count : 1, &block)) {
    auto *bytes = static_cast<uint8_t *>(block);
    for (uint32_t y = 0; y < bitmap.height; y++) {
      const uint32_t *row = reinterpret_cast<const uint32_t *>(
          reinterpret_cast<const uint8_t *>(bitmap.pixels) + uint64_t(y) * bitmap.stride);
      for (uint32_t x = 0; x < bitmap.width; x++, bytes += 4) {
        const uint32_t word = row[x];
        bytes[0] = uint8_t(word >> 24);
        bytes[1] = uint8_t(word >> 16);
        bytes[2] = uint8_t(word >> 8);
        bytes[3] = uint8_t(word);
      }
    }
    QdDataRef data;
    if (QdDataCreateWithBytesAndRelease(static_cast<uint8_t *>(block), uint32_t(count), &data))
      *r_pixels = data;
    else
      QdMemoryDeallocate(block);
  }
  gCanvasImageServices->unlockBitmap(rep, 0, &bitmap);
}

}  // extern "C"

bool QdCanvasImageBitmapCreateGImage(const QdCanvasImageBitmap &bitmap, QdGImageRef *r_image) {
  if (bitmap.width == 0 || bitmap.height == 0 || bitmap.stride < uint64_t(bitmap.width) * 4)
    return false;
  const QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, bitmap.width, bitmap.height,
                            bitmap.stride, const_cast<uint32_t *>(bitmap.pixels)};
  return QdGImageCreateWithRaster(&raster, r_image);
}
