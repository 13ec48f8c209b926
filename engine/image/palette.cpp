// Quantisation of 32-bit pictures: alpha flattening, the colour cube, median cut, the mapping of
// pixels onto a palette (plain or with serpentine Floyd-Steinberg dithering), alpha dithering,
// the 1-bit mask conversions and the colour list of custom palettes. The GIF writer that takes
// the result lives in codecs/gif_writer.cpp.
#include "engine/image/palette.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Eight palette entries side by side, as the distance kernels read them: red and green paired in
// 16-bit lanes, blue paired with 0, so that one multiply-add of a lane pair gives the sum of two
// squares; and the entry indices. Unused lanes hold a colour so far away that no real entry
// loses to it.
struct alignas(32) EntryGroup {
  int16_t redGreen[16];
  int16_t blueZero[16];
  int32_t index[8];
};

constexpr int16_t kFarAway = 1000;

// The kernels answer the least key, squared distance << 8 | index, over the groups: the nearest
// entry, and on equal distances the lowest index, as the plain search in palette order answers.
// The largest real key, 3 × 255² << 8 | 255, and the least key of an unused lane, 3 × 745² << 8,
// are both below 2^31, so signed and unsigned comparisons agree.
struct PortableKernel {
  static uint32_t best(const EntryGroup *groups, uint32_t count, uint32_t red, uint32_t green,
                       uint32_t blue) {
    uint32_t best = UINT32_MAX;
    for (uint32_t g = 0; g < count; ++g)
      for (uint32_t lane = 0; lane < 8; ++lane) {
        const EntryGroup &group = groups[g];
        int32_t dr = group.redGreen[2 * lane] - int32_t(red),
                dg = group.redGreen[2 * lane + 1] - int32_t(green),
                db = group.blueZero[2 * lane] - int32_t(blue);
        uint32_t key = uint32_t(dr * dr + dg * dg + db * db) << 8 | uint32_t(group.index[lane]);
        best = std::min(best, key);
      }
    return best;
  }
};

#if defined(__x86_64__)
struct Sse2Kernel {
  static __m128i min(__m128i a, __m128i b) {
    __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, b), _mm_andnot_si128(greater, a));
  }
  static uint32_t best(const EntryGroup *groups, uint32_t count, uint32_t red, uint32_t green,
                       uint32_t blue) {
    const __m128i red_green = _mm_set1_epi32(int32_t(red | green << 16)),
                  blue_zero = _mm_set1_epi32(int32_t(blue));
    __m128i best = _mm_set1_epi32(INT32_MAX);
    for (uint32_t g = 0; g < count; ++g)
      for (uint32_t half = 0; half < 2; ++half) {
        const auto *rg = reinterpret_cast<const __m128i *>(groups[g].redGreen) + half;
        const auto *bz = reinterpret_cast<const __m128i *>(groups[g].blueZero) + half;
        const auto *index = reinterpret_cast<const __m128i *>(groups[g].index) + half;
        __m128i a = _mm_sub_epi16(_mm_load_si128(rg), red_green),
                b = _mm_sub_epi16(_mm_load_si128(bz), blue_zero);
        __m128i distance = _mm_add_epi32(_mm_madd_epi16(a, a), _mm_madd_epi16(b, b));
        best = min(best, _mm_or_si128(_mm_slli_epi32(distance, 8), _mm_load_si128(index)));
      }
    best = min(best, _mm_shuffle_epi32(best, 0x4E));
    best = min(best, _mm_shuffle_epi32(best, 0xB1));
    return uint32_t(_mm_cvtsi128_si32(best));
  }
};

struct Avx2Kernel {
  __attribute__((target("avx2"))) static uint32_t best(const EntryGroup *groups, uint32_t count,
                                                       uint32_t red, uint32_t green,
                                                       uint32_t blue) {
    const __m256i red_green = _mm256_set1_epi32(int32_t(red | green << 16)),
                  blue_zero = _mm256_set1_epi32(int32_t(blue));
    __m256i best = _mm256_set1_epi32(INT32_MAX);
    for (uint32_t g = 0; g < count; ++g) {
      const EntryGroup &group = groups[g];
      __m256i a = _mm256_sub_epi16(
                  _mm256_load_si256(reinterpret_cast<const __m256i *>(group.redGreen)), red_green),
              b = _mm256_sub_epi16(
                  _mm256_load_si256(reinterpret_cast<const __m256i *>(group.blueZero)), blue_zero);
      __m256i distance = _mm256_add_epi32(_mm256_madd_epi16(a, a), _mm256_madd_epi16(b, b));
      best = _mm256_min_epu32(
          best, _mm256_or_si256(_mm256_slli_epi32(distance, 8),
                                _mm256_load_si256(reinterpret_cast<const __m256i *>(group.index))));
    }
    __m128i m = _mm_min_epu32(_mm256_castsi256_si128(best), _mm256_extracti128_si256(best, 1));
    m = _mm_min_epu32(m, _mm_shuffle_epi32(m, 0x4E));
    m = _mm_min_epu32(m, _mm_shuffle_epi32(m, 0xB1));
    return uint32_t(_mm_cvtsi128_si32(m));
  }
};
#endif

// The nearest palette entry of a colour, as QdPaletteFindNearest answers it (the smallest
// squared distance, the lowest index on a tie). The colour space is cut into cubes; each cube,
// when first met, lists the entries that can be nearest to some colour in it: those whose least
// distance to the cube is within the smallest greatest distance of any entry. Every entry that
// is nearest (or ties) for a colour of the cube is on its list, and so is every entry that can
// be nearest within a smaller cube inside it. Colours are looked up in cubes of 8 × 8 × 8,
// whose lists are drawn from the list of the 16 × 16 × 16 cube around them, drawn in turn
// from that of the 32 × 32 × 32 cube, so making one costs a short list rather than the
// palette. A list is kept as groups of eight for the kernels; most cubes of a full palette
// need one group.
class NearestFinder {
 public:
  NearestFinder(const QdColor *palette, uint32_t count) : count_(count) {
    for (uint32_t i = 0; i < count; ++i) entries_.push_back(EntryRgb(palette[i]));
  }

  // The tables of a search, held by the caller in locals across its loop, whose stores could
  // otherwise be taken to change them and make every pixel reload them.
  struct Tables {
    uint32_t count;
    const uint32_t *fine;
    const EntryGroup *groups;
  };
  Tables tables() {
    if (fine_.empty()) fine_.assign(1u << 15, 0);
    return {count_, fine_.data(), groups_.data()};
  }

  template <typename Kernel>
  uint32_t find(Tables &tables, uint32_t red, uint32_t green, uint32_t blue) {
    if (tables.count == 0) return 0;
    uint32_t span = tables.fine[(red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3)];
    if (span == 0) {
      span = buildFine(red, green, blue);
      tables.groups = groups_.data();
    }
    return Kernel::best(tables.groups + (span & 0xFFFFFF), span >> 24, red, green, blue) & 0xFF;
  }

  // find() over a run of pixels; a colour repeated from the pixel before is not searched again.
  template <typename Kernel>
  void mapRun(const uint32_t *pixels, uint32_t n, uint8_t *out) {
    Tables local = tables();
    uint32_t last_key = UINT32_MAX, last_index = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t key = pixels[i] & 0xFFFFFF;
      if (key != last_key) {
        last_index = find<Kernel>(local, key >> 16, key >> 8 & 0xFF, key & 0xFF);
        last_key = key;
      }
      out[i] = uint8_t(last_index);
    }
  }

 private:
  struct Span {
    uint32_t start;
    uint32_t count;
  };

  // The entries that can be nearest within the cube of side `side` at `low`, drawn from those
  // given, appended to the pool.
  template <typename Entries>
  Span build(const int32_t low[3], int32_t side, uint32_t count, Entries entry_at) {
    found_.resize(count);
    uint32_t limit = UINT32_MAX;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t e = entry_at(i);
      uint32_t least = 0, most = 0;
      for (uint32_t c = 0; c < 3; ++c) {
        int32_t v = entries_[e].value[c], lo = low[c], hi = low[c] + side - 1;
        // At most one of the two is above 0.
        int32_t gap = std::max(lo - v, 0) + std::max(v - hi, 0);
        least += Square(gap);
        most += std::max(Square(v - lo), Square(v - hi));
      }
      found_[i] = {least, e};
      limit = std::min(limit, most);
    }
    const uint32_t start = uint32_t(pool_.size());
    pool_.resize(start + count);
    uint32_t kept = start;
    for (uint32_t i = 0; i < count; ++i) {
      pool_[kept] = found_[i].index;
      kept += found_[i].least <= limit;
    }
    pool_.resize(kept);
    return {start, kept - start};
  }

  // Makes the groups of the 8 × 8 × 8 cube holding the colour; answers its table word, the
  // group count << 24 | the first group. The lists of the cubes of 32 and of 16 around it are
  // made on first need, each drawn from the one above.
  __attribute__((noinline)) uint32_t buildFine(uint32_t red, uint32_t green, uint32_t blue) {
    if (coarse_.empty()) {
      top_.assign(1u << 9, Span{0, 0});
      coarse_.assign(1u << 12, Span{0, 0});
    }
    Span &top = top_[(red >> 5) << 6 | (green >> 5) << 3 | (blue >> 5)];
    if (top.count == 0) {
      const int32_t low[3] = {int32_t(red & ~31u), int32_t(green & ~31u), int32_t(blue & ~31u)};
      top = build(low, 32, count_, [](uint32_t i) { return i; });
    }
    Span &coarse = coarse_[(red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4)];
    if (coarse.count == 0) {
      const int32_t low[3] = {int32_t(red & ~15u), int32_t(green & ~15u), int32_t(blue & ~15u)};
      const uint32_t start = top.start;
      coarse = build(low, 16, top.count, [&](uint32_t i) { return pool_[start + i]; });
    }
    const int32_t low[3] = {int32_t(red & ~7u), int32_t(green & ~7u), int32_t(blue & ~7u)};
    const uint32_t start = coarse.start;
    const Span fine = build(low, 8, coarse.count, [&](uint32_t i) { return pool_[start + i]; });
    const uint32_t first = uint32_t(groups_.size()), count = (fine.count + 7) / 8;
    groups_.resize(first + count);
    for (uint32_t i = 0; i < count * 8; ++i) {
      EntryGroup &group = groups_[first + i / 8];
      const uint32_t lane = i % 8;
      const bool used = i < fine.count;
      const uint32_t e = used ? pool_[fine.start + i] : 0;
      group.redGreen[2 * lane] = used ? entries_[e].value[0] : kFarAway;
      group.redGreen[2 * lane + 1] = used ? entries_[e].value[1] : kFarAway;
      group.blueZero[2 * lane] = used ? entries_[e].value[2] : kFarAway;
      group.blueZero[2 * lane + 1] = 0;
      group.index[lane] = int32_t(e);
    }
    // The fine list is needed no further than its groups.
    pool_.resize(fine.start);
    const uint32_t word = count << 24 | first;
    fine_[(red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3)] = word;
    return word;
  }

  struct Found {
    uint32_t least;
    uint32_t index;
  };

  uint32_t count_;
  std::vector<Rgb> entries_;
  std::vector<Span> top_, coarse_;
  std::vector<uint32_t> fine_, pool_;
  std::vector<Found> found_;
  std::vector<EntryGroup> groups_;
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

template <typename Kernel>
bool MapPlain(const QdImageBitmap *bitmap, bool transparency, NearestFinder &finder,
              QdImageIndexedBitmap *indexed) {
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    const uint32_t *row = QdImageBitmapRow(bitmap, y);
    uint8_t *out = indexed->indices + uint64_t(y) * indexed->stride;
    // Runs of mapped pixels between the transparent ones.
    for (uint32_t x = 0; x < bitmap->width;) {
      uint32_t end = x;
      if (!transparency)
        end = bitmap->width;
      else
        while (end < bitmap->width && AlphaOf(row[end]) != 0) ++end;
      finder.mapRun<Kernel>(row + x, end - x, out + x);
      if (end < bitmap->width && !TransparentIndex(indexed, &out[end++])) return false;
      x = end;
    }
  }
  return true;
}

// One row of serpentine Floyd-Steinberg. The error rows come as restricted pointers, each one
// slot past its padding: the stores through them and through `out` change nothing else, so the
// finder's tables stay in registers.
template <typename Kernel>
bool DitherRow(const uint32_t *row, uint32_t width, bool forward, bool last_row, bool transparency,
               NearestFinder &finder, NearestFinder::Tables &tables, const Rgb *entries,
               QdImageIndexedBitmap *indexed, uint8_t *out, int32_t *__restrict current,
               int32_t *__restrict next) {
  const int64_t dir = forward ? 1 : -1;
  for (uint32_t i = 0; i < width; ++i) {
    int64_t x = forward ? i : width - 1 - i;
    uint32_t pixel = row[x];
    if (transparency && AlphaOf(pixel) == 0) {
      uint8_t index;
      if (!TransparentIndex(indexed, &index)) return false;
      out[x] = index;
      continue;
    }
    int32_t value[3];
    for (uint32_t c = 0; c < 3; ++c)
      value[c] = Clamp(int32_t(Channel(pixel, c)) + current[x * 3 + c]);
    uint32_t index =
        finder.find<Kernel>(tables, uint32_t(value[0]), uint32_t(value[1]), uint32_t(value[2]));
    out[x] = uint8_t(index);
    // The weights round as (w·e + 8) / 16; the rows' padding takes what falls past an end.
    for (uint32_t c = 0; c < 3; ++c) {
      const int32_t e = value[c] - int32_t(entries[index].value[c]);
      current[(x + dir) * 3 + c] += (7 * e + 8) / 16;
      if (last_row) continue;
      next[(x - dir) * 3 + c] += (3 * e + 8) / 16;
      next[x * 3 + c] += (5 * e + 8) / 16;
      next[(x + dir) * 3 + c] += (e + 8) / 16;
    }
  }
  return true;
}

template <typename Kernel>
bool MapDithered(const QdImageBitmap *bitmap, bool transparency, NearestFinder &finder,
                 const Rgb *entries, QdImageIndexedBitmap *indexed) {
  ErrorRows errors(bitmap->width, 3);
  NearestFinder::Tables tables = finder.tables();
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    uint8_t *out = indexed->indices + uint64_t(y) * indexed->stride;
    if (!DitherRow<Kernel>(QdImageBitmapRow(bitmap, y), bitmap->width, y % 2 == 0,
                           y + 1 == bitmap->height, transparency, finder, tables, entries, indexed,
                           out, errors.current.data() + 3, errors.next.data() + 3))
      return false;
    errors.advance();
  }
  return true;
}

// The mapping of every pixel with the widest distance kernel the processor has. The AVX2
// versions are compiled whole for AVX2, so the kernel inlines into the pixel loop.
#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) bool MapPixelsAvx2(const QdImageBitmap *bitmap,
                                                            bool transparency, bool dither,
                                                            NearestFinder &finder,
                                                            const Rgb *entries,
                                                            QdImageIndexedBitmap *indexed) {
  return dither ? MapDithered<Avx2Kernel>(bitmap, transparency, finder, entries, indexed)
                : MapPlain<Avx2Kernel>(bitmap, transparency, finder, indexed);
}

bool MapPixels(const QdImageBitmap *bitmap, bool transparency, bool dither, NearestFinder &finder,
               const Rgb *entries, QdImageIndexedBitmap *indexed) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return MapPixelsAvx2(bitmap, transparency, dither, finder, entries, indexed);
  return dither ? MapDithered<Sse2Kernel>(bitmap, transparency, finder, entries, indexed)
                : MapPlain<Sse2Kernel>(bitmap, transparency, finder, indexed);
}
#else
bool MapPixels(const QdImageBitmap *bitmap, bool transparency, bool dither, NearestFinder &finder,
               const Rgb *entries, QdImageIndexedBitmap *indexed) {
  return dither ? MapDithered<PortableKernel>(bitmap, transparency, finder, entries, indexed)
                : MapPlain<PortableKernel>(bitmap, transparency, finder, indexed);
}
#endif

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

// The entries of one cell of 8 × 8 × 8 colours, or of part of one: boxes hold pieces, so a cut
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
  // cell by cell: the pixels are spread into the cells by the top 5 bits of each channel, each
  // as its place in the cell (the low 3 bits of each channel), and each cell counts its
  // colours on a table of those places, so no sort over all pixels is needed. Each cell with
  // colours becomes one piece.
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
    // Both buffers are written before they are read, so they are left uninitialised.
    std::unique_ptr<uint16_t[]> places(new uint16_t[std::max<size_t>(opaque, 1)]);
    std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
    for (uint32_t y = 0; y < bitmap->height; ++y) {
      const uint32_t *row = QdImageBitmapRow(bitmap, y);
      for (uint32_t x = 0; x < bitmap->width; ++x)
        if (AlphaOf(row[x]) != 0) places[next[Cell(row[x])]++] = uint16_t(InCell(row[x]));
    }
    next = {};
    entries.reset(new CutEntry[std::max<size_t>(opaque, 1)]);
    CutEntry *out = entries.get();
    std::vector<uint32_t> counts(kCellSize, 0);
    for (uint32_t cell = 0; cell < kCells; ++cell) {
      const uint16_t *first = places.get() + starts[cell], *last = places.get() + starts[cell + 1];
      if (first == last) continue;
      // The channels' values present, one bit each, give the piece's bounds.
      uint32_t present[3] = {0, 0, 0};
      for (const uint16_t *p = first; p != last; ++p) {
        ++counts[*p];
        present[0] |= 1u << (*p >> 6);
        present[1] |= 1u << (*p >> 3 & 7);
        present[2] |= 1u << (*p & 7);
      }
      const uint32_t base[3] = {(cell >> 10) << 3, (cell >> 5 & 31) << 3, (cell & 31) << 3};
      Piece piece = {uint32_t(out - entries.get()), 0, {}};
      for (uint32_t c = 0; c < 3; ++c) {
        piece.bounds.low[c] = uint8_t(base[c] + uint32_t(__builtin_ctz(present[c])));
        piece.bounds.high[c] = uint8_t(base[c] + 31 - uint32_t(__builtin_clz(present[c])));
      }
      piece.bounds.count = uint32_t(last - first);
      // Each colour is written at its first pixel, where its count is still there; the count
      // is then cleared, so later pixels of the colour write a 0 that the next colour covers.
      for (const uint16_t *p = first; p != last; ++p) {
        uint32_t &count = counts[*p];
        *out = {{uint8_t(base[0] | *p >> 6), uint8_t(base[1] | (*p >> 3 & 7)),
                 uint8_t(base[2] | (*p & 7))},
                count};
        out += count != 0;
        count = 0;
      }
      piece.last = uint32_t(out - entries.get());
      pieces.push_back(piece);
    }
    entryCount = uint32_t(out - entries.get());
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

  std::unique_ptr<CutEntry[]> entries;
  uint32_t entryCount = 0;
  std::vector<Piece> pieces;

 private:
  // Cells of 8 × 8 × 8 colours.
  static constexpr uint32_t kCellBits = 3, kSlabs = 256 >> kCellBits;
  static constexpr uint32_t kCells = 1u << 15, kCellSize = 1u << 9;

  // The top 5 bits of red, green and blue, side by side.
  static uint32_t Cell(uint32_t pixel) {
    const uint32_t top = pixel >> 3 & 0x1F1F1F;
    return (top & 0x1F) | (top >> 3 & 0x3E0) | (top >> 6 & 0x7C00);
  }
  // The low 3 bits of red, green and blue, side by side.
  static uint32_t InCell(uint32_t pixel) {
    return (pixel >> 10 & 0x1C0) | (pixel >> 5 & 0x38) | (pixel & 7);
  }

  static void addPiece(std::vector<Piece> &list, Bounds &bounds, const Piece &piece) {
    if (piece.first == piece.last) return;
    bounds.add(piece.bounds.low, piece.bounds.count);
    bounds.add(piece.bounds.high, 0);
    list.push_back(piece);
  }

  // The axis value that holds the pixel of median rank within the box. A piece lies within one
  // cell, so within one of the slabs of the axis: the slab is found from the pieces' counts
  // and only its pieces' colours are counted value by value.
  uint32_t median(const Box &box) const {
    const uint32_t axis = box.axis;
    uint32_t slabs[kSlabs] = {};
    for (uint32_t i = box.first; i < box.last; ++i)
      slabs[pieces[i].bounds.low[axis] >> kCellBits] += pieces[i].bounds.count;
    uint32_t rank = (box.count - 1) / 2, slab = 0;
    while (rank >= slabs[slab]) rank -= slabs[slab++];
    uint32_t values[1u << kCellBits] = {};
    for (uint32_t i = box.first; i < box.last; ++i) {
      const Piece &piece = pieces[i];
      if (piece.bounds.low[axis] >> kCellBits != slab) continue;
      for (uint32_t e = piece.first; e < piece.last; ++e)
        values[entries[e].rgb[axis] & ((1u << kCellBits) - 1)] += entries[e].count;
    }
    uint32_t value = 0;
    while (rank >= values[value]) rank -= values[value++];
    return slab << kCellBits | value;
  }

  // Splits a piece's entries into those at most the cut and those above it, without a branch on
  // the side: each entry is written at both ends of a scratch run and only its side's end moves.
  // The piece lies within one cell, so each side's bounds come from the values present, one bit
  // each.
  void splitPiece(const Piece &piece, uint32_t axis, uint32_t cut, Piece *r_below, Piece *r_above) {
    const uint32_t n = piece.last - piece.first;
    scratch.resize(std::max<size_t>(scratch.size(), n));
    uint32_t low_end = 0, high_start = n, above_count = 0;
    uint32_t present[2][3] = {};
    for (uint32_t i = piece.first; i < piece.last; ++i) {
      const CutEntry entry = entries[i];
      const uint32_t side = entry.rgb[axis] > cut, above = 0u - side;
      scratch[low_end] = entry;
      scratch[high_start - 1] = entry;
      low_end += 1 - side;
      high_start -= side;
      above_count += entry.count & above;
      for (uint32_t c = 0; c < 3; ++c) {
        const uint32_t bit = 1u << (entry.rgb[c] & 7);
        present[0][c] |= bit & ~above;
        present[1][c] |= bit & above;
      }
    }
    const uint32_t counts[2] = {piece.bounds.count - above_count, above_count};
    std::copy(scratch.begin(), scratch.begin() + n, entries.get() + piece.first);
    Piece *halves[2] = {r_below, r_above};
    const uint32_t firsts[2] = {piece.first, piece.first + low_end},
                   lasts[2] = {piece.first + low_end, piece.last};
    for (uint32_t side = 0; side < 2; ++side) {
      Piece &half = *halves[side];
      half = {firsts[side], lasts[side], {}};
      half.bounds.count = counts[side];
      if (firsts[side] == lasts[side]) continue;
      for (uint32_t c = 0; c < 3; ++c) {
        const uint32_t base = piece.bounds.low[c] & ~7u;
        half.bounds.low[c] = uint8_t(base + uint32_t(__builtin_ctz(present[side][c])));
        half.bounds.high[c] = uint8_t(base + 31 - uint32_t(__builtin_clz(present[side][c])));
      }
    }
  }

  std::vector<CutEntry> scratch;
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
  CutEntry *entries = cutter.entries.get();
  const uint32_t count = cutter.entryCount;
  bool allocated;
  if (!AllocatePalette(wanted, x_palette, &allocated)) return false;
  QdColor *palette = *x_palette;
  for (uint32_t i = 0; i < wanted; ++i) palette[i] = {0, 0, 0};
  if (count <= wanted) {
    // Few enough to keep, in the order of the 32-bit word (red, green, blue, 0): blue first.
    std::sort(entries, entries + count, [](const CutEntry &a, const CutEntry &b) {
      return std::make_tuple(a.rgb[2], a.rgb[1], a.rgb[0]) <
             std::make_tuple(b.rgb[2], b.rgb[1], b.rgb[0]);
    });
    for (uint32_t i = 0; i < count; ++i)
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
  std::vector<Rgb> entries(std::max(count, 1u), Rgb{{0, 0, 0}});
  for (uint32_t i = 0; i < count; ++i) entries[i] = EntryRgb(palette[i]);
  bool ok = MapPixels(bitmap, transparency, dither, finder, entries.data(), indexed);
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
  // A copy is flattened only where flattening changes a pixel; otherwise the picture is read
  // as it is.
  QdImageBitmap *copy = nullptr;
  const bool flattens = bitmap->hasTransparency && !(keep_transparency && !bitmap->hasPartialAlpha);
  if (flattens) {
    if (!QdImageBitmapCopy(bitmap, &copy)) return false;
    QdImageBitmapFlattenAlpha(copy, keep_transparency);
  }
  const QdImageBitmap *source = flattens ? copy : bitmap;
  bool transparency = keep_transparency && source->hasTransparency;
  uint32_t wanted = settings.colorCount;
  uint32_t bits = wanted <= 2 ? 1 : wanted <= 4 ? 2 : wanted <= 16 ? 4 : 8;
  uint32_t usable = std::min((1u << bits) - (transparency ? 1 : 0), wanted);
  QdColor *palette = nullptr;
  uint32_t count = usable;
  bool ok;
  if (settings.kind == kQdImagePaletteColorCube)
    ok = QdPaletteMakeColorCube(&count, &palette);
  else if (settings.kind == kQdImagePaletteOptimal)
    ok = QdImageBitmapMedianCut(source, usable, &palette);
  else {
    ok = settings.colors != nullptr;
    palette = settings.colors;
  }
  ok =
      ok && QdImageBitmapQuantizeToPalette(source, palette, count, dither, transparency, r_indexed);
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
