// A run of uniform style inside a paragraph: a range of its text with its own character
// attributes, the font opened for them, its bidi level, and the layout values line fitting and
// drawing keep on it. A block with an image source shows that image in place of its one
// character.
#pragma once

#include <stdint.h>

#include <memory>
#include <optional>

#include "engine/object/object.h"

class QdDrawContext;
class QdParagraph;
struct QdInheritedFontIndex;
class QdLineSegment;

// Flag bits.
enum : uint32_t {
  kQdBlockFlagFontIndex = 0x8,
  kQdBlockFlagForeColor = 0x4000,
  kQdBlockFlagMetadata = 0x8000,
  kQdBlockFlagTextShift = 0x10000,
  kQdBlockFlagBackColor = 0x20000,
  kQdBlockFlagForeColorName = 0x40000,
  kQdBlockFlagManySegments = 0x80000,
  kQdBlockFlagBackColorName = 0x100000,
  kQdBlockFlagLinkText = 0x200000,
  kQdBlockFlagImageSource = 0x400000,
  kQdBlockFlagFlagged = 0x800000,
  kQdBlockFlagFontName = 0x1000000,
  kQdBlockFlagTextSize = 0x2000000,
  kQdBlockFlagTextStyle = 0x4000000,
  kQdBlockFlagLinkPressed = 0x8000000,
  kQdBlockFlagVisited = 0x10000000,
  kQdBlockFlagUnicode = 0x20000000,
  // The bits that need an attribute record.
  kQdBlockAttributeMask = 0x0763C000,
  kQdBlockFontMask = 0x07000000,
};

// The longest record of a block without attributes: tag, flags, font index and two offsets.
constexpr size_t kQdBlockPlainRecordBytes = 1 + 4 + 2 + 4 + 4;

struct QdBlockAttributes {
  std::unique_ptr<QdColor> foreColor, backColor;
  QdAutoRef<QdStringRef> linkText, imageSource, metadata;
  // The resolved image while the block is open, and where it was last drawn.
  QdObject *image = nullptr;
  int16_t imageX = 0, imageY = 0;
  QdAutoRef<QdNameRef> fontName;
  uint16_t textSize = 0;
  uint16_t textStyle = 0;
  int16_t textShift = 0;
};

// The run-style record exporters and importers exchange. Colours are 0xFFRRGGBB.
struct QdBlockStyle {
  // 0x1 text colour, 0x2 background colour, 0x4 link text, 0x8 image source, 0x10 metadata,
  // 0x20 font name, 0x40 text style, 0x80 text size.
  uint8_t mask = 0;
  // Bit 0: a text shift.
  uint8_t mask2 = 0;
  uint32_t foreColor = 0, backColor = 0;
  QdStringRef linkText = nullptr, imageSource = nullptr, metadata = nullptr;
  QdNameRef fontName = nullptr;
  uint16_t textStyle = 0, textSize = 0;
  int16_t textShift = 0;
};

class QdBlock : public QdListNode {
 public:
  explicit QdBlock(QdParagraph *paragraph = nullptr) : paragraph_(paragraph) {}
  // Copies the paragraph, the flags, the range, the level and the attributes; the width,
  // origin, open count, segment and font start empty.
  QdBlock(const QdBlock &other);
  ~QdBlock() override;
  QdBlock &operator=(const QdBlock &) = delete;
  // Blocks come from a pool of nodes of their size (text_node_pool.h).
  static void *operator new(size_t bytes);
  static void operator delete(void *block, size_t bytes);

  QdBlock *next() const { return static_cast<QdBlock *>(getNext()); }
  QdBlock *prev() const { return static_cast<QdBlock *>(getPrev()); }
  QdParagraph *getParagraph() const { return paragraph_; }
  void setParagraph(QdParagraph *paragraph) { paragraph_ = paragraph; }
  bool isFirst() const;
  bool isLast() const;

  // --- Range ---
  int32_t getIndex() const { return start_; }
  int32_t getLength() const { return length_; }
  int32_t getEnd() const { return start_ + length_; }
  bool isEmpty() const { return length_ == 0; }
  void getRange(int32_t *r_start, int32_t *r_length) const;
  // Forgets the width; an image block left empty loses its attributes.
  void setRange(int32_t start, int32_t length) {
    start_ = start;
    length_ = length;
    width_ = 0;
    if (length_ == 0 && hasImage()) freeAttributes();
  }
  void moveRange(int32_t dStart, int32_t dLength);

  // --- Attributes ---
  uint32_t getFlags() const { return flags_; }
  bool hasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
  const QdBlockAttributes *getAttributes() const { return attributes_.get(); }
  bool getTextFont(QdNameRef *r_name) const;
  bool getTextSize(uint16_t *r_size) const;
  bool getTextStyle(uint16_t *r_style) const;
  bool getTextShift(int16_t *r_shift) const;
  bool getForeColor(QdColor *r_color) const;
  bool getBackColor(QdColor *r_color) const;
  QdStringRef getLinkText() const;
  QdStringRef getImageSource() const;
  // The empty string when absent.
  QdStringRef getMetadata() const;
  bool hasFontAttributes() const { return (flags_ & kQdBlockFontMask) != 0; }
  bool hasImage() const { return hasFlag(kQdBlockFlagImageSource); }
  // The defaults (the field's effective font unless given), overridden by the block's own.
  void getFontAttributes(QdNameRef *r_name, uint16_t *r_size, uint16_t *r_style) const;

  void setTextShift(int32_t shift);
  void setForeColor(const QdColor *color);
  void setBackColor(const QdColor *color);
  void setLinkPressed(bool pressed);
  // The attribute setters the field's chunk properties use; null or the empty string clears.
  void setTextFont(QdNameRef name);
  void setTextSize(std::optional<uint16_t> size);
  void setTextStyle(std::optional<uint16_t> style);
  void setLinkText(QdStringRef text);
  void setImageSource(QdStringRef source);
  void setMetadata(QdStringRef metadata);
  void setFlagged(bool flagged);
  void setVisited(bool visited);
  // Raw flags and attributes, for the stack-file reader.
  void setFlags(uint32_t flags) { flags_ = flags; }
  QdBlockAttributes &makeAttributes() {
    if (attributes_ == nullptr) attributes_ = std::make_unique<QdBlockAttributes>();
    return *attributes_;
  }
  // Frees the record when no attribute bit is left.
  void dropEmptyAttributes() {
    if ((flags_ & kQdBlockAttributeMask) == 0) attributes_.reset();
  }
  void freeAttributes() {
    if (attributes_ != nullptr && attributes_->image != nullptr) closeImage();
    attributes_.reset();
    flags_ &= ~uint32_t(kQdBlockAttributeMask);
  }

  void exportAttributes(QdBlockStyle *r_style) const;
  void importAttributes(const QdBlockStyle &style);

  // --- Life with the paragraph ---
  void open(QdFont *fieldFont);
  void close();
  bool isOpen() const { return opened_ != 0; }
  void openFont(QdFont *fieldFont);
  void releaseFont();
  // Whether the font object changed.
  bool reopenFont(QdFont *fieldFont);
  QdFont *getFont() const { return font_; }
  void openImage();
  void closeImage();
  // Whether the block shows the image; with drop it forgets it.
  bool forgetImage(QdObject *image, bool drop);
  // Draws the opened image with its left edge at x, standing on the baseline, and notes where.
  void drawImage(QdDrawContext *context, float x, float baseline);

  // --- Drawing colours ---
  // Each sets the context's colour: the given one, else the block's text colour, else the
  // field's slot (text, fore or border).
  void setTextColor(QdDrawContext *context, const QdColor *color) const;
  void setStrokeColor(QdDrawContext *context, const QdColor *color) const;
  void setBorderDrawColor(QdDrawContext *context, const QdColor *color) const;

  // --- Metrics and widths ---
  float getAscent() const;
  float getDescent() const;
  float getLeading() const;
  int32_t getImageWidth() const;
  int32_t getImageHeight() const;
  float measureRange(int32_t start, int32_t length) const;
  // The cached width of the range, measured when not yet known; printer contexts measure
  // afresh.
  float getWidth(bool printer = false);
  void resetWidth() { width_ = 0; }

  // --- Positions ---
  float getOrigin() const { return origin_; }
  void setOrigin(float origin) { origin_ = origin; }
  uint16_t getVisualIndex() const { return visualIndex_; }
  void setVisualIndex(uint16_t index) { visualIndex_ = index; }
  uint8_t getLevel() const { return level_; }
  void setLevel(uint8_t level) { level_ = level; }
  bool isRightToLeft() const { return (level_ & 1) != 0; }
  QdLineSegment *getSegment() const { return segment_; }
  void setSegment(QdLineSegment *segment) { segment_ = segment; }
  float getXOfIndex(int32_t index) const;
  int32_t getIndexAtX(float x, bool leadingOnly, bool atEnd, bool exact) const;
  uint32_t getCodepointAt(int32_t offset) const;
  // The next grapheme boundary, into the next non-empty block at this block's end.
  QdBlock *nextCharIndex(int32_t *io_index);
  QdBlock *previousCharIndex(int32_t *io_index);
  // Whether the range holds a U+000B; after = the index after it.
  bool findForcedBreak(int32_t *r_after) const;
  QdBlock *nextVisual() const;
  QdBlock *previousVisual() const;

  // Breaks the range to fit the available width; see the fitting rules in block.cpp.
  bool fitWidth(float x, float available, int32_t *r_breakAt, bool *r_fits);

  // Stack-file records: tag 13, or 27 (extended, with its size) for a block with metadata
  // from 5500 on. Offsets count bytes of the paragraph's stored text form. Mapped: the file
  // comes from the other platform, whose native strings are mapped to this one's.
  // fonts: the inherited index kept through the save, or null to look it up.
  QdIoStatus save(QdFileHandle *stream, uint32_t version, bool nativeText, bool manySegments,
                  QdInheritedFontIndex *fonts = nullptr) const;
  // The whole record of a block with no attribute but its font, into bytes with room for
  // kQdBlockPlainRecordBytes: the bytes put, or 0 (nothing put) for any other block.
  size_t putPlainRecord(uint8_t *bytes, uint32_t version, bool nativeText, bool manySegments,
                        QdInheritedFontIndex *fonts) const;
  QdIoStatus load(QdFileHandle *stream, uint32_t version, bool extended, bool mapped = false);
  // The same from a reader of the record code (paragraph_records.cpp, where it is defined):
  // in place from memory, or through a handle's primitives.
  template <typename Fields>
  QdIoStatus loadFields(Fields &in, uint32_t version, bool extended, bool mapped);
  // The same for a plain record (tag 13, no attribute, every font part inherited) whose bytes
  // the reader holds in view: false, nothing read, for any other.
  template <typename Fields>
  bool loadPlainFields(Fields &in, uint32_t version);
  uint32_t getExtendedRecordSize(uint32_t version) const;
  uint32_t getExtendedRecordSize(uint32_t version, uint32_t storedFlags) const;
  // The flags as the file holds them.
  uint32_t getStoredFlags(uint32_t version, bool nativeText, bool manySegments) const;

  bool sameAttributes(const QdBlock &other, bool loose) const;
  // A copy takes [i, end), linked after this block.
  QdBlock *splitAt(int32_t index);
  uint32_t getMinimumFileVersion() const;
  // Hands the block to the visitor's block operation.
  bool visit(QdObjectVisitor *visitor) { return visitor->onBlock(this); }

 private:
  // Record pieces: the stored flags with the font index they call for, and the range in the
  // stored text's units; the bytes put.
  size_t putFlagsAndFont(uint8_t *bytes, uint32_t stored, QdInheritedFontIndex *fonts) const;
  size_t putRange(uint8_t *bytes, uint32_t version, uint32_t stored) const;
  // The colours, shift and strings of a record that has attributes, after its font; flags
  // lose the name bits of colours read.
  template <typename Fields>
  QdIoStatus loadAttributeFields(Fields &in, QdBlockAttributes &a, uint32_t version, bool mapped,
                                 uint32_t *io_flags);

  // The pointers first, then the rest by size, so that the record takes 80 bytes: a field holds
  // one for each paragraph at least.
  QdParagraph *paragraph_ = nullptr;
  std::unique_ptr<QdBlockAttributes> attributes_;
  QdLineSegment *segment_ = nullptr;
  QdFont *font_ = nullptr;
  uint32_t flags_ = kQdBlockFlagUnicode;
  int32_t start_ = 0, length_ = 0;
  float width_ = 0;
  float origin_ = 0;
  uint16_t visualIndex_ = 0;
  uint8_t level_ = 0;
  // Opens not yet closed: a paragraph opens its blocks once, when it is first opened.
  uint8_t opened_ = 0;

  void setString(uint32_t flag, QdAutoRef<QdStringRef> QdBlockAttributes::*slot, QdStringRef text);
  void setDrawColor(QdDrawContext *context, const QdColor *color, uint32_t slot) const;
};
