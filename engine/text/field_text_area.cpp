// The field's text area: the rectangle paragraphs are laid out and drawn in, its origin and
// tab stops; the text cursor (placed, scrolled into view, drawn, erased); mouse selection;
// deleting the selection; re-laying the focused paragraph; showing found text; the drawing of
// the whole text area; and the set-ups of the lists of menu and combo-box buttons.
#include <algorithm>

#include "engine/app/app.h"
#include "engine/text/block.h"
#include "engine/text/field.h"
#include "engine/text/field_editing.h"
#include "engine/text/line.h"
#include "engine/text/text_breaks.h"

namespace {

// These two values are compared with gLookAndFeel. They decide the cursor's margin, the style of a
// list's focus rectangle, whether a caret shows beside a selection, and a combo box's margins.
constexpr uint32_t kLookMacintosh = 4;
constexpr uint32_t kLookWindows95 = 5;
// The display's standard cursors the field shows.
constexpr uint32_t kStandardCursorIBeam = 9, kStandardCursorArrow = 29;
// The display feature of a selection clipboard that a selection is offered on.
constexpr uint32_t kFeatureSelectionClipboard = 5;

// Empties the selection clipboard when it holds this program's data.
void ReleaseSelectionClipboard() {
  // Data that another program has put on the clipboard stays, because only contents this program
  // owns are cleared.
  if (gSelectionClipboard != nullptr && gSelectionClipboard->isOwned())
    gSelectionClipboard->clear();
}

// Sizes from 1 to 65534 pass through and all others become 0, so an area whose borders and
// scrollbars exceed its rectangle reports 0, not a negative size.
int32_t ZeroOutside(int32_t value) {
  return value >= 1 && value <= 65534 ? value : 0;
}

// Right and bottom edges are exclusive, so rectangles that only touch do not meet: x 0 with width
// 10 against x 10 gives left 10 and right 10, and the result is false. The output is written in
// both cases, with zero size on failure.
bool Intersect(const QdRectangle &a, const QdRectangle &b, QdRectangle *r_out) {
  const int32_t left = std::max<int32_t>(a.x, b.x), top = std::max<int32_t>(a.y, b.y);
  const int32_t right = std::min<int32_t>(a.x + a.width, b.x + b.width);
  const int32_t bottom = std::min<int32_t>(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) {
    *r_out = {int16_t(left), int16_t(top), 0, 0};
    return false;
  }
  *r_out = {int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
  return true;
}

// The rectangle grows on all four sides, so its size changes by twice the amount: by 2, a width of
// 100 becomes 104. A negative amount shrinks it, and the size stops at 0.
QdRectangle Grow(const QdRectangle &r, int32_t by) {
  return {int16_t(r.x - by), int16_t(r.y - by), uint16_t(std::max(0, r.width + 2 * by)),
          uint16_t(std::max(0, r.height + 2 * by))};
}

}  // namespace

// --- Geometry ---

QdRectangle QdField::getTextRect() const {
  const int32_t bw = borderWidth;
  int32_t x = rect.x + bw, y = rect.y + bw;
  int32_t w = std::max(0, int32_t(rect.width) - 2 * bw),
          h = std::max(0, int32_t(rect.height) - 2 * bw);
  // The shadow is taken off both dimensions or neither: a field no larger than its shadow in one
  // direction keeps its full size in both.
  if (getFlag(kQdObjectFlagShadow)) {
    const int32_t offset = shadowOffset;
    if (w > offset && h > offset) w -= offset, h -= offset;
  }
  // A scrollbar takes one pixel less than its own size, because it shares an edge line with the
  // text area. With width 200, border 1 and a bar 15 wide, the text width is 198 - 14 = 184.
  if (hScrollbar != nullptr && h > scrollbarWidth) h -= hScrollbar->rect.height - 1;
  if (vScrollbar != nullptr && w > scrollbarWidth) w -= vScrollbar->rect.width - 1;
  return {int16_t(x), int16_t(y), uint16_t(std::max(0, w)), uint16_t(std::max(0, h))};
}

// This width serves wrapping and overflow tests and differs from the one in getTextRect. A border
// adds 4 - 2 * borderWidth, so 200 with border 1 gives 202, while with border 0 it stays 200; a
// scrollbar takes its full width.
int32_t QdField::getTextAreaWidth() const {
  int32_t width = rect.width;
  if (borderWidth != 0) width += 4 - 2 * int32_t(borderWidth);
  if (getFlag(kQdObjectFlagShadow)) width -= shadowOffset;
  if (vScrollbar != nullptr) width -= vScrollbar->rect.width;
  return ZeroOutside(width);
}

int32_t QdField::getTextAreaHeight() const {
  int32_t height = int32_t(rect.height) - 2 * int32_t(borderWidth);
  if (getFlag(kQdObjectFlagShadow)) height -= shadowOffset;
  if (hScrollbar != nullptr) height -= hScrollbar->rect.height;
  return ZeroOutside(height);
}

// The result is at least 1 even when the margins are wider than the area, so callers do not get a
// zero or negative wrap width.
int32_t QdField::getWrapWidth() const {
  return std::max(1, getTextAreaWidth() - leftMargin - rightMargin);
}

// The horizontal scroll is already taken off here. Code that holds an x from this method across a
// scroll must correct it, as placeCursor does.
int32_t QdField::getTextOriginX() const {
  return rect.x + leftMargin + borderWidth - hScroll - 2;
}

// Unlike the x origin, this one leaves the vertical scroll out, because paragraph tops carry it
// (see getParagraphTop). Subtracting vScroll here as well would count it twice. With a top margin
// of 6 and no scroll, the first paragraph starts exactly at rect.y + borderWidth.
int32_t QdField::getTextOriginY() const {
  return rect.y + borderWidth - 6;
}

// The result holds at least one stop, and callers rely on that when they read stops[0]. The
// field's own stops win; otherwise the single stop is eight spaces wide in the field's font, or
// gDefaultTabStop when the field is closed, has no font or measures nothing. r_grid may be null.
std::vector<uint16_t> QdField::getEffectiveTabStops(bool *r_grid) const {
  if (r_grid != nullptr) *r_grid = getVGrid();
  if (!tabStops.empty()) return tabStops;
  int32_t stop = 0;
  if (isOpen() && getFont() != nullptr) {
    QdParagraph probe;
    // The probe is a temporary paragraph used only to measure with this field's font; setField
    // takes a non-const field, hence the cast in a const method.
    probe.setField(const_cast<QdField *>(this));
    stop = probe.getEightSpaceWidth();
  }
  if (stop <= 0) stop = gDefaultTabStop;
  return {uint16_t(std::min(stop, 0xFFFF))};
}

// With a single stop the second is twice the first, so 32 gives 32 and 64.
void QdField::getFirstTabStops(int32_t *r_first, int32_t *r_second) const {
  const std::vector<uint16_t> stops = getEffectiveTabStops(nullptr);
  *r_first = stops[0];
  *r_second = stops.size() > 1 ? stops[1] : 2 * stops[0];
}

// The top is relative to getTextOriginY and found by adding up the heights of the paragraphs
// before it, so the cost grows with the paragraph's position. A paragraph that is not in the field
// gives the bottom of the last one.
int32_t QdField::getParagraphTop(const QdParagraph *paragraph) const {
  if (paragraphs == nullptr) return topMargin - vScroll;
  // From the first paragraph, whose top is the top margin less the scroll.
  int32_t y = topMargin - vScroll;
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
    if (p == paragraph) return y;
    y += p->getHeight(fixedLineSpacing);
  }
  return y;
}

// --- The cursor ---

void QdField::resetCursor() {
  // A list's hilited lines are noted by number, counted from 1, and hilited again after the reset,
  // so going back to the top does not lose the choice.
  std::vector<int32_t> hilited;
  int32_t start = kQdNoSelection, end = kQdNoSelection;
  const bool list = getFlag(kQdFieldFlagListBehavior);
  if (list) {
    int32_t line = 1;
    for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
      if (p->isWhollySelected()) hilited.push_back(line);
      line++;
    }
  }
  unselect(false, false);
  topParagraph = focusedParagraph = paragraphs;
  // The scroll becomes 0 below, so the first paragraph's top is just the top margin, the same
  // value getParagraphTop would give.
  topParagraphY = focusedParagraphY = selectionFirstParagraphY = topMargin;
  selectionFirstParagraph = selectionLastParagraph = nullptr;
  hScroll = vScroll = 0;
  if (list && !hilited.empty()) {
    int32_t line = 1;
    size_t next = 0;
    for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
      if (next < hilited.size() && hilited[next] == line) {
        p->setWhollySelected(true);
        next++;
      }
      line++;
    }
  }
  (void)start;
  (void)end;
}

// The rectangle stays relative to the paragraph's top and the text origin; placeCursor adds both
// for its own use. Without a paragraph the output is left untouched.
bool QdField::getCursorRectangle(QdParagraph *paragraph, int32_t index, QdRectangle *r_rect) {
  if (paragraph == nullptr) return false;
  // The paragraph's cursor leaves a pixel of its line above and below.
  QdRectangle cursor = paragraph->getCursorRect(index, fixedLineSpacing, false, 0);
  cursor.y = int16_t(cursor.y - 1);
  cursor.height = uint16_t(cursor.height + 2);
  *r_rect = cursor;
  return true;
}

void QdField::showCursor(bool scroll, bool setGoal) {
  if (!isOpen() || focusedParagraph == nullptr) return;
  if (getFlag(kQdFieldFlagListBehavior)) {
    // A list's cursor is the whole line without the space above and below it. The x and width here
    // are placeholders, since placeCursor stretches the rectangle over the text area.
    QdRectangle line = {0, int16_t(focusedParagraph->getTopSpace()), 1,
                        uint16_t(std::max(1, focusedParagraph->getHeight(fixedLineSpacing) -
                                                 focusedParagraph->getTopSpace() -
                                                 focusedParagraph->getBottomSpace()))};
    placeCursor(scroll, setGoal, line, focusedParagraphY, 0);
    // A list has one rectangle, not two halves. drawCursor reads entry 1 for lists and eraseCursor
    // redraws both entries, so the two are kept equal.
    gCursorRects[1] = gCursorRects[0];
    return;
  }
  // The lower half first, then the upper: they differ between runs of opposite direction.
  const int32_t index = focusedParagraph->getCursor();
  // Only the first call scrolls and sets the goal; the second just places the other half. The last
  // argument is the index in gCursorRects, 1 for the lower half and 0 for the upper.
  placeCursor(scroll, setGoal, focusedParagraph->getCursorRect(index, fixedLineSpacing, false, 2),
              focusedParagraphY, 1);
  placeCursor(false, false, focusedParagraph->getCursorRect(index, fixedLineSpacing, false, 1),
              focusedParagraphY, 0);
}

// The rectangle comes in relative to the paragraph and is turned into the coordinates of the
// field's rect. Nothing is drawn here: the method records the clipped rectangle and asks for a
// redraw, and drawText then calls drawCursor.
void QdField::placeCursor(bool scroll, bool setGoal, QdRectangle r, int32_t paragraphTop,
                          int half) {
  const bool list = getFlag(kQdFieldFlagListBehavior);
  const int32_t grow = list && gLookAndFeel != kLookWindows95 ? 2 : 1;
  r.y = int16_t(r.y - grow);
  r.height = uint16_t(r.height + 2 * grow);
  // The goal is taken before the origin is added, so it does not depend on the horizontal scroll
  // and stays valid when the field scrolls.
  if (setGoal) gCursorGoalX = r.x;
  r.x = int16_t(r.x + getTextOriginX());
  r.y = int16_t(r.y + getTextOriginY() + paragraphTop);
  const QdRectangle text = getTextRect();
  if (scroll) {
    const int32_t oldH = hScroll, oldV = vScroll;
    bool scrolled = false, vertical = false;
    // The scroll amount is just enough to bring the cursor in. With a text area from 10 to 110 and
    // a cursor from 105 to 119, the field scrolls down by 9. When the cursor is above the area,
    // the amount is negative.
    if (r.y < text.y + 1) {
      scrollVertically(r.y - (text.y + 1), true);
      scrolled = vertical = true;
    } else if (r.y + r.height > text.y + text.height) {
      scrollVertically(r.y + r.height - (text.y + text.height), true);
      scrolled = vertical = true;
    }
    // A list scrolls sideways only together with a vertical scroll, so moving among visible lines
    // does not shift it horizontally.
    if (!list || vertical) {
      const int32_t left = text.x + leftMargin - 2;
      const int32_t right = text.x + text.width;
      // This is where the text's right end falls on screen. When it lies left of the area's edge
      // while the field is still scrolled, the last case below scrolls back to fill the gap: with
      // hScroll 50 and a gap of 20 it goes back 20, and never past 0.
      const int32_t textEnd =
          rect.x + leftMargin + contentWidth + rightMargin + borderWidth - hScroll;
      if (r.x < left) {
        scrollHorizontally(r.x - left, true);
        scrolled = true;
      } else if (r.x + r.width > right) {
        scrollHorizontally(r.x + r.width - right, true);
        scrolled = true;
      } else if (textEnd < right && hScroll > 0) {
        scrollHorizontally(-std::min(hScroll, right - textEnd), true);
        scrolled = true;
      }
    }
    if (scrolled) {
      resetScrollbars(false);
      // The text moved under the cursor.
      r.x = int16_t(r.x - (hScroll - oldH));
      r.y = int16_t(r.y - (vScroll - oldV));
    }
  }
  // The scrolling above has already happened by this point, so a field that may not show a cursor,
  // such as one with locked text, still brings the position into view. A drag destination shows a
  // caret without having the focus.
  const bool canShow = (getStateFlag(kQdObjectStateFocused) || gDragDestination.refersTo(this)) &&
                       (!getFlag(kQdFieldFlagLockText) || list);
  if (!canShow) return;
  // In the Macintosh look a selection in the focused paragraph stands in for the caret, so none is
  // placed.
  if (!list && focusedParagraph != nullptr && focusedParagraph->hasSelection() &&
      gLookAndFeel == kLookMacintosh)
    return;
  QdRectangle clipped;
  if (list) {
    const int32_t inset = gLookAndFeel == kLookWindows95 ? 1 : 2;
    r.x = int16_t(text.x + inset);
    r.width = uint16_t(std::max(0, text.width - 2 * inset));
  }
  // A cursor wholly outside the text area counts as not shown, and drawText then skips it.
  if (!Intersect(r, text, &clipped)) {
    gCursorShown = false;
    return;
  }
  gCursorRects[half & 1] = clipped;
  gCursorField = QdObjectHandle(this);
  gCursorShown = true;
  redrawTextRect(clipped);
}

void QdField::eraseCursor() {
  // The cursor globals are shared by all fields, so only the field they refer to may clear them.
  if (!isOpen() || !gCursorField.refersTo(this)) return;
  if (!gCursorShown && !getFlag(kQdFieldFlagListBehavior)) return;
  // The state is cleared before the redraws are asked for, so that the drawing they cause no
  // longer finds a cursor in this field. Both rectangles are redrawn because the two halves may
  // stand at different places.
  gCursorShown = false;
  gCursorField.reset();
  redrawTextRect(gCursorRects[0]);
  redrawTextRect(gCursorRects[1]);
}

void QdField::drawCursor(QdDrawContext *context, const QdRectangle &area) {
  if (getFlag(kQdFieldFlagListBehavior)) {
    // A list's focus rectangle is left out in the Macintosh look, on an empty line, and in fields
    // set up by configureAsButtonMenu, which sets the state tested here.
    if (focusedParagraph == nullptr || focusedParagraph->isEmpty() ||
        gLookAndFeel == kLookMacintosh || getStateFlag(kQdFieldStateKeysWithoutCursor))
      return;
    QdObjectSetDrawColor(this, context, 0, false);
    static const uint8_t kDots[2] = {1, 1};
    if (gLookAndFeel == kLookWindows95) context->setDashes(0, kDots, 2);
    context->drawRect(gCursorRects[1], true);
    if (gLookAndFeel == kLookWindows95) context->setDashes(0, nullptr, 0);
    return;
  }
  const bool printer = !context->isRasterContext();
  context->save();
  context->setForeground(printer ? context->getBlack() : context->getWhite());
  // Exclusion with white inverts what lies beneath, so the caret is visible on any background.
  // That needs pixels to read back, so a printer gets a plain black line.
  if (!printer) context->setFunction(kQdInkBlendExclusion);
  for (const QdRectangle &half : gCursorRects) {
    // A half without height has not been placed, and the line's end below would fall above its
    // start.
    if (half.height == 0) continue;
    context->drawLine(half.x, half.y, half.x, int16_t(half.y + half.height - 1));
  }
  context->restore();
  (void)area;
}

void QdField::showDropCursor() {
  eraseCursor();
  // The caret goes where the text would land; the selection, which may be what is dragged,
  // stays as it is.
  QdParagraph *hit = nullptr;
  int32_t top = 0, index = 0;
  if (hitTest(lastMouseX, lastMouseY, &hit, &top, &index)) {
    placeCursor(true, false, hit->getCursorRect(index, fixedLineSpacing, false, 2), top, 1);
    placeCursor(false, false, hit->getCursorRect(index, fixedLineSpacing, false, 1), top, 0);
  }
  // Held alt moves the text where moves are allowed; otherwise it is copied.
  const bool copy = (gModifierState & kQdModifierOption) == 0;
  // A move needs both the held key and permission from the drag's source; all other cases give a
  // copy.
  gDragAction = !copy && (gAllowableDragActions & kQdDragActionMove) != 0 ? kQdDragActionMove
                                                                          : kQdDragActionCopy;
}

// The selection's end is exclusive: for 3 to 7, the indexes 3 to 6 count as inside and 7 does not.
// Only the paragraph under the point is asked, which is enough for a selection over several
// paragraphs.
bool QdField::isPointInSelection(int32_t x, int32_t y) {
  QdParagraph *hit = nullptr;
  int32_t top = 0, index = 0, start = 0, end = 0;
  if (!hitTest(x, y, &hit, &top, &index) || !hit->hasSelection()) return false;
  hit->getSelectedRange(&start, &end);
  return index >= start && index < end;
}

void QdField::updateCursorShape() {
  QdStack *stack = QdObjectFindStack(this);
  if (stack == nullptr) return;
  // The arrow over the selection, which a press would drag; the I-beam elsewhere.
  const bool inSelection = isPointInSelection(lastMouseX, lastMouseY);
  stack->setCursor(inSelection ? kStandardCursorArrow : kStandardCursorIBeam, false);
  state |= kQdFieldStateIBeam;
}

// --- Mouse selection ---

// The paragraph and index under a point of field coordinates, walking from the top paragraph.
bool QdField::hitTest(int32_t x, int32_t y, QdParagraph **r_paragraph, int32_t *r_top,
                      int32_t *r_index) {
  if (paragraphs == nullptr) return false;
  int32_t top = topMargin - vScroll;
  QdParagraph *hit = paragraphs;
  // Only the origin is taken off the point. The scroll is in the paragraph tops, which start at
  // topMargin - vScroll just as in getParagraphTop.
  const int32_t localY = y - getTextOriginY();
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
    const int32_t height = p->getHeight(fixedLineSpacing);
    hit = p;
    if (localY < top + height) break;
    // The list is a ring, so the last paragraph is the one whose next is the first. Stopping
    // before its height is added keeps top at its own top, and a point below all the text hits the
    // last paragraph.
    if (p->next() == paragraphs) break;
    top += height;
  }
  int32_t lineY = top + hit->getTopSpace();
  QdLine *line = nullptr;
  // As with paragraphs, a point below the last line keeps that line. A paragraph without lines
  // leaves line null and gives index 0.
  for (QdLine *l : hit->listLines()) {
    line = l;
    const int32_t h = hit->getLineHeight(l, fixedLineSpacing);
    if (localY < lineY + h) break;
    lineY += h;
  }
  int32_t index = 0;
  if (line != nullptr)
    index = line->locateIndexAtX(float(x - getTextOriginX() - hit->getLineX(line)), false, false);
  *r_paragraph = hit;
  *r_top = top;
  *r_index = std::clamp(index, 0, hit->getTextLength());
  return true;
}

namespace {

// The word (unit 1) or the whole paragraph (unit 2) a double or triple press selects around
// the index: a press on white space or past the end takes the word before it.
void UnitAround(const QdParagraph *p, int unit, int32_t index, int32_t *r_start, int32_t *r_end) {
  // For a single press (unit 0) start and end both stay at the index. The caller sees this empty
  // run and places a plain cursor.
  const int32_t n = p->getTextLength();
  *r_start = *r_end = index;
  if (unit == 2) {
    *r_start = 0;
    *r_end = n;
  } else if (unit == 1 && n > 0) {
    int32_t start = index;
    if (start >= n || QdTextIsWhitespace(p->getCodepointAt(start)))
      start = p->previousCodepointIndex(start);
    // The search goes back from the character after the pressed one. A press on the first letter
    // of a word then finds that word's own start instead of looking into the text before it.
    start = p->previousWordBoundary(p->nextCodepointIndex(start));
    while (start < n && QdTextIsWhitespace(p->getCodepointAt(start)) && start < index)
      start = p->nextCodepointIndex(start);
    *r_start = std::min(start, n);
    *r_end = std::min(std::max(p->nextWordBoundary(start), start), n);
  }
}

// A run extended by words or paragraphs starts at a word's (paragraph's) start and ends at its
// end; an end on white space stays.
void WidenToUnit(const QdParagraph *first, const QdParagraph *last, int unit, int32_t *io_start,
                 int32_t *io_end) {
  if (unit == 2) {
    *io_start = 0;
    *io_end = last->getTextLength();
  } else if (unit == 1) {
    // The caller has already put the ends in text order, so the start only moves back and the end
    // only moves on. An end at 0 or at the paragraph's end has nothing to widen over and stays.
    if (*io_start < first->getTextLength() && !QdTextIsWhitespace(first->getCodepointAt(*io_start)))
      *io_start = first->previousWordBoundary(first->nextCodepointIndex(*io_start));
    if (*io_end > 0 && *io_end < last->getTextLength() &&
        !QdTextIsWhitespace(last->getCodepointAt(*io_end)))
      *io_end = last->nextWordBoundary(*io_end);
  }
}

}  // namespace

// Each point of a press or drag comes through here. The first point sets the anchor and perhaps a
// unit around it; later points rebuild the whole selection from the anchor to the point, so
// dragging back shrinks it correctly.
void QdField::setCursorFromPoint(int32_t x, int32_t y) {
  QdParagraph *hit = nullptr;
  int32_t top = 0, index = 0;
  if (!hitTest(x, y, &hit, &top, &index)) return;
  // startSelection clears the anchor for a plain press, which makes this false even though the
  // selecting state is already set. A shift-press fills the anchor beforehand and so extends at
  // once.
  const bool extending = getStateFlag(kQdFieldStateSelecting) && focusedParagraph != nullptr &&
                         selectionAnchor_.paragraph != nullptr;
  if (getFlag(kQdFieldFlagListBehavior)) {
    setListCursorFromPoint(hit, top);
    return;
  }
  if (!extending) {
    for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs))
      p->setSelectedRange(kQdNoSelection, kQdNoSelection, false, false);
    hit->setCursor(index);
    focusedParagraph = hit;
    focusedParagraphY = top;
    selectionAnchor_ = {hit, index};
    selectionFirstParagraph = selectionLastParagraph = nullptr;
    int32_t start = index, end = index;
    UnitAround(hit, selectionUnit_, index, &start, &end);
    if (start < end) {
      hit->setSelectedRange(start, end, false, false);
      hit->setCursor(end);
      // The anchor is the start of the selected unit, not the pressed index. In "ab cd" a double
      // press on "cd" anchors at 3; dragging back to 0 gives the end 3, which WidenToUnit moves on
      // to the end of "cd", so the first word stays selected.
      selectionAnchor_ = {hit, start};
      selectionFirstParagraph = selectionLastParagraph = hit;
      selectionFirstParagraphY = top;
      layerRedrawAll();
    }
    return;
  }
  // Extending: the selection runs between the anchor and the point, in text order.
  QdParagraph *anchor = selectionAnchor_.paragraph;
  int32_t anchorIndex = selectionAnchor_.index;
  // Paragraphs in a ring have no order of their own to compare, so one walk numbers the anchor's
  // and the point's paragraph.
  int32_t anchorOrder = 0, hitOrder = 0, order = 0;
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
    if (p == anchor) anchorOrder = order;
    if (p == hit) hitOrder = order;
    order++;
  }
  QdParagraph *first = anchor, *last = hit;
  int32_t firstIndex = anchorIndex, lastIndex = index;
  // A point before the anchor swaps both paragraphs and indexes together, so everything below can
  // rely on first coming before last.
  if (hitOrder < anchorOrder || (hitOrder == anchorOrder && index < anchorIndex)) {
    std::swap(first, last);
    std::swap(firstIndex, lastIndex);
  }
  WidenToUnit(first, last, selectionUnit_, &firstIndex, &lastIndex);
  bool inside = false;
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
    if (p == first) inside = true;
    if (!inside) {
      p->setSelectedRange(kQdNoSelection, kQdNoSelection, false, false);
      continue;
    }
    // Paragraphs between the two ends are selected whole. The two flags are true where the
    // selection comes in from the paragraph before or goes on into the one after.
    const int32_t s = p == first ? firstIndex : 0;
    const int32_t e = p == last ? lastIndex : p->getTextLength();
    p->setSelectedRange(s, e, p != first, p != last);
    // The test comes after the paragraph is handled, so a run within one paragraph works too, and
    // the paragraphs after the last one are cleared.
    if (p == last) inside = false;
  }
  selectionFirstParagraph = first;
  selectionFirstParagraphY = getParagraphTop(first);
  selectionLastParagraph = last;
  hit->setCursor(index);
  focusedParagraph = hit;
  focusedParagraphY = top;
  layerRedrawAll();
}

// Gives the end of the existing selection that stays put when a shift-press extends it. The
// remembered pointers are first looked up in the ring, and one that is no longer there is treated
// as null and not followed.
QdField::Anchor QdField::currentSelectionAnchor() const {
  QdParagraph *focused = nullptr, *first = nullptr, *last = nullptr;
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
    if (p == focusedParagraph) focused = p;
    if (p == selectionFirstParagraph) first = p;
    if (p == selectionLastParagraph) last = p;
  }
  if (focused == nullptr) return {nullptr, 0};
  int32_t start = 0, end = 0;
  if (first != nullptr && last != nullptr && first != last) {
    // Across paragraphs the cursor sits at one end; the anchor is the other.
    if (focused == last) {
      first->getSelectedRange(&start, &end);
      return {first, std::clamp(start, 0, first->getTextLength())};
    }
    last->getSelectedRange(&start, &end);
    return {last, std::clamp(end, 0, last->getTextLength())};
  }
  focused->getSelectedRange(&start, &end);
  // Within one paragraph the anchor is the end opposite the cursor: for a selection from 3 to 8
  // with the cursor at 3 it is 8, and with the cursor at 8 it is 3.
  const int32_t anchor = focused->hasSelection() && focused->getCursor() == start ? end : start;
  return {focused, std::clamp(anchor, 0, focused->getTextLength())};
}

// Only addresses are compared, so the argument may be null or point to a paragraph that has since
// been deleted; both give false.
bool QdField::holdsParagraph(const QdParagraph *paragraph) const {
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs))
    if (p == paragraph) return true;
  return false;
}

// The two ends may come in either order. With lines A to D, anchor C and point A, the walk starts
// the run at A, takes B, ends it at C and leaves D to its earlier state. Lines hilited at the
// press stay hilited when the run shrinks away from them.
void QdField::hiliteListRun(QdParagraph *anchor, QdParagraph *to) {
  bool inside = false;
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
    const bool end = p == anchor || p == to;
    const bool inRun = inside || end;
    // When anchor and point are the same line the run must not open, or every line after it would
    // be hilited.
    if (end) inside = !inside && anchor != to;
    // The search works only because startSelection sorted the saved lines with this same
    // comparison.
    p->setWhollySelected(inRun ||
                         std::binary_search(listHilitesAtPress_.begin(), listHilitesAtPress_.end(),
                                            p, std::less<QdParagraph *>()));
  }
}

// The press places the anchor on its line; a press that toggles takes a hilited line's hilite
// away and ends the selecting. Later points of a drag, and a shift-press, hilite the run from
// the anchor when the list takes multiple hilites, else only the line reached.
void QdField::setListCursorFromPoint(QdParagraph *hit, int32_t top) {
  // The anchor may name a paragraph that has left the field since the last press; it then counts
  // as missing and this point starts a new run.
  QdParagraph *anchor =
      holdsParagraph(selectionAnchor_.paragraph) ? selectionAnchor_.paragraph : nullptr;
  const bool multiple = getFlag(kQdFieldFlagMultipleHilites);
  focusedParagraph = hit;
  focusedParagraphY = top;
  // Only the first point of a press can take a hilite away, since later points find an anchor.
  // Otherwise a drag over hilited lines would switch them off.
  if (anchor == nullptr && listToggles_ && hit->isWhollySelected()) {
    hit->setWhollySelected(false);
    selectionAnchor_ = {hit, 0};
    state &= ~kQdFieldStateSelecting;
    layerRedrawAll();
    if (getStateFlag(kQdObjectStatePressed)) {
      markPropertyChanged(kQdPropertyIdHilitedlines);
      QdObjectSendMessage(this, gNameSelectionChanged);
    }
    return;
  }
  // The inner assignment sets the local anchor as well as the member, so the run below goes from
  // the line to itself.
  if (anchor == nullptr) selectionAnchor_ = {anchor = hit, 0};
  if (multiple) {
    hiliteListRun(anchor, hit);
  } else {
    for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) p->setWhollySelected(p == hit);
  }
  layerRedrawAll();
}

// Sets up the anchor, the unit and the saved hilites, then lets setCursorFromPoint do the
// selecting. The anchor must be settled first, because it decides whether that call starts a new
// selection or extends the old one.
void QdField::startSelection(int32_t x, int32_t y, int unit) {
  if (getFlag(kQdFieldFlagNoAutoHilite)) return;
  eraseCursor();
  selectionUnit_ = unit;
  QdObject *active = gActiveField.get();
  // Only one field keeps a text selection at a time. The chunk type is checked before the cast,
  // since the active object need not be a field.
  if (active != nullptr && active != this && active->getChunkType() == kQdChunkTypeField)
    static_cast<QdField *>(active)->unselect(false, true);
  const bool shift = (gModifierState & 1) != 0;
  const bool list = getFlag(kQdFieldFlagListBehavior);
  const bool multiple = getFlag(kQdFieldFlagMultipleHilites);
  listToggles_ = false;
  // A single press inside the active field's selection may start dragging that text, so the
  // selection stays; the release makes the click's own selection when no drag followed.
  if (!shift && !list && unit == 0 && !getFlag(kQdFieldFlagLockText) &&
      gActiveField.refersTo(this) && isPointInSelection(x, y)) {
    state |= kQdFieldStatePressInSelection;
    return;
  }
  // A list that takes a single hilite treats a shift-press as a plain one, as there is no run to
  // extend.
  if (!shift || (list && !multiple)) {
    if (!list) unselect(false, false);
    selectionAnchor_ = {nullptr, 0};
    if (list) {
      const bool control = (gModifierState & kQdModifierCommand) != 0;
      // Toggling comes from the control key in a list that allows separate hilites, or from the
      // field's own toggle flag. Without it a press clears the other lines first.
      listToggles_ = (control && getFlag(kQdFieldFlagNoncontiguousHilites)) ||
                     getFlag(kQdFieldFlagToggleHilites);
      if (!listToggles_)
        for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) p->setWhollySelected(false);
    }
  } else if (!list) {
    // This has to read the old selection and cursor now, before setCursorFromPoint moves them.
    selectionAnchor_ = currentSelectionAnchor();
  } else if (!holdsParagraph(selectionAnchor_.paragraph)) {
    selectionAnchor_ = {focusedParagraph, 0};
  }
  // The lines hilited after the clearing above are saved here, so hiliteListRun can keep them
  // while the run changes during the drag.
  listHilitesAtPress_.clear();
  if (list) {
    for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs))
      if (p->isWhollySelected()) listHilitesAtPress_.push_back(p);
    // Sorted, so that each point of a drag over a long list looks a line up quickly.
    std::sort(listHilitesAtPress_.begin(), listHilitesAtPress_.end(), std::less<QdParagraph *>());
  }
  state |= kQdFieldStateSelecting;
  setCursorFromPoint(x, y);
  if (getFlag(kQdObjectFlagTraversalOn)) gActiveField = QdObjectHandle(this);
  // Locked text can be selected but gets neither a caret nor scrolling after the mouse; a list
  // gets both even when locked.
  if (getFlag(kQdFieldFlagLockText) && !list) return;
  showCursor(true, true);
  // While the button is held the field scrolls after the mouse.
  if (gScreen != nullptr) gScreen->addPendingMessage(this, gNameInternal2, gSyncRate);
}

void QdField::extendSelection(int32_t x, int32_t y) {
  if (getFlag(kQdFieldFlagNoAutoHilite)) return;
  setCursorFromPoint(x, y);
  // The goal position stays the one set by the press.
  showCursor(true, false);
}

void QdField::endSelection() {
  state &= ~kQdFieldStateSelecting;
  bool any = false;
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) any = any || p->hasSelection();
  // Ending with nothing selected also withdraws the text this program had offered on the selection
  // clipboard.
  if (!any) {
    selectionFirstParagraph = selectionLastParagraph = nullptr;
    ReleaseSelectionClipboard();
    return;
  }
  if (gScreen != nullptr && gScreen->hasFeature(kFeatureSelectionClipboard) &&
      gSelectionClipboard != nullptr) {
    // The text is fetched before the clipboard is cleared, and the holder keeps its reference
    // until the block ends. If there is no text, the clipboard is left empty.
    QdAutoRef<QdStringRef> text(getSelectedText());
    gSelectionClipboard->clear();
    if (text.get() != nullptr) gSelectionClipboard->addText(text.get());
    if (getFlag(kQdObjectFlagTraversalOn)) gActiveField = QdObjectHandle(this);
  }
  if (!getFlag(kQdFieldFlagLockText) && QdRectangleContainsPoint(rect, lastMouseX, lastMouseY))
    updateCursorShape();
}

void QdField::unselect(bool dropFocus, bool releaseClipboard) {
  state &= ~kQdFieldStateSelecting;
  // This test must come before gActiveField is reset below, because only the active field may
  // withdraw the clipboard's contents.
  if (releaseClipboard && gActiveField.refersTo(this)) ReleaseSelectionClipboard();
  if (dropFocus)
    gActiveField.reset();
  else if (gActiveField.refersTo(this) && !getStateFlag(kQdObjectStateFocused))
    gActiveField.reset();
  if (!isOpen() || paragraphs == nullptr) return;
  // List hilites are the user's choice and not a text selection, so they survive; unhiliteAllLines
  // removes them.
  if (getFlag(kQdFieldFlagListBehavior)) return;
  QdParagraph *first = nullptr;
  int32_t firstStart = 0;
  bool any = false;
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
    if (!p->hasSelection()) continue;
    if (!any) {
      int32_t e = 0;
      p->getSelectedRange(&firstStart, &e);
      first = p;
    }
    any = true;
    p->setSelectedRange(kQdNoSelection, kQdNoSelection, false, false);
  }
  // The cursor goes to the start of the first selected paragraph's range. Without a selection it
  // stays where it was and nothing is redrawn.
  if (any && first != nullptr) {
    focusedParagraph = first;
    focusedParagraphY = getParagraphTop(first);
    first->setCursor(firstStart);
    layerRedrawAll();
  }
  selectionFirstParagraph = selectionLastParagraph = nullptr;
}

// Returns true when something was deleted. With nothing selected it returns force, and without a
// focused paragraph false.
bool QdField::deleteSelection(bool force) {
  if (focusedParagraph == nullptr) return false;
  QdParagraph *first = nullptr, *last = nullptr;
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
    if (!p->hasSelection()) continue;
    if (first == nullptr) first = p;
    last = p;
  }
  if (first == nullptr) return force;
  int32_t start = 0, end = 0;
  first->getSelectedRange(&start, &end);
  focusedParagraph = first;
  focusedParagraphY = getParagraphTop(first);
  first->removeEmptyBlocks();
  // One undo brings the whole selection back at its start.
  if (QdParagraph *saved = copySelectedParagraphs()) {
    // The copy is made before anything is cut. The record takes the copied paragraphs, and the
    // undo list takes the record. The index counts from the start of the whole text, so it does
    // not depend on paragraph pointers that the deletion ends.
    auto *record = new QdFieldUndoRecord;
    record->kind = kQdFieldUndoDeleted;
    record->index = getParagraphOffset(first) + start;
    record->paragraphs = saved;
    QdUndoListAdd(&gUndoList, this, record);
  }
  if (first == last) {
    first->deleteRange(start, end, 0);
  } else {
    // Across paragraphs there are three steps: cut the tail of the first, remove those between
    // whole, then cut the head of the last and join what remains to the first.
    first->deleteRange(start, first->getTextLength(), 0);
    while (first->next() != last) {
      QdParagraph *doomed = first->next();
      contentHeight -= doomed->getHeight(fixedLineSpacing);
      // The drawing starts from topParagraph, so it must not go on naming a paragraph that is
      // about to be deleted.
      if (topParagraph == doomed) topParagraph = first;
      // Removal may change the head of the ring, so it goes through a local pointer and is written
      // back to paragraphs.
      QdListNode *ring = paragraphs;
      doomed->removeFrom(&ring);
      paragraphs = static_cast<QdParagraph *>(ring);
      delete doomed;
    }
    int32_t lastStart = 0, lastEnd = 0;
    last->getSelectedRange(&lastStart, &lastEnd);
    last->deleteRange(0, lastEnd, 1);
    // The height and the top paragraph are settled before the join, while last can still be read.
    contentHeight -= last->getHeight(fixedLineSpacing);
    if (topParagraph == last) topParagraph = first;
    first->joinNext(false);
  }
  // The selection is cleared by hand here, so the unselect at the end finds none and leaves the
  // cursor at the deletion's start.
  first->setSelectedRange(kQdNoSelection, kQdNoSelection, false, false);
  first->setCursor(start);
  selectionFirstParagraph = selectionLastParagraph = nullptr;
  relayoutFocused(true, true, true);
  unselect(false, false);
  return true;
}

int32_t QdField::unhiliteAllLines() {
  int32_t count = 0;
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs))
    if (p->isWhollySelected()) {
      p->setWhollySelected(false);
      count++;
    }
  // Nothing is redrawn when no line was hilited, and the count tells the caller whether anything
  // changed.
  if (count != 0) layerRedrawAll();
  return count;
}

void QdField::markSelectionLines() {
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
    int32_t s = 0, e = 0;
    p->getSelectedRange(&s, &e);
    if (p->hasSelection()) p->markLinesOfRange(s, e);
  }
}

// --- Layout of the focused paragraph and found text ---

void QdField::relayoutFocused(bool layout, bool changed, bool redraw) {
  if (focusedParagraph == nullptr) return;
  if (layout) {
    // The height is measured on both sides of the layout so that contentHeight moves by the
    // difference alone: from 40 to 54 adds 14. The other paragraphs need not be measured again.
    const int32_t before = focusedParagraph->getHeight(fixedLineSpacing);
    focusedParagraph->layout(changed, false);
    const int32_t after = focusedParagraph->getHeight(fixedLineSpacing);
    if (after != before) {
      contentHeight += after - before;
      changed = true;
    }
    const int32_t width = focusedParagraph->getWidth();
    // The content width only grows here; a line that becomes shorter does not lower it. The
    // scrollbars are reset for it only when the text is wider than the area.
    if (width > contentWidth) {
      contentWidth = uint16_t(std::min(width, 0xFFFF));
      if (width > getTextAreaWidth()) changed = true;
    }
  }
  if (changed) resetScrollbars(false);
  if (redraw) layerRedrawAll();
}

void QdField::joinFocusedWithNext() {
  // In the ring the last paragraph's next is the first, so without this test the end of the text
  // would be joined to its beginning.
  if (focusedParagraph == nullptr || focusedParagraph->next() == paragraphs) return;
  QdParagraph *next = focusedParagraph->next();
  // Both old heights come off before the join and the joined height goes on after it.
  // relayoutFocused then adds only what the new layout changes.
  contentHeight -=
      focusedParagraph->getHeight(fixedLineSpacing) + next->getHeight(fixedLineSpacing);
  if (topParagraph == next) topParagraph = focusedParagraph;
  focusedParagraph->joinNext(false);
  contentHeight += focusedParagraph->getHeight(fixedLineSpacing);
  relayoutFocused(true, true, true);
}

void QdField::showFound() {
  if (!isOpen() || paragraphs == nullptr || foundLength <= 0) return;
  // The paragraph that holds the middle of the found text.
  const int32_t middle = foundStart + foundLength / 2;
  int32_t at = 0, top = topMargin;
  QdParagraph *holder = paragraphs;
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
    holder = p;
    if (middle <= at + p->getTextLength()) break;
    // The 1 stands for the break between paragraphs in the text's offsets. With lengths 5 and 8
    // and the middle at 7, the second paragraph starts at 6 and the cursor goes to index 1 in it.
    at += p->getTextLength() + 1;
    top += p->getHeight(fixedLineSpacing);
  }
  const int32_t areaHeight = getTextAreaHeight();
  const int32_t y = top - vScroll;
  // The field scrolls only when the paragraph's top is out of view, and then aims to put it
  // halfway down. With top 500, a height of 200 and no scroll, the amount is 400.
  if (y < 0 || y > areaHeight) scrollVertically(top - areaHeight / 2 - vScroll, false);
  resetScrollbars(false);
  focusedParagraph = holder;
  // vScroll is read again here because the scroll above may have changed it.
  focusedParagraphY = top - vScroll;
  holder->setCursor(std::clamp(middle - at, 0, holder->getTextLength()));
  layerRedrawAll();
  showCursor(false, false);
}

void QdField::clearFound() {
  // A field with nothing found returns early and so avoids a needless redraw.
  if (foundLength == 0 && !gFoundField.refersTo(this)) return;
  foundLength = 0;
  foundStart = 0;
  if (gFoundField.refersTo(this)) gFoundField.reset();
  if (isOpen()) layerRedrawAll();
}

// --- Drawing the text area ---

void QdField::drawText(QdDrawContext *context, const QdRectangle &area) {
  QdRectangle text = getTextRect();
  // Without a border the text area also covers two more pixels on each side, for the background as
  // well as the text.
  if (!getFlag(kQdObjectFlagShowBorder)) text = Grow(text, 2);
  QdRectangle clip;
  if (Intersect(text, area, &clip)) {
    context->save();
    context->clipToRect(clip);
    if (getFlag(kQdObjectFlagOpaque)) {
      QdObjectSetDrawColor(this, context, kQdColorSlotBack, false);
      context->fillRect(clip, false);
    }
    QdObjectSetDrawColor(this, context, 0, false);
    const int32_t pitch = fixedLineSpacing;
    // The pitch must be positive, since the loop below moves down by it and would not end with 0.
    if (pitch > 0 && (getFlag(kQdFieldFlagShowLines) || getStateFlag(kQdControlStateResizing))) {
      static const uint8_t kDots[2] = {1, 1};
      context->setDashes(0, kDots, 2);
      const int32_t left = text.x, right = text.x + text.width;
      int32_t y = getTextOriginY() + topParagraphY + maxAscent;
      for (; y < clip.y + clip.height; y += pitch)
        if (y >= clip.y) context->drawLine(int16_t(left), int16_t(y), int16_t(right), int16_t(y));
      context->setDashes(0, nullptr, 0);
    }
    const int32_t originX = getTextOriginX();
    int32_t top = topParagraphY;
    // drawText may run before a top paragraph has been chosen, and then starts with the first one.
    if (topParagraph == nullptr) topParagraph = paragraphs;
    // A combo box's field centres its text in the button.
    if (getOwner() != nullptr && getOwner()->getChunkType() == kQdChunkTypeButton &&
        contentHeight < getTextAreaHeight())
      top += (getTextAreaHeight() - contentHeight) / 2;
    const uint16_t style = getEffectiveTextStyle();
    const bool list = getFlag(kQdFieldFlagListBehavior);
    // Where the top paragraph starts in the text, needed only to place found text.
    const bool showsFound = foundLength > 0 && gFoundField.refersTo(this);
    int32_t found = 0;
    // The offset counts each paragraph's text plus 1 for its break, the same counting as in
    // showFound.
    if (showsFound)
      for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
        if (p == topParagraph) break;
        found += p->getTextLength() + 1;
      }
    QdParagraph *p = topParagraph;
    while (p != nullptr) {
      const int32_t y = getTextOriginY() + top;
      // Paragraphs run downwards, so the first one below the clip ends the walk; those wholly
      // above it are measured but not drawn.
      if (y >= clip.y + clip.height) break;
      const int32_t height = p->getHeight(fixedLineSpacing);
      if (y + height > clip.y) {
        QdParagraphDrawParams params;
        params.x = originX;
        params.y = y;
        params.width = getWrapWidth();
        // A list's hilite spans the whole text area, margins included, and ignores the horizontal
        // scroll. A text selection covers only the wrap width from the origin.
        if (list) {
          params.hiliteLeft = text.x;
          params.hiliteWidth = text.width;
        } else {
          params.hiliteLeft = originX;
          params.hiliteWidth = getWrapWidth();
        }
        if (hasFixedLineHeight()) {
          params.fixedAscent = maxAscent;
          params.fixedDescent = maxDescent;
        }
        if (showsFound) {
          // The found range is turned into this paragraph's indexes and cut to its text. With
          // foundStart 10, length 5 and a paragraph of 4 characters starting at 8, it is 2 to 7,
          // cut to 2 to 4. Found text over several paragraphs is marked in each.
          const int32_t s = foundStart - found, e = s + foundLength;
          if (e > 0 && s <= p->getTextLength()) {
            params.foundStart = std::max(0, s);
            params.foundEnd = std::min(e, p->getTextLength());
          }
        }
        params.style = style;
        params.listBehavior = list;
        params.firstParagraph = p == paragraphs;
        params.lastParagraph = p->next() == paragraphs;
        p->draw(context, params);
      }
      top += height;
      found += p->getTextLength() + 1;
      p = p->next();
      if (p == paragraphs) break;
    }
    const int32_t bottom = clip.y + clip.height;
    if (getHGrid() && pitch > 0) {
      QdObjectSetDrawColor(this, context, kQdColorSlotBorder, false);
      // After the walk top is the bottom of the last paragraph passed, so these lines fill the
      // empty space below the text.
      for (int32_t y = getTextOriginY() + top + pitch - 1; y < bottom; y += pitch)
        context->drawLine(text.x, int16_t(y), int16_t(text.x + text.width), int16_t(y));
    }
    if (getVGrid()) {
      QdObjectSetDrawColor(this, context, kQdColorSlotBorder, false);
      const std::vector<uint16_t> stops = getEffectiveTabStops(nullptr);
      // Two equal stops at the end mean that the columns stop there. Otherwise the last gap
      // repeats: 50 and 120 go on with 190 and 260, and a single stop of 40 gives 40, 80, 120. The
      // loop ends at the area's right edge.
      const bool fixed = stops.size() > 1 && stops[stops.size() - 1] == stops[stops.size() - 2];
      const int32_t interval = stops.size() > 1 ? stops.back() - stops[stops.size() - 2] : stops[0];
      int32_t x = 0;
      for (size_t i = 0;; i++) {
        if (i < stops.size())
          x = stops[i];
        else if (fixed || interval <= 0)
          break;
        else
          x += interval;
        const int32_t at = originX + x - 1;
        if (at >= text.x + text.width) break;
        context->drawLine(int16_t(at), clip.y, int16_t(at), int16_t(bottom));
      }
    }
    // The cursor comes last because the caret inverts what is already drawn, and the text would
    // otherwise be painted over it.
    if (gCursorShown && gCursorField.refersTo(this)) drawCursor(context, clip);
    context->restore();
  }
  // Scrollbars lie outside the text's clip, so they are drawn after it is restored, each clipped
  // to its own rectangle and only when the area to draw touches it.
  for (QdControl *bar : {hScrollbar, vScrollbar}) {
    QdRectangle meet;
    if (bar != nullptr && Intersect(bar->rect, area, &meet)) {
      context->save();
      context->clipToRect(bar->rect);
      bar->draw(context, meet, false, false);
      context->restore();
    }
  }
}

void QdField::drawThreeDHilite(QdDrawContext *context, const QdRectangle &rectangle) {
  if (!getFlag(kQdFieldFlagThreeDHilite)) return;
  QdObjectDrawThreeDBorder(this, context, rectangle, 2, borderWidth);
  // The context is left with this colour selected for whatever is drawn next.
  QdObjectSetDrawColor(this, context, 8, false);
}

// --- The lists of menu and combo-box buttons ---

void QdField::configureAsButtonMenu(QdStringRef text, uint16_t lineHeight, bool withScrollbar) {
  // Flags are added to those already set. The text is locked, but list behaviour exempts the field
  // from the rule that locked text shows no cursor, and the traversal flag lets startSelection
  // make it the active field.
  flags |= kQdFieldFlagAutoArm | kQdFieldFlagListBehavior | uint32_t(kQdFieldFlagSharedText) |
           kQdFieldFlagLockText | kQdFieldFlagFixedLineHeight | kQdFieldFlagDontWrap |
           kQdObjectFlagTraversalOn | kQdObjectFlagVisible | kQdObjectFlagThreeD |
           kQdObjectFlagOpaque | kQdObjectFlagShowBorder;
  // An existing scrollbar is kept, so a second set-up does not create another. Creation may give
  // null, and then nothing is adopted.
  if (withScrollbar && vScrollbar == nullptr && QdFieldGetScrollbarServices() != nullptr) {
    flags |= kQdFieldFlagVScrollbar;
    vScrollbar = QdFieldGetScrollbarServices()->create(false);
    if (vScrollbar != nullptr) adoptScrollbar(vScrollbar);
  }
  textHeight = lineHeight;
  // With no border, a top margin of 6 cancels the 6 in getTextOriginY, so the first line starts at
  // the field's top edge.
  topMargin = bottomMargin = 6;
  borderWidth = 0;
  setPlainText(text);
  state |= kQdFieldStateKeysWithoutCursor;
}

void QdField::configureForComboBox(QdControl *button, QdStringRef text) {
  parent = QdObjectHandle(button);
  id = button->getId();
  setNameRef(button->getName());
  borderWidth = 0;
  if (gLookAndFeel == kLookWindows95) {
    float ascent = 0, descent = 0;
    button->getFontMetrics(&ascent, &descent);
    // Small fonts are pushed further down: an ascent of 10 gives a margin of 9, and one of 12
    // gives 5.
    topMargin = ascent < 11 ? 9 : 5;
    leftMargin = 4;
  } else {
    topMargin = 6;
  }
  // Unlike the menu set-up this adds neither list behaviour nor locked text, so the field can take
  // a caret and a text selection.
  flags |= uint32_t(kQdFieldFlagSharedText) | kQdFieldFlagFixedLineHeight | kQdFieldFlagDontWrap |
           kQdFieldFlagAutoTab | kQdObjectFlagTraversalOn | kQdObjectFlagVisible |
           kQdObjectFlagThreeD | kQdObjectFlagOpaque | kQdObjectFlagShowBorder;
  setPlainText(text);
}
