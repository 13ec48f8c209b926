// Sends between extension code and scripts: a library extension's handler sends a function
// message to a script handler and takes its result back, n times, against n calls of the same
// script function from a script loop in the same run ("x_script": our time over the script
// loop's, the best of three alternating rounds of each on the process's CPU clock).
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/extensions/extensions.h"
#include "engine/object/object.h"
#include "engine/program/program.h"
#include "engine/stack/stack.h"
#include "foundation/foundation.h"
#include "tools/module_assembler.h"
#include "vm/machine/machine.h"

namespace {

constexpr const char *kModule = R"(module bench.sends kind 2
dependency __builtin__
dependency com.zortavel.engine
import RepeatCounted from __builtin__ handler RepeatCounted
import uint from __builtin__ type uint
import bool from __builtin__ type bool
import send from com.zortavel.engine handler QdEngineExecSend
type any.t foreign "QdAnyTypeInfo"
type uint.t defined uint
type bool.t defined bool
type loop.type handler (in count as uint.t) returns any.t
value yes true
value ping "ping"
handler extensionLoop loop.type
  local more as bool.t
  local flag as any.t
  local name as any.t
  local answer as any.t
  assign-constant flag yes
  assign-constant name ping
top:
  invoke RepeatCounted more count
  jump-if-false more done
  invoke send answer flag name
  jump top
done:
  return answer
end
export extensionLoop
)";

constexpr const char *kCardScript =
    "function ping\n  return 1\nend ping\n"
    "on scriptLoop pCount\n  repeat pCount times\n    get ping()\n  end repeat\nend scriptLoop\n";

QdAutoRef<QdStringRef> Text(const char *text) {
  QdAutoRef<QdStringRef> string;
  if (!QdStringCreateWithCString(text, &string)) abort();
  return string;
}

QdCard *StartEngine() {
  static QdCard *card = [] {
    if (!QdInitialize() || !QdSInitialize() || !QdScriptInitialize() ||
        !QdScriptStateInitialize() || !QdDeletedObjectPoolsInitialize())
      abort();
    QdEngineInstallLibraries();
    if (!QdPredefinedNamesCreate()) abort();
    QdDispatchCreate(Text("/opt/program"));
    QdStack *stack = new QdStack;
    stack->setNameFromCString("Bench");
    QdCard *made = new QdCard;
    made->id = stack->allocateObjectId();
    stack->appendCard(made);
    stack->currentCard = made;
    made->setScriptRef(Text(kCardScript));
    gDispatch->addStack(stack);
    std::vector<uint8_t> bytes;
    std::string error;
    QdAutoRef<QdDataRef> data;
    if (!QdModuleAssemble(kModule, &bytes, &error) ||
        !QdDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &data))
      abort();
    QdExecContext ctx(nullptr, nullptr, nullptr);
    QdExtensionLoadFromData(ctx, data, nullptr);
    return made;
  }();
  return card;
}

void Send(QdCard *card, const char *message, int64_t n) {
  QdParameter count;
  count.setNumber(double(n));
  if (card->message(QdNAME(message), &count) != kQdExecStatusNormal) {
    fprintf(stderr, "%s failed\n", message);
    abort();
  }
}

void BM_ExtensionSendsToScript(benchmark::State &state) {
  QdCard *card = StartEngine();
  const int64_t n = state.range(0);
  // The two loops take turns, so a change in the machine's load reaches both alike.
  double ours = 0, script = 0;
  for (auto _ : state) {
    qd_bench::KeepBest(&ours, qd_bench::CpuSeconds([&] { Send(card, "extensionLoop", n); }));
    qd_bench::KeepBest(&script, qd_bench::CpuSeconds([&] { Send(card, "scriptLoop", n); }));
  }
  state.SetItemsProcessed(state.iterations() * n);
  qd_bench::ReportPeer(state, "script", ours, script);
}

void BM_ScriptSendsToScript(benchmark::State &state) {
  QdCard *card = StartEngine();
  const int64_t n = state.range(0);
  for (auto _ : state) Send(card, "scriptLoop", n);
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_ExtensionSendsToScript)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {10000, 1000000})->Iterations(qd_bench::kPeerRounds);
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptSendsToScript)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {10000, 1000000});
    })
    ->Unit(benchmark::kMillisecond);
