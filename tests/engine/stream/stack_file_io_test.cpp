// The stack-file primitives: wire forms of numbers, compact lengths, C strings of each width,
// string and name forms, array values, text lines, and the bounds that keep hostile files from
// allocating or recursing without limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/engine/stack/stack_io_support.h"

namespace {

TEST(StackFileIo, IntegersAreBigEndianAndRealsHostOrder) {
  Bytes bytes = Written([](QdFileHandle *h) {
    QdIoWriteUInt16(0x1234, h);
    QdIoWriteInt32(-2, h);
    QdIoWriteColor(QdColor{1, 2, 0xFFFF}, h);
    return QdIoWriteFloat64(1.5, h);
  });
  EXPECT_EQ(bytes, (Bytes{0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE, 0, 1, 0,    2,
                          0xFF, 0xFF, 0,    0,    0,    0,    0, 0, 0xF8, 0x3F}));
  Reader in(bytes);
  uint16_t u16;
  int32_t i32;
  QdColor color;
  double real;
  ASSERT_EQ(QdIoReadUInt16(&u16, in.get()), kQdIoStatusNormal);
  ASSERT_EQ(QdIoReadInt32(&i32, in.get()), kQdIoStatusNormal);
  ASSERT_EQ(QdIoReadColor(&color, in.get()), kQdIoStatusNormal);
  ASSERT_EQ(QdIoReadFloat64(&real, in.get()), kQdIoStatusNormal);
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(i32, -2);
  EXPECT_EQ(color, (QdColor{1, 2, 0xFFFF}));
  EXPECT_EQ(real, 1.5);
  uint8_t byte = 7;
  EXPECT_EQ(QdIoReadUInt8(&byte, in.get()), kQdIoStatusError);
  EXPECT_EQ(byte, 7) << "a failed read leaves its result alone";
}

TEST(StackFileIo, CompactLengths) {
  struct Case {
    uint32_t length;
    Bytes wire;
  } cases[] = {{0, {0, 0}},
               {0x3FFF, {0x3F, 0xFF}},
               {0x4000, {0xC0, 0x00, 0x00, 0x00}},
               {0x12345, {0xA3, 0x45, 0x00, 0x02}},
               {0x7FFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}}};
  for (const Case &c : cases) {
    EXPECT_EQ(Written([&](QdFileHandle *h) { return QdIoWriteCompactLength(c.length, h); }), c.wire)
        << c.length;
    Reader in(c.wire);
    uint32_t length = 0;
    ASSERT_EQ(QdIoReadCompactLength(&length, in.get()), kQdIoStatusNormal);
    EXPECT_EQ(length, c.length);
  }
  QdIoStatus status;
  Written([](QdFileHandle *h) { return QdIoWriteCompactLength(0x80000000u, h); }, &status);
  EXPECT_EQ(status, kQdIoStatusError);
}

TEST(StackFileIo, CStringForms) {
  EXPECT_EQ(Written([](QdFileHandle *h) { return QdIoWriteCStringLiteral("abc", 2, h); }),
            (Bytes{0, 4, 'a', 'b', 'c', 0}));
  EXPECT_EQ(Written([](QdFileHandle *h) { return QdIoWriteCStringLiteral("", 1, h); }), Bytes{0});
  EXPECT_EQ(Written([](QdFileHandle *h) { return QdIoWriteCStringLiteral(nullptr, 4, h); }),
            (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(Written([](QdFileHandle *h) { return QdIoWriteCString("xyz", 3, 2, false, h); }),
            (Bytes{0, 3, 'x', 'y', 'z'}));

  // A 300-character text is cut to what a one-byte prefix can count.
  std::string long_text(300, 'q');
  Bytes cut =
      Written([&](QdFileHandle *h) { return QdIoWriteCString(long_text.data(), 300, 1, true, h); });
  ASSERT_EQ(cut.size(), 256u);
  EXPECT_EQ(cut[0], 0xFF);
  EXPECT_EQ(cut[254], 'q');
  EXPECT_EQ(cut[255], 0);

  // Prefix 1 is the empty text, and its zero byte is consumed.
  Reader in(Bytes{1, 0, 9});
  char *text = nullptr;
  uint32_t length = 99;
  ASSERT_EQ(QdIoReadCString(&text, &length, 1, true, false, in.get()), kQdIoStatusNormal);
  EXPECT_EQ(length, 0u);
  EXPECT_STREQ(text, "");
  QdMemoryDeallocate(text);
  uint8_t next;
  ASSERT_EQ(QdIoReadUInt8(&next, in.get()), kQdIoStatusNormal);
  EXPECT_EQ(next, 9);
}

TEST(StackFileIo, UnknownWidthFailsTheWrite) {
  QdIoStatus status;
  Bytes bytes =
      Written([](QdFileHandle *h) { return QdIoWriteCStringLiteral("abc", 3, h); }, &status);
  EXPECT_EQ(status, kQdIoStatusError);
  EXPECT_TRUE(bytes.empty());
}

TEST(StackFileIo, LengthsBeyondTheStreamFailBeforeAllocating) {
  // Prefixes and compact lengths claiming far more than the file holds.
  const Bytes cases[] = {{0xFF, 0xFF, 0xFF, 0xFF, 'a'},  // width 4
                         {0x00, 0x05, 'a', 'b'},         // width 2, two bytes short
                         {0xFF, 0xFF, 0xFF, 0xFF}};      // compact length 0x7FFFFFFF
  char *text = nullptr;
  uint32_t length;
  Reader in(cases[0]);
  EXPECT_EQ(QdIoReadCString(&text, &length, 4, true, false, in.get()), kQdIoStatusError);
  in = Reader(cases[1]);
  EXPECT_EQ(QdIoReadCString(&text, &length, 2, true, false, in.get()), kQdIoStatusError);
  EXPECT_EQ(text, nullptr);
  in = Reader(cases[2]);
  QdAutoRef<QdStringRef> string;
  EXPECT_EQ(QdIoReadString(&string, true, 0, false, in.get()), kQdIoStatusError);
  EXPECT_EQ(string.get(), nullptr);
}

TEST(StackFileIo, StringAndNameForms) {
  QdAutoRef<QdStringRef> e_acute;
  ASSERT_TRUE(QdStringCreateWithCString("\xE9", &e_acute));  // native U+00E9
  EXPECT_EQ(Written([&](QdFileHandle *h) { return QdIoWriteString(e_acute, true, 2, h); }),
            (Bytes{0, 2, 0xC3, 0xA9}));
  EXPECT_EQ(Written([&](QdFileHandle *h) { return QdIoWriteString(e_acute, false, 2, h); }),
            (Bytes{0, 2, 0xE9, 0}));
  EXPECT_EQ(
      Written([&](QdFileHandle *h) { return QdIoWriteStringWithEncoding(e_acute, true, 2, h); }),
      (Bytes{0, 3, 0x00, 0xE9, 0}));
  EXPECT_EQ(Written([&](QdFileHandle *h) { return QdIoWriteStringAsUtf8CString(e_acute, 1, h); }),
            (Bytes{3, 0xC3, 0xA9, 0}));

  // Every form reads back as the same text.
  Bytes all = Written([&](QdFileHandle *h) {
    QdIoWriteString(e_acute, true, 2, h);
    QdIoWriteString(e_acute, false, 2, h);
    QdIoWriteStringWithEncoding(e_acute, true, 4, h);
    QdIoWriteStringAsUtf8CString(e_acute, 2, h);
    return QdIoWriteName(QdNAME("Card Name"), true, 2, h);
  });
  Reader in(all);
  QdAutoRef<QdStringRef> a, b, c, d;
  QdAutoRef<QdNameRef> name;
  ASSERT_EQ(QdIoReadString(&a, true, 2, false, in.get()), kQdIoStatusNormal);
  ASSERT_EQ(QdIoReadString(&b, false, 2, false, in.get()), kQdIoStatusNormal);
  ASSERT_EQ(QdIoReadStringWithEncoding(&c, true, 4, false, in.get()), kQdIoStatusNormal);
  ASSERT_EQ(QdIoReadCStringUtf8(&d, 2, in.get()), kQdIoStatusNormal);
  ASSERT_EQ(QdIoReadName(&name, true, 2, false, in.get()), kQdIoStatusNormal);
  for (QdStringRef s : {a.get(), b.get(), c.get(), d.get()}) EXPECT_EQ(Utf8(s), "\xC3\xA9");
  EXPECT_EQ(name.get(), QdNAME("Card Name"));
}

// Texts of every length over a few words are ASCII until one byte has its high bit, wherever
// it lies; bytes outside the length are not looked at.
TEST(StackFileIo, AsciiTestSeesEveryByteOfTheText) {
  for (uint32_t length = 0; length <= 40; ++length) {
    Bytes text(length + 8, 'a');
    text[length] = 0xC3;  // just past the text
    EXPECT_TRUE(QdIoBytesAreAscii(text.data(), length)) << length;
    for (uint32_t at = 0; at < length; ++at) {
      Bytes marked = text;
      marked[at] = 0x80;
      EXPECT_FALSE(QdIoBytesAreAscii(marked.data(), length)) << length << " " << at;
    }
  }
}

// A native C string is counted and holds a zero inside its text; the UTF-8 C string is read up
// to its first zero and so is written up to it. The field after either is read in step.
TEST(StackFileIo, TextsHoldingAZeroKeepTheNextFieldInStep) {
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(QdStringCreateWithNativeChars("a\0b", 3, &text));
  Bytes bytes = Written([&](QdFileHandle *h) {
    QdIoWriteString(text, false, 2, h);
    QdIoWriteUInt8(7, h);
    QdIoWriteStringAsUtf8CString(text, 2, h);
    return QdIoWriteUInt8(8, h);
  });
  EXPECT_EQ(bytes, (Bytes{0, 4, 'a', 0, 'b', 0, 7, 0, 2, 'a', 0, 8}));
  Reader in(bytes);
  QdAutoRef<QdStringRef> native, utf8;
  uint8_t first = 0, second = 0;
  ASSERT_EQ(QdIoReadString(&native, false, 2, false, in.get()), kQdIoStatusNormal);
  ASSERT_EQ(QdIoReadUInt8(&first, in.get()), kQdIoStatusNormal);
  ASSERT_EQ(QdIoReadCStringUtf8(&utf8, 2, in.get()), kQdIoStatusNormal);
  ASSERT_EQ(QdIoReadUInt8(&second, in.get()), kQdIoStatusNormal);
  EXPECT_EQ(QdStringGetLength(native), 3u);
  EXPECT_EQ(Utf8(utf8), "a");
  EXPECT_EQ(first, 7);
  EXPECT_EQ(second, 8);
}

TEST(StackFileIo, CharsetMappingAppliesToNativeStringsOnly) {
  Bytes bytes{0, 2, 0x8E, 0, 0, 2, 0xC3, 0xA9, 3, 0xC3, 0xA9, 0};
  Reader in(bytes);
  QdAutoRef<QdStringRef> native, unicode, utf8;
  EXPECT_EQ(QdIoReadString(&native, false, 2, true, in.get()), kQdIoStatusNormal);
  EXPECT_EQ(QdIoReadString(&unicode, true, 2, true, in.get()), kQdIoStatusNormal);
  EXPECT_EQ(QdIoReadCStringUtf8(&utf8, 1, in.get()), kQdIoStatusNormal);
  EXPECT_EQ(Utf8(native), "\xC3\xA9");  // 0x8E of the other set is native 0xE9
  EXPECT_EQ(Utf8(unicode), "\xC3\xA9");
  EXPECT_EQ(Utf8(utf8), "\xC3\xA9");
  uint8_t table[] = {0x00, 0x41, 0x80, 0xFF};
  QdCharsetMapToNative(table, sizeof table);
  EXPECT_EQ(Bytes(table, table + 4), (Bytes{0x00, 0x41, 0xC4, 0x9E}));
}

QdAutoRef<QdValueRef> RoundTrip(QdValueRef value, Bytes *r_wire = nullptr) {
  QdIoStatus status;
  Bytes wire = Written([&](QdFileHandle *h) { return QdIoWriteArray(value, h); }, &status);
  EXPECT_EQ(status, kQdIoStatusNormal);
  if (r_wire != nullptr) *r_wire = wire;
  Reader in(wire);
  QdAutoRef<QdValueRef> back;
  EXPECT_EQ(QdIoReadArray(&back, in.get()), kQdIoStatusNormal);
  EXPECT_EQ(QdOsGetRemaining(in.get()), 0u);
  return back;
}

TEST(StackFileIo, ArrayValueForms) {
  QdAutoRef<QdArrayRef> sequence;
  ASSERT_TRUE(QdArrayCreateMutable(&sequence));
  QdArrayStoreValueAtIndex(sequence, 1, QdSTR("x"));
  QdArrayStoreValueAtIndex(sequence, 2, QdSTR("y"));
  Bytes wire;
  QdAutoRef<QdValueRef> back = RoundTrip(sequence, &wire);
  EXPECT_EQ(wire, (Bytes{12, 0, 0, 0, 2, 8, 0, 1, 'x', 8, 0, 1, 'y'}));
  EXPECT_TRUE(QdValueIsEqualTo(back, sequence));

  QdAutoRef<QdArrayRef> keyed;
  ASSERT_TRUE(QdArrayCreateMutable(&keyed));
  QdArrayStoreValue(keyed, true, QdNAME("a"), kQdOne);
  back = RoundTrip(keyed, &wire);
  EXPECT_EQ(wire, (Bytes{13, 0, 0, 0, 1, 0, 1, 'a', 3, 0, 0, 0, 1}));
  EXPECT_TRUE(QdValueIsEqualTo(back, keyed));

  QdAutoRef<QdNumberRef> real;
  QdNumberCreateWithReal(1.5, &real);
  back = RoundTrip(real, &wire);
  EXPECT_EQ(wire, (Bytes{4, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));

  // Every other kind, nested inside a list inside an array.
  QdAutoRef<QdDataRef> data;
  const uint8_t raw[] = {1, 2, 3};
  QdDataCreateWithBytes(raw, 3, &data);
  QdValueRef elements[] = {kQdNull,       kQdTrue,           kQdFalse,     kQdEmptyName,
                           QdNAME("n"),   kQdEmptyString,    kQdEmptyData, data.get(),
                           kQdEmptyArray, kQdEmptyProperList};
  QdAutoRef<QdProperListRef> list;
  ASSERT_TRUE(QdProperListCreate(elements, 10, &list));
  QdAutoRef<QdArrayRef> outer;
  ASSERT_TRUE(QdArrayCreateMutable(&outer));
  QdArrayStoreValue(outer, true, QdNAME("list"), list);
  back = RoundTrip(outer);
  EXPECT_TRUE(QdValueIsEqualTo(back, outer));
}

// Within one key-cache scope, arrays whose keys move between positions, change at a position,
// differ only in case, are not ASCII or nest still read back each key with its own value.
TEST(StackFileIo, KeyCacheKeepsEveryKeyWithItsValue) {
  auto keyed = [](std::initializer_list<std::pair<const char *, QdValueRef>> entries) {
    QdArrayRef array = nullptr;
    QdArrayCreateMutable(&array);
    for (auto &[key, value] : entries) {
      QdAutoRef<QdStringRef> text;
      QdAutoRef<QdNameRef> name;
      QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(key), uint32_t(strlen(key)),
                              kQdStringEncodingUTF8, false, &text);
      QdNameCreate(text, &name);
      QdArrayStoreValue(array, true, name, value);
    }
    return QdAutoRef<QdArrayRef>(array);
  };
  QdAutoRef<QdArrayRef> inner = keyed({{"b", QdSTR("inner")}});
  std::vector<QdAutoRef<QdArrayRef>> arrays;
  arrays.push_back(keyed({{"a", QdSTR("1")}, {"b", QdSTR("2")}, {"c", QdSTR("3")}}));
  arrays.push_back(keyed({{"c", QdSTR("4")}, {"a", QdSTR("5")}}));
  arrays.push_back(keyed({{"A", QdSTR("6")}, {"b", QdSTR("7")}, {"d", QdSTR("8")}}));
  arrays.push_back(keyed({{"\xC3\xA9t\xC3\xA9", QdSTR("9")}, {"a", inner.get()}}));
  Bytes wire;
  for (auto &array : arrays) {
    Bytes one = Written([&](QdFileHandle *h) { return QdIoWriteArray(array, h); });
    wire.insert(wire.end(), one.begin(), one.end());
  }
  QdIoKeyCacheScope scope;
  Reader in(wire);
  for (auto &array : arrays) {
    QdAutoRef<QdValueRef> back;
    ASSERT_EQ(QdIoReadArray(&back, in.get()), kQdIoStatusNormal);
    EXPECT_TRUE(QdValueIsEqualTo(back, array));
    // Each key read is the exact key written ("A" is not taken for the cached "a"): a
    // case-sensitive fetch from the original finds it, with the same value.
    uintptr_t iterator = 0;
    QdNameRef key;
    QdValueRef value;
    while (QdArrayIterate(static_cast<QdArrayRef>(back.get()), &iterator, &key, &value)) {
      QdValueRef expected = nullptr;
      ASSERT_TRUE(QdArrayFetchValue(array, true, key, &expected));
      EXPECT_TRUE(QdValueIsEqualTo(value, expected));
    }
  }
}

TEST(StackFileIo, ArrayValuesRejectBadTypesHugeCountsAndDeepNesting) {
  QdAutoRef<QdValueRef> value;
  Reader in(Bytes{16});
  EXPECT_EQ(QdIoReadArray(&value, in.get()), kQdIoStatusError);
  in = Reader(Bytes{15, 0xFF, 0xFF, 0xFF, 0xFF, 0});
  EXPECT_EQ(QdIoReadArray(&value, in.get()), kQdIoStatusError);
  in = Reader(Bytes{10, 0x7F, 0xFF, 0xFF, 0xFF, 1});
  EXPECT_EQ(QdIoReadArray(&value, in.get()), kQdIoStatusError);

  // Lists of one list each, one level deeper than allowed, then the innermost empty list.
  Bytes deep;
  for (uint32_t i = 0; i <= kQdIoArrayMaxDepth; ++i) deep.insert(deep.end(), {15, 0, 0, 0, 1});
  deep.push_back(14);
  in = Reader(deep);
  EXPECT_EQ(QdIoReadArray(&value, in.get()), kQdIoStatusError);
  EXPECT_EQ(value.get(), nullptr);
  // At the limit it reads.
  in = Reader(Bytes(deep.begin() + 5, deep.end()));
  EXPECT_EQ(QdIoReadArray(&value, in.get()), kQdIoStatusNormal);

  // Values the format cannot hold are refused.
  QdAutoRef<QdSetRef> set;
  ASSERT_TRUE(QdSetCreateSingleton(1, &set));
  QdIoStatus status;
  Written([&](QdFileHandle *h) { return QdIoWriteArray(set, h); }, &status);
  EXPECT_EQ(status, kQdIoStatusError);
}

TEST(StackFileIo, TextLines) {
  struct Case {
    const char *input;
    uint32_t capacity;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\ntwo\n", 16, {"one", "two"}},
      {"\n\nlead\nx", 16, {"\n\nlead", "x"}},
      {"last", 16, {"last"}},                  // no line feed at the end: the text stays whole
      {"abcdefg\nz\n", 8, {"abcdefg", "z"}},   // exactly capacity - 1: the line feed is consumed
      {"abcdefghij\n", 8, {"abcdefg", "ij"}},  // cut, and the character after is consumed
  };
  for (const Case &c : cases) {
    Bytes bytes(c.input, c.input + strlen(c.input));
    Reader in(bytes);
    std::vector<std::string> lines;
    std::vector<char> buffer(c.capacity);
    while (QdIoReadTextLine(buffer.data(), c.capacity, in.get()) == kQdIoStatusNormal)
      lines.emplace_back(buffer.data());
    EXPECT_EQ(lines, c.lines) << c.input;
  }
}

TEST(StackFileIo, RemainingDataAndFileEncodings) {
  Reader in(Bytes{1, 2, 3, 4});
  uint8_t first;
  QdIoReadUInt8(&first, in.get());
  QdAutoRef<QdDataRef> rest;
  ASSERT_EQ(QdIoReadRemainingData(&rest, in.get()), kQdIoStatusNormal);
  ASSERT_EQ(QdDataGetLength(rest), 3u);
  EXPECT_EQ(QdDataGetByteAtIndex(rest, 0), 2);
  EXPECT_EQ(QdIoStringEncodingForFileEncoding(2), kQdStringEncodingUTF8);
  EXPECT_EQ(QdIoStringEncodingForFileEncoding(5), kQdStringEncodingUTF16BE);
  EXPECT_EQ(QdIoStringEncodingForFileEncoding(42), kQdStringEncodingNative);
}

}  // namespace
