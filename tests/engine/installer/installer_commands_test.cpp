// The installer commands' effects: result texts, "it", and file targets that cannot leave the
// folder they name.
#include "engine/installer/installer_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include "engine/installer/payload.h"
#include "tests/engine/installer/installer_fixture.h"
#include "tools/zip_writer.h"

namespace {

class InstallerCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    QdZipWriter writer;
    ASSERT_TRUE(writer.add("manifest.txt", Bytes("a.txt\n")));
    ASSERT_TRUE(writer.add("a.txt", SampleBytes(70000, 11, true)));
    ASSERT_TRUE(writer.add("empty", {}));
    WriteWholeFile(folder_ / "payload.zip", writer.finish());
  }
  void TearDown() override { QdInstallerPayloadClose(); }
  void Open() {
    ASSERT_STREQ(QdInstallerPayloadOpen(Native((folder_ / "payload.zip").c_str()), nullptr), "");
  }
  TemporaryFolder folder_;
};

TEST_F(InstallerCommandsTest, AnswerPayloadNotOpenUntilOpened) {
  QdAutoRef<QdStringRef> it;
  EXPECT_STREQ(QdInstallerPayloadList(&it), "payload not open");
  EXPECT_EQ(QdInstallerPayloadDescribe(Native("a.txt"), &it), "payload not open");
  EXPECT_EQ(QdInstallerPayloadExtract(Native("a.txt"), nullptr, nullptr, nullptr, &it),
            "payload not open");
  EXPECT_EQ(QdInstallerPayloadPatch(Native("p"), Native("b"), Native("/tmp/x")),
            "payload not open");
  Open();
  // A second open while one is open does nothing, whatever it names.
  EXPECT_STREQ(QdInstallerPayloadOpen(Native("/nonexistent"), nullptr), "");
}

TEST_F(InstallerCommandsTest, ListDescribeAndExtractIntoIt) {
  Open();
  QdAutoRef<QdStringRef> it;
  EXPECT_EQ(QdInstallerPayloadList(&it), nullptr);
  EXPECT_EQ(Text(it),
            "manifest.txt\x04"
            "a.txt\x04"
            "empty");

  QdPayloadEntryInfo info;
  ASSERT_TRUE(QdPayloadArchiveLookup(QdPayloadGetArchive(), Native("a.txt"), &info));
  EXPECT_EQ(QdInstallerPayloadDescribe(Native("A.TXT"), &it), "");
  EXPECT_EQ(Text(it), "," + std::to_string(info.crc) + ",70000,," +
                          std::to_string(info.compressed_size) + ",");
  EXPECT_EQ(QdInstallerPayloadDescribe(Native("b.txt"), &it), "describe failed");

  int calls = 0;
  auto count = [](void *context, QdStringRef, uint64_t, uint32_t) {
    ++*static_cast<int *>(context);
  };
  EXPECT_EQ(QdInstallerPayloadExtract(Native("manifest.txt"), Native(""), count, &calls, &it), "");
  EXPECT_EQ(Text(it), "a.txt\n");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(QdInstallerPayloadExtract(Native("empty"), nullptr, count, &calls, &it), "");
  EXPECT_EQ(Text(it), "");
  EXPECT_EQ(calls, 1);  // no progress for an empty entry
  EXPECT_EQ(QdInstallerPayloadExtract(Native("none"), nullptr, count, &calls, &it),
            "extract failed: no such entry");
}

// Opens, in place of the open payload, an archive of the entries (name, text).
void OpenEntries(const TemporaryFolder &folder,
                 const std::vector<std::pair<std::string, std::string>> &entries) {
  QdInstallerPayloadClose();
  QdZipWriter writer;
  for (const auto &[name, text] : entries) ASSERT_TRUE(writer.add(name, Bytes(text)));
  WriteWholeFile(folder / "other.zip", writer.finish());
  ASSERT_STREQ(QdInstallerPayloadOpen(Native((folder / "other.zip").c_str()), nullptr), "");
}

TEST_F(InstallerCommandsTest, ExtractToAFileOnlyInsideTheFolderItNames) {
  Open();
  TemporaryFolder destination;
  QdAutoRef<QdStringRef> it;
  EXPECT_EQ(QdInstallerPayloadExtract(Native("a.txt"), Native((destination / "a.txt").c_str()),
                                      nullptr, nullptr, &it),
            "");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(destination / "a.txt", &bytes));
  EXPECT_EQ(bytes, SampleBytes(70000, 11, true));
  // Folders of the path that do not exist yet are made, as the installer has no other way to
  // make them; a file where a folder should be stops the extraction, and says so.
  EXPECT_EQ(
      QdInstallerPayloadExtract(Native("a.txt"), Native((destination / "new/sub/a.txt").c_str()),
                                nullptr, nullptr, &it),
      "");
  ASSERT_TRUE(ReadWholeFile(destination / "new/sub/a.txt", &bytes));
  EXPECT_EQ(bytes, SampleBytes(70000, 11, true));
  EXPECT_EQ(
      QdInstallerPayloadExtract(Native("a.txt"), Native((destination / "a.txt/b.txt").c_str()),
                                nullptr, nullptr, &it),
      "could not open file: not a directory");
  EXPECT_EQ(QdInstallerPayloadExtract(Native("a.txt"), Native((destination.path() + "/").c_str()),
                                      nullptr, nullptr, &it),
            "could not open file: the name leads out of the folder");

  // The folder the path names is taken as it resolves; the entry's own path below it is not.
  std::string folder, name;
  ASSERT_TRUE(
      QdInstallerTargetSplit((destination / "new/more/tool").c_str(), "more/tool", &folder, &name));
  EXPECT_EQ(folder, destination / "new");
  EXPECT_EQ(name, "more/tool");
  ASSERT_TRUE(QdInstallerTargetSplit((destination / "new/./x/../more/tool").c_str(), nullptr,
                                     &folder, &name));
  EXPECT_EQ(folder, destination / "new");
  EXPECT_EQ(name, "more/tool");
  ASSERT_TRUE(QdInstallerTargetSplit("/tool", nullptr, &folder, &name));
  EXPECT_EQ(folder, "/");
  EXPECT_EQ(name, "tool");

  // Entry names never lead out of the folder the path names.
  OpenEntries(folder_, {{"../evil", "x"}, {"sub/../../evil", "x"}, {"./evil", "x"}});
  for (const char *entry : {"../evil", "sub/../../evil", "./evil"}) {
    const std::string path = destination.path() + "/" + entry;
    EXPECT_EQ(QdInstallerPayloadExtract(Native(entry), Native(path.c_str()), nullptr, nullptr, &it),
              "could not open file: the name leads out of the folder")
        << entry;
  }
  struct stat info;
  EXPECT_NE(lstat((destination.path() + "/../evil").c_str(), &info), 0);
}

// A link inside the destination to a folder outside it is never followed, whether the entry's
// file would go straight into it or into a folder made below it; a link as the final name is
// replaced. A destination that is itself a link is followed.
TEST_F(InstallerCommandsTest, ExtractAndPatchFollowNoLinkInsideTheDestination) {
  OpenEntries(folder_, {{"sub/x", "x"}, {"sub/deeper/x", "x"}, {"leaf", "leaf"}});
  TemporaryFolder destination, outside;
  ASSERT_EQ(symlink(outside.path().c_str(), (destination / "sub").c_str()), 0);
  QdAutoRef<QdStringRef> it;
  for (const char *target : {"sub/x", "sub/deeper/x"}) {
    EXPECT_EQ(QdInstallerPayloadExtract(Native(target), Native((destination / target).c_str()),
                                        nullptr, nullptr, &it),
              "could not open file: a symbolic link is in the path")
        << target;
    // Patches split their target the same way: the walk starts at the destination itself.
    std::string folder, name;
    ASSERT_TRUE(QdInstallerTargetSplit((destination / target).c_str(), target, &folder, &name));
    EXPECT_EQ(folder, destination.path());
    EXPECT_EQ(name, target);
  }
  struct stat info;
  EXPECT_NE(lstat((outside / "x").c_str(), &info), 0);
  EXPECT_NE(lstat((outside / "deeper").c_str(), &info), 0);

  const std::string victim = outside / "victim";
  WriteWholeFile(victim, Bytes("keep"));
  ASSERT_EQ(symlink(victim.c_str(), (destination / "leaf").c_str()), 0);
  EXPECT_EQ(QdInstallerPayloadExtract(Native("leaf"), Native((destination / "leaf").c_str()),
                                      nullptr, nullptr, &it),
            "");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(victim, &bytes));
  EXPECT_EQ(bytes, Bytes("keep"));
  ASSERT_EQ(lstat((destination / "leaf").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));

  // The destination named through a link: its files land in the folder the link leads to.
  EXPECT_EQ(QdInstallerPayloadExtract(Native("sub/x"), Native((destination / "sub/sub/x").c_str()),
                                      nullptr, nullptr, &it),
            "");
  ASSERT_TRUE(ReadWholeFile(outside / "sub/x", &bytes));
  EXPECT_EQ(bytes, Bytes("x"));
}

TEST(InstallerHelpers, AnswerWhetherFilesAndKeysCanBeDeleted) {
  TemporaryFolder folder;
  WriteWholeFile(folder / "present", Bytes("x"));
  EXPECT_TRUE(QdInstallerCanDeleteFile((folder / "present").c_str()));
  EXPECT_FALSE(QdInstallerCanDeleteFile((folder / "missing").c_str()));
  EXPECT_FALSE(QdInstallerCanDeleteKey(Native("HKCU\\Software\\Quaverline")));
  EXPECT_FALSE(QdInstallerCanDeleteKey(Native("HKU\\Software")));
}

}  // namespace
