// What the canvas's fonts ask of the engine: its font nodes (one shared node per name, style
// flags and size, which makes two equal fonts the same node), their metrics, and measuring and
// drawing text in them. The program's start-up installs the engine's; the default makes no font.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"
#include "graphics/graphics.h"

// The engine's font node, reference-counted; opaque here.
class QdFont;

class QdCanvasFontServices {
 public:
  virtual ~QdCanvasFontServices() = default;
  // A new reference to the node for the key; false when none can be had.
  virtual bool create(QdNameRef name, uint32_t flags, uint32_t size, QdFont **r_font) {
    return false;
  }
  virtual void retain(QdFont *font) {}
  virtual void release(QdFont *font) {}
  virtual QdNameRef getName(QdFont *font) { return nullptr; }
  virtual uint32_t getFlags(QdFont *font) { return 0; }
  virtual uint32_t getSize(QdFont *font) { return 0; }
  virtual float getAscent(QdFont *font) { return 0; }
  virtual float getDescent(QdFont *font) { return 0; }
  // The advance width of the text under the transform, unrounded.
  virtual float measure(QdFont *font, QdStringRef text, QdGAffineTransform transform) { return 0; }
  // The ink bounds of the text relative to its baseline origin; false when they cannot be had.
  virtual bool measureImageBounds(QdFont *font, QdStringRef text, QdGAffineTransform transform,
                                  QdGRectangle *r_bounds) {
    return false;
  }
  // Draws the text with the context's fill, its baseline origin at (x, y).
  virtual void draw(QdGContextRef context, float x, float y, QdStringRef text, QdFont *font) {}
  // The platform's own handle of the face, or null.
  virtual void *getHandle(QdFont *font) { return nullptr; }
};

extern QdCanvasFontServices *gCanvasFontServices;
