// Compiled vector drawings: a byte-coded picture ("ZTD", a version byte, the size, a section of
// float operands and a section of opcodes) read in place and played into a drawing context at
// any size. Drawings come from outside, so every size and count is checked before it is used.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "graphics/context.h"

extern "C" {

// Why a check or a playback stopped; 0 while running and after a normal end.
enum QdGDrawingStatus : uint32_t {
  kQdGDrawingStatusNone = 0,
  kQdGDrawingStatusTruncated = 1,
  kQdGDrawingStatusBadMagic = 2,
  kQdGDrawingStatusBadVersion = 3,
  kQdGDrawingStatusNegativeWidth = 4,
  kQdGDrawingStatusNegativeHeight = 5,
  kQdGDrawingStatusOperandsExhausted = 6,
  kQdGDrawingStatusOpcodesExhausted = 7,
  kQdGDrawingStatusBadOpcode = 8,
  kQdGDrawingStatusBadPathOpcode = 9,
  kQdGDrawingStatusBadPaintKind = 10,
  kQdGDrawingStatusBadTransformKind = 11,
  kQdGDrawingStatusBadFillRule = 12,
  kQdGDrawingStatusBadJoinStyle = 13,
  kQdGDrawingStatusBadCapStyle = 14,
  kQdGDrawingStatusBadGradientSpread = 15,
  kQdGDrawingStatusOddPointCount = 16,
};

enum QdGDrawingOpcode : uint8_t {
  kQdGDrawingOpcodeEnd = 0,
  kQdGDrawingOpcodeTransform = 1,
  kQdGDrawingOpcodeFillPaint = 2,
  kQdGDrawingOpcodeFillOpacity = 3,
  kQdGDrawingOpcodeFillRule = 4,
  kQdGDrawingOpcodeStrokePaint = 5,
  kQdGDrawingOpcodeStrokeOpacity = 6,
  kQdGDrawingOpcodeStrokeWidth = 7,
  kQdGDrawingOpcodeStrokeJoinStyle = 8,
  kQdGDrawingOpcodeStrokeCapStyle = 9,
  kQdGDrawingOpcodeStrokeDashArray = 10,
  kQdGDrawingOpcodeStrokeDashPhase = 11,
  kQdGDrawingOpcodeStrokeMiterLimit = 12,
  kQdGDrawingOpcodeRectangle = 13,
  kQdGDrawingOpcodeRoundedRectangle = 14,
  kQdGDrawingOpcodeCircle = 15,
  kQdGDrawingOpcodeEllipse = 16,
  kQdGDrawingOpcodeLine = 17,
  kQdGDrawingOpcodePolyline = 18,
  kQdGDrawingOpcodePolygon = 19,
  kQdGDrawingOpcodePath = 20,
};

enum QdGDrawingPathOpcode : uint8_t {
  kQdGDrawingPathOpcodeEnd = 0,
  kQdGDrawingPathOpcodeMoveTo = 1,
  kQdGDrawingPathOpcodeLineTo = 2,
  kQdGDrawingPathOpcodeHorizontalLineTo = 3,
  kQdGDrawingPathOpcodeVerticalLineTo = 4,
  kQdGDrawingPathOpcodeCubicTo = 5,
  kQdGDrawingPathOpcodeSmoothCubicTo = 6,
  kQdGDrawingPathOpcodeQuadraticTo = 7,
  kQdGDrawingPathOpcodeSmoothQuadraticTo = 8,
  kQdGDrawingPathOpcodeArcTo = 9,
  kQdGDrawingPathOpcodeLargeArcTo = 10,
  kQdGDrawingPathOpcodeSweepArcTo = 11,
  kQdGDrawingPathOpcodeLargeSweepArcTo = 12,
  kQdGDrawingPathOpcodeCloseSubpath = 13,
};

enum QdGDrawingPaintKind : uint8_t {
  kQdGDrawingPaintKindNone = 0,
  kQdGDrawingPaintKindSolid = 1,
  kQdGDrawingPaintKindLinear = 2,
  kQdGDrawingPaintKindRadial = 3,
  kQdGDrawingPaintKindConical = 4,
  kQdGDrawingPaintKindCurrent = 5,
};

// A checked drawing: its two sections point into the caller's bytes, which must outlive it.
// Operands are little-endian float32 values at any alignment.
struct QdGDrawingHeader {
  uint32_t status;
  const uint8_t *operands;
  uint32_t operandCount;
  const uint8_t *opcodes;
  uint32_t opcodeCount;
  float width, height;
};

// Fills the header from the bytes; status 0 when the drawing is well formed.
QdGDrawingHeader QdGDrawingCheckHeader(const uint8_t *bytes, size_t length);

// Runs the main program of a checked drawing on the context as it stands; answers the status
// it stopped with. current_paint (may be null, borrowed) is what paint kind 5 selects.
uint32_t QdGDrawingPlayback(QdGContextRef ctx, const QdGDrawingHeader *header,
                            QdGPaintRef current_paint);

// Draws the source rectangle of the drawing (its own coordinates) into the destination
// rectangle (the context's user coordinates). A malformed drawing draws what came before the
// fault, or nothing when its header is bad; the context's state is left as it was.
void QdGContextPlaybackRectOfDrawing(QdGContextRef ctx, const uint8_t *bytes, size_t length,
                                     QdGRectangle source, QdGRectangle destination,
                                     QdGPaintRef current_paint);

}  // extern "C"
