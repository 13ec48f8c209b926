// Private to the graphics library: the paint classes and how each becomes a Cairo source. The
// context sets a source while Cairo's matrix is the draw's device transform, so a pattern's
// matrix maps the context's user space to the pattern's own space.
#pragma once

#include <cairo.h>

#include "graphics/paint.h"

struct QdGReferenceCounted {
  uint32_t referenceCount = 1;
  virtual ~QdGReferenceCounted() = default;
  void retain() { referenceCount++; }
  void release() {
    if (--referenceCount == 0) delete this;
  }
};

struct QdGGradientRamp : QdGReferenceCounted {
  float *offsets = nullptr;
  QdGColor *colors = nullptr;
  uint64_t count = 0;
  ~QdGGradientRamp() override;
};

struct QdGPaint : QdGReferenceCounted {
  // Sets *r_color and answers true for a paint of one colour, which draws without a pattern.
  virtual bool isSolid(QdGColor *r_color) const { return false; }
  // A new Cairo source for a draw whose user space maps to device pixels by device and which
  // touches no pixel outside area; false when none can be made (the draw then fails).
  virtual bool apply(QdGAffineTransform device, QdGIntegerRectangle area,
                     cairo_pattern_t **r_pattern) const = 0;
};

struct QdGSolidPaint : QdGPaint {
  QdGColor color = 0;
  bool isSolid(QdGColor *r_color) const override;
  bool apply(QdGAffineTransform device, QdGIntegerRectangle area,
             cairo_pattern_t **r_pattern) const override;
};

struct QdGPatternPaint : QdGPaint {
  QdGImageRef image = nullptr;
  QdGAffineTransform transform = {};
  QdGImageFilter filter = 0;
  ~QdGPatternPaint() override;
  bool apply(QdGAffineTransform device, QdGIntegerRectangle area,
             cairo_pattern_t **r_pattern) const override;
};

struct QdGGradientPaint : QdGPaint {
  QdGGradientRamp *ramp = nullptr;
  int32_t tileMode = 0;
  QdGAffineTransform transform = {};
  ~QdGGradientPaint() override;
};

struct QdGLinearGradientPaint : QdGGradientPaint {
  QdGPoint start = {}, end = {};
  bool apply(QdGAffineTransform device, QdGIntegerRectangle area,
             cairo_pattern_t **r_pattern) const override;
};

struct QdGRadialGradientPaint : QdGGradientPaint {
  QdGPoint centre = {};
  float radius = 0;
  bool apply(QdGAffineTransform device, QdGIntegerRectangle area,
             cairo_pattern_t **r_pattern) const override;
};

struct QdGConicalGradientPaint : QdGGradientPaint {
  QdGPoint startCentre = {}, endCentre = {};
  float startRadius = 0, endRadius = 0;
  bool apply(QdGAffineTransform device, QdGIntegerRectangle area,
             cairo_pattern_t **r_pattern) const override;
};

struct QdGSweepGradientPaint : QdGGradientPaint {
  QdGPoint centre = {};
  bool apply(QdGAffineTransform device, QdGIntegerRectangle area,
             cairo_pattern_t **r_pattern) const override;
};

struct QdGGeneralizedGradientPaint : QdGGradientPaint {
  int32_t function = 0;
  int32_t repeats = 0;
  QdGImageFilter filter = 0;
  bool mirror = false;
  bool wrap = false;
  bool apply(QdGAffineTransform device, QdGIntegerRectangle area,
             cairo_pattern_t **r_pattern) const override;
};

// Cairo's operator for a blend mode; the engine's legacy codes (28 and above) draw source over.
cairo_operator_t QdGBlendModeToCairo(uint32_t mode);
// Whether Cairo's operator clears the destination outside the drawn shape, where the library
// leaves it unchanged.
bool QdGBlendModeIsUnbounded(uint32_t mode);
