// The hit index of one widget's children: their frames in one array, bottom first, and for an
// owner of many children a coarse grid naming the children that reach into each cell, so that
// finding the topmost child under a point looks at a few frames rather than all. The widget
// host (widget_host.cpp) remakes it after the children or their frames change.
#pragma once

#include <stdint.h>

#include <vector>

#include "vm/widget/widget.h"

class QdWidgetChild;

// What a hit test reads of one child.
struct QdWidgetHitEntry {
  QdWidgetFrame frame;
  float right, bottom;  // left + width and top + height, as a frame test sums them
  QdWidgetChild *child;
  QdValueRef value;  // not counted: the owner's list holds it
};

class QdWidgetHitIndex {
 public:
  bool isValid() const { return valid_; }
  void invalidate() { valid_ = false; }
  void clear();
  // Empties the entries for the caller to fill, bottom first, before finish.
  std::vector<QdWidgetHitEntry> &beginRebuild();
  void finish();
  // The topmost child whose frame holds the point (in the owner's coordinates), or null.
  const QdWidgetHitEntry *find(float x, float y) const;

 private:
  const QdWidgetHitEntry *findInRange(uint32_t cell, float x, float y) const;
  void buildGrid();

  std::vector<QdWidgetHitEntry> entries_;
  // The grid: columns_ × rows_ cells over the children's bounds; cell c lists, bottom first,
  // cellIndices_[cellStarts_[c]] up to cellIndices_[cellStarts_[c + 1]]. No grid when
  // columns_ is 0.
  float left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  float cellWidth_ = 0, cellHeight_ = 0;
  uint32_t columns_ = 0, rows_ = 0;
  std::vector<uint32_t> cellStarts_;
  std::vector<uint32_t> cellIndices_;
  bool valid_ = false;
};
