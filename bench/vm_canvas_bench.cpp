// The canvas library's values through the machine's foreign calls, against Lua 5.4 in the same
// run: rectangles made from four numbers with their right edge read (Lua: a table of four
// numbers and two of its fields added), and Translate steps on one inout transform (Lua: 2×3
// matrices in tables composed with a translation). A third pair sets one colour made again and
// again (every make an interning hit) against as many different colours; x_distinct is the
// ratio of the first's seconds to the second's. x_lua is the ratio of our seconds to Lua's,
// both the best of three rounds on the process's CPU clock.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/foundation.h"
#include "tools/module_assembler.h"
#include "vm/canvas/canvas.h"
#include "vm/machine/builtin_module.h"
#include "vm/machine/machine.h"

namespace {

// Assembly text for the first two loops, also holding the imports, types and constants that
// ColorLoop's handlers use, so it must come first when the pieces are joined. Both loops test i <
// n before the body: n = 3 runs it with i = 0, 1 and 2, and n = 0 skips it. Constants are loaded
// into registers above the label, so each pass is only calls and jumps. The rectangle's third
// number stays 10 while i changes the first, and t is updated in place by translate.
constexpr const char *kModuleStart = R"(module bench.canvas
dependency __builtin__
dependency com.zortavel.canvas
dependency com.zortavel.arithmetic
import ltrb from com.zortavel.canvas foreign-handler QdCanvasRectangleMakeWithLTRB
import right from com.zortavel.canvas foreign-handler QdCanvasRectangleGetRight
import identity from com.zortavel.canvas foreign-handler QdCanvasTransformMakeIdentity
import translate from com.zortavel.canvas foreign-handler QdCanvasTransformTranslate
import rgba from com.zortavel.canvas foreign-handler QdCanvasColorMakeRGBA
import add from com.zortavel.arithmetic foreign-handler QdArithmeticExecAddNumberToNumber
import less from com.zortavel.arithmetic foreign-handler QdArithmeticEvalNumberIsLessThanNumber
type any.t foreign "0"
type oany.t optional any.t
type run.type handler (in n as any.t) returns oany.t
value zero 0
value one 1
value ten 10
value twenty 20
value half 0.5
handler rectangles run.type
  local i as any.t
  local more as oany.t
  local rect as oany.t
  local edge as oany.t
  local ignored as oany.t
  local c0 as any.t
  local c1 as any.t
  local c10 as any.t
  local c20 as any.t
  assign-constant i zero
  assign-constant c0 zero
  assign-constant c1 one
  assign-constant c10 ten
  assign-constant c20 twenty
top:
  invoke less ignored i n more
  jump-if-false more done
  invoke ltrb ignored i c0 c10 c20 rect
  invoke right ignored rect edge
  invoke add ignored c1 i
  jump top
done:
  return edge
end
handler translations run.type
  local i as any.t
  local more as oany.t
  local t as oany.t
  local ignored as oany.t
  local c1 as any.t
  local chalf as any.t
  assign-constant i zero
  assign-constant c1 one
  assign-constant chalf half
  invoke identity ignored t
top:
  invoke less ignored i n more
  jump-if-false more done
  invoke translate ignored t c1 chalf
  invoke add ignored c1 i
  jump top
done:
  return t
end
)";

// A loop making n colours whose red is the register given: one constant, or the counter.
std::string ColorLoop(const std::string &name, const std::string &red) {
  // The name in red is spliced into the rgba call as its first input, so it must be a register
  // this handler declares or its parameter. With "chalf" each pass asks for the same red of 0.5;
  // with "i" the reds are 0, 1, 2 and so on. All else in the two loops is identical, so their
  // times differ only through that input.
  return "handler " + name +
         " run.type\n"
         "  local i as any.t\n"
         "  local more as oany.t\n"
         "  local color as oany.t\n"
         "  local ignored as oany.t\n"
         "  local c1 as any.t\n"
         "  local chalf as any.t\n"
         "  assign-constant i zero\n"
         "  assign-constant c1 one\n"
         "  assign-constant chalf half\n"
         "top:\n"
         "  invoke less ignored i n more\n"
         "  jump-if-false more done\n"
         "  invoke rgba ignored " +
         red +
         " chalf chalf c1 color\n"
         "  invoke add ignored c1 i\n"
         "  jump top\n"
         "done:\n"
         "  return color\n"
         "end\n";
}

// Joined on last, after the handlers it names. Run finds handlers by these names, so a new loop
// needs a line here as well as its text.
constexpr const char *kExports = R"(export rectangles
export translations
export samecolor
export distinctcolors
)";

// The script reads n as a global that must be set before run is called. It returns its own CPU
// seconds, so loading the script is not counted. Lua tables start at 1, so t[1] + t[3] is i + 10.
constexpr const char *kLuaRectangles =
    "function run()\n"
    "  local s = os.clock()\n"
    "  local r = 0\n"
    "  for i = 0, n - 1 do local t = {i, 0, 10, 20}; r = t[1] + t[3] end\n"
    "  return os.clock() - s\n"
    "end\n";

// The table holds the four linear parts and then the two offsets. From the identity, one step
// gives offsets 1*1 + 0*0.5 + 0 = 1 and 0*1 + 1*0.5 + 0 = 0.5, so n steps end at n and n/2. Each
// step builds a new table, where the machine's loop changes one transform.
constexpr const char *kLuaTranslations =
    "function run()\n"
    "  local s = os.clock()\n"
    "  local m = {1, 0, 0, 1, 0, 0}\n"
    "  for i = 1, n do\n"
    "    local dx, dy = 1, 0.5\n"
    "    m = {m[1], m[2], m[3], m[4], m[1] * dx + m[3] * dy + m[5], m[2] * dx + m[4] * dy + m[6]}\n"
    "  end\n"
    "  return os.clock() - s\n"
    "end\n";

// Builds the module and its instance on the first call and returns the same instance afterwards. A
// failed step aborts, so callers need no null check.
QdScriptInstance *StartMachine() {
  static QdScriptInstance *instance = nullptr;
  if (instance != nullptr) return instance;
  std::vector<uint8_t> bytes;
  std::string error;
  QdStreamRef stream;
  QdScriptModule *module;
  // The || chain stops at the first failure and fixes the order: the libraries start, the joined
  // text becomes bytes, the stream reads those bytes, and the module is read from the stream.
  if (!QdInitialize() || !QdSInitialize() || !QdScriptInitialize() ||
      !QdModuleAssemble(kModuleStart + ColorLoop("samecolor", "chalf") +
                            ColorLoop("distinctcolors", "i") + kExports,
                        &bytes, &error) ||
      !QdMemoryInputStreamCreate(bytes.data(), bytes.size(), &stream) ||
      !QdScriptReadModule(stream, &module)) {
    fprintf(stderr, "%s\n", error.c_str());
    abort();
  }
  QdValueRelease(stream);
  // The builtin hooks are set after the module is read and before it is made usable and
  // instantiated.
  QdScriptSetBuiltinModuleHooks(module, nullptr, nullptr, &kQdScriptBuiltinShims);
  if (!QdScriptModuleEnsureUsable(module) || !QdScriptModuleCreateInstance(module, &instance)) {
    QdErrorRef failure;
    // Takes the pending error, if there is one, so its message can be printed before the abort.
    if (QdErrorCatch(&failure))
      fprintf(stderr, "%s\n", QdStringGetCString(QdErrorGetMessage(failure)));
    abort();
  }
  return instance;
}

// Makes one handler call that loops n times inside the machine, and returns the CPU seconds of
// that call alone.
double Run(const char *handler, int64_t n) {
  QdScriptInstance *instance = StartMachine();
  QdNumberRef count;
  // The count is passed as a 32-bit integer, so n must fit in int32_t; the largest size listed in
  // Shape is 1000000.
  if (!QdNumberCreateWithInteger(int32_t(n), &count)) abort();
  QdValueRef arguments[] = {count};
  QdValueRef result = nullptr;
  // Creating the count and releasing the values stay outside the timed lambda. The name lookup is
  // inside it, but happens once per call and not once per loop pass.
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
  QdValueRelease(count);
  return seconds;
}

void MeasureAgainstLua(benchmark::State &state, const char *handler, const char *lua) {
  // Run would start the machine itself; doing it here keeps the one-time build out of the
  // benchmark's timed loop.
  StartMachine();
  double best = 0;
  for (auto _ : state) qd_bench::KeepBest(&best, Run(handler, state.range(0)));
  // An item is one pass of the handler's loop, so the rate reads as passes per second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  qd_bench::ReportScriptPeer(state, "lua", qd_bench::Lua(), qd_bench::LuaScript(lua), 0, best);
}

void BM_RectanglesWithRightEdge(benchmark::State &state) {
  MeasureAgainstLua(state, "rectangles", kLuaRectangles);
}

void BM_TranslateInout(benchmark::State &state) {
  MeasureAgainstLua(state, "translations", kLuaTranslations);
}

void BM_SameColorAgainstDistinct(benchmark::State &state) {
  StartMachine();
  double same = 0, distinct = 0;
  for (auto _ : state) {
    // The two loops alternate, so a change in the machine's load reaches both. If the best times
    // were 2 ms for the same colour and 8 ms for distinct ones, the ratio would be 0.25.
    qd_bench::KeepBest(&same, Run("samecolor", state.range(0)));
    qd_bench::KeepBest(&distinct, Run("distinctcolors", state.range(0)));
  }
  // Counts n items per round although both loops run, so the rate is for pairs of passes.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  qd_bench::ReportPeer(state, "distinct", same, distinct);
}

void Shape(benchmark::internal::Benchmark *bench) {
  qd_bench::Sizes(bench, {1000, 1000000});
}

// The fixed iteration count makes each iteration one round for KeepBest to choose from.
BENCHMARK(BM_RectanglesWithRightEdge)
    ->Apply(Shape)
    ->Iterations(qd_bench::kPeerRounds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TranslateInout)
    ->Apply(Shape)
    ->Iterations(qd_bench::kPeerRounds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SameColorAgainstDistinct)
    ->Apply(Shape)
    ->Iterations(qd_bench::kPeerRounds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
