// Drawing a field (its layer, border, content, shadow and focus border), the two scroll
// offsets with their limits, the layout and reset of the embedded scroll bars, the reaction to
// a changed rectangle and the field's theme description.
#include <stdio.h>

#include <algorithm>

#include "engine/text/field.h"

namespace {

// Paints a field from its layer outwards and keeps the scroll offsets, the scroll bars and the
// cached paragraph tops in step with each other. A new rectangle places the bars, then lays the
// text out again if the width changed; during a resize it also sets pendingLayout, which the next
// draw works off. The scroll methods clamp an offset, repaint and send a message, and the bar code
// calls them with a delta of zero just to clamp again. That message can run a handler that
// destroys the field, so their result tells whether it still exists. The remaining methods supply
// theme state and colours.
constexpr uint32_t kLookMotif = 2;
constexpr uint32_t kLookMacintosh = 4;
constexpr uint32_t kLookWindows95 = 5;
constexpr uint32_t kColorSlotFocus = 7;
constexpr uint32_t kColorSlotFore = 0;
constexpr uint32_t kColorSlotHilite = 2;
constexpr uint32_t kColorSlotSelectedTextMacintosh = 10;
constexpr uint32_t kColorSlotSelectedText = 11;
// The theme's list field, which the native theme does not draw.
constexpr uint32_t kThemeWidgetListField = 40;

// The Macintosh family, by the setting or by the loaded theme.
bool UsesMacintoshLook() {
  // Either source is enough: the setting alone, or a loaded theme of that family while the setting
  // names another look.
  return gLookAndFeel == kLookMacintosh ||
         (gTheme != nullptr && gTheme->getThemeFamily() == kLookMacintosh);
}

// Resolves a colour slot for the field and falls back to black when the lookup fails, so callers
// can compare results without a separate error path. The pattern and its origin are fetched
// because the call wants them, and are then dropped.
QdColor EffectiveColor(const QdField *field, uint32_t slot) {
  QdColor color = {0, 0, 0};
  QdPattern *pattern = nullptr;
  int16_t x = 0, y = 0;
  auto *object = const_cast<QdField *>(field);
  if (!object->getEffectiveColor(slot, false, false, &color, &pattern, &x, &y, 0, object, false))
    color = {0, 0, 0};
  return color;
}

// Compared as the display compares them, by the high byte of each channel.
bool HiliteMatchesFore(const QdField *field) {
  const QdColor hilite = EffectiveColor(field, kColorSlotHilite);
  const QdColor fore = EffectiveColor(field, kColorSlotFore);
  return (hilite.red >> 8) == (fore.red >> 8) && (hilite.green >> 8) == (fore.green >> 8) &&
         (hilite.blue >> 8) == (fore.blue >> 8);
}

// The native theme's text field (or list field, where the theme has one) over the border; false
// leaves the border to the field.
bool DrawThemedBorder(const QdField *field, QdDrawContext *context, const QdRectangle &border) {
  // Only a border of exactly 2 pixels can be handed to the theme; with any other width the field
  // draws its own, whatever theme is loaded.
  if (gTheme == nullptr || field->borderWidth != 2) return false;
  QdWidgetInfo info;
  // The list widget is tried first and only for list fields. A list field whose theme lacks it
  // falls through to the scrolling field widget, and false comes back when neither is supported.
  if (field->getFlag(kQdFieldFlagListBehavior) &&
      gTheme->isWidgetSupported(kThemeWidgetListField, nullptr, border))
    info.type = kThemeWidgetListField;
  else if (gTheme->isWidgetSupported(kQdWidgetScrollingField, nullptr, border))
    info.type = kQdWidgetScrollingField;
  else
    return false;
  info.state = field->getThemeInfo();
  info.object = field;
  QdDrawContextThemeSink sink(context);
  return gTheme->drawWidget(&sink, info, border);
}

}  // namespace

// --- Drawing ---

bool QdField::draw(QdDrawContext *context, const QdRectangle &dirty, bool isolated, bool sprite) {
  const int32_t focusWidth = getFocusBorderWidth();
  if (!isolated) {
    if (!sprite) {
      context->setOpacity(uint8_t(uint32_t(opacity) * 255 / 100));
      context->setFunction(ink);
    }
    // With effects, the shape has to include the focus border, which lies outside rect. A field
    // 100 wide with a focus width of 2 gets a shape 104 wide that starts 2 pixels further left.
    if (bitmapEffects != nullptr) {
      const QdRectangle shape = {int16_t(rect.x - focusWidth), int16_t(rect.y - focusWidth),
                                 uint16_t(rect.width + 2 * focusWidth),
                                 uint16_t(rect.height + 2 * focusWidth)};
      // A false result ends the drawing here and still reports success. It also skips the end() at
      // the bottom, which is paired only with a begin that went through.
      if (!context->beginWithEffects(bitmapEffects, shape)) return true;
    } else {
      context->begin(false);
    }
  }
  const bool resizing = (state & kQdControlStateResizing) != 0;
  if (resizing && (hScrollbar != nullptr || vScrollbar != nullptr)) layoutScrollbars();
  // Settles the layout that setRectangle put off. While resizing, the text is laid out in full;
  // otherwise only a selected field that is scrolled needs it. The flag is cleared in both cases,
  // so the work is done once for each request.
  if (pendingLayout) {
    if (resizing) {
      resetCursor();
      relayoutAll(true);
    } else if (getStateFlag(kQdObjectStateSelected) && (hScroll != 0 || vScroll != 0)) {
      resetCursor();
      relayoutAll(false);
    }
    pendingLayout = false;
  }

  context->save();
  // This clip covers the border alone. It is undone before drawText, which gets the dirty
  // rectangle as an argument instead.
  context->clipToRect(dirty);
  if (getFlag(kQdObjectFlagShowBorder) && borderWidth != 0) {
    const QdRectangle text = getTextRect();
    QdRectangle border = {int16_t(text.x - borderWidth), int16_t(text.y - borderWidth),
                          uint16_t(text.width + 2 * borderWidth),
                          uint16_t(text.height + 2 * borderWidth)};
    // The border starts out around the text rectangle and is then stretched to take in the bars.
    // Outside Motif a bar shares one pixel with the border, so a 16 pixel bar adds 15, while under
    // Motif it adds the full 16.
    const int32_t grow = gLookAndFeel == kLookMotif ? scrollbarWidth : scrollbarWidth - 1;
    // A border no larger than the bar itself is left as it is.
    if (hScrollbar != nullptr && border.height > scrollbarWidth)
      border.height = uint16_t(border.height + grow);
    if (vScrollbar != nullptr && border.width > scrollbarWidth)
      border.width = uint16_t(border.width + grow);
    if (getFlag(kQdObjectFlagThreeD)) {
      // The theme gets the first try; the field's own bevel is drawn only when the theme declines.
      if (!DrawThemedBorder(this, context, border))
        QdObjectDrawThreeDBorder(this, context, border, 2, borderWidth);
    }
    else
      QdObjectDrawPlainBorder(this, context, border, borderWidth);
  }
  context->restore();
  drawText(context, dirty);
  if (getFlag(kQdObjectFlagShadow)) QdObjectDrawShadow(this, context, rect, shadowOffset);
  if (getStateFlag(kQdObjectStateFocused) && borderWidth != 0 && focusWidth != 0) {
    const QdRectangle outer = {int16_t(rect.x - focusWidth), int16_t(rect.y - focusWidth),
                               uint16_t(rect.width + 2 * focusWidth),
                               uint16_t(rect.height + 2 * focusWidth)};
    QdObjectSetDrawColor(this, context, kColorSlotFocus, false);
    // Draws one-pixel frames from the outside in, ending just short of rect. For a field at x 10
    // with width 100 and a focus width of 2, the frames are at 8 with width 104 and at 9 with
    // width 102. Sizes stop at zero, so a tiny field cannot wrap the unsigned width.
    for (int32_t i = 0; i < focusWidth; i++)
      context->drawRect(
          {int16_t(outer.x + i), int16_t(outer.y + i), uint16_t(std::max(0, outer.width - 2 * i)),
           uint16_t(std::max(0, outer.height - 2 * i))},
          true);
  }
  if (!isolated) context->end();
  return true;
}

void QdField::redrawTextRect(const QdRectangle &rectangle) {
  if (!isOpen()) return;
  // A field owned by a button repaints its whole layer, where others repaint only the given
  // rectangle.
  if (getOwner() != nullptr && getOwner()->getChunkType() == kQdChunkTypeButton)
    layerRedrawAll();
  else
    layerRedrawRect(rectangle);
}

// --- Scrolling ---

QdRectangle QdField::getScrollViewRect(bool vertical) const {
  // Gives the area that scrolling repaints and that the limits below measure against. It differs
  // from the text rectangle by a few pixels depending on the border, so a change here also shifts
  // how far the field can scroll.
  QdRectangle view = getTextRect();
  if (borderWidth == 0) {
    view.width = uint16_t(std::max(0, view.width - 1));
    view.height = uint16_t(std::max(0, view.height - 1));
  } else if (borderWidth >= 2 && !getFlag(kQdObjectFlagShowBorder)) {
    // A border that takes up room but is not shown lends 2 pixels on each side to the view. On a
    // side with a scroll bar the far edge stays put: a text rectangle 100 wide becomes 104 without
    // a vertical bar and 102 with one.
    view.x = int16_t(view.x - 2);
    view.y = int16_t(view.y - 2);
    view.width = uint16_t(view.width + (vScrollbar != nullptr ? 2 : 4));
    view.height = uint16_t(view.height + (hScrollbar != nullptr ? 2 : 4));
    if (vertical && getStateFlag(kQdObjectStateFocused) && !getExtraFlagNoFocusBorder() &&
        gLookAndFeel == kLookMacintosh)
      view = {int16_t(view.x + 1), int16_t(view.y + 1), uint16_t(std::max(0, view.width - 2)),
              uint16_t(std::max(0, view.height - 2))};
  }
  return view;
}

int32_t QdField::getHScrollLimit() const {
  // Signed: with no margins and narrow text the sum is below zero, which scrolls nowhere.
  const int32_t max = int32_t(leftMargin) + int32_t(rightMargin) + int32_t(contentWidth) - 4;
  // With margins of 8 and 8 and content 300 wide, max is 312, so a view of 200 allows offsets from
  // 0 to 112. Content of 150 gives 162 - 200, which is negative and becomes 0.
  return std::max(0, max - int32_t(getScrollViewRect(false).width));
}

int32_t QdField::getVScrollLimit() const {
  // Summed in 64 bits, because a very tall text plus its margins could pass the 32-bit range; the
  // result is then clamped to what vScroll can hold.
  const int64_t max = int64_t(contentHeight) + topMargin + bottomMargin - 12;
  return int32_t(std::clamp<int64_t>(max - getScrollViewRect(true).height, 0, INT32_MAX));
}

bool QdField::scrollHorizontally(int32_t delta, bool redraw) {
  const int32_t old = hScroll;
  // The sum is widened before it is clamped, so a huge delta cannot overflow. A delta of 0 is a
  // valid call: it pulls the offset back when the limit has shrunk.
  const int64_t wanted = int64_t(hScroll) + delta;
  hScroll = int32_t(std::clamp<int64_t>(wanted, 0, getHScrollLimit()));
  if (hScroll == old) return true;
  if (gCursorShown && gCursorField.refersTo(this)) showCursor(false, false);
  if (isOpen() && redraw) redrawTextRect(getScrollViewRect(false));
  markPropertyChanged(kQdPropertyIdHscroll);
  // Taken before the message goes out, because a handler may delete the field. A false result
  // means the field is gone and the caller must not touch it.
  QdObjectHandle self(this);
  char text[16];
  snprintf(text, sizeof text, "%d", int(hScroll));
  QdObjectSendMessageWithCString(this, gNameScrollbarDrag, text);
  return self.isValid();
}

bool QdField::scrollVertically(int32_t delta, bool redraw) {
  const int32_t old = vScroll;
  const int64_t wanted = int64_t(vScroll) + delta;
  vScroll = int32_t(std::clamp<int64_t>(wanted, 0, getVScrollLimit()));
  if (vScroll == old) return true;
  const int32_t moved = vScroll - old;
  // The cached paragraph tops are measured from the scrolled origin, so all three move by the
  // distance really scrolled, not by the requested delta.
  focusedParagraphY -= moved;
  topParagraphY -= moved;
  selectionFirstParagraphY -= moved;
  // The top paragraph is the first one that reaches below the field's top: found from the
  // one before, so paging through a long text walks only the paragraphs it passes.
  if (paragraphs != nullptr) {
    if (topParagraph == nullptr) {
      topParagraph = paragraphs;
      topParagraphY = topMargin - vScroll;
    }
    // Walks down past paragraphs that lie wholly above the view. With heights of 20 and a top of
    // 0, scrolling by 50 gives -50, then -30, then -10, where -10 + 20 is above zero, so the third
    // paragraph is the new top. The ring's last paragraph stops the walk.
    while (topParagraph->next() != paragraphs &&
           topParagraphY + topParagraph->getHeight(fixedLineSpacing) <= 0) {
      topParagraphY += topParagraph->getHeight(fixedLineSpacing);
      topParagraph = topParagraph->next();
    }
    // Walks back up after scrolling towards the start. The test for the first paragraph is needed
    // because the top margin can leave its top above zero for good. Here the step comes before the
    // subtraction, since the height of the paragraph being entered counts.
    while (topParagraph != paragraphs && topParagraphY > 0) {
      topParagraph = topParagraph->prev();
      topParagraphY -= topParagraph->getHeight(fixedLineSpacing);
    }
  }
  if (gCursorShown && gCursorField.refersTo(this)) showCursor(false, false);
  if (isOpen() && redraw) redrawTextRect(getScrollViewRect(true));
  markPropertyChanged(kQdPropertyIdVscroll);
  QdObjectHandle self(this);
  char text[16];
  snprintf(text, sizeof text, "%d", int(vScroll));
  QdObjectSendMessageWithCString(this, gNameScrollbarDrag, text);
  return self.isValid();
}

void QdField::readScrollbars() {
  QdFieldScrollbarServices *services = QdFieldGetScrollbarServices();
  if (services == nullptr) return;
  // The thumb positions are turned into deltas, so the scroll methods do the clamping, the repaint
  // and the message as for any other scroll.
  eraseCursor();
  if (hScrollbar != nullptr)
    scrollHorizontally(int32_t(services->getThumbPosition(hScrollbar)) - hScroll, true);
  if (vScrollbar != nullptr)
    scrollVertically(int32_t(services->getThumbPosition(vScrollbar)) - vScroll, true);
  if (getStateFlag(kQdObjectStateFocused)) showCursor(false, false);
}

void QdField::layoutScrollbars() {
  QdFieldScrollbarServices *services = QdFieldGetScrollbarServices();
  if (services == nullptr || (hScrollbar == nullptr && vScrollbar == nullptr)) return;
  // The bars sit one pixel less than the border width inside the rectangle and so cover the
  // border's innermost line, which matches the one-pixel overlap used when the border is drawn.
  const int32_t inset = borderWidth == 0 ? 0 : borderWidth - 1;
  const int32_t left = rect.x + inset, top = rect.y + inset;
  const int32_t width = std::max(0, int32_t(rect.width) - 2 * inset);
  const int32_t height = std::max(0, int32_t(rect.height) - 2 * inset);
  const int32_t offset = getFlag(kQdObjectFlagShadow) ? shadowOffset : 0;
  for (QdControl *bar : {hScrollbar, vScrollbar}) {
    if (bar == nullptr) continue;
    const bool horizontal = bar == hScrollbar;
    services->setBorderWidth(bar, gLookAndFeel == kLookWindows95 ? 0 : 2);
    const int32_t across = horizontal ? bar->rect.height : bar->rect.width;
    // The field adopts the thickness its bar already has, but only between the two known sizes, 16
    // and 20. Any other width on either side leaves scrollbarWidth alone.
    if ((scrollbarWidth == 16 || scrollbarWidth == 20) && (across == 16 || across == 20))
      scrollbarWidth = uint16_t(across);
    int32_t x = horizontal ? left : left + width - scrollbarWidth;
    int32_t y = horizontal ? top + height - scrollbarWidth : top;
    int32_t length = horizontal ? width : height;
    if (getFlag(kQdObjectFlagShadow)) {
      // With a positive shadow offset of 4, the horizontal bar moves up by 4 and the vertical one
      // left by 4, and a length of 100 becomes 96, which keeps both clear of the shadow.
      if (offset > 0)
        (horizontal ? y : x) -= offset;
      else
        (horizontal ? x : y) += offset;
      length = offset < length ? length - offset : 0;
    }
    // Both bars: they overlap by one pixel at the corner.
    if ((horizontal ? vScrollbar : hScrollbar) != nullptr)
      length = std::max(0, length - (scrollbarWidth - 1));
    const QdRectangle placed =
        horizontal ? QdRectangle{int16_t(x), int16_t(y), uint16_t(length), scrollbarWidth}
                   : QdRectangle{int16_t(x), int16_t(y), scrollbarWidth, uint16_t(length)};
    bar->setRectangleAndLayer(placed);
  }
  // Runs after both bars are placed, and configures them in full, not just their thumbs.
  resetScrollbars(false);
}

void QdField::resetScrollbars(bool moveThumbOnly) {
  QdFieldScrollbarServices *services = QdFieldGetScrollbarServices();
  if (services == nullptr || (hScrollbar == nullptr && vScrollbar == nullptr)) return;
  const double h = getEffectiveTextHeight();
  auto reset = [&](QdControl *bar, double end, double page, int32_t offset) {
    double size = page, position = offset, line = h;
    // When everything fits, the thumb fills the bar and there is nothing to step through. An end
    // of 300 with a page of 100 and an offset of 50 passes 50, 100 and 300; a page of 400 passes
    // position 0, size 300 and line step 0. The vertical bar treats an exact fit the same way.
    if (page > end || (bar == vScrollbar && page >= end)) size = end, position = 0, line = 0;
    if (moveThumbOnly)
      services->setThumbPosition(bar, position);
    else
      services->configure(bar, position, size, line, end);
  };
  if (hScrollbar != nullptr) {
    // Clamps the offset to the present limit before it is handed to the bar, as the content may
    // have become narrower since the last scroll.
    scrollHorizontally(0, true);
    const int32_t end = std::max(0, leftMargin + int32_t(contentWidth) + rightMargin - 8);
    reset(hScrollbar, end, getTextAreaWidth(), hScroll);
  }
  if (vScrollbar != nullptr) {
    scrollVertically(0, true);
    const int64_t end =
        std::max<int64_t>(0, int64_t(contentHeight) + topMargin + bottomMargin - 12);
    reset(vScrollbar, double(end), getTextAreaHeight(), vScroll);
  }
}

void QdField::forgetScrollbar(QdControl *scrollbar) {
  // Only the pointer is dropped; the bar itself is not deleted or moved here.
  if (scrollbar == vScrollbar) vScrollbar = nullptr;
  if (scrollbar == hScrollbar) hScrollbar = nullptr;
}

void QdField::setRectangle(const QdRectangle &rectangle) {
  // Saved before the base class overwrites rect, because the comparison below needs the old value.
  const uint16_t oldWidth = rect.width;
  QdControl::setRectangle(rectangle);
  if (!isOpen()) return;
  layoutScrollbars();
  if (gCursorShown && gCursorField.refersTo(this)) showCursor(false, false);
  // Line breaks depend on the width, so a change of height or position alone does not lay the text
  // out again.
  if (rect.width != oldWidth) relayoutAll(true);
  if ((state & kQdControlStateResizing) != 0) pendingLayout = true;
}

// --- Theme ---

uint32_t QdField::getThemeControlType() const {
  // The first match wins: an explicit theme class, then list behaviour, then a locked field that
  // is not opaque, which counts as a label. A locked opaque field is still an input field.
  if (themeClass != 0) return themeClass;
  if (getFlag(kQdFieldFlagListBehavior)) return kQdFieldThemeList;
  if (getFlag(kQdFieldFlagLockText) && !getFlag(kQdObjectFlagOpaque)) return kQdFieldThemeLabel;
  return kQdFieldThemeInputField;
}

uint32_t QdField::getThemeInfo() const {
  // The conditions are separate bits that add up. A locked field that has the focus and shows its
  // focus border, with the mouse over it and not selected, gives 0x10 + 0x20 + 0x40 = 0x70.
  uint32_t info = 0;
  if (getFlag(kQdObjectFlagDisabled)) info |= 1;
  if (getStateFlag(kQdObjectStatePressed)) info |= 2;
  if (getStateFlag(kQdObjectStateHilited)) info |= 4;
  // The right and bottom edges are outside: at x 10 with width 5 the columns 10 to 14 count.
  const bool inside = lastMouseX >= rect.x && lastMouseX < rect.x + rect.width &&
                      lastMouseY >= rect.y && lastMouseY < rect.y + rect.height;
  if (!getStateFlag(kQdObjectStateSelected) && inside) info |= 0x10;
  if (getStateFlag(kQdObjectStateFocused) && !getExtraFlagNoFocusBorder()) info |= 0x20;
  if (getFlag(kQdFieldFlagLockText)) info |= 0x40;
  return info;
}

// --- What paragraphs draw with ---

// Under the Macintosh look selected text takes its own slot, or the back colour when the hilite
// is the fore colour (the selection shows reversed).
uint32_t QdField::getSelectedTextSlot() const {
  if (!UsesMacintoshLook()) return kColorSlotSelectedText;
  // A field with the auto-arm flag skips the comparison and keeps the Macintosh slot even when
  // both colours match.
  if (!getFlag(kQdFieldFlagAutoArm) && HiliteMatchesFore(this)) return kQdColorSlotBack;
  return kColorSlotSelectedTextMacintosh;
}

// A hilite of its own colour leaves a list label readable in the fore colour.
bool QdField::keepsSelectedListLabel() const {
  return UsesMacintoshLook() && !getFlag(kQdFieldFlagAutoArm) && !HiliteMatchesFore(this);
}

bool QdField::getLinkColors(QdColor *r_link, QdColor *r_hilite, QdColor *r_visited,
                            bool *r_underline) const {
  QdStack *stack = QdObjectFindStack(const_cast<QdField *>(this));
  // On false the output arguments are left untouched, so the caller needs its own colours ready.
  if (stack == nullptr) return false;
  const QdLinkAttributes *links = stack->getLinkAttributes();
  if (links == nullptr) return false;
  *r_link = links->linkColor;
  *r_hilite = links->linkHiliteColor;
  *r_visited = links->linkVisitedColor;
  *r_underline = links->underlineLinks;
  return true;
}

void QdField::setDrawColor(QdDrawContext *context, uint32_t slot) const {
  QdObjectSetDrawColor(const_cast<QdField *>(this), context, slot, false);
}

void QdField::drawBevel(QdDrawContext *context, const QdRectangle &rect, uint32_t width) const {
  // The rect argument hides the field's own rect member here; the bevel goes around whatever the
  // caller passes.
  QdObjectDrawThreeDBorder(const_cast<QdField *>(this), context, rect, 0, width);
}

void QdField::drawSelectionBevel(QdDrawContext *context, const QdRectangle &rect) const {
  const_cast<QdField *>(this)->drawThreeDHilite(context, rect);
}
