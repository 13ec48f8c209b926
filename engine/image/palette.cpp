// Quantisation of 32-bit pictures: alpha flattening, the colour cube, median cut, the mapping of
// pixels onto a palette (plain or with serpentine Floyd-Steinberg dithering), alpha dithering,
// the 1-bit mask conversions and the colour list of custom palettes. The GIF writer that takes
// the result lives in codecs/gif_writer.cpp.
#include "engine/image/palette.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

#include "engine/script/script.h"

namespace {

std::atomic<bool> gWideVectorsAllowed{true};

#if defined(__x86_64__)
// Whether the AVX2 paths run: the processor has AVX2, and tests have not asked for the SSE2
// paths that processors without it take.
bool UseAvx2() {
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  return has_avx2 && gWideVectorsAllowed.load(std::memory_order_relaxed);
}
#endif

// Plain records in one heap block, aligned as their type asks. Growing can fail: the functions
// answer false, with the out-of-memory error pending, where the standard containers would end
// the program. The block comes from malloc rather than the foundation's allocator, which clears
// every byte: records are written before they are read, and the median cut's places alone are
// megabytes.
template <typename T>
class Block {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  Block() = default;
  Block(const Block &) = delete;
  Block &operator=(const Block &) = delete;
  ~Block() { free(raw_); }

  T *data() { return items_; }
  const T *data() const { return items_; }
  T &operator[](size_t i) { return items_[i]; }
  const T &operator[](size_t i) const { return items_[i]; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }

  // Room for n records in all, keeping those there.
  bool reserve(size_t n) {
    if (n <= capacity_) return true;
    constexpr size_t kSlack = alignof(T) > 16 ? alignof(T) : 0;
    if (n > (SIZE_MAX - kSlack) / sizeof(T)) {
      QdErrorThrowOutOfMemory();
      return false;
    }
    void *raw = malloc(n * sizeof(T) + kSlack);
    if (raw == nullptr) {
      QdErrorThrowOutOfMemory();
      return false;
    }
    auto at = reinterpret_cast<uintptr_t>(raw);
    T *items = reinterpret_cast<T *>(kSlack == 0 ? at : (at + kSlack - 1) & ~(kSlack - 1));
    if (size_ != 0) memcpy(static_cast<void *>(items), items_, size_ * sizeof(T));
    free(raw_);
    raw_ = raw, items_ = items, capacity_ = n;
    return true;
  }
  // n records; those added are left unset. Growth at least doubles, so appends stay linear.
  bool resize(size_t n) {
    if (n > capacity_ && !reserve(std::max(n, capacity_ * 2))) return false;
    size_ = n;
    return true;
  }
  bool assign(size_t n, const T &value) {
    if (!resize(n)) return false;
    std::fill(items_, items_ + n, value);
    return true;
  }
  bool push(const T &item) {
    if (!resize(size_ + 1)) return false;
    items_[size_ - 1] = item;
    return true;
  }

 private:
  void *raw_ = nullptr;
  T *items_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
};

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

// Eight palette entries side by side, as the distance kernels read them, in one cache line: red
// and green paired in 16-bit lanes, so that one multiply-add of a lane pair gives the sum of two
// squares, and blue paired with the entry index, which the kernels mask off before squaring
// and shift down into the key. Unused lanes hold a colour so far away that no real entry loses
// to it.
struct alignas(64) EntryGroup {
  int16_t redGreen[16];
  int16_t blueIndex[16];
};

constexpr int16_t kFarAway = 1000;

// The kernels answer the least key, squared distance << 8 | index, over the groups: the nearest
// entry, and on equal distances the lowest index, as the plain search in palette order answers.
// The largest real key, 3 × 255² << 8 | 255, and the least key of an unused lane, 3 × 745² << 8,
// are both below 2^31, so signed and unsigned comparisons agree.
// Each kernel answers for a colour given as red | green << 16 and blue, or as 0xRRGGBB.
template <typename Kernel>
struct ColourEntry {
  static uint32_t bestOfColour(const EntryGroup *groups, uint32_t count, uint32_t rgb) {
    return Kernel::best(groups, count, rgb >> 16 | (rgb & 0xFF00) << 8, rgb & 0xFF);
  }
};

struct PortableKernel : ColourEntry<PortableKernel> {
  static uint32_t best(const EntryGroup *groups, uint32_t count, uint32_t red_green,
                       uint32_t blue) {
    const int32_t red = int32_t(red_green & 0xFF), green = int32_t(red_green >> 16);
    uint32_t best = UINT32_MAX;
    for (uint32_t g = 0; g < count; ++g)
      for (uint32_t lane = 0; lane < 8; ++lane) {
        const EntryGroup &group = groups[g];
        int32_t dr = group.redGreen[2 * lane] - red, dg = group.redGreen[2 * lane + 1] - green,
                db = group.blueIndex[2 * lane] - int32_t(blue);
        uint32_t key =
            uint32_t(dr * dr + dg * dg + db * db) << 8 | uint32_t(group.blueIndex[2 * lane + 1]);
        best = std::min(best, key);
      }
    return best;
  }
};

#if defined(__x86_64__)
struct Sse2Kernel : ColourEntry<Sse2Kernel> {
  static __m128i min(__m128i a, __m128i b) {
    __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, b), _mm_andnot_si128(greater, a));
  }
  static uint32_t best(const EntryGroup *groups, uint32_t count, uint32_t red_green_word,
                       uint32_t blue) {
    const __m128i red_green = _mm_set1_epi32(int32_t(red_green_word)),
                  blue_zero = _mm_set1_epi32(int32_t(blue));
    __m128i best = _mm_set1_epi32(INT32_MAX);
    for (uint32_t g = 0; g < count; ++g)
      for (uint32_t half = 0; half < 2; ++half) {
        const auto *rg = reinterpret_cast<const __m128i *>(groups[g].redGreen) + half;
        const __m128i blue_index =
            _mm_load_si128(reinterpret_cast<const __m128i *>(groups[g].blueIndex) + half);
        __m128i a = _mm_sub_epi16(_mm_load_si128(rg), red_green),
                b = _mm_and_si128(_mm_sub_epi16(blue_index, blue_zero), _mm_set1_epi32(0xFFFF));
        __m128i distance = _mm_add_epi32(_mm_madd_epi16(a, a), _mm_madd_epi16(b, b));
        best = min(best, _mm_or_si128(_mm_slli_epi32(distance, 8), _mm_srli_epi32(blue_index, 16)));
      }
    best = min(best, _mm_shuffle_epi32(best, 0x4E));
    best = min(best, _mm_shuffle_epi32(best, 0xB1));
    return uint32_t(_mm_cvtsi128_si32(best));
  }
};

// Puts each 32-bit lane's blue, green and red bytes, each under 2^bits, side by side, blue
// lowest: one multiply-add gives blue + green << bits in a 16-bit lane, and another adds red
// << 2 bits to that.
__attribute__((target("avx2"))) __m256i PackChannels(__m256i bytes, int bits) {
  const __m256i pairs =
      _mm256_maddubs_epi16(bytes, _mm256_set1_epi32(int32_t(1u << 16 | (1u << bits) << 8 | 1u)));
  return _mm256_madd_epi16(pairs, _mm256_set1_epi32(int32_t((1u << 2 * bits) << 16 | 1u)));
}

// ColourCell and ColourPlace of eight pixels.
__attribute__((target("avx2"))) __m256i ColourCells(__m256i p) {
  return PackChannels(_mm256_and_si256(_mm256_srli_epi32(p, 3), _mm256_set1_epi32(0x1F1F1F)), 5);
}
__attribute__((target("avx2"))) __m256i ColourPlaces(__m256i p) {
  return PackChannels(_mm256_and_si256(p, _mm256_set1_epi32(0x070707)), 3);
}

struct Avx2Kernel {
  __attribute__((target("avx2"))) static __m256i keys(const EntryGroup &group, __m256i red_green,
                                                      __m256i blue_zero) {
    const __m256i blue_index =
        _mm256_load_si256(reinterpret_cast<const __m256i *>(group.blueIndex));
    __m256i a = _mm256_sub_epi16(
                _mm256_load_si256(reinterpret_cast<const __m256i *>(group.redGreen)), red_green),
            b = _mm256_and_si256(_mm256_sub_epi16(blue_index, blue_zero),
                                 _mm256_set1_epi32(0xFFFF));
    __m256i distance = _mm256_add_epi32(_mm256_madd_epi16(a, a), _mm256_madd_epi16(b, b));
    return _mm256_or_si256(_mm256_slli_epi32(distance, 8), _mm256_srli_epi32(blue_index, 16));
  }
  // There is always a first group.
  __attribute__((target("avx2"))) static uint32_t best(const EntryGroup *groups, uint32_t count,
                                                       uint32_t red_green, uint32_t blue) {
    return least(groups, count, _mm256_set1_epi32(int32_t(red_green)),
                 _mm256_set1_epi32(int32_t(blue)));
  }
  // The same for a colour 0xRRGGBB, whose bytes are spread to red | green << 16 and to blue in
  // each 32-bit lane.
  __attribute__((target("avx2"))) static uint32_t bestOfColour(const EntryGroup *groups,
                                                               uint32_t count, uint32_t rgb) {
    const __m256i colour = _mm256_set1_epi32(int32_t(rgb));
    return least(groups, count,
                 _mm256_shuffle_epi8(colour, _mm256_set1_epi32(int32_t(0x80018002u))),
                 _mm256_shuffle_epi8(colour, _mm256_set1_epi32(int32_t(0x80808000u))));
  }
  __attribute__((target("avx2"))) static uint32_t least(const EntryGroup *groups, uint32_t count,
                                                        __m256i red_green, __m256i blue_zero) {
    __m256i best = keys(groups[0], red_green, blue_zero);
    for (uint32_t g = 1; g < count; ++g)
      best = _mm256_min_epu32(best, keys(groups[g], red_green, blue_zero));
    __m128i m = _mm_min_epu32(_mm256_castsi256_si128(best), _mm256_extracti128_si256(best, 1));
    m = _mm_min_epu32(m, _mm_shuffle_epi32(m, 0x4E));
    m = _mm_min_epu32(m, _mm_shuffle_epi32(m, 0xB1));
    return uint32_t(_mm_cvtsi128_si32(m));
  }
};
#endif

// The cell of 8 × 8 × 8 colours holding a colour (the top 5 bits of red, green and blue, side by
// side) and its place within the cell (the low 3 bits of each). The alpha byte is ignored.
uint32_t ColourCell(uint32_t pixel) {
  const uint32_t top = pixel >> 3 & 0x1F1F1F;
  return (top & 0x1F) | (top >> 3 & 0x3E0) | (top >> 6 & 0x7C00);
}
uint32_t ColourPlace(uint32_t pixel) {
  return (pixel >> 10 & 0x1C0) | (pixel >> 5 & 0x38) | (pixel & 7);
}

// The nearest palette entry of a colour, as QdPaletteFindNearest answers it (the smallest
// squared distance, the lowest index on a tie). The colour space is cut into cubes; each cube,
// when first met, lists the entries that can be nearest to some colour in it, drawn from the
// list of the cube twice its side around it: cubes of 64, 32 and 16 colours a side keep lists, and
// colours are looked up in cubes of 8 × 8 × 8, whose few candidates are kept as groups of
// eight for the kernels; a full palette's cubes mostly need one group.
class NearestFinder {
 public:
  // False when the tables cannot be allocated. When a later list cannot be, the search answers
  // index 0 and failed() turns true; the mapping checks it after each row.
  bool start(const QdColor *palette, uint32_t count) {
    count_ = count;
    if (!words_.resize(count)) return false;
    for (uint32_t i = 0; i < count; ++i) words_[i] = EntryWord(EntryRgb(palette[i]), i);
    return cells_.assign(1u << 15, 0);
  }
  bool failed() const { return failed_; }

  // The tables of a search, held by the caller in locals across its loop, whose stores could
  // otherwise be taken to change them and make every pixel reload them.
  struct Tables {
    const uint32_t *cells;
    const EntryGroup *groups;
    const uint32_t *lanes;
  };
  Tables tables() { return {cells_.data(), groups_.data(), lanes_.data()}; }

  // The nearest entry of a colour, given as red | green << 16 and blue, in its cell.
  template <typename Kernel>
  uint32_t findInCell(Tables &tables, uint32_t cell, uint32_t red_green, uint32_t blue) {
    uint32_t word = tables.cells[cell];
    if (word == 0 &&
        (word = makeCell(tables, (red_green & 0xFF) << 16 | (red_green >> 16) << 8 | blue)) == 0)
      return 0;
    return Kernel::best(tables.groups + FirstGroup(word), GroupCount(word), red_green, blue) & 0xFF;
  }
  // The same for a colour 0xRRGGBB.
  template <typename Kernel>
  uint32_t findColourInCell(Tables &tables, uint32_t cell, uint32_t rgb) {
    uint32_t word = tables.cells[cell];
    if (word == 0 && (word = makeCell(tables, rgb)) == 0) return 0;
    return Kernel::bestOfColour(tables.groups + FirstGroup(word), GroupCount(word), rgb) & 0xFF;
  }

  // A cell's word is 0 before its cube is made, else its candidate count << 20 | its first
  // group; the candidates are the group's lanes in order, at least one.
  static uint32_t FirstGroup(uint32_t word) { return word & 0xFFFFF; }
  static uint32_t GroupCount(uint32_t word) { return ((word >> 20) + 7) / 8; }

  // The nearest entry of a colour.
  template <typename Kernel>
  uint32_t find(Tables &tables, uint32_t red, uint32_t green, uint32_t blue) {
    return findInCell<Kernel>(tables, (red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3),
                              red | green << 16, blue);
  }

  // find() over a run of pixels; a colour repeated from the pixel before is not searched again.
  // The cells of eight pixels at a time are worked out side by side.
  template <typename Kernel>
  void mapRun(const uint32_t *pixels, uint32_t n, uint8_t *out) {
    Tables local = tables();
    uint32_t last_key = UINT32_MAX, last_index = 0, i = 0;
#if defined(__x86_64__)
    if constexpr (std::is_same_v<Kernel, Avx2Kernel>) i = mapEights(local, pixels, n, out);
#endif
    for (; i < n; i += 8) {
      const uint32_t m = std::min(n - i, 8u);
      uint32_t cells[8];
      if (m == 8)
        for (uint32_t j = 0; j < 8; ++j) cells[j] = ColourCell(pixels[i + j]);
      else
        for (uint32_t j = 0; j < m; ++j) cells[j] = ColourCell(pixels[i + j]);
      for (uint32_t j = 0; j < m; ++j) {
        const uint32_t key = pixels[i + j] & 0xFFFFFF;
        if (key != last_key) {
          last_index = findColourInCell<Kernel>(local, cells[j], key);
          last_key = key;
        }
        out[i + j] = uint8_t(last_index);
      }
    }
  }

#if defined(__x86_64__)
  // The byte shuffle that orders each 32-bit lane's bytes as `order` gives them for one lane.
  __attribute__((target("avx2"))) static __m256i bytes(uint32_t order) {
    const __m256i lane_start = _mm256_setr_epi32(0, 0x04040404, 0x08080808, 0x0C0C0C0C, 0,
                                                 0x04040404, 0x08080808, 0x0C0C0C0C);
    return _mm256_add_epi8(_mm256_set1_epi32(int32_t(order)), lane_start);
  }
  __attribute__((target("avx2"))) static __m256i field(__m256i v, int shift, int32_t mask) {
    return _mm256_and_si256(_mm256_srli_epi32(v, shift), _mm256_set1_epi32(mask));
  }
  // The table's words at eight positions, read one by one into r_words and answered side by
  // side: on the processors measured, eight plain loads cost less than one gather.
  __attribute__((target("avx2"))) static __m256i LoadWords(const uint32_t *table, __m256i at,
                                                           uint32_t r_words[8]) {
    const __m128i lo = _mm256_castsi256_si128(at), hi = _mm256_extracti128_si256(at, 1);
    r_words[0] = table[uint32_t(_mm_cvtsi128_si32(lo))];
    r_words[1] = table[uint32_t(_mm_extract_epi32(lo, 1))];
    r_words[2] = table[uint32_t(_mm_extract_epi32(lo, 2))];
    r_words[3] = table[uint32_t(_mm_extract_epi32(lo, 3))];
    r_words[4] = table[uint32_t(_mm_cvtsi128_si32(hi))];
    r_words[5] = table[uint32_t(_mm_extract_epi32(hi, 1))];
    r_words[6] = table[uint32_t(_mm_extract_epi32(hi, 2))];
    r_words[7] = table[uint32_t(_mm_extract_epi32(hi, 3))];
    const auto word = [&](uint32_t j) { return int32_t(r_words[j]); };
    __m128i a = _mm_cvtsi32_si128(word(0)), b = _mm_cvtsi32_si128(word(4));
    a = _mm_insert_epi32(a, word(1), 1), b = _mm_insert_epi32(b, word(5), 1);
    a = _mm_insert_epi32(a, word(2), 2), b = _mm_insert_epi32(b, word(6), 2);
    a = _mm_insert_epi32(a, word(3), 3), b = _mm_insert_epi32(b, word(7), 3);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
  }
  // The least keys of eight pixels over four candidates each, read from each pixel's `at`:
  // the pixels' rows of four are turned into four rows of one candidate per pixel.
  __attribute__((target("avx2"))) static void SearchBlock(const uint32_t *lanes,
                                                          const uint32_t at[8], __m256i red_green,
                                                          __m256i blue, __m256i *x_best) {
    __m256i rows[4];
    for (uint32_t j = 0; j < 4; ++j)
      rows[j] = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(lanes + at[j]))),
          _mm_loadu_si128(reinterpret_cast<const __m128i *>(lanes + at[j + 4])), 1);
    const __m256i t0 = _mm256_unpacklo_epi32(rows[0], rows[1]),
                  t1 = _mm256_unpackhi_epi32(rows[0], rows[1]),
                  t2 = _mm256_unpacklo_epi32(rows[2], rows[3]),
                  t3 = _mm256_unpackhi_epi32(rows[2], rows[3]);
    const __m256i candidates[4] = {_mm256_unpacklo_epi64(t0, t2), _mm256_unpackhi_epi64(t0, t2),
                                   _mm256_unpacklo_epi64(t1, t3), _mm256_unpackhi_epi64(t1, t3)};
    for (const __m256i &lane : candidates) {
      const __m256i a = _mm256_sub_epi16(_mm256_shuffle_epi8(lane, bytes(0x80018000u)), red_green),
                    b = _mm256_sub_epi16(_mm256_shuffle_epi8(lane, bytes(0x80808002u)), blue);
      const __m256i distance = _mm256_add_epi32(_mm256_madd_epi16(a, a), _mm256_madd_epi16(b, b));
      *x_best = _mm256_min_epu32(
          *x_best, _mm256_or_si256(_mm256_slli_epi32(distance, 8), _mm256_srli_epi32(lane, 24)));
    }
  }

  // Eight pixels side by side, each lane searching its own cube's candidates four at a time:
  // in block b a lane reads its candidates from 4b on, or its last four-aligned ones when it
  // has fewer, which changes no least key. Plain loads of four lanes per pixel cost less than
  // gathering one lane per pixel at a time. Answers how many pixels were mapped, a multiple of
  // eight; on a failed cell the rest of the run is index 0 and failed() is true.
  __attribute__((target("avx2"))) uint32_t mapEights(Tables &tables, const uint32_t *pixels,
                                                     uint32_t n, uint8_t *out) {
    // The cells' words of the next eight are read before this eight is searched, so the
    // loads' wait overlaps the search. The cell table never moves; a cell made meanwhile
    // reads as not made, and makeCells passes over it.
    const uint32_t *cell_words = tables.cells;
    uint32_t i = 0, next_scalar[8] = {};
    __m256i next_p = _mm256_setzero_si256(), next_cells = next_p, next_words = next_p;
    if (n >= 8) {
      next_p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels));
      next_cells = ColourCells(next_p);
      next_words = LoadWords(cell_words, next_cells, next_scalar);
    }
    for (; i + 8 <= n; i += 8) {
      const __m256i p = next_p, cells = next_cells;
      __m256i words = next_words;
      uint32_t scalar[8];
      for (uint32_t j = 0; j < 8; ++j) scalar[j] = next_scalar[j];
      if (i + 16 <= n) {
        next_p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels + i + 8));
        next_cells = ColourCells(next_p);
        next_words = LoadWords(cell_words, next_cells, next_scalar);
      }
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(words, _mm256_setzero_si256())) != 0) {
        if (!makeCells(tables, pixels + i)) {
          memset(out + i, 0, n - i);
          return n;
        }
        words = LoadWords(cell_words, cells, scalar);
      }
      const __m256i last = _mm256_sub_epi32(_mm256_srli_epi32(words, 20), _mm256_set1_epi32(1));
      const __m256i first = _mm256_slli_epi32(field(words, 0, 0xFFFFF), 3);
      __m128i most = _mm_max_epu32(_mm256_castsi256_si128(last), _mm256_extracti128_si256(last, 1));
      most = _mm_max_epu32(most, _mm_shuffle_epi32(most, 0x4E));
      most = _mm_max_epu32(most, _mm_shuffle_epi32(most, 0xB1));
      const uint32_t blocks = uint32_t(_mm_cvtsi128_si32(most)) / 4 + 1;
      // The pixels as red | green << 16 and blue, the candidates' words likewise.
      const __m256i red_green = _mm256_shuffle_epi8(p, bytes(0x80018002u)),
                    blue = _mm256_shuffle_epi8(p, bytes(0x80808000u));
      // The last block of four that starts within each lane's candidates.
      const __m256i last_block = _mm256_andnot_si256(_mm256_set1_epi32(3), last);
      __m256i best = _mm256_set1_epi32(-1);
      // The first block's places come from the words one by one, without a trip through memory.
      uint32_t first_at[8];
      for (uint32_t j = 0; j < 8; ++j) first_at[j] = FirstGroup(scalar[j]) * 8;
      SearchBlock(tables.lanes, first_at, red_green, blue, &best);
      for (uint32_t b = 1; b < blocks; ++b) {
        alignas(32) uint32_t at[8];
        _mm256_store_si256(
            reinterpret_cast<__m256i *>(at),
            _mm256_add_epi32(first,
                             _mm256_min_epu32(_mm256_set1_epi32(int32_t(4 * b)), last_block)));
        SearchBlock(tables.lanes, at, red_green, blue, &best);
      }
      // The low byte of each key, four to a 32-bit word in each half.
      const __m256i packed =
          _mm256_shuffle_epi8(best, _mm256_set1_epi64x(int64_t(0x808080800C080400)));
      const uint32_t low = uint32_t(_mm256_extract_epi32(packed, 0)),
                     high = uint32_t(_mm256_extract_epi32(packed, 4));
      memcpy(out + i, &low, 4);
      memcpy(out + i + 4, &high, 4);
    }
    return i;
  }
#endif

 private:
  // Makes the cells of eight pixels that are not made yet; false when one cannot be.
  bool makeCells(Tables &tables, const uint32_t *pixels) {
    for (uint32_t j = 0; j < 8; ++j) {
      const uint32_t rgb = pixels[j] & 0xFFFFFF;
      if (tables.cells[ColourCell(rgb)] == 0 && makeCell(tables, rgb) == 0) return false;
    }
    return true;
  }

  struct Span {
    uint32_t start;
    uint32_t count;
  };

  // An entry as one word, red | green << 8 | blue << 16 | index << 24: the lists hold these, so
  // the filter reads each candidate's channels with shifts and masks and copies it whole.
  static uint32_t EntryWord(const Rgb &colour, uint32_t index) {
    return colour.value[0] | colour.value[1] << 8 | colour.value[2] << 16 | index << 24;
  }

  // The entries that can be nearest within the cube of side `side` at `low`, drawn from the
  // `count` words of the palette (from the pool at `from` when `in_pool`), appended to the pool.
  // The entry n nearest to the cube's middle is kept, and another entry e only where it is not
  // farther than n from every colour c of the cube. The difference
  // |c - n|² - |c - e|² = 2c·(e - n) + |n|² - |e|² is linear in c, so its greatest value over the
  // cube is at the corner that takes, channel by channel, the high end where e - n is positive
  // and the low end elsewhere: below 0 there, e is farther everywhere; at 0, e at most ties and
  // loses by its higher index. A cube within n's region of nearest colours keeps n alone.
  bool build(const int32_t low[3], int32_t side, bool in_pool, uint32_t from, uint32_t count,
             Span *r_span) {
    const uint32_t start = uint32_t(pool_.size());
    if (!pool_.resize(start + count)) return false;
    // Taken after the pool has grown, which may move it; the words read lie before `start`.
    const uint32_t *words = in_pool ? pool_.data() + from : words_.data();
    uint32_t *out = pool_.data() + start;
    if (count == 1) {
      out[0] = words[0];
      *r_span = {start, 1};
      return true;
    }
    const uint32_t near_word = words_[NearestToMiddle(words, count, low, side)];
    const uint32_t kept = KeepCandidates(words, count, low, side, near_word, out);
    pool_.resize(start + kept);
    *r_span = {start, kept};
    return true;
  }

#if defined(__x86_64__)
  // Four words as red | green << 16 and blue, each channel in a 16-bit lane, for the
  // multiply-adds that give squared distances.
  static __m128i RedGreen(__m128i w) {
    return _mm_or_si128(_mm_and_si128(w, _mm_set1_epi32(0xFF)),
                        _mm_and_si128(_mm_slli_epi32(w, 8), _mm_set1_epi32(0xFF0000)));
  }
  static __m128i Blue(__m128i w) {
    return _mm_and_si128(_mm_srli_epi32(w, 16), _mm_set1_epi32(0xFF));
  }
  static __m128i Min(__m128i a, __m128i b) {
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, b), _mm_andnot_si128(greater, a));
  }
  // Four words from `words`, of which `n` are left in the list: with fewer than four the last
  // is repeated, so that no word past the list is read.
  static __m128i LoadWords(const uint32_t *words, uint32_t n) {
    if (n >= 4) return _mm_loadu_si128(reinterpret_cast<const __m128i *>(words));
    alignas(16) uint32_t tail[4];
    for (uint32_t j = 0; j < 4; ++j) tail[j] = words[std::min(j, n - 1)];
    return _mm_load_si128(reinterpret_cast<const __m128i *>(tail));
  }
#endif

  // The index of the entry nearest to the cube's middle, the lowest on a tie: the least of
  // squared distance << 8 | index, which stays below 2^31.
  static uint32_t NearestToMiddle(const uint32_t *words, uint32_t count, const int32_t low[3],
                                  int32_t side) {
    const int32_t middle[3] = {low[0] + side / 2, low[1] + side / 2, low[2] + side / 2};
    uint32_t best = UINT32_MAX;
#if defined(__x86_64__)
    const __m128i middle_rg = _mm_set1_epi32(middle[0] | middle[1] << 16),
                  middle_b = _mm_set1_epi32(middle[2]);
    __m128i least = _mm_set1_epi32(INT32_MAX);
    for (uint32_t i = 0; i < count; i += 4) {
      const __m128i w = LoadWords(words + i, count - i);
      const __m128i a = _mm_sub_epi16(RedGreen(w), middle_rg), b = _mm_sub_epi16(Blue(w), middle_b);
      const __m128i distance = _mm_add_epi32(_mm_madd_epi16(a, a), _mm_madd_epi16(b, b));
      least = Min(least, _mm_or_si128(_mm_slli_epi32(distance, 8), _mm_srli_epi32(w, 24)));
    }
    least = Min(least, _mm_shuffle_epi32(least, 0x4E));
    least = Min(least, _mm_shuffle_epi32(least, 0xB1));
    best = uint32_t(_mm_cvtsi128_si32(least));
#else
    for (uint32_t i = 0; i < count; ++i) {
      int32_t distance = 0;
      for (uint32_t c = 0; c < 3; ++c) {
        const int32_t d = int32_t(words[i] >> 8 * c & 0xFF) - middle[c];
        distance += d * d;
      }
      best = std::min(best, uint32_t(distance) << 8 | words[i] >> 24);
    }
#endif
    return best & 0xFF;
  }

  // Writes the words kept, the nearest one among them, to `out` in their order and answers how
  // many: those where |n|² - |e|² + 2·(e - n)·corner is not below 0, as build() gives.
  static uint32_t KeepCandidates(const uint32_t *words, uint32_t count, const int32_t low[3],
                                 int32_t side, uint32_t near_word, uint32_t *out) {
    const uint32_t near = near_word >> 24;
    int32_t near_norm = 0, near_value[3];
    for (uint32_t c = 0; c < 3; ++c) {
      near_value[c] = int32_t(near_word >> 8 * c & 0xFF);
      near_norm += near_value[c] * near_value[c];
    }
    uint32_t kept = 0;
#if defined(__x86_64__)
    // Red and green paired in 16-bit lanes and blue alone, so that the terms 2·(e - n)·corner of
    // two channels, and their squares, are one multiply-add each.
    const __m128i near_rg = _mm_set1_epi32(near_value[0] | near_value[1] << 16),
                  near_b = _mm_set1_epi32(near_value[2]);
    const int32_t high[3] = {low[0] + side - 1, low[1] + side - 1, low[2] + side - 1};
    const __m128i twice_low_rg = _mm_set1_epi32(2 * low[0] | 2 * low[1] << 16),
                  twice_high_rg = _mm_set1_epi32(2 * high[0] | 2 * high[1] << 16),
                  twice_low_b = _mm_set1_epi32(2 * low[2]),
                  twice_high_b = _mm_set1_epi32(2 * high[2]);
    const __m128i norm = _mm_set1_epi32(near_norm), near_index = _mm_set1_epi32(int32_t(near));
    for (uint32_t i = 0; i < count; i += 4) {
      const uint32_t n = std::min(count - i, 4u);
      const __m128i w = LoadWords(words + i, count - i);
      const __m128i rg = RedGreen(w), b = Blue(w);
      const __m128i delta_rg = _mm_sub_epi16(rg, near_rg), delta_b = _mm_sub_epi16(b, near_b);
      const __m128i up_rg = _mm_cmpgt_epi16(delta_rg, _mm_setzero_si128()),
                    up_b = _mm_cmpgt_epi16(delta_b, _mm_setzero_si128());
      const __m128i corner_rg = _mm_or_si128(_mm_and_si128(up_rg, twice_high_rg),
                                             _mm_andnot_si128(up_rg, twice_low_rg)),
                    corner_b = _mm_or_si128(_mm_and_si128(up_b, twice_high_b),
                                            _mm_andnot_si128(up_b, twice_low_b));
      const __m128i most =
          _mm_sub_epi32(_mm_add_epi32(norm, _mm_add_epi32(_mm_madd_epi16(delta_rg, corner_rg),
                                                          _mm_madd_epi16(delta_b, corner_b))),
                        _mm_add_epi32(_mm_madd_epi16(rg, rg), _mm_madd_epi16(b, b)));
      const __m128i keep =
          _mm_or_si128(_mm_cmpgt_epi32(most, _mm_setzero_si128()),
                       _mm_andnot_si128(_mm_cmpgt_epi32(_mm_srli_epi32(w, 24), near_index),
                                        _mm_cmpeq_epi32(most, _mm_setzero_si128())));
      const uint32_t mask = uint32_t(_mm_movemask_ps(_mm_castsi128_ps(keep)));
      for (uint32_t j = 0; j < n; ++j) {
        out[kept] = words[i + j];
        kept += mask >> j & 1;
      }
    }
#else
    for (uint32_t i = 0; i < count; ++i) {
      int32_t most = near_norm;
      for (uint32_t c = 0; c < 3; ++c) {
        const int32_t v = int32_t(words[i] >> 8 * c & 0xFF), delta = v - near_value[c];
        most += 2 * delta * (delta > 0 ? low[c] + side - 1 : low[c]) - v * v;
      }
      out[kept] = words[i];
      kept += most > 0 || (most == 0 && words[i] >> 24 <= near);
    }
#endif
    return kept;
  }

  // The list of the cube of side 64 >> level holding the colour, made on first need from the
  // list of the cube around it (the whole palette above the largest).
  bool list(uint32_t level, const uint32_t rgb[3], Span *r_span) {
    const uint32_t shift = 6 - level, bits = 2 + level;
    Span &span = spans_[level][(rgb[0] >> shift) << (2 * bits) | (rgb[1] >> shift) << bits |
                               (rgb[2] >> shift)];
    if (span.count == 0) {
      const int32_t side = int32_t(64u >> level);
      const int32_t low[3] = {int32_t(rgb[0]) & -side, int32_t(rgb[1]) & -side,
                              int32_t(rgb[2]) & -side};
      Span around = {0, count_};
      if (level > 0 && !list(level - 1, rgb, &around)) return false;
      if (!build(low, side, level > 0, around.start, around.count, &span)) return false;
    }
    *r_span = span;
    return true;
  }

  // The word of the colour's new cell, with the tables as they are after it; 0 when it cannot
  // be made. The tables are the caller's local copy, held in registers, so the slow path is
  // given none of its addresses.
  uint32_t makeCell(Tables &tables, uint32_t rgb) {
    const uint32_t word = buildCell(rgb);
    tables = this->tables();
    return word;
  }

  __attribute__((noinline)) uint32_t buildCell(uint32_t rgb) {
    uint32_t word;
#if defined(__x86_64__)
    if (UseAvx2() ? makeGroupsAvx2(rgb, &word) : makeGroups(rgb, &word)) return word;
#else
    if (makeGroups(rgb, &word)) return word;
#endif
    failed_ = true;
    return 0;
  }
#if defined(__x86_64__)
  // makeGroups() compiled whole for processors with AVX2, whose three-operand forms of the
  // filters' instructions need fewer copies between registers.
  __attribute__((target("avx2"), flatten, noinline)) bool makeGroupsAvx2(uint32_t rgb,
                                                                         uint32_t *r_word) {
    return makeGroups(rgb, r_word);
  }
#endif

  // A group of the kernels from eight words, of which the first `used` are candidates.
  static void SetGroup(const uint32_t *words, uint32_t used, EntryGroup *r_group) {
#if defined(__x86_64__)
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    for (uint32_t half = 0; half < 2; ++half) {
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(words) + half);
      const __m128i unused = _mm_cmpgt_epi32(_mm_add_epi32(lane, _mm_set1_epi32(int32_t(4 * half))),
                                             _mm_set1_epi32(int32_t(std::min(used, 8u)) - 1));
      const __m128i red_green =
          _mm_or_si128(_mm_andnot_si128(unused, RedGreen(w)),
                       _mm_and_si128(unused, _mm_set1_epi32(kFarAway | kFarAway << 16)));
      const __m128i blue_index = _mm_or_si128(
          _mm_andnot_si128(unused,
                           _mm_or_si128(Blue(w), _mm_slli_epi32(_mm_srli_epi32(w, 24), 16))),
          _mm_and_si128(unused, _mm_set1_epi32(kFarAway)));
      _mm_store_si128(reinterpret_cast<__m128i *>(r_group->redGreen) + half, red_green);
      _mm_store_si128(reinterpret_cast<__m128i *>(r_group->blueIndex) + half, blue_index);
    }
#else
    for (uint32_t lane = 0; lane < 8; ++lane) {
      const uint32_t w = words[lane];
      const bool is_used = lane < used;
      r_group->redGreen[2 * lane] = is_used ? int16_t(w & 0xFF) : kFarAway;
      r_group->redGreen[2 * lane + 1] = is_used ? int16_t(w >> 8 & 0xFF) : kFarAway;
      r_group->blueIndex[2 * lane] = is_used ? int16_t(w >> 16 & 0xFF) : kFarAway;
      r_group->blueIndex[2 * lane + 1] = is_used ? int16_t(w >> 24) : 0;
    }
#endif
  }

  // For each of the `count` candidates of a cube of 16 a side at `low`, a byte whose bit j is
  // set where the cell of 8 × 8 × 8 numbered j within the cube keeps it, as build() would keep
  // it in that cell's own list: cell j lies at low + 8 × (j >> 2, j >> 1 & 1, j & 1). The eight
  // cells are filtered side by side, once for the cube.
  void cellMasks(const uint32_t *words, uint32_t count, const int32_t low[3],
                 uint8_t *r_masks) const {
    for (uint32_t i = 0; i < count; ++i) r_masks[i] = 0;
#if defined(__x86_64__)
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    for (uint32_t half = 0; half < 2; ++half) {
      // Lane k of this half is cell 4 × half + k.
      __m128i cell_low[3] = {
          _mm_set1_epi32(low[0] + int32_t(8 * half)),
          _mm_add_epi32(_mm_set1_epi32(low[1]), _mm_slli_epi32(_mm_srli_epi32(lane, 1), 3)),
          _mm_add_epi32(_mm_set1_epi32(low[2]),
                        _mm_slli_epi32(_mm_and_si128(lane, _mm_set1_epi32(1)), 3))};
      const __m128i four = _mm_set1_epi32(4);
      const __m128i middle_rg = _mm_or_si128(_mm_add_epi32(cell_low[0], four),
                                             _mm_slli_epi32(_mm_add_epi32(cell_low[1], four), 16)),
                    middle_b = _mm_add_epi32(cell_low[2], four);
      // Each cell's entry nearest to its middle, the lowest index on a tie.
      __m128i least = _mm_set1_epi32(INT32_MAX);
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t w = words[i];
        const __m128i a = _mm_sub_epi16(_mm_set1_epi32(int32_t((w & 0xFF) | (w << 8 & 0xFF0000))),
                                        middle_rg),
                      b = _mm_sub_epi16(_mm_set1_epi32(int32_t(w >> 16 & 0xFF)), middle_b);
        const __m128i distance = _mm_add_epi32(_mm_madd_epi16(a, a), _mm_madd_epi16(b, b));
        least =
            Min(least, _mm_or_si128(_mm_slli_epi32(distance, 8), _mm_set1_epi32(int32_t(w >> 24))));
      }
      alignas(16) int32_t near_key[4], near_value[3][4], near_norm[4];
      _mm_store_si128(reinterpret_cast<__m128i *>(near_key), least);
      for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t w = words_[uint32_t(near_key[k]) & 0xFF];
        near_norm[k] = 0;
        for (uint32_t c = 0; c < 3; ++c) {
          near_value[c][k] = int32_t(w >> 8 * c & 0xFF);
          near_norm[k] += near_value[c][k] * near_value[c][k];
        }
      }
      const __m128i near_index = _mm_and_si128(least, _mm_set1_epi32(0xFF)),
                    norm = _mm_load_si128(reinterpret_cast<const __m128i *>(near_norm));
      // As in KeepCandidates, red and green paired in 16-bit lanes and blue alone.
      const __m128i near_rg = _mm_or_si128(
          _mm_load_si128(reinterpret_cast<const __m128i *>(near_value[0])),
          _mm_slli_epi32(_mm_load_si128(reinterpret_cast<const __m128i *>(near_value[1])), 16));
      const __m128i near_b = _mm_load_si128(reinterpret_cast<const __m128i *>(near_value[2]));
      const __m128i twice_low_rg =
                        _mm_add_epi32(_mm_add_epi32(cell_low[0], cell_low[0]),
                                      _mm_slli_epi32(_mm_add_epi32(cell_low[1], cell_low[1]), 16)),
                    twice_low_b = _mm_add_epi32(cell_low[2], cell_low[2]);
      const __m128i twice_high_rg = _mm_add_epi32(twice_low_rg, _mm_set1_epi32(14 | 14 << 16)),
                    twice_high_b = _mm_add_epi32(twice_low_b, _mm_set1_epi32(14));
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t w = words[i];
        const int32_t r = int32_t(w & 0xFF), g = int32_t(w >> 8 & 0xFF),
                      b = int32_t(w >> 16 & 0xFF);
        const __m128i delta_rg = _mm_sub_epi16(_mm_set1_epi32(r | g << 16), near_rg),
                      delta_b = _mm_sub_epi16(_mm_set1_epi32(b), near_b);
        const __m128i up_rg = _mm_cmpgt_epi16(delta_rg, _mm_setzero_si128()),
                      up_b = _mm_cmpgt_epi16(delta_b, _mm_setzero_si128());
        const __m128i corner_rg = _mm_or_si128(_mm_and_si128(up_rg, twice_high_rg),
                                               _mm_andnot_si128(up_rg, twice_low_rg)),
                      corner_b = _mm_or_si128(_mm_and_si128(up_b, twice_high_b),
                                              _mm_andnot_si128(up_b, twice_low_b));
        const __m128i most = _mm_add_epi32(
            _mm_sub_epi32(norm, _mm_set1_epi32(r * r + g * g + b * b)),
            _mm_add_epi32(_mm_madd_epi16(delta_rg, corner_rg), _mm_madd_epi16(delta_b, corner_b)));
        const __m128i keep = _mm_or_si128(
            _mm_cmpgt_epi32(most, _mm_setzero_si128()),
            _mm_andnot_si128(_mm_cmpgt_epi32(_mm_set1_epi32(int32_t(w >> 24)), near_index),
                             _mm_cmpeq_epi32(most, _mm_setzero_si128())));
        r_masks[i] = uint8_t(r_masks[i] | _mm_movemask_ps(_mm_castsi128_ps(keep)) << 4 * half);
      }
    }
#else
    for (uint32_t j = 0; j < 8; ++j) {
      const int32_t cell_low[3] = {low[0] + int32_t(8 * (j >> 2)),
                                   low[1] + int32_t(8 * (j >> 1 & 1)),
                                   low[2] + int32_t(8 * (j & 1))};
      const uint32_t near = NearestToMiddle(words, count, cell_low, 8), near_word = words_[near];
      int32_t near_norm = 0, near_value[3];
      for (uint32_t c = 0; c < 3; ++c) {
        near_value[c] = int32_t(near_word >> 8 * c & 0xFF);
        near_norm += near_value[c] * near_value[c];
      }
      for (uint32_t i = 0; i < count; ++i) {
        int32_t most = near_norm;
        for (uint32_t c = 0; c < 3; ++c) {
          const int32_t v = int32_t(words[i] >> 8 * c & 0xFF), delta = v - near_value[c];
          most += 2 * delta * (delta > 0 ? cell_low[c] + 7 : cell_low[c]) - v * v;
        }
        if (most > 0 || (most == 0 && words[i] >> 24 <= near)) r_masks[i] |= uint8_t(1u << j);
      }
    }
#endif
  }

  // Whether entry f is at least as near as entry e to every colour of the cube of 8 at `low`,
  // and so always wins over it: the greatest of |c - f|² - |c - e|² over the cube, at the corner
  // build() takes, is below 0, or is 0 and f has the lower index.
  static bool Beats(uint32_t f, uint32_t e, const int32_t low[3]) {
    int32_t most = 0;
    for (uint32_t c = 0; c < 3; ++c) {
      const int32_t fv = int32_t(f >> 8 * c & 0xFF), ev = int32_t(e >> 8 * c & 0xFF);
      most += fv * fv - ev * ev + 2 * (ev - fv) * (ev > fv ? low[c] + 7 : low[c]);
    }
    return most < 0 || (most == 0 && f >> 24 < e >> 24);
  }
  // Drops from the `count` words those another of them beats, keeping the order; answers how
  // many are left. The nearest entry to each colour is beaten by none, so it stays.
  static uint32_t DropBeaten(uint32_t *words, uint32_t count, const int32_t low[3]) {
    bool beaten[256] = {};
    for (uint32_t e = 0; e < count; ++e)
      for (uint32_t f = 0; f < count && !beaten[e]; ++f)
        beaten[e] = f != e && Beats(words[f], words[e], low);
    uint32_t left = 0;
    for (uint32_t e = 0; e < count; ++e) {
      words[left] = words[e];
      left += !beaten[e];
    }
    return left;
  }

  // Makes the groups of the 8 × 8 × 8 cube holding the colour and answers its word. False when
  // a list cannot be allocated. The cube's candidates are those of the cube of 16 around it
  // that its bit keeps, the bits of the eight cubes within it made together on first need; a
  // cube of 16 with at most four candidates passes them all on, which the searches take in one
  // block of four as they would take fewer.
  bool makeGroups(uint32_t rgb, uint32_t *r_word) {
    if (spans_[0].empty() &&
        (!spans_[0].assign(1u << 6, Span{0, 0}) || !spans_[1].assign(1u << 9, Span{0, 0}) ||
         !spans_[2].assign(1u << 12, Span{0, 0}) || !masksAt_.assign(1u << 12, 0)))
      return false;
    const uint32_t channels[3] = {rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF};
    uint32_t kept[256], kept_count = 0;
    // An empty palette gives one group of unused lanes, whose index 0 every colour takes.
    if (count_ != 0) {
      Span coarse;
      if (!list(2, channels, &coarse)) return false;
      uint32_t &masks_at =
          masksAt_[(channels[0] >> 4) << 8 | (channels[1] >> 4) << 4 | (channels[2] >> 4)];
      if (masks_at == 0) {
        const size_t at = masks_.size();
        if (!masks_.resize(at + coarse.count)) return false;
        const int32_t low[3] = {int32_t(channels[0] & ~15u), int32_t(channels[1] & ~15u),
                                int32_t(channels[2] & ~15u)};
        if (coarse.count <= 4)
          memset(masks_.data() + at, 0xFF, coarse.count);
        else
          cellMasks(pool_.data() + coarse.start, coarse.count, low, masks_.data() + at);
        masks_at = uint32_t(at) + 1;
      }
      const uint8_t *masks = masks_.data() + masks_at - 1;
      const uint32_t *words = pool_.data() + coarse.start;
      const uint32_t bit =
          (channels[0] >> 3 & 1) << 2 | (channels[1] >> 3 & 1) << 1 | (channels[2] >> 3 & 1);
      for (uint32_t i = 0; i < coarse.count; ++i) {
        kept[kept_count] = words[i];
        kept_count += masks[i] >> bit & 1;
      }
    }
    // The eight-pixel search takes four candidates a block: past four, the candidates another
    // one beats everywhere in the cube are dropped too.
    if (kept_count > 4) {
      const int32_t low[3] = {int32_t(channels[0] & ~7u), int32_t(channels[1] & ~7u),
                              int32_t(channels[2] & ~7u)};
      kept_count = DropBeaten(kept, kept_count, low);
    }
    const uint32_t first = uint32_t(groups_.size()), count = std::max((kept_count + 7) / 8, 1u);
    if (!groups_.resize(first + count) || !lanes_.resize(size_t(first + count) * 8)) return false;
    uint32_t *lanes = lanes_.data() + size_t(first) * 8;
    // Unused lanes repeat the last candidate's word, and in the groups lie far away with index 0.
    for (uint32_t i = 0; i < count * 8; ++i)
      lanes[i] = i < kept_count ? kept[i] : i == 0 ? 0 : lanes[i - 1];
    for (uint32_t g = 0; g < count; ++g)
      SetGroup(lanes + 8 * g, kept_count - std::min(kept_count, 8 * g), &groups_[first + g]);
    // An empty palette's cube has one candidate, the unused lane of index 0.
    cells_[ColourCell(rgb)] = *r_word = std::max(kept_count, 1u) << 20 | first;
    return true;
  }

  uint32_t count_ = 0;
  bool failed_ = false;
  // The palette's words, as EntryWord gives them.
  Block<uint32_t> words_;
  // The lists of the cubes of 64, 32 and 16 a side.
  Block<Span> spans_[3];
  // Where each cube of 16's bytes of cellMasks() start in masks_, plus 1; 0 before they are made.
  Block<uint32_t> masksAt_;
  Block<uint8_t> masks_;
  Block<uint32_t> cells_, pool_;
  Block<EntryGroup> groups_;
  // The groups' lanes again, one word each, red | green << 8 | blue << 16 | index << 24: the
  // eight-pixel search reads four lanes at a time per pixel from them. Unused lanes repeat the
  // last candidate, so such a read within the groups changes no least key.
  Block<uint32_t> lanes_;
};

bool CreateIndexedForPalette(const QdImageBitmap *bitmap, const QdColor *palette, uint32_t count,
                             QdImageIndexedBitmap **r_indexed) {
  if (count > 256) return false;
  // The mapping writes every index, or fails and the bitmap is discarded.
  QdImageIndexedBitmap *indexed;
  if (!QdImageIndexedBitmapCreateUncleared(bitmap->width, bitmap->height, &indexed)) return false;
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
  bool start(uint32_t width, uint32_t channel_count) {
    channels = channel_count;
    rowSize = (size_t(width) + 2) * channels;
    if (!storage.assign(rowSize * 2, 0)) return false;
    current = storage.data(), next = current + rowSize;
    return true;
  }
  int32_t *at(int32_t *row, int64_t x) { return row + size_t(x + 1) * channels; }
  void advance() {
    std::swap(current, next);
    std::fill(next, next + rowSize, 0);
  }
  // Spreads e from x with the direction of travel dir; the weights round as (w·e + 8) / 16.
  void spread(int64_t x, int64_t dir, uint32_t channel, int32_t e, bool last_row) {
    at(current, x + dir)[channel] += (7 * e + 8) / 16;
    if (last_row) return;
    at(next, x - dir)[channel] += (3 * e + 8) / 16;
    at(next, x)[channel] += (5 * e + 8) / 16;
    at(next, x + dir)[channel] += (e + 8) / 16;
  }
  Block<int32_t> storage;
  int32_t *current = nullptr, *next = nullptr;
  size_t rowSize = 0;
  uint32_t channels = 0;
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
      if (finder.failed()) return false;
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
  // The share a pixel passes to the next one along the row is carried in registers, not through
  // the row of terms, since the next pixel waits on it: only that pixel reads the slot.
  int32_t carried[3] = {0, 0, 0};
  for (uint32_t i = 0; i < width; ++i) {
    int64_t x = forward ? i : width - 1 - i;
    uint32_t pixel = row[x];
    if (transparency && AlphaOf(pixel) == 0) {
      uint8_t index;
      if (!TransparentIndex(indexed, &index)) return false;
      out[x] = index;
      carried[0] = carried[1] = carried[2] = 0;
      continue;
    }
    int32_t value[3];
    for (uint32_t c = 0; c < 3; ++c)
      value[c] = Clamp(int32_t(Channel(pixel, c)) + current[x * 3 + c] + carried[c]);
    uint32_t index =
        finder.find<Kernel>(tables, uint32_t(value[0]), uint32_t(value[1]), uint32_t(value[2]));
    out[x] = uint8_t(index);
    // The weights round as (w·e + 8) / 16; the rows' padding takes what falls past an end.
    for (uint32_t c = 0; c < 3; ++c) {
      const int32_t e = value[c] - int32_t(entries[index].value[c]);
      carried[c] = (7 * e + 8) / 16;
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
  ErrorRows errors;
  if (!errors.start(bitmap->width, 3)) return false;
  NearestFinder::Tables tables = finder.tables();
  for (uint32_t y = 0; y < bitmap->height; ++y) {
    uint8_t *out = indexed->indices + uint64_t(y) * indexed->stride;
    if (!DitherRow<Kernel>(QdImageBitmapRow(bitmap, y), bitmap->width, y % 2 == 0,
                           y + 1 == bitmap->height, transparency, finder, tables, entries, indexed,
                           out, errors.current + 3, errors.next + 3) ||
        finder.failed())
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
  if (UseAvx2()) return MapPixelsAvx2(bitmap, transparency, dither, finder, entries, indexed);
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

// The pixels at each value of each channel among the colours of a cell within the values low
// to high of each channel (0..7 within the cell), added to r_values. `wide` is the cell's wide
// counts, or null.
void CountWithin(const uint8_t *cell, const uint32_t *wide, const uint8_t low[3],
                 const uint8_t high[3], uint32_t r_values[3][8]) {
#if defined(__x86_64__)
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
  ErrorRows errors;
  if (!errors.start(bitmap->width, 1)) return false;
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
    ok = QdStringCopySubstring(list, ranges[i], &line) && QdColorParse(line, &palette[i], nullptr);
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

bool QdImageBitmapQuantizeToPalette(const QdImageBitmap *bitmap, const QdColor *palette,
                                    uint32_t count, bool dither, bool transparency,
                                    QdImageIndexedBitmap **r_indexed) {
  QdImageIndexedBitmap *indexed;
  if (!CreateIndexedForPalette(bitmap, palette, count, &indexed)) return false;
  // The indexed bitmap holds at most 256 colours.
  Rgb entries[256] = {};
  for (uint32_t i = 0; i < count; ++i) entries[i] = EntryRgb(palette[i]);
  NearestFinder finder;
  bool ok = finder.start(palette, count) &&
            MapPixels(bitmap, transparency, dither, finder, entries, indexed);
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

void QdPaletteAllowWideVectors(bool allowed) {
  gWideVectorsAllowed.store(allowed, std::memory_order_relaxed);
}
