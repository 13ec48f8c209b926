// Text laid out into glyph runs, for the outputs that place glyphs themselves (printing, PDF):
// the text is split by direction and script, each cluster goes to the first font of the
// requested face's fallback list that has all its characters, and the pieces are shaped and
// reported run by run in visual order with their fonts, glyphs, positions and clusters.
#pragma once

#include <stdint.h>

#include "graphics/platform_text.h"

typedef struct _cairo_font_face cairo_font_face_t;

extern "C" {

// One face of a font file, cached for the life of the text platform; borrowed by runs.
typedef struct QdGGlyphFont *QdGGlyphFontRef;

struct QdGPositionedGlyph {
  uint32_t id;  // the glyph's index in its font file
  double x, y;  // from the text's origin on the baseline, y downwards, in pixels
};

// A run: one font and one bidi level. Characters are in logical order; glyphs and advances in
// visual order (left to right). clusters[i] is the index of the glyph that starts character
// i's cluster: for a right-to-left run, the rightmost glyph of the cluster.
struct QdGGlyphRun {
  const char16_t *characters;
  const uint32_t *clusters;
  uint32_t characterCount;
  const QdGPositionedGlyph *glyphs;
  const double *advances;  // in pixels
  uint32_t glyphCount;
  uint8_t level;  // even left to right, odd right to left
  QdGGlyphFontRef font;
};

// Answers false to stop the walk.
typedef bool (*QdGGlyphRunCallback)(void *context, const QdGGlyphRun *run);

// Lays out length bytes of UTF-16 in the font, on a left-to-right paragraph, and calls the
// callback once per run in visual order; the run's arrays live until the callback returns.
// False when the font has no face, a step fails, or the callback stops the walk.
bool QdGTextLayout(const char16_t *text, uint32_t length, const QdGFont &font,
                   QdGGlyphRunCallback callback, void *context);
// Forgets every cached face and fallback list (fonts changed, or the platform stops).
void QdGTextLayoutFinalize();

// The advance width in pixels of length bytes of UTF-16 laid out in the font, as the runs
// above place it; kept in a cache by text and font, so a repeated text is not laid out again.
// 0 for empty text or a font without a face.
float QdGTextMeasureRunWidth(const char16_t *text, uint32_t length, const QdGFont &font);
// The ascent and descent in pixels of the face the font asks for (its fallback list's first),
// both positive; false and zeros when there is no face.
bool QdGTextGetFontExtents(const QdGFont &font, float *r_ascent, float *r_descent);

// The face's Cairo font face (borrowed), to draw its glyphs at any size; null when Cairo
// cannot make one.
cairo_font_face_t *QdGGlyphFontGetCairoFace(QdGGlyphFontRef font);
// The font file (UTF-8 path) and the face's index in it.
const char *QdGGlyphFontGetFile(QdGGlyphFontRef font);
uint32_t QdGGlyphFontGetFaceIndex(QdGGlyphFontRef font);
// The face's family name (UTF-8).
const char *QdGGlyphFontGetFamily(QdGGlyphFontRef font);

}  // extern "C"
