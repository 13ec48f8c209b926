// A field's text by index against the peers doing the same work in the same run: setting 1 MB
// of text, replacing a few characters in the middle of 10,000 paragraphs and finding a word near
// the end of 1 MB, each against a GtkTextBuffer; sorting 100,000 lines (their styles kept)
// against tclsh 8.6's lsort; textStyle["bold"] set on every other word of 1 MB against a
// GtkTextBuffer applying a tag to the same ranges. Each reports the peer's seconds and
// "x_<peer>" = ours / theirs.
#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "engine/properties/properties.h"
#include "engine/text/text.h"

namespace {

void EnsureStarted() {
  static bool started = [] {
    qd_bench::StartEngineLoop();
    QdScriptStateInitialize();
    QdTextLibraryInitialize();
    return true;
  }();
  (void)started;
}

// Lines of words, about 60 characters each, to the size given in bytes.
std::string Lines(size_t bytes, uint32_t seed = 1) {
  std::string text;
  static const char *const kWords[] = {"alpha", "beta",  "gamma", "delta",  "epsilon",
                                       "zeta",  "theta", "kappa", "lambda", "omicron"};
  uint32_t n = seed;
  while (text.size() < bytes) {
    for (int w = 0; w < 9; ++w) {
      n = n * 1103515245u + 12345u;
      text += kWords[(n >> 16) % 10];
      text.push_back(w == 8 ? '\n' : ' ');
    }
  }
  text.resize(bytes);
  return text;
}

QdAutoRef<QdStringRef> MakeString(const std::string &text) {
  QdAutoRef<QdStringRef> string;
  if (!QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &string)) abort();
  return string;
}

GtkTextBuffer *PeerBuffer() {
  return gtk_text_buffer_new(nullptr);
}

void BM_SetText(benchmark::State &state) {
  EnsureStarted();
  const std::string text = Lines(size_t(state.range(0)));
  QdAutoRef<QdStringRef> string = MakeString(text);
  QdField field;
  double ours = 0, theirs = 0;
  for (auto _ : state) ours += qd_bench::Seconds([&] { field.setText(0, string.get(), false); });
  GtkTextBuffer *buffer = PeerBuffer();
  for (int round = 0; round < qd_bench::kPeerRounds; ++round)
    qd_bench::KeepBest(&theirs, qd_bench::Seconds([&] {
                         gtk_text_buffer_set_text(buffer, text.data(), gint(text.size()));
                       }));
  g_object_unref(buffer);
  qd_bench::ReportPeer(state, "gtk", ours / double(state.iterations()), theirs);
}
BENCHMARK(BM_SetText)->Apply([](auto *b) { qd_bench::Sizes(b, {1 << 16, 1 << 20}); })
    ->Unit(benchmark::kMillisecond);

// 100 replacements of five characters at the middle of the text.
void BM_ReplaceMiddle(benchmark::State &state) {
  EnsureStarted();
  const int64_t paragraphs = state.range(0);
  const std::string text = Lines(size_t(paragraphs) * 60);
  QdAutoRef<QdStringRef> string = MakeString(text);
  QdField field;
  field.setText(0, string.get(), false);
  const int32_t middle = int32_t(text.size() / 2);
  constexpr int kEdits = 100;
  double ours = 0, theirs = 0;
  for (auto _ : state)
    ours += qd_bench::Seconds([&] {
      for (int i = 0; i < kEdits; ++i)
        field.replaceTextRange(0, middle, middle + 5, QdSTR("abcde"), false, 1);
    });
  GtkTextBuffer *buffer = PeerBuffer();
  gtk_text_buffer_set_text(buffer, text.data(), gint(text.size()));
  for (int round = 0; round < qd_bench::kPeerRounds; ++round)
    qd_bench::KeepBest(&theirs, qd_bench::Seconds([&] {
                         for (int i = 0; i < kEdits; ++i) {
                           GtkTextIter start, end;
                           gtk_text_buffer_get_iter_at_offset(buffer, &start, middle);
                           gtk_text_buffer_get_iter_at_offset(buffer, &end, middle + 5);
                           gtk_text_buffer_delete(buffer, &start, &end);
                           gtk_text_buffer_insert(buffer, &start, "abcde", 5);
                         }
                       }));
  g_object_unref(buffer);
  qd_bench::ReportPeer(state, "gtk", ours / double(state.iterations()), theirs);
}
BENCHMARK(BM_ReplaceMiddle)->Apply([](auto *b) { qd_bench::Sizes(b, {1000, 10000}); })
    ->Unit(benchmark::kMillisecond);

// A word that only the last line holds, found from the start.
void BM_Find(benchmark::State &state) {
  EnsureStarted();
  const std::string text = Lines(size_t(state.range(0))) + "\nzebra";
  QdAutoRef<QdStringRef> string = MakeString(text);
  QdField field;
  field.setText(0, string.get(), false);
  double ours = 0, theirs = 0;
  bool found = false;
  for (auto _ : state)
    ours += qd_bench::Seconds([&] {
      found = field.find(kQdStringOptionCompareCaseless, 0, kQdFindString, QdSTR("zebra"), false);
    });
  if (!found) abort();
  GtkTextBuffer *buffer = PeerBuffer();
  gtk_text_buffer_set_text(buffer, text.data(), gint(text.size()));
  for (int round = 0; round < qd_bench::kPeerRounds; ++round)
    qd_bench::KeepBest(&theirs, qd_bench::Seconds([&] {
                         GtkTextIter start, match, end;
                         gtk_text_buffer_get_start_iter(buffer, &start);
                         if (!gtk_text_iter_forward_search(&start, "zebra",
                                                           GTK_TEXT_SEARCH_CASE_INSENSITIVE,
                                                           &match, &end, nullptr))
                           abort();
                       }));
  g_object_unref(buffer);
  qd_bench::ReportPeer(state, "gtk", ours / double(state.iterations()), theirs);
}
BENCHMARK(BM_Find)->Apply([](auto *b) { qd_bench::Sizes(b, {1 << 16, 1 << 20}); })
    ->Unit(benchmark::kMillisecond);

// Lines sorted as text with every tenth one styled; each sort starts from the unsorted text.
void BM_SortLines(benchmark::State &state) {
  EnsureStarted();
  const int64_t count = state.range(0);
  std::string text = Lines(size_t(count) * 60, 7);
  QdAutoRef<QdStringRef> string = MakeString(text);
  QdField field;
  QdExecContext ctx(nullptr, nullptr, nullptr);
  double ours = 0;
  for (auto _ : state) {
    state.PauseTiming();
    field.setText(0, string.get(), false);
    int i = 0;
    for (QdParagraph *paragraph : QdListRange<QdParagraph>(field.getParagraphsForCard(0)))
      if (i++ % 10 == 0) paragraph->findBlock(0)->setTextSize(uint16_t(18));
    state.ResumeTiming();
    ours += qd_bench::Seconds(
        [&] { field.sort(ctx, 0, 61, kQdSortAscending, kQdSortText, nullptr); });
  }
  const double theirs =
      qd_bench::TclTextSeconds("field_sort_" + std::to_string(count), text,
                               "set lines [split $text \\n]", "set r [lsort $lines]");
  qd_bench::ReportPeer(state, "tclsh", ours / double(state.iterations()), theirs);
}
BENCHMARK(BM_SortLines)->Apply([](auto *b) { qd_bench::Sizes(b, {10000, 100000}); })
    ->Unit(benchmark::kMillisecond);

// textStyle["bold"] set on every other word of the text, each word a chunk reaching the field's
// row through the property layer as a script's "set the textStyle["bold"] of word …" does,
// against a GtkTextBuffer applying a bold tag to the same ranges.
void BM_BoldEveryOtherWord(benchmark::State &state) {
  EnsureStarted();
  QdObjectPropertiesInitialize();
  const std::string text = Lines(size_t(state.range(0)));
  QdAutoRef<QdStringRef> string = MakeString(text);
  // The ranges of words 1, 3, 5 …; the text is native, so code units and characters agree.
  std::vector<std::pair<int32_t, int32_t>> words;
  bool inWord = false, take = true;
  int32_t wordStart = 0;
  for (int32_t i = 0; i <= int32_t(text.size()); ++i) {
    const bool letter = i < int32_t(text.size()) && text[size_t(i)] != ' ' && text[size_t(i)] != '\n';
    if (letter && !inWord) wordStart = i;
    if (!letter && inWord) {
      if (take) words.emplace_back(wordStart, i);
      take = !take;
    }
    inWord = letter;
  }
  QdField field;
  QdExecContext ctx(&field, nullptr, nullptr);
  QdAutoRef<QdNameRef> bold;
  if (!QdNameCreateWithNativeChars("bold", 4, &bold)) abort();
  QdExecValue on;
  on.type = kQdExecValueTypeBool;
  on.payload.boolValue = 1;
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    field.setText(0, string.get(), false);
    state.ResumeTiming();
    ours += qd_bench::Seconds([&] {
      for (const auto &[from, to] : words) {
        QdTextRangePropertyRef reference = {{&field, 0, bold}, from, to, 0, nullptr, 0};
        if (!QdObjectSetTextRangeProperty(&ctx, reference, kQdPropertyIdTextstyle, bold, false,
                                          false, on))
          abort();
      }
    });
  }
  // The tag class's boxed properties need their types registered, which GTK's start-up would do.
  g_type_ensure(GDK_TYPE_RGBA);
  g_type_ensure(GDK_TYPE_COLOR);
  g_type_ensure(PANGO_TYPE_FONT_DESCRIPTION);
  g_type_ensure(PANGO_TYPE_TAB_ARRAY);
  GtkTextBuffer *buffer = PeerBuffer();
  for (int round = 0; round < qd_bench::kPeerRounds; ++round) {
    gtk_text_buffer_set_text(buffer, text.data(), gint(text.size()));
    GtkTextTag *tag = gtk_text_buffer_create_tag(buffer, nullptr, "weight", PANGO_WEIGHT_BOLD,
                                                 nullptr);
    qd_bench::KeepBest(&theirs, qd_bench::Seconds([&] {
                         for (const auto &[from, to] : words) {
                           GtkTextIter start, end;
                           gtk_text_buffer_get_iter_at_offset(buffer, &start, from);
                           gtk_text_buffer_get_iter_at_offset(buffer, &end, to);
                           gtk_text_buffer_apply_tag(buffer, tag, &start, &end);
                         }
                       }));
  }
  g_object_unref(buffer);
  const double mean = ours / double(state.iterations());
  qd_bench::ReportPeer(state, "gtk", mean, theirs);
  if (theirs > 0)
    printf("textStyle[\"bold\"] of %zu words in %zu bytes: %.3f s; GtkTextBuffer %.3f s; "
           "ratio %.2f\n",
           words.size(), text.size(), mean, theirs, mean / theirs);
}
BENCHMARK(BM_BoldEveryOtherWord)->Apply([](auto *b) { qd_bench::Sizes(b, {1 << 16, 1 << 20}); })
    ->Unit(benchmark::kMillisecond);

}  // namespace
