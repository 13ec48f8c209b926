// Building the PDF writer's paints from fill records: gradients keep their stops, mirror, wrap
// and repeat, and map the unit square onto their origin, primary and secondary points; patterns
// hand over their locked image, placed at the pattern origin.
#include "engine/print/custom_meta_paint.h"

// The kind sits in the low four bits. The subtraction relies on both lists of kinds running in the
// same order, two apart, and 0 is left to mean unsupported.
uint32_t QdCustomGradientKind(const QdGradientFill &gradient) {
  uint32_t kind = gradient.bits & 0xf;
  return kind >= kQdGradientKindLinear && kind <= kQdGradientKindSqrtXY ? kind - 2 : 0;
}

bool QdCustomGradientIsUsable(const QdGradientFill *gradient) {
  return gradient != nullptr && (gradient->bits & 0xf) != 0 && gradient->stopCount != 0 &&
         gradient->stops != nullptr;
}

uint32_t QdCustomImageType(QdGImageRef image) {
  if (QdGImageIsOpaque(image)) return kQdPrintImageOpaque;
  // An image with transparency but no partly transparent pixels needs just a mask.
  return QdGImageHasPartialTransparency(image) ? kQdPrintImageTranslucent : kQdPrintImageMasked;
}

// A usable gradient wins over the style. A null fill leaves the record zeroed and still valid.
QdCustomMetaPaint::QdCustomMetaPaint(const QdMetaFillRecord *fill) {
  if (fill == nullptr) return;
  if (QdCustomGradientIsUsable(fill->gradient)) {
    makeGradient(*fill->gradient);
  } else if (fill->style == 0) {
    paint.type = kQdPrintPaintSolid;
    // Colour components are 16 bits wide, so 65535 becomes 1.0.
    paint.red = fill->color.red / 65535.0;
    paint.green = fill->color.green / 65535.0;
    paint.blue = fill->color.blue / 65535.0;
  } else if (fill->style == 1 && fill->pattern != nullptr) {
    makePattern(*fill);
  }
}

QdCustomMetaPaint::~QdCustomMetaPaint() {
  // The image is set only while a lock is held, so its pixels stay readable for as long as the
  // paint lives.
  if (patternImage != nullptr) QdPatternUnlock(pattern, patternImage);
}

void QdCustomMetaPaint::makeGradient(const QdGradientFill &gradient) {
  paint.type = kQdPrintPaintGradient;
  paint.gradientKind = QdCustomGradientKind(gradient);
  paint.mirror = (gradient.bits & 0x40) != 0;
  paint.wrap = (gradient.bits & 0x80) != 0;
  paint.repeat = gradient.repeat;
  stops.reserve(gradient.stopCount);
  for (uint32_t i = 0; i < gradient.stopCount; ++i) {
    uint32_t argb = gradient.stops[i].color;
    // Colours are packed as alpha, red, green, blue from the top byte: 0x80FF0000 is red 1.0 with
    // alpha 128 / 255, about 0.5.
    stops.push_back({(argb >> 16 & 0xff) / 255.0, (argb >> 8 & 0xff) / 255.0, (argb & 0xff) / 255.0,
                     (argb >> 24) / 255.0, gradient.stops[i].offset / 65535.0});
  }
  paint.stopCount = uint32_t(stops.size());
  // Taken after the loop, since adding stops could move the vector's storage.
  paint.stops = stops.data();
  double ox = gradient.originX, oy = gradient.originY;
  // The columns are the two axes: with the origin at (10, 10) and the primary point at (110, 10),
  // the unit point (1, 0) maps to (110, 10).
  paint.gradientTransform = {gradient.primaryX - ox,
                             gradient.secondaryX - ox,
                             gradient.primaryY - oy,
                             gradient.secondaryY - oy,
                             ox,
                             oy};
}

void QdCustomMetaPaint::makePattern(const QdMetaFillRecord &fill) {
  QdGAffineTransform placed;
  QdGRaster pixels;
  if (!QdPatternLockForContextTransform(fill.pattern, {1, 0, 0, 1, 0, 0}, patternImage, placed)) {
    // Cleared so that the destructor does not unlock an image that was never locked.
    patternImage = nullptr;
    valid = false;
    return;
  }
  pattern = fill.pattern;
  // The writer's image rows are packed, as the engine's rasters are.
  if (!QdGImageGetRaster(patternImage, &pixels) || pixels.stride != pixels.width * 4) {
    // The lock is still held on this path, and the destructor gives it back.
    valid = false;
    return;
  }
  paint.type = kQdPrintPaintPattern;
  paint.patternImage = {
      QdCustomImageType(patternImage), 0, pixels.width, pixels.height, pixels.pixels,
      pixels.stride * pixels.height};
  // The locked image's own placement plus the recorded pattern origin, with the matrix reordered
  // row by row.
  paint.patternTransform = {
      placed.a, placed.c, placed.b, placed.d, placed.tx + fill.patternX, placed.ty + fill.patternY};
  QdGImageFilter filter = 0;
  QdPatternGetFilter(fill.pattern, filter);
  paint.patternSmooth = filter != 0;
}

// A solid paint has no placement and is left alone. For text at x 100, a gradient starting at 120
// moves to 20.
void QdCustomMetaPaint::placeRelativeTo(double dx, double dy) {
  QdPrintLibraryTransform *t = paint.type == kQdPrintPaintGradient  ? &paint.gradientTransform
                               : paint.type == kQdPrintPaintPattern ? &paint.patternTransform
                                                                    : nullptr;
  if (t == nullptr) return;
  t->x0 -= dx;
  t->y0 -= dy;
}
