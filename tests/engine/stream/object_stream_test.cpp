// Object record streams: tag words of both forms, record marks that survive buffer refills,
// strings across buffer boundaries, the end of the given bytes and skipping the rest.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/stack/stack_io_support.h"

namespace {

// Collects the bytes a writer produces through an object output stream. The stream has to be
// flushed before the handle's bytes are complete, and that happens only when the writer reports
// success. Only the status the writer returns is checked, so a writer making several calls passes
// on just its last one.
template <typename Writer>
Bytes Streamed(Writer writer) {
  return Written([&](QdFileHandle *h) {
    QdObjectOutputStream out(h);
    QdIoStatus status = writer(out);
    if (status == kQdIoStatusNormal) status = out.flush();
    return status;
  });
}

// The cases sit on both sides of the limit of the short form. Tag 255 with length 0x7FFFFF is the
// largest pair that fits in 4 bytes; raising either by one (tag 256, or length 0x800000) takes 8.
TEST(ObjectStream, TagWords) {
  struct Case {
    uint32_t tag, length, header;
  } cases[] = {{255, 0x7FFFFF, 4}, {256, 0, 8}, {1, 0x800000, 8}, {0xFFFFFFFF, 0x7FFFFFFF, 8}};
  for (const Case &c : cases) {
    Bytes bytes =
        Streamed([&](QdObjectOutputStream &out) { return out.writeTag(c.tag, c.length); });
    EXPECT_EQ(bytes.size(), c.header);
    Reader in(bytes);
    QdObjectInputStream stream(in.get(), uint32_t(bytes.size()));
    uint32_t tag, length, header;
    ASSERT_EQ(stream.readTag(&tag, &length, &header), kQdIoStatusNormal);
    EXPECT_EQ(tag, c.tag);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(header, c.header);
  }
  // The short form spends 8 bits on the tag and 23 on the length, 31 in all, so with both at their
  // maximum every bit is set except the top one.
  EXPECT_EQ(Streamed([](QdObjectOutputStream &out) { return out.writeTag(255, 0x7FFFFF); }),
            (Bytes{0x7F, 0xFF, 0xFF, 0xFF}));
}

// Values carry no type marks, so the reads must follow the order of the writes and pass the same
// form flag for each string: true for counted UTF-8, false for zero-terminated native text.
TEST(ObjectStream, NumbersStringsAndColoursRoundTrip) {
  QdAutoRef<QdStringRef> e_acute;
  ASSERT_TRUE(QdStringCreateWithCString("caf\xE9", &e_acute));
  Bytes bytes = Streamed([&](QdObjectOutputStream &out) {
    out.writeUInt16(0xBEEF);
    out.writeUInt64(0x0102030405060708ull);
    out.writeFloat32(2.5f);
    out.writeFloat64(-0.25);
    out.writeColor(QdColor{7, 8, 9});
    out.writeStringRef(e_acute, true);
    out.writeStringRef(e_acute, false);
    out.writeStringRef(kQdEmptyString, true);
    out.writeStringRef(nullptr, false);
    return out.writeNameRef(QdNAME("font"), true);
  });
  // The 16-bit number fills bytes 0 and 1 and the 64-bit one bytes 2 to 9, so the float starts at
  // 10. 2.5f is 0x40200000, stored high byte first.
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0xBE, 0xEF, 0x01, 0x02}));
  EXPECT_EQ(Bytes(bytes.begin() + 10, bytes.begin() + 14), (Bytes{0x40, 0x20, 0x00, 0x00}));
  Reader in(bytes);
  QdObjectInputStream stream(in.get(), uint32_t(bytes.size()));
  uint16_t u16;
  uint64_t u64;
  float f32;
  double f64;
  QdColor color;
  QdAutoRef<QdStringRef> utf8, native, empty_utf8, empty_native;
  QdAutoRef<QdNameRef> name;
  ASSERT_EQ(stream.readUInt16(&u16), kQdIoStatusNormal);
  ASSERT_EQ(stream.readUInt64(&u64), kQdIoStatusNormal);
  ASSERT_EQ(stream.readFloat32(&f32), kQdIoStatusNormal);
  ASSERT_EQ(stream.readFloat64(&f64), kQdIoStatusNormal);
  ASSERT_EQ(stream.readColor(&color), kQdIoStatusNormal);
  ASSERT_EQ(stream.readStringRef(&utf8, true), kQdIoStatusNormal);
  ASSERT_EQ(stream.readStringRef(&native, false), kQdIoStatusNormal);
  ASSERT_EQ(stream.readStringRef(&empty_utf8, true), kQdIoStatusNormal);
  ASSERT_EQ(stream.readStringRef(&empty_native, false), kQdIoStatusNormal);
  ASSERT_EQ(stream.readNameRef(&name, true), kQdIoStatusNormal);
  EXPECT_EQ(u16, 0xBEEF);
  EXPECT_EQ(u64, 0x0102030405060708ull);
  EXPECT_EQ(f32, 2.5f);
  EXPECT_EQ(f64, -0.25);
  EXPECT_EQ(color, (QdColor{7, 8, 9}));
  EXPECT_EQ(Utf8(utf8), "caf\xC3\xA9");
  EXPECT_EQ(Utf8(native), "caf\xC3\xA9");
  EXPECT_TRUE(QdStringIsEmpty(empty_utf8));
  EXPECT_TRUE(QdStringIsEmpty(empty_native));
  EXPECT_EQ(name.get(), QdNAME("font"));
  // The stream was given exactly the bytes written, so an end-of-file here shows that the reads
  // above consumed every one of them.
  uint8_t more;
  EXPECT_EQ(stream.readUInt8(&more), kQdIoStatusEof);
  // UTF-8 form: a 4-byte count plus 5 bytes, as the accented letter takes two. Native form: 4
  // characters plus the closing zero. A null string measures as a bare count of zero.
  EXPECT_EQ(QdObjectOutputStreamMeasureString(e_acute, true), 9u);
  EXPECT_EQ(QdObjectOutputStreamMeasureString(e_acute, false), 5u);
  EXPECT_EQ(QdObjectOutputStreamMeasureString(nullptr, true), 4u);
}

TEST(ObjectStream, RecordMarksAcrossRefills) {
  // Two records: the first longer than the buffer and read only in part.
  const uint32_t first_length = 20000;
  Bytes bytes = Streamed([&](QdObjectOutputStream &out) {
    out.writeTag(1, first_length);
    for (uint32_t i = 0; i < first_length; ++i) out.writeUInt8(uint8_t(i));
    out.writeTag(2, 2);
    return out.writeUInt16(0x1234);
  });
  Reader in(bytes);
  QdObjectInputStream stream(in.get(), uint32_t(bytes.size()));
  uint32_t tag, length, header;
  ASSERT_EQ(stream.readTag(&tag, &length, &header), kQdIoStatusNormal);
  // The mark is set after the tag is read, so the length handed to skipToRecordEnd counts from the
  // body and not from the header.
  stream.markRecordStart();
  uint8_t skip[16383];
  ASSERT_EQ(stream.readBytes(skip, sizeof skip), kQdIoStatusNormal);  // forces a refill next
  uint8_t byte;
  ASSERT_EQ(stream.readUInt8(&byte), kQdIoStatusNormal);
  EXPECT_EQ(byte, uint8_t(16383));
  // 16384 body bytes have been read, so 3616 of the 20000 are left to skip. Reading tag 2 next
  // proves the mark stayed right although the buffer was refilled in between.
  ASSERT_EQ(stream.skipToRecordEnd(length), kQdIoStatusNormal);
  ASSERT_EQ(stream.readTag(&tag, &length, &header), kQdIoStatusNormal);
  EXPECT_EQ(tag, 2u);
  stream.markRecordStart();
  uint16_t value, extra;
  ASSERT_EQ(stream.readUInt16(&value), kQdIoStatusNormal);
  EXPECT_EQ(value, 0x1234);
  // The body is already used up here; skipping zero bytes succeeds.
  ASSERT_EQ(stream.skipToRecordEnd(length), kQdIoStatusNormal);

  // Reading past a record's end is an error at the skip.
  Bytes overrun = Streamed([](QdObjectOutputStream &out) {
    out.writeTag(3, 1);
    return out.writeUInt16(1);
  });
  in = Reader(overrun);
  QdObjectInputStream short_stream(in.get(), uint32_t(overrun.size()));
  short_stream.readTag(&tag, &length, &header);
  short_stream.markRecordStart();
  // The two-byte read stays inside the stream's 6 bytes but ends one byte past the one-byte
  // record.
  short_stream.readUInt16(&extra);
  EXPECT_EQ(short_stream.skipToRecordEnd(length), kQdIoStatusError);
}

TEST(ObjectStream, NativeStringAcrossBoundaryAndUnterminated) {
  std::string text(16380, 'n');
  Bytes bytes(16378, 'x');  // the string begins 2 bytes before the end of the first buffer
  bytes.insert(bytes.end(), text.begin(), text.end());
  bytes.push_back(0);
  Reader in(bytes);
  QdObjectInputStream stream(in.get(), uint32_t(bytes.size()));
  // A null destination moves past the bytes without storing them.
  ASSERT_EQ(stream.readBytes(nullptr, 16378), kQdIoStatusNormal);
  QdAutoRef<QdStringRef> string;
  ASSERT_EQ(stream.readStringRef(&string, false), kQdIoStatusNormal);
  EXPECT_EQ(QdStringGetLength(string), text.size());

  Bytes unterminated{'a', 'b'};
  in = Reader(unterminated);
  QdObjectInputStream cut(in.get(), 2);
  QdAutoRef<QdStringRef> none;
  EXPECT_EQ(cut.readStringRef(&none, false), kQdIoStatusEof);
  EXPECT_EQ(none.get(), nullptr);

  // A UTF-8 count beyond the stream's bytes fails without allocating it.
  Bytes huge{0x7F, 0xFF, 0xFF, 0xFF, 'a'};
  in = Reader(huge);
  QdObjectInputStream liar(in.get(), 5);
  // A count that cannot fit is an error, whereas the native string above that ran out of bytes
  // gave end-of-file.
  EXPECT_EQ(liar.readStringRef(&none, true), kQdIoStatusError);
}

TEST(ObjectStream, StaysWithinItsBytesAndSkipsTheRest) {
  Bytes bytes(40000, 0xAB);
  bytes.push_back(0x42);  // the byte after the stream's block
  Reader in(bytes);
  {
    QdObjectInputStream stream(in.get(), 40000);
    uint32_t word;
    ASSERT_EQ(stream.readUInt32(&word), kQdIoStatusNormal);
    // Drops the 39996 bytes left after the word. The handle must then stand exactly at the end of
    // the block, whatever the stream had buffered, so the direct read below gets 0x42.
    ASSERT_EQ(stream.skipRemaining(), kQdIoStatusNormal);
  }
  uint8_t next;
  ASSERT_EQ(QdIoReadUInt8(&next, in.get()), kQdIoStatusNormal);
  EXPECT_EQ(next, 0x42);

  QdObjectInputStream empty(in.get(), 0);
  uint8_t byte;
  EXPECT_EQ(empty.readUInt8(&byte), kQdIoStatusEof);
}

}  // namespace
