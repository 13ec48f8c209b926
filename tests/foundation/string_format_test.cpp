// The string formatter: C directives read with their own argument types, the Windows length
// modifiers, values through "%@" and ranges through "%*@".
#include <gtest/gtest.h>

#include <locale.h>

#include <string>

#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

template <typename... Args>
std::string Format(const char *format, Args... args) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringFormat(&string, format, args...)) << format;
  if (string == nullptr) return "<failed>";
  std::string text = QdTestNativeText(string);
  QdValueRelease(string);
  return text;
}

TEST(StringFormat, OrdinaryDirectives) {
  EXPECT_EQ(Format("%d items", 3), "3 items");
  EXPECT_EQ(Format("%5.2f", 3.14159), " 3.14");
  EXPECT_EQ(Format("100%%"), "100%");
  EXPECT_EQ(Format("%-4s|%04x|%+d", "ab", 255u, 7), "ab  |00ff|+7");
  EXPECT_EQ(Format("%*d|%.*f", 4, 12, 2, 1.0), "  12|1.00");
  EXPECT_EQ(Format("%c%c", 'o', 'k'), "ok");
  EXPECT_EQ(Format("%lld %llu", -5000000000LL, 18446744073709551615ULL),
            "-5000000000 18446744073709551615");
  EXPECT_EQ(Format("%hhd %hu", 300, 65537), "44 1");
  EXPECT_EQ(Format("%e", 12345.0), "1.234500e+04");
  EXPECT_EQ(Format("%g %G", 0.0001, 1e20), "0.0001 1E+20");
  EXPECT_EQ(Format("%Lf", 2.5L), "2.500000");
  EXPECT_EQ(Format("%s", static_cast<const char *>(nullptr)), "(null)");
  EXPECT_EQ(Format("%zu %jd %td", size_t(9), intmax_t(-9), ptrdiff_t(4)), "9 -9 4");
  EXPECT_EQ(Format("%p", reinterpret_cast<void *>(0x1234)), "0x1234");
}

TEST(StringFormat, EachArgumentIsReadWithItsType) {
  // Doubles and integers travel in different registers; a formatter that reads them by
  // position alone would mix them up.
  EXPECT_EQ(Format("%d %f %d %s %.1f %ld", 1, 2.5, 3, "four", 5.25, 6L), "1 2.500000 3 four 5.2 6");
  EXPECT_EQ(Format("%.2f%d%.2f%d%.2f%d%.2f%d%.2f%d", 1.0, 1, 2.0, 2, 3.0, 3, 4.0, 4, 5.0, 5),
            "1.0012.0023.0034.0045.005");
}

TEST(StringFormat, WindowsLengthModifiers) {
  EXPECT_EQ(Format("%I64d", int64_t(-1234567890123)), "-1234567890123");
  EXPECT_EQ(Format("%I64u", uint64_t(1) << 40), "1099511627776");
  EXPECT_EQ(Format("%I32d %I32x", int32_t(-2), 0xBEEFu), "-2 beef");
  EXPECT_EQ(Format("%Id", intptr_t(-7)), "-7");
  EXPECT_EQ(Format("%Iu %Ix", size_t(1) << 33, size_t(0xABC)), "8589934592 abc");
}

TEST(StringFormat, NumbersUseTheCLocale) {
  const char *previous = setlocale(LC_NUMERIC, nullptr);
  std::string saved = previous != nullptr ? previous : "C";
  // A locale with a decimal comma, when the system has one.
  bool switched = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                  setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
  EXPECT_EQ(Format("%.2f", 1.5), "1.50");
  setlocale(LC_NUMERIC, saved.c_str());
  if (!switched) GTEST_SKIP() << "no locale with a decimal comma installed";
}

TEST(StringFormat, Values) {
  QdStringRef abc = QdSTR("abc");
  EXPECT_EQ(Format("%@", abc), "abc");
  EXPECT_EQ(Format("\"%@\"", abc), "\"abc\"");
  EXPECT_EQ(Format("%@", static_cast<QdValueRef>(nullptr)), "(null)");
  EXPECT_EQ(Format("%5@|%-3.2@", abc, abc), "abc|abc");  // flags, width and precision do nothing
  EXPECT_EQ(Format("a%@b%@c", QdSTR("X"), QdSTR("Y")), "aXbYc");
  EXPECT_EQ(Format("%d %@ %s", 1, QdSTR("two"), "three"), "1 two three");
  EXPECT_EQ(Format("%@ %@", kQdTrue, kQdNull), "true <null>");

  QdRange inner = {1, 2};
  QdRange past = {9, 2};
  QdRange tail = {3, UINT32_MAX};
  EXPECT_EQ(Format("[%*@]", &inner, QdSTR("hello")), "[el]");
  EXPECT_EQ(Format("[%*@]", &past, QdSTR("hello")), "[]");
  EXPECT_EQ(Format("%@/%*@", QdSTR("dir"), &tail, QdSTR("xy/file")), "dir/file");
}

TEST(StringFormat, ValuesWithoutNativeFormSwitchTheResultToUtf16) {
  const char16_t units[] = {u'\u4E2D', u'x'};
  QdAutoRef<QdStringRef> wide;
  ASSERT_TRUE(QdStringCreateWithChars(units, 2, &wide));
  QdAutoRef<QdStringRef> result;
  ASSERT_TRUE(QdStringFormat(&result, "<%@> %d\xE9", wide.get(), 5));
  EXPECT_FALSE(QdStringIsNative(result));
  EXPECT_EQ(QdTestUnits(result), u"<\u4E2Dx> 5\u00E9");
}

TEST(StringFormat, ResultIsAnImmutableRecordOfItsOwn) {
  QdAutoRef<QdStringRef> empty;
  ASSERT_TRUE(QdStringFormat(&empty, ""));
  EXPECT_TRUE(QdStringIsEmpty(empty));
  EXPECT_FALSE(QdStringIsMutable(empty));
  EXPECT_NE(empty.get(), kQdEmptyString);
}

TEST(StringFormat, MalformedFormatsFailWithoutAnError) {
  // "h" and "hh" go with the integer conversions alone.
  for (const char *format :
       {"%k", "abc %", "%5", "%ll", "%n", "x %I6d", "%he", "%hhf", "%hg", "%hc", "%hs"}) {
    QdStringRef string = nullptr;
    EXPECT_FALSE(QdStringFormat(&string, format, 1)) << format;
    EXPECT_EQ(string, nullptr);
    EXPECT_FALSE(QdErrorIsPending());
  }
}

TEST(StringFormat, AppendFormat) {
  QdAutoRef<QdStringRef> target;
  ASSERT_TRUE(QdStringCreateMutable(0, &target));
  ASSERT_TRUE(QdStringAppendFormat(target, "%s=", "key"));
  ASSERT_TRUE(QdStringAppendFormat(target, "%d", 10));
  EXPECT_EQ(QdTestNativeText(target), "key=10");
  EXPECT_FALSE(QdStringAppendFormat(target, "%k", 1));
  EXPECT_EQ(QdTestNativeText(target), "key=10");

  // A mutable copy of a shared string is changed alone.
  QdStringRef base = QdSTR("base");
  QdAutoRef<QdStringRef> copy;
  ASSERT_TRUE(QdStringMutableCopy(base, &copy));
  ASSERT_TRUE(QdStringAppendFormat(copy, "+%@", base));
  EXPECT_EQ(QdTestNativeText(copy), "base+base");
  EXPECT_EQ(QdTestNativeText(base), "base");
}

TEST(StringFormat, LongOutput) {
  std::string expected(1000, ' ');
  expected += "x";
  EXPECT_EQ(Format("%1001s", "x"), expected);
}

}  // namespace
