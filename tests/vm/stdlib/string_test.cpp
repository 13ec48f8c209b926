// Strings, characters and code units through the machine: clusters against code units,
// searches after and before a position, character codes up to 0x10FFFF and no further, and
// inout targets that hold nothing.
#include "tests/vm/stdlib/stdlib_fixture.h"

namespace {

// Calls the character, code unit and string handlers through the machine and compares what they
// leave behind with an expected text. Each test uses Bind to pick a module, a handler and one mode
// per argument, then passes the arguments to Run or Outcome. Outcome gives the text of the last
// argument, or "error: " and the message when the call fails. After a call the arguments can still
// be read through arguments_ and Shown, and a binding serves until the next Bind.
class StringTest : public StdlibTest {};

constexpr const char *kChar = "com.zortavel.char";
constexpr const char *kCodeunit = "com.zortavel.codeunit";
constexpr const char *kString = "com.zortavel.string";

// "e" followed by a combining acute accent: two code units, one character.
QdValueRef AccentedE() {
  // CC 81 is UTF-8 for U+0301, so three bytes become two UTF-16 code units and one character, and
  // no two ways of counting agree.
  return QdTestStr("e\xCC\x81");
}

TEST_F(StringTest, ClustersAreOneCharacter) {
  Bind(kChar, "QdCharEvalNumberOfCharsIn", "in out");
  EXPECT_EQ(Outcome({AccentedE(), QdTestNothing()}), "1");
  Bind(kCodeunit, "QdCodeunitEvalNumberOfCodeunitsIn", "in out");
  EXPECT_EQ(Outcome({AccentedE(), QdTestNothing()}), "2");
  Bind(kChar, "QdCharFetchCharOf", "in in out");
  ASSERT_TRUE(Run({QdTestInt(1), AccentedE(), QdTestNothing()})) << QdTestCaughtMessage();
  // The first character must bring its accent along; a fetch by code units would give length 1.
  EXPECT_EQ(QdStringGetLength(static_cast<QdStringRef>(arguments_[2].get())), 2u);
  Bind(kChar, "QdCharFetchCharRangeOf", "in in in out");
  // Characters 2 to 3 are the accented e and the x, which are code units 2 to 4. A range taken in
  // code units would lose the x.
  ASSERT_TRUE(Run({QdTestInt(2), QdTestInt(3), QdTestStr("ae\xCC\x81x"), QdTestNothing()}));
  EXPECT_EQ(Shown(3), "\"e\xCC\x81x\"");
  Bind(kChar, "QdCharEvalIsAmongTheCharsOf", "in in out");
  // The code unit e occurs in the target, but only inside a cluster, so it is not among the
  // characters.
  EXPECT_EQ(Outcome({QdTestStr("e"), AccentedE(), QdTestNothing()}), "false");
  EXPECT_EQ(Outcome({AccentedE(), QdTestStr("xe\xCC\x81"), QdTestNothing()}), "true");
  EXPECT_EQ(Outcome({QdTestStr("ab"), QdTestStr("ab"), QdTestNothing()}),
            "error: needle must be a single char");
}

TEST_F(StringTest, OffsetsCountFromTheWholeString) {
  // Results count from the start of the target, not of the search: b after position 1 of abcb is
  // 2. The position itself is left out, so a after 1 in abab is 3. A search before a position runs
  // backwards: the first a before 4 is at 3, the last at 1. No match and an empty needle both give
  // 0.
  const struct {
    const char *module, *handler;
    bool last;
    const char *needle;
    int32_t position;  // -99: no position
    const char *target, *expected;
  } cases[] = {
      {kChar, "QdCharEvalOffsetOfCharsAfter", false, "b", 1, "abcb", "2"},
      {kCodeunit, "QdCodeunitEvalOffsetOfCodeunitsAfter", false, "b", 1, "abcb", "2"},
      {kChar, "QdCharEvalOffsetOfCharsAfter", true, "b", 1, "abcb", "4"},
      {kChar, "QdCharEvalOffsetOfCharsAfter", false, "a", 1, "abab", "3"},
      {kChar, "QdCharEvalOffsetOfCharsBefore", false, "a", 4, "abab", "3"},
      {kChar, "QdCharEvalOffsetOfCharsBefore", true, "a", 4, "abab", "1"},
      {kCodeunit, "QdCodeunitEvalOffsetOfCodeunitsBefore", false, "a", 0, "abab",
       "error: chunk index out of range"},
      {kChar, "QdCharEvalOffsetOfChars", false, "x", -99, "abc", "0"},
      {kChar, "QdCharEvalOffsetOfChars", false, "", -99, "abc", "0"},
      {kChar, "QdCharEvalOffsetOfChars", false, "x", -99, "e\xCC\x81x", "2"},
      {kCodeunit, "QdCodeunitEvalOffsetOfCodeunits", false, "x", -99, "e\xCC\x81x", "3"},
  };
  for (const auto &c : cases) {
    std::vector<QdValueRef> arguments = {QdValueRetain(c.last ? kQdTrue : kQdFalse),
                                         QdTestStr(c.needle)};
    if (c.position != -99) arguments.push_back(QdTestInt(c.position));
    arguments.push_back(QdTestStr(c.target));
    arguments.push_back(QdTestNothing());
    // The mode text needs one entry per argument, so a position makes it five instead of four.
    Bind(c.module, c.handler, c.position != -99 ? "in in in in out" : "in in in out");
    EXPECT_EQ(Outcome(arguments), c.expected) << c.handler << " " << c.target;
  }
}

TEST_F(StringTest, CharacterCodes) {
  Bind(kChar, "QdStringEvalCharWithCode", "in out");
  ASSERT_TRUE(Run({QdTestInt(0x1F600), QdTestNothing()})) << QdTestCaughtMessage();
  EXPECT_EQ(QdTestUnits(static_cast<QdStringRef>(arguments_[1].get())), u"\U0001F600");
  ASSERT_TRUE(Run({QdTestInt(0x10FFFF), QdTestNothing()}));
  EXPECT_EQ(QdTestUnits(static_cast<QdStringRef>(arguments_[1].get())), u"\U0010FFFF");
  // Beyond the last code point a surrogate pair would encode something else.
  EXPECT_EQ(Outcome({QdTestInt(0x110000), QdTestNothing()}), "error: code out of range");
  // Here the pair arithmetic would give 0xD800 + (0x1F0000 >> 10) = 0xDFC0 as the leading half,
  // which lies in the trailing range.
  EXPECT_EQ(Outcome({QdTestInt(0x200000), QdTestNothing()}), "error: code out of range");
  // A lone surrogate is accepted and kept as one code unit. It is compared as units because it has
  // no valid UTF-8 form.
  ASSERT_TRUE(Run({QdTestInt(0xD800), QdTestNothing()}));
  EXPECT_EQ(QdTestUnits(static_cast<QdStringRef>(arguments_[1].get())), std::u16string(1, 0xD800));

  Bind(kChar, "QdStringEvalCodeOfChar", "in out");
  EXPECT_EQ(Outcome({QdTestStr("\xF0\x9F\x98\x80"), QdTestNothing()}), "128512");
  EXPECT_EQ(Outcome({QdTestStr("A"), QdTestNothing()}), "65");
  EXPECT_EQ(Outcome({QdTestStr("ab"), QdTestNothing()}), "error: not a single code character");
  EXPECT_EQ(Outcome({QdTestStr(""), QdTestNothing()}), "error: not a single code character");
}

TEST_F(StringTest, ChangesAndTargetsThatHoldNothing) {
  Bind(kString, "QdStringExecPutStringBefore", "in inout");
  // A target that holds nothing counts as an empty string here, not as an error.
  EXPECT_EQ(Outcome({QdTestStr("x"), QdTestNothing()}), "\"x\"");
  EXPECT_EQ(Outcome({QdTestStr("x"), QdTestStr("yz")}), "\"xyz\"");
  Bind(kString, "QdStringExecPutStringAfter", "in inout");
  EXPECT_EQ(Outcome({QdTestStr("x"), QdTestStr("yz")}), "\"yzx\"");
  Bind(kString, "QdStringExecReplace", "in in inout");
  EXPECT_EQ(Outcome({QdTestStr("a"), QdTestStr("xy"), QdTestStr("banana")}), "\"bxynxynxy\"");
  EXPECT_EQ(Outcome({QdTestStr("A"), QdTestStr("x"), QdTestStr("banana")}), "\"banana\"");
  Bind(kChar, "QdCharExecDeleteCharRangeOf", "in in inout");
  EXPECT_EQ(Outcome({QdTestInt(2), QdTestInt(3), QdTestStr("abcd")}), "\"ad\"");
  EXPECT_EQ(Outcome({QdTestInt(5), QdTestInt(5), QdTestStr("abcd")}),
            "error: chunk index out of range");
  // The failed delete leaves its inout target as it was.
  EXPECT_EQ(Shown(2), "\"abcd\"");
  Bind(kCodeunit, "QdCodeunitStoreLastCodeunitOf", "in inout");
  // The replacement may be longer than the one code unit it replaces: abc grows to four.
  EXPECT_EQ(Outcome({QdTestStr("XY"), QdTestStr("abc")}), "\"abXY\"");
  Bind(kChar, "QdStringExecReverseCharsOf", "inout");
  // The accent stays behind its e, so clusters are reversed and not code units. The expected
  // literal is split because b and a are hex digits and would be read into the \x81 escape.
  EXPECT_EQ(Outcome({QdTestStr("abe\xCC\x81")}),
            "\"e\xCC\x81"
            "ba\"");
}

TEST_F(StringTest, ComparisonsAndCase) {
  const struct {
    const char *handler;
    const char *left, *right, *expected;
  } cases[] = {
      {"QdStringEvalIsLessThan", "abc", "abd", "true"},
      {"QdStringEvalIsGreaterThan", "abc", "abd", "false"},
      {"QdStringEvalIsEqualTo", "ABC", "abc", "false"},
      {"QdStringEvalIsNotEqualTo", "ABC", "abc", "true"},
      {"QdStringEvalConcatenateWithSpace", "a", "b", "\"a b\""},
      {"QdStringEvalConcatenate", "a", "b", "\"ab\""},
  };
  for (const auto &c : cases) {
    Bind(kString, c.handler, "in in out");
    EXPECT_EQ(Outcome({QdTestStr(c.left), QdTestStr(c.right), QdTestNothing()}), c.expected)
        << c.handler;
  }
  Bind(kString, "QdStringEvalUppercaseOf", "in out");
  // Full case mapping: the ligature fi is two capitals.
  EXPECT_EQ(Outcome({QdTestStr("\xEF\xAC\x81x"), QdTestNothing()}), "\"FIX\"");
  Bind(kCodeunit, "QdCodeunitEvalBeginsWith", "in in out");
  EXPECT_EQ(Outcome({QdTestStr("abc"), QdTestStr("ab"), QdTestNothing()}), "true");
}

TEST_F(StringTest, IterationByCharacters) {
  Bind(kChar, "QdCharRepeatForEachChar", "inout:pointer out in");
  QdAutoRef<QdValueRef> iterator(QdTestNothing());
  std::vector<std::string> seen;
  // Two characters take three calls, the last of which does not return true. The bound of five
  // stops an iteration that would never end.
  for (int step = 0; step < 5; step++) {
    ASSERT_TRUE(Run({QdValueRetain(iterator), QdTestNothing(), QdTestStr("ae\xCC\x81")}))
        << QdTestCaughtMessage();
    if (ShownResult() != "true") break;
    seen.push_back(Shown(1));
    // The iterator that the call left in its inout argument feeds the next call. It is retained
    // because the next Run replaces the arguments.
    iterator.reset(QdValueRetain(arguments_[0].get()));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"\"a\"", "\"e\xCC\x81\""}));
}

}  // namespace
