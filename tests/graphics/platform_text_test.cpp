// Text through the platform: cached measures and their keys, long runs, registered font files,
// right-to-left glyph order and drawing with the fill paint.
#include <string.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "graphics/library_state.h"
#include "graphics/text_layout.h"
#include "graphics_fixture.h"

namespace {

using qd_graphics_test::Context;

const QdGFontDescriptor kSans = {"DejaVu Sans", 400, false, false, 16};
// Points at kSans, which therefore has to live as long as this font; the tests that copy kFont
// redirect only this pointer.
const QdGFont kFont = {&kSans, 16, 0, 12, 4, 0, false};
const QdGAffineTransform kIdentity = {1, 0, 0, 1, 0, 0};

// The length goes over in bytes, two for each UTF-16 unit. No context is needed to measure.
float Measure(const std::u16string &text, QdGAffineTransform t = kIdentity) {
  return QdGContextMeasurePlatformText(nullptr, text.data(), uint32_t(text.size() * 2), kFont, t);
}

TEST(PlatformText, TrailingSpacesCountAndRepeatsHitTheCache) {
  // The cache is shared by the whole process, so without a flush the entry counts below would
  // depend on the tests that ran before.
  QdGTextWidthCacheFlush();
  float ab = Measure(u"ab"), ab_space = Measure(u"ab ");
  EXPECT_GT(ab, 0);
  EXPECT_GT(ab_space, ab);
  // The trailing space is part of the key, so the two texts make two entries.
  ASSERT_EQ(gTextWidthCache->entryCount, 2u);
  // Poison the stored widths: a second measure that returns the poison came from the cache.
  const float poison = 99.5f;
  // Slots may be empty, and a null key marks those. The value is a plain 4-byte float, overwritten
  // in place so that the keys stay as they were.
  for (uint32_t i = 0; i < gTextWidthCache->slotCount; i++) {
    if (gTextWidthCache->slots[i].key != nullptr)
      memcpy(gTextWidthCache->slots[i].value, &poison, 4);
  }
  EXPECT_EQ(Measure(u"ab"), poison);
  // Only the translation differs, which cannot change a width, so it is left out of the key. The
  // scale by 2 below does change it and makes a third entry.
  EXPECT_EQ(Measure(u"ab", {1, 0, 0, 1, 30, -4}), poison);
  EXPECT_EQ(gTextWidthCache->entryCount, 2u);
  EXPECT_NE(Measure(u"ab", {2, 0, 0, 2, 0, 0}), poison);
  EXPECT_EQ(gTextWidthCache->entryCount, 3u);
}

TEST(PlatformText, LongRunsAreMeasuredUncached) {
  QdGTextWidthCacheFlush();
  // 32768 units are 65536 bytes.
  std::u16string text(32768, u'x');
  float width = Measure(text);
  EXPECT_GT(width, 32768.0f);
  EXPECT_EQ(gTextWidthCache->entryCount, 0u);
  EXPECT_EQ(Measure(u""), 0);
}

TEST(PlatformText, TheFontsIdentityNotItsAddressIsTheKey) {
  QdGTextWidthCacheFlush();
  // This descriptor lives on the stack while its entry stays in the cache after the test. With its
  // address as the key, another descriptor later placed there could find this width.
  QdGFontDescriptor bold = kSans;
  bold.weight = 700;
  QdGFont bold_font = kFont;
  bold_font.fid = &bold;
  std::u16string text = u"Wide words";
  float regular = Measure(text);
  float heavy = QdGContextMeasurePlatformText(nullptr, text.data(), uint32_t(text.size() * 2),
                                              bold_font, kIdentity);
  // A key without the weight would return the regular width here.
  EXPECT_GT(heavy, regular);
  EXPECT_EQ(gTextWidthCache->entryCount, 2u);
}

// Counts every exact match instead of stopping at the first, so a caller can tell a family listed
// twice from one listed once.
bool Contains(QdProperListRef list, const char *name, int *r_count) {
  *r_count = 0;
  for (uint32_t i = 0; i < QdProperListGetLength(list); i++) {
    if (QdStringIsEqualToCString(QdStringRef(QdProperListFetchElementAtIndex(list, i)), name,
                                 kQdStringOptionCompareExact))
      ++*r_count;
  }
  return *r_count > 0;
}

TEST(PlatformText, RegisteredFontsJoinTheListAndFlushTheCache) {
  QdProperListRef before;
  ASSERT_TRUE(QdGFontGetPlatformFontList(&before));
  int system_count = 0;
  // The family may already be installed, so the later check compares with this count and not with
  // a fixed number.
  Contains(before, "DejaVu Sans Mono", &system_count);
  QdValueRelease(before);

  Measure(u"cached");
  // Makes sure there is something to flush; otherwise the zero after the registration would prove
  // nothing.
  EXPECT_GT(gTextWidthCache->entryCount, 0u);
  QdStringRef path;
  const char *file = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  ASSERT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(file),
                                      uint32_t(strlen(file)), kQdStringEncodingUTF8, false, &path));
  ASSERT_TRUE(QdGFontAddPlatformFileResource(path));
  // Registering the file again must succeed without listing the family a second time: the count
  // grows by 1, not 2.
  ASSERT_TRUE(QdGFontAddPlatformFileResource(path));
  EXPECT_EQ(gTextWidthCache->entryCount, 0u);
  QdProperListRef after;
  ASSERT_TRUE(QdGFontGetPlatformFontList(&after));
  int count = 0;
  EXPECT_TRUE(Contains(after, "DejaVu Sans Mono", &count));
  EXPECT_EQ(count, system_count + 1);
  QdValueRelease(after);

  const QdGFontDescriptor mono = {"DejaVu Sans Mono", 400, false, false, 16};
  QdGFont mono_font = kFont;
  mono_font.fid = &mono;
  std::u16string narrow = u"iiii", wide = u"mmmm";
  // Eight bytes are the four letters. Equal widths for i and m show that a monospaced face was
  // really picked; a proportional fallback would make them differ.
  float i_width = QdGContextMeasurePlatformText(nullptr, narrow.data(), 8, mono_font, kIdentity);
  float m_width = QdGContextMeasurePlatformText(nullptr, wide.data(), 8, mono_font, kIdentity);
  EXPECT_GT(i_width, 0);
  EXPECT_EQ(i_width, m_width);

  // One removal for each of the two registrations, both expected to succeed.
  ASSERT_TRUE(QdGFontRemovePlatformFileResource(path));
  ASSERT_TRUE(QdGFontRemovePlatformFileResource(path));
  QdValueRelease(path);
}

TEST(PlatformText, HebrewRunsRightToLeft) {
  std::u16string text = u"\u05D0\u05D1\u05D2";
  PangoLayout *layout = QdGTextLayoutCreate(text.data(), uint32_t(text.size() * 2), kFont, true);
  ASSERT_NE(layout, nullptr);
  std::vector<QdGPlacedGlyph> glyphs;
  QdGTextLayoutGetGlyphs(layout, &glyphs);
  // The glyphs were copied into the vector, so the layout can go before they are examined.
  g_object_unref(layout);
  ASSERT_EQ(glyphs.size(), 3u);
  const QdGPlacedGlyph *first = nullptr;
  double rightmost = -1e9;
  for (const QdGPlacedGlyph &glyph : glyphs) {
    // Cluster 0 is the first letter of the text. In a right-to-left run it is drawn last in line,
    // so its x must be the largest of the three.
    if (glyph.cluster == 0) first = &glyph;
    if (glyph.x > rightmost) rightmost = glyph.x;
  }
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->x, rightmost);
}

TEST(PlatformText, DrawsWithTheFillPaintAndBounds) {
  Context c(64, 24);
  QdGContextSetFillRGBAColor(c.ctx, 0, 0, 1, 1);
  std::u16string text = u"HH";
  QdGContextDrawPlatformText(c.ctx, text.data(), 4, {2, 18}, kFont, false);
  ASSERT_TRUE(QdGContextIsValid(c.ctx));
  int blue = 0, other = 0;
  for (int y = 0; y < 24; y++) {
    for (int x = 0; x < 64; x++) {
      uint32_t p = c.pixel(x, y);
      // Zero pixels were never drawn on. Among the rest, antialiased edges have less alpha and
      // less blue but still no red or green, so the mask counts them as blue too.
      if (p == 0) continue;
      ((p & 0x00FFFF00) == 0 ? blue : other)++;
    }
  }
  EXPECT_GT(blue, 20);
  EXPECT_EQ(other, 0);
  QdGRectangle bounds;
  ASSERT_TRUE(QdGContextMeasurePlatformTextImageBounds(nullptr, text.data(), 4, kFont, kIdentity,
                                                       &bounds));
  // Bounds are relative to the baseline with y growing downwards, so the capitals reach up to a
  // negative y.
  EXPECT_LT(bounds.origin.y, -8);
  EXPECT_GT(bounds.size.width, 10);
  // Under SOURCE IN the glyphs recolour where they fall and leave the rest.
  QdGContextSetFillRGBAColor(c.ctx, 1, 1, 1, 1);
  QdGContextBeginPath(c.ctx);
  QdGContextAddRectangle(c.ctx, {{0, 0}, {64, 24}});
  QdGContextFill(c.ctx);
  // In Cairo this operator also acts outside the drawn shape and would clear the white there, so
  // the drawing has to be confined to the text. The corner pixel checked below lies far from the
  // glyphs.
  QdGContextSetBlendMode(c.ctx, kQdGBlendModeSourceIn);
  QdGContextSetFillRGBAColor(c.ctx, 1, 0, 0, 1);
  QdGContextDrawPlatformText(c.ctx, text.data(), 4, {2, 18}, kFont, false);
  EXPECT_EQ(c.pixel(63, 0), 0xFFFFFFFFu);
}

// The pixels of the text drawn alone in black at (2, 18).
std::vector<uint32_t> Drawn(const std::u16string &text, const QdGFont &font) {
  Context c(96, 24);
  QdGContextSetFillRGBAColor(c.ctx, 0, 0, 0, 1);
  QdGContextDrawPlatformText(c.ctx, text.data(), uint32_t(text.size() * 2), {2, 18}, font, false);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 96; x++) pixels.push_back(c.pixel(x, y));
  return pixels;
}

// Drawn texts keep their shaped layout: a repeat draws the same pixels, another face of the same
// text is shaped anew, and after many other texts or a flush the text still draws the same; so
// does a text too long to keep.
TEST(PlatformText, RedrawnTextsReuseTheirLayoutByTextAndFace) {
  QdGTextWidthCacheFlush();
  const std::u16string text = u"Wave";
  const std::vector<uint32_t> first = Drawn(text, kFont);
  // Guards the comparisons below: two blank canvases would be equal as well.
  EXPECT_NE(first, std::vector<uint32_t>(first.size(), 0u));
  EXPECT_EQ(Drawn(text, kFont), first);
  QdGFontDescriptor bold = kSans;
  bold.weight = 700;
  QdGFont bold_font = kFont;
  bold_font.fid = &bold;
  EXPECT_NE(Drawn(text, bold_font), first);
  // Same length and first three letters, so a key that looked at less than the whole text would
  // fail here.
  EXPECT_NE(Drawn(u"Wavy", kFont), first);
  // Each of the 300 texts is different: the letter gives i % 26 and the number of x's i / 26. For
  // example 27 draws "line Bx" and 299 draws "line N" with eleven x's.
  for (int i = 0; i < 300; i++) Drawn(u"line " + std::u16string(1, char16_t(u'A' + i % 26)) +
                                          std::u16string(size_t(i / 26), u'x'),
                                      kFont);
  EXPECT_EQ(Drawn(text, kFont), first);
  // The flush comes while a layout may be kept, so the draw after it has to work from a fresh or a
  // still valid one.
  QdGTextWidthCacheFlush();
  EXPECT_EQ(Drawn(text, kFont), first);
  // A text too long to keep is shaped for its draw alone.
  const std::u16string long_text(3000, u'W');
  // The canvas is 96 pixels wide, so only the first few letters show; the non-blank check makes
  // sure that they do.
  const std::vector<uint32_t> long_drawn = Drawn(long_text, kFont);
  EXPECT_NE(long_drawn, std::vector<uint32_t>(long_drawn.size(), 0u));
  EXPECT_EQ(Drawn(long_text, kFont), long_drawn);
}

}  // namespace
