// The table of clipboard formats: each row's format id, the type string the engine's raw
// clipboards name it by, and the MIME type it travels under between programs on this desktop.
// Rows 0 to 20 are the known types the clipboard model writes and reads; the others only map
// ids and names. Ids of the fixed formats are given; the named ones get theirs on first use.
// Beside it, the data provider: the type strings and bytes of one item of our own, in the
// order they were added, which is the order other programs are offered them; the bytes of a
// deferred type are made from its source when first looked up.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "foundation/api/auto_ref.h"
#include "foundation/api/base.h"

enum QdClipboardKnownType : uint32_t {
  kQdClipboardTypeUtf8Text = 0,
  kQdClipboardTypeUtf16Text = 1,
  kQdClipboardTypeText2 = 2,
  kQdClipboardTypeText3 = 3,
  kQdClipboardTypeNativeText = 4,
  kQdClipboardTypeRtf = 5,
  kQdClipboardTypeHtml = 6,
  kQdClipboardTypePng = 7,
  kQdClipboardTypeGif = 8,
  kQdClipboardTypeJpeg = 9,
  kQdClipboardTypeTiff = 10,
  kQdClipboardTypeMetafile = 11,
  kQdClipboardTypeEnhMetafile = 12,
  kQdClipboardTypeDib = 13,
  kQdClipboardTypeDibV5 = 14,
  kQdClipboardTypeObjects = 15,
  kQdClipboardTypeStyledText = 16,
  kQdClipboardTypeFileUrl = 17,
  kQdClipboardTypeFileList = 18,
  kQdClipboardKnownTypeCount = 21,
};

constexpr uint32_t kQdClipboardFormatCount = 35;
// The fixed ids of the text formats whose delivered bytes end in a terminator.
constexpr uint32_t kQdClipboardFormatText = 1, kQdClipboardFormatOemText = 7,
                   kQdClipboardFormatUnicodeText = 13, kQdClipboardFormatFileList = 15;

struct QdClipboardFormat {
  uint32_t id;       // 0 until a named format is first used
  const char *type;  // null for the known types without a format
  const char *mime;  // null for the formats that do not leave the engine
};

// Row i of the table; i below kQdClipboardFormatCount.
const QdClipboardFormat &QdClipboardFormatGetRow(uint32_t index);
// The row whose type string equals the given one caselessly; -1 when none does.
int32_t QdClipboardFormatFindRow(const std::string &type);
// The id of a type string: the row's (given an id on first use), else an id of its own that
// the same name keeps for the whole run; 0 for the empty string.
uint32_t QdClipboardRegisterFormat(const std::string &type);
// The type string of an id: the first row with that id, else a name registered here, else the
// id in decimal. False (and nothing) for id 0.
bool QdClipboardFormatName(uint32_t id, std::string *r_type);
// The MIME type a type string is offered under to other programs; null when it stays inside.
const char *QdClipboardFormatGetMimeType(const std::string &type);
// The type string another program's MIME type reads as: the row's, or the MIME type itself.
std::string QdClipboardFormatTypeForMime(const std::string &mime);

// The reference count of the clipboard's shared records: made with one reference, deleted
// with the last.
class QdClipboardShared {
 public:
  void retain() { ++references_; }
  void release() {
    if (--references_ == 0) delete this;
  }

 protected:
  virtual ~QdClipboardShared() = default;

 private:
  uint32_t references_ = 1;
};

class QdClipboardDataProvider : public QdClipboardShared {
 public:
  // Makes the bytes of a deferred representation from its source; false when it cannot.
  using Maker = bool (*)(QdDataRef source, QdDataRef *r_data);

  // The first type equal to it caselessly gets the new data; otherwise both are appended.
  bool setRepresentation(const std::string &type, QdDataRef data);
  // The same for bytes made from the source on first lookup and kept from then on.
  bool setDeferredRepresentation(const std::string &type, QdDataRef source, Maker maker);
  uint32_t getCount() const { return uint32_t(types_.size()); }
  const std::string &getTypeAt(uint32_t index) const { return types_[index]; }
  // The data of the first type equal to it caselessly that has data, borrowed; null otherwise.
  QdDataRef lookup(const std::string &type) const;
  // The same by format id, through the id's type string.
  QdDataRef lookupFormat(uint32_t id) const;

 private:
  struct Deferred {
    QdAutoRef<QdDataRef> source;
    Maker maker = nullptr;
  };
  size_t entryFor(const std::string &type);

  std::vector<std::string> types_;
  // Made on first lookup for the deferred entries, which lookup fills in.
  mutable std::vector<QdAutoRef<QdDataRef>> data_;
  mutable std::vector<Deferred> deferred_;
};
