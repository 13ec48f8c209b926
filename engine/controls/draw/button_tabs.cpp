// The tab strip of a tabbed button: a row of tabs along the top edge, the one numbered
// menuHistory drawn in front and joined to the pane below. Windows and Motif share one look;
// the Macintosh look has its own slanted tabs.
#include <math.h>

#include <algorithm>
#include <initializer_list>

#include "engine/controls/draw/button_draw.h"

namespace {

constexpr QdColor kGrey70 = {0x7070, 0x7070, 0x7070};

QdPoint P(int32_t x, int32_t y) {
  return QdPoint{int16_t(x), int16_t(y)};
}

void Lines(QdDrawContext *dc, std::initializer_list<QdPoint> points) {
  dc->drawLines(points.begin(), uint16_t(points.size()), false);
}

bool OwnShadow(const QdButton *button) {
  uint16_t index;
  return button->getColorIndex(kQdColorSlotShadow, &index) ||
         button->getPatternIndex(kQdColorSlotShadow, &index);
}

}  // namespace

void QdButtonDrawTabs(QdButton *button, QdDrawContext *dc, const QdRectangle &body) {
  QdRectangle r = body;
  const float a = QdButtonFontAscent(button), d = QdButtonFontDescent(button), l = 0;
  int32_t T = int32_t(ceilf(a + d));
  const int32_t H = T + 4;
  const int32_t B0 = int32_t(float((H - T + 1) / 2 + r.y) + ceilf(a + l));
  const bool mac = gLookAndFeel == kQdLookMacintosh;
  const bool motif = gLookAndFeel == kQdLookMotif;
  if (mac) T -= 2;
  int32_t x = r.x + 2;
  const uint32_t n = uint32_t(button->tabs.size());
  const uint32_t current = button->menuHistory;
  // The pressed tab shows only under the Macintosh look, while the press stays on its tab.
  const uint32_t pressed =
      mac && (button->state & kQdObjectStatePressed) != 0 ? gButtonPressTab : 0xFFFF;
  int32_t gapX = 0, gapWidth = 0;
  bool hasGap = false;
  QdPoint currentP0 = P(r.x, r.y + T), currentP7 = P(r.x + r.width - 1, r.y + T);
  for (uint32_t i = 0; i < n; ++i) {
    QdStringRef line = button->tabs[i].get();
    const uint32_t length = QdStringGetLength(line);
    const bool disabledTab = length != 0 && QdStringGetCharAtIndex(line, 0) == '(';
    const uint32_t start = disabledTab ? 1 : 0;
    const int32_t W = QdButtonMeasure(button, dc, line, start, length - start);
    const bool isCurrent = i + 1 == current;
    const int32_t Y = r.y;
    int32_t textX, textOffset = 0;
    if (!mac) {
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
        Lines(dc, {P(x, Y + T), P(x, Y + 2), P(x + 2, Y), P(x + W + 12, Y)});
        QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
        Lines(dc, {P(x + W + 13, Y + 2), P(x + W + 13, Y + T)});
        dc->setForeground(dc->getBlack());
        Lines(dc, {P(x + W + 13, Y + 1), P(x + W + 14, Y + 2), P(x + W + 14, Y + T)});
        gapX = x;
        gapWidth = W + 14;
        hasGap = true;
      } else {
        textOffset = 2;
        const bool leftCurrent = i == current && current != 0;
        const bool rightCurrent = i + 2 == current;
        QdObjectSetDrawColor(button, dc, kQdColorSlotTop, false);
        if (leftCurrent)
          Lines(dc, {P(x + 3, Y + 3), P(x + 4, Y + 2), P(x + W + 11, Y + 2)});
        else
          Lines(dc, {P(x + 2, Y + T - 1), P(x + 2, Y + 4), P(x + 4, Y + 2), P(x + W + 11, Y + 2)});
        if (!rightCurrent) {
          QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
          Lines(dc, {P(x + W + 12, Y + 4), P(x + W + 12, Y + T - 1)});
          dc->setForeground(dc->getBlack());
          Lines(dc, {P(x + W + 12, Y + 3), P(x + W + 13, Y + 4), P(x + W + 13, Y + T - 1)});
        }
      }
      textX = x + 8;
    } else {
      const int32_t k = (T - 2) / 3;
      QdPoint p[8] = {P(x, Y + T + 2),          P(x + k, Y + 3),
                      P(x + k + 2, Y + 1),      P(x + k + 4, Y),
                      P(x + k + W + 6, Y),      P(x + k + W + 8, Y + 1),
                      P(x + k + W + 10, Y + 3), P(x + 2 * k + W + 10, Y + T + 2)};
      if (isCurrent)
        QdObjectSetDrawColor(button, dc, kQdColorSlotBack, false);
      else if (i == pressed)
        dc->setForeground(kGrey70);
      else
        QdObjectSetDrawColor(button, dc, kQdColorSlotShadow, false);
      dc->setFillStyle(0, nullptr, 0, 0);
      dc->fillPolygon(p, 8);
      p[0].y = int16_t(Y + T);
      p[7].y = int16_t(Y + T);
      dc->setForeground(dc->getBlack());
      dc->drawLines(p, 8, false);
      if (isCurrent) {
        currentP0 = p[0];
        currentP7 = p[7];
        hasGap = true;
      } else {
        QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
        Lines(dc, {P(x + 1, Y + T), P(x + k + 1, Y + 3), P(x + k + 2, Y + 2), P(x + k + 4, Y + 1),
                   P(x + k + W + 5, Y + 1), P(x + k + W + 7, Y + 2), P(x + k + W + 9, Y + 3),
                   P(x + 2 * k + W + 9, Y + T)});
      }
      QdObjectSetDrawColor(button, dc, kQdColorSlotTop, false);
      Lines(dc, {P(x + 2, Y + T), P(x + k + 1, Y + 5), P(x + k + 3, Y + 3), P(x + k + 4, Y + 2),
                 P(x + k + W + 6, Y + 2)});
      textX = x + (T >> 1) + 2;
    }
    // The label.
    const QdTextRange range = {start, length - start};
    const bool disabled = disabledTab || button->getFlag(kQdObjectFlagDisabled);
    if (disabled) {
      if (motif) {
        QdObjectSetDrawColor(button, dc, 0, false);
        const uint8_t opacity = dc->getOpacity();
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
      QdObjectSetDrawColor(button, dc, mac && i == pressed ? 14 : 13, false);
      dc->drawTextChars(float(textX), int16_t(B0 + textOffset), line, range, button->getFont(),
                        false, 0, 0);
    }
    x += mac ? W + (2 * T) / 3 + 9 : W + 12;
  }
  // The pane.
  if (!mac) {
    r.y = int16_t(r.y + T);
    r.height = uint16_t(std::max<int32_t>(0, int32_t(r.height) - T));
    const int32_t right = r.x + r.width, bottom = r.y + r.height;
    QdObjectSetDrawColor(button, dc, kQdColorSlotTop, false);
    if (hasGap) {
      Lines(dc, {P(r.x + 2, bottom - 2), P(r.x + 2, r.y), P(gapX, r.y)});
      Lines(dc, {P(gapX + gapWidth + 1, r.y), P(right - 2, r.y)});
    } else {
      Lines(dc, {P(r.x + 2, bottom - 2), P(r.x + 2, r.y), P(right - 2, r.y)});
    }
    QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
    Lines(dc, {P(r.x + 2, bottom - 2), P(right - 2, bottom - 2), P(right - 2, r.y + 1)});
    dc->setForeground(dc->getBlack());
    Lines(dc, {P(r.x + 1, bottom - 1), P(right - 1, bottom - 1), P(right - 1, r.y + 1)});
    return;
  }
  // Without a current tab the Macintosh pane runs its top edge unbroken along the row's foot.
  const int32_t Bot = r.y + r.height - 1, Rt = r.x + r.width - 1;
  const QdPoint p0 = currentP0, p7 = currentP7;
  dc->setForeground(dc->getBlack());
  dc->setFillStyle(0, nullptr, 0, 0);
  Lines(dc, {P(p0.x, p0.y), P(r.x, p0.y), P(r.x, Bot), P(Rt, Bot), P(Rt, p7.y), P(p7.x, p7.y)});
  QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
  Lines(dc, {P(p0.x + 1, p7.y + 1), P(r.x + 1, p7.y + 1), P(r.x + 1, Bot - 1), P(Rt - 1, Bot - 1),
             P(Rt - 1, p7.y + 1), P(p7.x, p7.y + 1)});
  QdObjectSetDrawColor(button, dc, kQdColorSlotTop, false);
  Lines(dc, {P(p0.x + 1, p7.y + 2), P(r.x + 2, p7.y + 2), P(r.x + 2, Bot - 2), P(Rt - 2, Bot - 2),
             P(Rt - 2, p7.y + 2), P(p7.x, p7.y + 2)});
}
