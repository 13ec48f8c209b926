// Colours, patterns and text attributes of objects: the compact slot arrays, the effective
// colour up the owner chain with its theme and default fallbacks, and the effective font.
#include <gtest/gtest.h>

#include "engine/object/object.h"
#include "tests/engine/object/test_objects.h"

namespace {

// Channels have 16 bits, so 0xffff is full strength.
const QdColor kRed = {0xffff, 0, 0};
const QdColor kBlue = {0, 0, 0xffff};
const QdColor kGreen = {0, 0xffff, 0};

bool Same(const QdColor &a, const QdColor &b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The colour starts as {1, 2, 3}, which no test expects, so a call that succeeds without writing a
// colour is still caught.
QdColor Effective(const QdObject &object, uint32_t slot, bool reversed = false) {
  QdColor color = {1, 2, 3};
  QdPattern *pattern = nullptr;
  int16_t x = 0, y = 0;
  EXPECT_TRUE(object.getEffectiveColor(slot, reversed, true, &color, &pattern, &x, &y, 0,
                                       &object, false));
  return color;
}

// A theme that supplies a back colour for buttons and a control font.
class TestTheme : public QdThemeServices {
 public:
  bool getControlColor(uint32_t type, uint32_t part, uint32_t state, uint32_t property,
                       QdColor *r_color) override {
    // Answers for a single property and refuses the others, which lets the remaining slots reach
    // their built-in defaults even with the theme in place.
    if (property != 240 || !supplies) return false;
    *r_color = kGreen;
    return true;
  }
  // The name is handed over with a reference of its own, which the receiver has to release.
  bool getControlFont(uint32_t type, uint32_t part, uint32_t state, QdNameRef *r_name,
                      uint16_t *r_size, uint16_t *r_style) override {
    if (!supplies) return false;
    *r_name = static_cast<QdNameRef>(QdValueRetain(QdNAME("Segoe UI")));
    *r_size = 12;
    *r_style = 85;
    return true;
  }
  // Switching this off makes the theme refuse everything, so a test can reach the fallback behind
  // it without removing the theme.
  bool supplies = true;
};

class ColorTest : public ObjectTest {
 protected:
  // Tests point gThemeServices at a local theme that no longer exists by now, so the services are
  // reset before the base class tears down.
  void TearDown() override {
    QdThemeServicesReset();
    ObjectTest::TearDown();
  }
  // The order of these three matters: each is given the address of the one before as its owner,
  // and they are destroyed in reverse, the button first.
  TestStack stack;
  TestCard card{&stack};
  TestButton button{&card};
};

// Removes one source of the colour at a time, so that each check shows the next one taking over.
TEST_F(ColorTest, ButtonInheritsBackColorUpTheChain) {
  ASSERT_TRUE(card.setColorSlot(1, kRed, nullptr));
  EXPECT_TRUE(Same(Effective(button, 1), kRed));
  // A pixel is opaque alpha followed by the high byte of each channel, so full red becomes
  // ffff0000.
  EXPECT_EQ(button.getEffectivePixel(1), 0xffff0000u);
  // Without the card's colour: the stack's, then the theme's, then background gray.
  uint16_t index;
  // Entries are packed, so the slot's index has to be looked up before the entry can be removed.
  ASSERT_TRUE(card.getColorIndex(1, &index));
  card.removeColorEntry(1, index);
  ASSERT_TRUE(stack.setColorSlot(1, kBlue, nullptr));
  EXPECT_TRUE(Same(Effective(button, 1), kBlue));
  ASSERT_TRUE(stack.getColorIndex(1, &index));
  stack.removeColorEntry(1, index);
  TestTheme theme;
  gThemeServices = &theme;
  EXPECT_TRUE(Same(Effective(button, 1), kGreen));
  theme.supplies = false;
  EXPECT_TRUE(Same(Effective(button, 1), QdColor{0xc0c0, 0xc0c0, 0xc0c0}));
  EXPECT_EQ(button.getEffectivePixel(1), 0xffc0c0c0u);
  // Slot 9 reads the back slot's entries.
  ASSERT_TRUE(button.setColorSlot(1, kBlue, nullptr));
  EXPECT_TRUE(Same(Effective(button, 9), kBlue));
}

// Reversing swaps the defaults of slots 0 and 4 between black and white. A disabled button shows
// slot 0 in gray instead of black.
TEST_F(ColorTest, DefaultsAndDisabledText) {
  struct Case {
    uint32_t slot;
    bool reversed;
    QdColor expected;
  } cases[] = {
      {0, false, {0, 0, 0}},       {0, true, {0xffff, 0xffff, 0xffff}},
      {4, false, {0xffff, 0xffff, 0xffff}}, {4, true, {0, 0, 0}},
      {3, false, {0, 0, 0}},       {2, false, {0, 0, 0x8080}},
  };
  for (const Case &c : cases)
    EXPECT_TRUE(Same(Effective(button, c.slot, c.reversed), c.expected)) << c.slot;
  button.flags |= kQdObjectFlagDisabled;
  EXPECT_TRUE(Same(Effective(button, 0), QdColor{0x8080, 0x8080, 0x8080}));
  QdColor color;
  QdPattern *pattern = nullptr;
  int16_t x, y;
  // Slot 15 has no entry and no default, so the call returns false instead of making up a colour.
  EXPECT_FALSE(button.getEffectiveColor(15, false, false, &color, &pattern, &x, &y, 0, &button,
                                        false));
}

// The arrays hold only the slots in use, sorted by slot whatever the order of setting. Bit n of
// the mask marks slot n: slots 1, 3 and 5 give 2 + 8 + 32 = 0x2a.
TEST_F(ColorTest, SlotArraysStayInSlotOrder) {
  QdAutoRef<QdStringRef> red;
  ASSERT_TRUE(QdStringCreateWithCString("red", &red));
  ASSERT_TRUE(button.setColorSlot(5, kBlue, nullptr));
  ASSERT_TRUE(button.setColorSlot(1, kRed, red));
  ASSERT_TRUE(button.setColorSlot(3, kGreen, nullptr));
  EXPECT_EQ(button.colorPatternMask, 0x2a);
  ASSERT_EQ(button.colorCount, 3);
  EXPECT_TRUE(Same(button.colors[0], kRed));
  EXPECT_TRUE(Same(button.colors[1], kGreen));
  EXPECT_TRUE(Same(button.colors[2], kBlue));
  EXPECT_EQ(button.colorNames[0], red.get());
  uint16_t index;
  ASSERT_TRUE(button.getColorIndex(3, &index));
  // The index is the number of used slots below this one; only slot 1 is lower than 3, so it is 1.
  EXPECT_EQ(index, 1);
  button.removeColorEntry(3, index);
  EXPECT_EQ(button.colorPatternMask, 0x22);
  // Removing slot 3 closes the gap, so blue moves from index 2 to 1. An index fetched earlier is
  // no longer valid after a removal.
  EXPECT_TRUE(Same(button.colors[1], kBlue));
  EXPECT_EQ(button.colorNames[0], red.get());
}

// A slot holds either a colour or a pattern, so setting a pattern drops the red set just before.
// The number 1 is stored as id 137, while 1000 further down is stored unchanged.
TEST_F(ColorTest, PatternsReplaceColors) {
  ASSERT_TRUE(button.setColorSlot(0, kRed, nullptr));
  QdAutoRef<QdStringRef> one, bad;
  ASSERT_TRUE(QdStringCreateWithCString("1", &one));
  ASSERT_TRUE(button.setPatternProperty(0, one));
  uint16_t index;
  EXPECT_FALSE(button.getColorIndex(0, &index));
  ASSERT_TRUE(button.getPatternIndex(0, &index));
  EXPECT_EQ(button.patterns[index].id, 137u);
  ASSERT_TRUE(QdStringCreateWithCString("1.5", &bad));
  // A number with a fraction is refused, and the error carries the offending text as its hint.
  EXPECT_FALSE(button.setPatternProperty(1, bad));
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_EQ(services.errors[0].code, 359);
  EXPECT_EQ(services.errors[0].hint, "1.5");
  // Two lines set slots 0 and 1 and remove the others.
  ASSERT_TRUE(button.setPatternSlot(5, 300));
  QdAutoRef<QdStringRef> two;
  ASSERT_TRUE(QdStringCreateWithCString("2\n1000", &two));
  ASSERT_TRUE(button.setPatternsProperty(two));
  // Pattern bits sit eight above the colour bits, so slots 0 and 1 give 0x0300. The pattern set in
  // slot 5 is gone because the list has no line for it.
  EXPECT_EQ(button.colorPatternMask, 0x0300);
  ASSERT_TRUE(button.getPatternIndex(1, &index));
  EXPECT_EQ(button.patterns[index].id, 1000u);
  // A pattern found on the way up is the answer, with the owner's corner as origin.
  card.rect = {10, 20, 100, 100};
  ASSERT_TRUE(card.setPatternSlot(1, 140));
  QdColor color;
  // Starts as a junk pointer, so the null checked below must have been written by the call.
  QdPattern *pattern = reinterpret_cast<QdPattern *>(1);
  int16_t x = 0, y = 0;
  TestButton plain(&card);
  // False here means that no colour applies, not that nothing was found: x and y still receive the
  // corner of the card that owns the pattern.
  EXPECT_FALSE(plain.getEffectiveColor(1, false, false, &color, &pattern, &x, &y, 0, &plain,
                                       false));
  EXPECT_EQ(pattern, nullptr);  // closed: not resolved
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
}

// The returned flags name the attributes that some object on the chain sets itself. The result is
// 0 when all three are defaults, although the name, size and style are still filled in.
TEST_F(ColorTest, FontsInheritThenFallBack) {
  QdNameRef fontName;
  uint16_t size, style;
  EXPECT_EQ(button.getFontAttributes(&fontName, &size, &style), 0u);
  EXPECT_TRUE(QdNameIsEqualToCaseless(fontName, QdNAME("Helvetica")));
  EXPECT_EQ(size, 14);
  EXPECT_EQ(style, 0);
  // The name comes back with a reference that the caller must release.
  QdValueRelease(fontName);
  EXPECT_EQ(button.getEffectiveTextHeight(), 18);

  ASSERT_TRUE(card.setFontAttribute(kQdFontFlagOwnSize, nullptr, 12, 0));
  EXPECT_EQ(button.getEffectiveTextHeight(), 16);
  ASSERT_TRUE(stack.setFontAttributes(QdNAME("Courier"), 0, 0));
  // Each attribute is searched for separately: the font comes from the stack and the size from the
  // card, and both flags are reported together.
  EXPECT_EQ(button.getFontAttributes(&fontName, &size, &style),
            uint32_t(kQdFontFlagOwnFont | kQdFontFlagOwnSize));
  EXPECT_TRUE(QdNameIsEqualToCaseless(fontName, QdNAME("Courier")));
  EXPECT_EQ(size, 12);
  QdValueRelease(fontName);
  // The theme fills what the chain leaves unset.
  TestTheme theme;
  gThemeServices = &theme;
  // No object on the chain sets a style, so the theme's is used, while the stack's own font still
  // wins over the theme's.
  EXPECT_EQ(button.getEffectiveTextStyle(), 85);
  QdNameRef effective = button.copyEffectiveTextFont();
  EXPECT_TRUE(QdNameIsEqualToCaseless(effective, QdNAME("Courier")));
  QdValueRelease(effective);
  // A height set on the object itself replaces the one worked out from the text size, which was 18
  // for size 14 and 16 for size 12.
  button.textHeight = 20;
  EXPECT_EQ(button.getEffectiveTextHeight(), 20);
  // Clearing an own attribute falls back again.
  ASSERT_TRUE(card.setFontAttribute(kQdFontFlagOwnSize, nullptr, 0, 0));
  EXPECT_EQ(button.getEffectiveTextSize(), 12);  // the theme's
  // Setting the size to 0 removed the card's only own attribute, so it no longer counts as having
  // any.
  EXPECT_FALSE(card.hasOwnTextAttributes());
}

}  // namespace
