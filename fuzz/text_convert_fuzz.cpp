// Feeds arbitrary bytes to the text converters behind textDecode and textEncode, and to the
// decoders of script-only stack files and "file:" URLs. UTF-8 must decode as a plain reading of
// the Unicode rules does here (each maximal ill-formed subpart one U+FFFD), well-formed UTF-8
// must come back byte for byte, and text in every encoding must survive encoding and decoding.
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/stack/stack_file_header.h"
#include "foundation/foundation.h"
#include "platform/linux-system/system_layer.h"

namespace {

// One code point from bytes[at], or -1 for the maximal ill-formed subpart there; the bytes
// taken. The ranges of the second byte follow the table of well-formed UTF-8 sequences.
size_t NextCodepoint(const uint8_t *bytes, size_t count, size_t at, int32_t *r_codepoint) {
  const uint8_t lead = bytes[at];
  if (lead < 0x80) {
    *r_codepoint = lead;
    return 1;
  }
  size_t trail = 0;
  uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    *r_codepoint = -1;
    return 1;
  }
  int32_t codepoint = lead & (0x3F >> trail);
  for (size_t k = 1; k <= trail; ++k) {
    const bool first = k == 1;
    if (at + k >= count || bytes[at + k] < (first ? low : 0x80) ||
        bytes[at + k] > (first ? high : 0xBF)) {
      *r_codepoint = -1;
      return k;
    }
    codepoint = codepoint << 6 | (bytes[at + k] & 0x3F);
  }
  *r_codepoint = codepoint;
  return trail + 1;
}

// The UTF-16 of the bytes by that reading; whether they were all well-formed.
std::u16string ExpectedUtf16(const uint8_t *bytes, size_t count, bool *r_well_formed) {
  std::u16string units;
  *r_well_formed = true;
  for (size_t at = 0; at < count;) {
    int32_t codepoint;
    at += NextCodepoint(bytes, count, at, &codepoint);
    if (codepoint < 0) {
      *r_well_formed = false;
      codepoint = 0xFFFD;
    }
    if (codepoint > 0xFFFF) {
      units += char16_t(0xD7C0 + (codepoint >> 10));
      units += char16_t(0xDC00 | (codepoint & 0x3FF));
    } else {
      units += char16_t(codepoint);
    }
  }
  return units;
}

std::u16string UnitsOf(QdStringRef string) {
  std::u16string units;
  for (uint32_t i = 0; i < QdStringGetLength(string); ++i)
    units += QdStringGetCharAtIndex(string, i);
  return units;
}

QdStringRef Decode(const uint8_t *bytes, size_t count, QdStringEncoding encoding) {
  QdStringRef text = nullptr;
  if (!QdStringCreateWithBytes(bytes, uint32_t(count), encoding, false, &text)) {
    QdErrorReset();
    return nullptr;
  }
  return text;
}

// The text's bytes in the encoding; false when it has none there (UTF-32 refuses a high
// surrogate that no low one follows).
bool TryEncode(QdStringRef text, QdStringEncoding encoding, std::string *r_bytes) {
  QdDataRef data = nullptr;
  if (!QdStringEncode(text, encoding, false, &data)) {
    QdErrorReset();
    return false;
  }
  r_bytes->assign(reinterpret_cast<const char *>(QdDataGetBytePtr(data)), QdDataGetLength(data));
  QdValueRelease(data);
  return true;
}

// UTF-8 and native text encode every text.
std::string Encode(QdStringRef text, QdStringEncoding encoding) {
  std::string bytes;
  if (!TryEncode(text, encoding, &bytes)) abort();
  return bytes;
}

void CheckUtf8(const uint8_t *bytes, size_t count) {
  bool well_formed;
  const std::u16string expected = ExpectedUtf16(bytes, count, &well_formed);
  QdStringRef text = Decode(bytes, count, kQdStringEncodingUTF8);
  if (text == nullptr || UnitsOf(text) != expected) abort();
  const std::string encoded = Encode(text, kQdStringEncodingUTF8);
  bool again_well_formed;
  ExpectedUtf16(reinterpret_cast<const uint8_t *>(encoded.data()), encoded.size(),
                &again_well_formed);
  if (!again_well_formed) abort();
  if (well_formed && encoded != std::string(reinterpret_cast<const char *>(bytes), count)) abort();
  QdValueRelease(text);
  // Mark-less stack text is the same where it is well-formed; each other byte is one character.
  std::vector<char16_t> mixed(count + 1);
  const uint32_t made = QdUnicodeConvertFromUtf8OrNative(bytes, uint32_t(count), mixed.data());
  if (well_formed && std::u16string(mixed.data(), made) != expected) abort();
  if (made > count) abort();
}

// The bytes as UTF-16 units: what a script's text may hold, lone surrogates included.
void CheckUnits(const uint8_t *bytes, size_t count) {
  std::u16string units;
  for (size_t i = 0; i + 1 < count; i += 2) units += char16_t(bytes[i] | bytes[i + 1] << 8);
  QdStringRef text = nullptr;
  if (!QdStringCreateWithChars(units.data(), uint32_t(units.size()), &text)) abort();
  // Through UTF-8 a lone surrogate becomes U+FFFD and everything else comes back.
  std::u16string expected = units;
  for (size_t i = 0; i < expected.size(); ++i) {
    const char16_t unit = expected[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < expected.size() && expected[i + 1] >= 0xDC00 &&
        expected[i + 1] <= 0xDFFF) {
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      expected[i] = 0xFFFD;
    }
  }
  const std::string utf8 = Encode(text, kQdStringEncodingUTF8);
  QdStringRef back =
      Decode(reinterpret_cast<const uint8_t *>(utf8.data()), utf8.size(), kQdStringEncodingUTF8);
  if (back == nullptr || UnitsOf(back) != expected) abort();
  QdValueRelease(back);
  QdValueRelease(text);
}

// Whatever an encoding decodes to, encoding it and decoding again gives the same text.
void CheckRoundTrips(const uint8_t *bytes, size_t count) {
  const QdStringEncoding encodings[] = {kQdStringEncodingNative,  kQdStringEncodingUTF16LE,
                                        kQdStringEncodingUTF16BE, kQdStringEncodingUTF32LE,
                                        kQdStringEncodingUTF32BE, kQdStringEncodingUTF8};
  for (QdStringEncoding encoding : encodings) {
    QdStringRef text = Decode(bytes, count, encoding);
    if (text == nullptr) continue;
    std::string encoded;
    const bool encodes = TryEncode(text, encoding, &encoded);
    if (!encodes && (encoding == kQdStringEncodingNative || encoding == kQdStringEncodingUTF8))
      abort();
    if (!encodes) {
      QdValueRelease(text);
      continue;
    }
    QdStringRef back =
        Decode(reinterpret_cast<const uint8_t *>(encoded.data()), encoded.size(), encoding);
    if (back == nullptr || UnitsOf(back) != UnitsOf(text)) abort();
    if (encoding == kQdStringEncodingNative &&
        encoded != std::string(reinterpret_cast<const char *>(bytes), count))
      abort();
    QdValueRelease(back);
    QdValueRelease(text);
  }
}

// The file readers' decoders: text with every line ending a line feed.
void CheckReaders(const uint8_t *bytes, size_t count) {
  uint32_t at = 0;
  QdStringRef text = nullptr;
  uint32_t ending = 0;
  if (QdScriptOnlyDecodeText(bytes, count, &text, &ending)) {
    if (QdStringFirstIndexOfChar(text, u'\r', 0, kQdStringOptionCompareExact, &at)) abort();
    QdValueRelease(text);
  }
  text = nullptr;
  if (QdOsDecodeTextFile(bytes, uint32_t(count), &text)) {
    if (QdStringFirstIndexOfChar(text, u'\r', 0, kQdStringOptionCompareExact, &at)) abort();
    QdValueRelease(text);
  }
  QdErrorReset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t count) {
  static bool initialized = QdInitialize();
  if (!initialized) abort();
  if (count > 4096) return 0;
  CheckUtf8(bytes, count);
  CheckUnits(bytes, count);
  CheckRoundTrips(bytes, count);
  CheckReaders(bytes, count);
  QdErrorReset();
  return 0;
}
