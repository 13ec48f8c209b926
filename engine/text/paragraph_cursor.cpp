// The paragraph's side of keyboard editing and mouse selection: deleting and moving the cursor
// by field function kind (in text order, or in screen order through bidi runs), placing the
// cursor or extending the selection from a point, and the caret, range and redraw geometry
// the field draws the cursor, the selection and changed lines with.
#include <math.h>

#include <algorithm>

#include "engine/text/block.h"
#include "engine/text/line.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_breaks.h"
#include "engine/text/text_style.h"

// Works out where the cursor goes, what is deleted and what is selected inside one paragraph, and
// turns text indexes into positions and rectangles. The key methods change cursor_ and return 0,
// or return another code when the paragraph has no room on that side, so that the caller can carry
// on elsewhere. Visual movement takes its direction from the block at the cursor and mostly hands
// over to the logical mover. Point handling maps y to a line and x to an index, and keeps the
// anchor, the selection ends and two edge bits in step.
int32_t gQdTextCursorWidth = 1;

namespace {

// Field function kinds the paragraph acts on.
enum : int {
  // The left and right kinds are screen directions, the others go by text order. moveForKey also
  // returns these values when a move cannot be made here; deleteForKey uses its own set of
  // numbers.
  kLeft = 23,
  kBackward = 24,
  kWordLeft = 25,
  kWordBackward = 26,
  kParagraphStartOrPrevious = 27,
  kRight = 28,
  kForward = 29,
  kWordRight = 30,
  kWordForward = 31,
  kParagraphEndOrNext = 32,
  kSentenceStart = 40,
  kParagraphStart = 41,
  kSentenceEnd = 44,
  kParagraphEnd = 45,
};

int16_t Clamp16(int32_t value) {
  return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// A negative size, such as a height of 0 less the 2 taken off in getCursorRect, becomes 0 and not
// a huge unsigned number.
uint16_t ClampSize(int32_t value) {
  return uint16_t(std::clamp<int32_t>(value, 0, UINT16_MAX));
}

bool IsLink(const QdBlock *block) {
  uint16_t style = 0;
  return block->getTextStyle(&style) && (style & kQdTextStyleLinkBit) != 0;
}

// Neighbouring blocks belong to one link when both are links with the same link text.
bool SameLink(const QdBlock *a, const QdBlock *b) {
  if (!IsLink(a) || !IsLink(b)) return false;
  QdStringRef x = a->getLinkText(), y = b->getLinkText();
  // A link without text matches just another link without text.
  if (x == nullptr || y == nullptr) return x == y;
  return QdStringIsEqualTo(x, y, kQdStringOptionCompareExact);
}

}  // namespace

// Returns -1 or 1, with nothing changed, when the cursor already stands at the start or end it
// would delete towards, and 0 otherwise. The removed text comes back as a copy in r_deleted, which
// stays null if there was nothing to remove.
int QdParagraph::deleteForKey(int kind, QdParagraph **r_deleted) {
  *r_deleted = nullptr;
  const int32_t length = getTextLength();
  int32_t c = std::clamp(cursor_, 0, length);
  const bool backwards = kind == 1 || kind == 2 || kind == 3 || kind == 6;
  const bool forwards = kind == 4 || kind == 5 || kind == 9;
  if (backwards && c == 0) return -1;
  if (forwards && c == length) return 1;
  // d and b bound the range to delete: backward kinds lower d and forward kinds raise b. A kind
  // not listed leaves them equal, so nothing goes.
  int32_t d = c, b = c;
  switch (kind) {
    case 1:
      d = previousCharBoundary(c);
      break;
    case 2: {
      // The cluster before the cursor is decomposed in place, so that only its last code
      // point (the last mark) goes.
      const int32_t start = previousCharBoundary(c);
      std::vector<char16_t> cluster(size_t(c - start));
      QdStringGetChars(textString(), QdRangeMake(uint32_t(start), uint32_t(c - start)),
                       cluster.data());
      char16_t *decomposed = nullptr;
      uint32_t decomposedLength = 0;
      if (QdUnicodeNormaliseNFD(cluster.data(), uint32_t(cluster.size()), &decomposed,
                                &decomposedLength)) {
        // A precomposed é at 4..5 becomes e and an accent: delta is 1, the cursor moves from 5 to
        // 6, and 5..6 is deleted, which leaves the e. With delta 0, or a result over the length
        // limit, the text is not rewritten and its last code point goes.
        const int32_t delta = int32_t(decomposedLength) - (c - start);
        QdAutoRef<QdStringRef> replacement;
        if (delta != 0 && length + delta <= kQdParagraphMaxLength &&
            QdStringCreateWithChars(decomposed, decomposedLength, &replacement)) {
          // A block still to make covers the text before the change, as a loaded one does.
          blocks();
          QdStringRemove(textString(), QdRangeMake(uint32_t(start), uint32_t(c - start)));
          QdStringInsert(textString(), uint32_t(start), replacement);
          QdParagraphTextChanged(this);
          if (blocks_ == nullptr) resetBlocks();
          bool grown = false;
          // The block holding the end of the cluster takes the change in length and later ones
          // just move. With blocks 0-5 and 5-9, c at 5 and delta 1, they become 0-6 and 6-10, so
          // no gap opens between them.
          for (QdBlock *block : listBlocks()) {
            if (grown) {
              block->moveRange(delta, 0);
            } else if (block->getEnd() >= c && block->getIndex() < c) {
              block->moveRange(0, delta);
              grown = true;
            }
          }
          // Must run before c changes, since the old c decides which selection indexes lie behind
          // the change.
          auto shift = [&](int32_t &index) {
            if (index != kQdNoSelection && index >= c) index += delta;
          };
          shift(selectionStart_);
          shift(selectionEnd_);
          shift(anchor_);
          c += delta;
          clearLines();
          needsLayout_ = true;
        }
        QdMemoryDeallocate(decomposed);
      }
      d = previousCodepointIndex(c);
      b = c;
      break;
    }
    case 3: {
      // Steps back over white space, then takes the word before it. In "one two  " with the cursor
      // at 9, i stops on the o at 6 and the word boundary before 7 is 4, so 4..9 is deleted.
      int32_t i = previousCodepointIndex(c);
      while (i > 0 && QdTextIsWhitespace(getCodepointAt(i))) i = previousCodepointIndex(i);
      d = previousWordBoundary(nextCodepointIndex(i) > c ? c : nextCodepointIndex(i));
      break;
    }
    case 4:
      b = nextCharBoundary(c);
      break;
    case 5: {
      int32_t i = nextCodepointIndex(c);
      while (i < length && QdTextIsWhitespace(getCodepointAt(i))) i = nextCodepointIndex(i);
      b = nextWordBoundary(std::min(i, length));
      break;
    }
    case 6:
      d = lineStartFor(c);
      break;
    case 9:
      b = length;
      break;
    default:
      break;
  }
  cursor_ = c;
  if (d >= b) return 0;
  *r_deleted = copyRange(d, b);
  const uint8_t before = state_;
  deleteRange(d, b, 1);
  cursor_ = d;
  // A block change noted before the deletion stays noted, whatever deleteRange does to state_.
  if ((before & kQdParagraphBlocksChanged) != 0) state_ |= kQdParagraphBlocksChanged;
  return 0;
}

int32_t QdParagraph::lineStartFor(int32_t index) const {
  // A cursor at the very end of a wrapped line belongs to the line it ends.
  int32_t start = 0, end = 0;
  for (QdLine *line : listLines()) {
    int32_t lineStart = 0, lineLength = 0;
    line->getTextRange(&lineStart, &lineLength);
    start = lineStart;
    end = lineStart + lineLength;
    if (index <= end) break;
  }
  return std::min(start, index);
}

int QdParagraph::moveForKey(int kind, bool logicalOnly) {
  // logicalOnly lets moveVisually call back in here without being sent round again.
  if (!logicalOnly && getField()->hasVisualCursorMovement()) return moveVisually(kind);
  if (kind == kLeft || kind == kWordLeft || kind == kRight || kind == kWordRight) {
    QdBlock *block = blocks() != nullptr ? findBlock(cursor_, false, true) : nullptr;
    const uint8_t level = block != nullptr ? block->getLevel() : 0;
    const bool leftwards = kind == kLeft || kind == kWordLeft;
    // An odd level means right-to-left text. A left move gives 1 in left-to-right text and 0 in
    // right-to-left text; a right move gives the opposite.
    moveSide_ = uint8_t(leftwards ? 1 - (level & 1) : (level & 1));
    kind = kind == kLeft       ? kBackward
           : kind == kWordLeft ? kWordBackward
           : kind == kRight    ? kForward
                               : kWordForward;
  }
  const int32_t n = getTextLength();
  const int32_t c = std::clamp(cursor_, 0, n);
  switch (kind) {
    case kBackward:
      if (c == 0) return kBackward;
      cursor_ = previousCharBoundary(c);
      affinity_ = 0;
      return 0;
    case kWordBackward: {
      // At the edge a word move returns the plain backward kind, not its own.
      if (c == 0) return kBackward;
      int32_t i = previousCharBoundary(c);
      while (i > 0 && QdTextIsWhitespace(getCodepointAt(i))) i = previousCodepointIndex(i);
      cursor_ = previousWordBoundary(nextCodepointIndex(i) > c ? c : nextCodepointIndex(i));
      affinity_ = 0;
      return 0;
    }
    case kParagraphStartOrPrevious:
      // Differs from kParagraphStart just at index 0, where the key is handed back to the caller.
      if (c == 0) return kParagraphStartOrPrevious;
      cursor_ = 0;
      return 0;
    case kParagraphStart:
      cursor_ = 0;
      return 0;
    case kForward:
      if (c == n) return kForward;
      cursor_ = nextCharBoundary(c);
      affinity_ = 1;
      return 0;
    case kWordForward: {
      if (c == n) return kForward;
      int32_t i = nextCharBoundary(c);
      while (i < n && QdTextIsWhitespace(getCodepointAt(i))) i = nextCodepointIndex(i);
      cursor_ = nextWordBoundary(i);
      affinity_ = 1;
      return 0;
    }
    case kParagraphEndOrNext:
      if (c == n) return kParagraphEndOrNext;
      cursor_ = n;
      return 0;
    case kParagraphEnd:
      cursor_ = n;
      return 0;
    // Goes back over white space and sentence ends, then to the previous terminator, and forward
    // over the space after it. In "Hi. Go on." a cursor at 10 goes to 4, and from there to 0.
    case kSentenceStart: {
      int32_t i = previousCodepointIndex(c);
      while (i > 0 && QdTextIsWhitespace(getCodepointAt(i))) i = previousCodepointIndex(i);
      while (i > 0 && QdTextIsSentenceTerminator(getCodepointAt(i))) i = previousCodepointIndex(i);
      while (i > 0 && !QdTextIsSentenceTerminator(getCodepointAt(previousCodepointIndex(i))))
        i = previousCodepointIndex(i);
      while (i < n && QdTextIsWhitespace(getCodepointAt(i))) i = nextCodepointIndex(i);
      if (i >= c) return kSentenceStart;
      cursor_ = i;
      return 0;
    }
    // Stops in front of the terminator, not behind it: in "Hi. Go on." the cursor goes from 0 to 2
    // and then to 9.
    case kSentenceEnd: {
      int32_t i = std::min(nextCodepointIndex(c), n);
      while (i < n && QdTextIsSentenceTerminator(getCodepointAt(i))) i = nextCodepointIndex(i);
      while (i < n && !QdTextIsSentenceTerminator(getCodepointAt(i))) i = nextCodepointIndex(i);
      i = std::min(i, n);
      if (i <= c) return kSentenceEnd;
      cursor_ = i;
      return 0;
    }
    default:
      return 0;
  }
}

// In a right-to-left block a left move goes forward in the text. Without blocks or lines, and for
// kinds other than left and right, logical movement is used.
int QdParagraph::moveVisually(int kind) {
  QdBlock *block = blocks() != nullptr ? findBlock(cursor_, false, true) : nullptr;
  if (block == nullptr || lines_ == nullptr ||
      (kind != kLeft && kind != kWordLeft && kind != kRight && kind != kWordRight))
    return moveForKey(kind, true);
  const bool r = block->isRightToLeft();
  if (kind == kLeft || kind == kWordLeft) {
    moveSide_ = 1;
    const int32_t edge = r ? block->getEnd() : block->getIndex();
    QdBlock *previous = block->previousVisual();
    if (cursor_ != edge || previous == nullptr) {
      if (kind == kLeft) return moveForKey(r ? kForward : kBackward, true);
      return moveForKey(r ? kWordForward : kWordBackward, true);
    }
    if (kind == kWordLeft) return moveForKey(r ? kWordForward : kWordBackward, true);
    affinity_ = uint8_t(1 - (previous->getLevel() & 1));
    // The near edge of the neighbour is where the cursor already stands on screen, so it goes one
    // character further in. Coming from the right into block 0-3 of single-unit characters gives
    // 2, or 1 if that block is right to left, as its right side is then its start.
    cursor_ = previous->isRightToLeft() ? nextCharBoundary(previous->getIndex())
                                        : previousCharBoundary(previous->getEnd());
    return 0;
  }
  moveSide_ = 0;
  const int32_t edge = r ? block->getIndex() : block->getEnd();
  QdBlock *following = block->nextVisual();
  if (cursor_ != edge || following == nullptr) {
    if (kind == kRight) return moveForKey(r ? kBackward : kForward, true);
    return moveForKey(r ? kWordBackward : kWordForward, true);
  }
  if (kind == kWordRight) return moveForKey(r ? kWordBackward : kWordForward, true);
  affinity_ = uint8_t(following->getLevel() & 1);
  cursor_ = following->isRightToLeft() ? previousCharBoundary(following->getEnd())
                                       : nextCharBoundary(following->getIndex());
  return 0;
}

// A point above the lines gives the first one and a point below them the last, so null means that
// there are no lines; r_top is then not written.
QdLine *QdParagraph::lineAtY(int32_t y, int32_t fixedHeight, int32_t *r_top) const {
  int32_t top = getTopSpace();
  QdLine *found = nullptr;
  for (QdLine *line : listLines()) {
    found = line;
    const int32_t height = getLineHeight(line, fixedHeight);
    if (y < top + height) break;
    top += height;
  }
  if (found != nullptr && r_top != nullptr) {
    // The top of the line found, whichever way the walk ended.
    int32_t t = getTopSpace();
    for (QdLine *line : listLines()) {
      if (line == found) break;
      t += getLineHeight(line, fixedHeight);
    }
    *r_top = t;
  }
  return found;
}

int32_t QdParagraph::indexAtLineX(const QdLine *line, int32_t x) const {
  if (!getEffectiveVGrid())
    x -= getLineX(line);
  else
    x -= getLeftOffset();
  if (x < 0) x = 0;
  return line->locateIndexAtX(float(x), affinity_ == 0, false);
}

// Returns -1 for a point above the paragraph, 1 for one below and 0 for one inside, so the caller
// can go on in that direction. A plain click beyond the first or last paragraph is taken by that
// paragraph itself and also returns 0.
int QdParagraph::setCursorFromPoint(int32_t x, int32_t y, int32_t fixedHeight, bool extend,
                                    bool wordMode, bool paragraphMode, int anchorSide, bool isFirst,
                                    bool isLast, bool clear) {
  const int32_t n = getTextLength();
  constexpr uint8_t kBits = kQdParagraphSelectedFromStart | kQdParagraphSelectedThroughBreak;
  auto drop = [&]() {
    markLinesOfRange(0, n);
    state_ &= uint8_t(~kBits);
    selectionStart_ = selectionEnd_ = anchor_ = kQdNoSelection;
  };
  if (y < 0) {
    if (!extend) {
      if (clear) drop();
      if (!isFirst) return -1;
      cursor_ = 0;
      selectionStart_ = selectionEnd_ = anchor_ = 0;
      return 0;
    }
    // The paragraph is already selected whole and the pointer is above it, so the drag is leaving
    // it behind and its selection is dropped. The first paragraph keeps it.
    if (isWhollySelected() && (state_ & kQdParagraphSelectedFromStart) != 0 &&
        selectionStart_ == 0) {
      if (isFirst) return 0;
      drop();
      return -1;
    }
    // Without an anchor the selection is taken to come from below, so it runs from this
    // paragraph's end and includes its break.
    if (anchor_ == kQdNoSelection) {
      anchor_ = n;
      state_ |= kQdParagraphSelectedThroughBreak;
    } else if (anchor_ != n) {
      state_ &= uint8_t(~kQdParagraphSelectedThroughBreak);
      // Widens the anchor to the end of its paragraph or word, so that the unit first picked stays
      // selected when the drag turns upwards.
      if (paragraphMode) {
        anchor_ = n;
      } else if (wordMode && cursor_ >= anchor_ && !QdTextIsWhitespace(getCodepointAt(anchor_))) {
        anchor_ = nextWordBoundary(anchor_);
      }
    }
    state_ |= kQdParagraphSelectedFromStart;
    markLinesOfRange(0, n);
    selectionStart_ = 0;
    selectionEnd_ = anchor_;
    cursor_ = 0;
    return -1;
  }
  // Mirrors the branch above: a missing anchor becomes 0, an existing one is widened towards the
  // start, and the selection runs on through the paragraph break.
  if (y >= getHeight(fixedHeight)) {
    if (!extend) {
      if (clear) drop();
      if (!isLast) return 1;
      cursor_ = selectionStart_ = selectionEnd_ = anchor_ = n;
      return 0;
    }
    if ((state_ & kQdParagraphSelectedThroughBreak) != 0 && selectionEnd_ == n &&
        selectionStart_ != kQdNoSelection) {
      if (isLast) return 0;
      drop();
      return 1;
    }
    if (anchor_ == kQdNoSelection) {
      anchor_ = 0;
      state_ |= kQdParagraphSelectedFromStart;
    } else if (anchor_ != 0) {
      state_ &= uint8_t(~kQdParagraphSelectedFromStart);
      if (paragraphMode) {
        anchor_ = 0;
      } else if (wordMode && cursor_ < anchor_) {
        anchor_ = previousWordBoundary(anchor_);
      }
    }
    state_ |= kQdParagraphSelectedThroughBreak;
    markLinesOfRange(0, n);
    selectionStart_ = anchor_;
    selectionEnd_ = n;
    cursor_ = n;
    return 1;
  }

  QdLine *line = lineAtY(y, fixedHeight, nullptr);
  const int32_t hit = line != nullptr ? std::clamp(indexAtLineX(line, x), 0, n) : 0;
  // Marks the lines of the old selection here and those of the new one at the end, so that both
  // get redrawn.
  markLinesOfRange(selectionStart_, selectionEnd_);
  if (extend) {
    if (anchor_ == kQdNoSelection) {
      if (anchorSide < 0) {
        state_ = uint8_t((state_ & ~kBits) | kQdParagraphSelectedThroughBreak);
        anchor_ = n;
      } else {
        state_ = uint8_t((state_ & ~kBits) | kQdParagraphSelectedFromStart);
        anchor_ = 0;
      }
    }
    int32_t start = std::min(anchor_, hit), end = std::max(anchor_, hit);
    // Both ends grow to whole words, but anchor_ itself stays put, so the selection can shrink
    // again when the pointer comes back.
    if (wordMode) {
      if (start < n && !QdTextIsWhitespace(getCodepointAt(start)))
        start = previousWordBoundary(nextCodepointIndex(start));
      if (end > 0 && end < n && !QdTextIsWhitespace(getCodepointAt(end)))
        end = nextWordBoundary(end);
    }
    // An edge bit may stay set only while the selection reaches that edge.
    if (start != 0) state_ &= uint8_t(~kQdParagraphSelectedFromStart);
    if (end != n) state_ &= uint8_t(~kQdParagraphSelectedThroughBreak);
    selectionStart_ = start;
    selectionEnd_ = end;
    cursor_ = hit;
  } else {
    state_ &= uint8_t(~kBits);
    cursor_ = selectionStart_ = selectionEnd_ = anchor_ = hit;
    if (paragraphMode) {
      selectionStart_ = anchor_ = 0;
      selectionEnd_ = cursor_ = n;
    } else if (wordMode && n > 0) {
      // A click on white space or past the end takes the word before it. In "one two" a hit at 7
      // moves start to 6, the boundary before 7 is 4 and the next is 7, so 4..7 is selected.
      int32_t start = hit;
      if (start >= n || QdTextIsWhitespace(getCodepointAt(start)))
        start = previousCodepointIndex(start);
      start = previousWordBoundary(nextCodepointIndex(start));
      while (start < n && QdTextIsWhitespace(getCodepointAt(start)) && start < hit)
        start = nextCodepointIndex(start);
      const int32_t end = std::max(nextWordBoundary(start), start);
      selectionStart_ = anchor_ = std::min(start, n);
      selectionEnd_ = cursor_ = std::min(end, n);
    }
  }
  markLinesOfRange(selectionStart_, selectionEnd_);
  return 0;
}

int32_t QdParagraph::getXOfIndex(int32_t index, const QdLine *line) const {
  if (line == nullptr) return getLeftOffset();
  const int32_t offset = getEffectiveVGrid() ? getLeftOffset() : getLineX(line);
  return offset + int32_t(floorf(line->getXOfIndex(index, affinity_ != 0)));
}

void QdParagraph::getIndexPosition(int32_t index, int32_t fixedHeight, int32_t *r_x,
                                   int32_t *r_top) const {
  int32_t top = getTopSpace();
  QdLine *found = nullptr;
  for (QdLine *line : listLines()) {
    found = line;
    int32_t start = 0, length = 0;
    line->getTextRange(&start, &length);
    if (index < start + length || line->next() == lines_) break;
    top += getLineHeight(line, fixedHeight);
  }
  *r_x = getXOfIndex(index, found);
  *r_top = top;
}

// A negative index stands for the paragraph's own cursor. Part 1 gives the upper half of the
// caret, part 2 the lower half and other values the whole.
QdRectangle QdParagraph::getCursorRect(int32_t index, int32_t fixedHeight, bool withSpacing,
                                       int part) const {
  if (index < 0) index = cursor_;
  int32_t top = getTopSpace();
  QdLine *found = nullptr;
  for (QdLine *line : listLines()) {
    found = line;
    int32_t start = 0, length = 0;
    line->getTextRange(&start, &length);
    if (index < start + length || line->next() == lines_) break;
    top += getLineHeight(line, fixedHeight);
  }
  int32_t x = getLeftOffset(), height = fixedHeight;
  if (found != nullptr) {
    // The lower half asks for the opposite side of the index, so where the text direction changes
    // the two halves can stand at different x positions.
    const bool side = part == 2 ? affinity_ != 0 : affinity_ == 0;
    const int32_t offset = getEffectiveVGrid() ? getLeftOffset() : getLineX(found);
    x = offset + int32_t(floorf(found->getXOfIndex(index, side)));
    height = getLineHeight(found, fixedHeight);
  } else if (height == 0 && getFieldFont() != nullptr) {
    height = 12;
  }
  int32_t y = top + 1, h = height - 2;
  if (withSpacing && found != nullptr) {
    if (found == lines_) {
      y -= getTopSpace();
      h += getTopSpace();
    }
    if (found->next() == lines_) h += getBottomSpace();
  }
  if (part == 1) h /= 2;
  if (part == 2) {
    // The lower half takes the odd unit: a height of 17 splits into 8 and 9, with no gap.
    y += h / 2;
    h -= h / 2;
  }
  return QdRectangle{Clamp16(x), Clamp16(y), ClampSize(gQdTextCursorWidth), ClampSize(h)};
}

// Widens r_left and r_right without resetting them, so the caller must set them up first and can
// then go through several paragraphs. On return the range is relative to the next paragraph: a
// length of 10 plus 1 for the break turns 4..15 into -7..4.
void QdParagraph::getRangeExtent(int32_t *io_start, int32_t *io_end, int32_t *r_left,
                                 int32_t *r_right) const {
  const int32_t start = *io_start, end = *io_end;
  for (QdLine *line : listLines()) {
    int32_t lineStart = 0, lineLength = 0;
    line->getTextRange(&lineStart, &lineLength);
    int32_t lineEnd = lineStart + lineLength;
    if (lineEnd <= start && !(lineLength == 0 && lineStart == start)) continue;
    if (lineStart >= end && !(start == end && lineStart == start)) continue;
    // Trailing white space of a line does not widen the extent.
    while (lineEnd > lineStart && QdTextIsWhitespace(getCodepointAt(lineEnd - 1))) lineEnd--;
    const int32_t from = std::max(start, lineStart), to = std::min(end, lineEnd);
    // Trimming white space can put to before from, so the larger is used and the width is then 0.
    // The swap serves right-to-left text, where a later index can have the smaller x.
    int32_t a = getXOfIndex(from, line), b = getXOfIndex(std::max(from, to), line);
    if (a > b) std::swap(a, b);
    if (line == lines_ && isListed()) a -= getLabelIndent();
    *r_left = std::min(*r_left, a);
    *r_right = std::max(*r_right, b);
  }
  *io_start -= getTextLength() + 1;
  *io_end -= getTextLength() + 1;
}

// One link can be spread over several blocks, so this walks back while the link text stays the
// same. A block that is not a link gives its own start.
int32_t QdParagraph::findLinkStart(int32_t index) {
  QdBlock *block = findBlock(index);
  while (!block->isFirst()) {
    QdBlock *previous = block->prev();
    if (!SameLink(previous, block)) break;
    block = previous;
  }
  return block->getIndex();
}

int32_t QdParagraph::findLinkEnd(int32_t index) {
  QdBlock *block = findBlock(index);
  while (!block->isLast()) {
    QdBlock *following = block->next();
    if (!SameLink(following, block)) break;
    block = following;
  }
  return block->getEnd();
}

// The range stays empty at 0 when there is no line, when the point is left of the text, or when
// strict is on and it is right of the text. Without strict, a point to the right gives the rest of
// the line.
void QdParagraph::getRangeAtPoint(int32_t x, int32_t y, int32_t fixedHeight, int32_t *r_start,
                                  int32_t *r_end, bool wordMode, bool strict) {
  *r_start = *r_end = 0;
  QdLine *line = lineAtY(y, fixedHeight, nullptr);
  if (line == nullptr) return;
  const int32_t lineX = getEffectiveVGrid() ? getLeftOffset() : getLineX(line);
  const int32_t rx = x - lineX;
  if (rx < 0) return;
  const int32_t n = getTextLength();
  const int32_t index = std::clamp(line->locateIndexAtX(float(rx), true, false), 0, n);
  if (float(rx) > line->width) {
    if (strict) return;
    int32_t lineStart = 0, lineLength = 0;
    line->getTextRange(&lineStart, &lineLength);
    *r_start = index;
    *r_end = std::max(index, lineStart + lineLength);
    return;
  }
  if (wordMode) {
    if (IsLink(findBlock(index))) {
      *r_start = findLinkStart(index);
      *r_end = findLinkEnd(index);
      return;
    }
    // White space gives an empty range at the index. For a word, the search starts one code point
    // later: in "one two" index 4 is the t, and looking back from 5 finds 4 and not the word
    // before.
    if (index >= n || QdTextIsWhitespace(getCodepointAt(index))) {
      *r_start = *r_end = index;
      return;
    }
    *r_start = previousWordBoundary(nextCodepointIndex(index));
    *r_end = nextWordBoundary(index);
    return;
  }
  *r_start = index;
  *r_end = nextCharBoundary(index);
}

// Joins the areas of the lines whose dirtyWidth is above 0, making a layout first if there are no
// lines yet. If left is still INT32_MAX at the end, no line has changed and the rectangle is
// empty.
QdRectangle QdParagraph::getChangedRect(int32_t fixedHeight) {
  if (lines_ == nullptr && needsLayout_) layout(false, false);
  int32_t top = getTopSpace(), left = INT32_MAX, right = INT32_MIN;
  int32_t y1 = INT32_MAX, y2 = INT32_MIN;
  for (QdLine *line : listLines()) {
    const int32_t height = getLineHeight(line, fixedHeight);
    if (line->dirtyWidth > 0) {
      const int32_t lineX = getLineX(line);
      left = std::min(left, lineX);
      right = std::max(right, lineX + int32_t(ceilf(line->dirtyWidth)));
      // The first line's area starts at 0 and the last line's takes in the bottom space, so the
      // spacing around the text is redrawn too.
      y1 = std::min(y1, line == lines_ ? 0 : top);
      y2 = std::max(y2, top + height + (line->next() == lines_ ? getBottomSpace() : 0));
    }
    top += height;
  }
  if (left == INT32_MAX) return QdRectangle{0, 0, 0, 0};
  return QdRectangle{Clamp16(left), Clamp16(y1), ClampSize(right - left), ClampSize(y2 - y1)};
}
