// Quantisation of 32-bit pictures: alpha flattening, the colour cube, median cut, the mapping of
// pixels onto a palette (plain or with serpentine Floyd-Steinberg dithering), alpha dithering,
// the 1-bit mask conversions and the colour list of custom palettes. The GIF writer that takes
// the result lives in codecs/gif_writer.cpp.
#include "engine/image/palette.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "engine/script/script.h"

namespace {

uint32_t AlphaOf(uint32_t pixel) {
  return pixel >> 24;
}

uint32_t Channel(uint32_t pixel, uint32_t axis) {
  return pixel >> (16 - 8 * axis) & 0xFF;
}

struct Rgb {
  uint8_t value[3];
};

Rgb EntryRgb(const QdColor &color) {
  return {{uint8_t(color.red >> 8), uint8_t(color.green >> 8), uint8_t(color.blue >> 8)}};
}

uint32_t Square(int32_t difference) {
  return uint32_t(difference * difference);
}

// The nearest palette entry of a colour, as QdPaletteFindNearest answers it (the smallest
// squared distance, the lowest index on a tie). The colour space is cut into cubes; each cube,
// when first met, lists the entries that can be nearest to some colour in it: those whose least
// distance to the cube is within the smallest greatest distance of any entry. Every entry that
// is nearest (or ties) for a colour of the cube is on its list. Colours are looked up in cubes
// of 8 × 8 × 8, whose lists are drawn from the list of the 16 × 16 × 16 cube around them, so
// making one costs a short list rather than the palette. A list is ordered by least distance,
// so a search stops at the first entry whose least distance is beyond the best found, and a tie
// goes to the lower index as in the whole palette.
class NearestFinder {
 public:
  NearestFinder(const QdColor *palette, uint32_t count) : count_(count) {
    for (uint32_t i = 0; i < count; ++i) entries_.push_back(EntryRgb(palette[i]));
  }

  uint32_t find(uint32_t red, uint32_t green, uint32_t blue) {
    if (count_ == 0) return 0;
    uint32_t key = red << 16 | green << 8 | blue;
    if (key == last_key_) return last_index_;
    if (fine_.empty()) {
      coarse_.assign(1u << 12, Span{0, 0});
      fine_.assign(1u << 15, Span{0, 0});
    }
    Span &span = fine_[(red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3)];
    if (span.count == 0) buildFine(red, green, blue, &span);
    const Candidate *candidates = pool_.data() + span.start;
    if (span.count == 1) return candidates[0].index;
    uint32_t best = UINT32_MAX, best_index = 0;
    for (uint32_t i = 0; i < span.count; ++i) {
      const Candidate &candidate = candidates[i];
      if (candidate.least > best) break;
      const Rgb &entry = entries_[candidate.index];
      uint32_t distance = Square(int32_t(red) - entry.value[0]) +
                          Square(int32_t(green) - entry.value[1]) +
                          Square(int32_t(blue) - entry.value[2]);
      if (distance < best || (distance == best && candidate.index < best_index))
        best = distance, best_index = candidate.index;
    }
    last_key_ = key, last_index_ = best_index;
    return best_index;
  }

 private:
  struct Span {
    uint32_t start;
    uint32_t count;
  };
  struct Candidate {
    uint32_t least;
    uint32_t index;
  };

  // Appends the list of the cube of side `side` at `low` drawn from the entries given.
  template <typename Entries>
  void build(const int32_t low[3], int32_t side, uint32_t count, Entries entry_at, Span *r_span) {
    found_.clear();
    uint32_t limit = UINT32_MAX;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t e = entry_at(i);
      uint32_t least = 0, most = 0;
      for (uint32_t c = 0; c < 3; ++c) {
        int32_t v = entries_[e].value[c], lo = low[c], hi = low[c] + side - 1;
        int32_t gap = v < lo ? lo - v : v > hi ? v - hi : 0;
        least += Square(gap);
        most += std::max(Square(v - lo), Square(v - hi));
      }
      found_.push_back({least, e});
      limit = std::min(limit, most);
    }
    r_span->start = uint32_t(pool_.size());
    for (const Candidate &candidate : found_)
      if (candidate.least <= limit) pool_.push_back(candidate);
    std::sort(pool_.begin() + r_span->start, pool_.end(),
              [](const Candidate &a, const Candidate &b) {
                return a.least != b.least ? a.least < b.least : a.index < b.index;
              });
    r_span->count = uint32_t(pool_.size()) - r_span->start;
  }

  void buildFine(uint32_t red, uint32_t green, uint32_t blue, Span *r_span) {
    Span &coarse = coarse_[(red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4)];
    if (coarse.count == 0) {
      const int32_t low[3] = {int32_t(red & ~15u), int32_t(green & ~15u), int32_t(blue & ~15u)};
      build(
          low, 16, count_, [](uint32_t i) { return i; }, &coarse);
    }
    const int32_t low[3] = {int32_t(red & ~7u), int32_t(green & ~7u), int32_t(blue & ~7u)};
    const uint32_t start = coarse.start;
    build(
        low, 8, coarse.count, [&](uint32_t i) { return pool_[start + i].index; }, r_span);
  }

  uint32_t count_;
  std::vector<Rgb> entries_;
  std::vector<Span> coarse_, fine_;
  std::vector<Candidate> pool_, found_;
  uint32_t last_key_ = UINT32_MAX, last_index_ = 0;
};

bool CreateIndexedForPalette(const QdImageBitmap *bitmap, const QdColor *palette, uint32_t count,
                             QdImageIndexedBitmap **r_indexed) {
  if (count > 256) return false;
  QdImageIndexedBitmap *indexed;
  if (!QdImageIndexedBitmapCreate(bitmap->width, bitmap->height, &indexed)) return false;
  if (count != 0) memcpy(indexed->colors, palette, count * sizeof(QdColor));
  indexed->colorCount = count;
  *r_indexed = indexed;
  return true;
}

bool TransparentIndex(QdImageIndexedBitmap *indexed, uint8_t *r_index) {
  if (!QdImageIndexedBitmapAddTransparentIndex(indexed)) return false;
  *r_index = uint8_t(indexed->transparentIndex);
  return true;
}

// Error terms of two rows, one slot of padding at each end so that the terms spread past a
// row's ends land where nothing reads them.
struct ErrorRows {
  explicit ErrorRows(uint32_t width, uint32_t channels)
      : width(width), channels(channels), current(size_t(width + 2) * channels),
        next(size_t(width + 2) * channels) {}
  int32_t *at(std::vector<int32_t> &row, int64_t x) {
    return row.data() + size_t(x + 1) * channels;
  }
  void advance() {
    std::swap(current, next);
    std::fill(next.begin(), next.end(), 0);
  }
  // Spreads e from x with the direction of travel dir; the weights round as (w·e + 8) / 16.
  void spread(int64_t x, int64_t dir, uint32_t channel, int32_t e, bool last_row) {
    at(current, x + dir)[channel] += (7 * e + 8) / 16;
    if (last_row) return;
    at(next, x - dir)[channel] += (3 * e + 8) / 16;
    at(next, x)[channel] += (5 * e + 8) / 16;
    at(next, x + dir)[channel] += (e + 8) / 16;
  }
  uint32_t width, channels;
  std::vector<int32_t> current, next;
};

int32_t Clamp(int32_t value) {
  return value < 0 ? 0 : value > 255 ? 255 : value;
}

bool MapDithered(const QdImageBitmap *bitmap, bool transparency, NearestFinder &finder,
                 const Rgb *entries, QdImageIndexedBitmap *indexed) {
  ErrorRows errors(bitmap->width, 3);
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    const uint32_t *row = QdImageBitmapRow(bitmap, y);
    uint8_t *out = indexed->indices + uint64_t(y) * indexed->stride;
    bool forward = y % 2 == 0, last_row = y + 1 == bitmap->height;
    int64_t dir = forward ? 1 : -1;
    for (uint32_t i = 0; i < bitmap->width; ++i) {
      int64_t x = forward ? i : bitmap->width - 1 - i;
      uint32_t pixel = row[x];
      if (transparency && AlphaOf(pixel) == 0) {
        uint8_t index;
        if (!TransparentIndex(indexed, &index)) return false;
        out[x] = index;
        continue;
      }
      const int32_t *error = errors.at(errors.current, x);
      int32_t value[3];
      for (uint32_t c = 0; c < 3; ++c) value[c] = Clamp(int32_t(Channel(pixel, c)) + error[c]);
      uint32_t index = finder.find(uint32_t(value[0]), uint32_t(value[1]), uint32_t(value[2]));
      out[x] = uint8_t(index);
      for (uint32_t c = 0; c < 3; ++c)
        errors.spread(x, dir, c, value[c] - int32_t(entries[index].value[c]), last_row);
    }
    errors.advance();
  }
  return true;
}

// The colours of a median cut: one per unique colour.
struct CutEntry {
  uint8_t rgb[3];
  uint32_t count;
};

// Bounds and pixel count of a set of entries gathered one at a time.
struct Bounds {
  uint8_t low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
  uint32_t count = 0;
  void add(const uint8_t rgb[3], uint32_t n) {
    for (uint32_t c = 0; c < 3; ++c) {
      low[c] = std::min(low[c], rgb[c]);
      high[c] = std::max(high[c], rgb[c]);
    }
    count += n;
  }
};

// The entries of one cell of 16 × 16 × 16 colours, or of part of one: boxes hold pieces, so a cut
// moves whole pieces and looks at single colours only in the pieces the cut goes through.
struct Piece {
  uint32_t first, last;  // entries [first, last)
  Bounds bounds;
};

struct Box {
  uint32_t count, offset, first, last;  // pieces [first, last)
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
uint32_t Priority(const Box &box, uint32_t larger) {
  uint32_t scaled = larger == 0 ? 0 : uint32_t(uint64_t(box.count) * 255 / larger);
  return uint32_t(scaled * box.volume) >> 8;
}

void QueueForSplit(std::vector<Box> &queue, const Box &box) {
  auto at = queue.begin();
  for (; at != queue.end(); ++at) {
    uint32_t larger = std::max(at->count, box.count);
    if (!(Priority(*at, larger) > Priority(box, larger))) break;
  }
  queue.insert(at, box);
}

// The finished queue takes each box at its head; it is kept reversed here, newest last.
void Queue(std::vector<Box> &split, std::vector<Box> &finished, const Box &box) {
  if (box.volume > 1)
    QueueForSplit(split, box);
  else
    finished.push_back(box);
}

class MedianCutter {
 public:
  // The unique colours of the pixels whose alpha is not 0, with their pixel counts, gathered
  // cell by cell: the pixels are spread into the cells by the top 4 bits of each channel, and
  // each cell counts its colours on a table of the low 4 bits, so no sort over all pixels is
  // needed. Each cell with colours becomes one piece.
  bool collect(const QdImageBitmap *bitmap) {
    std::vector<uint32_t> starts(kCells + 1, 0);
    size_t opaque = 0;
    for (uint32_t y = 0; y < bitmap->height; ++y) {
      const uint32_t *row = QdImageBitmapRow(bitmap, y);
      for (uint32_t x = 0; x < bitmap->width; ++x) {
        if (AlphaOf(row[x]) == 0) continue;
        ++starts[Cell(row[x])];
        ++opaque;
      }
    }
    if (opaque > UINT32_MAX) return false;
    uint32_t total = 0;
    for (uint32_t cell = 0; cell <= kCells; ++cell) {
      uint32_t n = starts[cell];
      starts[cell] = total;
      total += n;
    }
    std::vector<uint32_t> colours(opaque), next(starts.begin(), starts.end() - 1);
    for (uint32_t y = 0; y < bitmap->height; ++y) {
      const uint32_t *row = QdImageBitmapRow(bitmap, y);
      for (uint32_t x = 0; x < bitmap->width; ++x)
        if (AlphaOf(row[x]) != 0) colours[next[Cell(row[x])]++] = row[x];
    }
    next = {};
    entries.reserve(opaque);
    std::vector<uint32_t> counts(kCellSize, 0);
    for (uint32_t cell = 0; cell < kCells; ++cell) {
      const uint32_t *first = colours.data() + starts[cell],
                     *last = colours.data() + starts[cell + 1];
      if (first == last) continue;
      Piece piece = {uint32_t(entries.size()), 0, {}};
      for (const uint32_t *p = first; p != last; ++p) ++counts[InCell(*p)];
      for (const uint32_t *p = first; p != last; ++p) {
        uint32_t &count = counts[InCell(*p)];
        if (count == 0) continue;
        CutEntry entry = {
            {uint8_t(Channel(*p, 0)), uint8_t(Channel(*p, 1)), uint8_t(Channel(*p, 2))}, count};
        entries.push_back(entry);
        piece.bounds.add(entry.rgb, count);
        count = 0;
      }
      piece.last = uint32_t(entries.size());
      pieces.push_back(piece);
    }
    return true;
  }

  // The box of every piece.
  Box whole() const {
    Bounds all;
    for (const Piece &piece : pieces) {
      all.add(piece.bounds.low, piece.bounds.count);
      all.add(piece.bounds.high, 0);
    }
    Box box = {0, 0, 0, uint32_t(pieces.size()), {}, {}, 0, 0};
    FinishBox(all, &box);
    return box;
  }

  // Cuts a box at the median's side on its axis. Which colours go where depends only on the
  // cut value, so the order of entries and pieces changes no result. Both halves' pieces are
  // appended to the piece list; the box's own pieces are not used again.
  void split(const Box &box, Box *r_lower, Box *r_upper) {
    const uint32_t axis = box.axis, lo = box.low[axis], hi = box.high[axis];
    const uint32_t med = median(box);
    const uint32_t cut = hi - med < med - lo ? (med + lo) / 2 : (hi + med) / 2;
    // The upper pieces go to a side list and after the lower ones once all are seen.
    Bounds lower, upper;
    upperPieces.clear();
    const uint32_t start = uint32_t(pieces.size());
    for (uint32_t i = box.first; i < box.last; ++i) {
      const Piece piece = pieces[i];
      if (piece.bounds.high[axis] <= cut) {
        addPiece(pieces, lower, piece);
      } else if (piece.bounds.low[axis] > cut) {
        addPiece(upperPieces, upper, piece);
      } else {
        Piece below, above;
        splitPiece(piece, axis, cut, &below, &above);
        addPiece(pieces, lower, below);
        addPiece(upperPieces, upper, above);
      }
    }
    const uint32_t middle = uint32_t(pieces.size());
    pieces.insert(pieces.end(), upperPieces.begin(), upperPieces.end());
    *r_lower = {0, box.offset, start, middle, {}, {}, 0, 0};
    *r_upper = {0, 0, middle, uint32_t(pieces.size()), {}, {}, 0, 0};
    FinishBox(lower, r_lower);
    FinishBox(upper, r_upper);
    r_upper->offset = box.offset + r_lower->count;
  }

  // The pixel-count-weighted mean of a box's colours, per channel rounded.
  QdColor mean(const Box &box) const {
    uint64_t sum[3] = {};
    for (uint32_t i = box.first; i < box.last; ++i)
      for (uint32_t e = pieces[i].first; e < pieces[i].last; ++e)
        for (uint32_t c = 0; c < 3; ++c) sum[c] += uint64_t(entries[e].rgb[c]) * entries[e].count;
    uint64_t count = box.count, half = count / 2;
    return {uint16_t((sum[0] + half) / count * 257), uint16_t((sum[1] + half) / count * 257),
            uint16_t((sum[2] + half) / count * 257)};
  }

  std::vector<CutEntry> entries;
  std::vector<Piece> pieces;

 private:
  static constexpr uint32_t kCells = 1u << 12, kCellSize = 1u << 12;

  static uint32_t Cell(uint32_t pixel) {
    return (pixel >> 20 & 15) << 8 | (pixel >> 12 & 15) << 4 | (pixel >> 4 & 15);
  }
  static uint32_t InCell(uint32_t pixel) {
    return (pixel >> 16 & 15) << 8 | (pixel >> 8 & 15) << 4 | (pixel & 15);
  }

  static void addPiece(std::vector<Piece> &list, Bounds &bounds, const Piece &piece) {
    if (piece.first == piece.last) return;
    bounds.add(piece.bounds.low, piece.bounds.count);
    bounds.add(piece.bounds.high, 0);
    list.push_back(piece);
  }

  // The axis value that holds the pixel of median rank within the box. A piece lies within one
  // cell, so within one of the 16 slabs of the axis: the slab is found from the pieces' counts
  // and only its pieces' colours are counted value by value.
  uint32_t median(const Box &box) const {
    const uint32_t axis = box.axis;
    uint32_t slabs[16] = {};
    for (uint32_t i = box.first; i < box.last; ++i)
      slabs[pieces[i].bounds.low[axis] >> 4] += pieces[i].bounds.count;
    uint32_t rank = (box.count - 1) / 2, slab = 0;
    while (rank >= slabs[slab]) rank -= slabs[slab++];
    uint32_t values[16] = {};
    for (uint32_t i = box.first; i < box.last; ++i) {
      const Piece &piece = pieces[i];
      if (piece.bounds.low[axis] >> 4 != slab) continue;
      for (uint32_t e = piece.first; e < piece.last; ++e)
        values[entries[e].rgb[axis] & 15] += entries[e].count;
    }
    uint32_t value = 0;
    while (rank >= values[value]) rank -= values[value++];
    return slab << 4 | value;
  }

  // Splits a piece's entries in place into those at most the cut and those above it.
  void splitPiece(const Piece &piece, uint32_t axis, uint32_t cut, Piece *r_below, Piece *r_above) {
    uint32_t left = piece.first, right = piece.last;
    Bounds below, above;
    while (left != right) {
      CutEntry &entry = entries[left];
      if (entry.rgb[axis] <= cut) {
        below.add(entry.rgb, entry.count);
        ++left;
      } else {
        --right;
        std::swap(entry, entries[right]);
        above.add(entries[right].rgb, entries[right].count);
      }
    }
    *r_below = {piece.first, left, below};
    *r_above = {left, piece.last, above};
  }

  std::vector<Piece> upperPieces;
};

bool AllocatePalette(uint32_t count, QdColor **x_palette, bool *r_allocated) {
  *r_allocated = false;
  if (*x_palette != nullptr) return true;
  void *block;
  if (!QdMemoryAllocate(size_t(std::max(count, 1u)) * sizeof(QdColor), &block)) return false;
  *x_palette = static_cast<QdColor *>(block);
  *r_allocated = true;
  return true;
}

QdColor Widen(uint32_t red, uint32_t green, uint32_t blue) {
  return {uint16_t(red * 257), uint16_t(green * 257), uint16_t(blue * 257)};
}

}  // namespace

void QdImageBitmapFlattenAlpha(QdImageBitmap *bitmap, bool keep_transparency) {
  if (!bitmap->hasTransparency || (keep_transparency && !bitmap->hasPartialAlpha)) return;
  uint32_t clear = keep_transparency ? 0 : 0xFF000000u;
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    for (uint32_t x = 0; x < bitmap->width; ++x) {
      uint32_t pixel = row[x], a = AlphaOf(pixel);
      if (a == 255) continue;
      if (a == 0) {
        row[x] = clear;
        continue;
      }
      uint32_t flat = 0xFF000000u;
      for (uint32_t c = 0; c < 3; ++c) {
        uint32_t t = Channel(pixel, c) * a + 128;
        flat |= ((t + (t >> 8)) >> 8) << (16 - 8 * c);
      }
      row[x] = flat;
    }
  }
  bitmap->hasTransparency = keep_transparency;
  bitmap->hasPartialAlpha = false;
}

void QdImageBitmapSetAlpha(QdImageBitmap *bitmap, uint8_t alpha) {
  uint32_t bits = uint32_t(alpha) << 24;
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    for (uint32_t x = 0; x < bitmap->width; ++x) row[x] = (row[x] & 0x00FFFFFFu) | bits;
  }
  bitmap->hasTransparency = alpha != 255;
  bitmap->hasPartialAlpha = alpha != 0 && alpha != 255;
}

bool QdImageBitmapDitherAlpha(QdImageBitmap *bitmap) {
  ErrorRows errors(bitmap->width, 1);
  bool any_clear = false;
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    uint32_t *row = QdImageBitmapRow(bitmap, y);
    bool forward = y % 2 == 0, last_row = y + 1 == bitmap->height;
    int64_t dir = forward ? 1 : -1;
    for (uint32_t i = 0; i < bitmap->width; ++i) {
      int64_t x = forward ? i : bitmap->width - 1 - i;
      int32_t value = int32_t(AlphaOf(row[x])) + errors.at(errors.current, x)[0];
      int32_t target = value > 127 ? 255 : 0;
      row[x] = (row[x] & 0x00FFFFFFu) | uint32_t(target) << 24;
      any_clear |= target == 0;
      errors.spread(x, dir, 0, value - target, last_row);
    }
    errors.advance();
  }
  bitmap->hasTransparency = any_clear;
  bitmap->hasPartialAlpha = false;
  return true;
}

void QdImageMaskToAlpha(uint32_t *pixels, uint32_t pixel_stride, const uint8_t *mask,
                        uint32_t mask_stride, uint32_t first_bit_shift, uint32_t width,
                        uint32_t height) {
  for (uint32_t y = 0; y < height; ++y) {
    auto *row = reinterpret_cast<uint32_t *>(reinterpret_cast<uint8_t *>(pixels) +
                                             uint64_t(y) * pixel_stride);
    const uint8_t *bits = mask + uint64_t(y) * mask_stride;
    uint32_t bit = 0x80u >> (first_bit_shift & 7);
    for (uint32_t x = 0; x < width; ++x) {
      row[x] = *bits & bit ? row[x] | 0xFF000000u : 0;
      bit >>= 1;
      if (bit == 0) bit = 0x80, ++bits;
    }
  }
}

void QdImageMaskFromAlpha(const uint32_t *pixels, uint32_t pixel_stride, uint8_t *mask,
                          uint32_t mask_stride, uint32_t width, uint32_t height,
                          uint8_t threshold) {
  for (uint32_t y = 0; y < height; ++y) {
    auto *row = reinterpret_cast<const uint32_t *>(reinterpret_cast<const uint8_t *>(pixels) +
                                                   uint64_t(y) * pixel_stride);
    uint8_t *bits = mask + uint64_t(y) * mask_stride;
    for (uint32_t x = 0; x < width; x += 8) {
      uint8_t byte = 0;
      for (uint32_t b = 0; b < 8 && x + b < width; ++b)
        if (AlphaOf(row[x + b]) > threshold) byte |= uint8_t(0x80 >> b);
      bits[x / 8] = byte;
    }
  }
}

void QdImageBitmapExtractAlpha(const uint32_t *pixels, uint32_t pixel_stride, uint8_t *plane,
                               uint32_t plane_stride, uint32_t width, uint32_t height) {
  for (uint32_t y = 0; y < height; ++y) {
    auto *row = reinterpret_cast<const uint32_t *>(reinterpret_cast<const uint8_t *>(pixels) +
                                                   uint64_t(y) * pixel_stride);
    uint8_t *out = plane + uint64_t(y) * plane_stride;
    for (uint32_t x = 0; x < width; ++x) out[x] = uint8_t(AlphaOf(row[x]));
  }
}

bool QdPaletteMakeColorCube(uint32_t *r_count, QdColor **x_palette) {
  bool allocated;
  if (!AllocatePalette(216, x_palette, &allocated)) return false;
  uint32_t at = 0;
  for (int32_t red = 255; red >= 0; red -= 51)
    for (int32_t green = 255; green >= 0; green -= 51)
      for (int32_t blue = 255; blue >= 0; blue -= 51)
        (*x_palette)[at++] = Widen(uint32_t(red), uint32_t(green), uint32_t(blue));
  *r_count = 216;
  return true;
}

uint32_t QdPaletteFindNearest(uint32_t pixel, const QdColor *palette, uint32_t count) {
  uint32_t best = UINT32_MAX, best_index = 0;
  for (uint32_t i = 0; i < count; ++i) {
    Rgb entry = EntryRgb(palette[i]);
    uint32_t distance = 0;
    for (uint32_t c = 0; c < 3; ++c)
      distance += Square(int32_t(Channel(pixel, c)) - int32_t(entry.value[c]));
    if (distance < best) best = distance, best_index = i;
    if (distance == 0) break;
  }
  return best_index;
}

bool QdPaletteParseColorList(QdStringRef list, uint32_t *r_count, QdColor **r_palette) {
  if (QdStringIsEmpty(list)) return false;
  QdRange *ranges;
  uint32_t count;
  if (!QdStringBreakIntoChunks(list, '\n', kQdStringOptionCompareExact, &ranges, &count))
    return false;
  void *block;
  bool ok = QdMemoryAllocate(size_t(count) * sizeof(QdColor), &block);
  auto *palette = static_cast<QdColor *>(block);
  for (uint32_t i = 0; ok && i < count; ++i) {
    QdAutoRef<QdStringRef> line;
    ok = QdStringCopySubstring(list, ranges[i], &line) &&
         QdColorParse(line, &palette[i], nullptr);
  }
  QdMemoryFreeArray(ranges);
  if (!ok) {
    if (palette != nullptr) QdMemoryDeallocate(palette);
    return false;
  }
  *r_count = count;
  *r_palette = palette;
  return true;
}

bool QdImageBitmapMedianCut(const QdImageBitmap *bitmap, uint32_t wanted, QdColor **x_palette) {
  MedianCutter cutter;
  if (!cutter.collect(bitmap)) return false;
  std::vector<CutEntry> &entries = cutter.entries;
  bool allocated;
  if (!AllocatePalette(wanted, x_palette, &allocated)) return false;
  QdColor *palette = *x_palette;
  for (uint32_t i = 0; i < wanted; ++i) palette[i] = {0, 0, 0};
  if (entries.size() <= wanted) {
    // Few enough to keep, in the order of the 32-bit word (red, green, blue, 0): blue first.
    std::sort(entries.begin(), entries.end(), [](const CutEntry &a, const CutEntry &b) {
      return std::make_tuple(a.rgb[2], a.rgb[1], a.rgb[0]) <
             std::make_tuple(b.rgb[2], b.rgb[1], b.rgb[0]);
    });
    for (size_t i = 0; i < entries.size(); ++i)
      palette[i] = Widen(entries[i].rgb[0], entries[i].rgb[1], entries[i].rgb[2]);
    return true;
  }
  std::vector<Box> split, finished;
  Queue(split, finished, cutter.whole());
  uint32_t boxes = 1;
  while (boxes < wanted && !split.empty()) {
    Box box = split.front();
    split.erase(split.begin());
    Box lower, upper;
    cutter.split(box, &lower, &upper);
    Queue(split, finished, lower);
    Queue(split, finished, upper);
    ++boxes;
  }
  for (const Box &box : split) finished.push_back(box);
  // Finished-queue order is head first, the reverse of the order kept here.
  uint32_t at = 0;
  for (auto box = finished.rbegin(); box != finished.rend() && at < wanted; ++box)
    palette[at++] = cutter.mean(*box);
  return true;
}

bool QdImageBitmapQuantizeToPalette(const QdImageBitmap *bitmap, const QdColor *palette,
                                    uint32_t count, bool dither, bool transparency,
                                    QdImageIndexedBitmap **r_indexed) {
  QdImageIndexedBitmap *indexed;
  if (!CreateIndexedForPalette(bitmap, palette, count, &indexed)) return false;
  NearestFinder finder(palette, count);
  bool ok = true;
  if (dither) {
    std::vector<Rgb> entries(std::max(count, 1u), Rgb{{0, 0, 0}});
    for (uint32_t i = 0; i < count; ++i) entries[i] = EntryRgb(palette[i]);
    ok = MapDithered(bitmap, transparency, finder, entries.data(), indexed);
  } else {
    for (uint32_t y = 0; ok && y < bitmap->height; ++y) {
      const uint32_t *row = QdImageBitmapRow(bitmap, y);
      uint8_t *out = indexed->indices + uint64_t(y) * indexed->stride;
      for (uint32_t x = 0; ok && x < bitmap->width; ++x) {
        uint32_t pixel = row[x];
        if (transparency && AlphaOf(pixel) == 0)
          ok = TransparentIndex(indexed, &out[x]);
        else
          out[x] = uint8_t(finder.find(Channel(pixel, 0), Channel(pixel, 1), Channel(pixel, 2)));
      }
    }
  }
  if (!ok) {
    QdImageIndexedBitmapDestroy(indexed);
    return false;
  }
  *r_indexed = indexed;
  return true;
}

bool QdImageBitmapQuantize(const QdImageBitmap *bitmap, const QdImagePaletteSettings &settings,
                           bool dither, bool keep_transparency, QdImageIndexedBitmap **r_indexed) {
  if (settings.kind == kQdImagePaletteNone || settings.kind > kQdImagePaletteCustom) return false;
  QdImageBitmap *copy;
  if (!QdImageBitmapCopy(bitmap, &copy)) return false;
  QdImageBitmapFlattenAlpha(copy, keep_transparency);
  bool transparency = keep_transparency && copy->hasTransparency;
  uint32_t wanted = settings.colorCount;
  uint32_t bits = wanted <= 2 ? 1 : wanted <= 4 ? 2 : wanted <= 16 ? 4 : 8;
  uint32_t usable = std::min((1u << bits) - (transparency ? 1 : 0), wanted);
  QdColor *palette = nullptr;
  uint32_t count = usable;
  bool ok;
  if (settings.kind == kQdImagePaletteColorCube)
    ok = QdPaletteMakeColorCube(&count, &palette);
  else if (settings.kind == kQdImagePaletteOptimal)
    ok = QdImageBitmapMedianCut(copy, usable, &palette);
  else {
    ok = settings.colors != nullptr;
    palette = settings.colors;
  }
  ok = ok && QdImageBitmapQuantizeToPalette(copy, palette, count, dither, transparency, r_indexed);
  if (settings.kind != kQdImagePaletteCustom && palette != nullptr) QdMemoryDeallocate(palette);
  QdImageBitmapDestroy(copy);
  return ok;
}

bool QdImageBitmapToIndexed(const QdImageBitmap *bitmap, bool dither,
                            QdImageIndexedBitmap **r_indexed) {
  if (QdImageBitmapToIndexedExact(bitmap, r_indexed)) return true;
  QdColor palette[255];
  for (uint32_t i = 0; i < 255; ++i) palette[i] = QdColorGetPaletteEntry(i);
  return QdImageBitmapQuantizeToPalette(bitmap, palette, 255, dither, true, r_indexed);
}
