// Pixel regions of the graphics library: sets of device pixels kept as Cairo regions (unions of
// integer rectangles in bands), with their operations, band iteration and transformed copies.
#pragma once

#include <stdint.h>

#include "graphics/float_geometry.h"

typedef struct QdGRegion *QdGRegionRef;

// Called for each rectangle of a region, top band first and left to right; false stops.
typedef bool (*QdGRegionIterateCallback)(void *context, const QdGIntegerRectangle &rect);

// Every operation accepts null: queries then answer "empty", the others return false.
bool QdGRegionCreate(QdGRegionRef *r_region);
void QdGRegionDestroy(QdGRegionRef region);
bool QdGRegionSetEmpty(QdGRegionRef region);
bool QdGRegionSetRect(QdGRegionRef region, const QdGIntegerRectangle &rect);
bool QdGRegionSetRegion(QdGRegionRef region, QdGRegionRef other);
bool QdGRegionAddRect(QdGRegionRef region, const QdGIntegerRectangle &rect);
bool QdGRegionAddRegion(QdGRegionRef region, QdGRegionRef other);
bool QdGRegionIntersectRect(QdGRegionRef region, const QdGIntegerRectangle &rect);
bool QdGRegionIntersectRegion(QdGRegionRef region, QdGRegionRef other);
bool QdGRegionTranslate(QdGRegionRef region, int32_t dx, int32_t dy);
bool QdGRegionIterate(QdGRegionRef region, QdGRegionIterateCallback callback, void *context);
bool QdGRegionCopy(QdGRegionRef region, QdGRegionRef *r_region);
bool QdGRegionCopyWithTransform(QdGRegionRef region, const QdGAffineTransform &transform,
                                QdGRegionRef *r_region);
bool QdGRegionIsEmpty(QdGRegionRef region);
QdGIntegerRectangle QdGRegionGetBounds(QdGRegionRef region);
// Whether the pixel (x, y) is in the region.
bool QdGRegionContainsPoint(QdGRegionRef region, int32_t x, int32_t y);
