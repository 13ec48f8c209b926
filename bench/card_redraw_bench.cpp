// Speed of drawing cards: "go next card" round a stack whose cards share a background, drawn
// through the tile cache against the same cards drawn straight into one surface; moves of a
// static control followed by one update against a full redraw; and the frames of a dissolve and
// a push at 1920 x 1080 against pixman blending the same two images.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <stdlib.h>

#include <vector>

#include "bench/bench_support.h"
#include "bench/stack_bench_support.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/stack/card_render.h"
#include "engine/stack/stack.h"
#include "engine/stack/stack_view.h"

namespace {

// A bare object to be the stack's parent. Each benchmark declares it before the stack is made, and
// it outlives the stack, which Close deletes.
class Root : public QdObject {};

// A control that fills its rectangle with its colour.
class Swatch : public QdControl {
 public:
  explicit Swatch(QdColor color) : color_(color) {}
  QdChunkType getChunkType() const override { return kQdChunkTypeButton; }
  // Fills the whole rectangle whatever part is dirty, so the cost of a swatch is one plain fill
  // and the timings mostly show the work around it.
  bool draw(QdDrawContext *context, const QdRectangle &dirty, bool, bool) override {
    context->setForeground(color_);
    context->fillRect(rect, false);
    return true;
  }

 private:
  QdColor color_;
};

// Only makes the swatch and gives it an id from the stack; the caller must still append it to the
// group or the stack.
Swatch *AddSwatch(QdStack *stack, QdRectangle rect, uint16_t shade) {
  // The shade sets all three channels: 5000 gives red 5000, green 2500 and blue 60535.
  Swatch *swatch = new Swatch(QdColor{shade, uint16_t(shade / 2), uint16_t(0xFFFF - shade)});
  swatch->id = stack->allocateObjectId();
  swatch->rect = rect;
  return swatch;
}

// A stack of `cards` cards, 640 x 480, sharing one background of 24 swatches; each card adds
// two swatches of its own.
QdStack *MakeStack(Root *root, int cards) {
  qd_bench::StartStacks();
  QdRenderLibraryInitialize();
  QdStack *stack = new QdStack;
  stack->parent = root;
  stack->rect = {0, 0, 640, 480};
  QdGroup *background = new QdGroup;
  background->id = stack->allocateObjectId();
  // With this flag cleared the group counts as a background, which the cards can share.
  background->flags &= ~kQdGroupFlagNotBackground;
  // Six columns and four rows, 100 and 110 pixels apart. The last swatch starts at 520, 350 and
  // ends at 610, 450, inside the card.
  for (int i = 0; i < 24; ++i)
    background->appendChild(AddSwatch(
        stack, {int16_t(20 + (i % 6) * 100), int16_t(20 + (i / 6) * 110), 90, 100},
        uint16_t(i * 2500)));
  background->rect = {0, 0, 640, 480};
  // The group is in the stack once, and each card refers to it by its id, so its swatches are not
  // made again for every card.
  stack->appendControl(background);
  for (int c = 0; c < cards; ++c) {
    QdCard *card = stack->appendNewCard();
    card->rect = {0, 0, 640, 480};
    card->appendEntry(background->id);
    for (int k = 0; k < 2; ++k) {
      // The place moves 10 pixels from card to card and repeats after 50, while the shade keeps
      // changing, so neighbouring cards always differ. Card 73 has its swatches at x 270 with
      // shade 7081.
      Swatch *own = AddSwatch(stack, {int16_t(40 + (c % 50) * 10), int16_t(60 + k * 200), 60, 40},
                              uint16_t(c * 97));
      stack->appendControl(own);
      card->appendEntry(own->id);
    }
  }
  return stack;
}

// Aborts if the compositor or window cannot be set up, so nothing is timed on a half-open stack.
// The update at the end draws the first frame before any timing starts.
void Open(QdStack *stack, bool cached) {
  if (cached && !QdStackSetCompositorType(stack, kQdCompositorTypeSoftware, 64, 1 << 26)) abort();
  gDefaultStack = stack;
  if (stack->openWindow(stack->rect, kQdStackModeDefault, nullptr, 0, 0) != 1) abort();
  stack->updateView();
}

void Close(QdStack *stack) {
  stack->close();
  // The globals are cleared before the delete, so that they do not keep pointing at a stack that
  // is gone.
  gDefaultStack.reset();
  gRecentCards.clear();
  delete stack;
}

// The cards form a ring, so the last one leads back to the first and a walk of any length needs no
// end check: 1000 steps go twice round 500 cards.
QdCard *NextCard(QdStack *stack) {
  QdCard *next = static_cast<QdCard *>(stack->currentCard->getNext());
  return next;
}

void BM_GoNextCard(benchmark::State &state) {
  const int64_t steps = state.range(0);
  Root root;
  QdStack *stack = MakeStack(&root, 500);
  Open(stack, true);
  // The peer: the same cards drawn whole into one surface, without the cache.
  std::vector<uint32_t> pixels(640 * 480);
  QdGraphicsContext direct(640, 480, 640 * 4, pixels.data(), true);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      for (int64_t i = 0; i < steps; ++i) {
        stack->goToCard(NextCard(stack), false, false);
        // The view is updated at every step so that each card is drawn; one update after the loop
        // would show only the last.
        stack->updateView();
      }
    });
    theirs += qd_bench::Seconds([&] {
      // Starts at the card where our walk ended and follows its own pointer, so the stack's
      // current card does not change.
      QdCard *card = stack->currentCard;
      for (int64_t i = 0; i < steps; ++i) {
        card = static_cast<QdCard *>(card->getNext());
        QdCardDrawBackground(card, &direct, card->rect);
        QdCardDrawControls(card, &direct, card->rect);
      }
    });
  }
  state.counters["frames"] = stack->view->frames;
  // These are totals, not times per step; with the single iteration set below they cover one run
  // of all the steps.
  qd_bench::ReportPeer(state, "direct", ours, theirs);
  Close(stack);
}
BENCHMARK(BM_GoNextCard)
    ->Apply([](benchmark::internal::Benchmark *bench) { qd_bench::Sizes(bench, {20, 1000}); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_MoveStaticControl(benchmark::State &state) {
  const int64_t moves = state.range(0);
  Root root;
  QdStack *stack = MakeStack(&root, 1);
  Open(stack, true);
  QdCard *card = stack->currentCard;
  // The object list is a ring, so the entry before its head is the last one: the second of the
  // card's own swatches, not the shared background.
  QdControl *moved = static_cast<QdControl *>(
      card->resolveEntry(static_cast<QdCardObjectEntry *>(card->objects->getPrev())));
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      // The x positions run from 40 to 339 and repeat. All moves come before the one update, so
      // the time is that of many changes and a single drawing.
      for (int64_t i = 0; i < moves; ++i)
        moved->layerSetRect({int16_t(40 + i % 300), 60, 60, 40}, false);
      stack->updateView();
    });
    theirs += qd_bench::Seconds([&] {
      // The same positions as above, so both halves leave the control in the same place, but here
      // the whole stack is marked for redrawing before the update.
      for (int64_t i = 0; i < moves; ++i) moved->setRectangle({int16_t(40 + i % 300), 60, 60, 40});
      stack->redrawAll();
      stack->updateView();
    });
  }
  qd_bench::ReportPeer(state, "full_redraw", ours, theirs);
  Close(stack);
}
BENCHMARK(BM_MoveStaticControl)
    ->Apply([](benchmark::internal::Benchmark *bench) { qd_bench::Sizes(bench, {100, 10000}); })
    ->Unit(benchmark::kMillisecond);

// Returns an opaque image in one colour, which the caller releases. The same pixels stay in
// r_pixels, where the pixman peer reads them, so both sides blend equal input. A grey of 0.2 gives
// red 0.2, green 0.3 and blue 0.8.
QdGImageRef Solid(int32_t w, int32_t h, float grey, std::vector<uint32_t> *r_pixels) {
  r_pixels->assign(size_t(w) * h, 0);
  QdGContextRef context = nullptr;
  if (!QdGContextCreateWithPixels(w, h, w * 4, r_pixels->data(), true, &context)) abort();
  QdGContextSetFillRGBAColor(context, grey, 0.3f, 1 - grey, 1);
  QdGContextAddRectangle(context, QdGRectangle{{0, 0}, {float(w), float(h)}});
  QdGContextFill(context);
  QdGImageRef image = nullptr;
  if (!QdGContextCopyImage(context, &image)) abort();
  QdGContextRelease(context);
  return image;
}

// range(0): the effect; range(1): the frames drawn.
void BM_EffectFrames(benchmark::State &state) {
  qd_bench::StartStacks();
  const int32_t w = 1920, h = 1080;
  const uint32_t kind = uint32_t(state.range(0)), frames = uint32_t(state.range(1));
  std::vector<uint32_t> start_pixels, target_pixels, window(size_t(w) * h);
  QdGImageRef start = Solid(w, h, 0.2f, &start_pixels), target = Solid(w, h, 0.8f, &target_pixels);
  QdGContextRef context = nullptr;
  if (!QdGContextCreateWithPixels(w, h, w * 4, window.data(), true, &context)) abort();
  QdVisualEffect effect;
  effect.kind = kind;
  effect.direction = kQdVisualDirectionLeft;
  // Later code divides by this duration, so it must not be zero. It is in milliseconds, as the
  // division by 1000 further down shows.
  const uint32_t duration = QdVisualEffectGetDuration(effect, 2000);
  // pixman works on the vectors' own memory, so they must not be resized until the images are
  // released.
  pixman_image_t *from = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, start_pixels.data(), w * 4);
  pixman_image_t *to = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, target_pixels.data(), w * 4);
  std::vector<uint32_t> peer_window(size_t(w) * h);
  pixman_image_t *dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, peer_window.data(), w * 4);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += qd_bench::Seconds([&] {
      // Frames are spread evenly from the start and stop short of the end: with 30 frames and a
      // duration of 2000, frame 15 is at 1000 and the last at 1933.
      for (uint32_t f = 0; f < frames; ++f) {
        QdVisualEffectState s{start, target, &effect, {0, 0, w, h}, duration * f / frames,
                              duration};
        QdVisualEffectDrawFrame(context, s);
      }
      QdGContextGetPixelPtr(context);
    });
    theirs += qd_bench::Seconds([&] {
      for (uint32_t f = 0; f < frames; ++f) {
        const uint32_t step = duration * f / frames;
        if (kind == kQdVisualKindDissolve) {
          // The start image is copied first, because the target is then blended over it and the
          // last frame's result must not show through.
          pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, dest, 0, 0, 0, 0, 0, 0, w, h);
          // Only the alpha of the mask counts. Half way through it is 32767, about half of the
          // target; the 64-bit product keeps a long duration from overflowing.
          pixman_color_t alpha = {0, 0, 0, uint16_t(65535ull * step / duration)};
          pixman_image_t *mask = pixman_image_create_solid_fill(&alpha);
          pixman_image_composite32(PIXMAN_OP_OVER, to, mask, dest, 0, 0, 0, 0, 0, 0, w, h);
          pixman_image_unref(mask);
        } else {
          // e is how many columns of the target are in view. At half time it is 960: the start
          // image's columns from 960 on are drawn at the left edge, and the target's first 960
          // fill the right half. At step 0 the target's part has no width and nothing of it is
          // drawn.
          const int32_t e = int32_t(uint32_t(w) * step / duration);
          pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, dest, e, 0, 0, 0, 0, 0, w - e, h);
          pixman_image_composite32(PIXMAN_OP_SRC, to, nullptr, dest, 0, 0, 0, 0, w - e, 0, e, h);
        }
      }
    });
  }
  // Counts every frame of every iteration, so the reported times are per frame.
  const double rounds = double(state.iterations()) * frames;
  // How many frames fit the effect's duration at this frame time.
  if (ours > 0) state.counters["frames_in_duration"] = duration / 1000.0 / (ours / rounds);
  qd_bench::ReportPeer(state, "pixman", ours / rounds, theirs / rounds);
  pixman_image_unref(from);
  pixman_image_unref(to);
  pixman_image_unref(dest);
  QdGContextRelease(context);
  QdGImageRelease(start);
  QdGImageRelease(target);
}
BENCHMARK(BM_EffectFrames)
    ->Apply([](benchmark::internal::Benchmark *bench) {
      // Each pair gives the effect as range(0) and the number of frames as range(1).
      for (int kind : {int(kQdVisualKindDissolve), int(kQdVisualKindPush)})
        bench->Args({kind, qd_bench::Size(2, 30)});
    })
    ->Unit(benchmark::kMillisecond);

}  // namespace
