// The paint-tool shapes (the stamps of brush, eraser and spray, each with its tool cursor),
// images made cursors within the display's limits, and the two cursor caches of the cursor
// properties. The display's limits come from the UI device; the image side of cursors and
// patterns is on QdImage (image_cursor.cpp).
#pragma once

#include <cstdint>

#include "graphics/graphics.h"

struct QdPaintToolShape {
  QdGImageRef image = nullptr;  // retained; null when the tool has no stamp
  int32_t hotX = 1, hotY = 1;   // 1-based
};

// The property ids a shape is set through.
enum : uint32_t {
  kQdPaintShapePropertyBrush = 277,
  kQdPaintShapePropertyEraser = 282,
  kQdPaintShapePropertySpray = 295,
};

// Start-up: the built-in images 108, 102 and 134 (else the template image) become the brush,
// eraser and spray with their cursors. Shutdown releases them and a vertex list left over.
void QdPaintToolsInitialize();
// Lets the display make cursors of images named by the cursor properties.
void QdImageInstallCursorMaker();
void QdPaintToolsFinalize();
// The shape of brush (2), eraser (7) or spray (25); null for other tools.
QdPaintToolShape *QdPaintToolGetShape(uint32_t tool);
// Replaces a tool's stamp, releasing the old image; the image is retained.
void QdPaintToolSetShape(uint32_t property, QdGImageRef image, int32_t hot_x, int32_t hot_y);
