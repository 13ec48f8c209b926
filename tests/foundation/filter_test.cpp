// The base64, gzip and URL filters: their formats, round trips, and refusal of damaged gzip
// members.
#include <zlib.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Wraps the bytes in a data object that the returned reference owns. A failed creation is recorded
// but does not stop the test, since ASSERT needs a function returning void.
QdAutoRef<QdDataRef> MakeData(const Bytes &bytes) {
  QdAutoRef<QdDataRef> data;
  EXPECT_TRUE(QdDataCreateWithBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), &data));
  return data;
}

// Copies the contents out, so the result stays valid after the data object is released.
Bytes BytesOf(QdDataRef data) {
  const uint8_t *bytes = QdDataGetBytePtr(data);
  return Bytes(bytes, bytes + QdDataGetLength(data));
}

Bytes BytesOf(const std::string &text) {
  return Bytes(text.begin(), text.end());
}

QdAutoRef<QdStringRef> MakeString(const std::string &utf8) {
  QdAutoRef<QdStringRef> string;
  EXPECT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(utf8.data()),
                                      static_cast<uint32_t>(utf8.size()), kQdStringEncodingUTF8,
                                      false, &string));
  return string;
}

// The conversion allocates the buffer, which must go back through QdMemoryDeallocate. Building the
// string from the count and not from a terminator keeps zero characters inside the text, which the
// "100%" decoding case depends on.
std::string Utf8Of(QdStringRef string) {
  char *chars;
  uint32_t count;
  EXPECT_TRUE(QdStringConvertToUTF8(string, &chars, &count));
  std::string text(chars, count);
  QdMemoryDeallocate(chars);
  return text;
}

// Works as Utf8Of does but yields the native encoding, where a character such as é may take a
// single byte.
std::string NativeOf(QdStringRef string) {
  char *chars;
  uint32_t count;
  EXPECT_TRUE(QdStringConvertToNative(string, &chars, &count));
  std::string text(chars, count);
  QdMemoryDeallocate(chars);
  return text;
}

// Takes the generator by reference, so successive calls continue one sequence. The tests seed it
// with constants, which gives the same bytes on each run and makes a failure repeatable.
Bytes RandomBytes(std::mt19937 &random, size_t count) {
  Bytes bytes(count);
  for (auto &b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

std::string EncodeBase64(const Bytes &bytes) {
  QdAutoRef<QdDataRef> data = MakeData(bytes);
  QdAutoRef<QdStringRef> text;
  EXPECT_TRUE(QdFilterEncodeBase64(data.get(), &text));
  return NativeOf(text.get());
}

// Passes the length explicitly so that a zero character inside the text reaches the decoder
// instead of cutting the input short.
Bytes DecodeBase64(const std::string &native) {
  QdAutoRef<QdStringRef> text;
  EXPECT_TRUE(
      QdStringCreateWithNativeChars(native.data(), static_cast<uint32_t>(native.size()), &text));
  QdAutoRef<QdDataRef> data;
  EXPECT_TRUE(QdFilterDecodeBase64(text.get(), &data));
  return BytesOf(data.get());
}

Bytes Compress(const Bytes &bytes) {
  QdAutoRef<QdDataRef> data = MakeData(bytes);
  QdAutoRef<QdDataRef> member;
  EXPECT_TRUE(QdFilterCompress(data.get(), &member));
  return BytesOf(member.get());
}

// Decompresses, reporting failure as false; a failure must leave no error pending.
bool Decompress(const Bytes &member, Bytes *r_bytes) {
  // The caller's r_bytes is written on success alone, so after a refusal it still holds what it
  // held before.
  QdAutoRef<QdDataRef> data = MakeData(member);
  QdAutoRef<QdDataRef> result;
  if (!QdFilterDecompress(data.get(), &result)) {
    EXPECT_FALSE(QdErrorIsPending());
    return false;
  }
  *r_bytes = BytesOf(result.get());
  return true;
}

// Appends the low byte first: 0x00000102 becomes 02 01 00 00.
void AppendLE32(Bytes *bytes, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Produces a deflate stream independently of the filter under test, so that members can be built
// with headers the filter's own compressor may not write.
Bytes RawDeflate(const Bytes &bytes) {
  z_stream stream = {};
  // Negative window bits make zlib write a raw stream without its own header and trailer, which
  // would not belong inside a gzip member.
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives room for the worst case, so one call with Z_FINISH must reach the end of
  // the stream.
  Bytes out(deflateBound(&stream, bytes.size()));
  stream.next_in = const_cast<Bytef *>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// A member with the given flags and header fields around a raw deflate stream of the bytes.
Bytes BuildMember(const Bytes &bytes, uint8_t flags, const Bytes &extra_fields) {
  // The fixed ten-byte header. The flags byte announces which optional fields follow, so
  // extra_fields must match it and be in the format's order.
  Bytes member = {0x1F, 0x8B, 0x08, flags, 0, 0, 0, 0, 0, 0x03};
  member.insert(member.end(), extra_fields.begin(), extra_fields.end());
  Bytes deflated = RawDeflate(bytes);
  member.insert(member.end(), deflated.begin(), deflated.end());
  // The trailer describes the uncompressed bytes: first their CRC, then their length, both
  // little-endian.
  AppendLE32(&member, static_cast<uint32_t>(crc32(0, bytes.data(), bytes.size())));
  AppendLE32(&member, static_cast<uint32_t>(bytes.size()));
  return member;
}

TEST(FilterBase64Test, EncodesGroupsWithPadding) {
  // Covers each remainder of a division by three: one leftover byte gives two characters and "==",
  // two leftover bytes give three characters and "=".
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {"Many", "TWFueQ=="}};
  for (const auto &[plain, encoded] : cases) EXPECT_EQ(EncodeBase64(BytesOf(plain)), encoded);
}

TEST(FilterBase64Test, BreaksLinesAfter72Characters) {
  std::mt19937 random(1);
  // 54 bytes are 18 groups of three, thus 72 characters. The newline makes 73, so a full line is
  // ended even when nothing follows it.
  std::string text54 = EncodeBase64(RandomBytes(random, 54));
  ASSERT_EQ(text54.size(), 73u);
  EXPECT_EQ(text54.back(), '\n');

  // One byte more adds a padded group of four on a second line: 72 + 1 + 4 = 77. That short line
  // gets no newline.
  std::string text55 = EncodeBase64(RandomBytes(random, 55));
  ASSERT_EQ(text55.size(), 77u);
  EXPECT_EQ(text55[72], '\n');
  EXPECT_EQ(text55.find('\n'), 72u);

  // Every line of a long text is 72 characters but the last.
  std::string long_text = EncodeBase64(RandomBytes(random, 1000));
  // After the loop, start is the beginning of the unfinished last line.
  size_t start = 0;
  for (size_t end; (end = long_text.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_EQ(end - start, 72u);
  // 1000 % 54 leaves 28 bytes, which need (28 + 2) / 3 = 10 groups, so the last line has 40
  // characters.
  EXPECT_EQ(long_text.size() - start, 4 * ((1000 % 54 + 2) / 3));
}

TEST(FilterBase64Test, DecodingSkipsForeignCharactersAndStopsAtTheEnd) {
  // In "TW#E=" the "#" is passed over, leaving "TWE=". A lone character carries just six bits, too
  // few for a byte, while two carry twelve and so yield one.
  const std::pair<std::string, std::string> cases[] = {
      {"TWFu", "Man"},
      {" T\nW F\r\nu\t", "Man"},
      {"TW#E=", "Ma"},
      {"TQ==TWFu", "M"},                  // nothing after "=" is read
      {"TWFuT", "Man"},                   // a lone last character gives nothing
      {"TWFuTW", "ManM"},                 // a short last group is completed with zeros
      {std::string("TQ\0TWFu", 7), "M"},  // a zero character ends the data
      {"", ""},
  };
  for (const auto &[encoded, plain] : cases)
    EXPECT_EQ(DecodeBase64(encoded), BytesOf(plain)) << encoded;
}

TEST(FilterBase64Test, RoundTripsEveryLength) {
  std::mt19937 random(2);
  // The lengths cover each padding form and go past the line breaks at 54, 108 and 162 bytes, so
  // the decoder must also skip the newlines the encoder adds.
  for (size_t length = 0; length < 200; ++length) {
    Bytes bytes = RandomBytes(random, length);
    ASSERT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes) << length;
  }
}

TEST(FilterGzipTest, CompressingEmptyDataGivesTheMinimalMember) {
  // Twenty bytes in all: the ten-byte header, the two-byte deflate stream of no data, and a
  // trailer whose CRC and length are both zero.
  Bytes member = Compress({});
  EXPECT_EQ(member,
            (Bytes{0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x03, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Starts out non-empty, so finding it empty afterwards proves that the result was stored.
  Bytes back = {1};
  ASSERT_TRUE(Decompress(member, &back));
  EXPECT_TRUE(back.empty());
}

TEST(FilterGzipTest, RoundTripsAndReadsMembersMadeElsewhere) {
  std::mt19937 random(3);
  Bytes compressible(300000);
  for (size_t i = 0; i < compressible.size(); ++i) compressible[i] = "abcabd"[i % 6];
  // A single byte, random data that deflate can hardly shrink, and a long repeating text that
  // shrinks greatly. These give output buffers very different relations between member size and
  // result size.
  for (const Bytes &bytes : {RandomBytes(random, 1), RandomBytes(random, 70000), compressible}) {
    Bytes member = Compress(bytes);
    Bytes back;
    ASSERT_TRUE(Decompress(member, &back));
    EXPECT_EQ(back, bytes);

    // zlib's own inflater reads our member.
    z_stream stream = {};
    // Adding 16 to the window bits makes zlib expect a gzip wrapper, so it checks the header and
    // trailer as well as the stream.
    ASSERT_EQ(inflateInit2(&stream, 16 + MAX_WBITS), Z_OK);
    // The spare byte leaves room for output that is one byte too long, which then shows in the
    // comparison.
    Bytes theirs(bytes.size() + 1);
    stream.next_in = member.data();
    stream.avail_in = static_cast<uInt>(member.size());
    stream.next_out = theirs.data();
    stream.avail_out = static_cast<uInt>(theirs.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    theirs.resize(stream.total_out);
    inflateEnd(&stream);
    EXPECT_EQ(theirs, bytes);
  }
  // The limit is 300000 / 50 = 6000 bytes, which rules out a compressor that merely stores its
  // input.
  EXPECT_LT(Compress(compressible).size(), compressible.size() / 50);
}

TEST(FilterGzipTest, SkipsOptionalHeaderFields) {
  Bytes plain = BytesOf("the optional header fields of a member are skipped");
  // The explicit length of 9 keeps the terminating zero, which is how a reader finds the end of
  // the name.
  Bytes name = BytesOf(std::string("file.txt\0", 9));
  // The first two bytes are the field's length, low byte first. The fields must be appended in the
  // order extra, name, comment, header CRC, because the flags give presence and not position.
  Bytes all = {3, 0, 'x', 'y', 'z'};  // extra field of three bytes
  all.insert(all.end(), name.begin(), name.end());
  for (char c : std::string("a comment\0", 10)) all.push_back(static_cast<uint8_t>(c));
  all.insert(all.end(), {0xAB, 0xCD});  // header CRC, not checked

  // The first case has a name alone; the second sets the extra, name, comment and header CRC flags
  // together.
  const std::pair<uint8_t, Bytes> cases[] = {{0x08, name}, {0x04 | 0x08 | 0x10 | 0x02, all}};
  for (const auto &[flags, fields] : cases) {
    Bytes back;
    ASSERT_TRUE(Decompress(BuildMember(plain, flags, fields), &back)) << int(flags);
    EXPECT_EQ(back, plain);
  }
}

// A gzip file is a series of members, as gzip writes when files are concatenated: each inflates
// in turn, checked by its own trailer, and bytes after the last that are no member fail.
TEST(FilterGzipTest, DecompressesEveryMemberInTurn) {
  std::mt19937 random(6);
  Bytes first = BytesOf("the first member, ");
  Bytes second = RandomBytes(random, 70000);
  Bytes third = BytesOf("and the last one");
  // The file joins a plain member, one with a name field, an empty one and a last plain one. The
  // empty member in the middle checks that zero bytes of output are not mistaken for the end of
  // the file.
  Bytes file = Compress(first);
  for (const Bytes &member :
       {BuildMember(second, 0x08, BytesOf(std::string("b\0", 2))), Compress({}), Compress(third)})
    file.insert(file.end(), member.begin(), member.end());
  Bytes expected = first;
  expected.insert(expected.end(), second.begin(), second.end());
  expected.insert(expected.end(), third.begin(), third.end());
  Bytes back;
  ASSERT_TRUE(Decompress(file, &back));
  EXPECT_EQ(back, expected);

  Bytes two = Compress(first);
  Bytes member = Compress(third);
  two.insert(two.end(), member.begin(), member.end());
  Bytes damaged_crc = two;
  // The CRC starts eight bytes before the end, so damage in a later member must fail the whole
  // call even though the first member is sound.
  damaged_crc[two.size() - 8] ^= 0x01;  // the second member's CRC
  Bytes damaged_size = two;
  // Compressing the first text again gives its member's length, and so finds the size field that
  // sits just before the second member.
  damaged_size[Compress(first).size() - 4] ^= 0x01;  // the first member's size
  Bytes trailing = two;
  // Two bytes that begin like a member but are too short for a header.
  trailing.insert(trailing.end(), {0x1F, 0x8B});
  Bytes zeros = two;
  // Zero padding after the last member is refused like other trailing bytes.
  zeros.insert(zeros.end(), 12, 0);
  for (const Bytes &bad : {damaged_crc, damaged_size, trailing, zeros})
    EXPECT_FALSE(Decompress(bad, &back));
}

TEST(FilterGzipTest, RecognisesMembers) {
  Bytes member = Compress(BytesOf("hello"));
  // Recognition needs the ten header bytes and no more: the first ten bytes of a member pass and
  // nine do not. A wrong method (0x07), second byte (0x8C) or undefined flag (0x20) is refused,
  // while all five defined flags (0x1F) are accepted though none of their fields follows.
  const std::pair<Bytes, bool> cases[] = {
      {member, true},
      {Bytes(member.begin(), member.begin() + 10), true},
      {Bytes(member.begin(), member.begin() + 9), false},
      {{0x1F, 0x8B, 0x07, 0, 0, 0, 0, 0, 0, 3}, false},
      {{0x1F, 0x8C, 0x08, 0, 0, 0, 0, 0, 0, 3}, false},
      {{0x1F, 0x8B, 0x08, 0x20, 0, 0, 0, 0, 0, 3}, false},
      {{0x1F, 0x8B, 0x08, 0x1F, 0, 0, 0, 0, 0, 3}, true},
  };
  for (const auto &[bytes, expected] : cases) {
    QdAutoRef<QdDataRef> data = MakeData(bytes);
    EXPECT_EQ(QdFilterIsCompressed(data.get()), expected);
  }
}

TEST(FilterGzipTest, RefusesEveryTruncation) {
  std::mt19937 random(4);
  // Random bytes followed by a long run of one letter, so that cuts fall in both poorly and highly
  // compressible parts of the stream.
  Bytes plain = RandomBytes(random, 3000);
  plain.insert(plain.end(), 3000, 'q');
  for (const Bytes &member :
       {Compress(plain), Compress({}), BuildMember(plain, 0x08, BytesOf("n\0"))}) {
    // Starts at zero, so empty input must be refused too, and stops one byte short of the full
    // member.
    for (size_t length = 0; length < member.size(); ++length) {
      Bytes back;
      ASSERT_FALSE(Decompress(Bytes(member.begin(), member.begin() + length), &back)) << length;
    }
  }
}

TEST(FilterGzipTest, RefusesDamagedMembers) {
  Bytes plain(5000, 'z');
  // Changes every seventh byte so that the data is not one single run. The index is cut to its low
  // eight bits.
  for (size_t i = 0; i < plain.size(); i += 7) plain[i] = static_cast<uint8_t>(i);
  Bytes member = Compress(plain);
  size_t n = member.size();

  // Returns an altered copy, so each case below differs from the good member by its own damage
  // alone.
  auto with = [&](size_t index, uint8_t value) {
    Bytes changed = member;
    changed[index] = value;
    return changed;
  };
  Bytes trailing_garbage = member;
  // Goes between the end of the stream and the trailer. The last eight bytes stay right, so the
  // filter must notice that the stream ended too early.
  trailing_garbage.insert(trailing_garbage.end() - 8, {0x00, 0x00});
  Bytes size_zero = member;
  std::fill(size_zero.end() - 4, size_zero.end(), 0);

  // Each case breaks one thing. The length case turns the low byte of 5000, 0x88, into 0x89 and so
  // claims 5001 bytes. The extra field claims 65535 bytes, more than the member holds. The name
  // flag makes the reader take the start of the stream for a name.
  const std::pair<const char *, Bytes> cases[] = {
      {"crc", with(n - 8, member[n - 8] ^ 0x01)},
      {"length", with(n - 4, member[n - 4] + 1)},
      {"size field zero", size_zero},
      {"stream byte", with(n / 2, member[n / 2] ^ 0x40)},
      {"bytes before the trailer", trailing_garbage},
      {"extra field past the end", BuildMember(plain, 0x04, {0xFF, 0xFF})},
      {"name flag without a name", with(3, 0x08)},
  };
  for (const auto &[what, bytes] : cases) {
    Bytes back;
    EXPECT_FALSE(Decompress(bytes, &back)) << what;
  }

  // A trailer claiming far more than the stream could give is refused without trusting it.
  Bytes huge = Compress(BytesOf("abc"));
  // Claims 4294967295 bytes for a stream that yields three.
  std::fill(huge.end() - 4, huge.end(), 0xFF);
  Bytes back;
  EXPECT_FALSE(Decompress(huge, &back));
}

TEST(FilterUrlTest, Encodes) {
  // A space becomes "+" and a newline becomes the pair %0D%0A, while a lone carriage return stays
  // %0D. Letters, digits and "*-._" pass unchanged; "~" does not. Other characters are escaped by
  // their UTF-8 bytes, so é takes two escapes.
  const std::pair<std::string, std::string> cases[] = {
      {"a b\n", "a+b%0D%0A"},
      {"\xC3\xA9", "%C3%A9"},
      {"AZaz09*-._", "AZaz09*-._"},
      {"~/?&=%\r", "%7E%2F%3F%26%3D%25%0D"},
      {"", ""},
  };
  for (const auto &[plain, encoded] : cases) {
    QdAutoRef<QdStringRef> text = MakeString(plain);
    QdAutoRef<QdStringRef> result;
    ASSERT_TRUE(QdFilterEncodeURL(text.get(), &result));
    EXPECT_EQ(NativeOf(result.get()), encoded) << plain;
  }
}

TEST(FilterUrlTest, Decodes) {
  // Hex digits may be of either case. Line breaks are reduced to one newline whether they arrive
  // escaped or as plain characters. In "%g1x" the digits count as 0 and 1, giving byte 1. "ab%4"
  // ends in 0x40, which is "@", and "100%" ends in a zero character, so its expected text needs an
  // explicit length.
  const std::pair<std::string, std::string> cases[] = {
      {"%41%2b+%0d%0a", "A+ \n"},
      {"a\rb\r\nc\n", "a\nb\nc\n"},
      {"%C3%a9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
      {"%g1x", "\x01x"},  // a non-digit counts as zero and is consumed
      {"ab%4", "ab@"},    // the missing digit counts as zero and decoding ends
      {"100%", std::string("100\0", 4)},
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto &[encoded, plain] : cases) {
    QdAutoRef<QdStringRef> text = MakeString(encoded);
    QdAutoRef<QdStringRef> result;
    ASSERT_TRUE(QdFilterDecodeURL(text.get(), &result));
    EXPECT_EQ(Utf8Of(result.get()), plain) << encoded;
  }
}

// Without the UTF-8 flag the text's native bytes are encoded, and decoded bytes read as native.
TEST(FilterUrlTest, NativeFormUsesNativeBytes) {
  // The é is the two bytes C3 A9 in UTF-8 but the single byte E9 in the native form, so one escape
  // is expected where QdFilterEncodeURL gives two.
  QdAutoRef<QdStringRef> text = MakeString("caf\xC3\xA9 1");
  QdAutoRef<QdStringRef> encoded, decoded;
  ASSERT_TRUE(QdFilterUrlEncode(text.get(), false, &encoded));
  EXPECT_EQ(NativeOf(encoded.get()), "caf%E9+1");
  ASSERT_TRUE(QdFilterUrlDecode(encoded.get(), false, &decoded));
  EXPECT_EQ(Utf8Of(decoded.get()), "caf\xC3\xA9 1");
}

TEST(FilterUrlTest, DecodingUndoesEncoding) {
  // The newline travels as %0D%0A and must return as one character. The "+" in the second text
  // survives only if it is escaped, because a bare "+" decodes to a space.
  const std::string texts[] = {"caf\xC3\xA9 & cr\xC3\xA8me\nline two", "x=1+2*3/4"};
  for (const std::string &plain : texts) {
    QdAutoRef<QdStringRef> text = MakeString(plain);
    QdAutoRef<QdStringRef> encoded, decoded;
    ASSERT_TRUE(QdFilterEncodeURL(text.get(), &encoded));
    ASSERT_TRUE(QdFilterDecodeURL(encoded.get(), &decoded));
    EXPECT_EQ(Utf8Of(decoded.get()), plain);
  }
}

}  // namespace
