// Lines and their segments: cutting a line at tabs, placing segments at tab stops with their
// alignment, breaking what does not fit into a new line, visual order inside a segment, and
// the mapping between x positions and character indexes.
#include "engine/text/line.h"

#include <math.h>

#include <algorithm>

#include "engine/text/block.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_breaks.h"

namespace {

// Lays out the lines of a paragraph from its blocks. QdLine::setBlocks starts with one line over
// the blocks and cuts it into segments after each tab; fit then places the segments at tab stops
// and, when wrapping, returns a new line holding what did not fit. Segments of successive lines
// share one paragraph list, and a line is just the stretch from firstSegment to lastSegment, so
// the ends must be kept exact whenever blocks or segments are split. Hit testing, index positions
// and drawing rely on the origins and widths left by that layout.
int16_t Clamp16(int64_t value) {
  return int16_t(value < INT16_MIN ? INT16_MIN : value > INT16_MAX ? INT16_MAX : value);
}

// The empty check comes first because getEnd() - 1 would otherwise name a character of an earlier
// block.
bool EndsWithTab(const QdBlock *block) {
  return !block->isEmpty() && QdStringGetCharAtIndex(block->getParagraph()->getText(),
                                                     uint32_t(block->getEnd() - 1)) == u'\t';
}

}  // namespace

// The last block must be reachable from the first through next(), or the walk does not stop where
// intended. The cached width is dropped because it belonged to the former blocks.
void QdLineSegment::setBlocks(QdBlock *first, QdBlock *last) {
  firstBlock = first;
  lastBlock = last;
  for (QdBlock *block = first;; block = block->next()) {
    block->setSegment(this);
    if (block == last) break;
  }
  contentWidth = 0;
}

// Zero doubles as the mark for a width not yet computed. Code that changes the blocks of a segment
// has to set contentWidth back to zero, or the old sum is returned.
float QdLineSegment::getWidth() {
  if (contentWidth == 0) {
    for (QdBlock *block = firstBlock;; block = block->next()) {
      contentWidth += block->getWidth();
      if (block == lastBlock) break;
    }
  }
  return contentWidth;
}

bool QdLineSegment::isGrid() const {
  return firstBlock != nullptr && firstBlock->getParagraph()->getEffectiveVGrid();
}

// Puts the blocks in display order by the Unicode bidirectional rule: from the highest level down
// to the lowest odd one, each stretch at or above that level is reversed. For A1 B2 C2 D1, level 2
// gives A C B D and level 1 then gives D B C A, so B and C still read left to right.
void QdLineSegment::layoutVisualOrder() {
  std::vector<QdBlock *> order;
  uint8_t highest = 0, lowest = 0xFF;
  for (QdBlock *block = firstBlock;; block = block->next()) {
    order.push_back(block);
    highest = std::max(highest, block->getLevel());
    lowest = std::min(lowest, block->getLevel());
    if (block == lastBlock) break;
  }
  // When all blocks share an even level, the lowest odd level lies above the highest one and
  // nothing is reversed.
  const int lowestOdd = (lowest & 1) != 0 ? lowest : lowest + 1;
  for (int level = highest; level >= lowestOdd; level--) {
    for (size_t i = 0; i < order.size();) {
      if (order[i]->getLevel() < level) {
        i++;
        continue;
      }
      size_t end = i;
      while (end < order.size() && order[end]->getLevel() >= level) end++;
      std::reverse(order.begin() + long(i), order.begin() + long(end));
      i = end;
    }
  }
  float x = 0;
  for (size_t i = 0; i < order.size(); i++) {
    QdBlock *block = order[i];
    // The line's metrics only grow here, so callers set ascent, descent and leading to zero before
    // laying out its segments.
    if (line != nullptr) line->addBlockMetrics(block);
    // Origins count from the left edge of the content, not from the start of the line.
    block->setOrigin(x);
    block->setVisualIndex(uint16_t(i));
    x += block->getWidth();
  }
  contentWidth = x;
  firstVisual = order.front();
  lastVisual = order.back();
}

// Finds where the content starts inside the span from startX to endX. Centred content 40 wide in
// 100 to 200 starts at 130. In a grid, content wider than its cell is held at the left padding
// instead of running out to the left; outside a grid, appendSegment sets the padding to zero.
float QdLineSegment::getContentLeft() {
  const float s = startX, e = endX, q = padding, w = getWidth();
  switch (alignment) {
    case 0:
    case 3:
      return s + q;
    case 1: {
      const float left = s + ((e - s) - w) * 0.5f;
      return isGrid() ? std::max(left, s + q) : left;
    }
    case 2:
      return isGrid() ? std::max(e - q - w, s + q) : e - w;
    default:
      return 0;
  }
}

// The counterpart of getContentLeft; in a grid the edge is held at the right padding, so wide
// content does not reach into the next cell.
float QdLineSegment::getContentRight() {
  const float s = startX, e = endX, q = padding, w = getWidth();
  switch (alignment) {
    case 0:
      return isGrid() ? std::min(s + q + w, e - q) : s + q + w;
    case 1: {
      const float right = e - ((e - s) - w) * 0.5f;
      return isGrid() ? std::min(right, e - q) : right;
    }
    case 2:
      return e - q;
    default:
      return 0;
  }
}

// Adds a segment at the end of the paragraph's shared list and extends this line to include it.
// The list head is written back because appending may set it.
QdLineSegment *QdLine::appendSegment(QdBlock *first, QdBlock *last) {
  auto *segment = new QdLineSegment;
  segment->line = this;
  segment->padding = paragraph->getEffectiveVGrid() ? uint16_t(paragraph->getPadding()) : 0;
  segment->setBlocks(first, last);
  QdListNode *ring = paragraph->segments_;
  segment->appendTo(&ring);
  paragraph->segments_ = static_cast<QdLineSegment *>(ring);
  if (firstSegment == nullptr) firstSegment = segment;
  lastSegment = segment;
  return segment;
}

// Takes the blocks as a ring: the one before first is the last, so the line begins with all of
// them. A caller that runs fit next can skip the visual layout, since fit repeats it. The former
// width is kept in dirtyWidth.
void QdLine::setBlocks(QdBlock *first, bool skipVisualLayout) {
  const float previous = width;
  firstBlock = first;
  lastBlock = first->prev();
  width = 0;
  buildSegments();
  ascent = descent = leading = 0;
  if (!skipVisualLayout)
    for (QdLineSegment *segment : listSegments()) segment->layoutVisualOrder();
  dirtyWidth = previous;
}

// Ends a segment right after each tab, splitting a block when the tab is inside it: "a", tab, "b"
// in one block becomes two blocks and two segments.
void QdLine::buildSegments() {
  QdStringRef text = paragraph->getText();
  QdBlock *segmentStart = firstBlock;
  for (QdBlock *block = firstBlock;; block = block->next()) {
    int32_t tab = -1;
    for (int32_t i = block->getIndex(); i < block->getEnd(); i++) {
      if (QdStringGetCharAtIndex(text, uint32_t(i)) == u'\t') {
        tab = i;
        break;
      }
    }
    if (tab >= 0) {
      const bool wasLast = block == lastBlock;
      // A tab that ends the last block is split off too, which leaves an empty block behind it.
      // That gives the line a final segment after the tab, though it has no text yet.
      if (tab + 1 < block->getEnd() || wasLast) {
        QdBlock *rest = block->splitAt(tab + 1);
        if (wasLast) lastBlock = rest;
      }
      appendSegment(segmentStart, block);
      segmentStart = block->next();
      if (block == lastBlock) {
        segmentStart = nullptr;
        break;
      }
      continue;
    }
    if (block == lastBlock) break;
  }
  if (segmentStart != nullptr) appendSegment(segmentStart, lastBlock);
}

// Gives the left edge of segment i when the content before it ends at x. In a grid the index alone
// picks the stop; otherwise it is the first stop beyond x, which expects the stops in ascending
// order.
int32_t QdLine::tabStopPosition(int32_t i, int32_t x) const {
  if (i == 0) return 0;
  bool grid = false;
  const std::vector<uint16_t> stops = paragraph->getEffectiveTabStops(&grid);
  const int64_t count = int64_t(stops.size());
  int64_t result = x;
  if (count > 0) {
    const int64_t last = stops[size_t(count - 1)];
    const int64_t interval = count == 1 ? stops[0] : last - stops[size_t(count - 2)];
    if (grid) {
      // Past the last stop the final interval repeats. With stops 100 and 200, grid index 4 gives
      // 200 + 2 * 100 = 400.
      result = i <= count ? int64_t(stops[size_t(i - 1)]) : last + (i - count) * interval;
    } else {
      bool found = false;
      for (uint16_t stop : stops) {
        if (stop > x) {
          result = stop;
          found = true;
          break;
        }
      }
      // With the same stops and x = 250 this is 200 + (50 / 100 + 1) * 100 = 300. An interval of
      // zero or less cannot be divided by, so x itself is kept and moved on by one below.
      if (!found) result = interval <= 0 ? x : last + ((x - last) / interval + 1) * interval;
    }
  }
  // A tab takes up at least one unit, also when there are no stops at all.
  if (result == x) result++;
  return Clamp16(result);
}

// Positions the segments from left to right and returns the line made from what did not fit, or
// null. Breaking and placing share the loop, because the room for a segment depends on where the
// previous content ended.
QdLine *QdLine::fit(bool wrapping, int32_t maxWidth) {
  const std::vector<uint32_t> alignments = paragraph->getEffectiveTabAlignments();
  const bool rtl = paragraph->isRightToLeft();
  const bool grid = paragraph->getEffectiveVGrid();
  QdLine *overflow = nullptr;
  float p = 0;
  width = 0;
  int32_t i = 0;
  for (QdLineSegment *segment = firstSegment;; segment = segment->next(), i++) {
    const int32_t g = tabStopPosition(i, int32_t(ceilf(p)));
    if (!alignments.empty())
      segment->alignment = uint8_t(alignments[std::min(size_t(i), alignments.size() - 1)]);
    else
      segment->alignment = rtl ? 2 : 0;
    if (wrapping) {
      overflow = fitSegment(segment, float(maxWidth - g));
      // A segment moved whole to the next line takes no place on this one.
      if (overflow != nullptr && segment->line == overflow) break;
    }
    const float w = segment->getWidth();
    // The segment reaches to the stop where the next one will start. With a first stop at 72,
    // content 30 wide at 0 ends at 72, and the next pass computes the same 72 from p.
    float e = float(tabStopPosition(i + 1, int32_t(ceilf(w)) + g));
    // fitSegment may have moved lastSegment, so this compares with the current one. Final text
    // without a tab ends at its own width, except when aligned against the reading direction: it
    // then needs the space up to the stop.
    if (!grid && segment == lastSegment && !EndsWithTab(segment->lastBlock)) {
      const bool keepsStop = (!rtl && segment->alignment == 2) || (rtl && segment->alignment == 0);
      if (!keepsStop) e = float(g) + w;
    }
    width += e - float(g);
    segment->startX = Clamp16(g);
    segment->endX = Clamp16(int64_t(ceilf(e)));
    p = float(g) + w;
    if (segment == lastSegment) break;
  }
  // Right-to-left lines are placed as if left to right and then mirrored within the line: 0 to 72
  // in a width of 100 becomes 28 to 100. The old start is saved because endX needs it after startX
  // is overwritten.
  if (rtl) {
    const int64_t whole = int64_t(ceilf(width));
    for (QdLineSegment *segment : listSegments()) {
      const int16_t start = segment->startX;
      segment->startX = Clamp16(whole - segment->endX);
      segment->endX = Clamp16(whole - start);
    }
  }
  alignmentOffset = 0;
  // Free space is shared out only when wrapping, as maxWidth is the width to align in: 300 with a
  // line of 200 gives an offset of 50 centred or 100 to the right.
  if (wrapping && !grid) {
    const uint8_t align = paragraph->getEffectiveTextAlign();
    if (align == 1) alignmentOffset = Clamp16(int64_t((float(maxWidth) - width) * 0.5f));
    if (align == 2) alignmentOffset = Clamp16(int64_t(float(maxWidth) - width));
  }
  dirtyWidth = width;
  // This comes after the breaking, so blocks moved to the next line do not raise this line's
  // height.
  ascent = descent = leading = 0;
  for (QdLineSegment *segment : listSegments()) segment->layoutVisualOrder();
  return overflow;
}

// Chooses a break within room, splits the block there if needed and moves the rest to a new line.
// A null result means the segment stays whole and no segment needs to move because of it.
QdLine *QdLine::fitSegment(QdLineSegment *segment, float room) {
  QdBlock *breakBlock = nullptr;
  int32_t breakIndex = 0;
  float x = 0;
  for (QdBlock *block = segment->firstBlock;; block = block->next()) {
    block->resetWidth();
    int32_t at = 0;
    bool found = false;
    const bool whole = block->fitWidth(x, std::max(room - x, 0.0f), &at, &found);
    if (!whole) {
      if (at > block->getIndex()) {
        // A break reported as found replaces an earlier candidate. One that is not found serves
        // only when no earlier block offered a place.
        if (found || breakBlock == nullptr) {
          breakBlock = block;
          breakIndex = at;
        }
        break;
      }
      if (breakBlock != nullptr) {
        break;
      }
    } else if (at > block->getIndex() || (block->isEmpty() && found)) {
      breakBlock = block;
      breakIndex = at;
    }
    x += block->getWidth();
    if (block == segment->lastBlock) break;
  }
  if (breakBlock == nullptr) {
    breakBlock = segment->lastBlock;
    breakIndex = breakBlock->getEnd();
  }
  // Trailing white space stays on the line that breaks, across blocks too.
  for (;;) {
    while (breakIndex < breakBlock->getEnd() &&
           QdTextIsWhitespace(breakBlock->getCodepointAt(breakIndex)))
      breakIndex = paragraph->nextCodepointIndex(breakIndex);
    if (breakIndex < breakBlock->getEnd() || breakBlock == segment->lastBlock) break;
    QdBlock *following = breakBlock->next();
    while (following->isEmpty() && following != segment->lastBlock) following = following->next();
    if (following->isEmpty() ||
        !QdTextIsWhitespace(following->getCodepointAt(following->getIndex())))
      break;
    breakBlock = following;
    breakIndex = following->getIndex();
  }
  // A line-break character before the break wins.
  bool forced = false;
  for (QdBlock *block = segment->firstBlock;; block = block->next()) {
    int32_t after = 0;
    // Blocks are walked in text order, so the first forced break at or before the chosen one is
    // taken. Later ones are left for the following lines.
    if (block->findForcedBreak(&after) && after <= breakIndex) {
      breakBlock = block;
      breakIndex = after;
      forced = true;
      break;
    }
    if (block == breakBlock) break;
  }
  // A break at a block's start falls at the end of the block before it.
  if (breakIndex == breakBlock->getIndex() && breakBlock != segment->firstBlock &&
      !breakBlock->isEmpty()) {
    breakBlock = breakBlock->prev();
    breakIndex = breakBlock->getEnd();
  }
  bool split = false;
  if (breakIndex > breakBlock->getIndex() && breakIndex < breakBlock->getEnd()) {
    split = true;
  } else if (forced && breakIndex == breakBlock->getEnd()) {
    // A forced break always ends the line; at the paragraph's end an empty block starts the
    // next one.
    split = true;
  }
  // At a block's end, the next block can already start the new line. Only the line's last block
  // has to be split there, to supply an empty one.
  if (split && (breakIndex < breakBlock->getEnd() || breakBlock == lastBlock)) {
    QdBlock *rest = breakBlock->splitAt(breakIndex);
    // The new block is not yet known to the segment or the line. Both end pointers must move to it
    // when they named the block that was split, or the rest would drop out of the line.
    rest->setSegment(segment);
    if (breakBlock == segment->lastBlock) segment->lastBlock = rest;
    if (breakBlock == lastBlock) lastBlock = rest;
    segment->contentWidth = 0;
  }
  const bool atEnd = breakBlock == segment->lastBlock && breakIndex == breakBlock->getEnd();
  QdLineSegment *remainder = nullptr;
  if (atEnd && !split) {
    // A segment too wide for its place moves down whole if it follows a tab. The first segment has
    // to stay, otherwise the next line would receive the same content again and no progress would
    // be made.
    const bool tooWide = segment->getWidth() > room;
    if (!tooWide || segment == firstSegment || !EndsWithTab(segment->prev()->lastBlock))
      return nullptr;
    remainder = segment;
  } else if (breakBlock == segment->lastBlock) {
    if (segment == lastSegment) return nullptr;
    remainder = segment->next();
  } else {
    remainder = new QdLineSegment;
    remainder->line = this;
    remainder->padding = segment->padding;
    remainder->alignment = segment->alignment;
    // The tail is taken while lastBlock still names the old end; only afterwards is the original
    // segment shortened.
    remainder->setBlocks(breakBlock->next(), segment->lastBlock);
    remainder->insertBefore(segment->getNext());
    segment->lastBlock = breakBlock;
    segment->contentWidth = 0;
    if (segment == lastSegment) lastSegment = remainder;
  }
  auto *line = new QdLine;
  line->paragraph = paragraph;
  line->alignmentOffset = alignmentOffset;
  // The new line takes the segments up to the present end, so this call has to come before
  // lastSegment is moved back.
  line->takeSegments(remainder, lastSegment);
  lastSegment = remainder->prev();
  lastBlock = lastSegment->lastBlock;
  return line;
}

// Makes a stretch of existing segments this line's own without moving them in the paragraph's
// list. Width and metrics stay zero until the line is fitted.
void QdLine::takeSegments(QdLineSegment *first, QdLineSegment *last) {
  firstSegment = first;
  lastSegment = last;
  firstBlock = first->firstBlock;
  lastBlock = last->lastBlock;
  for (QdLineSegment *segment = first;; segment = segment->next()) {
    segment->line = this;
    if (segment == last) break;
  }
  dirtyWidth = std::max(width, 0.0f);
  width = 0;
  ascent = descent = leading = 0;
}

float QdLine::addBlockMetrics(const QdBlock *block) {
  ascent = std::max(ascent, block->getAscent());
  descent = std::max(descent, block->getDescent());
  leading = std::max(leading, block->getLeading());
  return leading;
}

int32_t QdLine::getWidthCeiling() const {
  return int32_t(ceilf(width));
}

// Keeps the larger of the two widths, so the extent covers the line both before and after the
// change. With equal widths or no older line, dirtyWidth is left alone.
void QdLine::noteWidthChange(const QdLine *older) {
  if (older != nullptr && older->width != width) dirtyWidth = std::max(width, older->width);
}

void QdLine::getTextRange(int32_t *r_start, int32_t *r_length) const {
  *r_start = firstBlock->getIndex();
  *r_length = lastBlock->getEnd() - *r_start;
}

// The walk must stop at lastSegment, because the shared list continues with the segments of the
// next line.
std::vector<QdLineSegment *> QdLine::listSegments() const {
  std::vector<QdLineSegment *> segments;
  for (QdLineSegment *segment = firstSegment; segment != nullptr; segment = segment->next()) {
    segments.push_back(segment);
    if (segment == lastSegment) break;
  }
  return segments;
}

int32_t QdLine::locateIndexAtX(float x, bool leadingOnly, bool exact) const {
  const std::vector<QdLineSegment *> segments = listSegments();
  QdBlock *chosen = nullptr;
  QdLineSegment *chosenSegment = nullptr;
  for (size_t k = 0; k < segments.size() && chosen == nullptr; k++) {
    QdLineSegment *segment = segments[k];
    const float s = segment->startX, e = segment->endX;
    for (QdBlock *block = segment->firstBlock;; block = block->next()) {
      chosen = block;
      chosenSegment = segment;
      const float left = s + block->getOrigin();
      if (left <= x && x <= left + block->getWidth()) goto found;
      if (block == segment->lastBlock) break;
    }
    // The scan leaves the last tested block in chosen. Clearing it lets the outer loop continue
    // when x hit no block.
    chosen = nullptr;
    // In the gap between two contents the nearer one wins. If one ends at 40 and the next begins
    // at 72, the middle is 56: x = 50 picks the last visual block of the first, x = 60 the first
    // visual block of the second.
    if (s < x && x <= e) {
      const float contentLeft = segment->getContentLeft();
      if (x > contentLeft) {
        if (k + 1 < segments.size() &&
            x >= (segment->getContentRight() + segments[k + 1]->getContentLeft()) / 2) {
          chosenSegment = segments[k + 1];
          chosen = chosenSegment->firstVisual;
        } else {
          chosenSegment = segment;
          chosen = segment->lastVisual;
        }
      } else if (k > 0 && x < (segments[k - 1]->getContentRight() + contentLeft) / 2) {
        chosenSegment = segments[k - 1];
        chosen = chosenSegment->lastVisual;
      } else {
        chosenSegment = segment;
        chosen = segment->firstVisual;
      }
    }
  }
  if (chosen == nullptr) {
    chosenSegment = lastSegment;
    chosen = lastSegment->lastBlock;
  }
found:
  return chosen->getIndexAtX(x - chosenSegment->getContentLeft(), leadingOnly, chosen == lastBlock,
                             exact);
}

// At a boundary between blocks, side chooses the earlier block. With blocks 0 to 5 and 5 to 9,
// index 5 gives the end of the first when side is set and the start of the second when it is not.
// This does not hold across segments, where the index after a tab belongs to the next segment.
float QdLine::getXOfIndex(int32_t index, bool side) const {
  for (QdLineSegment *segment : listSegments()) {
    for (QdBlock *block = segment->firstBlock;; block = block->next()) {
      const bool lastOfSegment = block == segment->lastBlock;
      const bool inside =
          side && !lastOfSegment ? index <= block->getEnd() : index < block->getEnd();
      // The line's last block also answers for an index at or beyond its end.
      if (inside || (block == lastBlock && lastOfSegment))
        return block->getXOfIndex(index) + segment->getContentLeft();
      if (lastOfSegment) break;
    }
  }
  return 0;
}

void QdLineSegment::draw(QdSegmentDrawer &drawer, float originX, float baseline,
                         uint16_t defaultStyle) {
  const float s = startX, e = endX, q = padding, w = getWidth();
  float start;
  switch (alignment) {
    case 0:
      start = originX + s;
      break;
    case 1:
      // Half of the free span is cut to a whole number before half the content is subtracted: a
      // span of 75 with content 20 wide and no padding starts at 37 - 10 = 27.
      start = originX + s + float(int32_t((e - 2 * q - s) / 2)) - w * 0.5f;
      break;
    case 2:
      start = originX + s + (e - 2 * q - s) - w;
      break;
    default:
      return;
  }
  auto styleOf = [&](const QdBlock *block) {
    uint16_t style = defaultStyle;
    block->getTextStyle(&style);
    return style;
  };
  constexpr uint16_t kBoxes = 0x400 | 0x800;
  float flaggedStart = 0;
  bool inFlagged = false;
  for (QdBlock *block = firstBlock;; block = block->next()) {
    const uint16_t style = styleOf(block);
    uint8_t edges = 0;
    // Neighbouring blocks with a common box bit are drawn as one box: bit 1 marks the start and
    // bit 2 the end. Three such blocks get 1, 0 and 2, and a single one gets 3. Testing for the
    // segment's ends first keeps the lookup from leaving the segment.
    if ((style & kBoxes) != 0) {
      const uint16_t kind = style & kBoxes;
      if (block == firstBlock || (styleOf(block->prev()) & kind) == 0) edges |= 1;
      if (block == lastBlock || (styleOf(block->next()) & kind) == 0) edges |= 2;
    }
    const float x = start + block->getOrigin();
    drawer.drawBlock(block, x, originX + s, originX + e, baseline, style, edges);
    const bool flagged = block->hasFlag(kQdBlockFlagFlagged);
    if (flagged && !inFlagged) {
      flaggedStart = x;
      inFlagged = true;
    }
    // A run of flagged blocks gets one underline, drawn where the run ends.
    if (inFlagged && (!flagged || block == lastBlock)) {
      // If an unflagged block ended the run, its own x is the end. If the segment ends while still
      // flagged, the width of the last block is added. Rounding outward covers partly filled
      // units.
      const float runEnd = flagged ? x + block->getWidth() : x;
      drawer.drawFlaggedUnderline(floorf(flaggedStart), ceilf(runEnd), baseline + 1);
      inFlagged = false;
    }
    if (block == lastBlock) break;
  }
}

// The segments share one origin and baseline. Nothing here adds alignmentOffset; originX is used
// as passed.
void QdLine::draw(QdSegmentDrawer &drawer, float originX, float baseline, uint16_t defaultStyle) {
  for (QdLineSegment *segment : listSegments())
    segment->draw(drawer, originX, baseline, defaultStyle);
}
