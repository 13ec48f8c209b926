// Renders a theme part into a drawing context: the part is painted by cairo into a fresh
// premultiplied bitmap at the context's device scale, clipped to the part's clip rectangle
// less its excluded rectangle, and the bitmap is then drawn over the part's rectangle.
#pragma once

#include <cairo.h>

#include <functional>

#include "graphics/graphics.h"
#include "platform/linux-ui/theme_widgets.h"

// The painter draws in the part's own coordinates (those of the part record).
using QdThemePainter = std::function<void(cairo_t *cairo, const QdThemePart &part)>;

bool QdThemeRenderPart(QdGContextRef ctx, const QdThemePart &part, const QdThemePainter &paint);
