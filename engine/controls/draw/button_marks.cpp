// The pieces the button drawing paints for particular styles in the three emulated looks
// (Windows 95, Macintosh, Motif): check and radio marks, the option indicator, the pulldown
// frame, the cascade arrow, the combo-box frame, the push-button frame, the default ring, the
// rounded outline and the popup arrows. A loaded native theme draws these itself.
#include <algorithm>
#include <initializer_list>

#include "engine/controls/button.h"
#include "engine/controls/draw/button_draw.h"
#include "engine/image/image.h"
#include "engine/text/text.h"

namespace {

constexpr QdColor kGrey70 = {0x7070, 0x7070, 0x7070};
constexpr QdColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};

// The braced points exist until the full expression that calls this ends, so the pointer is valid
// for the fillPolygon call. Nothing here sets a colour or fill style; the caller does that first.
void Polygon(QdDrawContext *dc, std::initializer_list<QdPoint> points) {
  dc->fillPolygon(points.begin(), uint16_t(points.size()));
}

// Sets the fill style along with the colour, so that the next shape does not depend on the style
// an earlier drawing step left in dc.
void Solid(QdDrawContext *dc, QdColor color) {
  dc->setForeground(color);
  dc->setFillStyle(0, nullptr, 0, 0);
}

// Tells whether a colour or a pattern is found for the slot on the button. The index itself is
// dropped, as the callers need just the answer: if there is one, the button's setting replaces
// their built-in white, grey or black.
bool OwnColor(const QdButton *button, uint32_t slot) {
  uint16_t index;
  return button->getColorIndex(slot, &index) || button->getPatternIndex(slot, &index);
}

// An arrow of the size, its tip up or down, inside a box at (x, y).
void DrawArrow(QdButton *button, QdDrawContext *dc, int32_t x, int32_t y, int32_t size, bool down,
               bool fillBox, bool pressed) {
  // Callers work the size out by taking borders off a height, which can go below zero. In the
  // Motif combo frame a height of 8 with a border of 2 gives 8 - 4 - 6 = -2, and the uint16_t
  // casts below would turn that into 65534.
  if (size <= 0) return;
  if (fillBox) {
    QdObjectSetDrawColor(button, dc, kQdColorSlotBack, false);
    dc->fillRect({int16_t(x), int16_t(y), uint16_t(size), uint16_t(size)}, false);
    QdObjectDrawThreeDBorder(button, dc, {int16_t(x), int16_t(y), uint16_t(size), uint16_t(size)},
                             pressed ? 2 : 0, 2);
  }
  // The triangle is about half the box wide and a quarter of it high. With a size of 16 at (0, 0),
  // not pressed, half is 4 and the centre is (8, 8), so the down arrow has the corners (4, 6),
  // (13, 6) and (8, 11). Pressing moves the arrow one pixel right and down, but not its box.
  const int32_t half = size / 4;
  const int32_t cx = x + size / 2 + (pressed ? 1 : 0), cy = y + size / 2 + (pressed ? 1 : 0);
  QdObjectSetDrawColor(button, dc, 0, false);
  if (down)
    Polygon(dc,
            {QdButtonPoint(cx - half, cy - half / 2), QdButtonPoint(cx + half + 1, cy - half / 2),
             QdButtonPoint(cx, cy + half / 2 + 1)});
  else
    Polygon(dc,
            {QdButtonPoint(cx - half, cy + half / 2), QdButtonPoint(cx + half + 1, cy + half / 2),
             QdButtonPoint(cx, cy - half / 2 - 1)});
}

}  // namespace

// The right and bottom edges do not count: with x 10 and width 20 the columns 10 to 29 are inside.
// The test uses the last mouse position, so a press that is still held stops counting once that
// position lies outside. A selected button never counts as pressed here.
bool QdButtonIsPressedInside(const QdButton *button) {
  return (button->state & kQdObjectStatePressed) != 0 &&
         (button->state & kQdObjectStateSelected) == 0 && button->lastMouseX >= button->rect.x &&
         button->lastMouseX < button->rect.x + int32_t(button->rect.width) &&
         button->lastMouseY >= button->rect.y &&
         button->lastMouseY < button->rect.y + int32_t(button->rect.height);
}

// Builds the state in steps. Disabled and pressed exclude each other in the first choice; the
// later lines add bits and clear none, so a disabled button can still carry the hilited and
// focused bits. A caller that wants other bits overwrites the state afterwards, as the tab strip
// does.
QdWidgetInfo QdButtonGetThemeInfo(const QdButton *button, uint32_t type) {
  QdWidgetInfo info;
  info.type = type;
  info.object = button;
  const bool hilited = button->isHilited();
  const bool selected = (button->state & kQdObjectStateSelected) != 0;
  const QdRectangle &r = button->rect;
  const bool inside = QdRectangleContainsPoint(r, button->lastMouseX, button->lastMouseY);
  const QdField *field = button->entryField;
  // A press or pointer inside the entry field belongs to the field, so it must not make the button
  // around it look pressed.
  const bool inField = field != nullptr && QdRectangleContainsPoint(field->rect, button->lastMouseX,
                                                                    button->lastMouseY);
  if (button->getFlag(kQdObjectFlagDisabled)) {
    info.state = kQdWidgetStateDisabled;
  } else if ((button->state & kQdObjectStatePressed) != 0 && !selected && inside && !inField &&
             (type != kQdButtonWidgetPushButton || hilited)) {
    info.state = kQdWidgetStatePressed;
  }
  if (hilited) info.state |= kQdWidgetStateHilited;
  // The position alone is not enough: mouseInside must agree, so a last position that still lies
  // in the rectangle does not by itself give the mouse-over look. Unlike the pressed test, this
  // one does not leave out the entry field.
  if (!selected && inside && button->mouseInside) info.state |= kQdWidgetStateMouseOver;
  if (button->getStateFlag(kQdObjectStateFocused)) info.state |= kQdWidgetStateFocused;
  // For a push button the pressed look follows the hilite. The choice above asks for the hilite as
  // well, and this line adds the bit to a hilited push button wherever the pointer is, even when
  // it is disabled.
  if (type == kQdButtonWidgetPushButton && hilited) info.state |= kQdWidgetStatePressed;
  return info;
}

// Checks gTheme for null before asking it, so callers need no check of their own. After a true
// answer they may use gTheme directly, as the option indicator does for its metric.
bool QdButtonThemeSupports(uint32_t type, const QdRectangle &area) {
  return gTheme != nullptr && gTheme->isWidgetSupported(type, nullptr, area);
}

// A false result tells the caller to paint the emulated look itself. It comes back before any
// drawing when the theme does not support the widget, or from drawWidget's own answer. The extra
// state bits are added to those taken from the button, and do not replace them.
bool QdButtonDrawThemed(const QdButton *button, QdDrawContext *dc, uint32_t type,
                        const QdRectangle &area, uint32_t extraState, uint32_t part) {
  if (!QdButtonThemeSupports(type, area)) return false;
  QdWidgetInfo info = QdButtonGetThemeInfo(button, type);
  info.state |= extraState;
  info.part = part;
  QdDrawContextThemeSink sink(dc);
  return gTheme->drawWidget(&sink, info, area);
}

namespace {

// What the theme needs of a button drawn as a menu-bar or menu item.
QdThemeMenuButton MenuButtonFacts(const QdButton *button) {
  QdThemeMenuButton facts;
  facts.rect = button->rect;
  // The style bits are cut to their low eight bits here.
  facts.style = uint8_t(button->getStyleBits());
  facts.disabled = button->getFlag(kQdObjectFlagDisabled);
  facts.menu_mode = button->menuMode;
  facts.hilited = button->isHilited();
  facts.armed = button->isArmed();
  // The same two-part pointer test as in QdButtonGetThemeInfo, but a selected button can count as
  // under the mouse here.
  facts.mouse_over = button->mouseInside &&
                     QdRectangleContainsPoint(button->rect, button->lastMouseX, button->lastMouseY);
  facts.item_kind = button->menuItemKind;
  return facts;
}

}  // namespace

// The button counts as a menu-bar item if it is a pulldown menu button and the name of its owner
// equals the stack's menuBar name, ignoring case. In every other case nothing is drawn and the
// result is false, so the caller can go on to another look.
bool QdButtonDrawThemedMenuBarItem(const QdButton *button, QdDrawContext *dc,
                                   const QdRectangle &dirty) {
  if (gTheme == nullptr || !button->isMenuButton() || button->menuMode != kQdButtonMenuPulldown)
    return false;
  const QdStack *stack = QdObjectFindStack(const_cast<QdButton *>(button));
  const QdObject *owner = const_cast<QdButton *>(button)->getOwner();
  QdNameRef bar = stack != nullptr ? stack->menuBar.get() : nullptr;
  QdNameRef ownerName = owner != nullptr ? owner->getName() : nullptr;
  // A stack whose menuBar name is empty has no menu bar to match. Without this test an owner with
  // an empty name would compare equal to it. The null checks come first because both names are
  // used in the comparison.
  if (bar == nullptr || QdNameIsEmpty(bar) || ownerName == nullptr ||
      !QdNameIsEqualToCaseless(ownerName, bar))
    return false;
  QdDrawContextThemeSink sink(dc);
  return gTheme->drawMenuBarItem(&sink, dirty, MenuButtonFacts(button));
}

bool QdButtonDrawThemedMenuItem(const QdButton *button, QdDrawContext *dc,
                                const QdRectangle &dirty) {
  // A kind of 0 marks a button that is no menu item; it gets false before the theme is asked.
  if (gTheme == nullptr || button->menuItemKind == 0) return false;
  QdDrawContextThemeSink sink(dc);
  return gTheme->drawPopupMenuItem(&sink, dirty, MenuButtonFacts(button));
}

void QdButtonDrawCheckMark(QdButton *button, QdDrawContext *dc, const QdRectangle &r,
                           bool selectionLook) {
  const int32_t x0 = r.x + button->leftMargin - 2;
  // Centres the 13-pixel box in the row, one pixel low: a height of 21 gives 8 >> 1 = 4 and a top
  // of r.y + 5. In a row lower than the box the difference is negative, so the box starts above
  // the row: a height of 10 gives r.y - 1.
  const int32_t y0 = r.y + 1 + ((int32_t(r.height) - 13) >> 1);
  QdRectangle box = {int16_t(x0), int16_t(y0), 13, 13};
  const bool autoArm = button->getFlag(kQdButtonFlagAutoArm);
  const bool disabled = button->getFlag(kQdObjectFlagDisabled);
  // An auto-arm button goes past the theme, because outside the Motif look it shows a bare tick
  // with no box.
  if (!autoArm && QdButtonDrawThemed(button, dc, kQdButtonWidgetCheckBox, box)) return;
  // Draws nothing unless the button is hilited, so the callers need not test it. The tick is white
  // on an armed button in the selection look and black otherwise. Its points reach from 0 to 8,
  // which fits the 9 pixels left of a 13-pixel box inside a 2-pixel border.
  auto tick = [&](const QdRectangle &b) {
    if (!button->isHilited()) return;
    Solid(dc, selectionLook && button->isArmed() ? kWhite : dc->getBlack());
    const int32_t X = b.x, Y = b.y;
    Polygon(dc, {QdButtonPoint(X + 1, Y + 3), QdButtonPoint(X + 3, Y + 5), QdButtonPoint(X + 8, Y),
                 QdButtonPoint(X + 8, Y + 3), QdButtonPoint(X + 3, Y + 8),
                 QdButtonPoint(X + 1, Y + 6)});
  };
  if (gLookAndFeel == kQdLookMotif) {
    // Motif has no tick: the hilite shows in the sunken border of a three-D button and in the
    // hilited fill. This branch stands before the auto-arm one, so an auto-arm button gets its
    // full box here.
    QdRectangle b = {int16_t(x0 + 2), int16_t(y0 - 1), 13, 13};
    if (button->getFlag(kQdObjectFlagThreeD))
      QdObjectDrawThreeDBorder(button, dc, b, button->isHilited() ? 2 : 0, 2);
    else
      QdObjectDrawPlainBorder(button, dc, b, 2);
    QdObjectSetDrawColor(button, dc, kQdColorSlotBack, button->isHilited());
    dc->fillRect(QdButtonInsetRect(b, 2), false);
    return;
  }
  // With no box around it, the tick still takes the inset place it would have inside one, so the
  // marks of both kinds of button line up.
  if (autoArm) {
    tick(QdButtonInsetRect(box, 2));
    return;
  }
  if (gLookAndFeel == kQdLookMacintosh) {
    QdRectangle b = {int16_t(x0 + 1), int16_t(y0 + 1), 10, 10};
    const int32_t X = b.x, Y = b.y;
    if (disabled) {
      Solid(dc, dc->getGray());
      dc->drawRect(b, true);
    } else {
      // While pressed inside, the face turns grey and its border sunken. An existing mark is drawn
      // on top of that face, so it has to come after the fill.
      const bool pressed = QdButtonIsPressedInside(button);
      if (pressed)
        Solid(dc, kGrey70);
      else
        QdObjectSetDrawColor(button, dc, kQdColorSlotBack, false);
      dc->fillRect(b, false);
      QdObjectDrawThreeDBorder(button, dc, b, pressed ? 2 : 0, 1);
      if (button->isHilited()) {
        Solid(dc, dc->getBlack());
        // The mark is wider than the 10-pixel face: it runs out to X + 11 and its shadow lines to
        // X + 12, past the right edge.
        QdButtonDrawPolyline(dc, {QdButtonPoint(X + 1, Y + 4), QdButtonPoint(X + 4, Y + 7),
                                  QdButtonPoint(X + 11, Y), QdButtonPoint(X + 10, Y),
                                  QdButtonPoint(X + 4, Y + 6), QdButtonPoint(X + 2, Y + 4)});
        QdObjectSetDrawColor(button, dc, kQdColorSlotShadow, false);
        QdButtonDrawPolyline(dc, {QdButtonPoint(X + 2, Y + 6), QdButtonPoint(X + 4, Y + 8),
                                  QdButtonPoint(X + 5, Y + 8), QdButtonPoint(X + 12, Y + 1)});
        Solid(dc, kGrey70);
        QdButtonDrawPolyline(dc, {QdButtonPoint(X + 4, Y + 8), QdButtonPoint(X + 11, Y + 1)});
      }
    }
    // The outline lies one pixel outside the face and is drawn last, so its right side stays
    // unbroken where the mark and its shadow cross it.
    Solid(dc, dc->getBlack());
    dc->drawRect(QdButtonInsetRect(b, -1), true);
    return;
  }
  // Windows: a sunken box, white or grey while pressed inside, and the tick.
  QdObjectDrawThreeDBorder(button, dc, box, 2, 2);
  // From here on box is the part inside the 2-pixel border, so neither the fill nor the tick
  // touches the border.
  box = QdButtonInsetRect(box, 2);
  // The button's own background wins over both white and the pressed grey, so with one the face
  // does not change while pressed.
  if (OwnColor(button, kQdColorSlotBack))
    QdObjectSetDrawColor(button, dc, kQdColorSlotBack, false);
  else
    Solid(dc, QdButtonIsPressedInside(button) ? dc->getGray() : kWhite);
  // A disabled box is left unfilled and shows what was painted behind it.
  if (!disabled) dc->fillRect(box, false);
  tick(box);
}

void QdButtonDrawRadioMark(QdButton *button, QdDrawContext *dc, const QdRectangle &r,
                           bool selectionLook) {
  const int32_t cx = r.x + button->leftMargin, cy = r.y + (r.height >> 1);
  const bool autoArm = button->getFlag(kQdButtonFlagAutoArm);
  const bool disabled = button->getFlag(kQdObjectFlagDisabled);
  // The theme's radio stands in the same 13-pixel box as the check box's.
  const QdRectangle box = {int16_t(cx - 2), int16_t(r.y + 1 + ((int32_t(r.height) - 13) >> 1)), 13,
                           13};
  if (!autoArm && QdButtonDrawThemed(button, dc, kQdButtonWidgetRadioButton, box)) return;
  if (gLookAndFeel == kQdLookMotif) {
    // The Motif mark is a diamond 12 pixels across, given by its left, top, right and bottom
    // corners.
    const QdPoint L = QdButtonPoint(cx, cy - 1), T = QdButtonPoint(cx + 6, cy - 6),
                  R = QdButtonPoint(cx + 12, cy - 1), B = QdButtonPoint(cx + 6, cy + 5);
    const bool on = button->isHilited();
    QdObjectSetDrawColor(button, dc, kQdColorSlotBack, on);
    Polygon(dc, {L, T, R, B});
    const bool threeD = button->getFlag(kQdObjectFlagThreeD);
    // Each bevel is a band along two sides of the diamond, running out along the edge and back 3
    // pixels further in. Slots 4 and 5 change places with the hilite: off, the upper band has 4
    // and the lower 5; on, the other way round. Without the three-D flag both bands take the
    // border colour.
    QdObjectSetDrawColor(button, dc, threeD ? (on ? 5 : 4) : kQdColorSlotBorder, false);
    Polygon(dc, {L, T, R, QdButtonPoint(R.x - 3, R.y), QdButtonPoint(T.x, T.y + 3),
                 QdButtonPoint(L.x + 3, L.y)});
    QdObjectSetDrawColor(button, dc, threeD ? (on ? 4 : 5) : kQdColorSlotBorder, false);
    Polygon(dc, {R, B, L, QdButtonPoint(L.x + 3, L.y), QdButtonPoint(B.x, B.y - 3),
                 QdButtonPoint(R.x - 3, R.y)});
    return;
  }
  // Under the Macintosh look an enabled radio button shows one of the four radio images; a
  // disabled one keeps the grey outline.
  if (gLookAndFeel == kQdLookMacintosh && !autoArm && !disabled) {
    // With no image to be had, control falls through to the ring drawn below. The image is centred
    // on cx + 4, about the middle of that ring, which spans cx - 1 to cx + 10.
    if (QdImage *image =
            QdButtonGetRadioImage(button->isHilited(), QdButtonIsPressedInside(button))) {
      image->drawCenteredAt(dc, cx + 4, cy, false);
      return;
    }
  }
  // Two switches steer the rest. An auto-arm button has no outline and goes straight to the dot. A
  // disabled Macintosh radio has an outline but no face: both arcs stay grey, and the function
  // returns before the dot.
  const bool outline = !autoArm;
  bool face = true;
  if (gLookAndFeel == kQdLookMacintosh && !autoArm && disabled) {
    Solid(dc, dc->getGray());
    face = false;
  }
  if (outline) {
    if (face) QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
    // The upper left arc. It and the lower right arc after it end on neighbouring pixels and
    // together close the ring. The darker slot on the upper left and the lighter one on the lower
    // right make the ring look sunken.
    QdButtonDrawPolyline(
        dc, {QdButtonPoint(cx, cy + 3), QdButtonPoint(cx, cy + 2), QdButtonPoint(cx - 1, cy + 1),
             QdButtonPoint(cx - 1, cy - 2), QdButtonPoint(cx, cy - 3), QdButtonPoint(cx, cy - 4),
             QdButtonPoint(cx + 1, cy - 5), QdButtonPoint(cx + 2, cy - 5),
             QdButtonPoint(cx + 3, cy - 6), QdButtonPoint(cx + 6, cy - 6),
             QdButtonPoint(cx + 7, cy - 5), QdButtonPoint(cx + 8, cy - 5)});
    if (face) QdObjectSetDrawColor(button, dc, kQdColorSlotTop, false);
    QdButtonDrawPolyline(dc, {QdButtonPoint(cx + 1, cy + 4), QdButtonPoint(cx + 2, cy + 4),
                              QdButtonPoint(cx + 3, cy + 5), QdButtonPoint(cx + 6, cy + 5),
                              QdButtonPoint(cx + 7, cy + 4), QdButtonPoint(cx + 8, cy + 4),
                              QdButtonPoint(cx + 9, cy + 3), QdButtonPoint(cx + 9, cy + 2),
                              QdButtonPoint(cx + 10, cy + 1), QdButtonPoint(cx + 10, cy - 2),
                              QdButtonPoint(cx + 9, cy - 3), QdButtonPoint(cx + 9, cy - 4)});
    if (!face) return;
    Solid(dc, dc->getBlack());
    QdButtonDrawPolyline(dc, {QdButtonPoint(cx + 1, cy + 2), QdButtonPoint(cx, cy + 1),
                              QdButtonPoint(cx, cy - 2), QdButtonPoint(cx + 1, cy - 3),
                              QdButtonPoint(cx + 1, cy - 4), QdButtonPoint(cx + 2, cy - 4),
                              QdButtonPoint(cx + 3, cy - 5), QdButtonPoint(cx + 6, cy - 5),
                              QdButtonPoint(cx + 7, cy - 4), QdButtonPoint(cx + 8, cy - 4)});
    if (OwnColor(button, kQdColorSlotBack))
      QdObjectSetDrawColor(button, dc, kQdColorSlotBack, false);
    else
      Solid(dc, QdButtonIsPressedInside(button) ? dc->getGray() : kWhite);
    if (!disabled) {
      // The ninth point repeats the first, because drawLines needs it to close the outline.
      // Filling and then tracing the same points in one colour covers the edge pixels whichever of
      // them the fill takes in.
      const QdPoint facePoints[] = {QdButtonPoint(cx + 1, cy + 1), QdButtonPoint(cx + 1, cy - 2),
                                    QdButtonPoint(cx + 3, cy - 4), QdButtonPoint(cx + 6, cy - 4),
                                    QdButtonPoint(cx + 8, cy - 2), QdButtonPoint(cx + 8, cy + 1),
                                    QdButtonPoint(cx + 6, cy + 3), QdButtonPoint(cx + 3, cy + 3),
                                    QdButtonPoint(cx + 1, cy + 1)};
      dc->fillPolygon(facePoints, 9);
      dc->drawLines(facePoints, 9, false);
    }
  }
  if (button->isHilited()) {
    // The button's own colour in slot 2 comes first, then the disabled colour, and last the white
    // or black that the tick also uses.
    if (OwnColor(button, 2))
      QdObjectSetDrawColor(button, dc, 2, false);
    else if (disabled)
      QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
    else
      Solid(dc, selectionLook && button->isArmed() ? kWhite : dc->getBlack());
    // Two crossed bars, 4 by 2 and 2 by 4, make a 4-by-4 dot with its corners missing, covering cx
    // + 3 to cx + 6 and cy - 2 to cy + 1.
    const QdRectangle dot[2] = {{int16_t(cx + 3), int16_t(cy - 1), 4, 2},
                                {int16_t(cx + 4), int16_t(cy - 2), 2, 4}};
    dc->fillRects(dot, 2);
  }
}

void QdButtonDrawComboFrame(QdButton *button, QdDrawContext *dc, const QdRectangle &r) {
  constexpr uint32_t kComboFramePart = 3;
  if (QdButtonDrawThemed(button, dc, kQdButtonWidgetComboBox, r, 0, kComboFramePart)) return;
  const int32_t bw = button->borderWidth;
  const bool hilited = button->isHilited();
  if (gLookAndFeel == kQdLookMotif) {
    // The arrow's place is a square at the right end, as wide as the frame is high.
    const QdRectangle s = {int16_t(r.x + r.width - r.height), r.y, r.height, r.height};
    QdObjectSetDrawColor(button, dc, kQdColorSlotBack, false);
    dc->fillRect(s, false);
    DrawArrow(button, dc, r.x + r.width - r.height + bw, r.y + 2 * bw + 1,
              int32_t(r.height) - 2 * bw - 6, true, true, hilited);
    // The border comes last because the square filled above reaches to the frame's outer edge and
    // would paint over it.
    QdObjectDrawThreeDBorder(button, dc, r, 2, uint32_t(bw));
    return;
  }
  if (gLookAndFeel == kQdLookMacintosh) {
    // The border round the text part stops 2 pixels short of the arrow square: a frame 120 wide
    // and 20 high gives 98 pixels, and the square starts at 100. Without the clamp, a frame
    // narrower than its height would wrap to a huge unsigned width.
    QdObjectDrawPlainBorder(
        button, dc,
        {r.x, r.y, uint16_t(std::max<int32_t>(0, int32_t(r.width) - 2 - r.height)), r.height}, 1);
    const QdRectangle s = {int16_t(r.x + r.width - r.height), r.y, r.height, r.height};
    QdObjectSetDrawColor(button, dc, kQdColorSlotBack, false);
    dc->fillRect(s, false);
    QdButtonDrawRoundedOutline(button, dc, s);
    QdButtonDrawPopupArrows(button, dc, QdButtonInsetRect(s, 2));
    return;
  }
  // The arrow box fits just inside the border. With a height of 22 and a border of 2 its side is
  // 18, so it runs from 20 to 2 pixels before the right edge.
  DrawArrow(button, dc, r.x + r.width - r.height + bw, r.y + bw, int32_t(r.height) - 2 * bw, true,
            true, hilited);
  QdObjectDrawThreeDBorder(button, dc, r, 2, uint32_t(bw));
}

// Besides painting the indicator, this takes the indicator's room off io_label, so the label must
// be laid out with the rectangle as it is after the call. The clamps to 0 keep a narrow label from
// wrapping to a huge unsigned width.
void QdButtonDrawOptionIndicator(QdButton *button, QdDrawContext *dc, const QdRectangle &r,
                                 QdRectangle *io_label) {
  if (QdButtonThemeSupports(kQdButtonWidgetOptionMenu, button->rect)) {
    constexpr uint32_t kDropDownArrowMetric = 12;
    io_label->width = uint16_t(
        std::max<int32_t>(0, int32_t(io_label->width) - gTheme->getMetric(kDropDownArrowMetric)));
    if (QdButtonDrawThemed(button, dc, kQdButtonWidgetOptionMenu, button->rect)) return;
  }
  const int32_t bw = button->borderWidth;
  const bool threeD = button->getFlag(kQdObjectFlagThreeD);
  if (gLookAndFeel == kQdLookMotif) {
    // The indicator is 12 by 8 and centred in height. In a frame 100 wide with a border of 2 it
    // runs from 82 to 94, and the label gives up 25 + 2 = 27 pixels for it.
    const QdRectangle indicator = {int16_t(r.x + r.width - 6 - bw - 12 + 2),
                                   int16_t(r.y + ((int32_t(r.height) - 8) >> 1)), 12, 8};
    if (threeD) {
      QdObjectDrawThreeDBorder(button, dc, indicator, 0, 2);
      QdObjectDrawThreeDBorder(button, dc, r, 0, uint32_t(bw));
    } else {
      QdObjectDrawPlainBorder(button, dc, indicator, 2);
      QdObjectDrawPlainBorder(button, dc, r, uint32_t(bw));
    }
    io_label->width = uint16_t(std::max<int32_t>(0, int32_t(io_label->width) - 25 - bw));
    return;
  }
  if (gLookAndFeel == kQdLookMacintosh) {
    QdRectangle f = QdButtonInsetRect(r, 1);
    // Splits the inside into a bevelled label part and a square for the arrows. A frame of 100 by
    // 20 leaves 98 by 18 inside, so the label part is 80 wide and the square 18.
    f.width = uint16_t(std::max<int32_t>(0, int32_t(f.width) - f.height));
    if (!button->getFlag(kQdObjectFlagDisabled))
      QdObjectDrawThreeDBorder(button, dc, f, button->isArmed() ? 2 : 0, 1);
    QdButtonDrawRoundedOutline(button, dc, r);
    QdButtonDrawPopupArrows(
        button, dc, QdButtonInsetRect({int16_t(f.x + f.width), f.y, f.height, f.height}, 1));
    io_label->width =
        uint16_t(std::max<int32_t>(0, int32_t(io_label->width) - button->rect.height));
    return;
  }
  QdButtonDrawComboFrame(button, dc, r);
  // The label also moves right by 4, so its width gives up those 4 as well as the arrow square.
  // With a width of 100 and a height of 20 it becomes 76 wide, and its right edge moves in by
  // exactly 20.
  io_label->width =
      uint16_t(std::max<int32_t>(0, int32_t(io_label->width) - (button->rect.height + 4)));
  io_label->x = int16_t(io_label->x + 4);
}

void QdButtonDrawPulldownFrame(QdButton *button, QdDrawContext *dc, const QdRectangle &r) {
  // No border width means no frame at all. The test stands before the theme call, so it holds for
  // a themed menu too.
  if (button->borderWidth == 0) return;
  if (QdButtonDrawThemed(button, dc, kQdButtonWidgetPulldownMenu, r)) return;
  QdObjectDrawThreeDBorder(button, dc, r, 0, button->borderWidth);
}

void QdButtonDrawCascadeArrow(QdButton *button, QdDrawContext *dc, const QdRectangle &r) {
  if (gLookAndFeel == kQdLookMotif) {
    const int32_t h = r.height, q = h >> 2;
    // A triangle pointing right, sized from the row height. At a height of 20, q is 5: the tip is
    // 6 pixels before the right edge at mid-height, and the two back corners lie 7 pixels left of
    // it, 3 above and 3 below.
    QdPoint p0 = QdButtonPoint(r.x + r.width - q - 1, r.y + (h >> 1));
    QdPoint p1 = QdButtonPoint(p0.x - (h >> 1) + 3, p0.y - q + 2);
    QdPoint p2 = QdButtonPoint(p1.x, p0.y + q - 2);
    const bool lit = button->isArmed() || button->getStateFlag(kQdObjectStateFocused);
    if (lit) {
      QdObjectSetDrawColor(button, dc, 2, false);
      Polygon(dc, {p0, p1, p2});
    }
    // Draws one outline for each pixel of border width. After each pass the tip moves right and
    // the back corners move left and apart, so the bevel grows outwards round the fill.
    for (uint32_t pass = 0; pass < button->borderWidth; ++pass) {
      QdObjectSetDrawColor(button, dc, kQdColorSlotTop, lit);
      QdButtonDrawPolyline(dc, {p0, p1, p2});
      QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, lit);
      dc->drawLine(p0.x, p0.y, p2.x, p2.y);
      p0.x = int16_t(p0.x + 1);
      p1 = QdButtonPoint(p1.x - 1, p1.y - 1);
      p2 = QdButtonPoint(p2.x - 1, p2.y + 1);
    }
  } else {
    const int32_t x = r.x + r.width - 9, y = r.y + (r.height >> 1);
    // No colour is set on this path: the triangle takes the foreground and fill style already in
    // dc, so the caller must have set them.
    Polygon(dc, {QdButtonPoint(x, y), QdButtonPoint(x - 4, y + 4), QdButtonPoint(x - 4, y - 4)});
  }
  if (button->getFlag(kQdObjectFlagShowBorder))
    QdObjectDrawThreeDBorder(button, dc, r, 0, button->borderWidth);
}

void QdButtonDrawRoundedOutline(QdButton *button, QdDrawContext *dc, const QdRectangle &f) {
  // R and B are the last column and row inside the frame. The corners are cut by 2 pixels, and the
  // ninth point repeats the first to close the line: a frame of 20 by 10 at (0, 0) has a top edge
  // from (2, 0) to (17, 0), then a slant to (19, 2).
  const int32_t R = f.x + f.width - 1, B = f.y + f.height - 1;
  Solid(dc, button->getFlag(kQdObjectFlagDisabled) ? dc->getGray() : dc->getBlack());
  QdButtonDrawPolyline(
      dc, {QdButtonPoint(f.x + 2, f.y), QdButtonPoint(R - 2, f.y), QdButtonPoint(R, f.y + 2),
           QdButtonPoint(R, B - 2), QdButtonPoint(R - 2, B), QdButtonPoint(f.x + 2, B),
           QdButtonPoint(f.x, B - 2), QdButtonPoint(f.x, f.y + 2), QdButtonPoint(f.x + 2, f.y)});
}

void QdButtonDrawPushButtonFrame(QdButton *button, QdDrawContext *dc, const QdRectangle &r) {
  const uint32_t type = button->getStyleBits() == kQdButtonBitsRectangle
                            ? kQdButtonWidgetBevelButton
                            : kQdButtonWidgetPushButton;
  // The default look reaches the theme as an extra state bit; the emulated frame below takes no
  // notice of it.
  const uint32_t asDefault =
      button->getStateFlag(kQdButtonStateDrawnDefault) ? kQdWidgetStateDefault : 0;
  if (QdButtonDrawThemed(button, dc, type, r, asDefault)) return;
  QdButtonDrawRoundedOutline(button, dc, r);
  if (button->getFlag(kQdObjectFlagDisabled)) return;
  // Here R and B lie one past the last pixel, unlike in QdButtonDrawRoundedOutline, so R - 1 is
  // the outline and R - 2 and R - 3 are the two shadow lines inside it.
  const int32_t R = r.x + r.width, B = r.y + r.height;
  const bool hilited = button->isHilited();
  // The hilite swaps the colours of the two shadow lines: grey moves from the outer to the inner
  // one. A hilited button also loses its light top and left edge.
  if (hilited)
    Solid(dc, kGrey70);
  else
    QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
  QdButtonDrawPolyline(
      dc, {QdButtonPoint(r.x + 1, B - 3), QdButtonPoint(R - 4, B - 3), QdButtonPoint(R - 4, B - 4),
           QdButtonPoint(R - 3, B - 4), QdButtonPoint(R - 3, r.y + 1)});
  if (!hilited) {
    QdObjectSetDrawColor(button, dc, kQdColorSlotTop, false);
    // The path steps in to (r.x + 3, r.y + 3) and back again, which puts one more light pixel
    // inside the top left corner.
    QdButtonDrawPolyline(dc, {QdButtonPoint(r.x + 2, B - 3), QdButtonPoint(r.x + 2, r.y + 2),
                              QdButtonPoint(r.x + 3, r.y + 3), QdButtonPoint(r.x + 2, r.y + 2),
                              QdButtonPoint(R - 3, r.y + 2)});
  }
  if (hilited)
    QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
  else
    Solid(dc, kGrey70);
  QdButtonDrawPolyline(
      dc, {QdButtonPoint(r.x + 2, B - 2), QdButtonPoint(R - 3, B - 2), QdButtonPoint(R - 3, B - 3),
           QdButtonPoint(R - 2, B - 3), QdButtonPoint(R - 2, r.y + 2)});
}

void QdButtonDrawPopupArrows(QdButton *button, QdDrawContext *dc, const QdRectangle &f) {
  const int32_t w = f.width, h = f.height;
  if (!button->getFlag(kQdObjectFlagDisabled)) {
    QdObjectDrawThreeDBorder(button, dc, f, button->isArmed() ? 2 : 0, 1);
    Solid(dc, kGrey70);
    // This shadow lies one pixel outside f, at the bottom and right, so the caller must leave room
    // for it. Both callers here pass an inset rectangle.
    QdButtonDrawPolyline(dc, {QdButtonPoint(f.x, f.y + h), QdButtonPoint(f.x + w - 1, f.y + h),
                              QdButtonPoint(f.x + w - 1, f.y + h - 1),
                              QdButtonPoint(f.x + w, f.y + h - 1), QdButtonPoint(f.x + w, f.y)});
  } else {
    Solid(dc, dc->getGray());
    dc->drawLine(f.x, int16_t(f.y - 1), f.x, int16_t(f.y + h));
  }
  // Each arrow gets a box three quarters of the width, centred across it. At a width of 16, q is 4
  // and the boxes are 12: the upper arrow covers f.y + 3 to f.y + 6 and the lower f.y + 10 to f.y
  // + 13. The boxes overlap, which does no harm because they are not filled.
  const int32_t q = f.width >> 2;
  DrawArrow(button, dc, (q >> 1) + f.x, f.y - 1, f.width - q, false, false, false);
  DrawArrow(button, dc, (q >> 1) + f.x, f.y + q + 1, f.width - q, true, false, false);
}

// The ring does not ask the theme, so the caller has to decide whether it is wanted. Its corners
// are cut by 3 pixels, one more than the button outline's.
void QdButtonDrawDefaultRing(QdButton *button, QdDrawContext *dc, const QdRectangle &q) {
  const int32_t X = q.x, Y = q.y, R = X + q.width - 1, B = Y + q.height - 1;
  const bool disabled = button->getFlag(kQdObjectFlagDisabled);
  Solid(dc, disabled ? dc->getGray() : dc->getBlack());
  QdButtonDrawPolyline(dc,
                       {QdButtonPoint(X + 3, Y), QdButtonPoint(R - 3, Y), QdButtonPoint(R, Y + 3),
                        QdButtonPoint(R, B - 3), QdButtonPoint(R - 3, B), QdButtonPoint(X + 3, B),
                        QdButtonPoint(X, B - 3), QdButtonPoint(X, Y + 3), QdButtonPoint(X + 3, Y)});
  if (disabled) return;
  QdObjectSetDrawColor(button, dc, kQdColorSlotBottom, false);
  // One path goes round the ring 2 pixels in from the edge. The extra steps back and forth near
  // the corners thicken the line there, where a plain slant would leave gaps.
  QdButtonDrawPolyline(
      dc, {QdButtonPoint(X + 4, Y + 2), QdButtonPoint(R - 4, Y + 2), QdButtonPoint(R - 4, Y + 3),
           QdButtonPoint(R - 3, Y + 3), QdButtonPoint(R - 3, Y + 4), QdButtonPoint(R - 2, Y + 3),
           QdButtonPoint(R - 2, B - 3), QdButtonPoint(R - 3, B - 4), QdButtonPoint(R - 3, B - 3),
           QdButtonPoint(R - 4, B - 3), QdButtonPoint(R - 3, B - 2), QdButtonPoint(X + 2, B - 2),
           QdButtonPoint(X + 4, B - 3), QdButtonPoint(X + 3, B - 3), QdButtonPoint(X + 3, B - 4),
           QdButtonPoint(X + 2, B - 3), QdButtonPoint(X + 2, Y + 4), QdButtonPoint(X + 3, Y + 4),
           QdButtonPoint(X + 3, Y + 3), QdButtonPoint(X + 4, Y + 3)});
  Solid(dc, kGrey70);
  QdButtonDrawPolyline(dc, {QdButtonPoint(X + 3, B - 1), QdButtonPoint(R - 3, B - 1),
                            QdButtonPoint(R - 1, B - 3), QdButtonPoint(R - 1, Y + 3)});
}
