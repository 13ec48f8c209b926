// The pixel-scale global properties and the screen rectangles, answered from the display
// services: what each display reports of its rectangles and scale. The pixel scale cannot be
// set nor pixel scaling switched on this platform, as on a display whose scale the system
// owns.
#pragma once

#include "engine/script/script.h"

// Rows of the global property table for the pixel-scale properties.
void QdExecInterfaceScreenPropertyRowsInstall();

// The first display's working area (working) or viewport as "left,top,right,bottom"; all zero
// with no display.
void QdExecInterfaceGetScreenRectangle(QdExecContext &ctx, bool working, bool effective,
                                       QdStringRef *r_rectangle);
// One such line per display, in the display list's order.
void QdExecInterfaceListScreenRectangles(QdExecContext &ctx, bool working, bool effective,
                                         QdStringRef *r_rectangles);
