// File-system queries from scripts: folder listings plain and detailed, standard folders, path
// forms, memory, and the registry, resource and media-control functions this platform answers
// "not supported".
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "engine/commands/open_files.h"
#include "tests/engine/installer/installer_fixture.h"
#include "tests/engine/syntax/command_fixture.h"

namespace {

class FolderFunctionTest : public CommandRunTest {
 protected:
  // The last rename test leaves files open, and open files outlast a single Run. They are closed
  // here, while folder_ still exists, because the member is destroyed only after TearDown.
  void TearDown() override {
    QdExecFilesCloseAll();
    CommandRunTest::TearDown();
  }
  std::string RunIn(const std::string &body) {
    return Run("put \"" + folder_.path() + "\" into tDir\n" + body);
  }
  TemporaryFolder folder_;
};

// Splits at every comma and keeps empty fields, so positions stay fixed: "a,,b" gives "a", "" and
// "b", and an empty line gives one empty field. Nothing is decoded.
std::vector<std::string> Fields(const std::string &line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    fields.push_back(line.substr(start, comma - start));
  fields.push_back(line.substr(start));
  return fields;
}

TEST_F(FolderFunctionTest, ListingsNameFilesAndFoldersWithTheParentFirst) {
  WriteWholeFile(folder_ / "a+b.txt", Bytes("0123456789"));
  ASSERT_EQ(mkdir((folder_ / "sub").c_str(), 0755), 0);
  EXPECT_EQ(RunIn("put files(tDir) into gOut"), "a+b.txt");
  EXPECT_EQ(RunIn("put folders(tDir) into gOut"), "..\nsub");
  // The mode is set with chmod because, unlike the mode given when a file is created, it is not
  // altered by the umask; field 9 can then be compared exactly, in octal.
  ASSERT_EQ(chmod((folder_ / "a+b.txt").c_str(), 0444), 0);
  // The detailed form encodes the name, so "+" comes back as "%2B", where the plain listing above
  // shows it as it is.
  const std::vector<std::string> fields = Fields(RunIn("put files(tDir, \"detailed\") into gOut"));
  ASSERT_EQ(fields.size(), 11u);
  EXPECT_EQ(fields[0], "a%2Bb.txt");
  EXPECT_EQ(fields[1], "10");
  EXPECT_EQ(fields[2], "");
  // These values differ from run to run, so they need only be positive. An empty field fails too,
  // as atol turns it into 0.
  for (int i : {3, 4, 5}) EXPECT_GT(atol(fields[size_t(i)].c_str()), 0) << i;
  for (int i : {6, 7, 8, 10}) EXPECT_EQ(fields[size_t(i)], "") << i;
  EXPECT_EQ(fields[9], "444");
  const std::string folders = RunIn("put folders(tDir, \"detailed\") into gOut");
  // The parent's entry is the bare ".." even in the detailed form, with fields starting at "sub".
  EXPECT_EQ(folders.rfind("..\nsub,", 0), 0u) << folders;
  // An unknown style raises an error, whereas a folder that does not exist just lists as empty.
  EXPECT_NE(RunIn("get files(tDir, \"long\")").find("905"), std::string::npos);
  EXPECT_EQ(RunIn("put files(tDir & \"/none\") into gOut"), "");
}

TEST_F(FolderFunctionTest, ExistenceRenameAndOpenFiles) {
  WriteWholeFile(folder_ / "x.txt", Bytes("x"));
  WriteWholeFile(folder_ / "y.txt", Bytes("y"));
  EXPECT_EQ(RunIn("put (there is a file (tDir & \"/x.txt\")) & (there is a folder tDir) & "
                  "(there is no file (tDir & \"/z\")) into gOut"),
            "truetruetrue");
  // Renaming onto an existing file is refused and moves nothing; the next rename of the same x.txt
  // succeeds only because of that.
  EXPECT_EQ(RunIn("rename tDir & \"/x.txt\" to tDir & \"/y.txt\"\nput the result into gOut"),
            "can't rename file");
  EXPECT_EQ(RunIn("rename tDir & \"/x.txt\" to tDir & \"/z.txt\"\nput the result into gOut"), "");
  // Needs the z.txt made by the rename above. Paths are listed in the order of opening, and the
  // newline between them sits inside the first expected name.
  EXPECT_EQ(RunIn("open file tDir & \"/y.txt\" for read\nopen file tDir & \"/z.txt\" for read\n"
                  "put the openFiles into gOut"),
            folder_ / "y.txt\n" + folder_ / "z.txt");
}

TEST_F(FolderFunctionTest, StandardFoldersAndPathForms) {
  // Set for this process while the script runs, so the expected folder is known; it is removed
  // again before the later lookups.
  setenv("TMPDIR", folder_.path().c_str(), 1);
  EXPECT_EQ(RunIn("put specialFolderPath(\"temporary\") into gOut"), folder_.path());
  unsetenv("TMPDIR");
  EXPECT_EQ(RunIn("put specialFolderPath(\"nowhere\") & \"|\" & the result into gOut"),
            "|folder not found");
  // A folder may be asked for by number or by name. Comparing the two answers avoids writing a
  // path that depends on the machine.
  EXPECT_EQ(RunIn("put specialFolderPath(40) is specialFolderPath(\"home\") into gOut"), "true");
  EXPECT_EQ(RunIn("put longFilePath(tDir & \"/none\") & \"|\" & the result into gOut"),
            "|can't get");
  // Asking for the name also leaves a file there, which is why it exists at once.
  EXPECT_EQ(RunIn("put there is a file the tempName into gOut"), "true");
  EXPECT_EQ(RunIn("put the volumes & \"|\" & (the diskSpace > 0) into gOut"), "/|true");
}

TEST_F(FolderFunctionTest, MemoryIsJudgedWithoutAllocatingIt) {
  // 1e18 does not fit in 32 bits, so a size cut to that width could wrongly pass as available.
  EXPECT_EQ(Run("put hasMemory(1000) & hasMemory(1e18) into gOut"), "truefalse");
}

TEST_F(FolderFunctionTest, TheRegistryResourcesAndMediaControlAreNotSupported) {
  // Functions that read answer empty and those that change something answer false, each with the
  // reason in the result. The tType row starts from "old" to show that the type variable is
  // emptied even when the query is refused.
  const std::pair<const char *, const char *> cases[] = {
      {"put queryRegistry(\"HKEY_CURRENT_USER\\\\x\") & \"|\" & the result into gOut",
       "|not supported"},
      {"put \"old\" into tType\nget queryRegistry(\"HKEY_CURRENT_USER\\\\x\", tType)\n"
       "put \"[\" & tType & \"]\" & the result into gOut",
       "[]not supported"},
      {"put setRegistry(\"HKEY_CURRENT_USER\\\\x\", 1) & \"|\" & the result into gOut",
       "false|not supported"},
      {"put deleteRegistry(\"HKEY_CURRENT_USER\\\\x\") & \"|\" & the result into gOut",
       "false|not supported"},
      {"put getResources(\"f\") & \"|\" & the result into gOut", "|not supported"},
      {"put mciSendString(\"play x\") & \"|\" & the result into gOut", "|not supported"},
  };
  for (const auto &[body, expected] : cases) EXPECT_EQ(Run(body), expected) << body;
  // Wrong arguments raise an execution error instead of setting the result: here an empty third
  // argument, and below a literal where a variable to fill is required.
  EXPECT_NE(Run("get setResource(\"a\", \"b\", \"\", \"d\", \"e\", \"f\")").find("509"),
            std::string::npos);
  EXPECT_NE(Run("get queryRegistry(\"k\", \"literal\")").find("677"), std::string::npos);
}

}  // namespace
