// Stack-file headers: version characters, the version rules, the text header of old files and
// its damaged forms, and the byte-order marks of script-only stack files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/stack/stack_file_header.h"
#include "tests/engine/stack/stack_io_support.h"

namespace {

// Checks the reading and writing of the header at the front of a stack file, and the decoding of
// script-only text. From version 2700 on the header is an eight-byte tag; older versions have a
// 255-byte text block. Tag, TextHeader and ReadHeader build such bytes and run the reader on them
// from memory. Tag copies exactly eight bytes, so its text must have at least that many.
Bytes Tag(const char *text) {
  return Bytes(text, text + 8);
}

// The four characters weigh 1000, 100, 10 and 1, with 'A' worth 10 and 'a' worth 36: 810a is 8000
// + 100 + 0 + 36 = 8136, and 00A0 is 10 * 10 = 100. A space or another prefix is refused.
TEST(StackFileHeader, VersionTags) {
  struct Case {
    const char *tag;
    bool ok;
    uint32_t version;
  } cases[] = {{"QUAV8100", true, 8100}, {"QUAV810a", true, 8136}, {"QUAV00A0", true, 100},
               {"QUAV0000", true, 0},    {"QUAV81 0", false, 0},   {"QUAX8100", false, 0}};
  for (const Case &c : cases) {
    uint32_t version = 12345;
    Bytes tag = Tag(c.tag);
    EXPECT_EQ(QdStackFileParseVersionTag(tag.data(), &version), c.ok) << c.tag;
    if (c.ok) {
      EXPECT_EQ(version, c.version) << c.tag;
    }
  }
}

// A version is rounded down to the nearest one with a header of its own, so 8099 gives 8000 and
// 6999 gives 5500; above 8100 it stays at 8100.
TEST(StackFileHeader, HeaderForEachVersion) {
  struct Case {
    uint32_t version;
    const char *header;
  } cases[] = {{9000, "QUAV8100"}, {8100, "QUAV8100"}, {8099, "QUAV8000"}, {7999, "QUAV7000"},
               {6999, "QUAV5500"}, {5499, "QUAV2700"}, {2700, "QUAV2700"}};
  for (const Case &c : cases) {
    uint32_t size;
    const uint8_t *header = QdStackFileMakeHeader(c.version, &size);
    ASSERT_EQ(size, 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(header), 8), c.header) << c.version;
  }
  EXPECT_EQ(QdStackFileNormalizeVersion(2699), 2699u);
  uint32_t size;
  // Below 2700 the text header is used: 130 bytes of text, then zeros from 130 to 254.
  const uint8_t *text = QdStackFileMakeHeader(2699, &size);
  ASSERT_EQ(size, 255u);
  EXPECT_EQ(strlen(kQdStackFileTextHeader), 130u);
  EXPECT_EQ(memcmp(text, kQdStackFileTextHeader, 130), 0);
  for (uint32_t i = 130; i < 255; ++i) ASSERT_EQ(text[i], 0) << i;
}

QdIoStatus ReadHeader(const Bytes &bytes, uint32_t *r_version, std::string *r_message) {
  Reader in(bytes);
  QdAutoRef<QdStringRef> message;
  QdIoStatus status = QdStackFileReadHeader(in.get(), r_version, &message);
  *r_message = message ? Utf8(message) : "";
  return status;
}

Bytes TextHeader(const std::string &text) {
  Bytes bytes(text.begin(), text.end());
  bytes.resize(255, 0);
  return bytes;
}

TEST(StackFileHeader, ReadsBothFormsAndRejectsDamage) {
  uint32_t version = 0;
  std::string message;
  EXPECT_EQ(ReadHeader(Tag("QUAV7000"), &version, &message), kQdIoStatusNormal);
  EXPECT_EQ(version, 7000u);

  uint32_t size;
  // The text header names 2.4 although 1000 was asked for, so it reads back as 2400.
  const uint8_t *written = QdStackFileMakeHeader(1000, &size);
  EXPECT_EQ(ReadHeader(Bytes(written, written + size), &version, &message), kQdIoStatusNormal);
  EXPECT_EQ(version, 2400u);
  EXPECT_EQ(ReadHeader(TextHeader("#!/bin/sh\n# Quilldex 1.9 stack\n"), &version, &message),
            kQdIoStatusNormal);
  EXPECT_EQ(version, 1900u);

  // A text-mode transfer turned the line feeds into carriage return and line feed.
  EXPECT_EQ(ReadHeader(TextHeader("#!/bin/sh\r\n# Quilldex 2.4 stack\r\n"), &version, &message),
            kQdIoStatusError);
  EXPECT_EQ(message, "stack was corrupted by a non-binary file transfer");

  // Too short, no version line, and a version without digits: these fail with no message, unlike
  // the transfer damage above.
  for (const Bytes &bad : {Bytes{'Q', 'U', 'A'}, TextHeader("just some text\n"),
                           TextHeader("\n# Quilldex x.y stack\n")}) {
    EXPECT_EQ(ReadHeader(bad, &version, &message), kQdIoStatusError);
    EXPECT_EQ(message, "");
  }
}

// The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so the longer one must be
// tried first. The first decoded character is 'a' in each case, which shows that a mark is
// skipped.
TEST(StackFileHeader, ScriptOnlyTextEncodings) {
  struct Case {
    Bytes bytes;
    QdStringEncoding encoding;
    uint32_t mark;
  } cases[] = {{{0xEF, 0xBB, 0xBF, 'a'}, kQdStringEncodingUTF8, 3},
               {{0xFF, 0xFE, 'a', 0}, kQdStringEncodingUTF16LE, 2},
               {{0xFE, 0xFF, 0, 'a'}, kQdStringEncodingUTF16BE, 2},
               {{0xFF, 0xFE, 0, 0, 'a', 0, 0, 0}, kQdStringEncodingUTF32LE, 4},
               {{0, 0, 0xFE, 0xFF, 0, 0, 0, 'a'}, kQdStringEncodingUTF32BE, 4},
               {{'a', 0xE9}, kQdStringEncodingUTF8, 0}};
  for (const Case &c : cases) {
    QdStringEncoding encoding;
    uint32_t mark;
    QdScriptOnlyDetectEncoding(c.bytes.data(), c.bytes.size(), &encoding, &mark);
    EXPECT_EQ(encoding, c.encoding);
    EXPECT_EQ(mark, c.mark);
    QdAutoRef<QdStringRef> text;
    uint32_t ending;
    ASSERT_TRUE(QdScriptOnlyDecodeText(c.bytes.data(), c.bytes.size(), &text, &ending));
    EXPECT_EQ(QdStringGetCharAtIndex(text, 0), u'a');
  }
}

// Without a mark the text is UTF-8; only bytes that are not well-formed UTF-8 are native text.
TEST(StackFileHeader, ScriptOnlyTextWithoutAMarkIsUtf8) {
  struct Case {
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},
      {"caf\xE9 ok", "caf\xC3\xA9 ok"},                   // a native byte
      {"\x80\xC3\xA9", "\xE2\x82\xAC\xC3\xA9"},          // native then UTF-8
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                   // an overlong form is native
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // so is an encoded surrogate
  };
  // Bytes are judged piece by piece: in 80 C3 A9 the 80 alone is turned into the euro sign, and C3
  // A9 stays as it is.
  for (const Case &c : cases) {
    QdAutoRef<QdStringRef> text;
    uint32_t ending;
    ASSERT_TRUE(QdScriptOnlyDecodeText(reinterpret_cast<const uint8_t *>(c.bytes.data()),
                                       c.bytes.size(), &text, &ending));
    EXPECT_EQ(Utf8(text), c.utf8) << c.bytes;
  }
}

TEST(StackFileHeader, ScriptOnlyLineEndingsAndBadUtf32) {
  // The mark is dropped and each CRLF becomes one line feed, while the style found goes to ending.
  const char crlf[] = "\xEF\xBB\xBFscript \"Main\"\r\non mouseUp\r\nend mouseUp\r\n";
  QdAutoRef<QdStringRef> text;
  uint32_t ending = 99;
  ASSERT_TRUE(QdScriptOnlyDecodeText(reinterpret_cast<const uint8_t *>(crlf), strlen(crlf), &text,
                                     &ending));
  EXPECT_EQ(Utf8(text), "script \"Main\"\non mouseUp\nend mouseUp\n");
  EXPECT_EQ(ending, kQdStringLineEndingStyleCRLF);

  // UTF-32 is decoded, never taken as 8-bit text; a truncated unit refuses the file.
  const Bytes utf32{0, 0, 0xFE, 0xFF, 0, 0, 0, 0xE9, 0, 0, 0x20, 0xAC};
  // The units 000000E9 and 000020AC become C3 A9 and E2 82 AC in UTF-8.
  ASSERT_TRUE(QdScriptOnlyDecodeText(utf32.data(), utf32.size(), &text, &ending));
  EXPECT_EQ(Utf8(text), "\xC3\xA9\xE2\x82\xAC");
  // Four bytes of mark, then three of a four-byte unit.
  const Bytes truncated{0xFF, 0xFE, 0, 0, 'a', 0, 0};
  EXPECT_FALSE(QdScriptOnlyDecodeText(truncated.data(), truncated.size(), &text, &ending));
}

}  // namespace
