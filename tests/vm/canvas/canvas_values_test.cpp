// The canvas library's shared conventions and name tables: the registered types and errors,
// the enumeration names, the list readers and parsers, interning and inout replacement.
#include "tests/vm/canvas/canvas_fixture.h"

namespace {

// The ground rules that the canvas types share are checked here, from name lookup to list parsing
// and shared values. A name is matched without regard to case but with its spaces, and its number
// depends on the table: "COLOR" is 26 as a blend mode and 0 as an effect property. A lookup that
// finds nothing returns false and leaves the caller's variable as it was, which the starting -1
// and null reveal. List parsers go further and raise an error named after the kind of list, so
// tests collect it before the next call. Values made from equal parts are one object, and a setter
// puts another object in the slot instead of changing the old one.
TEST_F(CanvasTest, NameTablesConvertBothWays) {
  const struct {
    QdCanvasNameTable table;
    const char *name;
    int32_t number;
  } cases[] = {
      {kQdCanvasBlendModeNames, "Source Over", 2}, {kQdCanvasBlendModeNames, "COLOR", 26},
      {kQdCanvasEffectPropertyNames, "COLOR", 0},  {kQdCanvasJoinStyleNames, "round", 1},
      {kQdCanvasCapStyleNames, "round", 1},        {kQdCanvasBlendModeNames, "luminosity", 27},
      {kQdCanvasGradientTypeNames, "sqrtxy", 6},   {kQdCanvasFillRuleNames, "even odd", 1},
      {kQdCanvasImageFilterNames, "High", 3},      {kQdCanvasEffectSourceNames, "center", 1},
      {kQdCanvasEffectTypeNames, "outer glow", 4}, {kQdCanvasBlendModeNames, "sourceover", -1},
      {kQdCanvasJoinStyleNames, "", -1},
  };
  for (const auto &c : cases) {
    int32_t number = -1;
    EXPECT_EQ(QdCanvasNameToNumber(c.table, QdTestString(c.name), &number), c.number >= 0)
        << c.name;
    EXPECT_EQ(number, c.number) << c.name;
  }
  QdAutoRef<QdStringRef> name;
  ASSERT_TRUE(QdCanvasNumberToName(kQdCanvasBlendModeNames, 18, &name));
  EXPECT_EQ(QdTestText(name), "color dodge");
  // Blend-mode slots 28 to 53 exist but are empty; past the tables there is nothing either.
  for (int32_t number : {28, 30, 53, 54, -1}) {
    QdStringRef none = nullptr;
    EXPECT_FALSE(QdCanvasNumberToName(kQdCanvasBlendModeNames, number, &none)) << number;
    EXPECT_EQ(none, nullptr);
  }
  QdStringRef none = nullptr;
  EXPECT_FALSE(QdCanvasNumberToName(kQdCanvasCapStyleNames, 3, &none));
}

TEST_F(CanvasTest, TypesAndErrorsAreRegistered) {
  const struct {
    QdTypeInfoRef (*accessor)(void);
    const char *name;
  } types[] = {
      {QdCanvasRectangleTypeInfo, "com.zortavel.canvas.Rectangle"},
      {QdCanvasPointTypeInfo, "com.zortavel.canvas.Point"},
      {QdCanvasColorTypeInfo, "com.zortavel.canvas.Color"},
      {QdCanvasTransformTypeInfo, "com.zortavel.canvas.Transform"},
      {QdCanvasImageTypeInfo, "com.zortavel.canvas.Image"},
      {QdCanvasPaintTypeInfo, "com.zortavel.canvas.Paint"},
      {QdCanvasSolidPaintTypeInfo, "com.zortavel.canvas.SolidPaint"},
      {QdCanvasPatternTypeInfo, "com.zortavel.canvas.Pattern"},
      {QdCanvasGradientTypeInfo, "com.zortavel.canvas.Gradient"},
      {QdCanvasGradientStopTypeInfo, "com.zortavel.canvas.GradientStop"},
      {QdCanvasPathTypeInfo, "com.zortavel.canvas.Path"},
      {QdCanvasEffectTypeInfo, "com.zortavel.canvas.Effect"},
      {QdCanvasFontTypeInfo, "com.zortavel.canvas.Font"},
      {QdCanvasTypeInfo, "com.zortavel.canvas.Canvas"},
  };
  for (const auto &t : types) {
    // A missing type has to stop the test here, because the next line reads the name through the
    // pointer.
    ASSERT_NE(t.accessor(), nullptr) << t.name;
    EXPECT_EQ(QdTestText(QdNameGetString(QdNamedTypeInfoGetName(t.accessor()))), t.name);
  }
  // The three paints conform to Paint, and nothing else does.
  for (QdTypeInfoRef paint :
       {kQdCanvasSolidPaintTypeInfo, kQdCanvasPatternTypeInfo, kQdCanvasGradientTypeInfo})
    EXPECT_TRUE(QdTypeInfoConforms(paint, kQdCanvasPaintTypeInfo));
  // A colour can be used to make a paint, but is not one itself.
  EXPECT_FALSE(QdTypeInfoConforms(kQdCanvasColorTypeInfo, kQdCanvasPaintTypeInfo));
  // Canvas values are never shared; the others are.
  EXPECT_NE(QdCustomTypeInfoGetCallbacks(kQdCanvasTypeInfo)->flags & kQdValueCustomFlagIsUnique,
            0u);
  // With no flags set, equal colours may be shared, unlike canvases.
  EXPECT_EQ(QdCustomTypeInfoGetCallbacks(kQdCanvasColorTypeInfo)->flags, 0u);

  // Errors carry a short domain, "canvas", while the name of the error's type is qualified with
  // the whole module name.
  EXPECT_EQ(
      QdTestText(QdNameGetString(QdErrorTypeInfoGetDomain(kQdCanvasSVGPathParseErrorTypeInfo))),
      "canvas");
  EXPECT_EQ(QdTestText(QdErrorTypeInfoGetMessage(kQdCanvasImageSizeListFormatErrorTypeInfo)),
            "image size parameter must be a list of 2 integers greater than 0.");
  EXPECT_EQ(QdTestText(QdNameGetString(
                QdNamedTypeInfoGetName(kQdCanvasEffectPropertyInvalidValueErrorTypeInfo))),
            "com.zortavel.canvas.EffectPropertyInvalidValueError");
}

TEST_F(CanvasTest, ListElementsMustBeNumbers) {
  // A native float held as a foreign value (the module's CanvasFloat) counts as a number.
  QdTestValue native(QdTestForeign(QdForeignFloatTypeInfo(), 2.5f));
  QdTestValue number(QdTestNumber(1));
  // The string looks like a number but is not converted, so the list holding it is refused.
  QdTestValue text(QdTestString("1").take());
  QdGPoint point;
  ASSERT_TRUE(QdCanvasPointFromList(QdTestListOf({number, native}), &point));
  EXPECT_EQ(point.x, 1);
  EXPECT_EQ(point.y, 2.5f);
  EXPECT_FALSE(QdCanvasPointFromList(QdTestListOf({number, text}), &point));
  EXPECT_EQ(QdTestCaughtCanvasError(), "PointListFormatError");
  // The fetch itself fails quietly.
  QdNumberRef fetched = nullptr;
  // Indexes start at 0. A string element and an index past the end both just return false; raising
  // an error that names the list is left to the parsers built on this fetch.
  EXPECT_FALSE(QdCanvasListFetchNumberAt(QdTestListOf({text}), 0, &fetched));
  EXPECT_FALSE(QdCanvasListFetchNumberAt(QdTestListOf({number}), 1, &fetched));
  EXPECT_FALSE(QdErrorIsPending());
}

TEST_F(CanvasTest, ParsersCheckTheShapeOfTheirLists) {
  float x, y;
  // A single factor is used for both axes.
  ASSERT_TRUE(QdCanvasScaleFromList(QdTestNumbers({3}), &x, &y));
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 3);
  // The parsers for scale, translation and skew share a signature, so a table can pair each with a
  // bad list and its error. An empty list is refused as a scale, just as one with three numbers
  // is.
  const struct {
    bool (*parse)(QdProperListRef, float *, float *);
    std::vector<double> list;
    const char *error;
  } failures[] = {
      {QdCanvasScaleFromList, {1, 2, 3}, "ScaleListFormatError"},
      {QdCanvasScaleFromList, {}, "ScaleListFormatError"},
      {QdCanvasTranslationFromList, {1}, "TranslationListFormatError"},
      {QdCanvasSkewFromList, {1, 2, 3}, "SkewListFormatError"},
  };
  for (const auto &f : failures) {
    EXPECT_FALSE(f.parse(QdTestNumbers(f.list), &x, &y));
    EXPECT_EQ(QdTestCaughtCanvasError(), f.error);
  }
  QdGRectangle rectangle;
  EXPECT_FALSE(QdCanvasRectangleFromList(QdTestNumbers({0, 0, 1}), &rectangle));
  EXPECT_EQ(QdTestCaughtCanvasError(), "RectangleListFormatError");
  QdGAffineTransform matrix;
  // Five numbers are one short of a matrix, and there is no default for the missing one.
  EXPECT_FALSE(QdCanvasMatrixFromList(QdTestNumbers({1, 0, 0, 1, 0}), &matrix));
  EXPECT_EQ(QdTestCaughtCanvasError(), "TransformMatrixListFormatError");

  // Colours take 3 or 4 numbers, alpha 1 when absent, nothing clamped.
  float c[4];
  ASSERT_TRUE(QdCanvasColorFromList(QdTestNumbers({1, 0, 0}), c));
  EXPECT_EQ(c[3], 1);
  // The values 2 and -1 come out unchanged, so code that needs components from 0 to 1 must limit
  // them itself.
  ASSERT_TRUE(QdCanvasColorFromList(QdTestNumbers({2, -1, 0, 0.5}), c));
  EXPECT_EQ(c[0], 2);
  EXPECT_EQ(c[1], -1);
  EXPECT_EQ(c[3], 0.5f);
  EXPECT_FALSE(QdCanvasColorFromList(QdTestNumbers({1, 0}), c));
  EXPECT_EQ(QdTestCaughtCanvasError(), "ColorListFormatError");
}

TEST_F(CanvasTest, ValuesAreInternedAndInoutSlotsKeepEqualValues) {
  QdTestValue first, second;
  QdCanvasRectangleMakeWithList(QdTestNumbers({0, 0, 100, 50}), &first);
  QdCanvasRectangleMakeWithLTRB(0, 0, 100, 50, &second);
  ASSERT_NE(first.get(), nullptr);
  // The list and the four edges lead to the same object, so equal rectangles can be compared by
  // pointer.
  EXPECT_EQ(first.get(), second.get());

  QdTestSlot slot(QdValueRetain(first));
  // The left edge is already 0, so the slot keeps its object and no new value takes its place.
  QdCanvasRectangleSetLeft(0, slot.inout());
  EXPECT_EQ(slot.get(), first.get());
  QdCanvasRectangleSetWidth(10, slot.inout());
  EXPECT_NE(slot.get(), first.get());
  // The old value is never changed.
  float width;
  // The first holder still reads 100 after the slot's width became 10.
  QdCanvasRectangleGetWidth(first, &width);
  EXPECT_EQ(width, 100);

  // A failing operation stores nothing.
  QdValueRef untouched = nullptr;
  QdCanvasRectangleMakeWithList(QdTestNumbers({1}), &untouched);
  EXPECT_EQ(untouched, nullptr);
  EXPECT_EQ(QdTestCaughtCanvasError(), "RectangleListFormatError");
}

}  // namespace
