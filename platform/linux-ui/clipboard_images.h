// The bitmap forms clipboard and drag data exchange, made from the engine's 32-bit pixels
// (0xAARRGGBB words, premultiplied): the DIB of a drag image (with alpha, or colour-keyed for
// systems that show no alpha), the 24-bit DIB composited over white and the version-5 DIB that
// keeps alpha. Every DIB is little-endian bytes as BMP files carry them after the file header.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "graphics/graphics.h"

// The colour that marks transparent pixels of a colour-keyed drag image.
constexpr uint32_t kQdDragImageColorKey = 0x00010101;

// The drag-image DIB, rows top-down (negative height). With alpha: a 108-byte header with the
// channel masks and the pixels as they are. Without: a 40-byte header and each pixel composited
// over white channel by channel (c + 255 - a); transparent pixels become the key, and a visible
// pixel that would equal the key becomes 0x020202. False when the size does not fit 32 bits.
bool QdImageBitmapToDragDib(const QdGRaster &bitmap, bool with_alpha, std::string *r_dib);
// A colour-keyed drag pixel: the key for alpha 0, else the pixel over white per channel.
uint32_t QdImageDragPixelColorKeyed(uint32_t pixel);

// The 24-bit DIB: a 40-byte header, rows bottom-up of blue, green, red padded to four bytes,
// each channel composited over white (c + 255 - a, premultiplied).
bool QdClipboardBitmapToDib24(const QdGRaster &bitmap, std::string *r_dib);
// The version-5 DIB: a 124-byte header with the channel masks and the Windows colour space,
// rows bottom-up of the pixels unchanged.
bool QdClipboardBitmapToDibV5(const QdGRaster &bitmap, std::string *r_dib);
// The version-5 DIB of the first frame of a PNG, GIF or JPEG file; false when it does not
// decode, or when its DIB would pass 256 MiB. A PNG whose header reads decodes even when its
// image data stops early; the rows it lacks are transparent.
bool QdClipboardImageFileToDibV5(const uint8_t *bytes, size_t count, std::string *r_dib);
// The same answer without the DIB: the file is decoded and its pixels dropped as they come,
// unless the quick test below is sure of it.
bool QdClipboardImageFileDecodes(const uint8_t *bytes, size_t count);
// A quick test that a PNG decodes, without rebuilding its rows, for the plainest files only:
// true when the file is complete and without a palette or interlacing, holds only IHDR, at most
// one well-formed sBIT before the image data, consecutive IDAT chunks and an empty IEND with
// nothing after it, every CRC is right, the zlib stream (32 KiB window, no dictionary) is whole,
// its Adler-32 right and exactly as long as the rows, every row's filter type is known, and the
// picture is within the decoder's size limits and the DIB's. False says only that the full
// decode must answer.
bool QdClipboardPlainPngDecodes(const uint8_t *bytes, size_t count);
