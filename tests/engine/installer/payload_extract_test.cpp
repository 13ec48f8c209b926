// Extraction into the installer's folder: progress to the entry's size, files appearing only
// whole and checked, no path leaving the folder, and archives written by Info-ZIP and Python.
#include "engine/installer/payload_extract.h"

#include <dirent.h>
#include <string.h>

#include <algorithm>

#include "tests/engine/installer/installer_fixture.h"
#include "tools/zip_writer.h"

namespace {

// What the extraction callback reported: the running byte counts in the order they came, and the
// entry size given by the latest call.
struct Progress {
  std::vector<uint64_t> done;
  uint32_t total = 0;
};

// Matches the callback that QdPayloadExtractToFolder takes. The context must point to a Progress,
// which Extract sees to by passing the callback and the pointer together.
void Record(void *context, QdStringRef name, uint64_t done, uint32_t total) {
  auto *progress = static_cast<Progress *>(context);
  progress->done.push_back(done);
  progress->total = total;
}

// The names in a folder, hidden ones included.
std::vector<std::string> Listing(const std::string &folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened lists as empty, just like one with nothing in it.
  if (DIR *dir = opendir(folder.c_str())) {
    while (dirent *item = readdir(dir))
      if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0)
        names.push_back(item->d_name);
    closedir(dir);
  }
  // readdir promises no order, so the names are sorted to compare with a literal list.
  std::sort(names.begin(), names.end());
  return names;
}

class PayloadExtractTest : public testing::Test {
 protected:
  // The bytes are copied into the fixture first, so the memory the archive was opened on stays in
  // place until after TearDown has closed it. An archive that is already open is not closed here:
  // a test that opens a second one must close the first and reset the pointer itself. A failed
  // assertion ends Open but not the test that called it.
  void Open(const std::vector<uint8_t> &bytes) {
    bytes_ = bytes;
    ASSERT_TRUE(QdPayloadArchiveOpen(bytes_.data(), bytes_.size(), &archive_));
  }
  void TearDown() override {
    // The pointer is still null when a test stopped before opening an archive.
    if (archive_ != nullptr) QdPayloadArchiveClose(archive_);
  }
  // The entry's name and the path to write are separate arguments, so a test can send a harmless
  // entry to a hostile path. Without a Progress the callback is null as well.
  QdPayloadExtractStatus Extract(const char *entry, const std::string &relative,
                                 Progress *progress = nullptr) {
    return QdPayloadExtractToFolder(archive_, Native(entry), target_.path().c_str(),
                                    relative.c_str(), progress != nullptr ? Record : nullptr,
                                    progress);
  }

  // Entries go into target_; outside_ stands for the rest of the disk and shows whether anything
  // escaped.
  TemporaryFolder target_, outside_;
  std::vector<uint8_t> bytes_;
  QdPayloadArchive *archive_ = nullptr;
};

TEST_F(PayloadExtractTest, WritesTheEntryIntoSubfoldersWithProgressToItsSize) {
  const std::vector<uint8_t> data = SampleBytes(200000, 3, false);
  QdZipWriter writer;
  ASSERT_TRUE(writer.add("lib/sub/data.bin", data));
  Open(writer.finish());
  Progress progress;
  ASSERT_EQ(Extract("lib/sub/data.bin", "lib/sub/data.bin", &progress), kQdPayloadExtractDone);
  std::vector<uint8_t> written;
  ASSERT_TRUE(ReadWholeFile(target_ / "lib/sub/data.bin", &written));
  EXPECT_EQ(written, data);
  // The counts are running totals, not chunk sizes: three steps of 65536 reach 196608, and the
  // remaining 3392 bytes bring the last report to exactly 200000.
  EXPECT_EQ(progress.done, (std::vector<uint64_t>{65536, 131072, 196608, 200000}));
  EXPECT_EQ(progress.total, 200000u);
  // The final name standing alone shows that no temporary file stays beside it.
  EXPECT_EQ(Listing(target_ / "lib/sub"), std::vector<std::string>{"data.bin"});
}

TEST_F(PayloadExtractTest, LeavesNothingWhenTheEntryFailsItsCheck) {
  QdZipWriter writer;
  ASSERT_TRUE(writer.add("a.txt", SampleBytes(5000, 4, true)));
  std::vector<uint8_t> bytes = writer.finish();
  // The directory entry's CRC-32 (the directory starts where the end record says).
  const size_t directory = bytes[bytes.size() - 6] | bytes[bytes.size() - 5] << 8;
  // With no archive comment the end record's last six bytes are the directory's offset (four) and
  // the comment length (two), hence size - 6. Two bytes of the offset are enough because this
  // archive is far below 65536 bytes. The CRC lies 16 bytes into the directory entry; flipping one
  // bit leaves the data readable but makes its checksum disagree.
  bytes[directory + 16] ^= 1;
  Open(bytes);
  // An earlier file under the same name makes the test stricter: a failed extraction must neither
  // truncate nor remove it.
  WriteWholeFile(target_ / "a.txt", Bytes("old"));
  EXPECT_EQ(Extract("a.txt", "a.txt"), kQdPayloadExtractFailed);
  std::vector<uint8_t> kept;
  ASSERT_TRUE(ReadWholeFile(target_ / "a.txt", &kept));
  EXPECT_EQ(kept, Bytes("old"));
  EXPECT_EQ(Listing(target_.path()), std::vector<std::string>{"a.txt"});
  // An absent entry has a status of its own, apart from one whose data is bad.
  EXPECT_EQ(Extract("missing", "missing"), kQdPayloadExtractNoEntry);
}

TEST_F(PayloadExtractTest, KeepsEveryTargetInsideTheFolder) {
  QdZipWriter writer;
  ASSERT_TRUE(writer.add("../evil", Bytes("evil")));
  ASSERT_TRUE(writer.add("good", Bytes("good")));
  Open(writer.finish());
  // Climbs out of the target and down into outside_ by its last path component: for a folder
  // /tmp/abc this gives "../abc/x".
  const std::string escape = "../" + outside_.path().substr(outside_.path().rfind('/') + 1) + "/x";
  // Paths that would resolve inside are refused too: "./evil" and "a//evil" never leave the
  // folder, but their "." and empty components are not accepted. The entry itself exists, so the
  // status comes from the path and not from a failed lookup.
  for (const std::string &relative :
       {std::string("../evil"), std::string("a/../../evil"), std::string("/tmp/evil"),
        std::string("./evil"), std::string("a//evil"), std::string(""), escape}) {
    EXPECT_EQ(Extract("../evil", relative), kQdPayloadExtractBadPath) << relative;
  }
  // The listing also shows that a refused path leaves no parent folder behind, such as the "a" of
  // "a//evil".
  EXPECT_TRUE(Listing(target_.path()).empty());
  EXPECT_TRUE(Listing(outside_.path()).empty());

  // A link inside the folder is neither followed as a folder nor written through as a file.
  ASSERT_EQ(symlink(outside_.path().c_str(), (target_ / "link").c_str()), 0);
  EXPECT_EQ(Extract("good", "link/good"), kQdPayloadExtractBadPath);
  const std::string victim = outside_ / "victim";
  WriteWholeFile(victim, Bytes("victim"));
  ASSERT_EQ(symlink(victim.c_str(), (target_ / "file").c_str()), 0);
  // A link as the last component is no error: the new file takes the link's place. That is why the
  // victim keeps its text while the same name in the target now reads "good".
  ASSERT_EQ(Extract("good", "file"), kQdPayloadExtractDone);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(victim, &bytes));
  EXPECT_EQ(bytes, Bytes("victim"));
  ASSERT_TRUE(ReadWholeFile(target_ / "file", &bytes));
  EXPECT_EQ(bytes, Bytes("good"));
  // Nothing but the victim is here, so the refused "link/good" left no file behind the link
  // either.
  EXPECT_EQ(Listing(outside_.path()), std::vector<std::string>{"victim"});
}

// Archives from other writers: Info-ZIP's zip (extra fields, a comment) and Python's zipfile
// (stored and deflated, UTF-8 flag), all of whose entries must list and extract.
TEST_F(PayloadExtractTest, ExtractsArchivesOfInfoZipAndPython) {
  // Both programs run with this as their working folder, so the entry names come out relative and
  // equal to those in the list below.
  TemporaryFolder source;
  std::vector<std::string> files = {"readme.txt", "bin/tool.bin", "empty.dat"};
  ASSERT_EQ(mkdir((source / "bin").c_str(), 0755), 0);
  WriteWholeFile(source / "readme.txt", SampleBytes(70000, 5, true));
  WriteWholeFile(source / "bin/tool.bin", SampleBytes(30000, 6, false));
  // A file without content checks that an entry of size zero still produces a file.
  WriteWholeFile(source / "empty.dat", {});
  const std::string info_zip = source / "info.zip", python_zip = source / "python.zip";
  RunResult zip = RunProgram({"zip", "-q", "-r", "-z", info_zip, "readme.txt", "bin", "empty.dat"},
                             source.path());
  // zip reads the archive comment from its standard input, which is empty here.
  ASSERT_EQ(zip.exit_code, 0) << zip.output;
  const char *script =
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "    z.write('readme.txt', compress_type=zipfile.ZIP_DEFLATED)\n"
      "    z.write('bin/tool.bin', compress_type=zipfile.ZIP_STORED)\n"
      "    z.write('empty.dat', compress_type=zipfile.ZIP_DEFLATED)\n"
      "    z.comment = b'made by python'\n";
  RunResult python = RunProgram({"python3", "-c", script, python_zip}, source.path());
  ASSERT_EQ(python.exit_code, 0) << python.output;

  for (const std::string &archive : {info_zip, python_zip}) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(archive, &bytes));
    // Open would overwrite the pointer and replace the bytes beneath the old archive, so that one
    // is closed first. Resetting the pointer keeps TearDown from closing it again should the next
    // Open fail.
    if (archive_ != nullptr) QdPayloadArchiveClose(archive_);
    archive_ = nullptr;
    Open(bytes);
    // A new folder for each archive keeps the first one's files from passing for the second's.
    // Extract always writes to target_, so the function is called directly here.
    TemporaryFolder destination;
    for (const std::string &file : files) {
      ASSERT_EQ(QdPayloadExtractToFolder(archive_, Native(file.c_str()), destination.path().c_str(),
                                         file.c_str(), nullptr, nullptr),
                kQdPayloadExtractDone)
          << archive << " " << file;
      std::vector<uint8_t> original, extracted;
      ASSERT_TRUE(ReadWholeFile(source / file, &original));
      ASSERT_TRUE(ReadWholeFile(destination / file, &extracted));
      EXPECT_EQ(extracted, original) << archive << " " << file;
    }
  }
}

// A link's target may climb with ".." only at its start and no higher than the link's own
// folder, and must then only descend; absolute targets and empty ones are never inside.
TEST(PayloadLinkTargets, StayInsideOnlyWhenTheyResolveInsideTheFolder) {
  struct Case {
    const char *link, *target;
    bool inside;
  };
  // The link's depth sets how far it may climb. "a/b/c" lies two folders deep, so "../../x/./y"
  // lands on x/y inside, while a third ".." leaves. "x/../y" from "a/b" would end at a/y, yet is
  // refused because its ".." follows a name. Unlike in extraction paths, "." and doubled or
  // trailing slashes are accepted.
  const Case cases[] = {{"lib/libx.so", "libx.so.1", true},
                        {"bin/tool", "../lib/tool", true},
                        {"a/b/c", "../../x/./y", true},
                        {"a/b/c", "../../../x", false},
                        {"top", "../x", false},
                        {"top", "/etc/passwd", false},
                        {"a/b", "x/../../y", false},
                        {"a/b", "x/../y", false},
                        {"top", "", false},
                        {"top", "sub//deeper/", true}};
  for (const Case &c : cases)
    EXPECT_EQ(QdPayloadLinkStaysInside(c.link, reinterpret_cast<const uint8_t *>(c.target),
                                       uint32_t(strlen(c.target))),
              c.inside)
        << c.link << " -> " << c.target;
  // The target is counted bytes, not a C string: reading up to the zero would see just "a", an
  // acceptable target. All three bytes count, so it is refused.
  const uint8_t nul[] = {'a', 0, 'b'};
  EXPECT_FALSE(QdPayloadLinkStaysInside("top", nul, 3));
}

// Names in UTF-8: flagged as such by general-purpose bit 11 (Python's zipfile), or given in
// Info-ZIP's Unicode path field, which counts only while its CRC matches the header's name.
// Other names stay native 8-bit text.
TEST_F(PayloadExtractTest, ReadsNamesInUtf8WhereTheEntrySaysSo) {
  TemporaryFolder source;
  const std::string archive = source / "names.zip";
  const char *script =
      "import struct, sys, zipfile, zlib\n"
      "def unicode_path(header, name):\n"
      "    u = name.encode('utf-8')\n"
      "    return struct.pack('<HHBI', 0x7075, 5 + len(u), 1, zlib.crc32(header)) + u\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "    z.writestr('caf\\u00e9.txt', b'flagged')\n"
      "    good = zipfile.ZipInfo('na_ve.txt')\n"
      "    good.extra = unicode_path(b'na_ve.txt', 'na\\u00efve.txt')\n"
      "    z.writestr(good, b'field')\n"
      "    stale = zipfile.ZipInfo('old.txt')\n"
      "    stale.extra = unicode_path(b'other.txt', 'new\\u00e9.txt')\n"
      "    z.writestr(stale, b'stale')\n";
  RunResult python = RunProgram({"python3", "-c", script, archive}, source.path());
  ASSERT_EQ(python.exit_code, 0) << python.output;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(archive, &bytes));
  Open(bytes);
  ASSERT_EQ(QdPayloadArchiveGetEntryCount(archive_), 3u);
  // In the order the script wrote them. The last keeps its header name because its field is stale.
  const std::vector<std::string> names = {"caf\u00e9.txt", "na\u00efve.txt", "old.txt"};
  for (uint32_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(Text(QdPayloadArchiveGetEntry(archive_, i)->name), names[i]) << i;
  // Found by its UTF-8 name, the entry lands on disk under it.
  QdAutoRef<QdStringRef> name;
  // The name is built from its UTF-8 bytes explicitly, where the other tests use Native.
  ASSERT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(names[0].data()),
                                      uint32_t(names[0].size()), kQdStringEncodingUTF8, false,
                                      &name));
  ASSERT_EQ(QdPayloadExtractToFolder(archive_, name, target_.path().c_str(), names[0].c_str(),
                                     nullptr, nullptr),
            kQdPayloadExtractDone);
  EXPECT_EQ(Listing(target_.path()), std::vector<std::string>{names[0]});
}

}  // namespace
