// answer and ask in running handlers: which dialog each form asks for, with which prompt,
// labels, default, filter, types, title and sheet; the headless answer when no display serves
// dialogs; and the parse errors of malformed forms.
#include <string>
#include <vector>

#include "engine/commands/exec_dialogs.h"
#include "engine/script/eval_result.h"
#include "engine/script/handler_list.h"
#include "tests/engine/object/test_objects.h"
#include "tests/engine/script/script_run_fixture.h"

namespace {

using TestRoot = TestObject<kQdChunkTypeNone>;

// What the presenter was asked, as plain text.
struct Seen {
  QdExecDialogKind kind;
  uint32_t type;
  std::string title, prompt, initial, filter;
  std::vector<std::string> choices;
  bool multiple, hint, clear, asSheet, color;
};
std::vector<Seen> gSeen;

class AnswerAskTest : public ScriptRunFixture {
 protected:
  static std::string Plain(QdStringRef text) {
    return text == nullptr ? "<null>" : Text(text);
  }

  static void Record(QdExecContext &ctx, const QdExecDialogRequest &request) {
    Seen seen = {request.kind,          request.type,  Plain(request.title), Plain(request.prompt),
                 Plain(request.initial), Plain(request.filter), {},          request.multiple,
                 request.hint,          request.clear, request.asSheet,     request.color != nullptr};
    for (QdStringRef choice : request.choices) seen.choices.push_back(Plain(choice));
    gSeen.push_back(seen);
    QdAutoRef<QdStringRef> chosen = Utf8("chosen");
    ctx.setIt(chosen);
    QdResultClear();
  }

  void SetUp() override {
    ScriptRunFixture::SetUp();
    gSeen.clear();
    QdExecSetDialogPresenter(Record);
  }
  void TearDown() override {
    QdExecSetDialogPresenter(nullptr);
    ScriptRunFixture::TearDown();
  }

  // Runs the line in a handler; "it" and the result go to globals.
  Seen Run(const std::string &line) {
    button.setScriptRef(Utf8("global gIt, gResult\non t\n  " + line +
                             "\n  put it into gIt\n  put the result into gResult\nend t\n"));
    gParseErrors->clear();
    EXPECT_TRUE(button.parseScript(false, true)) << line << ": " << ListText(gParseErrors);
    EXPECT_EQ(button.message(QdNAME("t"), nullptr), kQdExecStatusNormal)
        << line << ": " << ListText(gParseErrors) << ListText(gExecErrors);
    EXPECT_EQ(gSeen.size(), 1u) << line;
    Seen seen = gSeen.empty() ? Seen{} : gSeen.back();
    gSeen.clear();
    return seen;
  }
  // The parse error codes of the line.
  std::string ParseError(const std::string &line) {
    QdHandlerList list;
    gParseErrors->clear();
    EXPECT_FALSE(list.parse(nullptr, Utf8("on t\n  " + line + "\nend t\n"))) << line;
    // The codes up to the handler's own, the expression's first and the command's last.
    std::string codes, text = ListText(gParseErrors);
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
      if (text.compare(at, 4, "166,") == 0) break;
      codes += (codes.empty() ? "" : " ") + text.substr(at, text.find(',', at) - at);
      if (text.find('\n', at) == std::string::npos) break;
    }
    return codes;
  }

  TestRoot root;
  TestStack stack{&root, "Main"};
  TestCard card{&stack, "First"};
  TestButton button{&card, "Go"};
};

using Strings = std::vector<std::string>;

TEST_F(AnswerAskTest, AnswerPassesPromptLabelsTitleAndSheet) {
  Seen seen = Run("answer warning \"Q\" & \"?\" with \"a\" or \"b\" and \"c\" titled \"T\" as sheet");
  EXPECT_EQ(seen.kind, kQdExecDialogNotify);
  EXPECT_EQ(seen.type, 14u);
  EXPECT_EQ(seen.prompt, "Q?");
  EXPECT_EQ(seen.choices, (Strings{"a", "b", "c"}));
  EXPECT_EQ(seen.title, "T");
  EXPECT_TRUE(seen.asSheet);
  EXPECT_EQ(Global("gIt"), "chosen");

  seen = Run("answer \"plain\"");
  EXPECT_EQ(seen.type, 0u);
  EXPECT_EQ(seen.title, "");  // an absent title is empty
  EXPECT_TRUE(seen.choices.empty());
  EXPECT_FALSE(seen.asSheet);
}

TEST_F(AnswerAskTest, AnswerFileFormsChooseFilterOrTypes) {
  Seen seen = Run("answer file \"Pick\" with \"/tmp/x\" with filter \"*.txt\"");
  EXPECT_EQ(seen.kind, kQdExecDialogFile);
  EXPECT_FALSE(seen.multiple);
  EXPECT_EQ(seen.initial, "/tmp/x");
  EXPECT_EQ(seen.filter, "*.txt");

  seen = Run("answer file \"Pick\" of type \"TEXT\"");
  EXPECT_EQ(seen.filter, "TEXT");
  EXPECT_EQ(seen.initial, "<null>");

  seen = Run("answer files \"Pick\" with type \"a\" or types \"b\"");
  EXPECT_TRUE(seen.multiple);
  EXPECT_EQ(seen.choices, (Strings{"a", "b"}));

  // No filter and no types: the filter form with an empty filter.
  seen = Run("answer file \"Pick\"");
  EXPECT_EQ(seen.filter, "");
  EXPECT_TRUE(seen.choices.empty());

  // A default path with "/" is made absolute from the current folder.
  seen = Run("answer folder \"Where\" with \"sub/dir\"");
  EXPECT_EQ(seen.kind, kQdExecDialogFolder);
  ASSERT_FALSE(seen.initial.empty());
  EXPECT_EQ(seen.initial.front(), '/');
  EXPECT_EQ(seen.initial.substr(seen.initial.size() - 8), "/sub/dir");
}

TEST_F(AnswerAskTest, AnswerFormsWithoutPrompts) {
  struct Case {
    const char *line;
    QdExecDialogKind kind;
  } cases[] = {
      {"answer color", kQdExecDialogColor},        {"answer effect", kQdExecDialogEffect},
      {"answer printer", kQdExecDialogPrinter},    {"answer record", kQdExecDialogRecord},
      {"answer page setup", kQdExecDialogPageSetup},
  };
  for (const Case &c : cases) EXPECT_EQ(Run(c.line).kind, c.kind) << c.line;
  EXPECT_EQ(Run("answer color with \"255,0,0\" titled \"C\"").title, "C");
}

TEST_F(AnswerAskTest, AskFormsAndTheirDefaults) {
  Seen seen = Run("ask password clear \"P\" with hint \"d\" titled \"T\"");
  EXPECT_EQ(seen.kind, kQdExecDialogPassword);
  EXPECT_TRUE(seen.clear);
  EXPECT_TRUE(seen.hint);
  EXPECT_EQ(seen.initial, "d");
  EXPECT_EQ(seen.title, "T");

  seen = Run("ask \"Name?\" with \"Ann\"");
  EXPECT_EQ(seen.kind, kQdExecDialogQuestion);
  EXPECT_EQ(seen.type, 0u);
  EXPECT_EQ(seen.initial, "Ann");
  EXPECT_EQ(seen.title, "<null>");  // ask passes an absent title as none

  // A dialog word ask has no form for begins the prompt of a question.
  seen = Run("ask color");
  EXPECT_EQ(seen.kind, kQdExecDialogQuestion);
  EXPECT_EQ(seen.type, 11u);
  EXPECT_EQ(seen.prompt, "color");

  seen = Run("ask file \"Save\" with \"/tmp/out\" with type \"a\" or type \"b\"");
  EXPECT_EQ(seen.kind, kQdExecDialogSaveFile);
  EXPECT_EQ(seen.initial, "/tmp/out");
  EXPECT_EQ(seen.choices, (Strings{"a", "b"}));
}

TEST_F(AnswerAskTest, MalformedFormsFailToParse) {
  EXPECT_EQ(ParseError("answer page"), "11");
  EXPECT_EQ(ParseError("answer \"x\" as dialog"), "12");
  EXPECT_EQ(ParseError("answer \"x\" titled"), "114 13");
  EXPECT_EQ(ParseError("answer file \"x\" with type"), "114 12");
  EXPECT_EQ(ParseError("ask"), "114 19");
  EXPECT_EQ(ParseError("ask \"x\" with"), "114 20");
}

TEST_F(AnswerAskTest, HeadlessDialogsAreCancelled) {
  QdExecSetDialogPresenter(nullptr);
  button.setScriptRef(Utf8("global gIt, gResult\non t\n  put \"x\" into it\n  answer \"Q\" with "
                           "\"OK\"\n  put it into gIt\n  put the result into gResult\nend t\n"));
  ASSERT_TRUE(button.parseScript(false, true));
  EXPECT_EQ(button.message(QdNAME("t"), nullptr), kQdExecStatusNormal) << ListText(gExecErrors);
  EXPECT_EQ(Global("gIt"), "");
  EXPECT_EQ(Global("gResult"), "cancel");
}

}  // namespace
