// The bytecode interpreter against Lua 5.4's, in the same run: a counting loop over the builtin
// counted repeat, a loop of handler calls and a loop of foreign calls of the C library's cos
// (Lua calls math.cos, also a C function). x_lua is the ratio of our seconds to Lua's, both the
// best of three rounds on the process's CPU clock.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/foundation.h"
#include "tools/module_assembler.h"
#include "vm/machine/machine.h"

namespace {

// Three loops driven by RepeatCounted, which updates count and sets more. The count handler has no
// body, so it jumps straight back while more is true; the other two leave through done when it is
// false. The calls handler passes the updated count through identity, so each pass adds one
// handler call. The foreign handler sets x to 0 once, so every pass computes cos(0) and the
// argument's value cannot affect the timing.
constexpr const char *kModule = R"(module bench.loops
dependency __builtin__
import RepeatCounted from __builtin__ handler RepeatCounted
type any.t foreign "0"
type bool.t foreign "8"
type uint.t foreign "10"
type double.t foreign "12"
type loop.type handler (in count as uint.t) returns any.t
type identity.type handler (in value as uint.t) returns uint.t
type cos.type foreign-handler (in x as double.t) returns double.t
value zero 0
foreign-handler cos cos.type "c:libm.so.6>cos"
handler identity identity.type
  return value
end
handler count loop.type
  local more as bool.t
top:
  invoke RepeatCounted more count
  jump-if-true more top
  return
end
handler calls loop.type
  local more as bool.t
  local result as uint.t
top:
  invoke RepeatCounted more count
  jump-if-false more done
  invoke identity result count
  jump top
done:
  return result
end
handler foreign loop.type
  local more as bool.t
  local x as double.t
  local y as double.t
  assign-constant x zero
top:
  invoke RepeatCounted more count
  jump-if-false more done
  invoke cos y x
  jump top
done:
  return y
end
export count
export calls
export foreign
)";

// The same work in Lua: the loop counts down as the counted repeat does.
const char *const kLuaBodies[] = {
    "function run()\n"
    "  local t = os.clock()\n"
    "  local c = n\n"
    "  while c ~= 0 do c = c - 1 end\n"
    "  return os.clock() - t\n"
    "end\n",
    "local function identity(v) return v end\n"
    "function run()\n"
    "  local t = os.clock()\n"
    "  local c, r = n, 0\n"
    "  while c ~= 0 do c = c - 1; r = identity(c) end\n"
    "  return os.clock() - t\n"
    "end\n",
    "local cos = math.cos\n"
    "function run()\n"
    "  local t = os.clock()\n"
    "  local c, x, y = n, 0.0, 0\n"
    "  while c ~= 0 do c = c - 1; y = cos(x) end\n"
    "  return os.clock() - t\n"
    "end\n",
};
// Entry i here must do the same work as entry i of kLuaBodies, since BM_Interpreter uses one index
// for both. Each name must also be exported by kModule.
const char *const kHandlers[] = {"count", "calls", "foreign"};

// Keeps the module together with the instance made from it. A null instance means the machine has
// not been started.
struct Machine {
  QdScriptModule *module = nullptr;
  QdScriptInstance *instance = nullptr;
};

// Builds the machine once and returns the same one to every benchmark; any failed step aborts, so
// the caller gets a usable instance.
Machine &StartMachine() {
  static Machine machine;
  if (machine.instance != nullptr) return machine;
  std::vector<uint8_t> bytes;
  std::string error;
  QdStreamRef stream;
  // Evaluated left to right and stopped at the first failure, since each step needs the one
  // before: started libraries, assembled bytes, a stream over them, then the module.
  if (!QdInitialize() || !QdSInitialize() || !QdScriptInitialize() ||
      !QdModuleAssemble(kModule, &bytes, &error) ||
      !QdMemoryInputStreamCreate(bytes.data(), bytes.size(), &stream) ||
      !QdScriptReadModule(stream, &machine.module))
    abort();
  QdValueRelease(stream);
  QdScriptSetBuiltinModuleHooks(machine.module, nullptr, nullptr, &kQdScriptBuiltinShims);
  if (!QdScriptModuleEnsureUsable(machine.module) ||
      !QdScriptModuleCreateInstance(machine.module, &machine.instance))
    abort();
  return machine;
}

// Boxes the count, calls one exported handler and aborts on failure, so a broken loop cannot be
// reported as a fast one.
void RunLoop(Machine &machine, const char *handler, uint32_t count) {
  uint32_t contents = count;
  QdForeignValueRef argument;
  // The loops declare their parameter as uint.t, so the count is passed as a foreign unsigned
  // integer and not as a number value.
  if (!QdForeignValueCreate(kQdUIntTypeInfo, &contents, &argument)) abort();
  QdValueRef arguments[] = {argument};
  QdValueRef result = nullptr;
  if (!QdScriptInstanceCallHandler(machine.instance, QdNAME(handler), arguments, 1, &result)) {
    QdErrorRef error;
    if (QdErrorCatch(&error)) fprintf(stderr, "%s\n", QdStringGetCString(QdErrorGetMessage(error)));
    abort();
  }
  benchmark::DoNotOptimize(result);
  QdValueRelease(result);
  QdValueRelease(arguments[0]);
}

// The argument which picks both the handler and its Lua counterpart, and must be 0, 1 or 2.
void BM_Interpreter(benchmark::State &state, int which) {
  Machine &machine = StartMachine();
  const int64_t n = state.range(0);
  double best = 0;
  for (auto _ : state) {
    // Boxing the count and looking up the name are timed too, but once per round, so their share
    // shrinks as n grows: spread over 1000 passes at the smallest size and 10000000 at the
    // largest.
    qd_bench::KeepBest(
        &best, qd_bench::CpuSeconds([&] { RunLoop(machine, kHandlers[which], uint32_t(n)); }));
  }
  state.SetItemsProcessed(state.iterations() * n);
  qd_bench::ReportScriptPeer(state, "lua", qd_bench::Lua(), qd_bench::LuaScript(kLuaBodies[which]),
                             0, best);
}

void Sizes(benchmark::internal::Benchmark *bench) {
  // The qualified name reaches the shared helper, not this function. Setting the iterations here
  // gives all three benchmarks the same number of rounds.
  qd_bench::Sizes(bench, {1000, 1000000, 10000000})->Iterations(qd_bench::kPeerRounds);
}

// The last argument is the index into kHandlers and kLuaBodies: 0 runs "count" against the first
// Lua body. The middle one only labels the benchmark.
BENCHMARK_CAPTURE(BM_Interpreter, counting_loop, 0)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Interpreter, handler_calls, 1)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Interpreter, foreign_calls, 2)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace
