// Private to the graphics library: its process-wide state, made by start-up and freed by
// shutdown.
#pragma once

#include "graphics/cache_table.h"
#include "graphics/paint.h"

// The opaque black paint every new context state fills with; null outside start-up.
extern QdGPaintRef gDefaultPaint;
// Measured text widths; null when it could not be made, and text is then measured uncached.
extern QdGCacheTable *gTextWidthCache;
