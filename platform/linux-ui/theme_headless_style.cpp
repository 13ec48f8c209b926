// The headless theme style: fixed part sizes and flat parts, a light grey face (darker when
// pressed) in a one-pixel border (lighter when disabled), with a dark mark when checked.
#include "platform/linux-ui/theme_part_render.h"
#include "platform/linux-ui/theme_style.h"

namespace {

// The parts' true sizes.
QdThemeSize SizeOf(const QdThemePart &part) {
  // Sizes depend on class and part alone, never on the state or rectangle. A class not listed gets
  // a zero width, which getPartSize turns into false.
  switch (part.theme_class) {
    case kQdThemeClassScrollbar:
      return part.part == 8 || part.part == 9 ? QdThemeSize{8, 8} : QdThemeSize{16, 16};
    case kQdThemeClassTrackbar:
      if (part.part == 4) return {11, 21};
      if (part.part == 8) return {21, 11};
      return {4, 4};
    case kQdThemeClassButton:
      return part.part == 1 ? QdThemeSize{75, 23} : QdThemeSize{13, 13};
    case kQdThemeClassSpin:
    case kQdThemeClassSpinPart:
    case kQdThemeClassCombobox:
      return {16, 16};
    default:
      return {};
  }
}

int32_t BorderOf(const QdThemePart &part) {
  switch (part.theme_class) {
    case kQdThemeClassEdit:
      return 2;
    case kQdThemeClassProgress:
      return 1;
    default:
      return 3;
  }
}

// A check box or radio button's state past 4 is a checked one.
bool IsChecked(const QdThemePart &part) {
  // Matches QdThemeGetPartAndState, which adds 4 to the states 1 to 4 of these two parts when the
  // hilited bit is set, giving 5 to 8.
  return part.theme_class == kQdThemeClassButton && (part.part == 2 || part.part == 3) &&
         part.state > 4;
}

bool IsDisabled(const QdThemePart &part) {
  // State 4 is not taken as disabled for the menu class, so such a part keeps the dark edge.
  return part.state == 4 && part.theme_class != kQdThemeClassMenu;
}

void PaintFlat(cairo_t *cairo, const QdThemePart &part) {
  const QdRectangle &r = part.rect;
  const double face = part.state == 3 ? 0.627 : 0.753;
  const double edge = IsDisabled(part) ? 0.502 : 0.251;
  cairo_rectangle(cairo, r.x, r.y, r.width, r.height);
  cairo_set_source_rgb(cairo, face, face, face);
  cairo_fill(cairo);
  // The half-pixel inset puts the centre of the one-pixel line in the middle of the outermost
  // pixels, so the border stays sharp and inside the rectangle.
  cairo_rectangle(cairo, r.x + 0.5, r.y + 0.5, r.width - 1.0, r.height - 1.0);
  cairo_set_source_rgb(cairo, edge, edge, edge);
  cairo_set_line_width(cairo, 1);
  cairo_stroke(cairo);
  // The mark is inset by 3 on every side, so a side of 6 or less would leave nothing to fill. A 13
  // by 13 box gets a 7 by 7 mark, in the edge colour still set from the stroke.
  if (IsChecked(part) && r.width > 6 && r.height > 6) {
    cairo_rectangle(cairo, r.x + 3, r.y + 3, r.width - 6.0, r.height - 6.0);
    cairo_fill(cairo);
  }
}

class HeadlessThemeStyle : public QdThemeStyle {
 public:
  bool open() override { return true; }
  bool getPartSize(const QdThemePart &part, uint32_t, QdThemeSize *r_size) override {
    const QdThemeSize size = SizeOf(part);
    // The output is left untouched when there is no size.
    if (size.width == 0) return false;
    *r_size = size;
    return true;
  }
  bool getContentRect(const QdThemePart &part, QdRectangle *r_rect) override {
    const int32_t border = BorderOf(part);
    const QdRectangle &r = part.rect;
    // Worked out in signed numbers, because a part smaller than its borders goes below zero and
    // would wrap to a huge unsigned size. An edit part 3 high gives 3 - 4 = -1, stored as 0.
    const int32_t width = int32_t(r.width) - 2 * border, height = int32_t(r.height) - 2 * border;
    *r_rect = {int16_t(r.x + border), int16_t(r.y + border), uint16_t(width > 0 ? width : 0),
               uint16_t(height > 0 ? height : 0)};
    return true;
  }
  bool renderPart(QdGContextRef ctx, const QdThemePart &part) override {
    return QdThemeRenderPart(ctx, part, PaintFlat);
  }
};

}  // namespace

QdThemeStyle *QdHeadlessThemeStyleGet() {
  // One shared instance, built on the first call and owned by this function, so callers must not
  // delete it.
  static HeadlessThemeStyle style;
  return &style;
}
