// File handles: memory handles read and seek within their bytes, growable ones read in place
// between writes, written files report their failures, and the path operations that saving
// uses.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <termios.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux-system/file_handle.h"
#include "platform/linux-system/serial_port.h"

namespace {

// Drives file handles over memory, mapped files, plain files, pipes and a terminal, checking
// status, position and bytes after each step. Handles are raw pointers, so a test has to close
// each one, commit it, or take its buffer. Tests that need files work in a temporary folder of
// their own and remove it at the end. The helpers that read, write and count files use plain C
// calls, so results are judged independently of the handle code.
QdAutoRef<QdStringRef> Path(const std::string &text) {
  QdAutoRef<QdStringRef> path;
  QdStringCreateWithCString(text.c_str(), &path);
  return path;
}

TEST(FileHandle, MemoryHandlesReadSeekAndGrow) {
  const uint8_t bytes[] = {1, 2, 3};
  QdFileHandle *in = QdMemoryFileHandleCreateWithBuffer(bytes, 3);
  uint8_t two[2];
  ASSERT_EQ(QdOsReadFixed(two, 2, in), kQdOsStatusNormal);
  EXPECT_EQ(QdOsGetRemaining(in), 1u);
  // Only one byte is left, so the fixed read fails, yet it still moves to the end: the next read
  // finds nothing, and seeking back by 3 lands on the start.
  EXPECT_EQ(QdOsReadFixed(two, 2, in), kQdOsStatusError);
  // The starting value of 9 shows that the zero comes from the call.
  uint64_t read = 9;
  EXPECT_EQ(QdOsRead(two, 2, &read, in), kQdOsStatusEof);
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(QdOsSeekRelative(in, -3));
  // A seek before the start or past the end fails and leaves the position at 0, which the view
  // below relies on.
  EXPECT_FALSE(QdOsSeekRelative(in, -1));
  EXPECT_FALSE(QdOsSeekSet(in, 4));
  EXPECT_EQ(QdOsWrite(bytes, 1, 1, in), kQdOsStatusError);
  // Views in place and copied reads share one position.
  const uint8_t *view = in->readView(1);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[0], 1);
  EXPECT_EQ(QdOsTell(in), 1u);
  // Two bytes are left, so a view of three gives null. Unlike the failed fixed read above, it does
  // not move the position.
  EXPECT_EQ(in->readView(3), nullptr);
  EXPECT_EQ(QdOsTell(in), 1u);
  ASSERT_EQ(QdOsReadFixed(two, 1, in), kQdOsStatusNormal);
  EXPECT_EQ(two[0], 2);
  ASSERT_TRUE(QdOsSeekSet(in, 0));
  view = in->readView(3);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[2], 3);
  EXPECT_EQ(QdOsGetRemaining(in), 0u);
  QdOsCloseFile(in);

  QdFileHandle *out = QdMemoryFileHandleCreate();
  ASSERT_EQ(QdOsWrite(bytes, 1, 3, out), kQdOsStatusNormal);
  // Overwrites the first byte, so the content becomes 3, 2, 3.
  ASSERT_EQ(QdOsWriteAt(0, bytes + 2, 1, out), kQdOsStatusNormal);
  // Two bytes at offset 2 would end at 4, past the size of 3; a write at an offset replaces
  // existing bytes and does not grow the file.
  EXPECT_EQ(QdOsWriteAt(2, bytes, 2, out), kQdOsStatusError);
  // What was written can be viewed back from where the handle is moved to.
  ASSERT_TRUE(QdOsSeekSet(out, 1));
  view = out->readView(2);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[0], 2);
  EXPECT_EQ(out->readView(1), nullptr);
  void *taken = nullptr;
  uint64_t size = 0;
  // The buffer passes to the caller, who frees it with QdMemoryDeallocate.
  ASSERT_TRUE(QdOsTakeFileBuffer(out, &taken, &size));
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(static_cast<uint8_t *>(taken)[0], 3);
  QdMemoryDeallocate(taken);
}

TEST(FileHandle, FilesBesideAPathAndReplacing) {
  // Has to be a writable array, because mkdtemp replaces the X characters in place.
  char folder[] = "/tmp/qd_file_handle_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string target = std::string(folder) + "/stack.qd";
  QdAutoRef<QdStringRef> path = Path(target);
  // The second argument chooses what to look for: 1 a file, 0 a folder.
  EXPECT_FALSE(QdOsFileExists(path, 1));
  EXPECT_EQ(QdOsOpenFile(path, kQdOsOpenRead), nullptr);

  // A replacement closed without its commit leaves nothing.
  QdFileHandle *out = QdOsOpenReplacement(path);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(QdOsWrite("bye", 1, 3, out), kQdOsStatusNormal);
  QdOsCloseFile(out);
  EXPECT_FALSE(QdOsFileExists(path, 1));
  // Counts every entry, not just the target, so that a temporary file left behind would show as
  // well.
  DIR *dir = opendir(folder);
  ASSERT_NE(dir, nullptr);
  int entries = 0;
  while (dirent *item = readdir(dir))
    entries += strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0;
  closedir(dir);
  EXPECT_EQ(entries, 0);

  out = QdOsOpenReplacement(path);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(QdOsWrite("hellO", 1, 5, out), kQdOsStatusNormal);
  // Corrects the last letter before the commit, which turns the text into "hello" without changing
  // its length of 5.
  ASSERT_EQ(QdOsWriteAt(4, "o", 1, out), kQdOsStatusNormal);
  ASSERT_EQ(QdOsCommitReplacement(out), kQdOsReplaced);
  EXPECT_TRUE(QdOsFileExists(path, 1));
  // The folder test does not take a file for a folder.
  EXPECT_FALSE(QdOsFileExists(path, 0));

  QdFileHandle *in = QdOsOpenFile(path, kQdOsOpenRead);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(QdOsGetFileSize(in), 5u);
  QdOsCloseFile(in);

  // The number is a set of permission bits, as the stat below confirms: the file ends up readable
  // by all and writable by none.
  ASSERT_TRUE(QdOsSetHidden(path, 0444));
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  EXPECT_TRUE(QdOsIsHidden(Path(folder)));
  EXPECT_TRUE(QdOsFileExists(Path(folder), 0));
  EXPECT_TRUE(QdOsFileExists(Path(std::string(folder) + "/"), 0));
  // A trailing slash is ignored even after a file name, where a plain stat would fail.
  EXPECT_TRUE(QdOsFileExists(Path(target + "/"), 1));
  EXPECT_FALSE(QdOsFileExists(Path(folder), 1));
  // Linux lets a folder be opened for reading, so the handle code has to refuse it itself.
  EXPECT_EQ(QdOsOpenFile(Path(folder), kQdOsOpenRead), nullptr);
  // Deleting works on a read-only file because Linux asks for write permission on the folder. The
  // file has to go first, as rmdir removes only empty folders.
  ASSERT_TRUE(QdOsDeleteFile(path));
  rmdir(folder);
}

// A file that cannot be opened gives an empty text, so a dangling link reads as empty. Appending
// by length keeps null bytes.
std::string FileText(const std::string &path) {
  std::string text;
  if (FILE *file = fopen(path.c_str(), "rb")) {
    char chunk[256];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
    fclose(file);
  }
  return text;
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void PutText(const std::string &path, const std::string &text) {
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  fwrite(text.data(), 1, text.size(), file);
  fclose(file);
}

// Does not descend: a subfolder counts as one entry, and its content needs a call of its own.
int EntryCount(const std::string &folder) {
  int entries = 0;
  if (DIR *dir = opendir(folder.c_str())) {
    while (dirent *item = readdir(dir))
      entries += strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0;
    closedir(dir);
  }
  return entries;
}

// A replacement at a link writes the file the link leads to and leaves the link; one of a file
// with a second name reaches both names. Abandoned, each leaves every name as it was; nothing
// is left beside the files either way.
TEST(FileHandle, ReplacementsReachTheFileThroughLinksAndEveryName) {
  char made[] = "/tmp/qd_file_handle_XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string folder = made;
  ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0700), 0);
  PutText(folder + "/sub/real.qd", "old");
  PutText(folder + "/shared.qd", "old");
  // A relative link target is resolved from the folder that holds the link, not from the working
  // folder.
  ASSERT_EQ(symlink("sub/real.qd", (folder + "/relative.qd").c_str()), 0);
  // A link to a link, so the replacement has to follow more than one step.
  ASSERT_EQ(symlink((folder + "/relative.qd").c_str(), (folder + "/chain.qd").c_str()), 0);
  // The target does not exist yet; the replacement has to create it in the subfolder.
  ASSERT_EQ(symlink("sub/made.qd", (folder + "/dangling.qd").c_str()), 0);
  // A hard link: two names for one file, with no link to follow.
  ASSERT_EQ(link((folder + "/shared.qd").c_str(), (folder + "/other.qd").c_str()), 0);
  struct Case {
    // The first name is opened for replacement; the second reaches the same file another way.
    const char *written, *read_back;
  };
  const Case cases[] = {{"relative.qd", "sub/real.qd"},
                        {"chain.qd", "sub/real.qd"},
                        {"dangling.qd", "sub/made.qd"},
                        {"shared.qd", "other.qd"}};
  // Seven at this point: six in the folder, counting the subfolder, and one inside it.
  const int entries = EntryCount(folder) + EntryCount(folder + "/sub");
  for (const Case &c : cases) {
    const std::string path = folder + "/" + c.written;
    // For the chain this is already the text that the relative case wrote, since both lead to one
    // file; for the dangling link it is empty.
    const std::string before = FileText(folder + "/" + c.read_back);
    QdFileHandle *out = QdOsOpenReplacement(Path(path));
    ASSERT_NE(out, nullptr) << c.written;
    ASSERT_EQ(QdOsWrite("abandoned", 1, 9, out), kQdOsStatusNormal);
    QdOsCloseFile(out);
    EXPECT_EQ(FileText(folder + "/" + c.read_back), before) << c.written;
    // The text differs per case, so what an earlier case left in the shared target cannot pass for
    // a new write.
    const std::string bytes = std::string("new ") + c.written;
    out = QdOsOpenReplacement(Path(path));
    ASSERT_NE(out, nullptr) << c.written;
    ASSERT_EQ(QdOsWrite(bytes.data(), 1, bytes.size(), out), kQdOsStatusNormal);
    // Changes the first letter before the commit, so "new chain.qd" must arrive as "New chain.qd"
    // and a lost write at an offset would show.
    ASSERT_EQ(QdOsWriteAt(0, "N", 1, out), kQdOsStatusNormal);
    ASSERT_EQ(QdOsCommitReplacement(out), kQdOsReplaced) << c.written;
    EXPECT_EQ(FileText(folder + "/" + c.read_back), "N" + bytes.substr(1)) << c.written;
    EXPECT_EQ(FileText(path), "N" + bytes.substr(1)) << c.written;
  }
  struct stat info;
  for (const char *name : {"relative.qd", "chain.qd", "dangling.qd"}) {
    // lstat looks at the link itself, where stat would follow it and report the file.
    ASSERT_EQ(lstat((folder + "/" + name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << name;
  }
  ASSERT_EQ(stat((folder + "/shared.qd").c_str(), &info), 0);
  // Renaming a new file over one name would split the pair and leave a count of 1, so the content
  // has to be written into the existing file.
  EXPECT_EQ(info.st_nlink, 2u);
  // The dangling link's file is the one entry more.
  EXPECT_EQ(EntryCount(folder) + EntryCount(folder + "/sub"), entries + 1);
  std::string command = "rm -rf '" + folder + "'";
  ASSERT_EQ(system(command.c_str()), 0);
}

TEST(FileHandle, WriteFailuresShowAtTheLatestOnClose) {
  // This Linux device opens normally but refuses all data as if the disk were full.
  QdFileHandle *out = QdOsOpenFile(Path("/dev/full"), kQdOsOpenWrite);
  if (out == nullptr) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(QdOsWrite("x", 1, 1, out), kQdOsStatusNormal);  // still buffered
  // Closing flushes the buffered byte, and that is where the failure appears; a caller who ignores
  // this result would miss it.
  EXPECT_FALSE(QdOsCloseFile(out));
}

// A growable handle read in place between writes: each write (straight or into room it gives
// in place) moves the bytes and the position, and what is read after it sees them; reading
// past a truncation ends there. A read-only handle gives no room to write.
TEST(FileHandle, GrowableHandlesReadInPlaceBetweenWrites) {
  QdFileHandle *out = QdMemoryFileHandleCreate();
  // Asking for no room gives null even on a handle that can grow.
  EXPECT_EQ(out->writeView(0), nullptr);
  ASSERT_EQ(QdOsWrite("ab", 1, 2, out), kQdOsStatusNormal);
  ASSERT_TRUE(QdOsSeekSet(out, 0));
  const uint8_t *view = out->readView(1);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[0], 'a');
  // Written over from the position the view left, growing past the first block.
  std::string large(5000, 'z');
  // The view left the position at 1, so this replaces the 'b' and ends at 1 + 5000 = 5001.
  ASSERT_EQ(QdOsWrite(large.data(), 1, large.size(), out), kQdOsStatusNormal);
  EXPECT_EQ(QdOsTell(out), 5001u);
  // Position and size count the three bytes as soon as the room is given, so the caller has to
  // fill it.
  uint8_t *room = out->writeView(3);
  ASSERT_NE(room, nullptr);
  memcpy(room, "xyz", 3);
  EXPECT_EQ(QdOsTell(out), 5004u);
  EXPECT_EQ(QdOsGetFileSize(out), 5004u);
  EXPECT_EQ(out->readView(1), nullptr);
  ASSERT_TRUE(QdOsSeekSet(out, 5000));
  // Fetched anew, because growing may have moved the bytes that the earlier view pointed to.
  // Offset 5000 holds the last 'z', followed by the three bytes filled in place.
  view = out->readView(4);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(view), 4), "zxyz");
  ASSERT_TRUE(QdOsSeekSet(out, 2));
  // Cuts at the current position, so just "az" remains.
  ASSERT_EQ(QdOsTruncate(out), kQdOsStatusNormal);
  EXPECT_EQ(QdOsGetFileSize(out), 2u);
  EXPECT_EQ(out->readView(1), nullptr);
  ASSERT_TRUE(QdOsSeekSet(out, 0));
  uint8_t back[3] = {};
  // Three bytes are asked for and two exist: the read fails, but the two are still delivered.
  EXPECT_EQ(QdOsReadFixed(back, 3, out), kQdOsStatusError);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(back), 2), "az");
  QdOsCloseFile(out);

  const uint8_t bytes[] = {1};
  QdFileHandle *in = QdMemoryFileHandleCreateWithBuffer(bytes, 1);
  EXPECT_EQ(in->writeView(1), nullptr);
  EXPECT_EQ(QdOsGetFileSize(in), 1u);
  QdOsCloseFile(in);
}

TEST(FileHandle, MemoryHandlesGrowInBlocksThenByDoubling) {
  QdFileHandle *out = QdMemoryFileHandleCreate();
  std::string bytes(8192, 'x');
  ASSERT_EQ(QdOsWrite(bytes.data(), 1, 1, out), kQdOsStatusNormal);
  EXPECT_EQ(QdMemoryFileHandleGetCapacity(out), 4096u);
  // 1 + 4095 fills the first block exactly, which must not make it grow yet.
  ASSERT_EQ(QdOsWrite(bytes.data(), 1, 4095, out), kQdOsStatusNormal);
  EXPECT_EQ(QdMemoryFileHandleGetCapacity(out), 4096u);
  // Byte 4097 no longer fits, so the capacity goes to 8192.
  ASSERT_EQ(QdOsWrite(bytes.data(), 1, 1, out), kQdOsStatusNormal);
  EXPECT_EQ(QdMemoryFileHandleGetCapacity(out), 8192u);
  // 4097 + 8192 = 12289 bytes exceed 8192, and one doubling to 16384 is enough.
  ASSERT_EQ(QdOsWrite(bytes.data(), 1, 8192, out), kQdOsStatusNormal);
  EXPECT_EQ(QdMemoryFileHandleGetCapacity(out), 16384u);
  EXPECT_EQ(QdOsGetFileSize(out), 4097u + 8192u);
  QdOsCloseFile(out);
}

TEST(FileHandle, ShortReadsReportTheEndAndPutBackReturnsTheByte) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  QdFileHandle *in = QdMemoryFileHandleCreateWithBuffer(bytes, sizeof bytes);
  uint8_t buffer[16];
  uint64_t read = 0;
  // The end is reported along with the ten bytes, so a caller has to use the count before acting
  // on the status.
  EXPECT_EQ(QdOsRead(buffer, 16, &read, in), kQdOsStatusEof);
  EXPECT_EQ(read, 10u);
  EXPECT_EQ(QdOsRead(buffer, 16, &read, in), kQdOsStatusEof);
  EXPECT_EQ(read, 0u);
  // The pushed-back byte is what the next read gives, not the byte that was there.
  EXPECT_EQ(QdOsPutBack(255, in), kQdOsStatusNormal);
  // Only one byte can be held back at a time; the refused second one leaves the position at 9.
  EXPECT_EQ(QdOsPutBack(254, in), kQdOsStatusError);
  EXPECT_EQ(QdOsTell(in), 9u);
  ASSERT_EQ(QdOsReadFixed(buffer, 1, in), kQdOsStatusNormal);
  EXPECT_EQ(buffer[0], 255);
  EXPECT_TRUE(QdOsIsEof(in));
  // The end itself is a valid position, one past it is not, and the failed seek leaves the handle
  // at 10.
  EXPECT_TRUE(QdOsSeekSet(in, 10));
  EXPECT_FALSE(QdOsSeekSet(in, 11));
  EXPECT_EQ(QdOsTell(in), 10u);
  ASSERT_TRUE(QdOsSeekSet(in, 0));
  EXPECT_EQ(QdOsPutBack(1, in), kQdOsStatusError);  // nothing before the start
  QdOsCloseFile(in);
}

TEST(FileHandle, SniffersTellTheByteOrderMark) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t encoding, mark;
  };
  // The UTF-32 little-endian mark begins with the UTF-16 one, so the longer has to be tried first:
  // FF FE 00 00 is UTF-32, FF FE 41 00 is UTF-16. A mark cut short, such as EF BB, counts as none.
  const Case cases[] = {
      {{0xFF, 0xFE, 0x00, 0x00}, kQdOsTextUtf32LE, 4},
      {{0x00, 0x00, 0xFE, 0xFF}, kQdOsTextUtf32BE, 4},
      {{0xFF, 0xFE, 0x41, 0x00}, kQdOsTextUtf16LE, 2},
      {{0xFE, 0xFF, 0x00}, kQdOsTextUtf16BE, 2},
      {{0xEF, 0xBB, 0xBF, 0x41}, kQdOsTextUtf8, 3},
      {{0xEF, 0xBB}, kQdOsTextNative, 0},
      {{0x41}, kQdOsTextNative, 0},
      {{}, kQdOsTextNative, 0},
  };
  for (const Case &c : cases) {
    // Starts at 99 so that a file without a mark must set it to 0.
    uint32_t mark = 99;
    QdFileHandle *in = QdMemoryFileHandleCreateWithBuffer(c.bytes.data(), c.bytes.size());
    // Starting from the end shows that the marks are looked for at the beginning wherever the
    // handle stands.
    ASSERT_TRUE(QdOsSeekSet(in, c.bytes.size()));
    EXPECT_EQ(QdOsSniffFileEncoding(in, &mark), c.encoding);
    EXPECT_EQ(mark, c.mark);
    // The handle's position is kept.
    EXPECT_EQ(QdOsTell(in), c.bytes.size());
    QdOsCloseFile(in);
  }
}

// Large reads of a mapped file, small ones, a view and a put-back byte interleave over one
// position and give the file's bytes in order, ending short at the end.
TEST(FileHandle, MappedFilesReadInAnyMixOfSizes) {
  char folder[] = "/tmp/qd_file_map_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string path = std::string(folder) + "/big";
  std::vector<uint8_t> bytes(150000);
  // i * 7 alone repeats every 256 bytes; adding i / 251 shifts the pattern, so that data from a
  // wrong offset is likely to differ.
  for (size_t i = 0; i < bytes.size(); i++) bytes[i] = uint8_t(i * 7 + i / 251);
  FILE *f = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  QdFileHandle *in = QdOsOpenFileEx(Path(path), kQdOsOpenRead, true, true, 0);
  ASSERT_NE(in, nullptr);
  std::vector<uint8_t> got, buffer(70000);
  uint64_t read = 0;
  ASSERT_EQ(QdOsRead(buffer.data(), 3, &read, in), kQdOsStatusNormal);
  // Keeps two of the three bytes, since the third is put back and comes again as the first byte of
  // the next read.
  got.insert(got.end(), buffer.begin(), buffer.begin() + 2);
  ASSERT_EQ(QdOsPutBack(buffer[2], in), kQdOsStatusNormal);
  ASSERT_EQ(QdOsRead(buffer.data(), 65536, &read, in), kQdOsStatusNormal);
  got.insert(got.end(), buffer.begin(), buffer.begin() + long(read));
  // The large read went from 2 to 65538, so this view has to continue there.
  const uint8_t *view = in->readView(100);
  ASSERT_NE(view, nullptr);
  got.insert(got.end(), view, view + 100);
  ASSERT_EQ(QdOsRead(buffer.data(), 65536, &read, in), kQdOsStatusNormal);
  got.insert(got.end(), buffer.begin(), buffer.begin() + long(read));
  // The position is 131174 by now, so 18826 bytes are left of the 70000 asked for, and the end is
  // reported with them.
  EXPECT_EQ(QdOsRead(buffer.data(), buffer.size(), &read, in), kQdOsStatusEof);
  got.insert(got.end(), buffer.begin(), buffer.begin() + long(read));
  EXPECT_EQ(QdOsTell(in), bytes.size());
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(QdOsRead(buffer.data(), buffer.size(), &read, in), kQdOsStatusEof);
  EXPECT_EQ(read, 0u);
  QdOsCloseFile(in);
  unlink(path.c_str());
  rmdir(folder);
}

TEST(FileHandle, MappedFilesReadLikeMemoryAndEmptyOnesFallBack) {
  char folder[] = "/tmp/qd_file_map_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string full = std::string(folder) + "/full", empty = std::string(folder) + "/empty";
  FILE *f = fopen(full.c_str(), "wb");
  fputs("mapped bytes", f);
  fclose(f);
  fclose(fopen(empty.c_str(), "wb"));
  // The last argument is the starting offset: 7 skips "mapped " and leaves "bytes".
  QdFileHandle *in = QdOsOpenFileEx(Path(full), kQdOsOpenRead, true, true, 7);
  ASSERT_NE(in, nullptr);
  // A view of no bytes does not move the position, so the read below still starts at the 'b'.
  EXPECT_NE(in->readView(0), nullptr);  // a view in memory
  // Six zeroed characters leave a terminator after the five that are read.
  char text[6] = {};
  ASSERT_EQ(QdOsReadFixed(text, 5, in), kQdOsStatusNormal);
  EXPECT_STREQ(text, "bytes");
  EXPECT_EQ(QdOsWrite("x", 1, 1, in), kQdOsStatusError);
  QdOsCloseFile(in);
  // Linux refuses to map a file of length zero, so the handle has to read it another way and still
  // open.
  QdFileHandle *none = QdOsOpenFileEx(Path(empty), kQdOsOpenRead, true, true, 0);
  ASSERT_NE(none, nullptr);
  uint64_t read = 0;
  EXPECT_EQ(QdOsRead(text, 1, &read, none), kQdOsStatusEof);
  QdOsCloseFile(none);
  // Append starts at the end; update reads and writes one file.
  QdFileHandle *append = QdOsOpenFileEx(Path(full), kQdOsOpenAppend, false, false, 0);
  ASSERT_NE(append, nullptr);
  EXPECT_EQ(QdOsTell(append), 12u);
  ASSERT_EQ(QdOsWrite("!", 1, 1, append), kQdOsStatusNormal);
  QdOsCloseFile(append);
  QdFileHandle *update = QdOsOpenFileEx(Path(full), kQdOsOpenUpdate, false, false, 0);
  // The file has 13 bytes after the append, so this stands on the last one.
  ASSERT_TRUE(QdOsSeekEnd(update, -1));
  ASSERT_EQ(QdOsReadFixed(text, 1, update), kQdOsStatusNormal);
  EXPECT_EQ(text[0], '!');
  ASSERT_TRUE(QdOsSeekSet(update, 6));
  // Cuts at position 6, which leaves "mapped".
  EXPECT_EQ(QdOsTruncate(update), kQdOsStatusNormal);
  EXPECT_EQ(QdOsGetFileSize(update), 6u);
  QdOsCloseFile(update);
  unlink(full.c_str());
  unlink(empty.c_str());
  rmdir(folder);
}

TEST(FileHandle, PipesReadWhatHasArrivedAndEndWhenTheWriterGoes) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  QdFileHandle *in = QdFdFileHandleCreate(ends[0], true);
  char buffer[8];
  uint64_t read = 9;
  // Nothing yet: the read does not wait.
  EXPECT_EQ(QdOsRead(buffer, 8, &read, in), kQdOsStatusNormal);
  EXPECT_EQ(read, 0u);
  ASSERT_EQ(write(ends[1], "abc", 3), 3);
  // Eight bytes are asked for, but the three that arrived are returned without waiting for the
  // rest.
  EXPECT_EQ(QdOsRead(buffer, 8, &read, in), kQdOsStatusNormal);
  EXPECT_EQ(read, 3u);
  EXPECT_FALSE(QdOsIsEof(in));
  // This is the only writing end, and closing it is what turns an empty pipe into the end of the
  // file.
  close(ends[1]);
  EXPECT_EQ(QdOsRead(buffer, 8, &read, in), kQdOsStatusEof);
  EXPECT_TRUE(QdOsIsEof(in));
  QdOsCloseFile(in);
  // Writes to standard input are dropped.
  EXPECT_EQ(QdOsWrite("x", 1, 1, QdOsGetStdFile(0)), kQdOsStatusNormal);
}

TEST(FileHandle, SerialControlTextBecomesTerminalSettings) {
  // Zeroed, so that the bits tested below can come only from the parser.
  termios io = {};
  ASSERT_TRUE(QdSerialControlParse("baud=19200 parity=E data=7 stop=2 xon=on", &io));
  EXPECT_EQ(cfgetospeed(&io), speed_t(B19200));
  // The data size is a field of several bits, so it is masked and compared as a whole.
  EXPECT_EQ(io.c_cflag & CSIZE, tcflag_t(CS7));
  EXPECT_NE(io.c_cflag & PARENB, 0u);
  // Even parity means that parity is on and the odd flag is clear.
  EXPECT_EQ(io.c_cflag & PARODD, 0u);
  EXPECT_NE(io.c_cflag & CSTOPB, 0u);
  EXPECT_NE(io.c_iflag & IXON, 0u);
  // In turn: an unsupported rate, an unknown parity letter, too many data bits, a fractional stop
  // count, an unknown key, and a key without a value.
  for (const char *bad : {"baud=12345", "parity=X", "data=9", "stop=1.5", "speed=9600", "baud"})
    EXPECT_FALSE(QdSerialControlParse(bad, &io)) << bad;

  // A terminal device opens with the serial control settings.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  // The other side of the terminal pair cannot be opened until it has been granted and unlocked,
  // so both calls come before ptsname is used.
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pty";
  QdFileHandle *port = QdOsOpenFileEx(Path(ptsname(master)), kQdOsOpenUpdate, false, false, 0);
  ASSERT_NE(port, nullptr);
  termios settings;
  ASSERT_EQ(tcgetattr(port->descriptor(), &settings), 0);
  // Linux starts a new pseudo-terminal at 38400, so 9600 shows that opening the port applied
  // settings.
  EXPECT_EQ(cfgetospeed(&settings), speed_t(B9600));
  QdOsCloseFile(port);
  close(master);
}

}  // namespace
