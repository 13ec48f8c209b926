// The platform font table: entries shared case-blind, the size-0 wildcard, the ",unicode" cut,
// the pixel size of a point size, the metrics formula through an injected measurer, the
// substitutions and generic families, clearing printer fonts and the listing functions.
#include "tests/engine/text/text_fixture.h"

namespace {

// The table is a member, so each test starts with an empty one, and counts or injected functions
// do not carry over.
class PlatformFontTable : public TextFixture {
 protected:
  QdPlatformFontTable table_;
};

TEST_F(PlatformFontTable, EntriesAreSharedByKeyWithoutRegardToCase) {
  QdPlatformFont *lower = table_.lookup(Name("dejavu sans"), 12, 0x55, false);
  EXPECT_EQ(table_.lookup(Name("DejaVu Sans"), 12, 0x55, false), lower);
  EXPECT_NE(table_.lookup(Name("DejaVu Sans"), 12, 0x57, false), lower);
  EXPECT_NE(table_.lookup(Name("DejaVu Sans"), 12, 0x55, true), lower);
  // Size 0 takes the first entry of the name, whatever its size and style.
  EXPECT_EQ(table_.lookup(Name("DejaVu Sans"), 0, 0x157, false), lower);
  // The three entries are 12/0x55 for the screen, 12/0x57 for the screen and 12/0x55 for the
  // printer. The lookups with other letter case or size 0 added none.
  EXPECT_EQ(table_.count(), 3u);
  QdNameRef name = nullptr;
  uint16_t size = 0, style = 0;
  // It starts as true so that the false expected below must have been written by describe.
  bool printer = true;
  ASSERT_TRUE(table_.describe(lower, &name, &size, &style, &printer));
  EXPECT_EQ(size, 12);
  EXPECT_EQ(style, 0x55);
  EXPECT_FALSE(printer);
  // A font that did not come from the table is not described, whatever it holds.
  QdPlatformFont stranger;
  EXPECT_FALSE(table_.describe(&stranger, &name, &size, &style, &printer));
}

TEST_F(PlatformFontTable, TheFaceComesFromTheNameBeforeItsComma) {
  QdPlatformFont *font = table_.lookup(Name("DejaVu Serif,unicode"), 12, 0x157, false);
  EXPECT_EQ(font->family, "DejaVu Serif");
  // A 12 point font is 15 pixels high, and style 0x157 yields both weight 700 and italic.
  EXPECT_EQ(font->descriptor.pixelSize, 15);
  EXPECT_EQ(font->descriptor.weight, 700);
  EXPECT_TRUE(font->descriptor.italic);
  EXPECT_GT(font->ascent, 0);
  EXPECT_GT(font->descent, 0);
}

TEST_F(PlatformFontTable, PixelSizesRoundAtEachStep) {
  struct Case {
    int32_t points, pixels;
  } cases[] = {{12, 15}, {0, 0}, {9, 11}, {10, 12}, {24, 28}};
  for (const Case &c : cases) EXPECT_EQ(QdPlatformFontPixelSize(c.points), c.pixels) << c.points;
}

TEST_F(PlatformFontTable, InternalLeadingIsSharedBetweenAscentAndDescent) {
  // The injected measurer makes the result independent of the installed fonts. Its internal
  // leading of 3 is split 2 to 1: ascent 12 + 2 = 14 and descent 3 + 1 = 4, so the sum of 18 is
  // kept.
  table_.setMetricsSource([](const QdGFontDescriptor &, QdPlatformFontMetrics *r_metrics) {
    *r_metrics = {12, 3, 3, 2, 6};
    return true;
  });
  QdPlatformFont *font = table_.lookup(Name("DejaVu Sans"), 12, 0x55, false);
  EXPECT_EQ(font->ascent, 14);
  EXPECT_EQ(font->descent, 4);
  EXPECT_EQ(font->leading, 2);
  EXPECT_EQ(font->averageWidth, 6);
}

TEST_F(PlatformFontTable, AMissingFaceFallsBackToItsSubstituteThenAGenericFamily) {
  // The probe pretends that just two families are installed, so the expected faces hold on any
  // machine.
  table_.setFamilyProbe([](const char *family) {
    return strcmp(family, "Times New Roman") == 0 || strcmp(family, "DejaVu Sans") == 0;
  });
  // Times finds its substitute in the probe. Courier and Helvetica do not and end at a generic
  // family, as does the unknown name, while an installed face is kept.
  struct Case {
    const char *name;
    bool printer;
    const char *family;
  } cases[] = {
      {"Times", false, "Times New Roman"},   {"Courier", false, "monospace"},
      {"Helvetica", false, "sans-serif"},    {"Nowhere Sans", true, "sans-serif"},
      {"DejaVu Sans", false, "DejaVu Sans"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(table_.lookup(Name(c.name), 10, 0x55, c.printer)->family, c.family) << c.name;
  const char *face = nullptr;
  // Without the flag an unknown name comes back unchanged with false; with it, the same name maps
  // to Arial with true.
  EXPECT_FALSE(QdPlatformFontMapName("Nowhere", false, &face));
  EXPECT_STREQ(face, "Nowhere");
  EXPECT_TRUE(QdPlatformFontMapName("nowhere", true, &face));
  EXPECT_STREQ(face, "Arial");
}

TEST_F(PlatformFontTable, SystemNamesTakeTheDesktopFace) {
  QdPlatformFont *font = table_.lookup(Name("(Tooltip)"), 9, 0x55, false);
  // The real face depends on the desktop, so only its presence is checked; the size still follows
  // the 9 points asked for.
  EXPECT_FALSE(font->family.empty());
  EXPECT_EQ(font->descriptor.pixelSize, QdPlatformFontPixelSize(9));
}

TEST_F(PlatformFontTable, ClearingPrinterFontsKeepsScreenFonts) {
  // The screen font sits between printer fonts, two of them adjacent and one last, so removal has
  // to cope with neighbours and with the end of the table.
  QdPlatformFont *first = table_.lookup(Name("DejaVu Sans"), 10, 0x55, true);
  table_.lookup(Name("DejaVu Sans"), 11, 0x55, true);
  table_.lookup(Name("DejaVu Sans"), 12, 0x55, false);
  table_.lookup(Name("DejaVu Sans"), 13, 0x55, true);
  table_.clearPrinterFonts();
  EXPECT_EQ(table_.count(), 1u);
  QdNameRef name;
  uint16_t size = 0, style = 0;
  bool printer = true;
  // The entry behind first is gone by now; the pointer serves only as a value to look for.
  EXPECT_FALSE(table_.describe(first, &name, &size, &style, &printer));
  table_.clear();
  EXPECT_EQ(table_.count(), 0u);
  // Clearing printer fonts must also work on an empty table.
  table_.clearPrinterFonts();
}

TEST_F(PlatformFontTable, ListsOfNamesSizesAndStyles) {
  QdAutoRef<QdStringRef> names, sizes, styles;
  ASSERT_TRUE(QdPlatformFontListNames(&names));
  // The list of names depends on the machine, so the test looks for one family in it and does not
  // compare the whole.
  EXPECT_NE(Utf8(names).find("DejaVu Sans"), std::string::npos);
  ASSERT_TRUE(QdPlatformFontListSizes(QdSTR("DejaVu Sans,unicode"), &sizes));
  EXPECT_EQ(Utf8(sizes), "0");
  ASSERT_TRUE(QdPlatformFontListStyles(QdSTR("DejaVu Sans"), 12, &styles));
  EXPECT_EQ(Utf8(styles), "plain\nbold\nitalic\nbold-italic");
}

}  // namespace
