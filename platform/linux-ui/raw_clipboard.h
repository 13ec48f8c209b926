// The raw clipboard under the clipboard model: items of representations, each a type string
// (the name of a data format) and its bytes. An item is our own (written by the engine, offered
// through a data provider) or external (another program's offer, listed and fetched lazily and
// read-only). Own items add the companions other programs expect: "CF_LOCALE" after "CF_TEXT",
// "Preferred DropEffect" after "CF_HDROP", "CF_DIBV5" after "PNG", "GIF" and "JFIF" (an image
// file is decoded when added, but its 32-bit bitmap is made only when first read). The
// detached raw clipboard (selection and drag board) never reaches the desktop; the desktop one
// (gtk_clipboard.cpp) publishes to and reads from it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "foundation/api/auto_ref.h"
#include "foundation/api/base.h"
#include "platform/linux-ui/clipboard_formats.h"

// Another program's offer: its formats by type string and the bytes of each on request.
class QdClipboardForeignSource : public QdClipboardShared {
 public:
  // The type strings in the order offered; false when they cannot be listed.
  virtual bool listTypes(std::vector<std::string> *r_types) = 0;
  // The bytes of one of them, at most kQdClipboardForeignDataLimit; false when unavailable.
  virtual bool fetch(const std::string &type, std::string *r_bytes) = 0;
};

class QdRawClipboard;
class QdRawClipboardItem;

class QdRawClipboardItemRep {
 public:
  const std::string &getTypeString() const { return type_; }
  // A new reference to the bytes, or null; a foreign representation is fetched once.
  QdDataRef copyData();

 private:
  friend class QdRawClipboardItem;
  QdRawClipboardItem *item_ = nullptr;
  std::string type_;
  QdAutoRef<QdDataRef> data_;
  bool fetched_ = false;
  bool deferred_ = false;  // an own representation whose bytes the provider makes on first read
};

class QdRawClipboardItem : public QdClipboardShared {
 public:
  bool isExternal() const { return source_ != nullptr; }
  uint32_t getRepresentationCount();
  // Borrowed; null past the end.
  QdRawClipboardItemRep *fetchRepresentationAtIndex(uint32_t index);
  // Another way of adding that no desktop here offers.
  bool addRepresentationCopy(const std::string &type, QdDataRef data) { return false; }
  // Adds or replaces (caselessly) a representation of an own item, with its companion.
  bool addRepresentation(const std::string &type, QdDataRef data);
  // The first representation whose type string equals the given one exactly.
  QdRawClipboardItemRep *fetchRepresentationByType(const std::string &type);
  bool hasRepresentation(const std::string &type) {
    return fetchRepresentationByType(type) != nullptr;
  }

  // The provider of an own item, made on first need; null for an external item.
  QdClipboardDataProvider *getDataProvider();
  QdClipboardForeignSource *getForeignSource() const { return source_; }

 private:
  friend class QdRawClipboardBase;
  friend class QdRawClipboardItemRep;
  QdRawClipboardItem(QdRawClipboard *owner, QdClipboardForeignSource *source);
  ~QdRawClipboardItem() override;
  bool enumerate();
  // The representation of the type (caselessly), appended when there is none.
  QdRawClipboardItemRep *representationFor(const std::string &type);
  bool addCompanion(const std::string &type, const std::string &bytes);
  bool addDibCompanion(QdDataRef image_file);

  QdRawClipboard *owner_;
  QdClipboardForeignSource *source_;  // held
  QdClipboardDataProvider *provider_ = nullptr;  // held
  std::vector<QdRawClipboardItemRep *> reps_;
};

class QdRawClipboard : public QdClipboardShared {
 public:

  virtual bool hasItems() const = 0;
  // A new reference to the item, or null.
  virtual QdRawClipboardItem *getItemAtIndex(uint32_t index) = 0;
  virtual QdRawClipboardItem *getItemAtIndexConst(uint32_t index) const = 0;
  virtual void clear() = 0;
  virtual bool isOwned() const = 0;
  virtual bool holdsExternalData() const = 0;
  // A new empty own item when there is none (a new reference), else null.
  virtual QdRawClipboardItem *createNewItem() = 0;
  virtual bool addItem(QdRawClipboardItem *item) = 0;
  virtual bool pushUpdates() = 0;
  virtual bool pullUpdates() = 0;
  virtual bool flushData() = 0;
  virtual uint32_t getMaximumItemCount() const = 0;
  // The type string of a known type; empty when there is no format for it.
  virtual std::string getKnownTypeString(uint32_t known_type) const;
  virtual bool encodeFileListForTransfer(QdStringRef paths, QdDataRef *r_data) const;
  virtual bool decodeFileListFromTransfer(QdDataRef data, QdStringRef *r_paths) const;
  virtual bool encodeHTMLForTransfer(QdDataRef html, QdDataRef *r_block) const;
  virtual bool decodeHTMLFromTransfer(QdDataRef block, QdDataRef *r_html) const;
  virtual bool decodeBMPFromTransfer(QdDataRef bmp, QdDataRef *r_dib) const;
  virtual bool encodeBMPForTransfer(QdDataRef dib, QdDataRef *r_bmp) const;
  // Whether the bytes of an immutable value decode as a PNG, GIF or JPEG file. The answer for
  // the last file asked about is kept, so copying the same picture again does not decode it
  // again.
  bool imageFileDecodes(QdDataRef image_file);

  // Marks the clipboard changed (an own item's representations were added); publishing marks
  // it clean.
  virtual void markDirty() = 0;
  virtual bool isDirty() const = 0;

 private:
  QdAutoRef<QdDataRef> checkedImage_;
  bool checkedImageDecodes_ = false;
};

// Holds at most one item; the desktop and detached clipboards build on it.
class QdRawClipboardBase : public QdRawClipboard {
 public:
  ~QdRawClipboardBase() override;
  bool hasItems() const override { return item_ != nullptr; }
  QdRawClipboardItem *getItemAtIndex(uint32_t index) override;
  QdRawClipboardItem *getItemAtIndexConst(uint32_t index) const override;
  void clear() override;
  bool holdsExternalData() const override { return external_; }
  QdRawClipboardItem *createNewItem() override;
  bool addItem(QdRawClipboardItem *item) override;
  uint32_t getMaximumItemCount() const override { return 1; }
  void markDirty() override { dirty_ = true; }

  // Shows another program's offer (the data of an incoming drag); null drops foreign data.
  // The same source again changes nothing, so what was read of it stays.
  bool setForeignSource(QdClipboardForeignSource *source);
  bool isDirty() const override { return dirty_; }

 protected:
  // The item a new own item is offered with, for clipboards that claim the desktop at once.
  virtual void didCreateItem(QdRawClipboardItem *item) {}
  void takeDirty() { dirty_ = false; }
  QdRawClipboardItem *item_ = nullptr;  // held

 private:
  bool dirty_ = false;
  bool external_ = false;
};

// The selection clipboard and the drag board: kept in the engine, never published.
class QdDetachedRawClipboard : public QdRawClipboardBase {
 public:
  bool isOwned() const override { return false; }
  bool pushUpdates() override { return true; }
  bool pullUpdates() override { return true; }
  bool flushData() override { return true; }
};

// The system clipboard of an engine without a desktop: the process is its only user, so it
// always holds its own data, and publishing only marks it clean.
class QdProcessRawClipboard : public QdRawClipboardBase {
 public:
  bool isOwned() const override { return true; }
  bool pushUpdates() override {
    takeDirty();
    return true;
  }
  bool pullUpdates() override { return true; }
  bool flushData() override { return true; }
};

// Removes one trailing terminator of the text formats that carry one: two zero bytes of
// "CF_UNICODETEXT", one of "CF_TEXT" and "CF_OEMTEXT".
void QdClipboardStripTerminator(const std::string &type, std::string *bytes);
