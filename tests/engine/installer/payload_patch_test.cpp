// Binary patches: triples of diff, extra and seek over the base file, and the failures that
// must write nothing (overruns, negative lengths, blocks the patch does not hold).
#include "engine/installer/payload_patch.h"

#include "tests/engine/installer/installer_fixture.h"
#include "tools/zip_writer.h"

namespace {

// Keeps the output and counts the calls, since a single write of zero bytes and no write at all
// leave the same empty output. It always reports success, so a failed patch is never the writer's
// doing.
class Collector : public QdPatchWriter {
 public:
  bool writeBytes(const uint8_t *bytes, uint32_t count) override {
    ++calls;
    written.insert(written.end(), bytes, bytes + count);
    return true;
  }
  int calls = 0;
  std::vector<uint8_t> written;
};

// The base may be shorter than the patch asks for; what then happens is part of what the tests
// check. The readers use the caller's memory, which outlives the call.
bool Apply(const std::vector<uint8_t> &patch_bytes, const std::string &old_text,
           Collector *r_output) {
  QdPatchMemoryReader patch(patch_bytes.data(), static_cast<uint32_t>(patch_bytes.size()));
  QdPatchMemoryReader base(reinterpret_cast<const uint8_t *>(old_text.data()),
                           static_cast<uint32_t>(old_text.size()));
  return QdBinaryPatchApply(&patch, &base, r_output);
}

// The old file "ABCDEFGHIJ" becomes "ABCXhelloGHJAB": four old bytes with the last changed to
// X, five new bytes, a skip of two; three old bytes with the last raised by one, a seek back to
// the start; two old bytes unchanged.
TEST(PayloadPatch, RebuildsTheWorkedExampleByteForByte) {
  // The lengths add up to the new size: 4 + 5 + 3 + 2 = 14. The old position goes from 4 by +2 to
  // 6, over three bytes to 9, and by -9 back to 0. 'X' - 'D' is 20, which added to the old D gives
  // X.
  const std::vector<uint8_t> patch = MakePatch(
      {4, 5, 2, 3, 0, -9, 2, 0, 0}, {0, 0, 0, 'X' - 'D', 0, 0, 1, 0, 0}, Bytes("hello"), 14);
  Collector output;
  ASSERT_TRUE(Apply(patch, "ABCDEFGHIJ", &output));
  EXPECT_EQ(output.written, Bytes("ABCXhelloGHJAB"));
  // The whole result arrives in one write, even though three triples built it.
  EXPECT_EQ(output.calls, 1);
}

TEST(PayloadPatch, AddsOnlyOldBytesThatExist) {
  struct Case {
    const char *what;
    std::vector<int32_t> control;
    std::vector<uint8_t> diff;
    std::string old_text;
    std::string expected;
  } cases[] = {
      {"diff past the old end", {4, 0, 0}, {1, 1, 'c', 'd'}, "AB", "BCcd"},
      {"old position below 0", {0, 0, -5, 2, 0, 0}, {'p', 'q'}, "AB", "pq"},
      {"unused words after the end", {2, 0, 0, 7}, {0, 0}, "AB", "AB"},
  };
  // Where the old file has no byte, the diff byte stands as it is: over "AB", 1 and 1 give B and
  // C, then 'c' and 'd' pass unchanged. A seek to -5 is allowed, and positions -5 and -4 add
  // nothing to 'p' and 'q'. Once the new size is reached, a leftover word such as 7 is not read as
  // a broken triple.
  for (const Case &c : cases) {
    Collector output;
    ASSERT_TRUE(Apply(MakePatch(c.control, c.diff, {}, static_cast<uint32_t>(c.expected.size())),
                      c.old_text, &output))
        << c.what;
    EXPECT_EQ(output.written, Bytes(c.expected)) << c.what;
  }
  Collector empty;
  // A new size of 0 succeeds despite unused diff and extra bytes, and the writer is still called
  // once, with nothing.
  ASSERT_TRUE(Apply(MakePatch({}, {1, 2}, {3}, 0), "AB", &empty));
  EXPECT_EQ(empty.calls, 1);
  EXPECT_TRUE(empty.written.empty());
}

TEST(PayloadPatch, FailsWithoutWritingOnBadTriplesOrBlocks) {
  std::vector<uint8_t> truncated = MakePatch({2, 0, 0}, {0, 0}, {}, 2);
  // The patch has no extra bytes, so the byte dropped from its end is the diff block's last.
  truncated.pop_back();
  struct Case {
    const char *what;
    std::vector<uint8_t> patch;
  } cases[] = {
      {"extra past the new size", MakePatch({0, 3, 0}, {}, Bytes("abc"), 2)},
      {"extra past its block", MakePatch({1, 2, 0, 0, 1, 0}, {0}, Bytes("a"), 3)},
      {"diff past its block", MakePatch({3, 0, 0}, {0, 0}, {}, 2)},
      {"negative diff length", MakePatch({-1, 1, 0, 1, 0, 0}, {0}, Bytes("a"), 1)},
      {"negative extra length", MakePatch({1, -1, 0}, {0}, {}, 1)},
      {"triples end early", MakePatch({1, 0, 0}, {0, 0}, {}, 2)},
      {"a partial triple", MakePatch({1, 0}, {0}, {}, 1)},
      {"diff block cut short", truncated},
      {"blocks larger than the patch", MakePatch({}, {}, {}, 0, 0x7ffffff0)},
      {"new size beyond diff and extra", MakePatch({}, {0}, {0}, 0xfffffff0)},
      {"header cut short", std::vector<uint8_t>(15, 0)},
  };
  // The negative diff case has lengths of -1, 1 and 1, which sum to the new size of 1, so a check
  // of the total alone would pass it. In {1, -1, 0} the diff already fills the new size, but the
  // rest of that triple must still be valid. Likewise {1, 0} fails although its one byte would be
  // enough.
  for (const Case &c : cases) {
    Collector output;
    EXPECT_FALSE(Apply(c.patch, "ABCD", &output)) << c.what;
    // This holds even where good bytes came first, as in "extra past its block", whose diff byte
    // is valid.
    EXPECT_EQ(output.calls, 0) << c.what;
  }
}

TEST(PayloadPatch, WritesThePatchedFileOnlyWhenThePatchSucceeds) {
  QdZipWriter writer;
  ASSERT_TRUE(writer.add("base", Bytes("ABCDEFGHIJ")));
  ASSERT_TRUE(
      writer.add("good.patch", MakePatch({4, 5, 2, 3, 0, -9, 2, 0, 0},
                                         {0, 0, 0, 'X' - 'D', 0, 0, 1, 0, 0}, Bytes("hello"), 14)));
  ASSERT_TRUE(writer.add("bad.patch", MakePatch({0, 3, 0}, {}, Bytes("abc"), 2)));
  const std::vector<uint8_t> bytes = writer.finish();
  QdPayloadArchive *archive = nullptr;
  ASSERT_TRUE(QdPayloadArchiveOpen(bytes.data(), bytes.size(), &archive));
  TemporaryFolder folder;
  // The bad patch runs first, so this text must survive it; the good patch then replaces the same
  // file.
  WriteWholeFile(folder / "app.bin", Bytes("previous"));
  EXPECT_EQ(QdPayloadPatchToFolder(archive, Native("bad.patch"), Native("base"),
                                   folder.path().c_str(), "app.bin"),
            kQdPayloadExtractFailed);
  std::vector<uint8_t> content;
  ASSERT_TRUE(ReadWholeFile(folder / "app.bin", &content));
  EXPECT_EQ(content, Bytes("previous"));
  EXPECT_EQ(QdPayloadPatchToFolder(archive, Native("good.patch"), Native("base"),
                                   folder.path().c_str(), "app.bin"),
            kQdPayloadExtractDone);
  ASSERT_TRUE(ReadWholeFile(folder / "app.bin", &content));
  EXPECT_EQ(content, Bytes("ABCXhelloGHJAB"));
  EXPECT_EQ(QdPayloadPatchToFolder(archive, Native("none"), Native("base"), folder.path().c_str(),
                                   "app.bin"),
            kQdPayloadExtractNoEntry);
  // The bytes the archive was opened on are a local declared before it, so they are still there at
  // this point.
  QdPayloadArchiveClose(archive);
}

}  // namespace
