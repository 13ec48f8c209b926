// Speed of finding a control by id in a stack of n controls: through the stack's id cache
// (the look-up card entries and scripts use) against walking the control list, over the same
// ids in the same run.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <vector>

#include "bench/bench_support.h"
#include "bench/stack_bench_support.h"
#include "engine/stack/stack.h"

namespace {

// A stack of n groups and the ids to look for, spread over the whole list.
struct Fixture {
  explicit Fixture(int64_t n) {
    qd_bench::StartStacks();
    stack = new QdStack;
    for (int64_t i = 0; i < n; ++i) {
      QdGroup *group = new QdGroup;
      group->id = stack->allocateObjectId();
      stack->appendControl(group);
      if (i % 97 == 0) ids.push_back(group->id);
    }
  }
  ~Fixture() { delete stack; }
  QdStack *stack;
  std::vector<uint32_t> ids;
};

void BM_FindObjectByIdCached(benchmark::State &state) {
  Fixture fixture(state.range(0));
  for (auto _ : state)
    for (uint32_t id : fixture.ids)
      if (fixture.stack->findObjectById(kQdChunkTypeControl, id, false) == nullptr) abort();
  state.SetItemsProcessed(state.iterations() * int64_t(fixture.ids.size()));
}
BENCHMARK(BM_FindObjectByIdCached)->Apply([](benchmark::internal::Benchmark *bench) {
  qd_bench::Sizes(bench, {1000, 10000});
});

void BM_FindObjectByIdWalked(benchmark::State &state) {
  Fixture fixture(state.range(0));
  for (auto _ : state)
    for (uint32_t id : fixture.ids)
      if (fixture.stack->findControlById(id) == nullptr) abort();
  state.SetItemsProcessed(state.iterations() * int64_t(fixture.ids.size()));
}
BENCHMARK(BM_FindObjectByIdWalked)->Apply([](benchmark::internal::Benchmark *bench) {
  qd_bench::Sizes(bench, {1000, 10000});
});

}  // namespace
