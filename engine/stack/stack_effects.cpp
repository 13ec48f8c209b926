// Playing the visual effects of a card change: from the stack's snapshot of its old look to its
// new look, each effect's target rendered once, then frames paced by the clock (each frame the
// step that matches the time elapsed, at least a millisecond past the previous one) drawn into
// the window surface. The target of one effect is the start of the next.
#include <math.h>
#include <time.h>

#include <algorithm>

#include "engine/stack/card_render.h"
#include "engine/stack/stack_object.h"
#include "engine/stack/stack_view.h"
#include "engine/stack/stack_view_geometry.h"

namespace {

constexpr uint32_t kStateEffectsRunning = 0x20000000;
constexpr uint32_t kBlendModeDifference = 22;

QdVisualEffectClock gMonotonicClock;

// The area the effects play over: the card below the scroll, inside the window and the
// rectangle R, in device pixels (D) and back in card coordinates (U).
void EffectArea(QdStack *stack, const QdRectangle &r, QdRectangle *r_d, QdRectangle *r_u) {
  QdRectangle a = stack->currentCard->rect;
  a.y = int16_t(std::clamp<int32_t>(stack->verticalScroll, -32768, 32767));
  a.height = uint16_t(std::max<int32_t>(0, int32_t(a.height) - stack->verticalScroll));
  a = QdRectangleIntersect(a, r);
  QdGRaster raster;
  const bool has_surface = QdStackGetSurfaceRaster(stack, &raster);
  QdRectangle d = QdRectangleTransform(a, stack->getDeviceTransform());
  d = has_surface ? QdRectangleIntersect(d, QdRectangle{0, 0, uint16_t(raster.width),
                                                        uint16_t(raster.height)})
                  : QdRectangle{0, 0, 0, 0};
  *r_d = d;
  *r_u = QdRectangleTransform(d, QdGAffineTransformInvert(stack->getDeviceTransform()));
}

// The effect's end image over the device area D (card area U), or null for a plain effect.
QdGImageRef RenderTarget(QdStack *stack, const QdVisualEffect &effect, const QdRectangle &d,
                         const QdRectangle &u) {
  QdGContextRef gcontext = nullptr;
  if (!QdGContextCreate(d.width, d.height, true, &gcontext)) return nullptr;
  QdGContextTranslateCTM(gcontext, float(-d.x), float(-d.y));
  QdGContextConcatCTM(gcontext, stack->getDeviceTransform());
  const QdGRectangle area{{float(u.x), float(u.y)}, {float(u.width), float(u.height)}};
  QdGContextClipToRect(gcontext, area);
  auto fill = [&](float grey, uint32_t blend) {
    QdGContextSetBlendMode(gcontext, blend);
    QdGContextSetFillRGBAColor(gcontext, grey, grey, grey, 1);
    QdGContextBeginPath(gcontext);
    QdGContextAddRectangle(gcontext, area);
    QdGContextFill(gcontext);
  };
  switch (effect.image) {
    case kQdVisualImageBlack: fill(0, kQdGBlendModeSourceOver); break;
    case kQdVisualImageGray: fill(0.5f, kQdGBlendModeSourceOver); break;
    case kQdVisualImageWhite: fill(1, kQdGBlendModeSourceOver); break;
    default: {
      {
        QdGraphicsContext context(gcontext);
        QdStackDrawCard(stack, &context, u);
      }
      if (effect.image == kQdVisualImageInverse) fill(1, kBlendModeDifference);
      break;
    }
  }
  QdGImageRef image = nullptr;
  if (!QdGContextCopyImage(gcontext, &image)) image = nullptr;
  QdGContextRelease(gcontext);
  return image;
}

struct Frame {
  const QdVisualEffectState *state;
  bool start;
};

// Draws one frame (or the start image) into the surface over the area (window pixels).
void DrawFrame(QdStackSurface *surface, void *context) {
  const Frame &frame = *static_cast<const Frame *>(context);
  const QdRectangle &d = frame.state->area;
  const QdGIntegerRectangle area{d.x, d.y, d.width, d.height};
  QdGContextRef gcontext = nullptr;
  QdGRaster locked;
  if (!surface->lockGraphics(area, &gcontext, &locked)) return;
  // The renderers draw in window pixels; the locked context starts at the area's corner.
  QdGContextSave(gcontext);
  QdGContextTranslateCTM(gcontext, float(-area.x), float(-area.y));
  if (frame.start)
    QdVisualEffectDrawStart(gcontext, *frame.state);
  else
    QdVisualEffectDrawFrame(gcontext, *frame.state);
  QdGContextRestore(gcontext);
  surface->unlockGraphics(area, gcontext, locked);
}

// Shows one frame: in the stack's surface, and in its window when the display has one.
void Show(QdStack *stack, const QdVisualEffectState &state, bool start) {
  QdGRaster raster;
  if (!QdStackGetSurfaceRaster(stack, &raster)) return;
  Frame frame{&state, start};
  QdBitmapSurface surface(raster, {0, 0, raster.width, raster.height},
                          kQdGRasterFormatPremultipliedARGB);
  if (surface.lock()) {
    DrawFrame(&surface, &frame);
    surface.unlock();
  }
  // The frame covers what the tile cache composited there.
  QdTileCacheForgetShown(QdStackGetTileCache(stack));
  if (stack->window != 0) {
    const QdGIntegerRectangle area{state.area.x, state.area.y, state.area.width,
                                   state.area.height};
    gStackWindowServices->redrawWindowWithCallback(stack, area, DrawFrame, &frame);
  }
  ++stack->view->effectFrames;
}

}  // namespace

QdVisualEffectClock *gVisualEffectClock = &gMonotonicClock;
void (*gVisualEffectPlaySound)(QdStringRef sound) = nullptr;

void QdVisualEffectClockReset() {
  gVisualEffectClock = &gMonotonicClock;
}

double QdVisualEffectClock::now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

bool QdVisualEffectClock::waitUntil(double time, bool anyEvent) {
  const double left = time - now();
  if (left <= 0) return true;
  timespec pause{time_t(left), long((left - floor(left)) * 1e9)};
  nanosleep(&pause, nullptr);
  return true;
}

void QdStack::snapshotForEffect(const QdRectangle &area) {
  if (openCount == 0 || currentCard == nullptr) return;
  QdStackView *stack_view = QdStackGetView(this);
  if (stack_view == nullptr) return;
  if (stack_view->effectSnapshot != nullptr) QdGImageRelease(stack_view->effectSnapshot);
  stack_view->effectSnapshot = nullptr;
  QdRectangle d, u;
  EffectArea(this, area, &d, &u);
  if (d.width == 0 || d.height == 0) return;
  QdVisualEffect card;
  stack_view->effectSnapshot = RenderTarget(this, card, d, u);
}

bool QdStack::runVisualEffects(const QdRectangle &area) {
  QdVisualEffect *effects = QdVisualEffectQueueTake();
  if (openCount == 0 || view == nullptr || view->effectSnapshot == nullptr ||
      currentCard == nullptr) {
    QdVisualEffectListFree(effects);
    return false;
  }
  setStateFlag(true, kStateEffectsRunning);
  bool *lock_messages = &gEngineSettings.lockMessages;
  const bool saved_lock = *lock_messages;
  *lock_messages = true;

  QdRectangle d, u;
  EffectArea(this, area, &d, &u);

  QdRedrawLockScreen();
  bool aborted = false;
  QdGImageRef current = view->effectSnapshot;
  QdGImageRetain(current);
  QdVisualEffectClock *clock = gVisualEffectClock;
  while (effects != nullptr && d.width != 0 && d.height != 0) {
    QdVisualEffect *effect = effects;
    effects = effect->next;
    const uint32_t duration = QdVisualEffectGetDuration(*effect, clock->getEffectRate());
    QdGImageRef target =
        effect->kind != kQdVisualKindPlain ? RenderTarget(this, *effect, d, u) : nullptr;
    QdVisualEffectState state{current, target, effect, d, 0, duration};
    Show(this, state, true);
    if (effect->sound && gVisualEffectPlaySound != nullptr) gVisualEffectPlaySound(effect->sound);
    if (!clock->waitUntil(clock->now() + clock->getSyncRate() / 1000.0, true)) {
      aborted = true;
      QdGImageRelease(target);
      effect->clear();
      delete effect;
      break;
    }
    const bool fades = opacity != view->shownOpacity;
    if (effect->kind != kQdVisualKindPlain || fades) {
      uint32_t step = 0;
      double t0 = 0;
      for (;;) {
        state.step = step;
        Show(this, state, false);
        if (fades) {
          view->windowAlpha = uint8_t(((int32_t(opacity) - view->shownOpacity) * 255 *
                                           int64_t(step) / duration +
                                       view->shownOpacity * 255) /
                                      100);
          if (window != 0) gStackWindowServices->setWindowAlpha(this, view->windowAlpha);
        }
        if (t0 == 0) t0 = clock->now();
        if (step == duration) break;
        // A hair below whole milliseconds so that rounding never skips one.
        const uint32_t ms = uint32_t(ceil((clock->now() - t0) * 1000 - 1e-6));
        const uint32_t next = std::min(ms == step ? ms + 1 : std::max(ms, step + 1), duration);
        if (aborted || !clock->waitUntil(t0 + next / 1000.0, false)) {
          aborted = true;
          step = duration;
          continue;
        }
        step = next;
      }
    }
    QdGImageRelease(current);
    current = target;
    effect->clear();
    delete effect;
  }
  QdVisualEffectListFree(effects);
  if (view->effectSnapshot != nullptr) QdGImageRelease(view->effectSnapshot);
  view->effectSnapshot = current;
  QdRedrawUnlockScreen();
  *lock_messages = saved_lock;
  setStateFlag(false, kStateEffectsRunning);
  view->shownOpacity = opacity;
  invalidateRect(area);
  return aborted;
}
