// Filters between data and text: base64 (RFC 4648 alphabet, 72-character lines), gzip files
// (RFC 1952 members) deflated and inflated by libdeflate over whole buffers, and URL encoding
// of UTF-8 bytes.
#include <libdeflate.h>

#include <string.h>

#include "foundation/api/byte_order.h"
#include "foundation/api/data.h"
#include "foundation/api/error.h"
#include "foundation/api/filter.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/api/value.h"

namespace {

constexpr uint32_t kBase64LineLength = 72;
constexpr size_t kGzipHeaderSize = 10;
constexpr size_t kGzipTrailerSize = 8;

constexpr uint8_t kGzipFlagHeaderCrc = 0x02;
constexpr uint8_t kGzipFlagExtra = 0x04;
constexpr uint8_t kGzipFlagName = 0x08;
constexpr uint8_t kGzipFlagComment = 0x10;
constexpr uint8_t kGzipFlagsReserved = 0xE0;

// A block from the foundation allocator, freed on scope exit unless released to a new owner.
class Block {
 public:
  Block() = default;
  Block(const Block &) = delete;
  Block &operator=(const Block &) = delete;
  ~Block() { QdMemoryDeallocate(bytes_); }

  bool allocate(size_t size) {
    void *block;
    if (!QdMemoryAllocate(size, &block)) return false;
    bytes_ = static_cast<uint8_t *>(block);
    return true;
  }
  bool resize(size_t size) {
    void *block;
    if (!QdMemoryReallocate(bytes_, size, &block)) return false;
    bytes_ = static_cast<uint8_t *>(block);
    return true;
  }
  // Hands a block of the given size to a foundation allocator owner (shrunk to fit).
  bool releaseAsData(uint32_t count, QdDataRef *r_data) {
    if (count == 0) {
      *r_data = static_cast<QdDataRef>(QdValueRetain(kQdEmptyData));
      return true;
    }
    if (!resize(count)) return false;
    if (!QdDataCreateWithBytesAndRelease(bytes_, count, r_data)) return false;
    bytes_ = nullptr;
    return true;
  }
  // Native text of count characters; the block must hold count + 1 bytes.
  bool releaseAsNativeString(uint32_t count, QdStringRef *r_string) {
    if (!resize(size_t{count} + 1)) return false;
    bytes_[count] = 0;
    char *chars = reinterpret_cast<char *>(bytes_);
    if (!QdStringCreateWithNativeCharBufferAndRelease(chars, count, count + 1, r_string))
      return false;
    bytes_ = nullptr;
    return true;
  }

  // Takes over a block from the foundation allocator.
  void adopt(void *block) {
    QdMemoryDeallocate(bytes_);
    bytes_ = static_cast<uint8_t *>(block);
  }
  // Takes over a string's text as convert gives it, with its length in bytes.
  bool adoptText(bool (*convert)(QdStringRef, char **, uint32_t *), QdStringRef string,
                 uint32_t *r_count) {
    char *chars;
    if (!convert(string, &chars, r_count)) return false;
    adopt(chars);
    return true;
  }
  uint8_t *bytes() const { return bytes_; }

 private:
  uint8_t *bytes_ = nullptr;
};

// Values of base64 characters by native code: 0-63 for the alphabet, kBase64End for the
// characters that end the data, kBase64Skip for the rest.
constexpr uint8_t kBase64Skip = 0xFF;
constexpr uint8_t kBase64End = 0xFE;

struct Base64Table {
  uint8_t values[256];
  constexpr Base64Table() : values() {
    for (int c = 0; c < 256; ++c) values[c] = kBase64Skip;
    for (int i = 0; i < 26; ++i) {
      values['A' + i] = static_cast<uint8_t>(i);
      values['a' + i] = static_cast<uint8_t>(26 + i);
    }
    for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<uint8_t>(52 + i);
    values[static_cast<uint8_t>('+')] = 62;
    values[static_cast<uint8_t>('/')] = 63;
    values[static_cast<uint8_t>('=')] = kBase64End;
    values[0] = kBase64End;
  }
};

constexpr Base64Table kBase64Values;

// The offset of the deflate stream after a member's header, or false when the header runs
// past the end of the data.
bool SkipGzipHeader(const uint8_t *bytes, size_t count, size_t *r_offset) {
  uint8_t flags = bytes[3];
  size_t p = kGzipHeaderSize;
  if ((flags & kGzipFlagExtra) != 0) {
    if (count < p + 2) return false;
    p += 2 + (size_t{bytes[p]} | size_t{bytes[p + 1]} << 8);
  }
  static const uint8_t kTextFields[] = {kGzipFlagName, kGzipFlagComment};
  for (uint8_t flag : kTextFields) {
    if ((flags & flag) == 0) continue;
    if (p >= count) return false;
    const void *end = memchr(bytes + p, 0, count - p);
    if (end == nullptr) return false;
    p = static_cast<const uint8_t *>(end) - bytes + 1;
  }
  if ((flags & kGzipFlagHeaderCrc) != 0) p += 2;
  if (p > count) return false;
  *r_offset = p;
  return true;
}

// Takes over a string's native text and allocates an output block as long, the most that
// decoding it can write.
bool StartDecoding(QdStringRef string, Block *text, uint32_t *r_count, Block *output) {
  return text->adoptText(QdStringConvertToNative, string, r_count) && output->allocate(*r_count);
}

// The compressor and decompressor of the calling thread, made on first use; libdeflate's
// states are not safe to share between threads.
struct DeflateCoders {
  libdeflate_compressor *compressor = nullptr;
  libdeflate_decompressor *decompressor = nullptr;
  ~DeflateCoders() {
    libdeflate_free_compressor(compressor);
    libdeflate_free_decompressor(decompressor);
  }
};

DeflateCoders &Coders() {
  thread_local DeflateCoders coders;
  return coders;
}

// Level 6, zlib's default, the level members have always been compressed at.
constexpr int kDeflateLevel = 6;

uint32_t Crc32(const uint8_t *bytes, size_t count) {
  return libdeflate_crc32(0, bytes, count);
}

// Whether the bytes start like a member this module reads.
bool IsMemberStart(const uint8_t *bytes, size_t count) {
  return count >= kGzipHeaderSize && bytes[0] == 0x1F && bytes[1] == 0x8B && bytes[2] == 0x08 &&
         (bytes[3] & kGzipFlagsReserved) == 0;
}

bool IsUrlSafe(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
         c == '-' || c == '.' || c == '_';
}

int HexValue(uint8_t c) {
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

extern "C" {

bool QdFilterEncodeBase64(QdDataRef data, QdStringRef *r_string) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const uint8_t *input = QdDataGetBytePtr(data);
  uint64_t count = QdDataGetLength(data);

  // Sized in advance for the text and its line feeds, then shrunk to the result.
  uint64_t capacity = count / 54 + 4 * count / 3 + 5;
  if (capacity > UINT32_MAX) return QdErrorThrowOutOfMemory();
  Block output;
  if (!output.allocate(capacity)) return false;
  char *out = reinterpret_cast<char *>(output.bytes());

  uint32_t written = 0, line = 0;
  for (uint64_t i = 0; i < count; i += 3) {
    uint64_t left = count - i;
    uint32_t group = uint32_t{input[i]} << 16;
    if (left > 1) group |= uint32_t{input[i + 1]} << 8;
    if (left > 2) group |= input[i + 2];
    out[written++] = kAlphabet[group >> 18];
    out[written++] = kAlphabet[(group >> 12) & 63];
    out[written++] = left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    out[written++] = left > 2 ? kAlphabet[group & 63] : '=';
    line += 4;
    if (line == kBase64LineLength) {
      out[written++] = '\n';
      line = 0;
    }
  }
  return output.releaseAsNativeString(written, r_string);
}

bool QdFilterDecodeBase64(QdStringRef string, QdDataRef *r_data) {
  Block text, output;
  uint32_t count;
  if (!StartDecoding(string, &text, &count, &output)) return false;
  const uint8_t *in = text.bytes();
  uint8_t *out = output.bytes();

  uint32_t written = 0, group = 0, filled = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t value = kBase64Values.values[in[i]];
    if (value == kBase64Skip) continue;
    if (value == kBase64End) break;
    group = group << 6 | value;
    if (++filled == 4) {
      out[written++] = static_cast<uint8_t>(group >> 16);
      out[written++] = static_cast<uint8_t>(group >> 8);
      out[written++] = static_cast<uint8_t>(group);
      group = filled = 0;
    }
  }
  // The group in progress is completed with zero values.
  if (filled >= 2) {
    group <<= 6 * (4 - filled);
    out[written++] = static_cast<uint8_t>(group >> 16);
    if (filled == 3) out[written++] = static_cast<uint8_t>(group >> 8);
  }
  return output.releaseAsData(written, r_data);
}

bool QdFilterCompress(QdDataRef data, QdDataRef *r_data) {
  const uint8_t *input = QdDataGetBytePtr(data);
  uint32_t count = QdDataGetLength(data);
  DeflateCoders &coders = Coders();
  if (coders.compressor == nullptr) coders.compressor = libdeflate_alloc_compressor(kDeflateLevel);
  if (coders.compressor == nullptr) return QdErrorThrowOutOfMemory();

  uint64_t block_size = uint64_t{count} + 30;
  block_size += block_size / 999;
  uint64_t bound = libdeflate_deflate_compress_bound(coders.compressor, count) + kGzipHeaderSize +
                   kGzipTrailerSize;
  if (block_size < bound) block_size = bound;
  if (block_size > UINT32_MAX) block_size = UINT32_MAX;
  Block output;
  if (!output.allocate(block_size)) return false;
  uint8_t *out = output.bytes();

  static const uint8_t kHeader[kGzipHeaderSize] = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x03};
  memcpy(out, kHeader, sizeof kHeader);
  size_t deflated = 2;
  if (count == 0) {
    // No data is one empty final block of fixed codes, the shortest stream there is.
    out[kGzipHeaderSize] = 0x03;
    out[kGzipHeaderSize + 1] = 0x00;
  } else {
    deflated = libdeflate_deflate_compress(coders.compressor, input, count, out + kGzipHeaderSize,
                                           block_size - kGzipHeaderSize - kGzipTrailerSize);
    if (deflated == 0) return false;
  }

  uint8_t *trailer = out + kGzipHeaderSize + deflated;
  QdWriteLE32(trailer, Crc32(input, count));
  QdWriteLE32(trailer + 4, count);
  return output.releaseAsData(static_cast<uint32_t>(deflated + kGzipHeaderSize + kGzipTrailerSize),
                              r_data);
}

bool QdFilterIsCompressed(QdDataRef data) {
  return IsMemberStart(QdDataGetBytePtr(data), QdDataGetLength(data));
}

// A gzip file is a series of members; each inflates to the bytes its own trailer describes,
// and the file holds their concatenation. Bytes after a member that do not start another fail.
bool QdFilterDecompress(QdDataRef data, QdDataRef *r_data) {
  if (!QdFilterIsCompressed(data)) return false;
  const uint8_t *bytes = QdDataGetBytePtr(data);
  size_t count = QdDataGetLength(data);
  size_t offset;
  if (!SkipGzipHeader(bytes, count, &offset) || count < offset + kGzipTrailerSize) return false;
  DeflateCoders &coders = Coders();
  if (coders.decompressor == nullptr) coders.decompressor = libdeflate_alloc_decompressor();
  if (coders.decompressor == nullptr) return QdErrorThrowOutOfMemory();

  // The last trailer's size only sizes the first buffer (it is the whole size for a file of
  // one member), and not beyond what the stream could yield: inflating gives at most about
  // 1032 bytes per input byte.
  uint64_t capacity = QdReadLE32(bytes + count - 4);
  uint64_t plausible = uint64_t{count - offset - kGzipTrailerSize} * 1032 + 64;
  if (capacity > plausible) capacity = plausible;
  if (capacity < 64) capacity = 64;
  if (capacity > UINT32_MAX) capacity = UINT32_MAX;
  Block output;
  if (!output.allocate(capacity)) return false;

  uint64_t produced = 0;
  size_t member = 0;
  for (;;) {
    if (member != 0) {
      if (!IsMemberStart(bytes + member, count - member) ||
          !SkipGzipHeader(bytes + member, count - member, &offset) ||
          count - member < offset + kGzipTrailerSize)
        return false;
      offset += member;
    }
    size_t used = 0, made = 0;
    for (;;) {
      libdeflate_result result = libdeflate_deflate_decompress_ex(
          coders.decompressor, bytes + offset, count - offset - kGzipTrailerSize,
          output.bytes() + produced, capacity - produced, &used, &made);
      if (result == LIBDEFLATE_SUCCESS) break;
      if (result != LIBDEFLATE_INSUFFICIENT_SPACE) return false;  // bad or truncated data
      if (capacity == UINT32_MAX) return false;                   // more than a data value can hold
      uint64_t grown = capacity * 2;
      if (grown > UINT32_MAX) grown = UINT32_MAX;
      if (!output.resize(grown)) return false;  // out of memory, pending
      capacity = grown;
    }
    const uint8_t *trailer = bytes + offset + used;
    if (Crc32(output.bytes() + produced, made) != QdReadLE32(trailer) ||
        static_cast<uint32_t>(made) != QdReadLE32(trailer + 4))
      return false;
    produced += made;
    member = offset + used + kGzipTrailerSize;
    if (member == count) break;
  }
  return output.releaseAsData(static_cast<uint32_t>(produced), r_data);
}

bool QdFilterUrlEncode(QdStringRef string, bool utf8, QdStringRef *r_string) {
  Block text;
  uint32_t count;
  if (!text.adoptText(utf8 ? QdStringConvertToUTF8 : QdStringConvertToNative, string, &count))
    return false;
  const uint8_t *in = text.bytes();

  uint64_t size = 0;
  for (uint32_t i = 0; i < count; ++i)
    size += IsUrlSafe(in[i]) || in[i] == ' ' ? 1 : in[i] == '\n' ? 6 : 3;
  if (size >= UINT32_MAX) return QdErrorThrowOutOfMemory();
  Block output;
  if (!output.allocate(size + 1)) return false;

  static const char kHex[] = "0123456789ABCDEF";
  char *out = reinterpret_cast<char *>(output.bytes());
  uint32_t written = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t c = in[i];
    if (IsUrlSafe(c)) {
      out[written++] = static_cast<char>(c);
    } else if (c == ' ') {
      out[written++] = '+';
    } else if (c == '\n') {
      memcpy(out + written, "%0D%0A", 6);
      written += 6;
    } else {
      out[written++] = '%';
      out[written++] = kHex[c >> 4];
      out[written++] = kHex[c & 15];
    }
  }
  return output.releaseAsNativeString(written, r_string);
}

bool QdFilterUrlDecode(QdStringRef string, bool utf8, QdStringRef *r_string) {
  Block text, output;
  uint32_t count;
  if (!StartDecoding(string, &text, &count, &output)) return false;
  const uint8_t *in = text.bytes();
  uint8_t *out = output.bytes();
  uint32_t written = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t c = in[i];
    if (c == '%') {
      // Both digits are consumed; a missing one counts as a non-digit and ends the text.
      bool complete = count - i > 2;
      int high = i + 1 < count ? HexValue(in[i + 1]) : 0;
      int low = i + 2 < count ? HexValue(in[i + 2]) : 0;
      uint8_t decoded = static_cast<uint8_t>(high << 4 | low);
      if (decoded != '\r') out[written++] = decoded;
      if (!complete) break;
      i += 2;
    } else if (c == '+') {
      out[written++] = ' ';
    } else if (c == '\r') {
      out[written++] = '\n';
      if (i + 1 < count && in[i + 1] == '\n') ++i;
    } else {
      out[written++] = c;
    }
  }
  return QdStringCreateWithBytes(output.bytes(), written,
                                 utf8 ? kQdStringEncodingUTF8 : kQdStringEncodingNative, false,
                                 r_string);
}

bool QdFilterEncodeURL(QdStringRef string, QdStringRef *r_string) {
  return QdFilterUrlEncode(string, true, r_string);
}

bool QdFilterDecodeURL(QdStringRef string, QdStringRef *r_string) {
  return QdFilterUrlDecode(string, true, r_string);
}

}  // extern "C"
