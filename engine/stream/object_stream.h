// Buffered streams over a file handle for the extended parts of object records: tagged,
// length-prefixed blocks of big-endian numbers, colours and strings in their native
// (zero-terminated) or UTF-8 (length-prefixed) form. The input stream never takes more bytes
// from the handle than it was given, so the handle stands right after the block once the
// stream has consumed it.
#pragma once

#include <cstdint>

#include "engine/stream/stack_file_io.h"

class QdObjectInputStream {
 public:
  static constexpr uint32_t kBufferSize = 16384;

  QdObjectInputStream(QdFileHandle *handle, uint32_t length);
  virtual ~QdObjectInputStream();
  QdObjectInputStream(const QdObjectInputStream &) = delete;
  QdObjectInputStream &operator=(const QdObjectInputStream &) = delete;

  QdIoStatus readTag(uint32_t *r_tag, uint32_t *r_length, uint32_t *r_header_size);
  QdIoStatus readUInt8(uint8_t *r_value);
  QdIoStatus readInt8(int8_t *r_value);
  QdIoStatus readUInt16(uint16_t *r_value);
  QdIoStatus readInt16(int16_t *r_value);
  QdIoStatus readUInt32(uint32_t *r_value);
  QdIoStatus readInt32(int32_t *r_value);
  QdIoStatus readUInt64(uint64_t *r_value);
  QdIoStatus readFloat32(float *r_value);
  QdIoStatus readFloat64(double *r_value);
  QdIoStatus readStringRef(QdStringRef *r_string, bool utf8);
  QdIoStatus readNameRef(QdNameRef *r_name, bool utf8);
  // A native string, mapped from the other platform's character set when mapped is set.
  QdIoStatus readTranslatedString(QdStringRef *r_string, bool mapped);
  QdIoStatus readColor(QdColor *r_color);
  // A null buffer skips the bytes.
  QdIoStatus readBytes(void *buffer, uint32_t count);
  // The bytes the stream may still read: what bounds every count read from it.
  uint64_t available() const { return uint64_t(limit_ - position_) + remaining_; }
  void markRecordStart();
  QdIoStatus skipToRecordEnd(uint32_t length);
  QdIoStatus skipRemaining();

 protected:
  virtual QdIoStatus refill();

 private:
  template <typename T>
  QdIoStatus readBigEndian(T *r_value);
  QdIoStatus readNative(QdStringRef *r_string);
  QdIoStatus readUtf8(QdStringRef *r_string);

  QdFileHandle *handle_;
  int64_t mark_ = 0;
  uint8_t *buffer_ = nullptr;
  uint32_t position_ = 0;
  uint32_t limit_ = 0;
  uint32_t remaining_;
};

class QdObjectOutputStream {
 public:
  static constexpr uint32_t kBufferSize = 16384;

  explicit QdObjectOutputStream(QdFileHandle *handle);
  // Frees the buffer without flushing: the owner flushes after the last write.
  virtual ~QdObjectOutputStream();
  QdObjectOutputStream(const QdObjectOutputStream &) = delete;
  QdObjectOutputStream &operator=(const QdObjectOutputStream &) = delete;

  QdIoStatus writeTag(uint32_t tag, uint32_t length);
  QdIoStatus writeUInt8(uint8_t value);
  QdIoStatus writeUInt16(uint16_t value);
  QdIoStatus writeUInt32(uint32_t value);
  QdIoStatus writeUInt64(uint64_t value);
  QdIoStatus writeFloat32(float value);
  QdIoStatus writeFloat64(double value);
  QdIoStatus writeStringRef(QdStringRef string, bool utf8);
  QdIoStatus writeNameRef(QdNameRef name, bool utf8);
  QdIoStatus writeColor(const QdColor &color);
  QdIoStatus writeBytes(const void *bytes, uint32_t count);
  virtual QdIoStatus flush();

 private:
  template <typename T>
  QdIoStatus writeBigEndian(T value);

  QdFileHandle *handle_;
  uint8_t *buffer_;
  uint32_t fill_ = 0;
};

// The bytes writeStringRef produces for the string; 0 when it cannot be converted.
uint32_t QdObjectOutputStreamMeasureString(QdStringRef string, bool utf8);
