// Patterns and images on a canvas: a pattern's image is locked at the device scale, capped so
// a huge scale cannot ask for an enormous raster, and a scale of 0 paints nothing; an image is
// drawn into its destination.
#include "tests/vm/canvas/canvas_fixture.h"
#include "tests/vm/canvas/pixel_image_rep.h"

namespace {

// The test's image services, noting the scale of every lock.
class ScaleNotingImages : public QdTestImageServices {
 public:
  bool lockBitmap(QdCanvasImageRep *rep, uint32_t frame, float scale,
                  QdCanvasImageBitmap *r_bitmap) override {
    scales.push_back(scale);
    return QdTestImageServices::lockBitmap(rep, frame, scale, r_bitmap);
  }
  std::vector<float> scales;
};

class CanvasPatternPaintTest : public CanvasTextTest {
 protected:
  void SetUp() override {
    CanvasTextTest::SetUp();
    gCanvasImageServices = &images_;
  }
  void TearDown() override {
    gCanvasImageServices = saved_images_;
    CanvasTextTest::TearDown();
  }
  // A 2 x 2 opaque green image.
  QdTestValue Green() {
    const uint8_t pixels[16] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    QdAutoRef<QdDataRef> data;
    EXPECT_TRUE(QdDataCreateWithBytes(pixels, sizeof pixels, &data));
    QdTestValue image;
    QdCanvasImageMakeWithPixelsInFormat(2, 2, data, 1, &image);
    return image;
  }
  QdTestValue Canvas() {
    QdTestValue canvas;
    QdCanvasNewCanvasWithSize(QdTestNumbers({10}), &canvas);
    return canvas;
  }
  void FillRectangle(QdValueRef canvas) {
    QdTestValue rectangle, path;
    QdCanvasRectangleMakeWithLTRB(0, 0, 10, 10, &rectangle);
    QdCanvasPathMakeWithRectangle(rectangle, &path);
    QdCanvasFillPath(path, canvas);
  }
  uint32_t Pixel(QdValueRef canvas, uint32_t x, uint32_t y) {
    QdAutoRef<QdDataRef> data;
    QdCanvasGetPixelDataOfCanvas(canvas, &data);
    const uint8_t *p = QdDataGetBytePtr(data) + (uint64_t(y) * 10 + x) * 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  }
  QdCanvasImageServices *saved_images_ = gCanvasImageServices;
  ScaleNotingImages images_;
};

TEST_F(CanvasPatternPaintTest, PatternsLockAtABoundedScale) {
  QdTestValue image = Green(), pattern;
  ASSERT_TRUE(image) << QdTestCaughtMessage();
  QdCanvasPatternMakeWithImage(image, &pattern);
  ASSERT_TRUE(pattern);

  QdTestValue plain = Canvas();
  QdCanvasSetPaint(pattern, plain);
  FillRectangle(plain);
  EXPECT_EQ(Pixel(plain, 5, 5), 0xFF00FF00u);
  ASSERT_EQ(images_.scales.size(), 1u);
  EXPECT_EQ(images_.scales[0], 1);

  QdTestValue huge = Canvas();
  QdCanvasSetPaint(pattern, huge);
  QdCanvasScale(huge, 1000, 1000);
  FillRectangle(huge);
  ASSERT_EQ(images_.scales.size(), 2u);
  EXPECT_EQ(images_.scales[1], kQdCanvasMaxPatternScale);

  // Scaled to nothing, the pattern has no image to lock and paints nothing.
  QdTestValue flat = Canvas();
  QdCanvasSetPaint(pattern, flat);
  QdCanvasScale(flat, 0, 0);
  const uint32_t untouched = Pixel(flat, 5, 5);
  FillRectangle(flat);
  EXPECT_EQ(images_.scales.size(), 2u);
  EXPECT_EQ(Pixel(flat, 5, 5), untouched);
}

TEST_F(CanvasPatternPaintTest, ImagesDrawIntoTheirDestination) {
  QdTestValue image = Green(), canvas = Canvas(), destination;
  QdCanvasRectangleMakeWithLTRB(0, 0, 4, 4, &destination);
  const uint32_t untouched = Pixel(canvas, 8, 8);
  QdCanvasDrawImage(image, destination, canvas);
  EXPECT_EQ(Pixel(canvas, 1, 1), 0xFF00FF00u);
  EXPECT_EQ(Pixel(canvas, 8, 8), untouched);
}

}  // namespace
