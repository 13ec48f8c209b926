// External libraries through the real program: an installer made by the packaging tool from a
// stack whose externals name the two sample libraries, placed beside the installer, run with
// -u; its script lists and calls their handlers and the callbacks that name its window and
// its images.
#include "engine/stack/stack.h"
#include "tests/engine/installer/installer_fixture.h"

namespace {

const char kScript[] =
    "on openCard\n"
    "  put \"commands:\" && the externalCommands of this stack into msg\n"
    "  put \"functions:\" && the externalFunctions of this stack into msg\n"
    "  put \"packages:\" && the externalPackages of this stack into msg\n"
    "  put \"sum:\" && xadd(2,3) into msg\n"
    "  put \"product:\" && xmul(6,7) into msg\n"
    "  put \"old\" into tVar\n"
    "  xset tVar, \"set by the library\"\n"
    "  put \"variable:\" && tVar into msg\n"
    "  shared\n"
    "  put \"shared:\" && the result into msg\n"
    "  put \"window:\" && xwindowrect(26, the windowId of this stack, 10, 20, 30, 40) into msg\n"
    "  put \"scale:\" && xpixelscale() into msg\n"
    "  put \"field:\" && xcallback(32, 1) into msg\n"
    "  create image \"pic\"\n"
    "  put \"image:\" && xcallback(14, \"pic\") && xcallback(38, 1) && "
    "xcallback(16, the id of image \"pic\") && xcallback(40, \"image\" && quote & \"pic\" & quote) "
    "&& xcallback(39, \"none\") && xcallback(16, \"button 1\") into msg\n"
    "end openCard\n";

// Packs a binary stack with the script and externals, copies the sample libraries into
// `libraries`, and runs the installer (in `work`) with -u.
RunResult PackAndRun(const TemporaryFolder &work, const std::string &libraries,
                     const char *externals, const char *script) {
  EXPECT_TRUE(QdSInitialize());
  QdStackLibraryInitialize();
  TemporaryFolder payload;
  const std::string stack_file = work / "externals.quv", installer = work / "setup";
  QdStack *stack = new QdStack;
  stack->setNameFromCString("Externals");
  stack->setScriptRef(Native(script));
  stack->setFlag(true, kQdObjectFlagHasScript);
  stack->externals = Native(externals);
  QdCard *card = new QdCard;
  card->id = stack->allocateObjectId();
  stack->appendCard(card);
  stack->currentCard = card;
  QdAutoRef<QdStringRef> message;
  EXPECT_EQ(QdStackFileSave(stack, Native(stack_file.c_str()), kQdStackFileVersion7000, &message),
            kQdIoStatusNormal);
  delete stack;
  QdSFinalize();
  for (const char *library : {"libA.so", "libB.so"}) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(std::string(QD_SAMPLE_EXTERNALS_DIR) + "/" + library, &bytes));
    WriteWholeFile(libraries + "/" + library, bytes);
  }
  RunResult packed =
      RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM, "--stack", stack_file,
                  "--binary-stack", "--payload-folder", payload.path(), "--output", installer});
  EXPECT_EQ(packed.exit_code, 0) << packed.output;
  return RunProgram({"timeout", "60", installer, "-u"});
}

TEST(ExternalsProgramTest, AStackCallsTheCommandsAndFunctionsOfItsExternals) {
  TemporaryFolder work;
  RunResult run = PackAndRun(work, work.path(), "libA\nB", kScript);
  // Listed in the table's key order, one per line, between the two headings.
  const size_t functions = run.output.find("functions: "), packages = run.output.find("packages:");
  ASSERT_NE(functions, std::string::npos) << run.output;
  const std::string listed = run.output.substr(functions, packages - functions);
  for (const char *name : {"xadd", "xmul", "xnest", "xsecure"})
    EXPECT_NE(listed.find(name), std::string::npos) << name << " in " << listed;
  EXPECT_NE(run.output.find("packages: First\nNamed\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("sum: 5\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("product: 42\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("variable: set by the library\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("shared: shared from A\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("xset"), std::string::npos) << run.output;
  // The stack's window is the headless display's; there are no fields to find.
  EXPECT_NE(run.output.find("window: 0:10,20,30,40\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("scale: 1\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("field: 1:\n"), std::string::npos) << run.output;
  // The image entries find the image by name, number, id and reference, and redraw it.
  EXPECT_NE(run.output.find("image: 0: 0: 0: 0: 1: 1:\n"), std::string::npos) << run.output;
}

// The field entries replace the text of a field of the current card, found by name, number or
// id; the new text is UTF-8 in the native entries too.
TEST(ExternalsProgramTest, ALibrarySetsTheTextOfAField) {
  TemporaryFolder work;
  RunResult run = PackAndRun(
      work, work.path(), "libA",
      "on openCard\n"
      "  create field \"Box\"\n"
      "  put \"old\" into field \"Box\"\n"
      "  put \"byname:\" && xcallback(11, \"Box\", empty, \"caf\" & numToChar(233)) && "
      "charToNum(char 4 of field \"Box\") && the number of chars of field \"Box\" into msg\n"
      "  put \"bynumber:\" && xcallback(36, 1, \"true\", \"two\") && field \"Box\" into msg\n"
      "  put \"byid:\" && xcallback(13, the id of field \"Box\", empty, \"three\") && "
      "xcallback(32, \"Box\") into msg\n"
      "  put \"none:\" && xcallback(11, \"Nope\", empty, \"x\") && field \"Box\" into msg\n"
      "end openCard\n");
  EXPECT_NE(run.output.find("byname: 0: 233 4\nbynumber: 0: two\nbyid: 0: 0:three\n"
                            "none: 1: three\n"),
            std::string::npos)
      << run.output;
}

// Closing keeps the stack's window, and with it the libraries: the rest of the handler still
// reaches them.
TEST(ExternalsProgramTest, AClosedStackKeepsItsExternalsWhileItsWindowStays) {
  TemporaryFolder work;
  RunResult run = PackAndRun(work, work.path(), "libA\nlibB",
                             "on openCard\n"
                             "  close this stack\n"
                             "  put \"closed:\" && xadd(2,3) && xmul(6,7) && "
                             "the externalPackages of this stack into msg\n"
                             "end openCard\n");
  EXPECT_NE(run.output.find("closed: 5 42 First\nNamed\n"), std::string::npos) << run.output;
}

// Statements a library runs that do not compile, or fail as they run, come back to it as a
// status: the program reports no error of its own and ends normally.
TEST(ExternalsProgramTest, StatementsALibraryRunsFailOnlyToTheLibrary) {
  TemporaryFolder work;
  RunResult run = PackAndRun(work, work.path(), "libA",
                             "on openCard\n"
                             "  xrun \"put 1 +\"\n"
                             "  put \"unparsed:\" && the result into msg\n"
                             "  xrun \"throw 99\"\n"
                             "  put \"thrown:\" && the result into msg\n"
                             "  xrun \"put 2 into tX\"\n"
                             "  put \"ran:\" && the result into msg\n"
                             "end openCard\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("unparsed: failed\nthrown: failed\nran: ran\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("error"), std::string::npos) << run.output;
}

// The program's folder is the only one: the same libraries elsewhere, named by their path or
// found in the current folder, are not loaded.
TEST(ExternalsProgramTest, LibrariesOutsideTheProgramsFolderAreNotLoaded) {
  TemporaryFolder work, elsewhere;
  const std::string externals = elsewhere / "libA.so" + "\nlibB";
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
  RunResult run = PackAndRun(work, elsewhere.path(), externals.c_str(),
                             "on openCard\n"
                             "  put \"packages:[\" & the externalPackages of this stack & \"]\" "
                             "into msg\n"
                             "end openCard\n");
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_NE(run.output.find("packages:[]\n"), std::string::npos) << run.output;
}

}  // namespace
