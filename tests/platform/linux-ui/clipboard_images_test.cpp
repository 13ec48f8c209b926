// The version-5 DIB of an image file and the check that a file decodes: PNG files of every
// colour type, depth and interlacing, whole, cut short and corrupt, give the answer and the
// bytes the desktop's image loader gives; the quick test of plain PNG files never changes an
// answer; the companion an own item offers is made only when read, with the same bytes.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "graphics/graphics.h"
#include "platform/linux-ui/clipboard_images.h"
#include "platform/linux-ui/linux_ui.h"
#include "tests/platform/linux-ui/clipboard_support.h"

namespace {

const uint8_t *Bytes(const std::string &text) {
  return reinterpret_cast<const uint8_t *>(text.data());
}

// The DIB made as the image loader decodes the file: its straight pixels premultiplied,
// bottom-up, behind the 124-byte header; false when the loader takes no picture from it.
bool LoaderDib(const std::string &file, std::string *r_dib) {
  GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
  const bool written = gdk_pixbuf_loader_write(loader, Bytes(file), file.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf *frame = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (frame != nullptr) {
    const int width = gdk_pixbuf_get_width(frame), height = gdk_pixbuf_get_height(frame);
    const int channels = gdk_pixbuf_get_n_channels(frame);
    const int stride = gdk_pixbuf_get_rowstride(frame);
    const guint8 *pixels = gdk_pixbuf_read_pixels(frame);
    r_dib->assign(124, '\0');
    for (int y = height - 1; y >= 0; --y) {
      for (int x = 0; x < width; ++x) {
        const guint8 *p = pixels + y * stride + x * channels;
        const uint32_t alpha = channels == 4 ? p[3] : 255;
        uint32_t word = alpha << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        if (alpha != 255) word = QdGPixelPremultiply(word);
        r_dib->append(reinterpret_cast<const char *>(&word), 4);
      }
    }
  }
  g_object_unref(loader);
  return frame != nullptr;
}

struct PngKind {
  const char *name;
  int color;
  int depth;
  bool interlaced;
  bool transparent_colour;
};

// A 7 x 5 PNG of the kind, written by libpng: varied samples (alpha too, partial and zero),
// a palette of 16 entries with some translucent, a gamma chunk that the decoding ignores.
std::string WritePng(const PngKind &kind) {
  constexpr int kWidth = 7, kHeight = 5;
  std::string file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return std::string();
  }
  png_set_write_fn(
      png, &file,
      [](png_structp self, png_bytep data, png_size_t count) {
        static_cast<std::string *>(png_get_io_ptr(self))
            ->append(reinterpret_cast<char *>(data), count);
      },
      nullptr);
  png_set_IHDR(png, info, kWidth, kHeight, kind.depth, kind.color,
               kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_gAMA(png, info, 0.7);
  png_color palette[16];
  png_byte alphas[16];
  for (int i = 0; i < 16; ++i) {
    palette[i] = {png_byte(i * 17), png_byte(255 - i * 13), png_byte(i * 5)};
    alphas[i] = png_byte(i % 3 == 0 ? 0 : 255 - i * 9);
  }
  if (kind.color == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, palette, 16);
    if (kind.transparent_colour) png_set_tRNS(png, info, alphas, 16, nullptr);
  } else if (kind.transparent_colour) {
    png_color_16 key = {};
    key.red = key.green = key.blue = key.gray = 3;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  const int sample_bytes = kind.depth == 16 ? 2 : 1;
  std::vector<std::vector<png_byte>> rows(kHeight);
  std::vector<png_bytep> pointers;
  for (int y = 0; y < kHeight; ++y) {
    std::vector<png_byte> &row = rows[y];
    row.assign(png_get_rowbytes(png, info), 0);
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < channels; ++c) {
        const uint32_t max = (1u << kind.depth) - 1;
        uint32_t sample = uint32_t(x * 37 + y * 91 + c * 53) % (max + 1);
        if (kind.color == PNG_COLOR_TYPE_PALETTE) sample %= 16;
        if (c == 3 || (c == 1 && channels == 2)) sample = (x + y) % 4 == 0 ? 0 : sample;
        if (x == 0 && y == 0) sample = 3;  // the transparent colour, where there is one
        if (kind.depth < 8) {
          const int bit = (x * kind.depth) % 8;
          row[x * kind.depth / 8] |= png_byte(sample << (8 - kind.depth - bit));
        } else if (sample_bytes == 2) {
          sample = sample * 0x0101 ^ (x * 0x0F);
          row[(x * channels + c) * 2] = png_byte(sample >> 8);
          row[(x * channels + c) * 2 + 1] = png_byte(sample);
        } else {
          row[x * channels + c] = png_byte(sample);
        }
      }
    }
    pointers.push_back(row.data());
  }
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return file;
}

const PngKind kKinds[] = {
    {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
    {"rgba interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
    {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
    {"rgb", PNG_COLOR_TYPE_RGB, 8, false, false},
    {"rgb key", PNG_COLOR_TYPE_RGB, 8, false, true},
    {"rgb 16 interlaced", PNG_COLOR_TYPE_RGB, 16, true, false},
    {"grey", PNG_COLOR_TYPE_GRAY, 8, false, false},
    {"grey 1", PNG_COLOR_TYPE_GRAY, 1, false, false},
    {"grey 2 key", PNG_COLOR_TYPE_GRAY, 2, false, true},
    {"grey alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
    {"grey alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false},
    {"palette", PNG_COLOR_TYPE_PALETTE, 4, false, false},
    {"palette alpha", PNG_COLOR_TYPE_PALETTE, 4, false, true},
    {"palette alpha interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, true},
};

TEST(ClipboardImagesTest, PngFilesOfEveryKindGiveTheImageLoadersPixels) {
  for (const PngKind &kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const std::string file = WritePng(kind);
    ASSERT_FALSE(file.empty());
    std::string expected, dib;
    ASSERT_TRUE(LoaderDib(file, &expected));
    EXPECT_TRUE(QdClipboardImageFileDecodes(Bytes(file), file.size()));
    ASSERT_TRUE(QdClipboardImageFileToDibV5(Bytes(file), file.size(), &dib));
    ASSERT_EQ(dib.size(), expected.size());
    EXPECT_EQ(dib.substr(124), expected.substr(124));
  }
}

// A cut or a flipped byte anywhere: the answer is the image loader's, and so are the pixels of
// a file that is whole. The rows a cut file lacks are transparent (the loader shows a
// placeholder of its own there).
TEST(ClipboardImagesTest, PngFilesCutShortOrCorruptAnswerAsTheImageLoaderDoes) {
  const std::string whole = WritePng(kKinds[0]);
  std::vector<std::string> files;
  for (size_t length = 0; length < whole.size(); ++length) files.push_back(whole.substr(0, length));
  for (size_t at = 8; at < whole.size(); ++at) {
    files.push_back(whole);
    files.back()[at] ^= 0x41;
  }
  files.push_back(whole + "trailing bytes");
  int decoded = 0, refused = 0;
  for (const std::string &file : files) {
    SCOPED_TRACE(testing::Message() << "file of " << file.size() << " bytes");
    std::string expected, dib;
    const bool loads = LoaderDib(file, &expected);
    EXPECT_EQ(QdClipboardImageFileDecodes(Bytes(file), file.size()), loads);
    ASSERT_EQ(QdClipboardImageFileToDibV5(Bytes(file), file.size(), &dib), loads);
    if (loads && file.size() >= whole.size()) EXPECT_EQ(dib.substr(124), expected.substr(124));
    (loads ? decoded : refused) += 1;
  }
  // Both answers come up often enough to mean something.
  EXPECT_GT(decoded, 10);
  EXPECT_GT(refused, 10);
}

// PNG files put together chunk by chunk, so each can break one rule and still have right CRCs.
std::string BigEndian(uint32_t value) {
  return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string Chunk(const char *type, const std::string &data) {
  const std::string typed = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(typed.data()), uInt(typed.size()));
  return BigEndian(uint32_t(data.size())) + typed + BigEndian(uint32_t(crc));
}

std::string Zlib(const std::string &raw) {
  uLongf length = compressBound(uLong(raw.size()));
  std::string out(length, '\0');
  compress2(reinterpret_cast<Bytef *>(out.data()), &length,
            reinterpret_cast<const Bytef *>(raw.data()), uLong(raw.size()), 9);
  out.resize(length);
  return out;
}

struct PlainPng {
  uint32_t width = 7, height = 5;
  uint8_t depth = 8, color = PNG_COLOR_TYPE_RGB_ALPHA, interlace = 0;
  std::string before;  // chunks between IHDR and IDAT
  std::string after;   // chunks between IDAT and IEND
  std::string raw;     // the filtered rows; made by Rows() when empty
  std::function<void(std::string *)> change_stream;  // applied to the zlib stream
  size_t idat_size = 0;  // split the stream into IDATs of this size (0: one)
  std::string tail;      // bytes after IEND

  // Rows of bytes in short runs (so the stream is shorter than the rows, as the quick test
  // wants), the rows with the filter types 0-4 in turn.
  std::string Rows() const {
    const int channels = color == PNG_COLOR_TYPE_GRAY ? 1 : color == PNG_COLOR_TYPE_RGB ? 3 : 4;
    const size_t row_bytes = (size_t(width) * channels * depth + 7) / 8;
    std::string rows;
    for (uint32_t y = 0; y < height; ++y) {
      rows += char(y % 5);
      for (size_t x = 0; x < row_bytes; ++x) rows += char(x / 8 * 31 + y * 7);
    }
    return rows;
  }

  std::string File() const {
    std::string header = BigEndian(width) + BigEndian(height);
    header += {char(depth), char(color), 0, 0, char(interlace)};
    std::string stream = Zlib(raw.empty() ? Rows() : raw);
    if (change_stream) change_stream(&stream);
    std::string idats;
    const size_t step = idat_size == 0 ? stream.size() : idat_size;
    for (size_t at = 0; at < stream.size(); at += step) idats += Chunk("IDAT", stream.substr(at, step));
    return "\x89PNG\r\n\x1a\n" + Chunk("IHDR", header) + before + idats + after +
           Chunk("IEND", "") + tail;
  }
};

// The quick test takes only files it can be sure of; whatever it says, the answer to an add is
// the full decode's, and a file it takes the full decode takes too.
TEST(ClipboardImagesTest, TheQuickPngTestTakesOnlyPlainWholeFilesAndNeverChangesTheAnswer) {
  const std::string palette(48, '\x40');
  struct Case {
    const char *name;
    std::function<void(PlainPng *)> make;
    bool quick;
  } cases[] = {
      {"plain", [](PlainPng *) {}, true},
      {"with sBIT", [](PlainPng *p) { p->before = Chunk("sBIT", "\x08\x08\x05\x08"); }, true},
      {"one-byte IDATs", [](PlainPng *p) { p->idat_size = 1; }, true},
      {"grey of 1 bit",
       [](PlainPng *p) { p->color = PNG_COLOR_TYPE_GRAY, p->depth = 1, p->width = 200; }, true},
      {"rgb of 16 bits", [](PlainPng *p) { p->color = PNG_COLOR_TYPE_RGB, p->depth = 16; }, true},
      {"unknown filter type",
       [](PlainPng *p) {
         p->raw = p->Rows();
         p->raw[(p->raw.size() / 5) * 2] = 5;
       },
       false},
      {"wrong Adler-32", [](PlainPng *p) { p->change_stream = [](std::string *z) { z->back() ^= 1; }; },
       false},
      {"a row short", [](PlainPng *p) { p->raw = p->Rows(), p->raw.resize(p->raw.size() / 5 * 4); },
       false},
      {"a byte too many", [](PlainPng *p) { p->raw = p->Rows() + '\0'; }, false},
      {"bytes after the stream",
       [](PlainPng *p) { p->change_stream = [](std::string *z) { *z += "xy"; }; }, false},
      {"a 1 KiB window",
       [](PlainPng *p) {
         p->change_stream = [](std::string *z) {
           (*z)[0] = 0x28;
           (*z)[1] = char(31 - (0x28 * 256) % 31);
         };
       },
       false},
      {"bytes after IEND", [](PlainPng *p) { p->tail = "more"; }, false},
      {"sBIT of 0", [](PlainPng *p) { p->before = Chunk("sBIT", std::string("\x08\x08\x00\x08", 4)); },
       false},
      {"sBIT past the depth", [](PlainPng *p) { p->before = Chunk("sBIT", "\x08\x09\x08\x08"); },
       false},
      {"two sBIT",
       [](PlainPng *p) { p->before = Chunk("sBIT", "\x08\x08\x08\x08") + Chunk("sBIT", "\x08\x08\x08\x08"); },
       false},
      {"sBIT after IDAT", [](PlainPng *p) { p->after = Chunk("sBIT", "\x08\x08\x08\x08"); }, false},
      {"gAMA", [](PlainPng *p) { p->before = Chunk("gAMA", BigEndian(45455)); }, false},
      {"an unknown critical chunk", [](PlainPng *p) { p->before = Chunk("QDXX", "1"); }, false},
      {"a palette",
       [&](PlainPng *p) {
         p->color = PNG_COLOR_TYPE_PALETTE;
         p->before = Chunk("PLTE", palette);
       },
       false},
      {"interlaced", [](PlainPng *p) { p->interlace = 1; }, false},
      {"a depth RGBA lacks", [](PlainPng *p) { p->depth = 4; }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PlainPng png;
    c.make(&png);
    const std::string file = png.File();
    std::string dib;
    const bool decodes = QdClipboardImageFileToDibV5(Bytes(file), file.size(), &dib);
    const bool quick = QdClipboardPlainPngDecodes(Bytes(file), file.size());
    EXPECT_EQ(quick, c.quick);
    if (quick) EXPECT_TRUE(decodes);
    EXPECT_EQ(QdClipboardImageFileDecodes(Bytes(file), file.size()), decodes);
  }

  // A CRC that is wrong anywhere, and a cut anywhere, leave the answer to the full decode.
  const std::string whole = PlainPng().File();
  for (size_t at = 8; at < whole.size(); ++at) {
    std::string flipped = whole;
    flipped[at] ^= 0x10;
    EXPECT_FALSE(QdClipboardPlainPngDecodes(Bytes(flipped), flipped.size())) << "byte " << at;
    EXPECT_FALSE(QdClipboardPlainPngDecodes(Bytes(whole), at)) << "cut at " << at;
  }
}

TEST(ClipboardImagesTest, TheDibCompanionIsMadeWhenFirstReadWithTheSameBytes) {
  const std::string file = WritePng(kKinds[0]);
  std::string expected;
  ASSERT_TRUE(QdClipboardImageFileToDibV5(Bytes(file), file.size(), &expected));

  QdRawClipboardBase *raw = new QdDetachedRawClipboard;
  QdRawClipboardItem *item = raw->createNewItem();
  ASSERT_TRUE(item->addRepresentation("PNG", ClipData(file)));
  // Read through the provider, as another program's request does, and through the item.
  QdClipboardDataProvider *provider = item->getDataProvider();
  ASSERT_EQ(provider->getCount(), 2u);
  EXPECT_EQ(provider->getTypeAt(1), "CF_DIBV5");
  EXPECT_EQ(ClipBytes(provider->lookup("cf_dibv5")), expected);
  QdAutoRef<QdDataRef> dib(item->fetchRepresentationByType("CF_DIBV5")->copyData());
  EXPECT_EQ(ClipBytes(dib), expected);
  EXPECT_EQ(dib.get(), provider->lookup("CF_DIBV5"));  // made once

  // The same bytes again in a new value, then bytes that do not decode, then good ones: the
  // answer kept for the last file never stands for another.
  const std::string broken = file.substr(0, 40) + std::string(20, 'x') + file.substr(60);
  std::string unused;
  ASSERT_FALSE(LoaderDib(broken, &unused));
  ASSERT_TRUE(item->addRepresentation("PNG", ClipData(file)));
  EXPECT_FALSE(item->addRepresentation("PNG", ClipData(broken)));
  EXPECT_FALSE(item->addRepresentation("PNG", ClipData(broken)));
  const std::string other = WritePng(kKinds[3]);
  ASSERT_TRUE(LoaderDib(other, &expected));
  ASSERT_TRUE(item->addRepresentation("png", ClipData(other)));
  EXPECT_EQ(ClipBytes(provider->lookup("CF_DIBV5")).substr(124), expected.substr(124));
  item->release();
  raw->release();
}

}  // namespace
