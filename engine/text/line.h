// The lines layout makes of a paragraph and the segments each line is cut into: a segment is
// the stretch of a line between two tab stops (a cell when vertical grid lines show), the unit
// of alignment and of bidirectional reordering.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"

class QdBlock;
class QdLine;
class QdParagraph;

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
};
