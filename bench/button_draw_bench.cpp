// A card's worth of 200 mixed buttons (push buttons, default buttons, check boxes, radio
// buttons, rectangles, round rectangles, shadowed and tabbed ones) drawn into an offscreen
// context, against the same rectangles, borders and labels drawn straight with Cairo and Pango
// in the same run; the time of one full redraw of each and their ratio.
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/app/ui_text_drawing.h"
#include "engine/controls/controls.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"

namespace {

// A cell is 100 pixels wide whatever the count; only the cell height changes with the number of
// buttons.
constexpr int32_t kWidth = 1000, kHeight = 500, kColumns = 10;

// Owns its buttons and deletes them when it goes out of scope, so it is passed by reference: a
// copy would delete the same buttons twice.
struct Card {
  std::vector<QdButton *> buttons;
  ~Card() {
    for (QdButton *button : buttons) delete button;
  }
};

QdButton *MakeButton(int32_t i, int32_t count) {
  static const QdButtonStyle kStyles[] = {kQdButtonStyleStandard,      kQdButtonStyleCheckBox,
                                          kQdButtonStyleRadioButton,   kQdButtonStyleRectangle,
                                          kQdButtonStyleRoundRectCode, kQdButtonStyleShadow,
                                          kQdButtonStyleStandard,      kQdButtonStyleMenu};
  QdButton *button = new QdButton;
  const std::string name = "Button " + std::to_string(i);
  button->setNameFromCString(name.c_str());
  // Rounds up so that a part-filled last row gets its place: 200 buttons make 20 rows of 25
  // pixels. The height must stay above 4, or the subtraction below leaves nothing or wraps round
  // as unsigned, so count can be at most 1000.
  const int32_t rows = (count + kColumns - 1) / kColumns;
  const int32_t cellHeight = kHeight / rows;
  // Leaves 4 pixels free at each side and 2 above and below. Of 200 buttons, number 13 is in
  // column 3 and row 1, so it sits at 304, 27 and measures 92 by 21.
  button->rect = {int16_t((i % kColumns) * (kWidth / kColumns) + 4),
                  int16_t((i / kColumns) * cellHeight + 2), uint16_t(kWidth / kColumns - 8),
                  uint16_t(cellHeight - 4)};
  const QdButtonStyle style = kStyles[i % 8];
  button->setStyle(style);
  // The standard style is in the table twice; the entry at index 6 becomes the default button and
  // the one at index 0 stays plain.
  if (i % 8 == 6) button->setDefault(true);
  if (style == kQdButtonStyleMenu) {
    button->menuMode = kQdButtonMenuTabbed;
    button->text = QdAutoRef<QdStringRef>();
    QdStringRef tabs = nullptr;
    QdStringCreateWithCString("One\nTwo", &tabs);
    button->text = QdAutoRef<QdStringRef>(tabs);
  }
  // 3 and 8 have no common factor, so over 24 buttons every table entry appears both hilited and
  // not.
  if (i % 3 == 0) button->setCardHilite(0, true);
  button->open();
  return button;
}

void DrawOurs(const Card &card, std::vector<uint32_t> &pixels) {
  // Draws straight into the caller's pixels, in rows of 4000 bytes. The context is made anew for
  // each redraw, so its setup is timed, as the surface and layout are in DrawPeer.
  QdGraphicsContext context(kWidth, kHeight, uint32_t(kWidth) * 4, pixels.data(), true);
  for (QdButton *button : card.buttons)
    button->draw(&context, {0, 0, uint16_t(kWidth), uint16_t(kHeight)}, false, false);
}

// The same rectangles, borders and labels with Cairo and one Pango layout per label.
void DrawPeer(const Card &card, std::vector<uint32_t> &pixels) {
  // Cairo uses the vector's memory without copying it, so the vector must not be resized before
  // the surface is destroyed below.
  cairo_surface_t *surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char *>(pixels.data()),
                                          CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4);
  cairo_t *cr = cairo_create(surface);
  PangoLayout *layout = pango_cairo_create_layout(cr);
  PangoFontDescription *description = pango_font_description_from_string("DejaVu Sans 10");
  pango_layout_set_font_description(layout, description);
  for (QdButton *button : card.buttons) {
    const QdRectangle &r = button->rect;
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    // A stroke is centred on its path, so the half-pixel inset makes a one-pixel line cover whole
    // pixels and stay inside the rectangle: x 4 and width 92 give a path from 4.5 to 95.5.
    cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
    cairo_stroke(cr);
    char *label = nullptr;
    // The conversion is part of the peer's time. Pango copies the text it is given, so the label
    // can be freed at once.
    QdStringConvertToUTF8String(QdNameGetString(button->getName()), &label);
    pango_layout_set_text(layout, label, -1);
    QdMemoryDeallocate(label);
    cairo_move_to(cr, r.x + 6, r.y + 3);
    pango_cairo_show_layout(cr, layout);
  }
  pango_font_description_free(description);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void BM_ButtonCardRedraw(benchmark::State &state) {
  qd_bench::StartEngineLoop();
  // The static makes the installation run once, though this function is called again for each
  // count.
  static const bool text = (QdUiTextDrawingInstall(), true);
  (void)text;
  const int32_t count = int32_t(state.range(0));
  Card card;
  for (int32_t i = 0; i < count; ++i) card.buttons.push_back(MakeButton(i, count));
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] { DrawOurs(card, pixels); });
    theirs += qd_bench::Seconds([&] { DrawPeer(card, pixels); });
  }
  const double rounds = double(state.iterations());
  state.counters["ours_ms"] = ours / rounds * 1000;
  qd_bench::ReportPeer(state, "cairo_pango", ours / rounds, theirs / rounds);
  // MakeButton opened each button, so each is closed here before Card's destructor deletes it.
  for (QdButton *button : card.buttons) button->close();
}

BENCHMARK(BM_ButtonCardRedraw)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {20, 200});
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
