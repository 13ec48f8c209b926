// The helpers the palette's files share: the buffer of plain records whose growth can fail, the
// switch between the AVX2 and SSE2 paths, a pixel's channels, the cell of colours that holds it
// and its place there, and the making of palettes.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "engine/image/bitmap.h"

namespace qd_palette {

// False once tests have asked for the SSE2 paths; QdPaletteAllowWideVectors sets it.
extern std::atomic<bool> gWideVectorsAllowed;

#if defined(__x86_64__)
// Whether the AVX2 paths run: the processor has AVX2, and tests have not asked for the SSE2
// paths that processors without it take.
// Static, so that each file keeps the processor's answer in a flag of its own, read directly.
static inline bool UseAvx2() {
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

inline uint32_t AlphaOf(uint32_t pixel) {
  return pixel >> 24;
}

inline uint32_t Channel(uint32_t pixel, uint32_t axis) {
  return pixel >> (16 - 8 * axis) & 0xFF;
}

struct Rgb {
  uint8_t value[3];
};

inline Rgb EntryRgb(const QdColor &color) {
  return {{uint8_t(color.red >> 8), uint8_t(color.green >> 8), uint8_t(color.blue >> 8)}};
}

// The cell of 8 × 8 × 8 colours holding a colour (the top 5 bits of red, green and blue, side by
// side) and its place within the cell (the low 3 bits of each). The alpha byte is ignored.
inline uint32_t ColourCell(uint32_t pixel) {
  const uint32_t top = pixel >> 3 & 0x1F1F1F;
  return (top & 0x1F) | (top >> 3 & 0x3E0) | (top >> 6 & 0x7C00);
}
inline uint32_t ColourPlace(uint32_t pixel) {
  return (pixel >> 10 & 0x1C0) | (pixel >> 5 & 0x38) | (pixel & 7);
}

#if defined(__x86_64__)
// Puts each 32-bit lane's blue, green and red bytes, each under 2^bits, side by side, blue
// lowest: one multiply-add gives blue + green << bits in a 16-bit lane, and another adds red
// << 2 bits to that.
inline __attribute__((target("avx2"))) __m256i PackChannels(__m256i bytes, int bits) {
  const __m256i pairs =
      _mm256_maddubs_epi16(bytes, _mm256_set1_epi32(int32_t(1u << 16 | (1u << bits) << 8 | 1u)));
  return _mm256_madd_epi16(pairs, _mm256_set1_epi32(int32_t((1u << 2 * bits) << 16 | 1u)));
}

// ColourCell and ColourPlace of eight pixels.
inline __attribute__((target("avx2"))) __m256i ColourCells(__m256i p) {
  return PackChannels(_mm256_and_si256(_mm256_srli_epi32(p, 3), _mm256_set1_epi32(0x1F1F1F)), 5);
}
inline __attribute__((target("avx2"))) __m256i ColourPlaces(__m256i p) {
  return PackChannels(_mm256_and_si256(p, _mm256_set1_epi32(0x070707)), 3);
}
#endif

inline bool AllocatePalette(uint32_t count, QdColor **x_palette, bool *r_allocated) {
  *r_allocated = false;
  if (*x_palette != nullptr) return true;
  void *block;
  if (!QdMemoryAllocate(size_t(std::max(count, 1u)) * sizeof(QdColor), &block)) return false;
  *x_palette = static_cast<QdColor *>(block);
  *r_allocated = true;
  return true;
}

inline QdColor Widen(uint32_t red, uint32_t green, uint32_t blue) {
  return {uint16_t(red * 257), uint16_t(green * 257), uint16_t(blue * 257)};
}

}  // namespace qd_palette
