// Window shapes from bitmaps (see window_shape.h).
#include "platform/linux-ui/window_shape.h"

#include <stdlib.h>

#include "platform/linux-ui/bitmap_functions.h"

// Turns a bitmap's alpha into a byte mask or a region, and later gives out a region from whichever
// was made. Creation picks the form by whether some alpha is partial, so a shape owns one of the
// two and this destructor gives it back, also when creation fails halfway.
QdUiWindowShape::~QdUiWindowShape() {
  free(mask);
  QdGRegionDestroy(region);
}

namespace {

// The bitmap's alpha bytes into rows of the shape's stride; the padding stays 0.
bool ExtractAlpha(const QdGRaster &bitmap, QdUiWindowShape *shape) {
  // A width of 5 gives (5 + 3) & ~3 = 8. In 64 bits a width near UINT32_MAX rounds up to 2^32
  // instead of wrapping to 0, and the check below refuses it.
  const uint64_t stride = (uint64_t(bitmap.width) + 3) & ~uint64_t(3);
  const uint64_t bytes = stride * bitmap.height;
  if (stride > UINT32_MAX || bytes > SIZE_MAX) return false;
  shape->stride = uint32_t(stride);
  // An empty bitmap still asks for one byte, because calloc of zero bytes may return null and
  // would pass for a failure.
  shape->mask = static_cast<uint8_t *>(calloc(bytes != 0 ? size_t(bytes) : 1, 1));
  if (shape->mask == nullptr) return false;
  for (uint32_t y = 0; y < bitmap.height; ++y) {
    const uint32_t *row = reinterpret_cast<const uint32_t *>(
        static_cast<const uint8_t *>(bitmap.pixels) + size_t(y) * bitmap.stride);
    uint8_t *out = shape->mask + size_t(y) * stride;
    for (uint32_t x = 0; x < bitmap.width; ++x) out[x] = uint8_t(row[x] >> 24);
  }
  return true;
}

}  // namespace

QdUiWindowShape *QdUiWindowShapeCreateFromBitmap(const QdGRaster &bitmap) {
  if (bitmap.format == kQdGRasterFormatXRGB) return nullptr;
  const QdUiTransparency transparency = QdUiRasterGetTransparency(bitmap);
  if (!transparency.has_transparency) return nullptr;
  QdUiWindowShape *shape = new QdUiWindowShape;
  shape->width = bitmap.width;
  shape->height = bitmap.height;
  const bool made = transparency.has_partial_alpha
                        ? ExtractAlpha(bitmap, shape)
                        : QdUiRegionCreateFromAlpha(bitmap, &shape->region);
  if (!transparency.has_partial_alpha) shape->flags = kQdUiWindowShapeIsRegion;
  if (!made) {
    delete shape;
    return nullptr;
  }
  return shape;
}

void QdUiWindowShapeDestroy(QdUiWindowShape *shape) {
  delete shape;
}

bool QdUiWindowShapeCopyRegion(const QdUiWindowShape &shape, QdGRegionRef *r_region) {
  if (shape.isRegion()) return QdGRegionCopy(shape.region, r_region);
  // The mask is wrapped in place as an A8 raster, without copying its bytes.
  const QdGRaster mask = {kQdGRasterFormatA8, shape.width, shape.height, shape.stride, shape.mask};
  return QdUiRegionCreateFromAlpha(mask, r_region);
}
