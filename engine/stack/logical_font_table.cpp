// The logical font table, its search and its file form: a u16 count, then per entry the size,
// the style and the name (followed by ",unicode" for Unicode entries); and the table of the
// save under way.
#include "engine/stack/logical_font_table.h"

#include "engine/stack/stack_file_header.h"

namespace {

constexpr uint16_t kFallbackStyle = 85;
constexpr uint16_t kFallbackSize = 14;

// Packs size and flag into the form the entries hold, so one comparison covers both: 14 points
// with Unicode is 0x800E. The mask keeps a size above 32767 from setting the flag.
uint16_t Key(uint16_t size, bool unicode) {
  return uint16_t((size & 0x7FFF) | (unicode ? kQdLogicalFontUnicodeBit : 0));
}

}  // namespace

// Each entry holds a reference on its name, so the names are released before the entries go.
void QdLogicalFontTable::clear() {
  for (QdLogicalFont &font : fonts_) QdValueRelease(font.name);
  fonts_.clear();
  fonts_.shrink_to_fit();
}

// Compares names by reference, not by their characters, and expects a key already packed by Key.
// UINT32_MAX means no match, which lets the callers tell a miss from a real index.
uint32_t QdLogicalFontTable::search(QdNameRef name, uint16_t style, uint16_t key) const {
  for (uint32_t i = 0; i < fonts_.size(); ++i) {
    const QdLogicalFont &font = fonts_[i];
    if (font.name == name && font.style == style && font.size == key) return i;
  }
  return UINT32_MAX;
}

uint32_t QdLogicalFontTable::find(QdNameRef name, uint16_t style, uint16_t size,
                                  bool unicode) const {
  uint32_t index = search(name, style, Key(size, unicode));
  // On an empty table the subtraction wraps to UINT32_MAX, an index get() answers with its
  // fallback font.
  return index != UINT32_MAX ? index : getCount() - 1;
}

uint32_t QdLogicalFontTable::findOrAdd(QdNameRef name, uint16_t style, uint16_t size, bool unicode,
                                       bool add) {
  uint32_t index = search(name, style, Key(size, unicode));
  if (index != UINT32_MAX) return index;
  // The file counts the entries in 16 bits: one more would write a count that wraps.
  if (!add || fonts_.size() >= kQdLogicalFontTableMaxCount) return getCount() - 1;
  // The capacity starts at 32 and doubles when full: 32, 64, 128.
  if (fonts_.size() == fonts_.capacity())
    fonts_.reserve(fonts_.capacity() == 0 ? 32 : fonts_.capacity() * 2);
  // This is the entry's own reference, which clear() gives back; the caller keeps its own.
  if (name != nullptr) QdValueRetain(name);
  fonts_.push_back(QdLogicalFont{name, style, Key(size, unicode)});
  return getCount() - 1;
}

void QdLogicalFontTable::get(uint32_t index, QdNameRef *r_name, uint16_t *r_style,
                             uint16_t *r_size, bool *r_unicode) const {
  // Callers may pass UINT32_MAX on purpose to get these values, as the collector's constructor
  // does for its first defaults.
  if (index >= fonts_.size()) {
    *r_name = QdNAME("Helvetica");
    *r_style = kFallbackStyle;
    *r_size = kFallbackSize;
    *r_unicode = false;
    return;
  }
  const QdLogicalFont &font = fonts_[index];
  *r_name = font.name != nullptr ? font.name : kQdEmptyName;
  *r_style = font.style;
  *r_size = font.size & 0x7FFF;
  *r_unicode = (font.size & kQdLogicalFontUnicodeBit) != 0;
}

QdIoStatus QdLogicalFontTable::save(QdFileHandle *stream, uint32_t version) const {
  bool utf8 = version >= kQdStackFileVersion7000;
  // The cast loses nothing, as findOrAdd stops at 0xFFFF entries and load reads a 16-bit count.
  QdIoStatus status = QdIoWriteUInt16(uint16_t(fonts_.size()), stream);
  for (const QdLogicalFont &font : fonts_) {
    if (status != kQdIoStatusNormal) break;
    // The flag bit is stripped from the size here; in the file only the suffix on the name carries
    // it.
    status = QdIoWriteUInt16(font.size & 0x7FFF, stream);
    if (status == kQdIoStatusNormal) status = QdIoWriteUInt16(font.style, stream);
    if (status != kQdIoStatusNormal) break;
    QdStringRef name = QdNameGetString(font.name != nullptr ? font.name : kQdEmptyName);
    QdAutoRef<QdStringRef> text = QdAutoRef<QdStringRef>::Retained(name);
    // A Unicode entry named "Helvetica" is written as "Helvetica,unicode", which load() splits
    // again at the comma.
    if ((font.size & kQdLogicalFontUnicodeBit) != 0 &&
        !QdStringCreateWithStrings(&text, name, QdSTR(",unicode")))
      return kQdIoStatusError;
    status = QdIoWriteString(text, utf8, 2, stream);
  }
  return status;
}

QdIoStatus QdLogicalFontTable::load(QdFileHandle *stream, uint32_t version, bool mapped) {
  // The old entries go before anything is read, so a failed load does not leave them behind.
  clear();
  uint16_t count;
  QdIoStatus status = QdIoReadUInt16(&count, stream);
  if (status != kQdIoStatusNormal) return status;
  // Each entry takes at least six bytes; a count beyond that cannot be in the file.
  if (uint64_t(count) * 6 > QdOsGetRemaining(stream)) return kQdIoStatusError;
  // All entries exist from here on with null names. An error part way through returns with the
  // rest still blank but counted, so the table is of use only when the status is normal.
  fonts_.resize(count);
  bool utf8 = version >= kQdStackFileVersion7000;
  for (QdLogicalFont &font : fonts_) {
    uint16_t size, style;
    status = QdIoReadUInt16(&size, stream);
    if (status == kQdIoStatusNormal) status = QdIoReadUInt16(&style, stream);
    QdAutoRef<QdStringRef> text;
    if (status == kQdIoStatusNormal) status = QdIoReadString(&text, utf8, 2, mapped, stream);
    if (status != kQdIoStatusNormal) return status;
    // A comma ends the name and marks a Unicode entry, whatever follows it.
    uint32_t length = QdStringGetLength(text), comma = 0;
    while (comma < length && QdStringGetCharAtIndex(text, comma) != ',') ++comma;
    // For "Helvetica,unicode" the comma is at 9 of 17 characters, so the flag is set and the name
    // is the first 9. For plain "Helvetica" the scan stops at the length, 9, and the flag stays
    // off.
    bool unicode = comma < length;
    QdAutoRef<QdStringRef> part;
    if (!QdStringCopySubstring(text, QdRange{0, comma}, &part)) return kQdIoStatusError;
    // The reference made here passes straight to the entry, with no further retain; clear()
    // releases it.
    QdNameRef name = nullptr;
    if (!QdNameCreate(part, &name)) return kQdIoStatusError;
    // Key drops the top bit of the size read, so the flag depends on the comma alone.
    font = QdLogicalFont{name, style, Key(size, unicode)};
  }
  return kQdIoStatusNormal;
}

QdLogicalFontTable &QdLogicalFontTableForSave() {
  // Never destroyed: the names it may still hold must not be released after the values go.
  static QdLogicalFontTable *table = new QdLogicalFontTable;
  return *table;
}

void QdLogicalFontTableInitialize() {
  QdLogicalFontTableForSave().clear();
}

void QdLogicalFontTableFinalize() {
  // Gives up the names but keeps the table object, so a later call still finds an empty, usable
  // table.
  QdLogicalFontTableForSave().clear();
}

void QdLogicalFontTableClear() {
  QdLogicalFontTableForSave().clear();
}

uint32_t QdLogicalFontTableGetCount() {
  return QdLogicalFontTableForSave().getCount();
}

QdIoStatus QdLogicalFontTableSave(QdFileHandle *stream, uint32_t version) {
  return QdLogicalFontTableForSave().save(stream, version);
}

uint32_t QdLogicalFontTableFind(QdNameRef name, uint16_t style, uint16_t size, bool unicode) {
  // A miss cannot be told from a hit on the last entry, so the font should have been collected by
  // QdLogicalFontTableBuild before its index is asked for.
  return QdLogicalFontTableForSave().find(name, style, size, unicode);
}

uint32_t QdLogicalFontTableFindOrAdd(QdNameRef name, uint16_t style, uint16_t size, bool unicode,
                                     bool add) {
  return QdLogicalFontTableForSave().findOrAdd(name, style, size, unicode, add);
}

void QdLogicalFontTableGet(uint32_t index, QdNameRef *r_name, uint16_t *r_style, uint16_t *r_size,
                           bool *r_unicode) {
  QdLogicalFontTableForSave().get(index, r_name, r_style, r_size, r_unicode);
}
