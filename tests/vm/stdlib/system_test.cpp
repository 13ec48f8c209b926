// The system, date, file and stream modules through the machine, with services that stand for
// the program's: disk access that can be refused and a quit request that is recorded.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/vm/stdlib/stdlib_fixture.h"
#include "vm/stdlib/system.h"

namespace {

// Exercises the system, date, file and stream handlers while a recording object answers for the
// program. SystemTest points the global gStdlibServices at that object for the length of a test
// and restores the former pointer afterwards. Handlers reach it through the global, so a test
// changes the disk permission between two calls, or reads the recorded quit statuses after them.
// The file tests work in temporary folders under /tmp, which they remove at their end.
class RecordingServices : public QdStdlibServices {
 public:
  bool allowsDisk() override { return disk; }
  // Only records the status and returns, so the test process lives on and the calling handler can
  // finish.
  bool quit(int32_t status) override {
    quits.push_back(status);
    return true;
  }
  // Access is allowed at first, so just the tests about refusal need to change it.
  bool disk = true;
  // Statuses stay in call order, which lets a test check both how often and with what quitting was
  // asked for.
  std::vector<int32_t> quits;
};

class SystemTest : public StdlibTest {
 protected:
  void SetUp() override {
    // The former pointer must be saved before it is overwritten. services_ dies with the fixture,
    // so a global still pointing at it would dangle in the next test.
    saved_ = gStdlibServices;
    gStdlibServices = &services_;
  }
  void TearDown() override {
    gStdlibServices = saved_;
    StdlibTest::TearDown();
  }
  RecordingServices services_;
  QdStdlibServices *saved_ = nullptr;
};

TEST_F(SystemTest, PlatformAndDates) {
  Bind("com.zortavel.system", "QdSystemExecGetOperatingSystem", "out");
  // This expectation and the next tie the test to Linux on x86_64.
  EXPECT_EQ(Outcome({QdTestNothing()}), "\"linux\"");
  Bind("com.zortavel.system", "QdSystemExecGetArchitecture", "out");
  EXPECT_EQ(Outcome({QdTestNothing()}), "\"x86_64\"");
  Bind("com.zortavel.date", "QdDateExecGetUniversalDate", "out");
  ASSERT_TRUE(Run({QdTestNothing()})) << QdTestCaughtMessage();
  auto date = static_cast<QdProperListRef>(arguments_[0].get());
  // The list runs from the year at index 0 to the offset from UTC at index 6, which is 0 for the
  // universal date.
  ASSERT_EQ(QdProperListGetLength(date), 7u);
  EXPECT_EQ(QdTestShow(QdProperListFetchElementAtIndex(date, 6)), "0");
  EXPECT_GE(QdNumberFetchAsReal(static_cast<QdNumberRef>(QdProperListFetchElementAtIndex(date, 0))),
            2024);
  // The local offset is the zone's standard one, seconds west of UTC.
  setenv("TZ", "America/New_York", 1);
  Bind("com.zortavel.date", "QdDateExecGetLocalDate", "out");
  ASSERT_TRUE(Run({QdTestNothing()}));
  // New York's standard time is five hours behind UTC, and 5 * 3600 = 18000 in summer as well.
  EXPECT_EQ(QdTestShow(QdProperListFetchElementAtIndex(
                static_cast<QdProperListRef>(arguments_[0].get()), 6)),
            "18000");
  unsetenv("TZ");
  Bind("com.zortavel.date", "QdDateExecGetUniversalTime", "out");
  ASSERT_TRUE(Run({QdTestNothing()}));
  double seconds = QdNumberFetchAsReal(static_cast<QdNumberRef>(arguments_[0].get()));
  // The clock is read twice, and time() drops the fraction of a second, so the two values may
  // differ slightly.
  EXPECT_NEAR(seconds, double(time(nullptr)), 2);
}

TEST_F(SystemTest, LastErrorCodeAndReset) {
  Bind("com.zortavel.file", "QdFileExecGetContents", "in out");
  EXPECT_FALSE(Run({QdTestStr("/nonexistent/quaverline/file"), QdTestNothing()}));
  // Clears the pending error of the failed call. The system's error code is kept apart from it and
  // must survive this, as the next call shows.
  QdErrorReset();
  Bind("com.zortavel.system", "QdSystemEvalErrorCode", "out");
  ASSERT_TRUE(Run({QdTestNothing()}));
  // The code comes from the operating system, so the test asks only that it is not 0.
  EXPECT_NE(Shown(0), "0");
  Bind("com.zortavel.system", "QdSErrorReset", "");
  ASSERT_TRUE(Run({})) << QdTestCaughtMessage();
  Bind("com.zortavel.system", "QdSystemEvalErrorCode", "out");
  EXPECT_EQ(Outcome({QdTestNothing()}), "0");
  Bind("com.zortavel.system", "QdSystemEvalErrorDescription", "out");
  EXPECT_EQ(Outcome({QdTestNothing()}), "\"\"");
}

TEST_F(SystemTest, FilesBehindTheDiskCheck) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char folder[] = "/tmp/quaverline-stdlib-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string path = std::string(folder) + "/file.bin";
  Bind("com.zortavel.file", "QdFileExecSetContents", "in in");
  ASSERT_TRUE(Run({QdTestBytesValue({1, 2}), QdTestStr(path.c_str())})) << QdTestCaughtMessage();
  Bind("com.zortavel.file", "QdFileExecGetContents", "in out");
  EXPECT_EQ(Outcome({QdTestStr(path.c_str()), QdTestNothing()}), "0x01 0x02");
  Bind("com.zortavel.file", "QdFileExecGetDirectoryEntries", "in out");
  // The listing leaves out the "." and ".." entries.
  EXPECT_EQ(Outcome({QdTestStr(folder), QdTestNothing()}), "[\"file.bin\"]");

  // Refused, nothing is read, written or deleted.
  services_.disk = false;
  Bind("com.zortavel.file", "QdFileExecGetContents", "in out");
  EXPECT_EQ(Outcome({QdTestStr(path.c_str()), QdTestNothing()}),
            "error: disk access is not allowed");
  Bind("com.zortavel.file", "QdFileExecDeleteFile", "in");
  EXPECT_FALSE(Run({QdTestStr(path.c_str())}));
  EXPECT_EQ(QdTestCaughtMessage(), "disk access is not allowed");
  // access gives 0 while the file exists, which shows that the refusal came before the delete and
  // not after it.
  EXPECT_EQ(access(path.c_str(), F_OK), 0);
  Bind("com.zortavel.file", "QdFileExecCreateDirectory", "in");
  EXPECT_FALSE(Run({QdTestStr((std::string(folder) + "/made").c_str())}));
  // The message of this last refusal is not read, so the pending error is dropped by hand before
  // the next calls.
  QdErrorReset();

  services_.disk = true;
  // The file goes first so that the folder is empty when it is deleted.
  Bind("com.zortavel.file", "QdFileExecDeleteFile", "in");
  ASSERT_TRUE(Run({QdTestStr(path.c_str())})) << QdTestCaughtMessage();
  Bind("com.zortavel.file", "QdFileExecDeleteDirectory", "in");
  ASSERT_TRUE(Run({QdTestStr(folder)})) << QdTestCaughtMessage();
  EXPECT_NE(access(folder, F_OK), 0);
}

// A whole-file write keeps a link a link and a file's other names its own; a file of /proc
// reads to its end.
TEST_F(SystemTest, FileWritesFollowLinksAndProcFilesRead) {
  char folder[] = "/tmp/quaverline-stdlib-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string real = std::string(folder) + "/real", link = std::string(folder) + "/link",
                    other = std::string(folder) + "/other";
  // The target is relative, so it resolves in the link's own folder. It does not exist yet, and
  // the first write through the link creates it.
  ASSERT_EQ(symlink("real", link.c_str()), 0);
  Bind("com.zortavel.file", "QdFileExecSetContents", "in in");
  ASSERT_TRUE(Run({QdTestBytesValue({1}), QdTestStr(link.c_str())})) << QdTestCaughtMessage();
  // The qualifier is needed because the local string named link hides the function. A hard link
  // needs an existing file, so this follows the first write.
  ASSERT_EQ(::link(real.c_str(), other.c_str()), 0);
  // The other name sees the new bytes only if the same file is rewritten. Writing a new file and
  // renaming it over the old one would leave 0x01 there.
  ASSERT_TRUE(Run({QdTestBytesValue({2, 3}), QdTestStr(real.c_str())})) << QdTestCaughtMessage();
  struct stat status;
  // lstat looks at the link itself, where stat would follow it and report a regular file.
  ASSERT_EQ(lstat(link.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  Bind("com.zortavel.file", "QdFileExecGetContents", "in out");
  for (const std::string &name : {real, link, other})
    EXPECT_EQ(Outcome({QdTestStr(name.c_str()), QdTestNothing()}), "0x02 0x03") << name;
  // Files of /proc report a size of 0, so a read that trusted the size would give nothing.
  ASSERT_TRUE(Run({QdTestStr("/proc/self/status"), QdTestNothing()})) << QdTestCaughtMessage();
  // A search limited to position 0 tests for a prefix; what follows the field name depends on the
  // process.
  EXPECT_EQ(Shown(1).rfind("0x4e 0x61 0x6d 0x65 0x3a", 0), 0u);  // "Name:"
  for (const std::string &name : {link, other, real}) unlink(name.c_str());
  rmdir(folder);
}

TEST_F(SystemTest, StreamsTakeWrites) {
  // In each invoke the first register takes the handler's result and the rest are its arguments.
  // The first call therefore fills stream through its out parameter, and the second writes bytes
  // to it.
  Load(R"(module stream.test
dependency com.zortavel.stream
import output from com.zortavel.stream foreign-handler QdStreamExecGetStandardOutput
import write from com.zortavel.stream foreign-handler QdStreamExecWriteToStream
type any.t foreign "0"
type run.type handler (in bytes as any.t) returns any.t
handler run run.type
  local stream as any.t
  local ignored as any.t
  invoke output ignored stream
  invoke write ignored bytes stream
  return ignored
end
export run
)");
  testing::internal::CaptureStdout();
  EXPECT_TRUE(Call("run", {QdTestBytesValue({})})) << QdTestCaughtMessage();
  EXPECT_TRUE(Call("run", {QdTestBytesValue({'h', 'i', '\n'})})) << QdTestCaughtMessage();
  // The output may still sit in the stdio buffer, so it is flushed before the capture ends.
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hi\n");
}

// Quitting asks the program, with the status, and the handler returns.
TEST_F(SystemTest, QuitAsksTheProgram) {
  QdScriptModule *system;
  ASSERT_TRUE(QdScriptLookupModule(QdNAME("com.zortavel.system"), &system));
  QdScriptInstance *instance;
  ASSERT_TRUE(QdScriptModuleCreateInstance(system, &instance));
  QdValueRef result = nullptr;
  ASSERT_TRUE(
      QdScriptInstanceCallHandler(instance, QdNAME("QdSystemExecQuit"), nullptr, 0, &result))
      << QdTestCaughtMessage();
  // Each successful call hands over a result, which is released before the next call overwrites
  // the pointer.
  QdValueRelease(result);
  QdValueRef status = QdTestInt(3);
  ASSERT_TRUE(QdScriptInstanceCallHandler(instance, QdNAME("QdSystemExecQuitWithStatus"), &status,
                                          1, &result))
      << QdTestCaughtMessage();
  QdValueRelease(result);
  // The call only borrows its arguments, so the status still belongs to the test.
  QdValueRelease(status);
  // Quitting without a status asks for 0.
  EXPECT_EQ(services_.quits, (std::vector<int32_t>{0, 3}));
  // Without a program to ask, quitting is refused rather than ending the process.
  gStdlibServices = saved_;
  EXPECT_FALSE(
      QdScriptInstanceCallHandler(instance, QdNAME("QdSystemExecQuit"), nullptr, 0, &result));
  EXPECT_EQ(QdTestCaughtMessage(), "quitting needs the engine");
  QdScriptReleaseInstance(instance);
}

}  // namespace
