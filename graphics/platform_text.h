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
// The sizes the family (UTF-8) can be drawn at, one a line: "0" when a face is scalable, else
// the pixel sizes of its fixed faces, ascending; empty when no face has that family.
bool QdGFontCopyPlatformFontSizes(const char *family, QdStringRef *r_sizes);
// The Windows character-set number a face of the family stands for: 0 (ANSI) when it has
// Latin letters or is unknown, else that of the first script it covers among Japanese (128),
// traditional Chinese (136), Korean (129), simplified Chinese (134), Arabic (178), Hebrew
// (177), Greek (161), Thai (222) and Russian (204).
uint32_t QdGFontGetPlatformFontCharset(const char *family);

// Whether fontconfig has a face of the family (UTF-8), in the private collection or the
// system's.
bool QdGFontHasPlatformFamily(const char *family);
// A face's design metrics scaled to the descriptor's pixel size, as whole pixels: the
// ascender and descender (positive below the baseline), the gap advised between lines, the em
// size and the average character width. The face is the one fontconfig matches for the
// family, weight and slant; false when none can be read.
struct QdGFontPlatformMetrics {
  int32_t ascender, descender, lineGap, emSize, averageWidth;
};
bool QdGFontGetPlatformMetrics(const QdGFontDescriptor &face, QdGFontPlatformMetrics *r_metrics);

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
