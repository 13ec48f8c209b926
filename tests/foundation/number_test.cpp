// Numbers: creation, comparison and hashing across integers and reals, the fetches, parsing
// in the C locale, the strict type conversions and base conversion.
#include <gtest/gtest.h>

#include <locale.h>
#include <math.h>

#include <string>

#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

bool TextIs(QdStringRef string, const char *text) {
  return QdStringIsEqualToCString(string, text, kQdStringOptionCompareExact);
}

TEST(NumberTest, CreationAndKinds) {
  QdAutoRef<QdNumberRef> integer, big_unsigned, small_unsigned, real;
  ASSERT_TRUE(QdNumberCreateWithInteger(-5, &integer));
  // This value is above INT32_MAX, so the number is stored as a real; a double holds any 32-bit
  // unsigned value exactly. 2147483647 just fits and becomes an integer.
  ASSERT_TRUE(QdNumberCreateWithUnsignedInteger(4294967295u, &big_unsigned));
  ASSERT_TRUE(QdNumberCreateWithUnsignedInteger(2147483647u, &small_unsigned));
  ASSERT_TRUE(QdNumberCreateWithReal(2.0, &real));
  EXPECT_EQ(QdValueGetTypeCode(integer.get()), kQdValueTypeCodeNumber);
  EXPECT_TRUE(QdNumberIsInteger(integer.get()));
  EXPECT_TRUE(QdNumberIsReal(big_unsigned.get()));
  EXPECT_EQ(QdNumberFetchAsReal(big_unsigned.get()), 4294967295.0);
  EXPECT_EQ(QdNumberFetchAsUnsignedInteger(big_unsigned.get()), 4294967295u);
  EXPECT_TRUE(QdNumberIsInteger(small_unsigned.get()));
  EXPECT_EQ(QdNumberFetchAsInteger(small_unsigned.get()), INT32_MAX);
  EXPECT_TRUE(QdNumberIsReal(real.get()));
  // A whole value given as a real stays a real: the kind follows from how the number was made, not
  // from its fraction.
  EXPECT_FALSE(QdNumberIsInteger(real.get()));

  EXPECT_TRUE(QdNumberIsInteger(kQdZero));
  EXPECT_EQ(QdNumberFetchAsInteger(kQdZero), 0);
  EXPECT_EQ(QdNumberFetchAsInteger(kQdOne), 1);
  EXPECT_EQ(QdNumberFetchAsInteger(kQdMinusOne), -1);
}

TEST(NumberTest, CompareMixesIntegersAndReals) {
  const double nan = NAN;
  struct Case {
    bool left_real;
    double left;
    bool right_real;
    double right;
    // The expected sign. INT32_MAX against INT32_MIN must give 1, while a 32-bit subtraction would
    // wrap to -1. NaN against 3 gives 0 in either order, and so do the two zeros.
    int sign;
  } cases[] = {
      {false, INT32_MIN, false, 1, -1}, {false, INT32_MAX, false, INT32_MIN, 1},
      {false, 2, true, 2.0, 0},         {true, 1.5, false, 2, -1},
      {true, 2.5, true, 2.25, 1},       {true, nan, false, 3, 0},
      {false, 3, true, nan, 0},         {true, -0.0, true, 0.0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " vs " << c.right);
    QdAutoRef<QdNumberRef> left, right;
    ASSERT_TRUE(c.left_real ? QdNumberCreateWithReal(c.left, &left)
                            : QdNumberCreateWithInteger(int32_t(c.left), &left));
    ASSERT_TRUE(c.right_real ? QdNumberCreateWithReal(c.right, &right)
                             : QdNumberCreateWithInteger(int32_t(c.right), &right));
    int result = QdNumberCompareTo(left.get(), right.get());
    // Reduces the result to -1, 0 or 1, so the test depends on its sign and not on its size.
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
    // Equality has to agree with the comparison, which means that NaN counts as equal to 3 here.
    EXPECT_EQ(QdValueIsEqualTo(left.get(), right.get()), c.sign == 0);
  }
}

TEST(NumberTest, EqualNumbersHashAlikeAndInternTogether) {
  QdAutoRef<QdNumberRef> five, five_real, minus_five, minus_five_real, fraction;
  ASSERT_TRUE(QdNumberCreateWithInteger(5, &five));
  ASSERT_TRUE(QdNumberCreateWithReal(5.0, &five_real));
  ASSERT_TRUE(QdNumberCreateWithInteger(-5, &minus_five));
  ASSERT_TRUE(QdNumberCreateWithReal(-5.0, &minus_five_real));
  ASSERT_TRUE(QdNumberCreateWithReal(5.25, &fraction));
  EXPECT_TRUE(QdValueIsEqualTo(five.get(), five_real.get()));
  EXPECT_EQ(QdValueHash(five.get()), QdValueHash(five_real.get()));
  EXPECT_EQ(QdValueHash(minus_five.get()), QdValueHash(minus_five_real.get()));
  EXPECT_FALSE(QdValueIsEqualTo(five.get(), fraction.get()));
  // Unequal numbers may share a hash in general; this pins that 5 and 5.25 do not.
  EXPECT_NE(QdValueHash(five.get()), QdValueHash(fraction.get()));

  // The uniquing table relies on the agreement: the real finds the interned integer.
  QdAutoRef<QdValueRef> unique_integer, unique_real;
  // The integer goes in first, so the real must find that entry instead of adding its own.
  ASSERT_TRUE(QdValueInter(five.get(), &unique_integer));
  ASSERT_TRUE(QdValueInter(five_real.get(), &unique_real));
  EXPECT_EQ(unique_real.get(), unique_integer.get());
}

// An update changes the number itself only when the caller holds it alone and it is not shared;
// the inline update makes exactly the choices the call does.
TEST(NumberTest, UpdateChangesOnlyANumberHeldAlone) {
  // Both forms of the update have the same signature and run through the same checks, so a
  // difference between them fails in one of the two rounds.
  for (auto update : {QdNumberUpdateWithReal, QdNumberUpdateWithRealInline}) {
    QdNumberRef alone;
    ASSERT_TRUE(QdNumberCreateWithInteger(4, &alone));
    QdNumberRef before = alone;
    ASSERT_TRUE(update(&alone, 2.5));
    // The same pointer afterwards means the update was done in place, even though the number
    // changed from an integer to a real.
    EXPECT_EQ(alone, before);
    EXPECT_TRUE(QdNumberIsReal(alone));
    EXPECT_EQ(QdNumberFetchAsReal(alone), 2.5);
    EXPECT_EQ(QdNumberFetchAsRealInline(alone), 2.5);

    // A second reference makes the number shared between two holders. The update must now give the
    // caller another number and leave the 2.5 that the other holder sees.
    QdAutoRef<QdNumberRef> other(static_cast<QdNumberRef>(QdValueRetain(alone)));
    ASSERT_TRUE(update(&alone, 7));
    EXPECT_NE(alone, other.get());
    EXPECT_EQ(QdNumberFetchAsReal(other.get()), 2.5);
    EXPECT_EQ(QdNumberFetchAsReal(alone), 7);
    QdValueRelease(alone);

    // An interned number stays as the uniquing table filed it, even held alone.
    QdNumberRef number;
    QdValueRef unique;
    ASSERT_TRUE(QdNumberCreateWithReal(123.25, &number));
    // Passes the caller's reference on to the interning call; from here only the returned value is
    // used.
    ASSERT_TRUE(QdValueInterAndRelease(number, &unique));
    ASSERT_TRUE(QdValueIsUnique(unique));
    auto held = static_cast<QdNumberRef>(unique);
    // Changing it in place would leave a number worth 1 filed under the hash of 123.25. The caller
    // must get another, uninterned number instead.
    ASSERT_TRUE(update(&held, 1));
    EXPECT_FALSE(QdValueIsUnique(held));
    EXPECT_EQ(QdNumberFetchAsReal(held), 1);
    QdValueRelease(held);

    // The shared numbers keep their values even when only their globals hold them.
    for (QdNumberRef *shared : {&kQdZero, &kQdOne, &kQdMinusOne}) {
      // Takes a reference for the update to work on, since the caller's pointer is expected to be
      // replaced and the result is released below.
      QdNumberRef held = static_cast<QdNumberRef>(QdValueRetain(*shared));
      ASSERT_TRUE(update(&held, 9));
      EXPECT_NE(held, *shared);
      QdValueRelease(held);
    }
    EXPECT_EQ(QdNumberFetchAsInteger(kQdZero), 0);
    EXPECT_EQ(QdNumberFetchAsInteger(kQdOne), 1);
    EXPECT_EQ(QdNumberFetchAsInteger(kQdMinusOne), -1);
  }
  // The inline fetch reads integers and reals as the call does.
  QdAutoRef<QdNumberRef> integer, real;
  ASSERT_TRUE(QdNumberCreateWithInteger(-7, &integer));
  ASSERT_TRUE(QdNumberCreateWithReal(-0.5, &real));
  EXPECT_EQ(QdNumberFetchAsRealInline(integer.get()), -7.0);
  EXPECT_EQ(QdNumberFetchAsRealInline(real.get()), -0.5);
}

// The machine's inline tests of a register's value read what the calls read: a number of either
// kind, interned or not, gives its real; only a real the caller holds alone, neither interned
// nor shared, is given to be changed where it lies.
TEST(NumberTest, InlineTestsOfValuesAgreeWithTheCalls) {
  QdAutoRef<QdNumberRef> real, integer, held, interned_real, interned_integer;
  // A string that looks like a number: the inline tests must go by the type of the value, not by
  // its text.
  QdAutoRef<QdStringRef> text = QdTestString("2.5");
  ASSERT_TRUE(QdNumberCreateWithReal(2.5, &real));
  ASSERT_TRUE(QdNumberCreateWithInteger(-4, &integer));
  ASSERT_TRUE(QdNumberCreateWithReal(0.5, &held));
  // This second reference lives until the end of the test and is what makes the held real
  // unchangeable.
  QdAutoRef<QdNumberRef> other(static_cast<QdNumberRef>(QdValueRetain(held.get())));
  QdNumberRef made;
  QdValueRef unique;
  ASSERT_TRUE(QdNumberCreateWithReal(99.75, &made));
  ASSERT_TRUE(QdValueInterAndRelease(made, &unique));
  // Takes over the reference that interning returned, which leaves both plain variables free for
  // the integer below.
  interned_real.reset(static_cast<QdNumberRef>(unique));
  ASSERT_TRUE(QdNumberCreateWithInteger(-99, &made));
  ASSERT_TRUE(QdValueInterAndRelease(made, &unique));
  interned_integer.reset(static_cast<QdNumberRef>(unique));
  // Only their globals hold the shared numbers here, as a register's value alone is held.
  ASSERT_EQ(QdValueGetRetainCount(kQdOne), 1u);
  const struct {
    QdValueRef value;
    bool number;
    double fetched;
    // Whether a pointer to the real inside the value is expected. In the table only the uninterned
    // real with a single holder has one.
    bool changeable;
  } cases[] = {
      {real.get(), true, 2.5, true},
      {integer.get(), true, -4, false},
      {held.get(), true, 0.5, false},
      {interned_real.get(), true, 99.75, false},
      {interned_integer.get(), true, -99, false},
      {kQdZero, true, 0, false},
      {kQdOne, true, 1, false},
      {kQdMinusOne, true, -1, false},
      {text.get(), false, 0, false},
      {kQdNull, false, 0, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fetched);
    // A start value that no case expects, so a fetch that reports success without writing is
    // noticed.
    double fetched = -1234;
    EXPECT_EQ(QdNumberFetchAsRealIfNumberInline(c.value, &fetched), c.number);
    if (c.number) EXPECT_EQ(fetched, c.fetched);
    double *where = QdNumberGetRealPtrIfChangeableInline(c.value);
    EXPECT_EQ(where != nullptr, c.changeable);
    // This test is wider than the pointer one: an integer held alone also counts as changeable,
    // because an update may turn it into a real in place, but it holds no real to point at yet.
    if (c.number)
      EXPECT_EQ(QdNumberIsChangeableInline(static_cast<QdNumberRef>(c.value)),
                c.changeable || c.value == integer.get());
    if (where == nullptr) continue;
    *where = 7.25;
    // Reading back through the ordinary call proves that the pointer leads into the number itself
    // and not to a copy.
    EXPECT_EQ(QdNumberFetchAsReal(static_cast<QdNumberRef>(c.value)), 7.25);
  }
  // The shared numbers still hold their values.
  EXPECT_EQ(QdNumberFetchAsInteger(kQdZero), 0);
  EXPECT_EQ(QdNumberFetchAsInteger(kQdOne), 1);
  EXPECT_EQ(QdNumberFetchAsInteger(kQdMinusOne), -1);
  // The kind is checked too, because an in-place update could turn the shared integer into a real
  // of equal value.
  EXPECT_TRUE(QdNumberIsInteger(kQdOne));
}

TEST(NumberTest, Descriptions) {
  QdAutoRef<QdNumberRef> integer, real;
  ASSERT_TRUE(QdNumberCreateWithInteger(-42, &integer));
  ASSERT_TRUE(QdNumberCreateWithReal(1.5, &real));
  QdAutoRef<QdStringRef> integer_text, real_text;
  ASSERT_TRUE(QdValueCopyDescription(integer.get(), &integer_text));
  ASSERT_TRUE(QdValueCopyDescription(real.get(), &real_text));
  EXPECT_TRUE(TextIs(integer_text.get(), "-42"));
  EXPECT_TRUE(TextIs(real_text.get(), "1.500000"));
  // The largest real writes all 309 of its integer digits.
  QdAutoRef<QdNumberRef> largest;
  ASSERT_TRUE(QdNumberCreateWithReal(-1.7976931348623157e308, &largest));
  QdAutoRef<QdStringRef> largest_text;
  ASSERT_TRUE(QdValueCopyDescription(largest.get(), &largest_text));
  // One sign, 309 integer digits, then the point with six zeros: 317 characters.
  EXPECT_EQ(QdStringGetLength(largest_text.get()), 1u + 309u + 7u);
  EXPECT_TRUE(QdStringBeginsWithCString(largest_text.get(), "-17976931348623157",
                                        kQdStringOptionCompareExact));
  EXPECT_TRUE(QdStringEndsWithCString(largest_text.get(), ".000000", kQdStringOptionCompareExact));
}

// Descriptions are the C library's "%lf" and "%d" texts in the C locale, whatever path writes
// them: rounding at the sixth decimal, tiny and huge magnitudes, negative zero and the
// non-finite values.
TEST(NumberTest, DescriptionsMatchTheCLibrarysText) {
  // 5e-7 and 1.0000005 lie next to a half at the sixth decimal, where the digit depends on the
  // exact binary value of the double. 9007199254740993 is 2^53 + 1, which a double cannot hold, so
  // its neighbour is written. Negative zero keeps its sign.
  const double reals[] = {0.0,
                          -0.0,
                          0.1,
                          2.5e-7,
                          5e-7,
                          1.0000005,
                          0.125,
                          -3.14159265,
                          123456789.987654321,
                          1e22,
                          9007199254740993.0,
                          4.9e-324,
                          INFINITY,
                          -INFINITY,
                          NAN};
  for (double value : reals) {
    // Large enough for any double in this format, as the longest text has 317 characters and a
    // terminator.
    char expected[400];
    // The C library uses the decimal point of the process locale here, so the comparison needs a
    // locale with '.'. The test that switches locales has to put the old one back for this reason.
    snprintf(expected, sizeof(expected), "%lf", value);
    QdAutoRef<QdNumberRef> number;
    ASSERT_TRUE(QdNumberCreateWithReal(value, &number));
    EXPECT_EQ(QdTestDescription(number.get()), expected) << value;
  }
  const int32_t integers[] = {0, 7, -1, 2147483647, -2147483647 - 1};
  for (int32_t value : integers) {
    QdAutoRef<QdNumberRef> number;
    ASSERT_TRUE(QdNumberCreateWithInteger(value, &number));
    EXPECT_EQ(QdTestDescription(number.get()), std::to_string(value));
  }
}

TEST(NumberTest, FetchesRoundAndClamp) {
  struct Case {
    double real;
    // Halves round away from zero, so -2.5 gives -3 and 2.5 gives 3. The range is checked after
    // rounding: 2147483647.4 still fits, while 2147483647.6 does not. Whatever does not fit gives
    // INT32_MIN, also when it is too large, and so does NaN.
    int32_t as_integer;
    // Negative values give 0. 2147483647.6 rounds to 2147483648, which is out of range for the
    // signed fetch but fits here.
    uint32_t as_unsigned;
  } cases[] = {
      {-2.5, -3, 0},
      {2.5, 3, 3},
      {2.4999, 2, 2},
      {-2.4, -2, 0},
      {2147483647.4, INT32_MAX, 2147483647u},
      {2147483647.6, INT32_MIN, 2147483648u},
      {-2147483648.4, INT32_MIN, 0},
      {3e9, INT32_MIN, 3000000000u},
      {4294967296.0, INT32_MIN, 0},  // low 32 bits of 2^32
      {1e300, INT32_MIN, 0},
      {INFINITY, INT32_MIN, 0},
      {-INFINITY, INT32_MIN, 0},
      {NAN, INT32_MIN, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.real);
    QdAutoRef<QdNumberRef> number;
    ASSERT_TRUE(QdNumberCreateWithReal(c.real, &number));
    EXPECT_EQ(QdNumberFetchAsInteger(number.get()), c.as_integer);
    EXPECT_EQ(QdNumberFetchAsUnsignedInteger(number.get()), c.as_unsigned);
  }
  // The clamp of negative values to 0 holds for the integer kind as well.
  EXPECT_EQ(QdNumberFetchAsUnsignedInteger(kQdMinusOne), 0u);
  EXPECT_EQ(QdNumberFetchAsReal(kQdMinusOne), -1.0);
}

TEST(NumberTest, StrictFetchAsIndex) {
  // Unlike the plain fetch, this one refuses instead of rounding or clamping: 3.5 fails, and so
  // does 2147483648, one above the largest index. -2147483648 is the lowest value accepted.
  struct Case {
    double real;
    bool ok;
    int32_t index;
  } cases[] = {{3.0, true, 3},
               {-7.0, true, -7},
               {3.5, false, 0},
               {3e9, false, 0},
               {-2147483648.0, true, INT32_MIN},
               {2147483648.0, false, 0},
               {NAN, false, 0},
               {INFINITY, false, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.real);
    QdAutoRef<QdNumberRef> number;
    ASSERT_TRUE(QdNumberCreateWithReal(c.real, &number));
    // Compared only after a success; the test expects nothing of it when the fetch is refused.
    int32_t index = 0;
    EXPECT_EQ(QdNumberStrictFetchAsIndex(number.get(), &index), c.ok);
    if (c.ok) {
      EXPECT_EQ(index, c.index);
    }
  }
  int32_t index = 0;
  EXPECT_TRUE(QdNumberStrictFetchAsIndex(kQdMinusOne, &index));
  EXPECT_EQ(index, -1);
}

// The expected outcome of a parse: refusal, or a number of one of the two kinds.
enum class Kind { kFails, kInteger, kReal };

struct ParseCase {
  const char *text;
  Kind kind;
  double value;
};

// Shared by the parse tests. On a refusal it returns before touching the number, which may be null
// then.
void ExpectParsed(bool ok, QdNumberRef number, const ParseCase &c) {
  ASSERT_EQ(ok, c.kind != Kind::kFails);
  if (!ok) {
    // Text that is not a number is an ordinary false result, so the parser must not leave an error
    // pending.
    EXPECT_FALSE(QdErrorIsPending());
    return;
  }
  EXPECT_EQ(QdNumberIsInteger(number), c.kind == Kind::kInteger);
  // Fetched as a real for both kinds, which loses nothing because a double holds any 32-bit
  // integer exactly.
  EXPECT_EQ(QdNumberFetchAsReal(number), c.value);
}

TEST(NumberTest, ParseWholeText) {
  // Spaces may lead but not follow. Decimal text too large for an integer becomes a real, as
  // 2147483648 does, but hexadecimal text has no such way out and 0xFFFFFFFF fails. 1e400 is
  // beyond the range of a double and fails too.
  const ParseCase cases[] = {
      {"12", Kind::kInteger, 12},
      {"-12", Kind::kInteger, -12},
      {"+12", Kind::kInteger, 12},
      {" 7", Kind::kInteger, 7},
      {"7 ", Kind::kFails, 0},
      {"3000000000", Kind::kReal, 3e9},
      {"2147483647", Kind::kInteger, 2147483647.0},
      {"-2147483648", Kind::kInteger, -2147483648.0},
      {"2147483648", Kind::kReal, 2147483648.0},
      {"1.5", Kind::kReal, 1.5},
      {".5", Kind::kReal, 0.5},
      {"1e3", Kind::kReal, 1000},
      {"0x1F", Kind::kInteger, 31},
      {"0X10", Kind::kInteger, 16},
      {"0x", Kind::kFails, 0},
      {"0x1.8", Kind::kFails, 0},
      {"0xFFFFFFFF", Kind::kFails, 0},
      {"1e400", Kind::kFails, 0},
      {"abc", Kind::kFails, 0},
      {"12abc", Kind::kFails, 0},
      {"", Kind::kFails, 0},
      {"  ", Kind::kFails, 0},
      {"-", Kind::kFails, 0},
  };
  for (const ParseCase &c : cases) {
    SCOPED_TRACE(c.text);
    QdAutoRef<QdStringRef> string;
    string = QdTestNativeString(c.text);
    QdAutoRef<QdNumberRef> number;
    bool ok = QdNumberParse(string.get(), &number);
    ExpectParsed(ok, number.get(), c);
  }
}

TEST(NumberTest, ParseIntegerOnly) {
  // The integer parser takes leading space and a sign, but refuses hexadecimal, fractions and
  // exponents, even for whole values such as 1e3. Beyond 32 bits it fails instead of falling back
  // to a real.
  const ParseCase cases[] = {
      {"12", Kind::kInteger, 12}, {" -3", Kind::kInteger, -3},     {"0x10", Kind::kFails, 0},
      {"1.5", Kind::kFails, 0},   {"3000000000", Kind::kFails, 0}, {"1e3", Kind::kFails, 0},
      {"", Kind::kFails, 0},
  };
  for (const ParseCase &c : cases) {
    SCOPED_TRACE(c.text);
    QdAutoRef<QdStringRef> string;
    string = QdTestNativeString(c.text);
    QdAutoRef<QdNumberRef> number;
    bool ok = QdNumberParseInteger(string.get(), &number);
    ExpectParsed(ok, number.get(), c);
  }
}

TEST(NumberTest, ParseRangesAndPrefixes) {
  QdAutoRef<QdStringRef> string;
  string = QdTestNativeString("xx42yy");
  QdAutoRef<QdNumberRef> middle, tail, past_end;
  // Offset 2 and length 2 pick "42" out of "xx42yy"; the letters on both sides must not be seen.
  ASSERT_TRUE(QdNumberParseOffset(string.get(), 2, 2, &middle));
  EXPECT_EQ(QdNumberFetchAsInteger(middle.get()), 42);
  // A length this large runs on to the end of the text, "42yy", and the letters make it fail. In
  // 32 bits 2 + UINT32_MAX wraps to 1, so the plain sum is no use as the end of the range.
  EXPECT_FALSE(QdNumberParseOffset(string.get(), 2, UINT32_MAX, &tail));
  // The offset lies past the six characters, which is a refusal and not a read beyond the text.
  EXPECT_FALSE(QdNumberParseOffset(string.get(), 9, 3, &past_end));
  // Text longer than the parser's stack buffer.
  QdAutoRef<QdStringRef> long_text;
  long_text = QdTestNativeString(std::string(300, ' ') + "-17");
  QdAutoRef<QdNumberRef> long_number;
  // The text has 303 characters with the digits at the very end, so cutting it short would leave
  // only spaces and fail.
  ASSERT_TRUE(QdNumberParse(long_text.get(), &long_number));
  EXPECT_EQ(QdNumberFetchAsInteger(long_number.get()), -17);

  struct PartialCase {
    const char *text;
    uint32_t offset;
    Kind kind;
    double value;
    // Characters consumed, counted from the offset and not from the start of the text. Leading
    // spaces and the 0x prefix count: "  -8," uses 4. An exponent without digits is left over, so
    // "12e" uses 2.
    uint32_t used;
  } cases[] = {
      {"12abc", 0, Kind::kInteger, 12, 2},
      {"a1.5x", 1, Kind::kReal, 1.5, 3},  // the longest number, not its integer part
      {"1e3+", 0, Kind::kReal, 1000, 3},
      {"12e", 0, Kind::kInteger, 12, 2},
      {"0x1Fg", 0, Kind::kInteger, 31, 4},
      {"  -8,", 0, Kind::kInteger, -8, 4},
      {"3000000000!", 0, Kind::kReal, 3e9, 10},
      {"abc", 0, Kind::kFails, 0, 0},
      {"12", 5, Kind::kFails, 0, 0},
  };
  for (const PartialCase &c : cases) {
    SCOPED_TRACE(c.text);
    QdAutoRef<QdStringRef> text;
    text = QdTestNativeString(c.text);
    QdAutoRef<QdNumberRef> number;
    uint32_t used = 0;
    bool ok = QdNumberParseOffsetPartial(text.get(), c.offset, &used, &number);
    ExpectParsed(ok, number.get(), ParseCase{c.text, c.kind, c.value});
    if (ok) {
      EXPECT_EQ(used, c.used);
    }
  }
}

TEST(NumberTest, ParseUtf16Text) {
  QdAutoRef<QdNumberRef> plain, foreign, foreign_string;
  // The 5 units include the leading space.
  ASSERT_TRUE(QdNumberParseUnicodeChars(u" 2.25", 5, &plain));
  EXPECT_EQ(QdNumberFetchAsReal(plain.get()), 2.25);
  // A unit without a native form reads as '?', never as a digit.
  EXPECT_FALSE(QdNumberParseUnicodeChars(u"4\u4E2D", 2, &foreign));
  // These are the Arabic-Indic digits four and two; being digits in Unicode does not make them
  // digits for the parser.
  EXPECT_FALSE(QdNumberParseUnicodeChars(u"\u0664\u0662", 2, &foreign));
  QdAutoRef<QdStringRef> utf16;
  ASSERT_TRUE(QdStringCreateWithChars(u"1\u4E2D", 2, &utf16));
  EXPECT_FALSE(QdNumberParse(utf16.get(), &foreign_string));
}

// The C library reads "1,5" as a number in a comma-decimal locale; the parsers must not.
TEST(NumberTest, ParsingIgnoresTheProcessLocale) {
  // Locale names differ between systems, so several spellings and countries are tried until one
  // works.
  const char *candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                              "de_DE",       "fr_FR",      "nl_NL.UTF-8", "ru_RU.UTF-8"};
  // Copied into a string of its own, because later setlocale calls may overwrite the text that the
  // pointer leads to.
  std::string saved = setlocale(LC_ALL, nullptr);
  const char *chosen = nullptr;
  for (const char *name : candidates) {
    // Being installed is not enough: the locale must really use a comma, or the test would prove
    // nothing.
    if (setlocale(LC_ALL, name) != nullptr && localeconv()->decimal_point[0] == ',') {
      chosen = name;
      break;
    }
  }
  if (chosen == nullptr) {
    // The last locale tried may still be set although it was rejected, so the saved one is
    // restored before the test is skipped.
    setlocale(LC_ALL, saved.c_str());
    GTEST_SKIP() << "no comma-decimal locale is installed";
  }
  QdAutoRef<QdStringRef> point, comma;
  point = QdTestNativeString("1.5");
  comma = QdTestNativeString("1,5");
  QdAutoRef<QdNumberRef> parsed, rejected;
  // Results are only stored while the foreign locale is set. A failing ASSERT here would leave the
  // test before the restore and pass the locale on to later tests.
  bool point_ok = QdNumberParse(point.get(), &parsed);
  bool comma_ok = QdNumberParse(comma.get(), &rejected);
  double real = 0, comma_real = 0;
  bool convert_ok = QdTypeConvertStringToReal(point.get(), &real, false);
  bool convert_comma_ok = QdTypeConvertStringToReal(comma.get(), &comma_real, false);
  QdAutoRef<QdStringRef> description;
  // The short circuit keeps a failed parse from having its null number described.
  bool described = point_ok && QdValueCopyDescription(parsed.get(), &description);
  setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(point_ok);
  EXPECT_EQ(QdNumberFetchAsReal(parsed.get()), 1.5);
  EXPECT_FALSE(comma_ok);
  EXPECT_TRUE(convert_ok);
  EXPECT_EQ(real, 1.5);
  EXPECT_FALSE(convert_comma_ok);
  ASSERT_TRUE(described);
  EXPECT_TRUE(TextIs(description.get(), "1.500000"));
}

TEST(NumberTest, ConvertStringToLongInteger) {
  struct Case {
    const char *text;
    bool ok;
    // The expected value. A fraction is allowed when it is all zeros, so "42.000" gives 42 and
    // "42.5" fails. Hexadecimal text fills all 32 bits, so 0xFFFFFFFF gives -1, while decimal
    // 2147483648 is refused. "010" is decimal 10, not octal.
    int32_t value;
  } cases[] = {
      {" 42 ", true, 42},
      {"42.000", true, 42},
      {"42.", true, 42},
      {"42.0 ", true, 42},
      {"42.5", false, 0},
      {"-0x1A", true, -26},
      {"0xff", true, 255},
      {"0xFFFFFFFF", true, -1},
      {"2147483647", true, INT32_MAX},
      {"2147483648", false, 0},
      {"-2147483647", true, -INT32_MAX},
      {"4 2", false, 0},
      {"", false, 0},
      {"  ", false, 0},
      {"-", false, 0},
      {".", false, 0},
      {"+.0", true, 0},
      {"0x", false, 0},
      {"0xg", false, 0},
      {"010", true, 10},
      {"1e3", false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    QdAutoRef<QdStringRef> string;
    string = QdTestNativeString(c.text);
    int32_t value = 0;
    EXPECT_EQ(QdTypeConvertStringToLongInteger(string.get(), &value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
  // Embedded NUL is not the end of the text.
  QdAutoRef<QdStringRef> with_nul;
  // The length of 3 keeps the NUL in the string. Code that reads up to a terminator would see "42"
  // and accept it.
  with_nul = QdTestNativeString(std::string("42\0", 3));
  int32_t value = 0;
  EXPECT_FALSE(QdTypeConvertStringToLongInteger(with_nul.get(), &value));
}

TEST(NumberTest, ConvertStringAndDataToReal) {
  struct Case {
    const char *text;
    // Whether a leading 0 means base 8. "010" then gives 8 instead of 10. A digit 9 is still taken
    // at its value: "019" gives 1 * 8 + 9 = 17.
    bool octal;
    bool ok;
    // The expected real. Overflow is accepted here, with 1e400 giving infinity, whereas the number
    // parser refuses the same text.
    double value;
  } cases[] = {
      {"1.5", false, true, 1.5},
      {" -5.5 ", false, true, -5.5},
      {"010", true, true, 8.0},
      {"010", false, true, 10.0},
      {"019", true, true, 17.0},
      {"1e400", false, true, INFINITY},
      {"1-2", false, false, 0},
      {"12 34", false, false, 0},
      {"--5", false, false, 0},
      {"0x1A", false, true, 26.0},
      {"0x", false, false, 0},
      {"0xZ", false, false, 0},
      {".5", false, true, 0.5},
      {".", false, false, 0},
      {"", false, false, 0},
      {"1.5x", false, false, 0},
      {"4294967296", false, true, 4294967296.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    QdAutoRef<QdStringRef> string;
    string = QdTestNativeString(c.text);
    double value = 0;
    EXPECT_EQ(QdTypeConvertStringToReal(string.get(), &value, c.octal), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
    QdAutoRef<QdDataRef> data;
    // The same text goes in as bare bytes without its terminator, and the data conversion must
    // give the same answer as the string one.
    ASSERT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>(c.text),
                                      uint32_t(strlen(c.text)), &data));
    double data_value = 0;
    EXPECT_EQ(QdTypeConvertDataToReal(data.get(), &data_value, c.octal), c.ok);
    if (c.ok) {
      EXPECT_EQ(data_value, c.value);
    }
  }
  // Only up to 384 characters go to the C library.
  double value = 0;
  QdAutoRef<QdStringRef> long_fraction, too_long;
  // With the "0." in front, 382 digits make exactly 384 characters, the longest accepted text; one
  // digit more makes 385 and is refused.
  long_fraction = QdTestNativeString("0." + std::string(382, '5'));
  too_long = QdTestNativeString("0." + std::string(383, '5'));
  EXPECT_TRUE(QdTypeConvertStringToReal(long_fraction.get(), &value, false));
  EXPECT_FALSE(QdTypeConvertStringToReal(too_long.get(), &value, false));
  // Text with a character that has no native form is never a number.
  QdAutoRef<QdStringRef> foreign;
  ASSERT_TRUE(QdStringCreateWithChars(u"5\u4E2D", 2, &foreign));
  EXPECT_FALSE(QdTypeConvertStringToReal(foreign.get(), &value, false));
  EXPECT_FALSE(QdErrorIsPending());
}

TEST(NumberTest, ConvertStringToBool) {
  struct Case {
    const char *text;
    // Case does not matter, but the whole text has to match: there is no trimming, so " true"
    // fails, and other words such as "yes" are not known.
    bool ok;
    bool value;
  } cases[] = {{"TRUE", true, true},  {"true", true, true}, {"False", true, false},
               {"yes", false, false}, {"", false, false},   {" true", false, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    QdAutoRef<QdStringRef> string;
    string = QdTestNativeString(c.text);
    // Starts as the opposite of the expected value, so a conversion that succeeds without writing
    // its result is caught.
    bool value = !c.value;
    EXPECT_EQ(QdTypeConvertStringToBool(string.get(), &value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(NumberTest, BaseConversionFormats) {
  struct Case {
    // The magnitude alone; the sign travels in the flag beside it. That is how -4294967295, far
    // below INT32_MIN, can be written, and why 0 with the flag set gives "-0".
    uint32_t value;
    bool negative;
    uint32_t base;
    const char *text;
  } cases[] = {{255, false, 16, "FF"},
               {255, true, 16, "-FF"},
               {0, false, 10, "0"},
               {0, true, 2, "-0"},
               {35, false, 36, "Z"},
               {UINT32_MAX, false, 2, "11111111111111111111111111111111"},
               {UINT32_MAX, true, 10, "-4294967295"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    QdAutoRef<QdStringRef> string;
    ASSERT_TRUE(QdBaseConvFormatInteger(c.value, c.negative, c.base, &string));
    EXPECT_TRUE(TextIs(string.get(), c.text));
  }
  // The bases just outside the range of 2 to 36, and 0, must be refused.
  for (uint32_t base : {0u, 1u, 37u}) {
    QdAutoRef<QdStringRef> string;
    EXPECT_FALSE(QdBaseConvFormatInteger(10, false, base, &string));
  }
}

TEST(NumberTest, BaseConversionParses) {
  struct Case {
    const char *text;
    uint32_t base;
    bool ok;
    bool negative;
    // Also a magnitude, with the sign reported apart. Nine F digits are 2^36 - 1, of which the low
    // 32 bits remain. A lone sign succeeds with 0, while empty text fails.
    uint32_t value;
  } cases[] = {
      {"ff", 16, true, false, 255},
      {"-101", 2, true, true, 5},
      {"+Z", 36, true, false, 35},
      {"-", 10, true, true, 0},
      {"FFFFFFFFF", 16, true, false, UINT32_MAX},  // wraps modulo 2^32
      {"G", 16, false, false, 0},
      {"9", 8, false, false, 0},
      {"", 10, false, false, 0},
      {"1 2", 10, false, false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    QdAutoRef<QdStringRef> string;
    string = QdTestNativeString(c.text);
    bool negative = false, error = false;
    uint32_t value = 0;
    EXPECT_EQ(QdBaseConvParseInteger(string.get(), c.base, &negative, &value, &error), c.ok);
    // The error flag must be the exact opposite of the result, so a caller may test either one.
    EXPECT_EQ(error, !c.ok);
    if (c.ok) {
      EXPECT_EQ(negative, c.negative);
      EXPECT_EQ(value, c.value);
    }
  }
}

}  // namespace
