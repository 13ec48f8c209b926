// The look properties through the object property tables: patterns with their built-in
// numbering and inheritance, flags, border and shadow, ink and blend level, visibility,
// selectability, text alignment and the theme.
#include <gtest/gtest.h>

#include "tests/engine/properties/property_test_fixture.h"

namespace {

class LookTest : public PropertyTableTest {
 protected:
  TestStack stack;
  TestCard card{&stack};
  TestButton button{&card};
};

TEST_F(LookTest, PatternsNumberBuiltInsAndInherit) {
  ASSERT_TRUE(button.setColorSlot(0, {1, 2, 3}, nullptr));
  ASSERT_TRUE(Set(button, 248, "3"));
  EXPECT_EQ(Get(button, 248), "3");
  uint16_t index;
  ASSERT_TRUE(button.getPatternIndex(0, &index));
  EXPECT_EQ(button.patterns[index].id, 139u);
  EXPECT_FALSE(button.getColorIndex(0, &index));  // the pattern replaced the colour
  ASSERT_TRUE(Set(button, 248, "1000"));
  EXPECT_EQ(Get(button, 248), "1000");
  EXPECT_EQ(Get(button, 249), "");
  ASSERT_TRUE(Set(card, 249, "7"));
  EXPECT_EQ(Get(button, 249, true), "7");
  ASSERT_TRUE(Set(button, 248, "0"));
  EXPECT_FALSE(button.getPatternIndex(0, &index));
}

TEST_F(LookTest, FlagsAndNumbers) {
  struct Case {
    uint32_t property;
    const char *written, *read;
  } cases[] = {
      {227, "false", "false"}, {263, "false", "false"}, {268, "false", "false"},
      {275, "260", "4"},       {267, "200", "-56"},     {292, "blendXor", "blendXor"},
      {520, "150", "100"},     {520, "30", "30"},       {297, "right", "right"},
      {297, "", "left"},       {740, "legacy", "legacy"}, {741, "slider", "slider"},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(Set(button, c.property, c.written)) << c.property;
    EXPECT_EQ(Get(button, c.property), c.read) << c.property;
  }
  EXPECT_EQ(button.opacity, 70);
  EXPECT_FALSE(Set(button, 292, "paint"));
  EXPECT_EQ(Get(button, 611), "native");
  EXPECT_FALSE(Set(button, 611, "unicode"));  // read-only
}

TEST_F(LookTest, VisibilityEnablingAndSelectability) {
  // A hidden group hides what it holds.
  TestGroup group(&card);
  TestButton inner(&group);
  ASSERT_TRUE(Set(group, 273, "false"));
  EXPECT_EQ(Get(inner, 273), "true");
  EXPECT_EQ(Get(inner, 273, true), "false");
  EXPECT_EQ(Get(inner, 272, true), "true");
  EXPECT_EQ(Get(group, 272), "true");
  ASSERT_TRUE(Set(button, 262, "false"));
  EXPECT_EQ(Get(button, 261), "true");
  EXPECT_NE(button.flags & kQdObjectFlagDisabled, 0u);
  ASSERT_TRUE(Set(card, 316, "true"));
  EXPECT_EQ(Get(button, 316), "false");
  EXPECT_EQ(Get(button, 316, true), "true");
  // The stack does not count.
  ASSERT_TRUE(Set(card, 316, "false"));
  ASSERT_TRUE(Set(stack, 316, "true"));
  EXPECT_EQ(Get(button, 316, true), "false");
}

TEST_F(LookTest, EffectiveThemeInherits) {
  EXPECT_EQ(Get(button, 740), "");
  EXPECT_EQ(Get(button, 740, true), "native");
  ASSERT_TRUE(Set(stack, 740, "legacy"));
  EXPECT_EQ(Get(button, 740, true), "legacy");
  EXPECT_EQ(button.getThemeControlState() & 0x80000000u, 0x80000000u);
}

TEST_F(LookTest, PatternsListReadsAndWritesEverySlot) {
  ASSERT_TRUE(Set(card, 249, "7"));
  ASSERT_TRUE(Set(button, 256, "3\n\n1000"));
  EXPECT_EQ(Get(button, 256), "3\n\n1000\n\n\n\n\n");
  EXPECT_EQ(Get(button, 256, true), "3\n7\n1000\n\n\n\n\n");
  // An empty line keeps its slot; a line that is no number is skipped, and fails the write
  // when it is the last one.
  EXPECT_TRUE(Set(button, 256, "\nx\n5"));
  EXPECT_EQ(Get(button, 256), "3\n\n5\n\n\n\n\n");
  EXPECT_FALSE(Set(button, 256, "4\nx"));
  EXPECT_EQ(Get(button, 256), "4\n\n5\n\n\n\n\n");
}

TEST_F(LookTest, ShadowFocusBorderSelectionAndTraversal) {
  EXPECT_EQ(Get(button, 266), "false");
  ASSERT_TRUE(Set(button, 266, "true"));
  EXPECT_EQ(Get(button, 266), "true");
  ASSERT_TRUE(Set(button, 266, "-3"));  // a number turns the shadow on and sets its offset
  EXPECT_EQ(Get(button, 266), "true");
  EXPECT_EQ(Get(button, 267), "-3");
  EXPECT_FALSE(Set(button, 266, "deep"));
  ASSERT_TRUE(Set(button, 266, "false"));
  EXPECT_EQ(Get(button, 267), "-3");

  EXPECT_EQ(Get(button, 462), "true");
  ASSERT_TRUE(Set(button, 462, "false"));
  EXPECT_NE(button.extraFlags & kQdExtraFlagNoFocusBorder, 0);
  EXPECT_EQ(Get(button, 462), "false");

  ASSERT_TRUE(Set(button, 276, "true"));
  EXPECT_NE(button.state & kQdObjectStateSelected, 0u);
  EXPECT_EQ(Get(button, 276), "true");
  ASSERT_TRUE(Set(button, 276, "false"));
  EXPECT_EQ(Get(button, 276), "false");

  button.state |= kQdObjectStateFocused;
  ASSERT_TRUE(Set(button, 461, "true"));
  EXPECT_NE(button.state & kQdObjectStateFocused, 0u);
  ASSERT_TRUE(Set(button, 461, "false"));
  EXPECT_EQ(Get(button, 461), "false");
  EXPECT_EQ(button.state & kQdObjectStateFocused, 0u);  // no focus without traversal
}

}  // namespace
