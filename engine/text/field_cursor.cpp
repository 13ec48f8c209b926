// The field's cursor moves from the keyboard: by character, word, sentence, line, page,
// paragraph and text, in text or screen order, extending the selection with shift and
// crossing into neighbouring paragraphs; up and down keep their column. Also the wheel and
// scroll keys, centring the cursor, and field-wide indices over the paragraph ring.
#include <algorithm>

#include "engine/text/field.h"
#include "engine/text/field_key_maps.h"
#include "engine/text/line.h"
#include "engine/text/text_breaks.h"

namespace {

// The column vertical moves keep: the x the first of a run of them started from, with the
// field, paragraph and index that run left the cursor at (any other placement starts anew).
struct VerticalGoal {
  // One record serves every field, so the handle says whose run of vertical moves it holds. The
  // paragraph pointer is compared but not dereferenced, so a stale one only fails the match.
  QdObjectHandle field;
  const QdParagraph *paragraph = nullptr;
  int32_t index = -1;
  int32_t x = 0;
};
VerticalGoal gVerticalGoal;

// These statuses send a move on into the previous paragraph; any other non-zero status sends it
// into the next one.
bool IsBackwardMove(int status) {
  return status == 24 || status == 26 || status == 27 || status == 40;
}

}  // namespace

// Field-wide indices count one position for the break between paragraphs. With lengths 5 and 3,
// indices 0 to 5 fall in the first paragraph and 6 to 9 in the second. An index past the end
// clamps to the last paragraph, a negative one to offset 0 of the first.
QdParagraph *QdField::findParagraphOfIndex(int32_t index, int32_t *r_offset, int32_t *r_top) {
  *r_offset = 0;
  *r_top = topMargin - vScroll;
  if (paragraphs == nullptr) return nullptr;
  int32_t at = 0, top = topMargin - vScroll;
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
    const int32_t length = p->getTextLength();
    // The comparison includes the end of the paragraph, so the position before a break belongs to
    // the paragraph it closes. The ring has no null end; the last paragraph is the one whose next
    // is the head.
    if (index <= at + length || p->next() == paragraphs) {
      *r_offset = std::clamp(index - at, 0, length);
      *r_top = top;
      return p;
    }
    at += length + 1;
    top += p->getHeight(fixedLineSpacing);
  }
  return nullptr;
}

// The inverse of findParagraphOfIndex. A negative offset means the end of the paragraph, and a
// paragraph that isn't in the ring counts as none. For lengths 5 and 3 the loop then leaves 10,
// one break too many, hence the 1 taken off at the end.
int32_t QdField::getIndexOfParagraph(const QdParagraph *paragraph, int32_t offset) const {
  if (paragraphs == nullptr) return 0;
  int32_t at = 0;
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
    if (p == paragraph) return at + (offset < 0 ? p->getTextLength() : offset);
    at += p->getTextLength() + 1;
  }
  // No paragraph: the end of the text.
  return at - 1;
}

// Gives the range in text order whichever way each paragraph stores it. Without a selection both
// indices are the cursor's; false means there is neither a selection nor a focused paragraph.
bool QdField::getSelectionIndices(int32_t *r_start, int32_t *r_end) {
  *r_start = *r_end = 0;
  if (paragraphs == nullptr) return false;
  bool found = false;
  int32_t at = 0;
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
    if (p->hasSelection()) {
      int32_t start = 0, end = 0;
      p->getSelectedRange(&start, &end);
      if (start > end) std::swap(start, end);
      // The first selected paragraph fixes the start, while each later one moves the end along.
      if (!found) *r_start = at + start;
      *r_end = at + end;
      // A selection through the break takes the break too, unless it is the last one.
      if ((p->getState() & kQdParagraphSelectedThroughBreak) != 0 && p->next() != paragraphs)
        *r_end = at + p->getTextLength() + 1;
      found = true;
    }
    at += p->getTextLength() + 1;
  }
  if (!found && focusedParagraph != nullptr) {
    *r_start = *r_end = getIndexOfParagraph(focusedParagraph, focusedParagraph->getCursor());
    return true;
  }
  return found;
}

// The order of the arguments matters: the cursor goes to end even when that is the lower index,
// which lets a selection grow backwards. Equal indices clear the selection and just place the
// cursor.
void QdField::selectIndices(int32_t start, int32_t end) {
  if (paragraphs == nullptr) return;
  const int32_t low = std::min(start, end), high = std::max(start, end);
  int32_t at = 0;
  selectionFirstParagraph = selectionLastParagraph = nullptr;
  for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) {
    const int32_t length = p->getTextLength();
    const int32_t pStart = at, pEnd = at + length;
    // A paragraph whose start is the selection's end gets no range. With lengths 5 and 3,
    // selecting 2 to 6 marks 2 to 5 of the first paragraph, running on through its break, and
    // nothing in the second, though the cursor lands there.
    if (low == high || high < pStart || low > pEnd || (high == pStart && low < high)) {
      p->setSelectedRange(kQdNoSelection, kQdNoSelection, false, false);
    } else {
      const int32_t from = std::max(low, pStart) - at, to = std::min(high, pEnd) - at;
      p->setSelectedRange(from, to, low < pStart, high > pEnd);
      if (selectionFirstParagraph == nullptr) {
        selectionFirstParagraph = p;
        selectionFirstParagraphY = getParagraphTop(p);
      }
      selectionLastParagraph = p;
    }
    at += length + 1;
  }
  int32_t offset = 0, top = 0;
  QdParagraph *holder = findParagraphOfIndex(end, &offset, &top);
  if (holder == nullptr) return;
  focusedParagraph = holder;
  focusedParagraphY = top;
  holder->setCursor(offset);
}

void QdField::moveForKey(uint8_t code) {
  if (!isOpen() || focusedParagraph == nullptr) return;
  // Showing the cursor further down may cost the field its life, so this handle is checked before
  // members are used again.
  QdObjectHandle self(this);
  // This has to come before the focused paragraph or its cursor changes, while they still describe
  // the cursor on screen.
  eraseCursor();
  if (getFlag(kQdFieldFlagListBehavior)) {
    // List fields move their hilite by lines, which are their paragraphs.
    QdParagraph *target = nullptr;
    // Single steps stop at either end of the ring instead of wrapping round, and the page codes 35
    // and 36 go straight to the first and last line.
    if (code == 23 || code == 33)
      target = focusedParagraph != paragraphs ? focusedParagraph->prev() : focusedParagraph;
    else if (code == 28 || code == 34)
      target = focusedParagraph->next() != paragraphs ? focusedParagraph->next() : focusedParagraph;
    else if (code == 35 || code == 37)
      target = paragraphs;
    else if (code == 36 || code == 38)
      target = paragraphs->prev();
    if (target == nullptr) return;
    // With shift a list of multiple hilites extends the run from its anchor, as a shift-click
    // does; otherwise the line moved to is the only one hilited.
    if ((gModifierState & kQdModifierShift) != 0 && getFlag(kQdFieldFlagMultipleHilites)) {
      // The anchor may name a paragraph the field no longer holds; the run then starts from the
      // focused one.
      if (!holdsParagraph(selectionAnchor_.paragraph)) selectionAnchor_ = {focusedParagraph, 0};
      listHilitesAtPress_.clear();
      hiliteListRun(selectionAnchor_.paragraph, target);
    } else {
      for (QdParagraph *p : QdListRange<QdParagraph>(paragraphs)) p->setWhollySelected(p == target);
      selectionAnchor_ = {target, 0};
    }
    focusedParagraph = target;
    focusedParagraphY = getParagraphTop(target);
    layerRedrawAll();
    showCursor(true, true);
    QdObjectSendMessage(this, gNameSelectionChanged);
    return;
  }

  const bool extend = (gModifierState & kQdModifierShift) != 0;
  int32_t selectionStart = 0, selectionEnd = 0;
  getSelectionIndices(&selectionStart, &selectionEnd);
  // Read before any collapse below. With 4 to 9 selected and the cursor at 4, the anchor is 9;
  // with nothing selected, anchor and cursor coincide.
  const int32_t cursorIndex = getIndexOfParagraph(focusedParagraph, focusedParagraph->getCursor());
  // The end of the selection that stays put while shift extends it.
  const int32_t anchor = cursorIndex == selectionStart ? selectionEnd : selectionStart;
  // Without shift, a character move on a selection goes to its edge and no further: 4 to 9
  // collapses to 4 for code 23 and to 9 for code 28.
  if (!extend && selectionStart != selectionEnd && (code == 23 || code == 28)) {
    selectIndices(code == 23 ? selectionStart : selectionEnd,
                  code == 23 ? selectionStart : selectionEnd);
    showCursor(true, true);
    QdObjectSendMessage(this, gNameSelectionChanged);
    return;
  }
  if (!extend && selectionStart != selectionEnd) selectIndices(cursorIndex, cursorIndex);

  QdParagraph *p = focusedParagraph;
  const bool vertical = code == 33 || code == 34 || code == 35 || code == 36;
  int32_t target = cursorIndex;
  const int32_t textEnd = getIndexOfParagraph(nullptr, -1);
  if (vertical) {
    // A point above or below the cursor's line, at the column the run of moves started in.
    QdRectangle caret;
    if (!getCursorRectangle(p, p->getCursor(), &caret)) caret = {0, 0, 0, 0};
    // The old column holds only if the cursor is exactly where the last vertical move left it.
    // That is how a run through a short line returns to its first column on a longer one.
    if (!gVerticalGoal.field.refersTo(this) || gVerticalGoal.paragraph != p ||
        gVerticalGoal.index != p->getCursor())
      gVerticalGoal.x = caret.x;
    const int32_t top = getParagraphTop(p);
    int32_t lineHeight = std::max<int32_t>(caret.height, 1);
    // A page is the text area less one line, so a line of context stays in view, but never less
    // than a line: 100 high with 12 high lines gives 88.
    const int32_t page = std::max(getTextAreaHeight() - lineHeight, lineHeight);
    int32_t y = top + caret.y;
    // Two units beyond the caret's edge are enough to make the hit test below land on the
    // neighbouring line.
    if (code == 33) y -= 2;
    if (code == 34) y += caret.height + 2;
    if (code == 35) y -= page;
    if (code == 36) y += page;
    QdParagraph *hit = nullptr;
    int32_t hitTop = 0, index = 0;
    if (code == 35 || code == 36) {
      const int32_t before = vScroll;
      if (!scrollVertically(code == 35 ? -page : page, true)) return;
      // The thumb follows the text, which the cursor may not move again.
      if (vScroll != before) resetScrollbars(true);
    }
    // The scroll has already moved the text, so y is corrected by the same shift. Paging down 88
    // with a full scroll leaves y at its old height on screen; if only 30 could be scrolled, the
    // cursor goes down the other 58.
    const int32_t scrolled = getParagraphTop(p) - top;
    y += scrolled;
    // Above the first line, up and page up go to the start of the text. Where the hit test finds
    // no paragraph, the target remains the present cursor.
    if (y < topMargin - vScroll) {
      target = code == 33 ? 0 : target;
      if (code == 35) target = 0;
    } else if (hitTest(getTextOriginX() + gVerticalGoal.x, getTextOriginY() + y, &hit, &hitTop,
                       &index) &&
               hit != nullptr) {
      target = getIndexOfParagraph(hit, std::clamp(index, 0, hit->getTextLength()));
    }
  } else if (code == 37 || code == 39 || code == 38 || code == 43) {
    int32_t start = 0, length = 0;
    QdLine *found = nullptr;
    for (QdLine *line : p->listLines()) {
      line->getTextRange(&start, &length);
      found = line;
      if (p->getCursor() < start + length) break;
    }
    if (found != nullptr) {
      found->getTextRange(&start, &length);
      int32_t end = start + length;
      // A wrapped line ends before the space it broke at.
      if ((code == 38 || code == 43) && end > start && found->next() != p->getLines() &&
          QdTextIsWhitespace(p->getCodepointAt(end - 1)))
        end--;
      target = getIndexOfParagraph(p, code == 37 || code == 39 ? start : end);
    } else {
      target = getIndexOfParagraph(p, code == 37 || code == 39 ? 0 : p->getTextLength());
    }
  } else if (code == 42) {
    target = 0;
  } else if (code == 46) {
    target = textEnd;
  } else if (code == 48 || code == 57) {
    // The cursor keeps its place, but the shared steps below still run and show it.
    target = cursorIndex;
  } else {
    // The paragraph moves its own cursor and returns 0 when done. Otherwise the status is the code
    // to carry on with in the neighbour, which is entered at its near edge; at either end of the
    // text the loop stops.
    int status = p->moveForKey(code, false);
    while (status != 0) {
      if (IsBackwardMove(status)) {
        if (p == paragraphs) break;
        p = p->prev();
        p->setCursor(p->getTextLength());
        // Crossing the break is the whole step here. With lengths 5 and 3, going back from index 6
        // ends at 5, not 4. Status 29 does the same forwards.
        if (status == 24) break;
      } else {
        if (p->next() == paragraphs) break;
        p = p->next();
        p->setCursor(0);
        if (status == 29) break;
      }
      status = p->moveForKey(status, true);
    }
    target = getIndexOfParagraph(p, p->getCursor());
  }
  target = std::clamp(target, 0, textEnd);
  if (extend) {
    selectIndices(anchor, target);
    state &= ~kQdFieldStateSelecting;
    QdUndoListClear(&gUndoList);
  } else {
    selectIndices(target, target);
  }
  showCursor(true, !vertical);
  if (!self.isValid()) return;
  // Recorded after the cursor is placed, so the next vertical move can recognise the spot; x is
  // left alone. Any other move drops the handle, and the next run takes a new column.
  if (vertical) {
    gVerticalGoal.field = QdObjectHandle(this);
    gVerticalGoal.paragraph = focusedParagraph;
    gVerticalGoal.index = focusedParagraph != nullptr ? focusedParagraph->getCursor() : -1;
  } else {
    gVerticalGoal.field.reset();
  }
  QdObjectSendMessage(this, gNameSelectionChanged);
}

void QdField::centerCursor() {
  if (!isOpen() || focusedParagraph == nullptr) return;
  QdRectangle caret;
  if (!getCursorRectangle(focusedParagraph, focusedParagraph->getCursor(), &caret)) return;
  // Paragraph top, caret and text origin add up to the coordinates of the text rectangle. A caret
  // at 300 in a text area from 100, 200 high, has its middle at 200 and scrolls by 100.
  const int32_t top = getParagraphTop(focusedParagraph) + caret.y + getTextOriginY();
  const QdRectangle text = getTextRect();
  scrollVertically(top - (text.y + int32_t(text.height) / 2), true);
  resetScrollbars(true);
}

// Scrolls the view without moving the cursor or the selection.
void QdField::scrollForKey(uint8_t code) {
  if (!isOpen()) return;
  const bool hasV = vScrollbar != nullptr, hasH = hScrollbar != nullptr;
  const int32_t height = getTextAreaHeight(), width = getTextAreaWidth();
  int32_t line = fixedLineSpacing != 0 ? fixedLineSpacing : maxAscent + maxDescent;
  if (line <= 0) line = 12;
  bool vertical = true;
  int32_t delta = 0;
  switch (code) {
    case 49:
    case 50:
    case 51:
    case 52: {
      vertical = code == 49 || code == 50;
      // Shift swaps the axis but keeps the direction's sign. These four codes do nothing when the
      // axis they end up on has no scrollbar.
      if ((gModifierState & kQdModifierShift) != 0) vertical = !vertical;
      if (vertical ? !hasV : !hasH) return;
      // The step is 15 percent of the visible extent, cut to a whole number: 200 gives 30.
      const int32_t step = int32_t(double(vertical ? height : width) * 0.15);
      delta = code == 50 || code == 51 ? step : -step;
      break;
    }
    case 53:
      delta = -vScroll;
      break;
    case 55:
      delta = getVScrollLimit() - vScroll;
      break;
    case 54:
      // A page keeps one line in view and still moves by at least 1 when the area is no taller
      // than a line.
      delta = -std::max(height - line, 1);
      break;
    case 56:
      delta = std::max(height - line, 1);
      break;
    default:
      return;
  }
  QdObjectHandle self(this);
  if (vertical)
    scrollVertically(delta, true);
  else
    scrollHorizontally(delta, true);
  // Scrolling may end the field's life, so the scrollbars and the message with the new offset wait
  // for this check.
  if (!self.isValid()) return;
  resetScrollbars(true);
  QdObjectSendMessageWithCString(this, gNameScrollbarDrag,
                                 std::to_string(vertical ? vScroll : hScroll).c_str());
}
