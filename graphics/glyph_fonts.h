// Private to the graphics library: the faces text layout shapes with, cached per font file and
// face index, and each requested font's fallback list (the face fontconfig matches, then the
// faces it sorts after it), cached per family, weight and slant.
#pragma once

#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <string>
#include <vector>

#include "graphics/glyph_runs.h"

// Faces are shaped at a height of 256 pixels in 1/64 pixel units, whatever the size asked for;
// positions are scaled to the requested size only when a run is reported.
constexpr int kQdGLayoutHeight = 256;
constexpr int kQdGLayoutUnitsPerPixel = 64;

struct QdGGlyphFont {
  std::string file;
  uint32_t index = 0;
  std::string family;
  hb_font_t *shaper = nullptr;
  cairo_font_face_t *cairoFace = nullptr;  // made when first asked for
};

struct QdGFallbackCandidate {
  FcPattern *pattern;  // the face as fontconfig prepared it; owned by the list
  FcCharSet *charset;  // borrowed from the pattern; null when it has none
  QdGGlyphFont *font;  // made when first chosen
};

struct QdGFallbackList {
  std::vector<QdGFallbackCandidate> candidates;
};

// The fallback list of the font, cached; null when fontconfig finds no face at all.
QdGFallbackList *QdGFallbackListForFont(const QdGFont &font);
// Whether the face has every character of the cluster that needs a glyph of its own.
bool QdGFallbackCandidateCovers(const QdGFallbackCandidate &candidate, const char16_t *text,
                                uint32_t start, uint32_t end);
// The candidate's face, made on first use; null when its file cannot be read.
QdGGlyphFont *QdGFallbackCandidateGetFont(QdGFallbackCandidate *candidate);
// Forgets the widths QdGTextMeasureRunWidth keeps (faces changed).
void QdGTextRunWidthCacheFlush();
