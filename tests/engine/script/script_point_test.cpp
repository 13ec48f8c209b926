// The tokenizer: how scripts split into tokens, comments, continued lines and statements, the
// lines and columns it counts, backing up, keyword look-ups and its two parse errors.
#include "engine/script/script_point.h"

#include <string>
#include <vector>

#include "script_fixture.h"

namespace {

// Tokens flattens a whole script into one list for the table test; Next reads a single token, for
// tests that look at the point between two reads.
class ScriptPointTest : public ScriptTest {
 protected:
  // Each token as "text" (strings quoted as «text»), each statement end as "|", up to the end.
  static std::vector<std::string> Tokens(const std::string &script) {
    QdScriptPoint point(nullptr, nullptr, Utf8(script));
    std::vector<std::string> tokens;
    // The bound turns a tokenizer that stops advancing into a test failure instead of an endless
    // loop.
    for (int guard = 0; guard < 1000; ++guard) {
      QdTokenClass token_class;
      QdParseStatus status = point.next(token_class);
      if (status == kQdParseStatusEndOfFile) return tokens;
      if (status == kQdParseStatusError) {
        tokens.push_back("error");
        return tokens;
      }
      if (status == kQdParseStatusEndOfLine) {
        tokens.push_back("|");
        // A statement end is passed by this call. When nothing follows it, the list ends with the
        // "|" already added.
        if (point.skipToEndOfLine() == kQdParseStatusEndOfFile) return tokens;
        continue;
      }
      std::string text = Text(point.getTokenString());
      // The marks keep a string apart from the same characters outside quotes, so "a;b" in quotes
      // cannot pass for three tokens.
      tokens.push_back(token_class == kQdTokenClassQuote ? "«" + text + "»" : text);
    }
    ADD_FAILURE() << "no end";
    return tokens;
  }

  // Folds the status into the returned text: "|" for a statement end, "end" for the end of the
  // script and "error" for a parse error. The class is handed out for those too.
  static std::string Next(QdScriptPoint &point, QdTokenClass *r_class = nullptr) {
    QdTokenClass token_class;
    QdParseStatus status = point.next(token_class);
    if (r_class != nullptr) *r_class = token_class;
    switch (status) {
      case kQdParseStatusNormal:
        return Text(point.getTokenString());
      case kQdParseStatusEndOfLine:
        return "|";
      case kQdParseStatusEndOfFile:
        return "end";
      default:
        return "error";
    }
  }
};

using TokenList = std::vector<std::string>;

TEST_F(ScriptPointTest, StatementWithStringAndCommentSplitsIntoItsTokens) {
  QdScriptPoint point(nullptr, nullptr, Utf8("put \"a;b\" into x -- c\nnext"));
  QdTokenClass token_class;
  EXPECT_EQ(Next(point, &token_class), "put");
  EXPECT_EQ(token_class, kQdTokenClassIdentifier);
  EXPECT_EQ(Next(point, &token_class), "a;b");
  EXPECT_EQ(token_class, kQdTokenClassQuote);
  // The length counts the three units of a;b and leaves out the quotes around them.
  EXPECT_EQ(point.getTokenLength(), 3u);
  EXPECT_EQ(Next(point), "into");
  EXPECT_EQ(Next(point), "x");
  EXPECT_EQ(Next(point, &token_class), "|");
  EXPECT_EQ(token_class, kQdTokenClassEndOfLine);
  // A statement end is reported while the point is still on its own line; the count is 2 once a
  // token of the next line has been read.
  EXPECT_EQ(point.getLine(), 1);
  EXPECT_EQ(point.skipToEndOfLine(), kQdParseStatusNormal);
  EXPECT_EQ(Next(point), "next");
  EXPECT_EQ(point.getLine(), 2);
  EXPECT_EQ(Next(point), "end");
}

TEST_F(ScriptPointTest, TokensSplitAsTheCharacterClassesSay) {
  struct Case {
    const char *script;
    TokenList tokens;
  };
  // Some rows turn on one character: "a--b" starts a comment while "a - - b" is two minus signs,
  // "<=" is one token while "< =" is two, and "12abc" stays whole because its letters are
  // hexadecimal digits while "12g" splits. After a backslash the rest of the line is dropped and
  // the statement goes on with the next line.
  const Case kCases[] = {
      {"a # c\nb", {"a", "|", "b"}},
      {"a // c\nb", {"a", "|", "b"}},
      {"a--b\nc", {"a", "|", "c"}},
      {"a -- b", {"a"}},
      {"a - - b", {"a", "-", "-", "b"}},
      {"x = 1; y = 2", {"x", "=", "1", "|", "y", "=", "2"}},
      {"put \"a;b\" into x; go", {"put", "«a;b»", "into", "x", "|", "go"}},
      {"put a \\ ignored\ninto b", {"put", "a", "into", "b"}},
      {"0x1F 1e+5 1.2.3 12abc 12g 1d", {"0x1F", "1e+5", "1.2.3", "12abc", "12", "g", "1d"}},
      {"$# $x don't", {"$#", "$x", "don't"}},
      {"a<=b < = c <> &&d", {"a", "<=", "b", "<", "=", "c", "<>", "&&", "d"}},
      {"x==y", {"x", "==", "y"}},
      {"a\xC2\xA0"
       "b",
       {"a", "b"}},
      {"a\xE2\x89\xA0"
       "b",
       {"a", "\xE2\x89\xA0", "b"}},
      {"what? x.y2 \xCE\xB1\xCE\xB2 caf\xC3\xA9",
       {"what?", "x.y2", "\xCE\xB1\xCE\xB2", "caf\xC3\xA9"}},
      {"f(a,b)[1]{}", {"f", "(", "a", ",", "b", ")", "[", "1", "]", "{", "}"}},
      {"a /* x */ b", {"a", "b"}},
      {"\xF0\x90\x90\x80z \xF0\x9F\x98\x80", {"\xF0\x90\x90\x80z", "\xF0\x9F\x98\x80"}},
  };
  for (const Case &c : kCases) EXPECT_EQ(Tokens(c.script), c.tokens) << c.script;
}

TEST_F(ScriptPointTest, EachLineEndCountsOneLine) {
  for (const char *script : {"a\rb\nc\r\nd", "a\nb\rc\r\nd"}) {
    QdScriptPoint point(nullptr, nullptr, Utf8(script));
    for (uint16_t line = 1; line <= 4; ++line) {
      QdTokenClass token_class;
      ASSERT_EQ(point.next(token_class), kQdParseStatusNormal);
      EXPECT_EQ(point.getLine(), line) << script;
      EXPECT_EQ(point.next(token_class),
                line < 4 ? kQdParseStatusEndOfLine : kQdParseStatusEndOfFile);
      point.skipToEndOfLine();
    }
  }
}

TEST_F(ScriptPointTest, ColumnsCountCodeUnitsAndErrorsSitAtTheTokenBefore) {
  QdScriptPoint point(nullptr, nullptr, Utf8("ab /* c\n */ de /* x */ f"));
  EXPECT_EQ(Next(point), "ab");
  EXPECT_EQ(point.getColumn(), 3);
  EXPECT_EQ(Next(point), "de");
  EXPECT_EQ(point.getLine(), 2);
  EXPECT_EQ(point.getColumn(), 7);  // " */ de" brings column 1 to 7
  EXPECT_EQ(Next(point), "f");
  EXPECT_EQ(point.getColumn(), 17);  // the comment's seven units count once
  // A node's position is the start of the token before the current one; a parse error points
  // at the token it names.
  EXPECT_EQ(point.getErrorLine(), 2);
  EXPECT_EQ(point.getErrorColumn(), 5);
  EXPECT_EQ(point.getTokenColumn(), 16);
  gParseErrors->addAtPoint(100, point);
  EXPECT_EQ(ListText(gParseErrors), "100,2,16,f");
  gParseErrors->clear();
  // After backing up the point stands in front of "f", and the token column must still be 16.
  point.backup();
  EXPECT_EQ(point.getTokenColumn(), 16);
}

// Two steps back are possible. In "put 12 into x" the word "into" starts at column 8 and "12" at
// column 5, so the first step lands on 8, the second on 5, and reading goes on from there as if
// nothing had happened.
TEST_F(ScriptPointTest, BackupReturnsToTheTokenAndThenToTheOneBefore) {
  QdScriptPoint point(nullptr, nullptr, Utf8("put 12 into x"));
  EXPECT_EQ(Next(point), "put");
  EXPECT_EQ(Next(point), "12");
  EXPECT_EQ(Next(point), "into");
  point.backup();
  EXPECT_EQ(point.getTokenLength(), 0u);
  EXPECT_EQ(point.getColumn(), 8);
  point.backup();
  EXPECT_EQ(point.getColumn(), 5);
  EXPECT_EQ(Next(point), "12");
  EXPECT_EQ(Next(point), "into");
  EXPECT_EQ(Next(point), "x");
}

TEST_F(ScriptPointTest, BackingUpOverAContinuedLineKeepsAPositiveColumn) {
  QdScriptPoint point(nullptr, nullptr, Utf8("put \\\n  x"));
  EXPECT_EQ(Next(point), "put");
  EXPECT_EQ(Next(point), "x");
  EXPECT_EQ(point.getColumn(), 4);
  point.backup();
  point.backup();  // to "put", a line above
  // The two checks ask for a column from 1 to 3, not for an exact one, since the point has gone
  // back to a line whose columns are counted separately.
  EXPECT_GE(point.getColumn(), 1);
  EXPECT_LT(point.getColumn(), 4);
  EXPECT_EQ(Next(point), "put");
}

TEST_F(ScriptPointTest, CopiesContinueFromWhereTheyWereMade) {
  QdScriptPoint point(nullptr, nullptr, Utf8("one two three"));
  EXPECT_EQ(Next(point), "one");
  QdScriptPoint saved;
  saved.initCopy(point);
  // A copy takes the position but not the class of the token last read.
  EXPECT_EQ(saved.getTokenClass(), kQdTokenClassOther);
  EXPECT_EQ(Next(point), "two");
  EXPECT_EQ(Next(point), "three");
  point.assign(saved);
  // After the assignment both points stand behind "one", and each reads "two" for itself: moving
  // one does not move the other.
  EXPECT_EQ(Next(point), "two");
  EXPECT_EQ(Next(saved), "two");
}

TEST_F(ScriptPointTest, UnterminatedCommentIsError267AtItsStart) {
  QdScriptPoint point(nullptr, nullptr, Utf8("put x /* never\n closed"));
  EXPECT_EQ(Next(point), "put");
  EXPECT_EQ(Next(point), "x");
  QdTokenClass token_class;
  EXPECT_EQ(point.next(token_class), kQdParseStatusError);
  EXPECT_EQ(point.getLine(), 1);
  EXPECT_EQ(point.getColumn(), 7);
  EXPECT_EQ(point.getCharacter(), uint32_t{'/'});
  // The error sits where the comment begins.
  EXPECT_EQ(ListText(gParseErrors), "267,1,7");
}

TEST_F(ScriptPointTest, UnterminatedStringIsError268) {
  struct Case {
    std::string script;
    const char *errors;
  };
  // All three errors sit at the opening quote, column 5. A line end, the end of the text and a
  // zero unit each end the string; the last row is built with its length, 9, because its text goes
  // on behind the zero.
  const Case kCases[] = {
      {"put \"abc\nx", "268,1,5"},
      {"put \"abc", "268,1,5"},
      {std::string("put \"a\0b\"", 9), "268,1,5"},
  };
  for (const Case &c : kCases) {
    gParseErrors->clear();
    QdScriptPoint point(nullptr, nullptr, Utf8(c.script));
    EXPECT_EQ(Next(point), "put");
    EXPECT_EQ(Next(point), "error");
    EXPECT_EQ(ListText(gParseErrors), c.errors);
  }
}

TEST_F(ScriptPointTest, ZeroUnitOrNoTextEndsTheScript) {
  // The length 7 carries the text past the zero unit, so the missing "c" and "d" show that the
  // tokenizer stopped there and not the string's construction.
  EXPECT_EQ(Tokens(std::string("a b\0c d", 7)), (TokenList{"a", "b"}));
  EXPECT_EQ(Tokens(""), TokenList{});
}

TEST_F(ScriptPointTest, LineEndAfterContinuationIsSkippedAndEndOfScriptIsNotAnError) {
  // The last backslash has no line after it to go on with; that is an ordinary end of the script
  // and leaves the parse list empty.
  QdScriptPoint point(nullptr, nullptr, Utf8("put \\\n  x \\"));
  EXPECT_EQ(Next(point), "put");
  EXPECT_EQ(Next(point), "x");
  EXPECT_EQ(point.getLine(), 2);
  EXPECT_EQ(Next(point), "end");
  EXPECT_EQ(ListText(gParseErrors), "");
}

TEST_F(ScriptPointTest, EscapesInsideStringsWhenAllowed) {
  QdScriptPoint point(nullptr, nullptr, Utf8("\"a\\\"b\" \"c\\"));
  point.setAllowEscapes(true);
  // The backslash stays in the token, since the tokenizer steps over an escape without replacing
  // it. The second string opens at column 8, behind the six units of the first and a space.
  EXPECT_EQ(Next(point), "a\\\"b");
  EXPECT_EQ(Next(point), "error");  // an escaped terminator is still the end of the script
  EXPECT_EQ(ListText(gParseErrors), "268,1,8");
}

TEST_F(ScriptPointTest, LookupFindsWordsAndSignsButNeverStrings) {
  QdScriptPoint point(nullptr, nullptr,
                      Utf8("PUT \"put\" \xE2\x89\xA0 \xE2\x89\xA4 \xE2\x89\xA5 <= puts"));
  const QdKeywordEntry *row;
  Next(point);
  ASSERT_EQ(point.lookup(kQdKeywordTableCommands, row), kQdParseStatusNormal);
  EXPECT_EQ(row->which, 85);
  Next(point);
  // The quoted "put" has the spelling of the command found just before, so its class alone keeps
  // it from matching.
  EXPECT_EQ(point.lookup(kQdKeywordTableCommands, row), kQdParseStatusNoMatch);
  // The sign for less than or equal and the two characters "<=" must give the same operator, so
  // that operator appears twice in the list.
  for (uint16_t op : {kQdOperatorNotEqual, kQdOperatorLessThanOrEqual,
                      kQdOperatorGreaterThanOrEqual, kQdOperatorLessThanOrEqual}) {
    Next(point);
    ASSERT_EQ(point.lookup(kQdKeywordTableFactors, row), kQdParseStatusNormal);
    EXPECT_EQ(row->type, kQdSymbolTypeBinaryOperator);
    EXPECT_EQ(row->which, op);
  }
  // "puts" begins with a command's name, and a beginning is not enough for a match.
  Next(point);
  EXPECT_EQ(point.lookup(kQdKeywordTableCommands, row), kQdParseStatusNoMatch);
}

TEST_F(ScriptPointTest, SkipTokenTakesOnlyTheExpectedKeyword) {
  QdScriptPoint point(nullptr, nullptr, Utf8("into \"into\" x"));
  // The refused call must leave "into" unread, as the next call takes it with the right
  // expectation.
  EXPECT_EQ(point.skipToken(kQdKeywordTableFactors, kQdSymbolTypePreposition, kQdPrepositionOf),
            kQdParseStatusNoMatch);
  EXPECT_EQ(point.skipToken(kQdKeywordTableFactors, kQdSymbolTypePreposition, 0),
            kQdParseStatusNormal);
  EXPECT_EQ(point.skipToken(kQdKeywordTableFactors, kQdSymbolTypePreposition, 0),
            kQdParseStatusNoMatch);
  EXPECT_EQ(Next(point), "into");  // the string, read again after the refusal
  EXPECT_EQ(Next(point), "x");
  EXPECT_EQ(point.skipToken(kQdKeywordTableFactors, kQdSymbolTypePreposition, 0),
            kQdParseStatusEndOfFile);
}

TEST_F(ScriptPointTest, TokenNameIsCaselessComparableAndEmptyWithoutToken) {
  QdScriptPoint point(nullptr, nullptr, Utf8("Hello"));
  EXPECT_EQ(point.getTokenName(), kQdEmptyName);
  Next(point);
  EXPECT_TRUE(point.tokenIs("hello"));
  // The comparison is of whole names, so a beginning of the token does not match.
  EXPECT_FALSE(point.tokenIs("hell"));
  EXPECT_EQ(point.getTokenName(), point.getTokenName());
}

TEST_F(ScriptPointTest, LinesAndStatementsSkipTogether) {
  QdScriptPoint point(nullptr, nullptr, Utf8("\n\n -- only a comment\n  go"));
  EXPECT_EQ(point.nextSkippingLineEnds(), kQdParseStatusNormal);
  EXPECT_EQ(Text(point.getTokenString()), "go");
  EXPECT_EQ(point.getLine(), 4);
  EXPECT_EQ(point.nextSkippingLineEnds(), kQdParseStatusEndOfFile);
}

TEST_F(ScriptPointTest, PointsMadeFromStringsStartAtLineZero) {
  QdExecContext context(nullptr, nullptr, nullptr);
  QdScriptPoint point;
  point.initFromContextAndString(context, Utf8("a"));
  EXPECT_EQ(point.getLine(), 0);
  EXPECT_EQ(Next(point), "a");
  // A null string reads as a script without text, so the first token is already the end.
  point.initFromString(nullptr);
  EXPECT_EQ(Next(point), "end");
  point.initFromContext(context);
  EXPECT_EQ(point.getObject(), nullptr);
  EXPECT_EQ(Next(point), "end");
}

}  // namespace
