// Speed of script variables: array element stores and fetches through variable references
// whose keys are evaluated from a local (integer and text keys), and appends of one character
// to a variable. Each runs the same work in tclsh 8.6 in the same run and reports our time over
// its time as "x_tclsh" (below 1 means faster).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_objects.h"
#include "bench/bench_support.h"
#include "engine/script/script.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"

namespace {

// The Tcl scripts below spell this number out as 65536, so a change here must be made there too,
// or the two sides would cycle through different key sets.
constexpr uint32_t kKeyCount = 65536;

// A handler with the locals x and k, and the references x[k] and k parsed in it.
struct Setup {
  QdHandler handler{kQdHandlerTypeMessage, false};
  QdExpression *element = nullptr;
  QdExpression *key = nullptr;
  QdExpression *whole = nullptr;
  QdExecContext ctx{nullptr, nullptr, &handler};

  // "x[k]" is parsed first so that x becomes local 0, which BM_AppendOneCharacter reads back.
  // Parsing comes before beginActivation, so both locals are known to the handler when its
  // activation starts.
  Setup() {
    element = Parse("x[k]");
    key = Parse("k");
    whole = Parse("x");
    if (!handler.beginActivation(ctx, nullptr)) abort();
  }
  // The body runs before the members are destroyed, so the handler is still alive while its
  // activation ends and the expressions are deleted.
  ~Setup() {
    handler.endActivation();
    delete element;
    delete key;
    delete whole;
  }
  // The caller owns the returned expression, while the script string is released on return. The
  // point is given the handler before parsing so that the names resolve to its locals.
  QdExpression *Parse(const char *text) {
    QdAutoRef<QdStringRef> script;
    if (!QdStringCreateWithCString(text, &script)) abort();
    QdScriptPoint point(nullptr, nullptr, script);
    point.setHandler(&handler);
    QdExpression *root = nullptr;
    if (point.parseExpression(false, true, root) != kQdParseStatusNormal) abort();
    return root;
  }
};

// The first time is the total over all iterations and is divided here, while the Tcl time already
// stands for one run of n steps.
void Report(benchmark::State &state, double ours, double tcl) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  qd_bench::ReportPeer(state, "tclsh", ours / double(state.iterations()), tcl);
}

void StoreAndFetch(benchmark::State &state, bool text_keys) {
  qd_bench::StartScriptEngine();
  int64_t n = state.range(0);
  // The keys are built before the clock starts, so creating them is not measured. The vector holds
  // one reference to each, released after the loop.
  std::vector<QdValueRef> keys(kKeyCount);
  for (uint32_t i = 0; i < kKeyCount; ++i) {
    if (text_keys) {
      QdStringRef text;
      if (!QdStringFormat(&text, "key_%u", i)) abort();
      keys[i] = text;
    } else {
      QdNumberRef number;
      if (!QdNumberCreateWithInteger(static_cast<int32_t>(i), &number)) abort();
      keys[i] = number;
    }
  }
  // One setup serves all iterations, so x keeps its elements between them. With n = 100000, the
  // first iteration stores 65536 new keys and then overwrites 34464 of them; later iterations only
  // overwrite.
  Setup setup;
  QdVarRef *element = setup.element->getRootVarRef();
  QdVarRef *key = setup.key->getRootVarRef();
  double ours = 0;
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < n; ++i) {
      // The subscript is evaluated from k at each access, so k must be set first. For i = 65537
      // the index is 1, and x[1] receives 1, or x["key_1"] receives "key_1".
      key->set(setup.ctx, keys[i % kKeyCount], kQdPutInto);
      element->set(setup.ctx, keys[i % kKeyCount], kQdPutInto);
    }
    // The fetches repeat the key sequence of the stores, so each one finds an element that exists.
    for (int64_t i = 0; i < n; ++i) {
      key->set(setup.ctx, keys[i % kKeyCount], kQdPutInto);
      QdExecValue value;
      element->eval(setup.ctx, value);
      // Each fetched value is released within the timed loop, so its cost counts as part of the
      // fetch.
      QdExecValueRelease(value);
    }
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  }
  for (QdValueRef k : keys) QdValueRelease(k);
  // The Tcl body does the work of one step of both loops: set k, store, set k again, fetch. Text
  // keys come from a list made by the first script, while integer keys are computed in the body.
  double tcl = text_keys ? qd_bench::TclLoopSeconds(
                               "set keys {}\nfor {set j 0} {$j < 65536} {incr j} "
                               "{lappend keys key_$j}",
                               "set k [lindex $keys [expr {$i % 65536}]]\nset x($k) $k\n"
                               "set k [lindex $keys [expr {$i % 65536}]]\nset v $x($k)",
                               n)
                         : qd_bench::TclLoopSeconds("",
                                                    "set k [expr {$i % 65536}]\nset x($k) $k\n"
                                                    "set k [expr {$i % 65536}]\nset v $x($k)",
                                                    n);
  Report(state, ours, tcl);
}

void BM_ArrayStoreFetchIntegerKeys(benchmark::State &state) {
  StoreAndFetch(state, false);
}
void BM_ArrayStoreFetchTextKeys(benchmark::State &state) {
  StoreAndFetch(state, true);
}

void BM_AppendOneCharacter(benchmark::State &state) {
  qd_bench::StartScriptEngine();
  int64_t n = state.range(0);
  QdAutoRef<QdStringRef> character;
  if (!QdStringCreateWithCString("x", &character)) abort();
  double ours = 0;
  for (auto _ : state) {
    // A fresh setup for each iteration, made before the clock starts, keeps the text of one
    // iteration out of the next.
    Setup setup;
    QdVarRef *whole = setup.whole->getRootVarRef();
    whole->set(setup.ctx, kQdEmptyString, kQdPutInto);
    auto begin = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < n; ++i) whole->set(setup.ctx, character, kQdPutAfter);
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Outside the timed part, this confirms that x, which is local 0, grew by one character per
    // append from empty to exactly n.
    if (QdStringGetLength(static_cast<QdStringRef>(
            setup.handler.getLocal(0, false)->getValueRef())) != static_cast<uint32_t>(n))
      abort();
  }
  Report(state, ours, qd_bench::TclLoopSeconds("set s {}", "append s x", n));
}

BENCHMARK(BM_ArrayStoreFetchIntegerKeys)
    ->Apply([](benchmark::internal::Benchmark *b) {
      // Both sizes exceed the 65536 keys, so keys repeat: the larger one goes round them about 152
      // times.
      qd_bench::Sizes(b, {100000, 10000000});
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrayStoreFetchTextKeys)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {100000, 10000000});
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendOneCharacter)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {10000, 1000000});
    })
    ->Unit(benchmark::kMillisecond);

}  // namespace
