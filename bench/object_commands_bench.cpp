// The object and editing commands against tclsh 8.6 doing the same work in the same run:
// replace of a 3-character word by a 5-character word throughout a text (Tcl's string map),
// and making then deleting groups on one card, each a new object with its id, name and place
// (Tcl: a dict entry per group, set then unset). Each reports tclsh's time as "tclsh_s" and
// "x_tclsh" = ours / tclsh's (below 1 means faster).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/stack_bench_support.h"

namespace {

class Root : public QdObject {};

// Words of three to six letters with "cat" among them, a space or a line break between.
std::string Text(int64_t size) {
  static const char *const kWords[] = {"cat", "mouse", "dog", "sat", "cats", "on", "the", "mat"};
  std::string text;
  text.reserve(size_t(size) + 8);
  for (uint32_t n = 0; int64_t(text.size()) < size; ++n) {
    text += kWords[(n * 7 + n / 3) % 8];
    text += (n % 12 == 11) ? '\n' : ' ';
  }
  text.resize(size_t(size));
  return text;
}

void BM_ReplaceWord(benchmark::State &state) {
  qd_bench::StartStacks();
  const std::string text = Text(state.range(0));
  QdAutoRef<QdStringRef> source = qd_bench::ScriptText(text);
  QdAutoRef<QdStringRef> from = qd_bench::ScriptText("cat");
  QdAutoRef<QdStringRef> to = qd_bench::ScriptText("horse");
  QdExecContext ctx(nullptr, nullptr, nullptr);
  double ours = 0;
  for (auto _ : state) {
    QdAutoRef<QdStringRef> target;
    if (!QdStringMutableCopy(source, &target)) abort();
    ours += qd_bench::Seconds([&] { QdExecStringsExecReplace(ctx, from, to, target); });
    if (ctx.hasError()) abort();
    benchmark::DoNotOptimize(target.get());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  qd_bench::ReportPeer(
      state, "tclsh", ours / double(state.iterations()),
      qd_bench::TclTextSeconds("replace_" + std::to_string(state.range(0)), text,
                               "set y [string map {cat horse} $text]"));
}
BENCHMARK(BM_ReplaceWord)
    ->Apply([](benchmark::internal::Benchmark *bench) {
      qd_bench::Sizes(bench, {1 << 20, 10 << 20});
    })
    ->Unit(benchmark::kMillisecond);

void BM_CreateAndDeleteGroups(benchmark::State &state) {
  qd_bench::StartStacks();
  const int64_t count = state.range(0);
  Root root;
  QdStack *stack = new QdStack;
  stack->parent = &root;
  stack->appendNewCard();
  gDefaultStack = stack;
  if (stack->openWindow(stack->rect, kQdStackModeDefault, nullptr, 0, 0) != 1) abort();
  QdCard *card = stack->currentCard;
  QdExecContext ctx(nullptr, nullptr, nullptr);
  std::vector<QdObjectPtr> made(static_cast<size_t>(count));
  double ours = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      for (int64_t i = 0; i < count; ++i) {
        QdExecInterfaceCreateControl(ctx, nullptr, kQdChunkTypeGroup, card, false);
        made[size_t(i)].object = card->resolveEntry(static_cast<QdCardObjectEntry *>(
            card->objects->getPrev()));
      }
      QdExecInterfaceDeleteObjects(ctx, made.data(), uint32_t(count));
    });
    if (ctx.hasError() || card->objects != nullptr) abort();
  }
  state.SetItemsProcessed(state.iterations() * count);
  QdUndoListClear(&gUndoList);
  stack->close();
  gDefaultStack.reset();
  delete stack;
  qd_bench::ReportPeer(
      state, "tclsh", ours / double(state.iterations()),
      qd_bench::TclLoopSeconds(
          "set groups [dict create]\nset next 1000",
          "dict set groups [incr next] [dict create name {} rect {0 0 100 100} layer $i]\n"
          "if {$i == $n - 1} {foreach id [dict keys $groups] {dict unset groups $id}}",
          count));
}
BENCHMARK(BM_CreateAndDeleteGroups)
    ->Apply([](benchmark::internal::Benchmark *bench) { qd_bench::Sizes(bench, {1000, 10000}); })
    ->Unit(benchmark::kMillisecond);

}  // namespace
