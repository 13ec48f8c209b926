// The spread measures, per row, the distance to the nearest set pixel and then tests an
// ellipse across the rows around each pixel; the box passes keep a sliding sum, so each costs
// one linear pass whatever the radius.
#include "graphics/mask_blur.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace {

constexpr uint32_t kFar = 255;

// Capped distances along one row to its nearest set pixel; 255 when the row has none.
void RowDistances(const uint8_t *source, int32_t width, uint32_t spread, uint8_t *row,
                  int32_t out_width) {
  int32_t last = -1;
  for (int32_t x = 0; x < out_width; x++) {
    int32_t sx = x - int32_t(spread);
    if (sx >= 0 && sx < width && source[sx] != 0) last = x;
    row[x] = uint8_t(last < 0 ? kFar : std::min<int32_t>(x - last, kFar));
  }
  int32_t next = -1;
  for (int32_t x = out_width - 1; x >= 0; x--) {
    int32_t sx = x - int32_t(spread);
    if (sx >= 0 && sx < width && source[sx] != 0) next = x;
    if (next >= 0) row[x] = uint8_t(std::min<int32_t>(row[x], std::min<int32_t>(next - x, kFar)));
  }
}

}  // namespace

bool QdGSpreadMask(const uint8_t *source, uint32_t source_row_bytes, uint8_t *destination,
                   uint32_t sx, uint32_t sy, int32_t width, int32_t height, int32_t *r_width,
                   int32_t *r_height) {
  const int32_t out_width = width + 2 * int32_t(sx), out_height = height + 2 * int32_t(sy);
  uint8_t *distances = static_cast<uint8_t *>(malloc(size_t(out_width) * out_height));
  if (distances == nullptr) return false;
  memset(distances, kFar, size_t(out_width) * out_height);
  for (int32_t y = 0; y < height; y++)
    RowDistances(source + size_t(y) * source_row_bytes, width, sx,
                 distances + size_t(y + sy) * out_width, out_width);

  // The ellipse test, dy² sx² + d² sy² < sx² sy², from tables of the two terms. With one
  // spread at 0 the ellipse has no inside, so that axis is not spread and the other alone is.
  uint64_t across[256], rows[256];
  uint64_t limit;
  if (sx != 0 && sy != 0) {
    for (uint32_t d = 0; d < 256; d++) {
      across[d] = uint64_t(d) * d * sy * sy;
      rows[d] = uint64_t(d) * d * sx * sx;
    }
    limit = uint64_t(sx) * sx * sy * sy;
  } else {
    for (uint32_t d = 0; d < 256; d++) {
      across[d] = sx == 0 ? (d == 0 ? 0 : UINT64_MAX / 2) : d;
      rows[d] = sy == 0 ? (d == 0 ? 0 : UINT64_MAX / 2) : d;
    }
    limit = std::max(sx, sy);
  }
  across[kFar] = UINT64_MAX / 2;
  for (int32_t y = 0; y < out_height; y++) {
    uint8_t *out = destination + size_t(y) * out_width;
    int32_t first = std::max<int32_t>(0, y - int32_t(sy));
    int32_t last = std::min<int32_t>(out_height - 1, y + std::max<int32_t>(int32_t(sy) - 1, 0));
    for (int32_t x = 0; x < out_width; x++) {
      bool hit = false;
      for (int32_t yy = y; yy >= first && !hit; yy--)
        hit = rows[std::min<int32_t>(y - yy, 255)] + across[distances[size_t(yy) * out_width + x]] < limit;
      for (int32_t yy = y + 1; yy <= last && !hit; yy++)
        hit = rows[std::min<int32_t>(yy - y, 255)] + across[distances[size_t(yy) * out_width + x]] < limit;
      out[x] = hit ? 255 : 0;
    }
  }
  free(distances);
  *r_width = out_width;
  *r_height = out_height;
  return true;
}

int32_t QdGBoxBlur(const uint8_t *source, uint32_t source_row_bytes, uint8_t *destination,
                   int32_t radius, int32_t width, int32_t height, bool transpose) {
  const int32_t out_width = width + 2 * radius;
  const int32_t kernel = 2 * radius + 1;
  const uint32_t scale = (1u << 24) / uint32_t(kernel);
  for (int32_t y = 0; y < height; y++) {
    const uint8_t *row = source + size_t(y) * source_row_bytes;
    uint32_t sum = 0;
    for (int32_t i = 0; i < out_width; i++) {
      if (i < width) sum += row[i];
      if (i - kernel >= 0 && i - kernel < width) sum -= row[i - kernel];
      uint8_t value = uint8_t((uint64_t(sum) * scale) >> 24);
      if (transpose)
        destination[size_t(i) * height + y] = value;
      else
        destination[size_t(y) * out_width + i] = value;
    }
  }
  return out_width;
}

namespace {

// floor(radius × spread), limited to 0..254, and the blur left over, rounded up.
void SplitRadius(float radius, float spread, uint32_t *r_spread, int32_t *r_blur) {
  double r = isfinite(radius) && radius > 0 ? std::min<double>(radius, 1 << 20) : 0;
  double p = isfinite(spread) ? std::clamp<double>(spread, 0, 1) : 0;
  *r_spread = uint32_t(std::min(floor(r * p), 254.0));
  *r_blur = int32_t(std::max(0.0, ceil(r - *r_spread)));
}

// Three box radii summing to the blur: (b + 2) / 3, then half of what is left, then the rest.
void SplitBlur(int32_t blur, int32_t radii[3]) {
  radii[0] = (blur + 2) / 3;
  radii[1] = (blur - radii[0] + 1) / 2;
  radii[2] = blur - radii[0] - radii[1];
}

}  // namespace

bool QdGBlurMask(const QdGMask *mask, float radius_x, float radius_y, float spread,
                 QdGMask *r_mask) {
  uint32_t spread_x, spread_y;
  int32_t blur_x, blur_y;
  SplitRadius(radius_x, spread, &spread_x, &blur_x);
  SplitRadius(radius_y, spread, &spread_y, &blur_y);
  int64_t grow_x = int64_t(spread_x) + blur_x, grow_y = int64_t(spread_y) + blur_y;
  int64_t left = mask->left - grow_x, top = mask->top - grow_y;
  int64_t right = mask->right + grow_x, bottom = mask->bottom + grow_y;
  int64_t width = std::max<int64_t>(0, right - left), height = std::max<int64_t>(0, bottom - top);
  if (width > INT32_MAX / 2 || height > INT32_MAX / 2 || left < INT32_MIN || right > INT32_MAX ||
      top < INT32_MIN || bottom > INT32_MAX)
    return false;
  QdGMask result = {nullptr, int32_t(left), int32_t(top), int32_t(right), int32_t(bottom),
                    uint32_t(width), kQdGMaskFormatA8};
  if (mask->pixels == nullptr) {
    *r_mask = result;
    return true;
  }
  size_t size = size_t(width) * size_t(height);
  if (size == 0 || mask->right <= mask->left || mask->bottom <= mask->top) return false;
  uint8_t *p = static_cast<uint8_t *>(malloc(size));
  uint8_t *q = p == nullptr ? nullptr : static_cast<uint8_t *>(malloc(size));
  if (q == nullptr) {
    free(p);
    return false;
  }
  const uint8_t *work = static_cast<const uint8_t *>(mask->pixels);
  uint32_t work_row_bytes = mask->rowBytes;
  int32_t w = mask->right - mask->left, h = mask->bottom - mask->top;
  if (spread_x != 0 || spread_y != 0) {
    if (!QdGSpreadMask(work, work_row_bytes, p, spread_x, spread_y, w, h, &w, &h)) {
      free(p), free(q);
      return false;
    }
    work = p;
    work_row_bytes = uint32_t(w);
  }
  int32_t radii[3];
  SplitBlur(blur_x, radii);
  w = QdGBoxBlur(work, work_row_bytes, q, radii[0], w, h, false);
  w = QdGBoxBlur(q, uint32_t(w), p, radii[1], w, h, false);
  w = QdGBoxBlur(p, uint32_t(w), q, radii[2], w, h, true);
  // q now holds the image turned on its side: h columns, w rows.
  SplitBlur(blur_y, radii);
  int32_t turned = h;
  turned = QdGBoxBlur(q, uint32_t(turned), p, radii[0], turned, w, false);
  turned = QdGBoxBlur(p, uint32_t(turned), q, radii[1], turned, w, false);
  QdGBoxBlur(q, uint32_t(turned), p, radii[2], turned, w, true);
  free(q);
  result.pixels = p;
  *r_mask = result;
  return true;
}
