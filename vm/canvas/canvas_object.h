// The canvas: a graphics context with a stack of drawing-state records whose settings reach the
// context lazily, only those changed and only before something is drawn; the current canvas the
// widget host pushes around a paint handler; offscreen canvases and their pixels.
#pragma once

#include "vm/canvas/canvas_values.h"

enum : uint16_t {
  kQdCanvasDirtyPaint = 1 << 0,
  kQdCanvasDirtyFillRule = 1 << 1,
  kQdCanvasDirtyAntialias = 1 << 2,
  kQdCanvasDirtyOpacity = 1 << 3,
  kQdCanvasDirtyBlendMode = 1 << 4,
  kQdCanvasDirtyStrokeWidth = 1 << 5,
  kQdCanvasDirtyJoinStyle = 1 << 6,
  kQdCanvasDirtyCapStyle = 1 << 7,
  kQdCanvasDirtyMiterLimit = 1 << 8,
  kQdCanvasDirtyDashes = 1 << 9,
  kQdCanvasDirtyAll = 0x3FF,
};

// What pushed a record, so that a pop at the end of a paint handler ends what is still open.
enum QdCanvasStateOrigin : uint8_t {
  kQdCanvasStateBase,
  kQdCanvasStateSave,
  kQdCanvasStateLayer,
};

struct QdCanvasState {
  QdValueRef paint;
  uint32_t fill_rule;
  bool antialias;
  float opacity;
  uint32_t blend_mode;
  bool stippled;
  uint32_t image_resize_quality;
  QdValueRef font;
  float stroke_width;
  uint32_t join_style, cap_style;
  float miter_limit;
  QdProperListRef dashes;
  float dash_phase;
  QdCanvasStateOrigin origin;
};

struct QdCanvas {
  uint16_t dirty;
  QdCanvasState *states;
  uint32_t capacity;
  uint32_t index;
  // Null once the canvas is detached from a host's context.
  QdGContextRef context;
  QdGPaintRef paint;
};

// The largest side of an offscreen canvas, and the largest device scale a pattern's image is
// locked at.
constexpr uint32_t kQdCanvasMaxSide = 32767;
constexpr float kQdCanvasMaxPatternScale = 16;

extern "C" {

QD_EXPORT bool QdCanvasCreate(QdGContextRef context, QdValueRef *r_canvas);
QD_EXPORT void QdCanvasThisCanvas(QdValueRef *r_canvas);
QD_EXPORT void QdCanvasPretendToAssignToThisCanvas(QdValueRef canvas);
QD_EXPORT void QdCanvasNewCanvasWithSize(QdProperListRef size, QdValueRef *r_canvas);
QD_EXPORT void QdCanvasGetPixelWidthOfCanvas(QdValueRef canvas, uint32_t *r_width);
QD_EXPORT void QdCanvasGetPixelHeightOfCanvas(QdValueRef canvas, uint32_t *r_height);
QD_EXPORT void QdCanvasGetPixelDataOfCanvas(QdValueRef canvas, QdDataRef *r_data);

QD_EXPORT void QdCanvasGetPaint(QdValueRef canvas, QdValueRef *r_paint);
QD_EXPORT void QdCanvasSetPaint(QdValueRef paint, QdValueRef canvas);
QD_EXPORT void QdCanvasGetFillRuleAsString(QdValueRef canvas, QdStringRef *r_rule);
QD_EXPORT void QdCanvasSetFillRuleAsString(QdStringRef rule, QdValueRef canvas);
QD_EXPORT void QdCanvasGetAntialias(QdValueRef canvas, bool *r_antialias);
QD_EXPORT void QdCanvasSetAntialias(bool antialias, QdValueRef canvas);
QD_EXPORT void QdCanvasGetOpacity(QdValueRef canvas, float *r_opacity);
QD_EXPORT void QdCanvasSetOpacity(float opacity, QdValueRef canvas);
QD_EXPORT void QdCanvasGetBlendModeAsString(QdValueRef canvas, QdStringRef *r_mode);
QD_EXPORT void QdCanvasSetBlendModeAsString(QdStringRef mode, QdValueRef canvas);
QD_EXPORT void QdCanvasGetStippled(QdValueRef canvas, bool *r_stippled);
QD_EXPORT void QdCanvasSetStippled(bool stippled, QdValueRef canvas);
QD_EXPORT void QdCanvasGetImageResizeQualityAsString(QdValueRef canvas, QdStringRef *r_quality);
QD_EXPORT void QdCanvasSetImageResizeQualityAsString(QdStringRef quality, QdValueRef canvas);
QD_EXPORT void QdCanvasGetStrokeWidth(QdValueRef canvas, float *r_width);
QD_EXPORT void QdCanvasSetStrokeWidth(float width, QdValueRef canvas);
QD_EXPORT void QdCanvasGetFont(QdValueRef canvas, QdValueRef *r_font);
QD_EXPORT void QdCanvasSetFont(QdValueRef font, QdValueRef canvas);
QD_EXPORT void QdCanvasGetJoinStyleAsString(QdValueRef canvas, QdStringRef *r_style);
QD_EXPORT void QdCanvasSetJoinStyleAsString(QdStringRef style, QdValueRef canvas);
QD_EXPORT void QdCanvasGetCapStyleAsString(QdValueRef canvas, QdStringRef *r_style);
QD_EXPORT void QdCanvasSetCapStyleAsString(QdStringRef style, QdValueRef canvas);
QD_EXPORT void QdCanvasGetMiterLimit(QdValueRef canvas, float *r_limit);
QD_EXPORT void QdCanvasSetMiterLimit(float limit, QdValueRef canvas);
QD_EXPORT void QdCanvasGetDashes(QdValueRef canvas, QdProperListRef *r_dashes);
QD_EXPORT void QdCanvasSetDashes(QdProperListRef dashes, QdValueRef canvas);
QD_EXPORT void QdCanvasGetDashPhase(QdValueRef canvas, float *r_phase);
QD_EXPORT void QdCanvasSetDashPhase(float phase, QdValueRef canvas);
QD_EXPORT void QdCanvasGetClipBounds(QdValueRef canvas, QdValueRef *r_bounds);

QD_EXPORT void QdCanvasTransform(QdValueRef canvas, QdValueRef transform);
QD_EXPORT void QdCanvasScale(QdValueRef canvas, float sx, float sy);
QD_EXPORT void QdCanvasScaleWithList(QdValueRef canvas, QdProperListRef list);
QD_EXPORT void QdCanvasRotate(QdValueRef canvas, float degrees);
QD_EXPORT void QdCanvasTranslate(QdValueRef canvas, float dx, float dy);
QD_EXPORT void QdCanvasTranslateWithList(QdValueRef canvas, QdProperListRef list);
QD_EXPORT void QdCanvasSaveState(QdValueRef canvas);
QD_EXPORT void QdCanvasRestoreState(QdValueRef canvas);

// Around a widget's paint handler: a canvas over the host's context becomes current, and the
// pop puts the previous one back, ending what the handler left open and detaching the canvas
// from the context, which the host reuses.
QD_EXPORT bool QdCanvasPushCurrent(QdGContextRef context, QdValueRef *r_previous);
QD_EXPORT void QdCanvasPopCurrent(QdValueRef previous);

}  // extern "C"

QdCanvas *QdCanvasGet(QdValueRef canvas);
// The canvas's context; null, with "canvas is not available" raised, once it is detached.
QdGContextRef QdCanvasGetUsableContext(QdValueRef canvas);
// Pushes the changed settings into the context; false when the canvas is detached.
bool QdCanvasSynchronize(QdValueRef canvas);
bool QdCanvasPushState(QdValueRef canvas, QdCanvasStateOrigin origin);
bool QdCanvasPopState(QdValueRef canvas);
const QdCanvasState &QdCanvasCurrentState(QdValueRef canvas);
