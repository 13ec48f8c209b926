// Rectangle and point arithmetic shared by the whole engine, point lists with break markers,
// the outline of ovals, arcs and rounded rectangles, grid snapping, and the engine's layer over
// the graphics library's pixel regions. Everything is a pure function of its arguments except
// grid snapping, which reads the "grid" and "gridsize" settings.
#pragma once

#include <stdint.h>

#include "foundation/api/base.h"
#include "graphics/geometry.h"
#include "graphics/region.h"

// A point whose x is this value separates the sub-paths of a point list.
constexpr int16_t kQdPointBreak = -32768;

// The sine table of whole degrees 0..90: s = sin × 32767 and c = 32767 - cos × 32767, truncated.
struct QdSineEntry {
  int16_t s;
  int16_t c;
};
extern QdSineEntry kQdSineTable[91];
void QdSineTableInitialize();

// The "grid" and "gridsize" global properties.
extern bool gGrid;
extern uint16_t gGridSize;

void QdRectangleSet(QdRectangle *r_rect, int16_t x, int16_t y, uint16_t width, uint16_t height);
bool QdRectangleContainsPoint(QdRectangle rect, int32_t x, int32_t y);
inline bool QdRectangleIsEqual(QdRectangle a, QdRectangle b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
bool QdRectangleIsInside(QdRectangle inner, QdRectangle outer);
QdRectangle QdRectangleIntersect(QdRectangle a, QdRectangle b);
bool QdRectangleTouches(QdRectangle a, QdRectangle b);
QdRectangle QdRectangleUnion(QdRectangle a, QdRectangle b);
QdRectangle QdRectangleInset(QdRectangle rect, int32_t n);
QdRectangle QdRectangleOffset(QdRectangle rect, int32_t dx, int32_t dy);
QdRectangle QdRectangleScale(QdRectangle rect, int32_t n);
QdRectangle QdRectangleFromPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
QdRectangle QdRectangleCenterSize(QdRectangle outer, QdRectangle size);
QdRectangle QdRectangleConstrain(QdRectangle rect, int32_t bx, int32_t by, int32_t bw, int32_t bh);
QdRectangle QdRectangleClipTo(QdRectangle rect, int32_t bx, int32_t by, int32_t bw, int32_t bh);

void QdPointsOffset(QdPoint *points, uint32_t count, int32_t dx, int32_t dy);
bool QdPolygonContainsPoint(QdPoint *points, uint32_t count, int32_t px, int32_t py);
bool QdPolylineDistanceToPoint(const QdPoint *points, uint32_t count, int32_t px, int32_t py,
                               uint16_t lineWidth);
// The outline, in a new foundation-allocated array of at most 360 points.
bool QdArcPoints(QdPoint **r_points, uint32_t *r_count, QdRectangle rect, uint16_t radius,
                 int32_t startAngle, int32_t arcAngle, uint32_t flags);
constexpr uint32_t kQdArcFlagClosePie = 0x40;
void QdSnapToGrid(int16_t *x_coordinate);

// Regions: handles of the graphics library's pixel regions.
typedef QdGRegionRef QdRegionRef;
bool QdRegionCreate(QdRegionRef *r_region);
void QdRegionDestroy(QdRegionRef region);
bool QdRegionSetEmpty(QdRegionRef region);
bool QdRegionSetRect(QdRegionRef region, QdRectangle rect);
bool QdRegionAddRect(QdRegionRef region, QdRectangle rect);
bool QdRegionCopyWithTransform(QdRegionRef region, const QdGAffineTransform &transform,
                               QdRegionRef *r_region);
