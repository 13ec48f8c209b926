// Speed of calling an external: a loop in a handler calls a named-interface function that does
// nothing, beside the same loop calling a script function handler that does nothing, and a
// plain C loop through a function pointer, all in the same run. "x_handler" is the external
// loop's time over the handler loop's, "x_pointer" over the C loop's.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>

#include "bench/bench_support.h"
#include "bench/stack_bench_support.h"
#include "engine/exec/exec.h"
#include "engine/externals/externals.h"
#include "engine/stack/stack.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"

namespace {

QdStack *gStack = nullptr;

void Start() {
  static const bool started = [] {
    qd_bench::StartStacks();
    if (!QdSInitialize()) return false;
    QdExternalsInitialize();
    QdDispatchCreate(nullptr);
    QdLibrarySetFolder(qd_bench::ScriptText(QD_BENCH_EXTERNAL_DIR));
    gStack = new QdStack;
    gStack->setNameFromCString("Bench");
    gStack->setScriptRef(qd_bench::ScriptText("function nothing\nend nothing\n"));
    gStack->setFlag(true, kQdObjectFlagHasScript);
    QdCard *card = new QdCard;
    card->id = gStack->allocateObjectId();
    gStack->appendCard(card);
    gStack->currentCard = card;
    gStack->origin = kQdStackOriginOpened;
    gStack->externals = qd_bench::ScriptText("trivial_external");
    gDispatch->addStack(gStack);
    gStack->loadExternals();
    return gStack->externalsList != nullptr;
  }();
  if (!started) abort();
}

// Seconds of a handler on the card that calls the function n times.
double LoopSeconds(const char *function, int64_t n) {
  const std::string script = "on calls\n  repeat " + std::to_string(n) + " times\n    get " +
                             function + "()\n  end repeat\nend calls\n";
  QdCard *card = gStack->currentCard;
  card->setScriptRef(qd_bench::ScriptText(script));
  card->setFlag(true, kQdObjectFlagHasScript);
  card->parseScript(true, true);
  return qd_bench::Seconds([&] {
    if (card->message(QdNAME("calls"), nullptr) != kQdExecStatusNormal) abort();
  });
}

__attribute__((noinline)) void Nothing(int64_t *counter) {
  benchmark::DoNotOptimize(*counter += 1);
}

double PointerSeconds(int64_t n) {
  void (*volatile function)(int64_t *) = Nothing;
  int64_t counter = 0;
  return qd_bench::Seconds([&] {
    for (int64_t i = 0; i < n; ++i) function(&counter);
  });
}

void BM_ExternalFunctionCalls(benchmark::State &state) {
  Start();
  const int64_t n = state.range(0);
  double external = 0, handler = 0, pointer = 0;
  for (auto _ : state) {
    external += LoopSeconds("xnothing", n);
    handler += LoopSeconds("nothing", n);
    pointer += PointerSeconds(n);
  }
  // The benchmark's own time covers all three loops; the external loop's alone is here.
  state.counters["external_s"] = external / double(state.iterations());
  qd_bench::ReportPeer(state, "handler", external / double(state.iterations()),
                       handler / double(state.iterations()));
  qd_bench::ReportPeer(state, "pointer", external / double(state.iterations()),
                       pointer / double(state.iterations()));
}

BENCHMARK(BM_ExternalFunctionCalls)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {1000, 1000000});
    })
    ->Unit(benchmark::kMillisecond);

}  // namespace
