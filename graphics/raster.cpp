// Turns rasters into Cairo image surfaces. Cairo needs rows aligned to 4 bytes and keeps its own
// pixel word (ARGB32, RGB24, A8), which is the library's; a buffer Cairo cannot address in place
// is copied instead.
#include "graphics/raster.h"

#include <cairo.h>
#include <emmintrin.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Wraps or copies a raster into a Cairo image surface. QdGRasterToSurface checks the size, then
// either lets Cairo use the caller's buffer or creates a surface and fills it through CopyRows.
// Straight colour is premultiplied on the way, four pixels at a time with a one-pixel form for the
// rest of the row. A format not named in the switch is treated as 8-bit alpha.
cairo_format_t SurfaceFormat(uint32_t format) {
  switch (format) {
    case kQdGRasterFormatXRGB:
      return CAIRO_FORMAT_RGB24;
    case kQdGRasterFormatPremultipliedARGB:
    case kQdGRasterFormatARGB:
      return CAIRO_FORMAT_ARGB32;
    default:
      return CAIRO_FORMAT_A8;
  }
}

uint32_t BytesPerPixel(uint32_t format) {
  return SurfaceFormat(format) == CAIRO_FORMAT_A8 ? 1 : 4;
}

// Whether Cairo can address the rows where they are.
bool CanUseInPlace(const QdGRaster *raster) {
  // Cairo returns -1 for a width it cannot handle, so the sign is tested before the unsigned
  // comparison. An A8 row of 5 pixels needs a stride of 8.
  int minimum = cairo_format_stride_for_width(SurfaceFormat(raster->format), int(raster->width));
  return raster->stride % 4 == 0 && minimum >= 0 && raster->stride >= uint32_t(minimum) &&
         (uintptr_t(raster->pixels) % 4 == 0 || BytesPerPixel(raster->format) == 1);
}

bool SizeIsAddressable(const QdGRaster *raster) {
  // Cairo's image surfaces go no further than 32767 pixels each way.
  return raster->width > 0 && raster->height > 0 && raster->width <= 32767 &&
         raster->height <= 32767 && raster->pixels != nullptr;
}

// Each colour channel of four straight pixels times their alpha, rounded as the one-pixel
// form rounds; the alpha stays.
inline __m128i PremultiplyFour(__m128i pixels) {
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  auto scale = [&](__m128i lanes) {
    // Copies the alpha lane over all four lanes of each pixel.
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xff), 0xff);
    __m128i u = _mm_add_epi16(_mm_mullo_epi16(lanes, alpha), half);
    // Divides by 255 with rounding and no division: 200 at alpha 128 gives 25728, then 25828, then
    // 100. The largest sum, 65407, still fits a 16-bit lane.
    return _mm_srli_epi16(_mm_add_epi16(u, _mm_srli_epi16(u, 8)), 8);
  };
  __m128i scaled = _mm_packus_epi16(scale(_mm_unpacklo_epi8(pixels, zero)),
                                    scale(_mm_unpackhi_epi8(pixels, zero)));
  const __m128i alphas = _mm_set1_epi32(int32_t(0xff000000));
  // The scaling also multiplied alpha by itself, so the original alpha is put back.
  return _mm_or_si128(_mm_andnot_si128(alphas, scaled), _mm_and_si128(alphas, pixels));
}

// Source and target may be the same row.
void PremultiplyRow(const uint8_t *source, uint8_t *target, uint32_t width) {
  uint32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    // Each group is loaded whole before it is stored, which is what lets source and target be the
    // same row. The unaligned forms accept a row at any address.
    __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + 4 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(target + 4 * x), PremultiplyFour(pixels));
  }
  for (; x < width; x++) {
    uint32_t word;
    memcpy(&word, source + 4 * x, 4);
    word = QdGPixelPremultiply(word);
    memcpy(target + 4 * x, &word, 4);
  }
}

// Rows of the source into the surface, premultiplied when the source holds straight colour.
void CopyRows(const QdGRaster *raster, cairo_surface_t *surface) {
  // Cairo wants a flush before its pixels are touched directly and a dirty mark afterwards.
  cairo_surface_flush(surface);
  uint8_t *to = cairo_image_surface_get_data(surface);
  int to_stride = cairo_image_surface_get_stride(surface);
  const uint8_t *from = static_cast<const uint8_t *>(raster->pixels);
  size_t row_bytes = size_t(raster->width) * BytesPerPixel(raster->format);
  for (uint32_t y = 0; y < raster->height; y++) {
    // Rows are stepped separately because the two strides may differ; only the pixels are copied,
    // not the padding.
    const uint8_t *source = from + size_t(y) * raster->stride;
    uint8_t *target = to + size_t(y) * to_stride;
    if (raster->format == kQdGRasterFormatARGB) {
      PremultiplyRow(source, target, raster->width);
    } else {
      memcpy(target, source, row_bytes);
    }
  }
  cairo_surface_mark_dirty(surface);
}

// Only its address matters, as the key for the surface's user data.
cairo_user_data_key_t kTakenBufferKey;

// Cairo reports a failed creation through the surface's status, not a null pointer. A failed
// surface is released here, so callers must not touch it again.
bool Ready(cairo_surface_t *surface) {
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return true;
  cairo_surface_destroy(surface);
  return false;
}

}  // namespace

uint32_t QdGPixelPremultiply(uint32_t word) {
  uint32_t a = word >> 24;
  // Handles two channels in one multiplication, each with 16 bits of room. For 0x80C80000 the
  // channel 0xC8 at alpha 0x80 becomes 0x64, giving 0x80640000.
  uint32_t t = (word & 0x00FF00FF) * a + 0x00800080;
  t = ((t + ((t >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
  uint32_t u = ((word >> 8) & 0x00FF00FF) * a + 0x00800080;
  u = (((u >> 8) & 0x00FF00FF) + u) & 0xFF00FF00;
  // The second product also holds alpha times alpha in its top byte, which is masked off in favour
  // of the original alpha.
  return (word & 0xFF000000) | (u & 0x0000FF00) | t;
}

bool QdGRasterToSurface(const QdGRaster *raster, uint32_t mode, cairo_surface_t **r_surface) {
  // In take-over mode the pixels must come from malloc and belong to this function from here on,
  // even when it fails: they are freed or handed to the surface. In the other modes this is null,
  // and free does nothing.
  void *taken = mode == kQdGRasterModeTakeOver ? raster->pixels : nullptr;
  if (!SizeIsAddressable(raster)) {
    free(taken);
    return false;
  }
  cairo_format_t format = SurfaceFormat(raster->format);
  bool straight = raster->format == kQdGRasterFormatARGB;
  bool in_place = mode == kQdGRasterModeInPlace || mode == kQdGRasterModeTakeOver;
  // Straight colour in the caller's own buffer is copied, since premultiplying in place would
  // overwrite the caller's pixels. A buffer used in place must outlive the surface.
  if (in_place && CanUseInPlace(raster) && !(straight && mode == kQdGRasterModeInPlace)) {
    cairo_surface_t *surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char *>(raster->pixels), format, int(raster->width),
        int(raster->height), int(raster->stride));
    if (!Ready(surface)) {
      free(taken);
      return false;
    }
    // Once attached, the buffer is freed by Cairo along with the surface. If attaching fails,
    // Cairo will not free it, so the surface is destroyed first and the buffer after it.
    if (taken != nullptr &&
        cairo_surface_set_user_data(surface, &kTakenBufferKey, taken, free) !=
            CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      free(taken);
      return false;
    }
    if (straight) CopyRows(raster, surface);  // premultiplies the taken buffer where it is
    *r_surface = surface;
    return true;
  }
  cairo_surface_t *surface =
      cairo_image_surface_create(format, int(raster->width), int(raster->height));
  if (!Ready(surface)) {
    free(taken);
    return false;
  }
  CopyRows(raster, surface);
  // The surface has its own copy now, so a taken buffer is no longer needed.
  free(taken);
  *r_surface = surface;
  return true;
}
