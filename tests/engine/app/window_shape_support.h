// The image a shaped stack window takes its shape from in the tests: id 7 names it, and it is
// drawn at whatever size the stack asks for.
#pragma once

#include <stdint.h>

#include <utility>
#include <vector>

#include "engine/render/render.h"
#include "tests/engine/object/test_objects.h"

// A picture whose left half is opaque and right half transparent: a region picture, or with
// `partial` a mask picture whose first pixel is half transparent. Its size is its rectangle's.
class ShapeImages : public QdPatternImages {
 public:
  QdObject *resolveImageById(QdObject *, uint32_t id) override {
    return id == 7 ? &image : nullptr;
  }
  bool lockBitmapAtSize(QdObject *, uint32_t width, uint32_t height, QdGRaster *r_bitmap) override {
    sizes.emplace_back(width, height);
    pixels.assign(size_t(width) * height, 0xFF202020);
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = width / 2; x < width; ++x) pixels[size_t(y) * width + x] = 0;
    if (partial) pixels[0] = 0x80101010;
    *r_bitmap = {kQdGRasterFormatPremultipliedARGB, width, height, width * 4, pixels.data()};
    return true;
  }

  TestButton image;
  bool partial = false;
  std::vector<uint32_t> pixels;
  std::vector<std::pair<uint32_t, uint32_t>> sizes;
};
