// Point lists of graphics (sub-paths separated by break markers): offsetting, polygon
// containment by crossing count, polyline hit tests, the outline of ovals and arcs from the
// whole-degree sine table. Their text form is read in point_text.cpp.
#include "graphics/rectangle.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"

#include <math.h>
#include <string.h>

// Works on lists of 16-bit points: moves them, tests a point against a polygon or polyline, and
// builds the outline of ovals, rounded rectangles and arcs. The functions share no state except
// the sine table, which QdSineTableInitialize must fill before QdArcPoints reads it. Until then
// its entries are 0.
QdSineEntry kQdSineTable[91];

void QdSineTableInitialize() {
  for (int32_t degrees = 0; degrees <= 90; degrees++) {
    double radians = degrees * 0.017453292519943295;
    kQdSineTable[degrees].s = int16_t(trunc(sin(radians) * 32767));
    // Stored as 1 - cos, a distance from the edge instead of from the centre: 0 at 0 degrees and
    // 32767 at 90.
    kQdSineTable[degrees].c = int16_t(32767 - trunc(cos(radians) * 32767));
  }
}

void QdPointsOffset(QdPoint *points, uint32_t count, int32_t dx, int32_t dy) {
  for (uint32_t i = 0; i < count; i++) {
    // A marker is known by its x alone, so shifting it would turn it into an ordinary point.
    if (points[i].x == kQdPointBreak) continue;
    points[i].x = int16_t(points[i].x + dx);
    points[i].y = int16_t(points[i].y + dy);
  }
}

// Counts how often the edges cross the positive x axis once the test point is the origin; an odd
// count means inside. No edge joins the last point to the first, so a closed outline must repeat
// its first point. For a square from (0, 0) to (10, 10) and the point (5, 5), only the right edge
// counts.
bool QdPolygonContainsPoint(QdPoint *points, uint32_t count, int32_t px, int32_t py) {
  if (count < 2) return false;
  // The test point becomes the origin (break markers stay as they stand); the list itself is
  // left untouched, which is what translating and translating back gives.
  auto at = [&](uint32_t i) {
    QdPoint p = points[i];
    if (p.x != kQdPointBreak) p = {int16_t(p.x - px), int16_t(p.y - py)};
    return p;
  };
  // A y of 0 belongs to the positive side, so a vertex lying on the axis is not counted once for
  // each of its edges.
  int32_t side = at(0).y >= 0 ? 1 : -1;
  uint32_t crossings = 0;
  for (uint32_t i = 0; i + 1 < count; i++) {
    QdPoint p = at(i), q = at(i + 1);
    int32_t t = q.y >= 0 ? 1 : -1;
    if (t == side) continue;
    if (p.x > 0 && q.x > 0) {
      crossings++;
    } else if (!(p.x <= 0 && q.x < 0)) {
      // The two ends lie on different sides here, so q.y - p.y cannot be 0.
      int32_t crossing = p.x - ((q.x - p.x) * p.y) / (q.y - p.y);
      if (crossing > 0) crossings++;
    }
    side = t;
  }
  return (crossings & 1) != 0;
}

bool QdPolylineDistanceToPoint(const QdPoint *points, uint32_t count, int32_t px, int32_t py,
                               uint16_t lineWidth) {
  if (count < 2) return false;
  uint16_t halfSquared = uint16_t((lineWidth / 2) * (lineWidth / 2));
  // Squared distances are compared, with 16 added as slack: a width of 6 gives 9 + 16 = 25, so a
  // hit lies less than 5 away, and a width of 0 still hits within 4.
  int64_t threshold = int64_t(halfSquared) + 16;
  auto squaredDistance = [&](double x, double y) {
    double dx = px - x, dy = py - y;
    return dx * dx + dy * dy;
  };
  for (uint32_t i = 0; i + 1 < count; i++) {
    QdPoint p = points[i], q = points[i + 1];
    double dx = q.x - p.x, dy = q.y - p.y;
    double distance;
    if (dx == 0 && dy == 0) {
      distance = squaredDistance(p.x, p.y);
    } else {
      // Position of the nearest point along the segment, 0 at p and 1 at q; outside that range the
      // nearer end counts.
      double t = ((px - p.x) * dx + (py - p.y) * dy) / (dx * dx + dy * dy);
      if (t <= 0)
        distance = squaredDistance(p.x, p.y);
      else if (t >= 1)
        distance = squaredDistance(q.x, q.y);
      else
        distance = squaredDistance(trunc(p.x + t * dx), trunc(p.y + t * dy));
    }
    if (distance < double(threshold)) return true;
  }
  return false;
}

// Takes one point per degree, from the right-hand side over the top, the left and the bottom. On
// success the caller owns the list.
bool QdArcPoints(QdPoint **r_points, uint32_t *r_count, QdRectangle rect, uint16_t radius,
                 int32_t startAngle, int32_t arcAngle, uint32_t flags) {
  QdPoint *points;
  if (!QdMemoryAllocate(361 * sizeof(QdPoint), (void **)&points)) return false;
  // Compared unsigned, so an empty rectangle or a large radius gives an oval.
  int32_t rx =
      int32_t(radius < (uint32_t(rect.width) - 1) / 2 ? radius : (uint32_t(rect.width) - 1) / 2);
  int32_t ry =
      int32_t(radius < (uint32_t(rect.height) - 1) / 2 ? radius : (uint32_t(rect.height) - 1) / 2);
  int32_t x = rect.x, y = rect.y, right = x + rect.width - 1, bottom = y + rect.height - 1;
  int32_t wrap = startAngle + arcAngle - 360;
  uint32_t count = 0;
  for (int32_t j = 0; j < 360; j++) {
    // One index falls from 90 to 1 and the other rises from 1 to 90, which makes neighbouring
    // quarters mirror images.
    int32_t r = j % 90, o = 90 - r, m = r + 1;
    int32_t X, Y;
    if (j < 90) {
      X = right - rx + kQdSineTable[o].s * rx / 32767;
      Y = y + kQdSineTable[o].c * ry / 32767;
    } else if (j < 180) {
      X = x + rx - kQdSineTable[m].s * rx / 32767;
      Y = y + kQdSineTable[m].c * ry / 32767;
    } else if (j < 270) {
      X = x + rx - kQdSineTable[o].s * rx / 32767;
      Y = bottom - kQdSineTable[o].c * ry / 32767;
    } else {
      X = right - rx + kQdSineTable[m].s * rx / 32767;
      Y = bottom - kQdSineTable[m].c * ry / 32767;
    }
    // An arcAngle of 0 keeps the whole outline. Otherwise start 30 and arc 60 keep 30 to 90, while
    // start 300 and arc 120 give a wrap of 60 and keep 300 to 359 and 0 to 60.
    if (arcAngle != 0) {
      bool dropped = wrap > 0   ? j < startAngle && j > wrap
                     : wrap < 0 ? j < startAngle || j > startAngle + arcAngle
                                : false;
      if (dropped) {
        if ((flags & kQdArcFlagClosePie) == 0) continue;
        // Each dropped point becomes the same inner point, and the duplicate test below reduces a
        // run of them to one.
        X = x + rx, Y = y + ry;
      }
    }
    QdPoint point = {int16_t(X), int16_t(Y)};
    if (count > 0 && points[count - 1].x == point.x && points[count - 1].y == point.y) continue;
    points[count++] = point;
  }
  QdPoint *shrunk;
  // If shrinking fails, the larger block is still good and is returned. Asking for at least one
  // point avoids a size of 0.
  if (QdMemoryReallocate(points, (count > 0 ? count : 1) * sizeof(QdPoint), (void **)&shrunk))
    points = shrunk;
  *r_points = points;
  *r_count = count;
  return true;
}
