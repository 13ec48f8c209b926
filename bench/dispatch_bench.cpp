// Speed of the end of the message path: a message no object handles, sent to a card, passes
// its stack and the dispatcher, which offers it to every stack in use (each with a script that
// handles other messages) before it ends unhandled. The argument is the number of sends per
// iteration; the counter "per_send" gives one send's time.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/stack_bench_support.h"
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/stack/stack.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"

namespace {

constexpr int kStacksInUse = 10;

void Start() {
  static const bool started = [] {
    qd_bench::StartStacks();
    QdDispatchCreate(nullptr);
    return true;
  }();
  (void)started;
}

QdAutoRef<QdStringRef> Text(const std::string &text) { return qd_bench::ScriptText(text); }

QdStack *AddStack(const std::string &name, const std::string &script) {
  QdStack *stack = new QdStack;
  stack->setNameFromCString(name.c_str());
  stack->setScriptRef(Text(script));
  QdCard *card = new QdCard;
  card->id = stack->allocateObjectId();
  stack->appendCard(card);
  gDispatch->addStack(stack);
  return stack;
}

void BM_UnhandledMessageThroughStacksInUse(benchmark::State &state) {
  Start();
  QdStack *home = AddStack("Home", "on other\nend other\n");
  std::vector<QdStack *> libraries;
  for (int i = 0; i < kStacksInUse; ++i) {
    libraries.push_back(AddStack("Library " + std::to_string(i), "on other\nend other\n"));
    gStacksInUse.push_back(libraries.back());
  }
  QdNameRef message = QdNAME("unhandledMessage");
  const int64_t sends = state.range(0);
  for (auto _ : state) {
    for (int64_t i = 0; i < sends; ++i) {
      QdExecStatus status = home->currentCard->message(message, nullptr);
      if (status != kQdExecStatusNotHandled) abort();
    }
  }
  state.SetItemsProcessed(state.iterations() * sends);
  state.counters["per_send"] = benchmark::Counter(
      double(state.iterations() * sends), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
  gStacksInUse.clear();
  for (QdStack *library : libraries) delete library;
  delete home;
}
BENCHMARK(BM_UnhandledMessageThroughStacksInUse)
    ->Apply([](benchmark::internal::Benchmark *bench) {
      qd_bench::Sizes(bench, {1000, 100000});
    })
    ->Unit(benchmark::kMillisecond);

}  // namespace
