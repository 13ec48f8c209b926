// The text style word's names: style codes on and off, the textStyle comma lists both ways and
// the textAlign names.
#include "tests/engine/text/text_fixture.h"

namespace {

// Checks the 16-bit style word through its text forms and its flag calls. The lowest nibble holds
// the weight and the next one the width, both 5 in plain 0x55; slant, underline and the other
// styles are bits above them. Parsing failures are read back from gExecErrors, which has to be
// cleared between cases so that each sees only its own error.
class TextStyle : public TextFixture {};

TEST_F(TextStyle, ListsParse) {
  // Items apply from left to right on top of 0x55: bold gives 0x57 and italic 0x157, while Plain
  // after Bold returns to 0x55. An empty list parses to 0, not to plain.
  struct Case {
    const char *list;
    bool parses;
    uint16_t style;
  } cases[] = {
      {"bold, italic", true, 0x157}, {"Bold,Plain", true, 0x55},     {"", true, 0},
      {"underline", true, 0x1055},   {"box,threedbox", true, 0x855}, {"condensed", true, 0x35},
      {"group", true, 0x4055},       {"bold,,italic", false, 0},     {"bold,heavy", false, 0},
      {"bold,", false, 0},
  };
  for (const Case &c : cases) {
    gExecErrors->clear();
    uint16_t style = 0xFFFF;
    QdAutoRef<QdStringRef> list;
    ASSERT_TRUE(QdStringCreateWithCString(c.list, &list));
    EXPECT_EQ(QdTextStyleParseList(list, &style), c.parses) << c.list;
    if (c.parses) {
      EXPECT_EQ(style, c.style) << c.list;
    } else {
      // The error's hint is the whole list, not just the item that failed.
      EXPECT_EQ(ExecErrors(), std::string("346,0,0,") + c.list) << c.list;
    }
  }
}

TEST_F(TextStyle, WordsFormat) {
  struct Case {
    QdTextAttribute attribute;
    uint32_t value;
    const char *text;
  } cases[] = {
      {kQdTextAttributeTextStyle, 0x55, "plain"},
      {kQdTextAttributeTextStyle, 0x1157, "bold,italic,underline"},
      {kQdTextAttributeTextStyle, 0x35, "condensed"},
      {kQdTextAttributeTextStyle, 0x6258, "extrabold,oblique,strikeout,link"},
      {kQdTextAttributeTextAlign, 0, "left"},
      {kQdTextAttributeTextAlign, 0x200, "center"},
      {kQdTextAttributeTextAlign, 0x600, "justify"},
  };
  for (const Case &c : cases) {
    QdAutoRef<QdStringRef> text;
    ASSERT_TRUE(QdTextAttributeFormat(c.attribute, c.value, &text));
    EXPECT_EQ(Utf8(text), c.text);
  }
}

TEST_F(TextStyle, CodesTurnOnTestAndTurnOff) {
  uint16_t style = 0x55;
  QdTextStyleSetFlag(&style, kQdTextStyleBold, true);
  EXPECT_EQ(style, 0x57);
  EXPECT_TRUE(QdTextStyleHasFlag(style, kQdTextStyleBold));
  QdTextStyleSetFlag(&style, kQdTextStyleBold, false);
  EXPECT_EQ(style, 0x55);
  // Bold means weight 7 exactly; the heavier 8, extrabold, does not count as bold.
  EXPECT_FALSE(QdTextStyleHasFlag(0x58, kQdTextStyleBold));
  QdTextStyleSetFlag(&style, kQdTextStyleUnderline, true);
  EXPECT_EQ(style, 0x1055);
  // No style has code 11, so setting it changes nothing, and its name is empty.
  QdTextStyleSetFlag(&style, 11, true);
  EXPECT_EQ(style, 0x1055);
  EXPECT_FALSE(QdTextStyleHasFlag(0xFFFF, 0));
  EXPECT_STREQ(QdTextStyleGetFlagName(kQdTextStyleLink), "link");
  EXPECT_STREQ(QdTextStyleGetFlagName(11), "");
  uint16_t code = 0;
  // Names match in any letter case, and group is a second name for link.
  EXPECT_TRUE(QdTextStyleParseName(QdSTR("GROUP"), &code));
  EXPECT_EQ(code, kQdTextStyleLink);
  EXPECT_FALSE(QdTextStyleParseName(QdSTR("heavy"), &code));
  EXPECT_EQ(ExecErrors(), "346,0,0,heavy");
}

TEST_F(TextStyle, NamesOfNibblesAndSlant) {
  EXPECT_STREQ(QdTextStyleGetWeightName(0x5C), "undefined");
  EXPECT_STREQ(QdTextStyleGetWidthName(0x75), "expanded");
  uint16_t style = 0x55;
  EXPECT_TRUE(QdTextStyleSetWeightByName(&style, QdSTR("DemiBold")));
  EXPECT_EQ(style, 0x56);
  EXPECT_FALSE(QdTextStyleSetWidthByName(&style, QdSTR("wide")));
  // A refused name leaves the word as it was.
  EXPECT_EQ(style, 0x56);
  // With both slant bits set, italic wins over oblique.
  EXPECT_STREQ(QdTextStyleGetSlantCode(0x355), "i");
  EXPECT_STREQ(QdTextStyleGetSlantCode(0x255), "o");
  EXPECT_STREQ(QdTextStyleGetSlantName(0x55), "");
  EXPECT_TRUE(QdTextStyleSetSlantByName(&style, QdSTR("oblique")));
  // Only the slant changes: 0x200 is added and the demibold weight 6 stays.
  EXPECT_EQ(style, 0x256);
}

}  // namespace
