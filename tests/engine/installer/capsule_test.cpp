// The capsule reader and the project capsule: section headers, body reads, seeks and steps
// back, the digest check that must pass before anything is loaded, and the section messages.
#include "engine/installer/capsule.h"

#include <string.h>

#include "engine/installer/project_capsule.h"
#include "tests/engine/installer/installer_fixture.h"
#include "tools/capsule_writer.h"
#include "tools/zip_writer.h"

namespace {

std::vector<uint8_t> Compress(const std::vector<uint8_t> &inflated) {
  std::vector<uint8_t> compressed;
  EXPECT_TRUE(QdCapsuleCompress(inflated, &compressed));
  return compressed;
}

// Appends a section to inflated capsule bytes as the reader expects it.
void AddSection(std::vector<uint8_t> *out, uint32_t type, const std::vector<uint8_t> &body) {
  uint8_t header[8];
  // The header is 4 or 8 bytes long, so only the returned size is copied out of the buffer.
  const uint32_t size =
      QdCapsuleEncodeSectionHeader(type, static_cast<uint32_t>(body.size()), header);
  out->insert(out->end(), header, header + size);
  out->insert(out->end(), body.begin(), body.end());
  // Zeros bring the body up to a multiple of 4: 5 bytes get 3, and 16 get none because the outer %
  // 4 turns 4 into 0.
  out->resize(out->size() + (4 - body.size() % 4) % 4, 0);
}

// One section as a callback saw it, with its body copied out so that it can be compared after the
// reader is destroyed.
struct Seen {
  uint32_t type;
  uint32_t length;
  std::vector<uint8_t> body;
};

// Reads every body whole.
bool ReadAll(void *context, const uint8_t *, uint32_t type, uint32_t length,
             QdCapsuleSection *body) {
  Seen seen = {type, length, std::vector<uint8_t>(length)};
  // A body that ends before its declared length fails here and is not recorded, so the list holds
  // only sections read whole.
  if (!QdCapsuleSectionReadFixed(body, seen.body.data(), length)) return false;
  static_cast<std::vector<Seen> *>(context)->push_back(std::move(seen));
  return true;
}

bool Fill(const std::vector<uint8_t> &compressed, QdCapsuleSectionCallback callback,
          void *context) {
  QdCapsule *reader = nullptr;
  EXPECT_TRUE(QdCapsuleCreate(callback, context, &reader));
  // Filling is tried only once the memory has been accepted, and the reader is destroyed on either
  // outcome. What the callback gathered before a failure stays in its context.
  bool ok = QdCapsuleAddMemory(reader, compressed.data(), compressed.size(), true) &&
            QdCapsuleFill(reader);
  QdCapsuleDestroy(reader);
  return ok;
}

TEST(Capsule, EncodesLongHeadersForLargeTypes) {
  uint8_t header[8];
  ASSERT_EQ(QdCapsuleEncodeSectionHeader(200, 16, header), 8u);
  // The first byte is the long-form bit 0x80 with the low seven bits of the type, 72; the rest of
  // it, 200 >> 7 = 1, is in byte 6. The length 16 is in byte 3.
  const uint8_t expected[] = {0xC8, 0x00, 0x00, 0x10, 0x00, 0x00, 0x01, 0x00};
  EXPECT_EQ(memcmp(header, expected, 8), 0);
  // A small type and length fit the short form of 4 bytes.
  ASSERT_EQ(QdCapsuleEncodeSectionHeader(10, 5, header), 4u);
}

TEST(Capsule, ReadsSectionsOfEveryLengthWithTheirPadding) {
  std::vector<uint8_t> inflated;
  AddSection(&inflated, 5, Bytes("abcde"));  // 3 bytes of padding follow
  AddSection(&inflated, 200, SampleBytes(16, 1, false));
  // The long form for a small type and length is read as well.
  const uint8_t long_small[] = {0x80 | 9, 0, 0, 2, 0, 0, 0, 0, 'h', 'i', 0, 0};
  // Inserted by hand, because AddSection would let the encoder pick the short header for values
  // this small.
  inflated.insert(inflated.end(), long_small, long_small + sizeof long_small);
  AddSection(&inflated, 6, SampleBytes(10000, 2, false));  // spans several input buffers
  std::vector<Seen> seen;
  ASSERT_TRUE(Fill(Compress(inflated), ReadAll, &seen));
  // Exactly four sections also shows that the padding was skipped: a reader that stopped at the
  // end of "abcde" would take the zeros after it for a header.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].body, Bytes("abcde"));
  EXPECT_EQ(seen[1].type, 200u);
  EXPECT_EQ(seen[1].body, SampleBytes(16, 1, false));
  EXPECT_EQ(seen[2].type, 9u);
  EXPECT_EQ(seen[2].body, Bytes("hi"));
  EXPECT_EQ(seen[3].body, SampleBytes(10000, 2, false));
}

TEST(Capsule, BodyReadsStopAtTheSectionAndSeekOnlyForward) {
  std::vector<uint8_t> inflated;
  AddSection(&inflated, 5, Bytes("0123456789"));
  AddSection(&inflated, 6, Bytes("next"));
  int calls = 0;
  // The lambda captures nothing, so it can be passed as a plain callback; its state comes in
  // through the context pointer.
  auto check = [](void *context, const uint8_t *, uint32_t type, uint32_t length,
                  QdCapsuleSection *body) {
    int &calls = *static_cast<int *>(context);
    // The first call tries out the reads and seeks. The second only checks that the reader has
    // moved past the first body and its 2 bytes of padding to the right place.
    if (calls++ > 0) {
      uint8_t next[4];
      return QdCapsuleSectionReadFixed(body, next, 4) && memcmp(next, "next", 4) == 0;
    }
    uint8_t buffer[32];
    uint64_t got = 0;
    EXPECT_TRUE(QdCapsuleSectionRead(body, buffer, 3, &got));
    EXPECT_EQ(got, 3u);
    // Three bytes have been read, so one step back leaves the position at 2 and the next read
    // starts with "2".
    EXPECT_TRUE(QdCapsuleSectionStepBack(body, -1));
    EXPECT_FALSE(QdCapsuleSectionStepBack(body, -1));  // only once
    EXPECT_EQ(QdCapsuleSectionTell(body), 2u);
    EXPECT_TRUE(QdCapsuleSectionRead(body, buffer, 2, &got));
    EXPECT_EQ(memcmp(buffer, "23", 2), 0);
    EXPECT_FALSE(QdCapsuleSectionSeek(body, 1));   // backward
    EXPECT_FALSE(QdCapsuleSectionSeek(body, 11));  // past the end
    // The position is 4 after "23", and the two refused seeks must not have moved it. Going to 6
    // skips "45".
    EXPECT_TRUE(QdCapsuleSectionSeek(body, 6));
    // A plain read may return less than was asked for and still succeed, here 4 of 32 bytes;
    // ReadFixed is the call that insists on the full count.
    EXPECT_TRUE(QdCapsuleSectionRead(body, buffer, sizeof buffer, &got));
    EXPECT_EQ(got, 4u);  // only what the section holds
    EXPECT_EQ(memcmp(buffer, "6789", 4), 0);
    return true;
  };
  ASSERT_TRUE(Fill(Compress(inflated), check, &calls));
  // Shows that the second section was reached as well, which a true result alone would not.
  EXPECT_EQ(calls, 2);
}

TEST(Capsule, FailsCutOrBrokenData) {
  std::vector<uint8_t> inflated;
  AddSection(&inflated, 5, SampleBytes(3000, 3, true));
  const std::vector<uint8_t> compressed = Compress(inflated);
  std::vector<Seen> seen;
  ASSERT_TRUE(Fill(compressed, ReadAll, &seen));
  // One byte, half, and all but the last 8. The whole capsule is a multiple of 4 long, so the last
  // cut is too and has to fail for its missing bytes, not for its length.
  for (size_t keep : {size_t{0} + 1, compressed.size() / 2, compressed.size() - 8}) {
    std::vector<uint8_t> cut(compressed.begin(), compressed.begin() + keep);
    EXPECT_FALSE(Fill(cut, ReadAll, &seen)) << keep;
  }
  std::vector<uint8_t> uneven = compressed;
  uneven.insert(uneven.end(), 3, 0xAB);  // a length that is no multiple of 4
  EXPECT_FALSE(Fill(uneven, ReadAll, &seen));
  std::vector<uint8_t> partial_header = inflated;
  // The compressed wrapper is whole this time; it is the inflated data that ends with 2 bytes
  // where a header needs at least 4.
  partial_header.insert(partial_header.end(), {0, 0});
  EXPECT_FALSE(Fill(Compress(partial_header), ReadAll, &seen));
}

// The deflate stream followed by a tail: valid exactly when the tail holds at least 4 bytes and
// the whole length is a multiple of 4, whatever the stream's own length, its place in the 4 KB
// input buffer, or whether the inflater still owes output once it has taken its last byte.
TEST(Capsule, TheTailRuleHoldsForEveryStreamLength) {
  std::vector<size_t> sizes;
  // Small bodies cover each length up to 63; the two ranges after them lie around 4096 and 8192,
  // one and two input buffers.
  for (size_t n = 0; n < 64; ++n) sizes.push_back(n);
  for (size_t n = 4060; n < 4110; n += 3) sizes.push_back(n);
  for (size_t n = 8150; n < 8200; n += 7) sizes.push_back(n);
  for (size_t n : sizes) {
    std::vector<uint8_t> inflated;
    AddSection(&inflated, 5, SampleBytes(n, uint32_t(n), n % 2 == 0));
    std::vector<uint8_t> stream;
    // Deflated directly and not through Compress, so that the tail is just what this test appends.
    ASSERT_TRUE(QdZipDeflate(inflated.data(), inflated.size(), 9, &stream));
    for (size_t tail : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20, 64}) {
      std::vector<uint8_t> capsule = stream;
      capsule.resize(stream.size() + tail, 0);
      // With a stream of 13 bytes, a tail of 3 makes 16 but is too short, 4 makes 17, which is
      // uneven, and 7 makes 20 and is valid.
      const bool valid = tail >= 4 && capsule.size() % 4 == 0;
      std::vector<Seen> seen;
      EXPECT_EQ(Fill(capsule, ReadAll, &seen), valid) << n << " tail " << tail;
      if (valid && seen.size() == 1) {
        EXPECT_EQ(seen[0].body.size(), n) << n << " tail " << tail;
      }
    }
  }
}

// A project capsule with a main stack, an auxiliary stack and a start-up script.
std::vector<QdCapsuleWriterSection> ProjectSections() {
  std::vector<uint8_t> script = Bytes("put 1 into x");
  // The zero ends the script. The text added after it must not reach the script service, which the
  // load test checks by expecting only "put 1 into x".
  script.push_back(0);
  const std::vector<uint8_t> ignored = Bytes("ignored");
  script.insert(script.end(), ignored.begin(), ignored.end());
  return {{kQdProjectSectionMainScriptOnlyStack, Bytes("script \"Installer\"\n")},
          {kQdProjectSectionAuxiliaryScriptOnlyStack, Bytes("script \"Library\"\n")},
          {kQdProjectSectionStartupScript, script}};
}

// Services that record what they are asked to do.
struct Recorder {
  // One line per service call in the order made, so a comparison checks order and arguments
  // together.
  std::vector<std::string> calls;
  // Makes the main stack service refuse the stack after recording the call.
  bool fail_main = false;
};
// The services take no context argument, so they find the current test's recorder through this
// pointer. It is set only between SetUp and TearDown.
Recorder *gRecorder = nullptr;

const QdProjectServices kRecordingServices = {
    [](const uint8_t *bytes, uint64_t count, bool script_only) {
      // The word after "main" comes from script_only and not from the text, which is why a
      // script-only stack is recorded as "main script script ...".
      gRecorder->calls.push_back(std::string("main ") + (script_only ? "script " : "binary ") +
                                 std::string(bytes, bytes + count));
      return !gRecorder->fail_main;
    },
    [](const uint8_t *bytes, uint64_t count, bool script_only) {
      gRecorder->calls.push_back("auxiliary " + std::string(bytes, bytes + count));
      return true;
    },
    [](QdStringRef script) {
      char *text = nullptr;
      EXPECT_TRUE(QdStringConvertToUTF8String(script, &text));
      gRecorder->calls.push_back(std::string("script ") + text);
      // The converted text belongs to the caller, and the record has already copied it.
      QdMemoryDeallocate(text);
      return true;
    },
    []() {
      gRecorder->calls.push_back("open");
      return true;
    },
};

class ProjectCapsuleTest : public testing::Test {
 protected:
  void SetUp() override {
    gRecorder = &recorder_;
  }
  void TearDown() override {
    // The recorder is a member of the fixture and goes away with it, so the pointer must not
    // outlive the test.
    gRecorder = nullptr;
  }
  // Reads and loads inflated capsule bytes; the failure message or "" on success.
  std::string Load(const std::vector<uint8_t> &inflated) {
    const std::vector<uint8_t> compressed = Compress(inflated);
    std::vector<QdProjectSection> sections;
    const char *failure = nullptr;
    // Loading starts only after the read has succeeded, digest included, so a capsule refused by
    // the reader never gets to a service.
    if (!QdProjectCapsuleReadMemory(compressed.data(), compressed.size(), &sections, &failure) ||
        !QdProjectLoadSections(sections, kRecordingServices, &failure))
      return failure != nullptr ? failure : "(no message)";
    return "";
  }
  Recorder recorder_;
};

TEST_F(ProjectCapsuleTest, LoadsVerifiedSectionsInOrder) {
  EXPECT_EQ(Load(QdCapsuleBuildInflated(ProjectSections())), "");
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"main script script \"Installer\"\n",
                                                       "auxiliary script \"Library\"\n",
                                                       "script put 1 into x", "open"}));
}

TEST_F(ProjectCapsuleTest, AnEmptyStartupScriptRunsAsAnEmptyScript) {
  std::vector<QdCapsuleWriterSection> sections = ProjectSections();
  // With the body cleared there is not even a terminating zero, yet the script service is still
  // called, with an empty string, as the third call after the two stacks.
  sections.back().body.clear();
  EXPECT_EQ(Load(QdCapsuleBuildInflated(sections)), "");
  EXPECT_EQ(recorder_.calls[2], "script ");
}

TEST_F(ProjectCapsuleTest, LoadsNothingUnlessTheDigestMatches) {
  const std::vector<uint8_t> good = QdCapsuleBuildInflated(ProjectSections());
  // A bit flipped in a header, a body or the digest itself: whatever the reader makes of it,
  // nothing is loaded.
  for (size_t at : {size_t{12}, size_t{20}, good.size() - 20, good.size() - 5}) {
    std::vector<uint8_t> changed = good;
    changed[at] ^= 0x10;
    // Each changed offset is judged alone, without calls left from the one before.
    recorder_.calls.clear();
    const std::string failure = Load(changed);
    // A flipped bit in a header can change a type or length, so reading may fail before the digest
    // is compared; that is why several outcomes are accepted.
    EXPECT_TRUE(failure == "project checksum mismatch" || failure == "(no message)" ||
                failure == "unrecognized section encountered")
        << at << ": " << failure;
    EXPECT_TRUE(recorder_.calls.empty()) << at;
  }
  std::vector<uint8_t> body_changed = good;
  // The prologue takes 4 + 8 bytes and the main stack's header 4 more, so its text starts at 16.
  // Headers and lengths stay intact, and only the digest can tell the change.
  body_changed[20] ^= 1;  // inside the main stack's text
  EXPECT_EQ(Load(body_changed), "project checksum mismatch");

  // Without a checksum section nothing loads either.
  std::vector<uint8_t> unchecked;
  // The prologue has its full 8 bytes, so that the missing checksum is the first thing to go
  // wrong.
  AddSection(&unchecked, kQdProjectSectionPrologue, std::vector<uint8_t>(8));
  AddSection(&unchecked, kQdProjectSectionMainScriptOnlyStack, Bytes("script \"x\""));
  EXPECT_EQ(Load(unchecked), "failed to read project checksum");
  EXPECT_TRUE(recorder_.calls.empty());
}

TEST_F(ProjectCapsuleTest, ReportsEachSectionProblem) {
  std::vector<uint8_t> after_end = QdCapsuleBuildInflated(ProjectSections());
  // The built capsule is already complete, so even a well-formed section of a known type is
  // refused after it.
  AddSection(&after_end, kQdProjectSectionPrologue, std::vector<uint8_t>(8));
  EXPECT_EQ(Load(after_end), "unexpected data encountered");

  std::vector<uint8_t> unknown;
  // Type 5 means nothing to the project reader, though the plain reader above passes it to its
  // callback like any other.
  AddSection(&unknown, 5, Bytes("data"));
  EXPECT_EQ(Load(unknown), "unrecognized section encountered");

  std::vector<uint8_t> short_prologue;
  AddSection(&short_prologue, kQdProjectSectionPrologue, std::vector<uint8_t>(4));
  EXPECT_EQ(Load(short_prologue), "failed to read project prologue");

  // Sections whose data ends before their length keep their own message.
  struct Cut {
    uint32_t type;
    const char *message;
  } cuts[] = {{kQdProjectSectionMainStack, "failed to read project stack"},
              {kQdProjectSectionAuxiliaryScriptOnlyStack, "failed to read auxillary stack"},
              {kQdProjectSectionStartupScript, "failed to read startup script"}};
  for (const Cut &c : cuts) {
    std::vector<uint8_t> cut;
    uint8_t header[8];
    // The header promises 100 bytes and ten follow. The message has to name the section being
    // read, not a general read error.
    const uint32_t size = QdCapsuleEncodeSectionHeader(c.type, 100, header);
    cut.insert(cut.end(), header, header + size);
    const std::vector<uint8_t> some = Bytes("only ten b");
    cut.insert(cut.end(), some.begin(), some.end());
    EXPECT_EQ(Load(cut), c.message) << c.type;
  }

  // A script that is not empty needs its terminating zero; "go" has none. Only the empty body is
  // accepted without one.
  EXPECT_EQ(Load(QdCapsuleBuildInflated({{kQdProjectSectionStartupScript, Bytes("go")}})),
            "failed to read startup script");
  // With no sections there is no main stack to load, which gives the same message as a main stack
  // the service refuses, as in the last check.
  EXPECT_EQ(Load(QdCapsuleBuildInflated({})), "failed to read project stack");
  recorder_.fail_main = true;
  EXPECT_EQ(Load(QdCapsuleBuildInflated(ProjectSections())), "failed to read project stack");
}

}  // namespace
