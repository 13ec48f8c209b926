// The named interface's conversions between engine values and typed C data.
#include "engine/externals/externals.h"

#include <gtest/gtest.h>
#include <math.h>

#include "engine/externals/include/quaverline/external.h"
#include "engine/externals/v2_values.h"
#include "tests/support/value_text.h"

namespace {

// Converts in both directions between engine values and C data: fetches turn numbers and texts
// into C integers, reals, booleans and strings, and the last test builds engine values and texts
// from C data. The fixture makes the values as owned references, and its fetch helper widens
// signed and unsigned results to one 64-bit type, so that a single table covers both. Calls are
// judged by their status, where 0 is success. The test owns the buffer that a native text fetch
// leaves behind and frees it.
class V2ValuesTest : public testing::Test {
 protected:
  static QdAutoRef<QdValueRef> Number(double value) {
    QdAutoRef<QdNumberRef> number;
    EXPECT_TRUE(QdNumberCreateWithReal(value, &number));
    // number gives up its reference when the function returns, so the result needs a reference of
    // its own.
    return QdAutoRef<QdValueRef>::Retained(number.get());
  }
  static QdAutoRef<QdValueRef> String(const char *text) {
    return QdAutoRef<QdValueRef>::Retained(QdTestString(text));
  }
  // The status of fetching the value as the type, and the 32 bits it gave.
  static std::pair<uint32_t, int64_t> Fetch(QdValueRef value, uint32_t options) {
    // Starting at zero keeps the returned pair defined when a refused fetch writes nothing.
    uint32_t integer = 0;
    char *buffer = nullptr;
    const uint32_t status = QdExternalFetchValue(value, {options, nullptr}, &integer, &buffer);
    // The type sits in the low four bits and the number base is or'ed in beside it, so the base is
    // masked off before comparing. The bits 0x80000000 then read as -2147483648 for a signed fetch
    // and as 2147483648 for an unsigned one.
    const bool is_signed = (options & 0x0f) == kQdExternalTypeInteger;
    return {status, is_signed ? int64_t(int32_t(integer)) : int64_t(integer)};
  }
};

TEST_F(V2ValuesTest, NumbersAndTextsBecomeIntegersOrSayWhyNot) {
  const uint32_t kSigned = kQdExternalTypeInteger, kUnsigned = kQdExternalTypeCardinal;
  // Status 10 marks text that is no number, 11 a value that is not whole (NaN included) and 16 one
  // out of range. The range rows sit on the limits: 2147483648 is one past the signed maximum,
  // 4294967296 one past the unsigned. "017" gives 1 × 8 + 7 = 15 in octal and 17 in decimal.
  struct Case {
    QdAutoRef<QdValueRef> value;
    uint32_t options;
    uint32_t status;
    int64_t result;
  } cases[] = {
      {Number(3.0000000000000004), kSigned, 0, 3},
      {Number(2.5), kSigned, 11, 0},
      {Number(-2147483648.0), kSigned, 0, -2147483648LL},
      {Number(2147483648.0), kSigned, 16, 0},
      {Number(NAN), kSigned, 11, 0},
      {Number(NAN), kUnsigned, 11, 0},
      {Number(INFINITY), kSigned, 16, 0},
      {Number(-INFINITY), kUnsigned, 16, 0},
      {String(" 0x1F "), kUnsigned, 0, 31},
      {String("017"), kUnsigned | kQdExternalBaseOctal, 0, 15},
      {String("017"), kUnsigned | kQdExternalBaseDecimal, 0, 17},
      {String("12.000"), kUnsigned, 0, 12},
      {String("12."), kUnsigned, 0, 12},
      {String("."), kUnsigned, 10, 0},
      {String("12.5"), kUnsigned, 11, 0},
      {String("12abc"), kUnsigned, 10, 0},
      {String("-1"), kUnsigned, 16, 0},
      {String("-2147483648"), kSigned, 0, -2147483648LL},
      {String("4294967296"), kUnsigned, 16, 0},
      {String(""), kUnsigned, 10, 0},
  };
  for (const Case &c : cases) {
    const auto [status, result] = Fetch(c.value, c.options);
    EXPECT_EQ(status, c.status) << QdTestText(QdStringRef(c.value.get()));
    // The result column of a refused row is filler and is not compared.
    if (status == 0) {
      EXPECT_EQ(result, c.result);
    }
  }
}

TEST_F(V2ValuesTest, RealsBooleansAndTextsFollowTheirRules) {
  double real = 0;
  char *buffer = nullptr;
  EXPECT_EQ(QdExternalFetchValue(String("1e3"), {kQdExternalTypeReal, nullptr}, &real, &buffer),
            0u);
  EXPECT_EQ(real, 1000);
  EXPECT_EQ(QdExternalFetchValue(String("abc"), {kQdExternalTypeReal, nullptr}, &real, &buffer),
            10u);
  // With octal reading, "0.5" goes through the integer rules.
  EXPECT_EQ(
      QdExternalFetchValue(String("0.5"), {kQdExternalTypeReal | kQdExternalBaseOctal, nullptr},
                           &real, &buffer),
      10u);
  // The boolean is fetched into a single byte. "TRUE" in capitals is accepted, while "yes" is
  // refused with 9.
  uint8_t truth = 0;
  EXPECT_EQ(
      QdExternalFetchValue(String("TRUE"), {kQdExternalTypeBoolean, nullptr}, &truth, &buffer), 0u);
  EXPECT_EQ(truth, 1);
  EXPECT_EQ(QdExternalFetchValue(String("yes"), {kQdExternalTypeBoolean, nullptr}, &truth, &buffer),
            9u);
  // Arrays have no text; a NUL in native text is no C string; unknown types are refused.
  const char *text = nullptr;
  EXPECT_EQ(
      QdExternalFetchValue(kQdEmptyArray, {kQdExternalTypeUTF8CString, nullptr}, &text, &buffer),
      12u);
  QdAutoRef<QdStringRef> with_nul;
  // The explicit length carries the NUL into the string; counting up to the terminator would stop
  // after "a".
  ASSERT_TRUE(QdStringCreateWithNativeChars("a\0b", 3, &with_nul));
  EXPECT_EQ(QdExternalFetchValue(with_nul, {kQdExternalTypeNativeCString, nullptr}, &text, &buffer),
            13u);
  // The refused text fetches must not leave an allocation behind.
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(QdExternalFetchValue(with_nul, {99, nullptr}, &text, &buffer), 8u);
  // Native fetches reuse the variable's own buffer.
  EXPECT_EQ(
      QdExternalFetchValue(String("abc"), {kQdExternalTypeNativeCString, nullptr}, &text, &buffer),
      0u);
  EXPECT_STREQ(text, "abc");
  // text points into buffer, so the one free below releases both, and text must not be read after
  // it.
  EXPECT_EQ(text, buffer);
  free(buffer);
}

TEST_F(V2ValuesTest, StoredAndAppendedDataBecomeValuesAndTexts) {
  const double half = 0.5;
  QdAutoRef<QdStringRef> appended;
  ASSERT_EQ(QdExternalMakeText({kQdExternalTypeReal | kQdExternalNumberFormatCompact, nullptr},
                               &half, &appended),
            0u);
  EXPECT_EQ(QdTestText(appended), "0.5");
  // UTF-16 text of a given length takes exactly that many code units.
  const char16_t units[] = u"abcdef";
  // The pointer field is typed as bytes whatever the encoding, hence the cast. The 3 counts UTF-16
  // units, six bytes; taken as bytes, it would end inside the second character.
  QdExternalString record = {reinterpret_cast<const char *>(units), 3};
  QdAutoRef<QdValueRef> value;
  ASSERT_EQ(QdExternalMakeValue({kQdExternalTypeUTF16String, nullptr}, &record, &value), 0u);
  EXPECT_EQ(QdTestText(QdStringRef(value.get())), "abc");
  // An unknown type gets the same status 8 here as when fetching.
  EXPECT_EQ(QdExternalMakeValue({42, nullptr}, &record, &value), 8u);
}

}  // namespace
