// The frames of the visual effects: for one step of an effect's time, what of the image it
// starts from and of the image it ends with is drawn where. Each renderer draws into a
// graphics context in window device pixels; the images cover exactly the effect's area (their
// pixel (0, 0) is its top-left corner).
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "graphics/graphics.h"

struct QdVisualEffectState {
  QdGImageRef start;
  // Null after a plain effect.
  QdGImageRef target;
  const QdVisualEffect *effect;
  QdRectangle area;
  // Milliseconds into the effect, 0 .. duration.
  uint32_t step;
  uint32_t duration;
};

// The start image over the whole area.
bool QdVisualEffectDrawStart(QdGContextRef context, const QdVisualEffectState &state);
// The frame of the effect's kind at the state's step; false for kinds without a renderer
// (plain, curl, flip, none), which draw nothing.
bool QdVisualEffectDrawFrame(QdGContextRef context, const QdVisualEffectState &state);
