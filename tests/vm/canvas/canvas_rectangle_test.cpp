// Rectangle, point and colour values: their makers, edge and component setters, bitwise
// equality and their descriptions, which ignore the process locale.
#include <locale.h>

#include "tests/vm/canvas/canvas_fixture.h"

namespace {

// Component values are set through one call and read back through another, with Read taking any
// getter that stores a float. It starts from NAN, which equals nothing, so a getter that stores no
// result fails the comparison. Setters receive a slot's inout() and replace the value there, which
// leaves other holders of the old value as they were. Where a test compares get(), it checks that
// equal values are one shared object.
float Read(void (*getter)(QdValueRef, float *), QdValueRef value) {
  float result = NAN;
  getter(value, &result);
  return result;
}

TEST_F(CanvasTest, RectangleEdgesMoveAndSizesResize) {
  QdTestSlot r;
  QdCanvasRectangleMakeWithLTRB(10, 10, 4, 30, r.inout());
  // Edges given in reverse are kept, not swapped: 4 - 10 gives a width of -6, and the right edge
  // still reads 4.
  EXPECT_EQ(Read(QdCanvasRectangleGetWidth, r), -6);
  EXPECT_EQ(Read(QdCanvasRectangleGetRight, r), 4);
  EXPECT_EQ(Read(QdCanvasRectangleGetHeight, r), 20);

  // Setting an edge moves the rectangle and keeps its size: right 50 with width 20 puts x at 30,
  // and bottom 100 puts y at 80. Setting a width or height keeps the origin and moves the far
  // edge.
  const struct {
    void (*setter)(float, QdValueRef *);
    float value;
    float x, y, width, height;
  } cases[] = {
      {QdCanvasRectangleSetRight, 50, 30, 10, 20, 20},
      {QdCanvasRectangleSetWidth, 5, 10, 10, 5, 20},
      {QdCanvasRectangleSetLeft, 0, 0, 10, 20, 20},
      {QdCanvasRectangleSetTop, -5, 10, -5, 20, 20},
      {QdCanvasRectangleSetBottom, 100, 10, 80, 20, 20},
      {QdCanvasRectangleSetHeight, 1, 10, 10, 20, 1},
  };
  for (const auto &c : cases) {
    // Each case starts from a fresh rectangle, so no setter sees the result of the one before.
    QdTestSlot slot;
    QdCanvasRectangleMakeWithList(QdTestNumbers({10, 10, 30, 30}), slot.inout());
    c.setter(c.value, slot.inout());
    QdGRectangle g;
    QdCanvasRectangleGetGRectangle(slot, &g);
    EXPECT_EQ(g.origin.x, c.x) << c.value;
    EXPECT_EQ(g.origin.y, c.y) << c.value;
    EXPECT_EQ(g.size.width, c.width) << c.value;
    EXPECT_EQ(g.size.height, c.height) << c.value;
  }
  QdTestSlot moved;
  QdCanvasRectangleMakeWithList(QdTestNumbers({10, 10, 30, 30}), moved.inout());
  QdCanvasRectangleSetWidth(5, moved.inout());
  EXPECT_EQ(Read(QdCanvasRectangleGetRight, moved), 15);
}

TEST_F(CanvasTest, PointsCompareBitwise) {
  QdTestValue a, b, negative;
  QdCanvasPointMake(0, 0, &a);
  QdCanvasPointMakeWithList(QdTestNumbers({0, 0}), &b);
  QdCanvasPointMake(-0.0f, 0, &negative);
  EXPECT_EQ(a.get(), b.get());
  // 0 and -0 are equal as floats but differ in their sign bit, so these are two values.
  EXPECT_NE(a.get(), negative.get());
  EXPECT_FALSE(QdValueIsEqualTo(a, negative));

  QdTestSlot p(QdValueRetain(a));
  QdCanvasPointSetY(7, p.inout());
  EXPECT_EQ(Read(QdCanvasPointGetX, p), 0);
  EXPECT_EQ(Read(QdCanvasPointGetY, p), 7);
  // A plain null pointer shows that the refused list stored nothing.
  QdValueRef none = nullptr;
  QdCanvasPointMakeWithList(QdTestNumbers({1, 2, 3}), &none);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(QdTestCaughtCanvasError(), "PointListFormatError");
}

TEST_F(CanvasTest, ColoursKeepTheirComponents) {
  QdTestValue c;
  QdCanvasColorMakeRGBA(1, 0.5, 0, 1, &c);
  EXPECT_EQ(Read(QdCanvasColorGetGreen, c), 0.5f);
  EXPECT_EQ(Read(QdCanvasColorGetBlue, c), 0);

  QdTestValue out_of_range;
  QdCanvasColorMakeWithList(QdTestNumbers({2, -1, 0}), &out_of_range);
  // Components outside 0 to 1 are kept as given, and a list of three numbers gets alpha 1.
  EXPECT_EQ(Read(QdCanvasColorGetRed, out_of_range), 2);
  EXPECT_EQ(Read(QdCanvasColorGetGreen, out_of_range), -1);
  EXPECT_EQ(Read(QdCanvasColorGetAlpha, out_of_range), 1);

  // An equal component, even -0 for 0, keeps the very value; a new one makes another.
  QdTestSlot slot(QdValueRetain(c));
  QdCanvasColorSetRed(1, slot.inout());
  QdCanvasColorSetBlue(-0.0f, slot.inout());
  EXPECT_EQ(slot.get(), c.get());
  QdCanvasColorSetAlpha(0.25, slot.inout());
  EXPECT_NE(slot.get(), c.get());
  EXPECT_EQ(Read(QdCanvasColorGetAlpha, slot), 0.25f);
  // The setter gave the slot another value, so the first holder still sees its own alpha.
  EXPECT_EQ(Read(QdCanvasColorGetAlpha, c), 1);

  QdTestValue black;
  QdCanvasColorMakeWithList(QdTestNumbers({0, 0, 0, 1}), &black);
  // A colour equal to the built-in black is that constant itself, not a copy.
  EXPECT_EQ(black.get(), kQdCanvasBlackColor);
}

TEST_F(CanvasTest, DescriptionsIgnoreTheProcessLocale) {
  std::string saved = setlocale(LC_ALL, nullptr);
  // The locale may be missing or may not use a comma, so both are checked; the descriptions are
  // compared either way.
  const bool comma =
      setlocale(LC_ALL, "de_DE.UTF-8") != nullptr && localeconv()->decimal_point[0] == ',';
  QdTestValue rectangle, point, opaque, translucent, fraction;
  QdCanvasRectangleMakeWithList(QdTestNumbers({0, 0, 100, 50}), &rectangle);
  QdCanvasPointMake(1.5, 2, &point);
  QdCanvasColorMakeWithList(QdTestNumbers({1, 0, 0}), &opaque);
  QdCanvasColorMakeWithList(QdTestNumbers({1, 0, 0, 0.5}), &translucent);
  // Alpha is left out of a description only when it is 1, so NAN has to appear, as "nan".
  QdCanvasColorMakeRGBA(0.25, 0, 0, NAN, &fraction);
  const std::string texts[] = {QdTestDescription(rectangle), QdTestDescription(point),
                               QdTestDescription(opaque), QdTestDescription(translucent),
                               QdTestDescription(fraction)};
  // The texts are already copied, so the locale is restored before an expectation or the skip can
  // end the test.
  setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(texts[0], "<rectangle (0, 0) - (100, 50)>");
  EXPECT_EQ(texts[1], "(1.5, 2)");
  EXPECT_EQ(texts[2], "<color: 1, 0, 0>");
  EXPECT_EQ(texts[3], "<color: 1, 0, 0, 0.5>");
  EXPECT_EQ(texts[4], "<color: 0.25, 0, 0, nan>");
  if (!comma) GTEST_SKIP() << "no de_DE.UTF-8 locale with a decimal comma";
}

}  // namespace
