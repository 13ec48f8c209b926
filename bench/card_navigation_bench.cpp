// Speed of card navigation: "go next card" run from a stack script round a stack of 100 cards,
// each step a full card change (closeCard, preOpenCard, openCard, which the card scripts do
// not handle, and the stack script handles openCard).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>

#include "bench/bench_support.h"
#include "bench/stack_bench_support.h"
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/object/object.h"
#include "engine/stack/stack.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"

namespace {

class Root : public QdObject {};

void Start() { qd_bench::StartStacks(); }

QdAutoRef<QdStringRef> Text(const std::string &text) { return qd_bench::ScriptText(text); }

void BM_GoNextCard(benchmark::State &state) {
  Start();
  const int64_t steps = state.range(0);
  Root root;
  QdStack *stack = new QdStack;
  stack->parent = &root;
  for (int i = 0; i < 100; ++i) stack->appendNewCard();
  stack->setScriptRef(
      Text("on openCard\n  put empty into tSeen\nend openCard\n"
           "on walk pSteps\n  repeat pSteps times\n    go next card\n"
           "  end repeat\nend walk\n"));
  gDefaultStack = stack;
  if (stack->openWindow(stack->rect, kQdStackModeDefault, nullptr, 0, 0) != 1) abort();
  QdParameter count;
  count.setNumber(double(steps));
  for (auto _ : state) {
    QdCard *before = stack->currentCard;
    if (stack->currentCard->message(QdNAME("walk"), &count) != kQdExecStatusNormal) abort();
    // Whole rings come back to the card they began at.
    if (steps % 100 == 0 && stack->currentCard != before) abort();
  }
  state.SetItemsProcessed(state.iterations() * steps);
  stack->close();
  gDefaultStack.reset();
  gRecentCards.clear();
  delete stack;
}
BENCHMARK(BM_GoNextCard)
    ->Apply([](benchmark::internal::Benchmark *bench) {
      qd_bench::Sizes(bench, {1000, 100000});
    })
    ->Unit(benchmark::kMillisecond);

}  // namespace
