// The pixel scale: the engine works in logical pixels, the display in screen pixels, and one
// factor converts. Points truncate toward zero, rectangles round down to the screen and up to
// the logical grid; everything is clamped to the engine's 16-bit coordinates.
#pragma once

#include "graphics/graphics.h"

// A factor that is not a positive number (no screen to ask) counts as 1.
float QdUiPixelScaleSanitize(float scale);
QdPoint QdUiLogicalToScreenPoint(float scale, int32_t x, int32_t y);
QdPoint QdUiScreenToLogicalPoint(float scale, int32_t x, int32_t y);
QdRectangle QdUiLogicalToScreenRect(float scale, const QdRectangle &rect);
QdRectangle QdUiScreenToLogicalRect(float scale, const QdRectangle &rect);
// Screen rectangles as wide integers (GDK's monitor geometry) to logical rectangles.
QdRectangle QdUiScreenToLogicalRectWide(float scale, int64_t x, int64_t y, int64_t width,
                                        int64_t height);
