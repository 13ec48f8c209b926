// Importing a generated HyperCard stack of 1,000 cards (one background with a shared field, each
// card with a button, a field and their texts) against loading the same stack saved in the
// engine's own format, in the same run; reports both times and the ratio (x_engine_load).
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/controls/controls.h"
#include "engine/image/image.h"
#include "engine/stack/stack.h"
#include "engine/text/text.h"
#include "tests/engine/stack/hypercard_writer.h"

namespace {

// The static initializer runs the chain once, however often the benchmark function is entered. The
// && stops at the first failure, so the four library initializers run only after the foundation
// and the graphics platform are up; the comma list ends in true because their own results are not
// checked here.
void Start() {
  static bool started = QdInitialize() && QdGPlatformInitialize() &&
                        (QdStackLibraryInitialize(), QdImageLibraryInitialize(),
                         QdTextLibraryInitialize(), QdControlsLibraryInitialize(), true);
  if (!started) abort();
}

hc::Bytes Generate(uint32_t cards) {
  std::vector<hc::Bytes> blocks = {hc::Stak(2, 512, 342), hc::List(5)};
  hc::Card background;
  background.id = 100;
  background.name = "bg";
  hc::Part shared;
  shared.type = 2;
  shared.id = 1;
  shared.name = "title";
  background.parts = {shared};
  blocks.push_back(hc::CardBlock(background, true));
  // Pairs each card id with a flag that is set on every seventh card, so 0, 7, 14 and so on; the
  // page block is built from it after the loop, in card order.
  std::vector<std::pair<uint32_t, bool>> order;
  for (uint32_t i = 0; i < cards; i++) {
    hc::Card card;
    card.id = 1000 + i;
    // Must equal the id of the background block pushed above. Card ids start at 1000, so they
    // never collide with it.
    card.backgroundId = 100;
    card.name = "card " + std::to_string(i);
    hc::Part button;
    button.id = 2;
    button.name = "Next";
    button.style = 3;
    button.script = "on mouseUp\rgo next card\rend mouseUp";
    hc::Part field;
    field.type = 2;
    field.id = 3;
    field.name = "notes";
    field.top = 60;
    field.bottom = 200;
    card.parts = {button, field};
    // Text is matched to parts by id: 1 is the background's shared field, and -3 is this card's
    // own field 3 with its sign flipped.
    card.contents = {{1, "Title of card " + std::to_string(i), {}},
                     {-3, "Some notes\rover two lines of card " + std::to_string(i), {}}};
    blocks.push_back(hc::CardBlock(card));
    order.emplace_back(card.id, i % 7 == 0);
  }
  blocks.push_back(hc::Page(order));
  blocks.push_back(hc::Tail());
  return hc::Join(blocks);
}

QdAutoRef<QdStringRef> Text(const std::string &text) {
  QdAutoRef<QdStringRef> string;
  if (!QdStringCreateWithCString(text.c_str(), &string)) abort();
  return string;
}

void BM_HyperCardImport(benchmark::State &state) {
  Start();
  const uint32_t cards = uint32_t(qd_bench::Size(100, 1000));
  const hc::Bytes file = Generate(cards);
  // A writable array, because mkdtemp replaces the X characters in place.
  char folder[] = "/tmp/qd-hc-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) abort();
  const std::string saved = std::string(folder) + "/stack.qd";
  QdStack *stack = nullptr;
  if (QdHyperCardImportStackFromBytes(Text("Generated"), file.data(), file.size(), &stack) !=
      kQdIoStatusNormal)
    abort();
  QdAutoRef<QdStringRef> message;
  if (QdStackFileSave(stack, Text(saved), kQdStackFileVersionNewest, &message) != kQdIoStatusNormal)
    abort();
  delete stack;
  double imported = 0, loaded = 0;
  for (auto _ : state) {
    QdStack *made = nullptr;
    imported += qd_bench::Seconds([&] {
      if (QdHyperCardImportStackFromBytes(Text("Generated"), file.data(), file.size(), &made) !=
          kQdIoStatusNormal)
        abort();
    });
    // Deleted outside the timed lambda, so tearing the stack down counts towards neither side.
    delete made;
    QdStack *read = nullptr;
    loaded += qd_bench::Seconds([&] {
      if (QdStackFileLoad(Text(saved), &read, &message) != kQdIoStatusNormal) abort();
    });
    delete read;
  }
  // The file goes first, since rmdir removes only an empty folder.
  unlink(saved.c_str());
  rmdir(folder);
  const double rounds = double(state.iterations());
  state.counters["cards"] = cards;
  state.counters["import_s"] = imported / rounds;
  state.counters["engine_load_s"] = loaded / rounds;
  // Both totals cover the same rounds, so the count cancels out: 3 s against 2 s gives 1.5.
  state.counters["x_engine_load"] = imported / loaded;
}
BENCHMARK(BM_HyperCardImport)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
