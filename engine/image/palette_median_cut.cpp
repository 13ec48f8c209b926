// Median cut: the counts of a picture's colours, taken in one walk over its pixels into a cell
// of counts for each 8 × 8 × 8 colours met, and the cutting of boxes of those colours at their
// medians until there are as many boxes as colours wanted, each box giving its mean colour.
#include "engine/image/palette.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <tuple>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

#include "engine/image/palette_vectors.h"

using namespace qd_palette;

namespace {

// The counts of a cell of 8 × 8 × 8 colours, one byte for each colour at its place red << 6 |
// green << 3 | blue (the low 3 bits of each channel): a red value's 64 colours are one cache
// line, a green value's 8 within it one 64-bit word. A colour that is present counts 1..255 in
// its byte; what passes 255 is carried in 255s to the cell's wide counts, made on first need.
constexpr uint32_t kCellSize = 1u << 9;

// The address space of the median cut's counts: room for every cell's counts, reserved at once,
// its pages taken as cells are first met. A photograph's counts fill megabytes, and fresh pages
// fault in one at a time, which costs more than the counting; so the mapping of one cut is kept
// for the next, its pages marked free for the system to take back should it need them. Pages it
// took back read as zero and fault in again; others keep their old bytes, so every cell's counts
// are cleared when the cell is first met. One mapping is kept at most.
class CountPages {
 public:
  CountPages() = default;
  CountPages(const CountPages &) = delete;
  CountPages &operator=(const CountPages &) = delete;
  ~CountPages() {
    if (base_ == nullptr) return;
#ifdef MADV_FREE
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    if (used_ != 0) madvise(base_, (used_ + page - 1) / page * page, MADV_FREE);
    void *expected = nullptr;
    if (!kept_.compare_exchange_strong(expected, base_)) munmap(base_, kBytes);
#else
    free(base_);
#endif
  }

  // At least kBytes of address space; false with the out-of-memory error pending.
  bool take() {
#ifdef MADV_FREE
    base_ = static_cast<uint8_t *>(kept_.exchange(nullptr));
    if (base_ == nullptr) {
      void *mapped = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      base_ = mapped == MAP_FAILED ? nullptr : static_cast<uint8_t *>(mapped);
    }
#else
    base_ = static_cast<uint8_t *>(malloc(kBytes));
#endif
    if (base_ != nullptr) return true;
    QdErrorThrowOutOfMemory();
    return false;
  }
  uint8_t *data() const {
    return base_;
  }
  // The bytes from the start that may have been written.
  void use(size_t bytes) {
    used_ = std::max(used_, bytes);
  }

  static constexpr size_t kBytes = size_t((1u << 15) + 1) * kCellSize;

 private:
  uint8_t *base_ = nullptr;
  size_t used_ = 0;
  static inline std::atomic<void *> kept_{nullptr};
};

// The 8 bytes of a 64-bit word from byte `low` to byte `high`, set.
uint64_t ByteRange(uint32_t low, uint32_t high) {
  return (~uint64_t(0) >> (8 * (7 - (high - low)))) << (8 * low);
}

#if defined(__x86_64__)
// CountWithin over the byte counts alone, for processors with AVX2: each 32 bytes are four
// green values' rows of blues, summed as CountWithin sums two.
__attribute__((target("avx2"))) void CountBytesWithinAvx2(const uint8_t *cell, const uint8_t low[3],
                                                          const uint8_t high[3],
                                                          uint32_t r_values[3][8]) {
  const uint64_t blues = ByteRange(low[2], high[2]);
  const auto row = [&](uint32_t green) {
    return green >= low[1] && green <= high[1] ? int64_t(blues) : 0;
  };
  const __m256i rows[2] = {_mm256_setr_epi64x(row(0), row(1), row(2), row(3)),
                           _mm256_setr_epi64x(row(4), row(5), row(6), row(7))};
  const __m256i zero = _mm256_setzero_si256();
  __m256i by_green[2] = {zero, zero}, by_blue = zero;
  for (uint32_t red = low[0]; red <= high[0]; ++red) {
    const auto *line = reinterpret_cast<const __m256i *>(cell + red * 64);
    const __m256i v0 = _mm256_and_si256(_mm256_load_si256(line), rows[0]),
                  v1 = _mm256_and_si256(_mm256_load_si256(line + 1), rows[1]);
    const __m256i sums0 = _mm256_sad_epu8(v0, zero), sums1 = _mm256_sad_epu8(v1, zero);
    by_green[0] = _mm256_add_epi64(by_green[0], sums0);
    by_green[1] = _mm256_add_epi64(by_green[1], sums1);
    const __m256i sums = _mm256_add_epi64(sums0, sums1);
    const __m128i half =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    r_values[0][red] +=
        uint32_t(_mm_cvtsi128_si32(_mm_add_epi64(half, _mm_unpackhi_epi64(half, half))));
    // Each 128-bit half widens its two green rows to 16 bits and adds them up.
    by_blue = _mm256_add_epi16(
        by_blue,
        _mm256_add_epi16(
            _mm256_add_epi16(_mm256_unpacklo_epi8(v0, zero), _mm256_unpackhi_epi8(v0, zero)),
            _mm256_add_epi16(_mm256_unpacklo_epi8(v1, zero), _mm256_unpackhi_epi8(v1, zero))));
  }
  alignas(32) uint64_t greens[8];
  _mm256_store_si256(reinterpret_cast<__m256i *>(greens), by_green[0]);
  _mm256_store_si256(reinterpret_cast<__m256i *>(greens + 4), by_green[1]);
  for (uint32_t green = 0; green < 8; ++green) r_values[1][green] += uint32_t(greens[green]);
  alignas(16) uint16_t blue_sums[8];
  _mm_store_si128(
      reinterpret_cast<__m128i *>(blue_sums),
      _mm_add_epi16(_mm256_castsi256_si128(by_blue), _mm256_extracti128_si256(by_blue, 1)));
  for (uint32_t blue = 0; blue < 8; ++blue) r_values[2][blue] += blue_sums[blue];
}
#endif

// The pixels at each value of each channel among the colours of a cell within the values low
// to high of each channel (0..7 within the cell), added to r_values. `wide` is the cell's wide
// counts, or null.
void CountWithin(const uint8_t *cell, const uint32_t *wide, const uint8_t low[3],
                 const uint8_t high[3], uint32_t r_values[3][8]) {
#if defined(__x86_64__)
  if (UseAvx2()) {
    CountBytesWithinAvx2(cell, low, high, r_values);
  } else {
    const uint64_t blues = ByteRange(low[2], high[2]);
    // Each 16 bytes are two green values' rows of blues: the sum of absolute differences from 0
    // adds up each row, and the rows widened to 16 bits add up the blues, at most 8 × 8 × 255.
    __m128i rows[4];
    for (uint32_t pair = 0; pair < 4; ++pair) {
      const auto row = [&](uint32_t green) {
        return green >= low[1] && green <= high[1] ? int64_t(blues) : 0;
      };
      rows[pair] = _mm_set_epi64x(row(2 * pair + 1), row(2 * pair));
    }
    __m128i by_green[4] = {}, by_blue = _mm_setzero_si128();
    for (uint32_t red = low[0]; red <= high[0]; ++red) {
      __m128i by_red = _mm_setzero_si128();
      for (uint32_t pair = 0; pair < 4; ++pair) {
        const __m128i v = _mm_and_si128(
            _mm_load_si128(reinterpret_cast<const __m128i *>(cell + red * 64 + pair * 16)),
            rows[pair]);
        const __m128i sums = _mm_sad_epu8(v, _mm_setzero_si128());
        by_red = _mm_add_epi64(by_red, sums);
        by_green[pair] = _mm_add_epi64(by_green[pair], sums);
        by_blue = _mm_add_epi16(by_blue, _mm_add_epi16(_mm_unpacklo_epi8(v, _mm_setzero_si128()),
                                                       _mm_unpackhi_epi8(v, _mm_setzero_si128())));
      }
      r_values[0][red] += uint32_t(_mm_cvtsi128_si32(by_red)) +
                          uint32_t(_mm_cvtsi128_si32(_mm_unpackhi_epi64(by_red, by_red)));
    }
    for (uint32_t pair = 0; pair < 4; ++pair) {
      r_values[1][2 * pair] += uint32_t(_mm_cvtsi128_si32(by_green[pair]));
      r_values[1][2 * pair + 1] +=
          uint32_t(_mm_cvtsi128_si32(_mm_unpackhi_epi64(by_green[pair], by_green[pair])));
    }
    alignas(16) uint16_t blue_sums[8];
    _mm_store_si128(reinterpret_cast<__m128i *>(blue_sums), by_blue);
    for (uint32_t blue = 0; blue < 8; ++blue) r_values[2][blue] += blue_sums[blue];
  }
#else
  for (uint32_t red = low[0]; red <= high[0]; ++red)
    for (uint32_t green = low[1]; green <= high[1]; ++green)
      for (uint32_t blue = low[2]; blue <= high[2]; ++blue) {
        const uint32_t n = cell[red << 6 | green << 3 | blue];
        r_values[0][red] += n, r_values[1][green] += n, r_values[2][blue] += n;
      }
#endif
  if (wide == nullptr) return;
  for (uint32_t red = low[0]; red <= high[0]; ++red)
    for (uint32_t green = low[1]; green <= high[1]; ++green)
      for (uint32_t blue = low[2]; blue <= high[2]; ++blue) {
        const uint32_t n = wide[red << 6 | green << 3 | blue];
        r_values[0][red] += n, r_values[1][green] += n, r_values[2][blue] += n;
      }
}

// A piece's pixel count and the bounds of its colours.
struct PieceBounds {
  uint32_t count;
  uint8_t base[3];  // the cell's lowest colour
  uint8_t low[3], high[3];
};

// The colours of one cell of 8 × 8 × 8, or of part of one: boxes hold pieces, so a cut moves
// whole pieces and looks at single colours only in the pieces the cut goes through. A box's
// colours are those of the picture within the cuts that made it, so a piece's are those of its
// cell within its bounds. A piece counts its pixels at each of the cell's 8 values of each
// channel; those counts give its bounds, its share of a box's median and its sums.
struct Piece {
  uint32_t slot;  // the cell's counts
  uint32_t values[3][8];
  PieceBounds bounds;
};

// The bounds of the values present.
void SetPieceBounds(Piece *piece) {
  for (uint32_t c = 0; c < 3; ++c) {
    // Bit v is set where value v has pixels.
    uint32_t present = 0;
#if defined(__x86_64__)
    const auto *values = reinterpret_cast<const __m128i *>(piece->values[c]);
    const __m128i zero = _mm_setzero_si128();
    const __m128i empty = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(values), zero),
                                          _mm_cmpeq_epi32(_mm_loadu_si128(values + 1), zero));
    present = ~uint32_t(_mm_movemask_epi8(_mm_packs_epi16(empty, empty))) & 0xFF;
#else
    for (uint32_t v = 0; v < 8; ++v) present |= uint32_t(piece->values[c][v] != 0) << v;
#endif
    PieceBounds &bounds = piece->bounds;
    bounds.low[c] = uint8_t(bounds.base[c] + uint32_t(__builtin_ctz(present)));
    bounds.high[c] = uint8_t(bounds.base[c] + 31 - uint32_t(__builtin_clz(present)));
  }
}

// Bounds and pixel count of a set of pieces gathered one at a time.
struct Bounds {
  uint8_t low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
  uint32_t count = 0;
  void add(const PieceBounds &piece) {
    for (uint32_t c = 0; c < 3; ++c) {
      low[c] = std::min(low[c], piece.low[c]);
      high[c] = std::max(high[c], piece.high[c]);
    }
    count += piece.count;
  }
};

// The bounds and pixel count of the listed pieces. The x86 version takes each piece's bounds as
// one 16-byte row and keeps the least and the greatest of every byte, of which it reads the low
// and high bounds.
Bounds GatherBounds(const PieceBounds *pieces, const uint32_t *ids, size_t n) {
  Bounds bounds;
#if defined(__x86_64__)
  static_assert(sizeof(PieceBounds) == 16 && offsetof(PieceBounds, low) == 7 &&
                offsetof(PieceBounds, high) == 10);
  __m128i least = _mm_set1_epi8(-1), most = _mm_setzero_si128();
  for (size_t i = 0; i < n; ++i) {
    const PieceBounds &piece = pieces[ids[i]];
    const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&piece));
    least = _mm_min_epu8(least, row), most = _mm_max_epu8(most, row);
    bounds.count += piece.count;
  }
  alignas(16) uint8_t low_bytes[16], high_bytes[16];
  _mm_store_si128(reinterpret_cast<__m128i *>(low_bytes), least);
  _mm_store_si128(reinterpret_cast<__m128i *>(high_bytes), most);
  if (n != 0)
    for (uint32_t c = 0; c < 3; ++c) {
      bounds.low[c] = low_bytes[offsetof(PieceBounds, low) + c];
      bounds.high[c] = high_bytes[offsetof(PieceBounds, high) + c];
    }
#else
  for (size_t i = 0; i < n; ++i) bounds.add(pieces[ids[i]]);
#endif
  return bounds;
}

struct Box {
  uint32_t count, offset, first, last;  // the cutter's piece order [first, last)
  uint8_t low[3], high[3];
  uint32_t axis, volume;
};

// The box's extents: the largest (ties to the lower axis) and the volume.
void FinishBox(const Bounds &bounds, Box *box) {
  box->count = bounds.count;
  box->axis = 0;
  box->volume = 1;
  uint32_t largest = 0;
  for (uint32_t c = 0; c < 3; ++c) {
    box->low[c] = bounds.low[c], box->high[c] = bounds.high[c];
    uint32_t extent = uint32_t(bounds.high[c] - bounds.low[c]);
    if (extent > largest) largest = extent, box->axis = c;
    box->volume *= extent + 1;
  }
}

// Whether a would be split before b: pixel counts scaled to 0..255 by the larger, times the
// volume, over 256.
// The box with the larger count scales to 255 without a division, and counts whose product by
// 255 fits in 32 bits take the shorter division.
uint32_t Priority(const Box &box, uint32_t larger) {
  uint32_t scaled;
  if (box.count == larger)
    scaled = larger == 0 ? 0 : 255;
  else if (box.count <= UINT32_MAX / 255)
    scaled = box.count * 255 / larger;
  else
    scaled = uint32_t(uint64_t(box.count) * 255 / larger);
  return uint32_t(scaled * box.volume) >> 8;
}

// The boxes to split, first to be split first, from `head` on: a box is taken from the front
// without moving the others, and a new one moves those on its shorter side.
struct SplitQueue {
  Block<Box> boxes;
  size_t head = 0;

  bool empty() const { return head == boxes.size(); }
  Box take() { return boxes[head++]; }
  bool insert(const Box &box) {
    size_t at = head;
    for (; at < boxes.size(); ++at) {
      uint32_t larger = std::max(boxes[at].count, box.count);
      if (!(Priority(boxes[at], larger) > Priority(box, larger))) break;
    }
    if (head > 0 && at - head <= boxes.size() - at) {
      std::copy(boxes.data() + head, boxes.data() + at, boxes.data() + head - 1);
      --head;
      boxes[at - 1] = box;
      return true;
    }
    if (!boxes.resize(boxes.size() + 1)) return false;
    std::copy_backward(boxes.data() + at, boxes.data() + boxes.size() - 1,
                       boxes.data() + boxes.size());
    boxes[at] = box;
    return true;
  }
};

// The finished queue takes each box at its head; it is kept reversed here, newest last.
bool Queue(SplitQueue &split, Block<Box> &finished, const Box &box) {
  return box.volume > 1 ? split.insert(box) : finished.push(box);
}

class MedianCutter;
bool CountPixels(const QdImageBitmap *bitmap, MedianCutter &cutter, uint64_t *r_opaque);

class MedianCutter {
 public:
  // The counts of the colours of the pixels whose alpha is not 0, in one walk over them: each
  // cell of 8 × 8 × 8 colours is given its counts when its first pixel is met, so no sort or
  // scatter of the pixels is needed. Each cell with pixels becomes one piece.
  bool collect(const QdImageBitmap *bitmap) {
    if (!starts_.assign(kCells, 0) || !wideOf_.assign(1, 0) || !store_.take()) return false;
    cellCount_ = 0;
    uint64_t opaque;
    if (!CountPixels(bitmap, *this, &opaque)) return false;
    if (opaque > UINT32_MAX) {
      QdErrorThrowOutOfMemory();
      return false;
    }
    // Cuts add pieces, about one and a half times as many again over a photograph's cut; room
    // that is never written costs no memory.
    const size_t room = size_t(cellCount_) * 3;
    if (!pieces_.reserve(room) || !bounds_.reserve(room)) return false;
    for (uint32_t cell = 0; cell < kCells; ++cell) {
      if (starts_[cell] == 0) continue;
      Piece piece = {};
      piece.slot = starts_[cell] / kCellSize;
      piece.bounds.base[0] = uint8_t((cell >> 10) << 3);
      piece.bounds.base[1] = uint8_t((cell >> 5 & 31) << 3);
      piece.bounds.base[2] = uint8_t((cell & 31) << 3);
      const uint8_t low[3] = {0, 0, 0}, high[3] = {7, 7, 7};
      count(piece.slot, low, high, &piece);
      if (!addPiece(piece)) return false;
    }
    return true;
  }

  // The unique colours when there are at most `most` of them: false in *r_few when there are
  // more. There are at least as many colours as pieces, so only a few pieces are looked at.
  bool fewColors(uint32_t most, Block<uint32_t> *r_colors, bool *r_few) {
    *r_few = false;
    r_colors->clear();
    if (pieces_.size() > most) return true;
    for (uint32_t i = 0; i < pieces_.size(); ++i) {
      const Piece &piece = pieces_[i];
      const uint32_t base = uint32_t(piece.bounds.base[0]) << 16 |
                            uint32_t(piece.bounds.base[1]) << 8 | piece.bounds.base[2];
      const uint8_t *counts = cellCounts(piece.slot);
      for (uint32_t place = 0; place < kCellSize; ++place) {
        if (counts[place] == 0) continue;
        if (r_colors->size() == most) return true;
        const uint32_t color = base | (place >> 6) << 16 | (place >> 3 & 7) << 8 | (place & 7);
        if (!r_colors->push(color)) return false;
      }
    }
    *r_few = true;
    return true;
  }
  // The box of every piece.
  bool whole(Box *r_box) {
    if (!order_.resize(pieces_.size())) return false;
    Bounds all;
    for (uint32_t i = 0; i < pieces_.size(); ++i) {
      order_[i] = i;
      all.add(bounds_[i]);
    }
    *r_box = {0, 0, 0, uint32_t(pieces_.size()), {}, {}, 0, 0};
    FinishBox(all, r_box);
    return true;
  }

  // Cuts a box at the median's side on its axis. Which colours go where depends only on the
  // cut value, so the order of entries and pieces changes no result. Both halves' pieces are
  // appended to the piece order; the box's own run is not used again.
  bool split(const Box &box, Box *r_lower, Box *r_upper) {
    const uint32_t axis = box.axis, lo = box.low[axis], hi = box.high[axis];
    const uint32_t med = median(box);
    const uint32_t cut = hi - med < med - lo ? (med + lo) / 2 : (hi + med) / 2;
    // The pieces are sorted by side without a branch on it, as the sides of neighbouring pieces
    // follow no pattern: each piece is written to the lower run, the upper side list and the
    // list of pieces the cut goes through, and only its own side's end moves. The upper pieces
    // go after the lower ones once all are seen.
    const uint32_t start = uint32_t(order_.size()), n = box.last - box.first;
    if (!order_.reserve(size_t(start) + n) || !upper_.resize(n) || !through_.resize(n))
      return false;
    const uint32_t *ids = order_.data() + box.first;
    uint32_t *lower_ids = order_.data() + start, *upper_ids = upper_.data(),
             *through_ids = through_.data();
    uint32_t lowers = 0, uppers = 0, throughs = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t id = ids[i];
      const PieceBounds &bounds = bounds_[id];
      const bool below = bounds.high[axis] <= cut, above = bounds.low[axis] > cut;
      lower_ids[lowers] = id, upper_ids[uppers] = id, through_ids[throughs] = id;
      lowers += below, uppers += above, throughs += !below && !above;
    }
    if (!order_.resize(size_t(start) + lowers)) return false;
    upper_.resize(uppers);
    for (uint32_t i = 0; i < throughs; ++i) {
      // The piece has colours on both sides of the cut, so neither half is empty.
      uint32_t below, above;
      if (!splitPiece(through_[i], axis, cut, &below, &above) || !order_.push(below) ||
          !upper_.push(above))
        return false;
    }
    const Bounds lower = GatherBounds(bounds_.data(), order_.data() + start, order_.size() - start),
                 upper = GatherBounds(bounds_.data(), upper_.data(), upper_.size());
    const uint32_t middle = uint32_t(order_.size());
    if (!order_.resize(middle + upper_.size())) return false;
    std::copy(upper_.data(), upper_.data() + upper_.size(), order_.data() + middle);
    *r_lower = {0, box.offset, start, middle, {}, {}, 0, 0};
    *r_upper = {0, 0, middle, uint32_t(order_.size()), {}, {}, 0, 0};
    FinishBox(lower, r_lower);
    FinishBox(upper, r_upper);
    r_upper->offset = box.offset + r_lower->count;
    return true;
  }

  // The pixel-count-weighted mean of a box's colours, per channel rounded.
  QdColor mean(const Box &box) const {
    uint64_t sum[3] = {};
    for (uint32_t i = box.first; i < box.last; ++i) {
      const Piece &piece = pieces_[order_[i]];
      for (uint32_t c = 0; c < 3; ++c) {
        uint64_t within = 0;
        for (uint32_t v = 1; v < 8; ++v) within += uint64_t(v) * piece.values[c][v];
        sum[c] += within + uint64_t(piece.bounds.base[c]) * piece.bounds.count;
      }
    }
    uint64_t count = box.count, half = count / 2;
    return {uint16_t((sum[0] + half) / count * 257), uint16_t((sum[1] + half) / count * 257),
            uint16_t((sum[2] + half) / count * 257)};
  }

 private:
  // Cells of 8 × 8 × 8 colours.
  static constexpr uint32_t kCellBits = 3, kSlabs = 256 >> kCellBits;
  static constexpr uint32_t kCells = 1u << 15;

  template <typename Lanes>
  friend bool WalkPixels(const QdImageBitmap *bitmap, MedianCutter &cutter, uint64_t *r_opaque);
  friend struct PortableLanes;
#if defined(__x86_64__)
  friend struct Avx2Lanes;
#endif

  uint8_t *cellCounts(uint32_t slot) const {
    return store_.data() + size_t(slot) * kCellSize;
  }

  // Adds n pixels of a colour.
  bool add(uint32_t pixel, uint64_t n) {
    const uint32_t cell = ColourCell(pixel), place = ColourPlace(pixel);
    if (starts_[cell] == 0 && !addCell(cell)) return false;
    uint8_t &count = store_.data()[starts_[cell] + place];
    const uint64_t total = count + n;
    if (total > 255) return carry(starts_[cell] / kCellSize, place, total);
    count = uint8_t(total);
    return true;
  }

  // Where the counts of eight pixels lie in store_, given their cells and places, their cells
  // given counts on first need; false when a cell's cannot be made.
  bool locateEight(const uint32_t cells[8], const uint32_t places[8], uint32_t r_at[8]) {
    const uint32_t *starts = starts_.data();
    for (uint32_t j = 0; j < 8; ++j) {
      uint32_t start = starts[cells[j]];
      if (__builtin_expect(start == 0, 0) && (start = startNewCell(cells[j])) == 0) return false;
      r_at[j] = start + places[j];
    }
    return true;
  }
#if defined(__x86_64__)
  // The same for the cells and places in eight 32-bit lanes.
  __attribute__((target("avx2"))) bool locateEight(__m256i cells, __m256i places,
                                                   uint32_t r_at[8]) {
    const uint32_t *starts = starts_.data();
    const __m128i cell_halves[2] = {_mm256_castsi256_si128(cells),
                                    _mm256_extracti128_si256(cells, 1)},
                  place_halves[2] = {_mm256_castsi256_si128(places),
                                     _mm256_extracti128_si256(places, 1)};
    for (uint32_t half = 0; half < 2; ++half) {
      const uint32_t found[4] = {uint32_t(_mm_cvtsi128_si32(cell_halves[half])),
                                 uint32_t(_mm_extract_epi32(cell_halves[half], 1)),
                                 uint32_t(_mm_extract_epi32(cell_halves[half], 2)),
                                 uint32_t(_mm_extract_epi32(cell_halves[half], 3))};
      const uint32_t place[4] = {uint32_t(_mm_cvtsi128_si32(place_halves[half])),
                                 uint32_t(_mm_extract_epi32(place_halves[half], 1)),
                                 uint32_t(_mm_extract_epi32(place_halves[half], 2)),
                                 uint32_t(_mm_extract_epi32(place_halves[half], 3))};
      for (uint32_t k = 0; k < 4; ++k) {
        uint32_t start = starts[found[k]];
        if (__builtin_expect(start == 0, 0) && (start = startNewCell(found[k])) == 0) return false;
        r_at[4 * half + k] = start + place[k];
      }
    }
    return true;
  }
#endif
  // Adds one pixel at each of the eight places located.
  bool addAt(const uint32_t at[8]) {
    uint8_t *counts = store_.data();
    for (uint32_t j = 0; j < 8; ++j) {
      uint8_t &count = counts[at[j]];
      if (__builtin_expect(count == 255, 0)) {
        if (!carry(at[j] / kCellSize, at[j] % kCellSize, 256)) return false;
      } else {
        ++count;
      }
    }
    return true;
  }

  // Where the counts of a cell met for the first time start, or 0 when they cannot be made.
  __attribute__((noinline)) uint32_t startNewCell(uint32_t cell) {
    return addCell(cell) ? starts_[cell] : 0;
  }

  // Gives a cell the next slot of counts, all 0. Slot 0 is none; its counts are never used.
  __attribute__((noinline)) bool addCell(uint32_t cell) {
    const uint32_t slot = cellCount_ + 1;
    if (!wideOf_.push(0)) return false;
    store_.use((size_t(slot) + 1) * kCellSize);
    memset(cellCounts(slot), 0, kCellSize);
    starts_[cell] = slot * kCellSize;
    cellCount_ = slot;
    return true;
  }

  // Keeps a count past 255: its byte takes 1..255 and the cell's wide count the 255s over that.
  __attribute__((noinline)) bool carry(uint32_t slot, uint32_t place, uint64_t total) {
    if (wideOf_[slot] == 0) {
      const size_t at = wide_.size();
      if (!wide_.resize(at + kCellSize)) return false;
      std::fill(wide_.data() + at, wide_.data() + at + kCellSize, 0u);
      wideOf_[slot] = uint32_t(at / kCellSize) + 1;
    }
    const uint64_t over = (total - 1) / 255 * 255;
    cellCounts(slot)[place] = uint8_t(total - over);
    wide_[size_t(wideOf_[slot] - 1) * kCellSize + place] += uint32_t(over);
    return true;
  }

  // A piece's counts per value and bounds from its cell's colours within low to high (0..7 of
  // each channel within the cell).
  void count(uint32_t slot, const uint8_t low[3], const uint8_t high[3], Piece *x_piece) const {
    for (auto &channel : x_piece->values)
      for (uint32_t &value : channel) value = 0;
    const uint32_t wide = wideOf_[slot];
    CountWithin(cellCounts(slot), wide == 0 ? nullptr : wide_.data() + size_t(wide - 1) * kCellSize,
                low, high, x_piece->values);
    uint32_t total = 0;
    for (uint32_t v = 0; v < 8; ++v) total += x_piece->values[0][v];
    x_piece->bounds.count = total;
    SetPieceBounds(x_piece);
  }

  // The axis value that holds the pixel of median rank within the box. A piece lies within one
  // cell, so within one of the slabs of the axis: the slab is found from the pieces' counts
  // and the value within it from their counts per value.
  uint32_t median(const Box &box) const {
    const uint32_t axis = box.axis;
    uint32_t slabs[kSlabs] = {};
    for (uint32_t i = box.first; i < box.last; ++i) {
      const PieceBounds &bounds = bounds_[order_[i]];
      slabs[bounds.base[axis] >> kCellBits] += bounds.count;
    }
    uint32_t rank = (box.count - 1) / 2, slab = 0;
    while (rank >= slabs[slab]) rank -= slabs[slab++];
    uint32_t values[1u << kCellBits] = {};
    for (uint32_t i = box.first; i < box.last; ++i) {
      const uint32_t id = order_[i];
      if (bounds_[id].base[axis] >> kCellBits != slab) continue;
      for (uint32_t v = 0; v < 8; ++v) values[v] += pieces_[id].values[axis][v];
    }
    uint32_t value = 0;
    while (rank >= values[value]) rank -= values[value++];
    return slab << kCellBits | value;
  }

  // Splits a piece into its colours at most the cut and those above it. The lower half's counts
  // are counted within its bounds, and the upper half's are the piece's less those. The lower
  // half replaces the piece and the upper one is appended.
  bool splitPiece(uint32_t id, uint32_t axis, uint32_t cut, uint32_t *r_below, uint32_t *r_above) {
    const Piece piece = pieces_[id];
    uint8_t low[3], high[3];
    for (uint32_t c = 0; c < 3; ++c) {
      low[c] = uint8_t(piece.bounds.low[c] - piece.bounds.base[c]);
      high[c] = uint8_t(piece.bounds.high[c] - piece.bounds.base[c]);
    }
    high[axis] = uint8_t(cut - piece.bounds.base[axis]);
    Piece lower = piece, upper = piece;
    count(piece.slot, low, high, &lower);
    for (uint32_t c = 0; c < 3; ++c)
      for (uint32_t v = 0; v < 8; ++v) upper.values[c][v] = piece.values[c][v] - lower.values[c][v];
    upper.bounds.count = piece.bounds.count - lower.bounds.count;
    SetPieceBounds(&upper);
    // The piece belongs to the box being cut alone, so its lower half takes its place.
    pieces_[id] = lower;
    bounds_[id] = lower.bounds;
    *r_below = id;
    *r_above = uint32_t(pieces_.size());
    return addPiece(upper);
  }

  bool addPiece(const Piece &piece) {
    return pieces_.push(piece) && bounds_.push(piece.bounds);
  }

  // Where each cell's counts start in store_, 0 before its first pixel: slot s of counts starts
  // at s × kCellSize, and slot 0 is none.
  Block<uint32_t> starts_;
  uint32_t cellCount_ = 0;
  // The cells' counts, kCellSize bytes each, in slot order.
  CountPages store_;
  // Each slot's wide counts: 0 for none, else their place in wide_ in cells, plus 1.
  Block<uint32_t> wideOf_, wide_;
  Block<Piece> pieces_;
  // The pieces' bounds again, side by side: the loops over a box's pieces read only these.
  Block<PieceBounds> bounds_;
  // The pieces of the boxes, each box a run.
  Block<uint32_t> order_, upper_, through_;
};

// What the walk over the pixels does with eight of them: add them to the run of one colour,
// count them one by one with no look at alpha, or look at each one's alpha.
enum class Eight { kRun, kOpaque, kSomeClear };

// Each sorts eight pixels, given the colour of the run (0xRRGGBB), and for kOpaque gives their
// cells and places, whose counts locate() finds.
struct Places {
  alignas(16) uint32_t cells[8];
  alignas(16) uint32_t places[8];
};

struct PortableLanes {
  using Keys = Places;
  static bool locate(MedianCutter &cutter, const Keys &keys, uint32_t r_at[8]);
  static Eight classify(const uint32_t *pixels, uint32_t colour, Keys *r_keys) {
    uint32_t *cells = r_keys->cells, *places = r_keys->places;
    bool same = true;
    for (uint32_t j = 0; j < 8; ++j) {
      if (AlphaOf(pixels[j]) == 0) return Eight::kSomeClear;
      same &= (pixels[j] & 0xFFFFFF) == colour;
    }
    if (same) return Eight::kRun;
    for (uint32_t j = 0; j < 8; ++j)
      cells[j] = ColourCell(pixels[j]), places[j] = ColourPlace(pixels[j]);
    return Eight::kOpaque;
  }
};

#if defined(__x86_64__)
struct Sse2Lanes {
  using Keys = Places;
  static bool locate(MedianCutter &cutter, const Keys &keys, uint32_t r_at[8]) {
    return PortableLanes::locate(cutter, keys, r_at);
  }
  static __m128i field(__m128i v, int shift, int32_t mask) {
    return _mm_and_si128(_mm_srli_epi32(v, shift), _mm_set1_epi32(mask));
  }
  static Eight classify(const uint32_t *pixels, uint32_t colour, Keys *r_keys) {
    uint32_t *cells = r_keys->cells, *places = r_keys->places;
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels)),
                  last = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels + 4));
    const __m128i alphas = _mm_set1_epi32(int32_t(0xFF000000u)), colours = _mm_set1_epi32(0xFFFFFF);
    const __m128i clear =
        _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(first, alphas), _mm_setzero_si128()),
                     _mm_cmpeq_epi32(_mm_and_si128(last, alphas), _mm_setzero_si128()));
    if (_mm_movemask_epi8(clear) != 0) return Eight::kSomeClear;
    const __m128i run = _mm_set1_epi32(int32_t(colour));
    const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(first, colours), run),
                                       _mm_cmpeq_epi32(_mm_and_si128(last, colours), run));
    if (_mm_movemask_epi8(same) == 0xFFFF) return Eight::kRun;
    const __m128i halves[2] = {first, last};
    for (uint32_t half = 0; half < 2; ++half) {
      const __m128i p = halves[half];
      _mm_storeu_si128(
          reinterpret_cast<__m128i *>(cells) + half,
          _mm_or_si128(_mm_or_si128(field(p, 9, 0x7C00), field(p, 6, 0x3E0)), field(p, 3, 0x1F)));
      _mm_storeu_si128(
          reinterpret_cast<__m128i *>(places) + half,
          _mm_or_si128(_mm_or_si128(field(p, 10, 0x1C0), field(p, 5, 0x38)), field(p, 0, 7)));
    }
    return Eight::kOpaque;
  }
};

struct Avx2Lanes {
  // The cells and places stay in registers, from which locate() takes them one by one.
  struct Keys {
    __m256i cells, places;
  };
  __attribute__((target("avx2"))) static bool locate(MedianCutter &cutter, const Keys &keys,
                                                     uint32_t r_at[8]);
  __attribute__((target("avx2"))) static Eight classify(const uint32_t *pixels, uint32_t colour,
                                                        Keys *r_keys) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels));
    const __m256i clear = _mm256_cmpeq_epi32(
        _mm256_and_si256(p, _mm256_set1_epi32(int32_t(0xFF000000u))), _mm256_setzero_si256());
    if (!_mm256_testz_si256(clear, clear)) return Eight::kSomeClear;
    const __m256i same = _mm256_cmpeq_epi32(_mm256_and_si256(p, _mm256_set1_epi32(0xFFFFFF)),
                                            _mm256_set1_epi32(int32_t(colour)));
    if (_mm256_movemask_epi8(same) == -1) return Eight::kRun;
    r_keys->cells = ColourCells(p);
    r_keys->places = ColourPlaces(p);
    return Eight::kOpaque;
  }
};
#endif

bool PortableLanes::locate(MedianCutter &cutter, const Keys &keys, uint32_t r_at[8]) {
  return cutter.locateEight(keys.cells, keys.places, r_at);
}
#if defined(__x86_64__)
__attribute__((target("avx2"))) bool Avx2Lanes::locate(MedianCutter &cutter, const Keys &keys,
                                                       uint32_t r_at[8]) {
  return cutter.locateEight(keys.cells, keys.places, r_at);
}
#endif

// Counts the pixels whose alpha is not 0, eight at a time: eights all of one colour, as flat
// pictures have, are counted once when their run ends, and the others pixel by pixel. Each
// eight is sorted, and the places of its counts found, while the eight before it is counted, so
// that finding them does not wait on the counting. *r_opaque is how many were counted.
template <typename Lanes>
bool WalkPixels(const QdImageBitmap *bitmap, MedianCutter &cutter, uint64_t *r_opaque) {
  // The colour before the first pixel is none.
  uint32_t colour = 1u << 24;
  uint64_t run = 0, opaque = 0;
  const uint32_t width = bitmap->width, height = bitmap->height, eights = width / 8;
  struct Sorted {
    Eight kind;
    uint32_t at[8];
  };
  // Sorts the eight at `pixels` after an eight whose colour was `before`.
  const auto sort = [&](const uint32_t *pixels, uint32_t before, Sorted *r_sorted) {
    typename Lanes::Keys keys;
    r_sorted->kind = Lanes::classify(pixels, before, &keys);
    return r_sorted->kind != Eight::kOpaque || Lanes::locate(cutter, keys, r_sorted->at);
  };
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t *row = QdImageBitmapRow(bitmap, y);
    Sorted next = {};
    if (eights != 0 && !sort(row, colour, &next)) return false;
    for (uint32_t e = 0; e < eights; ++e) {
      const Sorted now = next;
      const uint32_t *pixels = row + 8 * e;
      const uint32_t last = pixels[7] & 0xFFFFFF;
      if (e + 1 < eights && !sort(pixels + 8, last, &next)) return false;
      if (now.kind == Eight::kRun) {
        run += 8;
        continue;
      }
      if (run != 0 && !cutter.add(colour, run)) return false;
      opaque += run;
      run = 0;
      colour = last;
      if (now.kind == Eight::kOpaque) {
        if (!cutter.addAt(now.at)) return false;
        opaque += 8;
        continue;
      }
      for (uint32_t j = 0; j < 8; ++j)
        if (AlphaOf(pixels[j]) != 0) {
          if (!cutter.add(pixels[j], 1)) return false;
          ++opaque;
        }
    }
    for (uint32_t x = 8 * eights; x < width; ++x)
      if (AlphaOf(row[x]) != 0) {
        if (!cutter.add(row[x], 1)) return false;
        ++opaque;
      }
  }
  if (run != 0 && !cutter.add(colour, run)) return false;
  *r_opaque = opaque + run;
  return true;
}

#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) bool WalkPixelsAvx2(const QdImageBitmap *bitmap,
                                                             MedianCutter &cutter,
                                                             uint64_t *r_opaque) {
  return WalkPixels<Avx2Lanes>(bitmap, cutter, r_opaque);
}

bool CountPixels(const QdImageBitmap *bitmap, MedianCutter &cutter, uint64_t *r_opaque) {
  return UseAvx2() ? WalkPixelsAvx2(bitmap, cutter, r_opaque)
                   : WalkPixels<Sse2Lanes>(bitmap, cutter, r_opaque);
}
#else
bool CountPixels(const QdImageBitmap *bitmap, MedianCutter &cutter, uint64_t *r_opaque) {
  return WalkPixels<PortableLanes>(bitmap, cutter, r_opaque);
}
#endif

}  // namespace

bool QdImageBitmapMedianCut(const QdImageBitmap *bitmap, uint32_t wanted, QdColor **x_palette) {
  MedianCutter cutter;
  Block<uint32_t> colors;
  bool few;
  if (!cutter.collect(bitmap) || !cutter.fewColors(wanted, &colors, &few)) return false;
  // The boxes are made before the palette, so a failure leaves the caller's palette as it was.
  SplitQueue split;
  Block<Box> finished;
  if (!few) {
    // Each cut adds one box, and there are never more boxes than wanted.
    const size_t most = size_t(wanted) + 1;
    Box whole;
    if (!split.boxes.reserve(std::min<size_t>(most, 1024)) ||
        !finished.reserve(std::min<size_t>(most, 1024)) || !cutter.whole(&whole) ||
        !Queue(split, finished, whole))
      return false;
    uint32_t boxes = 1;
    while (boxes < wanted && !split.empty()) {
      const Box box = split.take();
      Box lower, upper;
      if (!cutter.split(box, &lower, &upper) || !Queue(split, finished, lower) ||
          !Queue(split, finished, upper))
        return false;
      ++boxes;
    }
    for (size_t i = split.head; i < split.boxes.size(); ++i)
      if (!finished.push(split.boxes[i])) return false;
  } else {
    // Few enough to keep, in the order of the 32-bit word (red, green, blue, 0): blue first.
    std::sort(colors.data(), colors.data() + colors.size(), [](uint32_t a, uint32_t b) {
      return std::make_tuple(a & 0xFF, a >> 8 & 0xFF, a >> 16) <
             std::make_tuple(b & 0xFF, b >> 8 & 0xFF, b >> 16);
    });
  }
  bool allocated;
  if (!AllocatePalette(wanted, x_palette, &allocated)) return false;
  QdColor *palette = *x_palette;
  for (uint32_t i = 0; i < wanted; ++i) palette[i] = {0, 0, 0};
  if (few) {
    for (uint32_t i = 0; i < colors.size(); ++i)
      palette[i] = Widen(colors[i] >> 16, colors[i] >> 8 & 0xFF, colors[i] & 0xFF);
    return true;
  }
  // Finished-queue order is head first, the reverse of the order kept here.
  for (size_t i = 0; i < finished.size() && i < wanted; ++i)
    palette[i] = cutter.mean(finished[finished.size() - 1 - i]);
  return true;
}
