// Execution values and their conversions: text and numbers, booleans, integers from reals,
// points, rectangles and colours, names and arrays, characters, enums and sets, and the
// conversions that fail the statement instead of the process.
#include "engine/script/eval_value.h"

#include "engine/script/eval_context.h"
#include "script_fixture.h"

namespace {

class ExecValueTest : public ScriptTest {
 protected:
  QdExecContext ctx{nullptr, nullptr, nullptr};

  // The value's text through the context's string conversion.
  std::string AsText(QdValueRef value) {
    QdAutoRef<QdStringRef> text;
    if (!ctx.convertToString(value, &text)) return "<fails>";
    return Text(text);
  }

  static QdAutoRef<QdNumberRef> Real(double value) {
    QdAutoRef<QdNumberRef> number;
    EXPECT_TRUE(QdNumberCreateWithReal(value, &number));
    return number;
  }

  static QdAutoRef<QdNumberRef> Integer(int32_t value) {
    QdAutoRef<QdNumberRef> number;
    EXPECT_TRUE(QdNumberCreateWithInteger(value, &number));
    return number;
  }
};

TEST_F(ExecValueTest, TextBecomesANumberAndANumberText) {
  double value = -1;
  EXPECT_TRUE(ctx.convertToDouble(Utf8(""), &value));
  EXPECT_EQ(value, 0.0);
  EXPECT_TRUE(ctx.convertToDouble(nullptr, &value));
  EXPECT_EQ(value, 0.0);
  EXPECT_FALSE(ctx.convertToDouble(Utf8("12abc"), &value));
  EXPECT_FALSE(ctx.convertToDouble(kQdTrue, &value));

  QdAutoRef<QdStringRef> text = Utf8("1e3");
  EXPECT_TRUE(ctx.convertToDouble(text, &value));
  EXPECT_EQ(value, 1000.0);
  double cached;
  ASSERT_TRUE(QdStringGetNumericValue(text, &cached));
  EXPECT_EQ(cached, 1000.0);

  ctx.setConvertOctals(true);
  QdAutoRef<QdStringRef> octal = Utf8("010");
  EXPECT_TRUE(ctx.convertToDouble(octal, &value));
  EXPECT_EQ(value, 8.0);
  EXPECT_FALSE(QdStringGetNumericValue(octal, &cached));
  ctx.setConvertOctals(false);
  EXPECT_TRUE(ctx.convertToDouble(octal, &value));
  EXPECT_EQ(value, 10.0);

  EXPECT_EQ(AsText(Real(1.0 / 3.0)), "0.333333");
  EXPECT_EQ(AsText(Real(3.0)), "3");
  EXPECT_EQ(AsText(Integer(-7)), "-7");
  EXPECT_EQ(AsText(kQdTrue), "true");
  EXPECT_EQ(AsText(kQdNull), "");
  EXPECT_EQ(AsText(kQdEmptyArray), "");
}

TEST_F(ExecValueTest, OnlyTrueAndFalseAreBooleans) {
  struct Case {
    const char *text;
    int truth;  // -1: no boolean
  };
  const Case kCases[] = {{"true", 1},   {"TRUE", 1}, {"False", 0},
                         {" true", -1}, {"", -1},    {"1", -1}};
  for (const Case &c : kCases) {
    bool truth = false;
    bool converted = QdExecConvertToBool(ctx, Utf8(c.text), &truth);
    EXPECT_EQ(converted, c.truth >= 0) << c.text;
    if (converted) {
      EXPECT_EQ(truth, c.truth == 1) << c.text;
    }
  }
  QdAutoRef<QdDataRef> data;
  ASSERT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>("TrUe"), 4, &data));
  QdAutoRef<QdBooleanRef> boolean;
  ASSERT_TRUE(QdExecConvertToBoolean(ctx, data, &boolean));
  EXPECT_EQ(boolean.get(), kQdTrue);
}

TEST_F(ExecValueTest, RealsBecomeIntegersByRounding) {
  struct Case {
    double real;
    int32_t integer;
    uint32_t unsigned_integer;
  };
  const Case kCases[] = {{2.5, 3, 3},
                         {-2.5, -3, 0},
                         {-1.7, -2, 0},
                         {2.4, 2, 2},
                         {1e12, INT32_MIN, 3567587328u},
                         {0.0 / 0.0, INT32_MIN, 0},
                         {1.0 / 0.0, INT32_MIN, 0}};
  for (const Case &c : kCases) {
    QdExecPayload from = {.doubleValue = c.real};
    QdExecPayload to;
    ASSERT_TRUE(QdExecConvertNumber(ctx, kQdExecValueTypeDouble, from, kQdExecValueTypeInt, to));
    EXPECT_EQ(to.intValue, c.integer) << c.real;
    ASSERT_TRUE(QdExecConvertNumber(ctx, kQdExecValueTypeDouble, from, kQdExecValueTypeUInt, to));
    EXPECT_EQ(to.uintValue, c.unsigned_integer) << c.real;
  }
  int32_t integer;
  EXPECT_TRUE(ctx.convertToInt(Utf8("2.5"), &integer));
  EXPECT_EQ(integer, 3);
  uint32_t unsigned_integer;
  EXPECT_TRUE(ctx.convertToUInt(Real(-1.7), &unsigned_integer));
  EXPECT_EQ(unsigned_integer, 0u);
}

TEST_F(ExecValueTest, GeneralConversionTakesTheNumericPathOrBoxesAndUnboxes) {
  QdExecPayload payload = {.stringRef = Utf8("2.5").take()};
  QdExecPayload out;
  ASSERT_TRUE(ctx.convertToType(kQdExecValueTypeStringRef, payload, kQdExecValueTypeInt, out));
  EXPECT_EQ(out.intValue, 3);

  payload = {.intValue = 5};
  ASSERT_TRUE(ctx.convertToType(kQdExecValueTypeInt, payload, kQdExecValueTypeStringRef, out));
  EXPECT_EQ(Text(out.stringRef), "5");
  QdValueRelease(out.stringRef);

  payload = {.boolValue = 1};
  ASSERT_TRUE(ctx.convertToType(kQdExecValueTypeBool, payload, kQdExecValueTypeStringRef, out));
  EXPECT_EQ(Text(out.stringRef), "true");
  QdValueRelease(out.stringRef);

  payload = {.stringRef = Utf8("abc").take()};
  EXPECT_FALSE(ctx.convertToType(kQdExecValueTypeStringRef, payload, kQdExecValueTypeDouble, out));
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusError);
  EXPECT_EQ(ListText(gExecErrors), "");  // conversions leave the numbering to their caller
}

TEST_F(ExecValueTest, PointsRectanglesAndColoursHaveTheirTexts) {
  QdExecPayload payload = {.pointValue = {-32768, 5}};
  QdValueRef boxed;
  ASSERT_TRUE(QdExecValueToValueRef(ctx, kQdExecValueTypePoint, payload, &boxed));
  EXPECT_EQ(Text(static_cast<QdStringRef>(boxed)), "-32768,5");
  QdValueRelease(boxed);

  payload = {.rectangleValue = {10, 20, 30, 40}};
  ASSERT_TRUE(QdExecValueToValueRef(ctx, kQdExecValueTypeRectangle, payload, &boxed));
  EXPECT_EQ(Text(static_cast<QdStringRef>(boxed)), "10,20,40,60");
  QdValueRelease(boxed);

  payload = {.colorValue = {0xFFFF, 0x8000, 0x00FF}};
  ASSERT_TRUE(QdExecValueToValueRef(ctx, kQdExecValueTypeColor, payload, &boxed));
  EXPECT_EQ(Text(static_cast<QdStringRef>(boxed)), "255,128,0");
  QdValueRelease(boxed);

  QdRectangle rectangle;
  ASSERT_TRUE(ctx.convertToRectangle(Utf8("10,20,5,5"), &rectangle));
  EXPECT_EQ(rectangle.x, 10);
  EXPECT_EQ(rectangle.y, 20);
  EXPECT_EQ(rectangle.width, 1);
  EXPECT_EQ(rectangle.height, 1);
  bool success = false;
  ctx.tryConvertToRectangle(Utf8("10,20,5,5"), &rectangle, success);
  ASSERT_TRUE(success);
  EXPECT_EQ(static_cast<int16_t>(rectangle.width), -5);
  EXPECT_EQ(static_cast<int16_t>(rectangle.height), -15);
  ctx.tryConvertToRectangle(Utf8("1,2,3"), &rectangle, success);
  EXPECT_FALSE(success);
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusNormal);

  QdPoint point;
  ASSERT_TRUE(ctx.convertToPoint(Utf8("3.6,-4"), &point));
  EXPECT_EQ(point.x, 4);
  EXPECT_EQ(point.y, -4);
}

TEST_F(ExecValueTest, ColoursConvertFromComponentsAndNames) {
  QdColor color;
  EXPECT_TRUE(ctx.convertToColor(Utf8("1,2,3"), &color));
  EXPECT_PRED2(QdColorIsEqual, color, (QdColor{0x0101, 0x0202, 0x0303}));
  EXPECT_TRUE(ctx.convertToColor(Utf8("red"), &color));
  EXPECT_PRED2(QdColorIsEqual, color, (QdColor{0xFFFF, 0, 0}));
  EXPECT_FALSE(ctx.convertToColor(Utf8("no such colour"), &color));
}

TEST_F(ExecValueTest, CharactersAreTextsOfAtMostOneCharacter) {
  char c = 'x';
  EXPECT_TRUE(ctx.convertToChar(Utf8("a"), &c));
  EXPECT_EQ(c, 'a');
  EXPECT_TRUE(ctx.convertToChar(Utf8(""), &c));
  EXPECT_EQ(c, '\0');
  EXPECT_FALSE(ctx.convertToChar(Utf8("ab"), &c));
}

TEST_F(ExecValueTest, NamesAndArrays) {
  QdAutoRef<QdNameRef> name;
  ASSERT_TRUE(ctx.convertToName(Real(3.0), &name));
  EXPECT_EQ(Text(QdNameGetString(name)), "3");
  ASSERT_TRUE(ctx.convertToName(Real(2.5), &name));
  EXPECT_EQ(Text(QdNameGetString(name)), "2.5");
  ASSERT_TRUE(ctx.convertToName(Utf8("Key"), &name));
  EXPECT_EQ(Text(QdNameGetString(name)), "Key");

  QdAutoRef<QdArrayRef> array;
  ASSERT_TRUE(ctx.convertToArray(Utf8("text"), false, &array));
  EXPECT_EQ(QdArrayGetCount(array), 0u);
  EXPECT_FALSE(ctx.convertToArray(Utf8("text"), true, &array));
  EXPECT_TRUE(ctx.convertToArray(Utf8(""), true, &array));
  EXPECT_TRUE(ctx.convertToArray(kQdTrue, false, &array));
}

TEST_F(ExecValueTest, ArithmeticOperandsBecomeDoublesOrArrays) {
  QdExecValue value;
  EXPECT_TRUE(ctx.convertToNumberOrArray(value));
  EXPECT_EQ(value.type, kQdExecValueTypeDouble);
  EXPECT_EQ(value.payload.doubleValue, 0.0);

  QdExecValueSetValueRef(value, Utf8("4.5").take());
  EXPECT_EQ(value.type, kQdExecValueTypeStringRef);
  EXPECT_TRUE(ctx.convertToNumberOrArray(value));
  EXPECT_EQ(value.type, kQdExecValueTypeDouble);
  EXPECT_EQ(value.payload.doubleValue, 4.5);

  QdAutoRef<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  ASSERT_TRUE(QdArrayStoreValue(array, false, QdNAME("k"), kQdTrue));
  QdExecValueSetValueRef(value, array.take());
  EXPECT_EQ(value.type, kQdExecValueTypeArrayRef);
  EXPECT_TRUE(ctx.convertToNumberOrArray(value));
  EXPECT_EQ(value.type, kQdExecValueTypeArrayRef);
  QdExecValueRelease(value);

  QdExecValueSetValueRef(value, Utf8("abc").take());
  EXPECT_FALSE(ctx.convertToNumberOrArray(value));
  QdExecValueRelease(value);
  value.type = kQdExecValueTypePoint;
  EXPECT_FALSE(ctx.convertToNumberOrArray(value));
}

TEST_F(ExecValueTest, ValueKindsAreTypedAndCopied) {
  QdExecValue value, copy;
  QdExecValueSetValueRef(value, QdValueRetain(kQdNull));
  EXPECT_EQ(value.type, kQdExecValueTypeNone);
  QdExecValueRelease(value);
  QdExecValueSetValueRef(value, Integer(4).take());
  EXPECT_EQ(value.type, kQdExecValueTypeNumberRef);
  ASSERT_TRUE(value.copy(copy));
  EXPECT_EQ(copy.type, kQdExecValueTypeNumberRef);
  EXPECT_TRUE(QdValueIsEqualTo(copy.payload.valueRef, value.payload.valueRef));
  QdExecValueRelease(copy);
  QdExecValueRelease(value);
  EXPECT_EQ(value.payload.valueRef, nullptr);
}

TEST_F(ExecValueTest, KindsNoValueCanBecomeFailTheStatementWithAnError) {
  ctx.setLineAndColumn(3, 9);
  QdExecPayload out;
  EXPECT_FALSE(ctx.convertValueRefToType(Utf8("1.5").take(), kQdExecValueTypeFloat, out));
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusError);
  EXPECT_EQ(ListText(gExecErrors), "856,3,9");
  ctx.setStatus(kQdExecStatusNormal);
  EXPECT_FALSE(ctx.convertValueRefToType(Utf8("1").take(), static_cast<QdExecValueType>(17), out));
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusError);
}

const QdExecEnumEntry kStyleEntries[] = {{"bold", 0, 0}, {"italic", 1, 0}, {"secret", 2, 1}};
const QdExecEnumTypeInfo kStyles = {"Test.Style", 3, kStyleEntries};

TEST_F(ExecValueTest, SetsAreExactTagsJoinedByCommas) {
  uint32_t bits = 99;
  ASSERT_TRUE(QdExecParseSet(ctx, kStyles, Utf8("italic,bold"), &bits));
  EXPECT_EQ(bits, 3u);
  ASSERT_TRUE(QdExecParseSet(ctx, kStyles, Utf8("Bold"), &bits));
  EXPECT_EQ(bits, 0u);
  ASSERT_TRUE(QdExecParseSet(ctx, kStyles, Utf8("secret,,x"), &bits));
  EXPECT_EQ(bits, 4u);
  ASSERT_TRUE(QdExecParseSet(ctx, kStyles, Utf8(""), &bits));
  EXPECT_EQ(bits, 0u);
  QdExecValue text;
  ASSERT_TRUE(QdExecFormatSet(ctx, kStyles, 3, text));
  EXPECT_EQ(Text(text.payload.stringRef), "bold,italic");
  QdExecValueRelease(text);
}

TEST_F(ExecValueTest, EnumsAreVisibleTagsInAnyCase) {
  uint32_t value = 0;
  ASSERT_TRUE(ctx.parseEnum(kStyles, Utf8("ITALIC"), &value));
  EXPECT_EQ(value, 1u);
  ctx.setLineAndColumn(2, 4);
  EXPECT_FALSE(ctx.parseEnum(kStyles, Utf8("secret"), &value));
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusError);
  EXPECT_EQ(ListText(gExecErrors), "855,2,4");

  QdExecValue text;
  ASSERT_TRUE(QdExecFormatEnum(ctx, kStyles, 2, text));
  EXPECT_EQ(Text(text.payload.stringRef), "secret");
  QdExecValueRelease(text);
  ASSERT_TRUE(QdExecFormatEnum(ctx, kStyles, 7, text));
  EXPECT_EQ(text.type, kQdExecValueTypeNone);
}

TEST_F(ExecValueTest, SettingsArrayElementsConvertWhenPresent) {
  QdAutoRef<QdArrayRef> settings;
  ASSERT_TRUE(QdArrayCreateMutable(&settings));
  ASSERT_TRUE(QdArrayStoreValue(settings, false, QdNAME("size"), Utf8("12")));
  ASSERT_TRUE(QdArrayStoreValue(settings, false, QdNAME("bold"), kQdTrue));
  int32_t size = 0;
  EXPECT_TRUE(ctx.copyElementAsInt(settings, QdNAME("SIZE"), false, &size));
  EXPECT_EQ(size, 12);
  EXPECT_FALSE(ctx.copyElementAsInt(settings, QdNAME("SIZE"), true, &size));
  bool bold = false;
  EXPECT_TRUE(QdExecCopyElementAsBoolean(ctx, settings, QdNAME("bold"), false, &bold));
  EXPECT_TRUE(bold);
  uint32_t style;
  EXPECT_FALSE(ctx.copyElementAsEnum(settings, QdNAME("style"), false, kStyles, &style));
  EXPECT_EQ(ctx.getStatus(), kQdExecStatusNormal);
}

}  // namespace
