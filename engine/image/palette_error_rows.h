// The rows of error terms that the Floyd-Steinberg dithers spread each pixel's error into: the
// colour dither of the nearest-colour mapping and the alpha dither.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/image/palette_vectors.h"

namespace qd_palette {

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

}  // namespace qd_palette
