// The logical font table: every distinct font name, size, style and Unicode flag used by the
// objects of one stack or blob being saved or loaded. Records store a 16-bit index into it;
// the table itself is written once, in the stack record or at the head of each blob copy.
// A save builds the process's table (saves never nest); each read has a table of its own in
// its reader.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/object.h"
#include "engine/stream/stream.h"

struct QdLogicalFont {
  QdNameRef name = nullptr;  // retained
  uint16_t style = 0;
  uint16_t size = 0;  // bits 0-14 the size in points, bit 15 the Unicode flag
};

constexpr uint16_t kQdLogicalFontUnicodeBit = 0x8000;
// The most entries the file form can count.
constexpr uint32_t kQdLogicalFontTableMaxCount = 0xFFFF;

class QdLogicalFontTable {
 public:
  QdLogicalFontTable() = default;
  ~QdLogicalFontTable() { clear(); }
  QdLogicalFontTable(const QdLogicalFontTable &) = delete;
  QdLogicalFontTable &operator=(const QdLogicalFontTable &) = delete;

  void clear();
  uint32_t getCount() const { return uint32_t(fonts_.size()); }
  QdIoStatus save(QdFileHandle *stream, uint32_t version) const;
  // Replaces the entries with the table in the stream; before version 7000 the names are
  // native strings, mapped when the file's character set is the other platform's.
  QdIoStatus load(QdFileHandle *stream, uint32_t version, bool mapped);
  // The first entry equal in name, style, size and flag; count - 1 when there is none.
  uint32_t find(QdNameRef name, uint16_t style, uint16_t size, bool unicode) const;
  // As find; when absent and add is set, appends the entry and gives its index.
  uint32_t findOrAdd(QdNameRef name, uint16_t style, uint16_t size, bool unicode, bool add);
  // An index past the end gives "Helvetica", plain, 14 points, not Unicode. The name is
  // borrowed.
  void get(uint32_t index, QdNameRef *r_name, uint16_t *r_style, uint16_t *r_size,
           bool *r_unicode) const;

 private:
  uint32_t search(QdNameRef name, uint16_t style, uint16_t key) const;
  std::vector<QdLogicalFont> fonts_;
};

// The table of the save under way: built from the objects saved, written in the stack record
// or at the head of each blob copy, and cleared after the save.
QdLogicalFontTable &QdLogicalFontTableForSave();
void QdLogicalFontTableInitialize();
void QdLogicalFontTableFinalize();
void QdLogicalFontTableClear();
uint32_t QdLogicalFontTableGetCount();
QdIoStatus QdLogicalFontTableSave(QdFileHandle *stream, uint32_t version);
uint32_t QdLogicalFontTableFind(QdNameRef name, uint16_t style, uint16_t size, bool unicode);
uint32_t QdLogicalFontTableFindOrAdd(QdNameRef name, uint16_t style, uint16_t size, bool unicode,
                                     bool add);
void QdLogicalFontTableGet(uint32_t index, QdNameRef *r_name, uint16_t *r_style, uint16_t *r_size,
                           bool *r_unicode);

// The font attributes a text block sets itself; what it leaves unset comes from its field.
struct QdBlockFontAttributes {
  QdNameRef name = nullptr;  // borrowed; null when the block sets no font
  bool hasSize = false;
  uint16_t size = 0;
  bool hasStyle = false;
  uint16_t style = 0;
};
// Reads the attributes of a block as the visitor passes it. The text library installs its
// reader when it starts; before then no field exists to pass a block.
typedef void (*QdBlockFontReader)(void *block, QdBlockFontAttributes *r_attributes);
void QdLogicalFontCollectorSetBlockReader(QdBlockFontReader reader);

// Adds to the table the fonts a walk meets: each object's that keeps font information, and
// each text block's, which always holds Unicode text. A field or styled-text object sets the
// defaults its blocks fall back on.
class QdLogicalFontCollector : public QdObjectVisitor {
 public:
  QdLogicalFontCollector();
  bool onObject(QdObject *object) override;
  bool onField(QdObject *field) override;
  bool onStyledText(QdObject *styledText) override;
  bool onBlock(void *block) override;
  void addBlock(const QdBlockFontAttributes &attributes);

 private:
  void setDefaults(QdObject *object);

  QdNameRef defaultName_;  // borrowed from the object that set it, which outlives the walk
  uint16_t defaultStyle_;
  uint16_t defaultSize_;
};

// Clears the table and collects the fonts of the root and everything in it, for one card
// (part, a card id) or all (0).
void QdLogicalFontTableBuild(QdObject *root, uint32_t part);
