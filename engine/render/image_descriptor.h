// What an image object hands the drawing context to draw: the pixels, an optional transform
// and centre rectangle, the filter and the density of the pixels.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

enum : uint8_t {
  kQdImageDescriptorHasTransform = 1 << 0,
  kQdImageDescriptorHasCentre = 1 << 1,
};

struct QdImageDescriptor {
  uint8_t flags;
  QdGAffineTransform transform;
  QdGRectangle centre;
  QdGImageFilter filter;
  float xScale, yScale;  // image pixels per logical unit; 0 means 1
  QdGImageRef image;     // not retained
};
