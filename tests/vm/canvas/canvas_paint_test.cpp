// Solid paints, patterns, gradient stops and gradients: equality through their parts, the
// transform operations that apply before the existing transform, the ramp check, stop
// insertion, the from, to and via points and the type as a caseless name.
#include "tests/vm/canvas/canvas_fixture.h"
#include "tests/vm/canvas/pixel_image_rep.h"

namespace {

class CanvasPaintTest : public CanvasTest {
 protected:
  QdTestValue Color(float r, float g, float b) {
    QdTestValue color;
    QdCanvasColorMakeRGBA(r, g, b, 1, &color);
    return color;
  }
  // The default colour is read at each call and not when the class is compiled, so the black
  // colour has to exist only by the time a test makes a stop.
  QdTestValue Stop(float offset, QdValueRef color = kQdCanvasBlackColor) {
    QdTestValue stop;
    QdCanvasGradientStopMake(offset, color, &stop);
    return stop;
  }
  // A ramp of black stops at the offsets.
  QdAutoRef<QdProperListRef> Ramp(std::vector<float> offsets) {
    // Two vectors are needed: the first owns the stops, the second lends their bare references to
    // the list maker. The owners have to outlive that call.
    std::vector<QdTestValue> stops;
    std::vector<QdValueRef> elements;
    for (float offset : offsets) stops.push_back(Stop(offset));
    for (auto &stop : stops) elements.push_back(stop);
    return QdTestListOf(elements);
  }
  std::vector<float> Offsets(QdValueRef gradient) {
    // The getter wants a pointer to a list reference, so the cast lets the general holder receive
    // the list and release it at the end.
    QdTestValue ramp;
    QdCanvasGradientGetRamp(gradient, reinterpret_cast<QdProperListRef *>(&ramp));
    std::vector<float> offsets;
    auto list = static_cast<QdProperListRef>(ramp.get());
    for (uint32_t i = 0; i < QdProperListGetLength(list); i++) {
      float offset;
      QdCanvasGradientStopGetOffset(QdProperListFetchElementAtIndex(list, i), &offset);
      offsets.push_back(offset);
    }
    return offsets;
  }
  // Takes the getter as a parameter, so the from, to and via points are all compared through the
  // same text form, such as "(1, 0)".
  std::string PointText(void (*getter)(QdValueRef, QdValueRef *), QdValueRef gradient) {
    QdTestValue point;
    getter(gradient, &point);
    return QdTestDescription(point);
  }
  std::vector<double> Matrix(QdValueRef transform) {
    QdTestValue list;
    QdCanvasTransformGetMatrixAsList(transform, reinterpret_cast<QdProperListRef *>(&list));
    return QdTestReals(list);
  }
  QdTestImageScope scope_;
};

TEST_F(CanvasPaintTest, SolidPaintsAndPatterns) {
  QdTestValue red = Color(1, 0, 0), first, second;
  QdCanvasSolidPaintMakeWithColor(red, &first);
  // Made from a second colour with the same components, so the paints are one value only if their
  // parts are compared as values too.
  QdCanvasSolidPaintMakeWithColor(Color(1, 0, 0), &second);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_TRUE(QdTypeInfoConforms(QdValueGetTypeInfo(first), kQdCanvasPaintTypeInfo));
  // The setter replaces the value in the slot by a new one. The slot gets a reference of its own,
  // so that the first paint is not given up with it.
  QdTestSlot slot(QdValueRetain(first));
  QdCanvasSolidPaintSetColor(kQdCanvasBlackColor, slot.inout());
  QdTestValue color;
  QdCanvasSolidPaintGetColor(slot, &color);
  EXPECT_EQ(color.get(), kQdCanvasBlackColor);

  QdAutoRef<QdDataRef> bytes;
  ASSERT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>("abcd"), 4, &bytes));
  QdTestValue image, plain, again, scaled;
  QdCanvasImageMakeWithPixels(1, 1, bytes, &image);
  QdCanvasPatternMakeWithImage(image, &plain);
  // A pattern made without a transform is the same value as one made with the identity.
  QdCanvasPatternMakeWithTransformedImage(image, kQdCanvasIdentityTransform, &again);
  QdCanvasPatternMakeWithImageScaledWithList(image, QdTestNumbers({2}), &scaled);
  EXPECT_EQ(plain.get(), again.get());
  EXPECT_NE(plain.get(), scaled.get());

  // Scale then translate: the translation acts in the image's own space, before the scale.
  QdTestSlot pattern(QdValueRetain(plain));
  QdCanvasPatternScale(pattern.inout(), 2, 2);
  QdCanvasPatternTranslate(pattern.inout(), 10, 0);
  QdTestValue transform, kept;
  QdCanvasPatternGetTransform(pattern, &transform);
  // Following the image's origin shows the order: 0 moves to 10, then the scale doubles it to 20.
  // The other order would give 10.
  QdGPoint origin =
      QdGPointApplyAffineTransform({0, 0}, QdCanvasTransformGetGAffineTransform(transform));
  EXPECT_EQ(origin.x, 20);
  EXPECT_EQ(origin.y, 0);
  // Changing the transform must leave the image itself alone, down to the same reference.
  QdCanvasPatternGetImage(pattern, &kept);
  EXPECT_EQ(kept.get(), image.get());

  QdCanvasPatternTranslateWithList(pattern.inout(), QdTestNumbers({1, 2, 3}));
  EXPECT_EQ(QdTestCaughtCanvasError(), "TranslationListFormatError");
  QdValueRef none = nullptr;
  // A scale list may hold one number, as above, but an empty one is refused.
  QdCanvasPatternMakeWithImageScaledWithList(image, QdTestNumbers({}), &none);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(QdTestCaughtCanvasError(), "ScaleListFormatError");
}

TEST_F(CanvasPaintTest, ANewGradient) {
  QdTestValue red = Color(1, 0, 0), blue = Color(0, 0, 1);
  QdTestValue first = Stop(0, red), last = Stop(1, blue);
  QdTestValue gradient;
  // Type 0 is the linear gradient, as its name below shows.
  QdCanvasGradientMakeWithRamp(0, QdTestListOf({first, last}), &gradient);
  ASSERT_NE(gradient.get(), nullptr);
  QdTestValue type;
  QdCanvasGradientGetTypeAsString(gradient, reinterpret_cast<QdStringRef *>(&type));
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(type.get())), "linear");
  int32_t repeat = 0;
  bool wrap = true, mirror = true;
  QdCanvasGradientGetRepeat(gradient, &repeat);
  QdCanvasGradientGetWrap(gradient, &wrap);
  QdCanvasGradientGetMirror(gradient, &mirror);
  EXPECT_EQ(repeat, 1);
  EXPECT_FALSE(wrap);
  EXPECT_FALSE(mirror);
  // A new gradient has the identity transform, and its three points are where that transform puts
  // (0, 0), (1, 0) and (0, 1).
  EXPECT_EQ(PointText(QdCanvasGradientGetFrom, gradient), "(0, 0)");
  EXPECT_EQ(PointText(QdCanvasGradientGetTo, gradient), "(1, 0)");
  EXPECT_EQ(PointText(QdCanvasGradientGetVia, gradient), "(0, 1)");

  // Stops made twice are one value; so are gradients.
  EXPECT_EQ(Stop(0.5, red).get(), Stop(0.5, red).get());
  QdTestValue twin;
  QdCanvasGradientMakeWithRamp(0, QdTestListOf({first, last}), &twin);
  EXPECT_EQ(twin.get(), gradient.get());
  EXPECT_TRUE(QdTypeInfoConforms(QdValueGetTypeInfo(gradient), kQdCanvasPaintTypeInfo));
}

TEST_F(CanvasPaintTest, RampsAreChecked) {
  // Offsets must lie from 0 to 1 and must not fall, but neighbours may be equal. A not-a-number
  // offset gets through, as comparisons with it are false. The order is checked along the whole
  // ramp: in 0, 0.5, 0.2 only the last pair is wrong.
  const struct {
    std::vector<float> offsets;
    const char *error;
  } cases[] = {
      {{0.5f, 0.2f}, "GradientStopOrderError"},
      {{0, 0.5f, 0.2f}, "GradientStopOrderError"},
      {{0.3f, 0.3f}, "none"},
      {{1.5f}, "GradientStopRangeError"},
      {{-0.1f, 0.5f}, "GradientStopRangeError"},
      {{NAN, 0.5f}, "none"},
  };
  for (const auto &c : cases) {
    QdTestValue gradient;
    QdCanvasGradientMakeWithRamp(0, Ramp(c.offsets), &gradient);
    EXPECT_EQ(QdTestCaughtCanvasError(), c.error) << c.offsets[0];
    // An error and a value exclude each other: a gradient is made exactly when nothing was raised.
    EXPECT_EQ(gradient.get() != nullptr, std::string(c.error) == "none");
  }
  QdValueRef none = nullptr;
  QdCanvasGradientMakeWithRamp(0, Ramp({}), &none);
  EXPECT_EQ(QdTestCaughtCanvasError(), "GradientInvalidRampError");
  QdTestSlot gradient;
  QdCanvasGradientMakeWithRamp(0, Ramp({0}), gradient.inout());
  // Making a gradient and replacing its ramp follow different rules: an empty ramp is an error in
  // the first case and accepted in the second.
  QdCanvasGradientSetRamp(Ramp({}), gradient.inout());
  EXPECT_FALSE(QdErrorIsPending());
  EXPECT_EQ(Offsets(gradient), std::vector<float>{});

  // An element that is not a stop is an error wherever a ramp is read, and nothing is stored.
  QdTestValue number(QdTestNumber(0.5));
  QdCanvasGradientMakeWithRamp(0, QdTestListOf({number}), &none);
  EXPECT_EQ(none, nullptr);
  QdAutoRef<QdErrorRef> error;
  // The empty ramp above gives an error of this same type, so the message is compared too, to tell
  // the two causes apart.
  ASSERT_TRUE(QdErrorCatch(&error));
  EXPECT_EQ(QdValueGetTypeInfo(error), kQdCanvasGradientInvalidRampErrorTypeInfo);
  EXPECT_EQ(QdTestText(QdErrorGetMessage(error)), "gradient ramp element is not a gradient stop");
  // Holds a reference of its own, so the old gradient stays alive and the comparison below cannot
  // match a new value at a reused address.
  QdTestValue before(QdValueRetain(gradient));
  QdCanvasGradientSetRamp(QdTestListOf({number}), gradient.inout());
  EXPECT_EQ(QdTestCaughtCanvasError(), "GradientInvalidRampError");
  EXPECT_EQ(gradient.get(), before.get());
}

TEST_F(CanvasPaintTest, StopsGoAfterEqualOffsets) {
  QdTestValue red = Color(1, 0, 0);
  QdTestSlot gradient;
  QdCanvasGradientMakeWithRamp(0, Ramp({0, 1}), gradient.inout());
  QdCanvasGradientAddStop(Stop(0.5), gradient.inout());
  EXPECT_EQ(Offsets(gradient), (std::vector<float>{0, 0.5f, 1}));
  // The same offset as the stop already there but another colour, so the two can be told apart.
  // Index 2 must hold this one, which shows that it went behind its equal.
  QdTestValue second = Stop(0.5, red);
  QdCanvasGradientAddStop(second, gradient.inout());
  EXPECT_EQ(Offsets(gradient), (std::vector<float>{0, 0.5f, 0.5f, 1}));
  QdTestValue ramp;
  QdCanvasGradientGetRamp(gradient, reinterpret_cast<QdProperListRef *>(&ramp));
  EXPECT_EQ(QdProperListFetchElementAtIndex(static_cast<QdProperListRef>(ramp.get()), 2),
            second.get());
  // An offset above 1 is refused and the ramp keeps its four stops.
  QdCanvasGradientAddStop(Stop(1.2f), gradient.inout());
  EXPECT_EQ(QdTestCaughtCanvasError(), "GradientStopRangeError");
  EXPECT_EQ(Offsets(gradient).size(), 4u);
}

TEST_F(CanvasPaintTest, TypesByName) {
  QdTestSlot gradient;
  QdCanvasGradientMakeWithRamp(0, Ramp({0}), gradient.inout());
  QdCanvasGradientSetTypeAsString(QdTestString("RADIAL"), gradient.inout());
  EXPECT_EQ(QdCanvasGradientGetPayload(gradient).function, 1);
  // An unknown name raises an error and leaves the function at 1, radial, as set before.
  QdCanvasGradientSetTypeAsString(QdTestString("cone"), gradient.inout());
  EXPECT_EQ(QdTestCaughtCanvasError(), "GradientTypeError");
  EXPECT_EQ(QdCanvasGradientGetPayload(gradient).function, 1);
  // Numbers are not checked as names are: 9 and -1 are stored as given, and asking for their name
  // gives null without an error.
  for (int32_t type : {9, -1}) {
    QdTestValue unnamed;
    QdCanvasGradientMakeWithRamp(type, Ramp({0}), &unnamed);
    ASSERT_NE(unnamed.get(), nullptr);
    QdValueRef name = nullptr;
    QdCanvasGradientGetTypeAsString(unnamed, reinterpret_cast<QdStringRef *>(&name));
    EXPECT_EQ(name, nullptr);
    EXPECT_FALSE(QdErrorIsPending());
  }
  // The number comes back unchanged, whether or not it names a type.
  int32_t evaluated = 0;
  QdCanvasGradientEvaluateType(5, &evaluated);
  EXPECT_EQ(evaluated, 5);
}

TEST_F(CanvasPaintTest, PointsAndTransforms) {
  QdTestSlot gradient;
  QdCanvasGradientMakeWithRamp(0, Ramp({0, 1}), gradient.inout());
  QdTestValue target;
  QdCanvasPointMake(100, 0, &target);
  // A second slot on the same gradient. Setting a point replaces the value in this slot only, so
  // the original keeps its identity transform for the steps further down.
  QdTestSlot moved(QdValueRetain(gradient));
  QdCanvasGradientSetTo(target, moved.inout());
  QdTestValue transform;
  QdCanvasGradientGetTransform(moved, &transform);
  // The matrix holds to less from, via less from, and from, in that order: (100, 0), (0, 1) and
  // (0, 0). Moving the to point changes only the first pair.
  EXPECT_EQ(Matrix(transform), (std::vector<double>{100, 0, 0, 1, 0, 0}));
  EXPECT_EQ(PointText(QdCanvasGradientGetFrom, moved), "(0, 0)");
  EXPECT_EQ(PointText(QdCanvasGradientGetVia, moved), "(0, 1)");

  QdCanvasGradientScaleWithList(gradient.inout(), QdTestNumbers({2, 2}));
  EXPECT_EQ(PointText(QdCanvasGradientGetTo, gradient), "(2, 0)");
  // The move acts before the existing scale, so 5 is doubled and the from point lands on (10, 10).
  QdCanvasGradientTranslate(gradient.inout(), 5, 5);
  EXPECT_EQ(PointText(QdCanvasGradientGetFrom, gradient), "(10, 10)");
  // The other fields are kept through every change.
  QdCanvasGradientSetRepeat(3, gradient.inout());
  QdCanvasGradientSetMirror(true, gradient.inout());
  QdCanvasGradientRotate(gradient.inout(), 90);
  // The via point is set in the outer space, so it reads back as (100, 0) whatever the scale, move
  // and rotation before it did.
  QdCanvasGradientSetVia(target, gradient.inout());
  EXPECT_EQ(PointText(QdCanvasGradientGetVia, gradient), "(100, 0)");
  int32_t repeat = 0;
  bool mirror = false, wrap = true;
  QdCanvasGradientGetRepeat(gradient, &repeat);
  QdCanvasGradientGetMirror(gradient, &mirror);
  QdCanvasGradientGetWrap(gradient, &wrap);
  EXPECT_EQ(repeat, 3);
  EXPECT_TRUE(mirror);
  EXPECT_FALSE(wrap);
  EXPECT_EQ(Offsets(gradient), (std::vector<float>{0, 1}));
}

}  // namespace
