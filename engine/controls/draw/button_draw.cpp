// Drawing a button in the emulated looks: the layer, the body rectangle, the background and
// border of its style, the default ring, the label lines with the mnemonic underline and the
// accelerator text, the marks, the icon and the focus rectangle; and the button's shape and
// the redraw rule for pressed and armed changes. Themed drawing is the native theme's; without
// one (headless) every button draws through these steps.
#include "engine/controls/draw/button_draw.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "engine/image/image.h"
#include "engine/text/text.h"

namespace {

// The area of an icon placed by gravity: the button rectangle less the margins and the border
// width on each side; an edge pair that crosses gives width 0 at the mean of the two.
QdRectangle IconArea(const QdRectangle &rect, int32_t left_margin, int32_t top_margin,
                     int32_t right_margin, int32_t bottom_margin, int32_t border) {
  const int32_t left = rect.x + left_margin + border;
  const int32_t right = rect.x + int32_t(rect.width) - right_margin - border;
  const int32_t top = rect.y + top_margin + border;
  const int32_t bottom = rect.y + int32_t(rect.height) - bottom_margin - border;
  QdRectangle area;
  area.x = int16_t(left < right ? left : (left + right) / 2);
  area.width = uint16_t(left < right ? right - left : 0);
  area.y = int16_t(top < bottom ? top : (top + bottom) / 2);
  area.height = uint16_t(top < bottom ? bottom - top : 0);
  return area;
}

bool IsWindowsLook() {
  return gLookAndFeel == kQdLookWindows95 || gLookAndFeel == kQdLookAppearanceManager;
}

// The lines of a label: the text split at line feeds.
std::vector<QdTextRange> SplitLines(QdStringRef text) {
  std::vector<QdTextRange> lines;
  const uint32_t length = QdStringGetLength(text);
  uint32_t start = 0;
  for (uint32_t i = 0; i <= length; ++i) {
    if (i == length || QdStringGetCharAtIndex(text, i) == '\n') {
      lines.push_back({start, i - start});
      start = i + 1;
    }
  }
  return lines;
}

int32_t RoundHalfAway(float value) {
  return int32_t(value < 0 ? ceilf(value - 0.5f) : floorf(value + 0.5f));
}

}  // namespace

float QdButtonFontAscent(QdButton *button) {
  return gTextDrawing->getAscent(button->getFont());
}

float QdButtonFontDescent(QdButton *button) {
  return gTextDrawing->getDescent(button->getFont());
}

int32_t QdButtonMeasure(QdButton *button, QdDrawContext *dc, QdStringRef text, uint32_t start,
                        uint32_t length) {
  if (text == nullptr || length == 0) return 0;
  return gTextDrawing->measureTextSubstring(button->getFont(), text, start, length,
                                            dc->getDeviceTransform());
}

void QdButton::drawLabelLine(QdDrawContext *dc, float x, float y, float width, const QdRectangle &r,
                             QdStringRef line, uint32_t mnemonicIndex) {
  if (menuMode == kQdButtonMenuOption && isMenuButton() && !IsWindowsLook()) x += 2;
  const uint32_t length = QdStringGetLength(line);
  dc->drawTextChars(x, int16_t(y), line, {0, length}, getFont(), false, 0, 0);
  if (acceleratorText.get() != nullptr && !QdStringIsEmpty(acceleratorText.get())) {
    const int32_t aw = QdButtonMeasure(this, dc, acceleratorText.get(), 0,
                                       QdStringGetLength(acceleratorText.get()));
    const int32_t ax = rightMargin == kQdControlDefaultMargin || menuItemKind == 1
                           ? r.x + r.width - rightMargin - aw
                           : r.x + r.width - rightMargin;
    dc->drawTextChars(float(ax), int16_t(y), acceleratorText.get(),
                      {0, QdStringGetLength(acceleratorText.get())}, getFont(), false, 0, 0);
  }
  uint16_t size = 0, style = 0;
  QdAutoRef<QdNameRef> fontName(getFontAttributes(&size, &style));
  const int16_t baseline = int16_t(y);
  if ((style & 0x1000) != 0)
    dc->drawLine(int16_t(x), int16_t(baseline + 1), int16_t(x + width), int16_t(baseline + 1));
  if ((style & 0x2000) != 0) {
    const int16_t strike = int16_t(baseline - (int32_t(QdButtonFontAscent(this)) >> 1));
    dc->drawLine(int16_t(x), strike, int16_t(x + width), strike);
  }
  // The mnemonic is underlined while Alt is held (the legacy theme shows it always).
  if (gLookAndFeel == kQdLookMacintosh || mnemonicIndex == 0 || mnemonicIndex > length) return;
  if (theme != 2 && (gModifierState & kQdModifierOption) == 0) return;
  const int32_t offset = QdButtonMeasure(this, dc, line, 0, mnemonicIndex - 1);
  const int32_t cw = QdButtonMeasure(this, dc, line, mnemonicIndex - 1, 1);
  dc->drawLine(int16_t(int32_t(x) + offset - 1), int16_t(baseline + 1),
               int16_t(int32_t(x) + offset - 1 + cw - 1), int16_t(baseline + 1));
}

bool QdButton::draw(QdDrawContext *dc, const QdRectangle &dirty, bool isolated, bool sprite) {
  // 1. The layer.
  if (!isolated) {
    if (!sprite) {
      dc->setOpacity(uint8_t(uint32_t(opacity) * 255 / 100));
      dc->setFunction(ink);
    }
    if (bitmapEffects != nullptr) {
      if (!dc->beginWithEffects(bitmapEffects, QdButtonInsetRect(rect, -getFocusBorderWidth())))
        return true;
    } else {
      dc->begin(false);
    }
  }
  const uint32_t style = getStyleBits();
  const bool hilited = isHilited();
  const bool armed = isArmed();
  const bool focused = getStateFlag(kQdObjectStateFocused);
  const bool disabled = getFlag(kQdObjectFlagDisabled);
  const bool threeD = getFlag(kQdObjectFlagThreeD);
  const bool showBorder = getFlag(kQdObjectFlagShowBorder);
  const bool opaque = getFlag(kQdObjectFlagOpaque);
  const bool autoArm = getFlag(kQdButtonFlagAutoArm);
  const bool showIcon = getFlag(kQdButtonFlagShowIcon);
  const bool motif = gLookAndFeel == kQdLookMotif;
  const bool mac = gLookAndFeel == kQdLookMacintosh;
  const bool windows = IsWindowsLook();
  const bool menu = style == kQdButtonBitsMenu;
  bool checkOrRadio = style == kQdButtonBitsCheckBox || style == kQdButtonBitsRadio;
  const bool tabbed = menu && menuMode == kQdButtonMenuTabbed;
  uint16_t unusedIndex;
  const bool plainBackground = !getColorIndex(kQdColorSlotBack, &unusedIndex) &&
                               !getPatternIndex(kQdColorSlotBack, &unusedIndex);
  // The native theme paints push buttons (style standard) and bevel buttons (rectangle) it
  // supports; under the Macintosh look standard buttons have the emulated frame.
  const bool native = gTheme != nullptr;
  const bool themePushButton =
      native && ((style == kQdButtonBitsStandard &&
                  QdButtonThemeSupports(kQdButtonWidgetPushButton, rect)) ||
                 (style == kQdButtonBitsRectangle &&
                  QdButtonThemeSupports(kQdButtonWidgetBevelButton, rect)));
  const bool nativePushButton = showBorder && threeD && !autoArm && !getFlag(kQdObjectFlagShadow) &&
                                opaque && ((mac && style == 0) || themePushButton);
  const int32_t P =
      threeD && windows && hilited && (style == 0 || (checkOrRadio && showIcon)) ? 1 : 0;
  bool S;
  if (motif) {
    S = false;
  } else if (menu && (menuMode == kQdButtonMenuOption || menuMode == kQdButtonMenuComboBox)) {
    S = !mac;
  } else {
    S = autoArm && armed && !showBorder;
  }
  const uint32_t bw = borderWidth;

  // 2. The body rectangle.
  QdRectangle r = rect;
  if (labelWidth > 0) {
    r.x = int16_t(r.x + labelWidth);
    r.width = uint16_t(std::max<int32_t>(0, int32_t(r.width) - labelWidth));
  }
  if (getFlag(kQdObjectFlagShadow)) {
    const int32_t s = shadowOffset;
    if (s < 0) {
      r.x = int16_t(r.x - s);
      r.y = int16_t(r.y - s);
    }
    const int32_t by = s < 0 ? -s : s;
    r.width = uint16_t(std::max<int32_t>(0, int32_t(r.width) - by));
    r.height = uint16_t(std::max<int32_t>(0, int32_t(r.height) - by));
  }
  // 4. A combo box with its entry field: the frame, then the field draws itself.
  if (entryField != nullptr) {
    QdButtonDrawComboFrame(this, dc, r);
    entryField->draw(dc, dirty, false, false);
    if (!isolated) dc->end();
    return true;
  }

  // 5. The centre.
  const int32_t cx = r.x + leftMargin + ((int32_t(r.width) - leftMargin - rightMargin) >> 1);
  const int32_t cy = r.y + topMargin + ((int32_t(r.height) - topMargin - bottomMargin) >> 1);

  // 6 and 7. The theme draws a pulldown of its stack's menu bar as a menu-bar item, and an
  // item or separator of a built menu as a menu item with its own marks; then only the label
  // and icon are the button's, in the theme's text colour.
  const bool themedItem = native && (QdButtonDrawThemedMenuBarItem(this, dc, dirty) ||
                                     QdButtonDrawThemedMenuItem(this, dc, dirty));
  if (themedItem && menuItemKind != 0) checkOrRadio = false;

  // 8. The background, which the theme paints for the pieces it draws whole.
  const bool themePaints =
      native && plainBackground && showBorder && !getFlag(kQdObjectFlagShadow) &&
      ((style != kQdButtonBitsStandard && style != kQdButtonBitsRectangle) || themePushButton);
  const bool themePane = native && tabbed && QdButtonThemeSupports(kQdButtonWidgetTabPane, rect);
  if (themedItem) {
    // Steps 8 to 11 are the theme's.
  } else if (opaque && !themePaints && !themePane) {
    QdRectangle f = r;
    if (style == kQdButtonBitsRoundRect && showBorder)
      f = QdButtonInsetRect(f, int32_t(bw >> 1));
    else if (style != kQdButtonBitsRoundRect && showBorder &&
             !(nativePushButton && plainBackground))
      f = QdButtonInsetRect(f, int32_t(bw));
    const bool reversed =
        ((((hilited && getFlag(kQdButtonFlagHiliteFill)) ||
           (armed && getFlag(kQdButtonFlagArmFill)) || (armed && !showBorder && !motif)) &&
          P == 0 && !(checkOrRadio && !showIcon)) ||
         (S && focused));
    QdObjectSetDrawColor(this, dc, kQdColorSlotBack, reversed);
    if (style == kQdButtonBitsRoundRect) {
      dc->fillRoundRect(f, 15, false);
    } else if (style == kQdButtonBitsOval) {
      dc->fillArc(f, 0, 360, false);
    } else {
      if (nativePushButton && plainBackground) {
        f = QdButtonInsetRect(f, 1);
        if (hilited) {
          if (getColorIndex(2, &unusedIndex) || getPatternIndex(2, &unusedIndex))
            QdObjectSetDrawColor(this, dc, 2, false);
          else
            dc->setForeground(dc->getGray());
        }
      }
      if (tabbed) {
        const int32_t row = int32_t(QdButtonFontAscent(this) + 7);
        f.y = int16_t(f.y + row);
        f.height = uint16_t(std::max<int32_t>(0, int32_t(f.height) - row));
      }
      dc->fillRect(f, false);
    }
  }

  // 9. The default ring. The theme's push button marks the default only inside the button, so
  // the ring outside it stays under a theme too, where the installer's pages show it.
  if (!themedItem && getStateFlag(kQdButtonStateDrawnDefault)) {
    if (motif) {
      const QdRectangle q = QdButtonInsetRect(r, -4);
      QdObjectDrawThreeDBorder(this, dc, q, 2, bw >> 1);
      QdObjectDrawPlainBorder(this, dc, q, bw >> 1);
    } else if (mac) {
      QdButtonDrawDefaultRing(this, dc, QdButtonInsetRect(r, -3));
    } else {
      QdObjectDrawPlainBorder(this, dc, QdButtonInsetRect(r, -1), 1);
    }
  }

  // 10. The border.
  QdRectangle labelRect = rect;
  const bool commonBorder = !menu || (menuMode == kQdButtonMenuCascade && autoArm);
  if (themedItem) {
    // The theme drew the item's frame.
  } else if (menu && !commonBorder) {
    switch (menuMode) {
      case kQdButtonMenuTabbed:
        QdButtonDrawTabs(this, dc, r);
        break;
      case kQdButtonMenuPulldown:
        if (showBorder || (motif && armed)) QdButtonDrawPulldownFrame(this, dc, r);
        break;
      case kQdButtonMenuOption:
        QdButtonDrawOptionIndicator(this, dc, r, &labelRect);
        break;
      case kQdButtonMenuComboBox:
        QdButtonDrawComboFrame(this, dc, r);
        break;
      default:
        break;
    }
  } else if (style == kQdButtonBitsRoundRect) {
    if (bw > 0) {
      dc->setLineAttributes(uint16_t(bw - 1), 0, 1, 2);
      QdObjectSetDrawColor(this, dc, 0, false);
      dc->drawRoundRect(r, 15, true);
      dc->setLineAttributes(0, 0, 1, 2);
    }
  } else if (style == kQdButtonBitsOval) {
    if ((hilited && getFlag(kQdButtonFlagHiliteBorder)) || showBorder ||
        ((armed || focused) && getFlag(kQdButtonFlagArmBorder))) {
      QdObjectSetDrawColor(this, dc, 0, false);
      dc->drawArc(r, 0, 360, true);
    }
  } else {
    if (getFlag(kQdObjectFlagShadow)) QdObjectDrawShadow(this, dc, rect, shadowOffset);
    const bool hiliteBorder = hilited && getFlag(kQdButtonFlagHiliteBorder);
    const bool armBorder = getFlag(kQdButtonFlagArmBorder);
    if (threeD) {
      if (hiliteBorder || (autoArm && armed && armBorder && !checkOrRadio && motif)) {
        if (nativePushButton && plainBackground) {
          QdButtonDrawPushButtonFrame(this, dc, r);
        } else if (!motif && getStateFlag(kQdButtonStateDrawnDefault) && bw == 2) {
          QdObjectSetDrawColor(this, dc, kQdColorSlotBottom, false);
          dc->drawRect(r, true);
        } else {
          QdObjectDrawThreeDBorder(this, dc, r, showBorder ? 3 : 0, bw);
        }
      } else if (showBorder || (motif && (armed || focused) && armBorder)) {
        if (nativePushButton && plainBackground)
          QdButtonDrawPushButtonFrame(this, dc, r);
        else
          QdObjectDrawThreeDBorder(this, dc, r, r.height <= bw ? 3 : 0, bw);
      }
    } else if (hiliteBorder || showBorder || ((armed || focused) && armBorder)) {
      QdObjectDrawPlainBorder(this, dc, r, bw);
    }
  }

  // 11. The text colour.
  bool motifDisabledLayer = false;
  if (themedItem) {
    QdObjectSetDrawColor(this, dc, 13, false);
  } else if (disabled) {
    if (motif) {
      QdObjectSetDrawColor(this, dc, 0, false);
      dc->setOpacity(127);
      dc->begin(false);
      motifDisabledLayer = true;
    } else if (mac) {
      dc->setForeground(dc->getGray());
      dc->setFillStyle(0, nullptr, 0, 0);
    } else {
      QdObjectSetDrawColor(this, dc, kQdColorSlotTop, false);
    }
  } else if ((S && focused) || (nativePushButton && plainBackground && hilited && mac) ||
             (!motif && opaque && menu && armed && !showBorder)) {
    QdObjectSetDrawColor(this, dc, 14, false);
  } else {
    QdObjectSetDrawColor(this, dc, 0,
                         (hilited && getFlag(kQdButtonFlagHiliteFill)) ||
                             (armed && getFlag(kQdButtonFlagArmFill) && opaque && !windows));
  }

  // 12. The icon by gravity.
  QdImage *icon = getIconImage();
  bool iconDrawn = false;
  int32_t ix = cx, iy = cy;
  if (icon != nullptr && iconGravity != 0) {
    icon->drawAsIcon(dc, IconArea(rect, leftMargin, topMargin, rightMargin, bottomMargin,
                                  int32_t(bw)),
                     iconGravity);
    iconDrawn = true;
  }

  // 13. The label.
  QdAutoRef<QdStringRef> shown = getLabelOrName();
  if (getFlag(kQdButtonFlagShowName) && shown.get() != nullptr && !QdStringIsEmpty(shown.get()) &&
      menuItemKind != 2 && !tabbed) {
    const std::vector<QdTextRange> lines = SplitLines(shown.get());
    const float a = QdButtonFontAscent(this), d = QdButtonFontDescent(this), l = 0;
    const float lineHeight = a + d + l;
    const size_t n = lines.size();
    float x = float(r.x + leftMargin + int32_t(bw) - 2);
    float y = n == 1 ? float(cy + RoundHalfAway((a - d) / 2))
                     : float(cy) - float(n) * lineHeight / 2 + l / 2 + a;
    const float firstBaseline = y;
    dc->save();
    dc->clipToRect(r);
    // The legacy icon placement: beside the text, or above it when centred.
    if (showIcon && icon != nullptr && iconGravity == 0) {
      const int32_t iconWidth = icon->rect.width;
      const uint32_t align = flags & kQdButtonFlagAlignMask;
      const float J = n == 1 ? a : float(n) * lineHeight;
      if (align == 0 || align == 0x600) {
        ix = r.x + int32_t(r.width) - iconWidth / 2 - rightMargin;
      } else if (align == 0x400) {
        ix = r.x + leftMargin + iconWidth / 2;
      } else {
        iy = int32_t(truncf(float(cy) - (J / 2 + 1)));
        y = float(r.y + int32_t(r.height) - bottomMargin) - J + a - d - 1;
      }
      icon->drawCenteredAt(dc, ix + P, iy + P, hilited);
      iconDrawn = true;
    }
    uint32_t before = 0;
    float lastWidth = 0;
    for (size_t i = 0; i < n; ++i) {
      QdStringRef line = nullptr;
      QdStringCopySubstring(shown.get(), QdRangeMake(lines[i].start, lines[i].length), &line);
      QdAutoRef<QdStringRef> held(line);
      const uint32_t length = lines[i].length;
      const float w = float(QdButtonMeasure(this, dc, line, 0, length));
      lastWidth = w;
      const uint32_t mnemonicIndex =
          before < mnemonic && mnemonic <= before + length ? mnemonic - before : 0;
      const uint32_t align = flags & kQdButtonFlagAlignMask;
      if (align == 0 || align == 0x600) {
        if (i == 0 && checkOrRadio && !showIcon) {
          x += float(kQdButtonMarkWidth + leftMargin);
          if (windows) {
            x -= 1;
            y += 1;
          }
        }
      } else if (align == 0x400) {
        x = float(r.x + r.width - rightMargin) - w - float(int32_t(bw) - 2);
        if (menu && menuMode == kQdButtonMenuOption) x -= 24;
        if (menu && menuMode == kQdButtonMenuCascade) x -= rect.height;
      } else {
        x = floorf(float(cx) - w / 2);
        if (menu && (menuMode == kQdButtonMenuOption || menuMode == kQdButtonMenuComboBox)) x -= 12;
        if (menu && menuMode == kQdButtonMenuOption && ((windows && !S) || mac))
          x = float(labelRect.x + (int32_t(labelRect.width) - leftMargin) / 2) - w / 2;
        if (menu && menuMode == kQdButtonMenuCascade) x -= float(rect.height >> 1);
      }
      if (disabled && windows && !themedItem) {
        drawLabelLine(dc, x + 1 + float(P), y + 1 + float(P), w, r, line, mnemonicIndex);
        if (menu && menuMode == kQdButtonMenuCascade) {
          QdRectangle shifted = rect;
          shifted.x = int16_t(shifted.x + 1);
          shifted.y = int16_t(shifted.y + 1);
          QdButtonDrawCascadeArrow(this, dc, shifted);
        }
        QdObjectSetDrawColor(this, dc, kQdColorSlotBottom, false);
      }
      drawLabelLine(dc, truncf(x + float(P)), truncf(y + float(P)), w, r, line, mnemonicIndex);
      if (menu && menuMode == kQdButtonMenuCascade && !themedItem)
        QdButtonDrawCascadeArrow(this, dc, rect);
      if (disabled && windows && !themedItem)
        QdObjectSetDrawColor(this, dc, kQdColorSlotTop, false);
      y += lineHeight;
      before += length;
    }
    dc->restore();
    if (labelWidth > 0 && getName() != nullptr && !QdNameIsEmpty(getName())) {
      QdStringRef name_text = QdNameGetString(getName());
      dc->drawTextChars(float(rect.x + leftMargin), int16_t(firstBaseline), name_text,
                        {0, QdStringGetLength(name_text)}, getFont(), false, 0, 0);
    }
    // The focus rectangle of the Windows look.
    if (windows && focused && !autoArm && !S) {
      QdRectangle focus;
      if (checkOrRadio && n == 1) {
        const float fx = x - 1;
        focus = {int16_t(fx), int16_t(firstBaseline - a), uint16_t(lastWidth + 2), uint16_t(a + d)};
      } else {
        focus = QdButtonInsetRect(r, 3);
      }
      if (focus.width > 0) focus.width = uint16_t(focus.width - 1);
      if (focus.height > 0) focus.height = uint16_t(focus.height - 1);
      static const uint8_t kDashes[] = {1, 1};
      dc->setForeground(dc->getBlack());
      dc->setFillStyle(0, nullptr, 0, 0);
      dc->setLineAttributes(1, 1, 1, 2);
      dc->setDashes(0, kDashes, 2);
      dc->setFunction(kQdInkReverse);
      dc->drawRect(focus, false);
      dc->setFunction(kQdInkSrcCopy);
      dc->setLineAttributes(0, 0, 1, 2);
    }
  }
  if (motifDisabledLayer) {
    dc->end();
    dc->setFillStyle(0, nullptr, 0, 0);
  }

  // 14. The marks.
  if (checkOrRadio && !showIcon && (hilited || !getFlag(kQdButtonFlagShowHilite))) {
    if (style == kQdButtonBitsCheckBox)
      QdButtonDrawCheckMark(this, dc, r, S);
    else
      QdButtonDrawRadioMark(this, dc, r, S);
  }
  // 15. The icon, centred, when nothing placed it yet.
  if (!iconDrawn && showIcon && icon != nullptr) icon->drawCenteredAt(dc, ix + P, iy + P, hilited);
  // 16. The layer ends.
  if (!isolated) dc->end();
  return true;
}

void QdButton::getShape(QdObjectShape &r_shape) {
  r_shape.kind = 3;
  r_shape.bounds = rect;
  const bool bareIcon =
      getFlag(kQdButtonFlagShowIcon) &&
      !getFlag(kQdButtonFlagShowName | kQdObjectFlagShadow | kQdObjectFlagOpaque |
               kQdObjectFlagShowBorder) &&
      !(isHilited() && getFlag(kQdButtonFlagHiliteBorder)) &&
      !(isArmed() && getFlag(kQdButtonFlagArmBorder)) &&
      !(getStateFlag(kQdObjectStateFocused) && (extraFlags & kQdExtraFlagNoFocusBorder) == 0);
  if (!bareIcon || (isMenuButton() && menuMode == kQdButtonMenuComboBox)) return;
  // A bare icon button covers what its icon covers, placed at the button's centre; without an
  // image it covers nothing.
  QdImage *icon = getIconImage();
  if (icon == nullptr) {
    r_shape.kind = 0;
    return;
  }
  const int32_t cx = rect.x + leftMargin + ((int32_t(rect.width) - leftMargin - rightMargin) >> 1);
  const int32_t cy = rect.y + topMargin + ((int32_t(rect.height) - topMargin - bottomMargin) >> 1);
  icon->getShapeAt(cx - icon->rect.width / 2, cy - icon->rect.height / 2, r_shape);
}

void QdButton::releaseShape(QdObjectShape &shape) {
  QdImage *icon = getIconImage();
  if (shape.kind == 2 && icon != nullptr) icon->releaseShape(shape);
}

void QdButton::redrawForStateChange() {
  const bool bareIcon =
      getFlag(kQdButtonFlagShowIcon) && !getFlag(kQdButtonFlagShowName | kQdObjectFlagShadow |
                                                 kQdObjectFlagOpaque | kQdObjectFlagShowBorder);
  if (bareIcon) {
    const bool dependent =
        icons != nullptr &&
        ((getFlag(kQdButtonFlagAutoHilite) && icons->ids[kQdButtonIconHilited] != 0) ||
         icons->ids[kQdButtonIconHover] != 0);
    if (!dependent) return;
  }
  layerRedrawAll();
}
