// A field's text by index against the peers doing the same work in the same run: setting 1 MB
// of text, replacing a few characters in the middle of 10,000 paragraphs and finding a word near
// the end of 1 MB, each against a GtkTextBuffer; sorting 100,000 lines (their styles kept)
// against tclsh 8.6's lsort. Each reports the peer's seconds and "x_<peer>" = ours / theirs.
#include <gtk/gtk.h>

#include <string>

#include "bench/bench_support.h"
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

}  // namespace
