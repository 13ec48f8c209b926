// The arithmetic, combine and split, and key-set commands run in a handler: results stored back,
// arrays element by element, the words between operands optional, the parse and execution
// error codes, and operands left alone on failure. Also the div, mod and wrap operators with
// negative operands.
#include "engine/syntax/array_commands.h"

#include <string>

#include "engine/commands/exec_value_types.h"
#include "engine/script/syntax_factory.h"
#include "tests/engine/syntax/eval_fixture.h"

namespace {

// Runs array, arithmetic and set commands one at a time against the evaluation fixture's handler
// and checks the variables they leave behind. Text goes through Run, which looks up the command
// word, parses the rest and executes it, reducing the outcome to a short string. Fill builds
// arrays with split and Elements reads them back with combine, so a fault in either of those shows
// up in nearly all the array tests here. Variables persist between commands within a test, so many
// expected values depend on the commands before them. The last test calls the strict type
// predicates directly instead.
class ArrayCommandsTest : public EvalTest {
 protected:
  // Parses and runs one command: "" on success, else "parse N" or "error N".
  std::string Run(const std::string &script) {
    QdScriptPoint point(nullptr, nullptr, Utf8(script));
    // Ties the parse to the fixture's handler, so that names in the command resolve to the
    // variables that Set created and Eval reads.
    point.setHandler(&handler);
    QdTokenClass token_class;
    // Takes the command word as the current token, which is what the lookup then searches for;
    // parse continues from there.
    if (point.next(token_class) != kQdParseStatusNormal) return "no command";
    const QdKeywordEntry *row = nullptr;
    if (point.lookup(kQdKeywordTableCommands, row) != kQdParseStatusNormal || row == nullptr)
      return "no command";
    QdStatement *statement = QdNewStatement(row->which);
    std::string result;
    // A command that fails to parse is not executed, so a "parse N" outcome also means that its
    // operands were not touched.
    if (statement->parse(point) != kQdParseStatusNormal) {
      result = "parse " + FirstCode(gParseErrors);
    } else {
      // The context is shared by all the commands of a test. Without this reset, the error status
      // of an earlier expected failure could be taken for a failure of this command.
      ctx.setStatus(kQdExecStatusNormal);
      statement->exec(ctx);
      if (ctx.hasError()) result = "error " + FirstCode(gExecErrors);
    }
    // The statement belongs to this helper and is freed on every outcome, parse failures included.
    delete statement;
    return result;
  }

  // The variable's elements as "key=value" lines in key order, through combine.
  std::string Elements(const std::string &variable) {
    // Combine replaces its variable with text, so it works on a copy in tShow and the array being
    // inspected stays an array. The argument may be any expression, such as an element that is
    // itself an array.
    Set("tShow", variable);
    EXPECT_EQ(Run("combine tShow with \";\" and \"=\""), "");
    return Eval("tShow");
  }

  // A variable filled from "k=v;k=v" text.
  void Fill(const std::string &variable, const std::string &pairs) {
    // Set takes an expression, hence the added quotes; the pairs must not contain a quote
    // themselves. Split then turns the text into an array in place, with the values stored as
    // text.
    Set(variable, "\"" + pairs + "\"");
    // A failed ASSERT here returns only from Fill; the calling test carries on with whatever the
    // variable then holds.
    ASSERT_EQ(Run("split " + variable + " with \";\" and \"=\""), "");
  }
};

TEST_F(ArrayCommandsTest, DivModAndWrapTakeTheSignsTheirRulesGive) {
  // Div truncates toward zero: -7 div 2 is -3.5, giving -3. Mod takes the sign of the left
  // operand. Wrap works on magnitudes from 1 up to the divisor and then applies the left operand's
  // sign: for -5 wrap 5, (5 - 1) mod 5 + 1 is 5, giving -5, while -6 wrap 5 gives (6 - 1) mod 5 +
  // 1 = 1, so -1.
  const EvalCase cases[] = {
      {"-7 div 2", "-3"},  {"7 div -2", "-3"},  {"-7 div -2", "3"},  {"-1 div 3", "0"},
      {"-7 mod 3", "-1"},  {"7 mod -3", "1"},   {"-7 mod -3", "-1"}, {"-6 mod 3", "0"},
      {"-7 wrap 3", "-1"}, {"7 wrap -3", "1"},  {"-5 wrap 5", "-5"}, {"-6 wrap 5", "-1"},
      {"-3 wrap 5", "-3"}, {"-7 div 0", "error 153"}, {"-7 mod 0", "error 153"},
      {"-7 wrap 0", "error 153"},
  };
  ExpectAll(cases);
}

TEST_F(ArrayCommandsTest, ArithmeticCommandsStoreIntoTheVariable) {
  Set("x", "5");
  // The rows form a chain starting from 5, so they cannot be reordered: 8, 7, 21, 10.5, 3.5, 7,
  // 10, 20. "divide x 2" has no joining word at all, and "into" and "at" are accepted like "by",
  // without swapping the operands.
  struct {
    const char *command, *expected;
  } cases[] = {
      {"add 3 to x", "8"},          {"subtract 1 from x", "7"}, {"multiply x by 3", "21"},
      {"divide x 2", "10.5"},       {"divide x into 3", "3.5"}, {"multiply x at 2", "7"},
      {"add 1 + 2 to x", "10"},     {"subtract -10 from x", "20"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Run(c.command), "") << c.command;
    EXPECT_EQ(Eval("x"), c.expected) << c.command;
  }
}

TEST_F(ArrayCommandsTest, ArithmeticOnArraysAndElements) {
  Fill("a", "1=1;2=2");
  Fill("b", "1=10;2=20");
  EXPECT_EQ(Run("add 5 to a"), "");
  EXPECT_EQ(Elements("a"), "1=6;2=7");
  EXPECT_EQ(Run("add a to b"), "");
  EXPECT_EQ(Elements("b"), "1=16;2=27");
  // Elements are paired by key, using the results so far: 16 * 6 = 96 and 27 * 7 = 189.
  EXPECT_EQ(Run("multiply b by a"), "");
  EXPECT_EQ(Elements("b"), "1=96;2=189");
  EXPECT_EQ(Run("subtract 1 from a[2]"), "");
  EXPECT_EQ(Elements("a"), "1=6;2=6");
  Set("x", "1");
  // An array cannot be combined into a plain number. Add and subtract report this with different
  // codes, and x keeps its value.
  EXPECT_EQ(Run("add a to x"), "error 12");
  EXPECT_EQ(Run("subtract a from x"), "error 581");
  EXPECT_EQ(Eval("x"), "1");
}

// Keys of the source missing from the destination are added; a destination with keys the
// source lacks is refused.
TEST_F(ArrayCommandsTest, ArraysCombineElementByElement) {
  Set("tSum[\"a\"]", "1");
  Set("tSum[\"b\"]", "2");
  Set("tMore[\"a\"]", "10");
  Set("tMore[\"b\"]", "20");
  Set("tMore[\"c\"]", "30");
  Set("tOne[\"a\"]", "1");
  // Key c exists only in the source, so it counts as 0 in the destination and becomes 30.
  EXPECT_EQ(Run("add tMore to tSum"), "");
  EXPECT_EQ(Elements("tSum"), "a=11;b=22;c=30");
  // The reverse case: tMore has b and c, which tOne lacks, so the command is refused.
  EXPECT_EQ(Run("add tOne to tMore"), "error 8");
  EXPECT_EQ(Run("multiply tSum by 2"), "");
  EXPECT_EQ(Elements("tSum"), "a=22;b=44;c=60");
  EXPECT_EQ(Run("add 1 to tSum[\"a\"]"), "");
  EXPECT_EQ(Eval("tSum[\"a\"]"), "23");
}

// An element named by text (a literal, or a variable holding a word) is read and written by
// that text under the key rules: a caseless match keeps the spelling first stored, an index's
// text is the index's key, a missing element counts as 0, and a failure leaves the element.
TEST_F(ArrayCommandsTest, ArithmeticOnElementsNamedByText) {
  Set("a[\"Foo\"]", "1");
  Set("k", "\"bar\"");
  Set("w", "\"abc\"");
  // Each row starts from the array left by the row before. Elements come out in an order where
  // digits precede capitals and capitals precede small letters, which is why Foo is listed before
  // bar. "3" and 1 + 2 name the same element, so that one goes from 1 to 2.
  const struct {
    const char *command, *expected, *elements;
  } cases[] = {
      {"add 1 to a[\"foo\"]", "", "Foo=2"},
      {"add 2 to a[k]", "", "Foo=2;bar=2"},
      {"multiply a[\"b\" & \"ar\"] by 5", "", "Foo=2;bar=10"},
      {"add 1 to a[\"3\"]", "", "3=1;Foo=2;bar=10"},
      {"add 1 to a[1 + 2]", "", "3=2;Foo=2;bar=10"},
      {"subtract 4 from a[\"new\"]", "", "3=2;Foo=2;bar=10;new=-4"},
      {"divide a[k] by 0", "error 153", "3=2;Foo=2;bar=10;new=-4"},
      {"add a to a[k]", "error 12", "3=2;Foo=2;bar=10;new=-4"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Run(c.command), c.expected) << c.command;
    EXPECT_EQ(Elements("a"), c.elements) << c.command;
  }
  Set("a[\"t\"]", "\"text\"");
  EXPECT_EQ(Run("add 1 to a[\"t\"]"), "error 9");
  EXPECT_EQ(Eval("a[\"t\"]"), "text");
  // The key is read before the variable becomes an array.
  EXPECT_EQ(Run("add 1 to w[w]"), "");
  EXPECT_EQ(Elements("w"), "abc=1");
  ctx.setCaseSensitive(true);
  // With case sensitivity on, FOO no longer matches Foo: a new element starts from 0 and becomes
  // 1, while Foo keeps its 2.
  EXPECT_EQ(Run("add 1 to a[\"FOO\"]"), "");
  EXPECT_EQ(Eval("a[\"FOO\"]"), "1");
  EXPECT_EQ(Eval("a[\"Foo\"]"), "2");
  EXPECT_EQ(Run("add 1 to a[\"Foo\"]"), "");
  EXPECT_EQ(Eval("a[\"Foo\"]"), "3");
  EXPECT_EQ(Eval("a[\"FOO\"]"), "1");
}

TEST_F(ArrayCommandsTest, ArithmeticFailuresLeaveTheDestination) {
  Set("x", "4");
  Set("t", "\"abc\"");
  // The code tells which operand was at fault: text as the source of add gives 10, as its
  // destination 9. A literal as destination is already rejected by the parser, with a code that
  // differs between subtract and multiply.
  const struct {
    const char *command, *expected;
  } cases[] = {
      {"divide x by 0", "error 153"},   {"add t to x", "error 10"},
      {"add 1 to t", "error 9"},        {"multiply t by 2", "error 333"},
      {"divide x by t", "error 149"},   {"add 1 to", "parse 6"},
      {"subtract 1 from 7", "parse 404"}, {"multiply 3 by x", "parse 252"},
  };
  for (const auto &c : cases) EXPECT_EQ(Run(c.command), c.expected) << c.command;
  EXPECT_EQ(Eval("x"), "4");
  EXPECT_EQ(Eval("t"), "abc");
}

// An element that is no number fails the command with its destination's code, and the array
// stays as it was.
TEST_F(ArrayCommandsTest, AnArrayElementThatIsNoNumberFailsWithTheDestinationsCode) {
  const struct {
    const char *command, *expected;
  } cases[] = {
      {"add 1 to t", "error 9"},        {"subtract 1 from t", "error 578"},
      {"multiply t by 2", "error 333"}, {"divide t by 2", "error 148"},
      {"add 1 to u[\"k\"]", "error 9"},
  };
  for (const auto &c : cases) {
    // Element a could be computed and only b fails, so an unchanged "a=1" shows that no partial
    // result is kept.
    Fill("t", "a=1;b=x");
    ASSERT_EQ(Run("put t into u[\"k\"]"), "");
    // Empties the list after the setup commands, so that the code read next can only come from the
    // command under test.
    gExecErrors->clear();
    EXPECT_EQ(Run(c.command), c.expected) << c.command;
    // Both arrays are checked whichever one was the target, since u["k"] was filled from t and a
    // change to one must not appear in the other.
    EXPECT_EQ(Elements("t"), "a=1;b=x") << c.command;
    EXPECT_EQ(Elements("u[\"k\"]"), "a=1;b=x") << c.command;
  }
}

TEST_F(ArrayCommandsTest, ArithmeticIntoTextChunksOfAVariable) {
  Set("x", "\"1,2,3\" & return & \"40\"");
  // The rows build on each other. Items are separated by commas only, so the last row sees "0.25",
  // "3" and "2.5", return, "80" as three items; reaching item 5 adds two commas, and the missing
  // item counts as 0, giving 2.
  const struct {
    const char *command, *expected;
  } cases[] = {
      {"add 1 to item 2 of x", "1,3,3\n40"},
      {"subtract 0.5 from item 3 of line 1 of x", "1,3,2.5\n40"},
      {"multiply line 2 of x by 2", "1,3,2.5\n80"},
      {"divide item 1 of x into 4", "0.25,3,2.5\n80"},
      {"add 2 to item 5 of x", "0.25,3,2.5\n80,,2"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Run(c.command), "") << c.command;
    EXPECT_EQ(Eval("x"), c.expected) << c.command;
  }
  // A chunk whose text is no number fails before anything is written.
  Set("t", "\"a,b\"");
  EXPECT_EQ(Run("add 1 to item 2 of t"), "error 9");
  EXPECT_EQ(Run("multiply item 1 of t by 2"), "error 333");
  EXPECT_EQ(Run("divide item 2 of x by 0"), "error 153");
  EXPECT_EQ(Eval("t"), "a,b");
  EXPECT_EQ(Eval("x"), "0.25,3,2.5\n80,,2");
}

TEST_F(ArrayCommandsTest, SplitAndCombineRoundTripATwoDimensionalArray) {
  // Rows by line, cells by tab: split by column makes columns, combine by column remakes rows.
  Set("t", "\"a\" & tab & \"b\" & tab & \"c\" & return & \"d\" & tab & \"e\" & tab & \"f\"");
  EXPECT_EQ(Run("split t by column"), "");
  EXPECT_EQ(Eval("t[1]"), "a\nd");
  EXPECT_EQ(Eval("t[3]"), "c\nf");
  EXPECT_EQ(Run("combine t by column"), "");
  EXPECT_EQ(Eval("t"), "a\tb\tc\nd\te\tf");

  // A nested key form through two delimiters round-trips key and element.
  Set("u", "\"r1,c1=x\" & return & \"r1,c2=y\" & return & \"r2,c1=z\"");
  // Return separates the entries and "=" ends each key, so the comma is just part of a key such as
  // "r1,c2".
  EXPECT_EQ(Run("split u by return and \"=\""), "");
  EXPECT_EQ(Eval("u[\"r1,c2\"]"), "y");
  EXPECT_EQ(Run("combine u using return and \"=\""), "");
  EXPECT_EQ(Eval("u"), "r1,c1=x\nr1,c2=y\nr2,c1=z");
}

TEST_F(ArrayCommandsTest, CombineAndSplitForms) {
  Set("t", "\"a,b,a\"");
  // As a set, each distinct item becomes a key holding true, so the repeated a leaves one element.
  EXPECT_EQ(Run("split t using comma as set"), "");
  EXPECT_EQ(Elements("t"), "a=true;b=true");
  // Keys sort as text, so 10 follows 1.
  Set("n", "empty");
  for (int i = 1; i <= 10; ++i) Set("n[" + std::to_string(i) + "]", "\"v" + std::to_string(i) + "\"");
  EXPECT_EQ(Run("combine n by row"), "");
  EXPECT_EQ(Eval("n"), "v1\nv10\nv2\nv3\nv4\nv5\nv6\nv7\nv8\nv9");
  // Split by row numbers the lines afresh from 1. The round trip therefore does not restore the
  // old keys: v10, second in text order, is now element 2.
  EXPECT_EQ(Run("split n by row"), "");
  EXPECT_EQ(Eval("n[2]"), "v10");
  // Columns of 2, 3 and 1 lines give 3 rows with empty cells kept.
  Set("c[1]", "\"a\" & return & \"b\"");
  Set("c[2]", "\"c\" & return & \"d\" & return & \"e\"");
  Set("c[3]", "\"f\"");
  EXPECT_EQ(Run("combine c by column"), "");
  EXPECT_EQ(Eval("c"), "a\tc\tf\nb\td\t\n\te\t");
  // The keys skip 3, and combine by column then gives empty text without reporting an error.
  Fill("g", "1=a;2=b;4=c");
  EXPECT_EQ(Run("combine g by column"), "");
  EXPECT_EQ(Eval("g"), "");
  // Keys starting at 0 do fail, but with no code, hence the expected text that ends right after
  // "error ".
  Fill("h", "0=a;1=b");
  EXPECT_EQ(Run("combine h by column"), "error ");
  const struct {
    const char *command, *expected;
  } errors[] = {
      {"split t by comma and colon as set", "parse 523"},
      {"combine t with comma as list", "parse 523"},
      {"split 3 by comma", "parse 14"},
      {"combine t comma", "parse 15"},
  };
  for (const auto &c : errors) EXPECT_EQ(Run(c.command), c.expected) << c.command;
}

TEST_F(ArrayCommandsTest, UnionAndIntersectWithOverlappingKeys) {
  Fill("a", "k1=a1;k2=a2");
  Fill("b", "k2=b2;k3=b3");
  // For the shared key k2 the left operand's value is kept, here and in intersect; b contributes
  // only the keys that a lacks.
  EXPECT_EQ(Run("union a with b"), "");
  EXPECT_EQ(Elements("a"), "k1=a1;k2=a2;k3=b3");
  Fill("a", "k1=a1;k2=a2");
  EXPECT_EQ(Run("intersect a with b"), "");
  EXPECT_EQ(Elements("a"), "k2=a2");
  Fill("a", "k1=a1;k2=a2");
  EXPECT_EQ(Run("difference a with b"), "");
  EXPECT_EQ(Elements("a"), "k1=a1");
  Fill("a", "k1=a1;k2=a2");
  EXPECT_EQ(Run("symmetric difference a with b"), "");
  EXPECT_EQ(Elements("a"), "k1=a1;k3=b3");
  Fill("a", "k1=a1;k2=a2");
  // Both the word "difference" and the word "with" can be left out.
  EXPECT_EQ(Run("symmetric a b"), "");
  EXPECT_EQ(Elements("a"), "k1=a1;k3=b3");
  // Into another variable: the left operand stays.
  Fill("a", "k1=a1;k2=a2");
  // Here z has not been set yet and the command does not parse; the same text is accepted once z
  // has a value.
  EXPECT_EQ(Run("intersect a with b into z"), "parse 14");
  Set("z", "empty");
  EXPECT_EQ(Run("intersect a with b into z"), "");
  EXPECT_EQ(Elements("z"), "k2=a2");
  EXPECT_EQ(Elements("a"), "k1=a1;k2=a2");
}

TEST_F(ArrayCommandsTest, SetOperationsOnNonArraysAndCase) {
  Fill("a", "k=1");
  Set("e", "empty");
  // A value that is not an array acts as one with no keys: union copies everything from the other
  // side, intersect leaves nothing, and difference with 3 removes nothing.
  EXPECT_EQ(Run("union e with a"), "");
  EXPECT_EQ(Elements("e"), "k=1");
  EXPECT_EQ(Run("intersect a with \"\""), "");
  EXPECT_EQ(Eval("a"), "");
  Fill("a", "k=1");
  EXPECT_EQ(Run("difference a with 3"), "");
  EXPECT_EQ(Elements("a"), "k=1");
  Fill("c", "K=2");
  // K matches k without regard to case, and the result keeps the left side's spelling and value.
  EXPECT_EQ(Run("intersect a with c"), "");
  EXPECT_EQ(Elements("a"), "k=1");
  ctx.setCaseSensitive(true);
  EXPECT_EQ(Run("intersect a with c"), "");
  EXPECT_EQ(Elements("a"), "");
  ctx.setCaseSensitive(false);
}

TEST_F(ArrayCommandsTest, RecursiveUnionAndIntersect) {
  Fill("a", "x=1");
  Fill("inner", "p=1;q=2");
  Set("a[\"n\"]", "inner");
  Set("b[\"n\"]", "inner");
  Set("b[\"n\"][\"r\"]", "3");
  Set("b[\"n\"][\"p\"]", "9");
  // Key n is in both arrays, so a plain union would leave a's n alone. Going down into it adds r
  // from b, while p keeps a's 1 over b's 9.
  EXPECT_EQ(Run("union a with b recursively"), "");
  EXPECT_EQ(Eval("a[\"n\"][\"r\"]"), "3");
  EXPECT_EQ(Eval("a[\"n\"][\"p\"]"), "1");
  // Replaces b's nested array with a plain value, so the intersect meets an array on one side
  // only.
  Set("b[\"n\"]", "5");
  EXPECT_EQ(Run("intersect a with b recursively"), "");
  EXPECT_EQ(Eval("a[\"n\"]"), "");
  const struct {
    const char *command, *expected;
  } cases[] = {
      {"difference a with b recursively", "parse 580"},
      {"intersect (a) with b", "parse 581"},
  };
  for (const auto &c : cases) EXPECT_EQ(Run(c.command), c.expected) << c.command;
}

TEST_F(ArrayCommandsTest, AnEmptyVariableIsStrictlyNotAnArray) {
  Set("v", "empty");
  QdAutoRef<QdValueRef> value;
  ASSERT_TRUE(ctx.evalExprAsValue(Parse("v"), 1, &value));
  // The strict tests look at the type a value has now, without converting. An empty variable is
  // thus a string here, although union accepts it as an array without keys.
  EXPECT_FALSE(QdExecEngineEvalIsStrictlyAnArray(value));
  EXPECT_TRUE(QdExecEngineEvalIsStrictlyAString(value));
  EXPECT_TRUE(QdExecEngineEvalIsStrictlyAnArray(kQdEmptyArray));
  Fill("w", "1=5;2=2.5");
  ASSERT_TRUE(ctx.evalExprAsValue(Parse("w"), 1, &value));
  EXPECT_TRUE(QdExecEngineEvalIsStrictlyAnArray(value));
  QdAutoRef<QdNumberRef> integer, real;
  ASSERT_TRUE(QdNumberCreateWithInteger(6, &integer) && QdNumberCreateWithReal(2.5, &real));
  EXPECT_TRUE(QdExecEngineEvalIsStrictlyAnInteger(integer));
  // An integer is not counted as a real, even though both are numbers.
  EXPECT_FALSE(QdExecEngineEvalIsStrictlyAReal(integer));
  EXPECT_TRUE(QdExecEngineEvalIsStrictlyAReal(real));
  EXPECT_FALSE(QdExecEngineEvalIsStrictlyAString(integer));
  EXPECT_TRUE(QdExecEngineEvalIsStrictlyABoolean(kQdTrue));
  EXPECT_TRUE(QdExecEngineEvalIsStrictlyNothing(kQdNull));
  EXPECT_TRUE(QdExecEngineEvalIsStrictlyABinaryString(kQdEmptyData));
}

}  // namespace
