// The arithmetic of a stack's view: which window rectangle a requested stack rectangle gets at
// the stack's scale and full-screen mode, the transform from stack to window coordinates, and
// the part of the stack the window shows. Pure, so it is tested without a display.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

enum QdFullscreenMode : int32_t {
  kQdFullscreenModeNone = 1,
  kQdFullscreenModeExactFit = 2,
  kQdFullscreenModeLetterbox = 3,
  kQdFullscreenModeNoBorder = 4,
  kQdFullscreenModeNoScale = 5,
  kQdFullscreenModeShowAll = 6,
};

// The mode's name for the fullscreenMode property, null for a value not in the table.
const char *QdFullscreenModeName(int32_t mode);
// The mode of a name, matched without regard to case; false for a name not in the table.
bool QdFullscreenModeFromName(const char *name, int32_t *r_mode);

struct QdViewGeometryInput {
  QdRectangle requested;
  float scaleFactor;
  // A resizable stack keeps to its maximum size.
  bool resizable;
  uint16_t maxWidth, maxHeight;
  // Full screen in force, and the viewport of the display that holds the stack.
  bool fullscreen;
  int32_t mode;
  QdRectangle displayViewport;
};

struct QdViewGeometry {
  QdRectangle adjusted;
  QdRectangle window;
  // Stack coordinates (after the scroll) to window coordinates.
  QdGAffineTransform transform;
  // The part of stack coordinates the window shows.
  QdRectangle visible;
};

QdViewGeometry QdStackComputeViewGeometry(const QdViewGeometryInput &input);
// The bounding box of the transformed rectangle, rounded outwards and clamped to 16 bits.
QdRectangle QdRectangleTransform(const QdRectangle &rect, const QdGAffineTransform &transform);
// The bounding box of the transformed rectangle, each edge rounded to the nearest integer (halves
// away from zero) and clamped to 16 bits: a window rectangle back in stack units, as the view
// rounds the stack rectangle it adjusts.
QdRectangle QdRectangleTransformToNearest(const QdRectangle &rect,
                                         const QdGAffineTransform &transform);
// A tile size the compositor takes: a power of two from 16 to 256.
bool QdStackIsValidTileSize(uint32_t size);
