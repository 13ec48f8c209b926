// Speed of running scripts: messages sent to a button and handled by the stack four levels
// up, past a behaviour that does not handle them; and calls of a script command handler from
// a loop in a handler. Each is measured beside the same number of calls of an empty proc in
// tclsh 8.6 in the same run ("x_tclsh": our time over its time, below 1 meaning faster).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>

#include "bench/bench_objects.h"
#include "bench/bench_support.h"
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/object/object.h"
#include "engine/stack/parent_script.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"

namespace {

// Behaviour uses are the objects they name.
class BenchStackServices : public QdStackServices {
 public:
  QdObject *getBehaviorObject(QdParentScriptUse *use) override {
    return reinterpret_cast<QdObject *>(use);
  }
};

void Start() {
  qd_bench::StartScriptEngine();
  static BenchStackServices services;
  gStackServices = &services;
}

QdAutoRef<QdStringRef> Text(const char *text) {
  QdAutoRef<QdStringRef> string;
  if (!QdStringCreateWithCString(text, &string)) abort();
  return string;
}

// A button in two groups on a card of a stack; the stack's script handles "ping", the button's
// behaviour handles other messages only.
struct Tree {
  BenchObject<kQdChunkTypeNone> root{nullptr};
  BenchObject<kQdChunkTypeStack> stack{&root};
  BenchObject<kQdChunkTypeCard> card{&stack};
  BenchObject<kQdChunkTypeGroup> outer{&card};
  BenchObject<kQdChunkTypeGroup> inner{&outer};
  BenchObject<kQdChunkTypeButton> button{&inner};
  BenchObject<kQdChunkTypeButton> behavior{&card};

  Tree() {
    stack.setScriptRef(Text("on ping\n  put 1 into tSeen\nend ping\n"));
    behavior.setScriptRef(Text("on pong\nend pong\n"));
    button.setScriptRef(
        Text("on calls pCount\n  repeat pCount times\n    noteCall\n  end repeat\n"
             "end calls\non noteCall\nend noteCall\n"));
    button.parentScript = reinterpret_cast<QdParentScriptUse *>(&behavior);
  }
  ~Tree() { button.parentScript = nullptr; }
};

void Report(benchmark::State &state, double ours, int64_t n) {
  state.SetItemsProcessed(state.iterations() * n);
  qd_bench::ReportPeer(state, "tclsh", ours / double(state.iterations()),
                       qd_bench::TclLoopSeconds("proc tick {} {}", "tick", n));
}

void BM_SendHandledFourLevelsUp(benchmark::State &state) {
  Start();
  int64_t n = state.range(0);
  Tree tree;
  QdNameRef ping = QdNAME("ping");
  double ours = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      for (int64_t i = 0; i < n; ++i)
        if (tree.button.message(ping, nullptr) != kQdExecStatusNormal) abort();
    });
  }
  Report(state, ours, n);
}

void BM_HandlerCalls(benchmark::State &state) {
  Start();
  int64_t n = state.range(0);
  Tree tree;
  QdNameRef calls = QdNAME("calls");
  QdAutoRef<QdStringRef> count;
  if (!QdStringFormat(&count, "%lld", static_cast<long long>(n))) abort();
  double ours = 0;
  for (auto _ : state) {
    QdParameter parameter;
    parameter.setValue(count);
    ours += qd_bench::Seconds([&] {
      if (tree.button.message(calls, &parameter) != kQdExecStatusNormal) abort();
    });
  }
  Report(state, ours, n);
}

BENCHMARK(BM_SendHandledFourLevelsUp)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {1000, 1000000});
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandlerCalls)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {1000, 1000000});
    })
    ->Unit(benchmark::kMillisecond);

}  // namespace
