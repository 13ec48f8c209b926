// The message digests: published test vectors, padding boundaries, incremental absorption and
// agreement with OpenSSL on random input.
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "foundation/digest_sha_blocks.h"
#include "engine/object/object.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Pieces = std::vector<std::pair<const uint8_t *, size_t>>;

// Each instantiation turns one algorithm's Init, Update and Final into a plain function with the
// signature that Algorithm::digest stores. Update and Final are auto parameters, so their exact
// types may differ between algorithms as long as the calls below convert. An empty list of pieces
// goes straight from Init to Final and gives the digest of the empty message. kSize must not
// exceed the 64 bytes of the local buffer.
template <typename Context, void (*Init)(Context *), auto Update, auto Final, size_t kSize>
Bytes DigestPieces(const Pieces &pieces) {
  Context context;
  Init(&context);
  for (const auto &[bytes, count] : pieces) Update(&context, bytes, count);
  // Zero-filled, so a Final that wrote fewer than kSize bytes would show zeros in the result
  // instead of leftover stack data.
  uint8_t out[64] = {};
  Final(&context, out);
  return Bytes(out, out + kSize);
}

struct Algorithm {
  const char *name;
  // For SHA-3 the rate is 200 bytes of state less twice the digest size: SHA3-256 has 200 - 2 * 32
  // = 136. The padding test derives its message lengths from this value.
  size_t block;  // block size or sponge rate in bytes
  const EVP_MD *(*evp)();
  Bytes (*digest)(const Pieces &);
};

// The position of a row is also its row in kVectors, and several tests use fixed positions, such
// as 3 for SHA-256 and 6 for SHA3-224. A new row needs its vectors at the same position, and an
// insertion in the middle shifts those fixed numbers. SHA-224 and SHA-384 differ from SHA-256 and
// SHA-512 only in Init and the digest size.
const Algorithm kAlgorithms[] = {
    {"md5", 64, EVP_md5,
     DigestPieces<QdMd5Context, QdMd5Init, QdMd5Update, QdMd5Final, kQdMd5DigestSize>},
    {"sha1", 64, EVP_sha1,
     DigestPieces<QdSha1Context, QdSha1Init, QdSha1Update, QdSha1Final, kQdSha1DigestSize>},
    {"sha224", 64, EVP_sha224,
     DigestPieces<QdSha256Context, QdSha224Init, QdSha256Update, QdSha256Final,
                  kQdSha224DigestSize>},
    {"sha256", 64, EVP_sha256,
     DigestPieces<QdSha256Context, QdSha256Init, QdSha256Update, QdSha256Final,
                  kQdSha256DigestSize>},
    {"sha384", 128, EVP_sha384,
     DigestPieces<QdSha512Context, QdSha384Init, QdSha512Update, QdSha512Final,
                  kQdSha384DigestSize>},
    {"sha512", 128, EVP_sha512,
     DigestPieces<QdSha512Context, QdSha512Init, QdSha512Update, QdSha512Final,
                  kQdSha512DigestSize>},
    {"sha3-224", 144, EVP_sha3_224,
     DigestPieces<QdSha3Context, QdSha3Init224, QdSha3Update, QdSha3Final, kQdSha3_224DigestSize>},
    {"sha3-256", 136, EVP_sha3_256,
     DigestPieces<QdSha3Context, QdSha3Init256, QdSha3Update, QdSha3Final, kQdSha3_256DigestSize>},
    {"sha3-384", 104, EVP_sha3_384,
     DigestPieces<QdSha3Context, QdSha3Init384, QdSha3Update, QdSha3Final, kQdSha3_384DigestSize>},
    {"sha3-512", 72, EVP_sha3_512,
     DigestPieces<QdSha3Context, QdSha3Init512, QdSha3Update, QdSha3Final, kQdSha3_512DigestSize>},
};

// The high half of each byte comes first and the digits are lowercase, as in kVectors: the byte
// 0xd4 becomes "d4".
std::string Hex(const Bytes &bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// An empty message still makes one Update call, with a count of 0 and a data pointer that may be
// null.
Bytes OneShot(const Algorithm &algorithm, const Bytes &message) {
  return algorithm.digest({{message.data(), message.size()}});
}

// The length of the result is the one OpenSSL reports, so comparing against it also checks the
// kSize of the row. EXPECT is used because ASSERT returns without a value and does not compile in
// a function that returns one.
Bytes OpenSslDigest(const Algorithm &algorithm, const uint8_t *bytes, size_t count) {
  uint8_t out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EXPECT_EQ(EVP_Digest(bytes, count, out, &size, algorithm.evp(), nullptr), 1);
  return Bytes(out, out + size);
}

// Keeps the low 8 bits of each generator output. The generator is taken by reference and advances
// with each byte, so adding or reordering calls changes all later data of that test.
Bytes RandomBytes(std::mt19937 &random, size_t count) {
  Bytes bytes(count);
  for (auto &b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

Bytes Text(const std::string &text) {
  return Bytes(text.begin(), text.end());
}

// Vectors in the order: empty, "abc", the 448-bit message, the 896-bit message, a million 'a'.
const char *const kVectors[][5] = {
    {"d41d8cd98f00b204e9800998ecf8427e", "900150983cd24fb0d6963f7d28e17f72",
     "8215ef0796a20bcaaae116d3876c664a", "03dd8807a93175fb062dfb55dc7d359c",
     "7707d6ae4e027c70eea2a935c2296f21"},
    {"da39a3ee5e6b4b0d3255bfef95601890afd80709", "a9993e364706816aba3e25717850c26c9cd0d89d",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1", "a49b2446a02c645bf419f995b67091253a04a259",
     "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {"d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f",
     "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7",
     "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525",
     "c97ca9a559850ce97a04a96def6d99a9e0e0e2ab14e6b8df265fc0b3",
     "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67"},
    {"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1",
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898"
     "b95b",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c8"
     "25a7",
     "3391fdddfc8dc7393707a65b1b4709397cf8b1d162af05abfe8f450de5f36bc6b0455a8520bc4e6f5fe95b1fe3c8"
     "452b",
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa9174"
     "6039",
     "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d"
     "8985"},
    {"cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877e"
     "ec2f63b931bd47417a81a538327af927da3e",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3fe"
     "ebbd454d4423643ce80e2a9ac94fa54ca49f",
     "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c33596fd15c13b1b07f9aa1d3bea5778"
     "9ca031ad85c7a71dd70354ec631238ca3445",
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5"
     "433ac7d329eeb6dd26545e96e55b874be909",
     "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577"
     "c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    {"6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7",
     "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf",
     "8a24108b154ada21c9fd5574494479ba5c7e7ab76ef264ead0fcce33",
     "543e6868e1666c1a643630df77367ae5a62a85070a51c14cbf665cbc",
     "d69335b93325192e516a912e6d19a15cb51c6ed5c15243e7a7fd653c"},
    {"a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a",
     "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532",
     "41c0dba2a9d6240849100376a8235e2c82e1b9998a999e21db32dd97496d3376",
     "916f6061fe879741ca6469b43971dfdb28b1a32dc36cb3254e812be27aad1d18",
     "5c8875ae474a3634ba4fd55ec85bffd661f32aca75c6d699d0cdcb6c115891c1"},
    {"0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2ac3713831264adb47fb6bd1e058d5"
     "f004",
     "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf22837"
     "6d25",
     "991c665755eb3a4b6bbdfb75c78a492e8c56a22c5c4d7e429bfdbc32b9d4ad5aa04a1f076e62fea19eef51acd065"
     "7c22",
     "79407d3b5916b59c3e30b09822974791c313fb9ecc849e406f23592d04f625dc8c709b98b43b3852b33721617"
     "9aa7fc7",
     "eee9e24d78c1855337983451df97c8ad9eedf256c6334f8e948d252d5e0e76847aa0774ddb90a842190d2c558b4b"
     "8340"},
    {"a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a615b2123af1f5f94c11e3e9402c3a"
     "c558f500199d95b6d3e301758586281dcd26",
     "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3"
     "934057340b4cf408d5a56592f8274eec53f0",
     "04a371e84ecfb5b8b77cb48610fca8182dd457ce6f326a0fd3d7ec2f1e91636dee691fbe0c985302ba1b0d8dc78c"
     "086346b533b49c030d99a27daf1139d6e75e",
     "afebb2ef542e6579c50cad06d2e578f9f8dd6881d7dc824d26360feebf18a4fa73e3261122948efcfd492e74e82e"
     "2189ed0fb440d187f382270cb455f21dd185",
     "3c3a876da14034ab60627c077bb98f7e120a2a5370212dffb3385a18d4f38859ed311d0a9d5141ce9cc5c66ee689"
     "b266a8aa18ace8282a0e0db596c90b0a7b87"},
};

TEST(DigestTest, PublishedVectors) {
  // The third and fourth messages are 56 and 112 bytes long and just miss fitting in one block
  // with their padding: 56 + 1 + 8 = 65 exceeds 64, and 112 + 1 + 16 = 129 exceeds 128. A million
  // bytes is exactly 15625 blocks of 64, so there the padding takes a block of its own.
  const Bytes messages[5] = {
      Text(""), Text("abc"), Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
      Text("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnop"
           "qrlmnopqrsmnopqrstnopqrstu"),
      Bytes(1000000, 'a')};
  // The loop indexes kVectors by the row count of kAlgorithms, so a missing row would be read past
  // the end without this check.
  ASSERT_EQ(std::size(kVectors), std::size(kAlgorithms));
  for (size_t a = 0; a < std::size(kAlgorithms); ++a) {
    for (size_t m = 0; m < 5; ++m) {
      EXPECT_EQ(Hex(OneShot(kAlgorithms[a], messages[m])), kVectors[a][m])
          << kAlgorithms[a].name << " message " << m;
    }
  }
}

// Lengths around where the padding and length field spill into an extra block.
TEST(DigestTest, PaddingBoundariesMatchOpenSsl) {
  std::mt19937 random(1);
  // 400 bytes cover the longest length tried, 2 * 144 = 288 for SHA3-224.
  Bytes message = RandomBytes(random, 400);
  for (const Algorithm &algorithm : kAlgorithms) {
    size_t b = algorithm.block;
    // With 64-byte blocks, b - 9 = 55 is the longest message that fits with its marker byte and
    // 8-byte length, 55 + 1 + 8 = 64, and b - 8 spills into a second block. For SHA-3, b - 1
    // leaves a single byte in which the first and last padding bits meet, and b forces a block of
    // padding alone.
    std::vector<size_t> lengths = {b - 9, b - 8, b - 1, b, b + 1, 2 * b - 9, 2 * b - 8, 2 * b};
    // SHA-384 and SHA-512 store a 16-byte length, so their limit lies lower than b - 9: 111 + 1 +
    // 16 = 128 still fits, and 112 does not.
    if (b == 128) lengths.insert(lengths.end(), {111, 112});
    if (b == 64) lengths.insert(lengths.end(), {55, 56});
    for (size_t length : lengths) {
      ASSERT_LE(length, message.size());
      EXPECT_EQ(Hex(algorithm.digest({{message.data(), length}})),
                Hex(OpenSslDigest(algorithm, message.data(), length)))
          << algorithm.name << " length " << length;
    }
  }
}

TEST(DigestTest, TwoUpdatesEqualOneShotAtEverySplit) {
  std::mt19937 random(2);
  Bytes message = RandomBytes(random, 300);
  for (const Algorithm &algorithm : kAlgorithms) {
    Bytes whole = OneShot(algorithm, message);
    // Both ends are included, so the first piece is empty at split 0 and the second at split 300.
    // The 300 bytes span at least two full blocks of every algorithm, so the splits fall inside
    // blocks, on their edges and in the tail.
    for (size_t split = 0; split <= message.size(); ++split) {
      Pieces pieces = {{message.data(), split}, {message.data() + split, message.size() - split}};
      // The expected value comes from the same implementation, so this proves only that splitting
      // makes no difference; correctness rests on the vectors and OpenSSL. ASSERT stops at the
      // first bad split instead of reporting up to 301 for each algorithm.
      ASSERT_EQ(algorithm.digest(pieces), whole) << algorithm.name << " split " << split;
    }
  }
}

// Random lengths, random piece sizes and odd start addresses, checked against OpenSSL.
TEST(DigestTest, RandomInputMatchesOpenSsl) {
  std::mt19937 random(3);
  for (int round = 0; round < 40; ++round) {
    size_t length = random() % 5000;
    // A vector's buffer starts aligned, so an offset of 0 to 7 is what makes the block code read
    // from unaligned addresses. The storage is longer by the same amount to keep length bytes
    // after the offset.
    size_t offset = random() % 8;
    Bytes storage = RandomBytes(random, length + offset);
    const uint8_t *message = storage.data() + offset;

    Pieces pieces;
    for (size_t done = 0; done < length;) {
      // A piece may be empty, which adds an Update with a count of 0 and leaves done unchanged;
      // the loop then draws again. The minimum keeps the last piece inside the message: a length
      // of 500 could split into 299, 0 and 201. A length of 0 gives no pieces at all.
      size_t piece = std::min<size_t>(length - done, random() % 300);
      pieces.push_back({message + done, piece});
      done += piece;
    }
    for (const Algorithm &algorithm : kAlgorithms) {
      Bytes expected = OpenSslDigest(algorithm, message, length);
      EXPECT_EQ(algorithm.digest({{message, length}}), expected) << algorithm.name;
      EXPECT_EQ(algorithm.digest(pieces), expected) << algorithm.name << " in pieces";
    }
  }
}

// SHA-1 and SHA-256 have two block functions, one with the processor's SHA extensions; each
// must give the published digests and OpenSSL's on random input of random pieces.
TEST(DigestTest, ShaBlocksAgreeWithAndWithoutProcessorExtensions) {
  const Bytes messages[] = {Text("abc"),
                            Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
                            Bytes(1000000, 'a')};
  // Columns of kVectors for the three messages above: "abc" is column 1, the 56-byte message
  // column 2 and the million bytes column 4.
  const size_t vector_of_message[] = {1, 2, 4};
  const size_t algorithms[] = {1, 2, 3};  // sha1, sha224, sha256
  bool had_extensions = qd_digest::ShaExtensionsInUse();
  for (bool extensions : {false, true}) {
    // The call returns the setting now in force, so a request for the extensions that comes back
    // false means the processor lacks them, and that pass is skipped.
    if (qd_digest::UseShaExtensions(extensions) != extensions) {
      std::cout << "this processor has no SHA extensions; only the portable code ran\n";
      continue;
    }
    // Seeded again for each pass, so both block functions get the same messages cut in the same
    // places, and a failure in one pass only points to its block function.
    std::mt19937 random(9);
    for (size_t a : algorithms) {
      const Algorithm &algorithm = kAlgorithms[a];
      for (size_t m = 0; m < std::size(messages); ++m)
        EXPECT_EQ(Hex(OneShot(algorithm, messages[m])), kVectors[a][vector_of_message[m]])
            << algorithm.name << " extensions " << extensions;
      for (int round = 0; round < 20; ++round) {
        Bytes message = RandomBytes(random, random() % 3000);
        Pieces pieces;
        for (size_t done = 0; done < message.size();) {
          size_t piece = std::min<size_t>(message.size() - done, random() % 200);
          pieces.push_back({message.data() + done, piece});
          done += piece;
        }
        EXPECT_EQ(algorithm.digest(pieces),
                  OpenSslDigest(algorithm, message.data(), message.size()))
            << algorithm.name << " extensions " << extensions;
      }
    }
  }
  // The setting belongs to no context and would outlast the test, so the earlier choice is put
  // back. The loop above uses only EXPECT, so a mismatch cannot return early and skip this line.
  qd_digest::UseShaExtensions(had_extensions);
}

TEST(DigestTest, Md5DigestSoFarLeavesContextAbsorbing) {
  QdMd5Context context;
  QdMd5Init(&context);
  QdMd5Update(&context, "ab", 2);
  uint8_t so_far[16], final[16], expected[16];
  // Taking the digest must leave the context as it was. If padding stayed in its state, the "c"
  // added later would follow that padding, and the final digest would not be that of "abc".
  QdMd5DigestSoFar(&context, so_far);
  QdMd5Digest("ab", 2, expected);
  EXPECT_EQ(Bytes(so_far, so_far + 16), Bytes(expected, expected + 16));

  QdMd5Update(&context, "c", 1);
  QdMd5Final(&context, final);
  EXPECT_EQ(Hex(Bytes(final, final + 16)), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(DigestTest, Md5DigestSoFarAtEveryLengthMatchesOneShot) {
  std::mt19937 random(4);
  Bytes message = RandomBytes(random, 200);
  QdMd5Context context;
  QdMd5Init(&context);
  // The digest is taken before the byte at index length is added, so the context then holds
  // exactly the first length bytes, from 0 up to all 200. One context serves the whole loop, so
  // damage done by any QdMd5DigestSoFar call would carry into the later lengths.
  for (size_t length = 0; length <= message.size(); ++length) {
    uint8_t so_far[16], expected[16];
    QdMd5DigestSoFar(&context, so_far);
    QdMd5Digest(message.data(), static_cast<int32_t>(length), expected);
    ASSERT_EQ(Bytes(so_far, so_far + 16), Bytes(expected, expected + 16)) << length;
    // On the last round length equals the message size, and there is no further byte to read.
    if (length < message.size()) QdMd5Update(&context, &message[length], 1);
  }
}

TEST(DigestTest, Md5NonPositiveLengthAbsorbsNothing) {
  QdMd5Context context;
  QdMd5Init(&context);
  QdMd5Update(&context, "abc", 3);
  QdMd5Context before = context;
  QdMd5Update(&context, "xyz", -1);
  QdMd5Update(&context, "xyz", 0);
  // Comparing the raw contexts is stricter than comparing digests: even a stray write into the
  // unused part of the block buffer would fail. A count of -1 must not turn into a huge unsigned
  // length.
  EXPECT_EQ(memcmp(&before, &context, sizeof context), 0);

  uint8_t empty[16];
  // A negative length counts as an empty message, so the expected value is the MD5 digest of no
  // input.
  QdMd5Digest("xyz", -5, empty);
  EXPECT_EQ(Hex(Bytes(empty, empty + 16)), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(DigestTest, Sha3FinalIsRepeatableAndIgnoresLaterUpdates) {
  QdSha3Context context;
  QdSha3Init256(&context);
  QdSha3Update(&context, "abc", 3);
  uint8_t first[32], second[32];
  QdSha3Final(&context, first);
  // The first Final closes the context: this update must be dropped, and the second Final must
  // return the same digest without padding or permuting the state again.
  QdSha3Update(&context, "more", 4);
  QdSha3Final(&context, second);
  EXPECT_EQ(Hex(Bytes(first, first + 32)),
            "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532");
  EXPECT_EQ(Bytes(first, first + 32), Bytes(second, second + 32));
}

// SHA3-224 writes only its 28 digest bytes, so a buffer of exactly that size is enough.
TEST(DigestTest, Sha3_224WritesOnlyTheDigest) {
  QdSha3Context context;
  QdSha3Init224(&context);
  uint8_t out[32];
  // The fill pattern exposes writes past the digest. SHA-3 state consists of 8-byte lanes and 28
  // bytes are three and a half of them, so copying whole lanes would overwrite bytes 28 to 31.
  memset(out, 0xAA, sizeof out);
  QdSha3Final(&context, out);
  EXPECT_EQ(Hex(Bytes(out, out + 28)), kVectors[6][0]);
  for (int i = 28; i < 32; ++i) EXPECT_EQ(out[i], 0xAA) << i;
}

TEST(DigestTest, Sha2FinalWithoutOutputOnlyFinishes) {
  QdSha256Context context256;
  QdSha256Init(&context256);
  QdSha256Update(&context256, "abc", 3);
  // A null output is allowed: the call finishes the context and writes no digest.
  QdSha256Final(&context256, nullptr);

  QdSha512Context context512;
  QdSha512Init(&context512);
  QdSha512Update(&context512, "abc", 3);
  QdSha512Final(&context512, nullptr);

  // The finished contexts are fit for a new init.
  uint8_t out[64];
  // Init has to clear everything the finished run left behind, or these digests would differ from
  // the "abc" vectors in column 1 of rows 3 and 5.
  QdSha256Init(&context256);
  QdSha256Update(&context256, "abc", 3);
  QdSha256Final(&context256, out);
  EXPECT_EQ(Hex(Bytes(out, out + 32)), kVectors[3][1]);
  QdSha512Init(&context512);
  QdSha512Update(&context512, "abc", 3);
  QdSha512Final(&context512, out);
  EXPECT_EQ(Hex(Bytes(out, out + 64)), kVectors[5][1]);
}

}  // namespace
