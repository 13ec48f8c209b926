// Drives a drawing context with arbitrary sequences of operations: singular, huge and NaN
// transforms and coordinates, unbalanced saves and restores, bad dashes, every blend mode and
// paint. No input may crash, trip a sanitizer or leave the context's Cairo state in error.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "graphics/context_record.h"
#include "graphics/graphics.h"

namespace {

// Hands out the input front to back. Each call takes bytes, so the order of calls decides what a
// given input means.
struct Reader {
  const uint8_t *data;
  size_t size;
  uint8_t byte() {
    // An exhausted reader yields zeros without moving on, so an operation cut short still gets all
    // its arguments. The input of one byte 4 rotates by NaN: the missing kind byte reads as 0,
    // which number() maps to NAN.
    if (size == 0) return 0;
    size--;
    return *data++;
  }
  // Mostly small coordinates, sometimes the values that break arithmetic.
  float number() {
    // Six of the sixteen kinds give special values, the other ten a small coordinate. A number
    // therefore uses one, two or five bytes.
    uint8_t kind = byte();
    switch (kind % 16) {
      case 0:
        return NAN;
      case 1:
        return INFINITY;
      case 2:
        return 3e38f;
      case 3:
        return -1e9f;
      case 4:
        return 0;
      case 5: {
        float f;
        // Braces evaluate left to right, so the four bytes keep their input order. Copying them
        // makes every bit pattern reachable, including infinities, NaNs and denormals.
        uint8_t bytes[4] = {byte(), byte(), byte(), byte()};
        memcpy(&f, bytes, 4);
        return f;
      }
      default:
        // Gives -32 to 95.5 in steps of a half, so shapes fall inside, across and outside the 32
        // by 32 canvas; byte 65 gives 0.5.
        return float(int(byte()) - 64) / 2;
    }
  }
  QdGPoint point() { return {number(), number()}; }
  QdGAffineTransform transform() {
    return {number(), number(), number(), number(), number(), number()};
  }
};

// Runs one operation; returns its number.
int Step(QdGContextRef ctx, Reader &in) {
  // The remainder matches cases 0 to 31, so every byte names an operation. A new case needs a
  // larger divisor, which also changes what existing inputs do.
  int operation = in.byte() % 32;
  switch (operation) {
    case 0:
      QdGContextSave(ctx);
      break;
    case 1:
      QdGContextRestore(ctx);
      break;
    case 2:
      QdGContextSetTransform(ctx, in.transform());
      break;
    case 3:
      QdGContextConcatCTM(ctx, in.transform());
      break;
    case 4:
      QdGContextRotateCTM(ctx, in.number());
      break;
    case 5:
      QdGContextBeginPath(ctx);
      break;
    case 6:
      QdGContextAddRectangle(ctx, {in.point(), {in.number(), in.number()}});
      break;
    case 7:
      QdGContextAddRoundedRectangle(ctx, {in.point(), {in.number(), in.number()}},
                                    {in.number(), in.number()});
      break;
    case 8:
      QdGContextAddEllipse(ctx, in.point(), {in.number(), in.number()}, in.number());
      break;
    case 9:
      QdGContextAddSector(ctx, in.point(), {in.number(), in.number()}, in.number(), in.number(),
                          in.number());
      break;
    case 10:
      QdGContextMoveTo(ctx, in.point());
      break;
    case 11:
      QdGContextLineTo(ctx, in.point());
      break;
    case 12:
      QdGContextCubicTo(ctx, in.point(), in.point(), in.point());
      break;
    case 13:
      QdGContextQuadraticTo(ctx, in.point(), in.point());
      break;
    case 14:
      QdGContextArcTo(ctx, {in.number(), in.number()}, in.number(), in.byte() & 1,
                      in.byte() & 1, in.point());
      break;
    case 15:
      QdGContextCloseSubpath(ctx);
      break;
    case 16:
      QdGContextFill(ctx);
      break;
    case 17:
      QdGContextStroke(ctx);
      break;
    case 18:
      QdGContextFillAndStroke(ctx);
      break;
    case 19:
      QdGContextClip(ctx);
      break;
    case 20: {
      // All five lengths are read whatever the count; the remainder by 6 keeps the count between 0
      // and 5, within the array.
      float lengths[5] = {in.number(), in.number(), in.number(), in.number(), in.number()};
      QdGContextSetStrokeDashes(ctx, in.number(), lengths, in.byte() % 6);
      break;
    }
    case 21:
      QdGContextSetStrokeWidth(ctx, in.number());
      break;
    case 22:
      QdGContextSetBlendMode(ctx, in.byte() % 30);
      break;
    case 23:
      QdGContextSetStrokeRGBAColor(ctx, in.number(), in.number(), in.number(), in.number());
      break;
    case 24: {
      // Offsets may be unordered or NaN. The remainder by 4 stays within the three entries, while
      // the signed remainder by 9 also gives negative kinds: byte 200 is -56, which leaves -2.
      const float offsets[3] = {in.number(), in.number(), in.number()};
      const QdGColor colors[3] = {0xFFFF0000, 0x8000FF00, 0xFF0000FF};
      QdGContextSetFillGradient(ctx, int8_t(in.byte()) % 9, offsets, colors, in.byte() % 4,
                                in.byte() & 1, in.byte() & 1, int8_t(in.byte()), in.transform(),
                                in.byte() % 3);
      break;
    }
    case 25:
      QdGContextClipToRect(ctx, {in.point(), {in.number(), in.number()}});
      break;
    case 26: {
      QdGRegionRef region;
      if (!QdGRegionCreate(&region)) break;
      // The first two values run from -128 to 127 and the last two from 0 to 255, so the region
      // can miss the canvas or cover it.
      QdGRegionAddRect(region, {int8_t(in.byte()), int8_t(in.byte()), in.byte(), in.byte()});
      QdGContextClipToRegion(ctx, region);
      // The region belongs to this case, so it is destroyed once the clip call returns.
      QdGRegionDestroy(region);
      break;
    }
    case 27:
      QdGContextSetShouldAntialias(ctx, in.byte() & 1);
      break;
    case 28:
      QdGContextSetFillPaintStyle(ctx, in.byte() & 1);
      QdGContextSetStrokePaintStyle(ctx, in.byte() & 1);
      break;
    case 29:
      QdGContextSetFillOpacity(ctx, in.number());
      QdGContextSetStrokeOpacity(ctx, in.number());
      break;
    case 30:
      QdGContextSetStrokeJoinStyle(ctx, in.byte() % 4);
      QdGContextSetStrokeCapStyle(ctx, in.byte() % 4);
      QdGContextSetStrokeMiterLimit(ctx, in.number());
      break;
    case 31:
      // The result is dropped; the call is there to compute bounds under whatever clip and
      // transform have built up.
      QdGContextGetClipBounds(ctx);
      QdGContextScaleCTM(ctx, in.number(), in.number());
      break;
  }
  return operation;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = QdGInitialize();
  (void)started;
  QdGContextRef ctx;
  // A fresh context for each input keeps state from leaking between runs, so a failure depends on
  // its own bytes alone.
  if (!QdGContextCreate(32, 32, true, &ctx)) return 0;
  // Every step takes at least one byte, so this cap also limits a run to 4096 operations.
  Reader in = {data, size > 4096 ? 4096 : size};
  while (in.size > 0) {
    int operation = Step(ctx, in);
    // A Cairo context stays in error once it fails, so checking after each step is what lets the
    // message name the operation responsible.
    cairo_status_t status = QdGContextGetCairoStatus(ctx);
    if (status != CAIRO_STATUS_SUCCESS) {
      fprintf(stderr, "Cairo error \"%s\" after operation %d\n", cairo_status_to_string(status),
              operation);
      abort();
    }
  }
  QdGContextRelease(ctx);
  return 0;
}
