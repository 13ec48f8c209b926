// The frame keeper every decoded representation shares, the cache list and its trim, the
// concrete kinds, and the free functions that create, query and draw representations.
#include "engine/image/image_rep.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "engine/image/bitmap_transform.h"
#include "engine/image/image_limits.h"
#include "engine/image/run_length.h"
#include "engine/properties/properties.h"
#include "engine/script/script.h"

// Keeps decoded pictures on a process-wide doubly linked list, newest at the head, and totals the
// bytes their images take. A creator builds a concrete kind and links it. The first request for
// size, frame count or pixels then runs that kind's loadHeader or loadFrames, and the shared
// keeper turns the bitmaps into graphics images and adds their size to the total. Passing the
// limit trims from the tail, dropping pixels but not representations, so a later lock decodes
// again. Callers pair each successful lock with an unlock.
QdCachedImageRep *gImageRepCacheHead = nullptr;
QdCachedImageRep *gImageRepCacheTail = nullptr;
// 0x10000000 is 268435456 bytes, or 256 MiB, compared with the sum of getFrameDataSize over
// representations that hold images.
uint32_t gImageCacheLimit = 0x10000000;
// Raised in convertToImages and lowered in flushFrames; bitmap frames are not counted.
uint64_t gImageCacheUsage = 0;

// ---- The cache list ----

void QdImageRepCacheInitialize() {
  // Resets the marks and the total without flushing or unlinking anything, so it has to run before
  // the first representation is linked.
  gImageCacheLimit = 0x10000000;
  gImageRepCacheHead = gImageRepCacheTail = nullptr;
  gImageCacheUsage = 0;
}

// Expects a representation that is not linked, since its old neighbours are overwritten without
// being joined to each other. On an empty list it becomes head and tail at once.
void QdImageRepCacheAdd(QdCachedImageRep *rep) {
  rep->older = gImageRepCacheHead;
  rep->newer = nullptr;
  if (gImageRepCacheHead != nullptr) gImageRepCacheHead->newer = rep;
  gImageRepCacheHead = rep;
  if (gImageRepCacheTail == nullptr) gImageRepCacheTail = rep;
  rep->linked = true;
}

// Joins the two neighbours and moves the head or tail mark when it points here. With A newer than
// B newer than C, unlinking B makes A's older C and C's newer A.
void QdImageRepCacheUnlink(QdCachedImageRep *rep) {
  // A representation deleted by a creator before it was published reaches this through its
  // destructor with linked still false, and leaves the list as it is.
  if (!rep->linked) return;
  if (rep->older != nullptr) rep->older->newer = rep->newer;
  if (rep->newer != nullptr) rep->newer->older = rep->older;
  if (gImageRepCacheHead == rep) gImageRepCacheHead = rep->older;
  if (gImageRepCacheTail == rep) gImageRepCacheTail = rep->newer;
  rep->older = rep->newer = nullptr;
  rep->linked = false;
}

// Marks a use by moving the representation to the head, which puts it furthest from the trim. Both
// lock paths of the frame keeper end up here.
void QdImageRepCacheTouch(QdCachedImageRep *rep) {
  if (gImageRepCacheHead == rep) return;
  QdImageRepCacheUnlink(rep);
  QdImageRepCacheAdd(rep);
}

bool QdImageRepCacheFind(QdStringRef key, QdCachedImageRep **r_rep) {
  // Starts at the newest entry, so when several share a key the most recently added or touched one
  // wins.
  for (QdCachedImageRep *rep = gImageRepCacheHead; rep != nullptr; rep = rep->older) {
    QdStringRef found = rep->getSearchKey();
    // Kinds without a search key return null and are passed over; the rest must match exactly.
    if (found != nullptr && QdStringIsEqualTo(found, key, kQdStringOptionCompareExact)) {
      *r_rep = rep;
      return true;
    }
  }
  return false;
}

// Walks from the tail towards the head until the total is within the limit or the list runs out.
// An entry without images, or with a raised lockCount, is passed without freeing anything.
void QdImageRepCacheTrim() {
  while (gImageRepCacheTail != nullptr && gImageCacheUsage > gImageCacheLimit) {
    QdCachedImageRep *rep = gImageRepCacheTail;
    rep->flushFrames();
    // Flushing frees pixels and not the object, so its newer link can still be read here. The
    // entry stays linked from the head side, and a search by key still finds it.
    gImageRepCacheTail = rep->newer;
  }
}

uint32_t QdImageRepCacheGetUsage() {
  // The total is 64 bits wide and the result 32, so a plain cast would wrap: 5 GiB is reported as
  // 4294967295, not as 1 GiB.
  return gImageCacheUsage > UINT32_MAX ? UINT32_MAX : uint32_t(gImageCacheUsage);
}

QdCachedImageRep::~QdCachedImageRep() {
  QdImageRepCacheUnlink(this);
}

// ---- The frame keeper ----

QdDecodedImageRep::~QdDecodedImageRep() {
  // flushFrames returns early while lockCount is raised, which would leave the images allocated
  // and their bytes in the total.
  lockCount = 0;
  flushFrames();
  // flushFrames also returns early when there are no images, so bitmaps held on their own are
  // freed here.
  freeBitmapFrames();
  delete[] durations;
}

// Loads the header once. A failure is not remembered, so the next request tries again; until one
// succeeds the size and count are not handed out.
bool QdDecodedImageRep::ensureHeader() {
  if (headerLoaded) return true;
  uint32_t count = 0;
  headerLoaded = loadHeader(width, height, count);
  if (headerLoaded) frameCount = count;
  return headerLoaded;
}

uint32_t QdDecodedImageRep::getFrameCount() {
  return ensureHeader() ? frameCount : 0;
}

bool QdDecodedImageRep::getGeometry(uint32_t &r_width, uint32_t &r_height) {
  if (!ensureHeader()) return false;
  r_width = width, r_height = height;
  return true;
}

bool QdDecodedImageRep::getMetadata(QdImageMetadata &r_metadata) {
  if (!ensureHeader()) return false;
  r_metadata = metadata;
  return true;
}

// Relies on frameCount still being the length of the array, so frameCount must not change while
// bitmapFrames is set.
void QdDecodedImageRep::freeBitmapFrames() {
  QdImageFramesDestroy(bitmapFrames, frameCount);
  bitmapFrames = nullptr;
}

// Leaves either bitmaps or images behind on success. Straight colour stays as bitmaps until an
// image is wanted, while premultiplied colour is converted at once and bitmapFrames is null again
// on return.
bool QdDecodedImageRep::ensureDecoded() {
  if (bitmapFrames != nullptr || imageFrames != nullptr) return true;
  QdImageFrame *frames = nullptr;
  uint32_t count = 0;
  bool made_premultiplied = false;
  if (!loadFrames(frames, count, made_premultiplied) || count == 0) {
    QdImageFramesDestroy(frames, count);
    return false;
  }
  bitmapFrames = frames;
  // The decoder's count replaces the one from the header, and the two can differ. Callers that
  // checked an index before decoding check it again afterwards for this reason.
  frameCount = count;
  premultiplied = made_premultiplied;
  if (premultiplied && !convertToImages()) return false;
  return true;
}

// Provides straight-colour bitmaps even when only images are kept. Premultiplied images are copied
// back and unpremultiplied; otherwise the source is decoded a second time and the images stay in
// place.
bool QdDecodedImageRep::ensureBitmaps() {
  if (!ensureDecoded()) return false;
  if (bitmapFrames != nullptr) return true;
  QdImageFrame *frames = nullptr;
  uint32_t count = 0;
  if (premultiplied) {
    for (uint32_t i = 0; i < frameCount; ++i) {
      QdGRaster raster;
      QdImageBitmap *bitmap = nullptr;
      bool ok = QdGImageGetRaster(imageFrames[i].image, &raster) &&
                QdImageBitmapCreate(raster.width, raster.height, &bitmap);
      if (ok) {
        // Copies row by row because the stride may exceed the pixel bytes: at width 3 and stride
        // 16, 12 bytes are taken from each 16.
        for (uint32_t y = 0; y < raster.height; ++y)
          memcpy(QdImageBitmapRow(bitmap, y),
                 static_cast<const uint8_t *>(raster.pixels) + uint64_t(y) * raster.stride,
                 size_t(raster.width) * 4);
        // A raster format other than XRGB is taken to carry alpha, without looking at the pixels.
        bool alpha = raster.format != kQdGRasterFormatXRGB;
        bitmap->hasTransparency = bitmap->hasPartialAlpha = alpha;
        if (alpha) QdImageBitmapUnpremultiply(bitmap);
        ok = QdImageFramesAppend(&frames, &count, bitmap,
                                 durations != nullptr ? durations[i] : 0);
      } else {
        QdImageBitmapDestroy(bitmap);
      }
      if (!ok) {
        QdImageFramesDestroy(frames, count);
        return false;
      }
      frames[count - 1].xScale = imageFrames[i].xScale;
      frames[count - 1].yScale = imageFrames[i].yScale;
    }
  } else {
    bool made_premultiplied = false;
    // Straight colour is decoded afresh, never derived from premultiplied images.
    if (!loadFrames(frames, count, made_premultiplied) || count != frameCount) {
      QdImageFramesDestroy(frames, count);
      return false;
    }
  }
  bitmapFrames = frames;
  return true;
}

// Needs bitmapFrames set, and consumes them whether it succeeds or fails. After a failure neither
// array is left, so the next request decodes from the start.
bool QdDecodedImageRep::convertToImages() {
  QdImageGFrame *images = new (std::nothrow) QdImageGFrame[frameCount]();
  uint32_t *new_durations = nullptr;
  if (images == nullptr) return false;
  // Durations survive a flush, so they are gathered on the first conversion only. A single frame
  // gets no array, and its duration is reported as 0.
  if (!durationsReady && frameCount >= 2) {
    new_durations = new (std::nothrow) uint32_t[frameCount]();
    if (new_durations == nullptr) {
      delete[] images;
      return false;
    }
  }
  bool ok = true;
  // The array was zeroed when allocated, so after a failure the entries not reached still hold
  // null images.
  for (uint32_t i = 0; i < frameCount && ok; ++i) {
    QdImageFrame &frame = bitmapFrames[i];
    images[i].xScale = frame.xScale;
    images[i].yScale = frame.yScale;
    if (new_durations != nullptr) new_durations[i] = frame.duration;
    ok = QdImageFrameTakeGImage(&frame, premultiplied, &images[i].image);
  }
  if (!ok) {
    for (uint32_t i = 0; i < frameCount; ++i) QdGImageRelease(images[i].image);
    delete[] images;
    delete[] new_durations;
    // The partly converted bitmaps are not reused.
    freeBitmapFrames();
    return false;
  }
  freeBitmapFrames();
  imageFrames = images;
  if (!durationsReady) {
    delete[] durations;
    durations = new_durations;
    durationsReady = true;
  }
  // Has to follow the assignment of imageFrames, since the size is measured from the first image.
  // flushFrames takes the same amount off again.
  gImageCacheUsage += getFrameDataSize();
  if (gImageCacheUsage > gImageCacheLimit) {
    // This representation may itself be on the list being trimmed. The raised count makes
    // flushFrames skip it, so the images just made survive for the caller.
    lockCount++;
    QdImageRepCacheTrim();
    lockCount--;
  }
  return true;
}

uint64_t QdDecodedImageRep::getFrameDataSize() {
  if (imageFrames == nullptr || frameCount == 0) return 0;
  QdGRaster raster;
  if (!QdGImageGetRaster(imageFrames[0].image, &raster)) return 0;
  // Measures the first frame and multiplies, as if the rest matched it. Three frames of height 50
  // and stride 400 count (20000 + 40) * 3 = 60120 bytes. The cast comes first so the product is
  // formed in 64 bits.
  return (uint64_t(raster.height) * raster.stride + 40) * frameCount;
}

void QdDecodedImageRep::flushFrames() {
  if (lockCount != 0 || imageFrames == nullptr) return;
  // The size must be taken before the images are released, because it is read from the first of
  // them.
  const uint64_t size = getFrameDataSize();
  // Stops at zero, since an unsigned total would otherwise wrap to a huge value and make later
  // trims flush everything they can.
  gImageCacheUsage = gImageCacheUsage > size ? gImageCacheUsage - size : 0;
  for (uint32_t i = 0; i < frameCount; ++i) QdGImageRelease(imageFrames[i].image);
  delete[] imageFrames;
  imageFrames = nullptr;
  freeBitmapFrames();
}

bool QdDecodedImageRep::getFrameDuration(uint32_t index, uint32_t &r_duration) {
  if (!ensureHeader()) return false;
  if (!durationsReady) {
    if (frameCount <= 1) {
      // ensureDecoded may itself convert the frames and fill the durations, so durationsReady is
      // tested again before reading the bitmaps.
      durationsReady = true;
    } else if (ensureDecoded() && !durationsReady && bitmapFrames != nullptr) {
      uint32_t *made = new (std::nothrow) uint32_t[frameCount];
      if (made != nullptr) {
        for (uint32_t i = 0; i < frameCount; ++i) made[i] = bitmapFrames[i].duration;
        delete[] durations;
        durations = made;
        durationsReady = true;
      }
    }
  }
  if (index >= frameCount) return false;
  // Without an array, as for a single frame or when the durations could not be gathered, the
  // answer is 0 and still counts as success.
  r_duration = durations != nullptr ? durations[index] : 0;
  return true;
}

// The density is ignored, as these kinds hold one resolution. Success takes a reference on the
// representation, which unlockBitmapFrame gives back, so it stays alive while the bitmap is in
// use.
bool QdDecodedImageRep::lockBitmapFrame(uint32_t index, float, QdImageBitmap *&r_bitmap) {
  if (!ensureHeader() || index >= frameCount || !ensureBitmaps() || index >= frameCount)
    return false;
  QdImageRepRetain(this);
  r_bitmap = bitmapFrames[index].bitmap;
  return true;
}

void QdDecodedImageRep::unlockBitmapFrame(uint32_t index, QdImageBitmap *bitmap) {
  // The bitmap must be the very one handed out for this index. Otherwise the call does nothing,
  // and the reference is not given back either.
  if (bitmapFrames == nullptr || index >= frameCount || bitmapFrames[index].bitmap != bitmap)
    return;
  // If the lock caused the first decode, its result is kept as images. If images already existed,
  // the bitmaps are simply dropped.
  if (imageFrames == nullptr) convertToImages();
  freeBitmapFrames();
  QdImageRepCacheTouch(this);
  // Comes last because it may drop the final reference and destroy this object.
  QdImageRepRelease(this);
}

// Decodes and converts as needed, then hands out a copy of the frame record with its own reference
// on the image. A later flush therefore doesn't take the image from the caller, and unlocking only
// releases that reference.
bool QdDecodedImageRep::lockImageFrame(uint32_t index, float, QdImageGFrame &r_frame) {
  if (!ensureHeader() || index >= frameCount || !ensureDecoded()) return false;
  if (imageFrames == nullptr) {
    if (!convertToImages()) return false;
    freeBitmapFrames();
  }
  if (index >= frameCount) return false;
  r_frame = imageFrames[index];
  QdGImageRetain(r_frame.image);
  QdImageRepCacheTouch(this);
  return true;
}

void QdDecodedImageRep::unlockImageFrame(uint32_t, QdImageGFrame &frame) {
  QdGImageRelease(frame.image);
  frame.image = nullptr;
}

// ---- Loader-based kinds ----

QdLoaderImageRep::~QdLoaderImageRep() {
  closeLoader();
}

// An unknown format returns false and leaves the output word as it was, so callers set a default
// beforehand.
bool QdImageCompressionForFormat(uint32_t format, uint32_t *x_word) {
  switch (format) {
    case kQdImageFormatGif:
      *x_word = kQdImageCompressionGif;
      return true;
    case kQdImageFormatPng:
      *x_word = kQdImageCompressionPng;
      return true;
    case kQdImageFormatJpeg:
      *x_word = kQdImageCompressionJpeg;
      return true;
    case kQdImageFormatDrawing:
      *x_word = kQdImageCompressionDrawing;
      return true;
    default:
      return false;
  }
}

// Opens the stream and a loader over it, or reuses the loader left by an earlier step. The handle
// is closed here if no loader can be made, and otherwise by closeLoader.
bool QdLoaderImageRep::openLoader() {
  if (loader != nullptr) return true;
  QdFileHandle *opened = openStream();
  if (opened == nullptr) return false;
  QdImageLoader *made = nullptr;
  if (!QdImageLoaderCreateForStream(opened, &made)) {
    QdOsCloseFile(opened);
    return false;
  }
  stream = opened;
  loader = made;
  formatKnown = QdImageCompressionForFormat(loader->getFormat(), &compression);
  return true;
}

void QdLoaderImageRep::closeLoader() {
  // The loader goes before the stream it reads from. Both pointers are cleared, so the second call
  // made by the base destructor does nothing.
  delete loader;
  loader = nullptr;
  if (stream != nullptr) QdOsCloseFile(stream);
  stream = nullptr;
}

bool QdLoaderImageRep::loadHeader(uint32_t &r_width, uint32_t &r_height,
                                  uint32_t &r_frame_count) {
  if (!openLoader()) return false;
  // A size or count that can't be read keeps the loader for the next request.
  if (!loader->getGeometry(&r_width, &r_height) || !loader->getFrameCount(&r_frame_count))
    return false;
  bool ok = loader->getMetadata(&metadata);
  // Closing here makes loadFrames open a fresh stream and read from its beginning.
  closeLoader();
  return ok;
}

bool QdLoaderImageRep::loadFrames(QdImageFrame *&r_frames, uint32_t &r_count,
                                  bool &r_premultiplied) {
  if (!openLoader()) return false;
  bool ok = loader->takeFrames(&r_frames, &r_count);
  closeLoader();
  if (!ok) return false;
  if (r_count == 1) r_frames[0].xScale = r_frames[0].yScale = 1.0f;
  r_premultiplied = false;
  return true;
}

// Uses the format noted by openLoader when there is one. Otherwise it opens a stream of its own
// just to sniff, and repeats that on each call until a loader has recognised the format; 0 means
// unknown.
uint32_t QdLoaderImageRep::getCompression() {
  if (formatKnown) return compression;
  QdFileHandle *opened = openStream();
  if (opened == nullptr) return 0;
  uint32_t id = 0;
  compression = 0;
  if (QdImageSniffFormat(opened, &id)) QdImageCompressionForFormat(id, &compression);
  QdOsCloseFile(opened);
  return compression;
}

// Path and key are retained separately, even when they are the same string, which matches the two
// releases in the destructor.
QdReferencedImageRep::QdReferencedImageRep(QdStringRef path_, QdStringRef key_)
    : path(QdStringRef(QdValueRetain(path_))), key(QdStringRef(QdValueRetain(key_))) {}

QdReferencedImageRep::~QdReferencedImageRep() {
  // An open stream may be reading from fetchedBytes, so it is closed before that buffer is freed.
  closeLoader();
  QdValueRelease(path);
  QdValueRelease(key);
  QdMemoryDeallocate(fetchedBytes);
}

namespace {

// "file:", "binfile:" and "resfile:" read from the disk even when fetched as URLs.
bool IsLocalScheme(QdStringRef url) {
  for (const char *scheme : {"file:", "binfile:", "resfile:"})
    if (QdStringBeginsWithCString(url, scheme, kQdStringOptionCompareCaseless)) return true;
  return false;
}

}  // namespace

// Tries the path as a file on each call, then as a URL once. Fetched bytes are kept and serve
// later streams, so decoding again after a flush does not fetch again.
QdFileHandle *QdReferencedImageRep::openStream() {
  if (QdSecureAllowsDisk()) {
    QdFileHandle *file = QdOsOpenFile(path, kQdOsOpenRead);
    if (file != nullptr) return file;
  }
  if (!fetchTried) {
    // Set before the attempt, so a refused, failed or empty fetch is not repeated for the life of
    // this object.
    fetchTried = true;
    // Secure mode: a local URL would read the disk that is denied, and anything else goes to
    // the network, which must be allowed.
    const bool allowed = IsLocalScheme(path) ? QdSecureAllowsDisk() : QdSecureAllowsNetwork();
    if (allowed) {
      QdExecContext ctx(gDefaultStack.get(), nullptr, nullptr);
      QdAutoRef<QdValueRef> value;
      QdExecNetworkGetUrl(ctx, path, &value);
      const uint32_t status = ctx.getStatus();
      QdAutoRef<QdDataRef> data;
      if (status != kQdExecStatusError && status != kQdExecStatusNotHandled &&
          status != kQdExecStatusNotFound && value.get() != nullptr &&
          QdExecConvertToData(ctx, value, &data) && QdDataGetLength(data) != 0) {
        void *copy = nullptr;
        // The data reference is dropped at the end of this block, so the bytes are copied to
        // outlive it.
        if (QdMemoryAllocateCopy(QdDataGetBytePtr(data), QdDataGetLength(data), &copy)) {
          fetchedBytes = static_cast<uint8_t *>(copy);
          fetchedLength = QdDataGetLength(data);
        }
      }
      QdErrorReset();
    }
  }
  if (fetchedBytes == nullptr) return nullptr;
  return QdMemoryFileHandleCreateWithBuffer(fetchedBytes, fetchedLength);
}

QdEncodedImageRep::~QdEncodedImageRep() {
  closeLoader();
  QdMemoryDeallocate(bytes);
}

QdFileHandle *QdEncodedImageRep::openStream() {
  return QdMemoryFileHandleCreateWithBuffer(bytes, length);
}

// ---- Drawings, run-length records, resident pixels ----

QdVectorImageRep::~QdVectorImageRep() {
  QdMemoryDeallocate(bytes);
}

// Gives only the size. loadFrames of this kind returns false, so it can't be locked as a raster,
// and QdImageRepDraw plays the drawing instead.
bool QdVectorImageRep::loadHeader(uint32_t &r_width, uint32_t &r_height,
                                  uint32_t &r_frame_count) {
  QdFileHandle *handle = QdMemoryFileHandleCreateWithBuffer(bytes, length);
  if (handle == nullptr) return false;
  bool ok = QdImageReadDrawingHeader(handle, &r_width, &r_height);
  QdOsCloseFile(handle);
  r_frame_count = 1;
  return ok;
}

QdCompressedImageRep::~QdCompressedImageRep() {
  QdImageCompressedBitmapDestroy(record);
}

bool QdCompressedImageRep::loadHeader(uint32_t &r_width, uint32_t &r_height,
                                      uint32_t &r_frame_count) {
  r_width = record->width, r_height = record->height, r_frame_count = 1;
  return true;
}

bool QdCompressedImageRep::loadFrames(QdImageFrame *&r_frames, uint32_t &r_count,
                                      bool &r_premultiplied) {
  QdImageBitmap *bitmap = nullptr;
  if (!QdImageBitmapDecompressRle(record, &bitmap)) return false;
  r_premultiplied = false;
  return QdImageFramesCreateSingle(bitmap, &r_frames, &r_count);
}

QdResidentImageRep::~QdResidentImageRep() {
  QdValueRelease(pixels);
}

bool QdResidentImageRep::loadHeader(uint32_t &r_width, uint32_t &r_height,
                                    uint32_t &r_frame_count) {
  r_width = pixelWidth, r_height = pixelHeight, r_frame_count = 1;
  return true;
}

namespace {

// Packs four bytes into a word with alpha on top, then red, green and blue. RGBA bytes 11 22 33 44
// (hex) give 0x44112233, as do BGRA bytes 33 22 11 44. The casts keep an alpha of 0x80 or more
// from being shifted into the sign bit of an int. An unknown format gives 0.
uint32_t ResidentPixel(const uint8_t *p, uint32_t format) {
  switch (format) {
    case kQdImagePixelFormatBgra:
      return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    case kQdImagePixelFormatRgba:
      return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    case kQdImagePixelFormatAbgr:
      return uint32_t(p[0]) << 24 | uint32_t(p[3]) << 16 | uint32_t(p[2]) << 8 | p[1];
    case kQdImagePixelFormatArgb:
      return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    default:
      return 0;
  }
}

}  // namespace

bool QdResidentImageRep::loadFrames(QdImageFrame *&r_frames, uint32_t &r_count,
                                    bool &r_premultiplied) {
  QdImageBitmap *bitmap = nullptr;
  if (!QdImageFrameSizeAllowed(pixelWidth, pixelHeight) ||
      !QdImageBitmapCreate(pixelWidth, pixelHeight, &bitmap))
    return false;
  const uint8_t *bytes = QdDataGetBytePtr(pixels);
  // Counts whole pixels only; one to three bytes left over at the end are ignored.
  const uint64_t words = QdDataGetLength(pixels) / 4;
  uint64_t index = 0;
  for (uint32_t y = 0; y < pixelHeight; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    // Data shorter than the stated size is not an error. A 3 by 2 picture with 20 bytes has 5
    // words, so its sixth pixel gets the filler, alpha 1 with zero colour.
    for (uint32_t x = 0; x < pixelWidth; ++x, ++index)
      row[x] = index < words ? ResidentPixel(bytes + index * 4, pixelFormat) : 0x01000000;
  }
  QdImageBitmapCheckTransparency(bitmap);
  r_premultiplied = pixelsPremultiplied;
  return QdImageFramesCreateSingle(bitmap, &r_frames, &r_count);
}

// ---- Resampled copies ----

QdResampledImageRep::~QdResampledImageRep() {
  QdImageRepRelease(source);
}

uint32_t QdResampledImageRep::getCompression() {
  return source->getCompression();
}

uint32_t QdResampledImageRep::getFrameCount() {
  return source->getFrameCount();
}

bool QdResampledImageRep::loadHeader(uint32_t &r_width, uint32_t &r_height,
                                     uint32_t &r_frame_count) {
  // Reports the target size without decoding the source; a source with no frames, or one whose
  // header fails, makes this fail too.
  r_frame_count = source->getFrameCount();
  if (r_frame_count == 0) return false;
  r_width = targetWidth, r_height = targetHeight;
  return true;
}

bool QdResampledImageRep::loadFrames(QdImageFrame *&r_frames, uint32_t &r_count,
                                     bool &r_premultiplied) {
  uint32_t w0 = 0, h0 = 0;
  const uint32_t count = source->getFrameCount();
  // A source without a size would divide by zero.
  if (count == 0 || !source->getGeometry(w0, h0) || w0 == 0 || h0 == 0 || targetWidth == 0 ||
      targetHeight == 0)
    return false;
  // The larger of the two ratios, so neither axis is asked for too little detail: 400 by 300
  // scaled to 200 by 60 gives max(0.5, 0.2) = 0.5.
  const float density =
      std::max(float(targetWidth) / float(w0), float(targetHeight) / float(h0));
  QdImageFrame *frames = nullptr;
  uint32_t made = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t duration = 0;
    // The result is ignored on purpose of the preset value: when the source has no duration to
    // give, the frame keeps 0.
    source->getFrameDuration(i, duration);
    QdImageBitmap *bitmap = nullptr, *scaled = nullptr;
    if (!source->lockBitmapFrame(i, density, bitmap)) {
      QdImageFramesDestroy(frames, made);
      return false;
    }
    bool ok = QdImageBitmapScale(bitmap, targetWidth, targetHeight, kQdImageScaleSpline, &scaled);
    // Unlocks whether or not the scaling worked. The source bitmap must not be used after this, so
    // the flip works on the scaled copy.
    source->unlockBitmapFrame(i, bitmap);
    if (ok) {
      QdImageBitmapFlip(scaled, flipHorizontal, flipVertical);
      ok = QdImageFramesAppend(&frames, &made, scaled, duration);
    }
    if (!ok) {
      QdImageFramesDestroy(frames, made);
      return false;
    }
    // The draw context takes a zero scale as 1.
    frames[made - 1].xScale = frames[made - 1].yScale = 0;
  }
  r_frames = frames;
  r_count = made;
  r_premultiplied = false;
  return true;
}

// ---- Creation ----

QdImageRep *QdImageRepRetainIfSet(QdImageRep *rep) {
  return rep != nullptr ? QdImageRepRetain(rep) : nullptr;
}

void QdImageRepReleaseIfSet(QdImageRep *rep) {
  if (rep != nullptr) QdImageRepRelease(rep);
}

namespace {

// Takes the result of new directly, so a failed allocation ends here with the output untouched.
bool Publish(QdCachedImageRep *rep, QdImageRep **r_rep) {
  if (rep == nullptr) return false;
  QdImageRepCacheAdd(rep);
  *r_rep = rep;
  return true;
}

// Empty bytes (possibly no pointer at all) give a one-byte block, so every kind owns a block.
bool CopyBytes(const void *bytes, uint32_t length, uint8_t **r_copy) {
  void *copy = nullptr;
  // Zero length is handled apart because there may be no pointer to copy from.
  if (length == 0 ? !QdMemoryAllocate(1, &copy) : !QdMemoryAllocateCopy(bytes, length, &copy))
    return false;
  *r_copy = static_cast<uint8_t *>(copy);
  return true;
}

}  // namespace

bool QdImageRepCreateReferenced(QdStringRef path, QdStringRef key, QdImageRep **r_rep) {
  return Publish(new (std::nothrow) QdReferencedImageRep(path, key), r_rep);
}

bool QdImageRepGetReferenced(QdStringRef path, QdImageRep **r_rep) {
  QdCachedImageRep *found = nullptr;
  // The path serves as the key. A representation created with a different key is found under that
  // key and not under its path.
  if (QdImageRepCacheFind(path, &found)) {
    *r_rep = QdImageRepRetain(found);
    return true;
  }
  return QdImageRepCreateReferenced(path, path, r_rep);
}

namespace {

// A kind that keeps its own copy of the bytes.
template <class T>
bool CreateOverCopy(const void *bytes, uint32_t length, QdImageRep **r_rep) {
  T *rep = new (std::nothrow) T;
  if (rep == nullptr) return false;
  if (!CopyBytes(bytes, length, &rep->bytes)) {
    // Not linked yet, so the destructor leaves the cache list alone.
    delete rep;
    return false;
  }
  rep->length = length;
  return Publish(rep, r_rep);
}

}  // namespace

bool QdImageRepCreateWithData(const void *bytes, uint32_t length, QdImageRep **r_rep) {
  return CreateOverCopy<QdEncodedImageRep>(bytes, length, r_rep);
}

bool QdImageRepCreateVector(const void *bytes, uint32_t length, QdImageRep **r_rep) {
  return CreateOverCopy<QdVectorImageRep>(bytes, length, r_rep);
}

bool QdImageRepCreateCompressed(const QdImageCompressedBitmap *record, QdImageRep **r_rep) {
  QdCompressedImageRep *rep = new (std::nothrow) QdCompressedImageRep;
  if (rep == nullptr) return false;
  if (!QdImageCompressedBitmapCopy(record, &rep->record)) {
    delete rep;
    return false;
  }
  return Publish(rep, r_rep);
}

bool QdImageRepCreateWithPixels(QdDataRef data, uint32_t width, uint32_t height, uint32_t format,
                                bool premultiplied, QdImageRep **r_rep) {
  QdResidentImageRep *rep = new (std::nothrow) QdResidentImageRep;
  if (rep == nullptr) return false;
  // Keeps a reference to the data instead of copying it. The length is not compared with the size
  // here; loadFrames fills in what is missing.
  rep->pixels = QdDataRef(QdValueRetain(data));
  rep->pixelWidth = width, rep->pixelHeight = height;
  rep->pixelFormat = format;
  rep->pixelsPremultiplied = premultiplied;
  return Publish(rep, r_rep);
}

bool QdImageRepCreateResampled(uint32_t width, uint32_t height, bool flip_horizontal,
                               bool flip_vertical, QdImageRep *source, QdImageRep **r_rep) {
  QdResampledImageRep *rep = new (std::nothrow) QdResampledImageRep;
  if (rep == nullptr) return false;
  rep->targetWidth = width, rep->targetHeight = height;
  rep->flipHorizontal = flip_horizontal, rep->flipVertical = flip_vertical;
  // The reference keeps the source alive as long as its copy. A zero target size is accepted here
  // and refused when the frames are loaded.
  rep->source = QdImageRepRetain(source);
  return Publish(rep, r_rep);
}

bool QdImageRepCreateFromData(QdDataRef data, QdImageRep **r_rep) {
  const uint8_t *bytes = QdDataGetBytePtr(data);
  const uint32_t length = QdDataGetLength(data);
  // The length test comes first so that memcmp does not read past shorter data.
  if (length > 2 && memcmp(bytes, "ZTD", 3) == 0)
    return QdImageRepCreateVector(bytes, length, r_rep);
  return QdImageRepCreateWithData(bytes, length, r_rep);
}

// ---- Queries ----

bool QdImageRepGetGeometry(QdImageRep *rep, uint32_t *r_width, uint32_t *r_height) {
  return rep->getGeometry(*r_width, *r_height);
}

bool QdImageRepCopyMetadataArray(QdImageRep *rep, QdArrayRef *r_array) {
  QdImageMetadata metadata = {0, 0};
  if (!rep->getMetadata(metadata)) return false;
  QdAutoRef<QdArrayRef> array;
  if (!QdArrayCreateMutable(&array)) return false;
  // The density counts only when its flag is set; a picture without one yields an empty array and
  // still succeeds.
  if ((metadata.flags & kQdImageMetadataDensity) != 0) {
    QdAutoRef<QdNumberRef> density;
    if (!QdNumberCreateWithReal(metadata.density, &density) ||
        !QdArrayStoreValue(array, false, QdNAME("density"), density))
      return false;
  }
  *r_array = QdArrayRef(QdValueRetain(array));
  return true;
}

bool QdImageRepGetDensity(QdImageRep *rep, double *r_density) {
  QdImageMetadata metadata = {0, 0};
  *r_density = rep->getMetadata(metadata) && (metadata.flags & kQdImageMetadataDensity) != 0
                   ? metadata.density
                   : 72.0;
  return true;
}

void QdImageRepDraw(QdImageRep *rep, QdGContextRef context, uint32_t index, QdGRectangle source,
                    QdGRectangle destination, QdGImageFilter filter, QdGPaintRef default_paint) {
  // Drawings have no frames to lock, so they branch off before that. The cast relies on this type
  // number belonging to QdVectorImageRep alone.
  if (rep->getType() == kQdImageRepTypeVector) {
    QdVectorImageRep *vector = static_cast<QdVectorImageRep *>(rep);
    QdGContextPlaybackRectOfDrawing(context, vector->bytes, vector->length, source, destination,
                                    default_paint);
    return;
  }
  const QdGAffineTransform t = QdGContextGetDeviceTransform(context);
  // Estimates the scale from the transform. Doubling gives max(2 + 0, 0 + 2) = 2, and a plain 45
  // degree turn gives about 0.71 + 0.71 = 1.41.
  const float density = std::max(fabsf(t.a) + fabsf(t.c), fabsf(t.b) + fabsf(t.d));
  QdImageGFrame frame = {nullptr, 1, 1};
  if (!rep->lockImageFrame(index, density, frame)) return;
  // Resampled frames carry a scale of 0, which would shrink the source rectangle to nothing. With
  // a scale of 2, a source x of 10 and width of 20 become 20 and 40 in image pixels.
  const float xs = frame.xScale != 0 ? frame.xScale : 1, ys = frame.yScale != 0 ? frame.yScale : 1;
  QdGRectangle scaled = {{source.origin.x * xs, source.origin.y * ys},
                         {source.size.width * xs, source.size.height * ys}};
  QdGContextDrawRectOfImage(context, frame.image, scaled, destination, filter);
  rep->unlockImageFrame(index, frame);
}
