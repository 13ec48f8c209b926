// Fonts over the engine's font nodes: equal keys give the same value, setters keep the other
// parts, sizes beyond 16 bits are refused, and text is measured by its layout box and its ink.
#include "tests/vm/canvas/canvas_fixture.h"

namespace {

// Builds on the text fixture because making and measuring fonts needs the engine's fonts installed
// and the graphics library started.
class CanvasFontTest : public CanvasTextTest {
 protected:
  QdTestValue Font(const char *name, bool bold = false, bool italic = false, uint32_t size = 12) {
    QdTestValue font;
    QdCanvasFontMakeWithSize(QdTestString(name), bold, italic, size, &font);
    return font;
  }
  // A null rectangle reads as all zeros, so a test that expects a zero must not take that alone as
  // proof that measuring worked.
  static QdGRectangle Rect(QdValueRef rectangle) {
    QdGRectangle r{};
    if (rectangle != nullptr) QdCanvasRectangleGetGRectangle(rectangle, &r);
    return r;
  }
};

TEST_F(CanvasFontTest, EqualKeysGiveEqualFonts) {
  QdTestValue plain = Font("Helvetica"), again, bold = Font("Helvetica", true);
  QdCanvasFontMake(QdTestString("Helvetica"), &again);
  ASSERT_TRUE(plain && again && bold);
  // Same reference, so making a font by name alone means size 12, not bold and not italic.
  EXPECT_EQ(plain.get(), again.get());
  EXPECT_FALSE(QdValueIsEqualTo(plain, bold));
  // The slot releases what it holds, so it needs a reference of its own beside the one bold keeps.
  QdTestSlot slot(QdValueRetain(bold));
  QdCanvasFontSetBold(false, slot.inout());
  // Turning bold off leads back to the existing plain font, not to an equal copy.
  EXPECT_EQ(slot.get(), plain.get());

  QdCanvasFontSetSize(20, slot.inout());
  QdCanvasFontSetItalic(true, slot.inout());
  uint32_t size = 0;
  bool italic = false, is_bold = true;
  QdCanvasFontGetSize(slot, &size);
  QdCanvasFontGetItalic(slot, &italic);
  QdCanvasFontGetBold(slot, &is_bold);
  EXPECT_EQ(size, 20u);
  EXPECT_TRUE(italic);
  EXPECT_FALSE(is_bold);
  QdAutoRef<QdStringRef> name;
  QdCanvasFontGetName(slot, &name);
  EXPECT_EQ(QdTestText(name), "Helvetica");

  // 16 bits end at 65535. Cut to 16 bits, 70000 would pass as 4464 and 65536 as 0, so both must be
  // refused before the size is narrowed, and the refused setter leaves the slot's font in place.
  QdTestValue huge = Font("Helvetica", false, false, 70000);
  EXPECT_FALSE(huge);
  EXPECT_EQ(QdTestCaughtMessage(), "font size out of range");
  QdValueRef before = slot.get();
  QdCanvasFontSetSize(65536, slot.inout());
  EXPECT_EQ(QdTestCaughtMessage(), "font size out of range");
  EXPECT_EQ(slot.get(), before);

  QdValueRef fallback = nullptr;
  ASSERT_TRUE(QdCanvasFontGetDefault(&fallback));
  // The default font is the very object made above: plain Helvetica at size 12.
  EXPECT_EQ(fallback, plain.get());
}

TEST_F(CanvasFontTest, MeasuresTextByLayoutBoxAndInk) {
  QdTestValue font = Font("DejaVu Sans");
  ASSERT_TRUE(font);
  QdFont *node = QdCanvasFontGetFont(font);
  // The expected box is worked out from the same font node, so the test holds whatever metrics the
  // installed font has.
  const float ascent = gCanvasFontServices->getAscent(node);
  const float descent = gCanvasFontServices->getDescent(node);
  EXPECT_GT(ascent, 0);

  QdTestValue empty, word, words, ink;
  QdCanvasFontMeasureTextTypographicBounds(QdTestString(""), font, &empty);
  EXPECT_EQ(Rect(empty).size.width, 0);
  // The origin lies on the baseline with y growing downwards: an ascent of 11 and a descent of 3
  // would give y -11 and height 14. Empty text keeps this full line height and loses just its
  // width.
  EXPECT_EQ(Rect(empty).origin.y, -ascent);
  EXPECT_EQ(Rect(empty).size.height, ascent + descent);
  QdCanvasFontMeasureTextTypographicBounds(QdTestString("Hello"), font, &word);
  QdCanvasFontMeasureTextTypographicBounds(QdTestString("Hello, world"), font, &words);
  EXPECT_GT(Rect(word).size.width, 0);
  EXPECT_GT(Rect(words).size.width, Rect(word).size.width);

  QdCanvasFontMeasureTextImageBounds(QdTestString("Hello"), font, &ink);
  // Stops here on null, with the pending message, since the zeros Rect gives for null would only
  // fail below without a reason.
  ASSERT_TRUE(ink) << QdTestCaughtMessage();
  EXPECT_GT(Rect(ink).size.width, 0);
  // Ink may reach slightly past the layout width, hence the allowance of 2.
  EXPECT_LE(Rect(ink).size.width, Rect(word).size.width + 2);
  EXPECT_LT(Rect(ink).origin.y, 0);  // ink rises above the baseline
}

}  // namespace
