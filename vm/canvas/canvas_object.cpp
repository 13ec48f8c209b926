// The canvas. Setters change only the current record and mark what changed; synchronising
// pushes the marked settings into the context in a fixed order and builds the graphics paint
// anew only when the paint is marked. A pop marks everything, as the restored record may
// differ from the context in any setting.
#include "vm/canvas/canvas_object.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "vm/canvas/canvas_color.h"
#include "vm/canvas/canvas_effect.h"
#include "vm/canvas/canvas_font.h"
#include "vm/canvas/canvas_gradient.h"
#include "vm/canvas/canvas_image.h"
#include "vm/canvas/canvas_names.h"
#include "vm/canvas/canvas_paint.h"
#include "vm/canvas/canvas_rectangle.h"
#include "vm/canvas/canvas_transform.h"

namespace {

// Joins a graphics context to a stack of setting records, of which the one at index is current.
// Getters and setters touch only that record, so they work even after the context is gone, while
// transforms, saves, restores and pixel reads need the context and raise without it. Each live
// record owns a reference to its paint, font and dashes. Saving and restoring move the record
// stack and the context's own stack together. QdCanvasPushCurrent and QdCanvasPopCurrent bracket a
// paint handler and must be paired, because the caller holds the previous canvas in between.
constexpr uint32_t kInitialCapacity = 5;

// Owns one reference to the canvas that QdCanvasPushCurrent made, or is null when there is none.
QdValueRef gCurrentCanvas = nullptr;

QdCanvas &CanvasOf(QdValueRef value) {
  return *static_cast<QdCanvas *>(QdValueGetCustomPayload(static_cast<QdCustomValueRef>(value)));
}

// The reference points into the states array, which QdCanvasPushState may reallocate, so it must
// not be kept across a push.
QdCanvasState &Current(QdValueRef value) {
  QdCanvas &canvas = CanvasOf(value);
  return canvas.states[canvas.index];
}

// A record copied by plain assignment shares its pointers with the original. This gives the copy
// references of its own, so ReleaseState can drop them for each record separately.
void RetainState(const QdCanvasState &state) {
  QdValueRetain(state.paint);
  QdValueRetain(state.font);
  QdValueRetain(state.dashes);
}

void ReleaseState(QdCanvasState *state) {
  QdValueRelease(state->paint);
  QdValueRelease(state->font);
  QdValueRelease(state->dashes);
  memset(state, 0, sizeof *state);
}

void Destroy(QdValueRef value) {
  QdCanvas &canvas = CanvasOf(value);
  // The bound is inclusive because index names the current record, not a count. Slots above it
  // hold no references: a pop zeroed them or they were never filled.
  if (canvas.states != nullptr)
    for (uint32_t i = 0; i <= canvas.index; i++) ReleaseState(&canvas.states[i]);
  free(canvas.states);
  QdGPaintRelease(canvas.paint);
  QdGContextRelease(canvas.context);
}

// Canvases compare by identity, and Hash uses the pointer to agree with that.
bool Equal(QdValueRef left, QdValueRef right) {
  return left == right;
}

uint32_t Hash(QdValueRef value) {
  return QdHashPointer(value);
}

bool ThrowGeneric(const char *reason) {
  QdAutoRef<QdStringRef> text;
  if (!QdStringCreateWithCString(reason, &text)) return false;
  return QdErrorThrowGeneric(text);
}

void Mark(QdValueRef canvas, uint16_t flags) {
  CanvasOf(canvas).dirty |= flags;
}

// The new value is retained before the old one is released, in case the old value holds the last
// reference to the new one.
void StoreValue(QdValueRef *slot, QdValueRef value) {
  if (*slot == value) return;
  QdValueRetain(value);
  QdValueRelease(*slot);
  *slot = value;
}

// An unknown name is ignored without an error: the slot keeps its number and nothing is marked. A
// flag of 0 stores the number and leaves the marking to the caller.
void SetName(QdCanvasNameTable table, QdStringRef name, uint32_t *slot, QdValueRef canvas,
             uint16_t flag) {
  int32_t number;
  if (!QdCanvasNameToNumber(table, name, &number)) return;
  *slot = uint32_t(number);
  Mark(canvas, flag);
}

void GetName(QdCanvasNameTable table, uint32_t number, QdStringRef *r_name) {
  QdCanvasNumberToName(table, int32_t(number), r_name);
}

bool IsOfType(QdValueRef value, QdTypeInfoRef type) {
  return value != nullptr && QdValueGetTypeInfo(value) == type;
}

// The caller of every builder owns one reference to the result. The solid paint object keeps its
// own graphics paint, so an extra reference is taken here; the other builders create a new paint.
bool BuildSolid(QdValueRef paint, QdGPaintRef *r_paint) {
  QdGPaintRef built = QdCanvasSolidPaintGetGPaint(paint);
  if (built == nullptr) return false;
  *r_paint = QdGPaintRetain(built);
  return true;
}

// Locks the pattern's image at about the size it will have on the device, then shrinks the paint
// transform by the same factor, so the extra resolution does not change the size of the pattern in
// user space.
bool BuildPattern(QdGContextRef context, const QdCanvasState &state, QdGPaintRef *r_paint) {
  const QdCanvasPattern &pattern = *QdCanvasPayloadOf<QdCanvasPattern>(state.paint);
  const QdGAffineTransform &t = QdCanvasTransformGetGAffineTransform(pattern.transform);
  // The device transform counts only towards the choice of resolution; the paint's own transform
  // below is built from the pattern's transform alone.
  const QdGAffineTransform m = QdGAffineTransformConcat(t, QdGContextGetDeviceTransform(context));
  // The larger of the two sums is used so that neither axis gets too few pixels. Plain scaling by
  // 3 and 2 gives 3; a turn by 45 degrees gives about 0.71 + 0.71 = 1.41.
  float scale = fmaxf(fabsf(m.a) + fabsf(m.c), fabsf(m.b) + fabsf(m.d));
  // A scale of 0 or beyond the finite has no image to lock; a huge one is capped so the
  // locked image stays bounded.
  if (!isfinite(scale) || !(scale > 0)) return false;
  scale = fminf(scale, kQdCanvasMaxPatternScale);
  QdCanvasImageRep *rep = QdCanvasImageGetImageRep(pattern.image);
  uint32_t width = 0, height = 0;
  if (!gCanvasImageServices->getGeometry(rep, &width, &height) || width == 0 || height == 0)
    return false;
  QdCanvasImageBitmap bitmap;
  if (!gCanvasImageServices->lockBitmap(rep, 0, scale, &bitmap)) return false;
  bool built = false;
  QdGImageRef image;
  if (QdCanvasImageBitmapCreateGImage(bitmap, &image)) {
    // The factors come from the bitmap's real size, which need not be exactly the requested scale
    // times the image's size. A 100-wide image locked as 200 pixels gives 2, so the paint is
    // scaled by 1/2 and still covers 100 units.
    const float x_scale = float(bitmap.width) / float(width);
    const float y_scale = float(bitmap.height) / float(height);
    const QdGAffineTransform paint_transform =
        QdGAffineTransformConcat(t, QdGAffineTransformMakeScale(1 / x_scale, 1 / y_scale));
    built = QdGPatternPaintCreate(image, paint_transform,
                                  QdGImageFilter(state.image_resize_quality), r_paint);
    QdGImageRelease(image);
  }
  // Reached whether or not the paint was built, so each successful lock is matched by one unlock.
  gCanvasImageServices->unlockBitmap(rep, 0, &bitmap);
  return built;
}

bool BuildGradient(QdValueRef paint, QdGPaintRef *r_paint) {
  const QdCanvasGradient &g = QdCanvasGradientGetPayload(paint);
  // Only the seven functions the graphics library knows reach its function table.
  if (g.function < kQdGGradientFunctionLinear || g.function > kQdGGradientFunctionSqrtXY)
    return false;
  const uint32_t count = QdProperListGetLength(g.ramp);
  // An empty ramp still asks for one element, because calloc may return null for a size of zero
  // and that would look like running out of memory.
  float *offsets = static_cast<float *>(calloc(count != 0 ? count : 1, sizeof(float)));
  QdGColor *colors = static_cast<QdGColor *>(calloc(count != 0 ? count : 1, sizeof(QdGColor)));
  bool built = false;
  if (offsets != nullptr && colors != nullptr) {
    for (uint32_t i = 0; i < count; i++) {
      QdValueRef stop = QdProperListFetchElementAtIndex(g.ramp, i);
      // An element that is not a gradient stop keeps its place in the arrays with the zeros from
      // calloc: offset 0 and colour 0.
      if (!IsOfType(stop, kQdCanvasGradientStopTypeInfo)) continue;
      const QdCanvasGradientStop &s = *QdCanvasPayloadOf<QdCanvasGradientStop>(stop);
      offsets[i] = s.offset;
      colors[i] = QdCanvasColorPackARGB(s.color);
    }
    built = QdGGradientPaintCreate(
        g.function, offsets, colors, count, (g.flags & 1) != 0, (g.flags & 2) != 0, g.repeat,
        QdCanvasTransformGetGAffineTransform(g.transform), QdGImageFilter(g.filter), r_paint);
  }
  free(offsets);
  free(colors);
  return built;
}

bool BuildPaint(QdGContextRef context, const QdCanvasState &state, QdGPaintRef *r_paint) {
  QdTypeInfoRef type = QdValueGetTypeInfo(state.paint);
  if (type == kQdCanvasSolidPaintTypeInfo) return BuildSolid(state.paint, r_paint);
  if (type == kQdCanvasPatternTypeInfo) return BuildPattern(context, state, r_paint);
  if (type == kQdCanvasGradientTypeInfo) return BuildGradient(state.paint, r_paint);
  return false;
}

// The old paint is released and the pointer cleared first, so a failed build leaves null rather
// than a released paint that Destroy would release again.
void SynchronizePaint(QdCanvas &canvas, const QdCanvasState &state) {
  QdGPaintRelease(canvas.paint);
  canvas.paint = nullptr;
  if (BuildPaint(canvas.context, state, &canvas.paint)) {
    QdGContextSetFillPaint(canvas.context, canvas.paint);
    QdGContextSetStrokePaint(canvas.context, canvas.paint);
  } else {
    // A paint that cannot be built paints nothing.
    QdGContextSetFillNone(canvas.context);
    QdGContextSetStrokeNone(canvas.context);
  }
  QdGContextSetFillPaintStyle(canvas.context, state.stippled ? 1 : 0);
  QdGContextSetStrokePaintStyle(canvas.context, state.stippled ? 1 : 0);
}

void SynchronizeDashes(QdCanvas &canvas, const QdCanvasState &state) {
  const uint32_t count = QdProperListGetLength(state.dashes);
  float *lengths = static_cast<float *>(calloc(count != 0 ? count : 1, sizeof(float)));
  // If the allocation or the conversion fails, a count of 0 is passed below, so half-converted
  // lengths are never read as dashes.
  const bool converted = lengths != nullptr && QdCanvasListToFloats(state.dashes, count, lengths);
  QdGContextSetStrokeDashes(canvas.context, state.dash_phase, lengths, converted ? count : 0);
  free(lengths);
}

void Concat(QdValueRef canvas, const QdGAffineTransform &transform) {
  QdGContextRef context = QdCanvasGetUsableContext(canvas);
  if (context == nullptr) return;
  QdGContextConcatCTM(context, transform);
  // BuildPattern picks its image resolution from the device transform, so a pattern must be
  // rebuilt when that changes. Solid paints and gradients are built without it and need no mark.
  if (IsOfType(Current(canvas).paint, kQdCanvasPatternTypeInfo)) Mark(canvas, kQdCanvasDirtyPaint);
}

// Ends what the paint handler left open, so the host's context is balanced again, and lets go
// of the context: later drawing on the canvas raises instead of reaching a reused layer.
void Detach(QdValueRef value) {
  QdCanvas &canvas = CanvasOf(value);
  while (canvas.index > 0) {
    // The origin is read before the pop, which zeroes the record. With a save and then a layer
    // still open, index goes 2, 1, 0 and the context gets an End followed by a Restore, the
    // reverse of the order in which they were opened.
    const QdCanvasStateOrigin origin = Current(value).origin;
    QdCanvasPopState(value);
    if (canvas.context == nullptr) continue;
    if (origin == kQdCanvasStateLayer)
      QdGContextEnd(canvas.context);
    else
      QdGContextRestore(canvas.context);
  }
  QdGContextRelease(canvas.context);
  canvas.context = nullptr;
}

}  // namespace

const QdValueCustomCallbacks kQdCanvasCallbacks = {
    kQdValueCustomFlagIsUnique, Destroy, QdCanvasCopyValue, Equal, Hash, nullptr, nullptr, nullptr};

QdCanvas *QdCanvasGet(QdValueRef canvas) {
  return &CanvasOf(canvas);
}

const QdCanvasState &QdCanvasCurrentState(QdValueRef canvas) {
  return Current(canvas);
}

QdGContextRef QdCanvasGetUsableContext(QdValueRef canvas) {
  QdGContextRef context = CanvasOf(canvas).context;
  if (context == nullptr) ThrowGeneric("canvas is not available");
  return context;
}

bool QdCanvasSynchronize(QdValueRef value) {
  if (QdCanvasGetUsableContext(value) == nullptr) return false;
  QdCanvas &canvas = CanvasOf(value);
  const QdCanvasState &state = Current(value);
  QdGContextRef context = canvas.context;
  // All marks are cleared up front, so a paint that cannot be built is not tried again on each
  // draw, only once something marks it anew. That failure does not make this function return
  // false.
  const uint16_t dirty = canvas.dirty;
  canvas.dirty = 0;
  if (dirty & kQdCanvasDirtyPaint) SynchronizePaint(canvas, state);
  if (dirty & kQdCanvasDirtyFillRule) QdGContextSetFillRule(context, state.fill_rule);
  if (dirty & kQdCanvasDirtyAntialias) QdGContextSetShouldAntialias(context, state.antialias);
  if (dirty & kQdCanvasDirtyOpacity) QdGContextSetOpacity(context, state.opacity);
  if (dirty & kQdCanvasDirtyBlendMode) QdGContextSetBlendMode(context, state.blend_mode);
  if (dirty & kQdCanvasDirtyStrokeWidth) QdGContextSetStrokeWidth(context, state.stroke_width);
  if (dirty & kQdCanvasDirtyJoinStyle) QdGContextSetStrokeJoinStyle(context, state.join_style);
  if (dirty & kQdCanvasDirtyCapStyle) QdGContextSetStrokeCapStyle(context, state.cap_style);
  if (dirty & kQdCanvasDirtyMiterLimit) QdGContextSetStrokeMiterLimit(context, state.miter_limit);
  if (dirty & kQdCanvasDirtyDashes) SynchronizeDashes(canvas, state);
  return true;
}

// Changes only the record stack; the caller makes the matching change to the context. On failure
// the current record is unchanged.
bool QdCanvasPushState(QdValueRef value, QdCanvasStateOrigin origin) {
  QdCanvas &canvas = CanvasOf(value);
  // The array starts with room for five records and then grows by one at a time: with index 4 and
  // capacity 5, the next push makes it 6. Popped slots are reused, so capacity never shrinks.
  if (canvas.index + 1 >= canvas.capacity) {
    auto *grown = static_cast<QdCanvasState *>(
        realloc(canvas.states, sizeof(QdCanvasState) * (uint64_t(canvas.capacity) + 1)));
    if (grown == nullptr) return QdErrorThrowOutOfMemory();
    // Stored at once, since realloc may have freed the old block. The added slot is then cleared,
    // because realloc leaves it uninitialised.
    canvas.states = grown;
    memset(&canvas.states[canvas.capacity], 0, sizeof(QdCanvasState));
    canvas.capacity++;
  }
  canvas.states[canvas.index + 1] = canvas.states[canvas.index];
  canvas.states[canvas.index + 1].origin = origin;
  // Must follow the copy above, which brought over the pointers without counting them.
  RetainState(canvas.states[canvas.index + 1]);
  canvas.index++;
  return true;
}

bool QdCanvasPopState(QdValueRef value) {
  QdCanvas &canvas = CanvasOf(value);
  // The base record is never popped, so there is always a current record. Callers use the false
  // result to leave the context's stack alone as well.
  if (canvas.index == 0) return false;
  ReleaseState(&canvas.states[canvas.index]);
  canvas.index--;
  canvas.dirty = kQdCanvasDirtyAll;
  return true;
}

extern "C" {

bool QdCanvasCreate(QdGContextRef context, QdValueRef *r_canvas) {
  QdValueRef font;
  if (!QdCanvasFontGetDefault(&font)) return false;
  QdAutoRef<QdValueRef> paint;
  if (!QdCanvasSolidPaintCreateWithColor(kQdCanvasBlackColor, &paint)) return false;
  QdAutoRef<QdProperListRef> dashes;
  if (!QdProperListCreate(nullptr, 0, &dashes)) return false;
  // Settings not assigned below start at zero from calloc: stippling off, stroke width, miter
  // limit and dash phase 0, join style "bevel" and cap style "butt".
  auto *states = static_cast<QdCanvasState *>(calloc(kInitialCapacity, sizeof(QdCanvasState)));
  if (states == nullptr) return QdErrorThrowOutOfMemory();
  QdCustomValueRef value;
  if (!QdValueCreateCustom(kQdCanvasTypeInfo, sizeof(QdCanvas), &value)) {
    // The array belongs to no canvas yet, so it is freed by hand; Destroy takes over once the
    // payload is filled.
    free(states);
    return false;
  }
  QdCanvasState &base = states[0];
  base.paint = paint.take();
  base.fill_rule = 0;
  base.antialias = true;
  base.opacity = 1;
  base.blend_mode = kQdGBlendModeSourceOver;
  // Index 2 is "medium" in the image filter table, as fill rule 0 above is "non zero".
  base.image_resize_quality = 2;
  // The default font is borrowed from the font code, so the record takes its own reference, while
  // paint and dashes hand over the ones just created.
  base.font = QdValueRetain(font);
  base.dashes = dashes.take();
  base.origin = kQdCanvasStateBase;
  QdCanvas &canvas = *static_cast<QdCanvas *>(QdValueGetCustomPayload(value));
  // Every flag starts set, so the first synchronisation sends all the settings whatever the
  // context held before. The canvas retains the context, and the caller keeps its own reference.
  canvas = {kQdCanvasDirtyAll, states, kInitialCapacity, 0, QdGContextRetain(context), nullptr};
  return QdValueInterAndRelease(value, r_canvas);
}

void QdCanvasThisCanvas(QdValueRef *r_canvas) {
  if (gCurrentCanvas == nullptr) {
    ThrowGeneric("no current canvas");
    return;
  }
  *r_canvas = QdValueRetain(gCurrentCanvas);
}

// The argument is ignored, so assigning leaves the current canvas as it was.
void QdCanvasPretendToAssignToThisCanvas(QdValueRef) {}

void QdCanvasNewCanvasWithSize(QdProperListRef size, QdValueRef *r_canvas) {
  float width, height;
  if (!QdCanvasScaleFromList(size, &width, &height)) return;
  // Negative and not-a-number sides are as malformed as a list of the wrong length.
  if (!(width >= 0) || !(height >= 0)) {
    QdCanvasThrow(kQdCanvasScaleListFormatErrorTypeInfo);
    return;
  }
  // Fractional sides round up, so 10.2 by 5 makes an 11 by 5 canvas. The limits are checked on the
  // doubles, before the casts, so an infinite or huge side never reaches int32_t.
  const double w = ceil(double(width)), h = ceil(double(height));
  QdGContextRef context = nullptr;
  if (w > kQdCanvasMaxSide || h > kQdCanvasMaxSide ||
      !QdGContextCreate(int32_t(w), int32_t(h), false, &context)) {
    ThrowGeneric("could not create gcontext");
    return;
  }
  QdValueRef made;
  if (QdCanvasCreate(context, &made)) *r_canvas = made;
  // QdCanvasCreate took its own reference, so this one is dropped on both paths; if the canvas
  // could not be made, no reference from here remains.
  QdGContextRelease(context);
}

void QdCanvasGetPixelWidthOfCanvas(QdValueRef canvas, uint32_t *r_width) {
  QdGContextRef context = QdCanvasGetUsableContext(canvas);
  if (context != nullptr) *r_width = QdGContextGetWidth(context);
}

void QdCanvasGetPixelHeightOfCanvas(QdValueRef canvas, uint32_t *r_height) {
  QdGContextRef context = QdCanvasGetUsableContext(canvas);
  if (context != nullptr) *r_height = QdGContextGetHeight(context);
}

void QdCanvasGetPixelDataOfCanvas(QdValueRef canvas, QdDataRef *r_data) {
  QdGContextRef context = QdCanvasGetUsableContext(canvas);
  if (context == nullptr) return;
  const uint64_t width = QdGContextGetWidth(context), height = QdGContextGetHeight(context);
  const uint64_t stride = QdGContextGetStride(context);
  // Computed in 64 bits because the data length is a uint32_t. The largest offscreen canvas just
  // fits: 32767 * 32767 * 4 = 4294705156, below 4294967295.
  const uint64_t count = width * height * 4;
  const auto *base = static_cast<const uint8_t *>(QdGContextGetPixelPtr(context));
  if (count > UINT32_MAX || (count != 0 && (base == nullptr || stride < width * 4))) {
    ThrowGeneric("could not read canvas pixels");
    return;
  }
  void *block = nullptr;
  if (!QdMemoryAllocate(count != 0 ? count : 1, &block)) return;
  auto *bytes = static_cast<uint8_t *>(block);
  // Rows are found by stride, which may exceed width * 4, and are packed without the padding.
  // Shifting out the highest byte first makes the order independent of the machine: the word
  // 0x11223344 becomes 11 22 33 44.
  for (uint64_t y = 0; y < height; y++) {
    const auto *row = reinterpret_cast<const uint32_t *>(base + y * stride);
    for (uint64_t x = 0; x < width; x++, bytes += 4) {
      const uint32_t word = row[x];
      bytes[0] = uint8_t(word >> 24);
      bytes[1] = uint8_t(word >> 16);
      bytes[2] = uint8_t(word >> 8);
      bytes[3] = uint8_t(word);
    }
  }
  QdDataRef data;
  // On success the data object owns the block. On failure it still belongs to this function, which
  // frees it and leaves the result unset.
  if (QdDataCreateWithBytesAndRelease(static_cast<uint8_t *>(block), uint32_t(count), &data))
    *r_data = data;
  else
    QdMemoryDeallocate(block);
}

void QdCanvasGetPaint(QdValueRef canvas, QdValueRef *r_paint) {
  *r_paint = QdValueRetain(Current(canvas).paint);
}

void QdCanvasSetPaint(QdValueRef paint, QdValueRef canvas) {
  StoreValue(&Current(canvas).paint, paint);
  Mark(canvas, kQdCanvasDirtyPaint);
}

void QdCanvasGetFillRuleAsString(QdValueRef canvas, QdStringRef *r_rule) {
  GetName(kQdCanvasFillRuleNames, Current(canvas).fill_rule, r_rule);
}

void QdCanvasSetFillRuleAsString(QdStringRef rule, QdValueRef canvas) {
  SetName(kQdCanvasFillRuleNames, rule, &Current(canvas).fill_rule, canvas, kQdCanvasDirtyFillRule);
}

void QdCanvasGetAntialias(QdValueRef canvas, bool *r_antialias) {
  *r_antialias = Current(canvas).antialias;
}

void QdCanvasSetAntialias(bool antialias, QdValueRef canvas) {
  Current(canvas).antialias = antialias;
  Mark(canvas, kQdCanvasDirtyAntialias);
}

void QdCanvasGetOpacity(QdValueRef canvas, float *r_opacity) {
  *r_opacity = Current(canvas).opacity;
}

void QdCanvasSetOpacity(float opacity, QdValueRef canvas) {
  Current(canvas).opacity = opacity;
  Mark(canvas, kQdCanvasDirtyOpacity);
}

void QdCanvasGetBlendModeAsString(QdValueRef canvas, QdStringRef *r_mode) {
  GetName(kQdCanvasBlendModeNames, Current(canvas).blend_mode, r_mode);
}

void QdCanvasSetBlendModeAsString(QdStringRef mode, QdValueRef canvas) {
  // The flag is 0 because the next line marks the blend mode in any case; an unknown name
  // therefore only sends the old mode again.
  SetName(kQdCanvasBlendModeNames, mode, &Current(canvas).blend_mode, canvas, 0);
  Mark(canvas, kQdCanvasDirtyBlendMode);
}

void QdCanvasGetStippled(QdValueRef canvas, bool *r_stippled) {
  *r_stippled = Current(canvas).stippled;
}

void QdCanvasSetStippled(bool stippled, QdValueRef canvas) {
  Current(canvas).stippled = stippled;
  // With another kind of paint the new value stays in the record and reaches the context when the
  // paint is next marked, since SynchronizePaint sends the style for all kinds.
  if (IsOfType(Current(canvas).paint, kQdCanvasSolidPaintTypeInfo))
    Mark(canvas, kQdCanvasDirtyPaint);
}

void QdCanvasGetImageResizeQualityAsString(QdValueRef canvas, QdStringRef *r_quality) {
  GetName(kQdCanvasImageFilterNames, Current(canvas).image_resize_quality, r_quality);
}

void QdCanvasSetImageResizeQualityAsString(QdStringRef quality, QdValueRef canvas) {
  SetName(kQdCanvasImageFilterNames, quality, &Current(canvas).image_resize_quality, canvas, 0);
  // Only BuildPattern reads this setting, so other paints need no rebuild. A pattern set later
  // picks it up, because setting a paint marks it.
  if (IsOfType(Current(canvas).paint, kQdCanvasPatternTypeInfo)) Mark(canvas, kQdCanvasDirtyPaint);
}

void QdCanvasGetStrokeWidth(QdValueRef canvas, float *r_width) {
  *r_width = Current(canvas).stroke_width;
}

void QdCanvasSetStrokeWidth(float width, QdValueRef canvas) {
  Current(canvas).stroke_width = width;
  Mark(canvas, kQdCanvasDirtyStrokeWidth);
}

void QdCanvasGetFont(QdValueRef canvas, QdValueRef *r_font) {
  *r_font = QdValueRetain(Current(canvas).font);
}

void QdCanvasSetFont(QdValueRef font, QdValueRef canvas) {
  // The font has no dirty flag: synchronising never sends it to the context, so storing it in the
  // record is enough.
  StoreValue(&Current(canvas).font, font);
}

void QdCanvasGetJoinStyleAsString(QdValueRef canvas, QdStringRef *r_style) {
  GetName(kQdCanvasJoinStyleNames, Current(canvas).join_style, r_style);
}

void QdCanvasSetJoinStyleAsString(QdStringRef style, QdValueRef canvas) {
  SetName(kQdCanvasJoinStyleNames, style, &Current(canvas).join_style, canvas,
          kQdCanvasDirtyJoinStyle);
}

void QdCanvasGetCapStyleAsString(QdValueRef canvas, QdStringRef *r_style) {
  GetName(kQdCanvasCapStyleNames, Current(canvas).cap_style, r_style);
}

void QdCanvasSetCapStyleAsString(QdStringRef style, QdValueRef canvas) {
  SetName(kQdCanvasCapStyleNames, style, &Current(canvas).cap_style, canvas,
          kQdCanvasDirtyCapStyle);
}

void QdCanvasGetMiterLimit(QdValueRef canvas, float *r_limit) {
  *r_limit = Current(canvas).miter_limit;
}

void QdCanvasSetMiterLimit(float limit, QdValueRef canvas) {
  Current(canvas).miter_limit = limit;
  Mark(canvas, kQdCanvasDirtyMiterLimit);
}

void QdCanvasGetDashes(QdValueRef canvas, QdProperListRef *r_dashes) {
  *r_dashes = static_cast<QdProperListRef>(QdValueRetain(Current(canvas).dashes));
}

void QdCanvasSetDashes(QdProperListRef dashes, QdValueRef canvas) {
  const uint32_t count = QdProperListGetLength(dashes);
  // One element that is not a number rejects the whole list without an error, and the earlier
  // dashes stay in force.
  for (uint32_t i = 0; i < count; i++)
    if (QdValueGetTypeInfo(QdProperListFetchElementAtIndex(dashes, i)) != kQdNumberTypeInfo) return;
  StoreValue(reinterpret_cast<QdValueRef *>(&Current(canvas).dashes), dashes);
  Mark(canvas, kQdCanvasDirtyDashes);
}

void QdCanvasGetDashPhase(QdValueRef canvas, float *r_phase) {
  *r_phase = Current(canvas).dash_phase;
}

void QdCanvasSetDashPhase(float phase, QdValueRef canvas) {
  Current(canvas).dash_phase = phase;
  // Phase and lengths go to the context in one call, so they share a flag.
  Mark(canvas, kQdCanvasDirtyDashes);
}

void QdCanvasGetClipBounds(QdValueRef canvas, QdValueRef *r_bounds) {
  QdGContextRef context = QdCanvasGetUsableContext(canvas);
  QdValueRef made;
  if (context != nullptr &&
      QdCanvasRectangleCreateWithGRectangle(QdGContextGetClipBounds(context), &made))
    *r_bounds = made;
}

void QdCanvasTransform(QdValueRef canvas, QdValueRef transform) {
  Concat(canvas, QdCanvasTransformGetGAffineTransform(transform));
}

void QdCanvasScale(QdValueRef canvas, float sx, float sy) {
  Concat(canvas, QdGAffineTransformMakeScale(sx, sy));
}

void QdCanvasScaleWithList(QdValueRef canvas, QdProperListRef list) {
  float sx, sy;
  if (QdCanvasScaleFromList(list, &sx, &sy)) QdCanvasScale(canvas, sx, sy);
}

void QdCanvasRotate(QdValueRef canvas, float degrees) {
  Concat(canvas, QdGAffineTransformMakeRotation(degrees));
}

void QdCanvasTranslate(QdValueRef canvas, float dx, float dy) {
  Concat(canvas, QdGAffineTransformMakeTranslation(dx, dy));
}

void QdCanvasTranslateWithList(QdValueRef canvas, QdProperListRef list) {
  float dx, dy;
  if (QdCanvasTranslationFromList(list, &dx, &dy)) QdCanvasTranslate(canvas, dx, dy);
}

void QdCanvasSaveState(QdValueRef canvas) {
  QdGContextRef context = QdCanvasGetUsableContext(canvas);
  // The record is pushed first, so if memory runs out the context is not saved and the two stacks
  // stay level.
  if (context != nullptr && QdCanvasPushState(canvas, kQdCanvasStateSave)) QdGContextSave(context);
}

void QdCanvasRestoreState(QdValueRef canvas) {
  QdGContextRef context = QdCanvasGetUsableContext(canvas);
  // At the base record the pop fails and the context is not restored, so surplus restores cannot
  // undo a save the host made before the handler ran.
  if (context != nullptr && QdCanvasPopState(canvas)) QdGContextRestore(context);
}

// The previous canvas's reference moves to the caller without a retain. The current canvas is
// cleared before creation, so a failure leaves none rather than the outer one, and the caller must
// still pass the previous canvas to QdCanvasPopCurrent to put it back.
bool QdCanvasPushCurrent(QdGContextRef context, QdValueRef *r_previous) {
  *r_previous = gCurrentCanvas;
  gCurrentCanvas = nullptr;
  return QdCanvasCreate(context, &gCurrentCanvas);
}

void QdCanvasPopCurrent(QdValueRef previous) {
  if (gCurrentCanvas != nullptr) {
    // A script may have kept its own reference, so releasing the canvas need not destroy it;
    // detaching first ensures that a survivor no longer holds the host's context.
    Detach(gCurrentCanvas);
    QdValueRelease(gCurrentCanvas);
  }
  // Takes over the reference that QdCanvasPushCurrent handed out, so the caller must not release
  // it.
  gCurrentCanvas = previous;
}

}  // extern "C"
