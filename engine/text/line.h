// The lines layout makes of a paragraph and the segments each line is cut into: a segment is
// the stretch of a line between two tab stops (a cell when vertical grid lines show), the unit
// of alignment and of bidirectional reordering.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/object/object.h"

class QdBlock;
class QdLine;
class QdParagraph;

// What drawing a segment asks of the paragraph's drawing: a block at its content x within
// the segment's bounds, with its style and the box edges to draw (1 the leading end, 2 the
// trailing end), and the dashed red underline of a run of flagged blocks.
class QdSegmentDrawer {
 public:
  virtual ~QdSegmentDrawer() = default;
  virtual void drawBlock(QdBlock *block, float x, float left, float right, float baseline,
                         uint16_t style, uint8_t edges) = 0;
  virtual void drawFlaggedUnderline(float x1, float x2, float y) = 0;
};

class QdLineSegment : public QdListNode {
 public:
  QdLineSegment *next() const { return static_cast<QdLineSegment *>(getNext()); }
  QdLineSegment *prev() const { return static_cast<QdLineSegment *>(getPrev()); }

  QdLine *line = nullptr;
  QdBlock *firstBlock = nullptr, *lastBlock = nullptr;
  // Leftmost and rightmost blocks after reordering.
  QdBlock *firstVisual = nullptr, *lastVisual = nullptr;
  // The cell, relative to the start of the line.
  int16_t startX = 0, endX = 0;
  // The sum of the block widths; 0 until measured.
  float contentWidth = 0;
  uint16_t padding = 0;
  // 0 left, 1 centre, 2 right, 3 justify (draws nothing).
  uint8_t alignment = 0;

  // The blocks from first to last point back to this segment.
  void setBlocks(QdBlock *first, QdBlock *last);
  // The sum of the block widths, measured when not yet known.
  float getWidth();
  // Puts the blocks into visual order (rule L2 on whole blocks), gives them their x and
  // visual index, and raises the line's metrics to theirs.
  void layoutVisualOrder();
  float getContentLeft();
  float getContentRight();
  // Whether the grid is on for the segment's paragraph.
  bool isGrid() const;
  // Draws the blocks aligned in the cell (a justify segment draws nothing).
  void draw(QdSegmentDrawer &drawer, float originX, float baseline, uint16_t defaultStyle);
};

class QdLine : public QdListNode {
 public:
  QdLine *next() const { return static_cast<QdLine *>(getNext()); }
  QdLine *prev() const { return static_cast<QdLine *>(getPrev()); }

  QdParagraph *paragraph = nullptr;
  QdBlock *firstBlock = nullptr, *lastBlock = nullptr;
  QdLineSegment *firstSegment = nullptr, *lastSegment = nullptr;
  float width = 0;
  // The width to repaint after a relayout.
  float dirtyWidth = 0;
  float ascent = 0, descent = 0, leading = 0;
  int16_t alignmentOffset = 0;

  // Takes every block of the paragraph from first round the ring, cut into segments at tabs.
  void setBlocks(QdBlock *first, bool skipVisualLayout);
  void buildSegments();
  // Fits the line into the width; the new line of what did not fit, or null.
  QdLine *wrap(int32_t maxWidth) { return fit(true, maxWidth); }
  void fitUnwrapped() { fit(false, 0); }
  QdLine *fit(bool wrapping, int32_t maxWidth);
  QdLine *fitSegment(QdLineSegment *segment, float room);
  void takeSegments(QdLineSegment *first, QdLineSegment *last);
  // The start x of segment i given the x reached; computed in 32 bits and kept within the
  // 16-bit range of the segment fields.
  int32_t tabStopPosition(int32_t i, int32_t x) const;
  float addBlockMetrics(const QdBlock *block);
  float getHeight() const { return ascent + descent + leading; }
  int32_t getWidthCeiling() const;
  void setWidth(uint16_t value) { width = value; }
  void noteWidthChange(const QdLine *older);
  void markWidthDirty() { dirtyWidth = width > 1 ? width : 1; }
  void clearDirtyWidth() { dirtyWidth = 0; }
  void getTextRange(int32_t *r_start, int32_t *r_length) const;
  int32_t locateIndexAtX(float x, bool leadingOnly, bool exact) const;
  float getXOfIndex(int32_t index, bool side) const;
  void draw(QdSegmentDrawer &drawer, float originX, float baseline, uint16_t defaultStyle);
  // Every segment of the line, in order.
  std::vector<QdLineSegment *> listSegments() const;

 private:
  QdLineSegment *appendSegment(QdBlock *first, QdBlock *last);
};
