// The stack-file byte streams that the object model reads and writes: the file a stack file
// is read from or written to, its big-endian primitives, and the object streams of the
// object-record format. The stacks' library gives files of its own; the object model brings the
// one over memory, which clipboard blobs and tests use.
#pragma once

#include <stdint.h>

#include "foundation/api/base.h"

// Status codes of stack-file reads and writes: 0 success, 2 out of memory or malformed or
// truncated input.
typedef uint32_t QdIoStatus;
constexpr QdIoStatus kQdIoStatusNormal = 0;
constexpr QdIoStatus kQdIoStatusError = 2;

class QdIoFile {
 public:
  virtual ~QdIoFile() = default;
  // Reads exactly count bytes; fails, reading nothing, when fewer remain.
  virtual QdIoStatus read(void *bytes, uint32_t count) = 0;
  virtual QdIoStatus write(const void *bytes, uint32_t count) = 0;
  // Bytes left to read, so that a stored length can be checked before it is allocated.
  virtual uint64_t remaining() const = 0;
  // Steps the reading position back over bytes just read.
  virtual QdIoStatus stepBack(uint32_t count) = 0;

  // The 256-entry character-set table when the file was written on the other platform.
  const uint8_t *charsetMap = nullptr;
};

// A file over memory: reads from the bytes given, or writes into its own growable buffer.
class QdIoMemoryFile : public QdIoFile {
 public:
  QdIoMemoryFile() = default;
  QdIoMemoryFile(const uint8_t *bytes, uint32_t size) : input_(bytes), size_(size) {}
  ~QdIoMemoryFile() override;
  QdIoMemoryFile(const QdIoMemoryFile &) = delete;
  QdIoMemoryFile &operator=(const QdIoMemoryFile &) = delete;

  QdIoStatus read(void *bytes, uint32_t count) override;
  QdIoStatus write(const void *bytes, uint32_t count) override;
  uint64_t remaining() const override { return size_ - offset_; }
  QdIoStatus stepBack(uint32_t count) override;

  const uint8_t *getBytes() const { return buffer_; }
  uint32_t getWrittenSize() const { return used_; }
  uint32_t getOffset() const { return offset_; }

 private:
  const uint8_t *input_ = nullptr;
  uint32_t size_ = 0, offset_ = 0;
  uint8_t *buffer_ = nullptr;
  uint32_t capacity_ = 0, used_ = 0;
};

QdIoStatus QdIoReadUInt8(uint8_t *r_value, QdIoFile *file);
QdIoStatus QdIoWriteUInt8(uint8_t value, QdIoFile *file);
QdIoStatus QdIoReadUInt32(uint32_t *r_value, QdIoFile *file);
QdIoStatus QdIoWriteUInt32(uint32_t value, QdIoFile *file);
// A length of lengthSize bytes, then the characters (foundation-allocated, the caller frees
// them; none for length 0). With the terminator flag the length counts a zero byte that is read
// but not counted; with the mapping flag the characters go through the file's charset table.
QdIoStatus QdIoReadCString(char **r_chars, uint32_t *r_length, QdIoFile *file, uint32_t lengthSize,
                           bool terminator, bool mapped);
// The length (capped at what the length size holds), the characters that fit, and a zero byte
// with the terminator flag.
QdIoStatus QdIoWriteCString(const char *chars, uint32_t length, QdIoFile *file, uint32_t lengthSize,
                            bool terminator);
QdIoStatus QdIoWriteCStringLiteral(const char *cstring, QdIoFile *file, uint32_t lengthSize);

// A compact length: one big-endian u16 up to 0x3FFF, else two (the low 15 bits with bit 15 set,
// then the length shifted right by 15).
QdIoStatus QdIoReadCompactLength(uint32_t *r_length, QdIoFile *file);
QdIoStatus QdIoWriteCompactLength(uint32_t length, QdIoFile *file);
// A string in the Unicode form (compact length and UTF-8 bytes), or in the native form (a
// C string with a length of nativeLengthSize bytes counting the terminating zero).
QdIoStatus QdIoReadString(QdStringRef *r_string, QdIoFile *file, uint32_t nativeLengthSize,
                          bool unicode);
QdIoStatus QdIoWriteString(QdStringRef string, QdIoFile *file, uint32_t nativeLengthSize,
                           bool unicode);
// One tagged value of the stack file (null, booleans, numbers, names, strings, data, arrays and
// proper lists, nested to at most kQdArrayMaxNestingDepth levels).
QdIoStatus QdIoReadArray(QdValueRef *r_value, QdIoFile *file);
QdIoStatus QdIoWriteArray(QdValueRef value, QdIoFile *file);

// The object-record format's reader and writer over a file.
class QdObjectInputStream {
 public:
  explicit QdObjectInputStream(QdIoFile *file) : file_(file) {}
  QdIoStatus readUInt8(uint8_t *r_value);
  QdIoStatus readUInt32(uint32_t *r_value);
  QdIoStatus readFloat64(double *r_value);
  // The native form: bytes up to a terminating zero, as a native string.
  QdIoStatus readStringRef(QdStringRef *r_string);
  // A null buffer skips the bytes.
  QdIoStatus readBytes(void *buffer, uint32_t count);
  // Bytes left to read, to check stored counts against.
  uint64_t remaining() const { return file_->remaining(); }

 private:
  QdIoFile *file_;
};

class QdObjectOutputStream {
 public:
  explicit QdObjectOutputStream(QdIoFile *file) : file_(file) {}
  QdIoStatus writeUInt8(uint8_t value);
  QdIoStatus writeUInt32(uint32_t value);
  QdIoStatus writeFloat64(double value);
  // The native form: the bytes and a terminating zero; the empty string is one zero byte.
  QdIoStatus writeStringRef(QdStringRef string);
  QdIoStatus writeBytes(const void *bytes, uint32_t count);

 private:
  QdIoFile *file_;
};
