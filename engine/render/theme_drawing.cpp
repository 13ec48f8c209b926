// Theme parts into graphics contexts.
#include "engine/render/theme_drawing.h"

// Renders a part through the native theme or the headless style, returning 1 or 0.
int32_t QdThemeRenderPartInto(QdGContextRef ctx, const QdThemePart &part) {
  if (gTheme != nullptr) return gTheme->renderPart(ctx, part) ? 1 : 0;
  return QdHeadlessThemeStyleGet()->renderPart(ctx, part) ? 1 : 0;
}
