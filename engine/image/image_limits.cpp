// The decoder limits, with the size checks every loader makes in 64 bits.
#include "engine/image/image_limits.h"

namespace {
QdImageLimits gLimits = kQdImageDefaultLimits;
}

const QdImageLimits &QdImageGetLimits() {
  return gLimits;
}

void QdImageSetLimits(const QdImageLimits &limits) {
  gLimits = limits;
}

bool QdImageFrameSizeAllowed(uint64_t width, uint64_t height) {
  if (width == 0 || height == 0) return false;
  if (width > gLimits.maxSide || height > gLimits.maxSide) return false;
  return width * height <= gLimits.maxFramePixels && width * height * 4 <= gLimits.maxPictureBytes;
}

bool QdImagePictureSizeAllowed(uint64_t width, uint64_t height, uint64_t count) {
  if (!QdImageFrameSizeAllowed(width, height)) return false;
  // Sides are at most 2^15 each, so the frame's bytes fit in 32 bits and the product with any
  // count below 2^32 fits in 64.
  return count <= UINT32_MAX && width * height * 4 * count <= gLimits.maxPictureBytes;
}
