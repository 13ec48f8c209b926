// The geometry properties every object answers: its rectangle, sides, size, centre and corners
// in plain and effective (focus border included) forms, and the lock-location flag.
#pragma once

#include "engine/properties/property_table.h"

const QdPropertyTable *QdObjectGeometryPropertyTable();

// Applies a plain or effective rectangle: an effective one is first converted to the plain
// rectangle that gives it; an unchanged rectangle does nothing.
void QdObjectChangeRectangle(QdObject *object, QdExecContext *ctx, bool effective,
                             const QdRectangle &rectangle);
