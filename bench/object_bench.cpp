// Speed of the object model: a tree of objects created, opened, closed and deleted through a
// deleted-object pool; and handle checks, timed against checks of plain pointers in the same
// run ("ratio" is the handle check's time over the pointer check's; 1.0 means as fast).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <vector>

#include "engine/object/object.h"
#include "foundation/foundation.h"

namespace {

void Start() {
  static const bool started = QdInitialize() && QdDeletedObjectPoolsInitialize();
  if (!started) abort();
}

template <QdChunkType kType>
class Node : public QdObject {
 public:
  explicit Node(QdObject *owner) { parent = owner; }
  QdChunkType getChunkType() const override { return kType; }
  // The children, as cards and groups keep them.
  QdListNode *children = nullptr;
};

class Stack : public Node<kQdChunkTypeStack> {
 public:
  Stack() : Node(nullptr) {}
  QdObject *findStack() override { return this; }
  uint32_t nextId = 1;
};

using Card = Node<kQdChunkTypeCard>;
using Button = Node<kQdChunkTypeButton>;

class Ids : public QdStackServices {
 public:
  uint32_t allocateObjectId(QdObject *stack) override {
    return static_cast<Stack *>(stack)->nextId++;
  }
};

template <typename F>
double Seconds(F &&f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Opens or closes every child of a list.
template <typename Step>
void ForEachChild(QdListNode *head, Step step) {
  for (QdObject *child : QdListRange<QdObject>(head)) step(child);
}

// Deletes the children of a list as a script's delete does: out of the list, references
// removed, parked in the pool.
void DeleteChildren(QdListNode **head) {
  while (*head != nullptr) {
    QdObject *child = static_cast<QdObject *>((*head)->removeFrom(head));
    child->removeReferences();
    child->scheduleDeletion(false);
  }
}

// One stack; cards of 99 buttons each, so the tree holds the given number of objects.
void BM_ObjectTreeLifecycle(benchmark::State &state) {
  Start();
  Ids ids;
  gStackServices = &ids;
  const int64_t count = state.range(0);
  const int64_t cardCount = count / 100;
  double create = 0, open = 0, close = 0, destroy = 0;
  for (auto _ : state) {
    double before = create + open + close + destroy;
    QdDeletedObjectPoolPush(true);
    Stack *stack = nullptr;
    std::vector<Card *> cards;
    cards.reserve(cardCount);
    create += Seconds([&] {
      stack = new Stack;
      for (int64_t c = 0; c < cardCount; c++) {
        Card *card = new Card(stack);
        card->appendTo(&stack->children);
        for (int b = 0; b < 99; b++) (new Button(card))->appendTo(&card->children);
        cards.push_back(card);
      }
    });
    open += Seconds([&] {
      stack->open();
      ForEachChild(stack->children, [](QdObject *card) {
        card->open();
        ForEachChild(static_cast<Card *>(card)->children, [](QdObject *b) { b->open(); });
      });
    });
    close += Seconds([&] {
      ForEachChild(stack->children, [](QdObject *card) {
        ForEachChild(static_cast<Card *>(card)->children, [](QdObject *b) { b->close(); });
        card->close();
      });
      stack->close();
    });
    destroy += Seconds([&] {
      for (Card *card : cards) DeleteChildren(&card->children);
      DeleteChildren(&stack->children);
      stack->removeReferences();
      stack->scheduleDeletion(false);
      QdDeletedObjectPoolPop(true);
    });
    state.SetIterationTime(create + open + close + destroy - before);
  }
  double objects = static_cast<double>(state.iterations()) * (cardCount * 100 + 1);
  state.counters["create_ns"] = create * 1e9 / objects;
  state.counters["open_ns"] = open * 1e9 / objects;
  state.counters["close_ns"] = close * 1e9 / objects;
  state.counters["delete_ns"] = destroy * 1e9 / objects;
  state.SetItemsProcessed(static_cast<int64_t>(objects));
  QdObjectServicesReset();
}
BENCHMARK(BM_ObjectTreeLifecycle)
    ->Arg(1000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Checks a ring of 1024 handles, half of them to objects that are gone, the given number of
// times; the peer checks plain pointers (null for the gone ones) and loads the same field.
void BM_HandleCheck(benchmark::State &state) {
  Start();
  constexpr uint32_t kRing = 1024;
  const int64_t checks = state.range(0);
  std::vector<Button *> objects;
  std::vector<QdObjectHandle> handles(kRing);
  std::vector<QdObject *> pointers(kRing);
  for (uint32_t i = 0; i < kRing; i++) {
    Button *button = new Button(nullptr);
    button->id = i;
    handles[i] = button;
    if (i % 2 == 1) {
      button->removeReferences();
    } else {
      pointers[i] = button;
    }
    objects.push_back(button);
  }
  double ours = 0, peer = 0;
  uint64_t sum = 0;
  for (auto _ : state) {
    double handleTime = Seconds([&] {
      for (int64_t i = 0; i < checks; i++) {
        QdObject *object = handles[i & (kRing - 1)].get();
        if (object != nullptr) sum += object->id;
      }
    });
    benchmark::DoNotOptimize(sum);
    double pointerTime = Seconds([&] {
      for (int64_t i = 0; i < checks; i++) {
        QdObject *object = pointers[i & (kRing - 1)];
        if (object != nullptr) sum += object->id;
      }
    });
    benchmark::DoNotOptimize(sum);
    state.SetIterationTime(handleTime);
    ours += handleTime;
    peer += pointerTime;
  }
  double total = static_cast<double>(state.iterations()) * checks;
  state.counters["handle_ns"] = ours * 1e9 / total;
  state.counters["pointer_ns"] = peer * 1e9 / total;
  state.counters["ratio"] = ours / peer;
  state.SetItemsProcessed(static_cast<int64_t>(total));
  handles.clear();
  for (Button *button : objects) delete button;
}
BENCHMARK(BM_HandleCheck)
    ->Arg(1000)
    ->Arg(10'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
