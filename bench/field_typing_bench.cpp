// Typing into a field against its peer in the same run: 1,000 characters typed as keys at the
// end of a 10,000-character paragraph (each key goes through the key map, the insert with its
// undo entry and the paragraph's re-layout), against GtkTextBuffer inserting each character at
// the end and Pango laying the paragraph out again.
#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <string>

#include "bench_support.h"
#include "engine/text/text.h"
#include "foundation/foundation.h"
#include "graphics/graphics.h"

namespace {

// Each round builds a new field and a new GtkTextBuffer with a PangoLayout from the same generated
// words, types the same letters into both and tears both down. Setup and teardown run with the
// benchmark clock paused, so that clock covers the two typing loops, while ours and theirs hold
// the seconds of each loop apart for the peer report. The field side also uses the globals
// gActiveField and gUndoList, which are emptied before the field is deleted.
constexpr int32_t kWidth = 400;

void StartText() {
  static bool started = [] {
    qd_bench::StartEngineLoop();
    QdScriptStateInitialize();
    QdGInitialize();
    QdGPlatformInitialize();
    QdTextLibraryInitialize();
    return true;
  }();
  (void)started;
}

// Appends whole words and then cuts to the exact size: for 10 the text grows to "word0 word1 " and
// ends as "word0 word". It is plain ASCII, so the byte count also serves as the character index
// for the caret and for the length check.
std::string Words(int64_t length) {
  std::string text;
  for (int w = 0; int64_t(text.size()) < length; w++) text += "word" + std::to_string(w % 97) + " ";
  text.resize(size_t(length));
  return text;
}

void BM_TypeAtTheEndOfALongParagraph(benchmark::State &state) {
  StartText();
  const int64_t length = state.range(0), typed = state.range(0) / 10;
  const std::string initial = Words(length);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto *field = new QdField;
    field->rect = {0, 0, int16_t(kWidth + 16), 300};
    field->setFlag(true, kQdObjectFlagVisible);
    QdObjectSetOwnFont(field, QdNAME("DejaVu Sans"), 0x55, 12);
    field->open();
    QdAutoRef<QdStringRef> text;
    QdStringCreateWithCString(initial.c_str(), &text);
    field->setPlainText(text);
    field->takeKeyFocus();
    gActiveField = QdObjectHandle(field);
    field->selectIndices(int32_t(length), int32_t(length));
    // Made before the clock resumes, so the loop times typing and not the creation of strings.
    std::vector<QdAutoRef<QdStringRef>> keys(26);
    for (int k = 0; k < 26; k++) {
      const char c[2] = {char('a' + k), 0};
      QdStringCreateWithCString(c, &keys[size_t(k)]);
    }
    state.ResumeTiming();
    ours += qd_bench::Seconds([&] {
      for (int64_t i = 0; i < typed; i++) {
        const int k = int(i % 26);
        field->keyDown(keys[size_t(k)], uint32_t('a' + k));
      }
    });
    state.PauseTiming();
    // With 10,000 characters and 1,000 keys the field must hold 11,000; any other length means the
    // time was measured on different work.
    if (field->paragraphs->getTextLength() != length + typed) state.SkipWithError("lost keys");
    QdUndoListClear(&gUndoList);
    gActiveField.reset();
    field->releaseKeyFocus();
    field->close();
    delete field;

    GtkTextBuffer *buffer = gtk_text_buffer_new(nullptr);
    gtk_text_buffer_set_text(buffer, initial.c_str(), -1);
    PangoFontMap *map = pango_cairo_font_map_new();
    PangoContext *context = pango_font_map_create_context(map);
    PangoFontDescription *description = pango_font_description_from_string("DejaVu Sans");
    pango_font_description_set_absolute_size(description, 15 * PANGO_SCALE);
    PangoLayout *layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_width(layout, kWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    state.ResumeTiming();
    theirs += qd_bench::Seconds([&] {
      for (int64_t i = 0; i < typed; i++) {
        const char c[2] = {char('a' + i % 26), 0};
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(buffer, &end);
        gtk_text_buffer_insert(buffer, &end, c, 1);
        GtkTextIter start;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        gchar *all = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        pango_layout_set_text(layout, all, -1);
        // Pango lays out lazily: setting the text only drops the old lines, and asking for the
        // line count makes it compute the new ones inside the timed loop.
        benchmark::DoNotOptimize(pango_layout_get_line_count(layout));
        g_free(all);
      }
    });
    state.PauseTiming();
    g_object_unref(layout);
    pango_font_description_free(description);
    g_object_unref(context);
    g_object_unref(map);
    g_object_unref(buffer);
    // PauseTiming at the head of the next round needs a running timer.
    state.ResumeTiming();
  }
  const double rounds = double(state.iterations());
  qd_bench::ReportPeer(state, "gtk_text_buffer", ours / rounds, theirs / rounds);
}
BENCHMARK(BM_TypeAtTheEndOfALongParagraph)
    ->Apply([](benchmark::internal::Benchmark *b) { qd_bench::Sizes(b, {1000, 10000}); })
    ->Unit(benchmark::kMillisecond);

}  // namespace
