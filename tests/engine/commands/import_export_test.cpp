// Import and export where the program cannot show it: a write that fails part-way leaves the
// file that was there, and a refused stack import leaves the busy cursor off.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "foundation/api/replacing_file.h"
#include "tests/engine/stack/sample_stack_script_fixture.h"

namespace {

// The names come back sorted, since readdir gives them in no set order and a test compares the
// whole list. A folder that cannot be opened gives the same empty list as an empty one. Names that
// start with a dot are skipped, "." and ".." among them.
std::vector<std::string> ListFolder(const std::string &path) {
  std::vector<std::string> names;
  if (DIR *dir = opendir(path.c_str())) {
    while (dirent *entry = readdir(dir))
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ImportExportTest : public SampleStackScriptTest {
 protected:
  // The hook goes first, as it is set for the whole process and would outlive a test that stopped
  // early. The files must be unlinked before rmdir, which removes only an empty folder.
  void TearDown() override {
    QdReplacingFileSetWriteHook(nullptr);
    for (const std::string &name : ListFolder(folder_)) unlink((folder_ + "/" + name).c_str());
    rmdir(folder_.c_str());
    SampleStackScriptTest::TearDown();
  }

  // The first error code and "|", or gOut when nothing failed.
  std::string Failure(const std::string &statement) {
    // The statement may span several lines: the first that fails jumps to the catch, so the rest
    // do not run. A refusal gives for example "263|", while a clean run leaves "none" without the
    // bar.
    return Run("put \"none\" into gOut\ntry\n  " + statement +
               "\ncatch e\n  put item 1 of line 1 of e & \"|\" into gOut\nend try");
  }

  void SetUp() override {
    SampleStackScriptTest::SetUp();
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/qd-import-export-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }

  std::string Path(const char *name) const { return folder_ + "/" + name; }

  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // when this returns.
  static void WriteText(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // A missing file reads as empty text, just as an empty one does.
  static std::string ReadText(const std::string &path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
  }

  std::string folder_;
};

// Accepts ten bytes in all, then none. With nothing written, a request for 100 gets 10; with 10
// written, the next gets 0 and ENOSPC is the reason. The test on written comes first because 10 -
// written is unsigned and would wrap to a huge count past ten.
size_t FailAfterTenBytes(uint64_t written, size_t count, int *r_error) {
  *r_error = ENOSPC;
  return written >= 10 ? 0 : std::min<size_t>(count, 10 - written);
}

TEST_F(ImportExportTest, AnExportThatCannotBeWrittenLeavesTheOldFile) {
  const std::string path = Path("kept.png");
  WriteText(path, "the old picture");
  QdReplacingFileSetWriteHook(FailAfterTenBytes);
  // The 40 by 40 image needs 1600 pixels of four bytes each. At the last one i div 7 is 228, so
  // that value fits a byte without a mod.
  EXPECT_EQ(Failure("create image \"pic\"\n"
                    "set the rect of image \"pic\" to 0,0,40,40\n"
                    "repeat with i = 1 to 1600\n"
                    "  put numToByte(255) & numToByte(i mod 256) & numToByte(i div 7) & "
                    "numToByte(3) after tPixels\n"
                    "end repeat\n"
                    "set the imagedata of image \"pic\" to tPixels\n"
                    "export image \"pic\" to file \"" +
                    path + "\" as png"),
            "190|");
  QdReplacingFileSetWriteHook(nullptr);
  EXPECT_EQ(ReadText(path), "the old picture");
  // The exact list also shows that the failed export left no second, partly written file with a
  // visible name beside the old one.
  EXPECT_EQ(ListFolder(folder_), std::vector<std::string>{"kept.png"});
}

TEST_F(ImportExportTest, ARefusedStackImportLeavesTheBusyCursorOff) {
  const std::string path = Path("plain.txt");
  WriteText(path, "not a stack of any kind");
  // The two refusals differ: a file that exists but holds no stack gives 263, a path with no file
  // gives 262. The cursor is checked after each, so the second import cannot hide a flag left on
  // by the first.
  EXPECT_EQ(Failure("import stack from file \"" + path + "\""), "263|");
  EXPECT_FALSE(gBusyCursor);
  EXPECT_EQ(Failure("import stack from file \"" + Path("none") + "\""), "262|");
  EXPECT_FALSE(gBusyCursor);
}

}  // namespace
