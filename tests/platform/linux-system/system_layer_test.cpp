// The engine's system layer: "file:" and "binfile:" URLs with their safe write, listings,
// path resolution, the stubs of other platforms, the clock and the elevated helper's switch.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/linux-system/elevated_helper.h"
#include "platform/linux-system/file_handle.h"
#include "platform/linux-system/system_host.h"
#include "platform/linux-system/system_layer.h"
#include "platform/linux-system/system_paths.h"

namespace {

// Drives the system layer's calls against real files and compares the outcome with what plain
// streams and system calls see. Small helpers turn std::string into engine strings and back, and
// read or write raw bytes without going through the layer, so that it is never checked against
// itself. Most tests work in a temporary folder of their own. Those that change something
// process-wide, such as a size limit, the current folder or the clock's tick source, put it back
// or move off it before they end. Where a different user or a possible hang is involved, the call
// runs in a forked child and its exit code carries the verdict.
QdAutoRef<QdStringRef> Text(const std::string &text) {
  QdAutoRef<QdStringRef> string;
  QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(text.data()), uint32_t(text.size()),
                          kQdStringEncodingUTF8, false, &string);
  return string;
}

// The cast is unchecked, so the value must be a string. Null becomes readable text, which makes a
// failed load show up as a mismatch instead of a crash.
std::string Utf8(QdValueRef value) {
  return value != nullptr ? QdOsNativePathOf(static_cast<QdStringRef>(value)) : "(null)";
}

// A file that cannot be opened gives "", the same as an empty one.
std::string FileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string &path, const std::string &bytes) {
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before the next call looks at it. Existing content is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}

class SystemLayer : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qd_system_layer_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + folder_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  std::string folder_;
};

TEST_F(SystemLayer, FileUrlsWriteUtf8WithLineFeedsAndReadAnyEnding) {
  std::string path = folder_ + "/two.txt";
  // Saving folds the carriage return and line feed into one line feed and writes the accented
  // letter as the two bytes C3 A9.
  ASSERT_EQ(QdOsSaveTextFileUrl(Text(path), Text("a\r\nb\u00e9")), kQdOsErrorNone);
  EXPECT_EQ(FileBytes(path), "a\nb\xc3\xa9");
  QdAutoRef<QdValueRef> back;
  ASSERT_EQ(QdOsLoadTextFileUrl(Text(path), &back), kQdOsErrorNone);
  EXPECT_EQ(Utf8(back.get()), "a\nb\u00e9");

  struct Case {
    std::string bytes, text;
  };
  // The first row drops its byte order mark and turns both CR LF and a lone CR into a line feed.
  // The second is little-endian UTF-16, with its length of 6 given because the text holds zero
  // bytes.
  const Case cases[] = {
      {"\xEF\xBB\xBFx\r\ny\rz", "x\ny\nz"},
      {std::string("\xFF\xFEh\0i\0", 6), "hi"},
      {"caf\xE9", "caf\u00e9"},  // not UTF-8: the native 8-bit text
  };
  for (const Case &c : cases) {
    WriteBytes(path, c.bytes);
    QdAutoRef<QdValueRef> text;
    ASSERT_EQ(QdOsLoadTextFileUrl(Text(path), &text), kQdOsErrorNone);
    EXPECT_EQ(Utf8(text.get()), c.text);
  }
  QdAutoRef<QdValueRef> bytes;
  ASSERT_EQ(QdOsLoadBinaryFileUrl(Text(path), &bytes), kQdOsErrorNone);
  // The file still holds the last case, "caf" and the byte E9. A binary load gives those 4 bytes
  // as they are, where the same text in UTF-8 would take 5.
  EXPECT_EQ(QdDataGetLength(static_cast<QdDataRef>(bytes.get())), 4u);

  QdAutoRef<QdValueRef> none;
  // A missing file, a missing parent folder and a folder in place of a file all answer with the
  // same error.
  EXPECT_EQ(QdOsLoadTextFileUrl(Text(folder_ + "/missing"), &none), kQdOsErrorCantOpen);
  EXPECT_EQ(QdOsSaveTextFileUrl(Text(folder_ + "/no/such/folder"), Text("x")), kQdOsErrorCantOpen);
  EXPECT_EQ(QdOsSaveTextFileUrl(Text(folder_), Text("x")), kQdOsErrorCantOpen);
}

// Files the system makes up as they are read tell a size of 0 (under /proc) or a page (under
// /sys) whatever they hold: they read whole, as the system reads them, however long they are.
TEST_F(SystemLayer, FilesThatTellNoTrueSizeReadWhole) {
  int read = 0;
  for (const char *path : {"/proc/self/cmdline", "/proc/filesystems", "/proc/kallsyms",
                           "/sys/devices/system/cpu/online"}) {
    const std::string expected = FileBytes(path);
    if (expected.empty()) continue;  // not on this system
    ++read;
    QdAutoRef<QdValueRef> bytes, text;
    ASSERT_EQ(QdOsLoadBinaryFileUrl(Text(path), &bytes), kQdOsErrorNone) << path;
    const QdDataRef data = static_cast<QdDataRef>(bytes.get());
    EXPECT_EQ(
        std::string(reinterpret_cast<const char *>(QdDataGetBytePtr(data)), QdDataGetLength(data)),
        expected)
        << path;
    ASSERT_EQ(QdOsLoadTextFileUrl(Text(path), &text), kQdOsErrorNone) << path;
    // The command line under /proc separates its arguments with zero bytes, so for it just the raw
    // bytes are compared.
    if (expected.find('\0') == std::string::npos) EXPECT_EQ(Utf8(text.get()), expected) << path;
  }
  // Without this, a system where each path was skipped would pass with nothing tested.
  EXPECT_GT(read, 0);
}

TEST_F(SystemLayer, AFailedWriteLeavesTheOldContent) {
  std::string path = folder_ + "/keep.txt";
  WriteBytes(path, "old");
  chmod(path.c_str(), 0640);
  // A file-size limit makes the write fail part way, as a full disk would.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // Lowering the soft limit alone lets it be raised again later. The 16 characters to be saved do
  // not fit in 4 bytes.
  small.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  QdOsError saved = QdOsSaveTextFileUrl(Text(path), Text("much longer text"));
  // Restored before any assertion can leave the test, or later tests would inherit the 4-byte
  // limit.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  EXPECT_EQ(saved, kQdOsErrorWriteFailed);
  EXPECT_EQ(FileBytes(path), "old");
  // Nothing is left beside it, and a write that succeeds keeps the file's permissions.
  QdAutoRef<QdListRef> files;
  ASSERT_TRUE(QdOsListFolderEntries(Text(folder_), true, false, &files));
  QdAutoRef<QdStringRef> listed;
  ASSERT_TRUE(QdListCopyAsString(files.get(), &listed));
  EXPECT_EQ(Utf8(listed.get()), "keep.txt");
  // Empty data is a valid save: the file is cut to zero bytes, and the 0640 set earlier has to
  // survive.
  ASSERT_EQ(QdOsSaveBinaryFileUrl(Text(path), static_cast<QdDataRef>(kQdEmptyData)),
            kQdOsErrorNone);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(info.st_size, 0);
}

TEST_F(SystemLayer, AWriteThroughALinkReachesTheFileItNames) {
  ASSERT_EQ(mkdir((folder_ + "/sub").c_str(), 0700), 0);
  WriteBytes(folder_ + "/sub/real.txt", "old");
  WriteBytes(folder_ + "/shared.txt", "old");
  // A relative link is resolved from the folder that holds it, so this names the file in sub
  // whatever the current folder is.
  ASSERT_EQ(symlink("sub/real.txt", (folder_ + "/relative").c_str()), 0);
  // This link leads to the one above, so a write has to follow two steps to reach the real file.
  ASSERT_EQ(symlink((folder_ + "/relative").c_str(), (folder_ + "/chain").c_str()), 0);
  // Its target does not exist yet, and the save has to create it there and not in place of the
  // link.
  ASSERT_EQ(symlink("sub/made.txt", (folder_ + "/dangling").c_str()), 0);
  // A second hard link to the same file. Swapping in a new file under one name would leave the
  // other with the old bytes.
  ASSERT_EQ(link((folder_ + "/shared.txt").c_str(), (folder_ + "/other-name.txt").c_str()), 0);
  // A link to itself never resolves, so the save at the end must give up with an error.
  ASSERT_EQ(symlink("loop", (folder_ + "/loop").c_str()), 0);
  struct Case {
    const char *written, *read_back;
    bool binary;
    const char *bytes;
  };
  // The link stays a link, and every name of the file sees the new bytes.
  const Case cases[] = {
      {"relative", "sub/real.txt", false, "text"},
      {"chain", "sub/real.txt", true, "bytes"},
      {"dangling", "sub/made.txt", false, "made"},
      {"shared.txt", "other-name.txt", true, "both"},
  };
  for (const Case &c : cases) {
    const std::string path = folder_ + "/" + c.written;
    QdAutoRef<QdDataRef> data;
    ASSERT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>(c.bytes),
                                      uint32_t(strlen(c.bytes)), &data));
    EXPECT_EQ(c.binary ? QdOsSaveBinaryFileUrl(Text(path), data.get())
                       : QdOsSaveTextFileUrl(Text(path), Text(c.bytes)),
              kQdOsErrorNone)
        << c.written;
    EXPECT_EQ(FileBytes(folder_ + "/" + c.read_back), c.bytes) << c.written;
    // Reading by the written name as well shows that the link still leads to the new bytes.
    EXPECT_EQ(FileBytes(path), c.bytes) << c.written;
  }
  struct stat info;
  for (const char *name : {"relative", "chain", "dangling"}) {
    // Here lstat looks at the link itself, where stat would follow it and report a regular file.
    ASSERT_EQ(lstat((folder_ + "/" + name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << name;
  }
  ASSERT_EQ(stat((folder_ + "/shared.txt").c_str(), &info), 0);
  // Two names still share the file, so the save did not detach one of them.
  EXPECT_EQ(info.st_nlink, 2u);
  EXPECT_EQ(QdOsSaveTextFileUrl(Text(folder_ + "/loop"), Text("x")), kQdOsErrorCantOpen);
}

TEST_F(SystemLayer, AFileTheUserMayNotWriteStaysAsItWas) {
  // Root gets past file permissions, so the test needs root to set the scene and then a child that
  // gives it up.
  if (getuid() != 0) GTEST_SKIP() << "needs root to become another user";
  // The folder lets anyone make files; only the file's own permissions protect it.
  ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);
  const std::string locked = folder_ + "/locked.txt", open_to_all = folder_ + "/open.txt";
  WriteBytes(locked, "old");
  WriteBytes(open_to_all, "old");
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  ASSERT_EQ(chmod(open_to_all.c_str(), 0666), 0);
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    // In a folder open to all, a new file could be moved over the locked one without the system
    // objecting, so the refusal has to heed the permissions of the file itself.
    const bool refused = QdOsSaveTextFileUrl(Text(locked), Text("new")) == kQdOsErrorCantOpen;
    const bool written = QdOsSaveTextFileUrl(Text(open_to_all), Text("new")) == kQdOsErrorNone;
    // Both outcomes must hold for 0: the locked file refused and the open one written. A failed
    // change of user leaves with 2.
    _exit(refused && written ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(FileBytes(locked), "old");
  EXPECT_EQ(FileBytes(open_to_all), "new");
}

TEST_F(SystemLayer, APipeAtTheUrlTakesTheBytesAndStaysAPipe) {
  const std::string path = folder_ + "/pipe";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Without a reader nothing can take the bytes, and the pipe is left in place.
  EXPECT_EQ(QdOsSaveTextFileUrl(Text(path), Text("x")), kQdOsErrorCantOpen);
  // A plain open for reading would wait for a writer, and this same thread is the one that writes
  // next.
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(QdOsSaveTextFileUrl(Text(path), Text("a\r\nb")), kQdOsErrorNone);
  QdAutoRef<QdDataRef> data;
  ASSERT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>("cd"), 2, &data));
  EXPECT_EQ(QdOsSaveBinaryFileUrl(Text(path), data.get()), kQdOsErrorNone);
  // Zero-filled and longer than the data, so the bytes read end in a terminator and can be turned
  // into a string.
  char bytes[16] = {};
  // The saves left 3 bytes, "a\nb" after the line ending was folded, and then 2 more. A pipe
  // buffers that little, so both saves return before anything is read.
  EXPECT_EQ(read(reader, bytes, sizeof bytes), 5);
  EXPECT_EQ(std::string(bytes), "a\nbcd");
  close(reader);
  struct stat info;
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  QdAutoRef<QdListRef> files;
  ASSERT_TRUE(QdOsListFolderEntries(Text(folder_), true, false, &files));
  QdAutoRef<QdStringRef> listed;
  ASSERT_TRUE(QdListCopyAsString(files.get(), &listed));
  EXPECT_EQ(Utf8(listed.get()), "pipe");
}

TEST_F(SystemLayer, ReadingAPipeWithoutAWriterDoesNotWait) {
  const std::string path = folder_ + "/pipe";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // In a child with an alarm, so that a read that waits fails the test instead of holding it.
  pid_t child = fork();
  if (child == 0) {
    // If a load waits, the alarm's default action kills the child after five seconds and the
    // parent sees a signal instead of an exit.
    alarm(5);
    QdAutoRef<QdValueRef> text, bytes;
    const bool read = QdOsLoadTextFileUrl(Text(path), &text) == kQdOsErrorNone &&
                      QdOsLoadBinaryFileUrl(Text(path), &bytes) == kQdOsErrorNone;
    // With no writer the pipe is at its end at once, so both loads succeed and give nothing.
    _exit(read && Utf8(text.get()).empty() &&
                  QdDataGetLength(static_cast<QdDataRef>(bytes.get())) == 0
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by the alarm has no exit code, so this comes before the code is read.
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(SystemLayer, ListingsOfFilesFoldersAndDetails) {
  WriteBytes(folder_ + "/a b.txt", "12345");
  WriteBytes(folder_ + "/caf\xC3\xA9", "");
  WriteBytes(folder_ + "/locked", "");
  chmod((folder_ + "/locked").c_str(), 0555);
  mkdir((folder_ + "/sub").c_str(), 0755);
  QdAutoRef<QdListRef> folders;
  ASSERT_TRUE(QdOsListFolderEntries(Text(folder_), false, false, &folders));
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(QdListCopyAsString(folders.get(), &text));
  // A listing of folders starts with the parent entry and leaves the three files out.
  EXPECT_EQ(Utf8(text.get()), "..\nsub");

  QdAutoRef<QdListRef> detailed;
  ASSERT_TRUE(QdOsListFolderEntries(Text(folder_), true, true, &detailed));
  ASSERT_TRUE(QdListCopyAsString(detailed.get(), &text));
  std::string lines = Utf8(text.get());
  // The name is URL encoded, with the space as a plus sign, and the size of 5 bytes follows it.
  EXPECT_NE(lines.find("a+b.txt,5,,"), std::string::npos) << lines;
  // A detailed line names the file by the URL encoding of its UTF-8 bytes.
  EXPECT_NE(lines.find("caf%C3%A9,0,,"), std::string::npos) << lines;
  size_t locked = lines.find("locked,0,,");
  ASSERT_NE(locked, std::string::npos) << lines;
  // If this is the last line, find gives npos and the length is far too large, which substr cuts
  // to what is left.
  std::string line = lines.substr(locked, lines.find('\n', locked) - locked);
  // The permissions stand in octal just before the final comma, after which the last field is
  // empty.
  EXPECT_EQ(line.substr(line.size() - 5), ",555,");
  EXPECT_FALSE(QdOsListFolderEntries(Text(folder_ + "/missing"), true, false, &detailed));
}

TEST_F(SystemLayer, PathsResolveAgainstTheCurrentFolder) {
  // Changes the current folder of the whole process, which is why the test ends by moving to the
  // root.
  ASSERT_TRUE(QdOsSetCurrentFolder(Text(folder_)));
  QdAutoRef<QdStringRef> resolved;
  // The dot is dropped and ".." takes y away, leaving x/z. Neither x nor y exists, so the path is
  // worked out from its text.
  ASSERT_TRUE(QdOsResolvePath(Text("x/./y/../z"), &resolved));
  // The current folder is reported with links resolved, so the expected prefix has to be resolved
  // too.
  char *real = realpath(folder_.c_str(), nullptr);
  EXPECT_EQ(Utf8(resolved.get()), std::string(real) + "/x/z");
  free(real);
  // At the root ".." has nowhere to go and is dropped, and doubled and trailing slashes vanish.
  ASSERT_TRUE(QdOsResolvePath(Text("/../a//b/"), &resolved));
  EXPECT_EQ(Utf8(resolved.get()), "/a/b");
  EXPECT_FALSE(QdOsFileExists(Text(""), 1));
  ASSERT_TRUE(QdOsCreateFolder(Text("made")));
  // Made by a relative name and found by the absolute one, which ties both to the same current
  // folder.
  EXPECT_TRUE(QdOsFileExists(Text(folder_ + "/made"), 0));
  ASSERT_TRUE(QdOsCreateAlias(Text("made"), Text("alias")));
  QdAutoRef<QdStringRef> target;
  ASSERT_TRUE(QdOsResolveAlias(Text("alias"), &target));
  // Only the ending is compared, because the part before it depends on the temporary folder's
  // name.
  EXPECT_EQ(Utf8(target.get()).substr(Utf8(target.get()).size() - 5), "/made");
  ASSERT_TRUE(QdOsDeleteFolder(Text("made")));
  QdAutoRef<QdStringRef> temporary;
  ASSERT_TRUE(QdOsGetTemporaryFileName(&temporary));
  // The name is of a file made for the caller alone.
  struct stat info;
  ASSERT_EQ(stat(Utf8(temporary.get()).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The call leaves a real file behind, and removing it falls to the caller.
  unlink(Utf8(temporary.get()).c_str());
  // Leaves the folder before the fixture deletes it, so that later tests do not run in a folder
  // that is gone.
  ASSERT_EQ(chdir("/"), 0);
}

TEST(SystemLayerStubs, OtherPlatformsServicesAnswerNotSupported) {
  QdAutoRef<QdValueRef> value;
  EXPECT_EQ(QdOsLoadResourceFileUrl(Text("/x"), &value), kQdOsErrorNotSupported);
  EXPECT_EQ(QdOsSaveResourceFileUrl(Text("/x"), static_cast<QdDataRef>(kQdEmptyData)),
            kQdOsErrorNotSupported);
  // These services share one signature without arguments, so a list of function pointers covers
  // them.
  for (QdOsError (*service)() :
       {QdOsSendToProgram, QdOsReplyToEvent, QdOsRequestFromProgram, QdOsRequestEventData,
        QdOsGetProcessType, QdOsSetProcessType, QdOsResourceNotSupported})
    EXPECT_EQ(service(), kQdOsErrorNotSupported);
  EXPECT_TRUE(QdIsFinite(0));
  EXPECT_FALSE(QdIsFinite(1.0 / 0.0));
}

uint32_t gTick = 0;
uint32_t TestTick() {
  return gTick;
}

TEST(SystemClock, ElapsedTicksAddToTheBaseAndAWrapRebases) {
  // This is 4096 ticks below the 32-bit limit, so adding 1500 stays short of the wrap.
  gTick = 0xFFFFF000u;
  QdOsClockSetTickSource(TestTick);
  double base = QdOsClockRead();
  gTick += 1500;
  EXPECT_NEAR(QdOsClockRead() - base, 1.5, 1e-9);
  // The counter wraps: the reading re-bases on the wall clock rather than jumping back.
  gTick = 10;
  double after = QdOsClockRead();
  EXPECT_GE(after, base);
  // From 10 to 1010 is 1000 ticks, so counting goes on from the new base as one second.
  gTick = 1010;
  EXPECT_NEAR(QdOsClockRead() - after, 1.0, 1e-9);
  // Null goes back to the built-in source, so the test counter does not reach later readings.
  QdOsClockSetTickSource(nullptr);
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // Whole seconds are compared with a reading that may carry a fraction, so the tolerance has to
  // be over one second.
  EXPECT_NEAR(QdOsGetCurrentTime(), double(now.tv_sec), 2.0);
}

}  // namespace

namespace {

// The prefix must be followed by exactly eight hex digits in either case. Nine digits, seven
// digits and a "g" are refused.
TEST(ElevatedHelper, OnlyTheExactSwitchIsRecognised) {
  EXPECT_TRUE(QdOsIsElevatedHelperSwitch("-elevated-slave0000abcd"));
  EXPECT_TRUE(QdOsIsElevatedHelperSwitch("-elevated-slaveDEADBEEF"));
  EXPECT_FALSE(QdOsIsElevatedHelperSwitch("-elevated-slave0000abcd0"));
  EXPECT_FALSE(QdOsIsElevatedHelperSwitch("-elevated-slave0000abc"));
  EXPECT_FALSE(QdOsIsElevatedHelperSwitch("-elevated-slave0000abcg"));
  // As long as a valid switch, 16 characters and 7 against 15 and 8, so a length check alone would
  // let it through.
  EXPECT_FALSE(QdOsIsElevatedHelperSwitch("-elevated-master0000abc"));
  EXPECT_FALSE(QdOsIsElevatedHelperSwitch(nullptr));
}

}  // namespace
