// The simplest form of every command and function word of the language compiles, so that no
// word, built or not, leaves a script without its handlers; unbuilt words fail at run time
// naming themselves.
#include <set>
#include <string>

#include "engine/installer/installer_statements.h"
#include "engine/script/keyword_table.h"
#include "engine/script/syntax_factory.h"
#include "engine/syntax/print_statement.h"
#include "tests/engine/syntax/command_fixture.h"

namespace {

// Compiles a small script for each language word under test and expects no parse error. Command
// words use a handwritten table, which is then checked against the keyword table so that a new
// command cannot go without a form. Function words are read from the keyword table itself and
// tried in a list of call shapes until one compiles. Both paths share a helper that wraps the
// lines in a handler and returns the parse errors as text. The last test runs two scripts instead
// and looks at their output.
struct Form {
  // Must be spelled as the token in the keyword table, because the coverage check looks it up by
  // that text.
  const char *word;
  // Becomes the body of a handler named "probe" with locals x and y. That is why the forms can say
  // "exit probe" or "add 1 to x", and why "break" and "next" bring their own enclosing block.
  const char *lines;
};

// One line (or block) per command word; the handler keywords have no statement form.
const Form kCommandForms[] = {
    {"_internal", "_internal payload close"},
    {"accept", "accept connections on port 8080 with message \"x\""},
    {"add", "add 1 to x"},
    {"answer", "answer \"x\""},
    {"ask", "ask \"x\""},
    {"assert", "assert true"},
    {"beep", "beep"},
    {"break", "switch x\ncase 1\nbreak\nend switch"},
    {"breakpoint", "breakpoint"},
    {"call", "call \"x\""},
    {"cancel", "cancel 1"},
    {"choose", "choose browse tool"},
    {"clear", "clear x"},
    {"click", "click at 1,1"},
    {"clone", "clone card 1"},
    {"close", "close stack \"x\""},
    {"combine", "combine x using comma"},
    {"compact", "compact stack \"x\""},
    {"constant", "constant k = 1"},
    {"convert", "convert x to seconds"},
    {"copy", "copy"},
    {"create", "create button"},
    {"crop", "crop image 1 to 0,0,1,1"},
    {"cut", "cut"},
    {"debugdo", "debugdo \"x\""},
    {"decrypt", "decrypt x using \"aes-256-cbc\" with password \"p\""},
    {"define", "define x of card 1"},
    {"dehilite", "dehilite button 1"},
    {"delete", "delete x"},
    {"difference", "difference x with y"},
    {"disable", "disable button 1"},
    {"dispatch", "dispatch \"x\""},
    {"divide", "divide x by 2"},
    {"do", "do \"x\""},
    {"domenu", "domenu \"x\""},
    {"drag", "drag from 1,1 to 2,2"},
    {"drawer", "drawer stack \"x\""},
    {"edit", "edit the script of card 1"},
    {"enable", "enable button 1"},
    {"encrypt", "encrypt x using \"aes-256-cbc\" with password \"p\""},
    {"exit", "exit probe"},
    {"export", "export snapshot to file \"x\""},
    {"filter", "filter x with \"a*\""},
    {"find", "find \"x\""},
    {"flip", "flip horizontal"},
    {"focus", "focus on nothing"},
    {"get", "get 1"},
    {"global", "global g"},
    {"go", "go next card"},
    {"grab", "grab button 1"},
    {"group", "group"},
    {"hide", "hide button 1"},
    {"hilite", "hilite button 1"},
    {"if", "if x then get 1"},
    {"import", "import snapshot"},
    {"include", "include \"x\""},
    {"insert", "insert the script of card 1 into back"},
    {"intersect", "intersect x with y"},
    {"kill", "kill process \"x\""},
    {"launch", "launch \"x\""},
    {"library", "library stack \"x\""},
    {"load", "load url \"x\""},
    {"local", "local l"},
    {"lock", "lock screen"},
    {"log", "log \"x\""},
    {"mark", "mark card 1"},
    {"modal", "modal stack \"x\""},
    {"modeless", "modeless stack \"x\""},
    {"move", "move button 1 to 1,1"},
    {"multiply", "multiply x by 2"},
    {"new", "new card"},
    {"next", "repeat\nnext repeat\nend repeat"},
    {"open", "open file \"x\""},
    {"option", "option stack \"x\""},
    {"palette", "palette stack \"x\""},
    {"pass", "pass probe"},
    {"paste", "paste"},
    {"place", "place group 1 onto card 1"},
    {"play", "play stop"},
    {"pop", "pop card"},
    {"popup", "popup button 1"},
    {"post", "post x to url \"http://x\""},
    {"prepare", "prepare videoclip \"x\""},
    {"print", "print card 1"},
    {"pulldown", "pulldown button 1"},
    {"push", "push card"},
    {"put", "put 1"},
    {"quit", "quit"},
    {"read", "read from file \"x\" until eof"},
    {"record", "record pause"},
    {"redo", "redo"},
    {"relayer", "relayer button 1 to front of card 1"},
    {"release", "release using stack \"x\""},
    {"remove", "remove the script of card 1 from back"},
    {"rename", "rename \"a\" to \"b\""},
    {"repeat", "repeat 2\nend repeat"},
    {"replace", "replace \"a\" with \"b\" in x"},
    {"reply", "reply \"x\""},
    {"request", "request \"x\" from program \"y\""},
    {"require", "require \"x\""},
    {"reset", "reset cursors"},
    {"resolve", "resolve image \"x\" relative to card 1"},
    {"return", "return 1"},
    {"revert", "revert"},
    {"rotate", "rotate image 1 by 90"},
    {"save", "save stack \"x\""},
    {"secure", "secure socket \"x\""},
    {"seek", "seek to 1 in file \"x\""},
    {"select", "select empty"},
    {"send", "send \"x\" to card 1"},
    {"set", "set the itemdelimiter to comma"},
    {"sheet", "sheet stack \"x\""},
    {"show", "show button 1"},
    {"sort", "sort x"},
    {"split", "split x by comma"},
    {"start", "start using stack \"x\""},
    {"stop", "stop using stack \"x\""},
    {"subtract", "subtract 1 from x"},
    {"switch", "switch x\nend switch"},
    {"symmetric", "symmetric difference x with y"},
    {"throw", "throw \"x\""},
    {"toplevel", "toplevel stack \"x\""},
    {"try", "try\nget 1\ncatch e\nend try"},
    {"type", "type \"x\""},
    {"undefine", "undefine x of card 1"},
    {"undo", "undo"},
    {"ungroup", "ungroup"},
    {"unhilite", "unhilite button 1"},
    {"union", "union x with y"},
    {"unload", "unload url \"x\""},
    {"unlock", "unlock screen"},
    {"unmark", "unmark all cards"},
    {"visual", "visual effect dissolve"},
    {"wait", "wait 1"},
    {"write", "write \"x\" to stdout"},
};

class WordFormsTest : public CommandRunTest {
 protected:
  // The program's registrations: the installer build adds the words of "_internal".
  static void SetUpTestSuite() {
    CommandRunTest::SetUpTestSuite();
    // The "_internal payload close" row depends on this registration, which is made once for the
    // suite, after the base set-up.
    QdInstallerRegisterInternalCommands();
  }

  // The first parse error of the handler holding the lines, or "" when it compiles.
  std::string Compile(const std::string &lines) {
    // A new list for each call keeps the "probe" handlers of different forms apart.
    QdHandlerList list;
    // Emptied first so that the text returned below describes this form alone, not one that failed
    // before it.
    gParseErrors->clear();
    if (list.parse(nullptr, Utf8("on probe\nlocal x, y\n" + lines + "\nend probe\n"))) return "";
    // The "parse " prefix keeps a failure different from "" even if the parser recorded no error
    // text.
    return "parse " + ListText(gParseErrors);
  }
};

TEST_F(WordFormsTest, EveryCommandWordsSimplestFormCompiles) {
  std::set<std::string> covered;
  for (const Form &form : kCommandForms) {
    // Recorded before compiling, so a form that fails to compile is reported once and not also as
    // an uncovered word.
    covered.insert(form.word);
    EXPECT_EQ(Compile(form.lines), "") << form.word << ": " << form.lines;
  }
  // The table covers every command word of the keyword table.
  const QdKeywordEntry *rows = kQdKeywordTables[kQdKeywordTableCommands];
  // Only this direction is checked: a command in the keyword table without a form fails, while a
  // form whose word is not in the keyword table goes unnoticed here.
  for (uint16_t i = 0; i < kQdKeywordTableSizes[kQdKeywordTableCommands]; ++i) {
    // Rows of other symbol types and those whose which is 106 need no form.
    if (rows[i].type == kQdSymbolTypeCommand && rows[i].which != 106) {
      EXPECT_EQ(covered.count(rows[i].token), 1u) << rows[i].token;
    }
  }
}

// A function's simplest form is one of the call shapes below; every function word compiles in
// at least one of them.
TEST_F(WordFormsTest, EveryFunctionWordCompilesInOneOfItsForms) {
  // Each shape holds exactly one %s, since the formatting call below passes one argument. The
  // shapes cover zero to four and six arguments; a function that accepts only five would need a
  // shape of its own.
  const char *shapes[] = {"the %s", "%s()", "%s(1)", "%s(1, 2)", "%s(1, 2, 3)",
                          "%s(1, 2, 3, 4)", "%s(1, 2, 3, 4, 5, 6)", "%s", "the %s of card 1",
                          "the %s of family 1"};
  const QdKeywordEntry *rows = kQdKeywordTables[kQdKeywordTableFactors];
  for (uint16_t i = 0; i < kQdKeywordTableSizes[kQdKeywordTableFactors]; ++i) {
    const QdKeywordEntry &row = rows[i];
    // The factor table is filtered down to functions, and those with which from 222 to 233, both
    // ends included, are left out.
    if (row.type != kQdSymbolTypeFunction || (row.which >= 222 && row.which <= 233)) continue;
    bool compiled = false;
    for (const char *shape : shapes) {
      // The longest shape adds 18 characters to the token, so tokens of up to 109 characters fit
      // with the terminating null; a longer one would be cut short and tested in a damaged form.
      char form[128];
      snprintf(form, sizeof form, shape, row.token);
      // An expression is not a statement by itself, so "get " turns it into one. Shapes that fail
      // leave no trace, because each compile starts by clearing the errors.
      if (Compile(std::string("get ") + form) == "") {
        compiled = true;
        // One accepted shape is enough; this test does not say which of them a function takes.
        break;
      }
    }
    // An expectation rather than an assertion, so the loop goes on and one run names each function
    // that fits no shape.
    EXPECT_TRUE(compiled) << row.token;
  }
}

// Words whose service answers nothing run without an error.
TEST_F(WordFormsTest, UnbuiltWordsAnswerAtRunTime) {
  // The second line proves that the handler went on after "redo": had the command raised an error,
  // gOut would not have received 1.
  EXPECT_EQ(Run("redo\nput 1 into gOut"), "1");
  // The appended "|" makes an empty answer visible; with nothing else in the output, "the
  // mousetext" must have evaluated to empty.
  EXPECT_EQ(Run("put the mousetext & \"|\" into gOut"), "|");
}

}  // namespace
