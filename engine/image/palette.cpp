// Quantisation of 32-bit pictures: the palette an export asks for, alpha flattening, the colour
// cube, alpha dithering, the plain nearest-entry search, the 1-bit mask conversions and the
// colour list of custom palettes. Median cut lives in palette_median_cut.cpp, the mapping of
// pixels onto a palette in palette_nearest.cpp, and the GIF writer that takes the result in
// codecs/gif_writer.cpp.
#include "engine/image/palette.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "engine/image/palette_error_rows.h"
#include "engine/image/palette_vectors.h"
#include "engine/script/script.h"

using namespace qd_palette;

// Turns 32-bit pixels into indexed pictures by choosing a palette and passing it to the mapping
// step, and edits or moves alpha on the way. The quantiser is the main path: it flattens alpha on
// a private copy if needed, takes a palette from the cube, median cut or the caller, then maps the
// pixels onto it. Functions that edit a bitmap also rewrite hasTransparency and hasPartialAlpha;
// the flattening and quantising decisions read those flags instead of scanning pixels, so both
// must change together. The mask and alpha-plane functions work on raw rows and know no flags.
std::atomic<bool> qd_palette::gWideVectorsAllowed{true};

namespace {

uint32_t Square(int32_t difference) {
  return uint32_t(difference * difference);
}

}  // namespace

void QdImageBitmapFlattenAlpha(QdImageBitmap *bitmap, bool keep_transparency) {
  // With transparency kept, alphas of only 0 and 255 are already final, so only partial alpha
  // makes a pass necessary.
  if (!bitmap->hasTransparency || (keep_transparency && !bitmap->hasPartialAlpha)) return;
  uint32_t clear = keep_transparency ? 0 : 0xFF000000u;
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    for (uint32_t x = 0; x < bitmap->width; ++x) {
      uint32_t pixel = row[x], a = AlphaOf(pixel);
      if (a == 255) continue;
      if (a == 0) {
        row[x] = clear;
        continue;
      }
      uint32_t flat = 0xFF000000u;
      for (uint32_t c = 0; c < 3; ++c) {
        // Blends over black, dividing by 255 with rounding but no division: channel 200 at alpha
        // 128 gives t = 25728, then (25728 + 100) >> 8 = 100. A partly transparent pixel ends
        // opaque even when transparency is kept.
        uint32_t t = Channel(pixel, c) * a + 128;
        flat |= ((t + (t >> 8)) >> 8) << (16 - 8 * c);
      }
      row[x] = flat;
    }
  }
  bitmap->hasTransparency = keep_transparency;
  bitmap->hasPartialAlpha = false;
}

void QdImageBitmapSetAlpha(QdImageBitmap *bitmap, uint8_t alpha) {
  uint32_t bits = uint32_t(alpha) << 24;
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    for (uint32_t x = 0; x < bitmap->width; ++x) row[x] = (row[x] & 0x00FFFFFFu) | bits;
  }
  bitmap->hasTransparency = alpha != 255;
  bitmap->hasPartialAlpha = alpha != 0 && alpha != 255;
}

bool QdImageBitmapDitherAlpha(QdImageBitmap *bitmap) {
  ErrorRows errors;
  if (!errors.start(bitmap->width, 1)) return false;
  bool any_clear = false;
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    bool forward = y % 2 == 0, last_row = y + 1 == bitmap->height;
    int64_t dir = forward ? 1 : -1;
    for (uint32_t i = 0; i < bitmap->width; ++i) {
      // Odd rows run right to left, and dir turns with them, so the largest share of the error
      // lands on the pixel visited next.
      int64_t x = forward ? i : bitmap->width - 1 - i;
      // The sum can leave 0..255. Alpha 100 becomes 0 and passes on (7 * 100 + 8) / 16 = 44, so a
      // neighbour of alpha 100 reaches 144 and becomes 255, spreading -111.
      int32_t value = int32_t(AlphaOf(row[x])) + errors.at(errors.current, x)[0];
      int32_t target = value > 127 ? 255 : 0;
      row[x] = (row[x] & 0x00FFFFFFu) | uint32_t(target) << 24;
      any_clear |= target == 0;
      errors.spread(x, dir, 0, value - target, last_row);
    }
    errors.advance();
  }
  bitmap->hasTransparency = any_clear;
  bitmap->hasPartialAlpha = false;
  return true;
}

void QdImageMaskToAlpha(uint32_t *pixels, uint32_t pixel_stride, const uint8_t *mask,
                        uint32_t mask_stride, uint32_t first_bit_shift, uint32_t width,
                        uint32_t height) {
  for (uint32_t y = 0; y < height; ++y) {
    auto *row = reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(pixels) +
                                             uint64_t(y) * pixel_stride);
    const uint8_t *bits = mask + uint64_t(y) * mask_stride;
    // Only the shift within a byte counts here; whole bytes of offset must already be in the mask
    // pointer.
    uint32_t bit = 0x80u >> (first_bit_shift & 7);
    for (uint32_t x = 0; x < width; ++x) {
      row[x] = *bits & bit ? row[x] | 0xFF000000u : 0;
      bit >>= 1;
      if (bit == 0) bit = 0x80, ++bits;
    }
  }
}

void QdImageMaskFromAlpha(const uint32_t *pixels, uint32_t pixel_stride, uint8_t *mask,
                          uint32_t mask_stride, uint32_t width, uint32_t height,
                          uint8_t threshold) {
  for (uint32_t y = 0; y < height; ++y) {
    auto *row = reinterpret_cast<const uint32_t *>(reinterpret_cast<const uint8_t *>(pixels) +
                                                   uint64_t(y) * pixel_stride);
    uint8_t *bits = mask + uint64_t(y) * mask_stride;
    for (uint32_t x = 0; x < width; x += 8) {
      uint8_t byte = 0;
      // The bound on x + b keeps a last partial byte from reading past the row and leaves its
      // spare low bits 0: width 10 writes two bytes, the second with two pixels. The comparison is
      // strict, so threshold 0 sets every pixel that is not fully clear and 255 sets none.
      for (uint32_t b = 0; b < 8 && x + b < width; ++b)
        if (AlphaOf(row[x + b]) > threshold) byte |= uint8_t(0x80 >> b);
      bits[x / 8] = byte;
    }
  }
}

void QdImageBitmapExtractAlpha(const uint32_t *pixels, uint32_t pixel_stride, uint8_t *plane,
                               uint32_t plane_stride, uint32_t width, uint32_t height) {
  for (uint32_t y = 0; y < height; ++y) {
    auto *row = reinterpret_cast<const uint32_t *>(reinterpret_cast<const uint8_t *>(pixels) +
                                                   uint64_t(y) * pixel_stride);
    uint8_t *out = plane + uint64_t(y) * plane_stride;
    for (uint32_t x = 0; x < width; ++x) out[x] = uint8_t(AlphaOf(row[x]));
  }
}

bool QdPaletteMakeColorCube(uint32_t *r_count, QdColor **x_palette) {
  bool allocated;
  if (!AllocatePalette(216, x_palette, &allocated)) return false;
  uint32_t at = 0;
  // Steps of 51 give six levels per channel, 6 * 6 * 6 = 216 entries, with blue changing fastest:
  // entry 0 is white, entry 1 is (255, 255, 204) and entry 215 is black.
  for (int32_t red = 255; red >= 0; red -= 51)
    for (int32_t green = 255; green >= 0; green -= 51)
      for (int32_t blue = 255; blue >= 0; blue -= 51)
        (*x_palette)[at++] = Widen(uint32_t(red), uint32_t(green), uint32_t(blue));
  *r_count = 216;
  return true;
}

uint32_t QdPaletteFindNearest(uint32_t pixel, const QdColor *palette, uint32_t count) {
  uint32_t best = UINT32_MAX, best_index = 0;
  for (uint32_t i = 0; i < count; ++i) {
    Rgb entry = EntryRgb(palette[i]);
    uint32_t distance = 0;
    for (uint32_t c = 0; c < 3; ++c)
      distance += Square(int32_t(Channel(pixel, c)) - int32_t(entry.value[c]));
    // The strict comparison gives ties to the lowest index. An empty palette also returns 0, so
    // the caller must check the count.
    if (distance < best) best = distance, best_index = i;
    if (distance == 0) break;
  }
  return best_index;
}

bool QdPaletteParseColorList(QdStringRef list, uint32_t *r_count, QdColor **r_palette) {
  if (QdStringIsEmpty(list)) return false;
  QdRange *ranges;
  uint32_t count;
  if (!QdStringBreakIntoChunks(list, '\n', kQdStringOptionCompareExact, &ranges, &count))
    return false;
  void *block;
  bool ok = QdMemoryAllocate(size_t(count) * sizeof(QdColor), &block);
  auto *palette = static_cast<QdColor *>(block);
  // The first line that fails to parse ends the loop and rejects the whole list; the outputs are
  // written only on success.
  for (uint32_t i = 0; ok && i < count; ++i) {
    QdAutoRef<QdStringRef> line;
    ok = QdStringCopySubstring(list, ranges[i], &line) && QdColorParse(line, &palette[i], nullptr);
  }
  QdMemoryFreeArray(ranges);
  if (!ok) {
    if (palette != nullptr) QdMemoryDeallocate(palette);
    return false;
  }
  *r_count = count;
  *r_palette = palette;
  return true;
}

bool QdImageBitmapQuantize(const QdImageBitmap *bitmap, const QdImagePaletteSettings &settings,
                           bool dither, bool keep_transparency, QdImageIndexedBitmap **r_indexed) {
  if (settings.kind == kQdImagePaletteNone || settings.kind > kQdImagePaletteCustom) return false;
  // A copy is flattened only where flattening changes a pixel; otherwise the picture is read
  // as it is.
  QdImageBitmap *copy = nullptr;
  // Mirrors the early return of the flattening, so a copy is made exactly when that call would do
  // work.
  const bool flattens = bitmap->hasTransparency && !(keep_transparency && !bitmap->hasPartialAlpha);
  if (flattens) {
    if (!QdImageBitmapCopy(bitmap, &copy)) return false;
    QdImageBitmapFlattenAlpha(copy, keep_transparency);
  }
  const QdImageBitmap *source = flattens ? copy : bitmap;
  bool transparency = keep_transparency && source->hasTransparency;
  uint32_t wanted = settings.colorCount;
  uint32_t bits = wanted <= 2 ? 1 : wanted <= 4 ? 2 : wanted <= 16 ? 4 : 8;
  // One index of the bit depth is held back for transparent pixels: 16 wanted colours give 4 bits
  // and 15 usable, while 10 wanted stay 10. The cube replaces this count with its 216.
  uint32_t usable = std::min((1u << bits) - (transparency ? 1 : 0), wanted);
  QdColor *palette = nullptr;
  uint32_t count = usable;
  bool ok;
  if (settings.kind == kQdImagePaletteColorCube)
    ok = QdPaletteMakeColorCube(&count, &palette);
  else if (settings.kind == kQdImagePaletteOptimal)
    ok = QdImageBitmapMedianCut(source, usable, &palette);
  else {
    ok = settings.colors != nullptr;
    palette = settings.colors;
  }
  ok =
      ok && QdImageBitmapQuantizeToPalette(source, palette, count, dither, transparency, r_indexed);
  // Custom colours belong to the caller and must survive the call; the other kinds allocated
  // theirs here.
  if (settings.kind != kQdImagePaletteCustom && palette != nullptr) QdMemoryDeallocate(palette);
  // The mapping reads through source, which may be this copy, so it can go only now.
  QdImageBitmapDestroy(copy);
  return ok;
}

bool QdImageBitmapToIndexed(const QdImageBitmap *bitmap, bool dither,
                            QdImageIndexedBitmap **r_indexed) {
  if (QdImageBitmapToIndexedExact(bitmap, r_indexed)) return true;
  // 255 colours leave one of the 256 byte values for transparent pixels.
  QdColor palette[255];
  for (uint32_t i = 0; i < 255; ++i) palette[i] = QdColorGetPaletteEntry(i);
  return QdImageBitmapQuantizeToPalette(bitmap, palette, 255, dither, true, r_indexed);
}

void QdPaletteAllowWideVectors(bool allowed) {
  // Relaxed order is enough because the flag publishes no other data.
  gWideVectorsAllowed.store(allowed, std::memory_order_relaxed);
}
