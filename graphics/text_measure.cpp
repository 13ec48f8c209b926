// Measuring and drawing runs of text: widths through the width cache keyed by the text, the
// font's identity and the transform's linear part; ink bounds; and glyph runs drawn with the
// context's fill attributes through cairo_show_glyphs.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "graphics/context_record.h"
#include "graphics/library_state.h"
#include "graphics/text_layout.h"

namespace {

constexpr uint32_t kTextCacheSlots = 65535;
constexpr uint32_t kTextCacheEntries = 32767;
constexpr uint32_t kTextCacheBudget = 0xffff00;
constexpr uint32_t kLongestCachedText = 65535;

void Put(uint8_t **cursor, const void *bytes, size_t count) {
  memcpy(*cursor, bytes, count);
  *cursor += count;
}

size_t FamilyLength(const QdGFont &font) {
  return font.fid->family != nullptr ? strnlen(font.fid->family, 1024) : 0;
}

size_t KeyLength(uint32_t length, const QdGFont &font) {
  return size_t(length) + 4 + 2 + FamilyLength(font) + 2 + 1 + 4 + 2 + 16;
}

// The key: the text; its byte length; the family, weight, slant and pixel size of the face;
// the size word with the two flags; the transform's a, b, c and d. Translation is left out.
// The buffer holds KeyLength bytes.
void WriteKey(const char16_t *text, uint32_t length, const QdGFont &font,
              const QdGAffineTransform &t, uint8_t *cursor) {
  const QdGFontDescriptor &d = *font.fid;
  size_t family_length = FamilyLength(font);
  Put(&cursor, text, length);
  Put(&cursor, &length, 4);
  uint16_t family_count = uint16_t(family_length);
  Put(&cursor, &family_count, 2);
  Put(&cursor, d.family, family_length);
  Put(&cursor, &d.weight, 2);
  uint8_t slant = uint8_t((d.italic ? 1 : 0) | (d.oblique ? 2 : 0));
  Put(&cursor, &slant, 1);
  Put(&cursor, &d.pixelSize, 4);
  uint16_t size_word = uint16_t((font.size & 0x3fff) | (font.fixedAdvance != 0 ? 0x4000 : 0) |
                                (font.printerFont ? 0x8000 : 0));
  Put(&cursor, &size_word, 2);
  const float linear[4] = {t.a, t.b, t.c, t.d};
  Put(&cursor, linear, 16);
}

// Shaped texts drawn lately, keyed by the text, the face and the direction, so a view that
// redraws the same lines every frame shapes each of them, and walks its glyphs, once. At most
// kLayoutCacheEntries are kept; the least recently drawn goes first.
constexpr size_t kLayoutCacheEntries = 256;
constexpr uint32_t kLongestCachedLayout = 4096;

// A shaped text: its layout, and the layout's glyphs, which borrow their fonts from it.
struct ShapedText {
  PangoLayout *layout = nullptr;
  std::vector<QdGPlacedGlyph> glyphs;
  ShapedText() = default;
  ShapedText(const ShapedText &) = delete;
  ShapedText &operator=(const ShapedText &) = delete;
  ~ShapedText() {
    if (layout != nullptr) g_object_unref(layout);
  }
};

using ShapedTextPtr = std::unique_ptr<ShapedText>;

struct CachedLayout {
  ShapedTextPtr shaped;
  uint64_t lastUse;
};

std::unordered_map<std::string, CachedLayout> &LayoutCache() {
  static auto *cache = new std::unordered_map<std::string, CachedLayout>();
  return *cache;
}

uint64_t gLayoutClock = 0;

void EvictLeastRecentLayout(std::unordered_map<std::string, CachedLayout> &cache) {
  auto oldest = cache.begin();
  for (auto it = cache.begin(); it != cache.end(); ++it)
    if (it->second.lastUse < oldest->second.lastUse) oldest = it;
  cache.erase(oldest);
}

ShapedTextPtr Shape(const char16_t *text, uint32_t length, const QdGFont &font,
                    bool right_to_left) {
  PangoLayout *layout = QdGTextLayoutCreate(text, length, font, right_to_left);
  if (layout == nullptr) return nullptr;
  auto shaped = std::make_unique<ShapedText>();
  shaped->layout = layout;
  QdGTextLayoutGetGlyphs(layout, &shaped->glyphs);
  return shaped;
}

// The shaped text, from the cache or shaped and kept there, owned by the cache until it next
// changes; a text too long to keep is shaped into *r_uncached.
const ShapedText *ShapeForDrawing(const char16_t *text, uint32_t length, const QdGFont &font,
                                  bool right_to_left, ShapedTextPtr *r_uncached) {
  if (length > kLongestCachedLayout) {
    *r_uncached = Shape(text, length, font, right_to_left);
    return r_uncached->get();
  }
  // One key buffer for every lookup, so a hit allocates nothing.
  static auto *key = new std::string();
  key->resize(KeyLength(length, font) + 1);
  WriteKey(text, length, font, QdGAffineTransform{1, 0, 0, 1, 0, 0},
           reinterpret_cast<uint8_t *>(key->data()));
  key->back() = right_to_left ? 'r' : 'l';
  auto &cache = LayoutCache();
  auto found = cache.find(*key);
  if (found != cache.end()) {
    found->second.lastUse = ++gLayoutClock;
    return found->second.shaped.get();
  }
  ShapedTextPtr shaped = Shape(text, length, font, right_to_left);
  if (shaped == nullptr) return nullptr;
  if (cache.size() >= kLayoutCacheEntries) EvictLeastRecentLayout(cache);
  const ShapedText *kept = shaped.get();
  cache.emplace(*key, CachedLayout{std::move(shaped), ++gLayoutClock});
  return kept;
}

}  // namespace

void QdGTextLayoutCacheFlush() {
  LayoutCache().clear();
}

uint8_t *QdGTextCacheKeyCreate(const char16_t *text, uint32_t length, const QdGFont &font,
                               const QdGAffineTransform &t, uint32_t *r_length) {
  size_t total = KeyLength(length, font);
  uint8_t *key = static_cast<uint8_t *>(malloc(total));
  if (key == nullptr) return nullptr;
  WriteKey(text, length, font, t, key);
  *r_length = uint32_t(total);
  return key;
}

void QdGTextWidthCacheFlush() {
  // Fonts changed: shaped layouts go with the measured widths.
  QdGTextLayoutCacheFlush();
  QdGCacheTableDestroy(gTextWidthCache);
  gTextWidthCache = nullptr;
  if (!QdGCacheTableCreate(kTextCacheSlots, kTextCacheEntries, kTextCacheBudget,
                           &gTextWidthCache))
    gTextWidthCache = nullptr;
}

float QdGContextMeasurePlatformTextUncached(QdGContextRef, const char16_t *text, uint32_t length,
                                            const QdGFont &font, QdGAffineTransform) {
  if (text == nullptr || length < 2) return 0;
  PangoLayout *layout = QdGTextLayoutCreate(text, length, font, false);
  if (layout == nullptr) return 0;
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return float(logical.width) / PANGO_SCALE;
}

float QdGContextMeasurePlatformText(QdGContextRef ctx, const char16_t *text, uint32_t length,
                                    const QdGFont &font, QdGAffineTransform transform) {
  if (text == nullptr || length == 0 || font.fid == nullptr) return 0;
  if (length > kLongestCachedText || gTextWidthCache == nullptr)
    return QdGContextMeasurePlatformTextUncached(ctx, text, length, font, transform);
  uint32_t key_length;
  uint8_t *key = QdGTextCacheKeyCreate(text, length, font, transform, &key_length);
  if (key == nullptr) return QdGContextMeasurePlatformTextUncached(ctx, text, length, font, transform);
  const void *stored = QdGCacheTableGet(gTextWidthCache, key, key_length);
  if (stored != nullptr) {
    free(key);
    float width;
    memcpy(&width, stored, 4);
    return width;
  }
  float width = QdGContextMeasurePlatformTextUncached(ctx, text, length, font, transform);
  QdGCacheTableSet(gTextWidthCache, key, key_length, &width, 4);
  return width;
}

bool QdGContextMeasurePlatformTextImageBounds(QdGContextRef, const char16_t *text,
                                              uint32_t length, const QdGFont &font,
                                              QdGAffineTransform, QdGRectangle *r_bounds) {
  if (text == nullptr) return false;
  PangoLayout *layout = QdGTextLayoutCreate(text, length, font, false);
  if (layout == nullptr) return false;
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  int baseline = pango_layout_get_baseline(layout);
  g_object_unref(layout);
  *r_bounds = {{float(logical.x) / PANGO_SCALE, -float(baseline) / PANGO_SCALE},
               {float(logical.width) / PANGO_SCALE, float(logical.height) / PANGO_SCALE}};
  return true;
}

void QdGTextLayoutGetGlyphs(PangoLayout *layout, std::vector<QdGPlacedGlyph> *r_glyphs) {
  int baseline = pango_layout_get_baseline(layout);
  PangoLayoutIter *iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun *run = pango_layout_iter_get_run_readonly(iter);
    if (run == nullptr) continue;
    PangoRectangle logical;
    pango_layout_iter_get_run_extents(iter, nullptr, &logical);
    double run_y = double(pango_layout_iter_get_baseline(iter) - baseline) / PANGO_SCALE;
    cairo_scaled_font_t *font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font));
    PangoGlyphString *glyphs = run->glyphs;
    int x = logical.x;
    for (int i = 0; i < glyphs->num_glyphs; i++) {
      const PangoGlyphInfo &info = glyphs->glyphs[i];
      bool drawn = info.glyph != PANGO_GLYPH_EMPTY && !(info.glyph & PANGO_GLYPH_UNKNOWN_FLAG);
      if (drawn && font != nullptr) {
        r_glyphs->push_back({font, info.glyph,
                             double(x + info.geometry.x_offset) / PANGO_SCALE,
                             run_y + double(info.geometry.y_offset) / PANGO_SCALE,
                             run->item->offset + glyphs->log_clusters[i]});
      }
      x += info.geometry.width;
    }
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
}

namespace {

struct GlyphCoverage : QdGCoverage {
  const std::vector<QdGPlacedGlyph> &glyphs;
  QdGPoint origin;
  QdGAffineTransform device;
  GlyphCoverage(const std::vector<QdGPlacedGlyph> &g, QdGPoint o, QdGAffineTransform d)
      : glyphs(g), origin(o), device(d) {}

  void draw(cairo_t *cairo) const override {
    if (!QdGTransformIsInvertible(device) || !isfinite(origin.x) || !isfinite(origin.y)) return;
    // Glyphs scaled beyond what a font rasteriser renders are not drawn.
    double det = fabs(double(device.a) * device.d - double(device.b) * device.c);
    if (!(det > 1e-6 && det < 1e6)) return;
    cairo_matrix_t m;
    cairo_matrix_init(&m, device.a, device.b, device.c, device.d, device.tx, device.ty);
    cairo_set_matrix(cairo, &m);
    // One buffer for every run drawn, so drawing allocates nothing once it has grown.
    static auto *run_buffer = new std::vector<cairo_glyph_t>();
    std::vector<cairo_glyph_t> &run = *run_buffer;
    for (size_t i = 0; i < glyphs.size();) {
      cairo_scaled_font_t *font = glyphs[i].font;
      run.clear();
      for (; i < glyphs.size() && glyphs[i].font == font; i++)
        run.push_back({glyphs[i].index, origin.x + glyphs[i].x, origin.y + glyphs[i].y});
      cairo_set_scaled_font(cairo, font);
      cairo_show_glyphs(cairo, run.data(), int(run.size()));
    }
    cairo_identity_matrix(cairo);
  }
};

}  // namespace

void QdGContextDrawPlatformText(QdGContextRef ctx, const char16_t *text, uint32_t length,
                                QdGPoint origin, const QdGFont &font, bool right_to_left) {
  if (!QdGContextIsUsable(ctx) || text == nullptr || length < 2) return;
  // Drawing calls nothing that changes the cache, so the cached text outlives the draw.
  ShapedTextPtr uncached;
  const ShapedText *shaped = ShapeForDrawing(text, length, font, right_to_left, &uncached);
  if (shaped == nullptr) return;
  GlyphCoverage coverage(shaped->glyphs, origin, QdGContextStateDeviceTransform(ctx->state));
  if (!QdGContextDrawCoverage(ctx, QdGPaintRole::kFill, coverage)) ctx->isValid = false;
}
