// Widget event delivery: 1,000 mouse moves over a widget control holding 100 child widgets,
// each move entering the next child (so every move leaves one child and enters another, and
// moves over it), against the same handler calls made directly on the widgets' machine
// instances in the same run ("x_direct": our time over the direct calls', the best of three
// alternating rounds of each on the process's CPU clock).
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/controls/controls.h"
#include "engine/extensions/extensions.h"
#include "engine/object/object.h"
#include "engine/program/program.h"
#include "engine/stack/stack.h"
#include "vm/widget/widget.h"
#include "foundation/foundation.h"
#include "tools/module_assembler.h"
#include "vm/machine/builtin_module.h"
#include "vm/machine/machine.h"

namespace {

constexpr const char *kModule = R"(module bench.widget kind 3
type any.t foreign "0"
type oany.t optional any.t
type event.type handler () returns oany.t
handler OnMouseEnter event.type
  return
end
handler OnMouseLeave event.type
  return
end
handler OnMouseMove event.type
  return
end
export OnMouseEnter
export OnMouseLeave
export OnMouseMove
)";

constexpr int kSide = 10;
constexpr int kCell = 20;

struct Scene {
  QdWidget *control = nullptr;
  std::vector<QdValueRef> children;  // held for the program's life
};

Scene *StartScene() {
  static Scene *scene = [] {
    if (!QdInitialize() || !QdSInitialize() || !QdScriptInitialize() ||
        !QdScriptStateInitialize() || !QdDeletedObjectPoolsInitialize())
      abort();
    QdEngineInstallLibraries();
    // The program starts the widget module when a widget is first made; this scene makes its
    // widgets' children directly, so it starts it first.
    if (!QdPredefinedNamesCreate() || !QdWidgetModuleEnsureStarted()) abort();
    std::vector<uint8_t> bytes;
    std::string error;
    QdAutoRef<QdDataRef> data;
    QdScriptModule *module = nullptr;
    if (!QdModuleAssemble(kModule, &bytes, &error) ||
        !QdDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &data) ||
        !QdScriptCreateModuleFromData(data, &module))
      abort();
    QdScriptSetBuiltinModuleHooks(module, nullptr, nullptr, &kQdScriptBuiltinShims);
    QdStack *stack = new QdStack;
    stack->setNameFromCString("Bench");
    QdCard *card = new QdCard;
    card->id = stack->allocateObjectId();
    stack->appendCard(card);
    stack->currentCard = card;
    auto *made = new Scene;
    made->control = new QdWidget;
    made->control->rect = QdRectangle{0, 0, kSide * kCell, kSide * kCell};
    made->control->parent = card;
    made->control->bind(QdNAME("bench.widget"), nullptr);
    made->control->open();
    QdValueRef root = made->control->getRootWidget();
    if (root == nullptr) abort();
    for (int i = 0; i < kSide * kSide; ++i) {
      QdValueRef child = nullptr;
      if (!QdWidgetCreateChild(QdNAME("bench.widget"), &child) ||
          !QdWidgetPlaceChild(root, child, nullptr, false) ||
          !QdWidgetSetFrame(child, {float(i % kSide * kCell), float(i / kSide * kCell),
                                    float(kCell), float(kCell)}))
        abort();
      made->children.push_back(child);
    }
    return made;
  }();
  return scene;
}

int32_t CentreOf(int i) {
  return i * kCell + kCell / 2;
}

void MoveOver(Scene *scene, int64_t moves) {
  for (int64_t k = 0; k < moves; ++k) {
    const int i = int(k % (kSide * kSide));
    scene->control->mouseMove(CentreOf(i % kSide), CentreOf(i / kSide));
  }
}

// What each move costs in handler calls: leaving the last child and its owner, entering the
// next child and its owner, and moving over both.
void CallDirectly(Scene *scene, int64_t moves) {
  QdScriptInstance *root = QdWidgetGetObject(scene->control->getRootWidget())->instance;
  // The names are made once, as a direct caller would make them.
  static QdNameRef enter = QdNAME("OnMouseEnter"), leave = QdNAME("OnMouseLeave"),
                   over = QdNAME("OnMouseMove");
  const auto call = [](QdScriptInstance *instance, QdNameRef name) {
    QdValueRef result = nullptr;
    if (!QdScriptInstanceCallHandlerIfExists(instance, name, nullptr, 0, &result)) abort();
    QdValueRelease(result);
  };
  const size_t count = scene->children.size();
  for (int64_t k = 0; k < moves; ++k) {
    QdScriptInstance *last =
        QdWidgetGetObject(scene->children[size_t(k + count - 1) % count])->instance;
    QdScriptInstance *next = QdWidgetGetObject(scene->children[size_t(k) % count])->instance;
    call(last, leave);
    call(root, leave);
    call(next, enter);
    call(root, enter);
    call(next, over);
    call(root, over);
  }
}

void BM_WidgetMouseMoves(benchmark::State &state) {
  Scene *scene = StartScene();
  const int64_t n = state.range(0);
  double ours = 0, direct = 0;
  for (auto _ : state) {
    qd_bench::KeepBest(&ours, qd_bench::CpuSeconds([&] { MoveOver(scene, n); }));
    qd_bench::KeepBest(&direct, qd_bench::CpuSeconds([&] { CallDirectly(scene, n); }));
  }
  state.SetItemsProcessed(state.iterations() * n);
  qd_bench::ReportPeer(state, "direct", ours, direct);
}

}  // namespace

BENCHMARK(BM_WidgetMouseMoves)
    ->Apply([](benchmark::internal::Benchmark *b) {
      qd_bench::Sizes(b, {1000, 10000})->Iterations(qd_bench::kPeerRounds);
    })
    ->Unit(benchmark::kMillisecond);
