// The standard library against Lua 5.4 in the same run: sorting a list of strings by text
// (Lua's table.sort) and summing the elements of a list in a bytecode loop over the library's
// list iteration and add command (Lua's summing loop over a table). Only the sort and the sum
// are timed on both sides. x_lua is the ratio of our seconds to Lua's, both the best of three
// rounds on the process's CPU clock.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/foundation.h"
#include "tools/module_assembler.h"
#include "vm/machine/machine.h"
#include "vm/stdlib/stdlib.h"

namespace {

// Times two exported handlers of one small assembled module against Lua scripts doing the same
// work. StartMachine assembles, reads and instantiates this text on first use, and the benchmarks
// share that one instance. Measure builds the input list before any timing, then Run calls the
// named handler on it once per round and returns the CPU seconds. The machine has to be started
// before a list is made, because starting it also initialises the foundation that the list values
// come from.
constexpr const char *kModule = R"(module bench.stdlib
dependency com.zortavel.sort
dependency com.zortavel.list
dependency com.zortavel.arithmetic
import sort from com.zortavel.sort foreign-handler QdSortExecSortListAscendingText
import each from com.zortavel.list foreign-handler QdListRepeatForEachElement
import add from com.zortavel.arithmetic foreign-handler QdArithmeticExecAddNumberToNumber
type any.t foreign "0"
type oany.t optional any.t
type pointer.t foreign "13"
type opointer.t optional pointer.t
type run.type handler (in list as any.t) returns any.t
value zero 0
value nothing null
handler sorted run.type
  local result as any.t
  local ignored as oany.t
  assign result list
  invoke sort ignored result
  return result
end
handler sum run.type
  local total as any.t
  local iterator as opointer.t
  local element as oany.t
  local more as oany.t
  local ignored as oany.t
  assign-constant total zero
  assign-constant iterator nothing
top:
  invoke each more iterator element list
  jump-if-false more done
  invoke add ignored element total
  jump top
done:
  return total
end
export sorted
export sum
)";

// The strings both sides sort: eight hexadecimal digits from the same generator.
constexpr const char *kLuaSort =
    "function run()\n"
    "  local t, x = {}, 12345\n"
    "  for i = 1, n do x = (x * 1103515245 + 12345) % 2147483648;"
    " t[i] = string.format('%08x', x) end\n"
    "  local s = os.clock()\n"
    "  table.sort(t)\n"
    "  return os.clock() - s\n"
    "end\n";

// The table is filled before the first os.clock, so the returned time covers the loop alone. The
// script reads n as a global and defines run without calling it.
constexpr const char *kLuaSum =
    "function run()\n"
    "  local t = {}\n"
    "  for i = 1, n do t[i] = i end\n"
    "  local s = os.clock()\n"
    "  local total = 0\n"
    "  for i = 1, #t do total = total + t[i] end\n"
    "  return os.clock() - s\n"
    "end\n";

// Returns the shared instance, building it on the first call. The steps are chained with || so
// that a failure stops the later ones, which depend on it; every failure aborts.
QdScriptInstance *StartMachine() {
  static QdScriptInstance *instance = nullptr;
  if (instance != nullptr) return instance;
  std::vector<uint8_t> bytes;
  std::string error;
  QdStreamRef stream;
  QdScriptModule *module;
  if (!QdInitialize() || !QdSInitialize() || !QdScriptInitialize() ||
      !QdModuleAssemble(kModule, &bytes, &error) ||
      !QdMemoryInputStreamCreate(bytes.data(), bytes.size(), &stream) ||
      !QdScriptReadModule(stream, &module)) {
    // The text stays empty if one of the initialisers failed, since the assembler had not run yet.
    fprintf(stderr, "%s\n", error.c_str());
    abort();
  }
  QdValueRelease(stream);
  // The hooks go in before the module is made usable and instantiated, so they are in place for
  // its foreign handlers.
  QdScriptSetBuiltinModuleHooks(module, nullptr, nullptr, &kQdScriptBuiltinShims);
  if (!QdScriptModuleEnsureUsable(module) || !QdScriptModuleCreateInstance(module, &instance))
    abort();
  return instance;
}

// Repeats the generator of kLuaSort so that both sides sort the same strings. From 12345 the first
// x is 1406932606, which gives "53dc167e". x stays below 2^31, so the product fits in 64 bits and
// eight digits hold the value.
QdProperListRef MakeStrings(int64_t n) {
  std::vector<QdValueRef> elements;
  uint64_t x = 12345;
  char text[16];
  for (int64_t i = 0; i < n; i++) {
    x = (x * 1103515245 + 12345) % 2147483648u;
    snprintf(text, sizeof text, "%08x", static_cast<unsigned>(x));
    QdStringRef string;
    if (!QdStringCreateWithCString(text, &string)) abort();
    elements.push_back(string);
  }
  QdProperListRef list;
  if (!QdProperListCreate(elements.data(), uint32_t(elements.size()), &list)) abort();
  // Gives up the references made in the loop; from here the list alone keeps the strings.
  for (QdValueRef element : elements) QdValueRelease(element);
  return list;
}

// Builds the list 1 to n, the same values as Lua's table. The cast to int32_t holds for the
// largest size used, 10,000,000.
QdProperListRef MakeNumbers(int64_t n) {
  QdProperListRef list;
  if (!QdProperListCreateMutable(&list)) abort();
  for (int64_t i = 1; i <= n; i++) {
    QdNumberRef number;
    if (!QdNumberCreateWithInteger(int32_t(i), &number) ||
        !QdProperListPushElementOntoBack(list, number))
      abort();
    QdValueRelease(number);
  }
  // Swaps the mutable list for an immutable one in the same variable, so the caller has one
  // reference to release.
  if (!QdProperListCopyAndRelease(list, &list)) abort();
  return list;
}

// Making the handler's name falls inside the timed call, while releasing the result falls outside
// it.
double Run(const char *handler, QdProperListRef list) {
  QdScriptInstance *instance = StartMachine();
  QdValueRef arguments[] = {list};
  QdValueRef result = nullptr;
  double seconds = qd_bench::CpuSeconds([&] {
    if (!QdScriptInstanceCallHandler(instance, QdNAME(handler), arguments, 1, &result)) {
      QdErrorRef error;
      if (QdErrorCatch(&error))
        fprintf(stderr, "%s\n", QdStringGetCString(QdErrorGetMessage(error)));
      abort();
    }
  });
  benchmark::DoNotOptimize(result);
  QdValueRelease(result);
  return seconds;
}

// Times the handler over the list the maker gives, and Lua's script in the same run.
void Measure(benchmark::State &state, const char *handler, QdProperListRef (*make)(int64_t),
             const char *lua) {
  // Must come before make, and keeps the one-time set-up out of the first timed round.
  StartMachine();
  QdProperListRef list = make(state.range(0));
  double best = 0;
  // Every round gets the same list. The sorted handler sorts its local result rather than its
  // parameter, so each round starts from the unsorted input.
  for (auto _ : state) qd_bench::KeepBest(&best, Run(handler, list));
  QdValueRelease(list);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  qd_bench::ReportScriptPeer(state, "lua", qd_bench::Lua(), qd_bench::LuaScript(lua), 0, best);
}

void BM_SortStrings(benchmark::State &state) {
  Measure(state, "sorted", MakeStrings, kLuaSort);
}

void BM_SumList(benchmark::State &state) {
  Measure(state, "sum", MakeNumbers, kLuaSum);
}

// A fixed iteration count stops the benchmark library from choosing its own, so the best is taken
// over a known number of rounds.
BENCHMARK(BM_SortStrings)
    ->Apply([](benchmark::internal::Benchmark *bench) {
      qd_bench::Sizes(bench, {1000, 1000000});
    })
    ->Iterations(qd_bench::kPeerRounds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SumList)
    ->Apply([](benchmark::internal::Benchmark *bench) {
      qd_bench::Sizes(bench, {1000, 10000000});
    })
    ->Iterations(qd_bench::kPeerRounds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
