// Drag-image and clipboard DIBs (see clipboard_images.h).
#include "platform/linux-ui/clipboard_images.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <libdeflate.h>
#include <png.h>
#include <setjmp.h>
#include <zlib.h>

#include "foundation/api/byte_order.h"

namespace {

constexpr uint32_t kMaskRed = 0x00FF0000, kMaskGreen = 0x0000FF00, kMaskBlue = 0x000000FF,
                   kMaskAlpha = 0xFF000000;
constexpr uint32_t kWindowsColorSpace = 0x57696E20;
// The largest DIB made from an image file: 256 MiB, 8192 x 8192 pixels.
constexpr uint64_t kLargestDib = uint64_t(256) << 20;

void PutU32(std::string *out, size_t at, uint32_t value) {
  QdWriteLE32(reinterpret_cast<uint8_t *>(out->data() + at), value);
}

void PutU16(std::string *out, size_t at, uint16_t value) {
  QdWriteLE16(reinterpret_cast<uint8_t *>(out->data() + at), value);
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

// c x a / 255 rounded, as the engine premultiplies its pixels.
inline uint8_t Premultiplied(uint32_t channel, uint32_t alpha) {
  const uint32_t t = channel * alpha + 0x80;
  return uint8_t((t + (t >> 8)) >> 8);
}

// Blue, green, red, alpha bytes with straight colour become premultiplied in place; opaque
// pixels are left as they are. Branch-free, so the compiler can vectorise it.
void PremultiplyBgra(uint8_t *pixels, size_t count) {
  for (size_t i = 0; i < count; ++i, pixels += 4) {
    const uint32_t alpha = pixels[3];
    pixels[0] = Premultiplied(pixels[0], alpha);
    pixels[1] = Premultiplied(pixels[1], alpha);
    pixels[2] = Premultiplied(pixels[2], alpha);
  }
}

bool TooLarge(uint64_t width, uint64_t height) {
  return width * height * 4 > kLargestDib;
}

// The version-5 DIB of width x height pixels, header written and pixels zero (transparent).
bool AllocateDibV5(uint32_t width, uint32_t height, std::string *r_dib) {
  if (!Allocate(124, uint64_t(width) * 4 * height, r_dib)) return false;
  PutHeader(r_dib, 124, width, int32_t(height), 32);
  PutMasks(r_dib);
  return true;
}

// A PNG read through libpng's progressive reader, the way the desktop's image loader reads
// one, so that the two take and refuse the same files. libpng reports errors by a long jump
// back into DecodePng, so no object with a destructor lives in the frames between.
struct PngRead {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string *dib = nullptr;  // null for a check that keeps no pixels
  uint8_t *pixels = nullptr;   // the DIB's rows, bottom-up
  png_uint_32 width = 0, height = 0;
  bool has_alpha = false;
  bool started = false;  // the header was read and the pixels' place made
};

void PngFail(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

void PngWarn(png_structp, png_const_charp) {}

// After the header: the image loader's transformations (8 bits per channel, palette and grey
// as RGB, the transparent colour as alpha), then blue first and opaque alpha filled in, and
// the DIB made.
void PngHeaderRead(png_structp png, png_infop info) {
  PngRead *read = static_cast<PngRead *>(png_get_progressive_ptr(png));
  read->width = png_get_image_width(png, info);
  read->height = png_get_image_height(png, info);
  if (TooLarge(read->width, read->height)) png_error(png, "too large");
  if (read->dib != nullptr) {
    const int color = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA)
      png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (read->dib != nullptr) {
    read->has_alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
    if (png_get_rowbytes(png, info) != size_t(read->width) * 4 ||
        !AllocateDibV5(read->width, read->height, read->dib))
      png_error(png, "no room");
    read->pixels = reinterpret_cast<uint8_t *>(read->dib->data()) + 124;
  }
  read->started = true;
}

void PngRowRead(png_structp png, png_bytep row, png_uint_32 y, int) {
  PngRead *read = static_cast<PngRead *>(png_get_progressive_ptr(png));
  if (read->pixels == nullptr || row == nullptr || y >= read->height) return;
  // Rows of later passes of an interlaced file fill in the pixels of earlier ones.
  png_progressive_combine_row(png, read->pixels + size_t(read->height - 1 - y) * read->width * 4,
                              row);
}

// True when every byte was taken without an error and the header was among them: a file whose
// image data stops early still decodes (the rows not reached stay transparent), as the
// desktop's image loader takes such files; a corrupt chunk, a bad row filter or a picture
// whose DIB would pass the limit does not.
bool DecodePng(PngRead *read, const uint8_t *bytes, size_t count) {
  if (setjmp(png_jmpbuf(read->png)) != 0) return false;
  png_set_progressive_read_fn(read->png, read, PngHeaderRead, PngRowRead, nullptr);
  png_process_data(read->png, read->info, const_cast<png_bytep>(bytes), count);
  return read->started;
}

// The PNG's answer and, with r_dib, its DIB.
bool PngFileToDibV5(const uint8_t *bytes, size_t count, std::string *r_dib) {
  PngRead read;
  read.dib = r_dib;
  read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngWarn);
  read.info = read.png != nullptr ? png_create_info_struct(read.png) : nullptr;
  const bool made = read.info != nullptr && DecodePng(&read, bytes, count);
  if (made && r_dib != nullptr && read.has_alpha)
    PremultiplyBgra(read.pixels, size_t(read.width) * read.height);
  png_destroy_read_struct(&read.png, &read.info, nullptr);
  return made;
}

bool IsPngFile(const uint8_t *bytes, size_t count) {
  return count >= 8 && png_sig_cmp(bytes, 0, 8) == 0;
}

// One chunk of a PNG file, its CRC found right.
struct PngChunk {
  uint32_t type;
  const uint8_t *data;
  uint32_t length;
};

constexpr uint32_t PngType(const char (&name)[5]) {
  return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
         uint32_t(uint8_t(name[2])) << 8 | uint8_t(name[3]);
}

// The chunk at *io_at, which moves past it; false at the end of the bytes, for a chunk that
// does not fit in them and for a wrong CRC.
bool NextPngChunk(const uint8_t *bytes, size_t count, size_t *io_at, PngChunk *r_chunk) {
  const size_t at = *io_at;
  if (count - at < 12) return false;
  const uint32_t length = QdReadBE32(bytes + at);
  if (length > 0x7FFFFFFF || count - at - 12 < length) return false;
  const uint8_t *typed = bytes + at + 4;
  if (crc32(crc32(0, nullptr, 0), typed, length + 4) != QdReadBE32(typed + 4 + length))
    return false;
  *r_chunk = {QdReadBE32(typed), typed + 4, length};
  *io_at = at + 12 + length;
  return true;
}

// The rows of a plain PNG as they are inflated: each must start with a known filter type, and
// there must be exactly as many bytes as the rows hold.
struct PlainPngRows {
  uint64_t row_bytes;  // the filter type byte and the pixels
  uint64_t total;      // bytes the rows hold
  uint64_t seen = 0;
  uint32_t adler = 1;

  bool take(const uint8_t *bytes, size_t count) {
    if (count > total - seen) return false;
    adler = libdeflate_adler32(adler, bytes, count);
    // The first row that starts in these bytes.
    uint64_t start = (seen + row_bytes - 1) / row_bytes * row_bytes;
    for (; start < seen + count; start += row_bytes)
      if (bytes[start - seen] >= PNG_FILTER_VALUE_LAST) return false;
    seen += count;
    return true;
  }
};

// Inflates the zlib stream split over the IDAT chunks into the rows; true when it is whole and
// right and nothing follows it. The 2-byte header is checked here and the Adler-32 trailer
// against the rows, so the deflate data is inflated raw: the same inflater the full decode
// uses, with the same 32 KiB window.
bool InflatePlainPngRows(const std::vector<PngChunk> &idats, PlainPngRows *rows) {
  std::string stream;  // only the header and the trailer are gathered here
  size_t chunk = 0, offset = 0;
  auto gather = [&](size_t wanted) {
    while (stream.size() < wanted && chunk < idats.size()) {
      const size_t take = std::min<size_t>(wanted - stream.size(), idats[chunk].length - offset);
      stream.append(reinterpret_cast<const char *>(idats[chunk].data + offset), take);
      offset += take;
      if (offset == idats[chunk].length) ++chunk, offset = 0;
    }
    return stream.size() == wanted;
  };
  if (!gather(2)) return false;
  const uint8_t cmf = uint8_t(stream[0]), flg = uint8_t(stream[1]);
  // Deflate with a 32 KiB window, no preset dictionary, a right header check.
  if (cmf != 0x78 || (flg & 0x20) != 0 || (cmf * 256 + flg) % 31 != 0) return false;

  z_stream z = {};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  std::vector<uint8_t> out(64 * 1024);
  int status = Z_OK;
  bool right = true;
  while (right && status == Z_OK && chunk < idats.size()) {
    z.next_in = const_cast<Bytef *>(idats[chunk].data + offset);
    z.avail_in = uInt(idats[chunk].length - offset);
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      status = inflate(&z, Z_NO_FLUSH);
      right = (status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR) &&
              rows->take(out.data(), out.size() - z.avail_out);
    } while (right && status == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
    offset = idats[chunk].length - z.avail_in;
    if (offset == idats[chunk].length) ++chunk, offset = 0;
    // No progress: right only when this chunk's bytes are used up.
    if (status == Z_BUF_ERROR) {
      right = right && z.avail_in == 0;
      status = Z_OK;
    }
  }
  inflateEnd(&z);
  if (!right || status != Z_STREAM_END || rows->seen != rows->total) return false;
  stream.clear();
  return gather(4) && chunk == idats.size() &&
         QdReadBE32(reinterpret_cast<const uint8_t *>(stream.data())) == rows->adler;
}

// The first frame of any file the desktop's image loader takes, and whether it decoded; null
// when it does not or when its DIB would pass the limit. The caller releases the loader.
GdkPixbuf *LoadFrame(const uint8_t *bytes, size_t count, GdkPixbufLoader **r_loader) {
  GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
  *r_loader = loader;
  // A few bytes can claim a picture of gigabytes: its size is checked before its pixels are
  // made, and a size of 0 asks the loader to make none.
  bool too_large = false;
  g_signal_connect(loader, "size-prepared",
                   G_CALLBACK(+[](GdkPixbufLoader *self, gint width, gint height, gpointer data) {
                     if (!TooLarge(uint64_t(width), uint64_t(height))) return;
                     *static_cast<bool *>(data) = true;
                     gdk_pixbuf_loader_set_size(self, 0, 0);
                   }),
                   &too_large);
  const bool written = gdk_pixbuf_loader_write(loader, bytes, count, nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf *frame =
      written && closed && !too_large ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  return frame != nullptr && gdk_pixbuf_get_bits_per_sample(frame) == 8 ? frame : nullptr;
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
  if (IsPngFile(bytes, count)) return PngFileToDibV5(bytes, count, r_dib);
  GdkPixbufLoader *loader = nullptr;
  GdkPixbuf *frame = LoadFrame(bytes, count, &loader);
  bool made = false;
  if (frame != nullptr) {
    // The loader's straight RGB(A) bytes become premultiplied blue, green, red, alpha, written
    // bottom-up behind the header as the version-5 DIB holds them.
    const uint32_t width = uint32_t(gdk_pixbuf_get_width(frame));
    const uint32_t height = uint32_t(gdk_pixbuf_get_height(frame));
    const uint32_t channels = uint32_t(gdk_pixbuf_get_n_channels(frame));
    const bool has_alpha = gdk_pixbuf_get_has_alpha(frame);
    const size_t stride = size_t(gdk_pixbuf_get_rowstride(frame));
    const guint8 *pixels = gdk_pixbuf_read_pixels(frame);
    made = AllocateDibV5(width, height, r_dib);
    for (uint32_t y = 0; made && y < height; ++y) {
      const guint8 *row = pixels + y * stride;
      uint8_t *out =
          reinterpret_cast<uint8_t *>(r_dib->data()) + 124 + size_t(height - 1 - y) * width * 4;
      for (uint32_t x = 0; x < width; ++x, out += 4) {
        const guint8 *p = row + x * channels;
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
        out[3] = has_alpha ? p[3] : 255;
      }
      if (has_alpha) PremultiplyBgra(out - size_t(width) * 4, width);
    }
  }
  g_object_unref(loader);
  return made;
}

bool QdClipboardImageFileDecodes(const uint8_t *bytes, size_t count) {
  if (count == 0) return false;
  if (IsPngFile(bytes, count))
    return QdClipboardPlainPngDecodes(bytes, count) || PngFileToDibV5(bytes, count, nullptr);
  GdkPixbufLoader *loader = nullptr;
  const bool decodes = LoadFrame(bytes, count, &loader) != nullptr;
  g_object_unref(loader);
  return decodes;
}

bool QdClipboardPlainPngDecodes(const uint8_t *bytes, size_t count) {
  if (!IsPngFile(bytes, count)) return false;
  size_t at = 8;
  PngChunk header;
  if (!NextPngChunk(bytes, count, &at, &header) || header.type != PngType("IHDR") ||
      header.length != 13)
    return false;
  const uint32_t width = QdReadBE32(header.data), height = QdReadBE32(header.data + 4);
  const uint8_t depth = header.data[8], color = header.data[9];
  uint32_t channels = 0;
  const bool wide = depth == 8 || depth == 16;
  if (color == PNG_COLOR_TYPE_GRAY && (wide || depth == 1 || depth == 2 || depth == 4))
    channels = 1;
  else if (color == PNG_COLOR_TYPE_GRAY_ALPHA && wide)
    channels = 2;
  else if (color == PNG_COLOR_TYPE_RGB && wide)
    channels = 3;
  else if (color == PNG_COLOR_TYPE_RGB_ALPHA && wide)
    channels = 4;
  // Else a palette, which the quick test leaves to the full decode, or no colour type at all.
  // Compression, filter method and interlacing all 0; within the decoder's own limits and the
  // DIB's.
  if (channels == 0 || header.data[10] != 0 || header.data[11] != 0 || header.data[12] != 0 ||
      width == 0 || height == 0 || width > PNG_USER_WIDTH_MAX || height > PNG_USER_HEIGHT_MAX ||
      TooLarge(width, height))
    return false;
  PlainPngRows rows;
  rows.row_bytes = 1 + (uint64_t(width) * channels * depth + 7) / 8;
  rows.total = rows.row_bytes * height;

  PngChunk chunk = {};
  bool has_significant_bits = false;
  std::vector<PngChunk> idats;
  while (NextPngChunk(bytes, count, &at, &chunk) && chunk.type != PngType("IEND")) {
    if (chunk.type == PngType("IDAT")) {
      // Consecutive, none empty, none longer than the rows (well inside the decoder's limit).
      if (chunk.length == 0 || chunk.length > rows.total ||
          (!idats.empty() && idats.back().data + idats.back().length + 12 != chunk.data))
        return false;
      idats.push_back(chunk);
    } else if (chunk.type == PngType("sBIT") && !has_significant_bits && idats.empty() &&
               chunk.length == channels) {
      for (uint32_t i = 0; i < channels; ++i)
        if (chunk.data[i] == 0 || chunk.data[i] > depth) return false;
      has_significant_bits = true;
    } else {
      return false;
    }
  }
  return chunk.type == PngType("IEND") && chunk.length == 0 && at == count && !idats.empty() &&
         InflatePlainPngRows(idats, &rows);
}
