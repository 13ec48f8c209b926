// The surfaces a stack's redraw draws into. It never touches a window: it locks pixels or a
// graphics context for a rectangle, and the surface collects the area drawn. The bitmap
// surface hands out the window's backing pixels in place; the paint surface draws one update
// through an offscreen raster the size of the update's bounds and copies what was drawn into
// the window's pixels, clipped to the update. Both apply the window's alpha mask when one is
// attached. An update of one rectangle without a mask is drawn by the paint surface in the
// window's pixels themselves, each part cleared when it is first locked, which shows the same
// as the offscreen raster without its allocation and copy.
#pragma once

#include <stdint.h>

#include <vector>

#include "graphics/graphics.h"

class QdStackSurface {
 public:
  virtual ~QdStackSurface();
  // A context over the locked pixels, translated so the rectangle's origin is (0, 0).
  bool lockGraphics(const QdGIntegerRectangle &rect, QdGContextRef *r_context, QdGRaster *r_raster);
  void unlockGraphics(const QdGIntegerRectangle &rect, QdGContextRef context,
                      const QdGRaster &raster);
  // The pixels of the rectangle's part inside the surface, added to the area drawn; false
  // when that part is empty.
  bool lockPixels(const QdGIntegerRectangle &rect, QdGRaster *r_raster,
                  QdGIntegerRectangle *r_locked);
  void unlockPixels(const QdGIntegerRectangle &, const QdGRaster &) {}
  // No accelerated target on this platform.
  bool lockTarget() { return false; }
  void unlockTarget() {}
  // Draws the image stretched into the destination with the opacity and blend mode.
  bool composite(const QdGRectangle &destination, QdGImageRef image, float opacity,
                 uint32_t blend_mode);
  // Prepares one frame; false when there is nothing to draw.
  virtual bool lock() = 0;
  virtual void unlock() = 0;

  QdGRegionRef getDrawnRegion() const { return drawn_; }

 protected:
  void clearUndrawn(const QdGIntegerRectangle &locked, const QdGRaster &raster);

  // The surface's pixels and where they stand in surface coordinates.
  QdGRaster pixels_ = {};
  int32_t origin_x_ = 0, origin_y_ = 0;
  // Clips contexts besides the pixel area (the paint surface's update region), or null.
  QdGRegionRef clip_ = nullptr;
  QdGRegionRef drawn_ = nullptr;
  // Pixels are cleared to transparent when first locked (the paint surface drawing in place).
  bool clear_on_lock_ = false;
  // The window's alpha mask (A8), or none.
  QdGRaster mask_ = {};
  bool has_mask_ = false;
};

// Draws straight into the window's backing pixels over the area given.
class QdBitmapSurface : public QdStackSurface {
 public:
  QdBitmapSurface(const QdGRaster &window_pixels, const QdGIntegerRectangle &area, uint32_t format);
  void attachMask(const QdGRaster &mask);
  bool lock() override;
  void unlock() override;

 private:
  bool locked_ = false;
};

// Draws an update region through an offscreen raster and copies what was drawn to the
// window's pixels.
class QdPaintSurface : public QdStackSurface {
 public:
  // The update region is borrowed; `window_pixels` receives the drawing.
  QdPaintSurface(QdGRegionRef update, const QdGRaster &window_pixels, uint32_t format);
  ~QdPaintSurface() override;
  void attachMask(const QdGRaster &mask);
  bool lock() override;
  void unlock() override;
  // The bounds copied by the last unlock.
  QdGIntegerRectangle getFlushedBounds() const { return flushed_; }

 private:
  QdGRegionRef update_;
  QdGRaster window_;
  uint32_t format_;
  std::vector<uint32_t> offscreen_;
  // Drawing in the window's pixels, not through the offscreen raster.
  bool in_place_ = false;
  QdGIntegerRectangle bounds_ = {};
  QdGIntegerRectangle flushed_ = {};
};
