// The geometry and colour records of objects: 16-bit rectangles and points (right and bottom
// edges exclusive) and 16-bit-per-component colours.
#pragma once

#include <stdint.h>

struct QdRectangle {
  int16_t x;
  int16_t y;
  uint16_t width;
  uint16_t height;
};

struct QdPoint {
  int16_t x;
  int16_t y;
};

struct QdColor {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
};
