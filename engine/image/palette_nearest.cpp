// The mapping of pixels onto a palette, plain or with serpentine Floyd-Steinberg dithering: the
// distance kernels over groups of eight entries, and the nearest-colour finder that lists each
// cube of colours' candidates on first need and searches them eight pixels at a time.
#include "engine/image/palette.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/image/palette_error_rows.h"
#include "engine/image/palette_vectors.h"

using namespace qd_palette;

namespace {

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

  // A cell's word is 0 before its cube is made, else its candidate count << 23 | the place of
  // its first group's lanes, eight to a group, so that the eight-pixel search reads its
  // candidates' lanes from the word with one mask; the candidates are the group's lanes in
  // order, at least one. A cell has at most 32 groups, so the places of 2^15 cells' lanes
  // stay below 2^23.
  static uint32_t FirstLane(uint32_t word) { return word & 0x7FFFFF; }
  static uint32_t FirstGroup(uint32_t word) { return FirstLane(word) / 8; }
  static uint32_t GroupCount(uint32_t word) { return ((word >> 23) + 7) / 8; }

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
      const __m256i a = _mm256_sub_epi16(_mm256_shuffle_epi8(lane, bytes(0x80028001u)), red_green),
                    b = _mm256_sub_epi16(_mm256_shuffle_epi8(lane, bytes(0x80808003u)), blue);
      const __m256i distance = _mm256_add_epi32(_mm256_madd_epi16(a, a), _mm256_madd_epi16(b, b));
      // The key takes the index from the lane's low byte.
      *x_best = _mm256_min_epu32(*x_best, _mm256_blendv_epi8(_mm256_slli_epi32(distance, 8), lane,
                                                             _mm256_set1_epi32(0xFF)));
    }
  }

  // The words of the cells of eight pixels, read one by one: on the processors measured, eight
  // plain loads cost less than one gather.
  __attribute__((target("avx2"))) static void ReadWords(const uint32_t *cell_words,
                                                        const uint32_t *eight, uint32_t *r_words) {
    alignas(32) uint32_t cells[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(cells),
                       ColourCells(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(eight))));
    for (uint32_t j = 0; j < 8; ++j) r_words[j] = cell_words[cells[j]];
  }

  // Eight pixels side by side, each lane searching its own cube's candidates four at a time:
  // in block b a lane reads its candidates from 4b on, or its last four-aligned ones when it
  // has fewer, which changes no least key. Plain loads of four lanes per pixel cost less than
  // gathering one lane per pixel at a time. Answers how many pixels were mapped, a multiple of
  // eight; on a failed cell the rest of the run is index 0 and failed() is true.
  __attribute__((target("avx2"))) uint32_t mapEights(Tables &tables, const uint32_t *pixels,
                                                     uint32_t n, uint8_t *out) {
    // The cells' words of the next eight are read before this eight is searched, so the
    // loads' wait overlaps the search; the two eights' words alternate between two rows. The
    // cell table never moves; a cell made meanwhile reads as not made, and makeCells passes
    // over it.
    const uint32_t *cell_words = tables.cells;
    alignas(32) uint32_t rows[2][8];
    uint32_t i = 0, now = 0;
    if (n >= 8) ReadWords(cell_words, pixels, rows[0]);
    for (; i + 8 <= n; i += 8, now ^= 1) {
      if (i + 16 <= n) ReadWords(cell_words, pixels + i + 8, rows[now ^ 1]);
      const uint32_t *words = rows[now];
      __m256i word_lanes = _mm256_load_si256(reinterpret_cast<const __m256i *>(words));
      if (!_mm256_testz_si256(_mm256_cmpeq_epi32(word_lanes, _mm256_setzero_si256()),
                              _mm256_set1_epi32(-1))) {
        if (!makeCells(tables, pixels + i)) {
          memset(out + i, 0, n - i);
          return n;
        }
        ReadWords(cell_words, pixels + i, rows[now]);
        word_lanes = _mm256_load_si256(reinterpret_cast<const __m256i *>(words));
      }
      // The pixels as red | green << 16 and blue, the candidates' words likewise.
      const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels + i));
      const __m256i red_green = _mm256_shuffle_epi8(p, bytes(0x80018002u)),
                    blue = _mm256_shuffle_epi8(p, bytes(0x80808000u));
      __m256i best = _mm256_set1_epi32(-1);
      uint32_t first_at[8];
      for (uint32_t j = 0; j < 8; ++j) first_at[j] = FirstLane(words[j]);
      SearchBlock(tables.lanes, first_at, red_green, blue, &best);
      // Lanes with more than four candidates search further blocks.
      const __m256i counts = _mm256_srli_epi32(word_lanes, 23);
      const __m256i many = _mm256_cmpgt_epi32(counts, _mm256_set1_epi32(4));
      if (!_mm256_testz_si256(many, many)) {
        const __m256i last = _mm256_sub_epi32(counts, _mm256_set1_epi32(1));
        const __m256i first = field(word_lanes, 0, 0x7FFFFF);
        __m128i most =
            _mm_max_epu32(_mm256_castsi256_si128(last), _mm256_extracti128_si256(last, 1));
        most = _mm_max_epu32(most, _mm_shuffle_epi32(most, 0x4E));
        most = _mm_max_epu32(most, _mm_shuffle_epi32(most, 0xB1));
        const uint32_t blocks = uint32_t(_mm_cvtsi128_si32(most)) / 4 + 1;
        // The last block of four that starts within each lane's candidates.
        const __m256i last_block = _mm256_andnot_si256(_mm256_set1_epi32(3), last);
        for (uint32_t b = 1; b < blocks; ++b) {
          alignas(32) uint32_t at[8];
          _mm256_store_si256(
              reinterpret_cast<__m256i *>(at),
              _mm256_add_epi32(first,
                               _mm256_min_epu32(_mm256_set1_epi32(int32_t(4 * b)), last_block)));
          SearchBlock(tables.lanes, at, red_green, blue, &best);
        }
      }
      // The low byte of each key, four to a 32-bit word in each half.
      const __m256i packed =
          _mm256_shuffle_epi8(best, _mm256_set1_epi64x(int64_t(0x808080800C080400)));
      const __m128i both =
          _mm_unpacklo_epi32(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1));
      _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), both);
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
  // Per 16-bit lane, twice the cube's high end where delta is positive and twice its low end
  // elsewhere: the corner where |c - n|² - |c - e|² is greatest, as build() takes it.
  static __m128i Corner(__m128i delta, __m128i twice_low, __m128i twice_high) {
    const __m128i up = _mm_cmpgt_epi16(delta, _mm_setzero_si128());
    return _mm_or_si128(_mm_and_si128(up, twice_high), _mm_andnot_si128(up, twice_low));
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
      const __m128i corner_rg = Corner(delta_rg, twice_low_rg, twice_high_rg),
                    corner_b = Corner(delta_b, twice_low_b, twice_high_b);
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
        const __m128i corner_rg = Corner(delta_rg, twice_low_rg, twice_high_rg),
                      corner_b = Corner(delta_b, twice_low_b, twice_high_b);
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
    const uint32_t last = kept_count == 0 ? 0 : kept[kept_count - 1];
    for (uint32_t i = kept_count; i < count * 8; ++i) kept[i] = last;
    for (uint32_t g = 0; g < count; ++g)
      SetGroup(kept + 8 * g, kept_count - std::min(kept_count, 8 * g), &groups_[first + g]);
    for (uint32_t i = 0; i < count * 8; ++i) lanes[i] = kept[i] << 8 | kept[i] >> 24;
    // An empty palette's cube has one candidate, the unused lane of index 0.
    cells_[ColourCell(rgb)] = *r_word = std::max(kept_count, 1u) << 23 | first * 8;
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
  // The groups' lanes again, one word each, index | red << 8 | green << 16 | blue << 24: the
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

}  // namespace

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
