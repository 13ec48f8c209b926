// Conversions between our representations and the desktop's MIME forms (see
// clipboard_transfer.h).
#include "platform/linux-ui/clipboard_transfer.h"

#include <glib.h>

#include <iterator>
#include <vector>

#include "foundation/foundation.h"
#include "platform/linux-ui/clipboard_codecs.h"

namespace {

bool Is(const std::string &type, const char *name) {
  return g_ascii_strcasecmp(type.c_str(), name) == 0;
}

std::string FromData(QdDataRef data) {
  return std::string(reinterpret_cast<const char *>(QdDataGetBytePtr(data)), QdDataGetLength(data));
}

// UTF-8 of little-endian UTF-16 bytes in one pass straight from the bytes: ASCII is copied a
// byte a unit, other runs go through the foundation's converter a small block at a time, so no
// copy of the whole text as units is made.
bool Utf16ToUtf8(const uint8_t *bytes, size_t count, std::string *r_bytes) {
  const size_t units = count / 2;
  const auto unit_at = [bytes](size_t i) { return char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8); };
  // At most three bytes a unit (a surrogate pair makes four of two units).
  r_bytes->resize(units * 3);
  char *out = r_bytes->data();
  size_t written = 0;
  char16_t run[256];
  for (size_t i = 0; i < units;) {
    while (i < units && bytes[2 * i + 1] == 0 && bytes[2 * i] < 0x80)
      out[written++] = char(bytes[2 * i++]);
    size_t length = 0;
    for (char16_t unit; i < units && length < std::size(run) && (unit = unit_at(i)) >= 0x80; ++i)
      run[length++] = unit;
    if (length == 0) continue;
    // A pair the block's end would split waits for the next block, so it still joins.
    if (length == std::size(run) && i < units && run[length - 1] >= 0xD800 &&
        run[length - 1] <= 0xDBFF) {
      --length;
      --i;
    }
    written += QdUnicodeConvertToUtf8(run, uint32_t(length), out + written,
                                      uint32_t(r_bytes->size() - written));
  }
  r_bytes->resize(written);
  return true;
}

bool Utf8ToUtf16(const uint8_t *bytes, size_t count, std::string *r_bytes) {
  const uint32_t length = QdUnicodeConvertFromUtf8(bytes, uint32_t(count), nullptr, 0);
  std::vector<char16_t> units(length / 2);
  QdUnicodeConvertFromUtf8(bytes, uint32_t(count), units.data(), length);
  r_bytes->clear();
  r_bytes->reserve(units.size() * 2);
  for (char16_t unit : units) {
    r_bytes->push_back(char(unit & 0xFF));
    r_bytes->push_back(char(unit >> 8));
  }
  return true;
}

// The uri-list of the paths in a file-drop list: one "file:" URI per line, CRLF after each.
bool FileListToUris(const uint8_t *bytes, size_t count, std::string *r_bytes) {
  QdAutoRef<QdStringRef> paths;
  char *utf8 = nullptr;
  uint32_t length = 0;
  if (!QdClipboardDecodeFileList(bytes, count, &paths) ||
      !QdStringConvertToUTF8(paths, &utf8, &length))
    return false;
  std::string text(utf8, length);
  QdMemoryDeallocate(utf8);
  r_bytes->clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string path = text.substr(start, end - start);
    start = end + 1;
    if (path.empty() || path[0] != '/') continue;
    if (gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr)) {
      r_bytes->append(uri);
      r_bytes->append("\r\n");
      g_free(uri);
    }
  }
  return true;
}

// The file-drop list of the local files a uri-list names; comments and other schemes are
// skipped.
bool UrisToFileList(const uint8_t *bytes, size_t count, std::string *r_bytes) {
  const std::string text(reinterpret_cast<const char *>(bytes), count);
  std::string paths;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#' || line.find('\0') != std::string::npos) continue;
    if (gchar *path = g_filename_from_uri(line.c_str(), nullptr, nullptr)) {
      if (!paths.empty()) paths += '\n';
      paths += path;
      g_free(path);
    }
  }
  QdAutoRef<QdStringRef> string;
  QdAutoRef<QdDataRef> list;
  if (!QdStringCreateWithBytes(reinterpret_cast<const uint8_t *>(paths.data()),
                               uint32_t(paths.size()), kQdStringEncodingUTF8, false, &string) ||
      !QdClipboardEncodeFileList(string, &list))
    return false;
  *r_bytes = FromData(list);
  return true;
}

}  // namespace

bool QdClipboardExportsUnchanged(const std::string &type) {
  return !Is(type, "CF_UNICODETEXT") && !Is(type, "HTML Format") && !Is(type, "CF_HDROP") &&
         !Is(type, "CF_DIBV5") && !Is(type, "CF_DIB");
}

bool QdClipboardExportForDesktop(const std::string &type, const uint8_t *bytes, size_t count,
                                 std::string *r_bytes) {
  if (Is(type, "CF_UNICODETEXT")) return Utf16ToUtf8(bytes, count, r_bytes);
  if (Is(type, "HTML Format")) {
    *r_bytes = QdClipboardDecodeHtmlBlock(bytes, count);
    return true;
  }
  if (Is(type, "CF_HDROP")) return FileListToUris(bytes, count, r_bytes);
  if (Is(type, "CF_DIBV5") || Is(type, "CF_DIB")) return QdClipboardEncodeBmpFile(bytes, count, r_bytes);
  // QdClipboardExportsUnchanged tells which types end here.
  r_bytes->assign(reinterpret_cast<const char *>(bytes), count);
  return true;
}

bool QdClipboardImportFromDesktop(const std::string &type, const uint8_t *bytes, size_t count,
                                  std::string *r_bytes) {
  if (count > kQdClipboardForeignDataLimit) return false;
  if (Is(type, "CF_UNICODETEXT")) return Utf8ToUtf16(bytes, count, r_bytes);
  if (Is(type, "HTML Format")) return QdClipboardEncodeHtmlBlock(bytes, count, r_bytes);
  if (Is(type, "CF_HDROP")) return UrisToFileList(bytes, count, r_bytes);
  if (Is(type, "CF_DIBV5") || Is(type, "CF_DIB")) {
    *r_bytes = QdClipboardDecodeBmpFile(bytes, count);
    return true;
  }
  r_bytes->assign(reinterpret_cast<const char *>(bytes), count);
  return true;
}
