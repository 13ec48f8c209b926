// The pieces of button drawing that the drawing steps share: the marks, menu indicators and
// frames (button_marks.cpp), the tab strip (button_tabs.cpp), and the text measures, all in the
// emulated looks. The draw operation itself is QdButton::draw (button_draw.cpp).
#pragma once

#include <stdint.h>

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

// Text in the button's font, measured with the context's device transform.
float QdButtonFontAscent(QdButton *button);
float QdButtonFontDescent(QdButton *button);
int32_t QdButtonMeasure(QdButton *button, QdDrawContext *dc, QdStringRef text, uint32_t start,
                        uint32_t length);
