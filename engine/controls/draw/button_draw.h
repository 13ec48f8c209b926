// The pieces of button drawing that the drawing steps share: the marks, menu indicators and
// frames (button_marks.cpp), the tab strip (button_tabs.cpp), and the text measures, all in the
// emulated looks. The draw operation itself is QdButton::draw (button_draw.cpp).
#pragma once

#include <stdint.h>

#include <initializer_list>

#include "engine/controls/button.h"
#include "engine/render/render.h"
#include "engine/stack/stack.h"

// The width of check and radio marks.
constexpr int32_t kQdButtonMarkWidth = 13;
inline int32_t QdButtonGetMarkWidth() {
  return kQdButtonMarkWidth;
}

// The mouse is pressed on the button (not selected for editing) and lies inside it.
bool QdButtonIsPressedInside(const QdButton *button);
// The widget types a button's pieces offer the native theme.
enum : uint32_t {
  kQdButtonWidgetCheckBox = 2,
  kQdButtonWidgetPushButton = 3,
  kQdButtonWidgetBevelButton = 4,
  kQdButtonWidgetRadioButton = 5,
  kQdButtonWidgetOptionMenu = 6,
  kQdButtonWidgetComboBox = 9,
  kQdButtonWidgetPulldownMenu = 13,
  kQdButtonWidgetTabPane = 14,
  kQdButtonWidgetTab = 15,
};
// The theme's record of the button drawn as that widget type: disabled, pressed inside,
// hilited, the pointer over it and the key focus.
QdWidgetInfo QdButtonGetThemeInfo(const QdButton *button, uint32_t type);
// Whether a native theme is loaded and supports the type in the area.
bool QdButtonThemeSupports(uint32_t type, const QdRectangle &area);
// The theme draws the piece as that widget type in the area (with the extra state bits and the
// part); false when there is no theme, it does not support the type or the drawing failed.
bool QdButtonDrawThemed(const QdButton *button, QdDrawContext *dc, uint32_t type,
                        const QdRectangle &area, uint32_t extraState = 0, uint32_t part = 0);

void QdButtonDrawCheckMark(QdButton *button, QdDrawContext *dc, const QdRectangle &r,
                           bool selectionLook);
void QdButtonDrawRadioMark(QdButton *button, QdDrawContext *dc, const QdRectangle &r,
                           bool selectionLook);
// Also narrows the label rectangle, which the caller set to the button rectangle.
void QdButtonDrawOptionIndicator(QdButton *button, QdDrawContext *dc, const QdRectangle &r,
                                 QdRectangle *io_label);
void QdButtonDrawPulldownFrame(QdButton *button, QdDrawContext *dc, const QdRectangle &r);
void QdButtonDrawCascadeArrow(QdButton *button, QdDrawContext *dc, const QdRectangle &r);
void QdButtonDrawComboFrame(QdButton *button, QdDrawContext *dc, const QdRectangle &r);
void QdButtonDrawPushButtonFrame(QdButton *button, QdDrawContext *dc, const QdRectangle &r);
void QdButtonDrawDefaultRing(QdButton *button, QdDrawContext *dc, const QdRectangle &q);
void QdButtonDrawRoundedOutline(QdButton *button, QdDrawContext *dc, const QdRectangle &f);
void QdButtonDrawPopupArrows(QdButton *button, QdDrawContext *dc, const QdRectangle &f);
// The row of tabs and the pane frame in the body rectangle.
void QdButtonDrawTabs(QdButton *button, QdDrawContext *dc, const QdRectangle &r);
// The loaded theme draws both tabs and their pane.
bool QdButtonThemeDrawsTabs();
// The tab under the pointer that the theme's tabs show hovered (from 0; -1 for none).
extern int32_t gButtonHoverTab;
// Tabs whose press is shown and picked at the release: the Macintosh look's, and a theme's
// that says it draws pressed tabs.
bool QdButtonTabsAreThemed();
// The theme draws the button as an item of its stack's menu bar (a pulldown of the group the
// stack names as its menu bar), or as an item or separator of a built menu; false without a
// theme, for other buttons, or when the theme declined.
bool QdButtonDrawThemedMenuBarItem(const QdButton *button, QdDrawContext *dc,
                                   const QdRectangle &dirty);
bool QdButtonDrawThemedMenuItem(const QdButton *button, QdDrawContext *dc,
                                const QdRectangle &dirty);

// The rectangle shrunk by `by` on every side (grown for a negative one), never below empty.
inline QdRectangle QdButtonInsetRect(QdRectangle r, int32_t by) {
  r.x = int16_t(r.x + by);
  r.y = int16_t(r.y + by);
  r.width = uint16_t(int32_t(r.width) - 2 * by > 0 ? int32_t(r.width) - 2 * by : 0);
  r.height = uint16_t(int32_t(r.height) - 2 * by > 0 ? int32_t(r.height) - 2 * by : 0);
  return r;
}
inline QdPoint QdButtonPoint(int32_t x, int32_t y) {
  return QdPoint{int16_t(x), int16_t(y)};
}
// An open polyline through the points.
inline void QdButtonDrawPolyline(QdDrawContext *dc, std::initializer_list<QdPoint> points) {
  dc->drawLines(points.begin(), uint16_t(points.size()), false);
}

// Text in the button's font, measured with the context's device transform.
float QdButtonFontAscent(QdButton *button);
float QdButtonFontDescent(QdButton *button);
int32_t QdButtonMeasure(QdButton *button, QdDrawContext *dc, QdStringRef text, uint32_t start,
                        uint32_t length);
