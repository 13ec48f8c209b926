// The image control's life, content and pixels: construction and copies, opening and closing
// with the uses of the picture, the content setters, the one bitmap lock it hands out, the
// alpha hit test and the shape the layer compositor asks for.
#include "engine/image/image_control.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "engine/app/app.h"
#include "engine/image/image_density.h"
#include "engine/image/image_export.h"
#include "engine/image/image_limits.h"
#include "engine/image/paint/editable_rep.h"
#include "engine/object/object.h"

namespace {

// Keeps an image's picture as a counted representation and makes pixels from it on demand. The
// content setters build a representation and pass it to setRep, which takes its own reference and
// drops what belonged to the old picture. Opening, showing and hiding adjust a separate count of
// uses that governs animation. At most one bitmap is locked at a time; the fields set by the lock
// tell unlockBitmap how to give it back, and a masked shape holds that lock until releaseShape.
QdGAffineTransform Identity() {
  return QdGAffineTransformMakeIdentity();
}

bool IsIdentity(const QdGAffineTransform &t) {
  return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

// A cleared (transparent) bitmap and a context drawing into its pixels, premultiplied.
bool CreateClearedCanvas(uint32_t width, uint32_t height, QdImageBitmap **r_bitmap,
                         QdGContextRef *r_context) {
  QdImageBitmap *bitmap = nullptr;
  // The size is checked before anything is allocated, so a refused size leaves nothing to clean
  // up.
  if (!QdImageFrameSizeAllowed(width, height) || !QdImageBitmapCreate(width, height, &bitmap))
    return false;
  QdImageBitmapClear(bitmap);
  // Set provisionally for an empty canvas. The callers run QdImageBitmapCheckTransparency once
  // they have drawn.
  bitmap->hasTransparency = bitmap->hasPartialAlpha = 1;
  QdGRaster raster = QdImageBitmapGetRaster(bitmap, true);
  if (!QdGContextCreateWithRaster(&raster, r_context)) {
    // The caller gets both the bitmap and the context or neither.
    QdImageBitmapDestroy(bitmap);
    return false;
  }
  *r_bitmap = bitmap;
  return true;
}

}  // namespace

bool gImageBufferHiddenImages = false;

QdImage::QdImage() {
  flags &= ~(kQdObjectFlagShowBorder | kQdObjectFlagTraversalOn);
}

QdImage::QdImage(const QdImage &source) : QdControl(source) {
  initCopy(source);
}

void QdImage::initCopy(const QdImage &source) {
  if (source.isEditing()) {
    // The copy gets the painted picture in stored form, never the editable representation.
    QdImageBitmap *bitmap = nullptr;
    if (source.rep->lockBitmapFrame(0, 1, bitmap)) {
      QdImageCompressedBitmap *record = nullptr;
      if (QdImageBitmapCompress(bitmap, !getFlag(kQdImageFlagDontDither), &record)) {
        setCompressedRecord(record);
        // The record was needed only to build the representation, which setRep has retained, so it
        // is destroyed here.
        QdImageCompressedBitmapDestroy(record);
      }
      source.rep->unlockBitmapFrame(0, bitmap);
    }
  } else {
    // An image that isn't being edited shares its representation with the copy; only the reference
    // count changes.
    rep = QdImageRepRetainIfSet(source.rep);
  }
  // Must come after setCompressedRecord, which clears the filename.
  filename = source.filename;
  hotSpotX = source.hotSpotX, hotSpotY = source.hotSpotY;
  angle = source.angle;
  repeatCount = source.repeatCount;
  resizeQuality = source.resizeQuality;
  centerRect = source.centerRect;
  flipFlags = source.flipFlags;
  currentFrame = 0;
  // The copy leaves behind the states of work in progress on the source, such as magnifying or a
  // crop resize, along with the armed animation.
  state &= ~(kQdImageStateMagnifying | kQdImageStateMagnifierDrag | kQdImageStatePaintSelection |
             kQdImageStateCropResize | kQdImageStateArmed);
}

void QdImage::removeReferences() {
  if (referrers.count() != 0) notifyReferrers(true);
  QdControl::removeReferences();
}

QdImage::~QdImage() {
  // Balances every remaining open. The loop is bounded by the count at the start, so it ends even
  // if a close doesn't lower openCount.
  for (uint32_t opens = openCount; opens != 0 && openCount != 0; --opens) close();
  if (referrers.count() != 0) notifyReferrers(true);
  // Comes before the releases below, because unlocking may call a method of the representation
  // that lent the bitmap.
  if (lockedBitmap != nullptr) unlockBitmap(lockedBitmap);
  QdImageRepReleaseIfSet(rep);
  QdImageRepReleaseIfSet(drawRep);
  setAside.clear();
}

bool QdImage::acceptVisitor(QdObjectVisitor *visitor) {
  return visitor->onImage(this);
}

QdControl *QdImage::clone(bool place, uint32_t placement, bool offset) {
  // Pending paint is committed first so that the copy is made from the finished picture.
  commitEditing();
  QdImage *copy = new (std::nothrow) QdImage(*this);
  if (copy == nullptr) return nullptr;
  if (place) copy->placeNew(offset ? 11 : placement, false);
  return copy;
}

bool QdImage::computeLayerUnadorned() {
  return getCompression() != kQdImageCompressionDrawing && QdControl::computeLayerUnadorned();
}

void QdImage::hideCleanup() {
  // The base cleanup may lead to this object being destroyed, so the handle is checked before any
  // member is used again.
  QdObjectHandle self(this);
  QdControl::hideCleanup();
  if (!self.isValid() || gImageBufferHiddenImages || getFlag(kQdImageFlagAlwaysBuffer)) return;
  if (rep != nullptr) releaseRep();
}

uint32_t QdImage::open() {
  const uint32_t count = QdControl::open();
  // Only the first open takes this use, and only for buffered images. The last close gives it
  // back.
  if (count == 1 && (gImageBufferHiddenImages || getFlag(kQdImageFlagAlwaysBuffer))) retainRep();
  return count;
}

uint32_t QdImage::close() {
  // The last close ends magnifying and editing while the image still counts as open; the base
  // class lowers the count afterwards.
  if (openCount == 1) {
    if (getStateFlag(kQdImageStateMagnifying)) endMagnify(true);
    commitEditing();
    if (repUseCount != 0) releaseRep();
  }
  return QdControl::close();
}

void QdImage::SetAside::clear() {
  // The names are released one by one before the array holding them is freed, and the null test
  // covers a set without names.
  for (uint16_t i = 0; colorNames != nullptr && i < colorCount; ++i) QdValueRelease(colorNames[i]);
  QdMemoryDeallocate(colors);
  QdMemoryDeallocate(colorNames);
  QdMemoryDeallocate(patternIds);
  *this = SetAside{};
}

// ---- Content ----

void QdImage::setRep(QdImageRep *new_rep) {
  if (new_rep == rep) return;
  // This reference belongs to the image, so a caller that created the representation must still
  // release its own.
  QdImageRepRetainIfSet(new_rep);
  QdImageRepReleaseIfSet(rep);
  rep = new_rep;
  // The representation kept for drawing goes with the old picture, and so does the transform,
  // which is off until it is next built.
  QdImageRepReleaseIfSet(drawRep);
  drawRep = nullptr;
  hasTransform = false;
  // Brings the frame into the new picture's range through the clamping in setCurrentFrame: frame 5
  // becomes 2 in a picture of three frames, and 0 in a still one.
  if (currentFrame != 0) setCurrentFrame(currentFrame);
  notifyReferrers(false);
}

bool QdImage::setCompressedRecord(const QdImageCompressedBitmap *record) {
  QdImageRep *made = nullptr;
  bool ok;
  switch (record->compression) {
    case kQdImageCompressionRle:
      ok = QdImageRepCreateCompressed(record, &made);
      break;
    case kQdImageCompressionGif:
    case kQdImageCompressionJpeg:
    case kQdImageCompressionPng:
      ok = QdImageRepCreateWithData(record->data, record->dataSize, &made);
      break;
    case kQdImageCompressionDrawing:
      ok = QdImageRepCreateVector(record->data, record->dataSize, &made);
      break;
    default:
      // An unknown compression, like a failed creation below, returns before anything changes, so
      // the old picture, flags and filename remain.
      return false;
  }
  if (!ok) return false;
  setRep(made);
  QdImageRepRelease(made);
  flags &= ~(kQdImageFlagsCompression | kQdImageFlagReferencesFile);
  // The compression value is stored directly in the flags, so the old compression bits had to be
  // cleared first.
  flags |= record->compression;
  if (record->compression == kQdImageCompressionRle && record->colorCount == 0)
    flags |= kQdImageFlagNoColorTable;
  filename = QdAutoRef<QdStringRef>();
  return true;
}

bool QdImage::setBitmap(const QdImageBitmap *bitmap, bool resize) {
  QdImageCompressedBitmap *record = nullptr;
  // The bitmap is only read and compressed; the image keeps the compressed form and the caller
  // still owns the bitmap.
  if (!QdImageBitmapCompress(bitmap, !getFlag(kQdImageFlagDontDither), &record)) return false;
  const bool ok = setCompressedRecord(record);
  QdImageCompressedBitmapDestroy(record);
  if (!ok) return false;
  // The angle belonged to the replaced picture, and the new pixels are to be shown unturned.
  angle = 0;
  flags &= ~kQdImageFlagAngleStored;
  uint32_t width = 0, height = 0;
  // The top left corner stays where it is and only the size changes, unlike updateGeometry, which
  // keeps the centre.
  if (resize && !getFlag(kQdObjectFlagLockLocation) && getRepGeometry(&width, &height)) {
    QdRectangle next = rect;
    next.width = uint16_t(width), next.height = uint16_t(height);
    layerSetRectNow(next, false);
  }
  return true;
}

bool QdImage::setFilename(QdStringRef name) {
  flags &= ~kQdImageFlagsCompression;
  // A null or empty name removes the picture and counts as success.
  if (name == nullptr || QdStringIsEmpty(name)) {
    setRep(nullptr);
    flags &= ~kQdImageFlagReferencesFile;
    filename = QdAutoRef<QdStringRef>(QdStringRef(QdValueRetain(kQdEmptyString)));
    return true;
  }
  QdImageRep *made = nullptr;
  QdObject *stack = findStack();
  const bool found =
      QdImageRepCreateForFileName(name, stack != nullptr ? stack->asStack() : nullptr, &made);
  // If the file can't be loaded the old picture still goes, while the name and the file flag below
  // are kept. The image then shows nothing but remembers what it refers to, and false is returned.
  setRep(found ? made : nullptr);
  QdImageRepReleaseIfSet(found ? made : nullptr);
  flags |= kQdImageFlagReferencesFile;
  filename = QdAutoRef<QdStringRef>(QdStringRef(QdValueRetain(name)));
  return found;
}

bool QdImage::setEncodedBytes(const void *bytes, uint32_t length) {
  QdImageRep *made = nullptr;
  // Data that can't be read leaves the present picture and filename untouched.
  if (!QdImageRepCreateWithData(bytes, length, &made)) return false;
  filename = QdAutoRef<QdStringRef>();
  setRep(made);
  QdImageRepRelease(made);
  // A save writes the encoded bytes, and the flags must name their format for a load to read
  // them back.
  flags &= ~(kQdImageFlagsCompression | kQdImageFlagReferencesFile);
  flags |= rep->getCompression();
  return true;
}

void QdImage::setCompressedBytes(const void *bytes, uint32_t length) {
  if (bytes != nullptr)
    setEncodedBytes(bytes, length);
  else
    setRep(nullptr);
  flags |= kQdImageFlagGif;
  id = 1;
}

// ---- Uses ----

void QdImage::retainRep() {
  uint32_t width = 0, height = 0;
  // Only the first use fits the rectangle and arms the animation; later ones just raise the count.
  if (repUseCount == 0 && rep != nullptr && rep->getGeometry(width, height)) {
    const QdRectangle old = rect;
    if (!getFlag(kQdObjectFlagLockLocation)) {
      // Half the difference is added so that the centre stays in place: width 100 to 60 moves x by
      // 20.
      rect.x = int16_t(rect.x + ((int32_t(old.width) - int32_t(width)) >> 1));
      rect.y = int16_t(rect.y + ((int32_t(old.height) - int32_t(height)) >> 1));
      rect.width = uint16_t(width), rect.height = uint16_t(height);
    }
    updateTransform();
    if (getFlag(kQdImageFlagAlwaysBuffer) || gImageBufferHiddenImages) {
      QdImageGFrame frame = {nullptr, 1, 1};
      if (rep->lockImageFrame(0, getDensity(), frame)) rep->unlockImageFrame(0, frame);
    }
    // The layer is told only when the image is open and its rectangle has really changed.
    if (openCount != 0 && memcmp(&old, &rect, sizeof rect) != 0) layerRectChangedFrom(old, false);
    if (rep->getFrameCount() > 1) {
      repeatsLeft = repeatCount;
      state |= kQdImageStateArmed;
    }
  }
  repUseCount++;
}

void QdImage::releaseRep() {
  // A release without a matching retain is ignored, so the count can't fall below zero.
  if (repUseCount == 0) return;
  // Withdraws the frame message sent by scheduleNextFrame, so that the animation doesn't go on for
  // a picture no longer in use.
  if (gScreen != nullptr) gScreen->cancelPendingMessage(this, gNameInternal, nullptr);
  animationScheduled = false;
  repUseCount--;
}

float QdImage::getDensity() {
  // Only an open image takes on its stack's view scale. Otherwise, or if the scale comes out as
  // zero, the density is 1.
  QdObject *stack_object = openCount != 0 ? findStack() : nullptr;
  QdStack *stack = stack_object != nullptr ? stack_object->asStack() : nullptr;
  if (stack == nullptr) return 1.0f;
  const QdGAffineTransform &t = stack->viewTransform;
  // The larger of the two scales decides, so that neither direction is short of pixels.
  const float scale = std::max(fabsf(t.a), fabsf(t.d));
  return scale > 0 ? scale : 1.0f;
}

bool QdImage::copyFrameImage(QdGImageRef *r_image) {
  // A vector picture has no frame image to hand out.
  if (rep == nullptr || rep->getType() == kQdImageRepTypeVector) return false;
  QdImageGFrame frame = {nullptr, 1, 1};
  if (!rep->lockImageFrame(0, 1.0f, frame)) return false;
  *r_image = QdGImageRetain(frame.image);
  // The image was retained just before, so it outlives this unlock, and the caller has to release
  // it.
  rep->unlockImageFrame(0, frame);
  return true;
}

void QdImage::flipReferenced(bool horizontal) {
  // The bit is toggled, so flipping twice in the same direction restores the picture.
  flipFlags ^= horizontal ? 1 : 2;
  updateTransform();
  if (openCount != 0) layerRedrawAll();
  notifyReferrers(false);
}

// ---- Pixels ----

bool QdImageRenderFrameToBitmap(QdGImageRef image, QdGAffineTransform transform,
                                QdGImageFilter filter, const QdImageSize *size,
                                QdImageBitmap **r_bitmap) {
  const QdGRectangle own = {{0, 0},
                            {float(QdGImageGetWidth(image)), float(QdGImageGetHeight(image))}};
  const QdGRectangle box = QdGRectangleApplyAffineTransform(own, transform);
  uint32_t width, height;
  if (size != nullptr) {
    width = size->width, height = size->height;
    // With a given size the transformed box is scaled to fill it. The origin isn't moved, so the
    // transform passed in must already place the picture at 0,0.
    if (box.size.width > 0 && box.size.height > 0)
      transform =
          QdGAffineTransformConcat(QdGAffineTransformMakeScale(float(width) / box.size.width,
                                                               float(height) / box.size.height),
                                   transform);
  } else {
    const double w = ceil(double(box.size.width)), h = ceil(double(box.size.height));
    // Written as a negated condition so that a NaN is refused too, before the conversion to
    // integers.
    if (!(w > 0 && h > 0 && w <= 32767 && h <= 32767)) return false;
    width = uint32_t(w), height = uint32_t(h);
    // Applied after the transform, this brings the box's corner to 0,0. A box starting at x = -50
    // is moved right by 50, without which it would fall off the canvas.
    transform = QdGAffineTransformConcat(
        QdGAffineTransformMakeTranslation(-box.origin.x, -box.origin.y), transform);
  }
  QdImageBitmap *bitmap = nullptr;
  QdGContextRef context = nullptr;
  if (!CreateClearedCanvas(width, height, &bitmap, &context)) return false;
  QdGContextConcatCTM(context, transform);
  QdGContextDrawImage(context, image, own, filter);
  QdGContextRelease(context);
  QdImageBitmapCheckTransparency(bitmap);
  *r_bitmap = bitmap;
  return true;
}

// Chooses one of three ways to make the bitmap. A vector picture is played back into a new canvas,
// a frame that needs scaling or turning is rendered into one, and a frame that already fits is
// used without redrawing. Each way leaves a different mix of lockedRep and lockedImage set, which
// unlockBitmap relies on.
bool QdImage::lockBitmapAtSize(bool premultiplied, bool refresh, const QdImageSize *size,
                               QdImageBitmap **r_bitmap) {
  // One lock at a time.
  if (lockedBitmap != nullptr) return false;
  if (refresh) updateTransform();
  QdImageRep *draw_rep = nullptr;
  bool has_transform = false;
  QdGAffineTransform t = Identity();
  uint32_t w0 = 0, h0 = 0;
  // The zero tests also protect the divisions by the rectangle's size further down.
  if (!chooseDrawRep(&draw_rep, &has_transform, &t) || draw_rep == nullptr ||
      !draw_rep->getGeometry(w0, h0) || w0 == 0 || h0 == 0 || rect.width == 0 || rect.height == 0)
    return false;
  if (!has_transform) t = Identity();
  const uint32_t width = size != nullptr ? size->width : rect.width;
  const uint32_t height = size != nullptr ? size->height : rect.height;
  if (draw_rep->getType() == kQdImageRepTypeVector) {
    QdImageBitmap *bitmap = nullptr;
    QdGContextRef context = nullptr;
    if (!CreateClearedCanvas(width, height, &bitmap, &context)) return false;
    // The drawing's own transform comes first and leads to the rectangle; the scale then leads
    // from the rectangle to the requested size.
    QdGContextConcatCTM(
        context, QdGAffineTransformConcat(QdGAffineTransformMakeScale(float(width) / rect.width,
                                                                      float(height) / rect.height),
                                          t));
    QdVectorImageRep *vector = static_cast<QdVectorImageRep *>(draw_rep);
    const QdGRectangle area = {{0, 0}, {float(rect.width), float(rect.height)}};
    QdGContextPlaybackRectOfDrawing(context, vector->bytes, vector->length,
                                    {{0, 0}, {float(w0), float(h0)}}, area, nullptr);
    QdGContextRelease(context);
    QdImageBitmapCheckTransparency(bitmap);
    if (!premultiplied) QdImageBitmapUnpremultiply(bitmap);
    // lockedRep and lockedImage stay null, which marks the bitmap as the image's own.
    lockedBitmap = *r_bitmap = bitmap;
    return true;
  }
  const QdGAffineTransform m = QdGAffineTransformConcat(
      QdGAffineTransformMakeScale(float(width) / rect.width, float(height) / rect.height), t);
  // Adds up the terms of each output axis so that turned pictures count too. At 90 degrees a and d
  // are 0 but b and c still give 1, and at 45 degrees the result is about 1.41.
  const float density = std::max(fabsf(m.a) + fabsf(m.c), fabsf(m.b) + fabsf(m.d));
  QdImageGFrame frame = {nullptr, 1, 1};
  if (!draw_rep->lockImageFrame(uint32_t(currentFrame), density, frame)) return false;
  const uint32_t iw = QdGImageGetWidth(frame.image), ih = QdGImageGetHeight(frame.image);
  // The frame image may have a different pixel size from the picture's geometry, so its pixels are
  // first brought to that geometry. A picture 100 wide with a frame of 200 pixels gets 0.5 here.
  const QdGAffineTransform full = QdGAffineTransformConcat(
      m, QdGAffineTransformMakeScale(float(w0) / float(iw), float(h0) / float(ih)));
  QdImageBitmap *bitmap = nullptr;
  bool ok = false;
  // If the complete transform is the identity, the frame's pixels are already the wanted ones and
  // drawing is skipped.
  if (!IsIdentity(full)) {
    const QdImageSize target = {width, height};
    ok = QdImageRenderFrameToBitmap(frame.image, full, QdImageResizeQualityToFilter(resizeQuality),
                                    &target, &bitmap);
    if (ok && !premultiplied) QdImageBitmapUnpremultiply(bitmap);
  } else if (!premultiplied) {
    // The image lock is given back before the bitmap lock is taken, so only the latter is left for
    // unlockBitmap.
    draw_rep->unlockImageFrame(uint32_t(currentFrame), frame);
    if (!draw_rep->lockBitmapFrame(uint32_t(currentFrame), density, bitmap)) return false;
    lockedRep = draw_rep;
    lockedBitmap = *r_bitmap = bitmap;
    return true;
  } else {
    QdGRaster raster;
    ok = QdGImageGetRaster(frame.image, &raster) && QdImageBitmapCreateHeader(&bitmap);
    if (ok) {
      QdImageBitmapInitWithRaster(bitmap, raster);
      // The bitmap is only a header over the image's pixels, so the image must stay alive until
      // the unlock.
      lockedImage = QdGImageRetain(frame.image);
    }
  }
  draw_rep->unlockImageFrame(uint32_t(currentFrame), frame);
  if (!ok) return false;
  lockedBitmap = *r_bitmap = bitmap;
  return true;
}

void QdImage::unlockBitmap(QdImageBitmap *bitmap) {
  // Anything but the bitmap currently locked is ignored, so a repeated unlock does no harm.
  if (bitmap == nullptr || bitmap != lockedBitmap) return;
  // Undoes the lock in the way it was made: the representation takes back its own bitmap, a header
  // over an image is freed without touching the pixels, and a bitmap of the image's own is
  // destroyed.
  if (lockedRep != nullptr) {
    lockedRep->unlockBitmapFrame(uint32_t(currentFrame), bitmap);
  } else if (lockedImage != nullptr) {
    QdGImageRelease(lockedImage);
    QdMemoryDeallocate(bitmap);
  } else {
    QdImageBitmapDestroy(bitmap);
  }
  lockedRep = nullptr, lockedImage = nullptr, lockedBitmap = nullptr;
}

bool QdImage::copyBitmap(bool premultiplied, QdImageBitmap **r_bitmap) {
  QdImageBitmap *locked = nullptr;
  if (!lockBitmap(&locked, premultiplied, true)) return false;
  bool ok;
  if (lockedRep == nullptr && lockedImage == nullptr) {
    // The lock made this bitmap for itself: hand it over.
    *r_bitmap = locked;
    // Forgetting the bitmap without destroying it passes ownership to the caller and frees the
    // image for the next lock.
    lockedBitmap = nullptr;
    ok = true;
  } else {
    // These pixels belong to the representation or to a shared image, so the caller gets a copy
    // and the lock is ended.
    ok = QdImageBitmapCopy(locked, r_bitmap);
    unlockBitmap(locked);
  }
  return ok;
}

bool QdImage::getRepGeometry(uint32_t *r_width, uint32_t *r_height) {
  return rep != nullptr && rep->getGeometry(*r_width, *r_height);
}

void QdImage::getNaturalSize(uint32_t *r_width, uint32_t *r_height) {
  // During a crop resize the size from the start of the drag stands in for the picture's. Without
  // usable geometry the present rectangle counts as natural, so no scaling results.
  if (getStateFlag(kQdImageStateCropResize)) {
    *r_width = resizeStartWidth, *r_height = resizeStartHeight;
  } else if (!getRepGeometry(r_width, r_height)) {
    *r_width = rect.width, *r_height = rect.height;
  }
}

bool QdImage::copyCompressedData(QdDataRef *r_data) {
  commitEditing();
  if (rep == nullptr) return false;
  // A picture stored in encoded or vector form is handed out byte for byte, without the image's
  // flips or scaling. One with no compression is locked as a bitmap and encoded as PNG.
  if (rep->getCompression() != 0) {
    if (rep->getType() == kQdImageRepTypeEncoded) {
      auto *encoded = static_cast<QdEncodedImageRep *>(rep);
      return QdDataCreateWithBytes(encoded->bytes, encoded->length, r_data);
    }
    if (rep->getType() == kQdImageRepTypeVector) {
      auto *vector = static_cast<QdVectorImageRep *>(rep);
      return QdDataCreateWithBytes(vector->bytes, vector->length, r_data);
    }
    return false;
  }
  QdImageBitmap *bitmap = nullptr;
  if (!lockBitmap(&bitmap, false, true)) return false;
  const bool ok = QdImageBitmapEncodePngData(bitmap, r_data);
  unlockBitmap(bitmap);
  return ok;
}

// ---- Geometry, hit test and shape ----

void QdImage::setRectangle(const QdRectangle &rectangle) {
  const QdRectangle old = rect;
  QdControl::setRectangle(rectangle);
  // Uses rect and not the parameter, because the base class has just set it.
  if (QdEditableImageRep *editable = getEditableRep()) editable->setLocation(rect);
  // While a crop resize is being dragged, the transform is left alone.
  if (getStateFlag(kQdImageStateCropResize) && (state & kQdControlStateResizing) != 0) return;
  // A turned image rebuilds its transform even after a mere move, and this may change rect again
  // before the comparison below.
  if (angle != 0) buildRotationTransform(angle);
  if ((old.width != rect.width || old.height != rect.height) && rep != nullptr) {
    if (angle == 0) updateTransform();
    notifyReferrers(false);
  }
}

void QdImage::select() {
  QdControl::select();
  if (getStateFlag(kQdImageStateMagnifying)) refreshMagnifier(rect);
}

void QdImage::deselect() {
  QdControl::deselect();
  if (getStateFlag(kQdImageStateMagnifying)) refreshMagnifier(rect);
}

bool QdImage::isInRectangle(const QdRectangle &area) {
  if (!isVisible(true) && !showsInvisibleObjects()) return false;
  if (!overlaps(area)) return false;
  // Only a single point is tested against the pixels. A larger area counts as soon as it overlaps
  // the rectangle.
  if (area.width > 1 || area.height > 1) return true;
  if ((state & 0x300000) == 0x200000) return true;
  if (getStateFlag(kQdObjectStateSelected) || rep == nullptr) return true;
  QdImageGFrame frame = {nullptr, 1, 1};
  // If the pixels can't be had, the point counts as a hit, so the image can still be reached.
  if (!rep->lockImageFrame(uint32_t(currentFrame), getDensity(), frame)) return true;
  double x = area.x - rect.x, y = area.y - rect.y;
  if (hasTransform) {
    // The transform leads from the picture to the rectangle, so its inverse finds the picture
    // point under the tested one.
    const QdGAffineTransform inverse = QdGAffineTransformInvert(transform);
    const double mx = inverse.a * x + inverse.c * y + inverse.tx;
    const double my = inverse.b * x + inverse.d * y + inverse.ty;
    x = trunc(mx), y = trunc(my);
  }
  const float xs = frame.xScale != 0 ? frame.xScale : 1, ys = frame.yScale != 0 ? frame.yScale : 1;
  // Goes from picture units to frame pixels: at a scale of 2, point 10 is pixel 20. A scale of 0
  // is taken as 1.
  x = trunc(x * xs), y = trunc(y * ys);
  bool hit = false;
  uint32_t pixel = 0;
  // Turned or scaled pictures can map a point outside the frame, which is a miss.
  if (x >= 0 && y >= 0 && x < QdGImageGetWidth(frame.image) && y < QdGImageGetHeight(frame.image) &&
      QdGImageGetPixel(frame.image, uint32_t(x), uint32_t(y), &pixel))
    hit = (pixel >> 24) != 0;
  rep->unlockImageFrame(uint32_t(currentFrame), frame);
  return hit;
}

void QdImage::getShape(QdObjectShape &r_shape) {
  r_shape.kind = 3;
  r_shape.bounds = rect;
  const bool focus_border =
      getStateFlag(kQdObjectStateFocused) && (extraFlags & kQdExtraFlagNoFocusBorder) == 0;
  // In these cases kind stays 3 and no bitmap is locked, so releaseShape has nothing to undo.
  if (getFlag(kQdObjectFlagShowBorder) || focus_border || rep == nullptr ||
      rep->getType() == kQdImageRepTypeVector)
    return;
  getShapeAt(rect.x, rect.y, r_shape);
}

void QdImage::getShapeAt(int32_t x, int32_t y, QdObjectShape &r_shape) {
  r_shape.bounds = {int16_t(x), int16_t(y), rect.width, rect.height};
  QdImageBitmap *bitmap = nullptr;
  if (lockBitmap(&bitmap, true, true)) {
    if (bitmap->hasTransparency) {
      r_shape.kind = 2;
      r_shape.maskX = int16_t(x), r_shape.maskY = int16_t(y);
      // The mask refers to the locked bitmap's pixels, so the lock is kept on return and the
      // caller must end it with releaseShape. Until then no other lock can be taken.
      r_shape.mask = QdImageBitmapGetRaster(bitmap, true);
      r_shape.scale = 1.0f;
      return;
    }
    unlockBitmap(bitmap);
  }
  // Reached by a bitmap without transparency, already unlocked, and also when no lock could be
  // had, for instance because one is still held.
  r_shape.kind = 1;
}

void QdImage::releaseShape(QdObjectShape &shape) {
  // Only kind 2 left a lock behind. The test for null covers a lock that has been given back in
  // the meantime.
  if (shape.kind == 2 && lockedBitmap != nullptr) unlockBitmap(lockedBitmap);
}
