// The stack-file primitives: fixed-width integers and reals, colours, compact lengths, C strings
// and the string and name forms built on them, the rest of a stream and text lines.
#include "engine/stream/stack_file_io.h"

#include <cstring>

namespace {

// Each status other than normal becomes an error, so the end of the stream met by a read or write
// routed through here is not told apart from a failure.
QdIoStatus FromOs(QdOsStatus status) {
  return status == kQdOsStatusNormal ? kQdIoStatusNormal : kQdIoStatusError;
}

// Over memory the bytes are read in place; other handles copy them out.
template <typename T>
QdIoStatus ReadBigEndian(T *r_value, QdFileHandle *stream) {
  // Declared outside the branch because the pointer below may still refer to it when the value is
  // decoded.
  uint8_t copy[sizeof(T)];
  const uint8_t *bytes = stream->readView(sizeof(T));
  // With no view available, the bytes are fetched by an ordinary read, which also decides whether
  // a stream that is too short is an error.
  if (bytes == nullptr) {
    if (QdOsReadFixed(copy, sizeof copy, stream) != kQdOsStatusNormal) return kQdIoStatusError;
    bytes = copy;
  }
  *r_value = QdReadBigEndian<T>(bytes);
  return kQdIoStatusNormal;
}

// The value is laid out in a local array first, so the stored order does not depend on the host's.
template <typename T>
QdIoStatus WriteBigEndian(T value, QdFileHandle *stream) {
  uint8_t bytes[sizeof(T)];
  QdWriteBigEndian(bytes, value);
  return FromOs(QdOsWrite(bytes, 1, sizeof bytes, stream));
}

// The largest text a C string prefix of this width can count, with or without its terminator.
uint32_t PrefixLimit(uint32_t width, bool terminator) {
  // The prefix counts the terminator too. With a one-byte prefix, 254 characters and their zero
  // make 255, the most it can hold.
  switch (width) {
    case 1:
      return terminator ? 254 : 255;
    case 2:
      return terminator ? 65534 : 65535;
    default:
      return terminator ? UINT32_MAX - 1 : UINT32_MAX;
  }
}

// The casts drop high bits silently, so the caller must have cut the value to the width
// beforehand, as QdIoWriteCString does through PrefixLimit.
QdIoStatus WritePrefix(uint32_t width, uint32_t value, QdFileHandle *stream) {
  switch (width) {
    case 1:
      return QdIoWriteUInt8(uint8_t(value), stream);
    case 2:
      return QdIoWriteUInt16(uint16_t(value), stream);
    default:
      return QdIoWriteUInt32(value, stream);
  }
}

// Makes a string of bytes in an encoding, taking the bytes.
QdIoStatus StringFromBytes(char *bytes, uint32_t length, QdStringEncoding encoding,
                           QdStringRef *r_string) {
  QdStringRef string = nullptr;
  bool ok = true;
  // The shared empty string is retained so that the caller owns a reference in this case as well
  // and can release the result the same way.
  if (bytes == nullptr || length == 0)
    string = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  else
    ok = QdStringCreateWithBytes(reinterpret_cast<uint8_t *>(bytes), length, encoding, false,
                                 &string);
  // The bytes are freed on success and failure alike, so a caller must not touch them after this
  // call. That includes a block whose text turned out to have length zero.
  QdMemoryDeallocate(bytes);
  if (!ok) return kQdIoStatusError;
  *r_string = string;
  return kQdIoStatusNormal;
}

// UTF-8 text that is all ASCII is native text too, and is made without decoding.
QdIoStatus StringFromView(const uint8_t *bytes, uint32_t length, QdStringRef *r_string) {
  // The bytes are borrowed and not freed here, unlike in StringFromBytes, so this also suits a
  // view into a handle's memory.
  bool ascii = QdIoBytesAreAscii(bytes, length);
  QdStringRef string = nullptr;
  bool ok =
      ascii ? QdStringCreateWithNativeChars(reinterpret_cast<const char *>(bytes), length, &string)
            : QdStringCreateWithBytes(bytes, length, kQdStringEncodingUTF8, false, &string);
  if (!ok) return kQdIoStatusError;
  *r_string = string;
  return kQdIoStatusNormal;
}

// Takes the status of the string read before it, so the name readers can chain the two steps.
// After a failed read the string is not touched. After a good one it is handed over to the name.
QdIoStatus NameFromString(QdIoStatus status, QdStringRef string, QdNameRef *r_name) {
  if (status != kQdIoStatusNormal) return status;
  QdNameRef name = nullptr;
  if (!QdNameCreateAndRelease(string, &name)) return kQdIoStatusError;
  *r_name = name;
  return kQdIoStatusNormal;
}

// Converts a string to bytes in an encoding and writes them through a writer of bytes.
template <typename Writer>
QdIoStatus WriteConverted(QdStringRef string, QdStringEncoding encoding, Writer writer) {
  uint8_t *bytes = nullptr;
  uint32_t count = 0;
  // A null string reaches the writer as no bytes, so each writer stores it in its own empty form.
  if (string == nullptr) return writer(nullptr, 0);
  // Native text is its own native form, and when it is all ASCII its own UTF-8 too.
  if (QdStringIsNative(string) &&
      (encoding == kQdStringEncodingNative || encoding == kQdStringEncodingUTF8)) {
    // Short text held as UTF-16 units is narrowed here when it is all ASCII: a mutable string
    // would otherwise make a native copy of itself for every write.
    constexpr uint32_t kStackText = 1024;
    const uint32_t units = QdStringGetLength(string);
    // The missing native pointer is what shows that the text is held as UTF-16 units. It is tested
    // before the native characters are asked for further down.
    if (QdStringGetNativeCharPtr(string) == nullptr && units <= kStackText) {
      char narrow[kStackText];
      const char16_t *wide = QdStringGetCharPtr(string);
      uint32_t i = 0;
      // Stops at the first unit that is not ASCII. Only a loop that got through all the units
      // leaves a complete narrow copy; otherwise the copy is dropped and the slower routes are
      // tried.
      for (; wide != nullptr && i < units && wide[i] < 0x80; ++i) narrow[i] = char(wide[i]);
      if (wide != nullptr && i == units) return writer(narrow, units);
    }
    uint32_t length = 0;
    const char *chars = QdStringGetNativeCharPtrAndLength(string, &length);
    // The ASCII test matters for UTF-8 alone: a native byte of 0x80 or above stands for one
    // character, but in UTF-8 that character takes several bytes.
    if (chars != nullptr && (encoding != kQdStringEncodingUTF8 ||
                             QdIoBytesAreAscii(reinterpret_cast<const uint8_t *>(chars), length)))
      return writer(chars, length);
  }
  // Reached for UTF-16 output, for strings that are not native and for native text that is not
  // ASCII but is wanted as UTF-8.
  if (!QdStringConvertToBytes(string, encoding, false, &bytes, &count)) return kQdIoStatusError;
  QdIoStatus status = writer(reinterpret_cast<const char *>(bytes), count);
  QdMemoryDeallocate(bytes);
  return status;
}

}  // namespace

QdIoStatus QdIoReadBytes(void *buffer, uint64_t count, QdFileHandle *stream) {
  return FromOs(QdOsReadFixed(buffer, count, stream));
}

// The amount written is size times count, so byte runs are passed with a size of 1.
QdIoStatus QdIoWriteBytes(const void *bytes, uint64_t size, uint64_t count, QdFileHandle *stream) {
  return FromOs(QdOsWrite(bytes, size, count, stream));
}

QdIoStatus QdIoReadUInt8(uint8_t *r_value, QdFileHandle *stream) {
  return ReadBigEndian(r_value, stream);
}
QdIoStatus QdIoReadInt8(int8_t *r_value, QdFileHandle *stream) {
  return ReadBigEndian(r_value, stream);
}
QdIoStatus QdIoReadUInt16(uint16_t *r_value, QdFileHandle *stream) {
  return ReadBigEndian(r_value, stream);
}
QdIoStatus QdIoReadInt16(int16_t *r_value, QdFileHandle *stream) {
  return ReadBigEndian(r_value, stream);
}
QdIoStatus QdIoReadUInt32(uint32_t *r_value, QdFileHandle *stream) {
  return ReadBigEndian(r_value, stream);
}
QdIoStatus QdIoReadInt32(int32_t *r_value, QdFileHandle *stream) {
  return ReadBigEndian(r_value, stream);
}
QdIoStatus QdIoWriteUInt8(uint8_t value, QdFileHandle *stream) {
  return WriteBigEndian(value, stream);
}
// Signed values are written through the unsigned type of the same width, which keeps their bits:
// -1 is stored as the byte 0xFF.
QdIoStatus QdIoWriteInt8(int8_t value, QdFileHandle *stream) {
  return WriteBigEndian(uint8_t(value), stream);
}
QdIoStatus QdIoWriteUInt16(uint16_t value, QdFileHandle *stream) {
  return WriteBigEndian(value, stream);
}
QdIoStatus QdIoWriteInt16(int16_t value, QdFileHandle *stream) {
  return WriteBigEndian(uint16_t(value), stream);
}
QdIoStatus QdIoWriteUInt32(uint32_t value, QdFileHandle *stream) {
  return WriteBigEndian(value, stream);
}
QdIoStatus QdIoWriteInt32(int32_t value, QdFileHandle *stream) {
  return WriteBigEndian(uint32_t(value), stream);
}

// Reals travel in host order, unswapped, as the format has always stored them.
QdIoStatus QdIoReadFloat64(double *r_value, QdFileHandle *stream) {
  // Read into a local so that a failed read leaves the caller's value alone.
  double value;
  if (QdOsReadFixed(&value, sizeof value, stream) != kQdOsStatusNormal) return kQdIoStatusError;
  *r_value = value;
  return kQdIoStatusNormal;
}
// This layout differs from the object record streams, which store reals as big-endian integers, so
// on a little-endian host the two cannot read each other's reals.
QdIoStatus QdIoWriteFloat64(double value, QdFileHandle *stream) {
  return FromOs(QdOsWrite(&value, sizeof value, 1, stream));
}
QdIoStatus QdIoWriteFloat32(float value, QdFileHandle *stream) {
  return FromOs(QdOsWrite(&value, sizeof value, 1, stream));
}

// Channels are stored as red, green and blue, 16 bits each. The caller's colour is set only once
// all three have been read.
QdIoStatus QdIoReadColor(QdColor *r_color, QdFileHandle *stream) {
  QdColor color;
  QdIoStatus status = QdIoReadUInt16(&color.red, stream);
  if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&color.green, stream);
  if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&color.blue, stream);
  if (status == kQdIoStatusNormal) *r_color = color;
  return status;
}

QdIoStatus QdIoWriteColor(const QdColor &color, QdFileHandle *stream) {
  QdIoStatus status = QdIoWriteUInt16(color.red, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(color.green, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(color.blue, stream);
  return status;
}

// Lengths take two or four bytes. A clear top bit in the first half means that it is the whole
// length; a set one means that a second half follows, holding the bits from 15 upwards. For
// example, 0xA345 and then 0x0002 give 0x10000 | 0x2345 = 0x12345.
QdIoStatus QdIoReadCompactLength(uint32_t *r_length, QdFileHandle *stream) {
  uint16_t first;
  QdIoStatus status = QdIoReadUInt16(&first, stream);
  if (status != kQdIoStatusNormal) return status;
  if ((first & 0x8000) == 0) {
    *r_length = first;
    return kQdIoStatusNormal;
  }
  uint16_t second;
  status = QdIoReadUInt16(&second, stream);
  if (status != kQdIoStatusNormal) return status;
  *r_length = (uint32_t(second) << 15) | (first & 0x7FFF);
  return kQdIoStatusNormal;
}

// Lengths from 0x4000 to 0x7FFF also take the long form, with a second half of zero, and read back
// unchanged.
QdIoStatus QdIoWriteCompactLength(uint32_t length, QdFileHandle *stream) {
  if (length <= 0x3FFF) return QdIoWriteUInt16(uint16_t(length), stream);
  // The two halves carry 15 + 16 = 31 bits, so anything larger is refused before a byte is
  // written.
  if (length >= 0x80000000u) return kQdIoStatusError;
  // Setting the marker overwrites bit 15 of the length, but no information is lost because the
  // second half starts at that very bit.
  QdIoStatus status = QdIoWriteUInt16(uint16_t(length | 0x8000), stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(uint16_t(length >> 15), stream);
  return status;
}

// Reads a count of 1, 2 or 4 bytes and then that many bytes into a block that the caller must
// free. The outputs are set only on success, and an empty string gives null bytes, so callers have
// to allow for null.
QdIoStatus QdIoReadCString(char **r_bytes, uint32_t *r_length, uint32_t width, bool terminator,
                           bool map, QdFileHandle *stream) {
  uint32_t n = 0;
  QdIoStatus status = kQdIoStatusNormal;
  if (width == 1) {
    uint8_t prefix;
    status = QdIoReadUInt8(&prefix, stream);
    n = prefix;
  } else if (width == 2) {
    uint16_t prefix;
    status = QdIoReadUInt16(&prefix, stream);
    n = prefix;
  } else if (width == 4) {
    status = QdIoReadUInt32(&n, stream);
  }
  if (status != kQdIoStatusNormal) return status;
  // A count of zero has no terminator after it. Returning here also keeps the n - 1 below from
  // wrapping round.
  if (n == 0) {
    *r_bytes = nullptr;
    *r_length = 0;
    return kQdIoStatusNormal;
  }
  // The count comes from the file: it must fit in what the file still holds.
  if (n > QdOsGetRemaining(stream)) return kQdIoStatusError;
  void *block = nullptr;
  // One byte more than the count is allocated so that text stored without a terminator can still
  // be given one.
  if (!QdMemoryAllocate(size_t(n) + 1, &block)) return kQdIoStatusError;
  char *bytes = static_cast<char *>(block);
  if (QdOsReadFixed(bytes, n, stream) != kQdOsStatusNormal) {
    QdMemoryDeallocate(bytes);
    return kQdIoStatusError;
  }
  // The stored count includes the terminator: a count of 6 for "hello" gives a length of 5. The
  // byte in the terminator's place is overwritten with zero whatever the file held, so the text is
  // closed in memory in either form.
  uint32_t length = terminator ? n - 1 : n;
  bytes[length] = '\0';
  bytes[n] = '\0';
  // Only the text is mapped, in place, and its length does not change.
  if (map) QdCharsetMapToNative(reinterpret_cast<uint8_t *>(bytes), length);
  *r_bytes = bytes;
  *r_length = length;
  return kQdIoStatusNormal;
}

// The prefix covers the terminator too, so reading the whole string and dropping it leaves the
// stream right after it, whichever way it was stored.
QdIoStatus QdIoSkipCString(uint32_t width, QdFileHandle *stream) {
  // Starts as null because a failed read leaves it unset and it is still passed to the release
  // below.
  char *bytes = nullptr;
  uint32_t length;
  QdIoStatus status = QdIoReadCString(&bytes, &length, width, true, false, stream);
  QdMemoryDeallocate(bytes);
  return status;
}

// Text too long for the prefix is cut to fit without an error. With a one-byte prefix and a
// terminator, 300 bytes become a prefix of 255, 254 bytes of text and a zero.
QdIoStatus QdIoWriteCString(const char *bytes, uint32_t length, uint32_t width, bool terminator,
                            QdFileHandle *stream) {
  // An unsupported width is refused before anything is written, since WritePrefix would treat it
  // as four bytes.
  if (width != 1 && width != 2 && width != 4) return kQdIoStatusError;
  if (bytes == nullptr) length = 0;
  // Empty text is a bare zero prefix with no terminator, the form QdIoReadCString takes as empty.
  if (length == 0) return WritePrefix(width, 0, stream);
  uint32_t limit = PrefixLimit(width, terminator);
  if (length > limit) length = limit;
  // Adding one cannot overflow, because the limit has already left room for the terminator.
  QdIoStatus status = WritePrefix(width, terminator ? length + 1 : length, stream);
  if (status == kQdIoStatusNormal) status = QdIoWriteBytes(bytes, 1, length, stream);
  if (status == kQdIoStatusNormal && terminator) status = QdIoWriteUInt8(0, stream);
  return status;
}

QdIoStatus QdIoWriteCStringLiteral(const char *text, uint32_t width, QdFileHandle *stream) {
  size_t length = text != nullptr ? strlen(text) : 0;
  // Clamped before the cast, as size_t may be wider than 32 bits and a plain cast would keep only
  // the low part of the length.
  if (length > UINT32_MAX - 1) length = UINT32_MAX - 1;
  return QdIoWriteCString(text, uint32_t(length), width, true, stream);
}

// For the five bytes "ab", zero, "cd" the result is 2. Without a zero, or with null bytes, the
// given length comes back unchanged.
uint32_t QdIoLengthBeforeZero(const char *bytes, uint32_t length) {
  const void *zero = bytes != nullptr ? memchr(bytes, 0, length) : nullptr;
  return zero != nullptr ? uint32_t(static_cast<const char *>(zero) - bytes) : length;
}

// Native strings use a prefix of the given width and may be mapped. UTF-8 strings use a compact
// length instead, so the width and the mapping play no part for them. An empty string in either
// form ends up as the shared empty string.
QdIoStatus QdIoReadString(QdStringRef *r_string, bool unicode, uint32_t width, bool mapped,
                          QdFileHandle *stream) {
  char *bytes = nullptr;
  uint32_t length = 0;
  if (!unicode) {
    QdIoStatus status = QdIoReadCString(&bytes, &length, width, true, mapped, stream);
    if (status != kQdIoStatusNormal) return status;
    return StringFromBytes(bytes, length, kQdStringEncodingNative, r_string);
  }
  QdIoStatus status = QdIoReadCompactLength(&length, stream);
  if (status != kQdIoStatusNormal) return status;
  if (length > 0) {
    // Over memory the text is made straight from the bytes in place.
    if (const uint8_t *view = stream->readView(length))
      return StringFromView(view, length, r_string);
    // The length comes from the stream, so it is checked against what is left before memory is set
    // aside for it.
    if (length > QdOsGetRemaining(stream)) return kQdIoStatusError;
    void *block = nullptr;
    if (!QdMemoryAllocate(length, &block)) return kQdIoStatusError;
    bytes = static_cast<char *>(block);
    if (QdOsReadFixed(bytes, length, stream) != kQdOsStatusNormal) {
      QdMemoryDeallocate(bytes);
      return kQdIoStatusError;
    }
  }
  // From here StringFromBytes owns the block and frees it, or gives the empty string when the
  // length was zero and no block was made.
  return StringFromBytes(bytes, length, kQdStringEncodingUTF8, r_string);
}

// Must choose the same form as QdIoReadString does for the same flag and width, because nothing in
// the bytes tells the two forms apart.
QdIoStatus QdIoWriteString(QdStringRef string, bool unicode, uint32_t width, QdFileHandle *stream) {
  if (!unicode) {
    return WriteConverted(string, kQdStringEncodingNative, [&](const char *bytes, uint32_t n) {
      return QdIoWriteCString(bytes, n, width, true, stream);
    });
  }
  return WriteConverted(string, kQdStringEncodingUTF8, [&](const char *bytes, uint32_t n) {
    QdIoStatus status = QdIoWriteCompactLength(n, stream);
    // Empty text is fully described by its zero length, so no write follows it.
    if (status == kQdIoStatusNormal && n > 0) status = QdIoWriteBytes(bytes, 1, n, stream);
    return status;
  });
}

// The bytes remain the caller's, and the string is set only when true is returned.
bool QdIoCreateStringWithUtf8(const uint8_t *bytes, uint32_t length, QdStringRef *r_string) {
  return StringFromView(bytes, length, r_string) == kQdIoStatusNormal;
}

QdIoStatus QdIoReadName(QdNameRef *r_name, bool unicode, uint32_t width, bool mapped,
                        QdFileHandle *stream) {
  QdStringRef string = nullptr;
  QdIoStatus status = QdIoReadString(&string, unicode, width, mapped, stream);
  return NameFromString(status, string, r_name);
}

// A null name is stored as an empty string, so the two cannot be told apart when read back.
QdIoStatus QdIoWriteName(QdNameRef name, bool unicode, uint32_t width, QdFileHandle *stream) {
  return QdIoWriteString(name != nullptr ? QdNameGetString(name) : nullptr, unicode, width, stream);
}

// Both forms use the same prefixed and terminated layout; the flag only says how the text bytes
// are decoded. UTF-16 is never mapped, since the mapping works byte by byte and would change the
// halves of code units.
QdIoStatus QdIoReadStringWithEncoding(QdStringRef *r_string, bool utf16, uint32_t width,
                                      bool mapped, QdFileHandle *stream) {
  char *bytes = nullptr;
  uint32_t length = 0;
  QdIoStatus status = QdIoReadCString(&bytes, &length, width, true, !utf16 && mapped, stream);
  if (status != kQdIoStatusNormal) return status;
  // UTF-16 text needs two bytes for each unit, so an odd length cannot be valid. The block is
  // freed here because it has not yet been handed to StringFromBytes.
  if (utf16 && length % 2 != 0) {
    QdMemoryDeallocate(bytes);
    return kQdIoStatusError;
  }
  return StringFromBytes(bytes, length, utf16 ? kQdStringEncodingUTF16BE : kQdStringEncodingNative,
                         r_string);
}

QdIoStatus QdIoWriteStringWithEncoding(QdStringRef string, bool utf16, uint32_t width,
                                       QdFileHandle *stream) {
  if (!utf16) return QdIoWriteString(string, false, width, stream);
  // The text is stored as big-endian UTF-16 on every host. With a one-byte prefix, 200 units are
  // 400 bytes and are cut to 254, which is 127 whole units. The terminator added after them is a
  // single byte, counted in the prefix.
  return WriteConverted(string, kQdStringEncodingUTF16BE, [&](const char *bytes, uint32_t n) {
    // A cut must not split a code unit.
    uint32_t limit = PrefixLimit(width, true) & ~1u;
    return QdIoWriteCString(bytes, n < limit ? n : limit, width, true, stream);
  });
}

// The string and name steps are the same as in QdIoReadName; only the decoding of the text
// differs.
QdIoStatus QdIoReadNameWithEncoding(QdNameRef *r_name, bool utf16, uint32_t width, bool mapped,
                                    QdFileHandle *stream) {
  QdStringRef string = nullptr;
  QdIoStatus status = QdIoReadStringWithEncoding(&string, utf16, width, mapped, stream);
  return NameFromString(status, string, r_name);
}

QdIoStatus QdIoReadCStringUtf8(QdStringRef *r_string, uint32_t width, QdFileHandle *stream) {
  char *bytes = nullptr;
  uint32_t length = 0;
  QdIoStatus status = QdIoReadCString(&bytes, &length, width, true, false, stream);
  if (status != kQdIoStatusNormal) return status;
  // The length is taken again up to the first zero, so bytes after a zero inside the stored text
  // are dropped. The search ends within the block because QdIoReadCString closes the text with a
  // zero. Empty text comes back as null and must not reach strlen.
  if (bytes != nullptr) length = uint32_t(strlen(bytes));
  return StringFromBytes(bytes, length, kQdStringEncodingUTF8, r_string);
}

// The width limits the UTF-8 bytes, not the characters, so text outside ASCII reaches the cut in
// QdIoWriteCString sooner.
QdIoStatus QdIoWriteStringAsUtf8CString(QdStringRef string, uint32_t width, QdFileHandle *stream) {
  // The reader decodes up to the first zero byte, so the text is written up to it.
  return WriteConverted(string, kQdStringEncodingUTF8, [&](const char *bytes, uint32_t n) {
    return QdIoWriteCString(bytes, QdIoLengthBeforeZero(bytes, n), width, true, stream);
  });
}

QdIoStatus QdIoReadRemainingData(QdDataRef *r_data, QdFileHandle *stream) {
  uint64_t left = QdOsGetRemaining(stream);
  // The data object is given a 32-bit length, so a longer rest is refused before any memory is
  // allocated.
  if (left > UINT32_MAX) return kQdIoStatusError;
  void *block = nullptr;
  // At least one byte is requested, so an exhausted stream still yields a block and becomes empty
  // data.
  if (!QdMemoryAllocate(left > 0 ? left : 1, &block)) return kQdIoStatusError;
  uint64_t read = 0;
  if (left > 0) QdOsRead(block, left, &read, stream);
  QdDataRef data = nullptr;
  // The size is the number of bytes that were read, not the number expected. On success the data
  // object owns the block; on failure it is still ours to free.
  if (!QdDataCreateWithBytesAndRelease(static_cast<uint8_t *>(block), uint32_t(read), &data)) {
    QdMemoryDeallocate(block);
    return kQdIoStatusError;
  }
  *r_data = data;
  return kQdIoStatusNormal;
}

// Reads a full buffer ahead, cuts it at the end of the line and seeks back over the surplus, so
// the stream must allow seeking. The line feed that ends the line is not part of the result. A
// call that reads nothing gives an empty string and reports the end of the stream.
QdIoStatus QdIoReadTextLine(char *buffer, uint32_t capacity, QdFileHandle *stream) {
  if (capacity == 0) return kQdIoStatusError;
  uint64_t read = 0;
  QdOsStatus status = QdOsRead(buffer, capacity, &read, stream);
  if (status == kQdOsStatusError) return kQdIoStatusError;
  if (read == 0) {
    buffer[0] = '\0';
    return kQdIoStatusEof;
  }
  // A full buffer gives up its last byte to the terminator; a short read (the stream's end)
  // leaves room after the last byte, so a final line without a line feed stays whole.
  buffer[read < capacity ? read : capacity - 1] = '\0';
  // Line feeds at the start do not end the line; they stay in the buffer before the text. After
  // them the line runs up to the next line feed or zero byte.
  uint64_t end = 0;
  while (end < read && buffer[end] == '\n') ++end;
  while (end < read && buffer[end] != '\n' && buffer[end] != '\0') ++end;
  if (end < read) buffer[end] = '\0';
  // One more than the line's length, to pass the line feed. With a capacity of 16 and "ab", a line
  // feed and "cdefgh" in the stream, 9 bytes are read, 3 are consumed and the seek goes back by 6.
  // A last line without a line feed gives a value above the bytes read, and no seek is made.
  uint64_t consumed = end + 1;
  if (consumed < read && !QdOsSeekRelative(stream, int64_t(consumed) - int64_t(read)))
    return kQdIoStatusError;
  return kQdIoStatusNormal;
}

// Values without a case of their own, 0 and 1 among them, are treated as native text, so an
// unknown kind is not reported as an error.
QdStringEncoding QdIoStringEncodingForFileEncoding(uint32_t kind) {
  switch (kind) {
    case 2:
      return kQdStringEncodingUTF8;
    case 3:
      return kQdStringEncodingUTF16;
    case 4:
      return kQdStringEncodingUTF16LE;
    case 5:
      return kQdStringEncodingUTF16BE;
    case 6:
      return kQdStringEncodingUTF32;
    case 7:
      return kQdStringEncodingUTF32LE;
    case 8:
      return kQdStringEncodingUTF32BE;
    default:
      return kQdStringEncodingNative;
  }
}
