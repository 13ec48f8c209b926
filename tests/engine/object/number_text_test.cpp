// The engine's number scanners, the readers of one, two and four numbers, number formats, the
// text of a number under a format, the random generator and the numeric utilities.
#include <gtest/gtest.h>

#include <locale.h>
#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/object/object.h"
#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

// One row per scan: round and octals go in as arguments, while done, value and left are what must
// come back. A failing row expects the value 0, and its left shows where the scan gave up.
struct ScanCase {
  const char *text;
  bool round, octals;
  bool done;
  int32_t value;
  uint32_t left;  // characters left after the scan
};

// A scan may stop early and still succeed: "7, 8" consumes the comma and the space after it and
// leaves only the 8. A zero fraction is dropped without rounding, but "12.50" then fails at the 5.
// Decimal overflow fails before the digit that would pass the limit, while hex digits wrap:
// 0xFFFFFFFF1 keeps its low 32 bits, 0xFFFFFFF1, which is -15.
TEST(NumberScanTest, IntegerScanner) {
  const ScanCase cases[] = {
      {" 42 ", false, false, true, 42, 0},
      {"42x", false, false, false, 0, 1},
      {"4 2", false, false, true, 4, 1},
      {"12.00", false, false, true, 12, 0},
      {"12.50", false, false, false, 0, 2},
      {"12.50", true, false, true, 13, 0},
      {"12.4", true, false, true, 12, 0},
      {"-0x10", false, false, true, -16, 0},
      {"0x", false, false, false, 0, 1},
      {"010", false, false, true, 10, 0},
      {"010", false, true, true, 8, 0},
      {"2147483648", false, false, false, 0, 1},
      {"2147483647", false, false, true, 2147483647, 0},
      {"-2147483647", false, false, true, -2147483647, 0},
      {".", false, false, false, 0, 1},
      {"-.", false, false, false, 0, 1},
      {"", false, false, false, 0, 0},
      {"+", false, false, false, 0, 0},
      {"0xFFFFFFFF1", false, false, true, -15, 0},
      {"7, 8", false, false, true, 7, 1},
      {"7 ,8", false, false, true, 7, 1},
  };
  for (const ScanCase &c : cases) {
    const char *cursor = c.text;
    uint32_t length = uint32_t(strlen(c.text));
    bool done;
    // Cursor and length go in by address because the scanner moves both.
    int32_t value = QdCharsParseInteger(&cursor, &length, ',', &done, c.round, c.octals);
    EXPECT_EQ(done, c.done) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(length, c.left) << c.text;
    // The pointer must advance by exactly what the length loses, so their sum stays at the end of
    // the text on success and on failure alike.
    EXPECT_EQ(cursor + length, c.text + strlen(c.text)) << c.text;
  }
}

// Unlike the integer scanner, 3000000000 is accepted here, and a hex text may carry a binary
// exponent: 0x1p4 is 1 times 2 to the 4th, or 16.
TEST(NumberScanTest, RealScanner) {
  struct {
    const char *text;
    bool done;
    double value;
  } cases[] = {{"12", true, 12},  {"2.5e3", true, 2500}, {" -0.25 ", true, -0.25},
               {"0x", false, 0},  {"0xg", false, 0},     {"0x1p4", true, 16},
               {"1+2", false, 0}, {"abc", false, 0},     {"3000000000", true, 3e9}};
  for (auto &c : cases) {
    const char *cursor = c.text;
    uint32_t length = uint32_t(strlen(c.text));
    bool done;
    double value = QdCharsParseReal(&cursor, &length, ',', &done, false);
    EXPECT_EQ(done, c.done) << c.text;
    // The value is compared only after a successful scan, so the test fixes no result for a failed
    // one.
    if (c.done) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// The whole-string conversion refuses what the prefix form accepts: "4 2" yields 4 only through
// the prefix form. The 16-bit conversions also differ in rounding fractions, so "1.5" fails as an
// integer but gives 2 as an int16.
TEST(NumberScanTest, IntegerConversions) {
  int32_t value;
  EXPECT_TRUE(QdStringToInteger(QdTestString(" 42 "), &value));
  EXPECT_EQ(value, 42);
  EXPECT_FALSE(QdStringToInteger(QdTestString("4 2"), &value));
  EXPECT_TRUE(QdStringToIntegerPrefix(QdTestString("4 2"), &value));
  EXPECT_EQ(value, 4);
  EXPECT_FALSE(QdStringToInteger(QdTestString("1.5"), &value));
  // The scan stops at a zero character.
  EXPECT_TRUE(QdStringToInteger(QdTestNativeString(std::string("12\0x", 4)), &value));
  int16_t small;
  EXPECT_TRUE(QdStringToInt16(QdTestString("1.5"), &small));
  EXPECT_EQ(small, 2);
  // A value too big for 16 bits is not a failure. The low 16 bits are kept, so 70000 becomes 70000
  // - 65536 = 4464, and below -1 becomes 65535.
  EXPECT_TRUE(QdStringToInt16(QdTestString("70000"), &small));
  EXPECT_EQ(small, int16_t(70000));
  uint16_t unsigned16;
  EXPECT_TRUE(QdStringToUInt16(QdTestString("-1"), &unsigned16));
  EXPECT_EQ(unsigned16, 65535);
  QdCountedString counted = {"77", 2};
  uint32_t u;
  EXPECT_TRUE(counted.toInteger(&u));
  EXPECT_EQ(u, 77u);
}

// The readers differ in what a failed call leaves behind. The 16-bit rectangle reader writes its
// outputs only on success, while the 32-bit one stores each number as it goes.
TEST(NumberScanTest, PairsAndQuadruples) {
  int16_t a = 0, b = 0, c = 0, d = 0;
  for (const char *text : {"1 2,3,4", "1, 2 ,3,4", "1,2,3,4"}) {
    ASSERT_TRUE(QdStringToRectangle(QdTestString(text), &a, &b, &c, &d)) << text;
    // Packing the four numbers into one, 1*1000 + 2*100 + 3*10 + 4, makes a swapped or missing
    // number show up in a single comparison.
    EXPECT_EQ(a * 1000 + b * 100 + c * 10 + d, 1234) << text;
  }
  // The 9s are markers: a write by either failing call below, with three or five numbers, would
  // replace one.
  a = b = c = d = 9;
  EXPECT_FALSE(QdStringToRectangle(QdTestString("1,2,3"), &a, &b, &c, &d));
  EXPECT_FALSE(QdStringToRectangle(QdTestString("1,2,3,4,5"), &a, &b, &c, &d));
  EXPECT_EQ(a, 9);  // untouched on failure
  int32_t w = 0, x = 0, y = 0, z = 0;
  EXPECT_FALSE(QdStringToRectangle32(QdTestString("10,20,30"), &w, &x, &y, &z));
  EXPECT_EQ(w, 10);  // written as read
  EXPECT_EQ(y, 30);
  int16_t px, py;
  // -3.5 becomes -4 and not -3, because 3.5 is rounded up before the sign is applied.
  ASSERT_TRUE(QdStringToPoint(QdTestString("-3.5,7"), &px, &py));
  EXPECT_EQ(px, -4);  // the magnitude is rounded
  EXPECT_EQ(py, 7);
  EXPECT_FALSE(QdStringToPoint(QdTestString("5"), &px, &py));
  int32_t p1, p2;
  ASSERT_TRUE(QdStringToInt32Pair(QdTestString("100000,-2"), &p1, &p2));
  EXPECT_EQ(p1, 100000);
  EXPECT_EQ(p2, -2);
}

// Width counts the characters of the format, including the point when digits follow it: "0.00##"
// has width 6, 4 fraction digits and 2 forced ones. A bare final point is not counted, so "0."
// parses to width 1 and prints back as "0".
TEST(NumberFormatTest, ParsesAndPrintsBack) {
  struct {
    const char *text;
    uint16_t width, trailing, forced;
    const char *printed;
  } cases[] = {{"0.00##", 6, 4, 2, "0.00##"},
               {"0.######", 8, 6, 0, "0.######"},
               {"0.", 1, 0, 0, "0"},
               {"00", 2, 0, 0, "00"},
               {".##", 3, 2, 0, ".##"}};
  for (auto &c : cases) {
    uint16_t width, trailing, forced;
    QdNumberFormatParse(QdTestString(c.text), &width, &trailing, &forced);
    EXPECT_EQ(width, c.width) << c.text;
    EXPECT_EQ(trailing, c.trailing) << c.text;
    EXPECT_EQ(forced, c.forced) << c.text;
    QdAutoRef<QdStringRef> printed;
    ASSERT_TRUE(QdNumberFormatToString(width, trailing, forced, &printed));
    EXPECT_EQ(QdTestText(printed), c.printed) << c.text;
  }
}

// Returns a marker text when no string was made, so a failed call ends as a readable mismatch
// instead of reading a null string.
std::string Format(double value, uint16_t width, uint16_t trailing, uint16_t forced) {
  QdAutoRef<QdStringRef> text;
  EXPECT_TRUE(QdFormatNumber(value, width, trailing, forced, &text));
  return text ? QdTestText(text) : "<failed>";
}

// The zero padding is applied before trailing zeros are trimmed. With width 8 and 6 fraction
// digits, 3.5 is first 3.500000, which already fills the width, and then shrinks to 3.5.
TEST(NumberFormatTest, FormatsNumbers) {
  EXPECT_EQ(Format(3.5, 8, 6, 0), "3.5");
  EXPECT_EQ(Format(100, 8, 6, 0), "100");
  EXPECT_EQ(Format(1.0 / 3, 8, 6, 0), "0.333333");
  EXPECT_EQ(Format(3.1, 6, 4, 2), "3.10");
  EXPECT_EQ(Format(-0.0000000000000001, 8, 6, 0), "0");
  // At six digits this rounds to -0.000000. Trimming leaves -0, and the sign is dropped as well.
  EXPECT_EQ(Format(-0.0000001, 8, 6, 0), "0");
  EXPECT_EQ(Format(-2.5, 8, 6, 0), "-2.5");
  EXPECT_EQ(Format(-2.5, 6, 0, 0), "-00002");  // zero-padded after the sign, rounded to even
  EXPECT_EQ(Format(7, 2, 0, 0), "07");
  // Infinities ignore the width: three characters come back although the format asks for eight.
  EXPECT_EQ(Format(INFINITY, 8, 6, 0), "inf");
  EXPECT_EQ(Format(-INFINITY, 8, 6, 0), "-inf");
  // The string carries the number it was made from.
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(QdFormatNumber(1.0 / 3, 8, 6, 0, &text));
  double cached;
  // The cached number is the full double and not the 0.333333 that is shown, so reading the string
  // back as a number loses no precision.
  ASSERT_TRUE(QdStringGetNumericValue(text, &cached));
  EXPECT_EQ(cached, 1.0 / 3);
}

// What "%0*.*f" prints, with the fraction trimmed as the format says and a negative zero
// (or a tiny negative result) printed as zero.
std::string FixedForm(double value, uint16_t width, uint16_t trailing, uint16_t forced) {
  // This matters for formats with many fraction digits: at 15 of them, -2e-15 would otherwise
  // print as -0.000000000000002.
  if (value >= -2.220446049250313e-15 && value < 0) value = 0;
  // The tests that call this use widths up to 20, at most 15 fraction digits and values below
  // 1e17, so the text stays far shorter than the buffer.
  char printed[512];
  int length = snprintf(printed, sizeof printed, "%0*.*f", width, trailing, value);
  std::string expected(printed, size_t(length));
  size_t point = expected.find('.');
  if (point != std::string::npos) {
    // The length that trimming may not go below. For 3.1000 with 2 forced digits the point is at
    // 1, so keep is 4 and 3.10 remains. If forced exceeds the printed digits, nothing is trimmed.
    size_t keep = point + 1 + forced;
    while (expected.size() > keep && expected.back() == '0') expected.pop_back();
    if (expected.back() == '.') expected.pop_back();
  }
  // Only zeros after the sign mean a negative zero. At width 6 without fraction digits, -0.1
  // prints as -00000 and becomes 00000, one character short of the width.
  if (expected[0] == '-' && expected.find_first_not_of("0.", 1) == std::string::npos)
    expected.erase(0, 1);
  return expected;
}

// Each row is width, fraction digits, forced digits. Some rows are deliberately uneven: more
// forced digits than fraction digits, or more fraction digits than the width can hold.
const uint16_t kFormats[][3] = {{8, 6, 0}, {1, 0, 0}, {0, 0, 0}, {12, 6, 0}, {6, 0, 0},
                                {10, 3, 0}, {6, 4, 2}, {20, 0, 0}, {3, 2, 2}, {2, 1, 3},
                                {6, 0, 3},  {9, 9, 0}, {16, 14, 1}, {3, 15, 0}};

// Whole numbers print as the fixed form prints them.
TEST(NumberFormatTest, WholeNumbersPrintAsTheFixedFormDoes) {
  // The values straddle the 32-bit limit and reach 16 digits, yet stay below 2 to the 53rd, so
  // each is exact as a double.
  const double values[] = {0, 1, -1, 7, 42, -42, 1000003, -999999, 123456789012345,
                           -123456789012345, 999999999999999, 4294967296.0, 1e15, -1e15};
  for (double value : values) {
    for (const auto &format : kFormats)
      EXPECT_EQ(Format(value, format[0], format[1], format[2]),
                FixedForm(value, format[0], format[1], format[2]))
          << value << " " << format[0] << "," << format[1] << "," << format[2];
  }
  EXPECT_EQ(Format(-0.0, 8, 6, 0), "0");
}

// Reals print as the fixed form prints them, whether their shortest digits fit the format's
// fraction digits or it must round: halves of the last digit shown, values at the magnitudes
// where a unit of their last place nears a unit of the last digit shown, tiny and negative
// values, and a spread of reals of every magnitude from 1e-9 to 1e16.
TEST(NumberFormatTest, RealsPrintAsTheFixedFormDoes) {
  // Decimal ties are often not ties in binary: 2.675 is stored slightly below itself, so two
  // digits give 2.67. Others carry into the whole part, as 0.9999996 does when six digits round it
  // to 1.
  std::vector<double> values = {0.5,        0.1,         1.0 / 3,      -2.5,       0.125,
                                1e-7,       5e-7,        0.0000005,    123456.789, -0.1,
                                1.005,      2.675,       9.9999995,    0.9999996,  0.05,
                                1e-300,     -1e-300,     2251799813.685, 2251799813.6852,
                                4503599627.37, 45035996.273704, 22.51799813685, 1e15 + 0.5,
                                -0.000001,  3.14159265358979};
  // A shift-and-xor generator with a fixed start, so each run tests the same numbers. The start
  // must not be zero, since zero would only produce zeros.
  uint64_t state = 88172645463325252u;
  for (int i = 0; i < 4000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The top 53 bits divided by 2 to the 53rd give a fraction from 0 up to but excluding 1,
    // without rounding. The next line scales it by a power of ten from -9 to 16.
    double mantissa = double(state >> 11) / double(1ull << 53);
    double value = mantissa * pow(10.0, double(int(state % 26) - 9));
    if (i % 3 == 0) value = round(value * 1000) / 1000;  // reals with few fraction digits
    values.push_back(i % 2 ? -value : value);
  }
  // The first mismatch ends the test, and the hexfloat message gives the exact double needed to
  // repeat it.
  for (double value : values) {
    for (const auto &format : kFormats)
      ASSERT_EQ(Format(value, format[0], format[1], format[2]),
                FixedForm(value, format[0], format[1], format[2]))
          << std::hexfloat << value << " " << format[0] << "," << format[1] << "," << format[2];
  }
}

TEST(NumberFormatTest, AnyWidthOrPrecisionFitsTheText) {
  // Formats a script may set that pass any fixed buffer: the text is complete.
  std::string wide = Format(1.5, 1000, 0, 0);
  EXPECT_EQ(wide.size(), 1000u);
  // 1.5 is a tie without fraction digits and rounds to the even 2, preceded by 999 zeros.
  EXPECT_EQ(wide.substr(995), "00002");
  std::string precise = Format(0.5, 8, 60000, 60000);
  EXPECT_EQ(precise.size(), 60002u);
  EXPECT_EQ(precise.substr(0, 4), "0.50");
  std::string huge = Format(1e308, 8, 500, 0);
  // 1e308 has 309 digits before the point. The 500 fraction zeros and the point are all trimmed,
  // as none is forced.
  EXPECT_EQ(huge.size(), 309u);
  EXPECT_EQ(huge[0], '1');
  std::string both = Format(-1e300, 65535, 65535, 65535);
  // Sign, 301 whole digits, point and 65535 forced digits. The text is already longer than the
  // width, so no padding is added.
  EXPECT_EQ(both.size(), 1u + 301 + 1 + 65535);
}

TEST(NumberFormatTest, NumberTextIgnoresTheProcessLocale) {
  const char *candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                              "de_DE",       "fr_FR",      "nl_NL.UTF-8", "ru_RU.UTF-8"};
  // The name is copied into a string because a later setlocale call may overwrite the storage it
  // returned.
  std::string saved = setlocale(LC_ALL, nullptr);
  const char *chosen = nullptr;
  for (const char *name : candidates) {
    // A successful call already switches the whole process, so the decimal point can be read at
    // once. A locale that keeps the dot would prove nothing and is passed over.
    if (setlocale(LC_ALL, name) != nullptr && localeconv()->decimal_point[0] == ',') {
      chosen = name;
      break;
    }
  }
  if (chosen == nullptr) {
    // The loop may have left a locale without a decimal comma active, so the saved one is put back
    // before skipping.
    setlocale(LC_ALL, saved.c_str());
    GTEST_SKIP() << "no comma-decimal locale is installed";
  }
  std::string text = Format(2.5, 8, 6, 0);
  const char *cursor = "0.25";
  uint32_t length = 4;
  bool done;
  double real = QdCharsParseReal(&cursor, &length, ',', &done, false);
  double strict = 0;
  bool strictDone = QdStringToDoubleStrict(QdTestString("1.5"), &strict);
  // Results are collected first and checked only after the locale is restored, so that the checks
  // and later tests run under the usual one.
  setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(text, "2.5");
  EXPECT_TRUE(done);
  EXPECT_EQ(real, 0.25);
  EXPECT_TRUE(strictDone);
  EXPECT_EQ(strict, 1.5);
}

// Setting gRandomSeed alone is not enough; QdRandomSeed loads it into the generator. The second
// seed has its top bit set, which checks that large seeds also agree with srand48.
TEST(RandomTest, MatchesDrand48) {
  gRandomSeed = 1;
  QdRandomSeed();
  srand48(1);
  for (int i = 0; i < 5; i++) EXPECT_EQ(QdRandomReal(), drand48());
  gRandomSeed = 0xDEADBEEF;
  QdRandomSeed();
  srand48(long(0xDEADBEEF));
  EXPECT_EQ(QdRandomReal(), drand48());
  for (int i = 0; i < 1000; i++) {
    int32_t n = QdRandomInteger(6);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 6);
  }
}

TEST(RandomTest, StartUpSeedsTheGenerator) {
  QdEngineUtilitiesInitialize();
  EXPECT_EQ(kQdSineTable[90].s, 32767);
  EXPECT_EQ(kQdSineTable[0].c, 0);
  // Half of 32767 is 16383.5, and the table holds it cut down, not rounded up.
  EXPECT_EQ(kQdSineTable[30].s, 16383);
  uint32_t seed = gRandomSeed;
  double first = QdRandomReal();
  QdRandomSeed();
  // Seeding again with the same seed must repeat the first number. That holds only if start-up
  // seeded the generator and drew nothing from it.
  EXPECT_EQ(QdRandomReal(), first);
  EXPECT_EQ(gRandomSeed, seed);
}

// Positive multiples wrap to the divisor and not to 0, so 5 by 5 stays 5 while 6 gives 1. The
// divisor's sign is ignored: 7 by -5 gives 2.
TEST(NumericTest, WrapFixedAndExtended) {
  EXPECT_EQ(QdWrap(6, 5), 1);
  EXPECT_EQ(QdWrap(5, 5), 5);
  EXPECT_EQ(QdWrap(0, 5), 0);
  EXPECT_EQ(QdWrap(-1, 5), -1);
  EXPECT_EQ(QdWrap(7, -5), 2);
  // One is 65535 in this fixed form, not 65536: 1.5 * 65535 = 98302.5, cut to 98302.
  EXPECT_EQ(QdFixedFromReal(1.5), 98302);
  EXPECT_EQ(QdRealFromFixed(65535), 1.0);
  // 44100 as an AIFF sample rate.
  const uint8_t rate[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
  // The exponent 0x400E less the bias 16383 is 15, so the leading mantissa bits 0xAC44 stand for
  // the whole number 44100.
  EXPECT_EQ(QdReal80Decode(rate), 44100.0);
  const uint8_t negativeZero[10] = {0x80};
  // Negative zero compares equal to zero, so only the sign bit can tell them apart.
  EXPECT_TRUE(signbit(QdReal80Decode(negativeZero)));
  const uint8_t infinity[10] = {0xFF, 0xFF};
  EXPECT_EQ(QdReal80Decode(infinity), -INFINITY);
  QdAutoRef<QdStringRef> color;
  // Each 16-bit channel is reduced to its high byte: 0x80FF gives 128 and 0x00FF gives 0, with no
  // rounding up.
  ASSERT_TRUE(QdColorFormat({0xFFFF, 0x80FF, 0x00FF}, &color));
  EXPECT_EQ(QdTestText(color), "255,128,0");
}

}  // namespace
