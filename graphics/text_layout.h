// Private to the graphics library: Pango layouts of single-line runs and their glyphs, shared
// by measuring and drawing.
#pragma once

#include <pango/pangocairo.h>

#include <vector>

#include "graphics/platform_text.h"

struct QdGPlacedGlyph {
  cairo_scaled_font_t *font;  // borrowed from the layout
  unsigned long index;
  double x, y;                // relative to the baseline origin
  int cluster;                // byte offset of the glyph's text in the UTF-8 run
};

// A layout of the text in the font (the private collection first), or null. The caller
// releases it with g_object_unref.
PangoLayout *QdGTextLayoutCreate(const char16_t *text, uint32_t length, const QdGFont &font,
                                 bool right_to_left);
// The glyphs of a layout in visual order, positioned from the baseline origin.
void QdGTextLayoutGetGlyphs(PangoLayout *layout, std::vector<QdGPlacedGlyph> *r_glyphs);
// The private collection's fontconfig configuration when the family is one of its fonts, else
// null, which fontconfig takes for the system's.
struct _FcConfig;
_FcConfig *QdGTextConfigForFamily(const char *family);
// Forgets the measured widths and the shaped layouts (fonts changed).
void QdGTextWidthCacheFlush();
// Forgets the shaped layouts kept for drawing.
void QdGTextLayoutCacheFlush();
// A width cache's key (from malloc) for the text in the font under the transform's linear
// part; null when memory runs out.
uint8_t *QdGTextCacheKeyCreate(const char16_t *text, uint32_t length, const QdGFont &font,
                               const QdGAffineTransform &transform, uint32_t *r_length);
