// Drag-image and clipboard DIBs (see clipboard_images.h).
#include "platform/linux-ui/clipboard_images.h"

#include <string.h>

#include <algorithm>

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace {

constexpr uint32_t kMaskRed = 0x00FF0000, kMaskGreen = 0x0000FF00, kMaskBlue = 0x000000FF,
                   kMaskAlpha = 0xFF000000;
constexpr uint32_t kWindowsColorSpace = 0x57696E20;
// The largest DIB made from an image file: 256 MiB, 8192 x 8192 pixels.
constexpr uint64_t kLargestDib = uint64_t(256) << 20;

void PutU32(std::string *out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = char((value >> (8 * i)) & 0xFF);
}

void PutU16(std::string *out, size_t at, uint16_t value) {
  (*out)[at] = char(value & 0xFF);
  (*out)[at + 1] = char(value >> 8);
}

// The shared head of every header: size, width, height, one plane, bits; the rest stays 0.
void PutHeader(std::string *out, uint32_t size, uint32_t width, int32_t height, uint16_t bits) {
  PutU32(out, 0, size);
  PutU32(out, 4, width);
  PutU32(out, 8, uint32_t(height));
  PutU16(out, 12, 1);
  PutU16(out, 14, bits);
}

// The masks and colour space of the 108- and 124-byte headers.
void PutMasks(std::string *out) {
  PutU32(out, 40, kMaskRed);
  PutU32(out, 44, kMaskGreen);
  PutU32(out, 48, kMaskBlue);
  PutU32(out, 52, kMaskAlpha);
  PutU32(out, 56, kWindowsColorSpace);
}

const uint32_t *Row(const QdGRaster &bitmap, uint32_t y) {
  return reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(bitmap.pixels) +
                                            size_t(y) * bitmap.stride);
}

// One premultiplied channel over white, kept apart from its neighbours.
uint32_t OverWhite(uint32_t pixel, int shift) {
  const uint32_t alpha = pixel >> 24;
  return std::min<uint32_t>(((pixel >> shift) & 0xFF) + 255 - alpha, 255);
}

bool Allocate(size_t header, uint64_t body, std::string *r_dib) {
  if (header + body > UINT32_MAX) return false;
  r_dib->assign(header + size_t(body), '\0');
  return true;
}

// Pixels copied whole, rows bottom-up or top-down behind the header.
void CopyRows(const QdGRaster &bitmap, size_t header, bool bottom_up, std::string *r_dib) {
  const size_t row_bytes = size_t(bitmap.width) * 4;
  for (uint32_t y = 0; y < bitmap.height; ++y) {
    const uint32_t source = bottom_up ? bitmap.height - 1 - y : y;
    memcpy(r_dib->data() + header + y * row_bytes, Row(bitmap, source), row_bytes);
  }
}

}  // namespace

uint32_t QdImageDragPixelColorKeyed(uint32_t pixel) {
  if ((pixel >> 24) == 0) return kQdDragImageColorKey;
  const uint32_t out = OverWhite(pixel, 16) << 16 | OverWhite(pixel, 8) << 8 | OverWhite(pixel, 0);
  return out == kQdDragImageColorKey ? 0x00020202 : out;
}

bool QdImageBitmapToDragDib(const QdGRaster &bitmap, bool with_alpha, std::string *r_dib) {
  const size_t header = with_alpha ? 108 : 40;
  if (!Allocate(header, uint64_t(bitmap.width) * 4 * bitmap.height, r_dib)) return false;
  PutHeader(r_dib, uint32_t(header), bitmap.width, -int32_t(bitmap.height), 32);
  if (with_alpha) PutMasks(r_dib);
  CopyRows(bitmap, header, false, r_dib);
  if (with_alpha) return true;
  uint8_t *pixels = reinterpret_cast<uint8_t *>(r_dib->data() + header);
  for (size_t i = 0; i < size_t(bitmap.width) * bitmap.height; ++i) {
    uint32_t pixel;
    memcpy(&pixel, pixels + i * 4, 4);
    pixel = QdImageDragPixelColorKeyed(pixel);
    memcpy(pixels + i * 4, &pixel, 4);
  }
  return true;
}

bool QdClipboardBitmapToDib24(const QdGRaster &bitmap, std::string *r_dib) {
  const uint64_t row = (uint64_t(bitmap.width) * 3 + 3) & ~uint64_t(3);
  if (!Allocate(40, row * bitmap.height, r_dib)) return false;
  PutHeader(r_dib, 40, bitmap.width, int32_t(bitmap.height), 24);
  for (uint32_t y = 0; y < bitmap.height; ++y) {
    const uint32_t *source = Row(bitmap, bitmap.height - 1 - y);
    uint8_t *out = reinterpret_cast<uint8_t *>(r_dib->data() + 40 + y * row);
    for (uint32_t x = 0; x < bitmap.width; ++x) {
      *out++ = uint8_t(OverWhite(source[x], 0));
      *out++ = uint8_t(OverWhite(source[x], 8));
      *out++ = uint8_t(OverWhite(source[x], 16));
    }
  }
  return true;
}

bool QdClipboardBitmapToDibV5(const QdGRaster &bitmap, std::string *r_dib) {
  if (!Allocate(124, uint64_t(bitmap.width) * 4 * bitmap.height, r_dib)) return false;
  PutHeader(r_dib, 124, bitmap.width, int32_t(bitmap.height), 32);
  PutMasks(r_dib);
  CopyRows(bitmap, 124, true, r_dib);
  return true;
}

bool QdClipboardImageFileToDibV5(const uint8_t *bytes, size_t count, std::string *r_dib) {
  if (count == 0) return false;
  GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
  // A few bytes can claim a picture of gigabytes: its size is checked before its pixels are
  // made, and a size of 0 asks the loader to make none.
  bool too_large = false;
  g_signal_connect(loader, "size-prepared",
                   G_CALLBACK(+[](GdkPixbufLoader *self, gint width, gint height, gpointer data) {
                     if (uint64_t(width) * uint64_t(height) * 4 <= kLargestDib) return;
                     *static_cast<bool *>(data) = true;
                     gdk_pixbuf_loader_set_size(self, 0, 0);
                   }),
                   &too_large);
  const bool written = gdk_pixbuf_loader_write(loader, bytes, count, nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf *frame =
      written && closed && !too_large ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  bool made = false;
  if (frame != nullptr && gdk_pixbuf_get_bits_per_sample(frame) == 8) {
    // The loader's straight RGB(A) bytes become premultiplied 0xAARRGGBB words, written
    // bottom-up behind the header as the version-5 DIB holds them.
    const uint32_t width = uint32_t(gdk_pixbuf_get_width(frame));
    const uint32_t height = uint32_t(gdk_pixbuf_get_height(frame));
    const uint32_t channels = uint32_t(gdk_pixbuf_get_n_channels(frame));
    const bool has_alpha = gdk_pixbuf_get_has_alpha(frame);
    const size_t stride = size_t(gdk_pixbuf_get_rowstride(frame));
    const guint8 *pixels = gdk_pixbuf_read_pixels(frame);
    made = Allocate(124, uint64_t(width) * 4 * height, r_dib);
    if (made) {
      PutHeader(r_dib, 124, width, int32_t(height), 32);
      PutMasks(r_dib);
    }
    for (uint32_t y = 0; made && y < height; ++y) {
      const guint8 *row = pixels + y * stride;
      uint8_t *out =
          reinterpret_cast<uint8_t *>(r_dib->data()) + 124 + size_t(height - 1 - y) * width * 4;
      for (uint32_t x = 0; x < width; ++x, out += 4) {
        const guint8 *p = row + x * channels;
        const uint32_t alpha = has_alpha ? p[3] : 255;
        uint32_t word = alpha << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        if (alpha != 255) word = QdGPixelPremultiply(word);
        memcpy(out, &word, 4);
      }
    }
  }
  g_object_unref(loader);
  return made;
}
