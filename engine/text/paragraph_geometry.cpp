// What layout and drawing derive from a paragraph's attributes: offsets and wrap widths, top
// and bottom space, grid border joins, rectangles, line positions and list labels.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "engine/text/line.h"
#include "engine/text/paragraph.h"

// The paragraph's own padding wins, then its own grid attribute, which gives 0. Only without both
// does a field grid derive it from the left margin: 5 gives 2, and anything below 3 gives 0.
int32_t QdParagraph::getEffectivePadding() const {
  if (hasAttribute(kQdParagraphHasPadding)) return attributes_->padding;
  if (hasAttribute(kQdParagraphHasVGrid)) return 0;
  if (getField()->getVGrid()) {
    const int32_t margin = getField()->getLeftMargin();
    return margin >= 3 ? margin - 3 : 0;
  }
  return 0;
}

// Width of the column that holds the list label. A hanging first indent of -360 gives 360, a zero
// or positive one gives 0, and without the attribute the list's default indent applies.
int32_t QdParagraph::getLabelIndent() const {
  if (hasAttribute(kQdParagraphHasFirstIndent))
    return attributes_->firstIndent < 0 ? -int32_t(attributes_->firstIndent) : 0;
  return getEffectiveListIndent();
}

// Distance from the content edge to the leftmost point that a line or label reaches. Indents of
// single lines are added later by getLineOffset.
int32_t QdParagraph::getLeftOffset() const {
  int32_t base;
  const int32_t li = getLeftIndent();
  if (isListed()) {
    // With a left indent of 720 and a first indent of -360, the label starts at 360 and the text,
    // one label column further, at 720.
    if (hasAttribute(kQdParagraphHasFirstIndent))
      base = attributes_->firstIndent < 0 ? attributes_->firstIndent : 0;
    else
      base = getEffectiveListIndent() * getListDepthIndex();
    base += li;
  } else {
    const int32_t fi = getEffectiveFirstIndent();
    // Only a hanging indent moves the edge: a left indent of 100 gives 60 with a first indent of
    // -40, but stays 100 with +40.
    base = std::min(li, li + fi);
  }
  return base + getBorderWidth() + getEffectivePadding();
}

int32_t QdParagraph::getRightOffset() const {
  return getRightIndent() + getBorderWidth() + getEffectivePadding();
}

int32_t QdParagraph::getTopSpace() const {
  return getSpaceAbove() + getPadding() + getTopBorderWidth();
}

int32_t QdParagraph::getBottomSpace() const {
  return getSpaceBelow() + getPadding() + getBottomBorderWidth();
}

// Whether this paragraph shares a grid line with the one above. Both need the horizontal grid,
// equal border widths and no space between them.
bool QdParagraph::joinsPreviousBorder() const {
  if (!getEffectiveHGrid() || getSpaceAbove() != 0) return false;
  const QdParagraph *first = getField()->getFirstParagraph();
  // In a ring, the first paragraph's prev() is the last one, so the first must be ruled out or it
  // would join the bottom of the field.
  if (first == this || first == nullptr || prev() == this) return false;
  const QdParagraph *previous = prev();
  return previous->getSpaceBelow() == 0 && previous->getBorderWidth() == getBorderWidth() &&
         previous->getEffectiveHGrid();
}

// Counterpart of joinsPreviousBorder for the paragraph below, except that a horizontal grid on the
// field itself rules the join out.
bool QdParagraph::joinsNextBorder() const {
  if (!getEffectiveHGrid() || getSpaceBelow() != 0 || getField()->getHGrid()) return false;
  const QdParagraph *first = getField()->getFirstParagraph();
  // If next() is the first paragraph, the ring has wrapped and nothing lies below.
  if (first == nullptr || next() == first || next() == this) return false;
  const QdParagraph *following = next();
  return following->getSpaceAbove() == 0 && following->getBorderWidth() == getBorderWidth() &&
         following->getEffectiveHGrid();
}

// In a grid the border is at least 1 wide unless the field has a fixed line height, where a width
// of 0 stays 0. A joined top shrinks to 1, or to 0 with fixed height.
int32_t QdParagraph::getTopBorderWidth() const {
  const int32_t bw = getBorderWidth();
  if (!getEffectiveHGrid()) return bw;
  const bool fixed = getField()->hasFixedLineHeight();
  if (joinsPreviousBorder()) return fixed ? 0 : 1;
  return bw > 1 || fixed ? bw : 1;
}

int32_t QdParagraph::getBottomBorderWidth() const {
  const int32_t bw = getBorderWidth();
  if (!getEffectiveHGrid()) return bw;
  // The lower paragraph accounts for the shared line in its top border, so counting it here would
  // double it.
  if (joinsNextBorder()) return 0;
  return bw > 1 || getField()->hasFixedLineHeight() ? bw : 1;
}

// Widths that wrapLines gives to the first line and to the others, at least 1 each so that a
// narrow field still yields a usable width.
void QdParagraph::getWrapWidths(int32_t *r_first, int32_t *r_others) const {
  const int32_t w = std::max(getField()->getContentWidth(), 1);
  const int32_t l = getLeftOffset(), r = getRightOffset();
  // Every line of a list item starts behind the label column, so both widths are the same.
  if (isListed()) {
    *r_first = *r_others = std::max(w - getLabelIndent() - r - l, 1);
    return;
  }
  // With 500 of content, a left indent of 100 and no right offset, a first indent of -40 gives 440
  // and 400, and one of +40 gives 360 and 400.
  const int32_t fi = getEffectiveFirstIndent();
  *r_first = std::max(w - std::max(fi, 0) - r - l, 1);
  *r_others = std::max(w + std::min(fi, 0) - r - l, 1);
}

namespace {

// Whether the paragraph's lines wrap: no grid and no dontWrap; a list only tests dontWrap.
bool Wraps(const QdParagraph &paragraph) {
  if (paragraph.isListed()) return !paragraph.getEffectiveDontWrap();
  return !paragraph.getEffectiveVGrid() && !paragraph.getEffectiveDontWrap();
}

// Align 1 centres and 2 moves to the far edge: a width of 40 in a room of 100 gives 30 and 60. The
// result is negative if the width exceeds the room, which computeRectangles relies on.
int32_t Aligned(uint8_t align, int32_t room, int32_t width) {
  if (align == 1) return (room - width) / 2;
  if (align == 2) return room - width;
  return 0;
}

}  // namespace

int32_t QdParagraph::getAlignmentOffset(int32_t width) const {
  // Wrapped lines carry their own alignmentOffset, so a shift of the whole paragraph would align
  // them twice.
  if (Wraps(*this)) return 0;
  return Aligned(getEffectiveTextAlign(), std::max(getField()->getContentWidth(), 1), width);
}

// Splits an outer box of height h at (x, y) into the text rectangle and the border rectangle
// around it. Returns the height taken by borders and padding, without the space above and below.
int32_t QdParagraph::computeRectangles(int32_t x, int32_t y, int32_t c, int32_t d, int32_t h,
                                       QdRectangle *r_inner, QdRectangle *r_border) const {
  const int32_t l = getLeftOffset(), r = getRightOffset();
  const int32_t sa = getSpaceAbove(), sb = getSpaceBelow(), pad = getPadding();
  const int32_t top = getTopBorderWidth(), bottom = getBottomBorderWidth();
  const int32_t bw = getBorderWidth(), padL = getEffectivePadding();
  int32_t innerX = x + l, innerY = y + sa + pad + top;
  const int32_t innerWidth = std::max(d, c) - r - l;
  // With h = 50, 4 above and below, padding 2 and borders of 1, the text gets 36, the border
  // rectangle 42, and 6 is returned.
  const int32_t innerHeight = h - sb - pad - bottom - top - pad - sa;
  int32_t borderX = innerX - bw - padL, borderY = innerY - pad - top;
  // Content wider than the room sticks out on the side the alignment asks for: 140 in 100 shifts
  // by -20 when centred and by -40 at align 2.
  if (d > c) {
    const int32_t shift = Aligned(getEffectiveTextAlign(), c, d);
    innerX += shift;
    borderX += shift;
  }
  // Negative sizes become 0 before the cast, since -1 would turn into 65535 as an unsigned 16-bit
  // value.
  auto rect = [](int32_t rx, int32_t ry, int32_t rw, int32_t rh) {
    return QdRectangle{int16_t(rx), int16_t(ry), uint16_t(std::max(rw, 0)),
                       uint16_t(std::max(rh, 0))};
  };
  *r_inner = rect(innerX, innerY, innerWidth, innerHeight);
  *r_border =
      rect(borderX, borderY, innerWidth + 2 * bw + 2 * padL, innerHeight + top + bottom + 2 * pad);
  return top + bottom + 2 * pad;
}

void QdParagraph::getContentSpan(int32_t *r_x, int32_t *r_width) const {
  const int32_t w = std::max(getField()->getContentWidth(), 1);
  *r_x = getLeftOffset();
  *r_width = w - getRightOffset() - getLeftOffset();
}

// Offset of one line inside the content span, made of its indent and its alignment. A null line
// stands for the first line and yields the indent alone.
int32_t QdParagraph::getLineOffset(int32_t room, const QdLine *line) const {
  int32_t offset = 0;
  const bool first = line == nullptr || line == lines_;
  if (isListed()) {
    offset = getLabelIndent();
    room -= offset;
  } else if (!getEffectiveVGrid()) {
    const int32_t fi = getEffectiveFirstIndent();
    // A hanging indent pushes the later lines in, a positive one just the first. The room shrinks
    // by the same amount, so alignment works in what is left.
    if (fi < 0 && !first) {
      offset = -fi;
      room += fi;
    } else if (fi > 0 && first) {
      offset = fi;
      room -= fi;
    }
  }
  if (line == nullptr) return offset;
  // The same condition as in Wraps. Such lines have their alignment stored already, while the
  // others get it here, and only if they are narrower than the room.
  if ((!getEffectiveVGrid() || isListed()) && !getEffectiveDontWrap()) {
    offset += line->alignmentOffset;
  } else {
    const int32_t width = int32_t(ceilf(line->width));
    if (width < room) offset += Aligned(getEffectiveTextAlign(), room, width);
  }
  return offset;
}

int32_t QdParagraph::getLineX(const QdLine *line) const {
  int32_t x = 0, width = 0;
  getContentSpan(&x, &width);
  return x + getLineOffset(width, line);
}

// Two equal tab stops at the end mark a fixed cell width: 100, 200, 200 gives 199. Returns 0 when
// there is no fixed width.
int32_t QdParagraph::getFixedCellWidth() const {
  if (!getEffectiveVGrid()) return 0;
  const std::vector<uint16_t> stops = getEffectiveTabStops();
  if (stops.size() > 1 && stops[stops.size() - 1] == stops[stops.size() - 2])
    return stops.back() - 1;
  return 0;
}

// An explicit index wins; otherwise this walks back and counts earlier items of the same depth and
// style. After an item set to 5 and a plain one, the result is 1 + 1 + 5 = 7.
int32_t QdParagraph::computeListNumber(const QdParagraph *first) const {
  if (hasAttribute(kQdParagraphHasListIndex)) return attributes_->listIndex;
  int32_t number = 1;
  const uint8_t depth = getListDepthIndex(), style = getListStyle();
  for (const QdParagraph *paragraph = this; paragraph != first;) {
    paragraph = paragraph->prev();
    // Coming back to the start means the whole ring was walked without meeting first.
    if (paragraph == this) break;
    const uint8_t otherStyle = paragraph->getListStyle();
    if (otherStyle == 0) break;
    const uint8_t otherDepth = paragraph->getListDepthIndex();
    // Nested items, and skipped ones at the same depth, neither count nor end the list.
    if (otherDepth > depth || (otherDepth == depth && otherStyle == kQdListStyleSkip)) continue;
    if (otherDepth < depth || otherStyle != style) break;
    if (paragraph->hasAttribute(kQdParagraphHasListIndex)) {
      number += paragraph->getListIndex();
      break;
    }
    number++;
  }
  return number;
}

// Writes the label without a terminating zero and returns its length, 0 for a style without one.
// The longest label, a Roman number, takes 16 units with its full stop.
uint32_t QdParagraph::formatListLabel(const QdParagraph *first, char16_t *buffer,
                                      bool unicode) const {
  const uint8_t style = getListStyle();
  if (style >= kQdListStyleDisc && style <= kQdListStyleSquare) {
    buffer[0] = QdListBulletChar(style, unicode);
    return 1;
  }
  if (style >= kQdListStyleDecimal && style <= kQdListStyleUpperRoman)
    return QdListFormatNumber(style, computeListNumber(first), buffer);
  return 0;
}

char16_t QdListBulletChar(uint8_t style, bool unicode) {
  if (!unicode) return 0x95;
  return style == kQdListStyleCircle ? 0x25E6 : style == kQdListStyleSquare ? 0x25AA : 0x2022;
}

uint32_t QdListFormatNumber(uint8_t style, int32_t number, char16_t *buffer) {
  char text[24];
  uint32_t length = 0;
  if (style == kQdListStyleDecimal) {
    length = uint32_t(snprintf(text, sizeof text, "%d.", number));
  } else if (style == kQdListStyleLowerLatin || style == kQdListStyleUpperLatin) {
    const char base = style == kQdListStyleLowerLatin ? 'a' : 'A';
    char reversed[16];
    uint32_t count = 0;
    // Bijective base 26, least significant letter first; at most 7 letters for 32 bits.
    for (int64_t n = number > 0 ? number : 1; n > 0 && count < sizeof reversed; n = (n - 1) / 26)
      reversed[count++] = char(base + (n - 1) % 26);
    while (count > 0) text[length++] = reversed[--count];
    text[length++] = '.';
  } else if (style == kQdListStyleLowerRoman || style == kQdListStyleUpperRoman) {
    static const struct {
      int32_t value;
      const char *numeral;
    } kNumerals[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                     {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                     {5, "v"},    {4, "iv"},   {1, "i"}};
    // Larger numbers are shown as 4000, which bounds the length. Zero and negative numbers match
    // no row and leave just the full stop.
    int32_t n = std::min(number, 4000);
    const bool upper = style == kQdListStyleUpperRoman;
    // Taking the largest value first works because the table holds the subtractive pairs: 1994
    // becomes m, cm, xc, iv.
    for (const auto &row : kNumerals) {
      while (n >= row.value && length < 20) {
        for (const char *c = row.numeral; *c != 0; c++)
          text[length++] = upper ? char(*c - 'a' + 'A') : *c;
        n -= row.value;
      }
    }
    text[length++] = '.';
  }
  for (uint32_t i = 0; i < length; i++) buffer[i] = char16_t(text[i]);
  return length;
}
