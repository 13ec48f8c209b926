// The control property table: margins and the tooltip read and written through the object's
// property operations, and the object properties still reached through the parent table.
#include "tests/engine/properties/control_fixture.h"
#include "tests/support/value_text.h"

namespace {

using ControlPropertiesTest = ControlPropertyTest;

// The four ids run left, right, top, bottom, which differs from the left, top, right, bottom order
// of the combined form tested in MarginsAsOneValue.
TEST_F(ControlPropertiesTest, MarginsReadAndWrite) {
  QdExecContext ctx(&control, nullptr, nullptr);
  int32_t margin = 0;
  ASSERT_TRUE(control.getPropertyAsInt(&ctx, 0, 492, false, &margin));
  EXPECT_EQ(margin, 4);
  const uint32_t ids[] = {492, 493, 494, 495};
  // The index is unsigned, so -3 + i wraps for the first three ids and becomes negative again when
  // converted to a signed number: -3, -2, -1, then 0.
  for (uint32_t i = 0; i < 4; ++i) control.setPropertyToInt(&ctx, 0, ids[i], false, -3 + i);
  EXPECT_EQ(control.leftMargin, -3);
  EXPECT_EQ(control.rightMargin, -2);
  EXPECT_EQ(control.topMargin, -1);
  EXPECT_EQ(control.bottomMargin, 0);
  ASSERT_TRUE(control.getPropertyAsInt(&ctx, 0, 494, false, &margin));
  EXPECT_EQ(margin, -1);
  // Past the 16-bit range the margin is refused and kept.
  control.setPropertyToInt(&ctx, 0, 492, false, 40000);
  // 40000 is above 32767, so the -3 stored by the loop has to survive; a plain narrowing to 16
  // bits would have left -25536.
  EXPECT_EQ(control.leftMargin, -3);
}

TEST_F(ControlPropertiesTest, TooltipAndInheritedProperties) {
  QdExecContext ctx(&control, nullptr, nullptr);
  QdAutoRef<QdStringRef> text;
  // A control that was never given a tooltip reads as empty text, and the read still succeeds.
  ASSERT_TRUE(control.getPropertyAsString(&ctx, 0, 366, false, &text));
  EXPECT_EQ(QdTestText(text), "");
  control.setPropertyToString(&ctx, 0, 366, false, QdTestString("Save the card"));
  ASSERT_TRUE(control.getPropertyAsString(&ctx, 0, 366, false, &text));
  EXPECT_EQ(QdTestText(text), "Save the card");
  // The text is written through one id and read through another, so both must reach the same
  // stored value.
  control.setPropertyToString(&ctx, 0, 217, false, QdTestString("Saver"));
  ASSERT_TRUE(control.getPropertyAsString(&ctx, 0, 218, false, &text));
  EXPECT_EQ(QdTestText(text), "Saver");
}

// Four equal margins read as a single number, and unequal ones as a list of four. A single number
// written sets all four sides.
TEST_F(ControlPropertiesTest, MarginsAsOneValue) {
  QdExecContext ctx(&control, nullptr, nullptr);
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(control.getPropertyAsString(&ctx, 0, 491, false, &text));
  EXPECT_EQ(QdTestText(text), "4");
  struct Case {
    const char *written, *read;
    // The sides are listed in the order of the written items, so "1,2,3,4" puts 2 in the top
    // margin and 3 in the right one.
    int16_t left, top, right, bottom;
  } cases[] = {{"5", "5", 5, 5, 5, 5}, {"1,2,3,4", "1,2,3,4", 1, 2, 3, 4},
               {"-1,-1,-1,-1", "-1", -1, -1, -1, -1}};
  for (const Case &c : cases) {
    control.setPropertyToString(&ctx, 0, 491, false, QdTestString(c.written));
    EXPECT_EQ(control.leftMargin, c.left) << c.written;
    EXPECT_EQ(control.topMargin, c.top) << c.written;
    EXPECT_EQ(control.rightMargin, c.right) << c.written;
    EXPECT_EQ(control.bottomMargin, c.bottom) << c.written;
    ASSERT_TRUE(control.getPropertyAsString(&ctx, 0, 491, false, &text));
    EXPECT_EQ(QdTestText(text), c.read) << c.written;
  }
  // The context is reused, so old errors and the old status are cleared first; what is checked
  // next can then come only from the refused write.
  gExecErrors->clear();
  ctx.setStatus(kQdExecStatusNormal);
  // Two items are neither one value for all sides nor one for each side.
  control.setPropertyToString(&ctx, 0, 491, false, QdTestString("1,2"));
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusError);
  QdAutoRef<QdStringRef> errors;
  ASSERT_TRUE(gExecErrors->copyText(&errors));
  // The error text starts with its code followed by a comma, so four characters are enough to
  // identify it.
  EXPECT_EQ(QdTestText(errors).substr(0, 4), "351,");
  // The -1 comes from the last case of the table. A 1 here would mean that part of the refused
  // list had been stored.
  EXPECT_EQ(control.leftMargin, -1);
  gExecErrors->clear();
}

TEST_F(ControlPropertiesTest, UnicodeTooltipIsUtf16) {
  QdExecContext ctx(&control, nullptr, nullptr);
  const char16_t units[] = u"Gr\u00fc\u00dfe";
  QdAutoRef<QdDataRef> data;
  // Five code units of two bytes each make 10 bytes; the array's terminating zero is left out.
  ASSERT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>(units), 10, &data));
  QdExecValue value = {};
  // The exec value gets a reference of its own, so releasing it after the write leaves data valid.
  QdExecValueSetValueRef(value, QdValueRetain(data.get()));
  ASSERT_TRUE(control.setProperty(&ctx, 0, 367, nullptr, false, value));
  QdExecValueRelease(value);
  QdAutoRef<QdStringRef> text;
  // The bytes written through 367 must show up as the same characters in the plain tooltip, so the
  // two ids share one text.
  ASSERT_TRUE(control.getPropertyAsString(&ctx, 0, 366, false, &text));
  EXPECT_EQ(QdTestUnits(text), std::u16string(u"Gr\u00fc\u00dfe"));
  ASSERT_TRUE(control.getProperty(&ctx, 0, 367, nullptr, false, &value));
  QdAutoRef<QdValueRef> read;
  ASSERT_TRUE(QdExecValueCopyAsValueRef(ctx, value, &read));
  QdExecValueRelease(value);
  // The type is asserted before the cast below, which does no checking itself.
  ASSERT_EQ(QdValueGetTypeCode(read), kQdValueTypeCodeData);
  QdDataRef bytes = static_cast<QdDataRef>(read.get());
  ASSERT_EQ(QdDataGetLength(bytes), 10u);
  EXPECT_EQ(memcmp(QdDataGetBytePtr(bytes), units, 10), 0);
}

}  // namespace
