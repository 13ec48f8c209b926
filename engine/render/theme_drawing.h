// Theme parts drawn from the drawing context. The window platform installs its native theme;
// until then the flat theme draws each part as a bordered box in the screen's greys.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

enum : uint32_t {
  kQdWidgetStateDisabled = 1 << 0,
  kQdWidgetStatePressed = 1 << 1,
  kQdWidgetStateFocused = 1 << 2,
};

struct QdWidgetInfo {
  uint32_t type;
  uint32_t state;
  QdRectangle rect;
};

class QdThemeDrawing {
 public:
  virtual ~QdThemeDrawing() = default;
  // Draws the part into the context; answers whether it drew.
  virtual int32_t drawWidget(QdGContextRef ctx, uint32_t part, const QdWidgetInfo &info);
};

// Never null: the flat theme until the platform installs its own.
extern QdThemeDrawing *gThemeDrawing;

int32_t QdThemeDrawWidget(QdGContextRef ctx, uint32_t part, const QdWidgetInfo &info);
