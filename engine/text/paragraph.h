// One paragraph of a field's text: its characters (the paragraph break is never stored), the
// style runs that cover them, the lines layout makes of them, its attribute record and its
// share of the field's cursor and selection. Paragraphs of a field form a ring.
#pragma once

#include <limits.h>
#include <stdint.h>

#include <optional>
#include <vector>

#include "engine/object/object.h"
#include "engine/stream/stream.h"
#include "engine/text/paragraph_attributes.h"
#include "engine/text/paragraph_owner.h"

class QdBlock;
class QdParagraph;
class QdDrawContext;
class QdLine;
class QdLineSegment;

// What a paragraph is drawn with: its top-left, the band to draw (the context's clip unless
// given), the width the field offers, where hilites of list fields run from and to, the
// field's fixed line metrics (0: each line's own), the found range and the input-method
// composition with its converted clause (start -1: none), and the field's text style.
struct QdParagraphDrawParams {
  int32_t x = 0, y = 0;
  int32_t width = 0;
  int32_t hiliteLeft = 0, hiliteWidth = 0;
  int32_t fixedAscent = 0, fixedDescent = 0;
  int32_t foundStart = -1, foundEnd = -1;
  int32_t compositionStart = -1, compositionEnd = -1;
  int32_t clauseStart = -1, clauseEnd = -1;
  uint16_t style = 0x55;
  bool listBehavior = false;
  bool firstParagraph = false, lastParagraph = false;
};

// The thickness of underlines and strikeouts of a run whose font has the ascent.
int32_t QdTextDecorationThickness(float ascent);

// No selection.
constexpr int32_t kQdNoSelection = INT32_MAX;
// The longest text a paragraph holds, and the longest two joined paragraphs may reach.
constexpr int32_t kQdParagraphMaxLength = 0x7FFFFFFE;
constexpr int32_t kQdParagraphMaxJoinedLength = 0x7FFFFFDE;

// The width of the text cursor in pixels.
extern int32_t gQdTextCursorWidth;

// Counts every change of which paragraphs a ring holds, in which order, and which owner they
// have: a paragraph made or destroyed, linked into or out of a ring, given another field. What
// is remembered about a ring (the owner it was given, a paragraph's offset) is good only while
// the count stays as it was.
extern uint64_t gQdParagraphRingGeneration;
inline void QdParagraphRingChanged() {
  ++gQdParagraphRingGeneration;
}
// Counts the changes of paragraph texts that can move where later paragraphs start: every one
// but a change of the paragraph whose offset the lookup remembers (field_ranges.cpp), which
// moves only the paragraphs after it.
extern uint64_t gQdParagraphTextGeneration;
void QdParagraphTextChanged(const QdParagraph *paragraph);

// State bits.
enum : uint8_t {
  kQdParagraphSelectedFromStart = 0x1,
  kQdParagraphSelectedThroughBreak = 0x2,
  kQdParagraphBlocksChanged = 0x4,
};

// The bullet of list styles 1-3 (the native byte 0x95 when not unicode).
char16_t QdListBulletChar(uint8_t style, bool unicode);
// The label of list styles 4-8 ("%d.", latin letters, roman numerals) into a buffer of 18 or
// more units; its length.
uint32_t QdListFormatNumber(uint8_t style, int32_t number, char16_t *buffer);

class QdParagraph : public QdListNode {
 public:
  QdParagraph();
  // Copies the field, the text, the blocks, the attributes and the direction; the lines, the
  // cursor, the selection and the state start afresh.
  QdParagraph(const QdParagraph &other);
  ~QdParagraph() override;
  QdParagraph &operator=(const QdParagraph &) = delete;
  // Paragraphs come from a pool of nodes of their size (text_node_pool.h).
  static void *operator new(size_t bytes);
  static void operator delete(void *block, size_t bytes);

  QdParagraph *next() const { return static_cast<QdParagraph *>(getNext()); }
  QdParagraph *prev() const { return static_cast<QdParagraph *>(getPrev()); }
  void setField(QdParagraphOwner *owner) {
    if (field_ == owner) return;
    field_ = owner;
    QdParagraphRingChanged();
  }

  // The list node's ring operations, each counted as a change of the ring.
  void appendTo(QdListNode **head) {
    QdParagraphRingChanged();
    QdListNode::appendTo(head);
  }
  void insertAtFront(QdListNode **head) {
    QdParagraphRingChanged();
    QdListNode::insertAtFront(head);
  }
  void moveToFront(QdListNode **head) {
    QdParagraphRingChanged();
    QdListNode::moveToFront(head);
  }
  void insertBefore(QdListNode *other) {
    QdParagraphRingChanged();
    QdListNode::insertBefore(other);
  }
  void splice(QdListNode *other) {
    QdParagraphRingChanged();
    QdListNode::splice(other);
  }
  QdListNode *removeFrom(QdListNode **head) {
    QdParagraphRingChanged();
    return QdListNode::removeFrom(head);
  }
  // Never null: a paragraph without a field reads the defaults.
  QdParagraphOwner *getField() const {
    return field_ != nullptr ? field_ : QdParagraphOwnerGetDefault();
  }

  // --- Text and blocks ---
  // The text, mutable and owned; indices are UTF-16 code units.
  QdStringRef getText() const { return textString(); }
  int32_t getTextLength() const {
    return textIsStored_ ? int32_t(text_.stored->length) : int32_t(QdStringGetLength(text_.string));
  }
  // In the foundation's character units when asked.
  int32_t getTextLength(bool inCharacters) const;
  bool isEmpty() const { return getTextLength() == 0; }
  int32_t getLengthWithBreak(bool inCharacters) const { return getTextLength(inCharacters) + 1; }
  bool copyText(QdStringRef *r_text) const;
  QdBlock *getBlocks() const { return blocks(); }
  QdLineSegment *getSegments() const { return segments_; }
  QdLine *getLines() const { return lines_; }
  // The ring of blocks as a list, in text order.
  std::vector<QdBlock *> listBlocks() const;

  void clearLines();
  void deleteBlocks();
  // The text and one block without attributes over it (not opened).
  void setText(QdStringRef text);
  void replaceTextKeepingBlocks(QdStringRef text);
  // One block without attributes over the whole text, opened when the paragraph is.
  void resetBlocks();
  // Appends text in a block of its own (the last block when it is empty); the importers then
  // set its attributes.
  QdBlock *appendRun(QdStringRef text);
  // Inserts the range of the string at the cursor.
  void insertRange(QdStringRef text, int32_t start, int32_t length);
  // Inserts plain text at the cursor, splitting the paragraph at each line feed or U+2029;
  // whether a split happened.
  bool insertText(QdStringRef text);
  // Modes: 0 leaves an empty default-styled block at start for what is typed next, 1 deletes
  // only, 2 keeps the style of the block that started at start for what is typed next.
  void deleteRange(int32_t start, int32_t end, int mode);
  void deleteSelection();
  // The tail from the index on becomes a new paragraph linked after this one.
  QdParagraph *splitAt(int32_t index);
  QdParagraph *splitAtCursor() { return splitAt(cursor_); }
  // splitAt the cursor, the new paragraph unlinked as a ring of one; none at the end.
  QdParagraph *detachTail();
  // Appends the next paragraph and deletes it; false, nothing changed, when the two would
  // pass the longest joined length.
  bool joinNext(bool keepOwnAttributes);
  void replaceRangeWithParagraphs(int32_t start, int32_t end, QdParagraph *ring);
  // A new unlinked paragraph of the range, with its blocks' attributes.
  QdParagraph *copyRange(int32_t start, int32_t end) const;
  QdParagraph *copySelection() const;
  void mergeBlocks();
  void removeEmptyBlocks(QdBlock *from = nullptr);
  // The block holding the index (see block lookup); for insertion the block text typed there
  // joins, which is never an image block.
  QdBlock *findBlock(int32_t index, bool forInsert = false, bool useAffinity = false);

  void open(QdFont *fieldFont);
  void close();
  bool isOpen() const { return opened_ > 0; }
  // Whether any block's font changed.
  bool recomputeFonts(QdFont *fieldFont);
  QdFont *getFieldFont() const { return getField()->getFieldFont(); }
  uint32_t getMinimumFileVersion() const { return 2400; }
  // Hands the paragraph to the visitor's paragraph operation, then each block to its block
  // operation; false as soon as one answers false.
  bool visit(QdObjectVisitor *visitor);

  // --- Positions ---
  uint32_t getCodepointAt(int32_t index) const;
  int32_t nextCodepointIndex(int32_t index) const;
  int32_t previousCodepointIndex(int32_t index) const;
  int32_t nextCharBoundary(int32_t index) const;
  int32_t previousCharBoundary(int32_t index) const;
  // Steps to the next grapheme boundary, never past the limit.
  void nextGraphemeWithin(int32_t *io_index, int32_t limit) const;
  int32_t nextWordBoundary(int32_t index) const;
  int32_t previousWordBoundary(int32_t index) const;
  bool startsRightToLeft(int32_t index) const;
  QdStringRef getLinkTextAt(int32_t index);
  QdStringRef getImageSourceAt(int32_t index);
  QdStringRef getMetadataAt(int32_t index);
  void setLinkVisited(int32_t start, int32_t end, bool visited);
  bool forgetImage(QdObject *image, bool drop);
  // False when the non-empty blocks of the range disagree on the flag.
  bool getFlagOverRange(uint32_t mask, int32_t start, int32_t end, bool *r_set);

  // --- Cursor and selection ---
  int32_t getCursor() const { return cursor_; }
  void setCursor(int32_t cursor) { cursor_ = cursor; }
  uint8_t getAffinity() const { return affinity_; }
  void setAffinity(uint8_t affinity) { affinity_ = affinity; }
  uint8_t getState() const { return state_; }
  bool needsLayout() const { return needsLayout_; }
  void setNeedsLayout() { needsLayout_ = true; }
  // The paragraph's own direction: 0 left to right, 1 right to left, -1 (any other value given)
  // automatic.
  int32_t getDirection() const { return direction_; }
  void setDirection(int32_t direction) {
    direction_ = int8_t(direction == 0 || direction == 1 ? direction : -1);
  }
  void getSelectedRange(int32_t *r_start, int32_t *r_end) const;
  bool hasSelection() const;
  bool isWhollySelected() const;
  void setSelectedRange(int32_t start, int32_t end, bool fromStart, bool throughEnd);
  void setWhollySelected(bool selected);
  void swapAnchor();
  int32_t getAnchor() const { return anchor_; }
  void markLinesOfRange(int32_t start, int32_t end);
  void clearLineMarks();

  // --- Editing keys, cursor moves and hit testing ---
  // Deletes around the cursor by the field function kind (1-9); the removed text as a new
  // unlinked paragraph (the caller owns it). -1 when the kind deletes backwards from 0, 1
  // when it deletes forwards from the end (the field joins paragraphs then), else 0.
  int deleteForKey(int kind, QdParagraph **r_deleted);
  // Moves the cursor by the field function kind (23-46); nonzero when the move leaves the
  // paragraph (24, 27, 29, 32, 40 or 44 say which way) and the field goes on next door.
  int moveForKey(int kind, bool logicalOnly);
  int moveVisually(int kind);
  // Places the cursor or extends the selection from a point relative to the paragraph's
  // top-left; -1 above, 1 below, 0 taken here.
  int setCursorFromPoint(int32_t x, int32_t y, int32_t fixedHeight, bool extend, bool wordMode,
                         bool paragraphMode, int anchorSide, bool isFirst, bool isLast, bool clear);
  // The caret at the index (-1: the cursor); part 0 whole, 1 upper half, 2 lower half.
  QdRectangle getCursorRect(int32_t index, int32_t fixedHeight, bool withSpacing, int part) const;
  void getIndexPosition(int32_t index, int32_t fixedHeight, int32_t *r_x, int32_t *r_top) const;
  int32_t getXOfIndex(int32_t index, const QdLine *line) const;
  // The horizontal extent of [start, end) over its lines; start and end are then reduced by
  // the length with its break, for the next paragraph.
  void getRangeExtent(int32_t *io_start, int32_t *io_end, int32_t *r_left, int32_t *r_right) const;
  void getRangeAtPoint(int32_t x, int32_t y, int32_t fixedHeight, int32_t *r_start, int32_t *r_end,
                       bool wordMode, bool strict);
  // The rectangle of the lines marked for redraw; empty when none is marked.
  QdRectangle getChangedRect(int32_t fixedHeight);
  int32_t findLinkStart(int32_t index);
  int32_t findLinkEnd(int32_t index);
  uint8_t getMoveSide() const { return moveSide_; }

  // --- Stack-file records ---
  // Merges equal blocks and writes the paragraph record (tag 12, or 26 with attributes) and
  // the block records. A save of many paragraphs passes the same fonts to each (null: every
  // block looks its index up).
  QdIoStatus save(QdFileHandle *stream, uint32_t version, QdInheritedFontIndex *fonts = nullptr);
  // After the caller read the tag (26 when it has attributes): the rest and the blocks. The
  // blocks read always cover the text exactly: blocks that do not are replaced by one block
  // over the text. mapped: the file's 8-bit text is in the other platform's character set.
  QdIoStatus load(QdFileHandle *stream, uint32_t version, bool hasAttributes, bool mapped = false);
  // A new paragraph of the field made from the record as load reads it, without a text of its
  // own first; the status says whether the record was whole. The caller owns the paragraph
  // either way.
  static QdParagraph *CreateByLoading(QdFileHandle *stream, uint32_t version, bool hasAttributes,
                                      bool mapped, QdParagraphOwner *field, QdIoStatus *r_status);
  // Whether the blocks start at 0, follow each other and end at the text's end.
  bool blocksCoverText() const;
  // Whether the paragraph holds its one block as loaded, not yet made: a plain block over the
  // whole text, made on the first call that asks for the blocks.
  bool hasBlockToMake() const { return blockToMake_; }
  // Whether the paragraph holds its text as loaded, not yet made a string: the string is made
  // on the first call that asks for it.
  bool hasTextToMake() const { return textIsStored_; }

  // --- Layout ---
  // Lays the paragraph out when it needs it (or force); with countLines, whether the number
  // of lines changed.
  bool layout(bool force, bool countLines);
  void splitBlocksByDirection();
  void setLevelOfRange(int32_t start, int32_t end, uint8_t level);
  void wrapLines();
  void layoutSingleLine();
  // The base level of the last layout: 1 for right-to-left text.
  uint8_t getBaseLevel() const { return baseLevel_; }
  bool isRightToLeft() const { return (baseLevel_ & 1) != 0; }
  std::vector<QdLine *> listLines() const;
  int32_t countLines() const;
  QdLine *getLineAt(int32_t index) const;
  void getLineRange(int32_t index, int32_t *r_start, int32_t *r_end) const;
  int32_t getLineHeightAt(int32_t index, int32_t fixedHeight) const;
  int32_t getLineHeight(const QdLine *line, int32_t fixedHeight) const;
  int32_t getHeight(int32_t fixedHeight) const;
  int32_t getWidth() const;
  void getExtents(int32_t *r_width, int32_t *r_lineAscent, int32_t *r_descent) const;
  int32_t getBottomOfLineAt(int32_t index, int32_t fixedHeight) const;
  // Page breaking: takes the lines that fit in what remains, from the given line on (the
  // first when none); false with the line that did not fit.
  bool consumeHeight(int32_t fixedHeight, int32_t *io_remaining, QdLine **io_line) const;
  bool consumeHeightCountingChars(int32_t fixedHeight, int32_t *io_remaining, QdLine **io_line,
                                  int32_t *io_chars) const;

  // --- Drawing (paragraph_drawing.cpp) ---
  void draw(QdDrawContext *context, const QdParagraphDrawParams &params);

  // --- Geometry (pixels) ---
  // The padding layout uses: the explicit padding, else the field's grid cell margin.
  int32_t getEffectivePadding() const;
  // The room a list label takes before the text.
  int32_t getLabelIndent() const;
  int32_t getLeftOffset() const;
  int32_t getRightOffset() const;
  int32_t getTopSpace() const;
  int32_t getBottomSpace() const;
  int32_t getTopBorderWidth() const;
  int32_t getBottomBorderWidth() const;
  bool joinsPreviousBorder() const;
  bool joinsNextBorder() const;
  void getWrapWidths(int32_t *r_first, int32_t *r_others) const;
  // The shift of unwrapped content of the laid-out width.
  int32_t getAlignmentOffset(int32_t width) const;
  // The inner and border rectangles of the paragraph at (x, y) in the available width c with
  // content width d and height h; the result is the vertical extra of borders and padding.
  int32_t computeRectangles(int32_t x, int32_t y, int32_t c, int32_t d, int32_t h,
                            QdRectangle *r_inner, QdRectangle *r_border) const;
  void getContentSpan(int32_t *r_x, int32_t *r_width) const;
  int32_t getLineOffset(int32_t room, const QdLine *line) const;
  int32_t getLineX(const QdLine *line) const;
  int32_t getFixedCellWidth() const;
  // The number of a numbered list paragraph; the walk never goes before first.
  int32_t computeListNumber(const QdParagraph *first) const;
  // The label of a list paragraph into the buffer (18 or more units); its length.
  uint32_t formatListLabel(const QdParagraph *first, char16_t *buffer, bool unicode = true) const;

  // --- Attributes ---
  bool hasAttributes() const { return attributes_ != nullptr; }
  const QdParagraphAttributes *getAttributes() const { return attributes_; }
  void clearAttributes();
  // Frees the record when no presence bit is left.
  void dropEmptyAttributes();
  // A deep copy of the other paragraph's record in place of this one's.
  void copyAttributes(const QdParagraph &other);
  void exportStyle(QdParagraphStyle *r_style) const;
  void importStyle(const QdParagraphStyle &style);
  // Applies a paragraph style array; keys absent or not converting are skipped.
  void setAttributesFromArray(QdArrayRef array);
  // The tag-26 form (the attributes after the text), at the stack format version given.
  QdIoStatus saveAttributes(QdFileHandle *stream, uint32_t version) const;
  QdIoStatus loadAttributes(QdFileHandle *stream, uint32_t version);
  uint32_t measureAttributes(uint32_t version) const;

  // Explicit readers: the stored value, or 0 (false, nothing) without its presence bit.
  bool isHidden() const;
  uint8_t getListStyle() const;
  uint8_t getListDepthIndex() const;
  uint16_t getListIndex() const;
  int16_t getSpaceAbove() const;
  int16_t getSpaceBelow() const;
  int16_t getLeftIndent() const;
  int16_t getRightIndent() const;
  uint8_t getBorderWidth() const;
  uint8_t getPadding() const;
  bool hasAttribute(uint32_t bit) const {
    return attributes_ != nullptr && (attributes_->presence & bit) != 0;
  }
  // Whether the paragraph is in a list (a list-style bit and a nonzero style).
  bool isListed() const { return hasAttribute(kQdParagraphHasListStyle) && getListStyle() != 0; }
  QdStringRef getMetadata() const;
  void setMetadata(QdStringRef metadata);

  // Effective readers: the paragraph's own value, else the field's or the default.
  uint8_t getEffectiveTextAlign() const;
  int16_t getEffectiveFirstIndent() const;
  int32_t getEffectiveListIndent() const;
  bool getEffectiveHGrid() const;
  bool getEffectiveVGrid() const;
  bool getEffectiveDontWrap() const;
  // The stops and whether they are grid columns (the effective vGrid).
  std::vector<uint16_t> getEffectiveTabStops(bool *r_grid = nullptr) const;
  std::vector<uint32_t> getEffectiveTabAlignments() const;
  // The width of eight spaces in the field's font, 64 without one.
  int32_t getEightSpaceWidth() const;

  // Setters: nothing (std::nullopt) clears the attribute and its presence bit.
  void setTextAlign(std::optional<uint8_t> align);
  void setListStyle(std::optional<uint8_t> style);
  void setListDepth(std::optional<uint32_t> depth);
  void setListIndent(std::optional<int32_t> indent);
  void setFirstIndent(std::optional<int32_t> indent);
  void setLeftIndent(std::optional<int32_t> indent);
  void setRightIndent(std::optional<int32_t> indent);
  void setSpaceAbove(std::optional<int32_t> space);
  void setSpaceBelow(std::optional<int32_t> space);
  void setListIndex(std::optional<uint32_t> index);
  void setBorderWidth(std::optional<uint32_t> width);
  void setPadding(std::optional<uint32_t> padding);
  void setHGrid(std::optional<bool> on);
  void setVGrid(std::optional<bool> on);
  void setDontWrap(std::optional<bool> on);
  void setHidden(bool hidden);
  // Colour text as scripts write it; the empty text clears. False, nothing changed, when the
  // text is not a colour.
  bool setBackColor(QdStringRef color);
  bool setBorderColor(QdStringRef color);
  void setTabStops(std::optional<std::vector<uint16_t>> stops);
  // False, nothing changed, when a word is not an alignment.
  bool setTabAlign(QdStringRef alignments);
  void setTabAlignments(std::vector<uint32_t> alignments);

 private:
  QdParagraphAttributes &makeAttributes();
  void setPresence(uint32_t bit, bool on);
  bool setColor(uint32_t bit, uint32_t QdParagraphAttributes::*slot, QdStringRef color);
  void setFlag(uint32_t bit, uint8_t flag, std::optional<bool> on);

  // A paragraph whose text is still null, for CreateByLoading alone.
  struct Unfilled {};
  QdParagraph(QdParagraphOwner *field, Unfilled) : field_(field) { QdParagraphRingChanged(); }
  // Load of a paragraph with no lines, blocks or attributes; through the handle's memory view
  // when it has one, else field by field.
  QdIoStatus loadEmpty(QdFileHandle *stream, uint32_t version, bool hasAttributes, bool mapped);
  // A plain record of a Unicode format from the bytes in view, short ASCII text with one plain
  // block record over it: the bytes it took, or 0, nothing changed, for any other record.
  size_t loadPlainRecord(const uint8_t *bytes, size_t left, uint32_t version);
  // r_covers: whether the blocks read cover the text exactly.
  template <typename Fields>
  QdIoStatus loadFields(Fields &in, uint32_t version, bool hasAttributes, bool mapped,
                        bool *r_covers);
  // The record through a buffer that save hands to the stream whole.
  QdIoStatus saveRecord(QdFileHandle *stream, uint32_t version, QdInheritedFontIndex *fonts);
  // The whole record of a plain paragraph (Unicode text in ASCII, no attributes, plain blocks
  // or the loaded one still to make, all within kPlainRecordRoom bytes): the bytes put, or 0
  // for any other paragraph.
  static constexpr size_t kPlainRecordRoom = 512;
  size_t putPlainRecord(uint8_t *bytes, uint32_t version, QdInheritedFontIndex *fonts) const;
  void copyBlocksFrom(const QdParagraph &other);
  // A loaded paragraph's ASCII text in its compact form, one small block: the length (a byte),
  // then the characters, without a terminator.
  struct StoredText {
    uint8_t length;
    char *chars() { return reinterpret_cast<char *>(this + 1); }
  };
  // The text string, made from the stored form first when the paragraph holds that.
  QdStringRef textString() const {
    if (textIsStored_) const_cast<QdParagraph *>(this)->makeTextString();
    return text_.string;
  }
  void makeTextString();
  static void freeStoredText(StoredText *stored);
  // Takes the string (a reference) in place of the text held, in either form.
  void replaceText(QdStringRef text);
  // The longest text held in the stored form.
  static constexpr uint32_t kStoredTextLength = 255;
  // Holds the ASCII characters in the stored form in place of the text; false, nothing
  // changed, when some character is not ASCII or the text is longer.
  bool storeText(const uint8_t *chars, uint32_t length);
  // The blocks, the one still to make made first; null only for a paragraph given none yet.
  QdBlock *blocks() const {
    if (blocks_ == nullptr && blockToMake_) const_cast<QdParagraph *>(this)->makeLoadedBlock();
    return blocks_;
  }
  // The loaded block over the whole text, as the record gave it: nothing else changes.
  void makeLoadedBlock();
  // The blocks whatever the paragraph holds: the one still to make, else one over the text.
  void ensureBlocks() {
    if (blocks() == nullptr) resetBlocks();
  }
  QdBlock *newBlockAfter(QdBlock *after, int32_t start);
  void unlinkBlock(QdBlock *block);
  QdBlock *lookupBlock(int32_t index) const;
  void clearSelection();
  int32_t lineStartFor(int32_t index) const;
  QdLine *lineAtY(int32_t y, int32_t fixedHeight, int32_t *r_top) const;
  int32_t indexAtLineX(const QdLine *line, int32_t x) const;

  // The pointers first, then the rest by size, so that the record takes 96 bytes: a field of
  // many paragraphs holds one each.
  QdParagraphOwner *field_ = nullptr;
  // The string, or while textIsStored_ the stored form.
  union {
    QdStringRef string;
    StoredText *stored;
  } text_ = {nullptr};
  QdBlock *blocks_ = nullptr;
  QdLineSegment *segments_ = nullptr;
  QdLine *lines_ = nullptr;
  QdParagraphAttributes *attributes_ = nullptr;
  int32_t cursor_ = 0;
  int32_t selectionStart_ = kQdNoSelection, selectionEnd_ = kQdNoSelection;
  int32_t anchor_ = kQdNoSelection;
  int16_t opened_ = 0;
  uint8_t moveSide_ = 0;
  uint8_t affinity_ = 1;
  uint8_t state_ = 0;
  bool needsLayout_ : 1 = true;
  // A loaded paragraph whose one block is plain and covers its text leaves it to be made when
  // something asks for the blocks: most paragraphs of a stack's cards are loaded and never
  // shown or edited, and a block each is a large part of what a loaded field takes.
  bool blockToMake_ : 1 = false;
  // Likewise a loaded paragraph's short ASCII text stays in its stored form, without the
  // string record's fields, until something asks for the string.
  bool textIsStored_ : 1 = false;
  // -1 automatic, 0 left to right, 1 right to left.
  int8_t direction_ = -1;
  uint8_t baseLevel_ = 0;

  friend class QdBlock;
  friend class QdLine;
};
