// Measuring through the glyph-run layout: the width is the runs' advances, repeats answer the
// same from the cache, the face's ascent and descent scale with the size, and the sizes and
// character set fontconfig gives a family.
#include <gtest/gtest.h>

#include <string>

#include "foundation/foundation.h"
#include "graphics_fixture.h"

namespace {

bool AddAdvances(void *context, const QdGGlyphRun *run) {
  for (uint32_t g = 0; g < run->glyphCount; g++)
    *static_cast<double *>(context) += run->advances[g];
  return true;
}

struct Face {
  QdGFontDescriptor descriptor;
  QdGFont font;
  explicit Face(uint16_t size, const char *family = "DejaVu Sans")
      : descriptor{family, 400, false, false, float(size)}, font{&descriptor, size, 0,    0,
                                                                 0,           0,    false} {}
};

float Width(const std::u16string &text, const QdGFont &font) {
  return QdGTextMeasureRunWidth(text.data(), uint32_t(text.size() * 2), font);
}

TEST(GlyphMeasure, WidthIsTheLaidOutAdvanceAndRepeatsAgree) {
  Face face(20);
  // Latin, a Chinese fallback face and a right-to-left run.
  for (const std::u16string &text : {std::u16string(u"Hello"), std::u16string(u"ab\u4e2d\u6587"),
                                     std::u16string(u"x \u05e9\u05dc\u05d5\u05dd")}) {
    double advances = 0;
    ASSERT_TRUE(
        QdGTextLayout(text.data(), uint32_t(text.size() * 2), face.font, AddAdvances, &advances));
    const float first = Width(text, face.font);
    EXPECT_NEAR(first, advances, 1e-3);
    EXPECT_GT(first, 0);
    EXPECT_EQ(Width(text, face.font), first);
  }
  Face twice(40);
  EXPECT_NEAR(Width(u"Hello", twice.font), 2 * Width(u"Hello", face.font), 0.01);
  EXPECT_EQ(Width(u"", face.font), 0);
  EXPECT_EQ(QdGTextMeasureRunWidth(nullptr, 4, face.font), 0);
}

TEST(GlyphMeasure, ExtentsOfTheRequestedFace) {
  Face face(20);
  float ascent = 0, descent = 0;
  ASSERT_TRUE(QdGTextGetFontExtents(face.font, &ascent, &descent));
  // DejaVu Sans: ascender 1901 and descender 483 of 2048 units.
  EXPECT_NEAR(ascent, 20 * 1901 / 2048.0, 0.01);
  EXPECT_NEAR(descent, 20 * 483 / 2048.0, 0.01);
  const QdGFont none = {nullptr, 20, 0, 0, 0, 0, false};
  EXPECT_FALSE(QdGTextGetFontExtents(none, &ascent, &descent));
  EXPECT_EQ(ascent + descent, 0);
}

TEST(GlyphMeasure, FamilySizesAndCharsets) {
  const struct {
    const char *family;
    const char *sizes;
    uint32_t charset;
  } cases[] = {
      {"DejaVu Sans", "0", 0},
      {"dejavu sans", "0", 0},
      {"WenQuanYi Micro Hei", "0", 0},
      {"No Such Family", "", 0},
  };
  for (const auto &c : cases) {
    QdStringRef sizes = nullptr;
    ASSERT_TRUE(QdGFontCopyPlatformFontSizes(c.family, &sizes)) << c.family;
    EXPECT_TRUE(QdStringIsEqualToCString(sizes, c.sizes, kQdStringOptionCompareExact)) << c.family;
    QdValueRelease(sizes);
    EXPECT_EQ(QdGFontGetPlatformFontCharset(c.family), c.charset) << c.family;
  }
}

}  // namespace
