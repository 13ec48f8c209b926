// The context forms: options and delimiters come from the context, and failures land on it as
// numbered errors or as the status Error.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/exec/value_text.h"
#include "tests/support/value_text.h"

namespace {

// Exercises the operations that take their options from an execution context: filtering,
// formatting, dates and sorting. A test sets a delimiter, case rule, number format or century
// cutoff on the context and repeats a call to see the answer change. Failures are read from the
// context's status and from gExecErrors, and the date calls also leave text in the shared gResult,
// which is why ResultText is checked right after the call it belongs to.
class TextRoutinesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QdScriptStateInitialize());
    ASSERT_TRUE(QdDateTimeInitEnglishLocale());
    gExecErrors->clear();
  }
  // The regex cache that the filter tests fill is emptied first, then set-up is undone in reverse
  // order.
  void TearDown() override {
    QdRegexCacheFlush();
    QdDateTimeFinalizeEnglishLocale();
    QdScriptStateFinalize();
  }

  // The text of the first error line: its code first.
  std::string FirstError() {
    // Neither the list nor the context's status is reset here, so a test that provokes a second
    // failure must clear the list and use a fresh context itself.
    QdAutoRef<QdStringRef> text;
    if (!gExecErrors->copyText(&text)) return "";
    std::string all = QdTestNativeText(text);
    return all.substr(0, all.find(','));
  }

  static std::string ResultText() {
    QdAutoRef<QdStringRef> text;
    EXPECT_TRUE(QdExecValueCopyString(gResult->getValueRef(), &text));
    return QdTestText(text);
  }

  QdExecContext context_{nullptr, nullptr, nullptr};
};

TEST_F(TextRoutinesTest, FilterUsesTheContextsDelimitersAndOptions) {
  QdAutoRef<QdStringRef> source = QdTestString("Apple;pear|apricot");
  QdAutoRef<QdStringRef> pattern = QdTestString("a*");
  QdAutoRef<QdStringRef> text;
  QdAutoRef<QdStringRef> semicolon = QdTestString(";");
  // With ";" as delimiter the items are "Apple" and "pear|apricot". Ignoring case, the pattern
  // "a*" keeps the first.
  context_.setItemDelimiter(semicolon);
  QdExecStringsExecFilterWildcard(context_, source, pattern, false, false, &text);
  EXPECT_EQ(QdTestText(text), "Apple");
  context_.setCaseSensitive(true);
  // The first flag now keeps the items that do not match. With case respected, neither item begins
  // with a small "a", so the whole text comes back.
  QdExecStringsExecFilterWildcard(context_, source, pattern, true, false, &text);
  EXPECT_EQ(QdTestText(text), "Apple;pear|apricot");
  EXPECT_EQ(context_.getStatus(), kQdExecStatusNormal);

  // An unclosed group can't be compiled as a regular expression, which is recorded as 301.
  QdAutoRef<QdStringRef> bad = QdTestString("(");
  QdExecStringsExecFilterRegex(context_, source, bad, false, true, &text);
  EXPECT_EQ(context_.getStatus(), kQdExecStatusError);
  EXPECT_EQ(FirstError(), "301");
}

TEST_F(TextRoutinesTest, FailuresWithAndWithoutNumbers) {
  QdAutoRef<QdStringRef> format = QdTestString("%d");
  QdAutoRef<QdStringRef> text;
  // The format asks for a number but no argument is given.
  QdExecStringsEvalFormat(context_, format, nullptr, 0, &text);
  EXPECT_EQ(context_.getStatus(), kQdExecStatusError);
  EXPECT_EQ(FirstError(), "218");

  // The first context already has the status Error, so a second one is needed to show that this
  // call sets it. The list is cleared for the same reason, since it must still be empty
  // afterwards.
  QdExecContext other(nullptr, nullptr, nullptr);
  gExecErrors->clear();
  QdAutoRef<QdStringRef> binary = QdTestString("u{nonsense}");
  QdAutoRef<QdDataRef> data;
  QdValueRef argument = text.get();
  QdExecFiltersEvalBinaryencode(other, binary, &argument, 1, &data);
  EXPECT_EQ(other.getStatus(), kQdExecStatusError);
  EXPECT_EQ(gExecErrors->getCount(), 0u);
}

TEST_F(TextRoutinesTest, ArgumentsConvertWithTheContextsNumberFormat) {
  QdAutoRef<QdStringRef> format = QdTestString("%s");
  QdAutoRef<QdNumberRef> third;
  ASSERT_TRUE(QdNumberCreateWithReal(1.0 / 3, &third));
  QdValueRef argument = third.get();
  QdAutoRef<QdStringRef> text;
  QdExecStringsEvalFormat(context_, format, &argument, 1, &text);
  EXPECT_EQ(QdTestText(text), "0.333333");
  // The same argument is formatted again, which shows that the number format is read from the
  // context at the time of the call.
  context_.setNumberFormat({1, 2, 2});
  QdExecStringsEvalFormat(context_, format, &argument, 1, &text);
  EXPECT_EQ(QdTestText(text), "0.33");
}

TEST_F(TextRoutinesTest, DatesFollowTheContext) {
  // The seconds checked below depend on the time zone, so it is fixed to UTC; tzset makes the C
  // library take up the change.
  setenv("TZ", "UTC0", 1);
  tzset();
  QdAutoRef<QdStringRef> date = QdTestString("12/20/35");
  QdAutoRef<QdValueRef> converted;
  // By default the year 35 is read as 1935; with a cutoff of 50 it becomes 2035. The last item is
  // the weekday counted from Sunday as 1, so it moves from 6, a Friday, to 5, a Thursday.
  ASSERT_TRUE(QdExecDateTimeConvertValue(context_, date, 0, 0, 6, 0, &converted));
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(converted.get())), "1935,12,20,0,0,0,6");
  context_.setCenturyCutoff(50);
  ASSERT_TRUE(QdExecDateTimeConvertValue(context_, date, 0, 0, 6, 0, &converted));
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(converted.get())), "2035,12,20,0,0,0,5");

  QdAutoRef<QdStringRef> hello = QdTestString("hello");
  // Text that is not a date comes back as the same object, with the reason in the result. The
  // successful conversion after it empties the result again.
  QdExecDateTimeConvertContainer(context_, hello, 0, 0, 5, 0, &converted);
  EXPECT_EQ(converted.get(), static_cast<QdValueRef>(hello.get()));
  EXPECT_EQ(ResultText(), "invalid date");
  QdExecDateTimeConvertContainer(context_, date, 0, 0, 14, 0, &converted);
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(converted.get())), "Thursday, December 20, 2035");
  EXPECT_EQ(ResultText(), "");
  bool is_date = false;
  QdExecDateTimeEvalIsADate(context_, date, &is_date);
  EXPECT_TRUE(is_date);
  EXPECT_EQ(ResultText(), "2081721600");  // a date test leaves the seconds in the result
  // Set to true first, so that the false for empty text must come from the call.
  is_date = true;
  QdExecDateTimeEvalIsADate(context_, kQdEmptyString, &is_date);
  EXPECT_FALSE(is_date);
  QdExecDateTimeEvalIsNotADate(context_, date, &is_date);
  EXPECT_FALSE(is_date);

  double seconds = 0, long_seconds = 0, ticks = 0;
  // The plain form gives whole seconds and the long form keeps the fraction. The long one is read
  // second, so it can't be smaller. Ticks run at 60 to the second, and the tolerance covers the
  // time between the readings.
  QdExecDateTimeEvalSeconds(context_, false, &seconds);
  QdExecDateTimeEvalSeconds(context_, true, &long_seconds);
  QdExecDateTimeEvalTicks(context_, false, &ticks);
  EXPECT_EQ(seconds, std::floor(seconds));
  EXPECT_GE(long_seconds, seconds);
  EXPECT_NEAR(ticks / 60, long_seconds, 1);
}

TEST_F(TextRoutinesTest, SortFollowsCaseSensitivity) {
  QdAutoRef<QdStringRef> b = QdTestString("b"), a = QdTestString("a"), B = QdTestString("B");
  QdValueRef values[] = {b.get(), a.get(), B.get()};
  std::vector<QdValueRef> sorted;
  QdExecStringsSortValues(context_, kQdSortAscending, kQdSortText, values, 3, &sorted);
  // With case ignored, "b" and "B" are equal and keep their input order. The comparison is by
  // pointer, so it can tell them apart.
  EXPECT_EQ(sorted, (std::vector<QdValueRef>{a.get(), b.get(), B.get()}));
  context_.setCaseSensitive(true);
  context_.setFormSensitive(true);
  // Capitals now come before small letters. The vector is passed in still full and ends with three
  // entries, so the sort replaces its contents.
  QdExecStringsSortValues(context_, kQdSortAscending, kQdSortText, values, 3, &sorted);
  EXPECT_EQ(sorted, (std::vector<QdValueRef>{B.get(), a.get(), b.get()}));
}

}  // namespace
