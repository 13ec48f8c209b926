// answer and ask in running handlers: the request each form hands to its dialog stack (which,
// with no such stack, comes back as the reply), the platform dialogs over the headless host,
// the printer's print dialogs, the presenter's headless answer for the dialogs it shows, and
// the parse errors of malformed forms.
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/commands/exec_dialogs.h"
#include "engine/print/print.h"
#include "engine/script/eval_result.h"
#include "engine/script/handler_list.h"
#include "engine/script/secure_mode.h"
#include "tests/engine/object/test_objects.h"
#include "tests/engine/script/script_run_fixture.h"

namespace {

using TestRoot = TestObject<kQdChunkTypeNone>;

class AnswerAskTest : public ScriptRunFixture {
 protected:
  void SetUp() override {
    ScriptRunFixture::SetUp();
    if (gDialogData == nullptr) {
      ASSERT_TRUE(QdVariableCreate(QdNAME("Qddialogdata"), &gDialogData));
      owns_dialog_data_ = true;
    }
    // Dialog stacks unless a test turns the standard dialogs on.
    saved_file_selector_ = gSystemFileSelector;
    saved_color_selector_ = gSystemColorSelector;
    gSystemFileSelector = false;
    gSystemColorSelector = false;
  }
  void TearDown() override {
    gSystemFileSelector = saved_file_selector_;
    gSystemColorSelector = saved_color_selector_;
    if (owns_dialog_data_) {
      QdVariableDestroy(gDialogData);
      gDialogData = nullptr;
    }
    ScriptRunFixture::TearDown();
  }

  // Runs the lines in a handler; "it" and the result go to globals, and "it" comes back with
  // each U+0000 shown as "|".
  std::string Run(const std::string &lines, QdExecStatus expected = kQdExecStatusNormal) {
    button.setScriptRef(Utf8("global gIt, gResult\non t\n  put \"x\" into it\n  " + lines +
                             "\n  put it into gIt\n  put the result into gResult\nend t\n"));
    gParseErrors->clear();
    EXPECT_TRUE(button.parseScript(false, true)) << lines << ": " << ListText(gParseErrors);
    EXPECT_EQ(button.message(QdNAME("t"), nullptr), expected)
        << lines << ": " << ListText(gParseErrors) << ListText(gExecErrors);
    std::string it = Global("gIt");
    for (char &c : it)
      if (c == '\0') c = '|';
    return it;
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
  bool owns_dialog_data_ = false;
  bool saved_file_selector_ = false, saved_color_selector_ = false;
};

TEST_F(AnswerAskTest, WithoutADialogStackTheRequestIsTheReply) {
  struct Case {
    const char *line;
    const char *request;
  } cases[] = {
      {"answer information \"P\" with \"OK\" or \"No\" titled \"T\"",
       "answer information|T|P|OK\nNo|false"},
      {"answer warning \"Q\" & \"?\" with \"a\" or \"b\" and \"c\" as sheet",
       "answer warning||Q?|a\nb\nc|false"},
      {"answer \"plain\"", "answer plain||plain||false"},
      // A prompt that reads right to left sets the flag.
      {"answer \"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\"",
       "answer plain||\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D||true"},
      // Answer arguments are copied whole, ask arguments up to their first U+0000.
      {"answer \"a\" & numToChar(0) & \"b\"", "answer plain||a|b||false"},
      {"ask \"a\" & numToChar(0) & \"b\" with \"d\"", "ask plain||a|d|false"},
      {"ask question \"Name?\" with \"Ann\" titled \"T\"", "ask question|T|Name?|Ann|false"},
      {"ask password clear \"P\" with hint \"d\" titled \"T\"", "ask clear|T|P|d"},
      {"ask password \"P\"", "ask password||P|"},
      {"answer color", "answer color||"},
      {"answer color with \"255,0,0\" titled \"C\"", "answer color|C|255,0,0"},
      {"answer file \"Pick\" with \"/tmp/x\" with filter \"*.txt\"",
       "answer file||Pick|*.txt|/tmp/x|"},
      {"answer file \"Pick\"", "answer file||Pick|||"},
      {"answer files \"Pick\" with type \"a\" or types (\"b\" & return & \"c\")",
       "answer files||Pick|||a\nb\nc"},
      {"ask file \"Save\" with \"/tmp/out\" with type \"a\" or type \"b\"",
       "ask file||Save||/tmp/out|a\nb"},
      {"answer folder \"Where\" with \"/tmp\"", "answer folder||Where||/tmp"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Run(c.line), c.request) << c.line;
    EXPECT_EQ(Global("gResult"), "") << c.line;
  }
  // The request stays in the dialog data.
  EXPECT_EQ(Run("get the dialogdata"), "answer folder||Where||/tmp");
}

TEST_F(AnswerAskTest, DefaultPathsWithASlashAreMadeAbsolute) {
  const std::string request = Run("answer folder \"Where\" with \"sub/dir\"");
  ASSERT_GT(request.size(), 8u);
  EXPECT_EQ(request.substr(0, 21), "answer folder||Where|");
  EXPECT_EQ(request[22], '/');
  EXPECT_EQ(request.substr(request.size() - 8), "/sub/dir");
}

TEST_F(AnswerAskTest, PlatformFileDialogsAnswerThroughTheDialogHost) {
  auto host_owner = std::make_unique<QdUiHeadlessDialogs>();
  QdUiHeadlessDialogs *host = host_owner.get();
  QdUiDialogsSetHost(std::move(host_owner));
  QdScreen *saved_screen = gScreen;
  gScreen = new QdUiScreen(std::make_unique<QdUiHeadlessDevice>());
  gSystemFileSelector = gSystemColorSelector = true;

  host->queueFiles({"/a/b", "/c\\d"}, 2);
  EXPECT_EQ(Run("answer files \"P\" with type \"Text|txt\" or type \"All|\""), "/a/b\n/c/d");
  EXPECT_EQ(Global("gResult"), "All");
  // Without types the result is cleared; as sheet and several files give options 3.
  host->queueFiles({"/a/b"});
  EXPECT_EQ(Run("answer files \"P\" with filter \"Text,*.txt\" as sheet"), "/a/b");
  EXPECT_EQ(Global("gResult"), "");
  // A cancel empties "it"; a dialog that cannot be shown fails and leaves "it" alone.
  EXPECT_EQ(Run("ask file \"Save\""), "");
  EXPECT_EQ(Global("gResult"), "Cancel");
  host->queueFailure(7);
  Run("answer folder \"F\"", kQdExecStatusError);
  const std::vector<QdUiFileDialogRequest> &requests = host->getFileRequests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].options, 3u);
  EXPECT_EQ(requests[1].types[0].label, "Text");
  EXPECT_EQ(requests[2].options, uint32_t(kQdUiDialogSave));
  EXPECT_EQ(requests[3].options, uint32_t(kQdUiDialogFolder));

  // The click that closed a dialog is flushed with the presses still held back.
  auto *screen = static_cast<QdUiScreen *>(gScreen);
  auto *device = static_cast<QdUiHeadlessDevice *>(screen->getDevice());
  for (QdUiEventKind kind : {kQdUiEventButtonPress, kQdUiEventButtonRelease}) {
    QdUiEvent click;
    click.kind = kind;
    click.button = 1;
    device->postEvent(click);
  }
  EXPECT_EQ(Run("answer file \"P\""), "");
  EXPECT_EQ(screen->getEventProcedure()->getHeldBackCount(), 0u);
  EXPECT_FALSE(gScreen->getMouseButtonState(1));

  // The colour dialog widens nothing into "it": the components' high bytes.
  host->queueColor(QdUiRgb{10, 20, 30});
  EXPECT_EQ(Run("answer color with \"255,0,0\""), "10,20,30");
  EXPECT_EQ(Run("answer color"), "");
  EXPECT_EQ(Global("gResult"), "Cancel");
  ASSERT_EQ(host->getColorRequests().size(), 2u);
  EXPECT_EQ(host->getColorRequests()[0], (QdUiRgb{255, 0, 0}));

  delete gScreen;
  gScreen = saved_screen;
  QdUiDialogsSetHost(nullptr);
}

TEST_F(AnswerAskTest, FileDialogsNeedDiskAccess) {
  const uint32_t saved = gSecurityDenied;
  QdSecureDeny(kQdSecureDisk);
  Run("answer file \"Pick\"", kQdExecStatusError);
  EXPECT_NE(ListText(gExecErrors).find("679"), std::string::npos) << ListText(gExecErrors);
  EXPECT_EQ(Global("gIt"), "");
  gSecurityDenied = saved;
  gExecErrors->clear();
  // The colour dialog needs none.
  EXPECT_EQ(Run("answer color"), "answer color||");
}

TEST_F(AnswerAskTest, ColorDialogColorsKeepSixteenSlots) {
  EXPECT_EQ(Run("set the colordialogcolors to \"255,0,0\" & return & return & \"1,2,3\"\n"
                "  get the colordialogcolors"),
            "255,0,0\n\n1,2,3\n\n\n\n\n\n\n\n\n\n\n\n\n");
  EXPECT_EQ(Run("set the colordialogcolors to empty\n  get the colordialogcolors"),
            std::string(15, '\n'));
}

TEST_F(AnswerAskTest, MalformedFormsFailToParse) {
  EXPECT_EQ(ParseError("answer page"), "11");
  EXPECT_EQ(ParseError("answer \"x\" as dialog"), "12");
  EXPECT_EQ(ParseError("answer \"x\" titled"), "114 13");
  EXPECT_EQ(ParseError("answer file \"x\" with type"), "114 12");
  EXPECT_EQ(ParseError("ask"), "114 19");
  EXPECT_EQ(ParseError("ask \"x\" with"), "114 20");
}

// With the system print selector the printer's own dialogs answer: an empty "it" when
// confirmed (the choice taken over), "cancel" or "unable to open dialog" with "Cancel" in the
// result otherwise.
TEST_F(AnswerAskTest, PrintDialogsAnswerThroughThePrinter) {
  auto host_owner = std::make_unique<QdUiHeadlessPrintDialogs>();
  QdUiHeadlessPrintDialogs *host = host_owner.get();
  QdUiPrintDialogsSetHost(std::move(host_owner));
  QdScreen *saved_screen = gScreen;
  QdPrinter *saved_printer = gPrinter;
  const bool saved_print_selector = gSystemPrintSelector;
  gScreen = new QdUiScreen(std::make_unique<QdUiHeadlessDevice>());
  gPrinter = new QdCupsPrinter(nullptr);
  gPrinter->initialize();
  gSystemPrintSelector = true;

  QdUiPrintChoices choices;
  choices.copies = 2;
  host->queueChoices(choices);
  EXPECT_EQ(Run("answer printer"), "");
  EXPECT_EQ(Global("gResult"), "");
  EXPECT_EQ(gPrinter->getCopies(), 2);
  EXPECT_EQ(Run("answer page setup"), "cancel");
  EXPECT_EQ(Global("gResult"), "Cancel");
  host->queueFailure();
  EXPECT_EQ(Run("answer printer as sheet"), "unable to open dialog");
  EXPECT_EQ(Global("gResult"), "Cancel");
  EXPECT_EQ(host->getShown().size(), 3u);

  gSystemPrintSelector = saved_print_selector;
  gPrinter->finalize();
  delete gPrinter;
  gPrinter = saved_printer;
  delete gScreen;
  gScreen = saved_screen;
  QdUiPrintDialogsSetHost(nullptr);
}

TEST_F(AnswerAskTest, PrintDialogsAreCancelledHeadless) {
  for (const char *line : {"answer printer", "answer page setup"}) {
    EXPECT_EQ(Run(line), "") << line;
    EXPECT_EQ(Global("gResult"), "cancel") << line;
  }
}

// There is no effect or recording dialog: both clear the result, and only answer effect
// empties "it".
TEST_F(AnswerAskTest, EffectAndRecordGiveThePlatformsAnswers) {
  EXPECT_EQ(Run("answer effect"), "");
  EXPECT_EQ(Global("gResult"), "");
  EXPECT_EQ(Run("answer record"), "x");
  EXPECT_EQ(Global("gResult"), "");
}

}  // namespace
