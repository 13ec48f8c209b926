// The data filters. The character work of base64, gzip and the UTF-8 form of URL encoding is
// the foundation's; the byte tables and the native form of URL encoding are here.
#include "engine/exec/text_filters.h"

#include <cstring>

#include "engine/stream/stream.h"

namespace {

const uint8_t kIsoToMac[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0xAD, 0xB0,
    0xB2, 0xB3, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBD, 0xC3, 0xC5, 0x1A, 0xC6, 0xD7, 0xDA, 0xDE, 0xDF,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0xF0, 0xF5, 0xE2, 0xC4, 0xE3, 0xC9, 0xA0, 0xE0, 0xF6, 0xE4, 0x01, 0xDC, 0xCE, 0xF9, 0xFA, 0xFB,
    0xFD, 0xD4, 0xD5, 0xD2, 0xD3, 0xA5, 0xD0, 0xD1, 0xF7, 0xAA, 0x02, 0xDD, 0xCF, 0xFE, 0xFF, 0xD9,
    0xCA, 0xC1, 0xA2, 0xA3, 0xDB, 0xB4, 0x03, 0xA4, 0xAC, 0xA9, 0xBB, 0xC7, 0xC2, 0x04, 0xA8, 0xF8,
    0xA1, 0xB1, 0x05, 0x06, 0xAB, 0xB5, 0xA6, 0xE1, 0xFC, 0x07, 0xBC, 0xC8, 0x0B, 0x0C, 0x0E, 0xC0,
    0xCB, 0xE7, 0xE5, 0xCC, 0x80, 0x81, 0xAE, 0x82, 0xE9, 0x83, 0xE6, 0xE8, 0xED, 0xEA, 0xEB, 0xEC,
    0x0F, 0x84, 0xF1, 0xEE, 0xEF, 0xCD, 0x85, 0x10, 0xAF, 0xF4, 0xF2, 0xF3, 0x86, 0x11, 0x12, 0xA7,
    0x88, 0x87, 0x89, 0x8B, 0x8A, 0x8C, 0xBE, 0x8D, 0x8F, 0x8E, 0x90, 0x91, 0x93, 0x92, 0x94, 0x95,
    0x13, 0x96, 0x98, 0x97, 0x99, 0x9B, 0x9A, 0xD6, 0xBF, 0x9D, 0x9C, 0x9E, 0x9F, 0x14, 0x15, 0xD8,
};

bool MapBytes(QdDataRef data, const uint8_t table[256], QdDataRef *r_data, uint32_t *r_error) {
  uint32_t length = QdDataGetLength(data);
  const uint8_t *in = QdDataGetBytePtr(data);
  QdAutoRef<QdDataRef> mapped;
  if (!QdDataCreateMutable(length, &mapped)) {
    *r_error = 0;
    return false;
  }
  uint8_t *out = QdDataGetBytePtr(mapped);
  for (uint32_t i = 0; i < length; i++) out[i] = table[in[i]];
  if (QdDataCopy(mapped, r_data)) return true;
  *r_error = 0;
  return false;
}

bool Failed(uint32_t *r_error, uint32_t error) {
  *r_error = error;
  return false;
}

bool IsUrlSafe(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
         c == '-' || c == '.' || c == '_';
}

int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

bool QdExecFiltersEvalBase64encode(QdDataRef data, QdStringRef *r_text, uint32_t *r_error) {
  return QdFilterEncodeBase64(data, r_text) || Failed(r_error, 0);
}

bool QdExecFiltersEvalBase64decode(QdStringRef text, QdDataRef *r_data, uint32_t *r_error) {
  return QdFilterDecodeBase64(text, r_data) || Failed(r_error, 0);
}

bool QdExecFiltersEvalCompress(QdDataRef data, QdDataRef *r_data, uint32_t *r_error) {
  return QdFilterCompress(data, r_data) || Failed(r_error, 115);
}

bool QdExecFiltersEvalDecompress(QdDataRef data, QdDataRef *r_data, uint32_t *r_error) {
  if (!QdFilterIsCompressed(data)) return Failed(r_error, 141);
  return QdFilterDecompress(data, r_data) || Failed(r_error, 142);
}

bool QdExecFiltersEvalIsotomac(QdDataRef data, QdDataRef *r_data, uint32_t *r_error) {
  return MapBytes(data, kIsoToMac, r_data, r_error);
}

bool QdExecFiltersEvalMactoiso(QdDataRef data, QdDataRef *r_data, uint32_t *r_error) {
  return MapBytes(data, kQdCharsetToNative, r_data, r_error);
}

bool QdFilterUrlEncode(QdStringRef text, bool utf8, QdStringRef *r_text) {
  if (utf8) return QdFilterEncodeURL(text, r_text);
  QdAutoRef<QdDataRef> bytes;
  if (!QdDataConvertStringToData(text, &bytes)) return false;
  static const char kHex[] = "0123456789ABCDEF";
  const uint8_t *in = QdDataGetBytePtr(bytes);
  uint32_t count = QdDataGetLength(bytes);
  uint64_t size = 0;
  for (uint32_t i = 0; i < count; i++) {
    size += IsUrlSafe(in[i]) || in[i] == ' ' ? 1 : in[i] == '\n' ? 6 : 3;
  }
  if (size > UINT32_MAX) return QdErrorThrowOutOfMemory();
  void *block = nullptr;
  if (!QdMemoryAllocate(static_cast<size_t>(size), &block)) return false;
  char *out = static_cast<char *>(block);
  uint32_t written = 0;
  for (uint32_t i = 0; i < count; i++) {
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
  if (QdStringCreateWithNativeCharsAndRelease(out, written, r_text)) return true;
  QdMemoryDeallocate(out);
  return false;
}

bool QdFilterUrlDecode(QdStringRef text, bool utf8, QdStringRef *r_text) {
  if (utf8) return QdFilterDecodeURL(text, r_text);
  QdAutoRef<QdDataRef> bytes;
  if (!QdDataConvertStringToData(text, &bytes)) return false;
  const uint8_t *in = QdDataGetBytePtr(bytes);
  uint32_t count = QdDataGetLength(bytes);
  // Decoding never lengthens the text.
  void *block = nullptr;
  if (!QdMemoryAllocate(count, &block)) return false;
  char *out = static_cast<char *>(block);
  uint32_t written = 0;
  for (uint32_t i = 0; i < count; i++) {
    uint8_t c = in[i];
    if (c == '%') {
      // A "%" too near the end takes the digits that are there; nothing past the text is read.
      int high = i + 1 < count ? HexValue(in[i + 1]) : 0;
      int low = i + 2 < count ? HexValue(in[i + 2]) : 0;
      char decoded = static_cast<char>(high << 4 | low);
      if (decoded != '\r') out[written++] = decoded;
      i += 2;
    } else if (c == '+') {
      out[written++] = ' ';
    } else if (c == '\r') {
      out[written++] = '\n';
      if (i + 1 < count && in[i + 1] == '\n') i++;
    } else {
      out[written++] = static_cast<char>(c);
    }
  }
  if (QdStringCreateWithNativeCharsAndRelease(out, written, r_text)) return true;
  QdMemoryDeallocate(out);
  return false;
}

bool QdExecFiltersEvalUrlencode(QdStringRef text, QdStringRef *r_text, uint32_t *r_error) {
  return QdFilterUrlEncode(text, false, r_text) || Failed(r_error, 0);
}

bool QdExecFiltersEvalUrldecode(QdStringRef text, QdStringRef *r_text, uint32_t *r_error) {
  return QdFilterUrlDecode(text, false, r_text) || Failed(r_error, 0);
}

bool QdExecFiltersEvalUniencode(QdStringRef text, QdDataRef *r_data, uint32_t *r_error) {
  return QdStringEncode(text, kQdStringEncodingUTF16, false, r_data) || Failed(r_error, 0);
}

bool QdExecFiltersEvalUnidecode(QdDataRef data, QdStringRef *r_text, uint32_t *r_error) {
  return QdStringDecode(data, kQdStringEncodingUTF16, false, r_text) || Failed(r_error, 0);
}
