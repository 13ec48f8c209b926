// Rendering the marks of a PDF job: shapes become the writer's paths, text its glyph runs,
// images its pixel images, groups its blend groups and links its annotations.
#include "engine/print/custom_meta_context.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "engine/print/custom_meta_paint.h"
#include "engine/print/custom_printer.h"
#include "engine/print/print_dashes.h"
#include "engine/print/print_text_layout.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A path in the writer's command codes.
class PathBuilder {
 public:
  void move(double x, double y) { add(kQdPrintPathMove, {x, y}); }
  void line(double x, double y) { add(kQdPrintPathLine, {x, y}); }
  void close() { commands.push_back(kQdPrintPathClose); }
  void cubic(QdPrintLibraryPoint a, QdPrintLibraryPoint b, QdPrintLibraryPoint c) {
    commands.push_back(kQdPrintPathCubic);
    points.insert(points.end(), {a, b, c});
  }
  void quadratic(QdPrintLibraryPoint a, QdPrintLibraryPoint b) {
    commands.push_back(kQdPrintPathQuadratic);
    points.insert(points.end(), {a, b});
  }
  // An elliptical arc from start over sweep degrees, counter-clockwise with y pointing down;
  // continues the path from its current point when connect is set.
  void arc(double cx, double cy, double rx, double ry, double start, double sweep, bool connect) {
    // Angles run counter-clockwise although y grows downwards, so sine is subtracted: 0 degrees is
    // the right-hand end of the ellipse and 90 degrees its top, at cy - ry.
    auto at = [&](double degrees) {
      double a = degrees * kPi / 180;
      return QdPrintLibraryPoint{cx + rx * cos(a), cy - ry * sin(a)};
    };
    QdPrintLibraryPoint first = at(start);
    if (connect)
      line(first.x, first.y);
    else
      move(first.x, first.y);
    // One cubic follows an ellipse closely up to a quarter turn, so the sweep is cut into pieces
    // of at most 90 degrees: 270 gives three of 90, 100 gives two of 50. The minimum of one keeps
    // the division below from dividing by zero when the sweep is 0.
    int pieces = std::max(1, int(ceil(fabs(sweep) / 90)));
    double step = sweep / pieces;
    // The length of the control arms for a unit circle, about 0.5523 for a 90-degree piece. It
    // takes the sign of the step, so a negative sweep draws clockwise with its tangents still
    // pointing along the curve.
    double k = 4.0 / 3 * tan(step * kPi / 180 / 4);
    for (int i = 0; i < pieces; ++i) {
      double a0 = (start + step * i) * kPi / 180, a1 = (start + step * (i + 1)) * kPi / 180;
      QdPrintLibraryPoint p0 = at(start + step * i), p1 = at(start + step * (i + 1));
      cubic({p0.x - k * rx * sin(a0), p0.y - k * ry * cos(a0)},
            {p1.x + k * rx * sin(a1), p1.y + k * ry * cos(a1)}, p1);
    }
  }
  // The result points into this builder's vectors, so the builder must outlive the drawing call
  // and nothing may be added to it afterwards.
  QdPrintLibraryPath finish() {
    commands.push_back(kQdPrintPathEnd);
    return {commands.data(), points.data()};
  }

 private:
  void add(uint32_t command, QdPrintLibraryPoint point) {
    commands.push_back(command);
    points.push_back(point);
  }
  std::vector<uint32_t> commands;
  std::vector<QdPrintLibraryPoint> points;
};

// The inset of a shape made odd, so that half of it lands on whole points.
uint32_t OddInset(uint32_t inset, bool zeroToo) {
  // With zeroToo an inset of 0 becomes 1; otherwise 4 becomes 5 and 3 stays 3.
  if (inset == 0) return zeroToo ? 1 : 0;
  return inset % 2 == 0 ? inset + 1 : inset;
}

struct Box {
  double x, y, w, h;
};

// Moves the corner by half the inset, rounded down, and takes the whole inset off the size. A
// rectangle at x 10 and 20 wide with an inset of 5 becomes x 12 and 15 wide. An inset larger than
// the rectangle gives a size of 0, never a negative one.
Box InsetBox(QdRectangle r, uint32_t n) {
  return {double(r.x + int32_t(n / 2)), double(r.y + int32_t(n / 2)),
          std::max(0.0, double(r.width) - n), std::max(0.0, double(r.height) - n)};
}

void AddRoundRect(PathBuilder &path, Box b, double radius) {
  // The radius is held to half the shorter side so that neighbouring corners cannot overlap. An
  // empty box or a radius of 0 takes the plain rectangle below.
  double r = std::min({radius, b.w / 2, b.h / 2});
  if (r <= 0) {
    path.move(b.x, b.y), path.line(b.x + b.w, b.y), path.line(b.x + b.w, b.y + b.h);
    path.line(b.x, b.y + b.h), path.close();
    return;
  }
  // The corners run counter-clockwise from the top right. Each later arc connects to the one
  // before, which draws the straight edge between them, and the close draws the right-hand edge.
  path.arc(b.x + b.w - r, b.y + r, r, r, 0, 90, false);
  path.arc(b.x + r, b.y + r, r, r, 90, 90, true);
  path.arc(b.x + r, b.y + b.h - r, r, r, 180, 90, true);
  path.arc(b.x + b.w - r, b.y + b.h - r, r, r, 270, 90, true);
  path.close();
}

// The returned stroke points into dashes, so the caller has to keep that vector alive and
// unchanged until the path has been drawn.
QdPrintLibraryStroke StrokeOf(const QdMetaStrokeRecord *record, std::vector<double> &dashes) {
  // A recorded width of 0 draws a solid line one point wide and ignores the recorded cap, join and
  // dashes.
  if (record->width == 0) return {1.0, kQdPrintCapButt, kQdPrintJoinMiter, 0, 0, nullptr, 10.0};
  uint32_t cap = record->cap == 2   ? kQdPrintCapRound
                 : record->cap == 3 ? kQdPrintCapSquare
                                    : kQdPrintCapButt;
  uint32_t join = record->join == 2   ? kQdPrintJoinBevel
                  : record->join == 0 ? kQdPrintJoinRound
                                      : kQdPrintJoinMiter;
  QdPrintLibraryStroke stroke = {double(record->width), cap, join, 0, 0, nullptr,
                                 record->miterLimit};
  // The offset folded in when the pattern stays in on-off pairs; an all-zero pattern, which
  // Cairo refuses, draws a solid line.
  dashes = QdPrintDashesFromOffset(record->dashes, record->dashCount, record->dashOffset);
  double offset = 0;
  // An odd number of entries cannot be read as on-off pairs, so the recorded lengths are restored
  // and the offset is handed over separately instead of folded in.
  if (dashes.size() % 2 != 0) {
    dashes.assign(record->dashes, record->dashes + record->dashCount);
    offset = record->dashOffset;
  }
  if (std::any_of(dashes.begin(), dashes.end(), [](double d) { return d > 0; })) {
    stroke.dashCount = uint32_t(dashes.size());
    stroke.dashOffset = offset;
    stroke.dashes = dashes.data();
  }
  return stroke;
}

// Fields go row by row, so x' = xx * x + xy * y + x0. Order matters: a scale of 2 as a, with a
// move by (3, 4) as b, moves by (6, 8), because b is applied first.
QdPrintLibraryTransform Multiply(const QdPrintLibraryTransform &a,
                                 const QdPrintLibraryTransform &b) {
  // a after b.
  return {a.xx * b.xx + a.xy * b.yx,        a.xx * b.xy + a.xy * b.yy,
          a.yx * b.xx + a.yy * b.yx,        a.yx * b.xy + a.yy * b.yy,
          a.xx * b.x0 + a.xy * b.y0 + a.x0, a.yx * b.x0 + a.yy * b.y0 + a.y0};
}

}  // namespace

// The library is borrowed and is not released here. setMapping has to come before rendering, since
// the page clip starts as an empty rectangle at the origin and would clip everything away.
QdCustomMetaContext::QdCustomMetaContext(QdRectangle clip, QdPrintLibraryPrinter *library)
    : QdMetaContext(clip), library(library) {}

QdCustomMetaContext::~QdCustomMetaContext() {
  if (raster != nullptr) QdGContextRelease(raster);
}

void QdCustomMetaContext::setMapping(const QdPrintRect &source, const QdPrintRect &destination,
                                     const QdPrintRect &clip) {
  // A source from 0 to 100 placed on 50 to 250 gives a scale of 2 and a translation of 50, so card
  // x 10 lands on page x 70. A source without width or height keeps a scale of 1 instead of
  // dividing by zero.
  double sw = source.right - source.left, sh = source.bottom - source.top;
  scaleX = sw != 0 ? (destination.right - destination.left) / sw : 1;
  scaleY = sh != 0 ? (destination.bottom - destination.top) / sh : 1;
  translateX = destination.left - scaleX * source.left;
  translateY = destination.top - scaleY * source.top;
  pageClip = clip;
}

// Maps a card rectangle to the page and cuts it to the page clip. The result holds edges, not a
// size, and a rectangle wholly outside the clip comes back with its edges crossed.
QdPrintLibraryRect QdCustomMetaContext::mapRect(QdRectangle r) const {
  double left = r.x * scaleX + translateX, top = r.y * scaleY + translateY;
  return {std::max(left, pageClip.left), std::max(top, pageClip.top),
          std::min(left + r.width * scaleX, pageClip.right),
          std::min(top + r.height * scaleY, pageClip.bottom)};
}

QdPrintLibraryTransform QdCustomMetaContext::mapping() const {
  return {scaleX, 0, 0, scaleY, translateX, translateY};
}

bool QdCustomMetaContext::canRender(QdMetaMark *mark) {
  // renderMark drops marks once the job has failed, so claiming them here avoids further work on
  // their behalf.
  if (failed) return true;
  switch (mark->kind) {
    case kQdMetaMarkLine:
    case kQdMetaMarkPolygon:
    case kQdMetaMarkText:
    case kQdMetaMarkRectangle:
    case kQdMetaMarkRoundRectangle:
    case kQdMetaMarkArc:
    case kQdMetaMarkPath: {
      const QdMetaFillRecord *fill = mark->fill;
      // The gradient is looked at before the style, in the same order as QdCustomMetaPaint chooses
      // its paint. The two have to agree, or a mark would be accepted for one paint and drawn with
      // another.
      if (fill != nullptr && QdCustomGradientIsUsable(fill->gradient)) {
        QdPrintLibraryPaint paint = {};
        paint.type = kQdPrintPaintGradient;
        paint.gradientKind = QdCustomGradientKind(*fill->gradient);
        return paint.gradientKind != 0 && library->canPaint(paint);
      }
      if (fill != nullptr && fill->style == 1) {
        QdPrintLibraryPaint paint = {};
        paint.type = kQdPrintPaintPattern;
        // The pattern is not locked for this question, so its real image type is unknown here and
        // the probe asks about a translucent image.
        paint.patternImage.type = kQdPrintImageTranslucent;
        return library->canPaint(paint);
      }
      return true;
    }
    case kQdMetaMarkImage: {
      QdGImageRef image = static_cast<QdMetaImageMark *>(mark)->image.image;
      uint32_t type = QdCustomImageType(image);
      // Opaque pixels are accepted without asking; masked and translucent ones depend on the
      // library.
      return type == kQdPrintImageOpaque || library->canDrawImage(type);
    }
    case kQdMetaMarkGroup: {
      auto *group = static_cast<QdMetaGroupMark *>(mark);
      int32_t mode = QdCustomPrinterBlendModeForInk(group->ink);
      // Refusing a negative mode here matters because renderMark casts the mode to unsigned
      // without looking at it again.
      if (group->effects != nullptr || mode < 0) return false;
      return library->canGroup({uint32_t(mode), group->opacity / 255.0, {}});
    }
    case kQdMetaMarkLink:
      return true;
    default:
      return false;
  }
}

// Builds the outline in card coordinates and leaves the page mapping to the library. A mark with a
// stroke record is stroked and not filled, and its fill record then supplies the paint of the
// line.
void QdCustomMetaContext::renderShape(QdMetaMark *mark) {
  PathBuilder path;
  bool stroked = mark->stroke != nullptr;
  bool evenOdd = false;
  switch (mark->kind) {
    case kQdMetaMarkLine: {
      auto *line = static_cast<QdMetaLineMark *>(mark);
      // One-point lines sit on the centres of the pixels they join.
      path.move(line->x1 + 0.5, line->y1 + 0.5);
      path.line(line->x2 + 0.5, line->y2 + 0.5);
      break;
    }
    case kQdMetaMarkPolygon: {
      auto *polygon = static_cast<QdMetaPolygonMark *>(mark);
      // A polygon without points draws nothing and is not a failure; the line below reads the
      // first point.
      if (polygon->count == 0) return;
      double half = stroked ? 0.5 : 0;
      path.move(polygon->points[0].x + half, polygon->points[0].y + half);
      for (uint16_t i = 1; i < polygon->count; ++i)
        path.line(polygon->points[i].x + half, polygon->points[i].y + half);
      // An area to be filled is closed whatever the record says; a stroked polygon stays open
      // unless it was recorded as closed.
      if (polygon->closed || !stroked) path.close();
      break;
    }
    case kQdMetaMarkRectangle: {
      auto *shape = static_cast<QdMetaRectangleMark *>(mark);
      Box b = InsetBox(shape->rect, OddInset(shape->inset, false));
      // A stroked box one point high or wide is drawn as a single line through its middle. Pulled
      // in by half a point on both sides it would have no thickness left: 10 by 1 at the origin
      // becomes a line from (0.5, 0.5) to (9.5, 0.5).
      if (stroked && b.h == 1) {
        path.move(b.x + 0.5, b.y + 0.5), path.line(b.x + b.w - 0.5, b.y + 0.5);
      } else if (stroked && b.w == 1) {
        path.move(b.x + 0.5, b.y + 0.5), path.line(b.x + 0.5, b.y + b.h - 0.5);
      } else {
        // A stroked outline is pulled in by half a point, so that a one-point line stays inside
        // the box: a width of 10 from x 0 is traced from 0.5 to 9.5 and covers 0 to 10.
        double half = stroked ? 0.5 : 0;
        Box r = {b.x + half, b.y + half, std::max(0.0, b.w - 2 * half),
                 std::max(0.0, b.h - 2 * half)};
        path.move(r.x, r.y), path.line(r.x + r.w, r.y), path.line(r.x + r.w, r.y + r.h);
        path.line(r.x, r.y + r.h), path.close();
      }
      break;
    }
    case kQdMetaMarkRoundRectangle: {
      auto *shape = static_cast<QdMetaRoundRectangleMark *>(mark);
      // The recorded radius is halved, so a value of 20 rounds the corners with a radius of 10.
      AddRoundRect(path, InsetBox(shape->rect, OddInset(shape->inset, true)), shape->radius / 2.0);
      break;
    }
    case kQdMetaMarkArc: {
      auto *shape = static_cast<QdMetaArcMark *>(mark);
      Box b = InsetBox(shape->rect, OddInset(shape->inset, true));
      double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
      bool closed = shape->flags & kQdMetaArcClosed;
      // A closed arc is a wedge: it starts at the centre, the connected arc draws the first radius
      // and the close draws the second. An open arc moves to its own starting point.
      if (closed) path.move(cx, cy);
      path.arc(cx, cy, b.w / 2, b.h / 2, shape->start, shape->angle, closed);
      if (closed) path.close();
      break;
    }
    case kQdMetaMarkPath: {
      auto *recorded = static_cast<QdMetaPathMark *>(mark);
      evenOdd = recorded->evenOdd != 0;
      const QdPathPoint *p = recorded->points, *end = p + recorded->pointCount;
      // Recorded coordinates count 256ths of a point, so 384 is 1.5.
      auto point = [](const QdPathPoint &q) {
        return QdPrintLibraryPoint{q.x / 256.0, q.y / 256.0};
      };
      for (uint32_t i = 0; i < recorded->commandCount; ++i) {
        uint8_t command = recorded->commands[i];
        // The points a command takes, checked before any is read. An unknown command counts as one
        // point and ends the loop further down.
        size_t needs = command == kQdPathCubicTo       ? 3
                       : command == kQdPathQuadraticTo ? 2
                       : command == kQdPathClose       ? 0
                                                       : 1;
        // When the points run out the path ends here, and the segments built so far are still
        // drawn.
        if (size_t(end - p) < needs) break;
        if (command == kQdPathMoveTo)
          path.move(p->x / 256.0, p->y / 256.0);
        else if (command == kQdPathLineTo)
          path.line(p->x / 256.0, p->y / 256.0);
        else if (command == kQdPathCubicTo)
          path.cubic(point(p[0]), point(p[1]), point(p[2]));
        else if (command == kQdPathQuadraticTo)
          path.quadratic(point(p[0]), point(p[1]));
        else if (command == kQdPathClose)
          path.close();
        else
          break;
        p += needs;
      }
      break;
    }
  }
  QdPrintLibraryPath shape = path.finish();
  // The paint has to stay in scope until the drawing call returns, because it owns the gradient
  // stops and holds the lock on the pattern image its record points at.
  QdCustomMetaPaint paint(mark->fill);
  if (!paint.isValid()) {
    failed = true;
    return;
  }
  QdPrintLibraryRect clip = mapRect(mark->clip);
  if (stroked) {
    // Declared outside StrokeOf because the stroke points into it during strokePath.
    std::vector<double> dashes;
    QdPrintLibraryStroke stroke = StrokeOf(mark->stroke, dashes);
    note(library->strokePath(shape, stroke, paint.get(), mapping(), clip));
  } else {
    note(library->fillPath(shape, evenOdd, paint.get(), mapping(), clip));
  }
}

// Lays the text out into glyph runs and draws them one by one with the same paint, transform and
// clip. A layout that fails fails the job.
void QdCustomMetaContext::renderText(QdMetaTextMark *mark) {
  QdPrintTextLayout layout;
  if (!layout.layOut(mark->chars, mark->length, mark->font)) {
    failed = true;
    return;
  }
  // The glyphs are placed from the text's origin, so the paint is too.
  QdCustomMetaPaint paint(mark->fill);
  paint.placeRelativeTo(mark->x, mark->y);
  if (!paint.isValid()) {
    failed = true;
    return;
  }
  // Puts the glyphs' origin at the text's place on the page. With a scale of 2, a translation of
  // 50 and text at x 10 that is 70; a gradient starting at card x 10 was moved to 0 above and so
  // lands on 70 as well.
  QdPrintLibraryTransform transform = {
      scaleX, 0, 0, scaleY, mark->x * scaleX + translateX, mark->y * scaleY + translateY};
  QdPrintLibraryRect clip = mapRect(mark->clip);
  for (const QdPrintGlyphRun &run : layout.getRuns())
    note(library->drawGlyphs(run.glyphs.data(), uint32_t(run.glyphs.size()), run.text.data(),
                             uint32_t(run.text.size()), run.clusters.data(), {run.size, run.font},
                             paint.get(), transform, clip));
}

void QdCustomMetaContext::drawPixels(QdGImageRef image, const QdPrintLibraryTransform &transform,
                                     const QdPrintLibraryRect &clip) {
  QdGRaster pixels;
  // The image record has no field for a row length, so rows have to be packed at four bytes a
  // pixel. A raster with padded rows fails the job instead of being drawn skewed.
  if (!QdGImageGetRaster(image, &pixels) || pixels.stride != pixels.width * 4) {
    failed = true;
    return;
  }
  QdPrintLibraryImage record = {
      QdCustomImageType(image),     0, pixels.width, pixels.height, pixels.pixels,
      pixels.stride * pixels.height};
  note(library->drawImage(record, transform, clip));
}

void QdCustomMetaContext::renderImage(QdMetaImageMark *mark) {
  const QdImageDescriptor &image = mark->image;
  // Places the whole image so that its source point (sx, sy) falls on (dx, dy): with sx 5 and dx
  // 20 the image starts at x 15. The mark's clip hides what lies outside the copied part.
  QdPrintLibraryTransform transform =
      Multiply(mapping(), {1, 0, 0, 1, double(mark->dx - mark->sx), double(mark->dy - mark->sy)});
  if (image.flags & kQdImageDescriptorHasTransform) {
    // The writer's order is row by row, hence a, c, b, d. Multiplying on the right applies this
    // transform to the image before it is placed.
    const QdGAffineTransform &t = image.transform;
    transform = Multiply(transform, {t.a, t.c, t.b, t.d, t.tx, t.ty});
  }
  // The image scale is applied first of all, taking pixels to points: 200 pixels at a scale of 2
  // cover 100 points. A scale that is not positive leaves one pixel to a point.
  if (image.xScale > 0 && image.yScale > 0)
    transform =
        Multiply(transform, {1 / double(image.xScale), 0, 0, 1 / double(image.yScale), 0, 0});
  // The bytes the pixels were decoded from go unchanged when the library takes them; bytes it
  // refuses without an error of its own go as pixels.
  static const uint32_t kLibraryTypes[] = {0, kQdPrintImagePng, kQdPrintImageGif,
                                           kQdPrintImageJpeg};
  QdGRaster pixels;
  // The range test keeps dataKind inside kLibraryTypes, whose entries must stay in the order of
  // the data kinds. The raster is fetched here for its width and height alone.
  if (image.dataKind > kQdImageDataNone && image.dataKind <= kQdImageDataJpeg &&
      image.data != nullptr && library->canDrawImage(kLibraryTypes[image.dataKind]) &&
      QdGImageGetRaster(image.image, &pixels)) {
    QdPrintLibraryImage record = {kLibraryTypes[image.dataKind],
                                  0,
                                  pixels.width,
                                  pixels.height,
                                  image.data,
                                  image.dataLength};
    // The result does not go through note, since a refusal here still has the pixels to fall back
    // on and must not fail the job.
    if (library->drawImage(record, transform, mapRect(mark->clip))) return;
    if (library->getError() != nullptr) {
      failed = true;
      return;
    }
  }
  drawPixels(image.image, transform, mapRect(mark->clip));
}

void QdCustomMetaContext::renderMark(QdMetaMark *mark) {
  // The first failure stops the drawing of later marks; the device reads it through hasFailed once
  // rendering ends.
  if (failed) return;
  switch (mark->kind) {
    case kQdMetaMarkText:
      renderText(static_cast<QdMetaTextMark *>(mark));
      break;
    case kQdMetaMarkImage:
      renderImage(static_cast<QdMetaImageMark *>(mark));
      break;
    case kQdMetaMarkGroup: {
      auto *group = static_cast<QdMetaGroupMark *>(mark);
      int32_t mode = QdCustomPrinterBlendModeForInk(group->ink);
      // Mode 2 is what copy and source-over inks map to. At full opacity such a group looks the
      // same without a blend group, so its marks are drawn straight onto the page.
      if (group->opacity == 255 && mode == 2) {
        renderGroup(group);
        break;
      }
      note(library->beginGroup({uint32_t(mode), group->opacity / 255.0, mapRect(group->clip)}));
      renderGroup(group);
      // Called even when something inside the group has failed, which keeps beginGroup and
      // endGroup paired.
      note(library->endGroup());
      break;
    }
    case kQdMetaMarkLink: {
      auto *link = static_cast<QdMetaLinkMark *>(mark);
      note(library->makeLink(mapRect(link->area), link->url, kQdPrintLinkUnspecified));
      break;
    }
    default:
      renderShape(mark);
      break;
  }
}

// Opens a bitmap for drawing that is to reach the page as pixels. The context handed out stays
// owned by this object, and endRaster places and releases it. There is one at a time, so a raster
// left open is released first.
bool QdCustomMetaContext::beginRaster(QdRectangle area, QdGContextRef &r_context) {
  if (raster != nullptr) QdGContextRelease(raster);
  raster = nullptr;
  if (!QdGContextCreate(area.width * kQdMetaRasterScale, area.height * kQdMetaRasterScale, true,
                        &raster)) {
    raster = nullptr;
    failed = true;
    return false;
  }
  // Scaling before translating makes the shift count in card points, so the corner of the area
  // falls on the first pixel and callers can draw in card coordinates.
  QdGContextScaleCTM(raster, kQdMetaRasterScale, kQdMetaRasterScale);
  QdGContextTranslateCTM(raster, -float(area.x), -float(area.y));
  rasterArea = area;
  r_context = raster;
  return true;
}

void QdCustomMetaContext::endRaster(QdGRegionRef coverage) {
  // The coverage region is taken over and destroyed without being used, before the early return so
  // that it goes even when no raster was opened.
  if (coverage != nullptr) QdGRegionDestroy(coverage);
  if (raster == nullptr) return;
  QdGImageRef image = nullptr;
  if (QdGContextCopyImage(raster, &image)) {
    double s = kQdMetaRasterScale;
    // Undoes the enlargement: with a page scale of 2 and a raster scale of 4, one pixel covers
    // half a unit of the page. The offset is the mapped corner of the area given to beginRaster.
    drawPixels(image,
               {scaleX / s, 0, 0, scaleY / s, rasterArea.x * scaleX + translateX,
                rasterArea.y * scaleY + translateY},
               mapRect(rasterArea));
    QdGImageRelease(image);
  } else {
    failed = true;
  }
  QdGContextRelease(raster);
  raster = nullptr;
}
