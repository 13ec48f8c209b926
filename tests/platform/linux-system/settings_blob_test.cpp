// The printer settings blob: round trips, the header and checksum checks, chunk bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/api/memory.h"
#include "platform/linux-system/settings_blob.h"

namespace {

// Builds, reads and damages binary settings blobs. A blob is a 12-byte header (magic, total
// length, checksum) followed by chunks of a tag, a payload length and a payload padded to four
// bytes, with numbers stored high byte first. Chunks live in a linked list, which the write call
// turns into bytes and the read call fills again. Damage cases start from a good blob and break
// one thing at a time, resealing the header where a check further in has to be the one that
// refuses.
constexpr uint32_t kName = QdSettingsTag('N', 'M', 'E', 'A');
constexpr uint32_t kMode = QdSettingsTag('W', '3', '2', 'A');

// Owns the chain behind head and frees it at scope end. The helpers take it by reference, since
// two copies would both free the same chunks.
struct ChunkList {
  QdSettingsChunkList head = nullptr;
  ~ChunkList() { QdSettingsChunkListFree(&head); }
  std::string get(uint32_t tag) {
    const uint8_t *bytes = nullptr;
    uint32_t length = 0;
    // The marker keeps a missing tag apart from a chunk whose payload is empty, which gives "".
    if (!QdSettingsChunkListGet(&head, tag, &bytes, &length)) return "<none>";
    return std::string(reinterpret_cast<const char *>(bytes), length);
  }
};

std::vector<uint8_t> Write(ChunkList &list) {
  uint8_t *bytes = nullptr;
  uint32_t length = 0;
  EXPECT_TRUE(QdSettingsBlobWrite(&list.head, &bytes, &length));
  // The writer hands over an allocated buffer, so the bytes are copied out before it is given back
  // with QdMemoryDeallocate.
  std::vector<uint8_t> blob(bytes, bytes + length);
  QdMemoryDeallocate(bytes);
  return blob;
}

void Put32(std::vector<uint8_t> &blob, size_t at, uint32_t value) {
  // High byte first: 40 is stored as 0, 0, 0, 40. The caller must leave four bytes of room from
  // the given position.
  for (int i = 0; i < 4; ++i) blob[at + i] = uint8_t(value >> (24 - 8 * i));
}

// Seals a hand-made blob: its length and checksum fields made right.
void Seal(std::vector<uint8_t> &blob) {
  Put32(blob, 4, uint32_t(blob.size()));
  // The sum starts at byte 12, after the header, so writing the length does not alter it. A blob
  // under 12 bytes would make the subtraction wrap.
  Put32(blob, 8, QdAdler32(blob.data() + 12, blob.size() - 12));
}

bool Read(ChunkList &list, const std::vector<uint8_t> &blob) {
  return QdSettingsBlobRead(&list.head, blob.data(), blob.size());
}

TEST(SettingsBlob, RoundTripsWithPaddingAndChecksum) {
  ChunkList out;
  ASSERT_TRUE(QdSettingsChunkListSet(&out.head, kName, "Laser", 5));
  ASSERT_TRUE(QdSettingsChunkListSet(&out.head, kMode, "\x01\x02\x03\x04", 4));
  std::vector<uint8_t> blob = Write(out);
  // 12 header + (8 + 4) mode chunk first (added last) + (8 + 5 + 3 padding) name chunk.
  ASSERT_EQ(blob.size(), 40u);
  EXPECT_EQ(std::string(blob.begin(), blob.begin() + 4), "QDCT");
  EXPECT_EQ(blob[7], 40);
  EXPECT_EQ(std::string(blob.begin() + 12, blob.begin() + 16), "W32A");
  // The name chunk starts at 24: its tag takes 24 to 27, its length 28 to 31, its payload 32 to
  // 36, and the zero padding 37 to 39.
  EXPECT_EQ(blob[31], 5);  // the name's length field is unpadded
  EXPECT_EQ(std::vector<uint8_t>(blob.begin() + 37, blob.end()), std::vector<uint8_t>(3, 0));
  // A widely published Adler-32 example ties the checksum to the standard, which a round trip
  // alone could not do.
  EXPECT_EQ(QdAdler32(reinterpret_cast<const uint8_t *>("Wikipedia"), 9), 0x11E60398u);

  ChunkList in;
  ASSERT_TRUE(Read(in, blob));
  EXPECT_EQ(in.get(kName), "Laser");
  EXPECT_EQ(in.get(kMode), std::string("\x01\x02\x03\x04", 4));
  EXPECT_EQ(Write(in).size(), blob.size());
}

TEST(SettingsBlob, EmptyBlobIsValidAndSetReplacesInPlace) {
  ChunkList list;
  std::vector<uint8_t> empty = Write(list);
  EXPECT_EQ(empty.size(), 12u);
  EXPECT_TRUE(Read(list, empty));
  EXPECT_EQ(list.head, nullptr);

  ASSERT_TRUE(QdSettingsChunkListSet(&list.head, kName, "a", 1));
  ASSERT_TRUE(QdSettingsChunkListSet(&list.head, kMode, "b", 1));
  ASSERT_TRUE(QdSettingsChunkListSet(&list.head, kName, "longer", 6));
  // A new tag goes to the head, so the mode sits before the name. Setting the name again changes
  // its payload but leaves it in second place.
  EXPECT_EQ(list.head->tag, kMode);
  EXPECT_EQ(list.head->next->tag, kName);
  EXPECT_EQ(list.get(kName), "longer");
  EXPECT_EQ(list.head->next->next, nullptr);
}

TEST(SettingsBlob, SecondOfTwoDuplicateChunksWins) {
  std::vector<uint8_t> blob = {'Q', 'D', 'C', 'T', 0, 0, 0, 0, 0, 0, 0, 0,
                               'N', 'M', 'E', 'A', 0, 0, 0, 3, 'o', 'n', 'e', 0,
                               'N', 'M', 'E', 'A', 0, 0, 0, 3, 't', 'w', 'o', 0};
  Seal(blob);
  ChunkList list;
  ASSERT_TRUE(Read(list, blob));
  EXPECT_EQ(list.get(kName), "two");
}

TEST(SettingsBlob, RejectsDamagedBlobs) {
  ChunkList out;
  ASSERT_TRUE(QdSettingsChunkListSet(&out.head, kName, "Laser", 5));
  const std::vector<uint8_t> good = Write(out);
  struct Case {
    const char *what;
    std::vector<uint8_t> blob;
  };
  std::vector<Case> cases;
  // Only 8 bytes are present, so the checksum field does not exist and must not be read.
  cases.push_back({"shorter than the header", {'Q', 'D', 'C', 'T', 0, 0, 0, 11}});
  std::vector<uint8_t> magic = good;
  magic[3] = 'X';
  cases.push_back({"wrong magic", magic});
  for (int delta : {-1, 1}) {
    std::vector<uint8_t> length = good;
    // The good blob has 28 bytes, so the field claims 27 and then 29. The checksum leaves out the
    // header and still matches, which puts the refusal on the length check.
    Put32(length, 4, uint32_t(good.size() + delta));
    cases.push_back({"length one off", length});
  }
  // Every byte after the header is tried, padding included, without resealing, so the checksum has
  // to notice each one.
  for (size_t at = 12; at < good.size(); ++at) {
    std::vector<uint8_t> flipped = good;
    flipped[at] ^= 0x40;
    cases.push_back({"changed chunk byte", flipped});
  }
  // Cut inside the padding, then inside the payload, each resealed so only the walk objects.
  for (size_t cut : {good.size() - 1, good.size() - 4}) {
    // Of 28 bytes, 27 remain with one padding byte gone, then 24 with just four of the five
    // payload bytes.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + cut);
    Seal(truncated);
    cases.push_back({"truncated last chunk", truncated});
  }
  std::vector<uint8_t> stub = good;
  // The four added zero bytes are half of the eight that a chunk's tag and length need.
  stub.resize(good.size() + 4);
  Seal(stub);
  cases.push_back({"chunk header cut short", stub});
  // A payload length just below 2^32 rounds up past 32 bits; it must not wrap to a fit.
  std::vector<uint8_t> huge = {'Q', 'D', 'C', 'T', 0, 0, 0, 0, 0, 0, 0, 0,
                               'N', 'M', 'E', 'A', 0xff, 0xff, 0xff, 0xfe, 0, 0, 0, 0};
  // Rounded up to a multiple of four, 0xFFFFFFFE becomes 0x100000000, which is 0 in 32 bits and
  // would seem to fit.
  Seal(huge);
  cases.push_back({"length near 2^32", huge});
  for (const Case &c : cases) {
    ChunkList list;
    EXPECT_FALSE(Read(list, c.blob)) << c.what;
  }
}

}  // namespace
