// The graphics context: each drawing operation starts a new path on the gcontext, adds its
// figure in float geometry and strokes or fills it with the gcontext's current attributes.
#include "engine/render/graphics_context.h"

#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "engine/render/bitmap_effects_drawing.h"
#include "engine/render/gradient_fill.h"
#include "engine/render/pattern.h"
#include "engine/render/shape_paths.h"
#include "engine/render/text_drawing.h"
#include "engine/render/theme_drawing.h"
#include "foundation/api/string.h"

// Carries out the engine's drawing operations on a gcontext, translating integer rectangles, inks,
// 16-bit colours and line styles into the library's float terms. Setters pass their values on at
// once, and some also keep a copy for later: the line width decides how far shapes are inset,
// stored dashes wait for a dashed line style, and the background colour fills the box behind image
// text. The constructors share one initialization, which also decides whether antialiasing is
// forced on. save and restore act on the gcontext's own state, while the copies in the members
// hold the last values set.
QdRectangle QdRectangleFromGRectangle(QdGRectangle rect) {
  // An infinite or NaN edge counts as 0, and huge ones stop at 1e9, so the differences below stay
  // finite.
  auto edge = [](double v) { return isfinite(v) ? std::clamp(v, -1e9, 1e9) : 0.0; };
  double left = floor(edge(rect.origin.x)), top = floor(edge(rect.origin.y));
  // The sum is made in double to keep fractions that float could lose. Edges round outwards: x 0.5
  // with width 10 ends at 10.5, giving left 0, right 11 and width 11.
  double right = ceil(edge(double(rect.origin.x) + rect.size.width));
  double bottom = ceil(edge(double(rect.origin.y) + rect.size.height));
  QdRectangle r;
  // Clamping has to come before the casts, since converting a double that does not fit the integer
  // type is undefined. A negative extent becomes 0.
  r.x = int16_t(std::clamp(left, -32768.0, 32767.0));
  r.y = int16_t(std::clamp(top, -32768.0, 32767.0));
  r.width = uint16_t(std::clamp(right - left, 0.0, 65535.0));
  r.height = uint16_t(std::clamp(bottom - top, 0.0, 65535.0));
  return r;
}

uint32_t QdInkToBlendMode(uint32_t value) {
  // Only the low byte names the ink; higher bits are dropped. Inks with a mode of their own are
  // settled by the switch, and the ranges after it see only what is left.
  uint32_t ink = value & 0xff;
  switch (ink) {
    case kQdInkClear: case kQdInkBlendClear: return kQdGBlendModeClear;
    case kQdInkSrcXor: case kQdInkBlendXor: return kQdGBlendModeXor;
    case kQdInkBlendSrcIn: return kQdGBlendModeSourceIn;
    case kQdInkBlendSrcOut: return kQdGBlendModeSourceOut;
    case kQdInkBlendSrcAtop: return kQdGBlendModeSourceAtop;
    case kQdInkBlendDstOver: return kQdGBlendModeDestinationOver;
    case kQdInkBlendDstIn: return kQdGBlendModeDestinationIn;
    case kQdInkBlendDstOut: return kQdGBlendModeDestinationOut;
    case kQdInkBlendDstAtop: return kQdGBlendModeDestinationAtop;
    case kQdInkBlendPlus: return kQdGBlendModePlusLighter;
    case kQdInkBlendHardLight: return kQdGBlendModeHardLight;
    case kQdInkBlendSoftLight: return kQdGBlendModeSoftLight;
    case kQdInkBlendDifference: return kQdGBlendModeDifference;
    case kQdInkBlendExclusion: return kQdGBlendModeExclusion;
    case kQdInkBlendSrc: return 52;
    case kQdInkBlendDst: return 53;
    default: break;
  }
  // Depends on both enumerations listing these modes in the same order, from multiply to burn: the
  // third ink of the run yields the third mode. Reordering either one would silently change the
  // mapping.
  if (ink >= kQdInkBlendMultiply && ink <= kQdInkBlendBurn)
    return kQdGBlendModeMultiply + (ink - kQdInkBlendMultiply);
  // The legacy raster inks keep their own codes; the graphics library draws them source over.
  if ((ink >= kQdInkSrcAnd && ink <= kQdInkSet && ink != kQdInkSrcCopy && ink != kQdInkSrcXor))
    return 28 + ink;
  if (ink >= kQdInkBlend && ink <= kQdInkAdMin) return 26 + ink;
  // Reached by kQdInkSrcCopy, which the range above leaves out, and by any ink not matched before.
  return kQdGBlendModeSourceOver;
}

// Takes a reference of its own, which the destructor gives back; the caller keeps and releases its
// own.
QdGraphicsContext::QdGraphicsContext(QdGContextRef context) : gcontext(QdGContextRetain(context)) {
  initialize();
}

QdGraphicsContext::QdGraphicsContext(int32_t width, int32_t height, bool hasAlpha) {
  if (!QdGContextCreate(width, height, hasAlpha, &gcontext)) gcontext = nullptr;
  initialize();
}

QdGraphicsContext::QdGraphicsContext(int32_t width, int32_t height, uint32_t stride,
                                     void *pixels, bool hasAlpha) {
  if (!QdGContextCreateWithPixels(width, height, stride, pixels, hasAlpha, &gcontext))
    gcontext = nullptr;
  initialize();
}

void QdGraphicsContext::initialize() {
  background = getBlack();
  QdGAffineTransform t = QdGContextGetDeviceTransform(gcontext);
  // Any fractional entry, such as a scale of 1.5 or a move of half a pixel, marks the transform as
  // unaligned, while a scale of 2 does not. Whole coordinates may then fall between device pixels,
  // so antialiasing is turned on here and setQuality no longer changes it. The test is made once,
  // on the transform the gcontext has at construction.
  for (float v : {t.a, t.b, t.c, t.d, t.tx, t.ty})
    if (floorf(v) != v) unalignedTransform = true;
  if (unalignedTransform) QdGContextSetShouldAntialias(gcontext, true);
  QdGContextSetFlatness(gcontext, 0.0625f);
}

QdGraphicsContext::~QdGraphicsContext() {
  QdPatternRelease(pattern);
  QdGContextRelease(gcontext);
  // The array comes from malloc in setDashes, hence free.
  free(dashLengths);
}

void QdGraphicsContext::begin(bool isolated) { QdGContextBegin(gcontext, isolated); }

// A null record still opens a layer, with all effects off, so end is due in either case.
bool QdGraphicsContext::beginWithEffects(const QdBitmapEffects *effects, QdRectangle shape) {
  QdGLayerEffects layer;
  QdBitmapEffectsToLayerEffects(effects, layer);
  QdGContextBeginWithEffects(gcontext,
                             {{float(shape.x), float(shape.y)},
                              {float(shape.width), float(shape.height)}},
                             &layer);
  return true;
}

void QdGraphicsContext::end() { QdGContextEnd(gcontext); }
void QdGraphicsContext::save() { QdGContextSave(gcontext); }
void QdGraphicsContext::restore() { QdGContextRestore(gcontext); }

namespace {

QdGRectangle ToGRectangle(QdRectangle r) {
  return {{float(r.x), float(r.y)}, {float(r.width), float(r.height)}};
}

// Pixel (3, 4) has its centre at (3.5, 4.5). A line one unit wide through the centres covers one
// row of pixels; along whole coordinates it would straddle two.
QdGPoint Centre(int16_t x, int16_t y) { return {x + 0.5f, y + 0.5f}; }

}  // namespace

void QdGraphicsContext::clipToRect(QdRectangle rect) {
  QdGContextClipToRect(gcontext, ToGRectangle(rect));
}

namespace {

// A move by whole pixels small enough that adding it to a rectangle's edges rounds nothing, so
// that mapping a rectangle there and back gives the rectangle again.
bool IsWholePixelMove(const QdGAffineTransform &t) {
  // Floats hold whole numbers exactly up to 2^24. An edge of an engine rectangle is at most 32767
  // + 65535 = 98302, so added to a move of up to 2^23 it remains exact.
  constexpr float kExact = 1 << 23;
  return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && floorf(t.tx) == t.tx &&
         floorf(t.ty) == t.ty && fabsf(t.tx) <= kExact && fabsf(t.ty) <= kExact;
}

}  // namespace

void QdGraphicsContext::setClipToRect(QdRectangle rect) {
  QdGAffineTransform t = QdGContextGetDeviceTransform(gcontext);
  // The rectangle already covers whole device pixels.
  if (IsWholePixelMove(t)) return QdGContextSetClipToRect(gcontext, ToGRectangle(rect));
  // Rounds outwards in device space and then maps back, because the library takes the clip in
  // current coordinates. At a scale of 1.5, x 1 with width 1 covers device 1.5..3, which widens to
  // 1..3 and returns as about 0.67..2. Without this the clip edge could cut through a device
  // pixel.
  QdGRectangle d = QdGRectangleApplyAffineTransform(ToGRectangle(rect), t);
  float left = floorf(d.origin.x), top = floorf(d.origin.y);
  float right = ceilf(d.origin.x + d.size.width), bottom = ceilf(d.origin.y + d.size.height);
  QdGRectangle whole = {{left, top}, {right - left, bottom - top}};
  QdGContextSetClipToRect(gcontext,
                          QdGRectangleApplyAffineTransform(whole, QdGAffineTransformInvert(t)));
}

QdRectangle QdGraphicsContext::getClip() {
  return QdRectangleFromGRectangle(QdGContextGetClipBounds(gcontext));
}

void QdGraphicsContext::setOrigin(int16_t x, int16_t y) {
  QdGContextTranslateCTM(gcontext, x, y);
}

void QdGraphicsContext::clearOrigin() { QdGContextResetCTM(gcontext); }

void QdGraphicsContext::setQuality(uint8_t quality) {
  // Only quality 1 turns antialiasing on; any other value turns it off.
  if (!unalignedTransform) QdGContextSetShouldAntialias(gcontext, quality == 1);
}

void QdGraphicsContext::setFunction(uint8_t value) {
  ink = value;
  QdGContextSetBlendMode(gcontext, QdInkToBlendMode(value));
}

void QdGraphicsContext::setOpacity(uint8_t value) {
  opacity = value;
  QdGContextSetOpacity(gcontext, value / 255.0f);
}

void QdGraphicsContext::setForeground(QdColor color) {
  // Only the high byte of each 16-bit channel counts: 0x8000 gives 128 / 255, about 0.5, and
  // 0xffff gives 1. Alpha stays at 1 because opacity is set separately.
  float r = (color.red >> 8) / 255.0f, g = (color.green >> 8) / 255.0f,
        b = (color.blue >> 8) / 255.0f;
  QdGContextSetFillRGBAColor(gcontext, r, g, b, 1);
  QdGContextSetStrokeRGBAColor(gcontext, r, g, b, 1);
}

void QdGraphicsContext::setDashes(uint16_t phase, const uint8_t *lengths, uint16_t count) {
  // The old array goes and the count returns to 0 before anything is allocated, so pointer and
  // count still agree if malloc fails.
  free(dashLengths);
  dashLengths = nullptr;
  dashCount = 0;
  dashPhase = phase;
  if (count != 0 && lengths != nullptr) {
    dashLengths = static_cast<float *>(malloc(sizeof(float) * count));
    if (dashLengths == nullptr) return;
    dashCount = count;
    // A zero length becomes 0.01, so that even a pattern made of zeros advances along the line:
    // {4, 0} is stored as 4 and 0.01.
    for (uint32_t i = 0; i < count; i++) dashLengths[i] = lengths[i] == 0 ? 0.01f : lengths[i];
  }
  // With a solid line the dashes are only stored, and setLineAttributes applies them once style 1
  // is chosen. The two setters can therefore be called in either order.
  if (lineStyle != 0) QdGContextSetStrokeDashes(gcontext, dashPhase, dashLengths, dashCount);
}

void QdGraphicsContext::setFillStyle(uint16_t style, QdPattern *newPattern, int16_t x,
                                     int16_t y) {
  // The held pattern is released before newPattern is retained, so the caller must have its own
  // reference to newPattern during the call, even when it is the pattern already set.
  QdPatternRelease(pattern);
  pattern = nullptr;
  fillStyle = style;
  if (style == 1 && newPattern != nullptr) {
    QdGImageRef image = nullptr;
    QdGAffineTransform transform;
    // The lock supplies an image suited to the current device transform, along with the transform
    // that places it; x and y then shift the pattern's origin. The image is unlocked only after
    // both fill and stroke have been given it.
    if (QdPatternLockForContextTransform(newPattern, QdGContextGetDeviceTransform(gcontext),
                                         image, transform)) {
      QdGAffineTransform placed = QdGAffineTransformTranslate(transform, x, y);
      QdGImageFilter filter = 0;
      QdPatternGetFilter(newPattern, filter);
      QdGContextSetFillPattern(gcontext, image, placed, filter);
      QdGContextSetStrokePattern(gcontext, image, placed, filter);
      QdPatternUnlock(newPattern, image);
    }
    // Remembered even if the lock failed, so getFillStyle still reports what was asked for.
    pattern = QdPatternRetain(newPattern);
    patternOriginX = x, patternOriginY = y;
    return;
  }
  // Styles 2 and 3 are stippled. Everything else is opaque, including style 1 without a pattern.
  uint32_t paintStyle = style == 2 || style == 3 ? kQdGPaintStyleStippled : kQdGPaintStyleOpaque;
  QdGContextSetFillPaintStyle(gcontext, paintStyle);
  QdGContextSetStrokePaintStyle(gcontext, paintStyle);
}

void QdGraphicsContext::getFillStyle(uint16_t &r_style, QdPattern *&r_pattern, int16_t &r_x,
                                     int16_t &r_y) {
  r_style = fillStyle;
  r_pattern = pattern;
  r_x = patternOriginX, r_y = patternOriginY;
}

void QdGraphicsContext::setLineAttributes(uint16_t width, uint16_t style, uint16_t cap,
                                          uint16_t join) {
  lineWidth = width, lineStyle = style, joinStyle = join;
  // Drops bits 2 and 3, so a cap of 6 is treated as 2, round. The reduced value is the one
  // getLineAttributes reports. A result of 0 matches no case below and leaves the current cap
  // alone.
  capStyle = cap & ~uint16_t(0xc);
  QdGContextSetStrokeWidth(gcontext, width);
  switch (capStyle) {
    case 1: QdGContextSetStrokeCapStyle(gcontext, kQdGCapStyleButt); break;
    case 2: QdGContextSetStrokeCapStyle(gcontext, kQdGCapStyleRound); break;
    case 3: QdGContextSetStrokeCapStyle(gcontext, kQdGCapStyleSquare); break;
  }
  // Going solid clears the dashes in the gcontext but not the stored ones, so a later switch to
  // style 1 brings them back.
  if (style == 0) QdGContextSetStrokeDashes(gcontext, 0, nullptr, 0);
  if (style == 1) QdGContextSetStrokeDashes(gcontext, dashPhase, dashLengths, dashCount);
  switch (join) {
    case 0: QdGContextSetStrokeJoinStyle(gcontext, kQdGJoinStyleRound); break;
    case 1: QdGContextSetStrokeJoinStyle(gcontext, kQdGJoinStyleMiter); break;
    case 2: QdGContextSetStrokeJoinStyle(gcontext, kQdGJoinStyleBevel); break;
  }
}

void QdGraphicsContext::getLineAttributes(uint16_t &r_width, uint16_t &r_style, uint16_t &r_cap,
                                          uint16_t &r_join) {
  r_width = lineWidth, r_style = lineStyle, r_cap = capStyle, r_join = joinStyle;
}

void QdGraphicsContext::setMiterLimit(double limit) {
  miterLimit = limit;
  QdGContextSetStrokeMiterLimit(gcontext, float(limit));
}

void QdGraphicsContext::setGradient(const QdGradientFill *gradient) {
  // A gradient without a kind or without stops leaves the current paint as it was.
  if (gradient == nullptr || (gradient->bits & 0xf) == 0 || gradient->stopCount == 0 ||
      gradient->stops == nullptr)
    return;
  int32_t function;
  switch (gradient->bits & 0xf) {
    case kQdGradientKindRadial: function = kQdGGradientFunctionRadial; break;
    case kQdGradientKindConical: function = kQdGGradientFunctionSweep; break;
    case kQdGradientKindDiamond: function = kQdGGradientFunctionDiamond; break;
    case kQdGradientKindSpiral: function = kQdGGradientFunctionSpiral; break;
    case kQdGradientKindXY: function = kQdGGradientFunctionXY; break;
    case kQdGradientKindSqrtXY: function = kQdGGradientFunctionSqrtXY; break;
    // Takes the linear kind and also any kind value without a case of its own.
    default: function = kQdGGradientFunctionLinear; break;
  }
  std::vector<float> offsets(gradient->stopCount);
  std::vector<QdGColor> colors(gradient->stopCount);
  for (uint32_t i = 0; i < gradient->stopCount; i++) {
    offsets[i] = gradient->stops[i].offset / 65535.0f;
    colors[i] = gradient->stops[i].color;
  }
  // Maps the unit square onto the gradient's three points: (0,0) goes to the origin, (1,0) to the
  // primary and (0,1) to the secondary point. With origin (10,20), primary (110,20) and secondary
  // (10,70) the entries are 100, 0, 0, 50, 10, 20, so (0.5, 0) lands on (60,20). The subtractions
  // are done in int, so distant 16-bit points do not overflow.
  QdGAffineTransform t = {float(gradient->primaryX - gradient->originX),
                          float(gradient->primaryY - gradient->originY),
                          float(gradient->secondaryX - gradient->originX),
                          float(gradient->secondaryY - gradient->originY),
                          float(gradient->originX), float(gradient->originY)};
  QdGImageFilter filter = ((gradient->bits >> 4) & 3) == 1 ? 2 : 0;
  bool mirror = (gradient->bits & 0x40) != 0, wrap = (gradient->bits & 0x80) != 0;
  QdGContextSetFillGradient(gcontext, function, offsets.data(), colors.data(), gradient->stopCount,
                            mirror, wrap, gradient->repeat, t, filter);
  QdGContextSetStrokeGradient(gcontext, function, offsets.data(), colors.data(),
                              gradient->stopCount, mirror, wrap, gradient->repeat, t, filter);
}

void QdGraphicsContext::drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  QdGContextBeginPath(gcontext);
  QdGContextAddLine(gcontext, Centre(x1, y1), Centre(x2, y2));
  QdGContextStroke(gcontext);
}

void QdGraphicsContext::drawLines(const QdPoint *points, uint16_t count, bool closed) {
  if (count == 0 || points == nullptr) return;
  QdGContextBeginPath(gcontext);
  // One point makes no line, so it is drawn as a dot with a fixed join, cap and miter limit. The
  // save and restore around it bring the caller's line attributes back.
  if (count == 1) {
    QdGContextSave(gcontext);
    QdGContextSetStrokeJoinStyle(gcontext, kQdGJoinStyleMiter);
    QdGContextSetStrokeCapStyle(gcontext, kQdGCapStyleButt);
    QdGContextSetStrokeMiterLimit(gcontext, 4);
    QdGContextAddDot(gcontext, Centre(points[0].x, points[0].y));
    QdGContextStroke(gcontext);
    QdGContextRestore(gcontext);
    return;
  }
  std::vector<QdGPoint> centred(count);
  for (uint32_t i = 0; i < count; i++) centred[i] = Centre(points[i].x, points[i].y);
  if (closed)
    QdGContextAddPolygon(gcontext, centred.data(), count);
  else
    QdGContextAddPolyline(gcontext, centred.data(), count);
  QdGContextStroke(gcontext);
}

void QdGraphicsContext::drawSegments(const QdSegment *segments, uint16_t count) {
  QdGContextBeginPath(gcontext);
  // Each segment begins with its own move, so neighbours are not joined, and a single stroke
  // paints them all.
  for (uint32_t i = 0; i < count; i++) {
    QdGContextMoveTo(gcontext, {float(segments[i].x1), float(segments[i].y1)});
    QdGContextLineTo(gcontext, {float(segments[i].x2), float(segments[i].y2)});
  }
  QdGContextStroke(gcontext);
}

void QdGraphicsContext::drawText(float x, int16_t y, QdStringRef text, QdFont *font,
                                 bool imageText, uint32_t pieced, uint32_t rightToLeft) {
  // The length is asked for only when there is a text; a null one passes through and returns at
  // once in drawTextChars.
  drawTextChars(x, y, text, {0, text == nullptr ? 0 : QdStringGetLength(text)}, font, imageText,
                pieced, rightToLeft);
}

void QdGraphicsContext::drawTextChars(float x, int16_t y, QdStringRef text, QdTextRange range,
                                      QdFont *font, bool imageText, uint32_t pieced,
                                      uint32_t rightToLeft) {
  if (text == nullptr) return;
  if (imageText) {
    // Measured under the device transform, the one the text will be drawn with.
    int32_t width = gTextDrawing->measureTextSubstring(font, text, range.start, range.length,
                                                       getDeviceTransform());
    float ascent = gTextDrawing->getAscent(font), descent = gTextDrawing->getDescent(font);
    auto clamp16 = [](double v) { return std::clamp(trunc(v), -32768.0, 32767.0); };
    QdRectangle box;
    box.x = int16_t(clamp16(x));
    // The box hangs from the baseline. With y 100, ascent 12.5 and descent 3.5, the top is 87.5,
    // cut to 87, and the height is 16.
    box.y = int16_t(clamp16(y - ascent));
    box.width = uint16_t(std::clamp(double(width), 0.0, 65535.0));
    box.height = uint16_t(std::clamp(trunc(double(ascent) + descent), 0.0, 65535.0));
    // setForeground changes only the gcontext, so this pair is enough to give the text its own
    // colour back after the box is filled. The box must be painted first or it would cover the
    // text.
    save();
    setForeground(background);
    fillRect(box, false);
    restore();
  }
  gTextDrawing->drawText(gcontext, x, y, text, range.start, range.length, font, rightToLeft == 1,
                         pieced == 1);
}

QdGRectangle QdGraphicsContext::insetRectangle(QdRectangle rect, bool inside,
                                               bool stroking) const {
  // A stroke lies half on each side of its path, so insetting by half the width keeps it inside: a
  // 10 by 10 rectangle with width 2 becomes 8 by 8 at 1,1, and the stroke reaches exactly 0..10.
  // Width 0 insets strokes by 0.5 whether or not inside is set, which puts the line on pixel
  // centres. Fills are inset only when inside is set, and then end on the outline's centre line.
  float inset;
  if (stroking)
    inset = lineWidth == 0 ? 0.5f : inside ? lineWidth / 2.0f : 0;
  else
    inset = !inside ? 0 : lineWidth == 0 ? 0.5f : lineWidth / 2.0f;
  // The extents stop at 0 when the line is wider than the rectangle: width 3 with line width 4
  // would otherwise be -1.
  return {{rect.x + inset, rect.y + inset},
          {std::max(0.0f, rect.width - 2 * inset), std::max(0.0f, rect.height - 2 * inset)}};
}

void QdGraphicsContext::drawRect(QdRectangle rect, bool inside) {
  QdGContextBeginPath(gcontext);
  QdGContextAddRectangle(gcontext, insetRectangle(rect, inside, true));
  QdGContextStroke(gcontext);
}

void QdGraphicsContext::fillRect(QdRectangle rect, bool inside) {
  QdGContextBeginPath(gcontext);
  QdGContextAddRectangle(gcontext, insetRectangle(rect, inside, false));
  QdGContextFill(gcontext);
}

void QdGraphicsContext::fillRects(const QdRectangle *rects, uint16_t count) {
  QdGContextBeginPath(gcontext);
  for (uint32_t i = 0; i < count; i++) QdGContextAddRectangle(gcontext, ToGRectangle(rects[i]));
  QdGContextFill(gcontext);
}

void QdGraphicsContext::fillPolygon(const QdPoint *points, uint16_t count) {
  if (count == 0 || points == nullptr) return;
  std::vector<QdGPoint> shifted(count);
  // The quarter keeps upright and level edges off both pixel borders and pixel centres while the
  // transform is unscaled: 3 becomes 3.25.
  for (uint32_t i = 0; i < count; i++) shifted[i] = {points[i].x + 0.25f, points[i].y + 0.25f};
  QdGContextBeginPath(gcontext);
  QdGContextAddPolygon(gcontext, shifted.data(), count);
  QdGContextFill(gcontext);
}

void QdGraphicsContext::drawRoundRect(QdRectangle rect, uint16_t corner, bool inside) {
  QdGContextBeginPath(gcontext);
  // The corner value spans the whole rounding, and half of it is passed on: 10 becomes 5.
  QdGraphicsContextAddRoundRect(gcontext, insetRectangle(rect, inside, true), corner * 0.5f);
  QdGContextStroke(gcontext);
}

void QdGraphicsContext::fillRoundRect(QdRectangle rect, uint16_t corner, bool inside) {
  QdGContextBeginPath(gcontext);
  QdGraphicsContextAddRoundRect(gcontext, insetRectangle(rect, inside, false), corner * 0.5f);
  QdGContextFill(gcontext);
}

void QdGraphicsContext::drawArc(QdRectangle rect, uint16_t start, uint16_t angle, bool inside) {
  QdGContextBeginPath(gcontext);
  QdGraphicsContextAddArc(gcontext, insetRectangle(rect, inside, true), start, angle);
  QdGContextStroke(gcontext);
}

void QdGraphicsContext::drawSegment(QdRectangle rect, uint16_t start, uint16_t angle,
                                    bool inside) {
  QdGContextBeginPath(gcontext);
  QdGraphicsContextAddSector(gcontext, insetRectangle(rect, inside, true), start, angle);
  QdGContextStroke(gcontext);
}

void QdGraphicsContext::fillArc(QdRectangle rect, uint16_t start, uint16_t angle, bool inside) {
  QdGContextBeginPath(gcontext);
  QdGraphicsContextAddSector(gcontext, insetRectangle(rect, inside, false), start, angle);
  QdGContextFill(gcontext);
}

void QdGraphicsContext::drawPath(const QdPath *path) {
  if (path == nullptr) return;
  // The converted path belongs to this call and is released once stroked. Both early returns come
  // before there is anything to release.
  QdGPathRef gpath = QdPathToGPath(*path);
  if (gpath == nullptr) return;
  QdGContextBeginPath(gcontext);
  QdGContextAddPath(gcontext, gpath);
  QdGContextStroke(gcontext);
  QdGPathRelease(gpath);
}

void QdGraphicsContext::fillPath(const QdPath *path, bool evenOdd) {
  if (path == nullptr) return;
  QdGPathRef gpath = QdPathToGPath(*path);
  if (gpath == nullptr) return;
  // The saved state covers the fill rule, so an even-odd fill does not affect later ones.
  QdGContextSave(gcontext);
  if (evenOdd) QdGContextSetFillRule(gcontext, kQdGFillRuleEvenOdd);
  QdGContextBeginPath(gcontext);
  QdGContextAddPath(gcontext, gpath);
  QdGContextFill(gcontext);
  QdGContextRestore(gcontext);
  QdGPathRelease(gpath);
}

int32_t QdGraphicsContext::drawTheme(uint32_t kind, const QdThemePart &part) {
  return QdThemeRenderPartInto(gcontext, part);
}

bool QdGraphicsContext::lockGContext(QdGContextRef &r_context) {
  // Saves the state so that unlockGContext can undo whatever the borrower changes. The gcontext is
  // handed out without an extra reference and must not be released by the borrower.
  QdGContextSave(gcontext);
  r_context = gcontext;
  return true;
}

// Expects the gcontext that lockGContext gave out, since this restore takes back the save made
// there. Saves made in between must already be restored.
void QdGraphicsContext::unlockGContext(QdGContextRef context) { QdGContextRestore(context); }

QdGAffineTransform QdGraphicsContext::getDeviceTransform() {
  return QdGContextGetDeviceTransform(gcontext);
}
