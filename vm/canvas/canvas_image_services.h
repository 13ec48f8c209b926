// What the canvas's images ask of the libraries above: the image representations (files, encoded
// data, pixels; their geometry, metadata and frame-0 bitmap) and the engine's paths (the default
// stack, the current folder, the running module's resources). The program's start-up installs
// the implementations; the defaults refuse every request.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"

// The images library's own representation, reference-counted; opaque here.
struct QdCanvasImageRep;

// A locked frame: 32-bit pixels with alpha in the top byte, then red, green, blue.
struct QdCanvasImageBitmap {
  uint32_t width, height, stride;  // stride in bytes
  const uint32_t *pixels;
  void *frame;  // the representation's own record of the lock
};

struct QdCanvasImageMetadata {
  bool has_density;
  double density;
};

class QdCanvasImageServices {
 public:
  virtual ~QdCanvasImageServices() = default;
  // Each creator hands out a new reference, false when none can be made. One representation
  // is shared per file path; data and pixel bytes are kept, not decoded.
  virtual bool createForFile(QdStringRef path, QdCanvasImageRep **r_rep) { return false; }
  virtual bool createFromData(QdDataRef data, QdCanvasImageRep **r_rep) { return false; }
  // Pixel data of width × height 4-byte pixels in one of the four byte orders (format 0-3).
  virtual bool createWithPixels(QdDataRef data, uint32_t width, uint32_t height, int32_t format,
                                bool premultiplied, QdCanvasImageRep **r_rep) {
    return false;
  }
  virtual void retain(QdCanvasImageRep *rep) {}
  virtual void release(QdCanvasImageRep *rep) {}
  // False when the geometry cannot be had (an image that cannot be decoded).
  virtual bool getGeometry(QdCanvasImageRep *rep, uint32_t *r_width, uint32_t *r_height) {
    return false;
  }
  virtual bool lockBitmap(QdCanvasImageRep *rep, uint32_t frame, float scale,
                          QdCanvasImageBitmap *r_bitmap) {
    return false;
  }
  virtual void unlockBitmap(QdCanvasImageRep *rep, uint32_t frame, QdCanvasImageBitmap *bitmap) {}
  virtual bool getMetadata(QdCanvasImageRep *rep, QdCanvasImageMetadata *r_metadata) {
    return false;
  }
};

class QdCanvasPathServices {
 public:
  virtual ~QdCanvasPathServices() = default;
  // Whether there is a live stack to resolve relative paths against: the stack of the control
  // hosting the running widget, else the engine's default stack.
  virtual bool hasDefaultStack() { return false; }
  // The path taken relative to that stack's file (or its main stack's); false when the stack
  // has no file to resolve against.
  virtual bool resolveAgainstDefaultStack(QdStringRef path, QdStringRef *r_path) { return false; }
  virtual bool isAbsolute(QdStringRef path) { return false; }
  // Whether a file that is not a folder has the path.
  virtual bool fileExists(QdStringRef path) { return false; }
  virtual bool resolveInCurrentFolder(QdStringRef path, QdStringRef *r_path) { return false; }
  // The resources folder recorded for the extension module that is running (empty for one
  // loaded without); false when no module runs or it has no record.
  virtual bool copyResourcesFolder(QdStringRef *r_folder) { return false; }
};

extern QdCanvasImageServices *gCanvasImageServices;
extern QdCanvasPathServices *gCanvasPathServices;
