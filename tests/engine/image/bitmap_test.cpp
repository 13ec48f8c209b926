// The bitmap records: the transparency summary, area copies with their clipping, alpha
// premultiplication, masks, exact indexing by first appearance and back, raster views, frame
// take-over and the clipboard sniffers.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/image/image_fixture.h"

namespace {

using qd_image_test::Bitmap;

// Runs the bitmap operations on tiny pictures and compares pixels, flags and formats with values
// worked out by hand. A pixel is a 32-bit word with alpha in the top byte, then red, green and
// blue. The flags hasTransparency and hasPartialAlpha are shared state: the scan derives them from
// the pixels, while premultiplication and the raster views go by the flags, so a test that writes
// pixels directly has to set the flags or scan first. Bitmaps and indexed bitmaps returned through
// a pointer are destroyed by the test.
TEST(ImageBitmap, TransparencyScanSetsFlagsByAlpha) {
  // Alpha 0xFF sets neither flag, 0 sets transparency alone, and 0x80 sets both.
  struct Case {
    uint32_t pixel;
    bool transparency, partial;
  } cases[] = {{0xFF102030, false, false}, {0x00102030, true, false}, {0x80102030, true, true}};
  for (const Case &c : cases) {
    // The pixel under test sits between two opaque ones, so a scan that looked just at the ends
    // would miss it.
    Bitmap b(3, 1, {0xFF000000, c.pixel, 0xFFFFFFFF});
    QdImageBitmapCheckTransparency(b.bitmap);
    EXPECT_EQ(b->hasTransparency, c.transparency) << std::hex << c.pixel;
    EXPECT_EQ(b->hasPartialAlpha, c.partial) << std::hex << c.pixel;
  }
  Bitmap cleared(2, 2);
  // Clearing marks the bitmap transparent but leaves this flag as it was, although no pixel has
  // partial alpha afterwards.
  cleared->hasPartialAlpha = true;
  QdImageBitmapClear(cleared.bitmap);
  EXPECT_TRUE(cleared->hasTransparency);
  EXPECT_TRUE(cleared->hasPartialAlpha);
  // Column 5 lies outside the two columns; such a read answers 0.
  EXPECT_EQ(QdImageBitmapGetPixel(cleared.bitmap, 5, 0), 0u);
  EXPECT_FALSE(QdImageBitmapIsTransparent(nullptr));
}

TEST(ImageBitmap, CopyAreaRaisesEachNegativeCoordinateAlone) {
  Bitmap source(3, 1, {0xFF000001, 0xFF000002, 0xFF000003});
  Bitmap destination(4, 1, {0xFF0000AA, 0xFF0000AA, 0xFF0000AA, 0xFF0000AA});
  // The source column -2 is raised to 0 while the destination column stays 1, so the first source
  // pixel lands in column 1. Moving both together would put it in column 3. The width of 5 is cut
  // to the three pixels there are, which fill columns 1 to 3.
  QdImageBitmapCopyArea(source.bitmap, destination.bitmap, -2, 0, 1, 0, 5, 1);
  EXPECT_EQ(destination.at(0, 0), 0xFF0000AAu);
  EXPECT_EQ(destination.at(1, 0), 0xFF000001u);
  EXPECT_EQ(destination.at(3, 0), 0xFF000003u);

  QdImageBitmap *part;
  source->pixels[1] = 0x40000002;
  // The pixel was written directly, so the flags are set by hand; the copy below is expected to
  // carry them.
  source->hasTransparency = source->hasPartialAlpha = true;
  ASSERT_TRUE(QdImageBitmapCopyRect(source.bitmap, {1, 0, 2, 1}, &part));
  EXPECT_EQ(part->width, 2u);
  EXPECT_EQ(QdImageBitmapGetPixel(part, 0, 0), 0x40000002u);
  EXPECT_TRUE(part->hasPartialAlpha);
  QdImageBitmapDestroy(part);
  // A rectangle reaching past the source leaves the rest transparent.
  ASSERT_TRUE(QdImageBitmapCopyRect(source.bitmap, {2, 0, 3, 1}, &part));
  EXPECT_EQ(QdImageBitmapGetPixel(part, 0, 0), 0xFF000003u);
  EXPECT_EQ(QdImageBitmapGetPixel(part, 2, 0), 0u);
  EXPECT_TRUE(part->hasTransparency);
  QdImageBitmapDestroy(part);
}

TEST(ImageBitmap, PremultiplyAndUnpremultiply) {
  Bitmap b(3, 1, {0x80FF8000, 0x00FFFFFF, 0x64C80000});
  // Both flags are forced clear although the pixels have alpha below 255, to show that the flags
  // decide.
  b->hasTransparency = b->hasPartialAlpha = false;
  QdImageBitmapPremultiply(b.bitmap);  // flags clear: nothing happens
  EXPECT_EQ(b.at(0, 0), 0x80FF8000u);
  // Without this scan the next call would find the flags clear and again change nothing.
  QdImageBitmapCheckTransparency(b.bitmap);
  QdImageBitmapPremultiply(b.bitmap);
  // At alpha 128, red 255 becomes 128 (0x80) and green 128 becomes 128 × 128 / 255 = 64 (0x40). A
  // pixel of alpha 0 loses its colour altogether.
  EXPECT_EQ(b.at(0, 0), 0x80804000u);
  EXPECT_EQ(b.at(1, 0), 0u);
  // Alpha 100 with a channel 200: 200 × 255 / 100 = 510 is held at 255, not wrapped to 254.
  Bitmap over(1, 1, {0x64C80000});
  over->hasTransparency = true;
  QdImageBitmapUnpremultiply(over.bitmap);
  EXPECT_EQ(over.at(0, 0), 0x64FF0000u);
  Bitmap clamped(1, 1, {0x64C83200});
  clamped->hasTransparency = true;
  QdImageBitmapUnpremultiplyClamped(clamped.bitmap);
  // Red 200 exceeds alpha 100 and ends at 255; green 50 becomes 50 × 255 / 100 = 127.5, kept as
  // 127 (0x7F).
  EXPECT_EQ(clamped.at(0, 0), 0x64FF7F00u);
  Bitmap lowered(2, 1, {0x64C83200, 0x00FFFFFF});
  QdImageBitmapClampToAlpha(lowered.bitmap);
  // Nothing is scaled here: a channel above alpha is lowered to it, so red 200 becomes 100 (0x64)
  // and green 50 stays.
  EXPECT_EQ(lowered.at(0, 0), 0x64643200u);
  EXPECT_EQ(lowered.at(1, 0), 0u);
}

TEST(ImageBitmap, MasksRoundTripMostSignificantBitFirst) {
  Bitmap b(10, 1);
  // 0xA0 is 10100000, which sets columns 0 and 2; 0x40 in the second byte sets column 8 + 1 = 9.
  // Ten pixels need two bytes a row.
  uint8_t mask[2] = {0xA0, 0x40};
  QdImageBitmapApplyMask(b.bitmap, mask, 2);
  EXPECT_TRUE(b->hasTransparency);
  EXPECT_EQ(b.at(0, 0) >> 24, 0xFFu);
  EXPECT_EQ(b.at(1, 0) >> 24, 0u);
  EXPECT_EQ(b.at(9, 0) >> 24, 0xFFu);
  // Starting from ones shows that extraction writes the zeros too, including the six bits past
  // column 9.
  uint8_t out[2] = {0xFF, 0xFF};
  QdImageBitmapExtractMask(b.bitmap, out, 2, 0);
  EXPECT_EQ(out[0], 0xA0);
  EXPECT_EQ(out[1], 0x40);
}

TEST(ImageBitmap, ExactIndexingNumbersColoursByFirstAppearance) {
  std::vector<uint32_t> pixels;
  // Green falls from 255 to 0, so numbering by first appearance gives green 255 index 0, where a
  // table sorted upwards would put it last.
  for (uint32_t i = 0; i < 256; ++i) pixels.push_back(0xFF000000u | (255 - i) << 8);
  Bitmap full(256, 1, pixels);
  QdImageIndexedBitmap *indexed;
  ASSERT_TRUE(QdImageBitmapToIndexedExact(full.bitmap, &indexed));
  EXPECT_EQ(indexed->colorCount, 256u);
  EXPECT_EQ(indexed->indices[0], 0);
  // The 16-bit palette channel holds the 8-bit value widened, 0xFF becoming 0xFFFF.
  EXPECT_EQ(indexed->colors[0].green, 0xFFFF);
  EXPECT_EQ(indexed->indices[255], 255);
  QdImageIndexedBitmapDestroy(indexed);

  pixels.push_back(0);  // a further transparent pixel needs a 257th entry
  Bitmap more(257, 1, pixels);
  EXPECT_FALSE(QdImageBitmapToIndexedExact(more.bitmap, &indexed));
  // An indexed bitmap has one fully transparent entry and nowhere to keep alpha 0x80, so the
  // conversion refuses.
  Bitmap partial(2, 1, {0xFF000000, 0x80000000});
  EXPECT_FALSE(QdImageBitmapToIndexedExact(partial.bitmap, &indexed));

  // The indices come out as 0, 1, 0, 2: the repeated colour reuses its entry, and the transparent
  // pixel takes one of its own.
  Bitmap small(4, 1, {0xFF112233, 0, 0xFF112233, 0xFF445566});
  ASSERT_TRUE(QdImageBitmapToIndexedExact(small.bitmap, &indexed));
  EXPECT_EQ(indexed->colorCount, 3u);
  EXPECT_EQ(indexed->transparentIndex, 1u);
  EXPECT_EQ(indexed->colors[1].red, 0xFFFF);  // the transparent entry is white
  QdImageBitmap *back;
  ASSERT_TRUE(QdImageIndexedBitmapToBitmap(indexed, &back));
  EXPECT_EQ(QdImageBitmapGetPixel(back, 0, 0), 0xFF112233u);
  // The way back gives 0 for the transparent entry, not the white stored in the palette.
  EXPECT_EQ(QdImageBitmapGetPixel(back, 1, 0), 0u);
  EXPECT_EQ(QdImageBitmapGetPixel(back, 3, 0), 0xFF445566u);
  EXPECT_TRUE(back->hasTransparency);
  EXPECT_FALSE(back->hasPartialAlpha);
  QdImageBitmapDestroy(back);
  QdImageIndexedBitmapDestroy(indexed);
}

TEST(ImageBitmap, RasterViewsAndFrameTakeOver) {
  Bitmap b(2, 2);
  EXPECT_EQ(QdImageBitmapGetRaster(b.bitmap, false).format, kQdGRasterFormatXRGB);
  // The format follows the flag, not the pixels; once it is set, the second argument chooses
  // between premultiplied and straight alpha.
  b->hasTransparency = true;
  EXPECT_EQ(QdImageBitmapGetRaster(b.bitmap, true).format, kQdGRasterFormatPremultipliedARGB);
  EXPECT_EQ(QdImageBitmapGetRaster(b.bitmap, false).format, kQdGRasterFormatARGB);

  QdImageBitmap *pixels;
  ASSERT_TRUE(QdImageBitmapCreate(3, 2, &pixels));
  QdImageBitmapFill(pixels, 0xFF336699);
  QdImageFrame frame = {pixels, 0, 1, 1};
  QdGImageRef image;
  ASSERT_TRUE(QdImageFrameTakeGImage(&frame, false, &image));
  // The image has taken the bitmap over, so the test releases the image and does not destroy the
  // bitmap.
  EXPECT_EQ(frame.bitmap, nullptr);
  EXPECT_EQ(QdGImageGetWidth(image), 3u);
  uint32_t pixel;
  ASSERT_TRUE(QdGImageGetPixel(image, 1, 1, &pixel));
  EXPECT_EQ(pixel & 0xFFFFFF, 0x336699u);
  QdGImageRelease(image);
}

TEST(ImageBitmap, ClipboardSniffersCountBytes) {
  // The JPEG rows differ in length or in the fourth byte: nine bytes pass, the same start with
  // eight fails, and 0xE1 in place of 0xE0 fails.
  struct Case {
    std::vector<uint8_t> bytes;
    bool (*sniff)(QdDataRef);
    bool expected;
  } cases[] = {
      {{0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0, 0}, QdImageDataIsJpeg, true},
      {{0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0}, QdImageDataIsJpeg, false},
      {{0xFF, 0xD8, 0xFF, 0xE1, 0, 0, 0, 0, 0}, QdImageDataIsJpeg, false},
      {{0x89, 'P', 'N', 'G', 13, 10, 26, 10}, QdImageDataIsPng, true},
      {{'G', 'I', 'F', '8', '9', 'a'}, QdImageDataIsGif, true},
      {{'G', 'I', 'F', '8', '9', 'b'}, QdImageDataIsGif, false},
      {{'B', 'M'}, QdImageDataIsBmp, true},
      {{'B'}, QdImageDataIsBmp, false},
  };
  for (const Case &c : cases) {
    QdDataRef data;
    ASSERT_TRUE(QdDataCreateWithBytes(c.bytes.data(), uint32_t(c.bytes.size()), &data));
    EXPECT_EQ(c.sniff(data), c.expected) << c.bytes.size();
    QdValueRelease(data);
  }
}

}  // namespace
