// String creation from text, bytes and data, and conversion back to bytes in each encoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/bstr.h"
#include "foundation/foundation.h"
#include "foundation/string.h"
#include "tests/support/value_text.h"

namespace {

// Returns a heap block of size bytes that starts with the given bytes, allocated by the library's
// own allocator so that a call that takes a buffer over can later free it. The size must be at
// least bytes.size(), since the copy does not check it. A plain literal passed as bytes loses its
// terminating NUL on conversion to std::string.
char *Block(const std::string &bytes, size_t size) {
  void *block = nullptr;
  EXPECT_TRUE(QdMemoryAllocate(size, &block));
  memcpy(block, bytes.data(), bytes.size());
  return static_cast<char *>(block);
}

// Encodes the string and copies the result into a vector, so that a test can compare whole byte
// sequences with one expression. The array from the conversion belongs to the caller, so it is
// freed here once the vector has its own copy.
std::vector<uint8_t> Bytes(QdStringRef string, QdStringEncoding encoding) {
  uint8_t *bytes = nullptr;
  uint32_t count = 0;
  EXPECT_TRUE(QdStringConvertToBytes(string, encoding, false, &bytes, &count));
  std::vector<uint8_t> result(bytes, bytes + count);
  QdMemoryDeallocate(bytes);
  return result;
}

TEST(StringCreate, FromNativeText) {
  QdAutoRef<QdStringRef> empty, null_text, chars, cstring;
  // The count decides the result, not the characters: "abc" with count 0 gives the shared empty
  // string. That is why the check compares pointers instead of text.
  ASSERT_TRUE(QdStringCreateWithNativeChars("abc", 0, &empty));
  EXPECT_EQ(empty.get(), kQdEmptyString);
  ASSERT_TRUE(QdStringCreateWithCString(nullptr, &null_text));
  EXPECT_EQ(null_text.get(), kQdEmptyString);
  // The explicit count of 3 carries the NUL in the middle through. The expected value also needs
  // an explicit length, because a std::string built from the bare literal would stop after "a".
  ASSERT_TRUE(QdStringCreateWithNativeChars("a\0b", 3, &chars));
  EXPECT_EQ(QdTestNativeText(chars), std::string("a\0b", 3));
  // Byte 0xE9 is one native character and reads back as the single unit U+00E9, so native bytes
  // are mapped to Unicode and not passed through as UTF-8.
  ASSERT_TRUE(QdStringCreateWithCString("caf\xE9", &cstring));
  EXPECT_EQ(QdTestUnits(cstring), u"caf\u00E9");

  QdAutoRef<QdStringRef> released;
  // The length of 6 puts the terminating NUL into the block along with the five letters. The call
  // is given no count, so the text has to carry its own end. After success the string owns the
  // block, and the test does not free it.
  ASSERT_TRUE(QdStringCreateWithCStringAndRelease(Block(std::string("owned", 6), 6), &released));
  EXPECT_EQ(QdTestNativeText(released), "owned");
}

TEST(StringCreate, NativeBufferIsTakenOver) {
  QdAutoRef<QdStringRef> exact;
  // A buffer of 3 bytes holding 3 characters has no room for a terminator, so it has to grow to 4
  // bytes. The capacity counts characters without the terminator and therefore reads 3, while
  // native[3] is the NUL behind them.
  ASSERT_TRUE(QdStringCreateWithNativeCharBufferAndRelease(Block("xyz", 3), 3, 3, &exact));
  EXPECT_EQ(QdTestNativeText(exact), "xyz");
  EXPECT_EQ(exact->capacity, 3u);  // reallocated to count + 1 bytes
  EXPECT_EQ(exact->native[3], '\0');

  // Here the buffer has room: 2 characters in 16 bytes. It is adopted where it is, which the
  // pointer comparison proves, and its capacity is 16 less one byte for the terminator, or 15.
  char *roomy = Block("hi", 16);
  QdAutoRef<QdStringRef> spare;
  ASSERT_TRUE(QdStringCreateWithNativeCharBufferAndRelease(roomy, 2, 16, &spare));
  EXPECT_EQ(spare->native, roomy);
  EXPECT_EQ(spare->capacity, 15u);

  QdAutoRef<QdStringRef> none;
  // With a count of 0 the result is the shared empty string and not a string around the block. The
  // block has still been handed over, so the test must not free it.
  ASSERT_TRUE(QdStringCreateWithNativeCharsAndRelease(Block("", 1), 0, &none));
  EXPECT_EQ(none.get(), kQdEmptyString);
}

TEST(StringCreate, RefusedNativeBufferStaysWithTheCaller) {
  // A count past the longest string fails; the caller still owns the buffer as it was, so
  // reading and freeing it here must be sound.
  char *buffer = Block("keep", 5);
  // Starts as null so that the check after the failed call shows that no string was handed out.
  QdStringRef created = nullptr;
  EXPECT_FALSE(QdStringCreateWithNativeCharsAndRelease(buffer, 0x7FFFFFFFu, &created));
  EXPECT_EQ(created, nullptr);
  EXPECT_TRUE(QdErrorIsPending());
  // The pending error is cleared here so that it does not carry over into later checks that expect
  // none to be pending.
  QdErrorReset();
  EXPECT_STREQ(buffer, "keep");
  QdMemoryDeallocate(buffer);
}

TEST(StringCreate, FromUtf16PrefersNative) {
  // The library chooses the form from the content: U+00E9 has a native form, so the string becomes
  // native, while one U+4E2D is enough to keep the whole text in UTF-16. The length counts units
  // in both forms, hence 2 and 3.
  auto native = QdTestString(u"A\u00E9");
  EXPECT_TRUE(QdStringIsNative(native));
  EXPECT_EQ(QdStringGetLength(native), 2u);
  auto wide = QdTestString(u"A\u00E9\u4E2D");
  EXPECT_FALSE(QdStringIsNative(wide));
  EXPECT_EQ(QdStringGetLength(wide), 3u);
  // A low surrogate without its partner is not valid UTF-16, yet it is kept unit for unit and is
  // neither rejected nor replaced.
  auto lone = QdTestString(std::u16string(1, 0xDC00));
  EXPECT_EQ(QdTestUnits(lone), std::u16string(1, 0xDC00));

  QdAutoRef<QdStringRef> from_wstring;
  // This call takes no count and stops at the first NUL, so "ignored" never reaches the string.
  ASSERT_TRUE(QdStringCreateWithWString(u"w\u4E2D\0ignored", &from_wstring));
  EXPECT_EQ(QdTestUnits(from_wstring), u"w\u4E2D");

  void *block;
  ASSERT_TRUE(QdMemoryAllocate(4 * sizeof(char16_t), &block));
  // Copies four units, the three of the text and the terminator of the literal. The count passed
  // below is 3, because it leaves the terminator out.
  memcpy(block, u"\u4E2Dab", 4 * sizeof(char16_t));
  QdAutoRef<QdStringRef> released;
  ASSERT_TRUE(QdStringCreateWithCharsAndRelease(static_cast<char16_t *>(block), 3, &released));
  EXPECT_EQ(QdTestUnits(released), u"\u4E2Dab");
}

TEST(StringCreate, AutomationStringsKeepEmbeddedNuls) {
  const char16_t units[] = {u'a', 0, u'b'};
  // The length is passed explicitly, so the NUL between the letters becomes part of the string.
  // Creating a string from the result reads that stored length and keeps all 3 units.
  QdBSTR bstr = QdSysAllocStringLen(units, 3);
  ASSERT_NE(bstr, nullptr);
  EXPECT_EQ(QdSysStringLen(bstr), 3u);
  QdAutoRef<QdStringRef> string;
  ASSERT_TRUE(QdStringCreateWithBSTR(bstr, &string));
  EXPECT_EQ(QdTestUnits(string), std::u16string(units, 3));
  QdSysFreeString(bstr);

  // Conversion goes through the allocator that stops at the first NUL.
  QdBSTR back = nullptr;
  ASSERT_TRUE(QdStringConvertToBSTR(string, &back));
  EXPECT_EQ(QdSysStringLen(back), 1u);
  EXPECT_EQ(back[0], u'a');
  QdSysFreeString(back);

  QdAutoRef<QdStringRef> empty;
  // A null automation string stands for empty text, so it succeeds and gives the shared empty
  // string.
  ASSERT_TRUE(QdStringCreateWithBSTR(nullptr, &empty));
  EXPECT_EQ(empty.get(), kQdEmptyString);
}

TEST(StringCreate, PascalStrings) {
  // The first byte of a Pascal string is its length. Length 0 succeeds with the shared empty
  // string; length 2 returns false, leaves the output null and sets no pending error, so a caller
  // learns of it from the return value alone.
  const uint8_t empty[] = {0};
  const uint8_t full[] = {2, 'h', 'i'};
  QdAutoRef<QdStringRef> string;
  ASSERT_TRUE(QdStringCreateWithPascalString(empty, &string));
  EXPECT_EQ(string.get(), kQdEmptyString);
  QdStringRef untouched = nullptr;
  EXPECT_FALSE(QdStringCreateWithPascalString(full, &untouched));
  EXPECT_EQ(untouched, nullptr);
  EXPECT_FALSE(QdErrorIsPending());
}

TEST(StringCreate, Concatenation) {
  QdAutoRef<QdStringRef> a, b, wide, joined, mixed, separated, wide_separator, empty;
  ASSERT_TRUE(QdStringCreateWithCString("ab", &a));
  ASSERT_TRUE(QdStringCreateWithCString("cd", &b));
  // take() moves the reference out of the temporary holder and reset() gives it to wide, so there
  // is one owner at a time and the reference is released once.
  wide.reset(QdTestString(u"\u4E2D").take());
  ASSERT_TRUE(QdStringCreateWithStrings(&joined, a, b));
  EXPECT_TRUE(QdStringIsNative(joined));
  EXPECT_EQ(QdTestNativeText(joined), "abcd");
  // A joined string reports capacity 0, unlike the strings above that took over a buffer and
  // report the room in it.
  EXPECT_EQ(joined->capacity, 0u);

  // One operand that cannot be native makes the whole result UTF-16, and the native "ab" is
  // widened on the way.
  ASSERT_TRUE(QdStringCreateWithStrings(&mixed, a, wide));
  EXPECT_FALSE(QdStringIsNative(mixed));
  EXPECT_EQ(QdTestUnits(mixed), u"ab\u4E2D");

  ASSERT_TRUE(QdStringCreateWithStringsAndSeparator(&separated, u',', a, b));
  EXPECT_TRUE(QdStringIsNative(separated));
  EXPECT_EQ(QdTestNativeText(separated), "ab,cd");

  // The separator counts like an operand: both strings are native, but U+4E2D between them forces
  // UTF-16 and leaves the result without the can-be-native mark.
  ASSERT_TRUE(QdStringCreateWithStringsAndSeparator(&wide_separator, u'\u4E2D', a, b));
  EXPECT_FALSE(QdStringIsNative(wide_separator));
  EXPECT_FALSE(QdStringCanBeNative(wide_separator));
  EXPECT_EQ(QdTestUnits(wide_separator), u"ab\u4E2Dcd");

  // Joining two empty strings gives the shared empty string and not a new record of length 0.
  ASSERT_TRUE(QdStringCreateWithStrings(&empty, kQdEmptyString, kQdEmptyString));
  EXPECT_EQ(empty.get(), kQdEmptyString);
}

TEST(StringCreate, MutableStrings) {
  QdAutoRef<QdStringRef> string;
  ASSERT_TRUE(QdStringCreateMutable(100, &string));
  EXPECT_TRUE(QdStringIsMutable(string));
  EXPECT_TRUE(QdStringIsNative(string));
  EXPECT_EQ(QdStringGetLength(string), 0u);
  // The requested capacity is a lower bound, so the test accepts more than 100. The text is
  // terminated from the start, although nothing has been added yet.
  EXPECT_GE(string->capacity, 100u);
  EXPECT_EQ(string->native[0], '\0');
}

// A small mutable string keeps its text in its own record until an edit outgrows the room, and
// so does a short immutable one made mutable in place; every kind of edit, copy and form change
// must leave the text whole (the sanitizers catch a record's room freed or grown as a buffer).
TEST(StringCreate, MutableTextInTheRecordTakesEveryEdit) {
  // One edit and the text it must leave. The edits are lambdas without captures, so they convert
  // to plain function pointers, and anything they hand back goes through r_kept.
  struct Case {
    const char *what;
    bool wide;  // starts as "ab" and U+4E2D, else as native "abc"
    bool (*edit)(QdStringRef string, QdStringRef *r_kept);
    std::u16string text;
  };
  const Case cases[] = {
      {"append within the room", false,
       [](QdStringRef s, QdStringRef *) { return QdStringAppendNativeChars(s, "de", 2); },
       u"abcde"},
      {"append past the room", false,
       [](QdStringRef s, QdStringRef *) {
         // The 33 added characters and the 3 already there make 36, which is meant to be more than
         // the record's own room holds and so to move the text to a buffer.
         return QdStringAppendNativeChars(s, "defghijklmnopqrstuvwxyz0123456789", 33);
       },
       u"abcdefghijklmnopqrstuvwxyz0123456789"},
      {"widen to UTF-16", false,
       [](QdStringRef s, QdStringRef *) { return QdStringAppendChar(s, u'\u4E00'); },
       u"abc\u4E00"},
      {"replace with longer text", false,
       [](QdStringRef s, QdStringRef *) {
         return QdStringFindAndReplace(s, QdSTR("b"), QdSTR("[b]"), kQdStringOptionCompareExact);
       },
       u"a[b]c"},
      {"copy, then edit", false,
       [](QdStringRef s, QdStringRef *r_kept) {
         // The copy has to be taken before the append. It then shares the text at the moment of
         // the edit, and the loop below checks that it still reads "abc".
         return QdStringCopy(s, r_kept) && QdStringAppendNativeChars(s, "d", 1);
       },
       u"abcd"},
      {"uppercase", true,
       [](QdStringRef s, QdStringRef *) { return QdStringUppercase(s, nullptr); },
       u"AB\u4E2D"},
      {"replace in UTF-16", true,
       [](QdStringRef s, QdStringRef *) {
         return QdStringFindAndReplace(s, QdSTR("a"), QdSTR("aaa"), kQdStringOptionCompareExact);
       },
       u"aaab\u4E2D"},
      {"append to UTF-16", true,
       [](QdStringRef s, QdStringRef *) { return QdStringAppendNativeChars(s, "c", 1); },
       u"ab\u4E2Dc"},
      {"copy UTF-16, then edit", true,
       [](QdStringRef s, QdStringRef *r_kept) {
         // The range of one unit at index 0 removes the "a", while the copy taken just before must
         // still hold all three units.
         return QdStringCopy(s, r_kept) && QdStringRemove(s, QdRangeMake(0, 1));
       },
       u"b\u4E2D"},
  };
  for (const Case &c : cases) {
    // Both holders are declared inside the loop, so kept is null at the start of each case and
    // stays null for edits that take no copy.
    QdAutoRef<QdStringRef> string, kept;
    if (c.wide) {
      QdStringRef made = nullptr;
      ASSERT_TRUE(QdStringCreateWithChars(u"ab\u4E2D", 3, &made));
      // The call takes over the reference in made, so the string has no other holder, and made
      // must not be released or used afterwards.
      ASSERT_TRUE(QdStringMutableCopyAndRelease(made, &string));
    } else {
      ASSERT_TRUE(QdStringCreateMutableWithNativeChars("abc", 3, 3, &string));
      EXPECT_GE(string->capacity, 3u);
    }
    EXPECT_TRUE(QdStringIsMutable(string));
    // Records the text before the edit, as the value that a copy taken inside the edit has to
    // keep.
    const std::u16string before = QdTestUnits(string);
    ASSERT_TRUE(c.edit(string, &kept)) << c.what;
    EXPECT_EQ(QdTestUnits(string), c.text) << c.what;
    if (kept) {
      EXPECT_EQ(QdTestUnits(kept), before) << c.what;
    }
  }
  // Made immutable in place; and a text too long for any record has a buffer of its own.
  QdStringRef frozen = nullptr;
  // The capacity argument of 0 is smaller than the count of 3, and the text is still stored whole,
  // so the count sets the least room.
  ASSERT_TRUE(QdStringCreateMutableWithNativeChars("abc", 3, 0, &frozen));
  QdAutoRef<QdStringRef> copy;
  // Takes the reference in frozen and gives back an immutable string. With no other holder of the
  // text in the way, this is the path that can change the string without copying it.
  ASSERT_TRUE(QdStringCopyAndRelease(frozen, &copy));
  EXPECT_FALSE(QdStringIsMutable(copy));
  EXPECT_EQ(QdTestNativeText(copy), "abc");
  const std::string longer(300, 'x');
  QdAutoRef<QdStringRef> large;
  ASSERT_TRUE(QdStringCreateMutableWithNativeChars(longer.data(), 300, 400, &large));
  EXPECT_GE(large->capacity, 400u);
  // 301 characters fit in the 400 asked for, so this append writes into room the buffer already
  // has.
  ASSERT_TRUE(QdStringAppendNativeChars(large, "y", 1));
  EXPECT_EQ(QdTestNativeText(large), longer + "y");
}

// Bytes that may be ASCII make a mutable string only when every one is, wherever the byte that
// is not lies (in the words the check reads, or the bytes after them), short text and long.
TEST(StringCreate, MutableStringsOfAsciiBytes) {
  // The lengths lie on, just below and just above multiples of 4, 8 and 16, so a check that reads
  // several bytes at a time meets full words, leftover bytes, and both together.
  for (uint32_t length : {0u, 1u, 3u, 4u, 7u, 8u, 9u, 15u, 16u, 17u, 35u, 300u}) {
    std::string text;
    for (uint32_t i = 0; i < length; i++) text += char('a' + i % 26);
    QdAutoRef<QdStringRef> string;
    ASSERT_TRUE(QdStringCreateMutableWithAsciiChars(text.data(), length, &string));
    // A null output would mean that the bytes were not all ASCII, so the output has to be tested
    // as well as the return value. Length 0 must also give a real mutable string and not null.
    ASSERT_NE(string.get(), nullptr) << length;
    EXPECT_TRUE(QdStringIsMutable(string));
    EXPECT_EQ(QdTestNativeText(string), text) << length;
    // The record is taken as the heap gives it: the text must still end where it does.
    EXPECT_STREQ(QdStringGetCString(string), text.c_str()) << length;
    ASSERT_TRUE(QdStringAppendNativeChars(string, "!", 1));
    EXPECT_EQ(QdTestNativeText(string), text + "!") << length;
    // Puts one byte of 0xC3 at each position in turn, so that no offset escapes the check. At
    // length 0 this loop does not run.
    for (uint32_t at = 0; at < length; at++) {
      std::string other = text;
      other[at] = char(0xC3);
      // Starts as a value other than null, so the check below proves that the call itself wrote
      // null. Text that is not ASCII is reported as success with a null string, which keeps it
      // apart from a real failure.
      QdStringRef none = kQdEmptyString;
      ASSERT_TRUE(QdStringCreateMutableWithAsciiChars(other.data(), length, &none));
      EXPECT_EQ(none, nullptr) << length << " " << at;
    }
  }
}

// Reading native text through a mutable copy reads the shared text where it is.
TEST(StringCreate, ReadingASharedTextDoesNotCopyIt) {
  const std::string text(100, 'q');
  QdAutoRef<QdStringRef> source, copy;
  ASSERT_TRUE(QdStringCreateWithNativeChars(text.data(), 100, &source));
  ASSERT_TRUE(QdStringMutableCopy(source, &copy));
  // The address of the source's own text is the reference value. The three ways of reading the
  // copy below must return this same address, or they have duplicated the text.
  const char *shared = QdStringGetNativeCharPtr(source);
  EXPECT_EQ(QdStringGetNativeCharPtr(copy), shared);
  uint32_t length = 0;
  EXPECT_EQ(QdStringGetNativeCharPtrAndLength(copy, &length), shared);
  EXPECT_EQ(length, 100u);
  EXPECT_EQ(QdStringGetCString(copy), shared);
  // An edit still leaves the source alone.
  ASSERT_TRUE(QdStringAppendNativeChars(copy, "r", 1));
  EXPECT_EQ(QdTestNativeText(source), text);
  EXPECT_EQ(QdTestNativeText(copy), text + "r");
}

// A string only its caller holds takes new native text in place, forgetting what was known of
// the old text; any string another holder could see, or that has no room, stays as it was.
TEST(StringCreate, ReuseWritesOverTextNobodyElseHolds) {
  QdAutoRef<QdStringRef> line;
  ASSERT_TRUE(QdStringCreateWithCString("12 of the lines", &line));
  // Attaches a cached number to the text. The reuse below must drop it, or the string would still
  // answer 12 while it reads "short".
  ASSERT_TRUE(QdStringSetNumericValue(line, 12));
  const uint64_t stamp = QdStringGetTextStamp(line);
  ASSERT_TRUE(QdStringReuseWithNativeChars(line, "short", 5));
  EXPECT_EQ(QdTestNativeText(line), "short");
  double number = 0;
  EXPECT_FALSE(QdStringGetNumericValue(line, &number));
  // The stamp identifies the text, so new text in the same record needs a different one. Zero is
  // ruled out as well.
  EXPECT_NE(QdStringGetTextStamp(line), stamp);
  EXPECT_NE(QdStringGetTextStamp(line), 0u);
  // Longer than before, as far as the record holds it; never past the text a record keeps.
  ASSERT_TRUE(QdStringReuseWithNativeChars(line, "a little longer", 15));
  EXPECT_EQ(QdTestNativeText(line), "a little longer");
  const std::string long_text(100, 'x');
  // This text of 100 characters is longer than the record can hold, so the call returns false and
  // the old text stays. The zero count on the next line is refused too, even though it would need
  // no room.
  EXPECT_FALSE(QdStringReuseWithNativeChars(line, long_text.data(), 100));
  EXPECT_FALSE(QdStringReuseWithNativeChars(line, "x", 0));
  EXPECT_EQ(QdTestNativeText(line), "a little longer");

  // A text in a buffer of its own takes text that fills enough of it.
  QdAutoRef<QdStringRef> block;
  ASSERT_TRUE(QdStringCreateWithNativeChars(long_text.data(), 100, &block));
  // 80 characters fill enough of a buffer made for 100 to be accepted. The next call goes back to
  // 100, which shows that the buffer kept its full room after the shorter text.
  ASSERT_TRUE(QdStringReuseWithNativeChars(block, long_text.data(), 80));
  EXPECT_EQ(QdTestNativeText(block), std::string(80, 'x'));
  ASSERT_TRUE(QdStringReuseWithNativeChars(block, long_text.data(), 100));
  EXPECT_EQ(QdStringGetLength(block), 100u);
  // Four characters would leave nearly all of the buffer idle, so the reuse is refused although
  // they would fit.
  EXPECT_FALSE(QdStringReuseWithNativeChars(block, "tiny", 4));

  // Adds a second reference to line. The string that accepted new text above must now refuse it,
  // because another holder would see the change.
  QdAutoRef<QdStringRef> shared(static_cast<QdStringRef>(QdValueRetain(line.get())));
  QdAutoRef<QdStringRef> mutable_text, wide;
  ASSERT_TRUE(QdStringCreateMutable(16, &mutable_text));
  const char16_t wide_text[] = {'a', 0x4E2D};  // no native form: held as UTF-16
  ASSERT_TRUE(QdStringCreateWithChars(wide_text, 2, &wide));
  // These are plain pointers that add no references. Each one is refused for its own reason: a
  // second holder, a mutable string, UTF-16 text, the shared empty string and a constant.
  for (QdStringRef refused :
       {line.get(), mutable_text.get(), wide.get(), kQdEmptyString, QdSTR("constant text")}) {
    const std::u16string before = QdTestUnits(refused);
    EXPECT_FALSE(QdStringReuseWithNativeChars(refused, "new", 3));
    EXPECT_EQ(QdTestUnits(refused), before);
  }
}

TEST(StringCreate, EmptyBytesGiveTheEmptyStringInAnyEncoding) {
  const uint8_t byte = 'x';
  // The list mixes supported encodings with some that the next test shows to be refused for real
  // bytes, such as 2, 3 and 11. With a count of 0 the encoding does not matter, and the result is
  // the shared empty string.
  for (QdStringEncoding encoding : {0u, 1u, 2u, 3u, 4u, 5u, 8u, 10u, 11u, 99u}) {
    QdStringRef string = nullptr;
    ASSERT_TRUE(QdStringCreateWithBytes(&byte, 0, encoding, false, &string)) << encoding;
    EXPECT_EQ(string, kQdEmptyString);
    QdValueRelease(string);
  }
}

TEST(StringCreate, UnsupportedEncodingsAreRefused) {
  const uint8_t bytes[] = {'a', 'b'};
  QdAutoRef<QdStringRef> string;
  ASSERT_TRUE(QdStringCreateWithCString("ab", &string));
  // Neither direction accepts these values. Both return false, leave the output null and set no
  // pending error, so the return value is the only sign.
  for (QdStringEncoding encoding : {2u, 3u, 11u, 0xFFFFFFFFu}) {
    QdStringRef created = nullptr;
    EXPECT_FALSE(QdStringCreateWithBytes(bytes, 2, encoding, false, &created)) << encoding;
    EXPECT_EQ(created, nullptr);
    uint8_t *out = nullptr;
    uint32_t count = 0;
    EXPECT_FALSE(QdStringConvertToBytes(string, encoding, false, &out, &count)) << encoding;
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(QdErrorIsPending());
  }
  // A refused AndRelease leaves the buffer with the caller.
  char *buffer = Block("ab", 2);
  QdStringRef created = nullptr;
  EXPECT_FALSE(QdStringCreateWithBytesAndRelease(reinterpret_cast<uint8_t *>(buffer), 2, 3, false,
                                                 &created));
  QdMemoryDeallocate(buffer);
}

TEST(StringCreate, DecodingBytes) {
  // Input with zero bytes is built with an explicit length, as a bare literal would end at the
  // first one. Some UTF-16 and UTF-32 rows end in an incomplete unit, which is dropped: 41 00 42
  // in little-endian order gives just "A". The split literal before "1" keeps that digit out of
  // the hex escape. The native column tells whether every decoded unit has a native form.
  struct Case {
    std::string bytes;
    QdStringEncoding encoding;
    std::u16string units;
    bool native;
  } cases[] = {
      {"A\xE9", kQdStringEncodingASCII, u"A\u00E9", true},
      {"\x80", kQdStringEncodingNative, u"\u20AC", true},
      {std::string("\x00\x41", 2), kQdStringEncodingUTF16BE, u"A", true},
      {std::string("\x41\x00\x42", 3), kQdStringEncodingUTF16LE, u"A", true},
      {std::string("\x2D\x4E", 2), kQdStringEncodingUTF16, u"\u4E2D", false},
      {std::string("\x00\x00\x01\x00", 4), kQdStringEncodingUTF32LE, u"\U00010000", false},
      {std::string("\x00\x01\xF6\x00\x41", 5), kQdStringEncodingUTF32BE, u"\U0001F600", false},
      {std::string("\xE9\x00\x00\x00", 4), kQdStringEncodingUTF32, u"\u00E9", true},
      {"caf\xC3\xA9", kQdStringEncodingUTF8, u"caf\u00E9", true},
      {"\xC3\x28\xF0\x9F\x98\x80", kQdStringEncodingUTF8, u"\uFFFD(\U0001F600", false},
      // Latin-1 letters stay native; a control character of U+0080-U+009F has no native form;
      // a cut sequence, a stray continuation byte and an overlong form become U+FFFD.
      {"cr\xC3\xA8me \xC2\xA0\xC3\xBF", kQdStringEncodingUTF8, u"cr\u00E8me \u00A0\u00FF", true},
      {"a\xC2\x85", kQdStringEncodingUTF8, u"a\u0085", false},
      {"\xE2\x82\xAC" "1", kQdStringEncodingUTF8, u"\u20AC1", true},
      {"ab\xC3", kQdStringEncodingUTF8, u"ab\uFFFD", false},
      {"\xA9z\xC3\xA9", kQdStringEncodingUTF8, u"\uFFFDz\u00E9", false},
      {"\xC0\x80", kQdStringEncodingUTF8, u"\uFFFD\uFFFD", false},
  };
  for (const Case &c : cases) {
    QdAutoRef<QdStringRef> string;
    ASSERT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(c.bytes.data()),
                                        uint32_t(c.bytes.size()), c.encoding, true, &string))
        << c.encoding;
    EXPECT_EQ(QdTestUnits(string), c.units) << c.encoding;
    EXPECT_EQ(QdStringIsNative(string), c.native) << c.encoding;
  }
  // The four bytes 00 00 01 00 in little-endian order are the one code point U+10000. It lies
  // above U+FFFF and takes a surrogate pair, so the length is 2.
  QdAutoRef<QdStringRef> surrogates;
  ASSERT_TRUE(QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>("\x00\x00\x01\x00"), 4,
                                      kQdStringEncodingUTF32LE, false, &surrogates));
  EXPECT_EQ(QdStringGetLength(surrogates), 2u);
}

TEST(StringCreate, DecodingWithReleaseReusesANativeBuffer) {
  // The success of the call passes the buffer on, so the test does not free it. The UTF-8 case
  // below gives its block away in the same manner, although its three bytes decode to one UTF-16
  // unit and cannot serve as the text.
  char *buffer = Block("native", 6);
  QdAutoRef<QdStringRef> string;
  ASSERT_TRUE(QdStringCreateWithBytesAndRelease(reinterpret_cast<uint8_t *>(buffer), 6,
                                                kQdStringEncodingNative, false, &string));
  EXPECT_EQ(QdTestNativeText(string), "native");
  QdAutoRef<QdStringRef> utf8;
  ASSERT_TRUE(
      QdStringCreateWithBytesAndRelease(reinterpret_cast<uint8_t *>(Block("\xE4\xB8\xAD", 3)), 3,
                                        kQdStringEncodingUTF8, false, &utf8));
  EXPECT_EQ(QdTestUnits(utf8), u"\u4E2D");
}

TEST(StringCreate, EncodingBytes) {
  QdAutoRef<QdStringRef> a;
  ASSERT_TRUE(QdStringCreateWithCString("A", &a));
  EXPECT_EQ(Bytes(a, kQdStringEncodingUTF16BE), (std::vector<uint8_t>{0x00, 0x41}));
  EXPECT_EQ(Bytes(a, kQdStringEncodingUTF16LE), (std::vector<uint8_t>{0x41, 0x00}));
  EXPECT_EQ(Bytes(a, kQdStringEncodingUTF32BE), (std::vector<uint8_t>{0, 0, 0, 0x41}));
  // UTF-32 without a named byte order writes the low byte first here, which agrees with the
  // decoding table above.
  EXPECT_EQ(Bytes(a, kQdStringEncodingUTF32), (std::vector<uint8_t>{0x41, 0, 0, 0}));

  QdAutoRef<QdStringRef> accented;
  ASSERT_TRUE(QdStringCreateWithCString("\xE9", &accented));
  // Encoding replaces what the target cannot hold with a question mark and still succeeds. This is
  // not the reverse of decoding, which turned the byte 0xE9 given as ASCII into U+00E9.
  EXPECT_EQ(Bytes(accented, kQdStringEncodingASCII), (std::vector<uint8_t>{'?'}));
  EXPECT_EQ(Bytes(accented, kQdStringEncodingNative), (std::vector<uint8_t>{0xE9}));
  // U+00E9 is binary 11101001. UTF-8 puts the upper bits 00011 behind 110 and the lower bits
  // 101001 behind 10, which gives C3 A9.
  EXPECT_EQ(Bytes(accented, kQdStringEncodingUTF8), (std::vector<uint8_t>{0xC3, 0xA9}));

  auto chinese = QdTestString(u"\u4E2D");
  EXPECT_EQ(Bytes(chinese, kQdStringEncodingNative), (std::vector<uint8_t>{'?'}));
  EXPECT_EQ(Bytes(chinese, kQdStringEncodingASCII), (std::vector<uint8_t>{'?'}));
}

// Every supported encoding carries text that it can represent there and back.
TEST(StringCreate, EncodingsRoundTrip) {
  auto text = QdTestString(u"Qu\u00E9 \u20AC \u4E2D \U0001F600");
  // The text has a character above U+FFFF and one without a native form, so the list keeps to
  // encodings that can hold both.
  for (QdStringEncoding encoding : {4u, 5u, 6u, 7u, 8u, 9u, 10u}) {
    std::vector<uint8_t> bytes = Bytes(text, encoding);
    QdAutoRef<QdStringRef> back;
    ASSERT_TRUE(
        QdStringCreateWithBytes(bytes.data(), uint32_t(bytes.size()), encoding, false, &back));
    EXPECT_EQ(QdTestUnits(back), QdTestUnits(text)) << encoding;
  }
  QdAutoRef<QdStringRef> native;
  ASSERT_TRUE(QdStringCreateWithCString("caf\xE9 \x80", &native));
  // This text stays within the native set, so the list can also take in 1, which the loop above
  // leaves out.
  for (QdStringEncoding encoding : {1u, 4u, 5u, 6u, 7u, 8u, 9u, 10u}) {
    std::vector<uint8_t> bytes = Bytes(native, encoding);
    QdAutoRef<QdStringRef> back;
    ASSERT_TRUE(
        QdStringCreateWithBytes(bytes.data(), uint32_t(bytes.size()), encoding, false, &back));
    EXPECT_EQ(QdTestNativeText(back), "caf\xE9 \x80") << encoding;
    // The way back must also return to the native form, even from encodings that spread each
    // character over several bytes.
    EXPECT_TRUE(QdStringIsNative(back));
  }
}

TEST(StringCreate, Utf32Output) {
  QdAutoRef<QdStringRef> native;
  ASSERT_TRUE(QdStringCreateWithCString("\x80", &native));
  uint32_t *codepoints = nullptr;
  uint32_t count = 0;
  // The count leaves out the terminator: one code point comes back, and a zero follows it at index
  // 1.
  ASSERT_TRUE(QdStringConvertToUTF32(native, &codepoints, &count));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(codepoints[0], 0x20ACu);
  EXPECT_EQ(codepoints[1], 0u);
  QdMemoryDeallocate(codepoints);

  // Five units become four code points: the pair joins to U+1F600, and DC00, "x" and D800 each
  // stand alone.
  auto pair = QdTestString(u"\U0001F600\xDC00x\xD800");
  ASSERT_TRUE(QdStringConvertToUTF32(pair, &codepoints, &count));
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(codepoints[0], 0x1F600u);
  EXPECT_EQ(codepoints[1], 0xDC00u);  // a lone low surrogate is copied
  EXPECT_EQ(codepoints[3], 0xD800u);  // so is a high one in the last unit
  QdMemoryDeallocate(codepoints);

  auto broken = QdTestString(u"\xD800x");
  // Set back to null because it still holds the address freed above, which would make the null
  // check below fail.
  codepoints = nullptr;
  // A high surrogate followed by something other than a low one makes the conversion fail, while
  // the same unit at the very end of the text was copied. The failure sets no pending error.
  EXPECT_FALSE(QdStringConvertToUTF32(broken, &codepoints, &count));
  EXPECT_EQ(codepoints, nullptr);
  EXPECT_FALSE(QdErrorIsPending());
}

TEST(StringCreate, TextConversions) {
  auto decomposed = QdTestString(u"e\u0301\u4E2D");
  char *chars = nullptr;
  uint32_t count = 0;
  ASSERT_TRUE(QdStringNormalizeAndConvertToNative(decomposed, &chars, &count));
  EXPECT_EQ(std::string(chars, count), "\xE9?");
  QdMemoryDeallocate(chars);
  ASSERT_TRUE(QdStringConvertToNative(decomposed, &chars, &count));
  EXPECT_EQ(std::string(chars, count), "e??");
  QdMemoryDeallocate(chars);

  char *cstring = nullptr;
  ASSERT_TRUE(QdStringNormalizeAndConvertToCString(decomposed, &cstring));
  EXPECT_STREQ(cstring, "\xE9?");
  QdMemoryDeallocate(cstring);
  // UTF-8 can hold all of the text and does not compose it: "e" stays one byte, U+0301 becomes CC
  // 81 and U+4E2D becomes E4 B8 AD.
  ASSERT_TRUE(QdStringConvertToUTF8String(decomposed, &cstring));
  EXPECT_STREQ(cstring, "e\xCC\x81\xE4\xB8\xAD");
  QdMemoryDeallocate(cstring);

  QdAutoRef<QdStringRef> native;
  ASSERT_TRUE(QdStringCreateWithCString("\x80z", &native));
  char16_t *wstring = nullptr;
  // Byte 0x80 is the euro sign in the native set, so the wide string has U+20AC there and not
  // U+0080. The conversion to a C string further down gives back the byte itself.
  ASSERT_TRUE(QdStringConvertToWString(native, &wstring));
  EXPECT_EQ(std::u16string(wstring), u"\u20ACz");
  QdMemoryDeallocate(wstring);
  ASSERT_TRUE(QdStringConvertToCString(native, &cstring));
  EXPECT_STREQ(cstring, "\x80z");
  QdMemoryDeallocate(cstring);
}

TEST(StringCreate, SystemStringUsesTheLocaleCharacterSet) {
  // The test process runs in the C locale unless told otherwise, whose set is ASCII.
  auto text = QdTestString(u"ab\u4E2D");
  char *bytes = nullptr;
  uint32_t count = 0;
  ASSERT_TRUE(QdStringConvertToSysString(text, &bytes, &count));
  EXPECT_EQ(std::string(bytes, count), "ab?");
  EXPECT_EQ(bytes[count], '\0');
  QdMemoryDeallocate(bytes);
  // Converting hands out new bytes and must not change the form in which the string keeps its
  // text.
  EXPECT_FALSE(QdStringIsNative(text));
}

TEST(StringCreate, DataValues) {
  const uint8_t utf8[] = {'o', 0xC3, 0xA9};
  QdDataRef data = nullptr;
  ASSERT_TRUE(QdDataCreateWithBytes(utf8, 3, &data));
  QdAutoRef<QdStringRef> decoded, latin1;
  ASSERT_TRUE(QdStringDecode(data, kQdStringEncodingUTF8, false, &decoded));
  EXPECT_EQ(QdTestUnits(decoded), u"o\u00E9");
  // Latin-1 maps each byte to the unit of the same value, so the three bytes give three units
  // where UTF-8 gave two. The result stays in UTF-16 although these units have native forms.
  ASSERT_TRUE(QdStringCreateWithDataAsLatin1(data, &latin1));
  EXPECT_FALSE(QdStringIsNative(latin1));
  EXPECT_EQ(QdTestUnits(latin1), u"o\u00C3\u00A9");
  QdAutoRef<QdStringRef> released;
  // This call takes over the data reference, so it has to be the last use of data. The two calls
  // above only borrow it.
  ASSERT_TRUE(QdStringDecodeAndRelease(data, kQdStringEncodingNative, false, &released));
  EXPECT_EQ(QdTestNativeText(released), "o\xC3\xA9");

  QdDataRef encoded = nullptr;
  // The two characters encode as 00 6F 00 E9, so there are 4 bytes and the one at index 3 is E9.
  ASSERT_TRUE(QdStringEncode(decoded, kQdStringEncodingUTF16BE, false, &encoded));
  ASSERT_EQ(QdDataGetLength(encoded), 4u);
  EXPECT_EQ(QdDataGetByteAtIndex(encoded, 3), 0xE9);
  QdValueRelease(encoded);

  QdAutoRef<QdStringRef> empty;
  ASSERT_TRUE(QdStringCreateWithDataAsLatin1(kQdEmptyData, &empty));
  EXPECT_EQ(empty.get(), kQdEmptyString);
}

}  // namespace
