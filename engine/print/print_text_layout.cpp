// Shaping text for the PDF writer through the graphics library's text layout: each run's face
// becomes a Cairo scaled font at the run's size, and its glyphs are handed over in the order of
// the text, each knowing where its cluster starts.
#include "engine/print/print_text_layout.h"

#include <cairo.h>
#include <unicode/utf16.h>

#include <algorithm>

#include "engine/object/object.h"
#include "graphics/graphics.h"

namespace {

// Text drawn without a font prints in this face.
constexpr uint16_t kDefaultSize = 12;
constexpr const char *kDefaultFamily = "DejaVu Sans";

void AppendUtf8(uint32_t c, std::string &out) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xc0 | c >> 6), out += char(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += char(0xe0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3f));
    out += char(0x80 | (c & 0x3f));
  } else {
    out += char(0xf0 | c >> 18), out += char(0x80 | (c >> 12 & 0x3f));
    out += char(0x80 | (c >> 6 & 0x3f)), out += char(0x80 | (c & 0x3f));
  }
}

cairo_scaled_font_t *ScaledFont(QdGGlyphFontRef font, double size) {
  cairo_font_face_t *face = QdGGlyphFontGetCairoFace(font);
  if (face == nullptr) return nullptr;
  cairo_matrix_t matrix, identity;
  cairo_matrix_init_scale(&matrix, size, size);
  cairo_matrix_init_identity(&identity);
  // Unhinted, so the glyphs sit where the layout placed them.
  cairo_font_options_t *options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t *scaled = cairo_scaled_font_create(face, &matrix, &identity, options);
  cairo_font_options_destroy(options);
  if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(scaled);
    return nullptr;
  }
  return scaled;
}

// What the runs are collected into, and the size their faces are scaled to.
struct Collected {
  std::vector<QdPrintGlyphRun> *runs;
  double size;
};

// Turns one run of the layout into a writer's run: the characters that start a cluster are
// those whose first glyph differs from the character before's, every glyph takes the cluster
// it was shaped in, and a right-to-left run's glyphs are reversed into the text's order.
bool AddRun(void *context, const QdGGlyphRun *run) {
  auto *collected = static_cast<Collected *>(context);
  std::vector<QdPrintGlyphRun> *runs = collected->runs;
  QdPrintGlyphRun out;
  out.size = collected->size;
  out.font = ScaledFont(run->font, out.size);
  if (out.font == nullptr) return false;
  bool rightToLeft = (run->level & 1) != 0;
  std::vector<uint32_t> starts;
  // The first character of each cluster by its first glyph, sorted by glyph.
  std::vector<std::pair<uint32_t, uint32_t>> byGlyph;
  for (uint32_t i = 0; i < run->characterCount; ++i) {
    if (i > 0 && run->clusters[i] == run->clusters[i - 1]) continue;
    starts.push_back(i);
    byGlyph.push_back({run->clusters[i], i});
  }
  std::sort(byGlyph.begin(), byGlyph.end());
  for (uint32_t g = 0; g < run->glyphCount; ++g) {
    // Left to right a cluster's glyphs follow its first glyph; right to left they precede it.
    uint32_t cluster = 0;
    if (!byGlyph.empty() && rightToLeft) {
      auto at = std::lower_bound(byGlyph.begin(), byGlyph.end(), std::make_pair(g, 0u));
      cluster = at == byGlyph.end() ? byGlyph.back().second : at->second;
    } else if (!byGlyph.empty()) {
      auto at = std::upper_bound(byGlyph.begin(), byGlyph.end(), std::make_pair(g, UINT32_MAX));
      cluster = at == byGlyph.begin() ? byGlyph.front().second : std::prev(at)->second;
    }
    const QdGPositionedGlyph &glyph = run->glyphs[g];
    out.glyphs.push_back({glyph.id, glyph.x, glyph.y, cluster});
  }
  if (rightToLeft) std::reverse(out.glyphs.begin(), out.glyphs.end());
  QdPrintClustersForText(run->characters, run->characterCount, starts, &out.text, &out.clusters);
  runs->push_back(std::move(out));
  return true;
}

}  // namespace

void QdPrintClustersForText(const char16_t *text, uint32_t length,
                            const std::vector<uint32_t> &clusterStarts, std::string *r_text,
                            std::vector<uint32_t> *r_clusters) {
  r_text->clear();
  r_clusters->clear();
  for (uint32_t i = 0; i < length;) {
    uint32_t unit = i;
    UChar32 c;
    U16_NEXT(text, i, length, c);
    // A lone surrogate becomes the replacement character.
    if (U_IS_SURROGATE(c)) c = 0xfffd;
    auto start = std::upper_bound(clusterStarts.begin(), clusterStarts.end(), unit);
    uint32_t cluster = start == clusterStarts.begin() ? unit : *std::prev(start);
    size_t before = r_text->size();
    AppendUtf8(uint32_t(c), *r_text);
    r_clusters->insert(r_clusters->end(), r_text->size() - before, cluster);
  }
}

QdPrintTextLayout::~QdPrintTextLayout() {
  clear();
}

void QdPrintTextLayout::clear() {
  for (QdPrintGlyphRun &run : runs)
    cairo_scaled_font_destroy(static_cast<cairo_scaled_font_t *>(run.font));
  runs.clear();
}

bool QdPrintTextLayout::layOut(const char16_t *text, uint32_t length, QdFont *font) {
  clear();
  QdGFontDescriptor face = {kDefaultFamily, 400, false, false, float(kDefaultSize)};
  QdGFont chosen = {&face, kDefaultSize, 0, 0, 0, 0, true};
  // The mark's own face (family, weight, slant and size), when it names one.
  if (font != nullptr && font->platformFont != nullptr && font->size != 0) {
    chosen = font->graphicsFont();
    chosen.printerFont = true;
  }
  Collected collected = {&runs, chosen.fid->pixelSize > 0 ? double(chosen.fid->pixelSize)
                                                          : double(chosen.size)};
  if (length > UINT32_MAX / 2) return false;
  if (QdGTextLayout(text, length * 2, chosen, AddRun, &collected)) return true;
  clear();
  return false;
}
