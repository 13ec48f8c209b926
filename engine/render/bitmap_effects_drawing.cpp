// Effect geometry in engine rectangles, and the layer-effects record the graphics context hands
// to the graphics library.
#include "engine/render/bitmap_effects_drawing.h"

#include <math.h>

#include <initializer_list>

#include "graphics/graphics.h"

// Turns a control's bitmap effects into rectangles and into parameters for the graphics library.
// One calculation runs forwards, from a control's rectangle to the area its shadow and glow reach;
// another runs backwards, from a clip to the part of the shape that feeds it. The conversion to
// layer effects takes its offsets and sizes from the same helpers, so computed areas and painted
// effects agree. A null record counts as no effects, because the presence test comes before each
// read of the array.
uint32_t QdBitmapEffectBlendModeToGraphics(uint32_t mode) {
  static const uint32_t kModes[16] = {
      kQdGBlendModeSourceOver, kQdGBlendModeMultiply,   kQdGBlendModeScreen,
      kQdGBlendModeOverlay,    kQdGBlendModeDarken,     kQdGBlendModeLighten,
      kQdGBlendModeColorDodge, kQdGBlendModeColorBurn,  kQdGBlendModeHardLight,
      kQdGBlendModeSoftLight,  kQdGBlendModeDifference, kQdGBlendModeExclusion,
      kQdGBlendModeHue,        kQdGBlendModeSaturation, kQdGBlendModeColor,
      kQdGBlendModeLuminosity,
  };
  // The mask keeps the index within the sixteen entries: 0x12 selects entry 2, screen.
  return kModes[mode & 0xf];
}

void QdBitmapEffectGetOffset(const QdBitmapEffect &effect, int32_t &r_dx, int32_t &r_dy) {
  double angle = QdBitmapEffectGetAngle(effect) * M_PI / 180;
  // Adding a half before floor rounds to the nearest pixel on both sides of zero. At 180 degrees
  // and distance 5 this is floor(-4.5) = -5, where a bare cast would give -4.
  r_dx = int32_t(floor(cos(angle) * effect.distance + 0.5));
  r_dy = int32_t(floor(sin(angle) * effect.distance + 0.5));
}

bool QdBitmapEffectsDrawsOnlyInside(const QdBitmapEffects *effects) {
  return !QdBitmapEffectsHas(effects, kQdBitmapEffectDropShadow) &&
         !QdBitmapEffectsHas(effects, kQdBitmapEffectOuterGlow);
}

namespace {

QdRectangle Grow(QdRectangle rect, uint32_t amount) { return QdRectangleInset(rect, -int32_t(amount)); }

}  // namespace

QdRectangle QdBitmapEffectsComputeClip(const QdBitmapEffects *effects, QdRectangle rect) {
  QdRectangle result = rect;
  if (QdBitmapEffectsHas(effects, kQdBitmapEffectDropShadow)) {
    const QdBitmapEffect &shadow = effects->effects[kQdBitmapEffectDropShadow];
    int32_t dx, dy;
    QdBitmapEffectGetOffset(shadow, dx, dy);
    // The blur spreads around the moved copy, so the offset comes before the growth. For a 100 by
    // 50 control at 0,0 with offset (0, 5) and size 4, the shadow spans -4..104 by 1..59, and the
    // union spans -4..104 by 0..59.
    result = QdRectangleUnion(
        result, Grow(QdRectangleOffset(rect, dx, dy), QdBitmapEffectGetSize(shadow)));
  }
  if (QdBitmapEffectsHas(effects, kQdBitmapEffectOuterGlow))
    result = QdRectangleUnion(
        result, Grow(rect, QdBitmapEffectGetSize(effects->effects[kQdBitmapEffectOuterGlow])));
  return result;
}

QdRectangle QdBitmapEffectsComputeSourceRect(const QdBitmapEffects *effects, QdRectangle shape,
                                             QdRectangle clip) {
  QdRectangle visible = QdRectangleIntersect(shape, clip);
  QdRectangle result = visible;
  for (uint32_t index : {kQdBitmapEffectDropShadow, kQdBitmapEffectInnerShadow}) {
    if (!QdBitmapEffectsHas(effects, index)) continue;
    const QdBitmapEffect &shadow = effects->effects[index];
    int32_t dx, dy;
    QdBitmapEffectGetOffset(shadow, dx, dy);
    // A shadow pixel at p comes from the shape at p minus the offset, so the clip moves backwards:
    // with dx 3, a clip over 0..10 reads the shape over -3..7.
    QdRectangle reach = QdRectangleIntersect(shape, QdRectangleOffset(clip, -dx, -dy));
    // Blurring also draws on neighbours within the effect's size. The growth can pass the shape's
    // edge; the last intersection trims it.
    result = QdRectangleUnion(result, Grow(reach, QdBitmapEffectGetSize(shadow)));
  }
  for (uint32_t index : {kQdBitmapEffectOuterGlow, kQdBitmapEffectInnerGlow}) {
    if (!QdBitmapEffectsHas(effects, index)) continue;
    result = QdRectangleUnion(result, Grow(visible, QdBitmapEffectGetSize(effects->effects[index])));
  }
  return QdRectangleIntersect(shape, result);
}

void QdBitmapEffectsToLayerEffects(const QdBitmapEffects *effects, QdGLayerEffects &r) {
  // Clearing first leaves the flag of each absent effect false, also for a null record.
  r = {};
  if (effects == nullptr) return;
  auto size = [](const QdBitmapEffect &e) { return float(QdBitmapEffectGetSize(e)); };
  auto spread = [](const QdBitmapEffect &e) { return QdBitmapEffectGetSpread(e) / 255.0f; };
  auto blend = [](const QdBitmapEffect &e) {
    return QdBitmapEffectBlendModeToGraphics(QdBitmapEffectGetBlendMode(e));
  };
  int32_t dx, dy;
  if (QdBitmapEffectsHas(effects, kQdBitmapEffectDropShadow)) {
    const QdBitmapEffect &e = effects->effects[kQdBitmapEffectDropShadow];
    QdBitmapEffectGetOffset(e, dx, dy);
    r.hasDropShadow = true;
    r.dropShadow = {e.color, blend(e), size(e), spread(e), float(dx), float(dy), e.knockout};
  }
  if (QdBitmapEffectsHas(effects, kQdBitmapEffectInnerShadow)) {
    const QdBitmapEffect &e = effects->effects[kQdBitmapEffectInnerShadow];
    QdBitmapEffectGetOffset(e, dx, dy);
    r.hasInnerShadow = true;
    r.innerShadow = {e.color, blend(e), size(e), spread(e), float(dx), float(dy)};
  }
  if (QdBitmapEffectsHas(effects, kQdBitmapEffectOuterGlow)) {
    const QdBitmapEffect &e = effects->effects[kQdBitmapEffectOuterGlow];
    r.hasOuterGlow = true;
    r.outerGlow = {e.color, blend(e), size(e), spread(e)};
  }
  if (QdBitmapEffectsHas(effects, kQdBitmapEffectInnerGlow)) {
    const QdBitmapEffect &e = effects->effects[kQdBitmapEffectInnerGlow];
    r.hasInnerGlow = true;
    r.innerGlow = {e.color, blend(e), size(e), spread(e), QdBitmapEffectGetSource(e) == 0};
  }
  if (QdBitmapEffectsHas(effects, kQdBitmapEffectColorOverlay)) {
    const QdBitmapEffect &e = effects->effects[kQdBitmapEffectColorOverlay];
    r.hasColorOverlay = true;
    r.colorOverlay = {e.color, blend(e)};
  }
}
