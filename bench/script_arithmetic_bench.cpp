// Speed of script arithmetic: a counted loop that adds the counter to a total, made of the
// statements and expression such a loop runs ("add i to x", the counter's "add 1 to i" and
// its test against the limit), and an arithmetic expression over locals
// evaluated alone; each against the same work in a tclsh 8.6 procedure in the same run.
// "vs_tclsh" is our time over its time (below 1 means faster).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/bench_support.h"
#include "engine/script/script.h"
#include "engine/script/syntax_factory.h"
#include "engine/syntax/syntax.h"
#include "foundation/foundation.h"

namespace {

void Start() {
  static const bool started = [] {
    if (!QdInitialize() || !QdScriptInitialize()) return false;
    QdSyntaxInitialize();
    return true;
  }();
  if (!started) abort();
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

// One command, its keyword looked up and the rest parsed by its class.
QdStatement *ParseCommand(QdHandler &handler, const char *text) {
  QdAutoRef<QdStringRef> script;
  if (!QdStringCreateWithCString(text, &script)) abort();
  QdScriptPoint point(nullptr, nullptr, script);
  point.setHandler(&handler);
  QdTokenClass token_class;
  const QdKeywordEntry *row = nullptr;
  if (point.next(token_class) != kQdParseStatusNormal ||
      point.lookup(kQdKeywordTableCommands, row) != kQdParseStatusNormal)
    abort();
  QdStatement *statement = QdNewStatement(row->which);
  if (statement->parse(point) != kQdParseStatusNormal) abort();
  return statement;
}

void BM_AddingLoop(benchmark::State &state) {
  Start();
  int64_t n = state.range(0);
  double ours = 0;
  for (auto _ : state) {
    QdHandler handler(kQdHandlerTypeMessage, false);
    QdExpression *total = Parse(handler, "x");
    QdExpression *counter = Parse(handler, "i");
    QdExpression *limit = Parse(handler, "n");
    QdExpression *test = Parse(handler, "i < n");
    QdStatement *sum = ParseCommand(handler, "add i to x");
    QdStatement *step = ParseCommand(handler, "add 1 to i");
    QdExecContext ctx(nullptr, nullptr, &handler);
    if (!handler.beginActivation(ctx, nullptr)) abort();
    QdVarRef *x = total->getRootVarRef(), *i = counter->getRootVarRef();
    QdVarRef *limit_ref = limit->getRootVarRef();
    QdAutoRef<QdNumberRef> zero, count;
    if (!QdNumberCreateWithInteger(0, &zero) ||
        !QdNumberCreateWithReal(static_cast<double>(n), &count) || !x->set(ctx, zero, kQdPutInto) ||
        !i->set(ctx, zero, kQdPutInto) || !limit_ref->set(ctx, count, kQdPutInto))
      abort();
    auto begin = std::chrono::steady_clock::now();
    for (;;) {
      bool more = false;
      if (!ctx.evalExprAsBool(test, 1, &more)) abort();
      if (!more) break;
      sum->exec(ctx);
      step->exec(ctx);
      if (ctx.hasError()) abort();
    }
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    double result = 0;
    if (!ctx.evalExprAsDouble(total, 1, &result) || result != 0.5 * n * (n - 1)) abort();
    handler.endActivation();
    for (QdExpression *e : {total, counter, limit, test}) delete e;
    delete sum;
    delete step;
  }
  state.SetItemsProcessed(state.iterations() * n);
  double tcl = QdBenchTclSeconds("set x 0", "set x [expr {$x + $i}]", n);
  if (tcl > 0) {
    state.counters["tclsh_s"] = tcl;
    state.counters["vs_tclsh"] = ours / state.iterations() / tcl;
  }
}

void BM_ArithmeticExpression(benchmark::State &state) {
  Start();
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
      QdBenchTclSeconds("set x 12.5", "set r [expr {fmod($x * 2 + 1 - $x / 4, 7) < $x}]", n);
  if (tcl > 0) {
    state.counters["tclsh_s"] = tcl;
    state.counters["vs_tclsh"] = ours / state.iterations() / tcl;
  }
}

BENCHMARK(BM_AddingLoop)
    ->Apply([](benchmark::internal::Benchmark *b) {
      QdBenchSizes(b, {100000, 10000000});
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArithmeticExpression)
    ->Apply([](benchmark::internal::Benchmark *b) {
      QdBenchSizes(b, {100000, 10000000});
    })
    ->Unit(benchmark::kMillisecond);

}  // namespace
