// Paths: reference-counted sequences of subpaths made of moves, lines, quadratic and cubic
// Bézier segments and closes, with the shapes the engine draws (rectangles, rounded rectangles,
// ellipses, arcs, sectors, segments, polygons), SVG endpoint and tangent arcs, iteration, and
// the mutable/immutable discipline: a change to an immutable (shared) path invalidates it.
#pragma once

#include <stdint.h>

#include "graphics/float_geometry.h"

extern "C" {

typedef struct QdGPath *QdGPathRef;

enum QdGPathCommand : uint32_t {
  kQdGPathCommandEnd = 0,
  kQdGPathCommandMoveTo = 1,
  kQdGPathCommandLineTo = 2,
  kQdGPathCommandCubicTo = 3,
  kQdGPathCommandQuadraticTo = 4,
  kQdGPathCommandCloseSubpath = 5,
};

// Returns true to go on.
typedef bool (*QdGPathIterateCallback)(void *context, uint32_t command, const QdGPoint *points,
                                       uint32_t point_count);

bool QdGPathCreateMutable(QdGPathRef *r_path);
QdGPathRef QdGPathRetain(QdGPathRef path);
void QdGPathRelease(QdGPathRef path);
// Frees regardless of the count (for half-built copies).
void QdGPathDestroy(QdGPathRef path);

bool QdGPathIsValid(QdGPathRef path);
bool QdGPathIsMutable(QdGPathRef path);
bool QdGPathIsEmpty(QdGPathRef path);
bool QdGPathIsEqualTo(QdGPathRef p, QdGPathRef q);
bool QdGPathGetCurrentPoint(QdGPathRef path, QdGPoint *r_point);
bool QdGPathGetPreviousPoint(QdGPathRef path, QdGPoint *r_point);
bool QdGPathGetBoundingBox(QdGPathRef path, QdGRectangle *r_bounds);

void QdGPathCopy(QdGPathRef path, QdGPathRef *r_copy);
void QdGPathCopyAndRelease(QdGPathRef path, QdGPathRef *r_copy);
void QdGPathMutableCopy(QdGPathRef path, QdGPathRef *r_copy);
void QdGPathMutableCopyAndRelease(QdGPathRef path, QdGPathRef *r_copy);
bool QdGPathMutableCopySubpaths(QdGPathRef path, uint32_t first, uint32_t last,
                                QdGPathRef *r_copy);

void QdGPathMoveTo(QdGPathRef path, QdGPoint p);
void QdGPathLineTo(QdGPathRef path, QdGPoint p);
void QdGPathQuadraticTo(QdGPathRef path, QdGPoint control, QdGPoint end);
void QdGPathCubicTo(QdGPathRef path, QdGPoint control1, QdGPoint control2, QdGPoint end);
void QdGPathCloseSubpath(QdGPathRef path);
void QdGPathAddRectangle(QdGPathRef path, QdGRectangle r);
void QdGPathAddRoundedRectangle(QdGPathRef path, QdGRectangle r, QdGSize radii);
void QdGPathAddEllipse(QdGPathRef path, QdGPoint centre, QdGSize radii, float rotation);
void QdGPathAddArc(QdGPathRef path, QdGPoint centre, QdGSize radii, float rotation, float start,
                   float end);
void QdGPathAddSector(QdGPathRef path, QdGPoint centre, QdGSize radii, float rotation,
                      float start, float end);
void QdGPathAddSegment(QdGPathRef path, QdGPoint centre, QdGSize radii, float rotation,
                       float start, float end);
void QdGPathAddLine(QdGPathRef path, QdGPoint from, QdGPoint to);
void QdGPathAddPolygon(QdGPathRef path, const QdGPoint *points, uint32_t count);
void QdGPathAddPolyline(QdGPathRef path, const QdGPoint *points, uint32_t count);
void QdGPathAddPath(QdGPathRef path, QdGPathRef other);
void QdGPathArcTo(QdGPathRef path, QdGSize radii, float rotation, bool large_arc, bool sweep,
                  QdGPoint end);
void QdGPathArcToWithRadii(QdGPathRef path, QdGSize radii, float rotation, QdGPoint end);
void QdGPathArcToTangent(QdGPathRef path, QdGPoint through, QdGPoint to, float radius);

bool QdGPathTransform(QdGPathRef path, QdGAffineTransform transform);
bool QdGPathIterate(QdGPathRef path, QdGPathIterateCallback callback, void *context);

}  // extern "C"
