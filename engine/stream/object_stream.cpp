// The object record streams: reads through a lazily allocated 16 KB buffer refilled from the
// handle, writes through a 16 KB buffer flushed to it, and the tag words of extended blocks.
#include "engine/stream/object_stream.h"

#include <cstring>
#include <string>

// The length caps what refill may take from the handle over the stream's whole life. Nothing is
// read or allocated here; the first read that needs bytes does both.
QdObjectInputStream::QdObjectInputStream(QdFileHandle *handle, uint32_t length)
    : handle_(handle), remaining_(length) {}

// Only the buffer is released. The handle is borrowed and stays open for the caller.
QdObjectInputStream::~QdObjectInputStream() {
  QdMemoryDeallocate(buffer_);
}

// Tops the buffer up from the handle after moving unread bytes to the front. A stream of 20000
// bytes is filled with 16384, then 3616, and the next call reports the end. The end is tested
// before the buffer is allocated, so a stream of length zero never needs one.
QdIoStatus QdObjectInputStream::refill() {
  if (remaining_ == 0) return kQdIoStatusEof;
  if (buffer_ == nullptr) {
    void *block = nullptr;
    if (!QdMemoryAllocate(kBufferSize, &block)) return kQdIoStatusError;
    buffer_ = static_cast<uint8_t *>(block);
  }
  // Keep the unread bytes and shift the mark with them, so a record's start stays known.
  uint32_t kept = limit_ - position_;
  if (kept > 0 && position_ > 0) memmove(buffer_, buffer_ + position_, kept);
  // The mark is an offset from the buffer's start, so it drops by as much as the bytes move and
  // goes negative once the record's start has left the buffer. With the mark at 100 and the
  // position at 16384 it becomes -16284.
  mark_ -= position_;
  limit_ = kept;
  position_ = 0;
  uint32_t want = kBufferSize - limit_;
  if (want > remaining_) want = remaining_;
  // The limit and the remaining count change only after the read succeeds, so a failed read adds
  // no bytes to what readBytes can hand out.
  if (QdOsReadFixed(buffer_ + limit_, want, handle_) != kQdOsStatusNormal) return kQdIoStatusError;
  limit_ += want;
  remaining_ -= want;
  return kQdIoStatusNormal;
}

// Copies across as many refills as the count needs; the other read methods get their bytes through
// here or from the buffer after the same refill. If the stream ends midway, the status of refill
// is returned and the bytes copied so far stay in the output and stay consumed.
QdIoStatus QdObjectInputStream::readBytes(void *buffer, uint32_t count) {
  uint8_t *out = static_cast<uint8_t *>(buffer);
  while (count > 0) {
    if (position_ == limit_) {
      QdIoStatus status = refill();
      if (status != kQdIoStatusNormal) return status;
    }
    uint32_t n = limit_ - position_;
    if (n > count) n = count;
    // When skipping, the output pointer stays null and is not advanced, so the later rounds of the
    // loop still see it as null.
    if (out != nullptr) {
      memcpy(out, buffer_ + position_, n);
      out += n;
    }
    position_ += n;
    count -= n;
  }
  return kQdIoStatusNormal;
}

// Gathers the value in a local array first, since its bytes may lie on both sides of a refill. The
// caller's value is set only when all of them arrived.
template <typename T>
QdIoStatus QdObjectInputStream::readBigEndian(T *r_value) {
  uint8_t bytes[sizeof(T)];
  QdIoStatus status = readBytes(bytes, sizeof bytes);
  if (status != kQdIoStatusNormal) return status;
  *r_value = QdReadBigEndian<T>(bytes);
  return kQdIoStatusNormal;
}

QdIoStatus QdObjectInputStream::readUInt8(uint8_t *r_value) {
  return readBigEndian(r_value);
}
QdIoStatus QdObjectInputStream::readInt8(int8_t *r_value) {
  return readBigEndian(r_value);
}
QdIoStatus QdObjectInputStream::readUInt16(uint16_t *r_value) {
  return readBigEndian(r_value);
}
QdIoStatus QdObjectInputStream::readInt16(int16_t *r_value) {
  return readBigEndian(r_value);
}
QdIoStatus QdObjectInputStream::readUInt32(uint32_t *r_value) {
  return readBigEndian(r_value);
}
QdIoStatus QdObjectInputStream::readInt32(int32_t *r_value) {
  return readBigEndian(r_value);
}
QdIoStatus QdObjectInputStream::readUInt64(uint64_t *r_value) {
  return readBigEndian(r_value);
}

// The number travels as the big-endian integer with the same bits. Copying the bits with memcpy
// avoids reading an integer through a float pointer, which the language does not allow.
QdIoStatus QdObjectInputStream::readFloat32(float *r_value) {
  uint32_t bits;
  QdIoStatus status = readUInt32(&bits);
  if (status == kQdIoStatusNormal) memcpy(r_value, &bits, sizeof bits);
  return status;
}

QdIoStatus QdObjectInputStream::readFloat64(double *r_value) {
  uint64_t bits;
  QdIoStatus status = readUInt64(&bits);
  if (status == kQdIoStatusNormal) memcpy(r_value, &bits, sizeof bits);
  return status;
}

// A clear top bit in the first word means the short form: the tag in the low 8 bits and the length
// in the 23 above, so 0x00000A02 is tag 2 with length 10. A set top bit means a second word
// follows, carrying 24 more tag bits and the upper 8 length bits. The header size tells the caller
// how many bytes the tag itself took.
QdIoStatus QdObjectInputStream::readTag(uint32_t *r_tag, uint32_t *r_length,
                                        uint32_t *r_header_size) {
  uint32_t first;
  QdIoStatus status = readUInt32(&first);
  if (status != kQdIoStatusNormal) return status;
  if ((first & 0x80000000u) == 0) {
    *r_tag = first & 0xFF;
    *r_length = (first >> 8) & 0x7FFFFF;
    *r_header_size = 4;
    return kQdIoStatusNormal;
  }
  // For 0x80000005 followed by 0x01000000, the tag is 5 and the length is 1 shifted left by 23,
  // which is 0x800000.
  uint32_t second;
  status = readUInt32(&second);
  if (status != kQdIoStatusNormal) return status;
  *r_tag = (first & 0xFF) | ((second & 0xFFFFFF) << 8);
  *r_length = ((first >> 8) & 0x7FFFFF) | ((second >> 24) << 23);
  *r_header_size = 8;
  return kQdIoStatusNormal;
}

// Collects text up to its zero byte, searching one buffer at a time because the zero may lie
// beyond the next refill. If the stream ends before a zero is found, the status of refill is
// returned and no string is made.
QdIoStatus QdObjectInputStream::readNative(QdStringRef *r_string) {
  std::string text;
  for (;;) {
    if (position_ == limit_) {
      QdIoStatus status = refill();
      if (status != kQdIoStatusNormal) return status;
    }
    const uint8_t *start = buffer_ + position_;
    const void *zero = memchr(start, 0, limit_ - position_);
    uint32_t n =
        zero != nullptr ? uint32_t(static_cast<const uint8_t *>(zero) - start) : limit_ - position_;
    text.append(reinterpret_cast<const char *>(start), n);
    position_ += n;
    if (zero != nullptr) {
      // Steps over the zero, which belongs to the string's bytes but not to its text.
      ++position_;
      break;
    }
  }
  if (text.size() > UINT32_MAX) return kQdIoStatusError;
  QdStringRef string = nullptr;
  if (!QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &string))
    return kQdIoStatusError;
  *r_string = string;
  return kQdIoStatusNormal;
}

// Reads a 32-bit byte count and then that many bytes of text. A stream that ends inside the count
// is reported as an error here, not as the end of the stream.
QdIoStatus QdObjectInputStream::readUtf8(QdStringRef *r_string) {
  uint32_t count;
  if (readUInt32(&count) != kQdIoStatusNormal) return kQdIoStatusError;
  // The count comes from the file: it must fit in the bytes this stream may still read.
  if (count > available()) return kQdIoStatusError;
  void *block = nullptr;
  // The extra byte keeps the request above zero for an empty string.
  if (!QdMemoryAllocate(size_t(count) + 1, &block)) return kQdIoStatusError;
  QdIoStatus status = readBytes(block, count);
  QdStringRef string = nullptr;
  if (status == kQdIoStatusNormal &&
      !QdStringCreateWithBytes(static_cast<uint8_t *>(block), count, kQdStringEncodingUTF8, false,
                               &string))
    status = kQdIoStatusError;
  // The block is only a staging copy, so it is freed whether or not the string was made.
  QdMemoryDeallocate(block);
  if (status == kQdIoStatusNormal) *r_string = string;
  return status;
}

QdIoStatus QdObjectInputStream::readStringRef(QdStringRef *r_string, bool utf8) {
  return utf8 ? readUtf8(r_string) : readNative(r_string);
}

// The string made by the read is handed over to the name, so it must not be released again here.
QdIoStatus QdObjectInputStream::readNameRef(QdNameRef *r_name, bool utf8) {
  QdStringRef string = nullptr;
  QdIoStatus status = readStringRef(&string, utf8);
  if (status != kQdIoStatusNormal) return status;
  QdNameRef name = nullptr;
  if (!QdNameCreateAndRelease(string, &name)) return kQdIoStatusError;
  *r_name = name;
  return kQdIoStatusNormal;
}

// Mapping works on single native bytes, so the string is turned back into bytes, mapped in place
// and built anew. Without mapping, the string that was read is passed on as it is.
QdIoStatus QdObjectInputStream::readTranslatedString(QdStringRef *r_string, bool mapped) {
  QdAutoRef<QdStringRef> string;
  QdIoStatus status = readNative(&string);
  if (status != kQdIoStatusNormal) return status;
  if (mapped) {
    char *chars = nullptr;
    uint32_t count = 0;
    if (!QdStringConvertToNative(string, &chars, &count)) return kQdIoStatusError;
    QdCharsetMapToNative(reinterpret_cast<uint8_t *>(chars), count);
    bool ok = QdStringCreateWithNativeChars(chars, count, &string);
    QdMemoryDeallocate(chars);
    if (!ok) return kQdIoStatusError;
  }
  *r_string = string.take();
  return kQdIoStatusNormal;
}

// The three channels are read into a local colour, so a failure halfway leaves the caller's colour
// as it was.
QdIoStatus QdObjectInputStream::readColor(QdColor *r_color) {
  QdColor color;
  QdIoStatus status = readUInt16(&color.red);
  if (status == kQdIoStatusNormal) status = readUInt16(&color.green);
  if (status == kQdIoStatusNormal) status = readUInt16(&color.blue);
  if (status == kQdIoStatusNormal) *r_color = color;
  return status;
}

void QdObjectInputStream::markRecordStart() {
  mark_ = position_;
}

// Skips whatever a record's reader left unread, measured from the last markRecordStart. With a
// mark of -16284 after a refill, a length of 20000 and a position of 500, there are 3216 bytes
// left to pass.
QdIoStatus QdObjectInputStream::skipToRecordEnd(uint32_t length) {
  int64_t left = mark_ + int64_t(length) - int64_t(position_);
  mark_ = left;
  // A negative distance means more bytes were consumed than the record's length allows.
  if (left < 0) return kQdIoStatusError;
  while (left > 0) {
    // readBytes takes a 32-bit count, so the 64-bit distance is handed over in steps that fit.
    uint32_t step = left > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(left);
    QdIoStatus status = readBytes(nullptr, step);
    if (status != kQdIoStatusNormal) return status;
    left -= step;
  }
  return kQdIoStatusNormal;
}

// Drops the buffered bytes and seeks over the rest. The handle already stands after the buffered
// bytes, so only the bytes not yet taken from it count towards the seek.
QdIoStatus QdObjectInputStream::skipRemaining() {
  position_ = limit_;
  if (remaining_ == 0) return kQdIoStatusNormal;
  if (!QdOsSeekRelative(handle_, int64_t(remaining_))) return kQdIoStatusError;
  remaining_ = 0;
  return kQdIoStatusNormal;
}

// A constructor returns no status, so a failed allocation is kept as a null buffer, which
// writeBytes checks for and reports.
QdObjectOutputStream::QdObjectOutputStream(QdFileHandle *handle) : handle_(handle) {
  void *block = nullptr;
  buffer_ = QdMemoryAllocate(kBufferSize, &block) ? static_cast<uint8_t *>(block) : nullptr;
}

QdObjectOutputStream::~QdObjectOutputStream() {
  QdMemoryDeallocate(buffer_);
}

// Must be called once after the last write, since writeBytes flushes only to make room. The buffer
// counts as empty only after the handle has accepted its bytes.
QdIoStatus QdObjectOutputStream::flush() {
  if (fill_ == 0) return kQdIoStatusNormal;
  if (QdOsWrite(buffer_, 1, fill_, handle_) != kQdOsStatusNormal) return kQdIoStatusError;
  fill_ = 0;
  return kQdIoStatusNormal;
}

QdIoStatus QdObjectOutputStream::writeBytes(const void *bytes, uint32_t count) {
  if (buffer_ == nullptr) return kQdIoStatusError;
  const uint8_t *in = static_cast<const uint8_t *>(bytes);
  while (count > 0) {
    // A full buffer is flushed when the next byte arrives, not when it fills up, so exactly 16384
    // written bytes still wait for the owner's flush.
    if (fill_ == kBufferSize) {
      QdIoStatus status = flush();
      if (status != kQdIoStatusNormal) return status;
    }
    uint32_t n = kBufferSize - fill_;
    if (n > count) n = count;
    memcpy(buffer_ + fill_, in, n);
    fill_ += n;
    in += n;
    count -= n;
  }
  return kQdIoStatusNormal;
}

template <typename T>
QdIoStatus QdObjectOutputStream::writeBigEndian(T value) {
  uint8_t bytes[sizeof(T)];
  QdWriteBigEndian(bytes, value);
  return writeBytes(bytes, sizeof bytes);
}

QdIoStatus QdObjectOutputStream::writeUInt8(uint8_t value) {
  return writeBigEndian(value);
}
QdIoStatus QdObjectOutputStream::writeUInt16(uint16_t value) {
  return writeBigEndian(value);
}
QdIoStatus QdObjectOutputStream::writeUInt32(uint32_t value) {
  return writeBigEndian(value);
}
QdIoStatus QdObjectOutputStream::writeUInt64(uint64_t value) {
  return writeBigEndian(value);
}

QdIoStatus QdObjectOutputStream::writeFloat32(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  return writeUInt32(bits);
}

QdIoStatus QdObjectOutputStream::writeFloat64(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  return writeUInt64(bits);
}

// Mirrors readTag. The short form is used when the tag fits in 8 bits and the length in 23;
// otherwise two words are written. Tag 5 with length 0x800000 gives 0x80000005 and 0x01000000.
QdIoStatus QdObjectOutputStream::writeTag(uint32_t tag, uint32_t length) {
  if (tag < 256 && length <= 0x7FFFFF) return writeUInt32((length << 8) | tag);
  // The long form has 23 + 8 = 31 bits for the length, so a larger one is refused before anything
  // is written.
  if (length > 0x7FFFFFFFu) return kQdIoStatusError;
  QdIoStatus status = writeUInt32(0x80000000u | ((length & 0x7FFFFF) << 8) | (tag & 0xFF));
  if (status == kQdIoStatusNormal) status = writeUInt32(((length >> 23) << 24) | (tag >> 8));
  return status;
}

// Native text is written with a closing zero, UTF-8 text after a 32-bit byte count. A null string
// is written like an empty one: a single zero byte or a zero count.
QdIoStatus QdObjectOutputStream::writeStringRef(QdStringRef string, bool utf8) {
  if (!utf8 && (string == nullptr || QdStringIsEmpty(string))) return writeUInt8(0);
  if (utf8 && string == nullptr) return writeUInt32(0);
  char *bytes = nullptr;
  uint32_t count = 0;
  bool ok = utf8 ? QdStringConvertToUTF8(string, &bytes, &count)
                 : QdStringConvertToNative(string, &bytes, &count);
  if (!ok) return kQdIoStatusError;
  QdIoStatus status;
  if (utf8) {
    status = writeUInt32(count);
    if (status == kQdIoStatusNormal) status = writeBytes(bytes, count);
  } else {
    // The converted text carries its zero after the count. The reader stops at the first
    // zero, so a text holding one is written up to it.
    status = writeBytes(bytes, QdIoLengthBeforeZero(bytes, count) + 1);
  }
  QdMemoryDeallocate(bytes);
  return status;
}

QdIoStatus QdObjectOutputStream::writeNameRef(QdNameRef name, bool utf8) {
  return writeStringRef(name != nullptr ? QdNameGetString(name) : nullptr, utf8);
}

QdIoStatus QdObjectOutputStream::writeColor(const QdColor &color) {
  QdIoStatus status = writeUInt16(color.red);
  if (status == kQdIoStatusNormal) status = writeUInt16(color.green);
  if (status == kQdIoStatusNormal) status = writeUInt16(color.blue);
  return status;
}

// Must stay in step with writeStringRef, including the cut at the first zero in native text. For
// "abc" the result is 4 as native text and 7 as UTF-8. Even an empty string takes 1 or 4 bytes, so
// 0 is free to mean failure.
uint32_t QdObjectOutputStreamMeasureString(QdStringRef string, bool utf8) {
  if (string == nullptr || QdStringIsEmpty(string)) return utf8 ? 4 : 1;
  char *bytes = nullptr;
  uint32_t count = 0;
  bool ok = utf8 ? QdStringConvertToUTF8(string, &bytes, &count)
                 : QdStringConvertToNative(string, &bytes, &count);
  if (!ok) return 0;
  if (!utf8) count = QdIoLengthBeforeZero(bytes, count);
  QdMemoryDeallocate(bytes);
  return utf8 ? count + 4 : count + 1;
}
