// The widget table: each widget type's theme class, and its part and state from the widget's
// state bits.
#include "platform/linux-ui/theme_widgets.h"

namespace {

bool Has(uint32_t state, uint32_t bits) {
  // True only when all the given bits are set, so a combined mask such as pressed and mouse over
  // asks for both at once.
  return (state & bits) == bits;
}

// The usual rule: disabled, pressed with the mouse over, over, normal.
uint32_t StandardState(uint32_t s) {
  // The order of the tests is the priority, and disabled hides everything else. A control pressed
  // while the mouse is elsewhere looks normal again.
  if (Has(s, kQdWidgetStateDisabled)) return 4;
  if (Has(s, kQdWidgetStatePressed | kQdWidgetStateMouseOver)) return 3;
  if (Has(s, kQdWidgetStateMouseOver)) return 2;
  return 1;
}

// Progress bars and group boxes know only disabled and normal.
uint32_t PlainState(uint32_t s) {
  // The value for disabled stays 4 as in StandardState, although 2 and 3 are never returned.
  return Has(s, kQdWidgetStateDisabled) ? 4 : 1;
}

// An enabled arrow gets the extra state 5 while the mouse is over the control but not over this
// arrow. Otherwise the usual rule applies.
uint32_t SpinArrowState(uint32_t s) {
  if (Has(s, kQdWidgetStateControlOver) && !Has(s, kQdWidgetStateDisabled) &&
      !Has(s, kQdWidgetStateMouseOver))
    return 5;
  return StandardState(s);
}

// Tracks: disabled, pressed with the mouse over, normal.
uint32_t TrackState(uint32_t s) {
  // The mouse being over a track without a press changes nothing, so state 2 is never returned.
  if (Has(s, kQdWidgetStateDisabled)) return 4;
  if (Has(s, kQdWidgetStatePressed | kQdWidgetStateMouseOver)) return 3;
  return 1;
}

// Unlike StandardState, a press counts without the mouse over, so a thumb being dragged stays
// pressed when the pointer slips off it. State 5 means the mouse is elsewhere over the control.
uint32_t ThumbState(uint32_t s) {
  if (Has(s, kQdWidgetStateDisabled)) return 4;
  if (Has(s, kQdWidgetStatePressed)) return 3;
  if (Has(s, kQdWidgetStateMouseOver)) return 2;
  if (Has(s, kQdWidgetStateControlOver)) return 5;
  return 1;
}

// Focus ranks above the mouse being over, and the default mark below it. A focused button
// therefore stays at 5 under the mouse, while one that is only the default changes to 2.
uint32_t PushButtonState(uint32_t s) {
  if (Has(s, kQdWidgetStateDisabled)) return 4;
  if (Has(s, kQdWidgetStatePressed | kQdWidgetStateMouseOver)) return 3;
  if (Has(s, kQdWidgetStateFocused)) return 5;
  if (Has(s, kQdWidgetStateMouseOver)) return 2;
  if (Has(s, kQdWidgetStateDefault)) return 5;
  return 1;
}

// Read-only is tested before press, focus and mouse, so such a field keeps state 6 whatever the
// user does, unless it is disabled.
uint32_t TextFieldState(uint32_t s) {
  if (Has(s, kQdWidgetStateDisabled)) return 4;
  if (Has(s, kQdWidgetStateReadOnly)) return 6;
  if (Has(s, kQdWidgetStatePressed | kQdWidgetStateMouseOver)) return 3;
  if (Has(s, kQdWidgetStateFocused)) return 5;
  if (Has(s, kQdWidgetStateMouseOver)) return 2;
  return 1;
}

// A hilited tab stays at 3 whatever the mouse or focus does. For others the default bit is cleared
// first, so only focus can give state 5.
uint32_t TabState(uint32_t s) {
  if (Has(s, kQdWidgetStateDisabled)) return 4;
  if (Has(s, kQdWidgetStateHilited)) return 3;
  return PushButtonState(s & ~kQdWidgetStateDefault);
}

// Scrollbar arrows: four states per arrow, and one "the mouse is over the bar" state each.
uint32_t ScrollArrowState(uint32_t type, uint32_t s) {
  // Relies on the four arrow types being numbered in a row, as the index picks the group of
  // states. Index 2 has base 8, so pressed is 11, and with the mouse elsewhere over the bar it is
  // 17 + 2 = 19.
  const uint32_t arrow = type - kQdWidgetScrollbarArrowUp;
  const uint32_t base = arrow * 4;
  if (Has(s, kQdWidgetStateDisabled)) return base + 4;
  if (Has(s, kQdWidgetStatePressed | kQdWidgetStateMouseOver)) return base + 3;
  if (Has(s, kQdWidgetStateMouseOver)) return base + 2;
  if (Has(s, kQdWidgetStateControlOver)) return 17 + arrow;
  return base + 1;
}

// Disabled is 5 here, not 4 as in the other rules, and a press counts without the mouse over, as
// in ThumbState.
uint32_t SliderThumbState(uint32_t s) {
  if (Has(s, kQdWidgetStateDisabled)) return 5;
  if (Has(s, kQdWidgetStatePressed)) return 3;
  if (Has(s, kQdWidgetStateMouseOver)) return 2;
  return 1;
}

bool IsGroupBox(uint32_t type) {
  // Group boxes take up a whole range of type numbers, both ends included.
  return type >= kQdWidgetGroupBox && type <= kQdWidgetGroupBoxLast;
}

}  // namespace

// Many tests are ranges over the type numbers, so renumbering or inserting a widget type can
// silently change its class. The first match wins, and a type that matches nothing gets the class
// none.
QdThemeClass QdThemeClassOfWidget(uint32_t type) {
  if (type == kQdWidgetCheckBox || type == kQdWidgetPushButton || type == kQdWidgetRadioButton ||
      IsGroupBox(type))
    return kQdThemeClassButton;
  if (type >= kQdWidgetComboBoxModern && type <= kQdWidgetComboBoxArrow)
    return kQdThemeClassCombobox;
  if (type == kQdWidgetComboBoxField || type == kQdWidgetTextField ||
      (type >= kQdWidgetListField && type <= kQdWidgetContentField))
    return kQdThemeClassEdit;
  if (type == kQdWidgetTabPane || type == kQdWidgetTab) return kQdThemeClassTab;
  if (type >= kQdWidgetSpinner && type <= kQdWidgetSpinRight) return kQdThemeClassSpin;
  if (type >= kQdWidgetScrollbar && type <= kQdWidgetScrollbarGripperHorizontal)
    return kQdThemeClassScrollbar;
  if (type == 35 || type == kQdWidgetHeader) return kQdThemeClassHeader;
  if (type == kQdWidgetList || type == 38 || (type >= kQdWidgetListItem && type <= 43))
    return kQdThemeClassListview;
  if (type >= kQdWidgetProgress && type <= kQdWidgetProgressChunkVertical)
    return kQdThemeClassProgress;
  if (type >= kQdWidgetSlider && type <= kQdWidgetSliderThumbVertical) return kQdThemeClassTrackbar;
  if (type == kQdWidgetTooltip) return kQdThemeClassTooltip;
  if (type == kQdWidgetSpinPart) return kQdThemeClassSpinPart;
  return kQdThemeClassNone;
}

// Both outputs are written only on success, so after false they keep their old values. The part
// numbers have meaning only together with the class from QdThemeClassOfWidget.
bool QdThemeGetPartAndState(const QdWidgetInfo &info, uint32_t *r_part, uint32_t *r_state) {
  const uint32_t s = info.state;
  const uint32_t type = info.type;
  uint32_t part = 0, state = 0;
  switch (type) {
    case kQdWidgetCheckBox:
      // The hilited bit moves the state into a second group of four: mouse over is 2 or 6,
      // disabled 4 or 8.
      part = 3, state = StandardState(s) + (Has(s, kQdWidgetStateHilited) ? 4 : 0);
      break;
    case kQdWidgetRadioButton:
      part = 2, state = StandardState(s) + (Has(s, kQdWidgetStateHilited) ? 4 : 0);
      break;
    case kQdWidgetPushButton:
      part = 1, state = PushButtonState(s);
      break;
    // These types succeed with part 0 and state 0, which sets them apart from unknown types, where
    // the result is false.
    case kQdWidgetComboBoxModern:
    case kQdWidgetComboBox:
    case kQdWidgetSpinner:
    case kQdWidgetScrollbar:
    case kQdWidgetSlider:
      break;
    case kQdWidgetComboBoxModernArrow:
      part = 6, state = 1;
      break;
    case kQdWidgetComboBoxModernBody:
      part = 5, state = StandardState(s);
      break;
    case kQdWidgetComboBoxArrow:
      part = 1, state = StandardState(s);
      break;
    case kQdWidgetComboBoxField:
    case kQdWidgetTextField:
    case kQdWidgetListField:
    case kQdWidgetScrollingField:
    case kQdWidgetContentField:
      part = 1, state = TextFieldState(s);
      break;
    case kQdWidgetTabPane:
      part = 9, state = 1;
      break;
    case kQdWidgetTab:
      // Only an enabled hilited tab gets part 5. A disabled one keeps part 4 even when hilited,
      // and TabState gives it state 4.
      part = Has(s, kQdWidgetStateHilited) && !Has(s, kQdWidgetStateDisabled) ? 5 : 4;
      state = TabState(s);
      break;
    case kQdWidgetSpinUp:
    case kQdWidgetSpinDown:
      // Up and down become parts 1 and 2, which needs their type numbers to be adjacent.
      part = type - kQdWidgetSpinUp + 1, state = SpinArrowState(s);
      break;
    case kQdWidgetSpinLeft:
      // Left and right are not in type order: left is part 4 and right is part 3, so the
      // subtraction used for up and down would not work here.
      part = 4, state = SpinArrowState(s);
      break;
    case kQdWidgetSpinRight:
      part = 3, state = SpinArrowState(s);
      break;
    case kQdWidgetScrollbarTrackVertical:
      part = 7, state = TrackState(s);
      break;
    case kQdWidgetScrollbarTrackHorizontal:
      part = 4, state = TrackState(s);
      break;
    case kQdWidgetScrollbarArrowUp:
    case kQdWidgetScrollbarArrowDown:
    case kQdWidgetScrollbarArrowLeft:
    case kQdWidgetScrollbarArrowRight:
      // All four arrows share part 1, and the direction is carried by the state alone.
      part = 1, state = ScrollArrowState(type, s);
      break;
    case kQdWidgetScrollbarThumbVertical:
      part = 3, state = ThumbState(s);
      break;
    case kQdWidgetScrollbarThumbHorizontal:
      part = 2, state = ThumbState(s);
      break;
    case kQdWidgetScrollbarGripperVertical:
      part = 9, state = ThumbState(s);
      break;
    case kQdWidgetScrollbarGripperHorizontal:
      part = 8, state = ThumbState(s);
      break;
    case kQdWidgetHeader:
      part = 4, state = 1;
      break;
    case kQdWidgetList:
    case kQdWidgetListItem:
    case kQdWidgetTooltip:
      part = 1, state = 1;
      break;
    case kQdWidgetProgress:
    case kQdWidgetProgressBar:
      part = 1, state = PlainState(s);
      break;
    case kQdWidgetProgressBarVertical:
      part = 2, state = PlainState(s);
      break;
    case kQdWidgetProgressChunk:
      part = 3, state = PlainState(s);
      break;
    case kQdWidgetSliderTrackVertical:
      part = 2, state = TrackState(s);
      break;
    case kQdWidgetSliderTrackHorizontal:
      part = 1, state = TrackState(s);
      break;
    case kQdWidgetSliderThumbHorizontal:
      part = 4, state = SliderThumbState(s);
      break;
    case kQdWidgetSliderThumbVertical:
      part = 8, state = SliderThumbState(s);
      break;
    case kQdWidgetSpinPart:
      // The part arrives with 10 added, so 13 means part 3. Values up to 10 are refused, as the
      // unsigned subtraction would give 0 or wrap around.
      if (info.part <= 10) return false;
      part = info.part - 10, state = StandardState(s);
      break;
    default:
      // Group boxes are a range and cannot be a single case label, so they are handled here. They
      // share part 4 and the plain states with the vertical progress chunk, and every other type
      // is refused.
      if (type != kQdWidgetProgressChunkVertical && !IsGroupBox(type)) return false;
      part = 4, state = PlainState(s);
      break;
  }
  *r_part = part;
  *r_state = state;
  return true;
}
