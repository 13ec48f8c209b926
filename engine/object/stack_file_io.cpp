// The stack-file primitives over any file (numbers big-endian), the file over memory, and the
// object streams' reads and writes of numbers, native strings and raw bytes.
#include "engine/object/stack_file_io.h"

#include <string.h>

#include "engine/object/byte_buffer.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"

// Moves numbers, strings and raw bytes between memory and a QdIoFile, handing failures up as a
// status. ReadBigEndian and WriteBigEndian lie under the 32-bit numbers, the C-string lengths and
// the object streams' doubles, so these share one byte order. QdIoMemoryFile keeps its two sides
// apart: reads advance offset_ through the caller's bytes, while writes grow buffer_, and only
// buffer_ is freed here. The input bytes must therefore outlive the file.
QdIoMemoryFile::~QdIoMemoryFile() {
  QdMemoryDeallocate(buffer_);
}

QdIoStatus QdIoMemoryFile::read(void *bytes, uint32_t count) {
  return QdBufferReadBytes(input_, size_, &offset_, bytes, count) ? kQdIoStatusNormal
                                                                  : kQdIoStatusError;
}

QdIoStatus QdIoMemoryFile::write(const void *bytes, uint32_t count) {
  return QdBufferWriteBytes(&buffer_, &capacity_, &used_, bytes, count) ? kQdIoStatusNormal
                                                                        : kQdIoStatusError;
}

// The check keeps the unsigned offset_ from wrapping: after 4 bytes have been read, stepping back
// 5 fails and leaves the position at 4.
QdIoStatus QdIoMemoryFile::stepBack(uint32_t count) {
  if (count > offset_) return kQdIoStatusError;
  offset_ -= count;
  return kQdIoStatusNormal;
}

namespace {

// The size may be at most 8, the room in bytes. Each byte shifts the earlier ones up, so 00 00 01
// 02 gives 0x0102, or 258. On failure r_value keeps its old content.
QdIoStatus ReadBigEndian(QdIoFile *file, uint32_t size, uint64_t *r_value) {
  uint8_t bytes[8];
  QdIoStatus status = file->read(bytes, size);
  if (status != kQdIoStatusNormal) return status;
  uint64_t value = 0;
  for (uint32_t i = 0; i < size; i++) value = value << 8 | bytes[i];
  *r_value = value;
  return kQdIoStatusNormal;
}

// Sends the highest byte first: for size 4 the shifts are 24, 16, 8 and 0. Bits that do not fit in
// size bytes are dropped without an error, which is why QdIoWriteCString caps its length before
// calling.
QdIoStatus WriteBigEndian(QdIoFile *file, uint32_t size, uint64_t value) {
  uint8_t bytes[8];
  for (uint32_t i = 0; i < size; i++) bytes[i] = uint8_t(value >> (8 * (size - 1 - i)));
  return file->write(bytes, size);
}

}  // namespace

QdIoStatus QdIoReadUInt8(uint8_t *r_value, QdIoFile *file) {
  return file->read(r_value, 1);
}

QdIoStatus QdIoWriteUInt8(uint8_t value, QdIoFile *file) {
  return file->write(&value, 1);
}

QdIoStatus QdIoReadUInt32(uint32_t *r_value, QdIoFile *file) {
  uint64_t value;
  QdIoStatus status = ReadBigEndian(file, 4, &value);
  if (status == kQdIoStatusNormal) *r_value = uint32_t(value);
  return status;
}

QdIoStatus QdIoWriteUInt32(uint32_t value, QdIoFile *file) {
  return WriteBigEndian(file, 4, value);
}

QdIoStatus QdIoReadCString(char **r_chars, uint32_t *r_length, QdIoFile *file, uint32_t lengthSize,
                           bool terminator, bool mapped) {
  uint64_t length;
  QdIoStatus status = ReadBigEndian(file, lengthSize, &length);
  if (status != kQdIoStatusNormal) return status;
  *r_chars = nullptr;
  *r_length = 0;
  if (length == 0) return kQdIoStatusNormal;
  // A stored length is checked against the input before anything is allocated for it.
  if (length > file->remaining()) return kQdIoStatusError;
  char *chars;
  // The extra byte holds the closing zero when the stored length does not count one.
  if (!QdMemoryAllocate(size_t(length) + 1, (void **)&chars)) return kQdIoStatusError;
  status = file->read(chars, uint32_t(length));
  if (status != kQdIoStatusNormal) {
    QdMemoryDeallocate(chars);
    return status;
  }
  // With the terminator flag the last byte read is overwritten with zero, whatever it held: Hello
  // stored with length 6 gives count 5 and chars[5] = 0.
  uint32_t count = uint32_t(length) - (terminator ? 1 : 0);
  chars[count] = 0;
  if (mapped && file->charsetMap != nullptr)
    for (uint32_t i = 0; i < count; i++) chars[i] = char(file->charsetMap[uint8_t(chars[i])]);
  *r_chars = chars;
  *r_length = count;
  return kQdIoStatusNormal;
}

QdIoStatus QdIoWriteCString(const char *chars, uint32_t length, QdIoFile *file, uint32_t lengthSize,
                            bool terminator) {
  // A null pointer stores length 0 and no zero byte; an empty string with the terminator flag
  // stores length 1 and the zero.
  uint64_t stored = chars == nullptr ? 0 : uint64_t(length) + (terminator ? 1 : 0);
  uint64_t cap = lengthSize == 1 ? 255 : lengthSize == 2 ? 65535 : UINT32_MAX;
  if (stored > cap) stored = cap;
  QdIoStatus status = WriteBigEndian(file, lengthSize, stored);
  if (status != kQdIoStatusNormal || stored == 0) return status;
  // The zero byte counts towards the cap: 300 characters with a one-byte length store 255, then
  // 254 characters and the zero.
  uint32_t written = uint32_t(stored) - (terminator ? 1 : 0);
  status = file->write(chars, written);
  if (status == kQdIoStatusNormal && terminator) status = QdIoWriteUInt8(0, file);
  return status;
}

QdIoStatus QdIoWriteCStringLiteral(const char *cstring, QdIoFile *file, uint32_t lengthSize) {
  return QdIoWriteCString(cstring, cstring == nullptr ? 0 : uint32_t(strlen(cstring)), file,
                          lengthSize, true);
}

QdIoStatus QdObjectInputStream::readUInt8(uint8_t *r_value) {
  return file_->read(r_value, 1);
}

QdIoStatus QdObjectInputStream::readUInt32(uint32_t *r_value) {
  return QdIoReadUInt32(r_value, file_);
}

// The bit pattern travels as a big-endian integer, unlike the reals of tagged values, which stay
// in host order.
QdIoStatus QdObjectInputStream::readFloat64(double *r_value) {
  uint64_t bits;
  QdIoStatus status = ReadBigEndian(file_, 8, &bits);
  if (status == kQdIoStatusNormal) memcpy(r_value, &bits, sizeof(bits));
  return status;
}

// No length is stored, so the bytes are gathered one at a time until the zero. The gathering
// buffer is freed on every way out.
QdIoStatus QdObjectInputStream::readStringRef(QdStringRef *r_string) {
  uint8_t *chars = nullptr;
  uint32_t capacity = 0, used = 0;
  for (;;) {
    uint8_t byte;
    QdIoStatus status = readUInt8(&byte);
    if (status != kQdIoStatusNormal) {
      QdMemoryDeallocate(chars);
      return status;
    }
    if (byte == 0) break;
    if (!QdBufferWriteBytes(&chars, &capacity, &used, &byte, 1)) {
      QdMemoryDeallocate(chars);
      return kQdIoStatusError;
    }
  }
  bool made = QdStringCreateWithNativeChars((const char *)chars, used, r_string);
  QdMemoryDeallocate(chars);
  return made ? kQdIoStatusNormal : kQdIoStatusError;
}

QdIoStatus QdObjectInputStream::readBytes(void *buffer, uint32_t count) {
  // Checked before anything is consumed, so too long a skip fails with the position unchanged
  // instead of part of the way through.
  if (count > file_->remaining()) return kQdIoStatusError;
  if (buffer != nullptr) return file_->read(buffer, count);
  uint8_t skipped[256];
  while (count > 0) {
    // Skipping 600 bytes takes steps of 256, 256 and 88.
    uint32_t step = count < sizeof(skipped) ? count : uint32_t(sizeof(skipped));
    QdIoStatus status = file_->read(skipped, step);
    if (status != kQdIoStatusNormal) return status;
    count -= step;
  }
  return kQdIoStatusNormal;
}

QdIoStatus QdObjectOutputStream::writeUInt8(uint8_t value) {
  return file_->write(&value, 1);
}

QdIoStatus QdObjectOutputStream::writeUInt32(uint32_t value) {
  return QdIoWriteUInt32(value, file_);
}

QdIoStatus QdObjectOutputStream::writeFloat64(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof(bits));
  return WriteBigEndian(file_, 8, bits);
}

QdIoStatus QdObjectOutputStream::writeStringRef(QdStringRef string) {
  uint32_t length = 0;
  const char *chars = QdStringGetNativeCharPtrAndLength(string, &length);
  QdIoStatus status = chars != nullptr ? file_->write(chars, length) : kQdIoStatusError;
  return status == kQdIoStatusNormal ? writeUInt8(0) : status;
}

QdIoStatus QdObjectOutputStream::writeBytes(const void *bytes, uint32_t count) {
  return file_->write(bytes, count);
}
