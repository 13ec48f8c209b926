// The tab strip of a tabbed button: a row of tabs along the top edge, the one numbered
// menuHistory drawn in front and joined to the pane below. A native theme that knows tabs and
// panes draws both; otherwise Windows and Motif share one look and the Macintosh look has its
// own slanted tabs.
#include <math.h>

#include <algorithm>
#include <initializer_list>

#include "engine/controls/draw/button_draw.h"

namespace {

constexpr QdColor kGrey70 = {0x7070, 0x7070, 0x7070};

// Tells whether a colour or pattern is found for the shadow slot on the button. Without one, the
// tabs behind the current one are filled with the background slot.
bool OwnShadow(const QdButton *button) {
  uint16_t index;
  return button->getColorIndex(kQdColorSlotShadow, &index) ||
         button->getPatternIndex(kQdColorSlotShadow, &index);
}

// A tab's label: its line, whether it is a disabled tab (its "(" is not shown), the range
// shown and that range's width.
struct TabLabel {
  QdStringRef line;
  bool disabled;
  // Start and length within line, so the "(" is skipped without making a second string.
  QdTextRange shown;
  int32_t width;
};

// The index i counts from 0. The length is tested before the first character is read, so an empty
// line is an enabled tab with an empty label. A line "(Print" gives a disabled tab with the range
// {1, 5}, and the width is measured over that range alone.
TabLabel TabLabelOf(QdButton *button, QdDrawContext *dc, uint32_t i) {
  QdStringRef line = button->tabs[i].get();
  const uint32_t length = QdStringGetLength(line);
  const bool disabled = length != 0 && QdStringGetCharAtIndex(line, 0) == '(';
  const uint32_t skip = disabled ? 1 : 0;
  return {line,
          disabled,
          {skip, length - skip},
          QdButtonMeasure(button, dc, line, skip, length - skip)};
}

// The disabled or enabled text of a tab at its baseline, in the Windows look's colours.
void DrawThemedTabText(QdButton *button, QdDrawContext *dc, float x, int32_t baseline,
                       QdStringRef line, const QdTextRange &range, bool disabled) {
  // Disabled text is drawn twice for an etched look: a copy in the top colour one pixel lower,
  // then the text in the bottom colour over it. In the other order the light copy would cover the
  // text.
  if (disabled) {
    QdObjectSetDrawColor(button, dc, kQdColorSlotTop, false);
    dc->drawTextChars(x, int16_t(baseline + 1), line, range, button->getFont(), false, 0, 0);
    QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
  } else {
    QdObjectSetDrawColor(button, dc, 13, false);
  }
  dc->drawTextChars(x, int16_t(baseline), line, range, button->getFont(), false, 0, 0);
}

// The theme's tabs over its pane. The pane is drawn just before the tab it opens under (the
// current one, or the first when the theme joins the pane to the first tab), so that tab lies
// over the pane's edge; with no current tab the pane comes first, unbroken.
void DrawThemedTabs(QdButton *button, QdDrawContext *dc, const QdRectangle &r) {
  const float a = QdButtonFontAscent(button), d = QdButtonFontDescent(button), l = 0;
  const int32_t T = int32_t(ceilf(a + d));
  int32_t H = T + 4;
  // The baseline is worked out from the text height plus 4, before H may be replaced by the
  // theme's metric, so a theme with taller tabs does not move it. With an ascent of 11.2 and a
  // descent of 2.6, T is 14, H is 18 and the baseline is r.y + 2 + 12.
  const int32_t B0 = int32_t(float((H - T + 1) / 2 + r.y) + ceilf(a + l));
  const int32_t m0 = gTheme->getMetric(0), m1 = gTheme->getMetric(1), m2 = gTheme->getMetric(2);
  if (gTheme->getMetric(17) != 0) H = gTheme->getMetric(17);
  // How far below the top of the strip the pane begins: half the tab height if the theme's
  // property 4 is set, otherwise the text height plus 4.
  const int32_t Q = gTheme->getThemePropBool(4) ? H >> 1 : T + 4;
  const bool paneOnFirst = gTheme->getThemePropBool(3);
  const bool showPressed = gTheme->getThemePropBool(2);
  const bool buttonDisabled = button->getFlag(kQdObjectFlagDisabled);
  const uint32_t n = uint32_t(button->tabs.size());
  const uint32_t current = button->menuHistory;
  const bool inside =
      button->mouseInside &&
      QdRectangleContainsPoint(button->rect, button->lastMouseX, button->lastMouseY);
  const uint32_t start = uint32_t(gTheme->getMetric(4));
  // 0xFFFF stands for no tab, here and for the hovered one. The pressed tab is used only if the
  // theme's property 2 is set.
  const uint32_t pressed =
      showPressed && (button->state & kQdObjectStatePressed) != 0 ? gButtonPressTab : 0xFFFF;
  // The hovered tab counts only while the pointer is inside the button, so an index left over from
  // earlier has no effect.
  const uint32_t under = inside && gButtonHoverTab >= 0 ? uint32_t(gButtonHoverTab) : 0xFFFF;
  QdDrawContextThemeSink sink(dc);
  const QdRectangle pane = {r.x, int16_t(r.y + Q),
                            uint16_t(std::max<int32_t>(0, int32_t(r.width) - 1)),
                            uint16_t(std::max<int32_t>(0, int32_t(r.height) - Q - 1))};
  auto drawPane = [&](int32_t gapX, int32_t gapWidth) {
    QdWidgetInfo info = QdButtonGetThemeInfo(button, kQdButtonWidgetTabPane);
    // Replaces the state taken from the button, so the pane does not light up when the button is
    // pressed or under the mouse.
    info.state = buttonDisabled ? uint32_t(kQdWidgetStateDisabled) : 0u;
    const QdRectangle gap = {int16_t(gapX), 0, uint16_t(std::max(0, gapWidth)), 0};
    // The gap goes to the theme by pointer, so it must outlive the drawWidget call in this block.
    // With no width no gap is passed, and the pane's edge stays whole.
    if (gapWidth > 0) {
      info.data_kind = kQdWidgetDataRectangle;
      info.data = &gap;
    }
    gTheme->drawWidget(&sink, info, pane);
  };
  // The current tab is numbered from 1, so 0 or a number past the last tab means there is none.
  const bool paneJoinsATab = paneOnFirst ? n != 0 : current >= 1 && current <= n;
  if (!paneJoinsATab) drawPane(0, 0);
  int32_t x = r.x + int32_t(start);
  for (uint32_t i = 0; i < n; ++i) {
    const TabLabel label = TabLabelOf(button, dc, i);
    QdStringRef line = label.line;
    const bool disabledTab = label.disabled;
    const int32_t wide = label.width + m2 + m1;
    const bool isCurrent = i + 1 == current;
    // The gap is measured from the pane's left edge. When the pane is drawn before the first tab
    // and another tab is current, it gets no gap.
    if (paneJoinsATab && (paneOnFirst ? i == 0 : isCurrent))
      drawPane(isCurrent ? x - r.x : 0, isCurrent ? wide : 0);
    QdWidgetInfo info = QdButtonGetThemeInfo(button, kQdButtonWidgetTab);
    // The state is set afresh for each tab, since QdButtonGetThemeInfo describes the button as a
    // whole.
    info.state = disabledTab || buttonDisabled ? uint32_t(kQdWidgetStateDisabled) : 0u;
    int32_t top = 0;
    if (isCurrent) {
      info.state |= kQdWidgetStateHilited;
    } else {
      if (i == pressed)
        info.state |= kQdWidgetStateMouseOver | kQdWidgetStatePressed;
      else if (i == under)
        info.state |= kQdWidgetStateMouseOver;
      // Tabs that are not current start lower by this metric and lose the same from their height,
      // so the bottoms of the row stay level. The text moves down with them.
      top = gTheme->getMetric(3);
    }
    // These bits mark a tab's place. As i counts from 0 and current from 1, i == current is the
    // tab just right of the current one and i + 2 == current the one just left of it. With current
    // 2 these are indexes 2 and 0. The test for 0 keeps the first tab from being marked when there
    // is no current tab.
    if (current != 0 && i == current) info.attributes |= 0x2000;
    if (i + 2 == current) info.attributes |= 0x4000;
    if (i == 0) info.attributes |= 0x208000;
    if (i + 1 == n) info.attributes |= 0x400000;
    const QdRectangle tab = {int16_t(x), int16_t(r.y + top), uint16_t(std::max(0, wide)),
                             uint16_t(std::max(0, H - top))};
    gTheme->drawWidget(&sink, info, tab);
    DrawThemedTabText(button, dc, float(x + m2), B0 + top, line, label.shown,
                      disabledTab || buttonDisabled);
    // The next tab begins m0 pixels before this one ends. With a label of 40, paddings of 8 and 6
    // and an overlap of 2, the tab is 54 wide and the next starts 52 further on.
    x += wide - m0;
  }
}

}  // namespace

// The tab under the pointer, counted from 0, or -1 for none. Themed drawing reads it for the
// mouse-over look; the emulated looks do not.
int32_t gButtonHoverTab = -1;

// True where a pressed tab has a look of its own: in the Macintosh look when no theme is loaded,
// or with a theme that supports tabs and sets property 2, the same property DrawThemedTabs asks
// before it shows a press.
bool QdButtonTabsAreThemed() {
  if (gTheme == nullptr) return gLookAndFeel == kQdLookMacintosh;
  return QdButtonThemeSupports(kQdButtonWidgetTab, {0, 0, 1, 1}) && gTheme->getThemePropBool(2);
}

// Both widgets must be supported. If either is missing, the emulated look draws tabs and pane
// together, so a themed tab never meets a drawn pane. The 1-by-1 area is just a probe.
bool QdButtonThemeDrawsTabs() {
  return QdButtonThemeSupports(kQdButtonWidgetTab, {0, 0, 1, 1}) &&
         QdButtonThemeSupports(kQdButtonWidgetTabPane, {0, 0, 1, 1});
}

void QdButtonDrawTabs(QdButton *button, QdDrawContext *dc, const QdRectangle &body) {
  if (QdButtonThemeDrawsTabs()) {
    DrawThemedTabs(button, dc, body);
    return;
  }
  QdRectangle r = body;
  const float a = QdButtonFontAscent(button), d = QdButtonFontDescent(button), l = 0;
  int32_t T = int32_t(ceilf(a + d));
  const int32_t H = T + 4;
  const int32_t B0 = int32_t(float((H - T + 1) / 2 + r.y) + ceilf(a + l));
  const bool mac = gLookAndFeel == kQdLookMacintosh;
  const bool motif = gLookAndFeel == kQdLookMotif;
  // Macintosh tabs are 2 pixels lower in height. The baseline was worked out before this, so the
  // text keeps its place.
  if (mac) T -= 2;
  int32_t x = r.x + 2;
  const uint32_t n = uint32_t(button->tabs.size());
  const uint32_t current = button->menuHistory;
  // The pressed tab shows only under the Macintosh look, while the press stays on its tab.
  const uint32_t pressed =
      mac && (button->state & kQdObjectStatePressed) != 0 ? gButtonPressTab : 0xFFFF;
  int32_t gapX = 0, gapWidth = 0;
  bool hasGap = false;
  QdPoint currentP0 = QdButtonPoint(r.x, r.y + T),
          currentP7 = QdButtonPoint(r.x + r.width - 1, r.y + T);
  for (uint32_t i = 0; i < n; ++i) {
    const TabLabel label = TabLabelOf(button, dc, i);
    QdStringRef line = label.line;
    const bool disabledTab = label.disabled;
    const int32_t W = label.width;
    const bool isCurrent = i + 1 == current;
    const int32_t Y = r.y;
    int32_t textX, textOffset = 0;
    if (!mac) {
      // The current tab keeps the background colour, to match the pane it opens into; the others
      // take the shadow slot if the button sets it.
      QdObjectSetDrawColor(button, dc,
                           !isCurrent && OwnShadow(button) ? kQdColorSlotShadow : kQdColorSlotBack,
                           false);
      if (isCurrent)
        dc->fillRect({int16_t(x + 1), int16_t(Y + 1), uint16_t(W + 16), uint16_t(T + 2)}, false);
      else
        dc->fillRect(
            {int16_t(x + 3), int16_t(Y + 2), uint16_t(W + 7), uint16_t(std::max(0, T - 3))}, false);
      if (isCurrent) {
        QdObjectSetDrawColor(button, dc, kQdColorSlotTop, false);
        QdButtonDrawPolyline(dc, {QdButtonPoint(x, Y + T), QdButtonPoint(x, Y + 2),
                                  QdButtonPoint(x + 2, Y), QdButtonPoint(x + W + 12, Y)});
        QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
        QdButtonDrawPolyline(dc,
                             {QdButtonPoint(x + W + 13, Y + 2), QdButtonPoint(x + W + 13, Y + T)});
        dc->setForeground(dc->getBlack());
        QdButtonDrawPolyline(dc,
                             {QdButtonPoint(x + W + 13, Y + 1), QdButtonPoint(x + W + 14, Y + 2),
                              QdButtonPoint(x + W + 14, Y + T)});
        // The pane's top line will stop at x and go on at x + W + 15, just after the current tab's
        // black right edge at x + W + 14.
        gapX = x;
        gapWidth = W + 14;
        hasGap = true;
      } else {
        // The tabs behind begin 2 pixels lower than the current one, and their text moves down by
        // as much.
        textOffset = 2;
        // Next to the current tab the shared edge is left out, because both would fall on the same
        // column. If the tab on the left is current with a width of 40, its black edge is at x +
        // 54; this tab starts at x + 52 and would draw its left edge 2 pixels in, on x + 54 again.
        const bool leftCurrent = i == current && current != 0;
        const bool rightCurrent = i + 2 == current;
        QdObjectSetDrawColor(button, dc, kQdColorSlotTop, false);
        if (leftCurrent)
          QdButtonDrawPolyline(dc, {QdButtonPoint(x + 3, Y + 3), QdButtonPoint(x + 4, Y + 2),
                                    QdButtonPoint(x + W + 11, Y + 2)});
        else
          QdButtonDrawPolyline(dc, {QdButtonPoint(x + 2, Y + T - 1), QdButtonPoint(x + 2, Y + 4),
                                    QdButtonPoint(x + 4, Y + 2), QdButtonPoint(x + W + 11, Y + 2)});
        if (!rightCurrent) {
          QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
          QdButtonDrawPolyline(
              dc, {QdButtonPoint(x + W + 12, Y + 4), QdButtonPoint(x + W + 12, Y + T - 1)});
          dc->setForeground(dc->getBlack());
          QdButtonDrawPolyline(dc,
                               {QdButtonPoint(x + W + 12, Y + 3), QdButtonPoint(x + W + 13, Y + 4),
                                QdButtonPoint(x + W + 13, Y + T - 1)});
        }
      }
      textX = x + 8;
    } else {
      // How far each side slants: a T of 12 gives 3 pixels. The foot is 2 * k + W + 10 wide, so a
      // label of 40 makes a tab 56 pixels wide at the bottom.
      const int32_t k = (T - 2) / 3;
      QdPoint p[8] = {
          QdButtonPoint(x, Y + T + 2),          QdButtonPoint(x + k, Y + 3),
          QdButtonPoint(x + k + 2, Y + 1),      QdButtonPoint(x + k + 4, Y),
          QdButtonPoint(x + k + W + 6, Y),      QdButtonPoint(x + k + W + 8, Y + 1),
          QdButtonPoint(x + k + W + 10, Y + 3), QdButtonPoint(x + 2 * k + W + 10, Y + T + 2)};
      if (isCurrent)
        QdObjectSetDrawColor(button, dc, kQdColorSlotBack, false);
      else if (i == pressed)
        dc->setForeground(kGrey70);
      else
        QdObjectSetDrawColor(button, dc, kQdColorSlotShadow, false);
      dc->setFillStyle(0, nullptr, 0, 0);
      dc->fillPolygon(p, 8);
      // The fill reached 2 pixels below the pane's top edge; for the outline the feet are pulled
      // up to that edge. The eight points are not closed, so no line runs along the foot and the
      // current tab stays open to the pane.
      p[0].y = int16_t(Y + T);
      p[7].y = int16_t(Y + T);
      dc->setForeground(dc->getBlack());
      dc->drawLines(p, 8, false);
      if (isCurrent) {
        // The pane is drawn after the loop, so the feet of the current tab are kept for its
        // outline to start and end at.
        currentP0 = p[0];
        currentP7 = p[7];
        hasGap = true;
      } else {
        QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
        QdButtonDrawPolyline(
            dc, {QdButtonPoint(x + 1, Y + T), QdButtonPoint(x + k + 1, Y + 3),
                 QdButtonPoint(x + k + 2, Y + 2), QdButtonPoint(x + k + 4, Y + 1),
                 QdButtonPoint(x + k + W + 5, Y + 1), QdButtonPoint(x + k + W + 7, Y + 2),
                 QdButtonPoint(x + k + W + 9, Y + 3), QdButtonPoint(x + 2 * k + W + 9, Y + T)});
      }
      QdObjectSetDrawColor(button, dc, kQdColorSlotTop, false);
      QdButtonDrawPolyline(dc, {QdButtonPoint(x + 2, Y + T), QdButtonPoint(x + k + 1, Y + 5),
                                QdButtonPoint(x + k + 3, Y + 3), QdButtonPoint(x + k + 4, Y + 2),
                                QdButtonPoint(x + k + W + 6, Y + 2)});
      textX = x + (T >> 1) + 2;
    }
    // The label.
    const QdTextRange range = label.shown;
    const bool disabled = disabledTab || button->getFlag(kQdObjectFlagDisabled);
    if (disabled) {
      if (motif) {
        QdObjectSetDrawColor(button, dc, 0, false);
        const uint8_t opacity = dc->getOpacity();
        // Motif shows disabled text at about half opacity instead of etching it.
        dc->setOpacity(127);
        dc->drawTextChars(float(textX), int16_t(B0 + textOffset), line, range, button->getFont(),
                          false, 0, 0);
        // The later tabs and the pane are drawn at the opacity the strip began with.
        dc->setOpacity(opacity);
        dc->setFillStyle(0, nullptr, 0, 0);
      } else if (mac) {
        dc->setForeground(dc->getGray());
        dc->setFillStyle(0, nullptr, 0, 0);
        dc->drawTextChars(float(textX), int16_t(B0 + textOffset), line, range, button->getFont(),
                          false, 0, 0);
      } else {
        QdObjectSetDrawColor(button, dc, kQdColorSlotTop, false);
        dc->drawTextChars(float(textX), int16_t(B0 + textOffset + 1), line, range,
                          button->getFont(), false, 0, 0);
        QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
        dc->drawTextChars(float(textX), int16_t(B0 + textOffset), line, range, button->getFont(),
                          false, 0, 0);
      }
    } else {
      // Slot 14 replaces 13 for the pressed Macintosh tab, whose face is dark grey.
      QdObjectSetDrawColor(button, dc, mac && i == pressed ? 14 : 13, false);
      dc->drawTextChars(float(textX), int16_t(B0 + textOffset), line, range, button->getFont(),
                        false, 0, 0);
    }
    // The step to the next tab. In the Macintosh look a T of 12 and a label of 40 give 40 + 8 + 9
    // = 57, so neighbouring feet just meet. In the other looks the next tab starts 12 past the
    // label's width, and its left edge comes just right of this tab's black edge.
    x += mac ? W + (2 * T) / 3 + 9 : W + 12;
  }
  // The pane.
  if (!mac) {
    // r now becomes the pane. This has to wait until the loop is done, as the tabs are placed from
    // r.y.
    r.y = int16_t(r.y + T);
    r.height = uint16_t(std::max<int32_t>(0, int32_t(r.height) - T));
    const int32_t right = r.x + r.width, bottom = r.y + r.height;
    QdObjectSetDrawColor(button, dc, kQdColorSlotTop, false);
    // The light top edge is drawn in two pieces round the current tab, so that the tab and the
    // pane look like one surface.
    if (hasGap) {
      QdButtonDrawPolyline(dc, {QdButtonPoint(r.x + 2, bottom - 2), QdButtonPoint(r.x + 2, r.y),
                                QdButtonPoint(gapX, r.y)});
      QdButtonDrawPolyline(
          dc, {QdButtonPoint(gapX + gapWidth + 1, r.y), QdButtonPoint(right - 2, r.y)});
    } else {
      QdButtonDrawPolyline(dc, {QdButtonPoint(r.x + 2, bottom - 2), QdButtonPoint(r.x + 2, r.y),
                                QdButtonPoint(right - 2, r.y)});
    }
    QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
    QdButtonDrawPolyline(dc,
                         {QdButtonPoint(r.x + 2, bottom - 2), QdButtonPoint(right - 2, bottom - 2),
                          QdButtonPoint(right - 2, r.y + 1)});
    // The black line lies one pixel outside the bottom-coloured one, along the bottom and the
    // right, which gives the pane its raised edge.
    dc->setForeground(dc->getBlack());
    QdButtonDrawPolyline(dc,
                         {QdButtonPoint(r.x + 1, bottom - 1), QdButtonPoint(right - 1, bottom - 1),
                          QdButtonPoint(right - 1, r.y + 1)});
    return;
  }
  // Without a current tab the Macintosh pane runs its top edge unbroken along the row's foot.
  const int32_t Bot = r.y + r.height - 1, Rt = r.x + r.width - 1;
  const QdPoint p0 = currentP0, p7 = currentP7;
  dc->setForeground(dc->getBlack());
  dc->setFillStyle(0, nullptr, 0, 0);
  // The outline starts at the current tab's left foot, goes round by the left, bottom and right
  // sides and ends at its right foot. The stretch between the feet is not drawn, so the tab opens
  // into the pane.
  QdButtonDrawPolyline(
      dc, {QdButtonPoint(p0.x, p0.y), QdButtonPoint(r.x, p0.y), QdButtonPoint(r.x, Bot),
           QdButtonPoint(Rt, Bot), QdButtonPoint(Rt, p7.y), QdButtonPoint(p7.x, p7.y)});
  QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
  // This line and the next lie one and two pixels inside the outline. Both feet are at the same
  // height, so p7.y serves for either end.
  QdButtonDrawPolyline(dc, {QdButtonPoint(p0.x + 1, p7.y + 1), QdButtonPoint(r.x + 1, p7.y + 1),
                            QdButtonPoint(r.x + 1, Bot - 1), QdButtonPoint(Rt - 1, Bot - 1),
                            QdButtonPoint(Rt - 1, p7.y + 1), QdButtonPoint(p7.x, p7.y + 1)});
  QdObjectSetDrawColor(button, dc, kQdColorSlotTop, false);
  QdButtonDrawPolyline(dc, {QdButtonPoint(p0.x + 1, p7.y + 2), QdButtonPoint(r.x + 2, p7.y + 2),
                            QdButtonPoint(r.x + 2, Bot - 2), QdButtonPoint(Rt - 2, Bot - 2),
                            QdButtonPoint(Rt - 2, p7.y + 2), QdButtonPoint(p7.x, p7.y + 2)});
}
