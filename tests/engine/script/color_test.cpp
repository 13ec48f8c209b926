// Colour parsing: names, hexadecimal notation, components and palette numbers.
#include "engine/script/color.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Multiplying by 257 repeats the byte in both halves of the 16-bit component, so 255 becomes 65535
// and 128 becomes 0x8080. Full intensity thus stays full intensity, which a shift by 8 would not
// give.
QdColor Rgb8(int red, int green, int blue) {
  return {static_cast<uint16_t>(red * 257), static_cast<uint16_t>(green * 257),
          static_cast<uint16_t>(blue * 257)};
}

struct Case {
  const char *text;
  QdColor color;
};

// Declared ahead of the template below: the call there does not depend on N, so the name must be
// known where the template is defined.
bool Parse(const char *text, QdColor *color);

// Each text parses to its colour, and each bad text fails.
template <size_t N>
void ExpectParses(const Case (&cases)[N], std::initializer_list<const char *> bad_texts) {
  for (const Case &c : cases) {
    QdColor color;
    EXPECT_TRUE(Parse(c.text, &color)) << c.text;
    EXPECT_PRED2(QdColorIsEqual, color, c.color) << c.text;
  }
  for (const char *bad : bad_texts) {
    QdColor color;
    EXPECT_FALSE(Parse(bad, &color)) << bad;
  }
}

// Passes null for the name result, which the parser accepts as not wanted. The string is created
// and released here, so callers work with plain C text.
bool Parse(const char *text, QdColor *color) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithCString(text, &string));
  bool ok = QdColorParse(string, color, nullptr);
  QdValueRelease(string);
  return ok;
}

TEST(ColorTest, TableHoldsEveryNameInCaselessOrder) {
  EXPECT_EQ(QdColorNameCount(), 552u);
  QdStringRef names = nullptr;
  ASSERT_TRUE(QdColorListNames(&names));
  char *text = nullptr;
  ASSERT_TRUE(QdStringConvertToUTF8String(names, &text));
  std::string all(text);
  QdMemoryDeallocate(text);
  QdValueRelease(names);
  size_t start = 0, count = 0;
  std::string previous;
  // The loop includes start == size so that a trailing newline would show up as an empty name and
  // fail the order check. After the last proper name, end is the size and start goes one past it,
  // which ends the loop.
  while (start <= all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string name = all.substr(start, end - start);
    // The comparison is strict, so a name listed twice fails too, even if the two differ only in
    // case. The first name is compared with the empty string, which sorts before it.
    EXPECT_LT(strcasecmp(previous.c_str(), name.c_str()), 0) << previous << " " << name;
    QdColor color;
    EXPECT_TRUE(QdColorLookupNamed(name.c_str(), &color)) << name;
    previous = name;
    ++count;
    start = end + 1;
  }
  EXPECT_EQ(count, 552u);
}

// The names made from others follow their rules: "Gray0" to "Gray100" step evenly, and each
// shaded name's 1 is its base colour and every further shade is darker.
TEST(ColorTest, GreysAndShadesFollowTheirRules) {
  for (int n = 0; n <= 100; ++n) {
    QdColor color;
    ASSERT_TRUE(QdColorLookupNamed(("Gray" + std::to_string(n)).c_str(), &color));
    // Adding 50 before the division rounds to the nearest level: n = 50 gives 12800 / 100 = 128,
    // and n = 33 gives 8465 / 100 = 84.
    const int level = (n * 255 + 50) / 100;
    EXPECT_PRED2(QdColorIsEqual, color, Rgb8(level, level, level)) << n;
  }
  int shaded = 0;
  for (const char *base : {"AntiqueWhite", "Blue", "Wheat", "LightSkyBlue", "Yellow", "Snow"}) {
    QdColor plain, previous;
    ASSERT_TRUE(QdColorLookupNamed(base, &plain));
    previous = plain;
    for (int shade = 1; shade <= 4; ++shade) {
      QdColor color;
      ASSERT_TRUE(QdColorLookupNamed((std::string(base) + std::to_string(shade)).c_str(), &color));
      if (shade == 1) {
        EXPECT_PRED2(QdColorIsEqual, color, plain) << base;
      } else {
        // Brightness is the sum of the three components, compared with the shade just before and
        // not with the base. Equal sums pass as well.
        EXPECT_LE(color.red + color.green + color.blue,
                  previous.red + previous.green + previous.blue)
            << base << shade;
      }
      previous = color;
      ++shaded;
    }
  }
  EXPECT_EQ(shaded, 24);
}

TEST(ColorTest, BaseNamesGiveTheirValuesInAnyCaseAndSpacing) {
  // Case and spaces inside a name do not matter, as the three spellings of AliceBlue show. Plain
  // "Gray" has its own value of 190, which is no step of the numbered scale: Gray74 is 189 and
  // Gray75 is 191.
  const Case cases[] = {
      {"AliceBlue", Rgb8(239, 247, 255)},  {"aliceblue", Rgb8(239, 247, 255)},
      {"ALICE blue", Rgb8(239, 247, 255)}, {"Transparent", Rgb8(21, 5, 23)},
      {"NavyBlue", Rgb8(0, 0, 128)},       {"YellowGreen", Rgb8(154, 205, 50)},
      {"Gray50", Rgb8(128, 128, 128)},     {"gray0", Rgb8(0, 0, 0)},
      {"Gray100", Rgb8(255, 255, 255)},    {"Gray33", Rgb8(84, 84, 84)},
      {"Red1", Rgb8(255, 0, 0)},           {"Aquamarine", Rgb8(67, 183, 186)},
      {"Brown", Rgb8(152, 5, 23)},         {"DimGray", Rgb8(70, 62, 65)},
      {"Gold", Rgb8(212, 160, 23)},        {"LightGray", Rgb8(160, 159, 157)},
      {"Magenta", Rgb8(244, 62, 255)},     {"MediumForestGreen", Rgb8(52, 114, 53)},
      {"Purple", Rgb8(142, 53, 239)},      {"SkyBlue", Rgb8(102, 152, 255)},
      {"Tomato", Rgb8(247, 84, 49)},       {"WhiteSmoke", Rgb8(244, 244, 243)},
      {"Honeydew", Rgb8(240, 254, 238)},   {"Maroon", Rgb8(129, 5, 65)},
      {"OldLace", Rgb8(252, 243, 226)},    {"Gray", Rgb8(190, 190, 190)},
  };
  // A name must match as a whole, so "Alice" fails, and numbers past the last step, 100 for greys
  // and 4 for shades, are not brought back into range.
  ExpectParses(cases, {"Alice", "Gray101", "Red5", "", "Black0"});
}

TEST(ColorTest, HexadecimalNotationRepeatsEachComponentsBits) {
  // A component may have one to four digits, and its digits repeat until 16 bits are filled: "abc"
  // becomes 0xABCA and "a" becomes 0xAAAA, while four digits are taken as they are.
  const Case cases[] = {
      {"#abc", {0xAAAA, 0xBBBB, 0xCCCC}},          {"#ABC", {0xAAAA, 0xBBBB, 0xCCCC}},
      {"#abcdef", {0xABAB, 0xCDCD, 0xEFEF}},       {"#abcdefabc", {0xABCA, 0xDEFD, 0xABCA}},
      {"#0123456789ab", {0x0123, 0x4567, 0x89AB}},
  };
  // Four digits cannot be shared among three components, and "g" is no hexadecimal digit.
  ExpectParses(cases, {"#abcd", "#abg", "#", "#ab cd"});
}

TEST(ColorTest, ComponentsAndPaletteNumbers) {
  // A single number picks a palette colour, counted from white at 1 with blue falling fastest in
  // steps of 0x33. Number 215 is position 214 = 5 * 36 + 5 * 6 + 4, so red and green are 0 and
  // blue is 255 - 4 * 51 = 0x33. Numbers below 1 give white and those above 255 give black.
  const Case cases[] = {
      {"255,0,0", Rgb8(255, 0, 0)},    {" 255, 0, 0", Rgb8(255, 0, 0)},
      {"0x10,1,2", Rgb8(16, 1, 2)},    {"1", Rgb8(255, 255, 255)},
      {"2", Rgb8(255, 255, 204)},      {"215", Rgb8(0, 0, 0x33)},
      {"216", Rgb8(0xEE, 0, 0)},       {"235", Rgb8(0, 0x11, 0)},
      {"255", Rgb8(0x11, 0x11, 0x11)}, {"256", Rgb8(0, 0, 0)},
      {"0", Rgb8(255, 255, 255)},      {"-5", Rgb8(255, 255, 255)},
      {"300", Rgb8(0, 0, 0)},
  };
  // Spaces before a number are skipped, but one after the last number makes the text fail.
  ExpectParses(cases, {"255,0", "1,2,3,4", "12abc", "1,2,3 "});
}

TEST(ColorTest, NameOutIsSetOnlyForNamesAndHexadecimalNotation) {
  QdColor color;
  QdStringRef name = nullptr;
  ASSERT_TRUE(QdColorParse(QdSTR("Coral"), &color, &name));
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(QdStringIsEqualTo(name, QdSTR("Coral"), kQdStringOptionCompareExact));
  ASSERT_TRUE(QdColorParse(QdSTR("1,2,3"), &color, &name));
  // name still held "Coral" going into the second parse, so null here shows that the parser sets
  // the result for plain components too and does not leave it alone.
  EXPECT_EQ(name, nullptr);
}

TEST(ColorTest, DefaultPalette) {
  EXPECT_PRED2(QdColorIsEqual, QdColorGetPaletteEntry(1), Rgb8(0x80, 0, 0));
  EXPECT_PRED2(QdColorIsEqual, QdColorGetPaletteEntry(9), Rgb8(0xA6, 0xCA, 0xF0));
  EXPECT_PRED2(QdColorIsEqual, QdColorGetPaletteEntry(10), Rgb8(0, 0, 0));
  // The colour cube starts at entry 10 and rises by 0x33, with red slowest and blue fastest. Steps
  // 5, 2 and 1 give 0xFF, 0x66 and 0x33. This order differs from the palette numbers in colour
  // text, where 1 is white.
  EXPECT_PRED2(QdColorIsEqual, QdColorGetPaletteEntry(10 + 36 * 5 + 6 * 2 + 1),
               Rgb8(0xFF, 0x66, 0x33));
  EXPECT_PRED2(QdColorIsEqual, QdColorGetPaletteEntry(226), Rgb8(0x10, 0x10, 0x10));
  EXPECT_PRED2(QdColorIsEqual, QdColorGetPaletteEntry(245), Rgb8(0xF4, 0xF4, 0xF4));
  EXPECT_PRED2(QdColorIsEqual, QdColorGetPaletteEntry(246), Rgb8(0xFF, 0xF6, 0xF0));
  EXPECT_PRED2(QdColorIsEqual, QdColorGetPaletteEntry(255), Rgb8(0xFF, 0xFF, 0xFF));
  EXPECT_PRED2(QdColorIsEqual, QdColorGetPaletteEntry(300), Rgb8(0, 0, 0));
}

}  // namespace
