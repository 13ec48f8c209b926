// The drawing context: creation over owned or caller pixels, the reference count, the state
// stack with its attributes, and the transform rule (device = base × user).
#include "graphics/context_record.h"

#include <math.h>

#include <new>

#include "graphics/affine_transform.h"
#include "graphics/library_state.h"
#include "graphics/spare_record.h"

namespace {

// Gives back the three counted references a state holds. It must run before the record is reset or
// freed, as that loses the pointers. Either paint may be null here, as after
// QdGContextSetFillNone.
void ReleaseStateReferences(QdGContextState *state) {
  QdGPaintRelease(state->fillPaint);
  QdGPaintRelease(state->strokePaint);
  QdGDashesRelease(state->dashes);
}

// A context kept as a spare still owns its spare path, so a plain delete of the record would leak
// that path.
void FreeContextRecord(QdGContext *ctx) {
  QdGPathRelease(ctx->sparePath);
  delete ctx;
}

template <typename Record>
void FreeRecord(Record *record) {
  delete record;
}

// The records of the context destroyed last on the thread are kept for the next one made: a
// tile cache makes and destroys a context for every bitmap it draws. The context keeps its
// spare path, emptied, with the room its arrays had.
using SpareContext = QdGSpareRecord<QdGContext, FreeContextRecord>;
using SpareState = QdGSpareRecord<QdGContextState, FreeRecord<QdGContextState>>;
using SpareLayer = QdGSpareRecord<QdGContextLayer, FreeRecord<QdGContextLayer>>;

// Keeps the record, set back to how a new one starts, unless one is kept already.
template <typename Spare, typename Record>
void Recycle(Record *record) {
  *record = Record();
  // The spare holder refuses the record when it already has one, and ownership then stays here.
  if (!Spare::keep(record)) delete record;
}

// Returns a record in its starting state from either source, since Recycle resets a record before
// keeping it; a reused context may also bring a spare path. Null means that allocation failed.
template <typename Spare, typename Record>
Record *Reuse() {
  Record *record = Spare::take();
  return record != nullptr ? record : new (std::nothrow) Record;
}

// The layer holds one reference to the surface and its cairo_t holds another, so both are dropped.
// The pointers must be given up before Recycle clears them.
void DestroyLayer(QdGContextLayer *layer) {
  cairo_destroy(layer->cairo);
  cairo_surface_destroy(layer->surface);
  Recycle<SpareLayer>(layer);
}

// Tears down whatever is still stacked, so a context released with saves or layers open leaks
// nothing. It also serves a context whose creation failed halfway.
void Destroy(QdGContext *ctx) {
  for (QdGContextState *state = ctx->state; state != nullptr;) {
    // The link is read first because destroying the state resets or frees its record.
    QdGContextState *previous = state->previous;
    QdGContextStateDestroy(state);
    state = previous;
  }
  for (QdGContextLayer *layer = ctx->layer; layer != nullptr;) {
    QdGContextLayer *below = layer->below;
    DestroyLayer(layer);
    layer = below;
  }
  QdGPathRelease(ctx->path);
  // A spare path is always empty and the context's alone.
  QdGPathRef spare = ctx->sparePath;
  *ctx = QdGContext();
  // The reset above clears every field, so the spare path is carried across it by hand and the
  // next context on the thread can reuse its room.
  ctx->sparePath = spare;
  if (!SpareContext::keep(ctx)) FreeContextRecord(ctx);
}

// Takes the surface's reference; on failure it is released.
bool CreateOverSurface(cairo_surface_t *surface, bool pixels_shared, QdGContextRef *r_context) {
  // Cairo reports a failed creation through a surface in an error state, not a null pointer, and
  // such a surface may be destroyed like any other.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  // All three records are obtained before any is linked to another, so that a failure can free
  // each one separately.
  QdGContext *ctx = Reuse<SpareContext, QdGContext>();
  QdGContextState *state = Reuse<SpareState, QdGContextState>();
  QdGContextLayer *layer = Reuse<SpareLayer, QdGContextLayer>();
  if (ctx == nullptr || state == nullptr || layer == nullptr) {
    // The context goes through FreeContextRecord because a reused one may carry a spare path; the
    // state and the layer own nothing yet, and deleting null does nothing.
    if (ctx != nullptr) FreeContextRecord(ctx);
    delete state, delete layer;
    cairo_surface_destroy(surface);
    return false;
  }
  // From here the layer owns the caller's reference, and Destroy is what releases it.
  layer->surface = surface;
  layer->cairo = cairo_create(surface);
  ctx->layer = layer;
  ctx->state = state;
  ctx->pixelsShared = pixels_shared;
  // The default paint is shared, so the state takes its own reference to balance the release made
  // when the state is destroyed or its fill paint is replaced.
  state->fillPaint = QdGPaintRetain(gDefaultPaint);
  // cairo_create also returns an object in an error state, never null. Destroy releases the
  // surface through the layer, so it must not be released here again.
  if (cairo_status(layer->cairo) != CAIRO_STATUS_SUCCESS) {
    Destroy(ctx);
    return false;
  }
  cairo_set_antialias(layer->cairo, CAIRO_ANTIALIAS_NONE);
  *r_context = ctx;
  return true;
}

// Zero sizes pass, as does 32767, while -1 and 32768 are refused. Callers rely on this check
// before they convert the width to unsigned or multiply it.
bool SizeIsAddressable(int32_t width, int32_t height) {
  return width >= 0 && height >= 0 && width <= 32767 && height <= 32767;
}

}  // namespace

bool QdGContextCreate(int32_t width, int32_t height, bool has_alpha, QdGContextRef *r_context) {
  if (!SizeIsAddressable(width, height)) return false;
  // Cairo clears new image surfaces to 0.
  cairo_format_t format = has_alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
  return CreateOverSurface(cairo_image_surface_create(format, width, height), false, r_context);
}

bool QdGContextCreateWithPixels(int32_t width, int32_t height, uint32_t stride, void *pixels,
                                bool has_alpha, QdGContextRef *r_context) {
  // The size is tested first, so width * 4 is at most 131068 and cannot overflow. For a width of
  // 100, a stride of 400 or 404 passes, 396 is too short and 402 is not a multiple of 4. The upper
  // bound keeps the conversion to int exact.
  if (!SizeIsAddressable(width, height) || pixels == nullptr || stride % 4 != 0 ||
      stride < uint32_t(width) * 4 || stride > INT32_MAX)
    return false;
  cairo_format_t format = has_alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
  // Cairo neither copies nor frees these pixels, and does not clear them: they must outlive the
  // context, and what they hold shows as the first content.
  cairo_surface_t *surface = cairo_image_surface_create_for_data(
      static_cast<unsigned char *>(pixels), format, width, height, int(stride));
  return CreateOverSurface(surface, true, r_context);
}

// The raster must not be null, as its format is read at once. A8 is refused because the context
// draws on 32-bit pixels only.
bool QdGContextCreateWithRaster(const QdGRaster *raster, QdGContextRef *r_context) {
  if (raster->format == kQdGRasterFormatA8) return false;
  cairo_surface_t *surface;
  if (!QdGRasterToSurface(raster, kQdGRasterModeInPlace, &surface)) return false;
  return CreateOverSurface(surface, true, r_context);
}

QdGContextRef QdGContextRetain(QdGContextRef ctx) {
  if (ctx != nullptr) ctx->referenceCount++;
  return ctx;
}

void QdGContextRelease(QdGContextRef ctx) {
  if (ctx != nullptr && --ctx->referenceCount == 0) Destroy(ctx);
}

bool QdGContextIsValid(QdGContextRef ctx) {
  return ctx != nullptr && ctx->isValid;
}

// The gate for the calls below: they test it before touching the state or layer, which makes null
// and invalid contexts harmless to them.
bool QdGContextIsUsable(QdGContextRef ctx) {
  return QdGContextIsValid(ctx);
}

namespace {

// Finds the layer that holds the context's own pixels, below any layers opened since. A context
// has at least one layer from creation on, so the walk needs no null check.
QdGContextLayer *BaseLayer(QdGContextRef ctx) {
  QdGContextLayer *layer = ctx->layer;
  while (layer->below != nullptr) layer = layer->below;
  return layer;
}

}  // namespace

// Validity is not required, so pixels drawn before a failure can still be read.
void *QdGContextGetPixelPtr(QdGContextRef ctx) {
  if (ctx == nullptr) return nullptr;
  cairo_surface_t *surface = BaseLayer(ctx)->surface;
  // Cairo may hold back drawing, so it is flushed before the memory is handed out.
  cairo_surface_flush(surface);
  // The caller may keep the pointer, so the context is marked as sharing its pixels from now on.
  ctx->pixelsShared = true;
  return cairo_image_surface_get_data(surface);
}

uint32_t QdGContextGetWidth(QdGContextRef ctx) {
  return ctx == nullptr ? 0 : uint32_t(cairo_image_surface_get_width(BaseLayer(ctx)->surface));
}

uint32_t QdGContextGetHeight(QdGContextRef ctx) {
  return ctx == nullptr ? 0 : uint32_t(cairo_image_surface_get_height(BaseLayer(ctx)->surface));
}

uint32_t QdGContextGetStride(QdGContextRef ctx) {
  return ctx == nullptr ? 0 : uint32_t(cairo_image_surface_get_stride(BaseLayer(ctx)->surface));
}

// Unlike the size queries, this asks the top layer, the one being drawn into. An invalid context
// answers false.
bool QdGContextIsOpaque(QdGContextRef ctx) {
  if (!QdGContextIsUsable(ctx)) return false;
  return cairo_image_surface_get_format(ctx->layer->surface) == CAIRO_FORMAT_RGB24;
}

// An error in a cairo_t is permanent, so one check after a series of Cairo calls catches a failure
// in any of them. The flag is only cleared here, never set again.
void QdGContextCheckCairo(QdGContextRef ctx) {
  if (cairo_status(ctx->layer->cairo) != CAIRO_STATUS_SUCCESS) ctx->isValid = false;
}

cairo_status_t QdGContextGetCairoStatus(QdGContextRef ctx) {
  return cairo_status(ctx->layer->cairo);
}

QdGAffineTransform QdGContextStateDeviceTransform(const QdGContextState *state) {
  return QdGAffineTransformConcat(state->base, state->user);
}

// A matrix with rows 1, 2 and 2, 4 has determinant 4 - 4 = 0 and is refused. The products are
// taken in double, so two scales of 1e-30 give 1e-60 rather than zero; the last test refuses a
// determinant whose reciprocal would overflow.
bool QdGTransformIsInvertible(QdGAffineTransform t) {
  double det = double(t.a) * t.d - double(t.b) * t.c;
  return isfinite(t.a) && isfinite(t.b) && isfinite(t.c) && isfinite(t.d) && isfinite(t.tx) &&
         isfinite(t.ty) && det != 0 && isfinite(det) && isfinite(1 / det);
}

// The state stack.

void QdGContextStateDestroy(QdGContextState *state) {
  // The references go first, since Recycle overwrites the record that holds them.
  ReleaseStateReferences(state);
  Recycle<SpareState>(state);
}

// Pushes a copy of the top state. If no record can be had, the stack is left as it was.
bool QdGContextPushState(QdGContextRef ctx) {
  QdGContextState *state = Reuse<SpareState, QdGContextState>();
  if (state == nullptr) return false;
  *state = *ctx->state;
  // The copy duplicated the pointers but not the counts; without these three retains, popping the
  // state would release references that belong to the one below.
  QdGPaintRetain(state->fillPaint);
  QdGPaintRetain(state->strokePaint);
  QdGDashesRetain(state->dashes);
  // The transform in force is folded into the base and the user part starts afresh. With a user
  // translation of 10 over an identity base, the new base moves by 10; a further translation of 5
  // gives 15, and popping returns to 10.
  state->base = QdGContextStateDeviceTransform(ctx->state);
  state->user = QdGAffineTransformMakeIdentity();
  // The mark belongs to one state only and must not come along with the copy.
  state->isLayerBoundary = false;
  state->previous = ctx->state;
  ctx->state = state;
  return true;
}

namespace {

// QdGContextSave only raises saveCount; cairoSaves counts the saves Cairo really holds. With
// counts 2 and 1, this restore leaves 1 and 1 and does not touch Cairo; the next one finds 1 above
// 0 and calls cairo_restore.
void RestoreCairo(QdGContextLayer *layer) {
  // Stops the unsigned count from wrapping below zero.
  if (layer->saveCount == 0) return;
  layer->saveCount--;
  if (layer->cairoSaves > layer->saveCount) {
    layer->cairoSaves--;
    cairo_restore(layer->cairo);
  }
  // A clip recorded at depth 2 is gone once the count falls to 1, and -1 stands for no clip. The
  // cast keeps the comparison signed because of that -1.
  if (int32_t(layer->saveCount) < layer->clipDepth) layer->clipDepth = -1;
  // Settings remembered for this cairo_t may no longer match it after a restore.
  QdGContextLayerForgetSettings(layer);
}

}  // namespace

void QdGContextSave(QdGContextRef ctx) {
  if (!QdGContextIsUsable(ctx)) return;
  ctx->layer->saveCount++;
  QdGContextLayerForgetSettings(ctx->layer);
  // The assignment cannot revive an invalid context, since only a valid one gets this far; it
  // turns invalid when the state cannot be allocated.
  ctx->isValid = QdGContextPushState(ctx);
  QdGContextCheckCairo(ctx);
}

void QdGContextRestore(QdGContextRef ctx) {
  if (!QdGContextIsUsable(ctx)) return;
  QdGContextState *state = ctx->state;
  // The first state has nothing below it, so one restore more than there were saves invalidates
  // the context.
  if (state->previous == nullptr) {
    ctx->isValid = false;
    return;
  }
  // A restore does not pop the state that sits directly on a layer boundary, so it cannot reach
  // past the start of the open layer.
  if (!state->previous->isLayerBoundary) {
    ctx->state = state->previous;
    QdGContextStateDestroy(state);
  }
  RestoreCairo(ctx->layer);
  QdGContextCheckCairo(ctx);
}

namespace {

float Clamp01(float value) {
  // NaN is the only value unequal to itself. Both comparisons below would be false for it and let
  // it through, so it becomes 1 here; -0.5 becomes 0 and 1.7 becomes 1.
  if (value != value) return 1;
  return value < 0 ? 0 : value > 1 ? 1 : value;
}

}  // namespace

void QdGContextSetFlatness(QdGContextRef ctx, float flatness) {
  if (QdGContextIsUsable(ctx)) ctx->state->flatness = flatness;
}

void QdGContextSetShouldAntialias(QdGContextRef ctx, bool antialias) {
  if (QdGContextIsUsable(ctx)) ctx->state->antialias = antialias;
}

void QdGContextSetOpacity(QdGContextRef ctx, float opacity) {
  if (QdGContextIsUsable(ctx)) ctx->state->opacity = Clamp01(opacity);
}

// Stored as given: an unknown mode is not refused here.
void QdGContextSetBlendMode(QdGContextRef ctx, uint32_t mode) {
  if (QdGContextIsUsable(ctx)) ctx->state->blendMode = mode;
}

void QdGContextSetFillRule(QdGContextRef ctx, uint32_t rule) {
  if (QdGContextIsUsable(ctx)) ctx->state->fillRule = rule;
}

void QdGContextSetFillOpacity(QdGContextRef ctx, float opacity) {
  if (QdGContextIsUsable(ctx)) ctx->state->fillOpacity = Clamp01(opacity);
}

void QdGContextSetStrokeOpacity(QdGContextRef ctx, float opacity) {
  if (QdGContextIsUsable(ctx)) ctx->state->strokeOpacity = Clamp01(opacity);
}

namespace {

// Returns the pointer itself by reference, so that the caller can replace the paint in the top
// state.
QdGPaintRef &PaintSlot(QdGContextRef ctx, QdGPaintRole role) {
  return role == QdGPaintRole::kFill ? ctx->state->fillPaint : ctx->state->strokePaint;
}

// Stores a paint whose reference the caller hands over; a failed creation poisons the context.
void StoreNewPaint(QdGContextRef ctx, QdGPaintRole role, bool made, QdGPaintRef paint) {
  // The old paint stays in place when the new one could not be made.
  if (!made) {
    ctx->isValid = false;
    return;
  }
  QdGPaintRef &slot = PaintSlot(ctx, role);
  QdGPaintRelease(slot);
  slot = paint;
}

void SetPaint(QdGContextRef ctx, QdGPaintRole role, QdGPaintRef paint) {
  if (!QdGContextIsUsable(ctx)) return;
  // The new reference is taken before the old one is released, so setting the paint that is
  // already in place cannot free it.
  StoreNewPaint(ctx, role, true, QdGPaintRetain(paint));
}

void SetColor(QdGContextRef ctx, QdGPaintRole role, float r, float g, float b, float a) {
  // Tested before the paint is made, because StoreNewPaint uses the context unchecked.
  if (!QdGContextIsUsable(ctx)) return;
  QdGPaintRef paint = nullptr;
  bool made = QdGSolidPaintCreate(r, g, b, a, &paint);
  StoreNewPaint(ctx, role, made, paint);
}

void SetPattern(QdGContextRef ctx, QdGPaintRole role, QdGImageRef image,
                QdGAffineTransform transform, QdGImageFilter filter) {
  if (!QdGContextIsUsable(ctx)) return;
  QdGPaintRef paint = nullptr;
  bool made = QdGPatternPaintCreate(image, transform, filter, &paint);
  StoreNewPaint(ctx, role, made, paint);
}

void SetGradient(QdGContextRef ctx, QdGPaintRole role, int32_t function, const float *offsets,
                 const QdGColor *colors, uint32_t count, bool mirror, bool wrap, int32_t repeats,
                 QdGAffineTransform transform, QdGImageFilter filter) {
  if (!QdGContextIsUsable(ctx)) return;
  QdGPaintRef paint = nullptr;
  bool made = QdGGradientPaintCreate(function, offsets, colors, count, mirror, wrap, repeats,
                                     transform, filter, &paint);
  StoreNewPaint(ctx, role, made, paint);
}

}  // namespace

void QdGContextSetFillPaint(QdGContextRef ctx, QdGPaintRef paint) {
  SetPaint(ctx, QdGPaintRole::kFill, paint);
}

void QdGContextSetFillNone(QdGContextRef ctx) {
  SetPaint(ctx, QdGPaintRole::kFill, nullptr);
}

void QdGContextSetFillRGBAColor(QdGContextRef ctx, float red, float green, float blue,
                                float alpha) {
  SetColor(ctx, QdGPaintRole::kFill, red, green, blue, alpha);
}

void QdGContextSetFillPattern(QdGContextRef ctx, QdGImageRef image, QdGAffineTransform transform,
                              QdGImageFilter filter) {
  SetPattern(ctx, QdGPaintRole::kFill, image, transform, filter);
}

void QdGContextSetFillGradient(QdGContextRef ctx, int32_t function, const float *offsets,
                               const QdGColor *colors, uint32_t count, bool mirror, bool wrap,
                               int32_t repeats, QdGAffineTransform transform,
                               QdGImageFilter filter) {
  SetGradient(ctx, QdGPaintRole::kFill, function, offsets, colors, count, mirror, wrap, repeats,
              transform, filter);
}

void QdGContextSetFillPaintStyle(QdGContextRef ctx, uint32_t style) {
  if (QdGContextIsUsable(ctx)) ctx->state->fillPaintStyle = style;
}

void QdGContextSetStrokePaint(QdGContextRef ctx, QdGPaintRef paint) {
  SetPaint(ctx, QdGPaintRole::kStroke, paint);
}

void QdGContextSetStrokeNone(QdGContextRef ctx) {
  SetPaint(ctx, QdGPaintRole::kStroke, nullptr);
}

void QdGContextSetStrokeRGBAColor(QdGContextRef ctx, float red, float green, float blue,
                                  float alpha) {
  SetColor(ctx, QdGPaintRole::kStroke, red, green, blue, alpha);
}

void QdGContextSetStrokePattern(QdGContextRef ctx, QdGImageRef image,
                                QdGAffineTransform transform, QdGImageFilter filter) {
  SetPattern(ctx, QdGPaintRole::kStroke, image, transform, filter);
}

void QdGContextSetStrokeGradient(QdGContextRef ctx, int32_t function, const float *offsets,
                                 const QdGColor *colors, uint32_t count, bool mirror, bool wrap,
                                 int32_t repeats, QdGAffineTransform transform,
                                 QdGImageFilter filter) {
  SetGradient(ctx, QdGPaintRole::kStroke, function, offsets, colors, count, mirror, wrap,
              repeats, transform, filter);
}

void QdGContextSetStrokePaintStyle(QdGContextRef ctx, uint32_t style) {
  if (QdGContextIsUsable(ctx)) ctx->state->strokePaintStyle = style;
}

void QdGContextSetStrokeWidth(QdGContextRef ctx, float width) {
  if (QdGContextIsUsable(ctx)) ctx->state->strokeWidth = width;
}

void QdGContextSetStrokeMiterLimit(QdGContextRef ctx, float limit) {
  if (QdGContextIsUsable(ctx)) ctx->state->miterLimit = limit;
}

void QdGContextSetStrokeJoinStyle(QdGContextRef ctx, uint32_t style) {
  if (QdGContextIsUsable(ctx)) ctx->state->joinStyle = style;
}

void QdGContextSetStrokeCapStyle(QdGContextRef ctx, uint32_t style) {
  if (QdGContextIsUsable(ctx)) ctx->state->capStyle = style;
}

// The new dashes are made before the old ones are released. That order matters:
// QdGContextSetStrokeDashPhase passes in the lengths of the very dashes being replaced.
void QdGContextSetStrokeDashes(QdGContextRef ctx, float phase, const float *lengths,
                               uint32_t count) {
  if (!QdGContextIsUsable(ctx)) return;
  QdGDashes *dashes;
  if (!QdGDashesCreate(phase, lengths, count, &dashes)) {
    ctx->isValid = false;
    return;
  }
  QdGDashesRelease(ctx->state->dashes);
  ctx->state->dashes = dashes;
}

void QdGContextSetStrokeDashPhase(QdGContextRef ctx, float phase) {
  if (!QdGContextIsUsable(ctx)) return;
  QdGDashes *old = ctx->state->dashes;
  QdGContextSetStrokeDashes(ctx, phase, old ? old->lengths : nullptr, old ? old->count : 0);
}

void QdGContextSetStrokeDashArray(QdGContextRef ctx, const float *lengths, uint32_t count) {
  if (!QdGContextIsUsable(ctx)) return;
  QdGDashes *old = ctx->state->dashes;
  QdGContextSetStrokeDashes(ctx, old ? old->phase : 0, lengths, count);
}

// Transforms: the state's user transform; Cairo's matrix is set per draw.

namespace {

// Replaces only the part set since the last save; the base stays.
void SetUser(QdGContextRef ctx, QdGAffineTransform user) {
  if (QdGContextIsUsable(ctx)) ctx->state->user = user;
}

}  // namespace

void QdGContextSetTransform(QdGContextRef ctx, QdGAffineTransform transform) {
  SetUser(ctx, transform);
}

void QdGContextConcatCTM(QdGContextRef ctx, QdGAffineTransform transform) {
  // The context is tested here too, since the argument reads its state before SetUser can check
  // it.
  if (QdGContextIsUsable(ctx))
    SetUser(ctx, QdGAffineTransformConcat(ctx->state->user, transform));
}

void QdGContextRotateCTM(QdGContextRef ctx, float degrees) {
  QdGContextConcatCTM(ctx, QdGAffineTransformMakeRotation(degrees));
}

void QdGContextTranslateCTM(QdGContextRef ctx, float dx, float dy) {
  QdGContextConcatCTM(ctx, QdGAffineTransformMakeTranslation(dx, dy));
}

void QdGContextScaleCTM(QdGContextRef ctx, float sx, float sy) {
  QdGContextConcatCTM(ctx, QdGAffineTransformMakeScale(sx, sy));
}

// Goes back to the transform in force at the last save, not to device pixels: after a save under a
// translation of 10, the device transform is that translation again.
void QdGContextResetCTM(QdGContextRef ctx) {
  SetUser(ctx, QdGAffineTransformMakeIdentity());
}

// A null or invalid context also gives identity, so the result alone does not reveal a failure.
QdGAffineTransform QdGContextGetDeviceTransform(QdGContextRef ctx) {
  if (!QdGContextIsUsable(ctx)) return QdGAffineTransformMakeIdentity();
  return QdGContextStateDeviceTransform(ctx->state);
}
