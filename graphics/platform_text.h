// Fonts and platform text: a private collection of font files registered at run time, the
// family list, and measuring and drawing single-line runs of UTF-16 text through Pango, with
// a cache of measured widths.
#pragma once

#include <stdint.h>

#include "foundation/api/base.h"
#include "graphics/context.h"

extern "C" {

// What selects a face: the family (UTF-8, NUL-terminated, kept by the caller), the weight
// (100-1000, 400 regular), the slant and the size in pixels.
struct QdGFontDescriptor {
  const char *family;
  uint16_t weight;
  bool italic;
  bool oblique;
  float pixelSize;
};

// The font handed to every text call. fixedAdvance and printerFont only tell cache keys apart.
struct QdGFont {
  const QdGFontDescriptor *fid;
  uint16_t size;
  uint16_t fixedAdvance;
  float ascent, descent, leading;
  bool printerFont;
};

bool QdGPlatformInitialize();
void QdGPlatformFinalize();
bool QdGFontAddPlatformFileResource(QdStringRef path);
bool QdGFontRemovePlatformFileResource(QdStringRef path);
// Family names of the system's fonts, then of the registered ones (duplicates kept).
bool QdGFontGetPlatformFontList(QdProperListRef *r_list);

// Lengths are in bytes of UTF-16; ctx may be null when measuring.
float QdGContextMeasurePlatformText(QdGContextRef ctx, const char16_t *text, uint32_t length,
                                    const QdGFont &font, QdGAffineTransform transform);
float QdGContextMeasurePlatformTextUncached(QdGContextRef ctx, const char16_t *text,
                                            uint32_t length, const QdGFont &font,
                                            QdGAffineTransform transform);
// The box of the text relative to its baseline origin.
bool QdGContextMeasurePlatformTextImageBounds(QdGContextRef ctx, const char16_t *text,
                                              uint32_t length, const QdGFont &font,
                                              QdGAffineTransform transform,
                                              QdGRectangle *r_bounds);
// Draws with the fill attributes, origin at (x, baseline y).
void QdGContextDrawPlatformText(QdGContextRef ctx, const char16_t *text, uint32_t length,
                                QdGPoint origin, const QdGFont &font, bool right_to_left);

}  // extern "C"
