// The two interpreters of compiled drawings: the main program, which sets the context's
// attributes and adds and paints whole shapes, and the path sub-program of opcode 20, which
// builds one path segment by segment and keeps the control point the smooth curves reflect.
// An opcode reads all it needs before it touches the context, so one that stops with a status
// changes nothing.
#include "graphics/affine_transform.h"
#include "graphics/drawing_reader.h"

namespace {

using Reader = QdGDrawingReader;

// Kind 0 is the identity and uses no operands; kind 1 takes six, stored in the field order of
// QdGAffineTransform. *r_transform is written only on success.
bool TakeTransform(Reader &r, QdGAffineTransform *r_transform) {
  uint8_t kind;
  if (!r.takeByte(&kind)) return false;
  if (kind == 0) {
    *r_transform = QdGAffineTransformMakeIdentity();
    return true;
  }
  if (kind != 1) return r.fail(kQdGDrawingStatusBadTransformKind);
  float v[6];
  if (!r.takeOperands(v, 6)) return false;
  *r_transform = {v[0], v[1], v[2], v[3], v[4], v[5]};
  return true;
}

// A gradient paint of the kind: its spread, transform and ramp, and for the conical kind the
// end circle. *r_paint stays null when the ramp or the paint cannot be made; the drawing goes on.
bool TakeGradient(Reader &r, uint8_t kind, QdGPaintRef *r_paint) {
  *r_paint = nullptr;
  uint8_t spread;
  if (!r.takeByte(&spread)) return false;
  // The tile modes are taken to run from 0 up to repeat, so this one comparison bounds the later
  // cast to a tile mode.
  if (spread > kQdGGradientTileModeRepeat) return r.fail(kQdGDrawingStatusBadGradientSpread);
  QdGAffineTransform transform;
  uint32_t stops;
  if (!TakeTransform(r, &transform) || !r.takeCount(&stops)) return false;
  // Four colour components and one offset per stop.
  const void *values;
  // The product is checked in 64 bits before the 32-bit stops * 5 is formed. A count of 0x40404000
  // needs 5389762560 operands, which would wrap to 1094795264 in 32 bits. Once hasOperands passes,
  // the product is at most operandCount and cannot wrap.
  if (!r.hasOperands(uint64_t(stops) * 5) || !r.takeOperandArray(stops * 5, &values)) return false;
  float end[3] = {0, 0, 0};
  // The end circle follows the ramp values in the operands. It has to be taken before the ramp is
  // made, because a ramp that fails returns true and playback then continues from the current
  // positions of both streams. Reading it into a local array leaves the scratch room, where values
  // points, untouched.
  if (kind == kQdGDrawingPaintKindConical && !r.takeOperands(end, 3)) return false;
  const float *colors = static_cast<const float *>(values);
  QdGGradientRampRef ramp;
  // All colours come first and the offsets after them: with 2 stops, floats 0 to 7 are the colours
  // and floats 8 and 9 the offsets.
  if (!QdGGradientRampCreateWithRGBA(colors + size_t(stops) * 4, colors, stops, &ramp)) return true;
  int32_t tile = int32_t(spread);
  // The geometry is fixed at unit size, from (0, 0) to (1, 0) or a circle of radius 1 at the
  // origin, so position, size and direction come from the transform. Only the conical kind carries
  // geometry of its own, in end.
  if (kind == kQdGDrawingPaintKindLinear)
    QdGLinearGradientPaintCreate({0, 0}, {1, 0}, ramp, tile, transform, r_paint);
  else if (kind == kQdGDrawingPaintKindRadial)
    QdGRadialGradientPaintCreate({0, 0}, 1, ramp, tile, transform, r_paint);
  else
    QdGConicalGradientPaintCreate({0, 0}, 1, {end[0], end[1]}, end[2], ramp, tile, transform,
                                  r_paint);
  // The local reference to the ramp is dropped whether or not a paint was made.
  QdGGradientRampRelease(ramp);
  return true;
}

// Opcodes 2 and 5: the same paint kinds for the fill and for the stroke.
bool SetPaint(Reader &r, QdGContextRef ctx, bool stroke, QdGPaintRef current_paint) {
  uint8_t kind;
  if (!r.takeByte(&kind)) return false;
  switch (kind) {
    case kQdGDrawingPaintKindNone:
      stroke ? QdGContextSetStrokeNone(ctx) : QdGContextSetFillNone(ctx);
      return true;
    case kQdGDrawingPaintKindSolid: {
      float c[4];
      if (!r.takeOperands(c, 4)) return false;
      stroke ? QdGContextSetStrokeRGBAColor(ctx, c[0], c[1], c[2], c[3])
             : QdGContextSetFillRGBAColor(ctx, c[0], c[1], c[2], c[3]);
      return true;
    }
    case kQdGDrawingPaintKindLinear:
    case kQdGDrawingPaintKindRadial:
    case kQdGDrawingPaintKindConical: {
      QdGPaintRef paint;
      if (!TakeGradient(r, kind, &paint)) return false;
      // When no paint could be made, the context keeps the paint it had before this opcode.
      if (paint != nullptr) {
        stroke ? QdGContextSetStrokePaint(ctx, paint) : QdGContextSetFillPaint(ctx, paint);
        // This drops the reference TakeGradient handed over. The current paint further down is
        // borrowed from the caller and so is not released.
        QdGPaintRelease(paint);
      }
      return true;
    }
    case kQdGDrawingPaintKindCurrent:
      // Without a current paint the opcode selects no paint at all, so a paint set earlier in the
      // drawing does not stay in force.
      if (current_paint != nullptr)
        stroke ? QdGContextSetStrokePaint(ctx, current_paint)
               : QdGContextSetFillPaint(ctx, current_paint);
      else
        stroke ? QdGContextSetStrokeNone(ctx) : QdGContextSetFillNone(ctx);
      return true;
    default:
      return r.fail(kQdGDrawingStatusBadPaintKind);
  }
}

// A byte that must be at most limit, else the status.
bool TakeChoice(Reader &r, uint8_t limit, uint32_t status, uint32_t *r_value) {
  uint8_t b;
  if (!r.takeByte(&b)) return false;
  // Values from 0 to limit are accepted, so a limit of 2 allows three choices. *r_value is written
  // only then.
  if (b > limit) return r.fail(status);
  *r_value = b;
  return true;
}

// The encoded count is of floats, not points: 6 gives 3 points. The points lie in the reader's
// scratch room, so they must be used before the next takeOperandArray overwrites or moves it. For
// a count of 0 the pointer may be null.
bool TakePoints(Reader &r, const QdGPoint **r_points, uint32_t *r_count) {
  uint32_t count;
  if (!r.takeCount(&count)) return false;
  if (count % 2 != 0) return r.fail(kQdGDrawingStatusOddPointCount);
  const void *values;
  if (!r.takeOperandArray(count, &values)) return false;
  *r_points = static_cast<const QdGPoint *>(values);
  *r_count = count / 2;
  return true;
}

// The kind of the last segment, which tells whether control may be reflected: a smooth curve uses
// it only after a curve of its own degree.
enum class Segment { kNone, kCubic, kQuadratic };

// Mirrors control through the point about: (2, 3) about (5, 5) gives (8, 7). The new curve then
// leaves the joint in the direction in which the last one arrived.
QdGPoint Reflect(QdGPoint control, QdGPoint about) {
  return {2 * about.x - control.x, 2 * about.y - control.y};
}

// Runs path opcodes from the same streams as the main program until the path's own end opcode,
// which is the only place that paints. Segments go to the context as they are read, so a fault
// partway leaves the path partly built but not painted.
bool PlaybackPath(Reader &r, QdGContextRef ctx) {
  QdGContextBeginPath(ctx);
  // Coordinates are absolute. The interpreter tracks the current point itself, because horizontal
  // and vertical lines and smooth curves are encoded without all of their coordinates; start is
  // what a close returns to.
  QdGPoint start = {0, 0}, current = {0, 0}, control = {0, 0};
  Segment previous = Segment::kNone;
  for (;;) {
    uint8_t op;
    if (!r.takeByte(&op)) return false;
    float v[6];
    switch (op) {
      case kQdGDrawingPathOpcodeEnd:
        QdGContextFillAndStroke(ctx);
        return true;
      case kQdGDrawingPathOpcodeMoveTo:
        if (!r.takeOperands(v, 2)) return false;
        start = current = {v[0], v[1]};
        QdGContextMoveTo(ctx, current);
        previous = Segment::kNone;
        break;
      case kQdGDrawingPathOpcodeLineTo:
      case kQdGDrawingPathOpcodeHorizontalLineTo:
      case kQdGDrawingPathOpcodeVerticalLineTo: {
        uint32_t count = op == kQdGDrawingPathOpcodeLineTo ? 2 : 1;
        if (!r.takeOperands(v, count)) return false;
        // The one-operand forms change a single coordinate and keep the other: from (2, 3), a
        // horizontal line to 7 ends at (7, 3).
        if (op == kQdGDrawingPathOpcodeLineTo)
          current = {v[0], v[1]};
        else if (op == kQdGDrawingPathOpcodeHorizontalLineTo)
          current.x = v[0];
        else
          current.y = v[0];
        QdGContextLineTo(ctx, current);
        previous = Segment::kNone;
        break;
      }
      case kQdGDrawingPathOpcodeCubicTo:
      case kQdGDrawingPathOpcodeSmoothCubicTo: {
        bool smooth = op == kQdGDrawingPathOpcodeSmoothCubicTo;
        if (!r.takeOperands(v, smooth ? 4 : 6)) return false;
        // The smooth form omits the first control point, so its second control point and end start
        // at v[0] instead of v[2].
        const float *rest = smooth ? v : v + 2;
        // This must be worked out before control and current are overwritten below, since it needs
        // the values of the previous segment. With the last control at (8, 2) and the current
        // point at (10, 0), a smooth cubic starts with control (12, -2). After anything but a
        // cubic, the current point itself serves.
        QdGPoint first = !smooth                       ? QdGPoint{v[0], v[1]}
                         : previous == Segment::kCubic ? Reflect(control, current)
                                                       : current;
        control = {rest[0], rest[1]};
        current = {rest[2], rest[3]};
        QdGContextCubicTo(ctx, first, control, current);
        previous = Segment::kCubic;
        break;
      }
      case kQdGDrawingPathOpcodeQuadraticTo:
      case kQdGDrawingPathOpcodeSmoothQuadraticTo: {
        bool smooth = op == kQdGDrawingPathOpcodeSmoothQuadraticTo;
        if (!r.takeOperands(v, smooth ? 2 : 4)) return false;
        const float *end = smooth ? v : v + 2;
        // The derived control point is stored, so a run of smooth quadratics keeps reflecting.
        // After control (1, 2) and end (2, 0), a smooth segment to (4, 0) gets control (3, -2),
        // and the next one, to (6, 0), gets (5, 2).
        control = !smooth                           ? QdGPoint{v[0], v[1]}
                  : previous == Segment::kQuadratic ? Reflect(control, current)
                                                    : current;
        current = {end[0], end[1]};
        QdGContextQuadraticTo(ctx, control, current);
        previous = Segment::kQuadratic;
        break;
      }
      case kQdGDrawingPathOpcodeArcTo:
      case kQdGDrawingPathOpcodeLargeArcTo:
      case kQdGDrawingPathOpcodeSweepArcTo:
      case kQdGDrawingPathOpcodeLargeSweepArcTo: {
        if (!r.takeOperands(v, 5)) return false;
        // The two arc flags are carried by the opcode instead of operands: 9 sets neither, 10
        // large, 11 sweep and 12 both. All four forms take five operands, the last two being the
        // end point.
        bool large =
            op == kQdGDrawingPathOpcodeLargeArcTo || op == kQdGDrawingPathOpcodeLargeSweepArcTo;
        bool sweep =
            op == kQdGDrawingPathOpcodeSweepArcTo || op == kQdGDrawingPathOpcodeLargeSweepArcTo;
        current = {v[3], v[4]};
        QdGContextArcTo(ctx, {v[0], v[1]}, v[2], large, sweep, current);
        previous = Segment::kNone;
        break;
      }
      case kQdGDrawingPathOpcodeCloseSubpath:
        QdGContextCloseSubpath(ctx);
        // After a close, drawing resumes at the start of the subpath. Without this, a following
        // horizontal or vertical line would take its other coordinate from the last segment's end.
        current = start;
        previous = Segment::kNone;
        break;
      default:
        return r.fail(kQdGDrawingStatusBadPathOpcode);
    }
  }
}

// Adds the shape of opcodes 13-19 and paints it.
bool DrawShape(Reader &r, QdGContextRef ctx, uint8_t op) {
  float v[6];
  const QdGPoint *points = nullptr;
  uint32_t count = 0;
  // The operands are read in a first switch and the shape is added in a second, so that the
  // context's path is replaced only once everything needed has arrived. The default case is the
  // polyline and polygon, as Perform passes only opcodes 13 to 19.
  switch (op) {
    case kQdGDrawingOpcodeRectangle:
    case kQdGDrawingOpcodeEllipse:
    case kQdGDrawingOpcodeLine:
      if (!r.takeOperands(v, 4)) return false;
      break;
    case kQdGDrawingOpcodeRoundedRectangle:
      if (!r.takeOperands(v, 6)) return false;
      break;
    case kQdGDrawingOpcodeCircle:
      if (!r.takeOperands(v, 3)) return false;
      break;
    default:
      if (!TakePoints(r, &points, &count)) return false;
      break;
  }
  QdGContextBeginPath(ctx);
  switch (op) {
    case kQdGDrawingOpcodeRectangle:
      QdGContextAddRectangle(ctx, {{v[0], v[1]}, {v[2], v[3]}});
      break;
    case kQdGDrawingOpcodeRoundedRectangle:
      QdGContextAddRoundedRectangle(ctx, {{v[0], v[1]}, {v[2], v[3]}}, {v[4], v[5]});
      break;
    case kQdGDrawingOpcodeCircle:
      // A circle has three operands; the single radius serves for both axes.
      QdGContextAddEllipse(ctx, {v[0], v[1]}, {v[2], v[2]}, 0);
      break;
    case kQdGDrawingOpcodeEllipse:
      QdGContextAddEllipse(ctx, {v[0], v[1]}, {v[2], v[3]}, 0);
      break;
    case kQdGDrawingOpcodeLine:
      QdGContextAddLine(ctx, {v[0], v[1]}, {v[2], v[3]});
      break;
    case kQdGDrawingOpcodePolyline:
      QdGContextAddPolyline(ctx, points, count);
      break;
    default:
      QdGContextAddPolygon(ctx, points, count);
      break;
  }
  QdGContextFillAndStroke(ctx);
  return true;
}

// One operand handed to a setter of the context.
bool SetScalar(Reader &r, QdGContextRef ctx, void (*setter)(QdGContextRef, float)) {
  float value;
  if (!r.takeOperands(&value, 1)) return false;
  setter(ctx, value);
  return true;
}

// Carries out one opcode of the main program. False means playback must stop, either with a status
// in the reader or because the scratch room could not grow; true means both streams stand at the
// next opcode.
bool Perform(Reader &r, QdGContextRef ctx, uint8_t op, QdGPaintRef current_paint) {
  uint32_t choice;
  switch (op) {
    case kQdGDrawingOpcodeTransform: {
      QdGAffineTransform transform;
      if (!TakeTransform(r, &transform)) return false;
      QdGContextSetTransform(ctx, transform);
      return true;
    }
    case kQdGDrawingOpcodeFillPaint:
    case kQdGDrawingOpcodeStrokePaint:
      return SetPaint(r, ctx, op == kQdGDrawingOpcodeStrokePaint, current_paint);
    case kQdGDrawingOpcodeFillOpacity:
      return SetScalar(r, ctx, QdGContextSetFillOpacity);
    case kQdGDrawingOpcodeFillRule:
      if (!TakeChoice(r, 1, kQdGDrawingStatusBadFillRule, &choice)) return false;
      QdGContextSetFillRule(ctx, choice);
      return true;
    case kQdGDrawingOpcodeStrokeOpacity:
      return SetScalar(r, ctx, QdGContextSetStrokeOpacity);
    case kQdGDrawingOpcodeStrokeWidth:
      return SetScalar(r, ctx, QdGContextSetStrokeWidth);
    case kQdGDrawingOpcodeStrokeJoinStyle:
      if (!TakeChoice(r, 2, kQdGDrawingStatusBadJoinStyle, &choice)) return false;
      QdGContextSetStrokeJoinStyle(ctx, choice);
      return true;
    case kQdGDrawingOpcodeStrokeCapStyle:
      if (!TakeChoice(r, 2, kQdGDrawingStatusBadCapStyle, &choice)) return false;
      QdGContextSetStrokeCapStyle(ctx, choice);
      return true;
    case kQdGDrawingOpcodeStrokeDashArray: {
      uint32_t count;
      const void *lengths;
      // The count may be odd or zero, unlike that of a point list. The lengths sit in the scratch
      // room and are handed on before another array is taken.
      if (!r.takeCount(&count) || !r.takeOperandArray(count, &lengths)) return false;
      QdGContextSetStrokeDashArray(ctx, static_cast<const float *>(lengths), count);
      return true;
    }
    case kQdGDrawingOpcodeStrokeDashPhase:
      return SetScalar(r, ctx, QdGContextSetStrokeDashPhase);
    case kQdGDrawingOpcodeStrokeMiterLimit:
      return SetScalar(r, ctx, QdGContextSetStrokeMiterLimit);
    case kQdGDrawingOpcodePath:
      return PlaybackPath(r, ctx);
    default:
      // Opcodes 1 to 12 and 20 have cases above and the caller stops at 0, so what passes this
      // test is a shape, 13 to 19.
      if (op > kQdGDrawingOpcodePath) return r.fail(kQdGDrawingStatusBadOpcode);
      return DrawShape(r, ctx, op);
  }
}

}  // namespace

uint32_t QdGDrawingPlayback(QdGContextRef ctx, const QdGDrawingHeader *header,
                            QdGPaintRef current_paint) {
  // A header that failed its check has null sections, so it is answered before a reader is made
  // over it.
  if (header->status != kQdGDrawingStatusNone) return header->status;
  Reader r(header);
  while (r.running()) {
    uint8_t op;
    // The end opcode leaves the status at 0, while running out of bytes without one makes takeByte
    // set the opcodes-exhausted status.
    if (!r.takeByte(&op) || op == kQdGDrawingOpcodeEnd) break;
    if (!Perform(r, ctx, op, current_paint)) break;
  }
  // When memory ran out the status is still 0, so the caller cannot tell that stop from a normal
  // end.
  return r.status;
}
