// The image control: content from bytes and pixels, the tag-14 record (palette, extended
// block, blend ink of old files, a missing file), animation and rotation, icon placement and
// the property rules (hot spot, frames, angle, image and mask data), and what printers and
// screens are handed to draw.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "engine/image/image.h"
#include "engine/print/print.h"
#include "engine/stack/stack.h"
#include "tests/engine/image/image_fixture.h"
#include "tests/engine/stack/stack_io_support.h"

namespace {

using qd_image_test::Fixture;

// Exercises the image control from content to drawing: pictures are set from pixels or encoded
// bytes, written to a record and read back, altered through properties, and drawn to a screen or
// print context. The fixture initialises the stack and image libraries and the picture cache
// before a test runs. Its helpers make an image of one colour, read a pixel under a lock, copy
// what a context shows, and pass an image through a save and load. The images and snapshots they
// return belong to the test, which deletes or releases them.
class ImageControlTest : public testing::Test {
 protected:
  void SetUp() override {
    QdStackLibraryInitialize();
    QdImageLibraryInitialize();
    QdImageRepCacheInitialize();
  }
  // An image of w x h opaque pixels of one colour, stored through setBitmap.
  static QdImage *Solid(uint32_t w, uint32_t h, uint32_t pixel) {
    QdImage *image = new QdImage;
    image->rect = {0, 0, uint16_t(w), uint16_t(h)};
    QdImageBitmap *bitmap = nullptr;
    EXPECT_TRUE(QdImageBitmapCreate(w, h, &bitmap));
    QdImageBitmapFill(bitmap, pixel);
    // The scan has to follow the fill, so that the flags describe the new pixels when the image
    // takes them.
    QdImageBitmapCheckTransparency(bitmap);
    EXPECT_TRUE(image->setBitmap(bitmap, true));
    // setBitmap leaves this bitmap with the caller, so it is destroyed here while the image stays
    // usable.
    QdImageBitmapDestroy(bitmap);
    return image;
  }
  static uint32_t PixelAt(QdImage *image, uint32_t x, uint32_t y) {
    QdImageBitmap *bitmap = nullptr;
    // A failed lock returns a value that none of the tests expects, so it shows up as a mismatch.
    if (!image->lockBitmap(&bitmap, false, true)) return 0xDEADBEEF;
    // The pixel is read while the lock is held, since the bitmap may not be used after the unlock.
    const uint32_t pixel = QdImageBitmapGetPixel(bitmap, x, y);
    image->unlockBitmap(bitmap);
    return pixel;
  }
  // What the context shows, or null.
  static QdGImageRef Snapshot(QdGraphicsContext &dc) {
    QdGContextRef context = nullptr;
    if (!dc.lockGContext(context)) return nullptr;
    QdGImageRef drawn = nullptr;
    // A failed copy is turned into null, and the context is unlocked either way.
    if (!QdGContextCopyImage(context, &drawn)) drawn = nullptr;
    dc.unlockGContext(context);
    return drawn;
  }
  static QdImage *Reloaded(QdImage *image, uint32_t version = kQdStackFileVersionNewest) {
    // The same version goes to the writer and the reader, because the layout of the record depends
    // on it.
    return ReadRecord<QdImage>(WrittenRecord(image, version), version);
  }
};

TEST_F(ImageControlTest, PngBytesShowAndKeepTheirBytes) {
  const std::vector<uint8_t> png = Fixture("gamma0.png");
  QdImage image;
  ASSERT_TRUE(image.setEncodedBytes(png.data(), uint32_t(png.size())));
  EXPECT_EQ(image.getCompression(), uint32_t(kQdImageCompressionPng));
  QdAutoRef<QdDataRef> data;
  ASSERT_TRUE(image.copyCompressedData(&data));
  // The length is settled first, as the comparison below reads png.size() bytes from the data.
  ASSERT_EQ(QdDataGetLength(data), png.size());
  EXPECT_EQ(memcmp(QdDataGetBytePtr(data), png.data(), png.size()), 0);
}

// A dynamic image without adornments is a direct layer, unless it holds a vector drawing.
TEST_F(ImageControlTest, OnlyRasterImagesAreDirectLayers) {
  // The smallest drawing used here is a four-byte start followed by two floats, both 4.0, at
  // offsets 4 and 8.
  uint8_t drawing[12] = {'Z', 'T', 'D', 0};
  const float side = 4.0f;
  memcpy(drawing + 4, &side, 4);
  memcpy(drawing + 8, &side, 4);
  const std::vector<uint8_t> png = Fixture("gamma0.png");
  const struct {
    const uint8_t *bytes;
    size_t length;
    bool direct;
  } cases[] = {{png.data(), png.size(), true}, {drawing, sizeof drawing, false}};
  for (const auto &c : cases) {
    QdImage image;
    image.extraFlags |= kQdExtraFlagNoFocusBorder;
    ASSERT_TRUE(image.setEncodedBytes(c.bytes, uint32_t(c.length)));
    image.layerId = 1;
    image.setRequestedLayerMode(kQdLayerModeDynamic);
    image.layerDirty |= 1;
    // Both images stay dynamic; the direct flag alone tells the raster picture from the drawing.
    EXPECT_EQ(image.computeEffectiveLayerMode(true), kQdLayerModeDynamic);
    EXPECT_EQ((image.layerFlags & kQdLayerFlagDirect) != 0, c.direct) << c.direct;
  }
}

// Hiding an image gives up its use of the picture, unless hidden images keep theirs.
TEST_F(ImageControlTest, HidingReleasesThePictureUnlessHiddenImagesKeepIt) {
  const std::vector<uint8_t> png = Fixture("gamma0.png");
  for (const bool buffered : {false, true}) {
    gImageBufferHiddenImages = buffered;
    QdImage image;
    ASSERT_TRUE(image.setEncodedBytes(png.data(), uint32_t(png.size())));
    // This use brings the count to 1, and hiding must either give it back or leave it there.
    image.retainRep();
    ASSERT_EQ(image.repUseCount, 1);
    image.hideCleanup();
    EXPECT_EQ(image.repUseCount, buffered ? 1 : 0) << buffered;
  }
  // The setting is global and outlives the test, so it goes back to false for the tests that
  // follow.
  gImageBufferHiddenImages = false;
}

TEST_F(ImageControlTest, TheRecordKeepsPictureHotSpotAngleAndExtendedBlock) {
  QdImage *image = Solid(3, 2, 0xFF336699);
  image->hotSpotX = 2;
  image->resizeQuality = 2;
  image->setCenterRect(nullptr);
  // The rectangle has a height of 0 and must still count as a centre rectangle after loading.
  QdRectangle centre = {1, 1, 1, 0};
  image->setCenterRect(&centre);
  QdImage *loaded = Reloaded(image);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->hotSpotX, 2);
  EXPECT_EQ(loaded->resizeQuality, 2);
  EXPECT_TRUE(loaded->hasCenterRect());
  EXPECT_EQ(loaded->centerRect.width, 1);
  // (2, 1) is the last pixel of the 3 × 2 picture, so a record cut short would show here.
  EXPECT_EQ(PixelAt(loaded, 2, 1), 0xFF336699u);
  delete loaded;
  delete image;
}

TEST_F(ImageControlTest, OldFilesStoreBlendAsAnInk) {
  // With opacity 50 the old file holds ink 18, which is loaded as the ink itself. With opacity 70
  // it holds 0x9e, whose bit 0x80 is set, and loading then restores ink 29 together with the
  // opacity.
  struct Case {
    uint8_t opacity, ink;
  } const cases[] = {{50, 18}, {70, 0x9e}};
  for (const Case &c : cases) {
    QdImage image;
    image.rect = {0, 0, 4, 4};
    image.ink = 29;
    image.opacity = c.opacity;
    const Bytes bytes = WrittenRecord(&image, 2400);
    QdImage *loaded = ReadRecord<QdImage>(bytes, 2400);
    ASSERT_NE(loaded, nullptr);
    // Writing for the old version changes what is stored, not the ink of the live image.
    EXPECT_EQ(image.ink, 29);
    if (c.ink & 0x80) {
      EXPECT_EQ(loaded->ink, 29);
      EXPECT_EQ(loaded->opacity, c.opacity);
    } else {
      EXPECT_EQ(loaded->ink, c.ink);
    }
    delete loaded;
  }
}

TEST_F(ImageControlTest, AMissingFileKeepsItsNameThroughASave) {
  QdImage image;
  image.rect = {0, 0, 10, 10};
  QdAutoRef<QdStringRef> name;
  ASSERT_TRUE(QdStringCreateWithCString("/nonexistent/quaverline/logo.png", &name));
  image.setFilename(name);
  // Naming the file is enough to set the flag, even though nothing could be loaded from it.
  EXPECT_TRUE(image.getFlag(kQdImageFlagReferencesFile));
  QdImage *loaded = Reloaded(&image);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->getFlag(kQdImageFlagReferencesFile));
  // The name is checked for null before its text is read.
  ASSERT_NE(loaded->filename.get(), nullptr);
  EXPECT_EQ(Utf8(loaded->filename), "/nonexistent/quaverline/logo.png");
  delete loaded;
}

TEST_F(ImageControlTest, ObjectColoursComeBackBesideThePicture) {
  QdImage *image = Solid(2, 2, 0xFF000000);
  QdColor red = {0xFFFF, 0, 0};
  image->colors = static_cast<QdColor *>(malloc(sizeof(QdColor)));
  void *block = nullptr;
  ASSERT_TRUE(QdMemoryAllocate(sizeof(QdColor), &block));
  free(image->colors);
  image->colors = static_cast<QdColor *>(block);
  image->colors[0] = red;
  image->colorCount = 1;
  image->colorPatternMask = 1;
  // The object's colours and the picture travel in the same record, and neither may displace the
  // other.
  QdImage *loaded = Reloaded(image);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->colorCount, 1);
  EXPECT_EQ(loaded->colors[0].red, 0xFFFF);
  EXPECT_EQ(PixelAt(loaded, 1, 1), 0xFF000000u);
  delete loaded;
  delete image;
}

TEST_F(ImageControlTest, ATruncatedRecordFailsWithoutAllocatingItsSizes) {
  const std::vector<uint8_t> png = Fixture("gamma0.png");
  QdImage image;
  image.rect = {0, 0, 4, 4};
  QdImageCompressedBitmap *record = nullptr;
  ASSERT_TRUE(QdImageCompressedBitmapCreate(kQdImageCompressionPng, &record));
  void *copy = nullptr;
  // The record gets a copy of its own, because destroying it below also disposes of its data; the
  // vector's memory could not be handed over.
  ASSERT_TRUE(QdMemoryAllocateCopy(png.data(), png.size(), &copy));
  record->data = static_cast<uint8_t *>(copy);
  record->dataSize = uint32_t(png.size());
  ASSERT_TRUE(image.setCompressedRecord(record));
  // The image keeps what it needs from the record, so the test destroys its own here.
  QdImageCompressedBitmapDestroy(record);
  Bytes bytes = WrittenRecord(&image);
  // Cut inside the picture's bytes: the stored length now exceeds what is left.
  bytes.resize(bytes.size() - png.size() / 2);
  EXPECT_EQ(ReadRecord<QdImage>(bytes), nullptr);
}

TEST_F(ImageControlTest, PalindromesAndRepeatsStepTheFrames) {
  QdImage image;
  struct ThreeFrames : public QdResidentImageRep {
    uint32_t getFrameCount() override { return 3; }
  };
  auto *rep = new ThreeFrames;
  QdImageRepCacheAdd(rep);
  image.setRep(rep);
  // The image now holds the picture, so the test can drop its own reference.
  QdImageRepRelease(rep);
  image.setFlag(true, kQdImageFlagPalindrome);
  // -1 repeats without end.
  image.repeatsLeft = -1;
  std::vector<int> seen = {image.currentFrame};
  for (int i = 0; i < 6; ++i) {
    image.advanceFrame();
    seen.push_back(image.currentFrame);
  }
  // The direction turns at the ends without showing the end frame twice.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 1, 0, 1, 2}));

  image.setFlag(false, kQdImageFlagPalindrome);
  // The palindrome may have left the image running backwards, so the direction is reset along with
  // the frame.
  image.setStateFlag(false, kQdImageStateBackwards);
  image.currentFrame = 0;
  image.repeatsLeft = 2;
  // Ten steps are more than two repeats of three frames can use. The surplus must leave the image
  // on the last frame, with the count at 0 and not below.
  for (int i = 0; i < 10; ++i) image.advanceFrame();
  EXPECT_EQ(image.currentFrame, 2);
  EXPECT_EQ(image.repeatsLeft, 0);

  // Frames count from 0, so a number past the end is held at 2.
  image.setCurrentFrame(10);
  EXPECT_EQ(image.currentFrame, 2);
}

TEST_F(ImageControlTest, AQuarterTurnSwapsTheSidesExactly) {
  QdImage *image = Solid(100, 50, 0xFF00FF00);
  image->rect = {10, 10, 100, 50};
  image->setAngle(90);
  EXPECT_EQ(image->rect.width, 50);
  EXPECT_EQ(image->rect.height, 100);
  // The turn keeps the centre: it lies at 10 + 100 / 2 = 60, and half of the new width of 50 puts
  // the left side at 35.
  EXPECT_EQ(image->rect.x, 35);
  EXPECT_TRUE(image->getFlag(kQdImageFlagAngleStored));
  // Angles are brought into the range 0 to 359: -90 + 360 = 270, 450 - 360 = 90, and whole turns
  // give 0.
  struct Case {
    int32_t set, reads;
  } const cases[] = {{-90, 270}, {720, 0}, {-360, 0}, {450, 90}};
  for (const Case &c : cases) {
    image->setAngle(c.set);
    EXPECT_EQ(image->angle, c.reads) << c.set;
  }
  EXPECT_FALSE(image->getFlag(kQdImageFlagAngleStored) && image->angle == 0);
  delete image;
}

TEST_F(ImageControlTest, IconPlacementsFollowTheTable) {
  QdImage image;
  image.rect = {0, 0, 16, 16};
  const QdRectangle area = {10, 20, 100, 40};
  // Placement 8 is the bottom-right corner: 100 - 16 = 84 across and 40 - 16 = 24 down, added to
  // the area's origin.
  EXPECT_EQ(image.placeIcon(area, 8).x, 10 + 84);
  EXPECT_EQ(image.placeIcon(area, 8).y, 20 + 24);
  // Placement 9 centres the icon across the area, half the width less half the icon.
  EXPECT_EQ(image.placeIcon(area, 9).x, 10 + 50 - 8);
  // Placement 11 takes the full width of the area, and 13 gives an empty rectangle.
  EXPECT_EQ(image.placeIcon(area, 11).width, 100);
  EXPECT_EQ(image.placeIcon(area, 13).width, 0);
}

TEST_F(ImageControlTest, DataPropertiesReadAndWriteThePixels) {
  QdImage *image = Solid(2, 1, 0xFF102030);
  QdAutoRef<QdDataRef> data;
  ASSERT_TRUE(image->getImageData(&data));
  ASSERT_EQ(QdDataGetLength(data), 8u);
  // The data holds four bytes a pixel in the order alpha, red, green, blue, whatever the byte
  // order of a pixel word in memory.
  const uint8_t expected[] = {0xFF, 0x10, 0x20, 0x30};
  EXPECT_EQ(memcmp(QdDataGetBytePtr(data), expected, 4), 0);

  QdExecContext ctx(nullptr, nullptr, nullptr);
  // The alpha byte is 0 here, yet the pixel reads back opaque, so setting image data ignores it.
  // Four bytes cover the first pixel, and the second has to keep its colour.
  const uint8_t four[] = {0, 0xAA, 0xBB, 0xCC};
  QdAutoRef<QdDataRef> set;
  ASSERT_TRUE(QdDataCreateWithBytes(four, 4, &set));
  image->setImageData(&ctx, set);
  EXPECT_EQ(PixelAt(image, 0, 0), 0xFFAABBCCu);
  EXPECT_EQ(PixelAt(image, 1, 0), 0xFF102030u);
  delete image;

  QdImage *one = Solid(1, 1, 0xFFFFFFFF);
  const uint8_t zero = 0;
  QdAutoRef<QdDataRef> mask;
  ASSERT_TRUE(QdDataCreateWithBytes(&zero, 1, &mask));
  one->setAlphaBytes(&ctx, true, mask);
  // A mask byte of 0 makes the pixel fully transparent; the colour is not checked.
  EXPECT_EQ(PixelAt(one, 0, 0) >> 24, 0u);
  delete one;
}

TEST_F(ImageControlTest, PixelsSetOnAnEmptyImageReadBack) {
  QdImage image;
  // With no picture to give a size, the rectangle does: 2 × 1 pixels, matching the eight bytes
  // below.
  image.rect = {0, 0, 2, 1};
  QdExecContext ctx(nullptr, nullptr, nullptr);
  const uint8_t eight[] = {0, 16, 32, 48, 0, 1, 2, 3};
  QdAutoRef<QdDataRef> set;
  ASSERT_TRUE(QdDataCreateWithBytes(eight, 8, &set));
  image.setImageData(&ctx, set);
  QdAutoRef<QdDataRef> data;
  ASSERT_TRUE(image.getImageData(&data));
  ASSERT_EQ(QdDataGetLength(data), 8u);
  // The alpha bytes went in as 0 and come back as 0xFF.
  const uint8_t expected[] = {0xFF, 16, 32, 48, 0xFF, 1, 2, 3};
  EXPECT_EQ(memcmp(QdDataGetBytePtr(data), expected, 8), 0);
}

TEST_F(ImageControlTest, TheRendererGetsPatternsAndPixelsAtASize) {
  QdImage *image = Solid(2, 2, 0xFF0000FF);
  QdPattern *pattern = nullptr;
  ASSERT_TRUE(gPatternImages->lockPattern(image, pattern));
  uint32_t width = 0, height = 0;
  EXPECT_TRUE(QdPatternGetSize(pattern, width, height));
  EXPECT_EQ(width, 2u);
  // The pattern that lockPattern handed out is released by the test.
  QdPatternRelease(pattern);
  QdGRaster raster = {};
  ASSERT_TRUE(gPatternImages->lockBitmapAtSize(image, 4, 4, &raster));
  EXPECT_EQ(raster.width, 4u);
  // Index 5 is row 1, column 1 of a raster four wide.
  EXPECT_EQ(static_cast<const uint32_t *>(raster.pixels)[5], 0xFF0000FFu);
  gPatternImages->unlockBitmap(image, &raster);
  // Unlocking must also let go of the bitmap that the image kept for the raster.
  EXPECT_EQ(image->lockedBitmap, nullptr);
  delete image;
}

TEST_F(ImageControlTest, BestQualityDrawsFromOneResampledCopyWhenItCan) {
  QdGraphicsContext dc(64, 64, true);
  // The plain stretch can be drawn from a resampled copy. A rotated image and one with a centre
  // rectangle cannot, so they must leave drawRep null.
  struct Case {
    const char *name;
    uint16_t angle;
    bool centre;
    bool copy;
  } const cases[] = {{"stretched", 0, false, true},
                     {"rotated", 10, false, false},
                     {"centre rectangle", 0, true, false}};
  for (const Case &c : cases) {
    QdImage *image = Solid(8, 8, 0xFF00FF00);
    // The rectangle is twice the size of the picture, so drawing really has to stretch it.
    image->rect = {0, 0, 16, 16};
    image->resizeQuality = 2;
    image->opacity = 50;
    if (c.angle != 0) image->setAngle(c.angle);
    const QdRectangle centre = {2, 2, 4, 4};
    if (c.centre) image->setCenterRect(&centre);
    image->draw(&dc, image->rect, false, false);
    EXPECT_EQ(image->drawRep != nullptr, c.copy) << c.name;
    // Opacity is a percentage on the image and runs to 255 on the context: 50 × 255 / 100 = 127.5,
    // kept as 127.
    EXPECT_EQ(dc.getOpacity(), 127) << c.name;
    delete image;
  }
}

// A printer gets the stored JPEG bytes beside the pixels (its own copy, as the image may go
// before the page is rendered); a screen draw gets only the decoded pixels.
TEST_F(ImageControlTest, PrintingHandsOverTheStoredBytesAndTheScreenTheDecodedPixels) {
  qd_image_test::Bitmap blue(8, 8, {0xFF2040C0});
  const std::vector<uint8_t> jpeg = qd_image_test::Encoded([&](QdFileHandle *out, uint32_t *n) {
    return QdImageBitmapEncodeJpeg(blue.bitmap, nullptr, out, n);
  });
  QdImage image;
  image.rect = {0, 0, 8, 8};
  ASSERT_TRUE(image.setEncodedBytes(jpeg.data(), uint32_t(jpeg.size())));

  // A print recording that is never rendered.
  struct Recorder : QdMetaContext {
    Recorder() : QdMetaContext({0, 0, 8, 8}) {}
    bool canRender(QdMetaMark *) override { return true; }
    void renderMark(QdMetaMark *) override {}
    // Refusing the raster means that nothing is rendered, and the marks stay in the list to be
    // inspected.
    bool beginRaster(QdRectangle, QdGContextRef &) override { return false; }
    void endRaster(QdGRegionRef) override {}
    // The first image mark, inside groups too.
    static QdMetaImageMark *FirstImage(QdMetaMark *mark) {
      for (; mark != nullptr; mark = mark->next) {
        if (mark->kind == kQdMetaMarkImage) return static_cast<QdMetaImageMark *>(mark);
        if (mark->kind == kQdMetaMarkGroup)
          if (QdMetaImageMark *found = FirstImage(static_cast<QdMetaGroupMark *>(mark)->first))
            return found;
      }
      return nullptr;
    }
  } printer;
  image.draw(&printer, image.rect, false, false);
  // Drawing may wrap the image in groups, so the search starts below the root instead of expecting
  // the mark at the top.
  QdMetaImageMark *mark = Recorder::FirstImage(printer.getRoot()->first);
  ASSERT_NE(mark, nullptr);
  const QdImageDescriptor &printed = mark->image;
  EXPECT_EQ(printed.dataKind, uint32_t(kQdImageDataJpeg));
  ASSERT_EQ(printed.dataLength, jpeg.size());
  EXPECT_EQ(memcmp(printed.data, jpeg.data(), jpeg.size()), 0);
  // Equal contents at a different address show that the printer holds its own copy.
  EXPECT_NE(printed.data, static_cast<QdEncodedImageRep *>(image.rep)->bytes);
  EXPECT_NE(printed.image, nullptr);

  QdGraphicsContext screen(8, 8, true);
  image.draw(&screen, image.rect, false, false);
  QdGImageRef drawn = Snapshot(screen);
  ASSERT_NE(drawn, nullptr);
  uint32_t pixel = 0;
  QdGImageGetPixel(drawn, 4, 4, &pixel);
  QdGImageRelease(drawn);
  const int channels[3] = {0x20, 0x40, 0xC0};
  // Channel c is shifted down by 16 - 8 × c: red by 16, green by 8, blue by 0. JPEG is lossy,
  // hence the tolerance of 3.
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(int(pixel >> (16 - 8 * c) & 0xFF), channels[c], 3) << "channel " << c;
}

TEST_F(ImageControlTest, AMissingFileDrawsThePlaceholderAndNoPictureDrawsNothing) {
  for (bool named : {true, false}) {
    QdGraphicsContext dc(8, 8, true);
    QdImage image;
    image.rect = {0, 0, 8, 8};
    QdAutoRef<QdStringRef> name;
    ASSERT_TRUE(QdStringCreateWithCString("/nonexistent/quaverline/none.png", &name));
    // Without a name the image has neither a file nor a picture, and the canvas must stay empty.
    if (named) image.setFilename(name);
    image.draw(&dc, image.rect, false, false);
    QdGImageRef drawn = Snapshot(dc);
    ASSERT_NE(drawn, nullptr);
    uint32_t painted = 0;
    for (uint32_t y = 0; y < 8; ++y)
      for (uint32_t x = 0; x < 8; ++x) {
        uint32_t pixel = 0;
        QdGImageGetPixel(drawn, x, y, &pixel);
        // A pixel with some alpha counts as painted, so the look of the placeholder does not
        // matter.
        if ((pixel >> 24) != 0) painted++;
      }
    QdGImageRelease(drawn);
    EXPECT_EQ(painted != 0, named);
  }
}

TEST_F(ImageControlTest, HotSpotsClampToTheNaturalSize) {
  QdImage *image = Solid(5, 4, 0xFF000000);
  // Hot spots count from 1: 0 is raised to 1, and 99 is held at the natural width of 5 or height
  // of 4.
  image->setHotSpotX(0);
  EXPECT_EQ(image->hotSpotX, 1);
  image->setHotSpotX(99);
  EXPECT_EQ(image->hotSpotX, 5);
  image->setHotSpotY(99);
  EXPECT_EQ(image->hotSpotY, 4);
  // A still picture reports 0 frames here, not 1.
  EXPECT_EQ(image->getFrameCountProperty(), 0);
  delete image;
}

}  // namespace
