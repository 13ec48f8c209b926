// Stack-file headers and the text encodings of script-only stack files.
#include "engine/stack/stack_file_header.h"

#include <cstring>
#include <vector>
#include <utility>

const char kQdStackFileTextHeader[] =
    "#!/bin/sh\n# Quilldex 2.4 stack\n# The following is not ASCII text,\n"
    "# so now would be a good time to q out of more\f\nexec qd $0 \"$@\"\n";

namespace {

const char kMarker[] = "# Quilldex ";
const uint8_t kTagPrefix[4] = {'Q', 'U', 'A', 'V'};

int VersionDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 36;
  return -1;
}

// The text header padded with zeros to its size in the file.
struct TextHeader {
  uint8_t bytes[kQdStackFileTextHeaderSize] = {};
  TextHeader() { memcpy(bytes, kQdStackFileTextHeader, sizeof kQdStackFileTextHeader - 1); }
};

QdStringRef MakeMessage(const char *text) {
  QdStringRef message = nullptr;
  return QdStringCreateWithCString(text, &message) ? message : nullptr;
}

}  // namespace

bool QdStackFileParseVersionTag(const uint8_t *bytes, uint32_t *r_version) {
  if (memcmp(bytes, kTagPrefix, sizeof kTagPrefix) != 0) return false;
  uint32_t version = 0;
  for (int i = 4; i < 8; ++i) {
    int digit = VersionDigit(bytes[i]);
    if (digit < 0) return false;
    version = version * 10 + uint32_t(digit);
  }
  *r_version = version;
  return true;
}

uint32_t QdStackFileNormalizeVersion(uint32_t version) {
  if (version >= kQdStackFileVersion8100) return kQdStackFileVersion8100;
  if (version >= kQdStackFileVersion8000) return kQdStackFileVersion8000;
  if (version >= kQdStackFileVersion7000) return kQdStackFileVersion7000;
  if (version >= kQdStackFileVersion5500) return kQdStackFileVersion5500;
  if (version >= kQdStackFileVersion2700) return kQdStackFileVersion2700;
  return version;
}

const uint8_t *QdStackFileMakeHeader(uint32_t version, uint32_t *r_size) {
  static const uint8_t kTags[5][8] = {{'Q', 'U', 'A', 'V', '8', '1', '0', '0'},
                                      {'Q', 'U', 'A', 'V', '8', '0', '0', '0'},
                                      {'Q', 'U', 'A', 'V', '7', '0', '0', '0'},
                                      {'Q', 'U', 'A', 'V', '5', '5', '0', '0'},
                                      {'Q', 'U', 'A', 'V', '2', '7', '0', '0'}};
  static const TextHeader kText;
  *r_size = 8;
  switch (QdStackFileNormalizeVersion(version)) {
    case kQdStackFileVersion8100:
      return kTags[0];
    case kQdStackFileVersion8000:
      return kTags[1];
    case kQdStackFileVersion7000:
      return kTags[2];
    case kQdStackFileVersion5500:
      return kTags[3];
    case kQdStackFileVersion2700:
      return kTags[4];
    default:
      *r_size = kQdStackFileTextHeaderSize;
      return kText.bytes;
  }
}

QdIoStatus QdStackFileReadHeader(QdFileHandle *stream, uint32_t *r_version,
                                 QdStringRef *r_message) {
  uint8_t header[kQdStackFileTextHeaderSize + 1] = {};
  if (QdIoReadBytes(header, 8, stream) != kQdIoStatusNormal) return kQdIoStatusError;
  if (QdStackFileParseVersionTag(header, r_version)) return kQdIoStatusNormal;
  if (QdIoReadBytes(header + 8, kQdStackFileTextHeaderSize - 8, stream) != kQdIoStatusNormal)
    return kQdIoStatusError;
  // The header is read as a zero-terminated text; the extra byte guarantees the terminator.
  const char *text = reinterpret_cast<const char *>(header);
  const char *marker = strstr(text, kMarker);
  if (marker == nullptr) return kQdIoStatusError;
  size_t at = size_t(marker - text);
  // The marker must begin a line that a line feed alone ended: a carriage return before it
  // means a text-mode transfer rewrote the binary file. A marker at the very start has no
  // line before it to test and is not a header as written.
  if (at >= 1 && text[at - 1] == '\n' && (at < 2 || text[at - 2] != '\r')) {
    int major = text[at + 11] - '0', minor = text[at + 13] - '0';
    if (major < 0 || major > 9 || minor < 0 || minor > 9) return kQdIoStatusError;
    *r_version = uint32_t(major * 1000 + minor * 100);
    return kQdIoStatusNormal;
  }
  if (r_message != nullptr)
    QdValueRelease(std::exchange(*r_message,
                                 MakeMessage("stack was corrupted by a non-binary file transfer")));
  return kQdIoStatusError;
}

void QdScriptOnlyDetectEncoding(const uint8_t *bytes, uint64_t length, QdStringEncoding *r_encoding,
                                uint32_t *r_mark_size) {
  auto begins = [&](std::initializer_list<uint8_t> mark) {
    return length >= mark.size() && memcmp(bytes, mark.begin(), mark.size()) == 0;
  };
  // The UTF-32 little-endian mark begins with the UTF-16 one, so it is tested first.
  if (begins({0xFF, 0xFE, 0x00, 0x00})) {
    *r_encoding = kQdStringEncodingUTF32LE, *r_mark_size = 4;
  } else if (begins({0x00, 0x00, 0xFE, 0xFF})) {
    *r_encoding = kQdStringEncodingUTF32BE, *r_mark_size = 4;
  } else if (begins({0xEF, 0xBB, 0xBF})) {
    *r_encoding = kQdStringEncodingUTF8, *r_mark_size = 3;
  } else if (begins({0xFF, 0xFE})) {
    *r_encoding = kQdStringEncodingUTF16LE, *r_mark_size = 2;
  } else if (begins({0xFE, 0xFF})) {
    *r_encoding = kQdStringEncodingUTF16BE, *r_mark_size = 2;
  } else {
    *r_encoding = kQdStringEncodingUTF8, *r_mark_size = 0;
  }
}

bool QdScriptOnlyDecodeText(const uint8_t *bytes, uint64_t length, QdStringRef *r_text,
                            uint32_t *r_line_ending) {
  QdStringEncoding encoding;
  uint32_t mark = 0;
  QdScriptOnlyDetectEncoding(bytes, length, &encoding, &mark);
  uint64_t count = length - mark;
  if (count > UINT32_MAX) return false;
  uint32_t unit = encoding == kQdStringEncodingUTF32LE || encoding == kQdStringEncodingUTF32BE ? 4
                  : encoding == kQdStringEncodingUTF16LE || encoding == kQdStringEncodingUTF16BE
                      ? 2
                      : 1;
  if (count % unit != 0) return false;
  QdAutoRef<QdStringRef> raw;
  if (count == 0) {
    raw = QdAutoRef<QdStringRef>::Retained(kQdEmptyString);
  } else if (mark == 0) {
    // Without a mark the text is UTF-8, save where its bytes are not: those are native text,
    // as files written by older versions are.
    std::vector<char16_t> units(count);
    const uint32_t made = QdUnicodeConvertFromUtf8OrNative(bytes, uint32_t(count), units.data());
    if (!QdStringCreateWithChars(units.data(), made, &raw)) return false;
  } else if (!QdStringCreateWithBytes(bytes + mark, uint32_t(count), encoding, false, &raw)) {
    return false;
  }
  QdStringRef text = nullptr;
  QdStringLineEndingStyle style = kQdStringLineEndingStyleLF;
  if (!QdStringNormalizeLineEndings(raw, kQdStringLineEndingStyleLF, 0, &text, &style))
    return false;
  *r_text = text;
  *r_line_ending = style;
  return true;
}
