// Shaping text for the PDF writer through Pango on Cairo's font map.
#include "engine/print/print_text_layout.h"

#include <pango/pangocairo.h>
#include <unicode/utf16.h>

#include <algorithm>

namespace {

constexpr double kDefaultSize = 12;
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
  if (layout != nullptr) g_object_unref(static_cast<PangoLayout *>(layout));
}

bool QdPrintTextLayout::layOut(const char16_t *text, uint32_t length, QdFont *font) {
  runs.clear();
  std::string utf8;
  std::vector<uint32_t> unitOfByte;
  QdPrintClustersForText(text, length, {}, &utf8, &unitOfByte);
  unitOfByte.push_back(length);

  // One context for every layout: making one per text costs more than shaping the text.
  static PangoContext *context = [] {
    PangoContext *made = pango_font_map_create_context(pango_cairo_font_map_get_default());
    if (made != nullptr) pango_cairo_context_set_resolution(made, 72);
    return made;
  }();
  if (context == nullptr) return false;
  PangoLayout *made = pango_layout_new(context);
  if (made == nullptr) return false;
  if (layout != nullptr) g_object_unref(static_cast<PangoLayout *>(layout));
  layout = made;
  PangoFontDescription *description = pango_font_description_new();
  pango_font_description_set_family(description, kDefaultFamily);
  pango_font_description_set_absolute_size(description, kDefaultSize * PANGO_SCALE);
  pango_layout_set_font_description(made, description);
  pango_font_description_free(description);
  pango_layout_set_text(made, utf8.data(), int(utf8.size()));

  PangoLayoutIter *iter = pango_layout_get_iter(made);
  double x = 0;
  do {
    PangoLayoutRun *run = pango_layout_iter_get_run_readonly(iter);
    if (run == nullptr) continue;
    QdPrintGlyphRun out;
    out.font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font));
    out.size = kDefaultSize;
    std::vector<uint32_t> starts;
    PangoGlyphString *glyphs = run->glyphs;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
      const PangoGlyphInfo &info = glyphs->glyphs[i];
      uint32_t byte = uint32_t(run->item->offset + glyphs->log_clusters[i]);
      uint32_t unit = unitOfByte[std::min<size_t>(byte, unitOfByte.size() - 1)];
      if (info.glyph != PANGO_GLYPH_EMPTY && !(info.glyph & PANGO_GLYPH_UNKNOWN_FLAG))
        out.glyphs.push_back({info.glyph, x + double(info.geometry.x_offset) / PANGO_SCALE,
                              double(info.geometry.y_offset) / PANGO_SCALE, unit});
      starts.push_back(unit);
      x += double(info.geometry.width) / PANGO_SCALE;
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    uint32_t first = unitOfByte[run->item->offset];
    uint32_t last = unitOfByte[std::min<size_t>(run->item->offset + run->item->length,
                                                unitOfByte.size() - 1)];
    QdPrintClustersForText(text + first, last - first, {}, &out.text, &out.clusters);
    for (uint32_t &cluster : out.clusters) {
      cluster += first;
      auto start = std::upper_bound(starts.begin(), starts.end(), cluster);
      if (start != starts.begin()) cluster = *std::prev(start);
    }
    if (out.font != nullptr) runs.push_back(std::move(out));
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  return true;
}
