// The scroll bar's geometry without a native theme: the bar part beside the value area, the
// thumb for a value in each style and look, the widget type the size allows and the theme
// control type.
#include <math.h>

#include <algorithm>

#include "engine/app/app.h"
#include "engine/controls/scrollbar.h"

namespace {

// Works out where a bar and its thumb lie from the rectangle, flags, range and current look.
// layoutValueArea has to run first: it sets the orientation flag and barThickness, which
// getBarRect reads, and getThumbRect builds on getBarRect. After a change of rectangle, font or
// look it must run again, or the thumb is placed from stale values. The widget and theme types
// depend on style, size and themeClass instead.
constexpr uint32_t kLookMotif = 2;
constexpr uint32_t kLookMacintosh = 4;

// The thumb of a scale that is placed along a track of the bar.
struct ScaleThumb {
  int32_t length;
  int32_t thickness;
  // The track starts trackInset after the bar's start and is trackShrink shorter than the bar; the
  // thumb travels over what is left after its own length.
  int32_t trackInset;
  int32_t trackShrink;
};

ScaleThumb ScaleThumbFor(bool horizontal, int32_t thickness) {
  if (!horizontal || gLookAndFeel == kLookMotif) return {30, thickness, 0, 0};
  if (gLookAndFeel == kLookMacintosh) return {15, 16, 7, 11};
  // Below 26 the thumb shrinks with the bar: a thickness of 20 gives 11 * 20 / 26 = 8 by 14. At 26
  // the formula would give 11 by 20, the fixed size below, so the two cases meet without a jump.
  if (thickness < 26) return {11 * thickness / 26, thickness - 6, 0, 0};
  return {11, 20, 0, 0};
}

int32_t Truncate(double value) {
  // NaN is the one value unequal to itself and becomes 0. The clamp must come before the cast,
  // because converting a double outside the int32_t range is undefined.
  if (!(value == value)) return 0;
  return int32_t(std::clamp(value, -1e9, 1e9));
}

}  // namespace

QdRectangle QdScrollbar::getBarRect() const {
  QdRectangle bar = rect;
  if (!getFlag(kQdScrollbarFlagShowValue)) return bar;
  if (!isHorizontal()) {
    bar.width = uint16_t(std::max<int16_t>(barThickness, 0));
  } else if (gLookAndFeel == kLookMotif) {
    const int32_t kept = std::max<int16_t>(barThickness, 0);
    // The bar keeps its bottom edge and gives up space at the top: y 10, height 40 and
    // barThickness 28 become y 22 and height 28.
    bar.y = int16_t(bar.y + bar.height - kept);
    bar.height = uint16_t(kept);
  }
  return bar;
}

void QdScrollbar::layoutValueArea() {
  // The orientation follows the rectangle: wider than high is horizontal.
  flags = (flags & ~kQdScrollbarFlagOrientation) | (rect.height < rect.width ? 1u : 0u);
  const bool horizontal = isHorizontal();
  const int32_t across = horizontal ? rect.height : rect.width;
  // Set before the early returns, so a bar that shows no value, or a horizontal one outside Motif,
  // keeps its full thickness.
  barThickness = int16_t(across);
  if (!getFlag(kQdScrollbarFlagShowValue)) return;
  QdFont *font = getFont();
  if (horizontal) {
    if (gLookAndFeel != kLookMotif) return;
    const int32_t text =
        font != nullptr ? int32_t(ceilf(QdFontGetAscent(font) + QdFontGetDescent(font))) : 12;
    barThickness = int16_t(std::max(0, across - text));
    return;
  }
  int32_t digits = std::max<int32_t>(formatWidth, 1);
  auto length = [](const QdAutoRef<QdStringRef> &text) {
    return text.get() != nullptr ? int32_t(QdStringGetLength(text)) : 0;
  };
  digits = std::max(digits, length(startValueText));
  // A missing end text counts as five digits, enough for 65535.
  digits = std::max(digits, endValueText.get() == nullptr || QdStringIsEmpty(endValueText)
                                ? 5
                                : length(endValueText));
  QdAutoRef<QdStringRef> zero;
  int32_t zero_width = 0;
  if (font != nullptr && QdStringCreateWithCString("0", &zero))
    zero_width = QdFontMeasureText(font, zero, QdGAffineTransformMakeIdentity());
  if (zero_width <= 0) zero_width = 7;
  // The cap keeps across - text from going negative. With across 100, five digits and a zero 7
  // wide, text is 35 and barThickness is 65 * 65 / 100 = 42.
  const int32_t text = std::min(digits * zero_width, across);
  barThickness = across > 0 ? int16_t((across - text) * (across - text) / across) : 0;
}

bool QdScrollbar::thumbCoversRange() const {
  if (gLookAndFeel == kLookMotif || isScale() || isProgress()) return false;
  return thumbSize >= fabs(endValue - startValue);
}

QdRectangle QdScrollbar::getThumbRect(double value) const {
  QdRectangle bar = getBarRect();
  const bool horizontal = isHorizontal();
  if (getFlag(kQdObjectFlagShowBorder) &&
      !(horizontal && isScale() && gLookAndFeel != kLookMotif)) {
    const int32_t inset = gLookAndFeel == kLookMacintosh ? 1 : borderWidth;
    bar = {int16_t(bar.x + inset), int16_t(bar.y + inset),
           uint16_t(std::max(0, int32_t(bar.width) - 2 * inset)),
           uint16_t(std::max(0, int32_t(bar.height) - 2 * inset))};
  }
  const int32_t length = horizontal ? bar.width : bar.height;
  const int32_t thickness = horizontal ? bar.height : bar.width;
  const double range = endValue - startValue;
  const double span = fabs(range);
  // A bar that is not a scale keeps extent 0, an empty thumb, when thumbSize is 0 or the length is
  // at most three thicknesses.
  int32_t start = 0, extent = 0, across_start = 0, across = thickness;
  if (isScale()) {
    const ScaleThumb thumb = ScaleThumbFor(horizontal, thickness);
    const int32_t track = length - thumb.trackShrink;
    extent = thumb.length;
    across = thumb.thickness;
    across_start = (thickness - across) / 2;
    start = thumb.trackInset +
            (range != 0 ? Truncate((value - startValue) * (track - extent) / range) : 0);
  } else if (thumbSize != 0 && length > 3 * thickness) {
    const int32_t track = length - 2 * thickness;
    if (gProportionalThumbs) {
      // A zero range is caught here because both divisions below would fail on it; the thumb then
      // fills the track.
      if (range == 0 || thumbSize == span) {
        start = thickness;
        extent = track;
      } else {
        const double fraction = (value - startValue) / range;
        // Length 220 and thickness 20 leave a track of 180. Over 0 to 100, value 50 and size 25
        // give start 20 + 90 = 110 and extent 45.
        start = thickness + Truncate(fraction * (track + 1));
        extent = Truncate((track + 1) * thumbSize / span);
        const int32_t minimum = gLookAndFeel == kLookMacintosh ? thickness : 8;
        if (extent < minimum) {
          // The shift back grows with the thumb's far end. At the last position, where fraction
          // and thumbSize / span add up to 1, it equals the whole enlargement, so the thumb does
          // not run past the track.
          start -= Truncate((fraction + thumbSize / span) * (minimum - extent));
          start = std::max(start, thickness);
          extent = minimum;
        }
      }
    } else {
      extent = 17;
      // The value travels only to the far end less thumbSize. copysign makes this work for a
      // falling range: 100 to 0 with size 10 gives -100 + 10 = -90.
      const double denominator = range - copysign(thumbSize, range);
      start = thickness +
              (denominator != 0 ? Truncate((track - 17) * (value - startValue) / denominator) : 0);
    }
  }
  QdRectangle thumb;
  if (horizontal)
    thumb = {int16_t(bar.x + start), int16_t(bar.y + across_start), uint16_t(std::max(0, extent)),
             uint16_t(std::max(0, across))};
  else
    thumb = {int16_t(bar.x + across_start), int16_t(bar.y + start), uint16_t(std::max(0, across)),
             uint16_t(std::max(0, extent))};
  return thumb;
}

uint32_t QdScrollbar::getWidgetType() const {
  const int32_t threshold = 10;
  if (isProgress()) return kQdScrollbarWidgetProgress;
  if (isScale()) return kQdScrollbarWidgetScale;
  const int32_t w = rect.width, h = rect.height;
  // The division is integer: 20 by 59 gives 2 and the arrows, 20 by 60 gives 3 and the full bar.
  // The test for w == 0 must stay ahead of it.
  if ((h < w && h < threshold) || (w < h && (w == 0 || h / w < 3)) || w < threshold)
    return kQdScrollbarWidgetArrows;
  return kQdScrollbarWidgetFull;
}

uint32_t QdScrollbar::getThemeControlType() const {
  if (themeClass != 0) return themeClass;
  const uint32_t style = flags & (kQdScrollbarFlagScale | kQdScrollbarFlagProgress);
  if (style == kQdScrollbarFlagScale) return 18;
  if (style == kQdScrollbarFlagProgress) return 15;
  return getWidgetType() == kQdScrollbarWidgetArrows ? 19 : 17;
}
