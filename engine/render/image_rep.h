// What the renderer and the libraries above it ask of an image representation: its kind, the
// compression of its source, its frames (as bitmaps or as graphics images, locked at a
// density), their durations, its size and metadata. The images library derives its
// representations from this class; the operations the renderer does not need answer as a
// representation without frames would.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

struct QdImageBitmap;
struct QdImageMetadata;

struct QdImageGFrame {
  QdGImageRef image;   // retained while locked
  float xScale, yScale;  // image pixels per logical unit
};

class QdImageRep {
 public:
  virtual ~QdImageRep() = default;
  virtual uint32_t getType() { return 0; }
  virtual uint32_t getCompression() { return 0; }
  virtual uint32_t getFrameCount() { return 1; }
  virtual bool getFrameDuration(uint32_t index, uint32_t &r_duration) {
    r_duration = 0;
    return index == 0;
  }
  // Straight colour; the bitmap is the representation's until unlockBitmapFrame.
  virtual bool lockBitmapFrame(uint32_t index, float density, QdImageBitmap *&r_bitmap) {
    return false;
  }
  virtual void unlockBitmapFrame(uint32_t index, QdImageBitmap *bitmap) {}
  virtual bool lockImageFrame(uint32_t index, float density, QdImageGFrame &r_frame) = 0;
  virtual void unlockImageFrame(uint32_t index, QdImageGFrame &frame) = 0;
  virtual bool getGeometry(uint32_t &r_width, uint32_t &r_height) = 0;
  virtual bool getMetadata(QdImageMetadata &r_metadata) { return false; }
  // True while the representation can't hand out its data (a paint action holds it).
  virtual bool isBusy() { return false; }
  uint32_t refCount = 1;
};

QdImageRep *QdImageRepRetain(QdImageRep *rep);
void QdImageRepRelease(QdImageRep *rep);
