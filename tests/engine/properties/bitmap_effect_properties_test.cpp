// The bitmap-effect properties of controls: defaults on the first key, limits, the keys each
// effect takes, the whole form as an array, and removing the last effect.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "tests/engine/properties/control_fixture.h"
#include "tests/support/value_text.h"

namespace {

// The order of the ids matches the bits the tests expect in the "present" mask: the drop shadow is
// bit 0, and the outer glow, two ids later, is bit 2.
constexpr uint32_t kDropShadow = 656, kOuterGlow = 658, kInnerGlow = 659;

class BitmapEffectPropertiesTest : public ControlPropertyTest {
 protected:
  // The key's value as text; "<failed>" with the error code when the read failed.
  std::string get(uint32_t property, const char *key) {
    // A fresh context for each read keeps an error status from one call out of the next.
    QdExecContext ctx(&control, nullptr, nullptr);
    ctx.setLineAndColumn(1, 1);  // errors are kept with their position
    QdExecValue value = {};
    // A null key asks for the whole effect. The return value and the context's status must both be
    // good, since an error may be reported through either.
    bool ok = control.getProperty(&ctx, 0, property, key ? QdNAME(key) : nullptr, false, &value) &&
              ctx.getStatus() != kQdExecStatusError;
    std::string result = "<failed>";
    if (ok) {
      QdAutoRef<QdStringRef> text;
      // If the value was read but does not convert to text, the result stays "<failed>" with no
      // code, because the code is added only when the read itself failed.
      if (QdExecValueCopyAsString(ctx, value, &text)) result = QdTestText(text);
    }
    QdExecValueRelease(value);
    // The code has to be taken before the list is cleared below. A refused key then reads as, for
    // example, "<failed> 687".
    if (!ok && gExecErrors->getFirstCode() != 0)
      result += " " + std::to_string(gExecErrors->getFirstCode());
    gExecErrors->clear();
    return result;
  }
  // Writes one key, or the whole effect when the key is null, and tells whether it was accepted.
  // Errors are cleared either way, so a refused write leaves no code for a later get to pick up.
  bool set(uint32_t property, const char *key, QdValueRef value) {
    QdExecContext ctx(&control, nullptr, nullptr);
    QdExecValue exec = {};
    // The extra reference belongs to exec and goes with its release below; the caller keeps its
    // own.
    QdExecValueSetValueRef(exec, QdValueRetain(value));
    bool ok = control.setProperty(&ctx, 0, property, key ? QdNAME(key) : nullptr, false, exec) &&
              ctx.getStatus() != kQdExecStatusError;
    QdExecValueRelease(exec);
    gExecErrors->clear();
    return ok;
  }
  // Wraps the text in a string and hands it to the overload above. With a null key and empty text
  // it turns the effect off.
  bool set(uint32_t property, const char *key, const char *text) {
    QdAutoRef<QdStringRef> string;
    EXPECT_TRUE(QdStringCreateWithCString(text, &string));
    return set(property, key, QdValueRef(string.get()));
  }
};

TEST_F(BitmapEffectPropertiesTest, FirstKeyAppliesTheDefaults) {
  // Writing a single key to a control without effects creates the storage and turns the drop
  // shadow on, which sets bit 0 of the mask. The keys not written must then read as defaults,
  // beside the written size of 12.
  ASSERT_TRUE(set(kDropShadow, "size", "12"));
  ASSERT_NE(control.bitmapEffects, nullptr);
  EXPECT_EQ(control.bitmapEffects->present, 1u);
  EXPECT_EQ(get(kDropShadow, "opacity"), "191");
  EXPECT_EQ(get(kDropShadow, "color"), "0,0,0");
  EXPECT_EQ(get(kDropShadow, "blendmode"), "normal");
  EXPECT_EQ(get(kDropShadow, "filter"), "box3pass");
  EXPECT_EQ(get(kDropShadow, "size"), "12");
  EXPECT_EQ(get(kDropShadow, "spread"), "0");
  EXPECT_EQ(get(kDropShadow, "angle"), "60");
  EXPECT_EQ(get(kDropShadow, "distance"), "5");
  EXPECT_EQ(get(kDropShadow, "knockout"), "true");
}

// The cases share one control and build on each other: the refused values further down expect
// "multiply" and "255,128,0" from this table, and the untouched defaults 5 and "true" for size and
// knockout. Opacity and distance stop at their upper limit, while an angle wraps round: 370 - 360
// = 10.
TEST_F(BitmapEffectPropertiesTest, KeysAreLimited) {
  struct Case {
    const char *key, *value, *stored;
  } cases[] = {{"opacity", "300", "255"},
               {"distance", "40000", "32767"},
               {"angle", "370", "10"},
               {"color", "255,128,0", "255,128,0"},
               {"blendmode", "multiply", "multiply"}};
  for (const Case &c : cases) {
    ASSERT_TRUE(set(kDropShadow, c.key, c.value)) << c.key;
    EXPECT_EQ(get(kDropShadow, c.key), c.stored) << c.key;
  }
  // A value that does not convert fails and stores nothing.
  const Case bad[] = {{"blendmode", "sideways", "multiply"},
                      {"size", "big", "5"},
                      {"color", "mauve", "255,128,0"},
                      {"knockout", "perhaps", "true"}};
  for (const Case &c : bad) {
    EXPECT_FALSE(set(kDropShadow, c.key, c.value)) << c.key;
    EXPECT_EQ(get(kDropShadow, c.key), c.stored) << c.key;
  }
}

TEST_F(BitmapEffectPropertiesTest, KeysTheEffectDoesNotTakeFail) {
  // A key that another effect takes and a key that no effect here uses raise different codes, 687
  // and 686, even while the effect is off.
  EXPECT_EQ(get(kOuterGlow, "angle"), "<failed> 687");
  EXPECT_EQ(get(kOuterGlow, "wobble"), "<failed> 686");
  EXPECT_FALSE(set(kOuterGlow, "knockout", "true"));
  // A refused write must not leave an empty effects record behind.
  EXPECT_EQ(control.bitmapEffects, nullptr);
  // An effect that is off reads as empty, whole or by key.
  EXPECT_EQ(get(kInnerGlow, nullptr), "");
  // The inner glow does take "range", so with the effect off the key reads as empty instead of
  // failing.
  EXPECT_EQ(get(kInnerGlow, "range"), "");
}

TEST_F(BitmapEffectPropertiesTest, WholeFormAndRemoval) {
  QdAutoRef<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  QdAutoRef<QdStringRef> size, source, ignored;
  ASSERT_TRUE(QdStringCreateWithCString("9", &size));
  ASSERT_TRUE(QdStringCreateWithCString("center", &source));
  ASSERT_TRUE(QdStringCreateWithCString("45", &ignored));
  // The key is stored in capitals and read back below as "size", so the case of an array's keys
  // does not matter.
  ASSERT_TRUE(QdArrayStoreValue(array, false, QdNAME("SIZE"), QdValueRef(size.get())));
  ASSERT_TRUE(QdArrayStoreValue(array, false, QdNAME("source"), QdValueRef(source.get())));
  // The inner glow takes no angle. In the whole form such a key is passed over and the write still
  // succeeds, whereas a refused key written by itself fails.
  ASSERT_TRUE(QdArrayStoreValue(array, false, QdNAME("angle"), QdValueRef(ignored.get())));
  ASSERT_TRUE(set(kInnerGlow, nullptr, QdValueRef(array.get())));
  EXPECT_EQ(get(kInnerGlow, "size"), "9");
  EXPECT_EQ(get(kInnerGlow, "source"), "center");
  // The array gave no range, so this is the default filled in when the effect was turned on.
  EXPECT_EQ(get(kInnerGlow, "range"), "255");
  // One value that does not convert leaves every key as it was.
  QdAutoRef<QdStringRef> bad, edge;
  ASSERT_TRUE(QdStringCreateWithCString("wide", &bad));
  ASSERT_TRUE(QdStringCreateWithCString("edge", &edge));
  // The array now holds a good new source beside a bad spread. The source must still read "center"
  // afterwards, which holds only if nothing is stored until every value has converted.
  ASSERT_TRUE(QdArrayStoreValue(array, false, QdNAME("source"), QdValueRef(edge.get())));
  ASSERT_TRUE(QdArrayStoreValue(array, false, QdNAME("spread"), QdValueRef(bad.get())));
  EXPECT_FALSE(set(kInnerGlow, nullptr, QdValueRef(array.get())));
  EXPECT_EQ(get(kInnerGlow, "source"), "center");
  // With a second effect on, removing the inner glow keeps the record and leaves just bit 2.
  // Removing the outer glow as well takes the last bit, and the pointer must return to null.
  ASSERT_TRUE(set(kOuterGlow, "spread", "20"));
  ASSERT_TRUE(set(kInnerGlow, nullptr, ""));
  ASSERT_NE(control.bitmapEffects, nullptr);
  EXPECT_EQ(control.bitmapEffects->present, 1u << 2);
  ASSERT_TRUE(set(kOuterGlow, nullptr, ""));
  EXPECT_EQ(control.bitmapEffects, nullptr);
}

}  // namespace
