// The primitives every stack-file record is read and written through: big-endian integers,
// host-order reals, colours, compact lengths, C strings of three prefix widths, strings and
// names in their native, UTF-8 and UTF-16 forms, array values, text lines and the rest of a
// stream. Readers take the handle last and write their results only on success.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/foundation.h"
#include "graphics/graphics.h"
#include "platform/linux-system/linux_system.h"

typedef uint32_t QdIoStatus;
enum : QdIoStatus {
  kQdIoStatusNormal = 0,
  kQdIoStatusError = 2,
  kQdIoStatusEof = 3,
};

// Array values nest at most this deep; deeper input fails the read.
constexpr uint32_t kQdIoArrayMaxDepth = 64;

// The other platform's 8-bit character set (Mac Roman) to the native one, byte for byte; the
// "macToIso" filter maps with the same table.
extern const uint8_t kQdCharsetToNative[256];

// Maps count bytes of the other platform's 8-bit character set to the native one, in place.
void QdCharsetMapToNative(uint8_t *bytes, uint64_t count);

QdIoStatus QdIoReadBytes(void *buffer, uint64_t count, QdFileHandle *stream);
QdIoStatus QdIoWriteBytes(const void *bytes, uint64_t size, uint64_t count, QdFileHandle *stream);

QdIoStatus QdIoReadUInt8(uint8_t *r_value, QdFileHandle *stream);
QdIoStatus QdIoReadInt8(int8_t *r_value, QdFileHandle *stream);
QdIoStatus QdIoReadUInt16(uint16_t *r_value, QdFileHandle *stream);
QdIoStatus QdIoReadInt16(int16_t *r_value, QdFileHandle *stream);
QdIoStatus QdIoReadUInt32(uint32_t *r_value, QdFileHandle *stream);
QdIoStatus QdIoReadInt32(int32_t *r_value, QdFileHandle *stream);
QdIoStatus QdIoReadFloat64(double *r_value, QdFileHandle *stream);
QdIoStatus QdIoReadColor(QdColor *r_color, QdFileHandle *stream);
QdIoStatus QdIoReadCompactLength(uint32_t *r_length, QdFileHandle *stream);

QdIoStatus QdIoWriteUInt8(uint8_t value, QdFileHandle *stream);
QdIoStatus QdIoWriteInt8(int8_t value, QdFileHandle *stream);
QdIoStatus QdIoWriteUInt16(uint16_t value, QdFileHandle *stream);
QdIoStatus QdIoWriteInt16(int16_t value, QdFileHandle *stream);
QdIoStatus QdIoWriteUInt32(uint32_t value, QdFileHandle *stream);
QdIoStatus QdIoWriteInt32(int32_t value, QdFileHandle *stream);
QdIoStatus QdIoWriteFloat64(double value, QdFileHandle *stream);
QdIoStatus QdIoWriteFloat32(float value, QdFileHandle *stream);
QdIoStatus QdIoWriteColor(const QdColor &color, QdFileHandle *stream);
// Lengths of 2^31 and more have no compact form and fail.
QdIoStatus QdIoWriteCompactLength(uint32_t length, QdFileHandle *stream);

// The general C string reader. The bytes (freed with QdMemoryDeallocate; null when empty) and
// the text length go to the caller; map takes them from the other platform's 8-bit character
// set to the native one. A prefix larger than what remains of the stream fails before anything
// is allocated.
QdIoStatus QdIoReadCString(char **r_bytes, uint32_t *r_length, uint32_t width, bool terminator,
                           bool map, QdFileHandle *stream);
QdIoStatus QdIoSkipCString(uint32_t width, QdFileHandle *stream);
// Widths other than 1, 2 and 4 fail and write nothing.
QdIoStatus QdIoWriteCString(const char *bytes, uint32_t length, uint32_t width, bool terminator,
                            QdFileHandle *stream);
QdIoStatus QdIoWriteCStringLiteral(const char *text, uint32_t width, QdFileHandle *stream);
// How many of the bytes a form that ends its text at the first zero can hold: those before
// the first zero, or all of them. Writers of such forms stop there, so that the reader, which
// stops at the same zero, stays in step with the fields that follow.
uint32_t QdIoLengthBeforeZero(const char *bytes, uint32_t length);
// True when no byte has its high bit set: UTF-8 that is native text as it stands. Tested a word
// at a time, the last bytes in a word that overlaps the one before; inline, as every short text
// a stack file holds is tested.
inline bool QdIoBytesAreAscii(const uint8_t *bytes, uint32_t length) {
  uint64_t high = 0;
  if (length >= 8) {
    uint32_t i = 0;
    for (; i + 8 < length; i += 8) {
      uint64_t word;
      memcpy(&word, bytes + i, sizeof word);
      high |= word;
    }
    uint64_t last;
    memcpy(&last, bytes + length - 8, sizeof last);
    high |= last;
  } else if (length >= 4) {
    uint32_t first, last;
    memcpy(&first, bytes, sizeof first);
    memcpy(&last, bytes + length - 4, sizeof last);
    high = first | last;
  } else {
    for (uint32_t i = 0; i < length; ++i) high |= bytes[i];
  }
  return (high & 0x8080808080808080ull) == 0;
}

// The string readers take mapped from the file being read: set when its 8-bit strings use the
// other platform's character set, which native strings are then mapped from. Unicode and
// UTF-16 strings are never mapped.
QdIoStatus QdIoReadString(QdStringRef *r_string, bool unicode, uint32_t width, bool mapped,
                          QdFileHandle *stream);
QdIoStatus QdIoWriteString(QdStringRef string, bool unicode, uint32_t width, QdFileHandle *stream);
QdIoStatus QdIoReadName(QdNameRef *r_name, bool unicode, uint32_t width, bool mapped,
                        QdFileHandle *stream);
QdIoStatus QdIoWriteName(QdNameRef name, bool unicode, uint32_t width, QdFileHandle *stream);
QdIoStatus QdIoReadStringWithEncoding(QdStringRef *r_string, bool utf16, uint32_t width,
                                      bool mapped, QdFileHandle *stream);
QdIoStatus QdIoWriteStringWithEncoding(QdStringRef string, bool utf16, uint32_t width,
                                       QdFileHandle *stream);
QdIoStatus QdIoReadNameWithEncoding(QdNameRef *r_name, bool utf16, uint32_t width, bool mapped,
                                    QdFileHandle *stream);
QdIoStatus QdIoReadCStringUtf8(QdStringRef *r_string, uint32_t width, QdFileHandle *stream);
QdIoStatus QdIoWriteStringAsUtf8CString(QdStringRef string, uint32_t width, QdFileHandle *stream);

// While one lives, the keys of array values read are looked up by their bytes first: the same
// keys recur in every object of a stack file, and making each one anew costs most of a load.
class QdIoKeyCacheScope {
 public:
  QdIoKeyCacheScope();
  ~QdIoKeyCacheScope();
  QdIoKeyCacheScope(const QdIoKeyCacheScope &) = delete;
  QdIoKeyCacheScope &operator=(const QdIoKeyCacheScope &) = delete;

 private:
  bool owner_;  // false inside another scope, which keeps the cache
};

// The image of a stack file read whole, shared by the custom property sets that keep array
// values of it as stored, with the keys met while making those arrays: the sets of one file
// mostly hold the same keys, so each key is made once rather than once per set.
class QdIoArrayImage {
 public:
  // The image of the stream's file for the load under way (not retained), made at the first
  // call; null outside a key cache scope or when the stream holds no image of a file.
  static QdIoArrayImage *ForStream(QdFileHandle *stream);
  QdIoArrayImage *retain();
  void release();
  const uint8_t *bytes() const;
  // Reads the array value stored in count bytes at offset.
  QdIoStatus readArray(uint32_t offset, uint32_t count, QdValueRef *r_value);

 private:
  explicit QdIoArrayImage(QdDataRef data);
  ~QdIoArrayImage();
  uint32_t references_ = 1;
  QdDataRef data_;
  struct QdIoKeyCache *keys_ = nullptr;  // made at the first read
};

// A string of UTF-8 bytes in memory, as the string readers make it: native when all ASCII.
bool QdIoCreateStringWithUtf8(const uint8_t *bytes, uint32_t length, QdStringRef *r_string);

// Array values: null, booleans, numbers, names, strings, data, arrays and proper lists.
QdIoStatus QdIoReadArray(QdValueRef *r_value, QdFileHandle *stream);
QdIoStatus QdIoWriteArray(QdValueRef value, QdFileHandle *stream);
// Steps over an array value of a handle over memory, checking it as QdIoReadArray would but
// making nothing, and says whether it is an array (rather than another kind of value). Fails
// where QdIoReadArray would fail on these bytes, and on a handle without a view in memory.
QdIoStatus QdIoSkipArray(QdFileHandle *stream, bool *r_is_array);

QdIoStatus QdIoReadRemainingData(QdDataRef *r_data, QdFileHandle *stream);
// Reads one line of at most capacity - 1 characters into the buffer, zero-terminated, and leaves
// the stream just after its line feed. A last line without a line feed is kept whole; Eof when
// the stream had nothing left.
QdIoStatus QdIoReadTextLine(char *buffer, uint32_t capacity, QdFileHandle *stream);

QdStringEncoding QdIoStringEncodingForFileEncoding(uint32_t kind);
