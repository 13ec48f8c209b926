// Renders a theme part into a drawing context: the part is painted by cairo into a fresh
// premultiplied bitmap, clipped to the part's clip rectangle less its excluded rectangle, and
// the bitmap is then drawn into the context. Without rotation or skew the bitmap covers the
// device pixels of the clipped part; otherwise it has the part's own size and rectangle.
#pragma once

#include <cairo.h>

#include <functional>

#include "graphics/graphics.h"
#include "platform/linux-ui/theme_widgets.h"

// The painter draws the record it is given, whose rectangles are those of the bitmap.
using QdThemePainter = std::function<void(cairo_t *cairo, const QdThemePart &part)>;

bool QdThemeRenderPart(QdGContextRef ctx, const QdThemePart &part, const QdThemePainter &paint);
