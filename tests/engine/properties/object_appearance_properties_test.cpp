// The appearance properties through the object property tables: colours and pixels plainly
// and inherited from the owners with the engine defaults at the top, and the own and
// effective text font, size and height.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "tests/engine/properties/property_test_fixture.h"

namespace {

class AppearanceTest : public PropertyTableTest {
 protected:
  TestStack stack;
  TestCard card{&stack};
  TestButton button{&card};
};

TEST_F(AppearanceTest, ButtonBackColorComesFromItsCard) {
  ASSERT_TRUE(Set(card, 240, "red"));
  EXPECT_EQ(Get(card, 240), "red");
  EXPECT_EQ(Get(button, 240), "");
  EXPECT_EQ(Get(button, 240, true), "red");
  EXPECT_EQ(Get(button, 232, true), "16711680");
  EXPECT_EQ(Get(button, 232), "");
  // Removing it falls through the stack to the engine default.
  ASSERT_TRUE(Set(card, 240, ""));
  EXPECT_EQ(Get(button, 240, true), "white");
  EXPECT_EQ(Get(button, 239, true), "black");
  ASSERT_TRUE(Set(stack, 239, "0,128,255"));
  EXPECT_EQ(Get(button, 239, true), "0,128,255");
  EXPECT_FALSE(Set(button, 239, "no such colour"));
  EXPECT_EQ(Get(button, 239), "");
  // A pixel write stores the colour without a name.
  ASSERT_TRUE(Set(button, 233, "255"));
  EXPECT_EQ(Get(button, 241), "0,0,255");
  // A colour given by name or in hexadecimal keeps the text; one given by numbers reads back
  // as its components.
  const struct {
    const char *written, *read;
  } colours[] = {{"Alice Blue", "Alice Blue"}, {"#FF8000", "#FF8000"}, {" 1, 2, 3", "1,2,3"},
                 {"256", "0,0,0"}};
  for (const auto &c : colours) {
    ASSERT_TRUE(Set(button, 239, c.written)) << c.written;
    EXPECT_EQ(Get(button, 239), c.read) << c.written;
  }
  // The effective forms are read-only.
  QdExecContext ctx(&button, nullptr, nullptr);
  QdExecValue value = {};
  QdExecValueSetValueRef(value, QdValueRetain(kQdEmptyString));
  EXPECT_FALSE(button.setProperty(&ctx, 0, 240, nullptr, true, value));
  QdExecValueRelease(value);
  gExecErrors->clear();
}

TEST_F(AppearanceTest, TextAttributesInherit) {
  EXPECT_EQ(Get(button, 298), "");
  EXPECT_EQ(Get(button, 298, true), "Helvetica");
  EXPECT_EQ(Get(button, 300, true), "14");
  ASSERT_TRUE(Set(card, 298, "Courier,bold"));
  EXPECT_EQ(Get(card, 298), "Courier");
  EXPECT_EQ(Get(button, 298, true), "Courier");
  ASSERT_TRUE(Set(card, 300, "12"));
  EXPECT_EQ(Get(button, 300, true), "12");
  EXPECT_EQ(Get(button, 299, true), "16");
  EXPECT_EQ(Get(button, 299), "");
  ASSERT_TRUE(Set(button, 299, "20"));
  EXPECT_EQ(Get(button, 299), "20");
  // A new own size resets the height to automatic.
  ASSERT_TRUE(Set(button, 300, "9"));
  EXPECT_EQ(Get(button, 299, true), "12");
  ASSERT_TRUE(Set(card, 298, ""));
  EXPECT_EQ(Get(button, 298, true), "Helvetica");
}

TEST_F(AppearanceTest, ColorsAsLines) {
  ASSERT_TRUE(button.setColorSlot(1, {0, 0, 0}, nullptr));
  ASSERT_TRUE(button.setColorSlot(5, {0, 0xffff, 0}, nullptr));
  ASSERT_TRUE(Set(button, 247, "red\n\n0,0,255"));
  EXPECT_EQ(Get(button, 247), "red\n\n0,0,255\n\n\n0,255,0\n\n");
  EXPECT_EQ(Get(button, 247, true), "red\nwhite\n0,0,255\nblack\nblack\n0,255,0\nblack\nblack");
  // A refused line stops the write: it and the later lines stay.
  EXPECT_FALSE(Set(button, 247, "0,0,0\nbad\n"));
  EXPECT_EQ(Get(button, 247), "0,0,0\n\n0,0,255\n\n\n0,255,0\n\n");
}

TEST_F(AppearanceTest, TextStyleWords) {
  struct Case {
    const char *written, *read;
  } cases[] = {
      {"bold, italic", "bold,italic"},
      {"plain", "plain"},
      {"underline,condensed,box,threedbox", "threedbox,underline,condensed"},
      {"link,oblique,italic", "italic,oblique,link"},
      {"", ""},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(Set(button, 661, c.written)) << c.written;
    EXPECT_EQ(Get(button, 661), c.read) << c.written;
  }
  EXPECT_FALSE(Set(button, 661, "bold,shiny"));
  EXPECT_EQ(Get(button, 661, true), "plain");
  ASSERT_TRUE(Set(card, 661, "bold"));
  EXPECT_EQ(Get(button, 661, true), "bold");
  // An own style without an own size still reads as the object's own.
  ASSERT_TRUE(Set(button, 661, "italic"));
  EXPECT_EQ(Get(button, 661, true), "italic");
}


TEST_F(AppearanceTest, TextStyleByKey) {
  // Without an own style the keys read against plain.
  EXPECT_EQ(Get(button, 661, false, "bold"), "false");
  struct Case {
    const char *key, *written, *style;
  } cases[] = {
      {"bold", "true", "bold"},
      {"Italic", "true", "bold,italic"},
      {"condensed", "true", "bold,italic,condensed"},
      {"expanded", "true", "bold,italic,expanded"},
      {"bold", "false", "italic,expanded"},
      {"link", "true", "italic,link,expanded"},
      {"group", "false", "italic,expanded"},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(Set(button, 661, c.written, false, c.key)) << c.key;
    EXPECT_EQ(Get(button, 661), c.style) << c.key << " " << c.written;
    EXPECT_EQ(Get(button, 661, false, c.key), c.written) << c.key;
  }
  EXPECT_EQ(Get(button, 661, false, "shiny"), "<failed>");
  EXPECT_FALSE(Set(button, 661, "true", false, "shiny"));
}

}  // namespace
