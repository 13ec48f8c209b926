// Paints: immutable, reference-counted sources of colour for fills and strokes (one colour, a
// repeated image, or a gradient), the gradient colour ramp, stroke dash patterns and the blend
// modes.
#pragma once

#include <stdint.h>

#include "graphics/image.h"

extern "C" {

// Straight ARGB: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
typedef uint32_t QdGColor;

typedef struct QdGPaint *QdGPaintRef;
typedef struct QdGGradientRamp *QdGGradientRampRef;

enum QdGGradientFunction : int32_t {
  kQdGGradientFunctionLinear = 0,
  kQdGGradientFunctionRadial = 1,
  kQdGGradientFunctionSweep = 2,
  kQdGGradientFunctionDiamond = 3,
  kQdGGradientFunctionSpiral = 4,
  kQdGGradientFunctionXY = 5,
  kQdGGradientFunctionSqrtXY = 6,
};

enum QdGGradientTileMode : int32_t {
  kQdGGradientTileModeClamp = 0,
  kQdGGradientTileModeMirror = 1,
  kQdGGradientTileModeRepeat = 2,
};

// 0 none, 1 low, 2 medium, 3 high.
typedef int32_t QdGImageFilter;

enum QdGBlendMode : uint32_t {
  kQdGBlendModeClear = 0,
  kQdGBlendModeCopy = 1,
  kQdGBlendModeSourceOver = 2,
  kQdGBlendModeSourceIn = 3,
  kQdGBlendModeSourceOut = 4,
  kQdGBlendModeSourceAtop = 5,
  kQdGBlendModeDestinationOver = 6,
  kQdGBlendModeDestinationIn = 7,
  kQdGBlendModeDestinationOut = 8,
  kQdGBlendModeDestinationAtop = 9,
  kQdGBlendModeXor = 10,
  kQdGBlendModePlusDarker = 11,
  kQdGBlendModePlusLighter = 12,
  kQdGBlendModeMultiply = 13,
  kQdGBlendModeScreen = 14,
  kQdGBlendModeOverlay = 15,
  kQdGBlendModeDarken = 16,
  kQdGBlendModeLighten = 17,
  kQdGBlendModeColorDodge = 18,
  kQdGBlendModeColorBurn = 19,
  kQdGBlendModeSoftLight = 20,
  kQdGBlendModeHardLight = 21,
  kQdGBlendModeDifference = 22,
  kQdGBlendModeExclusion = 23,
  kQdGBlendModeHue = 24,
  kQdGBlendModeSaturation = 25,
  kQdGBlendModeColor = 26,
  kQdGBlendModeLuminosity = 27,
};

bool QdGSolidPaintCreate(float r, float g, float b, float a, QdGPaintRef *r_paint);
bool QdGSolidPaintCreateWithRGBA(float r, float g, float b, float a, QdGPaintRef *r_paint);
// The colour word of a solid paint made from these components.
QdGColor QdGColorMakeWithRGBA(float r, float g, float b, float a);
bool QdGPatternPaintCreate(QdGImageRef image, QdGAffineTransform transform, QdGImageFilter filter,
                           QdGPaintRef *r_paint);

bool QdGGradientRampCreate(const float *offsets, const QdGColor *colors, uint32_t count,
                           QdGGradientRampRef *r_ramp);
// colors holds four floats r, g, b, a per stop.
bool QdGGradientRampCreateWithRGBA(const float *offsets, const float *colors, uint32_t count,
                                   QdGGradientRampRef *r_ramp);
QdGGradientRampRef QdGGradientRampRetain(QdGGradientRampRef ramp);
void QdGGradientRampRelease(QdGGradientRampRef ramp);
uint32_t QdGGradientRampGetCount(QdGGradientRampRef ramp);
const float *QdGGradientRampGetOffsets(QdGGradientRampRef ramp);
const QdGColor *QdGGradientRampGetColors(QdGGradientRampRef ramp);

bool QdGLinearGradientPaintCreate(QdGPoint start, QdGPoint end, QdGGradientRampRef ramp,
                                  int32_t tile_mode, QdGAffineTransform transform,
                                  QdGPaintRef *r_paint);
bool QdGRadialGradientPaintCreate(QdGPoint centre, float radius, QdGGradientRampRef ramp,
                                  int32_t tile_mode, QdGAffineTransform transform,
                                  QdGPaintRef *r_paint);
bool QdGConicalGradientPaintCreate(QdGPoint start_centre, float start_radius, QdGPoint end_centre,
                                   float end_radius, QdGGradientRampRef ramp, int32_t tile_mode,
                                   QdGAffineTransform transform, QdGPaintRef *r_paint);
bool QdGSweepGradientPaintCreate(QdGPoint centre, QdGGradientRampRef ramp, int32_t tile_mode,
                                 QdGAffineTransform transform, QdGPaintRef *r_paint);
bool QdGGeneralizedGradientPaintCreate(int32_t function, QdGGradientRampRef ramp, bool mirror,
                                       bool wrap, int32_t repeats, QdGAffineTransform transform,
                                       QdGImageFilter filter, QdGPaintRef *r_paint);
// The gradient entry point of the context: functions 0-2 without filter become linear, radial
// or sweep paints over expanded stops; the rest the generalized gradient.
bool QdGGradientPaintCreate(int32_t function, const float *offsets, const QdGColor *colors,
                            uint32_t count, bool mirror, bool wrap, int32_t repeats,
                            QdGAffineTransform transform, QdGImageFilter filter,
                            QdGPaintRef *r_paint);

QdGPaintRef QdGPaintRetain(QdGPaintRef paint);
void QdGPaintRelease(QdGPaintRef paint);

struct QdGDashes {
  float phase;
  float *lengths;
  uint32_t count;
  uint32_t referenceCount;
};

bool QdGDashesCreate(float phase, const float *lengths, uint32_t count, QdGDashes **r_dashes);
QdGDashes *QdGDashesRetain(QdGDashes *dashes);
void QdGDashesRelease(QdGDashes *dashes);
// The intervals handed to the rasteriser: the lengths, twice over when their count is odd.
// False when they cannot dash (a negative or non-finite length, or nothing but zeros).
bool QdGDashesGetIntervals(const QdGDashes *dashes, double **r_intervals, uint32_t *r_count);

}  // extern "C"
