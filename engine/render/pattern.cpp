// Patterns and the resampling of rotated representation frames.
#include "engine/render/pattern.h"

#include <math.h>

#include <algorithm>
#include <new>

// Creates, counts and releases fill patterns, and hands out the image and transform that a pattern
// paint needs. A pattern holds either a fixed image or a representation; sizing and locking test
// the image first and use the representation without a null test, so one of them must be set. Each
// successful lock gives the caller its own image reference, which QdPatternUnlock releases.
// Rotated or skewed frames pass through a one-image cache inside the pattern. The counts are plain
// integers, so one object must not be retained and released on two threads at once.
QdImageRep *QdImageRepRetain(QdImageRep *rep) {
  if (rep != nullptr) rep->refCount++;
  return rep;
}

void QdImageRepRelease(QdImageRep *rep) {
  if (rep != nullptr && --rep->refCount == 0) delete rep;
}

// The scale maps pixels to units: 200 pixels at scale 0.5 cover 100 units. On failure r_pattern is
// left untouched.
bool QdPatternCreateWithImage(const QdGRaster &raster, float scale, QdGImageFilter filter,
                              QdPattern **r_pattern) {
  QdGImageRef image = nullptr;
  if (!QdGImageCreateWithRaster(&raster, &image)) return false;
  QdPattern *pattern = new (std::nothrow) QdPattern;
  if (pattern == nullptr) {
    // No pattern exists to own the new image, so its reference is given up here or it would leak.
    QdGImageRelease(image);
    return false;
  }
  // Takes over the reference from the creation above, hence no retain.
  pattern->image = image;
  pattern->transform = QdGAffineTransformMakeScale(scale, scale);
  pattern->filter = filter;
  *r_pattern = pattern;
  return true;
}

bool QdPatternCreateWithImageRep(QdImageRep *rep, QdGAffineTransform transform,
                                 QdGImageFilter filter, QdPattern **r_pattern) {
  if (rep == nullptr) return false;
  QdPattern *pattern = new (std::nothrow) QdPattern;
  if (pattern == nullptr) return false;
  // The pattern adds its own reference; the caller keeps its own and must still release it.
  pattern->rep = QdImageRepRetain(rep);
  pattern->transform = transform;
  pattern->filter = filter;
  *r_pattern = pattern;
  return true;
}

QdPattern *QdPatternRetain(QdPattern *pattern) {
  if (pattern != nullptr) pattern->references++;
  return pattern;
}

void QdPatternRelease(QdPattern *pattern) {
  if (pattern == nullptr || --pattern->references != 0) return;
  QdGImageRelease(pattern->image);
  QdGImageRelease(pattern->cachedImage);
  QdImageRepRelease(pattern->rep);
  delete pattern;
}

// False also for a representation pattern, whose frames are not looked at, so false means only
// that opacity is not known.
bool QdPatternIsOpaque(QdPattern *pattern) {
  return pattern != nullptr && pattern->image != nullptr && QdGImageIsOpaque(pattern->image);
}

QdImageRep *QdPatternGetImageRep(QdPattern *pattern) {
  return pattern == nullptr ? nullptr : pattern->rep;
}

QdGAffineTransform QdPatternGetTransform(QdPattern *pattern) {
  return pattern == nullptr ? QdGAffineTransformMakeIdentity() : pattern->transform;
}

bool QdPatternGetSize(QdPattern *pattern, uint32_t &r_width, uint32_t &r_height) {
  if (pattern == nullptr) return false;
  uint32_t width, height;
  if (pattern->image != nullptr) {
    width = QdGImageGetWidth(pattern->image), height = QdGImageGetHeight(pattern->image);
  } else if (!pattern->rep->getGeometry(width, height)) {
    return false;
  }
  // The bounds of the transformed box, rounded up below: 15 by 10 pixels at scale 0.5 give 7.5 by
  // 5, reported as 8 by 5.
  QdGRectangle box = QdGRectangleApplyAffineTransform({{0, 0}, {float(width), float(height)}},
                                                      pattern->transform);
  // With 0 as the first argument std::max also turns a NaN into 0, which keeps the conversion to
  // unsigned defined.
  r_width = uint32_t(std::max(0.0f, ceilf(box.size.width)));
  r_height = uint32_t(std::max(0.0f, ceilf(box.size.height)));
  return true;
}

bool QdPatternGetFilter(QdPattern *pattern, QdGImageFilter &r_filter) {
  if (pattern == nullptr) return false;
  r_filter = pattern->filter;
  return true;
}

namespace {

// The image drawn through the transform into a new bitmap the size of its transformed bounds.
bool CreateTransformedImage(QdGImageRef image, QdGAffineTransform transform,
                            QdGImageFilter filter, QdGImageRef *r_image) {
  QdGRectangle whole = {{0, 0}, QdGImageGetSize(image)};
  QdGRectangle box = QdGRectangleApplyAffineTransform(whole, transform);
  float width = ceilf(box.size.width), height = ceilf(box.size.height);
  // Written as a negated test so that a NaN fails too; empty and oversized results are refused
  // before the casts and the allocation.
  if (!(width >= 1 && height >= 1 && width <= 16384 && height <= 16384)) return false;
  QdGContextRef ctx = nullptr;
  if (!QdGContextCreate(int32_t(width), int32_t(height), true, &ctx)) return false;
  // Moves the corner of the transformed bounds to the bitmap's origin, as a rotation can put part
  // of the image at negative coordinates.
  QdGContextConcatCTM(ctx, QdGAffineTransformTranslate(transform, -box.origin.x, -box.origin.y));
  QdGContextDrawImage(ctx, image, whole, filter);
  bool made = QdGContextIsValid(ctx) && QdGContextCopyImage(ctx, r_image);
  QdGContextRelease(ctx);
  return made;
}

// The frame of a rotated or skewed pattern, resampled once per density.
bool LockCachedFrame(QdPattern *pattern, const QdImageGFrame &frame, QdGAffineTransform scale,
                     QdGImageRef &r_image, QdGAffineTransform &r_transform) {
  // Density is the whole cache key. Code that changes the transform or filter of a live pattern
  // must drop cachedImage itself, or the old resampling stays in use.
  if (pattern->cachedImage != nullptr &&
      (pattern->cachedXScale != frame.xScale || pattern->cachedYScale != frame.yScale)) {
    QdGImageRelease(pattern->cachedImage);
    pattern->cachedImage = nullptr;
  }
  if (pattern->cachedImage == nullptr) {
    QdGAffineTransform a = QdGAffineTransformConcat(pattern->transform, scale);
    QdGImageRef resampled = nullptr;
    // Goes from pixels to units, through the pattern's transform and back to pixels, so the result
    // keeps the frame's density. At 2 pixels per unit, scale is 0.5 and is all that
    // cachedTransform has to undo.
    if (CreateTransformedImage(frame.image,
                               QdGAffineTransformConcat(QdGAffineTransformInvert(scale), a),
                               pattern->filter, &resampled)) {
      pattern->cachedImage = resampled;
      pattern->cachedTransform = scale;
      pattern->cachedXScale = frame.xScale;
      pattern->cachedYScale = frame.yScale;
    }
  }
  // A failed resampling leaves the cache empty, so the next lock tries again.
  if (pattern->cachedImage == nullptr) return false;
  r_image = QdGImageRetain(pattern->cachedImage);
  r_transform = pattern->cachedTransform;
  return true;
}

}  // namespace

bool QdPatternLockForContextTransform(QdPattern *pattern, QdGAffineTransform context,
                                      QdGImageRef &r_image, QdGAffineTransform &r_transform) {
  if (pattern == nullptr) return false;
  // A fixed image has one density, so the context's transform plays no part.
  if (pattern->image != nullptr) {
    r_image = QdGImageRetain(pattern->image);
    r_transform = pattern->transform;
    return true;
  }
  QdGAffineTransform m = QdGAffineTransformConcat(pattern->transform, context);
  // The larger row sum of the combined matrix: a pattern scaled by 0.5 in a context scaled by 2
  // asks for density 1.
  float density = std::max(fabsf(m.a) + fabsf(m.c), fabsf(m.b) + fabsf(m.d));
  QdImageGFrame frame = {nullptr, 1, 1};
  if (!pattern->rep->lockImageFrame(0, density, frame)) return false;
  // Guards the divisions below against a zero density.
  bool locked = frame.xScale > 0 && frame.yScale > 0;
  if (locked) {
    QdGAffineTransform scale = QdGAffineTransformMakeScale(1 / frame.xScale, 1 / frame.yScale);
    if (pattern->transform.b == 0 && pattern->transform.c == 0) {
      r_image = QdGImageRetain(frame.image);
      r_transform = QdGAffineTransformConcat(pattern->transform, scale);
    } else {
      locked = LockCachedFrame(pattern, frame, scale, r_image, r_transform);
    }
  }
  // The frame's image is retained only while locked, so the caller's reference must be taken
  // before this. A frame with a bad density is unlocked here too.
  pattern->rep->unlockImageFrame(0, frame);
  return locked;
}

// Pass the pattern that was locked: with a null one the image is not released.
void QdPatternUnlock(QdPattern *pattern, QdGImageRef image) {
  if (pattern != nullptr) QdGImageRelease(image);
}
