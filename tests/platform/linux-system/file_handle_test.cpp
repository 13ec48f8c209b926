// File handles: memory handles read and seek within their bytes, written files report their
// failures, and the path operations that saving uses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux-system/file_handle.h"

namespace {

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
  EXPECT_EQ(QdOsReadFixed(two, 2, in), kQdOsStatusError);
  uint64_t read = 9;
  EXPECT_EQ(QdOsRead(two, 2, &read, in), kQdOsStatusEof);
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(QdOsSeekRelative(in, -3));
  EXPECT_FALSE(QdOsSeekRelative(in, -1));
  EXPECT_FALSE(QdOsSeekSet(in, 4));
  EXPECT_EQ(QdOsWrite(bytes, 1, 1, in), kQdOsStatusError);
  // Views in place and copied reads share one position.
  const uint8_t *view = in->readView(1);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[0], 1);
  EXPECT_EQ(QdOsTell(in), 1u);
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
  ASSERT_EQ(QdOsWriteAt(0, bytes + 2, 1, out), kQdOsStatusNormal);
  EXPECT_EQ(QdOsWriteAt(2, bytes, 2, out), kQdOsStatusError);
  // What was written can be viewed back from where the handle is moved to.
  ASSERT_TRUE(QdOsSeekSet(out, 1));
  view = out->readView(2);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[0], 2);
  EXPECT_EQ(out->readView(1), nullptr);
  void *taken = nullptr;
  uint64_t size = 0;
  ASSERT_TRUE(QdOsTakeFileBuffer(out, &taken, &size));
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(static_cast<uint8_t *>(taken)[0], 3);
  QdMemoryDeallocate(taken);
}

TEST(FileHandle, FilesBesideAPathAndReplacing) {
  char folder[] = "/tmp/qd_file_handle_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string target = std::string(folder) + "/stack.qd";
  QdAutoRef<QdStringRef> path = Path(target);
  EXPECT_FALSE(QdOsFileExists(path, 1));
  EXPECT_EQ(QdOsOpenFile(path, kQdOsOpenRead), nullptr);

  QdAutoRef<QdStringRef> temporary;
  QdFileHandle *out = QdOsCreateFileBeside(path, &temporary);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(QdOsWrite("hello", 1, 5, out), kQdOsStatusNormal);
  ASSERT_TRUE(QdOsCloseFile(out));
  ASSERT_TRUE(QdOsReplaceFile(temporary, path));
  EXPECT_TRUE(QdOsFileExists(path, 1));
  // The folder test does not take a file for a folder.
  EXPECT_FALSE(QdOsFileExists(path, 0));
  EXPECT_FALSE(QdOsFileExists(temporary, 0));

  QdFileHandle *in = QdOsOpenFile(path, kQdOsOpenRead);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(QdOsGetFileSize(in), 5u);
  QdOsCloseFile(in);

  ASSERT_TRUE(QdOsSetHidden(path, 0444));
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  EXPECT_TRUE(QdOsIsHidden(Path(folder)));
  EXPECT_TRUE(QdOsFileExists(Path(folder), 0));
  EXPECT_TRUE(QdOsFileExists(Path(std::string(folder) + "/"), 0));
  EXPECT_TRUE(QdOsFileExists(Path(target + "/"), 1));
  EXPECT_FALSE(QdOsFileExists(Path(folder), 1));
  EXPECT_EQ(QdOsOpenFile(Path(folder), kQdOsOpenRead), nullptr);
  ASSERT_TRUE(QdOsDeleteFile(path));
  rmdir(folder);
}

TEST(FileHandle, WriteFailuresShowAtTheLatestOnClose) {
  QdFileHandle *out = QdOsOpenFile(Path("/dev/full"), kQdOsOpenWrite);
  if (out == nullptr) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(QdOsWrite("x", 1, 1, out), kQdOsStatusNormal);  // still buffered
  EXPECT_FALSE(QdOsCloseFile(out));
}

}  // namespace
