// The bucket fill's span fill: runs of pixels equal to the seed value are marked in an A8 mask
// a row at a time, and the rows above and below each run are searched from a stack of pending
// spans. A run is marked as soon as it is found, so no pixel is pushed twice and the stack,
// which grows as needed, never holds more spans than the picture has pixels.
#include "engine/image/paint/editable_rep.h"
#include "foundation/foundation.h"

namespace {

struct Span {
  int32_t row, left, right, direction;
};

// Pending spans on the heap, doubling when full.
class SpanStack {
 public:
  SpanStack() = default;
  SpanStack(const SpanStack &) = delete;
  SpanStack &operator=(const SpanStack &) = delete;
  ~SpanStack() { QdMemoryDeallocate(spans_); }
  bool isEmpty() const { return count_ == 0; }
  Span pop() { return spans_[--count_]; }
  bool push(const Span &span) {
    if (count_ == capacity_) {
      const size_t capacity = capacity_ == 0 ? 256 : capacity_ * 2;
      void *block = nullptr;
      if (capacity > SIZE_MAX / sizeof(Span) ||
          !QdMemoryReallocate(spans_, capacity * sizeof(Span), &block))
        return false;
      spans_ = static_cast<Span *>(block);
      capacity_ = capacity;
    }
    spans_[count_++] = span;
    return true;
  }

 private:
  Span *spans_ = nullptr;
  size_t count_ = 0, capacity_ = 0;
};

class SpanFill {
 public:
  SpanFill(const QdImageBitmap *bitmap, uint32_t value, QdGRaster *mask)
      : bitmap_(bitmap), value_(value), mask_(mask) {}

  bool fillable(int32_t x, int32_t y) const {
    return QdImageBitmapRow(bitmap_, uint32_t(y))[x] == value_ && maskRow(y)[x] == 0;
  }
  void mark(int32_t y, int32_t left, int32_t right) {
    uint8_t *row = maskRow(y);
    for (int32_t x = left; x <= right; ++x) row[x] = 255;
  }
  bool push(int32_t row, int32_t left, int32_t right, int32_t direction) {
    return spans_.push({row, left, right, direction});
  }

  bool run(int32_t x, int32_t y) {
    const int32_t width = int32_t(bitmap_->width), height = int32_t(bitmap_->height);
    int32_t left = x, right = x;
    while (left > 0 && fillable(left - 1, y)) --left;
    while (right + 1 < width && fillable(right + 1, y)) ++right;
    mark(y, left, right);
    if (!push(y, left, right, 1) || !push(y, left, right, -1)) return false;
    while (!spans_.isEmpty()) {
      const Span span = spans_.pop();
      const int32_t row = span.row + span.direction;
      if (row < 0 || row >= height) continue;
      int32_t column = span.left;
      // A run that begins left of the span reaches into it from outside.
      if (fillable(column, row))
        while (column > 0 && fillable(column - 1, row)) --column;
      while (column <= span.right) {
        if (!fillable(column, row)) {
          ++column;
          continue;
        }
        const int32_t start = column;
        while (column + 1 < width && fillable(column + 1, row)) ++column;
        mark(row, start, column);
        if (!push(row, start, column, span.direction)) return false;
        // Where the run overhangs the span, the row behind it is searched back.
        if (start < span.left && !push(row, start, span.left - 1, -span.direction)) return false;
        if (column > span.right && !push(row, span.right + 1, column, -span.direction))
          return false;
        column += 2;
      }
    }
    return true;
  }

 private:
  uint8_t *maskRow(int32_t y) const {
    return static_cast<uint8_t *>(mask_->pixels) + size_t(y) * mask_->stride;
  }

  const QdImageBitmap *bitmap_;
  uint32_t value_;
  QdGRaster *mask_;
  SpanStack spans_;
};

}  // namespace

bool QdImageBitmapBucketFill(const QdImageBitmap *bitmap, uint32_t seed_value, QdGRaster *mask,
                             int32_t x, int32_t y) {
  if (bitmap == nullptr || mask == nullptr || mask->pixels == nullptr ||
      mask->width < bitmap->width || mask->height < bitmap->height)
    return false;
  if (x < 0 || y < 0 || uint32_t(x) >= bitmap->width || uint32_t(y) >= bitmap->height)
    return true;
  SpanFill fill(bitmap, seed_value, mask);
  if (!fill.fillable(x, y)) return true;
  return fill.run(x, y);
}
