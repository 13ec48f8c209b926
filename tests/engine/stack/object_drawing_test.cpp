// The objects' drawing helpers by the pixels they leave: bevelled borders thinned to half the
// height, plain borders that keep the line settings, shadows; and the geometry helpers:
// positioning against a reference, rounding in to whole pixels, and the overlap thresholds.
#include "engine/stack/object_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/render.h"
#include "tests/engine/object/test_objects.h"

namespace {

// Checks drawing by its result: the fixture points a graphics context at its own 32 by 32 pixel
// buffer, the helpers draw with the colours of a test button, and Column turns a strip of pixels
// into letters to compare. The geometry tests need neither buffer nor fixture. The last test puts
// a recorder in place of the global text drawing and reads its log. The two colours here are
// opaque red and blue as stored in the buffer, alpha in the top byte.
constexpr uint32_t kTop = 0xFFFF0000, kBottom = 0xFF0000FF;

class ObjectDrawing : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // The buffer gets its full size before the context takes its address. Later calls to assign
    // with the same size clear it in place, so that address stays valid.
    pixels_.assign(size_t(kSize) * kSize, 0);
    context_ = new QdGraphicsContext(kSize, kSize, kSize * 4, pixels_.data(), true);
    ASSERT_TRUE(button_.setColorSlot(kQdColorSlotTop, QdColor{0xFFFF, 0, 0}, nullptr));
    ASSERT_TRUE(button_.setColorSlot(kQdColorSlotBottom, QdColor{0, 0, 0xFFFF}, nullptr));
    // The shadow has the same blue as the bottom colour, so Column shows it as B.
    ASSERT_TRUE(button_.setColorSlot(kQdColorSlotShadow, QdColor{0, 0, 0xFFFF}, nullptr));
    // The look is a global setting: it is fixed for the test and put back in TearDown, so that
    // results do not depend on the tests run before.
    saved_look_ = gLookAndFeel;
    gLookAndFeel = 2;
  }
  void TearDown() override {
    gLookAndFeel = saved_look_;
    delete context_;
    ObjectTest::TearDown();
  }
  uint32_t Pixel(int32_t x, int32_t y) {
    QdGContextRef g = nullptr;
    context_->lockGContext(g);
    context_->unlockGContext(g);
    return pixels_[size_t(y) * kSize + x];
  }
  // The column's pixels from the row down, as T (top colour), B (bottom colour) or ".".
  std::string Column(int32_t x, int32_t y, int32_t count) {
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
      const uint32_t p = Pixel(x, y + i);
      // Colours must match exactly. A blended edge pixel becomes '?' and fails the comparison
      // instead of passing for a near colour.
      text += p == kTop ? 'T' : p == kBottom ? 'B' : p == 0 ? '.' : '?';
    }
    return text;
  }
  static constexpr int32_t kSize = 32;
  std::vector<uint32_t> pixels_;
  QdGraphicsContext *context_ = nullptr;
  TestButton button_{nullptr, "B"};
  uint32_t saved_look_ = 0;
};

TEST_F(ObjectDrawing, AThreeDBorderIsAtMostHalfTheHeightThick) {
  // Half of height 3 rounds down to 1, so the width of 4 is cut to one row: red on row 4, blue on
  // row 6 and an untouched row between.
  QdObjectDrawThreeDBorder(&button_, context_, {4, 4, 10, 3}, 0, 4);
  EXPECT_EQ(Column(8, 3, 5), ".T.B.") << "a 10 x 3 rectangle with width 4: 1-pixel bands";
  QdObjectDrawThreeDBorder(&button_, context_, {4, 12, 10, 10}, 2, 2);
  EXPECT_EQ(Column(8, 11, 12), ".BB......TT.") << "the pressed kind swaps the colours";
  pixels_.assign(pixels_.size(), 0);
  // Half of height 1 rounds down to 0, so nothing is drawn.
  QdObjectDrawThreeDBorder(&button_, context_, {4, 4, 10, 1}, 0, 4);
  EXPECT_EQ(Column(8, 3, 3), "...") << "a 1-pixel height leaves no band";
}

TEST_F(ObjectDrawing, APlainBorderKeepsTheLineSettingsAndAShadowFallsBelowRight) {
  context_->setLineAttributes(3, 0, 0, 2);
  QdObjectDrawPlainBorder(&button_, context_, {4, 4, 10, 10}, 0);
  QdObjectDrawPlainBorder(&button_, context_, {4, 4, 10, 10}, 2);
  // The borders set line attributes of their own while drawing; the width of 3 and join of 2 set
  // above must be back afterwards.
  uint16_t w, style, cap, join;
  context_->getLineAttributes(w, style, cap, join);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(join, 2);
  pixels_.assign(pixels_.size(), 0);
  // The shadow lies inside the given rectangle, which covers rows 4 to 13. The right band starts 2
  // below the top and fills rows 6 to 13, and the bottom band takes rows 12 and 13.
  QdObjectDrawShadow(&button_, context_, {4, 4, 10, 10}, 2);
  EXPECT_EQ(Column(12, 3, 12), "...BBBBBBBB.") << "the right band from y + 2";
  EXPECT_EQ(Column(7, 11, 4), ".BB.") << "the bottom band";
}

TEST(ObjectGeometry, PositionAndRoundInAndOverlapThresholds) {
  const QdRectangle r = {100, 100, 50, 20}, o = {0, 0, 10, 40};
  // Centred both ways: x is 100 + (50 - 10) / 2 = 120 and y is 100 + (20 - 40) / 2 = 90. A
  // rectangle taller than its reference sticks out equally on both sides.
  const QdRectangle centred = QdObjectPositionRectangle(o, r, 3, 8);
  EXPECT_EQ(centred.x, 120);
  EXPECT_EQ(centred.y, 90);
  // Beside and above: x is the reference's right edge, 100 + 50, and y is its top less the
  // object's height, 100 - 40.
  const QdRectangle beside = QdObjectPositionRectangle(o, r, 5, 6);
  EXPECT_EQ(beside.x, 150);
  EXPECT_EQ(beside.y, 60);
  EXPECT_EQ(QdObjectPositionRectangle(o, r, 0, 11).x, 0);

  // The area runs from 0.5 to 10.5 on each axis. Its start rounds up to 1 and its end down to 10,
  // which leaves 9 whole pixels.
  const QdRectangle in = QdGRectangleRoundIn({{0.5f, 0.5f}, {10, 10}});
  EXPECT_EQ(in.x, 1);
  EXPECT_EQ(in.y, 1);
  EXPECT_EQ(in.width, 9);
  EXPECT_EQ(in.height, 9);

  const QdRectangle a = {0, 0, 10, 10}, b = {5, 5, 10, 10}, far = {50, 50, 5, 5};
  EXPECT_EQ(QdObjectsOverlapByBounds(a, b, 0), kQdOverlapYes) << "0 is the rectangle test";
  EXPECT_EQ(QdObjectsOverlapByBounds(a, b, 256), kQdOverlapNo) << "256 never overlaps";
  EXPECT_EQ(QdObjectsOverlapByBounds(a, far, 0), kQdOverlapNo);
  // Between the two extremes, overlapping bounds do not settle the answer, and the result says
  // that pixels have to decide.
  EXPECT_EQ(QdObjectsOverlapByBounds(a, b, 128), kQdOverlapByPixels);
}

// Records what the text code is asked to draw.
class RecordingText : public QdTextDrawing {
 public:
  void drawText(QdGContextRef, float x, float y, QdStringRef text, uint32_t start,
                uint32_t length, QdFont *, bool rightToLeft, bool) override {
    // Logs the position in whole numbers, the length and the direction, but not the text itself.
    log += std::to_string(int(x)) + "," + std::to_string(int(y)) + " " +
           std::to_string(length) + (rightToLeft ? " rtl;" : " ltr;");
  }
  std::string log;
};

TEST_F(ObjectDrawing, AStringIsDrawnRightToLeftWhenItsFirstStrongCharacterIs) {
  RecordingText text;
  QdTextDrawing *saved = gTextDrawing;
  gTextDrawing = &text;
  QdAutoRef<QdStringRef> latin, hebrew;
  // Digits and spaces have no strong direction, so the first letter decides: 'a' here, the alef in
  // the other string.
  ASSERT_TRUE(QdStringCreateWithCString("12 abc", &latin));
  // "12 " then HEBREW LETTER ALEF.
  ASSERT_TRUE(QdStringCreateWithChars(u"12 \u05D0", 4, &hebrew));
  QdObjectDrawString(context_, 3, 20, latin, nullptr);
  QdObjectDrawString(context_, 5, 9, hebrew, nullptr);
  // A null string must draw nothing: the log below holds two entries for three calls.
  QdObjectDrawString(context_, 5, 9, nullptr, nullptr);
  // The recorder is a local variable, so the global pointer must stop referring to it before the
  // test returns.
  gTextDrawing = saved;
  EXPECT_EQ(text.log, "3,20 6 ltr;5,9 4 rtl;");
}

}  // namespace
