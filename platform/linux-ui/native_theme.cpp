// The native theme over a theme style: composites broken into parts, scrollbars, progress bars
// and sliders drawn from their layouts, the themed menus, and the default fonts and colours.
#include "platform/linux-ui/native_theme.h"

#include <algorithm>
#include <cmath>

// Answers drawing, sizing and hit-testing requests for controls by turning them into theme parts.
// partOf maps a widget to a class, part and state; drawWidget sends a simple widget to the sink as
// one part and splits a composite into several through drawPart. Scrollbars and sliders take their
// rectangles from layoutWidget, which hit-testing uses too, so what is drawn and what is hit
// agree. Widget and menu parts need load() to have opened the style first. The default font and
// colour functions at the end stand apart from the class: they ask gThemeStyle directly and depend
// on no load().
QdTheme *gTheme = nullptr;
// The lookups at the end of the file dereference this without a null check, so it starts as the
// headless style, and whatever replaces it must not be null.
QdThemeStyle *gThemeStyle = QdHeadlessThemeStyleGet();

namespace {

QdRectangle Rect(int32_t x, int32_t y, int32_t width, int32_t height) {
  return QdThemeMakeRectangle(x, y, width, height);
}

bool IsEmpty(const QdRectangle &rect) {
  return rect.width == 0 || rect.height == 0;
}

bool IsVertical(const QdWidgetInfo &info) {
  return (info.attributes & kQdWidgetAttributeVertical) != 0;
}

// Null when the widget carries no scrollbar values. drawWidget tests for that before it calls
// drawProgress, which dereferences the result unchecked.
const QdScrollbarValues *Values(const QdWidgetInfo &info) {
  return QdWidgetGetScrollbarValues(info);
}

// "r,g,b" in 8-bit channels.
std::string ColorText(const QdColor &color) {
  // Channels are 16 bits wide and the shift keeps the high byte: {0xFFFF, 0x8000, 0} becomes
  // "255,128,0".
  return std::to_string(color.red >> 8) + "," + std::to_string(color.green >> 8) + "," +
         std::to_string(color.blue >> 8);
}

// Indexed like kMenuColorSources, menu_colors_ and the index of getObjectThemeColor; the order
// must stay the same in all of them.
constexpr const char *kMenuColorFallbacks[4] = {"0,0,0", "255,0,0", "255,255,0", "155,155,155"};
constexpr QdSystemColor kMenuColorSources[4] = {kQdSystemColorMenuText, kQdSystemColorMenuHilight,
                                                kQdSystemColorMenu, kQdSystemColorButtonShadow};

}  // namespace

QdNativeTheme::QdNativeTheme(QdThemeStyle *style, const bool *proportional_thumbs)
    : style_(style), proportional_thumbs_(proportional_thumbs) {}

// Repeated calls do nothing once loaded, and a failed open leaves the theme unloaded, so load()
// can be tried again. The menu colours are read here once; a later change of the desktop's colours
// shows up after unload() and another load().
bool QdNativeTheme::load() {
  if (loaded_) return true;
  if (!style_->open()) return false;
  for (uint32_t i = 0; i < 4; ++i) {
    QdColor color;
    // An empty string records that the style has no such colour; getObjectThemeColor then falls
    // back to the fixed one.
    menu_colors_[i] = style_->getSystemColor(kMenuColorSources[i], &color) ? ColorText(color) : "";
  }
  // The menu methods test this flag while the widget methods test loaded_, so both have to be set
  // and cleared together.
  menu_open_ = true;
  loaded_ = true;
  return true;
}

// Returning early when not loaded keeps each close() paired with one successful open().
void QdNativeTheme::unload() {
  if (!loaded_) return;
  for (std::string &color : menu_colors_) color.clear();
  style_->close();
  menu_open_ = loaded_ = false;
}

// Fixed answers, except the tooltip margin, which is measured from the style on each call. An
// index not listed gives 0.
int32_t QdNativeTheme::getMetric(uint32_t index) {
  switch (index) {
    case 0:
    case 5:
      return -1;
    case 1:
      return 12;
    case 2:
      return 11;
    case 3:
    case 4:
      return 2;
    case 12:
      return 20;
    case kQdThemeMetricTooltipMargin:
      return tooltipMargin();
    default:
      return 0;
  }
}

// What the style's tooltip puts above and below its content, measured on a sample box.
int32_t QdNativeTheme::tooltipMargin() {
  QdWidgetInfo info;
  info.type = kQdWidgetTooltip;
  info.part = kQdWidgetPartWhole;
  const QdRectangle box = {0, 0, 64, 64};
  QdThemePart part;
  QdRectangle content;
  // Before load() partOf fails, so the margin reads as 0 until the style is open.
  if (!partOf(info, box, &part) || !style_->getContentRect(part, &content)) return 0;
  // With a content box 54 high inside the 64-high sample the margin is 10. A content box taller
  // than the sample gives 0 instead of a negative margin.
  return std::max(0, int32_t(box.height) - int32_t(content.height));
}

// Judges by the type's class alone and ignores the info and the rectangle. A supported type can
// still fail to draw when partOf finds no part for its particular part number or state.
bool QdNativeTheme::isWidgetSupported(uint32_t type, const QdWidgetInfo *, const QdRectangle &) {
  return loaded_ && QdThemeClassOfWidget(type) != kQdThemeClassNone;
}

// The gate that widget drawing and style measurements pass through: it fails before load(), for a
// type without a theme class, and when no part and state match. The output is written on success
// alone. Clip starts equal to the rectangle; drawWidget narrows it for some types.
bool QdNativeTheme::partOf(const QdWidgetInfo &info, const QdRectangle &rect, QdThemePart *r_part) {
  const QdThemeClass theme_class = QdThemeClassOfWidget(info.type);
  if (!loaded_ || theme_class == kQdThemeClassNone) return false;
  QdThemePart part;
  if (!QdThemeGetPartAndState(info, &part.part, &part.state)) return false;
  part.theme_class = theme_class;
  part.rect = part.clip = rect;
  *r_part = part;
  return true;
}

// Asks with an empty rectangle and the default state, so the answer depends on the type alone and
// a thumb measures the same whether pressed, disabled or idle.
QdThemeSize QdNativeTheme::trueSize(uint32_t type) {
  QdWidgetInfo info;
  info.type = type;
  QdThemePart part;
  QdThemeSize size;
  if (!partOf(info, {}, &part) || !style_->getPartSize(part, kQdWidgetRectTrueSize, &size))
    return {};
  return size;
}

// Chooses the thumb size along the bar: its height when vertical, its width when horizontal.
// Progress bars get the scrollbar layout as well, although drawProgress works out its own fill.
// Before load() the thumb size passed on is zero, because trueSize has nothing to ask.
bool QdNativeTheme::layoutWidget(const QdWidgetInfo &info, const QdRectangle &rect,
                                 QdWidgetLayout *r_layout) {
  const bool vertical = IsVertical(info);
  switch (info.type) {
    case kQdWidgetSpinner:
    case kQdWidgetScrollbar:
    case kQdWidgetProgress: {
      const QdThemeSize thumb =
          trueSize(vertical ? kQdWidgetScrollbarThumbVertical : kQdWidgetScrollbarThumbHorizontal);
      const bool proportional = proportional_thumbs_ == nullptr || *proportional_thumbs_;
      QdThemeLayoutScrollbar(info, rect, vertical ? thumb.height : thumb.width, proportional,
                             r_layout);
      return true;
    }
    case kQdWidgetSlider: {
      const QdThemeSize thumb =
          trueSize(vertical ? kQdWidgetSliderThumbVertical : kQdWidgetSliderThumbHorizontal);
      // A slider also needs the thumb's size across the bar, so both dimensions are passed,
      // swapped when vertical: a thumb 11 wide and 21 high goes in as 21, 11 on a vertical slider
      // and as 11, 21 on a horizontal one.
      return QdThemeLayoutSlider(info, rect, vertical ? thumb.height : thumb.width,
                                 vertical ? thumb.width : thumb.height, r_layout);
    }
    default:
      return false;
  }
}

bool QdNativeTheme::getWidgetRect(const QdWidgetInfo &info, uint32_t kind, const QdRectangle &rect,
                                  QdRectangle *r_rect) {
  const bool combo = info.type == kQdWidgetComboBox || info.type == kQdWidgetComboBoxField;
  // Layout questions are answered by arithmetic here, without asking the style for the rectangle.
  // The content of a combo box field's field part is treated the same way, so it comes from the
  // combo layout and not from the style's content box.
  if (kind == kQdWidgetRectLayout ||
      (kind == kQdWidgetRectContent && info.type == kQdWidgetComboBoxField &&
       info.part == kQdWidgetPartField)) {
    if (combo) return QdThemeLayoutComboBox(rect, kind, info.part, r_rect);
    if (info.type == kQdWidgetSpinner) return false;
    QdWidgetLayout layout;
    // The part number is checked first, so layout.part is asked just for the range from the first
    // arrow to the thumb.
    if (info.part < kQdWidgetPartArrowFirst || info.part > kQdWidgetPartThumb ||
        !layoutWidget(info, rect, &layout))
      return false;
    *r_rect = layout.part(info.part);
    return true;
  }
  QdThemePart part;
  if (!partOf(info, rect, &part)) return false;
  if (kind == kQdWidgetRectContent) return style_->getContentRect(part, r_rect);
  QdThemeSize size;
  // The style gives a size without a position, so the result is placed at the top left corner of
  // the rectangle passed in, not centred in it.
  if (!style_->getPartSize(part, kind, &size)) return false;
  *r_rect = Rect(rect.x, rect.y, size.width, size.height);
  return true;
}

// Progress bars are left out on purpose of this list of types with separate parts: like other
// widgets they hit as a whole, even though layoutWidget can lay them out.
uint32_t QdNativeTheme::hitTestWidget(const QdWidgetInfo &info, int32_t x, int32_t y,
                                      const QdRectangle &rect) {
  if (info.type == kQdWidgetSpinner || info.type == kQdWidgetScrollbar ||
      info.type == kQdWidgetSlider) {
    QdWidgetLayout layout;
    if (!layoutWidget(info, rect, &layout)) return kQdWidgetPartNone;
    return QdThemeHitTestLayout(layout, x, y);
  }
  return QdThemeRectangleContains(rect, x, y) ? kQdWidgetPartWhole : kQdWidgetPartNone;
}

// Builds a fresh widget info, so the composite's own data pointer does not reach its parts. An
// empty rectangle or an unknown part is skipped silently, which lets callers pass parts that the
// layout left empty.
void QdNativeTheme::drawPart(QdThemePartSink *sink, uint32_t type, uint32_t state,
                             uint32_t attributes, uint32_t part_asked, const QdRectangle &rect) {
  QdWidgetInfo info;
  info.type = type;
  info.state = state;
  info.attributes = attributes;
  info.part = part_asked;
  QdThemePart part;
  if (IsEmpty(rect) || !partOf(info, rect, &part)) return;
  sink->drawThemePart(kQdThemeDrawWidget, part);
}

bool QdNativeTheme::drawWidget(QdThemePartSink *sink, const QdWidgetInfo &info,
                               const QdRectangle &rect) {
  QdThemePart part;
  // Composites pass this test too, so an unloaded theme or unknown widget returns false before
  // anything has reached the sink.
  if (!partOf(info, rect, &part)) return false;
  const uint32_t type = info.type;
  switch (type) {
    case kQdWidgetComboBoxModern:
      drawPart(sink, kQdWidgetComboBoxModernBody, info.state, 0, 0, rect);
      // Sent after the body so that it lies on top. It is 15 wide and ends 2 short of the right
      // edge: in a box at x 10 with width 100 it covers 93 up to 108, while the box ends at 110.
      drawPart(sink, kQdWidgetComboBoxModernArrow, info.state, 0, 0,
               Rect(rect.x + int32_t(rect.width) - 17, rect.y, 15, rect.height));
      return true;
    case kQdWidgetComboBox: {
      QdRectangle button, field;
      QdThemeLayoutComboBox(rect, kQdWidgetRectLayout, kQdWidgetPartButton, &button);
      QdThemeLayoutComboBox(rect, kQdWidgetRectLayout, kQdWidgetPartField, &field);
      drawPart(sink, kQdWidgetComboBoxArrow, info.state, 0, 0, button);
      drawPart(sink, kQdWidgetComboBoxField, info.state, 0, 0, field);
      return true;
    }
    case kQdWidgetSpinner:
    case kQdWidgetScrollbar:
      // A spinner is drawn without values, but a scrollbar without them is refused.
      if (type == kQdWidgetScrollbar && Values(info) == nullptr) return false;
      drawBar(sink, info, rect);
      return true;
    case kQdWidgetProgress:
      if (Values(info) == nullptr) return false;
      drawProgress(sink, info, rect);
      return true;
    case kQdWidgetSlider:
      if (Values(info) == nullptr) return false;
      drawSlider(sink, info, rect);
      return true;
    case kQdWidgetComboBoxField:
    case kQdWidgetScrollingField: {
      // Only the frame: the content inside it is the field's own.
      QdRectangle content;
      // The excluded area stops one pixel inside the content box on each side, so that ring still
      // belongs to the frame. When the style reports no content box, this case excludes nothing.
      if (style_->getContentRect(part, &content)) {
        part.has_excluded = true;
        part.excluded = QdRectangleInset(content, 1);
      }
      break;
    }
    case kQdWidgetContentField: {
      QdRectangle content;
      // The opposite of the framed fields above: the part keeps its full rectangle, but the clip
      // lets just the content area through.
      if (style_->getContentRect(part, &content)) part.clip = content;
      break;
    }
    case kQdWidgetTab: {
      const bool hilited = (info.state & kQdWidgetStateHilited) != 0;
      // A hilited tab at {10, 0, 60, 20} becomes {8, 0, 62, 21} clipped to {8, 0, 62, 20}, so its
      // bottom row is cut off. Any other edge tab keeps its rectangle and has its clip shortened
      // to 19 rows.
      if ((info.attributes & kQdWidgetAttributeTabEdge) != 0) {
        if (hilited) {
          part.rect = Rect(rect.x - 2, rect.y, rect.width + 2, rect.height + 1);
          part.clip = Rect(part.rect.x, rect.y, part.rect.width, rect.height);
        } else {
          // Without the lower bound a tab of height 0 would give -1, which wraps to 65535 in 16
          // bits.
          part.clip.height = uint16_t(std::max<int32_t>(rect.height - 1, 0));
        }
      }
      // Runs after the edge case and widens whatever rectangle that left. A leftmost horizontal
      // tab grows 2 to the left and keeps its right edge; a vertical one keeps its left edge and
      // grows to the right. The clip is not widened along with it, so the added strip is cut off.
      if ((info.attributes & (kQdWidgetAttributeTabLeftmost | kQdWidgetAttributeVertical)) != 0) {
        part.rect.width = uint16_t(part.rect.width + 2);
        if ((info.attributes & kQdWidgetAttributeVertical) == 0) part.rect.x -= 2;
      }
      break;
    }
    default:
      // The data pointer is untyped, so data_kind must confirm that it is a rectangle before the
      // cast. That rectangle is then left out of the group box's drawing.
      if (type >= kQdWidgetGroupBox && type <= kQdWidgetGroupBoxLast &&
          info.data_kind == kQdWidgetDataRectangle && info.data != nullptr) {
        part.has_excluded = true;
        part.excluded = *static_cast<const QdRectangle *>(info.data);
      }
      break;
  }
  sink->drawThemePart(kQdThemeDrawWidget, part);
  return true;
}

void QdNativeTheme::drawBar(QdThemePartSink *sink, const QdWidgetInfo &info,
                            const QdRectangle &rect) {
  QdWidgetLayout layout;
  // The result needs no check: drawWidget calls this for spinners and scrollbars, and layoutWidget
  // accepts both.
  layoutWidget(info, rect, &layout);
  const bool vertical = IsVertical(info);
  // A part draws with the widget's state when it is the one pressed, else as merely disabled
  // or under the mouse.
  const uint32_t idle = info.state & (kQdWidgetStateDisabled | kQdWidgetStateControlOver);
  auto state_of = [&](uint32_t part) { return part == info.part ? info.state : idle; };
  // A short layout has just the two spin arrows, so the track, thumb and gripper steps below are
  // bypassed.
  if (layout.is_short) {
    const uint32_t first = vertical ? 11 : 14, second = vertical ? 12 : 13;
    drawPart(sink, kQdWidgetSpinPart, state_of(kQdWidgetPartArrowFirst), 0, first,
             layout.part(kQdWidgetPartArrowLast));
    drawPart(sink, kQdWidgetSpinPart, state_of(kQdWidgetPartArrowLast), 0, second,
             layout.part(kQdWidgetPartArrowFirst));
    return;
  }
  const uint32_t attributes = info.attributes;
  auto draw = [&](uint32_t type, uint32_t part) {
    drawPart(sink, type, state_of(part), attributes, 0, layout.part(part));
  };
  draw(vertical ? kQdWidgetScrollbarArrowUp : kQdWidgetScrollbarArrowLeft, kQdWidgetPartArrowFirst);
  const uint32_t track =
      vertical ? kQdWidgetScrollbarTrackVertical : kQdWidgetScrollbarTrackHorizontal;
  draw(track, kQdWidgetPartTrackBefore);
  const QdRectangle &thumb = layout.part(kQdWidgetPartThumb);
  // Entering with an empty thumb is harmless: drawPart skips it, and a thumb of zero length fails
  // the gripper's length test.
  if (!IsEmpty(thumb) || (info.state & kQdWidgetStateDisabled) == 0) {
    draw(vertical ? kQdWidgetScrollbarThumbVertical : kQdWidgetScrollbarThumbHorizontal,
         kQdWidgetPartThumb);
    const uint32_t gripper_type =
        vertical ? kQdWidgetScrollbarGripperVertical : kQdWidgetScrollbarGripperHorizontal;
    const QdThemeSize gripper = trueSize(gripper_type);
    const int32_t thumb_length = vertical ? thumb.height : thumb.width;
    const int32_t gripper_length = vertical ? gripper.height : gripper.width;
    // The gripper is drawn when the thumb is strictly longer than it, and centred both ways. A
    // gripper 10 high in a vertical thumb at y 100 with height 40 lands at y 115.
    if (gripper_length > 0 && thumb_length > gripper_length)
      drawPart(sink, gripper_type, state_of(kQdWidgetPartThumb), attributes, 0,
               Rect(thumb.x + (int32_t(thumb.width) - gripper.width) / 2,
                    thumb.y + (int32_t(thumb.height) - gripper.height) / 2, gripper.width,
                    gripper.height));
  }
  draw(track, kQdWidgetPartTrackAfter);
  draw(vertical ? kQdWidgetScrollbarArrowDown : kQdWidgetScrollbarArrowRight,
       kQdWidgetPartArrowLast);
}

void QdNativeTheme::drawProgress(QdThemePartSink *sink, const QdWidgetInfo &info,
                                 const QdRectangle &rect) {
  const QdScrollbarValues &values = *Values(info);
  const bool vertical = IsVertical(info);
  // Just the disabled bit is passed on, so pressing or hovering does not change how a progress bar
  // looks.
  const uint32_t state = info.state & kQdWidgetStateDisabled;
  const uint32_t bar = vertical ? kQdWidgetProgressBarVertical : kQdWidgetProgressBar;
  drawPart(sink, bar, state, info.attributes, 0, rect);
  QdWidgetInfo bar_info;
  bar_info.type = bar;
  bar_info.state = state;
  QdThemePart part;
  QdRectangle content;
  // The empty bar has already been drawn by now; without a usable content box it stays without a
  // fill.
  if (!partOf(bar_info, rect, &part) || !style_->getContentRect(part, &content) || IsEmpty(content))
    return;
  const double range = values.end - values.start;
  // From 0 to 200 with the thumb at 50 this is 0.25, which fills 20 of a content width of 80. A
  // reversed range works too: from 100 to 0 with the thumb at 25 gives 0.75.
  double fraction = range == 0 ? 0 : (values.thumb_position - values.start) / range;
  // Has to come before the clamp, which would let a NaN through to lround and turn positive
  // infinity into a full bar.
  if (!std::isfinite(fraction)) fraction = 0;
  fraction = std::clamp(fraction, 0.0, 1.0);
  if (vertical) {
    // Vertical bars fill from the bottom: for content at y 2 with height 100 and a fraction of
    // 0.3, the chunk is 30 high and starts at y 72.
    const int32_t filled = int32_t(std::lround(content.height * fraction));
    drawPart(sink, kQdWidgetProgressChunkVertical, state, info.attributes, 0,
             Rect(content.x, content.y + int32_t(content.height) - filled, content.width, filled));
  } else {
    const int32_t filled = int32_t(std::lround(content.width * fraction));
    drawPart(sink, kQdWidgetProgressChunk, state, info.attributes, 0,
             Rect(content.x, content.y, filled, content.height));
  }
}

void QdNativeTheme::drawSlider(QdThemePartSink *sink, const QdWidgetInfo &info,
                               const QdRectangle &rect) {
  QdWidgetLayout layout;
  if (!layoutWidget(info, rect, &layout)) return;
  const bool vertical = IsVertical(info);
  const uint32_t idle = info.state & kQdWidgetStateDisabled;
  // The track is drawn as one piece, so a press on either side of the thumb shows on all of it.
  const bool track_pressed =
      info.part == kQdWidgetPartTrackBefore || info.part == kQdWidgetPartTrackAfter;
  const uint32_t track_type =
      vertical ? kQdWidgetSliderTrackVertical : kQdWidgetSliderTrackHorizontal;
  const QdThemeSize track = trueSize(track_type);
  const QdRectangle &thumb = layout.part(kQdWidgetPartThumb);
  // The track at its own thickness along the whole bar, centred across the thumb.
  QdRectangle track_rect;
  if (vertical) {
    const int32_t centre = IsEmpty(thumb) ? rect.x + rect.width / 2 : thumb.x + thumb.width / 2;
    track_rect = Rect(centre - track.width / 2, rect.y, track.width, rect.height);
  } else {
    // Following the thumb's centre keeps the two aligned when the thumb is not in the middle of
    // the rectangle. A thumb at y 4 with height 21 has its centre at 14, so a track 4 high starts
    // at y 12. With no thumb, the middle of the rectangle serves.
    const int32_t centre = IsEmpty(thumb) ? rect.y + rect.height / 2 : thumb.y + thumb.height / 2;
    track_rect = Rect(rect.x, centre - track.height / 2, rect.width, track.height);
  }
  drawPart(sink, track_type, track_pressed ? info.state : idle, info.attributes, 0, track_rect);
  // Sent after the track so that the thumb covers it.
  drawPart(sink, vertical ? kQdWidgetSliderThumbVertical : kQdWidgetSliderThumbHorizontal,
           info.part == kQdWidgetPartThumb ? info.state : idle, info.attributes, 0, thumb);
}

void QdNativeTheme::getObjectThemeColor(const QdWidgetInfo &info, uint32_t index,
                                        std::string *r_color) {
  if (info.type != kQdWidgetMenu) {
    r_color->clear();
    return;
  }
  // Keeps the index inside the four-entry tables; the caller's string stays as it was.
  if (index > 3) return;
  *r_color = menu_colors_[index].empty() ? kMenuColorFallbacks[index] : menu_colors_[index];
}

bool QdNativeTheme::drawTooltipBackground(QdThemePartSink *sink, const QdRectangle &rect) {
  QdWidgetInfo info;
  info.type = kQdWidgetTooltip;
  info.part = kQdWidgetPartWhole;
  drawWidget(sink, info, rect);
  return true;
}

// The desktop's tooltip text colour goes with the background its theme paints; a style that
// knows none draws dark grey on its light face.
bool QdNativeTheme::setTooltipTextColor(QdThemePartSink *sink) {
  QdColor color = {0x4040, 0x4040, 0x4040};
  style_->getSystemColor(kQdSystemColorTooltipText, &color);
  sink->setThemeForeground(color);
  return true;
}

// Menu parts are not widgets, so they skip partOf: the class is fixed and the caller supplies part
// and state numbers directly. The callers check menu_open_ themselves.
void QdNativeTheme::drawMenuPart(QdThemePartSink *sink, uint32_t part_id, uint32_t state,
                                 const QdRectangle &clip, const QdRectangle &rect) {
  QdThemePart part;
  part.theme_class = kQdThemeClassMenu;
  part.part = part_id;
  part.state = state;
  part.rect = rect;
  part.clip = clip;
  sink->drawThemePart(kQdThemeDrawMenu, part);
}

bool QdNativeTheme::drawPopupMenuBackground(QdThemePartSink *sink, const QdRectangle &clip,
                                            const QdRectangle &rect, bool with_gutter) {
  if (!menu_open_) return false;
  // The order matters: borders over the whole rectangle, then the background inset by the border
  // width, then the gutter on top of the background's left side.
  drawMenuPart(sink, kQdMenuPartPopupBorders, 1, clip, rect);
  drawMenuPart(sink, kQdMenuPartPopupBackground, 1, clip,
               QdRectangleInset(rect, kQdThemeMenuBorder));
  if (with_gutter)
    drawMenuPart(sink, kQdMenuPartGutter, 1, clip,
                 Rect(rect.x + kQdThemeMenuBorder, rect.y + kQdThemeMenuBorder,
                      kQdThemeMenuGutterWidth, int32_t(rect.height) - 2 * kQdThemeMenuBorder));
  return true;
}

bool QdNativeTheme::drawMenuBarBackground(QdThemePartSink *sink, const QdRectangle &clip,
                                          const QdRectangle &rect, bool active) {
  if (!menu_open_) return false;
  drawMenuPart(sink, kQdMenuPartBarBackground, active ? 1 : 2, clip, rect);
  return true;
}

bool QdNativeTheme::drawMenuBarItem(QdThemePartSink *sink, const QdRectangle &clip,
                                    const QdThemeMenuButton &button) {
  if (!menu_open_) return false;
  // States 1 to 3 are plain, mouse over and armed, with armed taking precedence; disabled adds 3.
  // An item that is both armed and disabled gets 6.
  const uint32_t state = (button.armed ? 3 : button.mouse_over ? 2 : 1) + (button.disabled ? 3 : 0);
  drawMenuPart(sink, kQdMenuPartBarItem, state, clip, button.rect);
  return true;
}

bool QdNativeTheme::drawPopupMenuItem(QdThemePartSink *sink, const QdRectangle &clip,
                                      const QdThemeMenuButton &button) {
  if (!menu_open_) return false;
  const QdRectangle &rect = button.rect;
  if (button.item_kind == kQdMenuItemKindItem) {
    // Numbered differently from the menu bar: 1 plain, 2 armed, 3 disabled, 4 disabled and armed.
    // Mouse over has no state here.
    const uint32_t state = button.disabled ? (button.armed ? 4 : 3) : (button.armed ? 2 : 1);
    drawMenuPart(sink, kQdMenuPartPopupItem, state, clip, rect);
  } else {
    drawMenuPart(sink, kQdMenuPartSeparator, 1, clip, rect);
  }
  const bool checkable =
      button.style == kQdMenuButtonCheckBox || button.style == kQdMenuButtonRadio;
  // Hilited stands for the checked state here, while armed marks the highlighted row, so an
  // unchecked item gets neither the check background nor the mark.
  if (checkable && button.hilited) {
    const QdRectangle check = Rect(rect.x, rect.y, kQdThemeMenuCheckWidth, rect.height);
    drawMenuPart(sink, kQdMenuPartCheckBackground, button.disabled ? 1 : 2, clip, check);
    // Check boxes use 1 and radio buttons 3, plus 1 when disabled, so a disabled radio button gets
    // 4. The background behind the mark goes the other way: 1 is disabled and 2 enabled.
    const uint32_t mark =
        (button.style == kQdMenuButtonCheckBox ? 1 : 3) + (button.disabled ? 1 : 0);
    drawMenuPart(sink, kQdMenuPartCheck, mark, clip, check);
  }
  if (button.style == kQdMenuButtonMenu && button.menu_mode == kQdMenuModeCascade)
    drawMenuPart(sink, kQdMenuPartSubmenuArrow, button.disabled ? 2 : 1, clip,
                 Rect(rect.x + int32_t(rect.width) - kQdThemeMenuSubmenuArrowWidth, rect.y,
                      kQdThemeMenuSubmenuArrowWidth, rect.height));
  return true;
}

bool QdNativeTheme::renderPart(QdGContextRef ctx, const QdThemePart &part) {
  return loaded_ && style_->renderPart(ctx, part);
}

// The defaults.

namespace {

QdSystemFont FontOfControl(uint32_t type) {
  // The range covers types 9 to 12. The popup menu is 14 and needs its own test, because the combo
  // box, 13, lies between and takes the message font.
  if ((type >= kQdControlTypeMenu && type <= kQdControlTypePulldownMenu) ||
      type == kQdControlTypePopupMenu)
    return kQdSystemFontMenu;
  if (type == kQdControlTypeTooltip) return kQdSystemFontStatus;
  return kQdSystemFontMessage;
}

// The desktop's font of the control type, or the engine's default face.
void ControlFont(uint32_t type, int32_t state, std::string *r_face, int32_t *r_size) {
  // A negative state skips the style altogether. A size of zero or less discards the style's face
  // as well, so face and size come from the same source.
  if (state < 0 || !gThemeStyle->getSystemFont(FontOfControl(type), r_face, r_size) ||
      *r_size <= 0) {
    *r_face = "Sans";
    *r_size = 12;
  }
}

// Covers types 9 to 13, so for colours the combo box counts as a menu control and the popup menu
// does not, unlike in FontOfControl.
bool IsMenuControl(uint32_t type) {
  return type >= kQdControlTypeMenu && type <= kQdControlTypeComboBox;
}

bool SystemColorOfControl(uint32_t type, uint32_t state, uint32_t property, QdSystemColor *r_which,
                          bool *r_none) {
  *r_none = false;
  switch (property) {
    case kQdControlColorText:
      // The tests run in order of precedence: text that is both disabled and hilited comes out
      // grey.
      if ((state & kQdWidgetStateDisabled) != 0)
        *r_which = kQdSystemColorGrayText;
      else if ((state & kQdControlStateHilited) != 0)
        *r_which = kQdSystemColorHighlightText;
      else if (type == kQdControlTypeButton)
        *r_which = kQdSystemColorButtonText;
      else
        *r_which = IsMenuControl(type) ? kQdSystemColorMenuText : kQdSystemColorWindowText;
      return true;
    case kQdControlColorBack:
      // Checked before the type, so a hilited field or list gets the highlight colour. Otherwise
      // those types set r_none, which leaves r_which unwritten and makes QdThemeGetControlColor
      // answer white.
      if ((state & kQdControlStateHilited) != 0) {
        *r_which = IsMenuControl(type) ? kQdSystemColorMenuHilight : kQdSystemColorHighlight;
      } else if (type == kQdControlTypeInputField || type == kQdControlTypeList ||
                 type == kQdControlTypeOptionMenu || type == kQdControlTypeComboBox) {
        *r_none = true;
      } else {
        *r_which = type == kQdControlTypeMenuItem ? kQdSystemColorMenu : kQdSystemColorButtonFace;
      }
      return true;
    case kQdControlColorTop:
    case kQdControlColorTopAlternate:
      *r_which = kQdSystemColorButtonHighlight;
      return true;
    case kQdControlColorBottom:
    case kQdControlColorBottomAlternate:
      *r_which = kQdSystemColorButtonShadow;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool QdThemeGetControlFont(uint32_t type, uint32_t, int32_t state, uint32_t property,
                           std::string *r_face, uint16_t *r_size) {
  if (property != 0) return false;
  // ControlFont writes 32 bits; the value is capped at 65535 before it is narrowed, so a huge size
  // does not wrap to a small one.
  int32_t size = 0;
  ControlFont(type, state, r_face, &size);
  *r_size = uint16_t(std::min(size, 65535));
  return true;
}

bool QdThemeGetControlInteger(uint32_t type, uint32_t, int32_t state, uint32_t property,
                              int32_t *r_value) {
  if (property != 2) return false;
  std::string face;
  ControlFont(type, state, &face, r_value);
  return true;
}

bool QdThemeGetControlColor(uint32_t type, uint32_t, uint32_t state, uint32_t property,
                            QdColor *r_color) {
  QdSystemColor which = kQdSystemColorWindowText;
  bool none = false;
  if (!SystemColorOfControl(type, state, property, &which, &none)) return false;
  // Without a desktop there are no system colours at all, so controls keep their own.
  QdColor color;
  // The colour read here is discarded; the call just tests whether the style has colours. It must
  // stay ahead of the white answer below, which would otherwise be given without a desktop too.
  if (!gThemeStyle->getSystemColor(kQdSystemColorWindowText, &color)) return false;
  if (none) {
    *r_color = {0xFFFF, 0xFFFF, 0xFFFF};
    return true;
  }
  return gThemeStyle->getSystemColor(which, r_color);
}
