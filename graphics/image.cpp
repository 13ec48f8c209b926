// Images over Cairo image surfaces with an atomic reference count, so that they may be shared
// between threads; their pixels are never written after creation. Also the coverage mask record.
#include "graphics/image.h"

#include <cairo.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <new>

// Wraps Cairo image surfaces in counted handles. The raster constructors all pass through
// QdGImageCreateWithRasterMode to QdGImageCreateWithSurface, the one place where a handle is made,
// with a count of 1. Pixel readers go through QdGImageGetRaster, which lends the surface's own
// memory. Masks are separate, uncounted records with a single owner, and destroying one frees its
// pixels too.
struct QdGImage {
  cairo_surface_t *surface;
  bool isValid;
  std::atomic<int32_t> referenceCount;
};

bool QdGImageCreateWithSurface(cairo_surface_t *surface, QdGImageRef *r_image) {
  // Only image surfaces have the width, stride and pixel memory that the getters read. On failure
  // *r_image is left untouched.
  if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return false;
  QdGImage *image = new (std::nothrow) QdGImage;
  if (image == nullptr) return false;
  // Drawing still pending on the surface must reach its memory before the pixels are read
  // directly.
  cairo_surface_flush(surface);
  image->surface = cairo_surface_reference(surface);
  image->isValid = true;
  image->referenceCount = 1;
  *r_image = image;
  return true;
}

bool QdGImageCreateWithRasterMode(const QdGRaster *raster, uint32_t mode, QdGImageRef *r_image) {
  cairo_surface_t *surface;
  if (!QdGRasterToSurface(raster, mode, &surface)) return false;
  bool made = QdGImageCreateWithSurface(surface, r_image);
  // The image holds a reference of its own, so this one is dropped whether or not the image was
  // made.
  cairo_surface_destroy(surface);
  return made;
}

bool QdGImageCreateWithRaster(const QdGRaster *raster, QdGImageRef *r_image) {
  return QdGImageCreateWithRasterMode(raster, kQdGRasterModeCopy, r_image);
}

bool QdGImageCreateWithRasterNoCopy(const QdGRaster *raster, QdGImageRef *r_image) {
  return QdGImageCreateWithRasterMode(raster, kQdGRasterModeInPlace, r_image);
}

bool QdGImageCreateWithRasterAndRelease(const QdGRaster *raster, QdGImageRef *r_image) {
  return QdGImageCreateWithRasterMode(raster, kQdGRasterModeTakeOver, r_image);
}

QdGImageRef QdGImageRetain(QdGImageRef image) {
  // Relaxed order is enough: the caller already holds a reference, so the count cannot reach zero
  // meanwhile.
  if (image != nullptr) image->referenceCount.fetch_add(1, std::memory_order_relaxed);
  return image;
}

void QdGImageRelease(QdGImageRef image) {
  if (image == nullptr) return;
  // fetch_sub returns the count before the decrement: 2 means another holder remains, 1 that this
  // was the last. Acquire-release order makes other threads' earlier uses finish before the
  // delete.
  if (image->referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  cairo_surface_destroy(image->surface);
  delete image;
}

bool QdGImageIsValid(QdGImageRef image) {
  return image != nullptr && image->isValid;
}

uint32_t QdGImageGetWidth(QdGImageRef image) {
  return uint32_t(cairo_image_surface_get_width(image->surface));
}

uint32_t QdGImageGetHeight(QdGImageRef image) {
  return uint32_t(cairo_image_surface_get_height(image->surface));
}

QdGSize QdGImageGetSize(QdGImageRef image) {
  if (!QdGImageIsValid(image)) return {0, 0};
  return {float(QdGImageGetWidth(image)), float(QdGImageGetHeight(image))};
}

cairo_surface_t *QdGImageGetSurface(QdGImageRef image) {
  return QdGImageIsValid(image) ? image->surface : nullptr;
}

namespace {

uint32_t ImageFormat(cairo_surface_t *surface) {
  switch (cairo_image_surface_get_format(surface)) {
    case CAIRO_FORMAT_RGB24:
      return kQdGRasterFormatXRGB;
    case CAIRO_FORMAT_ARGB32:
      return kQdGRasterFormatPremultipliedARGB;
    default:
      return kQdGRasterFormatA8;
  }
}

}  // namespace

bool QdGImageGetRaster(QdGImageRef image, QdGRaster *r_raster) {
  if (!QdGImageIsValid(image)) return false;
  r_raster->format = ImageFormat(image->surface);
  r_raster->width = QdGImageGetWidth(image);
  r_raster->height = QdGImageGetHeight(image);
  r_raster->stride = uint32_t(cairo_image_surface_get_stride(image->surface));
  r_raster->pixels = cairo_image_surface_get_data(image->surface);
  return true;
}

bool QdGImageGetPixel(QdGImageRef image, uint32_t x, uint32_t y, uint32_t *r_pixel) {
  QdGRaster raster;
  if (!QdGImageGetRaster(image, &raster) || x >= raster.width || y >= raster.height) return false;
  // Rows are stepped by stride, which can exceed the pixel bytes because Cairo pads rows. Widening
  // y first keeps the product from wrapping at 32 bits.
  const uint8_t *row = static_cast<const uint8_t *>(raster.pixels) + size_t(y) * raster.stride;
  if (raster.format == kQdGRasterFormatA8) {
    *r_pixel = row[x];
  } else {
    // Copies one native-endian word, so alpha lands in the top 8 bits; x = 3 reads bytes 12 to 15
    // of the row.
    memcpy(r_pixel, row + 4 * size_t(x), 4);
  }
  return true;
}

// Judged by format alone: a premultiplied image whose alphas are all 255 still gives false.
bool QdGImageIsOpaque(QdGImageRef image) {
  return image != nullptr && ImageFormat(image->surface) == kQdGRasterFormatXRGB;
}

bool QdGImageHasPartialTransparency(QdGImageRef image) {
  QdGRaster raster;
  if (!QdGImageGetRaster(image, &raster) || raster.format == kQdGRasterFormatXRGB) return false;
  // Coverage counts as partial without a scan, even if its bytes are all 0 or 255.
  if (raster.format == kQdGRasterFormatA8) return true;
  for (uint32_t y = 0; y < raster.height; y++) {
    const uint8_t *row = static_cast<const uint8_t *>(raster.pixels) + size_t(y) * raster.stride;
    for (uint32_t x = 0; x < raster.width; x++) {
      uint32_t word;
      memcpy(&word, row + 4 * size_t(x), 4);
      uint32_t alpha = word >> 24;
      // Only alphas 1 to 254 count, so a cut-out image of clear and solid pixels gives false after
      // a full scan.
      if (alpha != 0 && alpha != 255) return true;
    }
  }
  return false;
}

bool QdGMaskCreate(const QdGMaskDescription *description, QdGMask **r_mask) {
  QdGMask *mask = static_cast<QdGMask *>(calloc(1, sizeof(QdGMask)));
  if (mask == nullptr) return false;
  mask->pixels = description->pixels;
  mask->left = description->x;
  mask->top = description->y;
  // The right and bottom edges are exclusive: x = -5 with width 20 gives right = 15.
  mask->right = int32_t(int64_t(description->x) + description->width);
  mask->bottom = int32_t(int64_t(description->y) + description->height);
  // Formats 0 and 1 have rows of width bytes, unpadded; for others both fields keep calloc's
  // zeroes.
  if (description->format <= 1) {
    mask->format = description->format;
    mask->rowBytes = description->width;
  }
  *r_mask = mask;
  return true;
}

void QdGMaskDestroy(QdGMask *mask) {
  if (mask == nullptr) return;
  free(mask->pixels);
  free(mask);
}

QdGRectangle QdGMaskGetBounds(const QdGMask *mask) {
  if (mask == nullptr) return {{0, 0}, {0, 0}};
  return {{float(mask->left), float(mask->top)},
          {float(mask->right - mask->left), float(mask->bottom - mask->top)}};
}
