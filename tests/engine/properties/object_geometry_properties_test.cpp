// The geometry properties through the object property tables: reads of every form, the moves
// and resizes of writes, the lock-location flag and the effective forms around a focus border.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/properties/property_test_fixture.h"

namespace {

// A control that shows a 3-pixel focus border.
class FocusButton : public TestButton {
 public:
  using TestButton::TestButton;
  // A fixed non-zero width makes the effective rectangle differ from the plain one by 3 pixels on
  // each side.
  int32_t getFocusBorderWidth() const override { return 3; }
};

class GeometryTest : public PropertyTableTest {
 protected:
  void SetGeometry(QdObject &object, uint32_t property, const char *text, bool effective = false) {
    EXPECT_TRUE(Set(object, property, text, effective)) << property;
  }

  TestCard card;
  FocusButton button{&card};
};

TEST_F(GeometryTest, ReadsOfEveryForm) {
  // The fields are x, y, width and height, so the right side is 100 + 51 = 151 and the bottom 50 +
  // 41 = 91. The effective forms run from 97 to 154, a width of 57, while the centre stays at
  // 125,70.
  button.rect = {100, 50, 51, 41};
  struct Case {
    uint32_t property;
    const char *plain, *effective;
  } cases[] = {
      {264, "100,50,151,91", "97,47,154,94"}, {274, "51", "57"},  {257, "41", "47"},
      {258, "100", "97"},  {265, "151", "154"}, {269, "50", "47"}, {228, "91", "94"},
      {259, "125,70", "125,70"}, {270, "100,50", "97,47"},       {271, "151,50", "154,47"},
      {229, "100,91", "97,94"},  {230, "151,91", "154,94"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Get(button, c.property), c.plain) << c.property;
    EXPECT_EQ(Get(button, c.property, true), c.effective) << c.property;
  }
}

TEST_F(GeometryTest, WritesMoveAndResize) {
  card.rect = {100, 0, 50, 20};
  // Unlocked, a resize keeps the centre: 20 pixels less width moves the left side by 10.
  SetGeometry(card, 274, "30");
  EXPECT_EQ(card.rect.x, 110);
  EXPECT_EQ(card.rect.width, 30);
  SetGeometry(card, 260, "true");
  SetGeometry(card, 274, "10");
  EXPECT_EQ(card.rect.x, 110);  // locked: the left side stays
  // A width of 0 is raised to 1.
  SetGeometry(card, 274, "0");
  EXPECT_EQ(card.rect.width, 1);
  SetGeometry(card, 260, "false");

  card.rect = {0, 0, 51, 41};
  // The size stays 51 by 41, so the left side becomes 200 - 25 and the top 200 - 20.
  SetGeometry(card, 259, "200,200");
  EXPECT_EQ(card.rect.x, 175);
  EXPECT_EQ(card.rect.y, 180);
  SetGeometry(card, 230, "300,300");
  EXPECT_EQ(Get(card, 230), "300,300");
  EXPECT_EQ(Get(card, 270), "249,259");
  SetGeometry(card, 265, "60");
  EXPECT_EQ(Get(card, 258), "9");
  SetGeometry(card, 264, "1,2,11,22");
  EXPECT_EQ(Get(card, 264), "1,2,11,22");
  // 16-bit coordinates wrap.
  SetGeometry(card, 258, "32767");
  // The width is 10 from the rectangle written above, and 32777 wraps to -32759.
  EXPECT_EQ(Get(card, 265), std::to_string(int16_t(uint16_t(32767 + 10))));
}

TEST_F(GeometryTest, EffectiveWritesPlaceTheFocusBorder) {
  button.rect = {10, 10, 20, 20};
  // The border's outer edge goes to 10, so the object itself starts 3 further in.
  SetGeometry(button, 258, "10", true);
  EXPECT_EQ(button.rect.x, 13);
  SetGeometry(button, 264, "0,0,46,46", true);
  EXPECT_EQ(Get(button, 264), "3,3,43,43");
}

}  // namespace
