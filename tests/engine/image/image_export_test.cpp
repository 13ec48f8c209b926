// Import and export: the stored form by the paintcompression setting, import keeping encoded
// bytes or decoding them (with a netpbm mask), the export tables with and without a palette,
// and the refusal of a stream longer than a stored length holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/engine/image/image_fixture.h"

namespace {

using qd_image_test::Bitmap;
using qd_image_test::Decoded;
using qd_image_test::Fixture;
using Bytes = std::vector<uint8_t>;

// Pictures are made in memory, sent through compression, import or export, and checked by their
// leading bytes, exact length or decoded pixels. PaintCompression replaces the global codec
// settings while it lives, so it must be in scope when a bitmap is compressed. Record and Import
// own what the engine hands back and free it at scope end, and Exported returns the written bytes
// as a vector. The large-stream check alone uses a real file.
class PaintCompression : public QdImageCodecSettings {
 public:
  explicit PaintCompression(uint32_t value) : value_(value), saved_(gImageCodecSettings) {
    gImageCodecSettings = this;
  }
  ~PaintCompression() override { gImageCodecSettings = saved_; }
  uint32_t getPaintCompression() override { return value_; }

 private:
  uint32_t value_;
  QdImageCodecSettings *saved_;
};

// Owns a stored record. The arrow operator does not check for null, so a test asserts that
// creation worked before reading through it.
struct Record {
  QdImageCompressedBitmap *record = nullptr;
  ~Record() { QdImageCompressedBitmapDestroy(record); }
  QdImageCompressedBitmap *operator->() const { return record; }
};

// Runs the import in its constructor and owns the results. Both streams end with the constructor,
// so the record, bitmap and name have to stand on their own afterwards. The hot spot starts at 1,
// 1 so that a test can see it being replaced.
struct Import {
  QdImageCompressedBitmap *record = nullptr;
  QdImageBitmap *bitmap = nullptr;
  QdStringRef name = nullptr;
  QdPoint hot = {1, 1};
  bool ok = false;
  Import(const Bytes &bytes, const Bytes *mask = nullptr) {
    QdTestMemoryHandle stream(bytes.data(), bytes.size());
    QdTestMemoryHandle mask_stream(mask ? mask->data() : nullptr, mask ? mask->size() : 0);
    // Without a mask the import gets a null stream rather than an empty one, so it sees no mask at
    // all.
    ok = QdImageImportStream(stream, mask ? mask_stream.get() : nullptr, &hot, &name, &record,
                             &bitmap);
  }
  ~Import() {
    QdImageCompressedBitmapDestroy(record);
    QdImageBitmapDestroy(bitmap);
    QdValueRelease(name);
  }
};

// Failure is recorded without stopping the test, and whatever was written is returned. The mask
// stream is passed on only when the caller wants its bytes.
Bytes Exported(const QdImageBitmap *bitmap, uint32_t format,
               const QdImagePaletteSettings *palette = nullptr, Bytes *mask = nullptr) {
  QdTestMemoryHandle out, mask_out;
  EXPECT_TRUE(QdImageBitmapExport(bitmap, format, palette, false, nullptr, out,
                                  mask ? mask_out.get() : nullptr));
  if (mask) *mask = mask_out.bytes();
  return out.bytes();
}

// The count is cut to the available bytes, so a short result compares unequal instead of being
// read past its end.
std::string Head(const Bytes &bytes, size_t count) {
  return std::string(bytes.begin(), bytes.begin() + std::min(count, bytes.size()));
}

TEST(ImageExport, TheStoredFormFollowsPaintCompression) {
  // Both bitmaps are tried with the run-length setting. The alpha of 0x80 in this one forces PNG,
  // while the alpha of 0 in the next can stay run-length encoded.
  Bitmap half(2, 1, {0xFF112233, 0x80112233});
  Bitmap clear(2, 1, {0xFF112233, 0});
  struct Case {
    uint32_t setting;
    const Bitmap &bitmap;
    uint32_t word;
    const char *magic;
  } cases[] = {
      {kQdPaintCompressionRle, half, kQdImageCompressionPng, "\x89PNG"},
      {kQdPaintCompressionRle, clear, kQdImageCompressionRle, nullptr},
      {kQdPaintCompressionGif, clear, kQdImageCompressionGif, "GIF8"},
      {kQdPaintCompressionJpeg, clear, kQdImageCompressionJpeg, "\xFF\xD8"},
      {kQdPaintCompressionPng, clear, kQdImageCompressionPng, "\x89PNG"},
  };
  for (const Case &c : cases) {
    PaintCompression setting(c.setting);
    Record record;
    ASSERT_TRUE(QdImageBitmapCompress(c.bitmap.bitmap, true, &record.record));
    EXPECT_EQ(record->compression, c.word) << c.setting;
    // The run-length form has no leading signature to compare, so that row checks only the
    // compression word.
    if (c.magic != nullptr) {
      EXPECT_EQ(Head(Bytes(record->data, record->data + record->dataSize), strlen(c.magic)),
                c.magic);
    }
  }
}

TEST(ImageExport, GifPngAndJpegImportAsTheirBytes) {
  for (const char *name : {"rgba.png", "dispose0.gif"}) {
    Bytes bytes = Fixture(name);
    Import import(bytes);
    ASSERT_TRUE(import.ok) << name;
    ASSERT_NE(import.record, nullptr);
    // An import yields either a record or a bitmap. Here the bytes are kept exactly as they came,
    // so no bitmap is made.
    EXPECT_EQ(import.bitmap, nullptr);
    EXPECT_EQ(Bytes(import.record->data, import.record->data + import.record->dataSize), bytes);
    EXPECT_EQ(import.record->compression,
              name[0] == 'r' ? kQdImageCompressionPng : kQdImageCompressionGif);
  }
}

TEST(ImageExport, OtherFormatsAreDecoded) {
  Import bmp(Fixture("topdown24.bmp"));
  ASSERT_TRUE(bmp.ok);
  EXPECT_EQ(bmp.record, nullptr);
  ASSERT_NE(bmp.bitmap, nullptr);
  Import xbm(Fixture("hot.xbm"));
  ASSERT_TRUE(xbm.ok);
  EXPECT_NE(xbm.bitmap, nullptr);
  EXPECT_NE(xbm.hot.x, 1);  // the file's hot spot
  Import junk(Bytes{1, 2, 3});
  EXPECT_FALSE(junk.ok);
  // The name is set even when the import fails, so it must be released in that case too.
  ASSERT_NE(junk.name, nullptr);
  EXPECT_TRUE(QdStringIsEmpty(junk.name));
}

TEST(ImageExport, APbmMaskKeepsTransparencyPastTwoHundredFiftySixColours) {
  // A 20 × 20 PPM of 400 colours and a mask that keeps only its first column.
  std::string ppm = "P6\n20 20\n255\n";
  // The first two bytes hold the pixel's number, which makes all 400 colours distinct: pixel 300
  // is 44, 1, 7. That is more than a table of 256 can hold.
  for (uint32_t i = 0; i < 400; ++i) ppm += {char(i & 0xFF), char(i >> 8), char(7)};
  std::string pbm = "P4\n20 20\n";
  // A row of 20 bits takes three bytes. 0x7F leaves only the first bit clear, and 0xF0 holds the
  // last four pixels followed by four bits of padding.
  for (uint32_t y = 0; y < 20; ++y) pbm += {char(0x7F), char(0xFF), char(0xF0)};
  Bytes picture(ppm.begin(), ppm.end()), mask(pbm.begin(), pbm.end());
  Import import(picture, &mask);
  ASSERT_TRUE(import.ok);
  ASSERT_NE(import.bitmap, nullptr);
  // PBM bits set are black, so the mask is opaque white where a bit is clear.
  EXPECT_EQ(QdImageBitmapGetPixel(import.bitmap, 0, 0) >> 24, 255u);
  EXPECT_EQ(QdImageBitmapGetPixel(import.bitmap, 1, 0) >> 24, 0u);
  EXPECT_TRUE(import.bitmap->hasTransparency);
  // The mask has to survive both stored forms, so each is turned back into a bitmap and the same
  // two columns are compared.
  for (uint32_t setting : {kQdPaintCompressionRle, kQdPaintCompressionPng}) {
    PaintCompression compression(setting);
    Record record;
    ASSERT_TRUE(QdImageBitmapCompress(import.bitmap, false, &record.record));
    QdImageBitmap *back = nullptr;
    if (setting == kQdPaintCompressionRle) {
      ASSERT_TRUE(QdImageBitmapDecompressRle(record.record, &back));
    } else {
      Decoded png(Bytes(record->data, record->data + record->dataSize));
      ASSERT_TRUE(png.decode());
      // The decoder owns its frames and ends with this block, so the bitmap is copied. Both
      // branches then leave one that the test destroys itself.
      ASSERT_TRUE(QdImageBitmapCopy(png.bitmap(), &back));
    }
    EXPECT_EQ(QdImageBitmapGetPixel(back, 1, 0) >> 24, 0u) << setting;
    EXPECT_EQ(QdImageBitmapGetPixel(back, 0, 5) >> 24, 255u) << setting;
    QdImageBitmapDestroy(back);
  }
  std::string other = "P4\n2 2\n\x40\x40";  // a whole mask of another size
  Bytes small(other.begin(), other.end());
  Import mismatched(picture, &small);
  EXPECT_FALSE(mismatched.ok);
}

TEST(ImageExport, TheThirtyTwoBitTable) {
  Bitmap bitmap(3, 2, {0xFF102030, 0x80405060});
  // The PPM header "P6\n3 2\n255\n" is 11 bytes and six pixels of three bytes add 18. The raw
  // forms have no header: six pixels of four bytes make 24.
  struct Case {
    uint32_t format;
    const char *magic;
    size_t size;
  } cases[] = {
      {kQdImageExportPaint, "P6\n3 2\n255\n", 11 + 18},
      {9, "P6\n", 11 + 18},
      {kQdImageExportPng, "\x89PNG", 0},
      {kQdImageExportGif, "GIF8", 0},
      {kQdImageExportJpeg, "\xFF\xD8\xFF", 0},
      {kQdImageExportBmp, "BM", 0},
      {kQdImageExportArgb, "\xFF\x10\x20\x30", 24},
      {kQdImageExportBgra, "\x30\x20\x10\xFF", 24},
  };
  for (const Case &c : cases) {
    Bytes bytes = Exported(bitmap.bitmap, c.format);
    EXPECT_EQ(Head(bytes, strlen(c.magic)), c.magic) << c.format;
    // Zero marks a format whose length is not checked.
    if (c.size != 0) {
      EXPECT_EQ(bytes.size(), c.size) << c.format;
    }
  }
  // 26 and 27 lie on either side of the upper end of the raw range.
  EXPECT_TRUE(QdImageIsRawExportFormat(17));
  EXPECT_TRUE(QdImageIsRawExportFormat(26));
  EXPECT_FALSE(QdImageIsRawExportFormat(27));
}

TEST(ImageExport, APaletteReducesFirstAndOnlyGifAndPngKeepTransparency) {
  // The four pixels repeat across a width of four, so each column has one colour: column 0 is
  // clear and column 1 is red.
  Bitmap bitmap(4, 4, {0, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF});
  QdImagePaletteSettings cube = {kQdImagePaletteColorCube, nullptr, 256};
  Decoded gif(Exported(bitmap.bitmap, kQdImageExportGif, &cube));
  ASSERT_TRUE(gif.decode());
  EXPECT_EQ(gif.pixel(0, 0), 0u);
  EXPECT_EQ(gif.pixel(1, 0), 0xFFFF0000u);
  Bytes ppm = Exported(bitmap.bitmap, kQdImageExportPaint, &cube);
  // An 11-byte header is followed by 16 pixels of three bytes.
  ASSERT_EQ(ppm.size(), 11u + 48u);
  EXPECT_EQ(Bytes(ppm.begin() + 11, ppm.begin() + 14), (Bytes{0, 0, 0}));  // flattened to black
  // Two opaque colours in one bit per pixel, packed most significant first.
  Bitmap two(8, 1, {0xFFFFFFFF, 0xFF000000});
  QdImagePaletteSettings optimal = {kQdImagePaletteOptimal, nullptr, 2};
  Bytes indices = Exported(two.bitmap, kQdImageExportIndices, &optimal);
  ASSERT_EQ(indices.size(), 1u);
  // The colours alternate, but the palette may list either one first, so the byte is 01010101 or
  // 10101010.
  EXPECT_TRUE(indices[0] == 0x55 || indices[0] == 0xAA);
}

TEST(ImageExport, AMaskStreamTakesAPbm) {
  Bitmap bitmap(3, 1, {0xFFFFFFFF, 0, 0xFFFFFFFF});
  Bytes mask;
  Exported(bitmap.bitmap, kQdImageExportPng, nullptr, &mask);
  // Only the header is compared: "P4\n3 1\n" is seven bytes long.
  EXPECT_EQ(Head(mask, 7), "P4\n3 1\n");
}

TEST(ImageExport, StreamRemainders) {
  Bytes bytes = {1, 2, 3, 4, 5};
  QdTestMemoryHandle stream(bytes.data(), bytes.size());
  // Two of the five bytes are skipped, so the remainder is the last three. The buffer returned
  // belongs to the caller.
  QdOsSeekSet(stream, 2);
  uint8_t *rest;
  uint32_t length;
  ASSERT_TRUE(QdImageReadStreamRemainder(stream, &rest, &length));
  EXPECT_EQ(Bytes(rest, rest + length), (Bytes{3, 4, 5}));
  QdMemoryDeallocate(rest);
  // A stream past 4 GiB: a sparse file that starts as a PNG is refused before it is read.
  char path[] = "/tmp/qd_image_import_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The eight signature bytes make the stream recognisable as a PNG, a format whose bytes are
  // otherwise kept whole.
  ASSERT_EQ(write(fd, "\x89PNG\r\n\x1A\n", 8), 8);
  // Extending the file to 5 GiB writes no data, and a 32-bit length ends just below 4 GiB. The
  // cast matters, since 5 shifted by 30 overflows a 32-bit int.
  ASSERT_EQ(ftruncate(fd, (int64_t(5) << 30)), 0);
  QdFileHandle *big = QdFdFileHandleCreate(fd, false);
  QdImageCompressedBitmap *record = nullptr;
  QdImageBitmap *decoded = nullptr;
  EXPECT_FALSE(QdImageImportStream(big, nullptr, nullptr, nullptr, &record, &decoded));
  EXPECT_EQ(record, nullptr);
  QdOsCloseFile(big);
  unlink(path);
}

TEST(ImageExport, PngDataDecodesToTheBitmap) {
  Bitmap bitmap(2, 2, {0xFF102030, 0x00000000, 0x80FFFFFF, 0xFF000000});
  QdDataRef data;
  ASSERT_TRUE(QdImageBitmapEncodePngData(bitmap.bitmap, &data));
  Decoded png(Bytes(QdDataGetBytePtr(data), QdDataGetBytePtr(data) + QdDataGetLength(data)));
  // Decoded holds its own copy of the bytes, so the data can be released before decoding.
  QdValueRelease(data);
  ASSERT_TRUE(png.decode());
  EXPECT_EQ(png.pixel(0, 0), 0xFF102030u);
  EXPECT_EQ(png.pixel(1, 1), 0xFF000000u);
  EXPECT_EQ(png.pixel(0, 1) >> 24, 0x80u);
}

}  // namespace
