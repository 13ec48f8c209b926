// Paragraph layout: bidi levels on the blocks, one unwrapped line or wrapped lines in the
// widths the indents leave, and the geometry questions the field asks of the result.
#include <math.h>

#include <algorithm>

#include "engine/text/block.h"
#include "engine/text/line.h"
#include "engine/text/paragraph.h"

// Rebuilds the lines if the text changed or force is set. The result is true only if countLines
// was asked for and the number of lines differs, so false does not mean that nothing was done.
bool QdParagraph::layout(bool force, bool countLines) {
  if (!needsLayout_ && !force) return false;
  const int32_t before = countLines ? this->countLines() : 0;
  ensureBlocks();
  // Levels come before the lines, because this step cuts blocks and the lines are built from them.
  splitBlocksByDirection();
  if (getEffectiveVGrid() || getEffectiveDontWrap())
    layoutSingleLine();
  else
    wrapLines();
  needsLayout_ = false;
  return countLines && before != this->countLines();
}

// Finds the base level and cuts the blocks so that each has a single bidi level. A direction_ of 0
// or 1 overrides the field; if neither settles it, the first strong character decides.
void QdParagraph::splitBlocksByDirection() {
  QdTextDirection direction = getField()->getTextDirection();
  if (direction_ == 0) direction = kQdTextDirectionLeftToRight;
  if (direction_ == 1) direction = kQdTextDirectionRightToLeft;
  if (direction == kQdTextDirectionLeftToRight)
    baseLevel_ = 0;
  else if (direction == kQdTextDirectionRightToLeft)
    baseLevel_ = 1;
  else
    baseLevel_ = QdBidiFirstStrongIsRtl(textString(), 0) ? 1 : 0;
  uint8_t *levels = nullptr;
  uint32_t count = 0;
  const bool computed = QdBidiComputeLevels(textString(), baseLevel_, &levels, &count);
  if (!computed) QdErrorReset();
  // With empty text or a failed computation, all blocks take the base level and layout goes on.
  if (!computed || count == 0) {
    for (QdBlock *block : listBlocks()) block->setLevel(baseLevel_);
    QdMemoryDeallocate(levels);
    return;
  }
  // Collects runs of equal levels: 0 0 0 1 1 gives the ranges 0 to 3 and 3 to 5.
  for (uint32_t start = 0; start < count;) {
    uint32_t end = start + 1;
    while (end < count && levels[end] == levels[start]) end++;
    setLevelOfRange(int32_t(start), int32_t(end), levels[start]);
    start = end;
  }
  QdMemoryDeallocate(levels);
}

// Cuts blocks at both ends of the range so the level touches nothing outside it. A block (0, 10)
// and the range 3 to 5 end as (0, 3), (3, 2) and (5, 5), with the middle one set.
void QdParagraph::setLevelOfRange(int32_t start, int32_t end, uint8_t level) {
  QdBlock *block = lookupBlock(start);
  if (block == nullptr) return;
  // If the block found begins behind start, the one before it holds the start of the range.
  if (block->getIndex() > start && !block->isFirst()) block = block->prev();
  for (;;) {
    if (block->getIndex() < start) block = block->splitAt(start);
    if (block->getEnd() > end) block->splitAt(end);
    block->setLevel(level);
    if (!(block->getEnd() < getTextLength() && block->getEnd() < end) || block->isLast()) break;
    block = block->next();
  }
}

void QdParagraph::wrapLines() {
  // Must come before the lines are made, since they hold pointers to blocks.
  mergeBlocks();
  int32_t first = 0, others = 0;
  getWrapWidths(&first, &others);
  first = std::max(first, 1);
  others = std::max(others, 1);
  // Saved before clearLines drops the old lines.
  std::vector<float> oldWidths;
  for (QdLine *line : listLines()) oldWidths.push_back(line->width);
  clearLines();
  auto *line = new QdLine;
  line->paragraph = this;
  line->setBlocks(blocks_, true);
  int32_t width = first;
  for (size_t i = 0; line != nullptr; i++) {
    QdListNode *ring = lines_;
    line->appendTo(&ring);
    lines_ = static_cast<QdLine *>(ring);
    // Each wrap fills one line and returns the next one, or null once the text is used up.
    QdLine *next = line->wrap(width);
    // Keeps the wider of the old and new widths, so that where a line shrinks from 120 to 80 the
    // dirty area still covers what was drawn before.
    if (i < oldWidths.size()) line->dirtyWidth = std::max(line->dirtyWidth, oldWidths[i]);
    width = others;
    line = next;
  }
  needsLayout_ = false;
  state_ &= ~kQdParagraphBlocksChanged;
}

void QdParagraph::layoutSingleLine() {
  mergeBlocks();
  clearLines();
  auto *line = new QdLine;
  line->paragraph = this;
  QdListNode *ring = nullptr;
  line->appendTo(&ring);
  lines_ = line;
  line->setBlocks(blocks_, false);
  line->fitUnwrapped();
  // Comes after fitUnwrapped, since the fixed cell width has to replace the measured one; the rule
  // is that of getFixedCellWidth.
  if (getEffectiveVGrid()) {
    const std::vector<uint16_t> stops = getEffectiveTabStops();
    if (stops.size() > 1 && stops[stops.size() - 1] == stops[stops.size() - 2])
      line->setWidth(uint16_t(stops.back() - 1));
  }
  needsLayout_ = false;
  state_ &= ~kQdParagraphBlocksChanged;
}

// Copies the ring into a vector, which is empty while the paragraph has no lines.
std::vector<QdLine *> QdParagraph::listLines() const {
  std::vector<QdLine *> lines;
  if (lines_ == nullptr) return lines;
  QdLine *line = lines_;
  do {
    lines.push_back(line);
    line = line->next();
  } while (line != lines_);
  return lines;
}

int32_t QdParagraph::countLines() const {
  return int32_t(listLines().size());
}

// Ranges are half open, so an index at a line's end belongs to the next line. An index that no
// line holds gives the last line, and null comes back only when there are no lines.
QdLine *QdParagraph::getLineAt(int32_t index) const {
  const std::vector<QdLine *> lines = listLines();
  for (QdLine *line : lines) {
    int32_t start = 0, length = 0;
    line->getTextRange(&start, &length);
    if (index >= start && index < start + length) return line;
  }
  return lines.empty() ? nullptr : lines.back();
}

void QdParagraph::getLineRange(int32_t index, int32_t *r_start, int32_t *r_end) const {
  QdLine *line = getLineAt(index);
  int32_t start = 0, length = 0;
  if (line != nullptr) line->getTextRange(&start, &length);
  *r_start = start;
  *r_end = start + length;
}

// A fixedHeight of 0 means the line's own height, rounded up: 14.2 becomes 15. Rounding line by
// line keeps the sums in getHeight, getBottomOfLineAt and consumeHeight in step.
int32_t QdParagraph::getLineHeight(const QdLine *line, int32_t fixedHeight) const {
  if (fixedHeight != 0) return fixedHeight;
  return int32_t(ceilf(line->getHeight()));
}

int32_t QdParagraph::getLineHeightAt(int32_t index, int32_t fixedHeight) const {
  QdLine *line = getLineAt(index);
  return line != nullptr ? getLineHeight(line, fixedHeight) : 0;
}

int32_t QdParagraph::getHeight(int32_t fixedHeight) const {
  if (isHidden()) return 0;
  int32_t height = getTopSpace() + getBottomSpace();
  for (QdLine *line : listLines()) height += getLineHeight(line, fixedHeight);
  return height;
}

// Widest line including its own indent, plus the offsets on both sides. With a first indent of
// -40, a later line of 300 counts as 340.
int32_t QdParagraph::getWidth() const {
  const int32_t fi = getEffectiveFirstIndent();
  float widest = 0;
  for (QdLine *line : listLines()) {
    const float width = line == lines_ ? line->width + float(std::max(fi, 0))
                                       : line->width - float(std::min(fi, 0));
    widest = std::max(widest, width);
  }
  return int32_t(ceilf(widest)) + getLeftOffset() + getRightOffset();
}

// Ascent and descent are separate maxima and may come from different lines.
void QdParagraph::getExtents(int32_t *r_width, int32_t *r_lineAscent, int32_t *r_descent) const {
  *r_width = getWidth();
  *r_lineAscent = *r_descent = 0;
  for (QdLine *line : listLines()) {
    *r_lineAscent = std::max(*r_lineAscent, int32_t(ceilf(line->ascent + line->leading)));
    *r_descent = std::max(*r_descent, int32_t(ceilf(line->descent)));
  }
}

int32_t QdParagraph::getBottomOfLineAt(int32_t index, int32_t fixedHeight) const {
  int32_t bottom = getTopSpace();
  for (QdLine *line : listLines()) {
    bottom += getLineHeight(line, fixedHeight);
    // An index at or past the end of the text is not matched here, so it falls through to the full
    // height with the bottom space.
    if (line->lastBlock->getEnd() >= index && index < getTextLength()) return bottom;
  }
  return bottom + getBottomSpace();
}

// Takes lines out of the remaining height until one does not fit. It then returns false with that
// line in io_line, where a later call resumes; true means all were used. With 50 left and lines of
// 20, two fit, 10 remain and the third is reported. A hidden paragraph changes nothing.
bool QdParagraph::consumeHeightCountingChars(int32_t fixedHeight, int32_t *io_remaining,
                                             QdLine **io_line, int32_t *io_chars) const {
  if (isHidden()) return true;
  const std::vector<QdLine *> lines = listLines();
  size_t at = 0;
  // A resumed paragraph has already paid for its top space. The line is found by pointer, so it
  // must come from the current layout.
  if (*io_line != nullptr) {
    while (at < lines.size() && lines[at] != *io_line) at++;
  } else if (hasAttributes()) {
    *io_remaining = std::max(*io_remaining - getTopSpace(), 0);
  }
  for (; at < lines.size(); at++) {
    const int32_t height = getLineHeight(lines[at], fixedHeight);
    if (height > *io_remaining) {
      *io_line = lines[at];
      return false;
    }
    *io_remaining -= height;
    if (io_chars != nullptr) {
      int32_t start = 0, length = 0;
      lines[at]->getTextRange(&start, &length);
      *io_chars += length;
    }
  }
  *io_line = nullptr;
  // Bottom space stops at 0 instead of failing, so a paragraph whose lines all fit counts as
  // placed.
  if (hasAttributes()) *io_remaining = std::max(*io_remaining - getBottomSpace(), 0);
  return true;
}

bool QdParagraph::consumeHeight(int32_t fixedHeight, int32_t *io_remaining,
                                QdLine **io_line) const {
  return consumeHeightCountingChars(fixedHeight, io_remaining, io_line, nullptr);
}
