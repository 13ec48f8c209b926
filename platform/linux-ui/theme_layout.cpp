// Scrollbar, slider and combo box layouts and their hit testing.
#include "platform/linux-ui/theme_layout.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsVertical(const QdWidgetInfo &info) {
  return (info.attributes & kQdWidgetAttributeVertical) != 0;
}

QdRectangle Rect(int32_t x, int32_t y, int32_t width, int32_t height) {
  return QdThemeMakeRectangle(x, y, width, height);
}

// The stretch of the bar from offset to offset + length along it, across its whole thickness.
QdRectangle Span(const QdRectangle &bar, bool vertical, int32_t offset, int32_t length) {
  // An empty or negative stretch becomes an all-zero rectangle, which no point can hit. The
  // layouts rely on this for parts that have no room.
  if (length <= 0) return {};
  if (vertical) return Rect(bar.x, bar.y + offset, bar.width, length);
  return Rect(bar.x + offset, bar.y, length, bar.height);
}

const QdScrollbarValues *Values(const QdWidgetInfo &info) {
  return QdWidgetGetScrollbarValues(info);
}

// A whole number of pixels from a quotient, 0 where the quotient is not a number.
int32_t Pixels(double value) {
  // The clamp comes before the cast because converting a double outside the integer's range is
  // undefined. Infinities also give 0.
  if (!std::isfinite(value)) return 0;
  return int32_t(std::clamp(value, -32768.0, 32767.0));
}

// The thumb's offset into the track and its length; length 0 for none.
void PlaceThumb(const QdScrollbarValues &v, int32_t track, int32_t min_thumb, bool proportional,
                int32_t *r_offset, int32_t *r_length) {
  // Negative when the bar runs backwards (end below start). Callers must rule out end == start,
  // since this is a divisor.
  const double range = v.end - v.start;
  // Rounded up, so a small thumb size still gets a pixel. A range of 0 to 100 with thumb size 20
  // on a track of 200 gives 40.
  int32_t length = Pixels(std::ceil(v.thumb_size * track / range));
  int32_t offset;
  // A proportional thumb moves over the full range: position 50 of 100 on a track of 200 gives
  // offset 100.
  if (length >= min_thumb && proportional) {
    offset = Pixels(std::floor((v.thumb_position - v.start) * track / range));
  } else {
    // A fixed-length thumb must end flush with the track at the last position, which is the end
    // less the thumb size. For range 100, thumb size 20, track 200 and shortest thumb 16, position
    // 80 gives 80 * 184 / 80 = 184, and 184 + 16 = 200. Backwards, the thumb size is added, so
    // that the travel shrinks towards zero there too.
    length = min_thumb;
    const double travel = v.end < v.start ? range + v.thumb_size : range - v.thumb_size;
    // A thumb as large as the range has nowhere to travel.
    offset = travel == 0
                 ? 0
                 : Pixels(std::floor((v.thumb_position - v.start) * (track - min_thumb) / travel));
  }
  // A thumb longer than the track is dropped, and the layout then treats the bar as having none.
  if (track < length) length = 0;
  *r_offset = offset;
  *r_length = length;
}

}  // namespace

QdRectangle QdThemeMakeRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
  return {int16_t(x), int16_t(y), uint16_t(std::max(width, 0)), uint16_t(std::max(height, 0))};
}

const QdScrollbarValues *QdWidgetGetScrollbarValues(const QdWidgetInfo &info) {
  // The data pointer is untyped, so the kind has to be checked before the cast. Callers must
  // handle null.
  return info.data_kind == kQdWidgetDataScrollbar
             ? static_cast<const QdScrollbarValues *>(info.data)
             : nullptr;
}

bool QdThemeRectangleContains(const QdRectangle &rect, int32_t x, int32_t y) {
  // The left and top edges belong to the rectangle, the right and bottom ones do not, so of two
  // touching parts only one holds the shared border pixel.
  return x >= rect.x && y >= rect.y && x < rect.x + int32_t(rect.width) &&
         y < rect.y + int32_t(rect.height);
}

void QdThemeLayoutScrollbar(const QdWidgetInfo &info, const QdRectangle &rect,
                            int32_t min_thumb_length, bool proportional_thumbs,
                            QdWidgetLayout *r_layout) {
  *r_layout = {};
  const bool vertical = IsVertical(info);
  const int32_t length = vertical ? rect.height : rect.width;
  const int32_t thickness = vertical ? rect.width : rect.height;
  // Equality counts as short too, as the two square arrows would leave a track of zero length.
  if (thickness * 2 >= length) {
    r_layout->is_short = true;
    // An odd pixel goes to the second half: a length of 15 splits into 7 and 8. The halves are
    // stored under exchanged part numbers, which QdThemeHitTestLayout exchanges back.
    const int32_t half = length / 2;
    r_layout->part(kQdWidgetPartArrowLast) = Span(rect, vertical, 0, half);
    r_layout->part(kQdWidgetPartArrowFirst) = Span(rect, vertical, half, length - half);
    return;
  }
  const int32_t track = length - 2 * thickness;
  int32_t offset = 0, thumb = 0;
  const QdScrollbarValues *values = Values(info);
  const bool enabled = (info.state & kQdWidgetStateDisabled) == 0;
  // Equal ends would make PlaceThumb divide by zero, so such a bar shows no thumb, like a disabled
  // one or one without values.
  if (values != nullptr && enabled && values->end != values->start)
    PlaceThumb(*values, track, min_thumb_length, proportional_thumbs, &offset, &thumb);
  r_layout->part(kQdWidgetPartArrowFirst) = Span(rect, vertical, 0, thickness);
  r_layout->part(kQdWidgetPartArrowLast) = Span(rect, vertical, length - thickness, thickness);
  // Without a thumb the first track part covers everything between the arrows, and the thumb and
  // second track part stay empty.
  if (thumb == 0) {
    r_layout->part(kQdWidgetPartTrackBefore) = Span(rect, vertical, thickness, track);
    return;
  }
  // The three parts fill the track without gaps. With thickness 16, track 68, offset 20 and thumb
  // 16 they start at 16, 36 and 52, and the last one ends at 84.
  r_layout->part(kQdWidgetPartTrackBefore) = Span(rect, vertical, thickness, offset);
  r_layout->part(kQdWidgetPartThumb) = Span(rect, vertical, thickness + offset, thumb);
  r_layout->part(kQdWidgetPartTrackAfter) =
      Span(rect, vertical, thickness + offset + thumb, track - offset - thumb);
}

bool QdThemeLayoutSlider(const QdWidgetInfo &info, const QdRectangle &rect, int32_t thumb_length,
                         int32_t thumb_thickness, QdWidgetLayout *r_layout) {
  *r_layout = {};
  const QdScrollbarValues *values = Values(info);
  if (values == nullptr) return false;
  const bool vertical = IsVertical(info);
  const int32_t length = vertical ? rect.height : rect.width;
  const int32_t thickness = vertical ? rect.width : rect.height;
  const int32_t half = thumb_length / 2;
  // Kept when the range is empty. No thumb is placed then, the first track part runs to half a
  // thumb before the end, and the second comes out empty.
  int32_t centre = length;
  if (values->end != values->start) {
    // The thumb size value plays no part here, so the position runs all the way to the end value.
    // With length 100, thumb 11 and position 50 of 0 to 100 the centre is 5 + 44 = 49, and the
    // thumb covers 44 up to 55.
    centre = half + Pixels(std::floor((values->thumb_position - values->start) *
                                      (length - thumb_length) / (values->end - values->start)));
    // Centres the thumb across the bar. It goes negative for a thumb thicker than the bar, which
    // then sticks out on both sides.
    const int32_t across = (thickness - thumb_thickness) / 2;
    r_layout->part(kQdWidgetPartThumb) =
        vertical ? Rect(rect.x + across, rect.y + centre - half, thumb_thickness, thumb_length)
                 : Rect(rect.x + centre - half, rect.y + across, thumb_length, thumb_thickness);
  }
  const int32_t after = centre - half + thumb_length;
  r_layout->part(kQdWidgetPartTrackBefore) = Span(rect, vertical, 0, centre - half);
  r_layout->part(kQdWidgetPartTrackAfter) = Span(rect, vertical, after, length - after);
  return true;
}

uint32_t QdThemeHitTestLayout(const QdWidgetLayout &layout, int32_t x, int32_t y) {
  static constexpr uint32_t kOrder[] = {kQdWidgetPartArrowLast, kQdWidgetPartTrackAfter,
                                        kQdWidgetPartThumb, kQdWidgetPartTrackBefore,
                                        kQdWidgetPartArrowFirst};
  // Where parts overlap, the earlier one in this order wins.
  for (uint32_t part : kOrder) {
    if (!QdThemeRectangleContains(layout.part(part), x, y)) continue;
    if (!layout.is_short) return part;
    // Undoes the exchange made for short bars, so a hit in the first half reports the first arrow
    // and one in the second half the last.
    return part == kQdWidgetPartArrowLast ? kQdWidgetPartArrowFirst : kQdWidgetPartArrowLast;
  }
  return kQdWidgetPartNone;
}

bool QdThemeLayoutComboBox(const QdRectangle &rect, uint32_t kind, uint32_t part,
                           QdRectangle *r_rect) {
  // The button is a square one pixel inside the box. A box 100 by 22 at the origin gives a side of
  // 20, with the button from x 79 to 99 and the field from 1 to 79, so the two meet without
  // overlapping.
  const int32_t side = int32_t(rect.height) - 2;
  if (part == kQdWidgetPartButton) {
    *r_rect = Rect(rect.x + int32_t(rect.width) - side - 1, rect.y + 1, side, side);
    return true;
  }
  if (part != kQdWidgetPartField) return false;
  *r_rect =
      kind == kQdWidgetRectLayout
          ? rect
          : Rect(rect.x + 1, rect.y + 1, int32_t(rect.width) - 2 - side, int32_t(rect.height) - 2);
  return true;
}
