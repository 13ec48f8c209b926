// The shape of a stack window made from an image's pixels (0xAARRGGBB words): an alpha mask
// when some alpha is partial, a region of the opaque pixels when alpha is only full or zero,
// and no shape at all for an opaque picture. The stack window code hands it to the display.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

// Set in the flags when the shape is a region rather than an alpha mask.
constexpr uint8_t kQdUiWindowShapeIsRegion = 1;

struct QdUiWindowShape {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t flags = 0;
  // The mask's row stride: the width rounded up to a multiple of 4; 0 for a region shape.
  uint32_t stride = 0;
  // One alpha byte a pixel, stride × height of them (malloc'd); null for a region shape.
  uint8_t *mask = nullptr;
  // The pixels of nonzero alpha; null for a mask shape.
  QdGRegionRef region = nullptr;

  QdUiWindowShape() = default;
  QdUiWindowShape(const QdUiWindowShape &) = delete;
  QdUiWindowShape &operator=(const QdUiWindowShape &) = delete;
  ~QdUiWindowShape();

  bool isRegion() const { return (flags & kQdUiWindowShapeIsRegion) != 0; }
};

// The shape of the bitmap at its size, or null when it has no transparency, when a mask of its
// size would not fit in memory, or when its region cannot be made. The caller destroys it.
QdUiWindowShape *QdUiWindowShapeCreateFromBitmap(const QdGRaster &bitmap);
void QdUiWindowShapeDestroy(QdUiWindowShape *shape);
// The region the window takes from the shape: a copy of a region shape's region, or the
// pixels of nonzero mask alpha. The caller destroys it.
bool QdUiWindowShapeCopyRegion(const QdUiWindowShape &shape, QdGRegionRef *r_region);
