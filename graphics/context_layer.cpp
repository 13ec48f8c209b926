// Layers: a plain layer is a Cairo group on the layer below, which keeps its clip; an effect
// layer is a surface of its own at a device offset, sized to the pixels its effects can reach.
// Every layer shares the context's device space, so shapes land on the same pixels inside it.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "graphics/context_record.h"
#include "graphics/mask_blur.h"
#include "graphics/paint_source.h"

namespace {

// Device rectangles by their edges; combined by plain minimum and maximum.
struct Edges {
  // Half open: right and bottom are excluded. FloorEdge and CeilEdge stop at a billion, so moving
  // and growing these edges stays far inside 64 bits.
  int64_t left, top, right, bottom;
  Edges moved(int64_t dx, int64_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  Edges outset(int64_t a, int64_t b) const { return {left - a, top - b, right + a, bottom + b}; }
  Edges intersect(const Edges &o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
  }
  // An empty operand still counts: 5 to 10 united with 0 to 0 gives 0 to 10. Hence ShadowReach
  // assigns its first part instead of uniting it with the zero start.
  Edges unite(const Edges &o) const {
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
  }
  bool isEmpty() const { return left >= right || top >= bottom; }
};

// Clamped before the cast, which is undefined for a double outside the integer's range; NaN and
// infinity become 0.
int64_t FloorEdge(double v) { return isfinite(v) ? int64_t(std::clamp(floor(v), -1e9, 1e9)) : 0; }
int64_t CeilEdge(double v) { return isfinite(v) ? int64_t(std::clamp(ceil(v), -1e9, 1e9)) : 0; }

// Marks the state as the layer's boundary, pushes the layer and a fresh state for it.
bool PushLayer(QdGContextRef ctx, QdGContextLayer *layer) {
  // The flag goes on the state in force before the layer: QdGContextEnd pops back to it and
  // composites with its opacity and blend mode. The fresh state starts neutral, or an opacity of
  // 0.5 would act on an image inside and again on the layer, leaving about 0.25.
  ctx->state->isLayerBoundary = true;
  layer->below = ctx->layer;
  ctx->layer = layer;
  if (!QdGContextPushState(ctx)) return false;
  ctx->state->opacity = 1;
  ctx->state->blendMode = kQdGBlendModeSourceOver;
  return true;
}

// A begin that needs no layer is just counted; QdGContextEnd takes this count down before it
// closes the layer, so pairs stay matched.
void CountEmptyBegin(QdGContextRef ctx) { ctx->layer->nesting++; }

}  // namespace

void QdGContextBegin(QdGContextRef ctx, bool isolated) {
  if (!QdGContextIsUsable(ctx)) return;
  const QdGContextState *state = ctx->state;
  // No opacity or blend mode is left to apply to the group as a whole, so none is made.
  if (!isolated && state->blendMode == kQdGBlendModeSourceOver && state->opacity == 1)
    return CountEmptyBegin(ctx);
  QdGIntegerRectangle clip = QdGContextGetDeviceClipBounds(ctx);
  if (clip.width == 0 || clip.height == 0) return CountEmptyBegin(ctx);
  QdGContextLayer *layer = new (std::nothrow) QdGContextLayer;
  if (layer == nullptr) {
    ctx->isValid = false;
    return;
  }
  cairo_t *cairo = ctx->layer->cairo;
  // The group is made the size of the clip's extents and keeps the clip.
  cairo_push_group_with_content(cairo, CAIRO_CONTENT_COLOR_ALPHA);
  // A plain layer draws through the same cairo_t as the layer below. Both references are taken
  // because QdGContextEnd releases them for either kind of layer, and cairo_get_group_target
  // merely lends its result.
  layer->cairo = cairo_reference(cairo);
  layer->surface = cairo_surface_reference(cairo_get_group_target(cairo));
  layer->x = clip.x, layer->y = clip.y;
  QdGContextLayerForgetSettings(ctx->layer);
  ctx->isValid = PushLayer(ctx, layer) && cairo_status(cairo) == CAIRO_STATUS_SUCCESS;
}

namespace {

// The device pixels the drop or inner shadow can reach from the content O, seen through V.
Edges ShadowReach(const Edges &from, const Edges &content, QdGSize size, QdGSize offset,
                  bool inner, const Edges &clip) {
  Edges reach = {0, 0, 0, 0};
  // DrawEffect cuts the offset's fraction, turning 2.5 into 2 and -2.5 into -2. Covering both
  // roundings includes whichever whole offset it ends up with.
  for (int rounding = 0; rounding < 2; rounding++) {
    int64_t kx = rounding == 0 ? CeilEdge(offset.width) : FloorEdge(offset.width);
    int64_t ky = rounding == 0 ? CeilEdge(offset.height) : FloorEdge(offset.height);
    // Finds content that is itself hidden but whose shadow shows. With content 0 to 100, offset 20
    // and clip 110 to 200, the moved shadow is seen from 110 to 120, so content 90 to 100 is
    // needed; a blur size of 5 widens that to 85 to 100 after the final cut. An inner shadow looks
    // back from the visible pixels instead.
    Edges part = inner ? from.moved(-kx, -ky) : content.moved(kx, ky).intersect(clip).moved(-kx, -ky);
    reach = rounding == 0 ? part : reach.unite(part);
  }
  return reach.outset(CeilEdge(size.width), CeilEdge(size.height)).intersect(content);
}

Edges GlowReach(const Edges &visible, const Edges &content, QdGSize size) {
  return visible.outset(CeilEdge(size.width), CeilEdge(size.height)).intersect(content);
}

QdGSize Linear(float w, float h, QdGAffineTransform t) {
  return QdGSizeApplyAffineTransform({w, h}, t);
}

}  // namespace

// Sizes the surface to the content pixels that are seen or can throw an effect onto a seen one.
// The effects are stored here and drawn in QdGContextEnd, once the content is complete.
void QdGContextBeginWithEffects(QdGContextRef ctx, QdGRectangle rect,
                                const QdGLayerEffects *effects) {
  if (!QdGContextIsUsable(ctx) || effects == nullptr) return;
  QdGAffineTransform t = QdGContextStateDeviceTransform(ctx->state);
  QdGIntegerRectangle c = QdGContextGetDeviceClipBounds(ctx);
  Edges clip = {c.x, c.y, int64_t(c.x) + c.width, int64_t(c.y) + c.height};
  QdGRectangle mapped = QdGRectangleApplyAffineTransform(rect, t);
  Edges content = {FloorEdge(mapped.origin.x), FloorEdge(mapped.origin.y),
                   CeilEdge(double(mapped.origin.x) + mapped.size.width),
                   CeilEdge(double(mapped.origin.y) + mapped.size.height)};
  Edges visible = content.intersect(clip);
  Edges bounds = visible;
  const QdGLayerEffects &e = *effects;
  if (e.hasDropShadow)
    bounds = bounds.unite(ShadowReach(visible, content, Linear(e.dropShadow.size, e.dropShadow.size, t),
                                      Linear(e.dropShadow.offsetX, e.dropShadow.offsetY, t),
                                      false, clip));
  if (e.hasInnerShadow)
    bounds = bounds.unite(ShadowReach(visible, content,
                                      Linear(e.innerShadow.size, e.innerShadow.size, t),
                                      Linear(e.innerShadow.offsetX, e.innerShadow.offsetY, t),
                                      true, clip));
  if (e.hasOuterGlow)
    bounds = bounds.unite(GlowReach(visible, content, Linear(e.outerGlow.size, e.outerGlow.size, t)));
  if (e.hasInnerGlow)
    bounds = bounds.unite(GlowReach(visible, content, Linear(e.innerGlow.size, e.innerGlow.size, t)));
  bounds = bounds.intersect(content);
  // Cairo's image surfaces end at 32767 pixels a side. An empty or larger area gets no surface:
  // the begin is counted, and drawing goes on in the current layer without effects.
  if (bounds.isEmpty() || bounds.right - bounds.left > 32767 || bounds.bottom - bounds.top > 32767)
    return CountEmptyBegin(ctx);

  QdGContextLayer *layer = new (std::nothrow) QdGContextLayer;
  cairo_surface_t *surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, int(bounds.right - bounds.left), int(bounds.bottom - bounds.top));
  if (layer == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    delete layer;
    cairo_surface_destroy(surface);
    ctx->isValid = false;
    return;
  }
  // Negative, so that device position (left, top) falls on the surface's first pixel: with left
  // 40, a shape at device x 45 lands in column 5.
  cairo_surface_set_device_offset(surface, -double(bounds.left), -double(bounds.top));
  layer->surface = surface;
  layer->cairo = cairo_create(surface);
  cairo_set_antialias(layer->cairo, CAIRO_ANTIALIAS_NONE);
  layer->x = int32_t(bounds.left), layer->y = int32_t(bounds.top);
  // Bit 0 tells QdGContextEnd to draw effects from this surface instead of popping a Cairo group.
  layer->flags = 1;
  layer->effects = e;
  ctx->isValid = PushLayer(ctx, layer) && cairo_status(layer->cairo) == CAIRO_STATUS_SUCCESS;
}

namespace {

// Owns its pixels, which must come from malloc because the destructor calls free. The plain
// QdGMask inside can be copied as a view, but two owners of one buffer would free it twice.
struct OwnedMask {
  QdGMask mask = {nullptr, 0, 0, 0, 0, 0, kQdGMaskFormatA8};
  ~OwnedMask() { free(mask.pixels); }
  int32_t width() const { return mask.right - mask.left; }
  int32_t height() const { return mask.bottom - mask.top; }
  // Takes device coordinates and checks no bounds. With left 40, top 10 and 64 bytes a row, (43,
  // 12) is byte 2 * 64 + 3 = 131.
  uint8_t *at(int32_t x, int32_t y) const {
    return static_cast<uint8_t *>(mask.pixels) + size_t(y - mask.top) * mask.rowBytes + (x - mask.left);
  }
};

// The alpha of every pixel of the layer, at the layer's device bounds.
bool SourceMask(const QdGContextLayer *layer, OwnedMask *r_mask) {
  // Drawing that Cairo still holds back must reach memory before the pixels are read. Each pixel
  // is then one 32-bit ARGB word with alpha in its top byte, as QdGContextBeginWithEffects created
  // the surface.
  cairo_surface_flush(layer->surface);
  int32_t w = cairo_image_surface_get_width(layer->surface);
  int32_t h = cairo_image_surface_get_height(layer->surface);
  const uint8_t *pixels = cairo_image_surface_get_data(layer->surface);
  int stride = cairo_image_surface_get_stride(layer->surface);
  uint8_t *bytes = static_cast<uint8_t *>(malloc(size_t(w) * h));
  if (bytes == nullptr || pixels == nullptr) {
    free(bytes);
    return false;
  }
  for (int32_t y = 0; y < h; y++) {
    const uint32_t *row = reinterpret_cast<const uint32_t *>(pixels + size_t(y) * stride);
    for (int32_t x = 0; x < w; x++) bytes[size_t(y) * w + x] = uint8_t(row[x] >> 24);
  }
  r_mask->mask = {bytes, layer->x, layer->y, layer->x + w, layer->y + h, uint32_t(w),
                  kQdGMaskFormatA8};
  return true;
}

// Paints the colour's red, green and blue at full alpha through the 8-bit mask.
void DrawMask(cairo_t *cairo, const QdGMask &mask, uint32_t color, uint32_t blend_mode) {
  int32_t w = mask.right - mask.left, h = mask.bottom - mask.top;
  if (w <= 0 || h <= 0 || mask.pixels == nullptr) return;
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return;
  }
  uint8_t *data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  // Copied row by row because the strides differ: Cairo pads a row of 5 bytes to 8, and a mask
  // that views part of a larger one has rows longer than its width.
  for (int32_t y = 0; y < h; y++)
    memcpy(data + size_t(y) * stride, static_cast<const uint8_t *>(mask.pixels) + size_t(y) * mask.rowBytes,
           size_t(w));
  cairo_surface_mark_dirty(surface);
  cairo_save(cairo);
  cairo_identity_matrix(cairo);
  cairo_set_antialias(cairo, CAIRO_ANTIALIAS_NONE);
  // The colour's alpha is left out because the callers have already multiplied it into the mask.
  cairo_set_source_rgb(cairo, ((color >> 16) & 255) / 255.0, ((color >> 8) & 255) / 255.0,
                       (color & 255) / 255.0);
  cairo_set_operator(cairo, QdGBlendModeToCairo(blend_mode));
  cairo_mask_surface(cairo, surface, mask.left, mask.top);
  cairo_restore(cairo);
  cairo_surface_destroy(surface);
}

// How the blurred mask meets the source: kOuter uses the blur alone, kKnockout removes the source
// from it, kInner keeps the source where the blur is weak, and kCentre keeps it where the blur is
// strong.
enum class MaskKind { kOuter, kKnockout, kInner, kCentre };

struct Effect {
  uint32_t color, blendMode;
  float size, spread, offsetX, offsetY;
  MaskKind kind;
};

// One effect drawn from the source mask: blurred, moved, shaped by its kind and painted.
void DrawEffect(cairo_t *cairo, QdGAffineTransform device, const OwnedMask &source,
                const Effect &effect) {
  QdGSize size = QdGSizeApplyAffineTransform({effect.size, effect.size}, device);
  QdGSize offset = QdGSizeApplyAffineTransform({effect.offsetX, effect.offsetY}, device);
  OwnedMask blurred;
  if (!QdGBlurMask(&source.mask, fabsf(size.width), fabsf(size.height), effect.spread, &blurred.mask))
    return;
  int32_t dx = isfinite(offset.width) ? int32_t(std::clamp(offset.width, -1e6f, 1e6f)) : 0;
  int32_t dy = isfinite(offset.height) ? int32_t(std::clamp(offset.height, -1e6f, 1e6f)) : 0;
  QdGMask &b = blurred.mask;
  // Moving the edges moves the whole mask without touching a pixel, since at() counts from them.
  b.left += dx, b.right += dx, b.top += dy, b.bottom += dy;
  const QdGMask &m = source.mask;
  Edges in = Edges{b.left, b.top, b.right, b.bottom}.intersect({m.left, m.top, m.right, m.bottom});
  bool overlap = !in.isEmpty();
  MaskKind kind = effect.kind == MaskKind::kKnockout && !overlap ? MaskKind::kOuter : effect.kind;
  // One more than the alpha, so a shift by 8 can stand for the division: alpha 255 gives 256 and
  // leaves a value whole, while alpha 0 gives 1 and brings even 255 down to 0.
  const uint32_t a = (effect.color >> 24) + 1;
  // Guards reads of one mask at a position taken from the other, as their bounds can differ after
  // the blur and the move.
  auto inside = [&](int32_t x, int32_t y) {
    return overlap && x >= in.left && x < in.right && y >= in.top && y < in.bottom;
  };
  if (kind == MaskKind::kOuter || kind == MaskKind::kKnockout) {
    for (int32_t y = b.top; y < b.bottom; y++)
      for (int32_t x = b.left; x < b.right; x++) {
        uint8_t *p = blurred.at(x, y);
        uint32_t v = *p;
        // A source of 255 leaves a factor of 1 and clears the pixel, a source of 0 keeps it whole,
        // and 128 turns 200 into 100.
        if (kind == MaskKind::kKnockout && inside(x, y)) v = ((256 - *source.at(x, y)) * v) >> 8;
        *p = uint8_t((a * v) >> 8);
      }
    DrawMask(cairo, b, effect.color, effect.blendMode);
  } else if (kind == MaskKind::kCentre) {
    if (!overlap) return;
    // A view into the blurred pixels that keeps their row length and owns nothing. Outside the
    // overlap one of the two factors would be zero, so nothing is lost by skipping it.
    QdGMask part = {blurred.at(int32_t(in.left), int32_t(in.top)), int32_t(in.left),
                    int32_t(in.top), int32_t(in.right), int32_t(in.bottom), b.rowBytes,
                    kQdGMaskFormatA8};
    for (int32_t y = part.top; y < part.bottom; y++)
      for (int32_t x = part.left; x < part.right; x++) {
        uint8_t *p = blurred.at(x, y);
        *p = uint8_t((a * (((*source.at(x, y) + 1u) * *p) >> 8)) >> 8);
      }
    DrawMask(cairo, part, effect.color, effect.blendMode);
  } else {
    OwnedMask result;
    size_t bytes = size_t(m.rowBytes) * size_t(m.bottom - m.top);
    // Copies the bounds, and for a moment the source's pointer, which the next line replaces
    // before result can free it. The source stays unchanged because later effects read it too. One
    // byte is requested for an empty mask, since malloc(0) may return null and look like a
    // failure.
    result.mask = m;
    result.mask.pixels = malloc(bytes == 0 ? 1 : bytes);
    if (result.mask.pixels == nullptr) return;
    for (int32_t y = m.top; y < m.bottom; y++)
      for (int32_t x = m.left; x < m.right; x++) {
        // Beyond the blur bv is 0, so the source shows at full strength there. With bv 64, source
        // 255 and an opaque colour the result is (192 * 255) >> 8 = 191.
        uint32_t bv = inside(x, y) ? *blurred.at(x, y) : 0;
        *result.at(x, y) = uint8_t((a * (((256 - bv) * *source.at(x, y)) >> 8)) >> 8);
      }
    DrawMask(cairo, result.mask, effect.color, effect.blendMode);
  }
}

void PaintLayer(cairo_t *cairo, cairo_surface_t *surface, cairo_operator_t op, double alpha) {
  cairo_save(cairo);
  cairo_identity_matrix(cairo);
  // Placed at 0, 0 because the surface's device offset already carries it to its own position.
  cairo_set_source_surface(cairo, surface, 0, 0);
  cairo_set_operator(cairo, op);
  cairo_paint_with_alpha(cairo, alpha);
  cairo_restore(cairo);
}

// Runs after ctx->layer has gone back to the layer below, which receives everything. Order makes
// the stacking: drop shadow and outer glow under the content, inner shadow, inner glow and overlay
// over it. If the source mask cannot be made, the content is still painted unless effectOnly is
// set.
void DrawEffects(QdGContextRef ctx, QdGContextLayer *layer) {
  cairo_t *cairo = ctx->layer->cairo;
  const QdGLayerEffects &e = layer->effects;
  QdGAffineTransform device = QdGContextStateDeviceTransform(ctx->state);
  OwnedMask source;
  bool has_mask = SourceMask(layer, &source);
  if (has_mask && e.hasDropShadow)
    DrawEffect(cairo, device, source,
               {e.dropShadow.color, e.dropShadow.blendMode, e.dropShadow.size, e.dropShadow.spread,
                e.dropShadow.offsetX, e.dropShadow.offsetY,
                e.dropShadow.knockout ? MaskKind::kKnockout : MaskKind::kOuter});
  if (has_mask && e.hasOuterGlow)
    DrawEffect(cairo, device, source,
               {e.outerGlow.color, e.outerGlow.blendMode, e.outerGlow.size, e.outerGlow.spread, 0,
                0, MaskKind::kOuter});
  if (!e.effectOnly) PaintLayer(cairo, layer->surface, CAIRO_OPERATOR_OVER, 1);
  if (has_mask && e.hasInnerShadow)
    DrawEffect(cairo, device, source,
               {e.innerShadow.color, e.innerShadow.blendMode, e.innerShadow.size,
                e.innerShadow.spread, e.innerShadow.offsetX, e.innerShadow.offsetY,
                MaskKind::kInner});
  if (has_mask && e.hasInnerGlow)
    DrawEffect(cairo, device, source,
               {e.innerGlow.color, e.innerGlow.blendMode, e.innerGlow.size, e.innerGlow.spread,
                0, 0, e.innerGlow.fromEdge ? MaskKind::kInner : MaskKind::kCentre});
  // Has to stay last: it scales the shared source mask in place, which would weaken any effect
  // drawn from it afterwards.
  if (has_mask && e.hasColorOverlay) {
    const uint32_t a = (e.colorOverlay.color >> 24) + 1;
    uint8_t *bytes = static_cast<uint8_t *>(source.mask.pixels);
    size_t count = size_t(source.mask.rowBytes) * size_t(source.height());
    for (size_t i = 0; i < count; i++) bytes[i] = uint8_t((a * bytes[i]) >> 8);
    DrawMask(cairo, source.mask, e.colorOverlay.color, e.colorOverlay.blendMode);
  }
}

}  // namespace

void QdGContextEnd(QdGContextRef ctx) {
  if (!QdGContextIsUsable(ctx)) return;
  QdGContextLayer *layer = ctx->layer;
  if (layer->nesting > 0) {
    layer->nesting--;
    return;
  }
  // The base layer has nothing to close, so an end without a matching begin is ignored.
  if (layer->below == nullptr) return;
  // Discards states saved inside the layer and not restored. The loop relies on the mark PushLayer
  // left on the state below them.
  while (!ctx->state->isLayerBoundary) {
    QdGContextState *state = ctx->state;
    ctx->state = state->previous;
    QdGContextStateDestroy(state);
  }
  ctx->state->isLayerBoundary = false;
  // cairo_push_group saves and cairo_pop_group restores, so saves still open inside the layer have
  // to be undone first or the pop would meet the wrong level.
  for (; layer->cairoSaves > 0; layer->cairoSaves--) cairo_restore(layer->cairo);
  layer->saveCount = 0;
  ctx->layer = layer->below;
  QdGContextLayer *top = ctx->layer;
  QdGContextLayerForgetSettings(top);
  if (ctx->pixelsShared && top->below == nullptr) cairo_surface_mark_dirty(top->surface);
  const QdGContextState *state = ctx->state;
  double alpha = double(int32_t(state->opacity * 255)) / 255;
  cairo_operator_t op = QdGBlendModeToCairo(state->blendMode);
  if ((layer->flags & 1) == 0) {
    cairo_pattern_t *group = cairo_pop_group(top->cairo);
    cairo_save(top->cairo);
    cairo_identity_matrix(top->cairo);
    cairo_set_source(top->cairo, group);
    cairo_set_operator(top->cairo, op);
    cairo_paint_with_alpha(top->cairo, alpha);
    cairo_restore(top->cairo);
    cairo_pattern_destroy(group);
  } else {
    // The effects and the content are separate draws that overlap. Gathering them in a group
    // applies the layer's opacity and blend mode once to the combined result rather than to each.
    bool grouped = state->opacity != 1 || state->blendMode != kQdGBlendModeSourceOver;
    if (grouped) cairo_push_group_with_content(top->cairo, CAIRO_CONTENT_COLOR_ALPHA);
    DrawEffects(ctx, layer);
    if (grouped) {
      cairo_pattern_t *group = cairo_pop_group(top->cairo);
      cairo_save(top->cairo);
      cairo_set_source(top->cairo, group);
      cairo_set_operator(top->cairo, op);
      cairo_paint_with_alpha(top->cairo, alpha);
      cairo_restore(top->cairo);
      cairo_pattern_destroy(group);
    }
  }
  // Released after compositing, since DrawEffects reads the surface. For a plain layer this drops
  // just the extra references, and the cairo_t lives on in the layer below.
  cairo_destroy(layer->cairo);
  cairo_surface_destroy(layer->surface);
  delete layer;
  QdGContextCheckCairo(ctx);
}
