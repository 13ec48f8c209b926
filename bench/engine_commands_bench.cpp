// Speed of scripts talking to the engine: a loop in a card's handler that sends, or
// dispatches, a message to a handler of the stack's other card, and a loop that puts text after
// the message box. Each is measured beside tclsh 8.6 doing the same work in the same run (calls
// of a proc through a namespace, appends to a variable); "x_tclsh" is our time over its time,
// below 1 meaning faster.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>

#include "bench/bench_support.h"
#include "bench/stack_bench_support.h"
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/stack/stack.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"

namespace {

void Start() {
  static const bool started = [] {
    qd_bench::StartStacks();
    QdDispatchCreate(nullptr);
    return true;
  }();
  (void)started;
}

// A stack of two cards: the first runs the loop, the second handles "pulse".
struct TwoCards {
  QdStack *stack = new QdStack;
  QdCard *first = new QdCard;
  QdCard *second = new QdCard;

  explicit TwoCards(const std::string &loop) {
    stack->setNameFromCString("Bench");
    first->id = stack->allocateObjectId();
    second->id = stack->allocateObjectId();
    second->setNameFromCString("Other");
    stack->appendCard(first);
    stack->appendCard(second);
    stack->currentCard = first;
    gDispatch->addStack(stack);
    gDefaultStack = stack;
    first->setScriptRef(qd_bench::ScriptText("on run pCount\n" + loop + "\nend run\n"));
    second->setScriptRef(qd_bench::ScriptText("on pulse\nend pulse\n"));
  }
  ~TwoCards() {
    gDefaultStack.reset();
    delete stack;
  }

  double Seconds(int64_t count) {
    QdAutoRef<QdStringRef> text;
    if (!QdStringFormat(&text, "%lld", static_cast<long long>(count))) abort();
    QdParameter parameter;
    parameter.setValue(text);
    return qd_bench::Seconds([&] {
      if (first->message(QdNAME("run"), &parameter) != kQdExecStatusNormal) abort();
    });
  }
};

void RunLoop(benchmark::State &state, const std::string &loop, const std::string &tcl_setup,
             const std::string &tcl_body) {
  Start();
  const int64_t n = state.range(0);
  TwoCards cards(loop);
  double ours = 0;
  for (auto _ : state) ours += cards.Seconds(n);
  state.SetItemsProcessed(state.iterations() * n);
  qd_bench::ReportPeer(state, "tclsh", ours / double(state.iterations()),
                       qd_bench::TclLoopSeconds(tcl_setup, tcl_body, n));
}

const char kTclNamespace[] = "namespace eval other { proc tick {} {} }";

void BM_SendToAnotherCard(benchmark::State &state) {
  RunLoop(state, "repeat pCount times\n  send \"pulse\" to card \"Other\"\nend repeat",
          kTclNamespace, "other::tick");
}

void BM_DispatchToAnotherCard(benchmark::State &state) {
  RunLoop(state, "repeat pCount times\n  dispatch \"pulse\" to card \"Other\"\nend repeat",
          kTclNamespace, "other::tick");
}

void BM_PutAfterMessageBox(benchmark::State &state) {
  RunLoop(state, "put empty into msg\nrepeat pCount times\n  put \"x\" after msg\nend repeat",
          "set msg {}", "append msg x");
}

BENCHMARK(BM_SendToAnotherCard)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {1000, 1000000});
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DispatchToAnotherCard)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {1000, 1000000});
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutAfterMessageBox)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {1000, 100000});
    })
    ->Unit(benchmark::kMillisecond);

}  // namespace
