// Transform values: the elementary makers, multiplication on the right, the inverse without a
// determinant test, and the decomposition with its getters and recomposing setters.
#include "tests/vm/canvas/canvas_fixture.h"

namespace {

// Transforms are judged mainly by where they send a point: Map applies the value's matrix, and
// EXPECT_MAPS compares the outcome within a tolerance. This keeps rounding and signed zeros in the
// matrix from mattering. Pointer comparisons are kept for cases where the very same shared value
// is expected, such as the identity or an unchanged slot. Operations that change a transform go
// through a slot, and after a refusal the pending error is collected before the next call.
QdGPoint Map(QdValueRef transform, float x, float y) {
  return QdGPointApplyAffineTransform({x, y}, QdCanvasTransformGetGAffineTransform(transform));
}

// The do-while makes the macro a single statement that takes a semicolon. The tolerance absorbs
// the rounding of sines and cosines, and #transform names the failing variable in the message.
#define EXPECT_MAPS(transform, px, py, ex, ey)     \
  do {                                             \
    QdGPoint mapped = Map(transform, px, py);      \
    EXPECT_NEAR(mapped.x, ex, 1e-5) << #transform; \
    EXPECT_NEAR(mapped.y, ey, 1e-5) << #transform; \
  } while (0)

TEST_F(CanvasTest, RotationAndRightMultiplication) {
  QdTestValue rotation;
  QdCanvasTransformMakeRotation(90, &rotation);
  // A positive angle turns the x axis towards the y axis.
  EXPECT_MAPS(rotation, 1, 0, 0, 1);
  float angle = 0;
  QdCanvasTransformGetRotation(rotation, &angle);
  EXPECT_NEAR(angle, 90, 1e-4);

  // The new step applies first.
  QdTestSlot t;
  QdCanvasTransformMakeTranslation(10, 0, t.inout());
  QdCanvasTransformScaleWithList(t.inout(), QdTestNumbers({2}));
  // Scaling comes first, so 1, 1 becomes 2, 2 and then moves by 10 to 12, 2.
  EXPECT_MAPS(t, 1, 1, 12, 2);

  QdTestValue translation, scale, one_way, other_way;
  QdCanvasTransformMakeTranslationWithList(QdTestNumbers({10, 0}), &translation);
  QdCanvasTransformMakeScale(2, 2, &scale);
  QdCanvasTransformMultiply(translation, scale, &one_way);
  // With the factors exchanged the translation comes first: 1, 1 moves to 11, 1 and doubles to 22,
  // 2.
  QdCanvasTransformMultiply(scale, translation, &other_way);
  EXPECT_MAPS(one_way, 1, 1, 12, 2);
  EXPECT_MAPS(other_way, 1, 1, 22, 2);
  // Scaling the slot in place and multiplying two separate values give one shared transform.
  EXPECT_EQ(one_way.get(), t.get());

  QdTestValue identity;
  QdCanvasTransformMakeIdentity(&identity);
  EXPECT_EQ(identity.get(), kQdCanvasIdentityTransform);
  QdTestSlot concatenated(QdValueRetain(identity));
  QdCanvasTransformConcat(concatenated.inout(), identity);
  EXPECT_EQ(concatenated.get(), kQdCanvasIdentityTransform);
}

TEST_F(CanvasTest, MatrixLists) {
  QdTestValue skew;
  QdCanvasTransformMakeSkewWithList(QdTestNumbers({0.5, 0}), &skew);
  QdTestValue list;
  QdCanvasTransformGetMatrixAsList(skew, reinterpret_cast<QdProperListRef *>(&list));
  // The list holds a, b, c, d, tx, ty, and the x skew is its third number.
  EXPECT_EQ(QdTestReals(list), (std::vector<double>{1, 0, 0.5, 1, 0, 0}));

  QdTestSlot t(QdValueRetain(skew));
  // A matrix needs six numbers; with five the slot keeps its skew.
  QdCanvasTransformSetMatrixAsList(QdTestNumbers({1, 0, 0, 1, 0}), t.inout());
  EXPECT_EQ(QdTestCaughtCanvasError(), "TransformMatrixListFormatError");
  EXPECT_EQ(t.get(), skew.get());
  QdCanvasTransformSetMatrixAsList(QdTestNumbers({1, 0, 0, 1, 0, 0}), t.inout());
  EXPECT_EQ(t.get(), kQdCanvasIdentityTransform);
}

TEST_F(CanvasTest, InverseHasNoDeterminantTest) {
  QdTestValue scale, inverse, quarter;
  QdCanvasTransformMakeScale(2, 4, &scale);
  QdCanvasTransformGetInverse(scale, &inverse);
  EXPECT_MAPS(inverse, 1, 1, 0.5, 0.25);
  // Its b and c are negative zeros.
  QdCanvasTransformMakeScale(0.5, 0.25, &quarter);
  // The signed zeros make this a different value from a plain scale by 0.5 and 0.25, although both
  // map points alike, so the inverse is checked by mapping.
  EXPECT_NE(inverse.get(), quarter.get());

  QdTestValue singular, singular_inverse;
  QdCanvasTransformMakeScale(0, 1, &singular);
  QdCanvasTransformGetInverse(singular, &singular_inverse);
  ASSERT_NE(singular_inverse.get(), nullptr);
  // Inverting a scale of 0 divides by zero, yet the call returns a value with a non-finite entry
  // and raises no error. Callers have to check the result themselves.
  EXPECT_FALSE(isfinite(QdCanvasTransformGetGAffineTransform(singular_inverse).a));
  EXPECT_FALSE(QdErrorIsPending());
}

TEST_F(CanvasTest, SingularTransformsCannotBeDecomposed) {
  QdTestValue singular;
  QdCanvasTransformMakeScale(0, 1, &singular);
  QdValueRef list = nullptr;
  float angle = 0;
  // The getters share a signature, so one loop covers them. Collecting the error in each round
  // clears it for the next getter, and the list must stay null throughout.
  for (auto getter : {QdCanvasTransformGetScaleAsList, QdCanvasTransformGetSkewAsList,
                      QdCanvasTransformGetTranslationAsList}) {
    getter(singular, reinterpret_cast<QdProperListRef *>(&list));
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(QdTestCaughtCanvasError(), "TransformDecomposeError");
  }
  QdCanvasTransformGetRotation(singular, &angle);
  EXPECT_EQ(QdTestCaughtCanvasError(), "TransformDecomposeError");
  // The setters decompose before they read their list, malformed or not.
  QdTestSlot t(QdValueRetain(singular));
  for (auto setter : {QdCanvasTransformSetScaleAsList, QdCanvasTransformSetSkewAsList,
                      QdCanvasTransformSetTranslationAsList}) {
    // Four numbers would be wrong for a scale, a skew or a translation, so getting the
    // decomposition error shows which check runs first.
    setter(QdTestNumbers({1, 2, 3, 4}), t.inout());
    EXPECT_EQ(QdTestCaughtCanvasError(), "TransformDecomposeError");
  }
  QdCanvasTransformSetRotation(45, t.inout());
  EXPECT_EQ(QdTestCaughtCanvasError(), "TransformDecomposeError");
  EXPECT_EQ(t.get(), singular.get());
}

TEST_F(CanvasTest, SettersRecomposeTheDecomposition) {
  QdTestSlot t;
  QdCanvasTransformMakeScale(2, 3, t.inout());
  QdCanvasTransformSetRotation(90, t.inout());
  // The scale is kept and applies before the new rotation: 1, 0 becomes 2, 0 and turns to 0, 2,
  // while 0, 1 becomes 0, 3 and turns to -3, 0.
  EXPECT_MAPS(t, 1, 0, 0, 2);
  EXPECT_MAPS(t, 0, 1, -3, 0);

  QdTestSlot scaled;
  QdCanvasTransformMakeRotation(30, scaled.inout());
  // One number sets both scale factors, and the rotation of 30 degrees must survive the
  // recomposition.
  QdCanvasTransformSetScaleAsList(QdTestNumbers({4}), scaled.inout());
  QdTestValue list;
  QdCanvasTransformGetScaleAsList(scaled, reinterpret_cast<QdProperListRef *>(&list));
  std::vector<double> factors = QdTestReals(list);
  // This has to stop the test on a wrong length, since the elements are indexed next.
  ASSERT_EQ(factors.size(), 2u);
  EXPECT_NEAR(factors[0], 4, 1e-5);
  EXPECT_NEAR(factors[1], 4, 1e-5);
  float angle = 0;
  QdCanvasTransformGetRotation(scaled, &angle);
  EXPECT_NEAR(angle, 30, 1e-4);

  QdTestSlot moved;
  QdCanvasTransformMakeSkew(0.5, 0, moved.inout());
  QdCanvasTransformSetTranslationAsList(QdTestNumbers({5, 6}), moved.inout());
  QdCanvasTransformGetTranslationAsList(moved, reinterpret_cast<QdProperListRef *>(&list));
  EXPECT_EQ(QdTestReals(list), (std::vector<double>{5, 6}));
  QdCanvasTransformGetSkewAsList(moved, reinterpret_cast<QdProperListRef *>(&list));
  // Setting the translation leaves the skew exactly as it was.
  EXPECT_EQ(QdTestReals(list), (std::vector<double>{0.5, 0}));
  // A skew needs two numbers; one does not stand for both as it does in a scale.
  QdCanvasTransformSetSkewAsList(QdTestNumbers({1}), moved.inout());
  EXPECT_EQ(QdTestCaughtCanvasError(), "SkewListFormatError");
}

TEST_F(CanvasTest, InoutOperations) {
  const struct {
    // Lambdas without captures convert to plain function pointers, which lets calls with different
    // arguments share one table.
    void (*apply)(QdValueRef *);
    float x, y;
  } cases[] = {
      {[](QdValueRef *t) { QdCanvasTransformScale(t, 2, 3); }, 2, 3},
      {[](QdValueRef *t) { QdCanvasTransformTranslate(t, 1, 2); }, 2, 3},
      {[](QdValueRef *t) {
         QdCanvasTransformTranslateWithList(t, QdTestNumbers({1, 2}));
       },
       2, 3},
      {[](QdValueRef *t) { QdCanvasTransformRotate(t, 90); }, -1, 1},
      {[](QdValueRef *t) { QdCanvasTransformSkew(t, 1, 0); }, 2, 1},
      {[](QdValueRef *t) {
         QdCanvasTransformSkewWithList(t, QdTestNumbers({1, 0}));
       },
       2, 1},
  };
  for (const auto &c : cases) {
    QdTestSlot t;
    QdCanvasTransformMakeIdentity(t.inout());
    c.apply(t.inout());
    // Each operation starts from the identity and maps 1, 1. A skew of 1 adds y to x and gives 2,
    // 1, and a quarter turn gives -1, 1.
    EXPECT_MAPS(t, 1, 1, c.x, c.y);
  }
  QdTestSlot t;
  QdCanvasTransformMakeIdentity(t.inout());
  // A translation also refuses a single number, and the slot still holds the identity constant.
  QdCanvasTransformTranslateWithList(t.inout(), QdTestNumbers({1}));
  EXPECT_EQ(QdTestCaughtCanvasError(), "TranslationListFormatError");
  EXPECT_EQ(t.get(), kQdCanvasIdentityTransform);
}

}  // namespace
