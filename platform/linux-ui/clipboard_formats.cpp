// The clipboard format table and the data provider (see clipboard_formats.h).
#include "platform/linux-ui/clipboard_formats.h"

#include <strings.h>

#include <utility>

#include "foundation/foundation.h"

namespace {

// The first id given to a named format, as the desktop clipboards of other systems number them.
constexpr uint32_t kFirstNamedId = 0xC000;

// Rows 0 to 20 sit at the indexes of QdClipboardKnownType, so their order is fixed. The table is
// not const because QdClipboardRegisterFormat stores the ids of named formats in it.
QdClipboardFormat sRows[kQdClipboardFormatCount] = {
    {0, nullptr, nullptr},
    {13, "CF_UNICODETEXT", "text/plain;charset=utf-8"},
    {0, nullptr, nullptr},
    {0, nullptr, nullptr},
    {1, "CF_TEXT", nullptr},
    {0, "Rich Text Format", "text/rtf"},
    {0, "HTML Format", "text/html"},
    {0, "PNG", "image/png"},
    {0, "GIF", "image/gif"},
    {0, "JFIF", "image/jpeg"},
    {6, "CF_TIFF", "image/tiff"},
    {3, "CF_METAFILEPICT", nullptr},
    {14, "CF_ENHMETAFILE", nullptr},
    {8, "CF_DIB", nullptr},
    {17, "CF_DIBV5", "image/bmp"},
    {0, "com.harlix.quaverline.objects/1", "application/x-quaverline-objects"},
    {0, "com.harlix.quaverline.text/styled/1", "application/x-quaverline-styled-text"},
    {0, nullptr, nullptr},
    {15, "CF_HDROP", "text/uri-list"},
    {0, nullptr, nullptr},
    {0, nullptr, nullptr},
    {2, "CF_BITMAP", nullptr},
    {5, "CF_DIF", nullptr},
    {130, "CF_DSPBITMAP", nullptr},
    {142, "CF_DSPENHMETAFILE", nullptr},
    {131, "CF_DSPMETAFILEPICT", nullptr},
    {129, "CF_DSPTEXT", nullptr},
    {16, "CF_LOCALE", nullptr},
    {7, "CF_OEMTEXT", nullptr},
    {128, "CF_OWNERDISPLAY", nullptr},
    {9, "CF_PALETTE", nullptr},
    {10, "CF_PENDATA", nullptr},
    {11, "CF_RIFF", nullptr},
    {4, "CF_SYLK", nullptr},
    {12, "CF_WAVE", nullptr},
};

// Named formats in the order they were first used; the id of entry i is kFirstNamedId + i.
std::vector<std::string> &NamedFormats() {
  static std::vector<std::string> names;
  return names;
}

// Entries are only appended, never removed or reordered, which keeps ids already given out valid.
// The first spelling wins: "Foo" and then "FOO" share one id, and its name reads back as "Foo".
uint32_t NameId(const std::string &type) {
  std::vector<std::string> &names = NamedFormats();
  for (size_t i = 0; i < names.size(); ++i)
    if (strcasecmp(names[i].c_str(), type.c_str()) == 0) return kFirstNamedId + uint32_t(i);
  names.push_back(type);
  return kFirstNamedId + uint32_t(names.size() - 1);
}

// The sizes are compared first because strcasecmp stops at a NUL, which a std::string may hold in
// its middle.
bool TypesEqual(const std::string &left, const std::string &right) {
  return left.size() == right.size() && strcasecmp(left.c_str(), right.c_str()) == 0;
}

}  // namespace

// The index is not checked. The reference is to the live row, so an id assigned later shows
// through it.
const QdClipboardFormat &QdClipboardFormatGetRow(uint32_t index) {
  return sRows[index];
}

int32_t QdClipboardFormatFindRow(const std::string &type) {
  for (uint32_t i = 0; i < kQdClipboardFormatCount; ++i)
    if (sRows[i].type != nullptr && TypesEqual(sRows[i].type, type)) return int32_t(i);
  return -1;
}

// With nothing registered yet, "png" finds the PNG row, whose id is 0, and gets 0xC000; an
// unlisted name after it gets 0xC001, while "cf_dib" gets its fixed 8.
uint32_t QdClipboardRegisterFormat(const std::string &type) {
  if (type.empty()) return 0;
  const int32_t row = QdClipboardFormatFindRow(type);
  if (row < 0) return NameId(type);
  // The table's spelling is registered, not the caller's.
  if (sRows[row].id == 0) sRows[row].id = NameId(sRows[row].type);
  return sRows[row].id;
}

bool QdClipboardFormatName(uint32_t id, std::string *r_type) {
  // Rows still without an id hold 0, so without this test id 0 would match the first of them that
  // has a type.
  if (id == 0) return false;
  for (const QdClipboardFormat &row : sRows) {
    if (row.id == id && row.type != nullptr) {
      *r_type = row.type;
      return true;
    }
  }
  // With two names registered, 0xC005 is past the end and reads as "49157".
  const std::vector<std::string> &names = NamedFormats();
  if (id >= kFirstNamedId && id - kFirstNamedId < names.size()) {
    *r_type = names[id - kFirstNamedId];
    return true;
  }
  *r_type = std::to_string(id);
  return true;
}

const char *QdClipboardFormatGetMimeType(const std::string &type) {
  const int32_t row = QdClipboardFormatFindRow(type);
  return row < 0 ? nullptr : sRows[row].mime;
}

// Parameters count in the comparison: "text/html;charset=utf-8" matches no row and comes back
// unchanged. A row with a MIME type must also have a type string, since it is returned as a
// std::string.
std::string QdClipboardFormatTypeForMime(const std::string &mime) {
  for (const QdClipboardFormat &row : sRows)
    if (row.mime != nullptr && TypesEqual(row.mime, mime)) return row.type;
  return mime;
}

// The three vectors are parallel, so a new type must grow all of them together.
size_t QdClipboardDataProvider::entryFor(const std::string &type) {
  for (size_t i = 0; i < types_.size(); ++i)
    if (TypesEqual(types_[i], type)) return i;
  types_.push_back(type);
  data_.emplace_back();
  deferred_.emplace_back();
  return types_.size() - 1;
}

bool QdClipboardDataProvider::setRepresentation(const std::string &type, QdDataRef data) {
  const size_t entry = entryFor(type);
  data_[entry] = QdAutoRef<QdDataRef>::Retained(data);
  deferred_[entry] = Deferred();
  return true;
}

bool QdClipboardDataProvider::setDeferredRepresentation(const std::string &type, QdDataRef source,
                                                        Maker maker) {
  const size_t entry = entryFor(type);
  // Old bytes must go, or lookup would return them and never call the new maker.
  data_[entry].reset();
  deferred_[entry] = Deferred{QdAutoRef<QdDataRef>::Retained(source), maker};
  return true;
}

QdDataRef QdClipboardDataProvider::lookup(const std::string &type) const {
  for (size_t i = 0; i < types_.size(); ++i) {
    if (!TypesEqual(types_[i], type)) continue;
    if (!data_[i] && deferred_[i].maker != nullptr) {
      // Made once: a maker that fails is not asked again.
      const Deferred deferred = std::move(deferred_[i]);
      // Moving only copies the maker pointer, so the entry is cleared explicitly. This happens
      // before the call, so a lookup of the same type from inside the maker finds nothing instead
      // of recursing.
      deferred_[i] = Deferred();
      QdAutoRef<QdDataRef> made;
      if (deferred.maker(deferred.source.get(), &made))
        data_[i] = std::move(made);
      else
        QdErrorReset();
    }
    // The entry keeps its reference; the borrowed pointer should not be used after the
    // representation is replaced.
    if (data_[i]) return data_[i].get();
  }
  return nullptr;
}

QdDataRef QdClipboardDataProvider::lookupFormat(uint32_t id) const {
  std::string type;
  return QdClipboardFormatName(id, &type) ? lookup(type) : nullptr;
}
