// Image representations: frames and durations, raw pixel formats, the drawing header, the
// compression answered before decoding, and the cache trim that spares
// the representation converting its frames.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "engine/image/image.h"
#include "engine/script/script.h"
#include "tests/engine/image/image_fixture.h"

namespace {

using qd_image_test::Fixture;

// Builds image representations from raw pixels, encoded bytes, drawing headers and URLs, then
// locks frames and watches the shared cache. Making a representation succeeds even when its
// content is useless; the trouble appears later as a frame count of 0 or a refused lock. Decoded
// frames are made on demand, counted in the cache's usage and kept after the unlock until they are
// trimmed or the representation is released. Each lock that succeeds is paired with an unlock, and
// each representation a test makes is released by it.
class ImageRepTest : public testing::Test {
 protected:
  void SetUp() override { QdImageRepCacheInitialize(); }
  // Initialises again because tests change the cache's global limit and do not put it back
  // themselves.
  void TearDown() override { QdImageRepCacheInitialize(); }

  // The caller owns the result and must release it. The checks are EXPECT because a fatal ASSERT
  // cannot be used in a function that returns a value; a failed creation returns null.
  static QdImageRep *Pixels(const std::vector<uint8_t> &bytes, uint32_t width, uint32_t height,
                            uint32_t format) {
    QdAutoRef<QdDataRef> data;
    EXPECT_TRUE(QdDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &data));
    QdImageRep *rep = nullptr;
    EXPECT_TRUE(QdImageRepCreateWithPixels(data, width, height, format, false, &rep));
    return rep;
  }
  static uint32_t FirstPixel(QdImageRep *rep, uint32_t x = 0) {
    QdImageBitmap *bitmap = nullptr;
    EXPECT_TRUE(rep->lockBitmapFrame(0, 1, bitmap));
    // The pixel is copied out before the unlock, after which the bitmap must not be touched. A
    // null bitmap reads as 0.
    const uint32_t pixel = bitmap != nullptr ? QdImageBitmapGetPixel(bitmap, x, 0) : 0;
    rep->unlockBitmapFrame(0, bitmap);
    return pixel;
  }
};

TEST_F(ImageRepTest, ResidentPixelsTakeTheirByteOrderAndShortDataPads) {
  const std::vector<uint8_t> bytes = {0x80, 0x10, 0x20, 0x30};
  struct Case {
    // The four bytes are 80 10 20 30. Format 3 takes them in order from the top byte down, format
    // 0 fully reversed, format 1 moves the last byte to the top, and format 2 keeps the first on
    // top and reverses the other three. Format 9 yields 0.
    uint32_t format, pixel;
  } const cases[] = {{0, 0x30201080}, {1, 0x30801020}, {2, 0x80302010}, {3, 0x80102030}, {9, 0}};
  for (const Case &c : cases) {
    QdImageRep *rep = Pixels(bytes, 2, 1, c.format);
    EXPECT_EQ(FirstPixel(rep), c.pixel) << c.format;
    if (c.format == 3) {
      // A 2 by 1 picture needs eight bytes and got four, so the second pixel is padding.
      EXPECT_EQ(FirstPixel(rep, 1), 0x01000000u);
    }
    QdImageRepRelease(rep);
  }
}

TEST_F(ImageRepTest, AOneFramePictureHasOneDuration) {
  QdImageRep *rep = Pixels({1, 2, 3, 4}, 1, 1, 3);
  // Preset to a non-zero value to prove that the call writes the 0.
  uint32_t duration = 7;
  EXPECT_TRUE(rep->getFrameDuration(0, duration));
  EXPECT_EQ(duration, 0u);
  EXPECT_FALSE(rep->getFrameDuration(1, duration));
  QdImageGFrame frame = {nullptr, 1, 1};
  EXPECT_FALSE(rep->lockImageFrame(1, 1, frame));
  QdImageRepRelease(rep);
}

TEST_F(ImageRepTest, DrawingsTakeTheirSizeFromTheHeaderAndLockNoFrames) {
  uint8_t header[12] = {'Z', 'T', 'D', 0};
  const float width = 10.2f, height = 3.0f;
  memcpy(header + 4, &width, 4);
  memcpy(header + 8, &height, 4);
  QdAutoRef<QdDataRef> data;
  ASSERT_TRUE(QdDataCreateWithBytes(header, 12, &data));
  QdImageRep *rep = nullptr;
  ASSERT_TRUE(QdImageRepCreateFromData(data, &rep));
  EXPECT_EQ(rep->getType(), uint32_t(kQdImageRepTypeVector));
  uint32_t w = 0, h = 0;
  EXPECT_TRUE(rep->getGeometry(w, h));
  // 10.2 rounds up to 11, while the whole 3.0 stays 3.
  EXPECT_EQ(w, 11u);
  EXPECT_EQ(h, 3u);
  QdImageGFrame frame = {nullptr, 1, 1};
  EXPECT_FALSE(rep->lockImageFrame(0, 1, frame));
  QdImageRepRelease(rep);

  // Two bytes are never a drawing, even when they begin its magic.
  QdAutoRef<QdDataRef> two;
  ASSERT_TRUE(QdDataCreateWithBytes(header, 2, &two));
  ASSERT_TRUE(QdImageRepCreateFromData(two, &rep));
  EXPECT_EQ(rep->getType(), uint32_t(kQdImageRepTypeEncoded));
  QdImageRepRelease(rep);
}

TEST_F(ImageRepTest, TheDrawingHeaderRefusesSidesThatAreNoPictureSize) {
  // NaN compares false with everything, so a plain "too large" test would let it through. 40000 is
  // finite and fits an integer but is still refused; 1e30 does not fit 32 bits at all.
  const float sides[] = {NAN, INFINITY, 40000.0f, 1e30f};
  for (float side : sides) {
    uint8_t header[12] = {'Z', 'T', 'D', 0};
    memcpy(header + 4, &side, 4);
    memcpy(header + 8, &side, 4);
    QdTestMemoryHandle stream(header, sizeof header);
    uint32_t w = 0, h = 0;
    EXPECT_FALSE(QdImageReadDrawingHeader(stream, &w, &h)) << side;
  }
}

TEST_F(ImageRepTest, EncodedPngAnswersItsCompressionBeforeDecoding) {
  const std::vector<uint8_t> png = Fixture("gamma0.png");
  QdImageRep *rep = nullptr;
  ASSERT_TRUE(QdImageRepCreateWithData(png.data(), uint32_t(png.size()), &rep));
  EXPECT_EQ(rep->getCompression(), uint32_t(kQdImageCompressionPng));
  // No frames yet: the compression was answered from the bytes alone.
  EXPECT_EQ(static_cast<QdDecodedImageRep *>(rep)->imageFrames, nullptr);
  QdImageGFrame frame = {nullptr, 1, 1};
  EXPECT_TRUE(rep->lockImageFrame(0, 1, frame));
  rep->unlockImageFrame(0, frame);
  // Checked after the unlock: unlocking leaves the frames cached, and only the release below
  // brings the usage back to 0.
  EXPECT_GT(QdImageRepCacheGetUsage(), 0u);
  QdImageRepRelease(rep);
  EXPECT_EQ(QdImageRepCacheGetUsage(), 0u);
}

TEST_F(ImageRepTest, AtLimitZeroTheConvertingRepresentationKeepsItsFrames) {
  QdImageRep *first = Pixels({1, 2, 3, 4}, 1, 1, 3);
  QdImageRep *second = Pixels({5, 6, 7, 8}, 1, 1, 3);
  QdImageGFrame frame = {nullptr, 1, 1};
  ASSERT_TRUE(first->lockImageFrame(0, 1, frame));
  first->unlockImageFrame(0, frame);
  // Lowered only now, so that the first representation's frames were cached under the ordinary
  // limit. Converting the second then trims the first, which is unlocked, but not the one being
  // converted, although its frames alone exceed a limit of 0.
  gImageCacheLimit = 0;
  ASSERT_TRUE(second->lockImageFrame(0, 1, frame));
  second->unlockImageFrame(0, frame);
  EXPECT_EQ(static_cast<QdDecodedImageRep *>(first)->imageFrames, nullptr);
  EXPECT_NE(static_cast<QdDecodedImageRep *>(second)->imageFrames, nullptr);
  QdImageRepRelease(first);
  QdImageRepRelease(second);
}

TEST_F(ImageRepTest, EmptyBytesMakeARepresentationThatDecodesNothing) {
  QdImageRep *rep = nullptr;
  ASSERT_TRUE(QdImageRepCreateWithData(nullptr, 0, &rep));
  // Empty input is accepted at creation and shows up only here, as no frames.
  EXPECT_EQ(rep->getFrameCount(), 0u);
  QdImageRepRelease(rep);
}

TEST_F(ImageRepTest, UsageSaturatesAtTheLargestUnsigned) {
  // 2 to the 33rd does not fit 32 bits, and plain truncation would report 0, an empty cache. The
  // cast comes before the shift so that the shift is done in 64 bits.
  gImageCacheUsage = uint64_t(1) << 33;
  EXPECT_EQ(QdImageRepCacheGetUsage(), UINT32_MAX);
  gImageCacheUsage = 0;
}

// Secure mode: with the disk denied a local URL is never fetched (its content is the disk's),
// and with the network denied no other URL is; each is tried once and fails.
TEST_F(ImageRepTest, SecureModeRefusesTheFetchesItDenies) {
  const uint32_t saved = gSecurityDenied;
  gSecurityDenied = kQdSecureDisk | kQdSecureNetwork;
  for (const char *text : {"file:/etc/hostname", "binfile:/etc/hostname", "resfile:x.png",
                           "http://example.invalid/x.png"}) {
    QdAutoRef<QdStringRef> path;
    ASSERT_TRUE(QdStringCreateWithCString(text, &path));
    QdImageRep *rep = nullptr;
    // Succeeds even for a denied URL, since getting the representation does not report the
    // refusal.
    ASSERT_TRUE(QdImageRepGetReferenced(path, &rep));
    // Asking for the frames comes before the two checks below, which look at what that attempt
    // left behind.
    EXPECT_EQ(rep->getFrameCount(), 0u) << text;
    EXPECT_TRUE(static_cast<QdReferencedImageRep *>(rep)->fetchTried) << text;
    EXPECT_EQ(static_cast<QdReferencedImageRep *>(rep)->fetchedBytes, nullptr) << text;
    EXPECT_EQ(rep->getCompression(), 0u);
    QdImageRepRelease(rep);
  }
  gSecurityDenied = saved;
}

}  // namespace
