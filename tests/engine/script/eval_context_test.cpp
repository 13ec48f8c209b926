// The execution context: its defaults, its options as the script's properties read and write
// them, the copy that isolates a nested run, and its number text.
#include "engine/script/eval_context.h"

#include <stdio.h>

#include "script_fixture.h"

namespace {

using ExecContextTest = ScriptTest;

TEST_F(ExecContextTest, FreshContextHasTheDefaultOptions) {
  QdExecContext context(nullptr, nullptr, nullptr);
  EXPECT_EQ(context.getStatus(), kQdExecStatusNormal);
  EXPECT_EQ(Text(context.getItemDelimiter()), ",");
  EXPECT_EQ(Text(context.getColumnDelimiter()), "\t");
  EXPECT_EQ(Text(context.getLineDelimiter()), "\n");
  EXPECT_EQ(Text(context.getRowDelimiter()), "\n");
  QdNumberFormat format = context.getNumberFormat();
  EXPECT_EQ(format.width, 8);
  EXPECT_EQ(format.trailing, 6);
  EXPECT_EQ(format.forced, 0);
  EXPECT_EQ(context.getCenturyCutoff(), 35);
  EXPECT_EQ(context.getStringOptions(), 3u);
  EXPECT_FALSE(context.getCaseSensitive());
  EXPECT_FALSE(context.getFormSensitive());
  EXPECT_FALSE(context.getConvertOctals());
  EXPECT_FALSE(context.getWholeMatches());
  EXPECT_FALSE(context.getUseSystemDate());
  EXPECT_FALSE(context.getUseUnicode());
}

TEST_F(ExecContextTest, SensitivityOptionsAreTheClearedComparisonBits) {
  QdExecContext context(nullptr, nullptr, nullptr);
  context.setCaseSensitive(true);
  EXPECT_EQ(context.getStringOptions(), 1u);
  context.setFormSensitive(true);
  EXPECT_EQ(context.getStringOptions(), 0u);
  context.setCaseSensitive(false);
  context.setFormSensitive(false);
  EXPECT_EQ(context.getStringOptions(), 3u);
}

TEST_F(ExecContextTest, StatusesThatMeanFailure) {
  QdExecContext context(nullptr, nullptr, nullptr);
  for (uint32_t s = kQdExecStatusError; s <= kQdExecStatusNotFound; ++s) {
    context.setStatus(static_cast<QdExecStatus>(s));
    bool failed =
        s == kQdExecStatusError || s == kQdExecStatusNotHandled || s == kQdExecStatusNotFound;
    EXPECT_EQ(context.hasError(), failed) << s;
  }
}

TEST_F(ExecContextTest, NestedRunKeepsItsOptionsToItself) {
  QdExecContext outer(nullptr, nullptr, nullptr);
  outer.setConvertOctals(true);
  outer.setLineAndColumn(4, 2);
  {
    QdExecContext nested(outer);
    EXPECT_TRUE(nested.getConvertOctals());
    EXPECT_EQ(nested.getLine(), 4);
    nested.setItemDelimiter(Utf8(";"));
    nested.setUseUnicode(true);
    EXPECT_EQ(Text(nested.getItemDelimiter()), ";");
  }
  EXPECT_EQ(Text(outer.getItemDelimiter()), ",");
  EXPECT_FALSE(outer.getUseUnicode());
}

TEST_F(ExecContextTest, RealsFormatWithTheContextsNumberFormat) {
  struct Case {
    double value;
    QdNumberFormat format;
    const char *text;
  };
  const Case kCases[] = {
      {1.0 / 3.0, {8, 6, 0}, "0.333333"}, {2.5, {8, 6, 0}, "2.5"},         {3.0, {8, 6, 0}, "3"},
      {100.0, {8, 6, 0}, "100"},          {-0.0000001, {8, 6, 0}, "0"},    {-0.0, {8, 6, 0}, "0"},
      {2.000001, {8, 6, 0}, "2.000001"},  {-2.5, {8, 6, 0}, "-2.5"},       {3.1, {6, 4, 2}, "3.10"},
      {3.0, {8, 0, 0}, "00000003"},       {-3.0, {5, 0, 0}, "-0003"},      {0.5, {2, 0, 0}, "00"},
      {1.0 / 0.0, {8, 6, 0}, "inf"},      {-1.0 / 0.0, {8, 6, 0}, "-inf"},
  };
  for (const Case &c : kCases) {
    QdExecContext context(nullptr, nullptr, nullptr);
    context.setNumberFormat(c.format);
    QdAutoRef<QdStringRef> text;
    ASSERT_TRUE(context.formatNumber(c.value, &text));
    EXPECT_EQ(Text(text), c.text) << c.value;
    double cached;
    EXPECT_TRUE(QdStringGetNumericValue(text, &cached));
  }
}

TEST_F(ExecContextTest, LargeRealsAreWrittenInFull) {
  QdExecContext context(nullptr, nullptr, nullptr);
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(context.formatNumber(1e300, &text));
  char expected[400];
  snprintf(expected, sizeof expected, "%.0f", 1e300);
  EXPECT_EQ(Text(text), expected);
}

TEST_F(ExecContextTest, WideFormatsAreWrittenWhole) {
  QdExecContext context(nullptr, nullptr, nullptr);
  context.setNumberFormat({2000, 1500, 1500});
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(context.formatNumber(-1.25, &text));
  std::string written = Text(text);
  ASSERT_EQ(written.size(), 2000u);
  EXPECT_EQ(written.substr(0, 4), "-000");
  EXPECT_EQ(written.find("1.25"), 498u);  // the sign, 497 zeros of padding, then the digits
  EXPECT_EQ(written.back(), '0');
}

}  // namespace
