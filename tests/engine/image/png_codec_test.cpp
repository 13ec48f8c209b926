// PNG: the transforms to pixel words, the flags (partial palette alpha read from the pixels),
// the pHYs density both ways, the writer's choice of colour type, and the failures: a truncated
// file and a header beyond the limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/image/image_fixture.h"

namespace {

using qd_image_test::Bitmap;
using qd_image_test::Decoded;
using qd_image_test::Encoded;
using qd_image_test::Fixture;

TEST(ImagePng, DecodesEachColourTypeToPixelWords) {
  struct Case {
    const char *file;
    // Row 0 from the left, as alpha, red, green and blue from the high byte down. Only the pixels
    // listed are compared.
    std::vector<uint32_t> pixels;
    // Partial stands for an alpha strictly between 0 and 0xFF: 0x8000FF00 calls for it, while the
    // opaque rows expect neither flag.
    bool transparency, partial;
  } cases[] = {
      {"grey1.png", {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000}, false, false},
      {"palette_trns.png", {0x00FF0000, 0x8000FF00, 0xFF0000FF}, true, true},
      {"rgba.png", {0xFFFF0000, 0x800000FF}, true, true},
      {"gamma0.png", {0xFFC86432}, false, false},
      {"rgb16_interlaced.png", {0xFF12569A}, false, false},
  };
  for (const Case &c : cases) {
    Decoded png(Fixture(c.file));
    ASSERT_TRUE(png.decode()) << c.file;
    for (uint32_t x = 0; x < c.pixels.size(); ++x)
      EXPECT_EQ(png.pixel(x, 0), c.pixels[x]) << c.file << " " << x;
    EXPECT_EQ(png.bitmap()->hasTransparency, c.transparency) << c.file;
    EXPECT_EQ(png.bitmap()->hasPartialAlpha, c.partial) << c.file;
  }
}

TEST(ImagePng, DensityFromPhys) {
  struct Case {
    const char *file;
    uint8_t flags;
    double density;
  } cases[] = {{"phys2835.png", kQdImageMetadataDensity, 72}, {"phys_unit0.png", 0, 0}};
  for (const Case &c : cases) {
    Decoded png(Fixture(c.file));
    QdImageMetadata metadata;
    // The call has to succeed for both files: a density that is not given shows as flags 0 and
    // value 0, not as a failure.
    ASSERT_TRUE(png.loader()->getMetadata(&metadata));
    EXPECT_EQ(metadata.flags, c.flags) << c.file;
    EXPECT_EQ(metadata.density, c.density) << c.file;
  }
}

TEST(ImagePng, FailuresLeaveNoFrame) {
  Decoded truncated(Fixture("truncated.png"));
  uint32_t width, height;
  // The header is whole, so the size can still be read; only decoding meets the cut.
  ASSERT_TRUE(truncated.loader()->getGeometry(&width, &height));
  EXPECT_FALSE(truncated.decode());
  Decoded huge(Fixture("huge.png"));  // 100,000 a side, refused before anything is allocated
  EXPECT_FALSE(huge.loader()->getGeometry(&width, &height));
  EXPECT_FALSE(huge.decode());
}

// The colour type byte of a written file's header, and whether a chunk is present.
uint8_t ColourType(const std::vector<uint8_t> &png) {
  // The signature takes 8 bytes, the chunk's length and name 8, width and height 8 and the bit
  // depth 1, which puts the colour type at offset 25.
  return png[25];
}
bool HasChunk(const std::vector<uint8_t> &png, const char *kind) {
  // Exactly four letters are compared, without the terminating zero.
  return std::search(png.begin(), png.end(), kind, kind + 4) != png.end();
}

std::vector<uint8_t> WritePng(const Bitmap &b, const QdImageMetadata *options = nullptr) {
  return Encoded([&](QdFileHandle *out, uint32_t *count) {
    return QdImageBitmapEncodePng(b.bitmap, options, out, count);
  });
}

TEST(ImagePng, WriterChoosesPaletteOnlyForExactColours) {
  std::vector<uint32_t> many;
  // The largest value, 299 * 101 = 30199, stays in the low 16 bits, so alpha remains 0xFF and the
  // 300 colours are distinct, more than the 256 a palette can hold.
  for (uint32_t i = 0; i < 300; ++i) many.push_back(0xFF000000u | i * 101);
  Bitmap rgb(300, 1, many);
  std::vector<uint8_t> written = WritePng(rgb);
  EXPECT_EQ(ColourType(written), 2);
  Decoded back(written);
  ASSERT_TRUE(back.decode());
  EXPECT_EQ(back.pixel(299, 0), many[299]);
  EXPECT_FALSE(back.bitmap()->hasTransparency);

  many.resize(200);
  Bitmap palette(200, 1, many);
  written = WritePng(palette);
  EXPECT_EQ(ColourType(written), 3);
  EXPECT_EQ(written[24], 8);  // bit depth 8 whatever the count
  EXPECT_FALSE(HasChunk(written, "tRNS"));

  // One fully clear colour still fits the palette, as an entry whose alpha goes into tRNS.
  many.push_back(0);
  Bitmap holes(201, 1, many);
  written = WritePng(holes);
  EXPECT_EQ(ColourType(written), 3);
  EXPECT_TRUE(HasChunk(written, "tRNS"));
  Decoded holes_back(written);
  ASSERT_TRUE(holes_back.decode());
  // Only alpha is compared, since the colour under a clear pixel does not show.
  EXPECT_EQ(holes_back.pixel(200, 0) >> 24, 0u);

  // Half alpha moves the image to type 6, RGBA, although its 201 colours would fit a palette.
  many.back() = 0x80FFFFFF;
  Bitmap partial(201, 1, many);
  written = WritePng(partial);
  EXPECT_EQ(ColourType(written), 6);
  Decoded partial_back(written);
  ASSERT_TRUE(partial_back.decode());
  EXPECT_EQ(partial_back.pixel(200, 0), 0x80FFFFFFu);
}

TEST(ImagePng, WriterGivesDensityAsPixelsPerMetre) {
  Bitmap b(1, 1, {0xFF000000});
  QdImageMetadata options = {kQdImageMetadataDensity, 72};
  std::vector<uint8_t> written = WritePng(b, &options);
  auto at = std::search(written.begin(), written.end(), "pHYs", "pHYs" + 4);
  ASSERT_NE(at, written.end());
  // The chunk's data follows its four letters: 4 bytes across, 4 down, then the unit at +12, where
  // 1 is the metre. 72 / 0.0254 = 2834.6 is cut to 2834.
  EXPECT_EQ(QdReadBE32(&*(at + 4)), 2834u);
  EXPECT_EQ(*(at + 12), 1);
  Decoded back(written);
  QdImageMetadata metadata;
  ASSERT_TRUE(back.loader()->getMetadata(&metadata));
  // 2834 * 0.0254 = 71.98, so the reader has to round for the density to come back as exactly 72.
  EXPECT_EQ(metadata.density, 72);
}

}  // namespace
