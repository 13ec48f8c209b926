// The bitmap records and their primitive operations: creation and copies, area copies with
// their clipping, the transparency summary, alpha premultiplication, masks, raster views, the
// exact conversion to the indexed form and back, and the clipboard sniffers.
#include "engine/image/bitmap.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "engine/app/app.h"
#include "engine/image/image_frame.h"
#include "platform/linux-ui/linux_ui.h"

namespace {

// Alpha is the top byte of a pixel and is stored straight, not multiplied into the colours.
// Masking with this sets or clears alpha without touching red, green or blue.
constexpr uint32_t kAlphaMask = 0xFF000000u;

uint32_t AlphaOf(uint32_t pixel) {
  return pixel >> 24;
}

// Flags are recomputed after copies involving transparency.
void RescanIf(bool condition, QdImageBitmap *bitmap) {
  if (condition) QdImageBitmapCheckTransparency(bitmap);
}

// A channel above its alpha would pass 255; it is held there rather than wrapped.
uint32_t UnpremultiplyChannel(uint32_t channel, uint32_t alpha) {
  // The caller must deal with alpha 0 first, as it is the divisor here. The division truncates:
  // channel 64 at alpha 128 gives 127, while channel 200 at alpha 100 gives 510 and is held at
  // 255.
  return std::min(channel * 255 / alpha, 255u);
}

void Unpremultiply(QdImageBitmap *bitmap) {
  // The flag stands in for a look at the pixels. A bitmap holding translucent pixels whose flag is
  // stale would pass through unconverted, so the flags must be right before this is called.
  if (!bitmap->hasTransparency) return;
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    for (uint32_t x = 0; x < bitmap->width; ++x) {
      uint32_t pixel = row[x], a = AlphaOf(pixel);
      if (a == 255) continue;
      // No colour can be recovered at alpha 0 and dividing by it would trap, so the pixel becomes
      // plain 0.
      if (a == 0) {
        row[x] = 0;
        continue;
      }
      uint32_t r = UnpremultiplyChannel(pixel >> 16 & 0xFF, a);
      uint32_t g = UnpremultiplyChannel(pixel >> 8 & 0xFF, a);
      uint32_t b = UnpremultiplyChannel(pixel & 0xFF, a);
      row[x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
}

// The caller keeps more_than at least prefix_length - 1, since the length test is all that stops
// memcmp from reading past the data. Null data answers false.
bool DataStarts(QdDataRef data, uint32_t more_than, const char *prefix, size_t prefix_length) {
  if (data == nullptr || QdDataGetLength(data) <= more_than) return false;
  return memcmp(QdDataGetBytePtr(data), prefix, prefix_length) == 0;
}

// Makes the record and a tightly packed pixel block, or nothing: when the second allocation fails
// the first is given back and *r_bitmap is not written. Both flags start at 0 whatever the pixels
// hold, so they describe the picture only once the caller scans it or sets them.
bool CreateBitmap(uint32_t width, uint32_t height, bool cleared, QdImageBitmap **r_bitmap) {
  uint64_t stride = uint64_t(width) * 4;
  // The stride must fit its 32-bit field, which limits the width to 1073741823 pixels. The product
  // of two 32-bit values cannot overflow 64 bits, so the second test sees the true size.
  if (stride > UINT32_MAX || stride * height > SIZE_MAX / 2) return false;
  void *record;
  if (!QdMemoryAllocate(sizeof(QdImageBitmap), &record)) return false;
  memset(record, 0, sizeof(QdImageBitmap));
  void *pixels;
  if (!(cleared ? QdMemoryAllocate : QdMemoryAllocateUncleared)(size_t(stride * height), &pixels)) {
    QdMemoryDeallocate(record);
    return false;
  }
  auto *bitmap = static_cast<QdImageBitmap *>(record);
  bitmap->width = width;
  bitmap->height = height;
  bitmap->stride = uint32_t(stride);
  bitmap->pixels = static_cast<uint32_t *>(pixels);
  *r_bitmap = bitmap;
  return true;
}

}  // namespace

bool QdImageBitmapCreate(uint32_t width, uint32_t height, QdImageBitmap **r_bitmap) {
  return CreateBitmap(width, height, true, r_bitmap);
}

bool QdImageBitmapCreateUncleared(uint32_t width, uint32_t height, QdImageBitmap **r_bitmap) {
  return CreateBitmap(width, height, false, r_bitmap);
}

// Frees the pixel block along with the record, so call it only where the bitmap owns its pixels,
// not on a header laid over someone else's raster. Null is accepted.
void QdImageBitmapDestroy(QdImageBitmap *bitmap) {
  if (bitmap == nullptr) return;
  QdMemoryDeallocate(bitmap->pixels);
  QdMemoryDeallocate(bitmap);
}

bool QdImageBitmapCopy(const QdImageBitmap *bitmap, QdImageBitmap **r_copy) {
  QdImageBitmap *copy;
  if (!QdImageBitmapCreate(bitmap->width, bitmap->height, &copy)) return false;
  // Rows go one at a time because the source may have a wider stride, for instance one taken from
  // a raster, while the copy is packed at width * 4.
  for (uint32_t y = 0; y < bitmap->height; ++y)
    memcpy(QdImageBitmapRow(copy, y), QdImageBitmapRow(bitmap, y), size_t(bitmap->width) * 4);
  // The pixels are identical, so the summary can be carried over without a scan.
  copy->hasTransparency = bitmap->hasTransparency;
  copy->hasPartialAlpha = bitmap->hasPartialAlpha;
  *r_copy = copy;
  return true;
}

// Copies a part of the bitmap, which may reach past its right or bottom edge. The result has the
// full size of the rectangle either way.
bool QdImageBitmapCopyRect(const QdImageBitmap *bitmap, const QdRectangle &rect,
                           QdImageBitmap **r_copy) {
  if (rect.x == 0 && rect.y == 0 && rect.width == bitmap->width && rect.height == bitmap->height)
    return QdImageBitmapCopy(bitmap, r_copy);
  QdImageBitmap *copy;
  if (!QdImageBitmapCreate(rect.width, rect.height, &copy)) return false;
  // What the clipped copy does not reach is transparent rather than whatever the block held.
  QdImageBitmapFill(copy, 0);
  QdImageBitmapCopyArea(bitmap, copy, rect.x, rect.y, 0, 0, rect.width, rect.height);
  // The area copy rescans only when one of the two flags is already set, and here both can be 0.
  // Taking 10 columns from x 5 of an opaque bitmap 10 wide fills 5 and leaves 5 clear, which only
  // this scan notices.
  QdImageBitmapCheckTransparency(copy);
  *r_copy = copy;
  return true;
}

void QdImageBitmapClear(QdImageBitmap *bitmap) {
  for (uint32_t y = 0; y < bitmap->height; ++y)
    memset(QdImageBitmapRow(bitmap, y), 0, size_t(bitmap->width) * 4);
  bitmap->hasTransparency = true;
}

// The rectangle is not clipped: it must lie inside the bitmap, or the memset writes outside the
// pixel block.
void QdImageBitmapClearRect(QdImageBitmap *bitmap, const QdRectangle &rect) {
  for (uint32_t y = 0; y < rect.height; ++y)
    memset(QdImageBitmapRow(bitmap, uint32_t(rect.y) + y) + rect.x, 0, size_t(rect.width) * 4);
  bitmap->hasTransparency = true;
}

// Leaves both flags as they were, so a caller that fills with a pixel of different alpha has to
// set them or rescan.
void QdImageBitmapFill(QdImageBitmap *bitmap, uint32_t pixel) {
  for (uint32_t y = 0; y < bitmap->height; ++y)
    std::fill_n(QdImageBitmapRow(bitmap, y), bitmap->width, pixel);
}

// Copies pixels as they are, alpha included, with no blending. The size is cut to what both
// bitmaps hold. A negative origin is simply raised to 0, without shortening the area or moving the
// other origin; QdImageBitmapCopyAreaToRect is the one that shifts both together.
void QdImageBitmapCopyArea(const QdImageBitmap *source, QdImageBitmap *destination,
                           int32_t source_x, int32_t source_y, int32_t destination_x,
                           int32_t destination_y, int32_t width, int32_t height) {
  int64_t sx = std::max(source_x, 0), sy = std::max(source_y, 0);
  int64_t dx = std::max(destination_x, 0), dy = std::max(destination_y, 0);
  // Signed 64-bit arithmetic lets an origin beyond the edge come out negative: a destination 10
  // high with dy 12 gives -2 rows, and the test below then copies nothing. Unsigned arithmetic
  // would wrap to a huge count.
  int64_t rows = std::min<int64_t>(int64_t(destination->height) - dy,
                                   std::min<int64_t>(int64_t(source->height) - sy, height));
  int64_t columns = std::min<int64_t>(int64_t(destination->width) - dx,
                                      std::min<int64_t>(int64_t(source->width) - sx, width));
  if (rows > 0 && columns > 0) {
    for (int64_t y = 0; y < rows; ++y)
      memmove(QdImageBitmapRow(destination, uint32_t(dy + y)) + dx,
              QdImageBitmapRow(source, uint32_t(sy + y)) + sx, size_t(columns) * 4);
  }
  // Opaque pixels copied onto an opaque bitmap cannot change its flags, so the scan is saved.
  // Otherwise the whole destination is read again, because the copy may have brought in
  // transparency or covered the last of it.
  RescanIf(source->hasTransparency || destination->hasTransparency, destination);
}

// Rebuilds both flags from the pixels. hasTransparency means some alpha is below 255, and
// hasPartialAlpha means some alpha lies between 1 and 254.
void QdImageBitmapCheckTransparency(QdImageBitmap *bitmap) {
  if (bitmap == nullptr) return;
  bitmap->hasTransparency = false;
  bitmap->hasPartialAlpha = false;
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    const uint32_t *row = QdImageBitmapRow(bitmap, y);
    for (uint32_t x = 0; x < bitmap->width; ++x) {
      uint32_t a = AlphaOf(row[x]);
      if (a == 255) continue;
      bitmap->hasTransparency = true;
      // One partial pixel settles both flags, so the scan can stop. A fully clear pixel settles
      // only the first, and the search goes on.
      if (a != 0) {
        bitmap->hasPartialAlpha = true;
        return;
      }
    }
  }
}

bool QdImageBitmapIsTransparent(const QdImageBitmap *bitmap) {
  return bitmap != nullptr && bitmap->hasTransparency;
}

// For a null bitmap *r_partial is left unwritten, so the caller should set it beforehand if it
// reads it regardless of the result.
bool QdImageBitmapHasTransparency(const QdImageBitmap *bitmap, bool *r_partial) {
  if (bitmap == nullptr) return false;
  *r_partial = bitmap->hasPartialAlpha;
  return bitmap->hasTransparency;
}

// Coordinates outside the bitmap read as 0, the same value as a clear pixel.
uint32_t QdImageBitmapGetPixel(const QdImageBitmap *bitmap, uint32_t x, uint32_t y) {
  if (bitmap == nullptr || x >= bitmap->width || y >= bitmap->height) return 0;
  return QdImageBitmapRow(bitmap, y)[x];
}

// Unlike the getter this checks neither the pointer nor the coordinates, and it leaves the flags
// alone. A caller that writes an alpha below 255 must rescan afterwards.
void QdImageBitmapSetPixel(QdImageBitmap *bitmap, uint32_t x, uint32_t y, uint32_t pixel) {
  QdImageBitmapRow(bitmap, y)[x] = pixel;
}

uint32_t QdImagePixelPremultiply(uint32_t pixel) {
  uint32_t a = AlphaOf(pixel);
  if (a == 0) return 0;
  if (a == 255) return pixel;
  // Red and blue are multiplied together in one word. Each product plus 0x80 is at most 65153,
  // which fits in 16 bits, so blue never carries into red.
  uint32_t rb = a * (pixel & 0x00FF00FF) + 0x00800080;
  // Adding the high byte back before the shift divides by 255 with rounding. For alpha 128 and
  // channel 200: 25600 + 128 = 25728, plus 100 is 25828, shifted down gives 100, and 25600 / 255
  // is 100.4.
  rb = (((rb >> 8) & 0x00FF00FF) + rb) >> 8 & 0x00FF00FF;
  uint32_t g = a * (pixel >> 8 & 0xFF) + 0x80;
  g = ((g >> 8) + g) >> 8 & 0xFF;
  return (pixel & kAlphaMask) | rb | g << 8;
}

// Alpha is unchanged, so the flags stay valid. Nothing records that the pixels are now
// premultiplied: the caller must keep track, as a second call would darken them again.
void QdImageBitmapPremultiply(QdImageBitmap *bitmap) {
  if (!bitmap->hasTransparency) return;
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    for (uint32_t x = 0; x < bitmap->width; ++x) row[x] = QdImagePixelPremultiply(row[x]);
  }
}

// The quotient is truncated, so going to premultiplied and back can lose precision, most of all at
// low alpha.
void QdImageBitmapUnpremultiply(QdImageBitmap *bitmap) {
  Unpremultiply(bitmap);
}

void QdImageBitmapUnpremultiplyClamped(QdImageBitmap *bitmap) {
  Unpremultiply(bitmap);
}

// Makes every pixel a valid premultiplied one by lowering channels that exceed their alpha:
// 0x80FF4020 becomes 0x80804020. It does not consult the flags, and it leaves alpha as it was.
void QdImageBitmapClampToAlpha(QdImageBitmap *bitmap) {
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    for (uint32_t x = 0; x < bitmap->width; ++x) {
      uint32_t pixel = row[x], a = AlphaOf(pixel);
      if (a == 0) {
        row[x] = 0;
        continue;
      }
      uint32_t r = std::min(pixel >> 16 & 0xFF, a), g = std::min(pixel >> 8 & 0xFF, a),
               b = std::min(pixel & 0xFF, a);
      row[x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
}

// Writes a premultiplied copy of an area into a caller's buffer and leaves the bitmap untouched.
// The buffer's first pixel is the first one inside the bitmap: with x -3 and width 10, columns 0
// to 6 land at positions 0 to 6. Buffer space beyond the clipped area is not written.
void QdImageBitmapPremultiplyInto(const QdImageBitmap *bitmap, int32_t x, int32_t y, int32_t width,
                                  int32_t height, uint32_t destination_stride, void *destination) {
  int64_t left = std::max(x, 0), top = std::max(y, 0);
  int64_t right = std::min<int64_t>(int64_t(x) + width, bitmap->width);
  int64_t bottom = std::min<int64_t>(int64_t(y) + height, bitmap->height);
  auto *out = static_cast<uint8_t *>(destination);
  for (int64_t row = top; row < bottom; ++row) {
    const uint32_t *in = QdImageBitmapRow(bitmap, uint32_t(row));
    auto *line = reinterpret_cast<uint32_t *>(out + uint64_t(row - top) * destination_stride);
    for (int64_t column = left; column < right; ++column)
      line[column - left] = QdImagePixelPremultiply(in[column]);
  }
}

// Copies straight-alpha pixels out without clipping, so the rectangle must lie inside the bitmap
// and destination_stride must hold width * 4 bytes.
void QdImageBitmapReadRect(const QdImageBitmap *bitmap, uint32_t x, uint32_t y, uint32_t width,
                           uint32_t height, uint32_t destination_stride, void *destination) {
  auto *out = static_cast<uint8_t *>(destination);
  for (uint32_t row = 0; row < height; ++row)
    memcpy(out + uint64_t(row) * destination_stride, QdImageBitmapRow(bitmap, y + row) + x,
           size_t(width) * 4);
}

// The counterpart of the read, with the same precondition on the rectangle. The incoming alphas
// are unknown, so the whole bitmap is scanned afterwards.
void QdImageBitmapWriteRect(QdImageBitmap *bitmap, const QdRectangle &rect, const void *source,
                            uint32_t source_stride) {
  auto *in = static_cast<const uint8_t *>(source);
  for (uint32_t row = 0; row < rect.height; ++row)
    memcpy(QdImageBitmapRow(bitmap, uint32_t(rect.y) + row) + rect.x,
           in + uint64_t(row) * source_stride, size_t(rect.width) * 4);
  QdImageBitmapCheckTransparency(bitmap);
}

void QdImageBitmapCopyAreaToRect(QdImageBitmap *destination, const QdImageBitmap *source,
                                 QdPoint destination_origin, const QdRectangle &source_rect) {
  int64_t sx = source_rect.x, sy = source_rect.y, dx = destination_origin.x,
          dy = destination_origin.y, width = source_rect.width, height = source_rect.height;
  // Clip against both bitmaps, moving the two origins together.
  int64_t shift = std::max<int64_t>({0, -sx, -dx});
  sx += shift, dx += shift, width -= shift;
  shift = std::max<int64_t>({0, -sy, -dy});
  sy += shift, dy += shift, height -= shift;
  width = std::min({width, int64_t(source->width) - sx, int64_t(destination->width) - dx});
  height = std::min({height, int64_t(source->height) - sy, int64_t(destination->height) - dy});
  if (width > 0 && height > 0) {
    for (int64_t row = 0; row < height; ++row)
      memmove(QdImageBitmapRow(destination, uint32_t(dy + row)) + dx,
              QdImageBitmapRow(source, uint32_t(sy + row)) + sx, size_t(width) * 4);
  }
  RescanIf(source->hasTransparency || destination->hasTransparency, destination);
}

// Replaces alpha with a mask of one bit per pixel, so any earlier partial alpha is lost. Pixels
// whose bit is clear keep their colour under alpha 0.
void QdImageBitmapApplyMask(QdImageBitmap *bitmap, const uint8_t *mask, uint32_t mask_stride) {
  bool any_clear = false;
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    const uint8_t *bits = mask + uint64_t(y) * mask_stride;
    for (uint32_t x = 0; x < bitmap->width; ++x) {
      // The leftmost pixel is the highest bit of its byte: x 10 is tested in byte 1 with 0x20.
      bool set = bits[x >> 3] & (0x80 >> (x & 7));
      row[x] = set ? (row[x] | kAlphaMask) : (row[x] & ~kAlphaMask);
      any_clear |= !set;
    }
  }
  // Every alpha is now 0 or 255, so both flags are known without a second pass.
  bitmap->hasTransparency = any_clear;
  bitmap->hasPartialAlpha = false;
}

// The test is strictly above the threshold: 0 marks every pixel that is not fully clear, 127 marks
// alpha 128 and up, and 255 marks none.
void QdImageBitmapExtractMask(const QdImageBitmap *bitmap, uint8_t *mask, uint32_t mask_stride,
                              uint8_t threshold) {
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    const uint32_t *row = QdImageBitmapRow(bitmap, y);
    uint8_t *bits = mask + uint64_t(y) * mask_stride;
    // Bits are only ever set below, so the row must start at zero. Just the bytes that hold pixels
    // are cleared, 2 for a width of 10; stride padding keeps its contents.
    memset(bits, 0, (bitmap->width + 7) / 8);
    for (uint32_t x = 0; x < bitmap->width; ++x)
      if (AlphaOf(row[x]) > threshold) bits[x >> 3] |= uint8_t(0x80 >> (x & 7));
  }
}

// Describes the bitmap's own pixels without copying them, so the block must outlive the raster's
// use. The premultiplied argument only chooses the label; the pixels must already be in that form.
// An opaque bitmap ignores it, since both forms are then the same.
QdGRaster QdImageBitmapGetRaster(const QdImageBitmap *bitmap, bool premultiplied) {
  QdGRaster raster;
  raster.format = !bitmap->hasTransparency ? kQdGRasterFormatXRGB
                  : premultiplied          ? kQdGRasterFormatPremultipliedARGB
                                           : kQdGRasterFormatARGB;
  raster.width = bitmap->width;
  raster.height = bitmap->height;
  raster.stride = bitmap->stride;
  raster.pixels = bitmap->pixels;
  return raster;
}

bool QdImageBitmapTransformColors(QdImageBitmap *bitmap, QdColorTransform *transform) {
  return QdColorTransformApply(transform, bitmap->width, bitmap->height, bitmap->stride,
                               bitmap->pixels);
}

// Points a header at a raster's pixels. Whatever block the header pointed to before is not freed,
// and the two now share memory.
void QdImageBitmapInitWithRaster(QdImageBitmap *header, const QdGRaster &raster) {
  header->width = raster.width;
  header->height = raster.height;
  header->stride = raster.stride;
  header->pixels = static_cast<uint32_t *>(raster.pixels);
  // The pixels are not read, so any format with alpha is assumed to hold both kinds of
  // transparency. QdImageBitmapCheckTransparency can narrow that down later.
  bool transparent = raster.format != kQdGRasterFormatXRGB;
  header->hasTransparency = transparent;
  header->hasPartialAlpha = transparent;
}

// A zeroed record with no pixel block, which has to be given its size and pixels, as
// QdImageBitmapInitWithRaster does, before other operations have anything to work on.
bool QdImageBitmapCreateHeader(QdImageBitmap **r_header) {
  void *record;
  if (!QdMemoryAllocate(sizeof(QdImageBitmap), &record)) return false;
  memset(record, 0, sizeof(QdImageBitmap));
  *r_header = static_cast<QdImageBitmap *>(record);
  return true;
}

bool QdImageBitmapCreateGImage(const QdImageBitmap *bitmap, bool premultiplied,
                               QdGImageRef *r_image) {
  QdGRaster raster = QdImageBitmapGetRaster(bitmap, premultiplied);
  return QdGImageCreateWithRaster(&raster, r_image);
}

// The frame must hold a bitmap on entry, and holds none afterwards even when false is returned, so
// a failed call cannot be retried on the same frame.
bool QdImageFrameTakeGImage(QdImageFrame *frame, bool premultiplied, QdGImageRef *r_image) {
  QdImageBitmap *bitmap = frame->bitmap;
  QdGRaster raster = QdImageBitmapGetRaster(bitmap, premultiplied);
  // The graphics library owns the pixel block from the call on, whatever its result, so the
  // record goes too: a frame must never keep pixels it no longer owns.
  bool made = QdGImageCreateWithRasterAndRelease(&raster, r_image);
  // Only the record is freed. QdImageBitmapDestroy would free the pixel block as well, which is no
  // longer ours.
  QdMemoryDeallocate(bitmap);
  frame->bitmap = nullptr;
  return made;
}

namespace {

// Three allocations, each failure undoing the earlier ones, so the caller gets a complete bitmap
// or none. Indices are one byte per pixel, so the stride equals the width.
bool CreateIndexedBitmap(uint32_t width, uint32_t height, bool cleared,
                         QdImageIndexedBitmap **r_bitmap) {
  uint64_t count = uint64_t(width) * height;
  if (count > SIZE_MAX / 2) return false;
  void *record, *indices, *colors;
  if (!QdMemoryAllocate(sizeof(QdImageIndexedBitmap), &record)) return false;
  if (!(cleared ? QdMemoryAllocate : QdMemoryAllocateUncleared)(size_t(count), &indices)) {
    QdMemoryDeallocate(record);
    return false;
  }
  // The table has its full 256 entries from the start, which lets colours be appended later
  // without reallocating.
  if (!QdMemoryAllocate(256 * sizeof(QdColor), &colors)) {
    QdMemoryDeallocate(indices);
    QdMemoryDeallocate(record);
    return false;
  }
  auto *bitmap = static_cast<QdImageIndexedBitmap *>(record);
  bitmap->width = width;
  bitmap->height = height;
  bitmap->stride = width;
  bitmap->indices = static_cast<uint8_t *>(indices);
  bitmap->colorCount = 0;
  // No entry can have the number 256, so this value means there is no transparent colour.
  bitmap->transparentIndex = 256;
  bitmap->colors = static_cast<QdColor *>(colors);
  *r_bitmap = bitmap;
  return true;
}

}  // namespace

bool QdImageIndexedBitmapCreate(uint32_t width, uint32_t height, QdImageIndexedBitmap **r_bitmap) {
  return CreateIndexedBitmap(width, height, true, r_bitmap);
}

bool QdImageIndexedBitmapCreateUncleared(uint32_t width, uint32_t height,
                                         QdImageIndexedBitmap **r_bitmap) {
  return CreateIndexedBitmap(width, height, false, r_bitmap);
}

void QdImageIndexedBitmapDestroy(QdImageIndexedBitmap *bitmap) {
  if (bitmap == nullptr) return;
  QdMemoryDeallocate(bitmap->colors);
  QdMemoryDeallocate(bitmap->indices);
  QdMemoryDeallocate(bitmap);
}

bool QdImageIndexedBitmapHasTransparentIndex(const QdImageIndexedBitmap *bitmap) {
  // The 256 given at creation is never below colorCount, which is at most 256, so one comparison
  // covers the case of no transparent entry.
  return bitmap->transparentIndex < bitmap->colorCount;
}

// Makes sure there is a transparent entry and can be called repeatedly: later calls find the first
// one. With 5 colours the new entry is number 5 and the count becomes 6. A full table without one
// fails unchanged.
bool QdImageIndexedBitmapAddTransparentIndex(QdImageIndexedBitmap *bitmap) {
  if (QdImageIndexedBitmapHasTransparentIndex(bitmap)) return true;
  if (bitmap->colorCount >= 256) return false;
  bitmap->transparentIndex = bitmap->colorCount;
  // The entry is stored as white, but its number is what marks it transparent. An opaque white
  // pixel gets a separate entry.
  bitmap->colors[bitmap->colorCount++] = {0xFFFF, 0xFFFF, 0xFFFF};
  return true;
}

bool QdImageIndexedBitmapToBitmap(const QdImageIndexedBitmap *bitmap, QdImageBitmap **r_bitmap) {
  uint32_t table[256] = {};
  for (uint32_t i = 0; i < bitmap->colorCount && i < 256; ++i) {
    const QdColor &c = bitmap->colors[i];
    // Table colours have 16 bits per channel and the high byte is kept. This undoes the widening
    // by 257 in QdImageBitmapToIndexedExact, so a round trip gives back the same opaque colours.
    table[i] = kAlphaMask | uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 |
               uint32_t(c.blue >> 8);
  }
  bool has_transparent = QdImageIndexedBitmapHasTransparentIndex(bitmap);
  // This must follow the loop, which has just given the entry an opaque colour.
  if (has_transparent) table[bitmap->transparentIndex] = 0;
  QdImageBitmap *result;
  if (!QdImageBitmapCreate(bitmap->width, bitmap->height, &result)) return false;
  bool used_transparent = false;
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    const uint8_t *in = bitmap->indices + uint64_t(y) * bitmap->stride;
    uint32_t *out = QdImageBitmapRow(result, y);
    for (uint32_t x = 0; x < bitmap->width; ++x) {
      uint32_t index = in[x];
      out[x] = index < bitmap->colorCount ? table[index] : 0;
      // A transparent entry that no pixel uses does not make the picture transparent. Table pixels
      // have alpha 0 or 255, so hasPartialAlpha stays 0 as created.
      used_transparent |= has_transparent && index == bitmap->transparentIndex;
    }
  }
  result->hasTransparency = used_transparent;
  *r_bitmap = result;
  return true;
}

// Each pixel is looked up first in a one-entry cache, then in the map, and only then added to the
// table. The transparent entry takes one of the 256 places, so a picture with clear pixels can
// have at most 255 opaque colours. Every failure frees the partial result and leaves *r_indexed
// unwritten.
bool QdImageBitmapToIndexedExact(const QdImageBitmap *bitmap, QdImageIndexedBitmap **r_indexed) {
  QdImageIndexedBitmap *indexed;
  if (!QdImageIndexedBitmapCreate(bitmap->width, bitmap->height, &indexed)) return false;
  std::unordered_map<uint32_t, uint8_t> seen;
  seen.reserve(257);
  // Alpha 0 never reaches the cache, so 0 can stand for "none yet".
  uint32_t last_pixel = 0;
  uint8_t last_index = 0;
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    const uint32_t *row = QdImageBitmapRow(bitmap, y);
    uint8_t *out = indexed->indices + uint64_t(y) * indexed->stride;
    for (uint32_t x = 0; x < bitmap->width; ++x) {
      uint32_t pixel = row[x], a = AlphaOf(pixel);
      if (a == 0) {
        // The first clear pixel adds the entry and later ones reuse it. Their hidden colours are
        // dropped, so all clear pixels share one index.
        if (!QdImageIndexedBitmapAddTransparentIndex(indexed)) {
          QdImageIndexedBitmapDestroy(indexed);
          return false;
        }
        out[x] = uint8_t(indexed->transparentIndex);
        continue;
      }
      // A table entry is either opaque or fully transparent, so partial alpha cannot be
      // represented exactly.
      if (a != 255) {
        QdImageIndexedBitmapDestroy(indexed);
        return false;
      }
      // Pictures repeat their last colour more often than not.
      if (pixel == last_pixel) {
        out[x] = last_index;
        continue;
      }
      auto found = seen.find(pixel);
      if (found != seen.end()) {
        out[x] = last_index = found->second;
        last_pixel = pixel;
        continue;
      }
      // This test comes before the append because it guards both the end of the colour table and
      // the 8-bit index.
      if (indexed->colorCount >= 256) {
        QdImageIndexedBitmapDestroy(indexed);
        return false;
      }
      uint32_t index = indexed->colorCount++;
      // Multiplying by 257 repeats the byte, so 0xAB becomes 0xABAB and 0xFF reaches the full
      // 0xFFFF.
      indexed->colors[index] = {uint16_t((pixel >> 16 & 0xFF) * 257),
                                uint16_t((pixel >> 8 & 0xFF) * 257),
                                uint16_t((pixel & 0xFF) * 257)};
      seen.emplace(pixel, uint8_t(index));
      out[x] = last_index = uint8_t(index);
      last_pixel = pixel;
    }
  }
  // The table keeps its room for 256 entries, so a transparent entry can still be added.
  *r_indexed = indexed;
  return true;
}

bool QdImageDataIsJpeg(QdDataRef data) {
  if (!DataStarts(data, 8, "\xFF\xD8\xFF", 3)) return false;
  // The length test above guarantees at least 9 bytes, so the fourth can be read. Just two values
  // are accepted here; data with 0xE1 in this place answers false.
  uint8_t fourth = QdDataGetBytePtr(data)[3];
  return fourth == 0xDB || fourth == 0xE0;
}

bool QdImageDataIsPng(QdDataRef data) {
  // The whole 8-byte signature is compared, and more than 7 bytes ensures that all of it is there.
  return DataStarts(data, 7, "\x89PNG\r\n\x1A\n", 8);
}

bool QdImageDataIsGif(QdDataRef data) {
  return DataStarts(data, 5, "GIF87a", 6) || DataStarts(data, 5, "GIF89a", 6);
}

bool QdImageDataIsBmp(QdDataRef data) {
  // Two letters decide, and nothing after them is examined, so other data that happens to begin
  // with BM also answers true.
  return DataStarts(data, 1, "BM", 2);
}

// Both wait wrappers use gScreen without a null test, so the display object must exist before they
// are called.
void QdScreenPingWait() {
  gScreen->pingWait();
}

void QdScreenWaitFor(double seconds, bool flag) {
  // The flag is passed on inverted: true here reaches the display object's wait as false.
  gScreen->wait(seconds, !flag, false);
}
