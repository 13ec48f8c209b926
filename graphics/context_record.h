// Private to the graphics library: the context's records and the helpers its files share.
// The state stack is the library's own, because Cairo's save and restore keep only the matrix
// and the clip. Cairo's matrix stays the identity between calls: paths reach Cairo in device
// pixels, and a draw sets the device transform only for what Cairo measures in user space (the
// stroke pen, dashes, glyphs and the source pattern).
#pragma once

#include <cairo.h>

#include "graphics/context.h"
#include "graphics/context_layer.h"
#include "graphics/paint_source.h"
#include "graphics/path_storage.h"

struct QdGContextState {
  QdGAffineTransform base = {1, 0, 0, 1, 0, 0};
  QdGAffineTransform user = {1, 0, 0, 1, 0, 0};
  float opacity = 1;
  uint32_t blendMode = kQdGBlendModeSourceOver;
  float flatness = 0;
  bool antialias = false;
  QdGPaintRef fillPaint = nullptr;
  float fillOpacity = 1;
  uint32_t fillRule = kQdGFillRuleNonZero;
  uint32_t fillPaintStyle = kQdGPaintStyleOpaque;
  QdGPaintRef strokePaint = nullptr;
  float strokeOpacity = 1;
  float strokeWidth = 0;
  uint32_t joinStyle = kQdGJoinStyleBevel;
  uint32_t capStyle = kQdGCapStyleButt;
  float miterLimit = 0;
  QdGDashes *dashes = nullptr;
  uint32_t strokePaintStyle = kQdGPaintStyleOpaque;
  bool isLayerBoundary = false;
  QdGContextState *previous = nullptr;
};

struct QdGContextLayer {
  cairo_surface_t *surface = nullptr;
  cairo_t *cairo = nullptr;
  // Saves of this layer's state not yet restored; a restore with none is not passed on. Cairo
  // is asked to save only before its clip changes: the first cairoSaves of them reached it.
  uint32_t saveCount = 0;
  uint32_t cairoSaves = 0;
  // What the layer's Cairo state is known to hold, so that a run of shapes in one colour sets
  // it once; forgotten whenever Cairo's state is saved, restored or set elsewhere.
  bool colorKnown = false;
  bool settingsKnown = false;
  QdGColor knownColor = 0;
  cairo_operator_t knownOperator = CAIRO_OPERATOR_OVER;
  cairo_antialias_t knownAntialias = CAIRO_ANTIALIAS_NONE;
  // The undashed pen last set, known under the same rule.
  bool penKnown = false;
  double knownPenWidth = 0, knownMiterLimit = 0;
  cairo_line_join_t knownJoin = CAIRO_LINE_JOIN_MITER;
  cairo_line_cap_t knownCap = CAIRO_LINE_CAP_BUTT;
  // The save depth at which the layer's clip was first narrowed; -1 while it clips nothing.
  int32_t clipDepth = -1;
  int32_t nesting = 0;
  int32_t x = 0, y = 0;
  uint8_t flags = 0;
  QdGLayerEffects effects = {};
  QdGContextLayer *below = nullptr;
};

struct QdGContext {
  QdGContextState *state = nullptr;
  QdGContextLayer *layer = nullptr;
  QdGPathRef path = nullptr;
  // The last consumed path, emptied, kept so that the next shape reuses its storage.
  QdGPathRef sparePath = nullptr;
  bool isValid = true;
  // Set once a caller could write the pixels: every draw then marks them dirty first.
  bool pixelsShared = false;
  uint32_t referenceCount = 1;
};

bool QdGContextIsUsable(QdGContextRef ctx);
// Pushes a copy of the current state whose base is the current device transform; false when
// memory runs out.
bool QdGContextPushState(QdGContextRef ctx);
// Drops the state's references and frees it.
void QdGContextStateDestroy(QdGContextState *state);
inline void QdGContextLayerForgetSettings(QdGContextLayer *layer) {
  layer->colorKnown = layer->settingsKnown = layer->penKnown = false;
}
// Called before the layer's Cairo clip changes: Cairo saves what the saves not yet passed on
// must bring back.
inline void QdGContextLayerSaveCairo(QdGContextLayer *layer) {
  for (; layer->cairoSaves < layer->saveCount; layer->cairoSaves++) cairo_save(layer->cairo);
}
// Called before the layer's Cairo clip is narrowed.
inline void QdGContextLayerNoteClip(QdGContextLayer *layer) {
  QdGContextLayerSaveCairo(layer);
  if (layer->clipDepth < 0) layer->clipDepth = int32_t(layer->saveCount);
}
QdGAffineTransform QdGContextStateDeviceTransform(const QdGContextState *state);
// Whether a transform can be handed to Cairo: finite and invertible.
bool QdGTransformIsInvertible(QdGAffineTransform t);
// The layer's Cairo status, mirrored into the context's validity.
void QdGContextCheckCairo(QdGContextRef ctx);
// Cairo's status of the top layer, for tests and the fuzz target.
cairo_status_t QdGContextGetCairoStatus(QdGContextRef ctx);

// Appends the path to the current Cairo path in device pixels, clamped to the range Cairo's
// fixed point holds. False (nothing appended) when a mapped point is not finite.
bool QdGFeedPath(cairo_t *cairo, QdGPathRef path, QdGAffineTransform device);
// Appends the rectangle as QdGFeedPath appends a path of that one rectangle.
bool QdGFeedRectangle(cairo_t *cairo, QdGRectangle rect, QdGAffineTransform device);
// A path point as QdGFeedPath hands it to Cairo: in device pixels, clamped.
void QdGFedPoint(QdGPoint p, const QdGAffineTransform &device, double *r_x, double *r_y);

// How a fill, stroke or glyph run puts its coverage down, and the draw that honours the
// blend mode, opacity and stipple where Cairo alone would not.
struct QdGCoverage {
  // Whether the shape is an area that can be clipped to; addPath then appends it to Cairo's
  // path and sets its fill rule.
  virtual bool isArea() const { return false; }
  virtual void addPath(cairo_t *cairo) const {}
  // Draws the shape with the source already set. Cairo's matrix is the identity on entry and
  // on exit.
  virtual void draw(cairo_t *cairo) const = 0;
  // Writes the shape straight into the pixels of an unclipped image surface in one opaque
  // colour word, where the shape's coverage is whole pixels; false leaves it to draw.
  virtual bool fillPixels(cairo_surface_t *surface, uint32_t pixel) const { return false; }
};

enum class QdGPaintRole { kFill, kStroke };
// Draws the coverage with the state's fill or stroke attributes. False when the paint cannot
// be applied. A missing paint draws nothing and succeeds.
bool QdGContextDrawCoverage(QdGContextRef ctx, QdGPaintRole role, const QdGCoverage &coverage);
