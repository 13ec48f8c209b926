// Pixel and context locks, compositing, and the frame of the bitmap and paint surfaces.
#include "platform/linux-ui/stack_surface.h"

#include <string.h>

#include <algorithm>

#include "platform/linux-ui/bitmap_functions.h"

namespace {

// Hands out parts of a pixel raster for drawing and keeps the region handed out in `drawn_`. A
// frame runs from lock(), which creates that region, through any number of pixel or graphics
// locks, to unlock(), which applies the mask and destroys the region. lockGraphics() and
// composite() both go through lockPixels(), so clipping to the surface, clearing and recording
// happen in that one place. Rectangles are in window coordinates, and `origin_x_` and `origin_y_`
// tell which of them the first pixel of `pixels_` stands for.
bool Intersect(const QdGIntegerRectangle &a, const QdGIntegerRectangle &b,
               QdGIntegerRectangle *r_out) {
  // Edges are computed in 64 bits because x plus width can pass the 32-bit range, as with x
  // 2147483000 and width 1000.
  const int64_t left = std::max<int64_t>(a.x, b.x);
  const int64_t top = std::max<int64_t>(a.y, b.y);
  const int64_t right = std::min<int64_t>(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
  const int64_t bottom = std::min<int64_t>(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
  // Rectangles that merely touch share no pixel and count as apart; `r_out` is then left
  // unwritten.
  if (right <= left || bottom <= top) return false;
  *r_out = QdGIntegerRectangle{int32_t(left), int32_t(top), uint32_t(right - left),
                               uint32_t(bottom - top)};
  return true;
}

uint8_t *PixelAt(const QdGRaster &raster, int64_t x, int64_t y) {
  // Four bytes per pixel. The coordinates count from the raster's first pixel and must lie inside
  // it, as nothing is checked here.
  return static_cast<uint8_t *>(raster.pixels) + size_t(y) * raster.stride + size_t(x) * 4;
}

// True when the region is the one rectangle of its bounds.
bool IsOneRectangle(QdGRegionRef region) {
  // The callback answers false at the second rectangle, since a count of 2 already settles the
  // matter; an empty region leaves 0.
  int count = 0;
  QdGRegionIterate(
      region,
      [](void *context, const QdGIntegerRectangle &) { return ++*static_cast<int *>(context) < 2; },
      &count);
  return count == 1;
}

// Copies the rectangles of `area` (in the raster's coordinates less the origin) between the
// raster and `saved`, in the order the region lists them.
void MoveArea(const QdGRaster &raster, int32_t origin_x, int32_t origin_y, QdGRegionRef area,
              std::vector<uint32_t> *saved, bool save) {
  // The callback captures nothing, so all it needs travels through the context pointer. `at` is
  // the running pixel offset into `saved`.
  struct Move {
    const QdGRaster &raster;
    int32_t x, y;
    std::vector<uint32_t> *saved;
    bool save;
    size_t at;
  } move{raster, origin_x, origin_y, saved, save, 0};
  QdGRegionIterate(
      area,
      [](void *context, const QdGIntegerRectangle &rect) {
        auto *m = static_cast<Move *>(context);
        const size_t bytes = size_t(rect.width) * 4;
        for (uint32_t row = 0; row < rect.height; ++row) {
          uint8_t *pixels = PixelAt(m->raster, rect.x - m->x, int64_t(rect.y) + row - m->y);
          if (m->save) {
            // Saving grows the buffer row by row. Restoring reads it back by the same offsets, so
            // both passes need the same unchanged region.
            m->saved->resize(m->at + rect.width);
            memcpy(m->saved->data() + m->at, pixels, bytes);
          } else {
            memcpy(pixels, m->saved->data() + m->at, bytes);
          }
          m->at += rect.width;
        }
        return true;
      },
      &move);
}

}  // namespace

QdStackSurface::~QdStackSurface() {
  // Covers a surface destroyed while still locked; unlock() sets `drawn_` to null after destroying
  // the region, so it is not destroyed twice.
  QdGRegionDestroy(drawn_);
}

bool QdStackSurface::lockPixels(const QdGIntegerRectangle &rect, QdGRaster *r_raster,
                                QdGIntegerRectangle *r_locked) {
  // No pixels means a paint surface outside lock() and unlock(), or a bitmap surface whose area
  // misses the window.
  if (pixels_.pixels == nullptr) return false;
  QdGIntegerRectangle locked;
  // With origin 100 and surface width 200, a request for x 90 and width 50 locks x 100 and width
  // 40.
  if (!Intersect(rect, QdGIntegerRectangle{origin_x_, origin_y_, pixels_.width, pixels_.height},
                 &locked))
    return false;
  *r_raster = QdGRaster{pixels_.format, locked.width, locked.height, pixels_.stride,
                        PixelAt(pixels_, locked.x - origin_x_, locked.y - origin_y_)};
  // Must run before the rectangle joins `drawn_`; afterwards all of it would pass for already
  // drawn and nothing would be cleared.
  if (clear_on_lock_) clearUndrawn(locked, *r_raster);
  // The whole locked part counts as drawn, whether or not the caller writes every pixel of it.
  QdGRegionAddRect(drawn_, locked);
  *r_locked = locked;
  return true;
}

// Clears the locked pixels that no earlier lock of this frame handed out; what those drew
// stays.
void QdStackSurface::clearUndrawn(const QdGIntegerRectangle &locked, const QdGRaster &raster) {
  QdGRegionRef drawn = nullptr;
  // Works on a copy, because the intersection below would otherwise cut the frame's own record
  // down to this one lock.
  if (!QdGRegionCopy(drawn_, &drawn)) return;
  QdGRegionIntersectRect(drawn, locked);
  std::vector<uint32_t> saved;
  const bool keep = !QdGRegionIsEmpty(drawn);
  // Earlier drawing is set aside, the whole rectangle is zeroed, and the drawing is put back.
  if (keep) MoveArea(pixels_, origin_x_, origin_y_, drawn, &saved, true);
  // Goes row by row, since the stride can span a full window row and the bytes beyond the locked
  // width belong to other pixels.
  for (uint32_t row = 0; row < raster.height; ++row)
    memset(static_cast<uint8_t *>(raster.pixels) + size_t(row) * raster.stride, 0,
           size_t(raster.width) * 4);
  if (keep) MoveArea(pixels_, origin_x_, origin_y_, drawn, &saved, false);
  QdGRegionDestroy(drawn);
}

bool QdStackSurface::lockGraphics(const QdGIntegerRectangle &rect, QdGContextRef *r_context,
                                  QdGRaster *r_raster) {
  QdGIntegerRectangle locked;
  if (!lockPixels(rect, r_raster, &locked)) return false;
  QdGContextRef context;
  if (!QdGContextCreateWithRaster(r_raster, &context)) return false;
  if (clip_ != nullptr) {
    QdGRegionRef clip;
    if (QdGRegionCopy(clip_, &clip)) {
      // The context's device origin is the locked corner, so the clip moves with it: a clip
      // starting at x 150 under a lock at x 120 starts at 30. A copy is moved because `clip_`
      // serves later locks too.
      QdGRegionTranslate(clip, -locked.x, -locked.y);
      QdGContextClipToDeviceRegion(context, clip);
      QdGRegionDestroy(clip);
    }
  }
  // Lets callers go on drawing in surface coordinates: with the lock at x 40, a point at x 45
  // lands in pixel column 5.
  QdGContextTranslateCTM(context, float(-locked.x), float(-locked.y));
  QdGContextClipToRect(context, QdGRectangle{{float(locked.x), float(locked.y)},
                                             {float(locked.width), float(locked.height)}});
  *r_context = context;
  return true;
}

void QdStackSurface::unlockGraphics(const QdGIntegerRectangle &, QdGContextRef context,
                                    const QdGRaster &) {
  // Only the context ends here; the area stays in `drawn_` until the frame's unlock().
  if (context != nullptr) QdGContextRelease(context);
}

bool QdStackSurface::composite(const QdGRectangle &destination, QdGImageRef image, float opacity,
                               uint32_t blend_mode) {
  QdGContextRef context;
  QdGRaster raster;
  if (!lockGraphics(QdGRectangleGetIntegerBound(destination), &context, &raster)) return false;
  QdGContextSetBlendMode(context, blend_mode);
  QdGContextSetOpacity(context, opacity);
  const QdGSize size = QdGImageGetSize(image);
  // Maps the full image to the full destination, not to the locked part, so a destination cut off
  // at the surface's edge keeps its scale: 100 pixels into 200 stay doubled.
  const QdGAffineTransform transform = QdGAffineTransformMakeRectangleToRectangle(
      QdGRectangle{{0, 0}, {size.width, size.height}}, destination);
  // Filter 0: no filtering.
  QdGContextSetFillPattern(context, image, transform, 0);
  QdGContextAddRectangle(context, destination);
  QdGContextFill(context);
  unlockGraphics(QdGRectangleGetIntegerBound(destination), context, raster);
  return true;
}

QdBitmapSurface::QdBitmapSurface(const QdGRaster &window_pixels, const QdGIntegerRectangle &area,
                                 uint32_t format) {
  QdGIntegerRectangle inside;
  // An area wholly outside the window leaves `pixels_` null, which makes lock() answer false.
  if (!Intersect(area, QdGIntegerRectangle{0, 0, window_pixels.width, window_pixels.height},
                 &inside))
    return;
  origin_x_ = inside.x;
  origin_y_ = inside.y;
  // Keeps the window's stride, because the rows are still rows of the window's raster.
  pixels_ = QdGRaster{format, inside.width, inside.height, window_pixels.stride,
                      PixelAt(window_pixels, inside.x, inside.y)};
}

void QdBitmapSurface::attachMask(const QdGRaster &mask) {
  mask_ = mask;
  has_mask_ = mask.pixels != nullptr;
}

bool QdBitmapSurface::lock() {
  // The region is created last, so a refused lock leaves none behind.
  if (locked_ || pixels_.pixels == nullptr || !QdGRegionCreate(&drawn_)) return false;
  locked_ = true;
  return true;
}

void QdBitmapSurface::unlock() {
  if (!locked_) return;
  // The origin is passed negated because `pixels_` starts there while the mask is placed in window
  // coordinates.
  if (has_mask_) QdUiRasterApplyMask(&pixels_, mask_, -origin_x_, -origin_y_);
  QdGRegionDestroy(drawn_);
  // The drawn region can be read only until this point.
  drawn_ = nullptr;
  locked_ = false;
}

QdPaintSurface::QdPaintSurface(QdGRegionRef update, const QdGRaster &window_pixels, uint32_t format)
    : update_(update), window_(window_pixels), format_(format) {
  // Makes lockGraphics() clip each context to the update. The region stays the caller's and must
  // outlive the surface.
  clip_ = update;
}

QdPaintSurface::~QdPaintSurface() {
  clip_ = nullptr;
}

void QdPaintSurface::attachMask(const QdGRaster &mask) {
  // To be attached before lock(), which looks at `has_mask_` to choose between the window's pixels
  // and the offscreen raster.
  mask_ = mask;
  has_mask_ = mask.pixels != nullptr;
}

bool QdPaintSurface::lock() {
  // Non-null pixels double as the sign that a frame is open.
  if (pixels_.pixels != nullptr) return false;
  bounds_ = QdGRegionGetBounds(update_);
  if (bounds_.width == 0 || bounds_.height == 0) return false;
  if (!QdGRegionCreate(&drawn_)) return false;
  QdGIntegerRectangle inside;
  // Several rectangles rule out drawing in place: a lock may span the gap between them, and
  // clearing it would wipe window pixels outside the update.
  if (!has_mask_ && IsOneRectangle(update_) &&
      Intersect(bounds_, QdGIntegerRectangle{0, 0, window_.width, window_.height}, &inside)) {
    // Only the window's part of the rectangle can show, so only that part is locked.
    in_place_ = clear_on_lock_ = true;
    origin_x_ = inside.x;
    origin_y_ = inside.y;
    pixels_ = QdGRaster{format_, inside.width, inside.height, window_.stride,
                        PixelAt(window_, inside.x, inside.y)};
    return true;
  }
  // Starts transparent, one element per pixel: bounds of 300 by 200 take 60000 elements and a
  // stride of 1200 bytes. `pixels_` points into this vector, so it must not be resized before
  // unlock().
  offscreen_.assign(size_t(bounds_.width) * bounds_.height, 0);
  origin_x_ = bounds_.x;
  origin_y_ = bounds_.y;
  pixels_ = QdGRaster{format_, bounds_.width, bounds_.height, bounds_.width * 4, offscreen_.data()};
  return true;
}

void QdPaintSurface::unlock() {
  if (pixels_.pixels == nullptr) return;
  // Comes before the copy, so the window receives pixels already masked.
  if (has_mask_) QdUiRasterApplyMask(&pixels_, mask_, -bounds_.x, -bounds_.y);
  // Only what was drawn inside the update reaches the window.
  QdGRegionIntersectRegion(drawn_, update_);
  // The update may reach past the window, and the copy below has no check of its own: x -10 with
  // width 50 becomes x 0 with width 40.
  QdGRegionIntersectRect(drawn_, QdGIntegerRectangle{0, 0, window_.width, window_.height});
  // Taken before the region is destroyed, and also when drawing in place, where nothing is left to
  // copy.
  flushed_ = QdGRegionGetBounds(drawn_);
  if (!in_place_)
    QdGRegionIterate(
        drawn_,
        [](void *context, const QdGIntegerRectangle &rect) {
          auto *self = static_cast<QdPaintSurface *>(context);
          // The target is indexed in window coordinates, the source less the corner of the bounds.
          for (uint32_t row = 0; row < rect.height; ++row)
            memcpy(PixelAt(self->window_, rect.x, int64_t(rect.y) + row),
                   PixelAt(self->pixels_, rect.x - self->bounds_.x,
                           int64_t(rect.y) + row - self->bounds_.y),
                   size_t(rect.width) * 4);
          return true;
        },
        this);
  QdGRegionDestroy(drawn_);
  drawn_ = nullptr;
  offscreen_.clear();
  // Drops the pointer into the emptied buffer and lets lock() open the next frame.
  pixels_ = {};
  in_place_ = clear_on_lock_ = false;
}
