// Whole files, file types, directories and paths of the system layer.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/foundation/system/system_fixture.h"

namespace fs = std::filesystem;

namespace {

// Adds a folder listing and byte conversions to the folder fixture. The tests mostly work on names
// under root_, running the QdSFile calls on one side and checking with std::filesystem or the
// fixture's own file helpers on the other, so a call is not judged by its own counterpart alone.
// After a write, the names in the folder are compared as a whole, which catches both missing files
// and leftovers.
class FileTest : public SystemFolderTest {
 protected:
  // The names in the test folder, so stray temporary files show.
  std::set<std::string> rootNames() const {
    // The order of directory_iterator is unspecified, so a set makes the comparison independent of
    // it. The iterator skips "." and ".." and does not descend into subfolders.
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(root_))
      names.insert(entry.path().filename().string());
    return names;
  }

  static QdDataRef makeData(const std::string &bytes) {
    // Stays null if creation fails. A fatal ASSERT cannot be used in a function that returns a
    // value, so the failure is only recorded here. The callers take over the reference by wrapping
    // the result in Owned.
    QdDataRef data = nullptr;
    EXPECT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes.data()),
                                      static_cast<uint32_t>(bytes.size()), &data));
    return data;
  }
  static std::string dataBytes(QdDataRef data) {
    // Uses the length rather than a terminator, so zero bytes inside the data survive the
    // comparison.
    return std::string(reinterpret_cast<const char *>(QdDataGetBytePtr(data)),
                       QdDataGetLength(data));
  }
};

TEST_F(FileTest, ContentsRoundTrip) {
  std::string big(200000, '\0');
  // As 7 is odd, the low byte of i * 7 runs through all 256 values before it repeats: i = 1 gives
  // 7, and i = 37 gives 259, which is stored as 3. Bytes that are lost or shifted therefore show.
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<char>(i * 7);
  // The explicit length 5 keeps the zero byte in the middle; without it the string would end after
  // "a". The rounds share one path, so the later ones also replace an existing file with longer
  // contents.
  for (const std::string &contents : {std::string(), std::string("a\0b\r\n", 5), big}) {
    Owned<QdStringRef> path(MakeString(at("file.bin")));
    Owned<QdDataRef> data(makeData(contents));
    ASSERT_TRUE(QdSFileSetContents(path, data)) << PendingErrorMessage();
    // Checking the file on disk before reading it back tells a bad write from a bad read.
    EXPECT_EQ(readFile(at("file.bin")), contents);
    Owned<QdDataRef> read;
    ASSERT_TRUE(QdSFileGetContents(path, read.out())) << PendingErrorMessage();
    EXPECT_EQ(dataBytes(read), contents);
    EXPECT_EQ(rootNames(), std::set<std::string>{"file.bin"});
  }
}

TEST_F(FileTest, RelativePathIsWrittenInTheCurrentDirectory) {
  fs::path previous = fs::current_path();
  // The name "plain" has no folder part, so the file can only land in root_ if the current
  // directory is used for it.
  fs::current_path(root_);
  Owned<QdStringRef> path(MakeString("plain"));
  Owned<QdDataRef> data(makeData("here"));
  bool written = QdSFileSetContents(path, data);
  // The current directory belongs to the whole process. It is restored before the ASSERT, which
  // would leave the test at once on failure.
  fs::current_path(previous);
  ASSERT_TRUE(written) << PendingErrorMessage();
  EXPECT_EQ(readFile(at("plain")), "here");
  EXPECT_EQ(rootNames(), std::set<std::string>{"plain"});
}

TEST_F(FileTest, SetContentsKeepsPermissionsOfTheFileItReplaces) {
  writeFile(at("file"), "old");
  // 0640 differs from the 0600 that mkstemp gives a new file, so a replacement that did not take
  // over the old mode would be noticed. chmod is not subject to the umask, so the mode is exact.
  ASSERT_EQ(chmod(at("file").c_str(), 0640), 0);
  Owned<QdStringRef> path(MakeString(at("file")));
  Owned<QdDataRef> data(makeData("new"));
  ASSERT_TRUE(QdSFileSetContents(path, data));
  struct stat status;
  ASSERT_EQ(stat(at("file").c_str(), &status), 0);
  // The mask drops the file type bits and leaves the permission, set-id and sticky bits.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(readFile(at("file")), "new");
}

TEST_F(FileTest, FailedWriteKeepsOldContentsAndLeavesNoTemporaryFile) {
  writeFile(at("file"), "old contents");
  Owned<QdStringRef> path(MakeString(at("file")));
  Owned<QdDataRef> data(makeData(std::string(100000, 'x')));
  // A file-size limit makes the write itself fail (also for root).
  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit limit = old_limit;
  // Only the soft limit is lowered, as a lowered hard limit could not be raised again without
  // privilege. The 100000 bytes of data go well past 4096, so the write cannot complete.
  limit.rlim_cur = 4096;
  // By default SIGXFSZ ends the process. When it is ignored, the write returns EFBIG instead, the
  // "File too large" expected below.
  sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  bool written = QdSFileSetContents(path, data);
  // The limit and the handler hold for the whole process, so they are put back before the checks,
  // whose output may itself go to a file.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(written);
  // The failure happens while writing, so the error is the stream's and not the FileIOError that a
  // failed open or rename gives.
  EXPECT_EQ(PendingErrorType(), "com.zortavel.stream.IOError");
  EXPECT_EQ(PendingErrorMessage(), "Failed to write to stream: File too large");
  EXPECT_EQ(readFile(at("file")), "old contents");
  EXPECT_EQ(rootNames(), std::set<std::string>{"file"});
}

TEST_F(FileTest, RenameOverADirectoryFailsAndRemovesTheTemporaryFile) {
  // A file cannot be renamed over a directory, so the bytes get written and only the last step
  // fails.
  fs::create_directory(at("dir"));
  Owned<QdStringRef> path(MakeString(at("dir")));
  Owned<QdDataRef> data(makeData("x"));
  EXPECT_FALSE(QdSFileSetContents(path, data));
  EXPECT_EQ(PendingErrorType(), "zortavel.lang.FileIOError");
  // Searching backwards from position 0 can only match at the start, so this tests a prefix. The
  // rest of the temporary name varies from run to run. The prefix also shows that the temporary
  // file lies beside its target, where a rename stays within one file system.
  EXPECT_EQ(PendingErrorMessage().rfind("Failed to rename file '" + root_ + "/.dir.", 0), 0u)
      << PendingErrorMessage();
  QdValueRef temp_path = PendingErrorInfo("temp_path");
  // Must be fatal, because the next line converts the value to a string.
  ASSERT_NE(temp_path, nullptr);
  EXPECT_FALSE(fs::exists(ToStd(static_cast<QdStringRef>(temp_path))));
  EXPECT_TRUE(fs::is_directory(at("dir")));
  EXPECT_EQ(rootNames(), std::set<std::string>{"dir"});
}

// A link stays a link and the file it leads to takes the bytes, made when the link dangles;
// a file with other names keeps them all, each showing the new bytes.
TEST_F(FileTest, SetContentsFollowsLinksAndKeepsOtherNames) {
  writeFile(at("real"), "old");
  // A relative target is resolved from the folder of the link, not from the current directory.
  // "chain" leads to "real" through two links, while "made" does not exist yet.
  fs::create_symlink("real", at("link"));
  fs::create_symlink(at("link"), at("chain"));
  fs::create_symlink("made", at("dangling"));
  writeFile(at("named"), "old");
  fs::create_hard_link(at("named"), at("other-name"));
  struct Case {
    const char *written;  // the name written
    const char *shown;    // the name that then holds the bytes
  };
  const Case cases[] = {{"link", "real"},
                        {"chain", "real"},
                        {"dangling", "made"},
                        {"named", "other-name"},
                        {"other-name", "named"}};
  for (const Case &c : cases) {
    // The bytes name the path written, so they differ in each round. After "link" the file "real"
    // holds "new through link", and the "chain" round passes only if it really changes that to
    // "new through chain".
    const std::string bytes = std::string("new through ") + c.written;
    Owned<QdStringRef> path(MakeString(at(c.written)));
    Owned<QdDataRef> data(makeData(bytes));
    ASSERT_TRUE(QdSFileSetContents(path, data)) << c.written << ": " << PendingErrorMessage();
    EXPECT_EQ(readFile(at(c.shown)), bytes) << c.written;
  }
  for (const char *link : {"link", "chain", "dangling"})
    EXPECT_TRUE(fs::is_symlink(at(link))) << link;
  // Renaming a new file over one of the two names would split them: they would no longer be
  // equivalent, and the link count would drop to 1.
  EXPECT_TRUE(fs::equivalent(at("named"), at("other-name")));
  EXPECT_EQ(fs::hard_link_count(at("named")), 2u);
  EXPECT_EQ(rootNames(), (std::set<std::string>{"real", "link", "chain", "dangling", "made",
                                                "named", "other-name"}));
}

// A loop of links or a link to a folder is refused and stays as it was.
TEST_F(FileTest, SetContentsThroughABadLinkFails) {
  // A symbolic link can be made before its target exists, which is what allows the loop to be
  // closed by the next line.
  fs::create_symlink("loop-b", at("loop-a"));
  fs::create_symlink("loop-a", at("loop-b"));
  fs::create_directory(at("dir"));
  fs::create_symlink("dir", at("to-dir"));
  const std::pair<const char *, const char *> cases[] = {
      {"loop-a", "Too many levels of symbolic links"}, {"to-dir", "Is a directory"}};
  for (const auto &[name, description] : cases) {
    Owned<QdStringRef> path(MakeString(at(name)));
    Owned<QdDataRef> data(makeData("x"));
    EXPECT_FALSE(QdSFileSetContents(path, data)) << name;
    EXPECT_EQ(PendingErrorType(), "zortavel.lang.FileIOError");
    // The message names the path that was passed in, not the one the link leads to.
    EXPECT_EQ(PendingErrorMessage(), "Failed to open file '" + at(name) + "': " + description);
    // Clears the error so that the next round checks its own and not this one.
    QdErrorReset();
    EXPECT_TRUE(fs::is_symlink(at(name))) << name;
  }
  EXPECT_TRUE(fs::is_directory(at("dir")));
  EXPECT_EQ(rootNames(), (std::set<std::string>{"loop-a", "loop-b", "dir", "to-dir"}));
}

TEST_F(FileTest, SetContentsInAMissingFolderFails) {
  Owned<QdStringRef> path(MakeString(at("missing/file")));
  Owned<QdDataRef> data(makeData("x"));
  EXPECT_FALSE(QdSFileSetContents(path, data));
  EXPECT_EQ(PendingErrorType(), "zortavel.lang.FileIOError");
  // The write stops at its first step, making the temporary file, because the folder for it does
  // not exist. The folder is not created on the way, as the empty listing below shows.
  EXPECT_EQ(PendingErrorMessage(),
            "Failed to create temporary file; mkstemp() failed: No such file or directory");
  EXPECT_TRUE(rootNames().empty());
}

TEST_F(FileTest, GetContentsOfAMissingFileCarriesPathDescriptionAndNumber) {
  Owned<QdStringRef> path(MakeString(at("missing")));
  Owned<QdDataRef> data;
  EXPECT_FALSE(QdSFileGetContents(path, data.out()));
  // On failure the output stays null, so there is nothing for the caller to release.
  EXPECT_EQ(data.get(), nullptr);
  EXPECT_EQ(PendingErrorType(), "zortavel.lang.FileIOError");
  EXPECT_EQ(PendingErrorMessage(),
            "Failed to open file '" + at("missing") + "': No such file or directory");
  // The parts of the message are also held separately in the error, so a handler can use the path
  // or the number without parsing text.
  EXPECT_EQ(ToStd(static_cast<QdStringRef>(PendingErrorInfo("path"))), at("missing"));
  EXPECT_EQ(ToStd(static_cast<QdStringRef>(PendingErrorInfo("description"))),
            "No such file or directory");
  EXPECT_EQ(QdNumberFetchAsInteger(static_cast<QdNumberRef>(PendingErrorInfo("error_code"))),
            ENOENT);
}

TEST_F(FileTest, InvalidPathsAreRefused) {
  // The "z" after \x01 matters: a hex escape takes in all hex digits that follow, so a letter such
  // as "b" would become part of it. The length 3 keeps the zero byte and the "z" behind it.
  for (const std::string &text :
       {std::string(), std::string("a\x01z"), std::string("a\nz"), std::string("a\0z", 3)}) {
    Owned<QdStringRef> path(MakeString(text));
    Owned<QdDataRef> data;
    EXPECT_FALSE(QdSFileGetContents(path, data.out()));
    EXPECT_EQ(PendingErrorType(), "zortavel.lang.InvalidFilenameError");
    EXPECT_EQ(QdValueIsEqualTo(PendingErrorInfo("path"), path), true);
    QdErrorReset();
    // False is also the plain answer for a relative path, so only the pending error tells a
    // refused path from one that is not absolute.
    EXPECT_FALSE(QdSFilePathIsAbsolute(path));
    EXPECT_EQ(PendingErrorType(), "zortavel.lang.InvalidFilenameError");
    QdErrorReset();
  }
}

TEST_F(FileTest, DeviceNamesAndBackslashesAreOrdinaryNames) {
  // These names have a special meaning on Windows. Here "a\b" is a single file in root_, not a
  // file "b" in a folder "a". Each file holds its own name, so opening the wrong one would show.
  for (const char *name : {"NUL.txt", "con", "a\\b", "c:x"}) {
    writeFile(at(name), name);
    Owned<QdStringRef> path(MakeString(at(name)));
    Owned<QdDataRef> data;
    ASSERT_TRUE(QdSFileGetContents(path, data.out())) << name << ": " << PendingErrorMessage();
    EXPECT_EQ(dataBytes(data), name);
  }
}

TEST_F(FileTest, PathIsAbsolute) {
  // Only a leading slash counts, so a drive prefix as in "c:/x" leaves the path relative.
  const struct {
    const char *path;
    bool absolute;
  } cases[] = {{"/x", true}, {"/", true}, {"x/y", false}, {"c:/x", false}, {"c:x", false}};
  for (const auto &c : cases) {
    Owned<QdStringRef> path(MakeString(c.path));
    EXPECT_EQ(QdSFilePathIsAbsolute(path), c.absolute) << c.path;
    // Here false is an answer and not a failure, so no error may be left behind.
    EXPECT_FALSE(QdErrorIsPending());
  }
}

TEST_F(FileTest, FileTypes) {
  writeFile(at("file"), "x");
  fs::create_directory(at("dir"));
  fs::create_directory_symlink(at("dir"), at("link"));
  fs::create_symlink(at("nowhere"), at("broken"));
  // "link" gives two answers: a directory when followed, a symbolic link when not. "broken" is
  // listed only without following, because following it fails and is checked after the loop.
  const struct {
    const char *name;
    bool follow;
    QdSFileType type;
  } cases[] = {
      {"file", false, kQdSFileTypeRegular},      {"file", true, kQdSFileTypeRegular},
      {"dir", false, kQdSFileTypeDirectory},     {"link", true, kQdSFileTypeDirectory},
      {"link", false, kQdSFileTypeSymbolicLink}, {"broken", false, kQdSFileTypeSymbolicLink}};
  for (const auto &c : cases) {
    Owned<QdStringRef> path(MakeString(at(c.name)));
    QdSFileType type = 0;
    ASSERT_TRUE(QdSFileGetType(path, c.follow, &type)) << c.name;
    EXPECT_EQ(type, c.type) << c.name << " follow " << c.follow;
  }
  Owned<QdStringRef> broken(MakeString(at("broken")));
  QdSFileType type;
  // With following on, the type asked for is that of the missing target, so the call fails
  // although the link itself exists.
  EXPECT_FALSE(QdSFileGetType(broken, true, &type));
  EXPECT_EQ(PendingErrorMessage(),
            "Failed to get attributes from file '" + at("broken") + "': No such file or directory");
}

TEST_F(FileTest, DirectoriesAreCreatedAndDeleted) {
  Owned<QdStringRef> dir(MakeString(at("dir")));
  ASSERT_TRUE(QdSFileCreateDirectory(dir));
  EXPECT_TRUE(fs::is_directory(at("dir")));
  // A directory that already exists is an error, not a success with nothing to do.
  EXPECT_FALSE(QdSFileCreateDirectory(dir));
  EXPECT_EQ(PendingErrorMessage(), "Failed to create directory " + at("dir") + ": File exists");
  QdErrorReset();

  writeFile(at("dir/file"), "x");
  // Only an empty directory can be deleted, so the file inside makes this fail. The same call
  // succeeds at the end, once the file is gone.
  EXPECT_FALSE(QdSFileDeleteDirectory(dir));
  EXPECT_EQ(PendingErrorType(), "zortavel.lang.FileIOError");
  QdErrorReset();

  Owned<QdStringRef> file(MakeString(at("dir/file")));
  ASSERT_TRUE(QdSFileDelete(file));
  EXPECT_FALSE(fs::exists(at("dir/file")));
  // Deleting a name that is already gone is reported as an error too.
  EXPECT_FALSE(QdSFileDelete(file));
  EXPECT_EQ(PendingErrorMessage(),
            "Failed to delete file " + at("dir/file") + ": No such file or directory");
  QdErrorReset();

  ASSERT_TRUE(QdSFileDeleteDirectory(dir));
  EXPECT_FALSE(fs::exists(at("dir")));
}

std::set<std::string> ListNames(QdProperListRef list) {
  // Collected in a set because the order in which a directory yields its entries is not fixed.
  std::set<std::string> names;
  for (uint32_t i = 0; i < QdProperListGetLength(list); i++)
    names.insert(ToStd(static_cast<QdStringRef>(QdProperListFetchElementAtIndex(list, i))));
  return names;
}

TEST_F(FileTest, DirectoryEntries) {
  Owned<QdStringRef> root(MakeString(root_));
  Owned<QdProperListRef> entries;
  ASSERT_TRUE(QdSFileGetDirectoryEntries(root, entries.out())) << PendingErrorMessage();
  // An empty folder gives an empty list, so "." and ".." are not among the entries.
  EXPECT_TRUE(QdProperListIsEmpty(entries));

  writeFile(at("a.txt"), "x");
  // The two escaped bytes are the UTF-8 form of an accented e, so the name must come through
  // decoding and encoding unchanged.
  writeFile(at("caf\xc3\xa9"), "x");
  fs::create_directory(at("sub"));
  ASSERT_TRUE(QdSFileGetDirectoryEntries(root, entries.out()));
  EXPECT_FALSE(QdValueIsMutable(entries));
  // Entries are bare names without the folder path, and subfolders are listed beside files.
  EXPECT_EQ(ListNames(entries), (std::set<std::string>{"a.txt", "caf\xc3\xa9", "sub"}));

  Owned<QdStringRef> file(MakeString(at("a.txt")));
  EXPECT_FALSE(QdSFileGetDirectoryEntries(file, entries.out()));
  EXPECT_EQ(PendingErrorType(), "zortavel.lang.FileIOError");
  // The path appears twice, first as the folder asked for and then in the reason.
  EXPECT_EQ(PendingErrorMessage(), "Failed to get entries of directory " + at("a.txt") + ": " +
                                       at("a.txt") + " is not a directory");
  QdErrorReset();

  Owned<QdStringRef> missing(MakeString(at("missing")));
  EXPECT_FALSE(QdSFileGetDirectoryEntries(missing, entries.out()));
  EXPECT_EQ(PendingErrorMessage(),
            "Failed to get entries of directory " + at("missing") + ": No such file or directory");
}

// Files whose size says nothing are read to their end.
TEST_F(FileTest, GetContentsReadsFilesOfProcToTheirEnd) {
  // Files in /proc report a size of 0 although they have contents, so a reader that trusted the
  // size would return nothing.
  for (const char *name : {"/proc/self/status", "/proc/self/cmdline", "/proc/version"}) {
    Owned<QdStringRef> path(MakeString(name));
    Owned<QdDataRef> data;
    ASSERT_TRUE(QdSFileGetContents(path, data.out())) << name << ": " << PendingErrorMessage();
    EXPECT_GT(QdDataGetLength(data), 0u) << name;
  }
  Owned<QdStringRef> status(MakeString("/proc/self/status"));
  Owned<QdDataRef> data;
  ASSERT_TRUE(QdSFileGetContents(status, data.out()));
  // The first field of this file is "Name:", so finding it at position 0 shows that the start was
  // not lost.
  EXPECT_EQ(dataBytes(data).rfind("Name:", 0), 0u);
  // A device that never ends reads empty, as its size says, instead of filling memory.
  Owned<QdStringRef> zero(MakeString("/dev/zero"));
  Owned<QdDataRef> none;
  ASSERT_TRUE(QdSFileGetContents(zero, none.out())) << PendingErrorMessage();
  EXPECT_EQ(QdDataGetLength(none), 0u);
}

TEST_F(FileTest, GetContentsOfADirectoryFails) {
  Owned<QdStringRef> root(MakeString(root_));
  Owned<QdDataRef> data;
  // On Linux a directory can be opened for reading and only the read fails, so a successful open
  // would not be enough to go by.
  EXPECT_FALSE(QdSFileGetContents(root, data.out()));
  EXPECT_EQ(PendingErrorType(), "zortavel.lang.FileIOError");
}

TEST_F(FileTest, CurrentDirectory) {
  Owned<QdStringRef> path;
  ASSERT_TRUE(QdSFileGetCurrentDirectory(path.out()));
  EXPECT_EQ(ToStd(path), fs::current_path().string());
}

}  // namespace
