// The hit index of a widget's children: the frame array and the grid over it.
#include "engine/controls/widget_hit_index.h"

#include <math.h>

namespace {

// Below this many children the frames are simply walked.
constexpr uint32_t kGridMinimumChildren = 16;
// A grid listing more than this many entries per child (children spanning many cells) is not
// worth its memory: the frames are walked instead.
constexpr uint64_t kGridEntriesPerChild = 8;

bool Holds(const QdWidgetHitEntry &entry, float x, float y) {
  return entry.frame.left <= x && x < entry.right && entry.frame.top <= y && y < entry.bottom;
}

// The cell of a coordinate: rounding and the clamp both keep the order of coordinates, so a point
// inside a frame falls in a cell between those of the frame's edges.
uint32_t CellOf(float value, float origin, float size, uint32_t count) {
  const float at = floorf((value - origin) / size);
  if (!(at > 0)) return 0;
  if (at >= float(count - 1)) return count - 1;
  return uint32_t(at);
}

}  // namespace

void QdWidgetHitIndex::clear() {
  entries_.clear();
  cellStarts_.clear();
  cellIndices_.clear();
  columns_ = rows_ = 0;
  valid_ = false;
}

std::vector<QdWidgetHitEntry> &QdWidgetHitIndex::beginRebuild() {
  clear();
  return entries_;
}

void QdWidgetHitIndex::finish() {
  if (entries_.size() >= kGridMinimumChildren) buildGrid();
  valid_ = true;
}

void QdWidgetHitIndex::buildGrid() {
  // The bounds of the frames that can hold a point; a frame of no area, or with a coordinate
  // that is not a number, holds none.
  bool any = false;
  for (const QdWidgetHitEntry &entry : entries_) {
    if (!(entry.frame.left < entry.right && entry.frame.top < entry.bottom)) continue;
    if (!any) {
      left_ = entry.frame.left, top_ = entry.frame.top;
      right_ = entry.right, bottom_ = entry.bottom;
      any = true;
      continue;
    }
    left_ = fminf(left_, entry.frame.left), top_ = fminf(top_, entry.frame.top);
    right_ = fmaxf(right_, entry.right), bottom_ = fmaxf(bottom_, entry.bottom);
  }
  if (!any || !isfinite(left_) || !isfinite(top_) || !isfinite(right_) || !isfinite(bottom_))
    return;
  const uint32_t side = uint32_t(ceil(sqrt(double(entries_.size()))));
  const float width = (right_ - left_) / float(side), height = (bottom_ - top_) / float(side);
  if (!(width > 0) || !(height > 0) || !isfinite(width) || !isfinite(height)) return;
  columns_ = rows_ = side;
  cellWidth_ = width;
  cellHeight_ = height;
  const auto cellRange = [&](const QdWidgetHitEntry &entry, uint32_t *c0, uint32_t *c1,
                             uint32_t *r0, uint32_t *r1) {
    *c0 = CellOf(entry.frame.left, left_, cellWidth_, columns_);
    *c1 = CellOf(entry.right, left_, cellWidth_, columns_);
    *r0 = CellOf(entry.frame.top, top_, cellHeight_, rows_);
    *r1 = CellOf(entry.bottom, top_, cellHeight_, rows_);
  };
  // Count each cell's children, then place them in order, bottom first.
  const uint32_t cells = columns_ * rows_;
  std::vector<uint32_t> counts(cells + 1, 0);
  uint64_t total = 0;
  for (const QdWidgetHitEntry &entry : entries_) {
    if (!(entry.frame.left < entry.right && entry.frame.top < entry.bottom)) continue;
    uint32_t c0, c1, r0, r1;
    cellRange(entry, &c0, &c1, &r0, &r1);
    total += uint64_t(c1 - c0 + 1) * (r1 - r0 + 1);
    if (total > kGridEntriesPerChild * entries_.size() + cells) {
      columns_ = rows_ = 0;
      return;
    }
    for (uint32_t r = r0; r <= r1; ++r)
      for (uint32_t c = c0; c <= c1; ++c) counts[r * columns_ + c + 1] += 1;
  }
  cellStarts_.assign(cells + 1, 0);
  for (uint32_t i = 0; i < cells; ++i) cellStarts_[i + 1] = cellStarts_[i] + counts[i + 1];
  cellIndices_.resize(size_t(total));
  std::vector<uint32_t> fill(cellStarts_.begin(), cellStarts_.end() - 1);
  for (uint32_t i = 0; i < uint32_t(entries_.size()); ++i) {
    const QdWidgetHitEntry &entry = entries_[i];
    if (!(entry.frame.left < entry.right && entry.frame.top < entry.bottom)) continue;
    uint32_t c0, c1, r0, r1;
    cellRange(entry, &c0, &c1, &r0, &r1);
    for (uint32_t r = r0; r <= r1; ++r)
      for (uint32_t c = c0; c <= c1; ++c) cellIndices_[fill[r * columns_ + c]++] = i;
  }
}

const QdWidgetHitEntry *QdWidgetHitIndex::find(float x, float y) const {
  if (columns_ == 0) {
    for (size_t n = entries_.size(); n > 0; --n)
      if (Holds(entries_[n - 1], x, y)) return &entries_[n - 1];
    return nullptr;
  }
  // Outside the bounds of every frame no child holds the point.
  if (!(left_ <= x && x < right_ && top_ <= y && y < bottom_)) return nullptr;
  const uint32_t cell =
      CellOf(y, top_, cellHeight_, rows_) * columns_ + CellOf(x, left_, cellWidth_, columns_);
  return findInRange(cell, x, y);
}

const QdWidgetHitEntry *QdWidgetHitIndex::findInRange(uint32_t cell, float x, float y) const {
  for (uint32_t n = cellStarts_[cell + 1]; n > cellStarts_[cell]; --n) {
    const QdWidgetHitEntry &entry = entries_[cellIndices_[n - 1]];
    if (Holds(entry, x, y)) return &entry;
  }
  return nullptr;
}
