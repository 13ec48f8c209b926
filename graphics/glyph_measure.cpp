// Measuring text through the glyph-run layout: the pen advance summed over the runs, kept in
// a cache table of its own keyed like the platform text's widths, and the requested face's
// ascent and descent from HarfBuzz.
#include <stdlib.h>
#include <string.h>

#include "graphics/cache_table.h"
#include "graphics/glyph_fonts.h"
#include "graphics/text_layout.h"

namespace {

constexpr uint32_t kRunCacheSlots = 65535;
constexpr uint32_t kRunCacheEntries = 32767;
constexpr uint32_t kRunCacheBudget = 0xffff00;
constexpr uint32_t kLongestCachedRun = 65535;

// Made on first use; emptied whenever the faces change.
QdGCacheTable *gRunWidthCache = nullptr;

bool AddAdvances(void *context, const QdGGlyphRun *run) {
  double &width = *static_cast<double *>(context);
  for (uint32_t g = 0; g < run->glyphCount; g++) width += run->advances[g];
  return true;
}

float LayOutWidth(const char16_t *text, uint32_t length, const QdGFont &font) {
  double width = 0;
  if (!QdGTextLayout(text, length, font, AddAdvances, &width)) return 0;
  return float(width);
}

}  // namespace

void QdGTextRunWidthCacheFlush() {
  QdGCacheTableDestroy(gRunWidthCache);
  gRunWidthCache = nullptr;
}

float QdGTextMeasureRunWidth(const char16_t *text, uint32_t length, const QdGFont &font) {
  if (text == nullptr || length < 2 || font.fid == nullptr) return 0;
  if (gRunWidthCache == nullptr &&
      !QdGCacheTableCreate(kRunCacheSlots, kRunCacheEntries, kRunCacheBudget, &gRunWidthCache))
    gRunWidthCache = nullptr;
  if (length > kLongestCachedRun || gRunWidthCache == nullptr)
    return LayOutWidth(text, length, font);
  uint32_t key_length;
  uint8_t *key = QdGTextCacheKeyCreate(text, length, font, {1, 0, 0, 1, 0, 0}, &key_length);
  if (key == nullptr) return LayOutWidth(text, length, font);
  if (const void *stored = QdGCacheTableGet(gRunWidthCache, key, key_length)) {
    free(key);
    float width;
    memcpy(&width, stored, sizeof width);
    return width;
  }
  float width = LayOutWidth(text, length, font);
  QdGCacheTableSet(gRunWidthCache, key, key_length, &width, sizeof width);
  return width;
}

bool QdGTextGetFontExtents(const QdGFont &font, float *r_ascent, float *r_descent) {
  *r_ascent = *r_descent = 0;
  QdGFallbackList *list = QdGFallbackListForFont(font);
  QdGGlyphFont *face =
      list != nullptr ? QdGFallbackCandidateGetFont(&list->candidates[0]) : nullptr;
  if (face == nullptr) return false;
  hb_font_extents_t extents;
  if (!hb_font_get_h_extents(face->shaper, &extents)) return false;
  // The shaper's scale is the layout height in its units; the font's size is in pixels.
  const double scale = double(font.size) / (kQdGLayoutHeight * kQdGLayoutUnitsPerPixel);
  *r_ascent = float(extents.ascender * scale);
  *r_descent = float(-extents.descender * scale);
  return true;
}
