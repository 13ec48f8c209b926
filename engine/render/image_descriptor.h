// What an image object hands the drawing context to draw: the pixels, an optional transform
// and centre rectangle, the filter, the density of the pixels and, for printers, the compressed
// bytes the pixels were decoded from.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

enum : uint8_t {
  kQdImageDescriptorHasTransform = 1 << 0,
  kQdImageDescriptorHasCentre = 1 << 1,
};

// What the compressed bytes of a descriptor are.
enum : uint32_t {
  kQdImageDataNone = 0,
  kQdImageDataPng = 1,
  kQdImageDataGif = 2,
  kQdImageDataJpeg = 3,
};

struct QdImageDescriptor {
  uint8_t flags;
  QdGAffineTransform transform;
  QdGRectangle centre;
  QdGImageFilter filter;
  float xScale, yScale;  // image pixels per logical unit; 0 means 1
  QdGImageRef image;     // not retained
  uint32_t dataKind;     // set only when printing
  const void *data;      // not owned
  uint32_t dataLength;
};
