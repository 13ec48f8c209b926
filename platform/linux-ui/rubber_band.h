// The rubber band of an interactive snapshot on X11: an override-redirect input window over
// the screen takes the pointer and the keyboard on a connection of its own (so the GTK
// display's events stay where they are), and the band is drawn inverted on the root window,
// so drawing it twice erases it.
#pragma once

#include "graphics/graphics.h"

// The rectangle (screen pixels, inclusive of both corners) spanned from the first press of
// the left button to its release over the area; false when Escape cancels it or the display
// or the grabs cannot be had.
bool QdX11SelectRectangle(const char *display_name, const QdGIntegerRectangle &area,
                          QdGIntegerRectangle *r_rect);
