// Wildcard matching (native and Unicode paths) and the filter worker with both matchers.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/exec/value_text.h"
#include "engine/exec/wildcard_native.h"
#include "tests/support/value_text.h"

namespace {

// Text and pattern are passed with their lengths, so neither depends on a terminating zero.
bool Native(const std::string &text, const std::string &pattern, bool case_sensitive = true) {
  return QdWildcardMatchNative(text.data(), uint32_t(text.size()), pattern.data(),
                               uint32_t(pattern.size()), case_sensitive);
}

TEST(WildcardNativeTest, Syntax) {
  // The bracket cases fix the finer rules. A "]" directly after the opening bracket is a member, a
  // "-" just before the closing one is a plain dash, and a set that is never closed matches
  // nothing, not even "a". In "*a*a*b" each "a" needs its own character, so "aab" matches and "ab"
  // does not.
  struct Case {
    const char *text, *pattern;
    bool expected;
  } cases[] = {
      {"abc", "a*c", true},    {"ac", "a*c", true},
      {"abd", "a*c", false},   {"apple", "[!a]*", false},
      {"pear", "[!a]*", true}, {"a", "[a-c]", true},
      {"b", "[a-c]", true},    {"c", "[a-c]", true},
      {"d", "[a-c]", false},   {"]", "[]]", true},
      {"a", "[a", false},      {"-", "[a-]", true},
      {"abc", "a?c", true},    {"ab", "a?c", false},
      {"", "*", true},         {"", "", true},
      {"a", "", false},        {"abc", "abc*", true},
      {"xaxb", "*a*b", true},  {"aab", "*a*a*b", true},
      {"ab", "*a*a*b", false},
  };
  for (const Case &c : cases) EXPECT_EQ(Native(c.text, c.pattern), c.expected) << c.pattern;
  // Case folding also applies inside brackets, not just to plain characters.
  EXPECT_TRUE(Native("apple", "[A]*", false));
  EXPECT_FALSE(Native("apple", "[A]*", true));
  EXPECT_TRUE(Native("ABC", "a*c", false));
}

// A pattern that made the recursive matcher take exponential time answers at once.
TEST(WildcardNativeTest, ManyStarsStayPolynomial) {
  // The text has no "b", so the match must fail, but a matcher that retries every star would first
  // go through the countless ways to place 40 letters among 4000.
  std::string text(4000, 'a');
  std::string pattern;
  for (int i = 0; i < 40; i++) pattern += "*a";
  pattern += "*b";
  EXPECT_FALSE(Native(text, pattern));
  QdAutoRef<QdStringRef> source = QdTestNativeString(text);
  // The snowman has no native form, so appending it sends the same pattern through the Unicode
  // matcher. The text is a single line and does not match, hence the empty result.
  QdAutoRef<QdStringRef> unicode = QdTestString(u"\u2603");
  QdAutoRef<QdStringRef> wide;
  ASSERT_TRUE(QdStringCreateWithStrings(&wide, source, unicode));
  QdAutoRef<QdStringRef> pat = QdTestNativeString(pattern);
  QdAutoRef<QdStringRef> filtered;
  uint32_t error = 0;
  ASSERT_TRUE(
      QdExecStringsExecFilterWildcard(wide, pat, false, kQdLineEndString, 0, &filtered, &error));
  EXPECT_EQ(QdTestText(filtered), "");
}

// `without` inverts the filter: the pieces that do not match are kept.
struct FilterCase {
  const char *source, *pattern;
  bool without;
  const char *expected;
};

void ExpectFilter(bool regex, const FilterCase &c, QdStringRef delimiter, QdStringOptions options) {
  QdAutoRef<QdStringRef> source = QdTestString(c.source);
  QdAutoRef<QdStringRef> pattern = QdTestString(c.pattern);
  QdAutoRef<QdStringRef> result;
  uint32_t error = 0;
  bool ok = regex ? QdExecStringsExecFilterRegex(source, pattern, c.without, delimiter, options,
                                                 &result, &error)
                  : QdExecStringsExecFilterWildcard(source, pattern, c.without, delimiter, options,
                                                    &result, &error);
  // A failed ASSERT leaves only this helper, so the caller still goes on to its remaining cases.
  ASSERT_TRUE(ok) << c.pattern;
  EXPECT_EQ(QdTestText(result), c.expected) << c.source << " / " << c.pattern;
}

TEST(FilterTest, Wildcards) {
  const FilterCase cases[] = {
      {"", "*", false, ""},
      {"a,b,c", "b", false, "b"},
      {"a,b,c", "b", true, "a,c"},
      {"apple,pear,Apricot", "a*", false, "apple,Apricot"},  // caseless
      {"x,,y,", "", false, ","},                             // the empty pieces pass
  };
  for (const FilterCase &c : cases) ExpectFilter(false, c, kQdCommaString, 3);
  // With options 0 the capital counts, and "Apricot", kept by the same pattern above, is dropped.
  ExpectFilter(false, {"apple,Apricot", "a*", false, "apple"}, kQdCommaString, 0);
  // The Unicode path (a source with no native form) folds case as the native one does.
  QdAutoRef<QdStringRef> mixed = QdTestString(u"apple\n\u2603\nAvocado");
  QdAutoRef<QdStringRef> bracket = QdTestString("[A]*");
  QdAutoRef<QdStringRef> kept;
  uint32_t error_code = 0;
  ASSERT_TRUE(QdExecStringsExecFilterWildcard(mixed, bracket, false, kQdLineEndString, 3, &kept,
                                              &error_code));
  EXPECT_EQ(QdTestUnits(kept), u"apple\nAvocado");
  // The pattern needs the snowman and exactly one more character, which the first two lines have.
  // As `without` is true, only "z" is left.
  QdAutoRef<QdStringRef> wide = QdTestString(u"\u2603x\n\u2603y\nz");
  QdAutoRef<QdStringRef> pattern = QdTestString(u"\u2603?");
  QdAutoRef<QdStringRef> result;
  uint32_t error = 0;
  ASSERT_TRUE(
      QdExecStringsExecFilterWildcard(wide, pattern, true, kQdLineEndString, 3, &result, &error));
  EXPECT_EQ(QdTestText(result), "z");
}

TEST(FilterTest, RegularExpressions) {
  // The regular-expression cache is global, so it is emptied before and after to keep this test
  // apart from others that look at its slots.
  QdRegexCacheFlush();
  ExpectFilter(true, {"cat\ndog\ncow", "^c", false, "cat\ncow"}, kQdLineEndString, 3);
  ExpectFilter(true, {"cat\nDog\ncow", "d", true, "cat\ncow"}, kQdLineEndString, 3);
  // The pattern is the one used just above, now with case respected: "Dog" has no small "d", so
  // nothing is kept.
  ExpectFilter(true, {"cat\nDog", "d", false, ""}, kQdLineEndString, 0);
  QdAutoRef<QdStringRef> source = QdTestString("a");
  QdAutoRef<QdStringRef> bad = QdTestString("a)");
  QdAutoRef<QdStringRef> result;
  uint32_t error = 0;
  EXPECT_FALSE(
      QdExecStringsExecFilterRegex(source, bad, false, kQdLineEndString, 3, &result, &error));
  EXPECT_EQ(error, 301u);
  QdRegexCacheFlush();
}

// An array of one element under the key.
QdAutoRef<QdArrayRef> OneElement(QdNameRef key, const char *text) {
  QdAutoRef<QdArrayRef> array;
  EXPECT_TRUE(QdArrayCreateMutable(&array));
  QdAutoRef<QdStringRef> value = QdTestString(text);
  EXPECT_TRUE(QdArrayStoreValue(array, true, key, value));
  return array;
}

TEST(FilterTest, ArrayElements) {
  QdAutoRef<QdNameRef> key;
  ASSERT_TRUE(QdNameCreateWithNativeChars("Key", 3, &key));
  QdAutoRef<QdArrayRef> array = OneElement(key, "hello");
  QdAutoRef<QdStringRef> pattern = QdTestString("h*o");
  QdWildcardMatcher wildcard(pattern, array, 0);
  // The second argument chooses what is matched: false takes the element's value, true its key.
  // "hello" fits "h*o" and "Key" does not.
  EXPECT_TRUE(wildcard.matchElement(key, false));
  EXPECT_FALSE(wildcard.matchElement(key, true));
  QdAutoRef<QdStringRef> regex = QdTestString("^K");
  QdRegexMatcher matcher(regex, array, 0);
  QdAutoRef<QdStringRef> error;
  // The regular-expression matcher has to be compiled before its first match; the wildcard matcher
  // above is used directly.
  ASSERT_TRUE(matcher.compile(&error));
  EXPECT_TRUE(matcher.matchElement(key, true));
  EXPECT_FALSE(matcher.matchElement(key, false));
  QdRegexCacheFlush();
}

// An element that is itself an array is matched as the empty text, so "*" keeps it.
TEST(FilterTest, NestedArrayElementsMatchAsEmptyText) {
  QdAutoRef<QdNameRef> key;
  ASSERT_TRUE(QdNameCreateWithNativeChars("k", 1, &key));
  QdAutoRef<QdArrayRef> inner = OneElement(key, "x");
  QdAutoRef<QdArrayRef> outer;
  ASSERT_TRUE(QdArrayCreateMutable(&outer));
  ASSERT_TRUE(QdArrayStoreValue(outer, true, key, inner));
  // "*" alone would accept any text. "?*" needs at least one character, so its failure shows that
  // the nested array really counts as empty; "^$" below shows the same for regular expressions.
  const struct {
    const char *pattern;
    bool matches;
  } cases[] = {{"*", true}, {"", true}, {"?*", false}};
  for (const auto &c : cases) {
    QdAutoRef<QdStringRef> pattern = QdTestString(c.pattern);
    QdWildcardMatcher wildcard(pattern, outer, 0);
    EXPECT_EQ(wildcard.matchElement(key, false), c.matches) << c.pattern;
  }
  QdAutoRef<QdStringRef> regex = QdTestString("^$");
  QdRegexMatcher matcher(regex, outer, 0);
  QdAutoRef<QdStringRef> error;
  ASSERT_TRUE(matcher.compile(&error));
  EXPECT_TRUE(matcher.matchElement(key, false));
  QdRegexCacheFlush();
}

}  // namespace

namespace {

// A where-expression standing in for the script core's: each is longer than three characters;
// it fails (counting as false) for the text "boom".
bool LongerThanThree(void *context, QdValueRef each, bool *r_result) {
  EXPECT_GT(gErrorLock, 0);
  // The call is counted before anything can fail, so failed evaluations are included.
  ++*static_cast<int *>(context);
  QdAutoRef<QdStringRef> text;
  // On failure `r_result` is left unset; the false return alone tells the filter that there is no
  // answer.
  if (!QdExecValueCopyString(each, &text) || QdTestText(text) == "boom") return false;
  *r_result = QdStringGetLength(text) > 3;
  return true;
}

TEST(FilterTest, WhereExpressions) {
  int calls = 0;
  // The counter's address goes in as the context, so `calls` has to outlive each use of the
  // expression.
  const QdMatchExpression expression = {LongerThanThree, &calls};
  QdAutoRef<QdStringRef> source = QdTestString("tiny\nab\nboom\nlonger");
  QdAutoRef<QdStringRef> result;
  uint32_t error = 0;
  ASSERT_TRUE(QdExecStringsExecFilterExpression(source, expression, false, kQdLineEndString, 3,
                                                &result, &error));
  EXPECT_EQ(QdTestText(result), "tiny\nlonger");
  // One evaluation for each of the four lines. The check comes before the second filter run, which
  // uses the same counter.
  EXPECT_EQ(calls, 4);
  ASSERT_TRUE(QdExecStringsExecFilterExpression(source, expression, true, kQdLineEndString, 3,
                                                &result, &error));
  // A failed evaluation counts as no match, so "boom" is missing from the normal result and is
  // kept here, where the filter is inverted.
  EXPECT_EQ(QdTestText(result), "ab\nboom");

  QdAutoRef<QdNameRef> key;
  ASSERT_TRUE(QdNameCreateWithNativeChars("k", 1, &key));
  QdAutoRef<QdArrayRef> array = OneElement(key, "lengthy");
  QdExpressionMatcher matcher(expression, array, 0);
  // The expression sees the value "lengthy", seven characters, and then the key "k", which is too
  // short.
  EXPECT_TRUE(matcher.matchElement(key, false));
  EXPECT_FALSE(matcher.matchElement(key, true));
  EXPECT_EQ(gErrorLock, 0);
}

}  // namespace
