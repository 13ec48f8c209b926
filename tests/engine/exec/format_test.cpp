// format's escapes and conversions, and merge's template scan with an evaluator standing in for
// the script core: it knows "1+1", "a[1]" and one statement, and fails on anything else.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/value_text.h"

namespace {

std::string Format(const char16_t *format, std::vector<const char *> arguments,
                   uint32_t *r_error = nullptr) {
  QdAutoRef<QdStringRef> f = QdTestString(std::u16string_view(format));
  std::vector<QdAutoRef<QdStringRef>> held;
  std::vector<QdValueRef> values;
  for (const char *a : arguments) {
    held.push_back(QdTestString(a));
    values.push_back(held.back().get());
  }
  QdAutoRef<QdStringRef> text;
  uint32_t error = 0;
  if (!QdExecStringsEvalFormat(f, values.data(), uint32_t(values.size()), &text, &error)) {
    if (r_error != nullptr) *r_error = error;
    return "!" + std::to_string(error);
  }
  std::u16string units = QdTestUnits(text);
  return std::string(units.begin(), units.end());
}

TEST(FormatTest, Conversions) {
  struct Case {
    const char16_t *format;
    std::vector<const char *> arguments;
    const char *expected;
  } cases[] = {
      {u"%5.2f", {"3.14159"}, " 3.14"},
      {u"%s and %s", {"one", "two"}, "one and two"},
      {u"%5s|", {"ab"}, "   ab|"},
      {u"%05s", {"ab"}, "000ab"},
      {u"%-5s|", {"ab"}, "   ab|"},
      {u"%3s", {"abcd"}, "abcd"},
      {u"%*d", {"4", "7"}, "   7"},
      {u"%d%%", {"50"}, "50%"},
      {u"%x %X %o", {"255", "255", "8"}, "ff FF 10"},
      {u"%i|%hd", {"7.9", "65535"}, "8|-1"},
      // Integer arguments are rounded half away from zero; beyond 32 bits they are the lowest.
      {u"%d %d %x %c", {"2.5", "-2.5", "3.9", "65.5"}, "3 -3 4 B"},
      {u"%d|%d|%u", {"1e10", "-3000000000", "-1"}, "-2147483648|-2147483648|4294967295"},
      // A "*" width is a rounded signed integer, a "*" precision an unsigned one (negatives 0).
      {u"%*d|%.*f", {"2.6", "7", "-1", "2.25"}, "  7|2"},
      {u"%.3e", {"1234.5"}, "1.234e+03"},
      {u"\\t\\101\\x41\\x4", {}, "\tAA\x04"},
      {u"extra %s", {"a", "ignored"}, "extra a"},
      {u"\\", {}, ""},
      {u"%d %d", {"1"}, "!218"},
      {u"%q", {"1"}, "!218"},
      {u"%d", {"x"}, "!218"},
  };
  for (const Case &c : cases) {
    std::u16string f(c.format);
    EXPECT_EQ(Format(c.format, c.arguments), c.expected) << std::string(f.begin(), f.end());
  }
  // An unknown escape gives a zero byte and drops its letter; wide text passes unchanged.
  EXPECT_EQ(Format(u"a\\qb", {}), std::string("a\0b", 3));
  EXPECT_EQ(Format(u"\u00e9\u2603%s", {"x"}), std::string("\xe9\x03x"));
  // An array argument is empty text to %s, and no number to %d.
  QdAutoRef<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  for (const auto &[format, expected] : {std::pair{"[%s|%3s]", "[|   ]"}, {"%d", "!218"}}) {
    QdAutoRef<QdStringRef> f = QdTestString(format);
    QdValueRef arrays[] = {array.get(), array.get()};
    QdAutoRef<QdStringRef> text;
    uint32_t error = 0;
    const bool ok = QdExecStringsEvalFormat(f, arrays, 2, &text, &error);
    EXPECT_EQ(ok ? QdTestText(text) : "!" + std::to_string(error), expected) << format;
  }
  // The width counts characters: a decomposed accent counts as one.
  QdAutoRef<QdStringRef> f = QdTestString("%3s|");
  QdAutoRef<QdStringRef> accented = QdTestString(u"e\u0301");
  QdValueRef argument = accented.get();
  QdAutoRef<QdStringRef> text;
  uint32_t error = 0;
  ASSERT_TRUE(QdExecStringsEvalFormat(f, &argument, 1, &text, &error));
  EXPECT_EQ(QdTestUnits(text), u"  e\u0301|");
}

// Widths and precisions written as digits reach as far as those "*" gives, past six digits.
TEST(FormatTest, WidthsAndPrecisionsOfManyDigits) {
  const struct {
    const char16_t *format;
    const char *argument;
    size_t length;
    const char *begins, *ends;
  } cases[] = {
      {u"%1234567d", "1", 1234567, "    ", " 1"},   {u"%-1234567d|", "1", 1234568, "1 ", " |"},
      {u"%1234567s", "ab", 1234567, "    ", " ab"}, {u"%.1234567f", "1", 1234569, "1.00", "00"},
      {u"%123456d", "1", 123456, "    ", " 1"},
  };
  for (const auto &c : cases) {
    std::u16string f(c.format);
    const std::string text = Format(c.format, {c.argument});
    EXPECT_EQ(text.size(), c.length) << std::string(f.begin(), f.end());
    EXPECT_EQ(text.rfind(c.begins, 0), 0u) << std::string(f.begin(), f.end());
    EXPECT_EQ(text.substr(text.size() - strlen(c.ends)), c.ends) << std::string(f.begin(), f.end());
  }
  EXPECT_EQ(Format(u"%1234567d", {"7"}), Format(u"%*d", {"1234567", "7"}));
}

bool Evaluate(void *context, QdStringRef source, bool statements, QdValueRef *r_value) {
  ++*static_cast<int *>(context);
  EXPECT_GT(gErrorLock, 0);  // the construct's errors stay out of the script's list
  std::string text = QdTestText(source);
  const char *result = nullptr;
  if (!statements && text == "1+1") result = "2";
  if (!statements && text == "a[1]") result = "first";
  if (statements && text == "put 3 into x") result = "[[1+1]]";  // inserted, never rescanned
  if (result == nullptr) return false;
  QdStringRef value = nullptr;
  if (!QdStringCreateWithCString(result, &value)) return false;
  *r_value = value;
  return true;
}

TEST(MergeTest, Constructs) {
  struct Case {
    const char *text, *expected;
    int evaluations;
  } cases[] = {
      {"[[1+1]]", "2", 1},
      {"x[[]]y<?"
       "?>z",
       "xyz", 0},
      {"a [[1+]] b", "a [[1+]] b", 1},
      {"[[a[1]]]!", "first!", 1},
      {"<?put 3 into x?>", "[[1+1]]", 1},
      {"[[1+1]] and [[1+1]]", "2 and 2", 2},
      {"[[ unclosed", "[[ unclosed", 0},
      {"<? unclosed", "<? unclosed", 0},
      {"", "", 0},
  };
  for (const Case &c : cases) {
    QdAutoRef<QdStringRef> text = QdTestString(c.text);
    QdAutoRef<QdStringRef> merged;
    int evaluations = 0;
    ASSERT_TRUE(QdExecStringsMergeText(Evaluate, &evaluations, text, &merged));
    EXPECT_EQ(QdTestText(merged), c.expected) << c.text;
    EXPECT_EQ(evaluations, c.evaluations) << c.text;
  }
}

}  // namespace
