// File-drop lists, the "HTML Format" block and BMP files (see clipboard_codecs.h).
#include "platform/linux-ui/clipboard_codecs.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "foundation/foundation.h"

namespace {

// Converts between the engine's strings and bytes and three transfer layouts: a list of paths
// behind a 20-byte header, HTML behind a text header of byte offsets, and a bitmap with or without
// its 14-byte file header. Encoders compute their offsets from the fixed sizes here, so those must
// match the bytes written. Decoders treat lengths and offsets in the data as claims, and check or
// clamp them against the byte count before reading.
constexpr uint32_t kFileListHeaderSize = 20;
constexpr uint32_t kBmpFileHeaderSize = 14;
constexpr char kHtmlPrefix[] = "<html><body><!--StartFragment -->";
constexpr char kHtmlSuffix[] = "<!--EndFragment --></body></html>";
// The exact length of the header text that QdClipboardEncodeHtmlBlock prints, with ten digits per
// offset: 13 + 22 + 20 + 26 + 24 bytes. A change to that text must change this too.
constexpr size_t kHtmlHeaderSize = 105;
// Serves for the suffix as well: both literals are 33 characters long and must stay equal in
// length.
constexpr size_t kHtmlAffixSize = sizeof(kHtmlPrefix) - 1;

// A little-endian field of the DIB, or 0 when the DIB is too short to hold it.
uint32_t DibField(const uint8_t *dib, size_t count, size_t offset, size_t width) {
  if (offset + width > count) return 0;
  return width == 2 ? QdReadLE16(dib + offset) : QdReadLE32(dib + offset);
}

void AppendU32(std::string *out, uint32_t value) {
  uint8_t bytes[4];
  QdWriteLE32(bytes, value);
  out->append(reinterpret_cast<const char *>(bytes), 4);
}

bool IsLineEnd(uint8_t byte) {
  return byte == '\r' || byte == '\n';
}

// The integer at the start of a header value, clamped to int64 range: signs and digits only.
int64_t ParseOffset(const uint8_t *value, size_t count) {
  size_t i = 0;
  while (i < count && (value[i] == ' ' || value[i] == '\t')) ++i;
  bool negative = false;
  if (i < count && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  int64_t number = 0;
  // Digits past 2^40 are read but no longer added, so the number cannot overflow. No digits at all
  // gives 0.
  for (; i < count && value[i] >= '0' && value[i] <= '9'; ++i)
    if (number < (int64_t(1) << 40)) number = number * 10 + (value[i] - '0');
  return negative ? -number : number;
}

bool KeyIs(const uint8_t *key, size_t count, const char *name) {
  // Equal length is required first, which keeps the comparison inside the key; case is ignored.
  return strlen(name) == count && strncasecmp(reinterpret_cast<const char *>(key), name, count) == 0;
}

}  // namespace

bool QdClipboardEncodeFileList(QdStringRef paths, QdDataRef *r_data) {
  char16_t *units = nullptr;
  uint32_t count = 0;
  if (!QdStringConvertToUnicode(paths, &units, &count)) return false;
  std::string bytes;
  bytes.reserve(kFileListHeaderSize + (size_t(count) + 2) * 2);
  // Five fields of four bytes: the first says where the list starts, and the last, nonzero, marks
  // 16-bit units.
  AppendU32(&bytes, kFileListHeaderSize);
  AppendU32(&bytes, 0);
  AppendU32(&bytes, 0);
  AppendU32(&bytes, 0);
  AppendU32(&bytes, 1);
  for (uint32_t i = 0; i < count; ++i) {
    // Newlines between paths become the NULs that separate list entries, and units go out low byte
    // first. "/a\n/b" takes 20 + 10 + 4 = 34 bytes.
    const char16_t unit = units[i] == u'\n' ? 0 : units[i];
    bytes.push_back(char(unit & 0xFF));
    bytes.push_back(char(unit >> 8));
  }
  QdMemoryDeallocate(units);
  // Two 16-bit NULs: one ends the last path, the other ends the list.
  bytes.append(4, '\0');
  return QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes.data()),
                               uint32_t(bytes.size()), r_data);
}

bool QdClipboardDecodeFileList(const uint8_t *bytes, size_t count, QdStringRef *r_paths) {
  if (count < kFileListHeaderSize) return false;
  const uint32_t offset = QdReadLE32(bytes);
  // The start is taken from the data, so it is checked before use; one equal to the count gives an
  // empty list.
  if (offset > count) return false;
  const bool wide = QdReadLE32(bytes + 16) != 0;
  const size_t width = wide ? 2 : 1;
  // The scan stops at two NULs in a row, or where the data ends without them.
  std::vector<char16_t> units;
  bool previous_nul = false;
  // The bound drops an odd byte left at the end of a wide list.
  for (size_t at = offset; at + width <= count; at += width) {
    const char16_t unit =
        wide ? char16_t(QdReadLE16(bytes + at)) : QdUnicodeMapFromNative(char(bytes[at]));
    if (unit == 0 && previous_nul) break;
    previous_nul = unit == 0;
    units.push_back(unit);
  }
  // Each non-empty piece between NULs is one path; engine paths and native ones agree here.
  std::vector<char16_t> joined;
  size_t start = 0;
  // Runs one step past the last unit, so a final path with no NUL after it is still added. Units
  // "/a", NUL, "/b" give "/a\n/b".
  for (size_t i = 0; i <= units.size(); ++i) {
    if (i < units.size() && units[i] != 0) continue;
    if (i > start) {
      if (!joined.empty()) joined.push_back(u'\n');
      joined.insert(joined.end(), units.begin() + start, units.begin() + i);
    }
    start = i + 1;
  }
  return QdStringCreateWithChars(joined.data(), uint32_t(joined.size()), r_paths);
}

bool QdClipboardEncodeHtmlBlock(const uint8_t *html, size_t count, std::string *r_block) {
  const size_t end_html = count + kHtmlHeaderSize + 2 * kHtmlAffixSize;
  // A larger offset would need more than ten digits and push the header past its fixed size. For 5
  // bytes of HTML the end is 5 + 105 + 66 = 176 and the fragment runs from 138 to 143.
  if (end_html > 9999999999ull) return false;
  const size_t start_fragment = kHtmlHeaderSize + kHtmlAffixSize;
  char header[kHtmlHeaderSize + 1];
  snprintf(header, sizeof(header),
           "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
           "EndFragment:%010zu\r\n",
           kHtmlHeaderSize, end_html, start_fragment, start_fragment + count);
  r_block->clear();
  r_block->reserve(end_html);
  // Appends by size, leaving out the terminator that snprintf needed the extra byte for.
  r_block->append(header, kHtmlHeaderSize);
  r_block->append(kHtmlPrefix, kHtmlAffixSize);
  r_block->append(reinterpret_cast<const char *>(html), count);
  r_block->append(kHtmlSuffix, kHtmlAffixSize);
  return true;
}

std::string QdClipboardDecodeHtmlBlock(const uint8_t *block, size_t count) {
  int64_t start_html = 0, end_html = 0;
  bool have_start = false, have_end = false;
  size_t at = 0;
  while (at < count) {
    // The key runs to the first ':'; a line end or a '<' first ends the header.
    size_t colon = at;
    while (colon < count && block[colon] != ':' && !IsLineEnd(block[colon]) && block[colon] != '<')
      ++colon;
    if (colon >= count || block[colon] != ':') break;
    size_t value_end = colon + 1;
    while (value_end < count && !IsLineEnd(block[value_end])) ++value_end;
    // A header line must have a line end; an unfinished last one is ignored.
    if (value_end >= count) break;
    const uint8_t *key = block + at;
    const size_t key_length = colon - at;
    const int64_t value = ParseOffset(block + colon + 1, value_end - colon - 1);
    if (KeyIs(key, key_length, "starthtml")) {
      start_html = value;
      have_start = true;
    } else if (KeyIs(key, key_length, "endhtml")) {
      end_html = value;
      have_end = true;
    }
    // Steps over one line end, with "\r\n" counting as one. If a key appears twice, its last value
    // stands.
    at = value_end + 1;
    if (block[value_end] == '\r' && at < count && block[at] == '\n') ++at;
  }
  if (!have_start || !have_end) return std::string();
  const int64_t length = int64_t(count);
  // End is clamped to the data first and start to end, so the length cannot be negative. With 100
  // bytes, offsets 105 and 176 both become 100 and the result is empty. The range is the whole
  // HTML, not just the fragment.
  const int64_t end = end_html < 0 ? 0 : end_html > length ? length : end_html;
  const int64_t start = start_html < 0 ? 0 : start_html > end ? end : start_html;
  return std::string(reinterpret_cast<const char *>(block) + start, size_t(end - start));
}

std::string QdClipboardDecodeBmpFile(const uint8_t *bmp, size_t count) {
  // A file with nothing after its header holds no bitmap; the signature is not checked here.
  if (count <= kBmpFileHeaderSize) return std::string();
  return std::string(reinterpret_cast<const char *>(bmp) + kBmpFileHeaderSize,
                     count - kBmpFileHeaderSize);
}

uint32_t QdClipboardBmpPixelOffset(const uint8_t *dib, size_t count) {
  const uint32_t header = DibField(dib, count, 0, 4);
  // The oldest header is 12 bytes with 16-bit sizes and three-byte palette entries.
  if (header == 12) {
    // At 8 bits this gives 14 + 12 + 256 * 3 = 794; above 8 bits there is no palette.
    const uint32_t bits = DibField(dib, count, 10, 2);
    const uint32_t colours = bits <= 8 ? 1u << bits : 0;
    return kBmpFileHeaderSize + 12 + colours * 3;
  }
  const uint32_t bits = DibField(dib, count, 14, 2);
  const uint32_t compression = DibField(dib, count, 16, 4);
  uint32_t colours = DibField(dib, count, 32, 4);
  // A zero count means the full palette for these depths: 8 bits with a 40-byte header gives 14 +
  // 40 + 1024 = 1078.
  if (colours == 0 && bits <= 8 && bits != 0) colours = 1u << bits;
  if (colours > (1u << 16)) colours = 1u << 16;
  // Masks follow a 40-byte header for bit fields; the larger headers hold them inside.
  uint32_t masks = 0;
  if (header == 40 && compression == 3) masks = 12;
  if (header == 40 && compression == 6) masks = 16;
  // Summed in 64 bits because the header size comes straight from the data and could wrap a 32-bit
  // sum.
  const uint64_t offset = uint64_t(kBmpFileHeaderSize) + header + masks + uint64_t(colours) * 4;
  return offset > UINT32_MAX ? UINT32_MAX : uint32_t(offset);
}

bool QdClipboardEncodeBmpFile(const uint8_t *dib, size_t count, std::string *r_bmp) {
  // Keeps the file size below within its 32-bit field.
  if (count > UINT32_MAX - kBmpFileHeaderSize) return false;
  r_bmp->clear();
  r_bmp->reserve(count + kBmpFileHeaderSize);
  r_bmp->append("BM");
  AppendU32(r_bmp, uint32_t(count + kBmpFileHeaderSize));
  AppendU32(r_bmp, 0);
  // "BM", the size, a zero field and this offset make up the 14 bytes of kBmpFileHeaderSize.
  AppendU32(r_bmp, QdClipboardBmpPixelOffset(dib, count));
  r_bmp->append(reinterpret_cast<const char *>(dib), count);
  return true;
}
