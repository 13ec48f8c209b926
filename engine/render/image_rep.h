// What the renderer needs of an image representation: frames locked at a density, and the
// size. The images library derives its representations from this class.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

struct QdImageGFrame {
  QdGImageRef image;   // retained while locked
  float xScale, yScale;  // image pixels per logical unit
};

class QdImageRep {
 public:
  virtual ~QdImageRep() = default;
  virtual bool lockGImageFrame(uint32_t index, float density, QdImageGFrame &r_frame) = 0;
  virtual void unlockGImageFrame(uint32_t index, QdImageGFrame &frame) = 0;
  virtual bool getGeometry(uint32_t &r_width, uint32_t &r_height) = 0;
  uint32_t references = 1;
};

QdImageRep *QdImageRepRetain(QdImageRep *rep);
void QdImageRepRelease(QdImageRep *rep);
