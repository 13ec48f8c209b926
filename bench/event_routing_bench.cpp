// Speed of routing the pointer: synthetic mouse moves over a card of 200 controls in nested
// groups (20 groups, each holding 4 controls and a group of 4 more), delivered through the
// stack to the card and down the groups, against a plain loop that hit-tests the same 200
// rectangles from the top down in the same run.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <vector>

#include "bench/bench_support.h"
#include "bench/stack_bench_support.h"
#include "engine/properties/properties.h"
#include "engine/stack/stack.h"

namespace {

class Root : public QdObject {};

// A control that takes the pointer when it is over it, as a button does.
class Target : public QdControl {
 public:
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
  const char *getTypeName() const override { return "button"; }
};

struct Card {
  Card() {
    qd_bench::StartStacks();
    // The pointer messages carry their point as the program sends them.
    QdObjectMessageSenderInstall();
    stack = new QdStack;
    stack->parent = &root;
    stack->rect = {0, 0, 1000, 500};
    QdCard *card = stack->appendNewCard();
    card->rect = stack->rect;
    for (int g = 0; g < 20; ++g) {
      const int16_t left = int16_t((g % 10) * 100), top = int16_t((g / 10) * 250);
      QdGroup *outer = AddGroup(nullptr, card);
      for (int i = 0; i < 4; ++i)
        AddTarget(outer, {int16_t(left + 5), int16_t(top + 5 + i * 30), 90, 25});
      QdGroup *inner = AddGroup(outer, nullptr);
      for (int i = 0; i < 4; ++i)
        AddTarget(inner, {int16_t(left + 5), int16_t(top + 125 + i * 30), 90, 25});
    }
    gDefaultStack = stack;
    if (stack->openWindow(stack->rect, kQdStackModeDefault, nullptr, 0, 0) != 1) abort();
    // The rectangles in layer order, each group below its children, once the groups have
    // laid themselves out round them.
    for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects))
      Collect(card->resolveEntry(entry));
    if (rects.size() != 200 || controls != 200) abort();
  }
  ~Card() {
    stack->close();
    gDefaultStack.reset();
    delete stack;
  }
  QdGroup *AddGroup(QdGroup *owner, QdCard *card) {
    QdGroup *group = new QdGroup;
    group->id = stack->allocateObjectId();
    ++controls;
    if (owner != nullptr) {
      owner->appendControl(group);
    } else {
      stack->appendControl(group);
      card->appendEntry(group->id);
    }
    return group;
  }
  void AddTarget(QdGroup *group, QdRectangle rect) {
    Target *target = new Target;
    target->id = stack->allocateObjectId();
    target->rect = rect;
    group->appendControl(target);
    ++controls;
  }
  void Collect(QdObject *control) {
    rects.push_back(control->rect);
    if (control->getChunkType() == kQdChunkTypeGroup)
      for (QdObject *child : QdListRange<QdObject>(static_cast<QdGroup *>(control)->children))
        Collect(child);
  }

  Root root;
  QdStack *stack = nullptr;
  std::vector<QdRectangle> rects;
  int controls = 0;
};

// The points the pointer visits: a walk over the whole card, the same for both loops.
std::vector<QdPoint> Points(int64_t count) {
  std::vector<QdPoint> points;
  points.reserve(size_t(count));
  uint32_t seed = 12345;
  for (int64_t i = 0; i < count; ++i) {
    seed = seed * 1103515245 + 12345;
    points.push_back(QdPoint{int16_t((seed >> 8) % 1000), int16_t((seed >> 20) % 500)});
  }
  return points;
}

// The plain loop: the topmost of the 200 rectangles under each point.
double PlainSeconds(const Card &card, const std::vector<QdPoint> &points) {
  const std::vector<QdRectangle> &all = card.rects;
  size_t hits = 0;
  const double seconds = qd_bench::Seconds([&] {
    for (const QdPoint &p : points) {
      for (size_t i = all.size(); i-- > 0;) {
        if (QdRectangleContainsPoint(all[i], p.x, p.y)) {
          hits += i;
          break;
        }
      }
    }
  });
  benchmark::DoNotOptimize(hits);
  return seconds;
}

void BM_MouseMoveRouting(benchmark::State &state) {
  Card card;
  const std::vector<QdPoint> points = Points(state.range(0));
  double ours = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      for (const QdPoint &p : points) card.stack->mouseMove(p.x, p.y);
    });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  qd_bench::ReportPeer(state, "hittest", ours / double(state.iterations()),
                       PlainSeconds(card, points));
}
BENCHMARK(BM_MouseMoveRouting)
    ->Apply([](benchmark::internal::Benchmark *bench) {
      qd_bench::Sizes(bench, {1000, 100000});
    })
    ->Unit(benchmark::kMillisecond);

}  // namespace
