// The version-5 DIB of an image file and the check that a file decodes: PNG files of every
// colour type, depth and interlacing, whole, cut short and corrupt, give the answer and the
// bytes the desktop's image loader gives; the companion an own item offers is made only when
// read, with the same bytes.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "graphics/graphics.h"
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
