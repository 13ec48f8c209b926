// The process-wide logical font table, its search and its file form: a u16 count, then per
// entry the size, the style and the name (followed by ",unicode" for Unicode entries).
#include "engine/stack/logical_font_table.h"

#include <vector>

#include "engine/stack/stack_file_header.h"

namespace {

std::vector<QdLogicalFont> gLogicalFonts;

constexpr uint16_t kFallbackStyle = 85;
constexpr uint16_t kFallbackSize = 14;

uint16_t Key(uint16_t size, bool unicode) {
  return uint16_t((size & 0x7FFF) | (unicode ? kQdLogicalFontUnicodeBit : 0));
}

uint32_t Search(QdNameRef name, uint16_t style, uint16_t key) {
  for (uint32_t i = 0; i < gLogicalFonts.size(); ++i) {
    const QdLogicalFont &font = gLogicalFonts[i];
    if (font.name == name && font.style == style && font.size == key) return i;
  }
  return UINT32_MAX;
}

uint32_t Last() {
  return uint32_t(gLogicalFonts.size()) - 1;
}

}  // namespace

void QdLogicalFontTableInitialize() {
  gLogicalFonts.clear();
}

void QdLogicalFontTableFinalize() {
  QdLogicalFontTableClear();
}

void QdLogicalFontTableClear() {
  for (QdLogicalFont &font : gLogicalFonts) QdValueRelease(font.name);
  gLogicalFonts.clear();
  gLogicalFonts.shrink_to_fit();
}

uint32_t QdLogicalFontTableGetCount() {
  return uint32_t(gLogicalFonts.size());
}

uint32_t QdLogicalFontTableFind(QdNameRef name, uint16_t style, uint16_t size, bool unicode) {
  uint32_t index = Search(name, style, Key(size, unicode));
  return index != UINT32_MAX ? index : Last();
}

uint32_t QdLogicalFontTableFindOrAdd(QdNameRef name, uint16_t style, uint16_t size, bool unicode,
                                     bool add) {
  uint32_t index = Search(name, style, Key(size, unicode));
  if (index != UINT32_MAX) return index;
  // The file counts the entries in 16 bits: one more would write a count that wraps.
  if (!add || gLogicalFonts.size() >= kQdLogicalFontTableMaxCount) return Last();
  if (gLogicalFonts.size() == gLogicalFonts.capacity())
    gLogicalFonts.reserve(gLogicalFonts.capacity() == 0 ? 32 : gLogicalFonts.capacity() * 2);
  if (name != nullptr) QdValueRetain(name);
  gLogicalFonts.push_back(QdLogicalFont{name, style, Key(size, unicode)});
  return Last();
}

void QdLogicalFontTableGet(uint32_t index, QdNameRef *r_name, uint16_t *r_style, uint16_t *r_size,
                           bool *r_unicode) {
  if (index >= gLogicalFonts.size()) {
    *r_name = QdNAME("Helvetica");
    *r_style = kFallbackStyle;
    *r_size = kFallbackSize;
    *r_unicode = false;
    return;
  }
  const QdLogicalFont &font = gLogicalFonts[index];
  *r_name = font.name != nullptr ? font.name : kQdEmptyName;
  *r_style = font.style;
  *r_size = font.size & 0x7FFF;
  *r_unicode = (font.size & kQdLogicalFontUnicodeBit) != 0;
}

QdIoStatus QdLogicalFontTableSave(QdFileHandle *stream, uint32_t version) {
  bool utf8 = version >= kQdStackFileVersion7000;
  QdIoStatus status = QdIoWriteUInt16(uint16_t(gLogicalFonts.size()), stream);
  for (const QdLogicalFont &font : gLogicalFonts) {
    if (status != kQdIoStatusNormal) break;
    status = QdIoWriteUInt16(font.size & 0x7FFF, stream);
    if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(font.style, stream);
    if (status != kQdIoStatusNormal) break;
    QdStringRef name = QdNameGetString(font.name != nullptr ? font.name : kQdEmptyName);
    QdAutoRef<QdStringRef> text = QdAutoRef<QdStringRef>::Retained(name);
    if ((font.size & kQdLogicalFontUnicodeBit) != 0 &&
        !QdStringCreateWithStrings(&text, name, QdSTR(",unicode")))
      return kQdIoStatusError;
    status = QdIoWriteString(text, utf8, 2, stream);
  }
  return status;
}

QdIoStatus QdLogicalFontTableLoad(QdFileHandle *stream, uint32_t version) {
  QdLogicalFontTableClear();
  uint16_t count;
  QdIoStatus status = QdIoReadUInt16(&count, stream);
  if (status != kQdIoStatusNormal) return status;
  // Each entry takes at least six bytes; a count beyond that cannot be in the file.
  if (uint64_t(count) * 6 > QdOsGetRemaining(stream)) return kQdIoStatusError;
  gLogicalFonts.resize(count);
  bool utf8 = version >= kQdStackFileVersion7000;
  for (QdLogicalFont &font : gLogicalFonts) {
    uint16_t size, style;
    status = QdIoReadUInt16(&size, stream);
    if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&style, stream);
    QdAutoRef<QdStringRef> text;
    if (status == kQdIoStatusNormal) status = QdIoReadString(&text, utf8, 2, stream);
    if (status != kQdIoStatusNormal) return status;
    // A comma ends the name and marks a Unicode entry, whatever follows it.
    uint32_t length = QdStringGetLength(text), comma = 0;
    while (comma < length && QdStringGetCharAtIndex(text, comma) != ',') ++comma;
    bool unicode = comma < length;
    QdAutoRef<QdStringRef> part;
    if (!QdStringCopySubstring(text, QdRange{0, comma}, &part)) return kQdIoStatusError;
    QdNameRef name = nullptr;
    if (!QdNameCreate(part, &name)) return kQdIoStatusError;
    font = QdLogicalFont{name, style, Key(size, unicode)};
  }
  return kQdIoStatusNormal;
}
