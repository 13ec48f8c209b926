// The words controls and the native theme speak: widget types and states, the widget info
// record a control fills, the part record a drawing context renders, and the fixed sizes of
// the themed menus. The table from a widget to its theme class, part and state lives here
// too, so that every backend draws the same part for the same widget.
#pragma once

#include <stdint.h>

#include "graphics/graphics.h"

enum : uint32_t {
  kQdWidgetCheckBox = 2,
  kQdWidgetPushButton = 3,
  kQdWidgetRadioButton = 5,
  kQdWidgetComboBoxModern = 6,
  kQdWidgetComboBoxModernArrow = 7,
  kQdWidgetComboBoxModernBody = 8,
  kQdWidgetComboBox = 9,
  kQdWidgetComboBoxArrow = 10,
  kQdWidgetComboBoxField = 11,
  kQdWidgetTextField = 12,
  kQdWidgetTabPane = 14,
  kQdWidgetTab = 15,
  kQdWidgetListField = 16,
  kQdWidgetScrollingField = 17,
  kQdWidgetContentField = 18,
  kQdWidgetSpinner = 19,
  kQdWidgetSpinUp = 20,
  kQdWidgetSpinDown = 21,
  kQdWidgetSpinLeft = 22,
  kQdWidgetSpinRight = 23,
  kQdWidgetScrollbar = 24,
  kQdWidgetScrollbarTrackVertical = 25,
  kQdWidgetScrollbarTrackHorizontal = 26,
  kQdWidgetScrollbarArrowUp = 27,
  kQdWidgetScrollbarArrowDown = 28,
  kQdWidgetScrollbarArrowLeft = 29,
  kQdWidgetScrollbarArrowRight = 30,
  kQdWidgetScrollbarThumbVertical = 31,
  kQdWidgetScrollbarThumbHorizontal = 32,
  kQdWidgetScrollbarGripperVertical = 33,
  kQdWidgetScrollbarGripperHorizontal = 34,
  kQdWidgetHeader = 36,
  kQdWidgetList = 37,
  kQdWidgetListItem = 41,
  kQdWidgetProgress = 44,
  kQdWidgetProgressBar = 45,
  kQdWidgetProgressBarVertical = 46,
  kQdWidgetProgressChunk = 47,
  kQdWidgetProgressChunkVertical = 48,
  kQdWidgetSlider = 49,
  kQdWidgetSliderTrackVertical = 50,
  kQdWidgetSliderTrackHorizontal = 51,
  kQdWidgetSliderThumbHorizontal = 52,
  kQdWidgetSliderThumbVertical = 53,
  kQdWidgetTooltip = 54,
  kQdWidgetGroupBox = 56,
  kQdWidgetGroupBoxLast = 59,
  kQdWidgetMenu = 60,
  kQdWidgetSpinPart = 61,
};

// Widget states.
enum : uint32_t {
  kQdWidgetStateDisabled = 0x1,
  kQdWidgetStatePressed = 0x2,
  kQdWidgetStateHilited = 0x4,
  kQdWidgetStateDefault = 0x8,
  kQdWidgetStateMouseOver = 0x10,
  kQdWidgetStateFocused = 0x20,
  // Read-only for text fields; the mouse over the control for scrollbar and spinner parts.
  kQdWidgetStateReadOnly = 0x40,
  kQdWidgetStateControlOver = 0x40,
};

enum : uint32_t {
  kQdWidgetAttributeVertical = 0x4000,
  kQdWidgetAttributeTabEdge = 0x8000,
  kQdWidgetAttributeTabLeftmost = 0x2000,
};

// Sub-parts of scrollbars, sliders and combo boxes.
enum : uint32_t {
  kQdWidgetPartNone = 0,
  kQdWidgetPartWhole = 1,
  kQdWidgetPartArrowFirst = 2,
  kQdWidgetPartArrowLast = 3,
  kQdWidgetPartTrackBefore = 4,
  kQdWidgetPartTrackAfter = 5,
  kQdWidgetPartThumb = 6,
  kQdWidgetPartButton = 7,
  kQdWidgetPartField = 8,
};

enum : uint32_t { kQdWidgetDataNone = 0, kQdWidgetDataScrollbar = 1, kQdWidgetDataRectangle = 4 };

// Rectangle kinds of a size query.
enum : uint32_t {
  kQdWidgetRectTrueSize = 7,
  kQdWidgetRectDrawSize = 8,
  kQdWidgetRectContent = 9,
  kQdWidgetRectLayout = 10,
};

struct QdScrollbarValues {
  double start, thumb_position, end, thumb_size;
};

struct QdWidgetInfo {
  uint32_t type = 0;
  uint32_t state = 0;
  uint32_t attributes = 0;
  uint32_t part = 0;
  uint32_t data_kind = kQdWidgetDataNone;
  // The scrollbar values or a rectangle, by the data kind.
  const void *data = nullptr;
  // The control, for the theme's own use.
  const void *object = nullptr;
};

// The theme classes widgets are drawn with, one per family of widgets.
enum QdThemeClass : uint32_t {
  kQdThemeClassNone,
  kQdThemeClassButton,
  kQdThemeClassEdit,
  kQdThemeClassTooltip,
  kQdThemeClassProgress,
  kQdThemeClassScrollbar,
  kQdThemeClassSpin,
  kQdThemeClassTab,
  kQdThemeClassListview,
  kQdThemeClassCombobox,
  kQdThemeClassHeader,
  kQdThemeClassTrackbar,
  kQdThemeClassMenu,
  kQdThemeClassSpinPart,
};

// Parts of the menu class.
enum : uint32_t {
  kQdMenuPartBarBackground = 7,
  kQdMenuPartBarItem = 8,
  kQdMenuPartPopupBackground = 9,
  kQdMenuPartPopupBorders = 10,
  kQdMenuPartCheck = 11,
  kQdMenuPartCheckBackground = 12,
  kQdMenuPartGutter = 13,
  kQdMenuPartPopupItem = 14,
  kQdMenuPartSeparator = 15,
  kQdMenuPartSubmenuArrow = 16,
};

// The themed menus' fixed sizes, in pixels.
enum : int32_t {
  kQdThemeMenuBorder = 3,
  kQdThemeMenuGutterWidth = 28,
  kQdThemeMenuCheckWidth = 22,
  kQdThemeMenuSubmenuArrowWidth = 17,
};

// One part as a drawing context renders it: the class, its part and state, where it goes and
// what it is clipped to, and optionally a rectangle left out (the gap of a group box's label).
struct QdThemePart {
  QdThemeClass theme_class = kQdThemeClassNone;
  uint32_t part = 0;
  uint32_t state = 0;
  QdRectangle rect = {};
  QdRectangle clip = {};
  bool has_excluded = false;
  QdRectangle excluded = {};
};

// The class a widget type is drawn with; none for types the theme does not know.
QdThemeClass QdThemeClassOfWidget(uint32_t type);
// The part and state of a widget; false when the type has none (it is neither drawn nor
// sized). Composites (combo boxes, spinners, scrollbars, sliders) answer part 0, state 0.
bool QdThemeGetPartAndState(const QdWidgetInfo &info, uint32_t *r_part, uint32_t *r_state);
