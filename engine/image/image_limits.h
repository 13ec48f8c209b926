// The limits every decoder holds a picture to before it allocates: a side, the pixels of one
// frame, the bytes of all frames of one picture, progressive JPEG scans and XPM colours. Tests
// and fuzz targets lower them through QdImageSetLimits.
#pragma once

#include <cstdint>

struct QdImageLimits {
  uint32_t maxSide;
  uint64_t maxFramePixels;
  uint64_t maxPictureBytes;
  uint32_t maxJpegScans;
  uint32_t maxXpmColors;
};

inline constexpr QdImageLimits kQdImageDefaultLimits = {32767, uint64_t(1) << 27, uint64_t(1) << 30,
                                                        1000, 65536};

const QdImageLimits &QdImageGetLimits();
void QdImageSetLimits(const QdImageLimits &limits);

// Whether one frame of this size may be made: both sides above 0 and within the side limit, and
// the pixel count within the frame limit.
bool QdImageFrameSizeAllowed(uint64_t width, uint64_t height);
// Whether count frames of this size, all kept, stay within the picture limit.
bool QdImagePictureSizeAllowed(uint64_t width, uint64_t height, uint64_t count);
