// The one replacing writer and every path that replaces a file through it: a write that fails
// half-way (a write hook refuses the second half with "no space left on device") leaves the
// old file whole and no temporary file beside it; a write that succeeds replaces it, keeping
// its permissions where the path asks to.
#include <dirent.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/installer/payload_extract.h"
#include "engine/print/print.h"
#include "engine/script/script.h"
#include "engine/stack/stack.h"
#include "platform/linux-system/linux_system.h"
#include "tests/engine/installer/installer_fixture.h"
#include "tools/zip_writer.h"

namespace {

uint64_t gFailAt = UINT64_MAX;
uint64_t gReached = 0;

// Lets the bytes up to gFailAt through, then fails as a full disk would.
size_t FailHalfWay(uint64_t written, size_t count, int *r_error) {
  gReached = std::max<uint64_t>(gReached, written);
  if (written + count <= gFailAt) return count;
  *r_error = ENOSPC;
  return written < gFailAt ? size_t(gFailAt - written) : 0;
}

std::vector<std::string> Listing(const std::string &folder) {
  std::vector<std::string> names;
  if (DIR *dir = opendir(folder.c_str())) {
    while (dirent *item = readdir(dir))
      if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0)
        names.push_back(item->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

uint64_t FileSize(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? uint64_t(info.st_size) : 0;
}

QdAutoRef<QdDataRef> Data(const std::vector<uint8_t> &bytes) {
  QdAutoRef<QdDataRef> data;
  EXPECT_TRUE(QdDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &data));
  return data;
}

void DrawNothing(void *, QdDrawContext *, QdRectangle) {}

// A stack with a script, enough to be saved in either form.
QdStack *MakeStack() {
  QdStackLibraryInitialize();
  QdStack *stack = new QdStack;
  stack->setNameFromCString("Main");
  stack->setScriptRef(
      Native(("on openStack\n" + std::string(5000, '-') + "\nend openStack").c_str()));
  return stack;
}

struct ReplacingPath {
  const char *name;
  // Replaces the file at the path (the folder holds nothing else); true on success.
  std::function<bool(const std::string &folder, const std::string &leaf)> replace;
  bool keeps_permissions;
};

// Bytes that do not compress, so the installer's archive holds as many as it writes.
const std::vector<uint8_t> &Payload() {
  static const std::vector<uint8_t> bytes = [] {
    std::mt19937 random(7);
    std::vector<uint8_t> made(150000);
    for (uint8_t &byte : made) byte = uint8_t(random());
    return made;
  }();
  return bytes;
}

std::vector<ReplacingPath> Paths() {
  return {
      {"whole-file write",
       [](const std::string &folder, const std::string &leaf) {
         return QdSFileSetContents(Native((folder + "/" + leaf).c_str()), Data(Payload())) ||
                (QdErrorReset(), false);
       },
       true},
      {"binfile: URL",
       [](const std::string &folder, const std::string &leaf) {
         return QdOsSaveBinaryFileUrl(Native((folder + "/" + leaf).c_str()), Data(Payload())) ==
                kQdOsErrorNone;
       },
       true},
      {"file: URL",
       [](const std::string &folder, const std::string &leaf) {
         return QdOsSaveTextFileUrl(Native((folder + "/" + leaf).c_str()),
                                    Native(std::string(100000, 'q').c_str())) == kQdOsErrorNone;
       },
       true},
      {"stack save",
       [](const std::string &folder, const std::string &leaf) {
         QdStack *stack = MakeStack();
         QdAutoRef<QdStringRef> message;
         bool ok = QdStackFileSave(stack, Native((folder + "/" + leaf).c_str()), 8100, &message) ==
                   kQdIoStatusNormal;
         delete stack;
         return ok;
       },
       true},
      {"script-only stack save",
       [](const std::string &folder, const std::string &leaf) {
         QdStack *stack = MakeStack();
         QdAutoRef<QdStringRef> message;
         bool ok = QdStackFileSaveScriptOnlyStack(stack, Native((folder + "/" + leaf).c_str()),
                                                  &message) == kQdIoStatusNormal;
         delete stack;
         return ok;
       },
       true},
      {"PDF output",
       [](const std::string &folder, const std::string &leaf) {
         QdCustomPrinter *printer = nullptr;
         if (!QdCustomPrinterCreateForType("pdf", (folder + "/" + leaf).c_str(), {}, nullptr,
                                           &printer))
           return false;
         printer->beginJob();
         printer->printArea({0, 0, 300, 400}, DrawNothing, nullptr);
         printer->endJob();
         // The job's end reports a failure in "the result" ("printing failed").
         bool ok = gResult->isEmpty();
         delete printer;
         return ok;
       },
       true},
      {"installer target file",
       [](const std::string &folder, const std::string &leaf) {
         QdZipWriter writer;
         EXPECT_TRUE(writer.add("entry.bin", Payload()));
         std::vector<uint8_t> bytes = writer.finish();
         QdPayloadArchive *archive = nullptr;
         if (!QdPayloadArchiveOpen(bytes.data(), bytes.size(), &archive)) return false;
         QdPayloadExtractStatus status = QdPayloadExtractToFolder(
             archive, Native("entry.bin"), folder.c_str(), leaf.c_str(), nullptr, nullptr);
         QdPayloadArchiveClose(archive);
         return status == kQdPayloadExtractDone;
       },
       false},
  };
}

class ReplacingFileTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(QdSInitialize()); }
  static void TearDownTestSuite() { QdSFinalize(); }
  void SetUp() override { ASSERT_TRUE(QdScriptStateInitialize()); }
  void TearDown() override {
    QdReplacingFileSetWriteHook(nullptr);
    QdScriptStateFinalize();
  }
};

TEST_F(ReplacingFileTest, AFailedWriteLeavesTheOldFileWholeOnEveryPath) {
  for (const ReplacingPath &path : Paths()) {
    SCOPED_TRACE(path.name);
    // How many bytes a whole replacement writes.
    TemporaryFolder scratch;
    ASSERT_TRUE(path.replace(scratch.path(), "target"));
    const uint64_t size = FileSize(scratch / "target");
    ASSERT_GE(size, 2u);

    TemporaryFolder folder;
    const std::vector<uint8_t> old = Bytes("the old contents");
    WriteWholeFile(folder / "target", old);
    ASSERT_EQ(chmod((folder / "target").c_str(), 0640), 0);
    gFailAt = size / 2;
    gReached = 0;
    QdReplacingFileSetWriteHook(FailHalfWay);
    EXPECT_FALSE(path.replace(folder.path(), "target"));
    QdReplacingFileSetWriteHook(nullptr);
    EXPECT_EQ(gReached, size / 2) << "the failure came half-way through the bytes";
    std::vector<uint8_t> kept;
    ASSERT_TRUE(ReadWholeFile(folder / "target", &kept));
    EXPECT_EQ(kept, old);
    EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{"target"});

    // Without the failure the same write replaces the file.
    ASSERT_TRUE(path.replace(folder.path(), "target"));
    EXPECT_EQ(FileSize(folder / "target"), size);
    EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{"target"});
    struct stat info;
    ASSERT_EQ(stat((folder / "target").c_str(), &info), 0);
    if (path.keeps_permissions) EXPECT_EQ(info.st_mode & 0777, 0640u);
  }
}

TEST_F(ReplacingFileTest, TheWriterKeepsTheSystemsReasonForEachStep) {
  TemporaryFolder folder;
  QdReplacingFile file;
  // No such folder.
  EXPECT_FALSE(file.openPath((folder / "missing/file").c_str()));
  EXPECT_EQ(file.error(), ENOENT);
  EXPECT_FALSE(file.renameFailed());

  // A full disk part-way.
  ASSERT_TRUE(file.openPath((folder / "file").c_str()));
  EXPECT_EQ(file.temporaryPath().rfind(folder / ".file.", 0), 0u);
  gFailAt = 3;
  QdReplacingFileSetWriteHook(FailHalfWay);
  EXPECT_FALSE(file.write("abcdef", 6));
  QdReplacingFileSetWriteHook(nullptr);
  EXPECT_EQ(file.error(), ENOSPC);
  EXPECT_FALSE(file.commit(true));
  EXPECT_EQ(file.error(), ENOSPC) << "the first failure is the one kept";
  EXPECT_TRUE(Listing(folder.path()).empty());

  // A folder where the file should go: only the rename can tell.
  ASSERT_EQ(mkdir((folder / "folder").c_str(), 0755), 0);
  ASSERT_TRUE(file.openPath((folder / "folder").c_str()));
  ASSERT_TRUE(file.write("x", 1));
  EXPECT_FALSE(file.commit(true));
  EXPECT_TRUE(file.renameFailed());
  EXPECT_EQ(file.error(), EISDIR);
  EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{"folder"});

  // Rewriting bytes already written, and nothing beyond them.
  ASSERT_TRUE(file.openPath((folder / "file").c_str()));
  ASSERT_TRUE(file.write("abcd", 4));
  EXPECT_TRUE(file.writeAt(1, "XY", 2));
  EXPECT_FALSE(file.writeAt(3, "XY", 2));
  file.abandon();
  ASSERT_TRUE(file.openPath((folder / "file").c_str()));
  ASSERT_TRUE(file.write("abcd", 4));
  ASSERT_TRUE(file.writeAt(1, "XY", 2));
  ASSERT_TRUE(file.commit(true));
  std::vector<uint8_t> written;
  ASSERT_TRUE(ReadWholeFile(folder / "file", &written));
  EXPECT_EQ(written, Bytes("aXYd"));
}

}  // namespace
