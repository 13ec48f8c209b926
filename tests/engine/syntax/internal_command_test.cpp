// The installer's statements run through "do" in a handler: opening, listing, describing and
// extracting a payload archive with "payloadProgress" sent to the target, closing it, and
// the texts and errors of failures; the matching of the "_internal" words.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/installer/installer_commands.h"
#include "engine/installer/installer_statements.h"
#include "engine/object/object.h"
#include "engine/script/eval_result.h"
#include "tests/engine/installer/installer_fixture.h"
#include "tests/engine/object/test_objects.h"
#include "tests/engine/script/script_fixture.h"
#include "tools/zip_writer.h"

namespace {

using TestRoot = TestObject<kQdChunkTypeNone>;

const char kScript[] = R"(global gOut, gProgress
on run pLine
  put "unset" into it
  do pLine & return & "put it into gOut"
end run
on payloadProgress pName, pDone, pTotal
  put pName & ":" & pDone & "/" & pTotal & ";" after gProgress
end payloadProgress
)";

class InternalCommandTest : public SyntaxTest {
 protected:
  static void SetUpTestSuite() {
    SyntaxTest::SetUpTestSuite();
    QdExecInitialize();
    QdInstallerRegisterInternalCommands();
  }
  void SetUp() override {
    SyntaxTest::SetUp();
    ASSERT_TRUE(QdDeletedObjectPoolsInitialize());
    QdZipWriter writer;
    ASSERT_TRUE(writer.add("a.txt", SampleBytes(150000, 3, true)));
    ASSERT_TRUE(writer.add("empty", {}));
    // A patch that makes "new" of any base: no diff, the whole file as extra bytes.
    ASSERT_TRUE(writer.add("p", MakePatch({0, 3, 0}, {}, Bytes("new"), 3)));
    WriteWholeFile(folder_ / "payload.zip", writer.finish());
    button.setScriptRef(Utf8(kScript));
  }
  void TearDown() override {
    QdInstallerPayloadClose();
    QdDeletedObjectPoolsFinalize();
  }

  // Runs the lines through "do" in a handler of the button. A command that leaves the result
  // as it was is run after one that sets it.
  QdExecStatus Run(const std::string &line) {
    gExecErrors->clear();
    SetGlobal("gProgress", "");
    QdParameter parameter;
    parameter.setValue(Utf8(line));
    // The result as the handler left it, as a caller of "do" reads it.
    return button.message(QdNAME("run"), &parameter, true, true);
  }
  void Open() {
    ASSERT_EQ(Run("_internal payload open \"" + folder_ / "payload.zip" + "\""),
              kQdExecStatusNormal)
        << ListText(gExecErrors) << "|" << ListText(gParseErrors);
    ASSERT_EQ(Result(), "");
  }

  static void SetGlobal(const char *name, const char *text) {
    QdVariable *variable = QdVariableFindGlobalByCString(name);
    if (variable != nullptr) variable->setNativeString(text, static_cast<uint32_t>(strlen(text)));
  }
  static std::string Result() { return Value(gResult); }
  static std::string Global(const char *name) {
    QdVariable *variable = QdVariableFindGlobalByCString(name);
    return variable == nullptr ? "<none>" : Value(variable);
  }
  static std::string Value(QdVariable *variable) {
    QdExecContext ctx(nullptr, nullptr, nullptr);
    QdAutoRef<QdStringRef> text;
    if (!ctx.convertToString(variable->getValueRef(), &text)) return "<not text>";
    return Text(text);
  }

  TemporaryFolder folder_;
  TestRoot root;
  TestStack stack{&root, "Installer"};
  TestCard card{&stack, "Welcome"};
  TestButton button{&card, "Next"};
};

TEST_F(InternalCommandTest, OpenListDescribeExtractAndClose) {
  Open();
  // A second open while one is open does nothing, even for a file that does not exist.
  const std::string kSeed = "_internal payload describe \"nosuch\"\n";
  ASSERT_EQ(Run(kSeed + "_internal payload open \"/nonexistent\""), kQdExecStatusNormal);
  EXPECT_EQ(Result(), "describe failed");

  ASSERT_EQ(Run(kSeed + "_internal payload list"), kQdExecStatusNormal) << ListText(gExecErrors);
  EXPECT_EQ(Global("gOut"),
            "a.txt\x04"
            "empty\x04"
            "p");
  EXPECT_EQ(Result(), "describe failed");

  ASSERT_EQ(Run("_internal payload describe \"a.txt\""), kQdExecStatusNormal);
  EXPECT_EQ(Result(), "");
  EXPECT_EQ(Global("gOut").substr(0, 1), ",");
  EXPECT_NE(Global("gOut").find(",150000,,"), std::string::npos) << Global("gOut");
  ASSERT_EQ(Run("_internal payload describe \"b.txt\""), kQdExecStatusNormal);
  EXPECT_EQ(Result(), "describe failed");

  // Into "it": one progress message per chunk of the deflated entry, the last at its size.
  ASSERT_EQ(Run("_internal payload extract \"a.txt\""), kQdExecStatusNormal)
      << ListText(gExecErrors);
  EXPECT_EQ(Result(), "");
  const std::vector<uint8_t> expected = SampleBytes(150000, 3, true);
  EXPECT_EQ(Global("gOut"), std::string(expected.begin(), expected.end()));
  EXPECT_EQ(Global("gProgress"), "a.txt:65536/150000;a.txt:131072/150000;a.txt:150000/150000;");

  // Into a file; an empty file expression means "it" again.
  ASSERT_EQ(Run("_internal payload extract \"a.txt\" to \"" + folder_ / "copy.txt" + "\""),
            kQdExecStatusNormal);
  EXPECT_EQ(Result(), "");
  EXPECT_EQ(Global("gOut"), "");
  std::vector<uint8_t> written;
  ASSERT_TRUE(ReadWholeFile(folder_ / "copy.txt", &written));
  EXPECT_EQ(written, expected);
  EXPECT_EQ(Global("gProgress").substr(Global("gProgress").size() - 20), "a.txt:150000/150000;");

  ASSERT_EQ(Run("_internal payload extract \"empty\" to empty"), kQdExecStatusNormal);
  EXPECT_EQ(Result(), "");
  EXPECT_EQ(Global("gOut"), "");
  EXPECT_EQ(Global("gProgress"), "");

  ASSERT_EQ(Run("_internal payload extract \"missing\""), kQdExecStatusNormal);
  EXPECT_EQ(Result(), "extract failed: no such entry");
  // The folder a path names is taken as it resolves; a path ending in "/" names no file.
  ASSERT_EQ(Run("_internal payload extract \"a.txt\" to \"" + folder_ / "sub/../x" + "\""),
            kQdExecStatusNormal);
  EXPECT_EQ(Result(), "");
  EXPECT_TRUE(ReadWholeFile(folder_ / "x", &written));
  ASSERT_EQ(Run("_internal payload extract \"a.txt\" to \"" + folder_ / "x/" + "\""),
            kQdExecStatusNormal);
  EXPECT_EQ(Result(), "could not open file: the name leads out of the folder");

  ASSERT_EQ(Run(kSeed + "_internal payload close"), kQdExecStatusNormal);
  EXPECT_EQ(Result(), "describe failed");
  for (const char *line : {"_internal payload list", "_internal payload describe \"a.txt\"",
                           "_internal payload extract \"a.txt\""}) {
    ASSERT_EQ(Run(line), kQdExecStatusNormal) << line;
    EXPECT_EQ(Result(), "payload not open") << line;
  }
}

TEST_F(InternalCommandTest, OpenFailuresAndPatchTexts) {
  WriteWholeFile(folder_ / "junk", Bytes("not an archive at all, just text"));
  ASSERT_EQ(Run("_internal payload open \"" + folder_ / "junk" + "\""), kQdExecStatusNormal);
  EXPECT_EQ(Result(), "could not open payload");
  ASSERT_EQ(Run("_internal payload open \"" + folder_ / "none" + "\""), kQdExecStatusNormal);
  EXPECT_EQ(Result(), "could not load paylod from file");
  // Without a file the program's own section is read, and a test program has none.
  ASSERT_EQ(Run("_internal payload open"), kQdExecStatusNormal);
  EXPECT_EQ(Result(), "could not find payload");

  // A failed operand of patch is an error, and the result still says what happened.
  ASSERT_EQ(Run("_internal payload patch \"p\" to \"b\" into \"" + folder_ / "out" + "\""),
            kQdExecStatusNormal);
  EXPECT_EQ(Result(), "payload not open");
  Open();
  ASSERT_EQ(Run("_internal payload patch \"p\" to \"b\" into \"" + folder_ / "out" + "\""),
            kQdExecStatusNormal);
  EXPECT_EQ(Result(), "patch failed");
  // Success leaves the result as it was.
  ASSERT_EQ(Run("_internal payload describe \"nosuch\"\n_internal payload patch \"p\" to "
                "\"empty\" into \"" +
                folder_ / "out" + "\""),
            kQdExecStatusNormal);
  EXPECT_EQ(Result(), "describe failed");
  std::vector<uint8_t> patched;
  ASSERT_TRUE(ReadWholeFile(folder_ / "out", &patched));
  EXPECT_EQ(patched, Bytes("new"));
  EXPECT_EQ(Run("_internal payload patch nosuch() to \"b\" into \"x\""), kQdExecStatusError);
  EXPECT_NE(ListText(gExecErrors).find("858,"), std::string::npos) << ListText(gExecErrors);
}

TEST_F(InternalCommandTest, SystemHelpers) {
  ASSERT_EQ(Run("_internal canDeleteFile \"" + folder_ / "missing" + "\""), kQdExecStatusNormal);
  EXPECT_EQ(Result(), "false");
  WriteWholeFile(folder_ / "mine", Bytes("x"));
  ASSERT_EQ(Run("_internal canDeleteFile \"" + folder_ / "mine" + "\""), kQdExecStatusNormal);
  EXPECT_EQ(Result(), "true");
  ASSERT_EQ(Run("_internal canDeleteKey \"HKU\\Software\""), kQdExecStatusNormal);
  EXPECT_EQ(Result(), "false");
  ASSERT_EQ(Run("_internal listTasksWithModule \"/nonexistent/module.so\""), kQdExecStatusNormal);
  EXPECT_EQ(Result(), "");
  for (const char *line :
       {"_internal bounce", "_internal bounceCancel", "_internal showBalloon \"t\" \"m\""}) {
    ASSERT_EQ(Run(std::string("_internal payload list\n") + line), kQdExecStatusNormal)
        << line << ListText(gExecErrors);
    EXPECT_EQ(Result(), "payload not open") << line;
  }
}

// Parse errors of the words and of the rest of the line.
TEST_F(InternalCommandTest, WordsMatchExactlyAndTheLineMustEnd) {
  struct Case {
    const char *line;
    const char *code;
  };
  const Case cases[] = {
      {"_internal Payload open", "494,"},
      {"_internal payload Open", "494,"},
      {"_internal payload", "494,"},
      {"_internal 12", "494,"},
      {"_internal payload close now", "496,"},
      {"_internal payload describe", "301,"},
      {"_internal payload extract \"a\" to", "301,"},
  };
  for (const Case &c : cases) {
    gParseErrors->clear();
    EXPECT_EQ(Run(c.line), kQdExecStatusError) << c.line;
    const std::string errors = ListText(gExecErrors) + "|" + ListText(gParseErrors);
    EXPECT_NE(errors.find(c.code), std::string::npos) << c.line << ": " << errors;
  }
}

}  // namespace
