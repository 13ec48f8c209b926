// Pixel regions of the graphics library, and the affine transform that copies them.
#pragma once

#include <stdint.h>

struct QdGAffineTransform {
  float a, b, c, d, tx, ty;
};

struct QdGIntegerRectangle {
  int32_t x, y;
  uint32_t width, height;
};

typedef struct QdGRegion *QdGRegionRef;

bool QdGRegionCreate(QdGRegionRef *r_region);
void QdGRegionDestroy(QdGRegionRef region);
void QdGRegionSetEmpty(QdGRegionRef region);
bool QdGRegionSetRect(QdGRegionRef region, const QdGIntegerRectangle &rect);
bool QdGRegionAddRect(QdGRegionRef region, const QdGIntegerRectangle &rect);
bool QdGRegionCopyWithTransform(QdGRegionRef region, const QdGAffineTransform &transform,
                                QdGRegionRef *r_region);
// Queries: whether the region covers no pixel, and its bounds.
bool QdGRegionIsEmpty(QdGRegionRef region);
QdGIntegerRectangle QdGRegionGetBounds(QdGRegionRef region);
