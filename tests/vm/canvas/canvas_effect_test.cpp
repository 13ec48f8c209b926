// Effects: the defaults of each type, property arrays (the value's kind checked before the
// property's availability), the getters and setters refused on types without the property,
// equality over the fields a type uses, and the layer record a layer hands the graphics library.
#include "tests/vm/canvas/canvas_fixture.h"

namespace {

// Helpers that turn the library's out-parameter calls into returned values. They leave a raised
// error pending, so a test has to catch it before the next call whose error it wants to read.
class CanvasEffectTest : public CanvasTest {
 protected:
  QdTestValue Make(uint32_t type) {
    QdTestValue effect;
    QdCanvasEffectMake(type, &effect);
    return effect;
  }
  // Makes an effect of the type from key/value pairs; null when refused.
  QdTestValue MakeWith(uint32_t type, std::vector<std::pair<const char *, QdValueRef>> entries) {
    // Keys are stored as names, the way a script's array would hold them, and each pair keeps its
    // value as given, so a test can pass a value of the wrong kind on purpose.
    QdAutoRef<QdArrayRef> array;
    EXPECT_TRUE(QdArrayCreateMutable(&array));
    for (auto &[key, value] : entries) {
      QdAutoRef<QdNameRef> name;
      EXPECT_TRUE(QdNameCreate(QdTestString(key), &name));
      EXPECT_TRUE(QdArrayStoreValue(array, false, name, value));
    }
    QdTestValue effect;
    // The expectations above cover just the building of the array; a refusal here is no test
    // failure by itself but shows as a null result with the error pending.
    QdCanvasEffectMakeWithPropertyArray(type, array, &effect);
    return effect;
  }
  std::string Text(void (*getter)(QdValueRef, QdStringRef *), QdValueRef effect) {
    QdAutoRef<QdStringRef> text;
    getter(effect, &text);
    return text ? QdTestText(text) : "<none>";
  }
};

TEST_F(CanvasEffectTest, OuterShadowDefaults) {
  QdTestValue shadow = Make(kQdCanvasEffectTypeOuterShadow);
  // Each variable starts at a value that differs from the default expected below, so a getter that
  // writes nothing fails the test.
  float size = -1, spread = -1, distance = -1, angle = -1;
  bool knockout = false;
  QdCanvasEffectGetSize(shadow, &size);
  QdCanvasEffectGetSpread(shadow, &spread);
  QdCanvasEffectGetDistance(shadow, &distance);
  QdCanvasEffectGetAngle(shadow, &angle);
  QdCanvasEffectGetKnockOut(shadow, &knockout);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(spread, 0);
  EXPECT_EQ(distance, 5);
  EXPECT_EQ(angle, 60);
  EXPECT_TRUE(knockout);
  EXPECT_EQ(Text(QdCanvasEffectGetBlendModeAsString, shadow), "source over");
  EXPECT_EQ(Text(QdCanvasEffectGetTypeAsString, shadow), "outer shadow");
  QdTestValue color;
  QdCanvasEffectGetColor(shadow, &color);
  // Compares references, not contents: the default colour has to be the shared black constant
  // itself.
  EXPECT_EQ(color.get(), kQdCanvasBlackColor);
  EXPECT_EQ(QdTestCaughtCanvasError(), "none");
}

TEST_F(CanvasEffectTest, PropertyArrays) {
  QdTestValue number(QdTestNumber(3));
  auto center = QdTestString("CENTER"), edge = QdTestString("edge");
  // Key and value are written in mixed case on purpose: both are matched without regard to case,
  // and the getter gives back the lower-case form.
  QdTestValue glow = MakeWith(kQdCanvasEffectTypeInnerGlow, {{"Source", center}});
  ASSERT_TRUE(glow);
  EXPECT_EQ(Text(QdCanvasEffectGetSourceAsString, glow), "center");

  // One property tried on an inner glow, which has neither distance nor knockout. The paired rows
  // fix the order of the checks: distance 3 is of the right kind and fails as not available, while
  // distance "edge" fails as an invalid value although the property is not available either. A row
  // with a message is compared by message, the others by error type.
  struct Case {
    const char *key;
    QdValueRef value;
    const char *error;
    const char *message;
  } cases[] = {
      {"distance", number, "EffectPropertyNotAvailableError",
       "Property \"distance\" not valid for effect type inner glow"},
      {"distance", edge, "EffectPropertyInvalidValueError",
       "Invalid value for effect property \"distance\" - edge"},
      {"opacity", number, "EffectInvalidPropertyError",
       "Unrecognised effect property \"opacity\"."},
      {"knockout", number, "EffectPropertyInvalidValueError", nullptr},
      {"knockout", kQdTrue, "EffectPropertyNotAvailableError", nullptr},
      {"blend mode", center, "EffectPropertyInvalidValueError", nullptr},
      {"color", number, "EffectPropertyInvalidValueError", nullptr},
  };
  // Both ways of reading the error also clear it, so each row starts with nothing pending.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_FALSE(MakeWith(kQdCanvasEffectTypeInnerGlow, {{c.key, c.value}}));
    if (c.message != nullptr) {
      EXPECT_EQ(QdTestCaughtMessage(), c.message);
    } else {
      EXPECT_EQ(QdTestCaughtCanvasError(), c.error);
    }
  }
  QdTestValue size(QdTestNumber(9));
  QdTestValue shadow =
      MakeWith(kQdCanvasEffectTypeOuterShadow,
               {{"SIZE", size}, {"knockout", kQdFalse}, {"Blend Mode", QdTestString("Multiply")}});
  ASSERT_TRUE(shadow);
  // The variables start away from the expected results, and 9 and false differ from the defaults 5
  // and true, so the reads prove that the array was applied.
  float read = 0;
  bool knockout = true;
  QdCanvasEffectGetSize(shadow, &read);
  QdCanvasEffectGetKnockOut(shadow, &knockout);
  EXPECT_EQ(read, 9);
  EXPECT_FALSE(knockout);
  EXPECT_EQ(Text(QdCanvasEffectGetBlendModeAsString, shadow), "multiply");
}

TEST_F(CanvasEffectTest, GettersAndSettersOnTypesWithoutTheProperty) {
  QdTestValue inner = Make(kQdCanvasEffectTypeInnerShadow);
  bool knockout = false;
  QdCanvasEffectGetKnockOut(inner, &knockout);
  EXPECT_EQ(QdTestCaughtMessage(), "Property \"knockout\" not valid for effect type inner shadow");
  // take() hands the reference over to the slot, which releases it at the end; without it the
  // temporary and the slot would both release the same one.
  QdTestSlot overlay(Make(kQdCanvasEffectTypeColorOverlay).take());
  // Held without a retain because it is just compared below: the same reference after two refused
  // setters means that neither replaced the slot's value.
  QdValueRef before = overlay.get();
  QdCanvasEffectSetSize(4, overlay.inout());
  EXPECT_EQ(QdTestCaughtCanvasError(), "EffectPropertyNotAvailableError");
  QdCanvasEffectSetBlendModeAsString(QdTestString("no such mode"), overlay.inout());
  EXPECT_EQ(QdTestCaughtMessage(),
            "Invalid value for effect property \"blend mode\" - no such mode");
  EXPECT_EQ(overlay.get(), before);

  QdTestSlot glow(Make(kQdCanvasEffectTypeInnerGlow).take());
  QdCanvasEffectSetSourceAsString(QdTestString("middle"), glow.inout());
  EXPECT_EQ(QdTestCaughtCanvasError(), "EffectPropertyInvalidValueError");
  // The refused source leaves the slot usable for a later setter. 0.25 is exact in a float, so the
  // read can be compared without a tolerance.
  QdCanvasEffectSetSpread(0.25f, glow.inout());
  float spread = 0;
  QdCanvasEffectGetSpread(glow, &spread);
  EXPECT_EQ(spread, 0.25f);
}

TEST_F(CanvasEffectTest, EqualityOverUsedFields) {
  // An overlay made from an outer shadow's fields differs from a plain one only in unused
  // fields, which the payloads of both leave at 0; the setter path proves they are compared
  // by type too.
  QdTestValue a = Make(kQdCanvasEffectTypeColorOverlay), b = Make(kQdCanvasEffectTypeColorOverlay);
  // Two default effects of one type are the same object, not merely equal ones.
  EXPECT_EQ(a.get(), b.get());
  // Copies the payload, so the shared value behind a and b stays unchanged. The size setter
  // refuses an overlay, so building a value directly is how unused fields get odd contents here.
  QdCanvasEffect payload = *QdCanvasPayloadOf<QdCanvasEffect>(a);
  payload.size = 77;
  payload.angle = 12;
  QdTestValue c;
  // Copying the struct adds no reference to the colour, so the callback retains it for the new
  // value; otherwise c and a would both release a single reference.
  ASSERT_TRUE(QdCanvasValueCreate(
      kQdCanvasEffectTypeInfo, &payload, sizeof payload,
      [](void *p) { QdValueRetain(static_cast<QdCanvasEffect *>(p)->color); }, &c));
  EXPECT_TRUE(QdValueIsEqualTo(a, c));
  // Values that compare equal must hash alike, so the hash has to skip the unused size and angle
  // as well.
  EXPECT_EQ(QdValueHash(a), QdValueHash(c));
  EXPECT_FALSE(QdValueIsEqualTo(a, Make(kQdCanvasEffectTypeOuterGlow)));
  // The counterpart: an outer glow does use its size, so changing it must break equality.
  QdTestSlot sized(Make(kQdCanvasEffectTypeOuterGlow).take());
  QdCanvasEffectSetSize(6, sized.inout());
  EXPECT_FALSE(QdValueIsEqualTo(sized, Make(kQdCanvasEffectTypeOuterGlow)));
}

TEST_F(CanvasEffectTest, LayerRecord) {
  QdTestSlot shadow(Make(kQdCanvasEffectTypeOuterShadow).take());
  QdCanvasEffectSetDistance(10, shadow.inout());
  QdCanvasEffectSetAngle(90, shadow.inout());
  QdCanvasEffectSetSpread(3, shadow.inout());
  // One record serves all the fills below, so each call has to overwrite what the previous one
  // left.
  QdGLayerEffects record;
  QdCanvasEffectFillLayerEffects(shadow, false, &record);
  EXPECT_TRUE(record.hasDropShadow);
  EXPECT_FALSE(record.hasInnerShadow || record.hasOuterGlow || record.effectOnly);
  // Distance 10 at 90 degrees gives the offset (0, 10), with a tolerance because 90 degrees has no
  // exact value in radians. The spread of 3 is cut to 1.
  EXPECT_NEAR(record.dropShadow.offsetX, 0, 1e-5);
  EXPECT_NEAR(record.dropShadow.offsetY, 10, 1e-5);
  EXPECT_EQ(record.dropShadow.spread, 1);
  EXPECT_TRUE(record.dropShadow.knockout);
  EXPECT_EQ(record.dropShadow.color, 0xFF000000u);

  // Unchecked values stay as given on the effect but are bounded where a layer applies them.
  QdCanvasEffectSetSize(NAN, shadow.inout());
  QdCanvasEffectSetDistance(INFINITY, shadow.inout());
  QdCanvasEffectFillLayerEffects(shadow, true, &record);
  // A size that is not a number and an infinite distance both count as 0, and the second argument,
  // now true, comes out as effectOnly.
  EXPECT_EQ(record.dropShadow.size, 0);
  EXPECT_EQ(record.dropShadow.offsetY, 0);
  EXPECT_TRUE(record.effectOnly);
  // Finite but huge, so it is cut to the maximum size and not dropped to 0.
  QdCanvasEffectSetSize(1e30f, shadow.inout());
  QdCanvasEffectFillLayerEffects(shadow, false, &record);
  EXPECT_EQ(record.dropShadow.size, kQdCanvasEffectMaxSize);

  QdTestValue glow = Make(kQdCanvasEffectTypeInnerGlow);
  QdCanvasEffectFillLayerEffects(glow, false, &record);
  EXPECT_TRUE(record.hasInnerGlow);
  // No source was set, so this shows that a glow starts from the edge by default.
  EXPECT_TRUE(record.innerGlow.fromEdge);
}

TEST_F(CanvasEffectTest, ColourPackingCountsNotANumberAsZero) {
  QdTestValue color;
  QdCanvasColorMakeRGBA(NAN, 0.5f, 2, 1, &color);
  // Red is not a number and gives 00, green 0.5 gives 127.5 and is cut to 7F, blue 2 is bounded to
  // FF, and alpha 1 is the FF in the top byte.
  EXPECT_EQ(QdCanvasColorPackARGB(color), 0xFF007FFFu);
}

}  // namespace
