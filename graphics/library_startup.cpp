// Start-up and shutdown of the graphics library: the text platform, the cache of measured text
// widths, and the default fill paint that every new context state begins with.
#include <stdlib.h>
#include <time.h>

#include "graphics/cache_table.h"
#include "graphics/graphics.h"
#include "graphics/library_state.h"
#include "graphics/text_layout.h"

QdGPaintRef gDefaultPaint = nullptr;
QdGCacheTable *gTextWidthCache = nullptr;

bool QdGInitialize() {
  QdGPlatformInitialize();
  srand(unsigned(time(nullptr)));
  QdGTextWidthCacheFlush();
  if (gDefaultPaint == nullptr && !QdGSolidPaintCreateWithRGBA(0, 0, 0, 1, &gDefaultPaint)) {
    gDefaultPaint = nullptr;
    return false;
  }
  return true;
}

void QdGFinalize() {
  QdGPaintRelease(gDefaultPaint);
  gDefaultPaint = nullptr;
  QdGTextLayoutCacheFlush();
  QdGPlatformFinalize();
  QdGCacheTableDestroy(gTextWidthCache);
  gTextWidthCache = nullptr;
}
