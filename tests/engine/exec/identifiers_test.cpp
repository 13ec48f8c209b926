// Identifiers of versions 3, 4 and 5, their text form and parser, the digest table's names,
// and the interface address list.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

#include <string>

#include "tests/engine/script/script_fixture.h"

namespace {

// Compares name-based identifiers and digests with fixed vectors, and checks only the shape of
// output that differs between runs or machines. Helpers turn raw bytes into text, so expectations
// compare strings and a failure prints something readable. Digests by name go through the
// execution context, whose status tells success from failure.
class IdentifiersTest : public ScriptTest {
 protected:
  static std::string Format(const QdUuid &uuid) {
    // 36 characters and the terminating zero.
    char text[37];
    QdUuidFormat(uuid, text);
    return text;
  }

  static std::string Hex(QdDataRef data) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint32_t i = 0; i < QdDataGetLength(data); ++i) {
      uint8_t b = QdDataGetBytePtr(data)[i];
      // High half first, so the byte 0xd4 becomes "d4".
      hex += kDigits[b >> 4];
      hex += kDigits[b & 15];
    }
    return hex;
  }

  std::string Digest(QdDataRef data, const char *type) {
    QdDataRef digest = nullptr;
    // An error left by an earlier call would otherwise make a good digest read as "fails".
    ctx.setStatus(kQdExecStatusNormal);
    QdExecSecurityEvalMessageDigest(ctx, data, Utf8(type), digest);
    QdAutoRef<QdDataRef> held(digest);
    return ctx.hasError() ? "fails" : Hex(held);
  }

  QdExecContext ctx{nullptr, nullptr, nullptr};
};

TEST_F(IdentifiersTest, NameBasedIdentifiersMatchTheKnownVectors) {
  QdUuid dns, v3, v5;
  ASSERT_TRUE(QdUuidParse("6ba7b810-9dad-11d1-80b4-00c04fd430c8", dns));
  ASSERT_TRUE(QdUuidGenerateMd5(dns, Utf8("abc"), v3));
  ASSERT_TRUE(QdUuidGenerateSha1(dns, Utf8("abc"), v5));
  // The version is the first digit of the third group: 3 in 3369 for MD5, 5 in 5f55 below for
  // SHA-1.
  EXPECT_EQ(Format(v3), "5bd670ce-29c8-3369-a8a1-10ce44c7259e");
  EXPECT_EQ(Format(v5), "6cb8e707-0fc5-5f55-88d4-d4fed43e64a8");
  ASSERT_TRUE(QdUuidGenerateMd5(dns, Utf8("www.example.com"), v3));
  EXPECT_EQ(Format(v3), "5df41881-3aed-3515-88a7-2f4a814cf09e");
  ASSERT_TRUE(QdUuidGenerateSha1(dns, Utf8("www.example.com"), v5));
  EXPECT_EQ(Format(v5), "2ed6657d-e927-568b-95e1-2665a8aea6a2");
}

TEST_F(IdentifiersTest, RandomIdentifiersCarryVersionAndVariant) {
  // A wrong variant could still show a fitting digit by chance, one time in four, so one round
  // would prove little.
  for (int i = 0; i < 32; ++i) {
    QdUuid uuid;
    ASSERT_TRUE(QdUuidGenerateRandom(uuid));
    std::string text = Format(uuid);
    ASSERT_EQ(text.size(), 36u);
    // Hyphens stand at 8, 13, 18 and 23, so index 14 opens the third group and 19 the fourth. The
    // variant fixes the top two bits of that digit to 10, which leaves 8, 9, a and b.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
  }
}

TEST_F(IdentifiersTest, ParseAcceptsOnlyTheTextForm) {
  QdUuid uuid;
  // Either case is read, but formatting writes lower case.
  ASSERT_TRUE(QdUuidParse("6BA7B810-9DAD-11D1-80B4-00C04FD430C8", uuid));
  EXPECT_EQ(Format(uuid), "6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  uint8_t bytes[16];
  QdUuidToNetworkBytes(uuid, bytes);
  EXPECT_EQ(bytes[0], 0x6b);
  EXPECT_EQ(bytes[15], 0xc8);
  QdUuid back;
  QdUuidFromNetworkBytes(bytes, back);
  EXPECT_EQ(Format(back), Format(uuid));
  // In turn: a hyphen one place early with the length still 36, a last digit that is not
  // hexadecimal, one digit too few, one too many, and no text.
  for (const char *bad : {"6ba7b81-09dad-11d1-80b4-00c04fd430c8", "6ba7b810-9dad-11d1-80b4-00c04fd430cg",
                          "6ba7b810-9dad-11d1-80b4-00c04fd430c", "6ba7b810-9dad-11d1-80b4-00c04fd430c80",
                          ""})
    EXPECT_FALSE(QdUuidParse(bad, uuid)) << bad;
}

TEST_F(IdentifiersTest, DigestsByName) {
  // The empty data is a shared constant, so the holder takes a reference of its own to release.
  QdAutoRef<QdDataRef> empty = QdAutoRef<QdDataRef>::Retained(kQdEmptyData);
  EXPECT_EQ(Digest(empty, "md5"), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Digest(empty, "sha-1"), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  QdAutoRef<QdDataRef> abc;
  ASSERT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>("abc"), 3, &abc));
  EXPECT_EQ(Digest(abc, "SHA-256"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Digest(abc, "sha3-256"),
            "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532");
  // Two hex digits for each byte: 384 bits are 48 bytes and 96 digits.
  EXPECT_EQ(Digest(abc, "sha-384").size(), 96u);
  EXPECT_EQ(Digest(abc, "sha-512").size(), 128u);
  EXPECT_EQ(Digest(abc, "sha-224").size(), 56u);
  EXPECT_EQ(Digest(abc, "sha3-512").size(), 128u);
  // Case is ignored in a name, but the hyphen must be there and a trailing space is not trimmed.
  for (const char *bad : {"sha256", "SHA1", "", "md5 "}) EXPECT_EQ(Digest(abc, bad), "fails") << bad;
  QdDataRef md5 = nullptr, sha1 = nullptr;
  QdExecSecurityEvalMd5digest(ctx, abc, md5);
  QdExecSecurityEvalSha1digest(ctx, abc, sha1);
  QdAutoRef<QdDataRef> held_md5(md5), held_sha1(sha1);
  EXPECT_EQ(Hex(held_md5), Digest(abc, "md5"));
  EXPECT_EQ(Hex(held_sha1), Digest(abc, "sha-1"));
}

TEST_F(IdentifiersTest, InterfaceAddressesAreDottedLines) {
  QdAutoRef<QdStringRef> list;
  ASSERT_TRUE(QdNetworkListInterfaceAddresses(&list));
  // The search below puts newlines around the list, so the address must fill a whole line and is
  // found on the first or last one too.
  std::string text = Text(list);
  // The loopback interface is there on every machine that runs the tests.
  EXPECT_NE(("\n" + text + "\n").find("\n127.0.0.1\n"), std::string::npos) << text;
  // Colons and letters fail here, so the list may hold neither IPv6 addresses nor interface names.
  for (char c : text) EXPECT_TRUE(c == '.' || c == '\n' || (c >= '0' && c <= '9')) << text;
}

}  // namespace
