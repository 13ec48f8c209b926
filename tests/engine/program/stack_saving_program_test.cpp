// Saving stacks from a stack's own script in a real installer: the installer's main stack is
// never written, so the installer program stays whole, while the stacks the script makes are,
// through links to the file they lead to and into every name of a file with several.
#include <algorithm>

#include "tests/engine/program/stack_script_fixture.h"

namespace {

class StackSavingProgramTest : public StackScriptProgramTest {};

TEST_F(StackSavingProgramTest, TheInstallersOwnStackIsRefusedAndOtherStacksAreSaved) {
  const std::string other = work_ / "other.qd";
  RunResult run =
      Run("  save this stack\n"
          "  put \"over:\" && the result into msg\n"
          "  save stack \"Main\" as \"" +
          other +
          "\"\n"
          "  put \"as:\" && the result && there is a file \"" +
          other +
          "\" into msg\n"
          "  create stack \"Made\"\n"
          "  save stack \"Made\" as \"" +
          other +
          "\"\n"
          "  put \"made:\" && the result && the short name of stack \"" +
          other + "\" into msg");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "over: can't save into installer\n"
              "as: can't save into installer false\n"
              "made:  Made\n");
  // The installer program is still whole: it runs its stack again.
  RunResult again = RunProgram({work_ / "setup", "-u"});
  ExpectLines(again, "over: can't save into installer\n");
}

// A stack file cut short or overwritten in its middle does not open: "go" leaves the reason in
// the result, and the stack of the same name that is open keeps all it holds.
TEST_F(StackSavingProgramTest, ADamagedStackFileTellsWhyAndTheOpenStackKeepsItsContent) {
  const std::string path = work_ / "kept.qd";
  RunResult run =
      Run("  create stack \"Kept\"\n"
          "  create field \"Notes\" in card 1 of stack \"Kept\"\n"
          "  put \"all here\" into field \"Notes\" of card 1 of stack \"Kept\"\n"
          "  save stack \"Kept\" as \"" +
          path +
          "\"\n"
          "  put URL (\"binfile:" +
          path +
          "\") into tBytes\n"
          "  put byte 1 to 40 of tBytes into URL (\"binfile:" +
          path +
          ".cut\")\n"
          "  put tBytes into tBad\n"
          "  put \"QUAV9999\" into byte 1 to 8 of tBad\n"
          "  put tBad into URL (\"binfile:" +
          path +
          ".new\")\n"
          "  repeat for each item tEnd in \"cut,new\"\n"
          "    go stack (\"" +
          path +
          ".\" & tEnd)\n"
          "    put tEnd & \":\" && the result && \"|\" && "
          "field \"Notes\" of card 1 of stack \"Kept\" into msg\n"
          "  end repeat");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "cut: stack is corrupted, check for ~ backup file | all here\n"
              "new: stack was produced by a newer version | all here\n");
}

// A stack saved at a link goes into the file the link leads to, and the link stays; one saved
// at a file with a second name is what both names hold. Binary and script-only stacks alike.
TEST_F(StackSavingProgramTest, SavesReachTheFileThroughALinkAndEveryName) {
  const char *names[] = {"binary", "script"};
  for (const char *kind : names) {
    const std::string real = work_ / (std::string(kind) + "-real"),
                      shared = work_ / (std::string(kind) + "-shared");
    WriteWholeFile(real, Bytes("old"));
    WriteWholeFile(shared, Bytes("old"));
    ASSERT_EQ(symlink(real.c_str(), (work_ / (std::string(kind) + "-link")).c_str()), 0);
    ASSERT_EQ(link(shared.c_str(), (work_ / (std::string(kind) + "-other")).c_str()), 0);
  }
  std::string body =
      "  create stack \"Saved\"\n"
      "  create stack \"Lines\"\n"
      "  set the script of stack \"Lines\" to \"on mouseUp\" & return & \"end mouseUp\"\n"
      "  set the scriptOnly of stack \"Lines\" to true\n";
  for (const char *name : {"link", "shared"}) {
    for (const char *kind : names) {
      const std::string stack = std::string(kind) == "binary" ? "Saved" : "Lines";
      body += "  save stack \"" + stack + "\" as \"" + work_ / (std::string(kind) + "-" + name) +
              "\"\n  put \"" + kind + " " + name + ":\" && the result into msg\n";
    }
  }
  RunResult run = Run(body);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "binary link: \nscript link: \nbinary shared: \nscript shared: \n");
  for (const char *kind : names) {
    const std::string prefix = work_ / (std::string(kind) + "-");
    std::vector<uint8_t> real, shared, other;
    ASSERT_TRUE(ReadWholeFile(prefix + "real", &real));
    ASSERT_TRUE(ReadWholeFile(prefix + "shared", &shared));
    ASSERT_TRUE(ReadWholeFile(prefix + "other", &other));
    const std::string head(real.begin(), real.begin() + std::min<size_t>(real.size(), 12));
    if (std::string(kind) == "binary")
      EXPECT_EQ(head.substr(0, 4), "QUAV") << head;
    else
      EXPECT_EQ(head, "\xEF\xBB\xBFscript \"L") << head;
    EXPECT_EQ(shared, real) << kind;
    EXPECT_EQ(other, real) << kind;
    struct stat info;
    ASSERT_EQ(lstat((prefix + "link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << kind;
    ASSERT_EQ(stat((prefix + "shared").c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, 2u) << kind;
  }
}

}  // namespace

// A style that starts past the 16-bit offsets of the older formats needs the newest one: asked
// for an older version, the save writes the version the text needs, and the style comes back.
TEST_F(StackSavingProgramTest, AnOlderVersionTooSmallForTheTextSavesAtTheVersionItNeeds) {
  const std::string folder = work_.path();
  RunResult run =
      Run("  put \"x\" into tText\n"
          "  repeat 16 times\n"
          "    put tText & tText into tText\n"
          "  end repeat\n"
          "  repeat for each item tVersion in \"2.4,5.5,7.0,8.0\"\n"
          "    create stack \"Long\"\n"
          "    create field \"F\" in card 1 of stack \"Long\"\n"
          "    put tText & \"abc\" into field \"F\" of card 1 of stack \"Long\"\n"
          "    set the textStyle of char 65537 to 65539 of field \"F\" of card 1 of stack \"Long\" "
          "to \"bold\"\n"
          "    set the stackFileVersion to tVersion\n"
          "    put \"" +
          folder +
          "/long\" & tVersion into tFile\n"
          "    save stack \"Long\" as tFile\n"
          "    put the result into tResult\n"
          "    delete stack \"Long\"\n"
          "    put tVersion & \":\" && tResult && byte 1 to 8 of URL (\"binfile:\" & tFile) && "
          "the textStyle of char 65538 of field \"F\" of card 1 of stack tFile && "
          "the textStyle of char 65536 of field \"F\" of card 1 of stack tFile into msg\n"
          "    delete stack tFile\n"
          "  end repeat");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "2.4:  QUAV8100 bold \n"
              "5.5:  QUAV8100 bold \n"
              "7.0:  QUAV8100 bold \n"
              "8.0:  QUAV8100 bold \n");
}
