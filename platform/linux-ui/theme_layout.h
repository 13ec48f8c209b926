// The native theme's layout maths: where the arrows, tracks and thumb of a scrollbar or slider
// lie, which of them a point hits, and the button and field of a combo box. Pure arithmetic
// over the widget record and the few sizes a theme style supplies.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"
#include "platform/linux-ui/theme_widgets.h"

// The parts 2-6 of a scrollbar or slider (arrows, tracks, thumb); empty ones have no size.
struct QdWidgetLayout {
  // Too short for arrows and a track: part 3 is the first half, part 2 the second.
  bool is_short = false;
  QdRectangle parts[5] = {};
  const QdRectangle &part(uint32_t n) const { return parts[n - kQdWidgetPartArrowFirst]; }
  QdRectangle &part(uint32_t n) { return parts[n - kQdWidgetPartArrowFirst]; }
};

// A scrollbar (or a spinner, without values) laid out with the theme's shortest thumb.
void QdThemeLayoutScrollbar(const QdWidgetInfo &info, const QdRectangle &rect,
                            int32_t min_thumb_length, bool proportional_thumbs,
                            QdWidgetLayout *r_layout);
// A slider; its thumb has the theme's size (length along the bar, then thickness). False
// without scrollbar values.
bool QdThemeLayoutSlider(const QdWidgetInfo &info, const QdRectangle &rect, int32_t thumb_length,
                         int32_t thumb_thickness, QdWidgetLayout *r_layout);
// The first part holding the point in the order 3, 5, 6, 4, 2 (2 and 3 exchanged for a short
// bar), else 0.
uint32_t QdThemeHitTestLayout(const QdWidgetLayout &layout, int32_t x, int32_t y);
// The combo box's arrow button (part 7) or field (part 8) for a layout (10) or content (9)
// query; false for other parts.
bool QdThemeLayoutComboBox(const QdRectangle &rect, uint32_t kind, uint32_t part,
                           QdRectangle *r_rect);

bool QdThemeRectangleContains(const QdRectangle &rect, int32_t x, int32_t y);
// A rectangle; negative sizes become empty.
QdRectangle QdThemeMakeRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
// The widget's scrollbar values, null when its data is something else.
const QdScrollbarValues *QdWidgetGetScrollbarValues(const QdWidgetInfo &info);
