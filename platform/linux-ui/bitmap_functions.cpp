// Transparency, flattening, alpha regions, masks and print arcs over 32-bit rasters.
#include "platform/linux-ui/bitmap_functions.h"

#include <string.h>

#include <algorithm>
#include <cmath>

namespace {

uint32_t *Row(const QdGRaster &raster, uint32_t y) {
  return reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(raster.pixels) +
                                      size_t(y) * raster.stride);
}

int16_t ClampCoordinate(int64_t v) {
  return int16_t(std::clamp<int64_t>(v, -32768, 32767));
}

}  // namespace

QdUiTransparency QdUiRasterGetTransparency(const QdGRaster &raster) {
  QdUiTransparency result = {false, false};
  for (uint32_t y = 0; y < raster.height; ++y) {
    const uint32_t *row = Row(raster, y);
    for (uint32_t x = 0; x < raster.width; ++x) {
      const uint32_t alpha = row[x] >> 24;
      if (alpha != 255) result.has_transparency = true;
      if (alpha != 0 && alpha != 255) result.has_partial_alpha = true;
    }
  }
  return result;
}

void QdUiRasterFlattenOntoWhite(QdGRaster *raster) {
  for (uint32_t y = 0; y < raster->height; ++y) {
    uint32_t *row = Row(*raster, y);
    for (uint32_t x = 0; x < raster->width; ++x) {
      const uint32_t alpha = row[x] >> 24;
      if (alpha == 255) continue;
      if (alpha == 0) {
        row[x] = 0xFFFFFFFF;
        continue;
      }
      uint32_t out = 0xFF000000;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t channel = std::min<uint32_t>(((row[x] >> shift) & 0xFF) + 255 - alpha, 255);
        out |= channel << shift;
      }
      row[x] = out;
    }
  }
}

QdUiTransparency QdUiRasterAlphaFromBlackAndWhite(const QdGRaster &on_black,
                                                  const QdGRaster &on_white, QdGRaster *r_output) {
  QdUiTransparency result = {false, false};
  const uint32_t width = std::min({on_black.width, on_white.width, r_output->width});
  const uint32_t height = std::min({on_black.height, on_white.height, r_output->height});
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t *black = Row(on_black, y);
    const uint32_t *white = Row(on_white, y);
    uint32_t *out = Row(*r_output, y);
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t alpha = (((black[x] >> 16) & 0xFF) - ((white[x] >> 16) & 0xFF) - 1) & 0xFF;
      out[x] = (alpha << 24) | (black[x] & 0xFFFFFF);
      if (alpha != 255) result.has_transparency = true;
      if (alpha != 0 && alpha != 255) result.has_partial_alpha = true;
    }
  }
  return result;
}

bool QdUiRegionCreateFromAlpha(const QdGRaster &raster, QdGRegionRef *r_region) {
  QdGRegionRef region;
  if (!QdGRegionCreate(&region)) return false;
  const bool bytes = raster.format == kQdGRasterFormatA8;
  for (uint32_t y = 0; y < raster.height; ++y) {
    const uint8_t *row = static_cast<const uint8_t *>(raster.pixels) + size_t(y) * raster.stride;
    auto alpha = [&](uint32_t x) {
      return bytes ? row[x] : uint8_t(reinterpret_cast<const uint32_t *>(row)[x] >> 24);
    };
    uint32_t x = 0;
    while (x < raster.width) {
      if (alpha(x) == 0) {
        ++x;
        continue;
      }
      const uint32_t start = x;
      while (x < raster.width && alpha(x) != 0) ++x;
      if (!QdGRegionAddRect(region,
                            QdGIntegerRectangle{int32_t(start), int32_t(y), x - start, 1})) {
        QdGRegionDestroy(region);
        return false;
      }
    }
  }
  *r_region = region;
  return true;
}

void QdUiRasterClearRect(QdGRaster *raster, const QdGIntegerRectangle &rect) {
  const int64_t left = std::max<int64_t>(rect.x, 0);
  const int64_t top = std::max<int64_t>(rect.y, 0);
  const int64_t right = std::min<int64_t>(int64_t(rect.x) + rect.width, raster->width);
  const int64_t bottom = std::min<int64_t>(int64_t(rect.y) + rect.height, raster->height);
  if (right <= left || bottom <= top) return;
  for (int64_t y = top; y < bottom; ++y)
    memset(Row(*raster, uint32_t(y)) + left, 0, size_t(right - left) * 4);
}

void QdUiRasterApplyMask(QdGRaster *raster, const QdGRaster &mask, int32_t dx, int32_t dy) {
  const int64_t left = std::max<int64_t>(dx, 0);
  const int64_t top = std::max<int64_t>(dy, 0);
  const int64_t right = std::min<int64_t>(int64_t(dx) + mask.width, raster->width);
  const int64_t bottom = std::min<int64_t>(int64_t(dy) + mask.height, raster->height);
  const uint32_t width = raster->width, height = raster->height;
  if (right <= left || bottom <= top) {
    QdUiRasterClearRect(raster, QdGIntegerRectangle{0, 0, width, height});
  } else {
    const auto l = int32_t(left), t = int32_t(top), r = int32_t(right), b = int32_t(bottom);
    QdUiRasterClearRect(raster, QdGIntegerRectangle{0, 0, width, uint32_t(t)});
    QdUiRasterClearRect(raster, QdGIntegerRectangle{0, b, width, uint32_t(int64_t(height) - b)});
    QdUiRasterClearRect(raster, QdGIntegerRectangle{0, t, uint32_t(l), uint32_t(b - t)});
    QdUiRasterClearRect(raster,
                        QdGIntegerRectangle{r, t, uint32_t(int64_t(width) - r), uint32_t(b - t)});
    for (int32_t y = t; y < b; ++y) {
      uint32_t *row = Row(*raster, uint32_t(y));
      const uint8_t *mask_row =
          static_cast<const uint8_t *>(mask.pixels) + size_t(y - dy) * mask.stride;
      for (int32_t x = l; x < r; ++x) {
        const uint32_t a = mask_row[x - dx];
        uint32_t out = a << 24;
        for (int shift = 0; shift < 24; shift += 8) {
          const uint32_t t2 = ((row[x] >> shift) & 0xFF) * a + 128;
          out |= (((t2 + (t2 >> 8)) >> 8) & 0xFF) << shift;
        }
        row[x] = out;
      }
    }
  }
  raster->format = kQdGRasterFormatPremultipliedARGB;
}

bool QdUiRegionGetRectangles(QdGRegionRef region, std::vector<QdRectangle> *r_rectangles) {
  r_rectangles->clear();
  return QdGRegionIterate(
      region,
      [](void *context, const QdGIntegerRectangle &rect) {
        static_cast<std::vector<QdRectangle> *>(context)->push_back(
            QdRectangle{ClampCoordinate(rect.x), ClampCoordinate(rect.y),
                        uint16_t(std::min<uint32_t>(rect.width, 65535)),
                        uint16_t(std::min<uint32_t>(rect.height, 65535))});
        return true;
      },
      r_rectangles);
}

QdUiPrintArc QdUiComputePrintArc(bool filled, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom, int32_t start_angle, int32_t end_angle) {
  QdUiPrintArc arc = {QdUiPrintArc::kNothing, left, top, right, bottom, 0, 0, 0, 0};
  if (start_angle == end_angle) return arc;
  if (int64_t(start_angle) == int64_t(end_angle) + 360) {
    arc.kind = QdUiPrintArc::kEllipse;
    return arc;
  }
  if (filled) {
    ++arc.right;
    ++arc.bottom;
  }
  const int64_t cx = (int64_t(arc.left) + arc.right) / 2;
  const int64_t cy = (int64_t(arc.top) + arc.bottom) / 2;
  const double width = double(arc.right) - arc.left, height = double(arc.bottom) - arc.top;
  auto radial = [&](int32_t degrees, int32_t *r_x, int32_t *r_y, bool *r_sine_zero) {
    const double radians = degrees * M_PI / 180.0;
    const int64_t dx = int64_t(std::trunc(std::cos(radians) * width));
    const int64_t dy = int64_t(std::trunc(std::sin(radians) * height));
    *r_x = int32_t(cx + dx);
    *r_y = int32_t(cy - dy);
    *r_sine_zero = dy == 0;
  };
  bool sine_zero;
  radial(start_angle, &arc.start_x, &arc.start_y, &sine_zero);
  radial(end_angle, &arc.end_x, &arc.end_y, &sine_zero);
  // The two radials never meet on the vertical axis.
  if (sine_zero && arc.end_x == cx) ++arc.end_y;
  arc.kind = filled ? QdUiPrintArc::kPie : QdUiPrintArc::kArc;
  return arc;
}
