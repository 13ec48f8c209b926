// Chunk expressions of text: reading lines, items, words, tokens and characters of a variable
// with every kind of index, putting into, after and before a chunk (with the delimiters a
// write adds), deleting chunks with their delimiters, nested contexts keeping their own item
// delimiter, the parse errors of badly ordered parts, and objects that cannot be found yet.
#include "engine/script/chunk.h"

#include <memory>
#include <vector>

#include "engine/script/handler.h"
#include "script_fixture.h"

namespace {

// Parsing and running are two separate phases here. Read and Destination parse against handler_,
// which is how a name such as x becomes the same variable in every expression of a test. Begin
// then activates the handler, and Set and Eval work on that activation through ctx_.
class ChunkTest : public SyntaxTest {
 protected:
  // The activation is ended only when Begin succeeded, since some tests parse without ever
  // running. Expressions go afterwards, so none is deleted while the handler is still active.
  void TearDown() override {
    if (active_) handler_.endActivation();
    for (QdExpression *expression : owned_) delete expression;
  }

  // An expression read in the handler; parse everything before Begin.
  QdExpression *Read(const std::string &script) {
    QdScriptPoint point(nullptr, nullptr, Utf8(script));
    point.setHandler(&handler_);
    QdExpression *root = nullptr;
    EXPECT_EQ(point.parseExpression(false, true, root), kQdParseStatusNormal)
        << script << ": " << ListText(gParseErrors);
    // The parse check above does not stop the test, so whatever the parse left in root is
    // registered here. If that is still null, deleting it in TearDown does nothing.
    owned_.push_back(root);
    return root;
  }

  // A chunk written to, as "put" and "delete" read their destination.
  QdChunk *Destination(const std::string &script) {
    QdScriptPoint point(nullptr, nullptr, Utf8(script));
    point.setHandler(&handler_);
    auto *chunk = new QdChunk(true);
    // Registered before the parse, so a chunk whose parse fails is still deleted by TearDown.
    owned_.push_back(chunk);
    EXPECT_EQ(chunk->parse(point, false), kQdParseStatusNormal)
        << script << ": " << ListText(gParseErrors);
    return chunk;
  }

  // The parse errors of a chunk read as a value.
  std::string ParseErrors(const std::string &script) {
    QdScriptPoint point(nullptr, nullptr, Utf8(script));
    point.setHandler(&handler_);
    QdExpression *root = nullptr;
    point.parseExpression(false, true, root);
    delete root;
    std::string errors = ListText(gParseErrors);
    // The error list is global. Emptying it lets a test call this several times and see only the
    // errors of the latest script.
    gParseErrors->clear();
    return errors;
  }

  // A failed ASSERT leaves only this helper, not the test. active_ then stays false and TearDown
  // does not end an activation that never began.
  void Begin() {
    ASSERT_TRUE(handler_.beginActivation(ctx_, nullptr));
    active_ = true;
  }

  // The variable must be a plain name such as x, because the write goes through its root variable
  // reference and not through any chunk. It replaces the old value, so one variable can serve a
  // whole table of cases.
  void Set(QdExpression *variable, const std::string &text) {
    ASSERT_TRUE(variable->getRootVarRef()->set(ctx_, Utf8(text), kQdPutInto));
  }

  // A failure comes back as text, "error " followed by the error list, so that tests compare
  // values and failures in the same way. The list is emptied and the status set back to normal,
  // which lets the next evaluation in the same context start afresh.
  std::string Eval(QdExpression *expression, QdExecContext *ctx = nullptr) {
    QdExecContext &context = ctx != nullptr ? *ctx : ctx_;
    QdStringRef text;
    if (!context.evalExprAsString(expression, 1, &text)) {
      std::string errors = ListText(gExecErrors);
      gExecErrors->clear();
      context.setStatus(kQdExecStatusNormal);
      return "error " + errors;
    }
    std::string result = Text(text);
    QdValueRelease(text);
    return result;
  }

  // Declared before ctx_, which is built on its address: members are constructed in order and
  // destroyed in reverse, so the handler outlives the context.
  QdHandler handler_{kQdHandlerTypeMessage, false};
  QdExecContext ctx_{nullptr, nullptr, &handler_};
  std::vector<QdExpression *> owned_;
  bool active_ = false;
};

TEST_F(ChunkTest, ReadsTextChunksByIndexRangeAndOrdinal) {
  struct Case {
    const char *text;
    const char *chunk;
    const char *expected;
  };
  // An index outside the text reads as empty, but a range is cut to what exists: "char 0 to 3" of
  // "abcdef" gives "abc". The middle unit is half the count plus one, so item 3 of four and item 2
  // of two. Spaces and tabs in a row separate words once, while a range of words keeps the white
  // space between them. A quoted phrase is one word with its quotes, but one token without them. A
  // nested chunk counts inside its parent's text: "byte 2 to 3" of "bcd" is "cd".
  const Case kCases[] = {
      {"a\nb\nc", "line m of x", "c"},
      {"a\nb\nc", "line n to m of x", "b\nc"},
      {"a\nb\nc", "char n to m of x", "\nc"},
      {"a\nb\nc", "line 5 of x", ""},
      {"a\nb\nc\nd", "line 3 to 2 of x", ""},
      {"abcdef", "char 0 of x", ""},
      {"abcdef", "char 0 to 3 of x", "abc"},
      {"abcdef", "char 2 to 4 of x", "bcd"},
      {"a,b,c,d", "the middle item of x", "c"},
      {"a,b", "the middle item of x", "b"},
      {"a,b,c", "the last item of x", "c"},
      {"a,b,c", "the second item of x", "b"},
      {"", "any item of x", ""},
      {"one two three", "word 2 of x", "two"},
      {"  one \t\t two\t three  ", "word 2 of x", "two"},
      {"  one \t\t two\t three  ", "word 2 to 3 of x", "two\t three"},
      {"\"big red\" dog", "word 2 of x", "dog"},
      {"\"big red\" dog", "word 1 of x", "\"big red\""},
      {"put \"hello\" into x", "token 2 of x", "hello"},
      {"put \"hello\" into x", "token 3 of x", "into"},
      {"a,b;c,d\ne,f", "item 2 of line 1 of x", "b;c"},
      {"a,b;c,d\ne,f", "item 2 of line 2 of x", "f"},
      {"one two\nthree four", "word 2 of line 2 of x", "four"},
      {"one two\nthree four", "char 2 of word 2 of line 2 of x", "o"},
      {"a\xE2\x80\xA9" "b\nc", "paragraph 1 of x", "a"},
      {"a\xE2\x80\xA9" "b", "paragraph 2 of x", ""},
      {"abc", "codeunit 2 of x", "b"},
      {"a\xF0\x9F\x98\x80" "b", "codepoint 3 of x", "b"},
      {"abcd", "byte 2 of x", "b"},
      {"abcd", "byte 2 to 3 of char 2 to 4 of x", "cd"},
      {"abcd", "the last byte of x", "d"},
      {"abcd", "byte 9 of x", ""},
  };
  // Negative indexes come from variables: m is -1, n is -2.
  QdExpression *x = Read("x");
  // Negative indexes count back from the end. With m at -1 and n at -2, "char n to m" of the five
  // characters of "a\nb\nc" takes the last two, the return and "c".
  QdExpression *m = Read("m");
  QdExpression *n = Read("n");
  std::vector<QdExpression *> chunks;
  for (const Case &c : kCases) chunks.push_back(Read(c.chunk));
  Begin();
  Set(m, "-1");
  Set(n, "-2");
  for (size_t i = 0; i < chunks.size(); ++i) {
    // The chunks were parsed once, before any value existed. They name the variable and hold no
    // text, so each sees the value stored just before it is evaluated.
    Set(x, kCases[i].text);
    EXPECT_EQ(Eval(chunks[i]), kCases[i].expected) << kCases[i].chunk << " of " << kCases[i].text;
  }
}

TEST_F(ChunkTest, PutsIntoAfterAndBeforeChunksAddingMissingLinesAndItems) {
  struct Case {
    const char *text;
    const char *chunk;
    uint16_t preposition;
    const char *value;
    const char *expected;
  };
  const Case kCases[] = {
      {"a\nb", "line 5 of y", kQdPrepositionInto, "1", "a\nb\n\n\n1"},
      {"a,b,c", "item 2 of y", kQdPrepositionInto, "X", "a,X,c"},
      {"a,b", "item 4 of y", kQdPrepositionInto, "d", "a,b,,d"},
      {"a,b,c", "item 2 of y", kQdPrepositionAfter, "!", "a,b!,c"},
      {"a,b,c", "item 2 of y", kQdPrepositionBefore, "!", "a,!b,c"},
      {"abcde", "char 10 of y", kQdPrepositionAfter, "5", "abcde5"},
      {"one two", "word 4 of y", kQdPrepositionInto, "5", "one two5"},
      {"one two", "word 2 of y", kQdPrepositionInto, "2", "one 2"},
      {"a,b\nc,d", "item 2 of line 2 of y", kQdPrepositionInto, "X", "a,b\nc,X"},
      {"a,b\nc,d", "item 3 of line 1 of y", kQdPrepositionInto, "X", "a,b,X\nc,d"},
      // A range of no lines or items (its end before its start) is the empty span at the start
      // of the whole value, with no delimiters added; one of no chars or words lies where its
      // first unit starts.
      {"a\nb\nc\nd\ne", "line 3 to 2 of y", kQdPrepositionInto, "x", "xa\nb\nc\nd\ne"},
      {"a,b,c", "item 3 to 2 of y", kQdPrepositionAfter, "x", "xa,b,c"},
      {"a,b\nc,d,e", "item 3 to 2 of line 2 of y", kQdPrepositionInto, "N", "Na,b\nc,d,e"},
      {"a,b\nc", "item 5 to 4 of line 2 of y", kQdPrepositionInto, "N", "Na,b\nc"},
      {"a.b", "token 3 to 1 of y", kQdPrepositionInto, "N", "Na.b"},
      {"a\nb", "char 1 to 0 of line 2 of y", kQdPrepositionInto, "N", "a\nNb"},
      {"abcde", "char 4 to 2 of y", kQdPrepositionInto, "x", "abcxde"},
      {"a b c d", "word 3 to 2 of y", kQdPrepositionInto, "x", "a b xc d"},
      {"abc", "char 2 of y", kQdPrepositionInto, "", "ac"},
      {"abc", "y", kQdPrepositionAfter, "d", "abcd"},
      {"abc", "byte 2 of y", kQdPrepositionInto, "XY", "aXYc"},
      {"abc", "byte 3 of y", kQdPrepositionAfter, "!", "abc!"},
  };
  std::vector<QdChunk *> chunks;
  QdExpression *y = Read("y");
  for (const Case &c : kCases) chunks.push_back(Destination(c.chunk));
  Begin();
  for (size_t i = 0; i < chunks.size(); ++i) {
    const Case &c = kCases[i];
    Set(y, c.text);
    EXPECT_TRUE(chunks[i]->putValue(ctx_, c.preposition, Utf8(c.value))) << c.chunk;
    // The result is read back through y, a separate expression parsed in the same handler, so this
    // checks what was stored in the variable and not the chunk's own view of it.
    EXPECT_EQ(Eval(y), c.expected) << c.chunk << " of " << c.text;
  }
}

TEST_F(ChunkTest, DeletesChunksWithTheirDelimiters) {
  struct Case {
    const char *text;
    const char *chunk;
    const char *expected;
  };
  // A deleted item, line or word takes one delimiter with it, so no empty unit stays behind. The
  // first item takes the comma after it, leaving "b,c", and the last takes the one before it,
  // leaving "a,b". Characters and bytes have no delimiter and take only themselves.
  const Case kCases[] = {
      {"a,b,c", "item 2 of x", "a,c"},
      {"a,b,c", "item 3 of x", "a,b"},
      {"a,b,c", "item 1 of x", "b,c"},
      {"a\nb\nc", "line 2 of x", "a\nc"},
      {"a\nb\nc", "line 3 of x", "a\nb"},
      {"one two three", "word 2 of x", "one three"},
      {"one two three", "word 3 of x", "one two"},
      {"one,two\nthree", "char 1 of item 2 of x", "one,wo\nthree"},
      {"a,b,c", "item 2 to 3 of x", "a"},
      {"abc", "byte 1 of x", "bc"},
  };
  std::vector<QdChunk *> chunks;
  QdExpression *x = Read("x");
  for (const Case &c : kCases) chunks.push_back(Destination(c.chunk));
  Begin();
  for (size_t i = 0; i < chunks.size(); ++i) {
    Set(x, kCases[i].text);
    EXPECT_TRUE(chunks[i]->deleteText(ctx_)) << kCases[i].chunk;
    EXPECT_EQ(Eval(x), kCases[i].expected) << kCases[i].chunk << " of " << kCases[i].text;
  }
}

TEST_F(ChunkTest, NestedRunKeepsItsOwnItemDelimiter) {
  QdExpression *x = Read("x");
  QdExpression *item = Read("item 2 of x");
  Begin();
  Set(x, "a;b,c;d");
  {
    // The context of a "do": the text it runs sets the delimiter for its own run only.
    QdExecContext nested(ctx_);
    // With ";" the text "a;b,c;d" splits into "a", "b,c" and "d", and the comma becomes ordinary
    // text.
    nested.setItemDelimiter(Utf8(";"));
    EXPECT_EQ(Eval(item, &nested), "b,c");
  }
  // The outer context still splits at the comma, into "a;b" and "c;d". A delimiter leaking out of
  // the nested context would give "b,c" here.
  EXPECT_EQ(Eval(item), "c;d");
}

TEST_F(ChunkTest, CaselessDelimitersMatchEitherCase) {
  QdExpression *x = Read("x");
  QdExpression *item = Read("item 2 of x");
  Begin();
  Set(x, "aXb");
  ctx_.setItemDelimiter(Utf8("x"));
  EXPECT_EQ(Eval(item), "b");
  ctx_.setCaseSensitive(true);
  // With case counting, "x" no longer occurs in "aXb". The whole text is then a single item, and
  // item 2 is empty.
  EXPECT_EQ(Eval(item), "");
}

TEST_F(ChunkTest, FailuresRaiseTheirErrors) {
  QdExpression *x = Read("x");
  QdExpression *next = Read("the next line of x");
  // This parses without trouble, as the field is looked for only when the chunk is evaluated,
  // which is where its error is expected.
  QdExpression *field = Read("line 2 of field 1");
  QdExpression *bad_index = Read("char \"a\" of x");
  QdChunk *next_line = Destination("the next line of x");
  Begin();
  Set(x, "a\nb");
  EXPECT_EQ(Eval(next), "error 810,0,0\n1,0,0");
  EXPECT_EQ(Eval(field), "error 91,0,0\n1,0,0");
  EXPECT_EQ(Eval(bad_index), "error 71,0,0\n1,0,0");
  EXPECT_FALSE(next_line->putValue(ctx_, kQdPrepositionInto, Utf8("z")));
  // Eval emptied the list after each earlier failure, so only the put's error is here. It stands
  // alone because the chunk is called directly, without the expression evaluation that adds
  // "1,0,0" to the reads above.
  EXPECT_EQ(ListText(gExecErrors), "810,0,0");
}

TEST_F(ChunkTest, ParseRefusesPartsOutOfOrderAndBadRanges) {
  // Each error points at the token it names.
  EXPECT_EQ(ParseErrors("card 2 of field 1"), "37,1,11,field\n109,1,11,field");
  // The fields are the error number, line, column and token. "first char " fills eleven columns,
  // so "to" stands at column 12.
  EXPECT_EQ(ParseErrors("first char to 4 of x"), "39,1,12,to\n109,1,12,to");
  // Nothing follows "of", so there is no token to name, and the position stays at "of" itself,
  // column 8.
  EXPECT_EQ(ParseErrors("line 2 of"), "41,1,8\n109,1,8");
}

// A constant is no container: built-in and declared constants, with or without keys, refuse
// to be written to, while plain names become variables.
TEST_F(ChunkTest, ADestinationThatNamesAConstantIsRefused) {
  handler_.addConstant(QdNAME("kLimit"), QdSTR("9"));
  // A key does not change the outcome: "one[1]" is refused at the name, just as "one" is.
  // "oneMore" shows that the whole name is compared, since it only begins with a constant's name.
  const struct {
    const char *destination, *errors;
  } cases[] = {
      {"one", "44,1,1,one"},     {"one[1]", "44,1,1,one"},
      {"empty", "44,1,1,empty"}, {"pi[\"k\"]", "44,1,1,pi"},
      {"down", "44,1,1,down"},   {"kLimit", "44,1,1,kLimit"},
      {"oneMore", ""},           {"tAnswer[1]", ""},
  };
  for (const auto &c : cases) {
    QdScriptPoint point(nullptr, nullptr, Utf8(c.destination));
    point.setHandler(&handler_);
    QdChunk chunk(true);
    const bool parsed = chunk.parse(point, false) == kQdParseStatusNormal;
    // An empty error text doubles as the mark of a destination that must parse.
    EXPECT_EQ(parsed, *c.errors == '\0') << c.destination;
    EXPECT_EQ(ListText(gParseErrors), c.errors) << c.destination;
    gParseErrors->clear();
  }
}

TEST_F(ChunkTest, CountsUnitsOfTheChunksText) {
  struct Case {
    const char *chunk;
    uint16_t type;
    uint32_t count;
  };
  const Case kCases[] = {
      {"x", kQdChunkTypeWord, 4},
      {"x", kQdChunkTypeLine, 2},
      {"line 1 of x", kQdChunkTypeItem, 3},
      {"line 2 of x", kQdChunkTypeCharacter, 6},
      {"x", kQdChunkTypeByte, 21},
      {"x", kQdChunkTypeToken, 7},
  };
  QdExpression *x = Read("x");
  std::vector<QdChunk *> chunks;
  for (const Case &c : kCases) chunks.push_back(Destination(c.chunk));
  Begin();
  // Words are split at white space only: "one,", "two,three", "four" and "5" make 4. Each comma is
  // a token of its own, which brings the five other tokens to 7. The bytes are 14 for the first
  // line, 1 for the return and 6 for the second line.
  Set(x, "one, two,three\nfour 5");
  for (size_t i = 0; i < chunks.size(); ++i) {
    uint32_t count = 0;
    EXPECT_TRUE(chunks[i]->countChunks(ctx_, kCases[i].type, 0, count)) << kCases[i].chunk;
    EXPECT_EQ(count, kCases[i].count) << kCases[i].chunk << " " << kCases[i].type;
  }
}

TEST_F(ChunkTest, TextFunctionsNameWhatTheChunkAppliesTo) {
  QdChunk *selected = Destination("the selectedChunk");
  EXPECT_EQ(selected->sourceKind, kQdChunkSourceFunction);
  EXPECT_EQ(selected->functionId, 194);
  EXPECT_TRUE(selected->hasTextSource());
  QdChunk *line = Destination("the selectedLine()");
  EXPECT_TRUE(line->isLineChunk());
  QdChunk *in_text = Destination("char 2 of line 1 of x");
  EXPECT_FALSE(in_text->isLineChunk());
  EXPECT_TRUE(in_text->isVariableChunk());
  // A headless engine has no selection to put into.
  EXPECT_FALSE(selected->putValue(ctx_, kQdPrepositionInto, Utf8("x")));
  EXPECT_EQ(ListText(gExecErrors), "92,0,0");

  // The text parts of one chunk moved onto another leave it no longer a variable's own chunk.
  QdChunk *target = Destination("line 3 of y");
  // Both text parts of in_text, its character and its line, move over, which leaves the source
  // without any.
  target->takeTextParts(*in_text);
  // The type is that of the smallest unit, so it is the character although a line part is present
  // too.
  EXPECT_EQ(target->getTextChunkType(), kQdChunkTypeCharacter);
  EXPECT_NE(target->getTextPart(kQdChunkTypeLine), nullptr);
  EXPECT_TRUE(in_text->hasNoTextParts());
  EXPECT_FALSE(target->isVariableChunk());
}

TEST_F(ChunkTest, IteratorsWalkChunksOncePerUnit) {
  QdAutoRef<QdStringRef> text = Utf8("put \"a b\" into  line 2 of x\n-- done\nget 3");
  QdExecContext ctx(nullptr, nullptr, nullptr);
  std::vector<std::string> tokens;
  std::unique_ptr<QdTextChunkIterator> iterator(
      QdExecCreateTextChunkIterator(ctx, kQdChunkTypeToken, text, kQdRangeAll));
  ASSERT_NE(iterator, nullptr);
  // next() must succeed before getChunk() gives a range, for the first unit as well.
  while (iterator->next()) {
    QdAutoRef<QdStringRef> token;
    ASSERT_TRUE(QdStringCopySubstring(text, iterator->getChunk(), &token));
    tokens.push_back(Text(token));
  }
  EXPECT_EQ(tokens, (std::vector<std::string>{"put", "a b", "into", "line", "2", "of", "x", "get",
                                               "3"}));
  EXPECT_EQ(QdExecCountTextChunks(ctx, kQdChunkTypeToken, text, kQdRangeAll), 9u);
  // Words see the comment that tokens skip, so "--" and "done" count here and turn 9 into 11.
  EXPECT_EQ(QdExecCountTextChunks(ctx, kQdChunkTypeWord, text, kQdRangeAll), 11u);
  EXPECT_EQ(QdExecCountTextChunks(ctx, kQdChunkTypeLine, text, kQdRangeAll), 3u);
  // The range is an offset and a length: three characters from offset 4, which are the opening
  // quote, "a" and the space.
  EXPECT_EQ(QdExecCountTextChunks(ctx, kQdChunkTypeCharacter, text, QdRangeMake(4, 3)), 3u);
}

}  // namespace
