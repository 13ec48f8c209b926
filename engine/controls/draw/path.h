// The engine's own compact vector paths, in which shapes go from the controls to the drawing
// context: one reference-counted block holding the command bytes and the 24.8 fixed-point
// points of a QdPath record (the record the drawing context draws), with constructors for
// lines, polylines, polygons with breaks, rectangles, rounded rectangles, arcs and sectors.
// The most frequent shapes reuse one cached block each, and the empty shape is shared.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "engine/render/render.h"

// A new path of the bytes: commandCount command bytes (the terminator included) and
// pointCount points.
QdPath *QdPathCreateWithBytes(const uint8_t *commands, uint32_t commandCount,
                              const QdPathPoint *points, uint32_t pointCount);
// Integer inputs are pixels; with adjust each coordinate moves to the centre of its pixel.
QdPath *QdPathCreateLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool adjust);
QdPath *QdPathCreatePolyline(const QdPoint *points, uint32_t count, bool adjust);
QdPath *QdPathCreateClosedPolyline(const QdPoint *points, uint32_t count, bool adjust);
// A closed path through the points in which a point whose x is -32768 starts a new subpath.
QdPath *QdPathCreatePolygon(const QdPoint *points, uint32_t count, bool adjust);
QdPath *QdPathCreateRect(const QdRectangle &rect, bool adjust);
QdPath *QdPathCreateRoundRect(const QdRectangle &rect, uint16_t radius, bool adjust);
// Angles in degrees counter-clockwise from the right; the sweep is at most 360.
QdPath *QdPathCreateArc(const QdRectangle &rect, uint16_t startAngle, uint16_t arcAngle,
                        bool adjust);
QdPath *QdPathCreateSector(const QdRectangle &rect, uint16_t startAngle, uint16_t arcAngle,
                           bool adjust);
QdPath *QdPathCreateEmpty();
// One more reference, and one less (the block is freed at none).
QdPath *QdPathRetain(QdPath *path);
void QdPathRelease(QdPath *path);
uint32_t QdPathGetRefCount(const QdPath *path);
// commandCount counts the terminator; pointCount 1 per move or line, 3 per cubic, 2 per
// quadratic.
void QdPathGetCounts(const QdPath *path, uint32_t *r_commandCount, uint32_t *r_pointCount);
// Appends one Bezier piece of the ellipse of centre (cx2, cy2) and radii (rx2, ry2), all in
// half pixels, from angle a0 to a1 (at most 90 degrees apart); first also moves to its start.
void QdPathAppendArcPiece(uint8_t **io_commands, QdPathPoint **io_points, int32_t cx2, int32_t cy2,
                          int32_t rx2, int32_t ry2, uint32_t a0, uint32_t a1, bool first);
