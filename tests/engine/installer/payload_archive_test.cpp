// The payload archive reader: finding the directory, looking entries up, extracting in chunks
// with CRC-32 checks, and refusing archives whose records run past their bytes.
#include "engine/installer/payload_archive.h"

#include <string.h>

#include "tests/engine/installer/installer_fixture.h"
#include "tools/zip_writer.h"

namespace {

struct Chunk {
  uint32_t length;
  uint64_t offset;
};

struct Collected {
  std::vector<uint8_t> bytes;
  std::vector<Chunk> chunks;
};

bool Collect(void *context, const uint8_t *bytes, uint32_t length, uint64_t offset, uint32_t size) {
  auto *collected = static_cast<Collected *>(context);
  collected->bytes.insert(collected->bytes.end(), bytes, bytes + length);
  collected->chunks.push_back({length, offset});
  return true;
}

uint32_t ReadLE32(const std::vector<uint8_t> &bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<uint32_t>(bytes[at + 3]) << 24;
}
void WriteLE32(std::vector<uint8_t> *bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Where the first directory entry starts (from the end record of an archive without comment).
size_t DirectoryStart(const std::vector<uint8_t> &archive) {
  return ReadLE32(archive, archive.size() - 6);
}

class PayloadArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    large_ = SampleBytes(200000, 1, true);
    stored_ = SampleBytes(1000, 2, false);
    QdZipWriter writer;
    ASSERT_TRUE(writer.add("manifest.txt", Bytes("big.txt\nraw.bin\nempty\n")));
    ASSERT_TRUE(writer.add("big.txt", large_));
    ASSERT_TRUE(writer.add("raw.bin", stored_, false));
    ASSERT_TRUE(writer.add("empty", {}));
    archive_bytes_ = writer.finish();
  }
  void TearDown() override { Close(); }

  // The archive reads the bytes in place, so the fixture keeps them while it is open.
  bool Open(const std::vector<uint8_t> &bytes) {
    Close();
    open_bytes_ = bytes;
    return QdPayloadArchiveOpen(open_bytes_.data(), open_bytes_.size(), &archive_);
  }
  void Close() {
    if (archive_ != nullptr) QdPayloadArchiveClose(archive_);
    archive_ = nullptr;
  }
  bool Extract(const char *name, Collected *r_collected) {
    return QdPayloadArchiveExtract(archive_, Native(name), Collect, r_collected);
  }

  std::vector<uint8_t> large_, stored_, archive_bytes_, open_bytes_;
  QdPayloadArchive *archive_ = nullptr;
};

TEST_F(PayloadArchiveTest, ListsEntriesInDirectoryOrderAndFindsThemIgnoringCase) {
  ASSERT_TRUE(Open(archive_bytes_));
  std::vector<std::string> names;
  ASSERT_TRUE(QdPayloadArchiveForEachEntry(
      archive_,
      [](void *context, QdStringRef name) {
        char *text = nullptr;
        EXPECT_TRUE(QdStringConvertToUTF8String(name, &text));
        static_cast<std::vector<std::string> *>(context)->push_back(text);
        QdMemoryDeallocate(text);
        return true;
      },
      &names));
  EXPECT_EQ(names, (std::vector<std::string>{"manifest.txt", "big.txt", "raw.bin", "empty"}));

  QdPayloadEntryInfo info;
  ASSERT_TRUE(QdPayloadArchiveLookup(archive_, Native("MANIFEST.TXT"), &info));
  EXPECT_EQ(info.uncompressed_size, 22u);
  ASSERT_TRUE(QdPayloadArchiveLookup(archive_, Native("raw.bin"), &info));
  EXPECT_EQ(info.compressed_size, 1000u);
  EXPECT_FALSE(QdPayloadArchiveLookup(archive_, Native("raw.bi"), &info));
}

// An exact name always finds its own entry; a name that matches one entry only apart from case
// finds that one; one that matches several apart from case, none exactly, is ambiguous. The
// entry's Unix mode comes from its external attributes.
TEST_F(PayloadArchiveTest, FindsTheExactNameFirstAndACaselessOneOnlyWhenUnique) {
  QdZipWriter writer;
  for (const char *name : {"README.txt", "readme.txt", "docs/x.txt", "Docs/x.txt", "only.txt"})
    ASSERT_TRUE(writer.add(name, Bytes(name)));
  ASSERT_TRUE(writer.add("run.sh", Bytes("#!/bin/sh\n"), true, 0100755));
  ASSERT_TRUE(Open(writer.finish()));
  struct Case {
    const char *asked;
    QdPayloadFindStatus status;
    const char *found;
  };
  const Case cases[] = {{"README.txt", kQdPayloadFindFound, "README.txt"},
                        {"readme.txt", kQdPayloadFindFound, "readme.txt"},
                        {"Docs/x.txt", kQdPayloadFindFound, "Docs/x.txt"},
                        {"ONLY.TXT", kQdPayloadFindFound, "only.txt"},
                        {"ReadMe.txt", kQdPayloadFindAmbiguous, nullptr},
                        {"DOCS/X.TXT", kQdPayloadFindAmbiguous, nullptr},
                        {"other.txt", kQdPayloadFindNone, nullptr}};
  for (const Case &c : cases) {
    const QdPayloadEntry *entry = nullptr;
    EXPECT_EQ(QdPayloadArchiveFindEntry(archive_, Native(c.asked), &entry), c.status) << c.asked;
    if (c.found != nullptr) {
      ASSERT_NE(entry, nullptr) << c.asked;
      EXPECT_EQ(Text(entry->name), c.found) << c.asked;
    }
    EXPECT_EQ(QdPayloadArchiveFind(archive_, Native(c.asked)) != nullptr, c.found != nullptr);
  }
  EXPECT_EQ(QdPayloadArchiveFind(archive_, Native("run.sh"))->unix_mode, 0100755u);
  EXPECT_EQ(QdPayloadArchiveFind(archive_, Native("only.txt"))->unix_mode, 0100644u);
}

TEST_F(PayloadArchiveTest, DeliversDeflatedEntriesIn64KChunksAndStoredOnesWhole) {
  ASSERT_TRUE(Open(archive_bytes_));
  Collected big;
  ASSERT_TRUE(Extract("big.txt", &big));
  EXPECT_EQ(big.bytes, large_);
  ASSERT_EQ(big.chunks.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(big.chunks[i].offset, i * 65536);
  EXPECT_EQ(big.chunks[3].length, 200000u - 3 * 65536);

  Collected raw;
  ASSERT_TRUE(Extract("raw.bin", &raw));
  EXPECT_EQ(raw.bytes, stored_);
  EXPECT_EQ(raw.chunks.size(), 1u);

  Collected empty;
  ASSERT_TRUE(Extract("empty", &empty));
  EXPECT_TRUE(empty.chunks.empty());

  uint8_t *block = nullptr;
  uint32_t size = 0;
  ASSERT_TRUE(QdPayloadArchiveExtractToMemory(archive_, Native("big.txt"), &block, &size));
  EXPECT_EQ(std::vector<uint8_t>(block, block + size), large_);
  QdMemoryDeallocate(block);
}

TEST_F(PayloadArchiveTest, FailsBadEntriesCleanly) {
  // Directory entries: manifest.txt, big.txt, raw.bin, empty.
  const size_t directory = DirectoryStart(archive_bytes_);
  const size_t big_entry = directory + 46 + strlen("manifest.txt");
  const size_t raw_entry = big_entry + 46 + strlen("big.txt");
  struct Case {
    const char *what;
    const char *entry;
    size_t field;  // offset of a directory field to change
    uint32_t value;
  } cases[] = {
      {"wrong CRC", "big.txt", big_entry + 16, 0x12345678},
      {"unknown method 12", "raw.bin", raw_entry + 10, 12},
      {"stored sizes differ", "raw.bin", raw_entry + 24, 999},
      {"more bytes than the directory says", "big.txt", big_entry + 24, 150000},
      {"fewer bytes than the directory says", "big.txt", big_entry + 24, 250000},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> bytes = archive_bytes_;
    if (strcmp(c.what, "unknown method 12") == 0) {
      bytes[c.field] = static_cast<uint8_t>(c.value);
      bytes[c.field + 1] = 0;
    } else {
      WriteLE32(&bytes, c.field, c.value);
    }
    ASSERT_TRUE(Open(bytes)) << c.what;
    Collected collected;
    EXPECT_FALSE(Extract(c.entry, &collected)) << c.what;
    uint8_t *block = nullptr;
    uint32_t size = 0;
    EXPECT_FALSE(QdPayloadArchiveExtractToMemory(archive_, Native(c.entry), &block, &size))
        << c.what;
  }

  // A corrupt deflate stream fails at the first error.
  std::vector<uint8_t> bytes = archive_bytes_;
  const size_t data = ReadLE32(bytes, big_entry + 42) + 30 + strlen("big.txt");
  for (size_t i = 0; i < 64; ++i) bytes[data + i] = 0xff;
  ASSERT_TRUE(Open(bytes));
  Collected collected;
  EXPECT_FALSE(Extract("big.txt", &collected));
}

TEST_F(PayloadArchiveTest, RefusesRecordsThatRunPastTheArchive) {
  // Every truncation either fails to open or fails to extract; none reads past the bytes.
  for (size_t keep = 0; keep < archive_bytes_.size(); keep += 97) {
    std::vector<uint8_t> cut(archive_bytes_.begin(), archive_bytes_.begin() + keep);
    if (!Open(cut)) continue;
    Collected collected;
    EXPECT_FALSE(Extract("big.txt", &collected)) << keep;
  }
  const size_t directory = DirectoryStart(archive_bytes_);
  // Offsets that would wrap in 32 bits, and a local header placed at the directory.
  for (uint32_t offset : {0xfffffff0u, static_cast<uint32_t>(directory)}) {
    std::vector<uint8_t> bytes = archive_bytes_;
    WriteLE32(&bytes, directory + 42, offset);
    EXPECT_FALSE(Open(bytes)) << offset;
  }
  std::vector<uint8_t> bytes = archive_bytes_;
  WriteLE32(&bytes, bytes.size() - 6, 0xfffffff0u);  // directory offset in the end record
  EXPECT_FALSE(Open(bytes));
}

TEST_F(PayloadArchiveTest, FindsTheEndRecordPastCommentsAndFalseSignatures) {
  // A comment that itself holds an end signature which fails the rules.
  std::vector<uint8_t> bytes = archive_bytes_;
  const uint8_t fake[] = {0x50, 0x4b, 0x05, 0x06, 9, 9, 9, 9, 0xff, 0xff, 0xff, 0xff};
  bytes[bytes.size() - 2] = sizeof fake;
  bytes.insert(bytes.end(), fake, fake + sizeof fake);
  ASSERT_TRUE(Open(bytes));
  EXPECT_EQ(QdPayloadArchiveGetEntryCount(archive_), 4u);

  // Entries with one-letter names and nothing else: 47 directory bytes each.
  QdZipWriter writer;
  for (char c = 'a'; c <= 'z'; ++c) ASSERT_TRUE(writer.add(std::string(1, c), {}, false));
  ASSERT_TRUE(Open(writer.finish()));
  EXPECT_EQ(QdPayloadArchiveGetEntryCount(archive_), 26u);

  // An archive without entries.
  EXPECT_TRUE(Open(QdZipWriter().finish()));
  EXPECT_FALSE(Open({}));
}

TEST_F(PayloadArchiveTest, LooksUpAmongManyEntriesWithCollidingCase) {
  QdZipWriter writer;
  for (int i = 0; i < 2000; ++i)
    ASSERT_TRUE(writer.add("dir/file" + std::to_string(i), Bytes(std::to_string(i)), false));
  ASSERT_TRUE(writer.add("DIR/FILE7", Bytes("second"), false));
  ASSERT_TRUE(Open(writer.finish()));
  // Each exact name has its own entry; a third spelling matches both apart from case.
  Collected lower, upper, mixed;
  ASSERT_TRUE(Extract("dir/file7", &lower));
  EXPECT_EQ(lower.bytes, Bytes("7"));
  ASSERT_TRUE(Extract("DIR/FILE7", &upper));
  EXPECT_EQ(upper.bytes, Bytes("second"));
  EXPECT_FALSE(Extract("Dir/File7", &mixed));
  EXPECT_TRUE(mixed.bytes.empty());
  Collected last;
  ASSERT_TRUE(Extract("dir/file1999", &last));
  EXPECT_EQ(last.bytes, Bytes("1999"));
}

// The archive's counts are 16 bits: the writer takes 65,535 entries, which all read back, and
// refuses one more and a name too long for its length field instead of writing them cut.
TEST_F(PayloadArchiveTest, TheWriterRefusesWhatTheArchivesNumbersCannotHold) {
  QdZipWriter writer;
  for (int i = 0; i < 0xFFFF; ++i) ASSERT_TRUE(writer.add(std::to_string(i), {}, false)) << i;
  EXPECT_FALSE(writer.add("one more", {}, false));
  ASSERT_TRUE(Open(writer.finish()));
  EXPECT_EQ(QdPayloadArchiveGetEntryCount(archive_), 0xFFFFu);
  Collected last;
  EXPECT_TRUE(Extract("65534", &last));
  QdZipWriter names;
  EXPECT_FALSE(names.add(std::string(0x10000, 'n'), {}, false));
  EXPECT_TRUE(names.add(std::string(0xFFFF, 'n'), {}, false));
}

}  // namespace
