// Fill patterns: fixed images, representation frames asked at the context's density, the
// resampled frame of a rotated pattern kept per density, sizes, and the shared list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/object/object.h"
#include "engine/render/render.h"
#include "tests/graphics/graphics_fixture.h"

namespace {

// These tests lock patterns under various context transforms and check which image comes back,
// with which transform, and how often the source was asked. CountingRep serves frames and logs the
// requests, so a test can tell a cached image from a new one; Images does the same for the shared
// pattern list, which reaches it through the global gPatternImages. A lock that succeeds is paired
// with an unlock of the image it gave, and each pattern is released by the test that made it.
// Images from SolidImage belong to the caller, which must release them.
QdGImageRef SolidImage(uint32_t width, uint32_t height, uint32_t color) {
  std::vector<uint32_t> pixels(width * height, color);
  QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, width, height, width * 4, pixels.data()};
  QdGImageRef image = nullptr;
  EXPECT_TRUE(QdGImageCreateWithRaster(&raster, &image));
  return image;
}

// A representation that records the densities asked of it; its frames are made for the
// density rounded up.
class CountingRep : public QdImageRep {
 public:
  std::vector<float> densities;
  // Counts frames handed out and taken back; a pattern that returns each frame it locks leaves the
  // two equal.
  int locks = 0, unlocks = 0;
  // Makes a new image on each call, and the frame carries the reference until unlockImageFrame
  // releases it. The scale never goes below 1: a density of 0.5 gives a 10 × 10 image at scale 1,
  // and 2.73 gives 30 × 30 at scale 3.
  bool lockImageFrame(uint32_t, float density, QdImageGFrame &r_frame) override {
    densities.push_back(density);
    locks++;
    float scale = std::max(1.0f, std::ceil(density));
    r_frame = {SolidImage(uint32_t(10 * scale), uint32_t(10 * scale), 0xff00ff00), scale, scale};
    return true;
  }
  void unlockImageFrame(uint32_t, QdImageGFrame &frame) override {
    unlocks++;
    QdGImageRelease(frame.image);
  }
  // The size is in units and does not depend on the density of the frames.
  bool getGeometry(uint32_t &w, uint32_t &h) override {
    w = h = 10;
    return true;
  }
};

TEST(Pattern, BitmapPatternIgnoresTheContextTransform) {
  uint32_t pixels[4] = {0xffff0000, 0xffff0000, 0xffff0000, 0xffff0000};
  QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, 2, 2, 8, pixels};
  QdPattern *pattern = nullptr;
  ASSERT_TRUE(QdPatternCreateWithImage(raster, 0.5f, 0, &pattern));
  QdGImageRef image = nullptr;
  QdGAffineTransform t;
  ASSERT_TRUE(QdPatternLockForContextTransform(pattern, QdGAffineTransformMakeScale(3, 3), image, t));
  // Only the pattern's own scale comes back: with the context's scale of 3 mixed in, this would be
  // 1.5.
  EXPECT_FLOAT_EQ(t.a, 0.5f);
  QdPatternUnlock(pattern, image);
  QdPatternRelease(pattern);
  EXPECT_FALSE(QdPatternLockForContextTransform(nullptr, t, image, t));
}

TEST(Pattern, RepPatternsAskForTheDensityOfTheContext) {
  CountingRep *rep = new CountingRep;
  QdPattern *pattern = nullptr;
  ASSERT_TRUE(QdPatternCreateWithImageRep(rep, QdGAffineTransformMakeIdentity(), 0, &pattern));
  // The test gives up its own reference here, and the pattern keeps the rep alive. That is why rep
  // can still be read below, and why half must be made while the first pattern still exists.
  QdImageRepRelease(rep);
  QdGImageRef image = nullptr;
  QdGAffineTransform t;
  ASSERT_TRUE(QdPatternLockForContextTransform(pattern, QdGAffineTransformMakeScale(2, 2), image, t));
  QdPatternUnlock(pattern, image);
  QdPattern *half = nullptr;
  ASSERT_TRUE(QdPatternCreateWithImageRep(rep, QdGAffineTransformMakeScale(0.5f, 0.5f), 0, &half));
  // The density is the context's scale times the pattern's: 2 × 0.5 = 1, against 2 × 1 = 2 for the
  // first pattern. This lock also overwrites t, so the transform checked at the end is the one for
  // half.
  ASSERT_TRUE(QdPatternLockForContextTransform(half, QdGAffineTransformMakeScale(2, 2), image, t));
  QdPatternUnlock(half, image);
  ASSERT_EQ(rep->densities.size(), 2u);
  EXPECT_FLOAT_EQ(rep->densities[0], 2);
  EXPECT_FLOAT_EQ(rep->densities[1], 1);
  EXPECT_EQ(rep->locks, rep->unlocks);
  // The frame's scale is undone: a frame made at 2 pixels per unit maps back by 0.5.
  EXPECT_FLOAT_EQ(t.a, 0.5f);
  QdPatternRelease(half);
  QdPatternRelease(pattern);  // the last reference to the rep goes with it
}

TEST(Pattern, RotatedRepPatternResamplesOncePerDensity) {
  CountingRep *rep = new CountingRep;
  QdPattern *pattern = nullptr;
  ASSERT_TRUE(QdPatternCreateWithImageRep(rep, QdGAffineTransformMakeRotation(30), 2, &pattern));
  QdImageRepRelease(rep);
  QdGImageRef first = nullptr, second = nullptr;
  QdGAffineTransform t;
  ASSERT_TRUE(QdPatternLockForContextTransform(pattern, QdGAffineTransformMakeIdentity(), first, t));
  ASSERT_TRUE(QdPatternLockForContextTransform(pattern, QdGAffineTransformMakeIdentity(), second, t));
  EXPECT_EQ(first, second);  // the cached resampling
  // A turn of 30 degrees at scale 1 asks for cos 30 + sin 30 = 1.37, which the rep rounds up to a
  // frame of scale 2.
  EXPECT_EQ(pattern->cachedXScale, 2);
  QdPatternUnlock(pattern, first);
  QdPatternUnlock(pattern, second);
  ASSERT_TRUE(QdPatternLockForContextTransform(pattern, QdGAffineTransformMakeScale(2, 2), second, t));
  // Density 2.73 asks for a frame of scale 3: the cached resampling is made again.
  EXPECT_EQ(pattern->cachedXScale, 3);
  // Three pattern locks made three rep locks, so the cache spares the resampling but not the
  // request for the frame, whose scale shows whether the cached one still fits.
  EXPECT_EQ(rep->locks, 3);
  QdPatternUnlock(pattern, second);
  QdPatternRelease(pattern);
}

TEST(Pattern, SizeIsTheTransformedBoundingBoxRoundedUp) {
  CountingRep *rep = new CountingRep;
  QdPattern *pattern = nullptr;
  ASSERT_TRUE(QdPatternCreateWithImageRep(rep, QdGAffineTransformMakeRotation(45), 0, &pattern));
  QdImageRepRelease(rep);
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(QdPatternGetSize(pattern, w, h));
  // A 10 × 10 square turned by 45 degrees is 10 × √2 = 14.14 wide and high, rounded up to 15.
  EXPECT_EQ(w, 15u);
  EXPECT_EQ(h, 15u);
  QdPatternRelease(pattern);
}

// Knows a single image, id 7, and can be told to fail its locks. The pointer in known is a mere
// marker that these methods never read through.
class Images : public QdPatternImages {
 public:
  QdObject *known = reinterpret_cast<QdObject *>(0x1000);
  // Counts attempts, so a failing lock is included.
  int locks = 0;
  bool failing = false;
  QdObject *resolveImageById(QdObject *, uint32_t id) override { return id == 7 ? known : nullptr; }
  bool lockPattern(QdObject *, QdPattern *&r_pattern) override {
    locks++;
    if (failing) return false;
    uint32_t pixel = 0xff0000ff;
    QdGRaster raster = {kQdGRasterFormatPremultipliedARGB, 1, 1, 4, &pixel};
    return QdPatternCreateWithImage(raster, 1, 0, &r_pattern);
  }
};

TEST(PatternList, SharedPatternsAreLockedOnceAndFailedLocksRetried) {
  Images images;
  QdPatternImages *previous = gPatternImages;
  gPatternImages = &images;
  QdPatternListNode *list = nullptr;
  // Id 8 resolves to no image, so the acquire ends before any lock is tried; the count of 2
  // checked below depends on that.
  EXPECT_EQ(QdPatternListAcquire(list, 8, nullptr), nullptr);
  images.failing = true;
  EXPECT_EQ(QdPatternListAcquire(list, 7, nullptr), nullptr);
  EXPECT_EQ(list, nullptr);  // nothing counted, no node left behind
  images.failing = false;
  QdPattern *a = QdPatternListAcquire(list, 7, nullptr);
  QdPattern *b = QdPatternListAcquire(list, 7, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  // One lock is the failed attempt and the other made a; b came from the list without a lock of
  // its own.
  EXPECT_EQ(images.locks, 2);
  QdPattern *stranger = reinterpret_cast<QdPattern *>(0x2000);
  QdPatternListRelease(list, stranger);  // not in the list: nothing changes
  EXPECT_NE(stranger, nullptr);
  // The pointer is passed by reference and cleared once its use is given back. The node stays
  // because b still counts as a use.
  QdPatternListRelease(list, a);
  EXPECT_EQ(a, nullptr);
  EXPECT_NE(list, nullptr);
  QdPatternListRelease(list, b);
  EXPECT_EQ(list, nullptr);
  QdPatternListAcquire(list, 7, nullptr);
  // Frees the list although the acquire just before was never released, and clears the head.
  QdPatternListFree(list);
  EXPECT_EQ(list, nullptr);
  gPatternImages = previous;
}

}  // namespace
