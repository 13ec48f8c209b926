// Speed of script arithmetic: an object script's counted loop that adds the counter to a total,
// a recursive fib through script function calls, and an arithmetic expression over locals
// evaluated alone; each against the same work in a tclsh 8.6 procedure in the same run.
// "x_tclsh" is our time over its time (below 1 means faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_objects.h"
#include "bench/bench_support.h"
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/object/object.h"
#include "engine/script/script.h"
#include "engine/script/syntax_factory.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"

namespace {

QdAutoRef<QdStringRef> Text(const char *text) {
  QdAutoRef<QdStringRef> string;
  if (!QdStringCreateWithCString(text, &string)) abort();
  return string;
}

QdExpression *Parse(QdHandler &handler, const char *text) {
  QdAutoRef<QdStringRef> script;
  if (!QdStringCreateWithCString(text, &script)) abort();
  QdScriptPoint point(nullptr, nullptr, script);
  point.setHandler(&handler);
  QdExpression *root = nullptr;
  if (point.parseExpression(false, true, root) != kQdParseStatusNormal) abort();
  return root;
}

// A stack under a root, whose script holds the handlers the benchmarks run, so every call and
// every statement goes through the script core as a running object script's do.
class BenchStack : public QdObject {
 public:
  explicit BenchStack(QdObject &root) { parent = &root; }
  QdChunkType getChunkType() const override { return kQdChunkTypeStack; }
  QdObject *findStack() override { return this; }
};

const char *const kComputeScript = R"(global gResult
on addUp pN
  put 0 into x
  repeat with i = 1 to pN
    add i to x
  end repeat
  put x into gResult
end addUp

on fibOf pN
  put fib(pN) into gResult
end fibOf

function fib n
  if n < 2 then return n
  return fib(n - 1) + fib(n - 2)
end fib
)";

// Seconds of sending the message with the size as its one parameter, checking the number the
// handler leaves in gResult.
double RunScript(BenchStack &stack, const char *message, int64_t n, double expected) {
  QdAutoRef<QdStringRef> count;
  if (!QdStringFormat(&count, "%lld", static_cast<long long>(n))) abort();
  QdParameter parameter;
  parameter.setValue(count);
  double seconds = qd_bench::Seconds([&] {
    if (stack.message(QdNAME(message), &parameter) != kQdExecStatusNormal) abort();
  });
  QdVariable *result = QdVariableFindGlobalByCString("gResult");
  QdExecContext ctx(nullptr, nullptr, nullptr);
  double value = 0;
  if (result == nullptr || !ctx.convertToDouble(result->getValueRef(), &value) || value != expected)
    abort();
  return seconds;
}

// Runs the message on a stack holding the compute script for the benchmark's iterations, and
// beside it the Tcl `work` (which sees the size as n, after `procs`), reporting the ratio.
void RaceTcl(benchmark::State &state, const char *message, double expected, const char *procs,
             const char *work) {
  qd_bench::StartScriptEngine();
  QdObject root;
  BenchStack stack(root);
  stack.setScriptRef(Text(kComputeScript));
  double ours = 0;
  for (auto _ : state) ours += RunScript(stack, message, state.range(0), expected);
  std::string tcl = std::string(procs) +
                    "proc run {} {\n  global n\n  set t [clock microseconds]\n" + work +
                    "\n  return [list [expr {[clock microseconds] - $t}]]\n}\n";
  qd_bench::ReportScriptPeer(state, "tclsh", qd_bench::Tcl(), qd_bench::TclScript(tcl.c_str()), 0,
                             ours / state.iterations());
}

void BM_AddingLoop(benchmark::State &state) {
  int64_t n = state.range(0);
  RaceTcl(state, "addUp", 0.5 * n * (n + 1), "",
          "set x 0\nfor {set i 1} {$i <= $n} {incr i} { set x [expr {$x + $i}] }");
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_RecursiveFib(benchmark::State &state) {
  double expected = 0, next = 1;
  for (int64_t k = 0; k < state.range(0); ++k) {
    double sum = expected + next;
    expected = next;
    next = sum;
  }
  RaceTcl(state, "fibOf", expected,
          "proc fib {n} {\n  if {$n < 2} { return $n }\n"
          "  return [expr {[fib [expr {$n - 1}]] + [fib [expr {$n - 2}]]}]\n}\n",
          "fib $n");
}

void BM_ArithmeticExpression(benchmark::State &state) {
  qd_bench::StartScriptEngine();
  int64_t n = state.range(0);
  double ours = 0;
  for (auto _ : state) {
    QdHandler handler(kQdHandlerTypeMessage, false);
    QdExpression *local = Parse(handler, "x");
    QdExpression *expression = Parse(handler, "(x * 2 + 1 - x / 4) mod 7 < x");
    QdExecContext ctx(nullptr, nullptr, &handler);
    if (!handler.beginActivation(ctx, nullptr)) abort();
    QdAutoRef<QdNumberRef> value;
    if (!QdNumberCreateWithReal(12.5, &value) ||
        !local->getRootVarRef()->set(ctx, value, kQdPutInto))
      abort();
    int64_t trues = 0;
    auto begin = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < n; ++i) {
      QdExecValue result;
      expression->eval(ctx, result);
      if (ctx.hasError()) abort();
      trues += result.payload.boolValue;
    }
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (trues != n) abort();
    handler.endActivation();
    delete local;
    delete expression;
  }
  state.SetItemsProcessed(state.iterations() * n);
  double tcl =
      qd_bench::TclLoopSeconds("set x 12.5", "set r [expr {fmod($x * 2 + 1 - $x / 4, 7) < $x}]", n);
  qd_bench::ReportPeer(state, "tclsh", ours / double(state.iterations()), tcl);
}

BENCHMARK(BM_AddingLoop)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {100000, 10000000});
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecursiveFib)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {15, 25});
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArithmeticExpression)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {100000, 10000000});
    })
    ->Unit(benchmark::kMillisecond);

}  // namespace
