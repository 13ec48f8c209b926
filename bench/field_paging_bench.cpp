// Paging through a list field of 10,000 lines, page by page: the field scrolls by its view
// height and draws its text area, which draws only the paragraphs that reach into it, against
// the same visible lines drawn straight through PangoCairo (one layout per line, shown at its
// baseline) into a raster of the same size, in the same run.
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"
#include "engine/text/text.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"

namespace {

constexpr int32_t kWidth = 300, kHeight = 400;

std::string LineText(int64_t i) {
  return "Item " + std::to_string(i) + " of the list, with a few words";
}

QdField *MakeField(int64_t lines) {
  static bool started = [] {
    QdInitialize();
    QdScriptStateInitialize();
    QdGInitialize();
    QdGPlatformInitialize();
    QdStackLibraryInitialize();
    QdTextLibraryInitialize();
    return true;
  }();
  (void)started;
  auto *field = new QdField;
  field->rect = {0, 0, uint16_t(kWidth), uint16_t(kHeight)};
  field->setFlag(true, kQdFieldFlagListBehavior | kQdFieldFlagDontWrap);
  field->setFlag(false, kQdObjectFlagShowBorder);
  QdObjectSetOwnFont(field, QdNAME("DejaVu Sans"), 0x55, 12);
  std::string text;
  for (int64_t i = 0; i < lines; i++) text += LineText(i) + (i + 1 < lines ? "\n" : "");
  QdAutoRef<QdStringRef> string;
  QdStringCreateWithCString(text.c_str(), &string);
  field->open();
  field->setPlainText(string);
  return field;
}

void BM_PageListField(benchmark::State &state) {
  const int64_t lines = state.range(0);
  QdField *field = MakeField(lines);
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0xFFFFFFFFu);
  const int32_t page = field->getTextAreaHeight();
  const int32_t pitch = field->fixedLineSpacing > 0 ? field->fixedLineSpacing : 16;
  double ours = 0, theirs = 0;
  int64_t pages = 0;
  for (auto _ : state) {
    field->scrollVertically(-field->vScroll, false);
    ours += qd_bench::Seconds([&] {
      QdGraphicsContext context(kWidth, kHeight, kWidth * 4, pixels.data(), true);
      for (;;) {
        field->draw(&context, {0, 0, uint16_t(kWidth), uint16_t(kHeight)}, false, false);
        pages++;
        const int32_t before = field->vScroll;
        field->scrollVertically(page, false);
        if (field->vScroll == before) break;
      }
    });
    // The peer: the same pages, each visible line laid out and shown by Pango.
    theirs += qd_bench::Seconds([&] {
      cairo_surface_t *surface =
          cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(pixels.data()),
                                              CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4);
      cairo_t *cr = cairo_create(surface);
      PangoFontDescription *description = pango_font_description_from_string("DejaVu Sans 12px");
      const int64_t perPage = page / pitch + 1;
      for (int64_t first = 0; first < lines; first += page / pitch) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (int64_t i = first; i < first + perPage && i < lines; i++) {
          PangoLayout *layout = pango_cairo_create_layout(cr);
          pango_layout_set_font_description(layout, description);
          const std::string text = LineText(i);
          pango_layout_set_text(layout, text.c_str(), int(text.size()));
          cairo_move_to(cr, 6, double((i - first) * pitch));
          pango_cairo_show_layout(cr, layout);
          g_object_unref(layout);
        }
      }
      pango_font_description_free(description);
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
    });
  }
  const double rounds = double(state.iterations());
  state.counters["pages"] = double(pages) / rounds;
  qd_bench::ReportPeer(state, "pangocairo", ours / rounds, theirs / rounds);
  field->close();
  delete field;
}

}  // namespace

BENCHMARK(BM_PageListField)
    ->Arg(qd_bench::Size(1000, 10000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
