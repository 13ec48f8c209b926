// Arcs are cut at every multiple of 90 degrees, one cubic per piece; every coordinate is an
// integer on the half-pixel grid, halved for the graphics path.
#include "engine/render/shape_paths.h"

#include <algorithm>
#include <cmath>

namespace {

// 4/3 · tan(π/8) in 1/65536.
constexpr int64_t kQuarterCurve = 36195;

QdGPoint Half(double x, double y) { return {float(std::trunc(x)) * 0.5f, float(std::trunc(y)) * 0.5f}; }

void AddArcPieces(QdGContextRef ctx, QdGRectangle rect, uint32_t start, uint32_t angle) {
  // Centre and radii are kept in half pixels: twice the centre is twice the origin plus the size,
  // and twice the radius is the size itself. For x 10 and width 5, cx is 25 and rx 5, so the right
  // end is 30 halves, or 15.
  int64_t cx = int64_t(std::trunc(2.0 * rect.origin.x + rect.size.width));
  int64_t cy = int64_t(std::trunc(2.0 * rect.origin.y + rect.size.height));
  int64_t rx = int64_t(std::trunc(rect.size.width)), ry = int64_t(std::trunc(rect.size.height));
  uint32_t remaining = std::min<uint32_t>(angle, 360);
  uint32_t s = start % 360;
  bool first = true;
  while (remaining > 0) {
    // A piece ends at the next multiple of 90 or where the arc does: start 30 with angle 100 gives
    // 60 degrees, then 40. s may pass 360, which sine and cosine accept.
    uint32_t piece = std::min(90 - s % 90, remaining);
    double alpha = s * M_PI / 180, beta = (s + piece) * M_PI / 180;
    int64_t kx, ky;
    if (piece == 90) {
      kx = rx * kQuarterCurve / 65536, ky = ry * kQuarterCurve / 65536;
    } else {
      // The handle length for a shorter piece is 4/3 of the tangent of a quarter of its angle;
      // dividing by 720 rather than 180 takes that quarter.
      double t = 4 * std::tan(piece * M_PI / 720) / 3;
      kx = int64_t(std::trunc(rx * t)), ky = int64_t(std::trunc(ry * t));
    }
    double ca = std::cos(alpha), sa = std::sin(alpha), cb = std::cos(beta), sb = std::sin(beta);
    if (first) QdGContextMoveTo(ctx, Half(cx + rx * ca, cy - ry * sa));
    first = false;
    // The control points lie along the tangents, forward from the start and back from the end;
    // sines are subtracted from cy because y grows downward.
    QdGContextCubicTo(ctx, Half(cx + rx * ca - kx * sa, cy - ry * sa - ky * ca),
                      Half(cx + rx * cb + kx * sb, cy - ry * sb + ky * cb),
                      Half(cx + rx * cb, cy - ry * sb));
    s += piece;
    remaining -= piece;
  }
}

bool IsEmptyArc(QdGRectangle rect, uint32_t angle) {
  return rect.size.width == 0 || rect.size.height == 0 || angle == 0;
}

}  // namespace

void QdGraphicsContextAddArc(QdGContextRef ctx, QdGRectangle rect, uint32_t start,
                             uint32_t angle) {
  if (IsEmptyArc(rect, angle)) return;
  AddArcPieces(ctx, rect, start, angle);
  if (angle >= 360) QdGContextCloseSubpath(ctx);
}

void QdGraphicsContextAddSector(QdGContextRef ctx, QdGRectangle rect, uint32_t start,
                                uint32_t angle) {
  if (IsEmptyArc(rect, angle)) return;
  QdGraphicsContextAddArc(ctx, rect, start, angle);
  // Below 360 degrees the arc is still open here, so this line is one radius and closing draws the
  // other.
  QdGContextLineTo(ctx, Half(2.0 * rect.origin.x + rect.size.width,
                             2.0 * rect.origin.y + rect.size.height));
  QdGContextCloseSubpath(ctx);
}

void QdGraphicsContextAddRoundRect(QdGContextRef ctx, QdGRectangle rect, float radius) {
  int64_t x = int64_t(std::trunc(2.0 * rect.origin.x)), y = int64_t(std::trunc(2.0 * rect.origin.y));
  int64_t w = int64_t(std::trunc(2.0 * rect.size.width));
  int64_t h = int64_t(std::trunc(2.0 * rect.size.height));
  int64_t r = int64_t(std::trunc(2.0 * radius));
  // Each axis is capped at half its side so that facing corners can't overlap: height 10 with
  // radius 8 gives h 20, r 16 and ry 10, or 5 pixels.
  int64_t rx = std::min(w / 2, r), ry = std::min(h / 2, r);
  int64_t kx = rx * kQuarterCurve / 65536, ky = ry * kQuarterCurve / 65536;
  auto at = [](int64_t px, int64_t py) { return QdGPoint{px * 0.5f, py * 0.5f}; };
  QdGContextMoveTo(ctx, at(x + w - rx, y));
  QdGContextCubicTo(ctx, at(x + w - rx + kx, y), at(x + w, y + ry - ky), at(x + w, y + ry));
  QdGContextLineTo(ctx, at(x + w, y + h - ry));
  QdGContextCubicTo(ctx, at(x + w, y + h - ry + ky), at(x + w - rx + kx, y + h),
                    at(x + w - rx, y + h));
  QdGContextLineTo(ctx, at(x + rx, y + h));
  QdGContextCubicTo(ctx, at(x + rx - kx, y + h), at(x, y + h - ry + ky), at(x, y + h - ry));
  QdGContextLineTo(ctx, at(x, y + ry));
  QdGContextCubicTo(ctx, at(x, y + ry - ky), at(x + rx - kx, y), at(x + rx, y));
  // Closing draws the top edge, from the top-left curve back to the first point.
  QdGContextCloseSubpath(ctx);
}

QdGPathRef QdPathToGPath(const QdPath &path) {
  QdGPathRef gpath = nullptr;
  if (!QdGPathCreateMutable(&gpath)) return nullptr;
  uint32_t next = 0;
  // The point at the next index, halved to the half-pixel grid; false when the record ends.
  auto take = [&](QdGPoint &r_point) {
    if (next >= path.pointCount) return false;
    QdPathPoint p = path.points[next++];
    // Shifting 1/256 pixel by 7 leaves whole half pixels, rounded down: 700 becomes 5, or 2.5
    // pixels, and -1 stays -1, or -0.5.
    r_point = {float(p.x >> 7) * 0.5f, float(p.y >> 7) * 0.5f};
    return true;
  };
  QdGPoint a, b, c;
  for (uint32_t i = 0; i < path.commandCount; i++) {
    bool ok = true;
    switch (path.commands[i]) {
      case kQdPathMoveTo:
        if ((ok = take(a))) QdGPathMoveTo(gpath, a);
        break;
      case kQdPathLineTo:
        if ((ok = take(a))) QdGPathLineTo(gpath, a);
        break;
      case kQdPathCubicTo:
        if ((ok = take(a) && take(b) && take(c))) QdGPathCubicTo(gpath, a, b, c);
        break;
      case kQdPathQuadraticTo:
        if ((ok = take(a) && take(b))) QdGPathQuadraticTo(gpath, a, b);
        break;
      case kQdPathClose:
        QdGPathCloseSubpath(gpath);
        break;
      default:
        break;
    }
    // A command short of points adds nothing, and the partial path is released rather than
    // returned.
    if (!ok) {
      QdGPathRelease(gpath);
      return nullptr;
    }
  }
  return gpath;
}
