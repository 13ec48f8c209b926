// Pixel services shared by stack windows, themes, clipboard images and printing: transparency
// of 32-bit pixels (0xAARRGGBB, premultiplied), flattening partial alpha onto white, alpha
// recovered from a drawing made on black and on white, a window region from alpha, the
// application of a window's alpha mask, the 16-bit rectangles of a region, and the points of
// an arc drawn for printing.
#pragma once

#include <stdint.h>

#include <vector>

#include "graphics/graphics.h"

struct QdUiTransparency {
  bool has_transparency;   // some alpha below 255
  bool has_partial_alpha;  // some alpha strictly between 0 and 255
};

QdUiTransparency QdUiRasterGetTransparency(const QdGRaster &raster);
// Every pixel onto white: alpha 0 becomes white, partial alpha adds 255 - alpha to each
// premultiplied channel, and every pixel ends opaque.
void QdUiRasterFlattenOntoWhite(QdGRaster *raster);
// Alpha from the same drawing on black and on white: 255 - (red on white - red on black),
// with the colours of the black-backed drawing. The output raster has their size.
QdUiTransparency QdUiRasterAlphaFromBlackAndWhite(const QdGRaster &on_black,
                                                  const QdGRaster &on_white, QdGRaster *r_output);
// The pixels of nonzero alpha (the top byte of 32-bit pixels, or the bytes of an A8 raster) as
// a region of one-row runs; an empty region for none.
bool QdUiRegionCreateFromAlpha(const QdGRaster &raster, QdGRegionRef *r_region);
// Places the A8 mask at the offset: pixels outside it become transparent, those inside take
// the mask byte as alpha with each channel scaled by it; the raster becomes premultiplied.
void QdUiRasterApplyMask(QdGRaster *raster, const QdGRaster &mask, int32_t dx, int32_t dy);
// Zero-fills the part of the rectangle inside the raster.
void QdUiRasterClearRect(QdGRaster *raster, const QdGIntegerRectangle &rect);
// The region's rectangles in 16-bit coordinates: x and y clamped to [-32768, 32767], width
// and height to [0, 65535].
bool QdUiRegionGetRectangles(QdGRegionRef region, std::vector<QdRectangle> *r_rectangles);

// An arc or pie for the print renderer, angles in degrees counter-clockwise from the x axis.
struct QdUiPrintArc {
  enum Kind : uint8_t { kNothing, kEllipse, kArc, kPie } kind;
  int32_t left, top, right, bottom;
  int32_t start_x, start_y, end_x, end_y;
};
QdUiPrintArc QdUiComputePrintArc(bool filled, int32_t left, int32_t top, int32_t right,
                                 int32_t bottom, int32_t start_angle, int32_t end_angle);
