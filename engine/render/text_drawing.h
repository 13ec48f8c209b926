// Text as the drawing context needs it from the font code: measuring a range, the font's
// ascent and descent, and drawing a range with the context's fill paint. The fields library
// installs its own; until then a headless one measures and draws nothing.
#pragma once

#include <stdint.h>

#include "foundation/api/base.h"
#include "graphics/graphics.h"

class QdFont;

class QdTextDrawing {
 public:
  virtual ~QdTextDrawing() = default;
  virtual float getAscent(QdFont *font) { return 0; }
  virtual float getDescent(QdFont *font) { return 0; }
  virtual int32_t measureTextSubstring(QdFont *font, QdStringRef text, uint32_t start,
                                       uint32_t length, QdGAffineTransform transform) {
    return 0;
  }
  virtual void drawText(QdGContextRef ctx, float x, float y, QdStringRef text, uint32_t start,
                        uint32_t length, QdFont *font, bool rightToLeft, bool pieced) {}
};

// Never null.
extern QdTextDrawing *gTextDrawing;
