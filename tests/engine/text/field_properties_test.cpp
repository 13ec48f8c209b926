// The field's properties through scripts: tab stops and widths with their limit, list behaviour
// forcing lockText and dontWrap, the style rebuilding the scroll bars, wide margins, the
// inverted autoHilite bit, the text in its forms, page heights and ranges, and the styled-text
// rows.
#include <gtest/gtest.h>

#include "engine/stack/stack.h"
#include "engine/text/text.h"
#include "tests/engine/text/card_field_fixture.h"

namespace {

// The scripts' field 1 is field_ here, so a test can set a property by script and check the C++
// state behind it, or the reverse. Run gives what the script left in gOut; FirstError gives an
// error code, or "ok" when the statement raised none.
class FieldProperties : public CardFieldTest {};

// Stops are positions and widths are the gaps between them. A stop below the one before it is
// taken as a gap from it: in "20,10" the 10 becomes 20 + 10 = 30, so the widths read 20 and 10.
// Going the other way, widths 10,10,5 add up to stops 10, 20 and 25.
TEST_F(FieldProperties, TabStopsAscendAndAnItemAboveSixteenBitsIsRefused) {
  EXPECT_EQ(Run("set the tabStops of field 1 to \"20,10\"\n"
                "put the tabStops of field 1 & \"/\" & the tabWidths of field 1 into gOut"),
            "20,30/20,10");
  EXPECT_TRUE(field_->getFlag(kQdFieldFlagHasTabStops));
  EXPECT_EQ(Run("set the tabWidths of field 1 to \"10,10,5\"\n"
                "put the tabStops of field 1 into gOut"),
            "10,20,25");
  // 65535 is the largest value a uint16_t stop holds, so 65536 is the first one refused.
  EXPECT_EQ(FirstError("set the tabStops of field 1 to \"65536\""), "453");
  // The refused set left the earlier list whole.
  EXPECT_EQ(field_->tabStops, (std::vector<uint16_t>{10, 20, 25}));
  EXPECT_EQ(Run("set the tabStops of field 1 to empty\nput the tabStops of field 1 into gOut"),
            "");
  // The flag follows the list: it was on after the first set and goes off with the empty one.
  EXPECT_FALSE(field_->getFlag(kQdFieldFlagHasTabStops));
  // Alignment names match in any case and read back in lower case; an unknown name raises an
  // error.
  EXPECT_EQ(Run("set the tabAlign of field 1 to \"Left,CENTER,right\"\n"
                "put the tabAlign of field 1 into gOut"),
            "left,center,right");
  EXPECT_NE(FirstError("set the tabAlign of field 1 to \"left,justify\""), "ok");
}

TEST_F(FieldProperties, ListBehaviorLocksTheTextAndStopsWrapping) {
  // Both flags start cleared, so the "true true" below can only come from listBehavior.
  field_->setFlag(false, kQdFieldFlagLockText | kQdFieldFlagDontWrap);
  EXPECT_EQ(Run("set the listBehavior of field 1 to true\n"
                "put the lockText of field 1 && the dontWrap of field 1 into gOut"),
            "true true");
  // While it is on neither can be turned off; clearing it leaves them set.
  EXPECT_EQ(Run("set the lockText of field 1 to false\nset the dontWrap of field 1 to false\n"
                "put the lockText of field 1 && the dontWrap of field 1 into gOut"),
            "true true");
  // autoSelect reaches the same setting as listBehavior, so clearing one is read back through the
  // other.
  EXPECT_EQ(Run("set the autoSelect of field 1 to false\n"
                "put the listBehavior of field 1 && the lockText of field 1 into gOut"),
            "false true");
}

TEST_F(FieldProperties, StyleRebuildsTheFlagsAndTheScrollbars) {
  // The second set meets a field that already has its scroll bar, and must still end with a
  // vertical one and no horizontal one.
  EXPECT_EQ(Run("set the style of field 1 to \"scrolling\"\n"
                "set the style of field 1 to \"scrolling\"\n"
                "put the style of field 1 && the vScrollbar of field 1 into gOut"),
            "scrolling true");
  ASSERT_NE(field_->vScrollbar, nullptr);
  EXPECT_EQ(field_->hScrollbar, nullptr);
  EXPECT_EQ(Run("set the style of field 1 to \"opaque\"\n"
                "put the style of field 1 && the vScrollbar of field 1 into gOut"),
            "opaque false");
  EXPECT_EQ(field_->vScrollbar, nullptr);
  EXPECT_EQ(Run("set the style of field 1 to \"transparent\"\nput the style of field 1 into gOut"),
            "transparent");
  EXPECT_TRUE(field_->getFlag(0x100));
  EXPECT_FALSE(field_->getFlag(0x20 | 0x40 | 0x80));
  EXPECT_EQ(Run("set the style of field 1 to \"shadow\"\nput the style of field 1 into gOut"),
            "shadow");
}

TEST_F(FieldProperties, WideMarginsAndTheInvertedAutoHilite) {
  EXPECT_EQ(Run("set the wideMargins of field 1 to true\n"
                "put the wideMargins of field 1 && the leftMargin of field 1 && "
                "the bottomMargin of field 1 into gOut"),
            "true 14 14");
  // False on a field whose left margin is already 8 changes nothing else.
  field_->leftMargin = 8;
  // 3 is a marker: if setting wideMargins to false reset the margins here, the top margin would no
  // longer read 3.
  field_->topMargin = 3;
  EXPECT_EQ(Run("set the wideMargins of field 1 to false\n"
                "put the wideMargins of field 1 && the topMargin of field 1 into gOut"),
            "false 3");
  // Set under one spelling and read under the other; both name one property.
  EXPECT_EQ(Run("set the autoHilite of field 1 to false\nput the autoHilight of field 1 into gOut"),
            "false");
  // The stored bit means the opposite of the property, so false turns it on.
  EXPECT_TRUE(field_->getFlag(kQdFieldFlagNoAutoHilite));
}

TEST_F(FieldProperties, TheTextInItsForms) {
  EXPECT_EQ(Run("set the text of field 1 to \"a\" & return & \"b\"\n"
                "put the number of lines of the text of field 1 & \"/\" & the text of field 1 "
                "into gOut"),
            "2/a\nb");
  // A single return becomes a space and a double one a paragraph break, so x, y and z end up in
  // two paragraphs.
  EXPECT_EQ(Run("set the formattedText of field 1 to \"x\" & return & \"y\" & return & return & "
                "\"z\"\nput the text of field 1 into gOut"),
            "x y\nz");
  // Only the first paragraph gets the list style, so "z" has no number in the plain text.
  field_->paragraphs->setListStyle(kQdListStyleDecimal);
  EXPECT_EQ(Run("put the plainText of field 1 into gOut"), "1.\tx y\nz");
  EXPECT_EQ(Run("put the encoding of field 1 into gOut"), "native");
  // The text "x y", a break and "z" is 5 characters at two bytes each, which makes 10.
  EXPECT_EQ(Run("put the length of the unicodeText of field 1 into gOut"), "10");
}

TEST_F(FieldProperties, OneParagraphIsOnePageOfTheFullHeight) {
  ASSERT_TRUE(field_->setText(0, QdSTR("short"), false));
  // The expected height is asked of the field, so the test does not depend on the fixture's field
  // size.
  const std::string height = std::to_string(field_->getAvailableHeight());
  EXPECT_EQ(Run("put the pageHeights of field 1 into gOut"), height);
  // The range counts from 1 and includes its end: "short" has 5 characters, giving 1,5.
  EXPECT_EQ(Run("put the pageRanges of field 1 into gOut"), "1,5");
  EXPECT_EQ(Run("put the formattedHeight of field 1 > 0 into gOut"), "true");
  // A closed field has no layout to measure: the page heights are empty and the formatted height
  // is 0.
  field_->close();
  EXPECT_EQ(Run("put the pageHeights of field 1 & \"/\" & the formattedHeight of field 1 into "
                "gOut"),
            "/0");
  field_->open();
}

// The styled-text rows have their bodies from the interchange converters.
TEST_F(FieldProperties, TheStyledTextRowsAnswer) {
  // Only the absence of a script error is checked, not the text returned. The statements run in
  // order on one field, so the last one reads what the htmlText set left.
  for (const char *statement : {"get the styledText of field 1", "get the rtfText of field 1",
                                "set the htmlText of field 1 to \"<p>x</p>\"",
                                "get the effective styledText of field 1"})
    EXPECT_EQ(FirstError(statement), "ok") << statement;
}

}  // namespace
