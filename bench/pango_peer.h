// The peer of the text-measuring benchmarks: each text measured by a fresh Pango layout in
// DejaVu Sans at 13 pixels, as a program without a width cache would.
#pragma once

#include <pango/pangocairo.h>

#include <string>
#include <vector>

namespace qd_bench {

inline double MeasurePango(const std::vector<std::u16string> &texts) {
  PangoFontMap *map = pango_cairo_font_map_new();
  PangoContext *context = pango_font_map_create_context(map);
  PangoFontDescription *description = pango_font_description_from_string("DejaVu Sans");
  pango_font_description_set_absolute_size(description, 13 * PANGO_SCALE);
  double total = 0;
  for (const std::u16string &text : texts) {
    gchar *utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2 *>(text.data()),
                                  glong(text.size()), nullptr, nullptr, nullptr);
    PangoLayout *layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, utf8, -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    total += logical.width;
    g_object_unref(layout);
    g_free(utf8);
  }
  pango_font_description_free(description);
  g_object_unref(context);
  g_object_unref(map);
  return total;
}

}  // namespace qd_bench
