// Drawing a paragraph into a drawing context: its background, the selection hilite, its list
// label, its lines with their blocks (colours, links, decorations, boxes that join their boxed
// neighbours), the found-text frame, the composition underline, its borders and grid lines.
#include <math.h>

#include <algorithm>

#include "engine/render/render.h"
#include "engine/text/block.h"
#include "engine/text/line.h"
#include "engine/text/paragraph.h"
#include "engine/text/text_style.h"

namespace {

// The colour slots of a field that drawing uses.
enum : uint32_t {
  // With the stock setDrawColor at the end of the file, only the back and hilite slots have
  // colours of their own; the others here come out black.
  kSlotFore = 0,
  kSlotBack = 1,
  kSlotHilite = 2,
  kSlotBorder = 3,
  kSlotText = 8,
  kSlotSelectedText = 11,
};

// Floors the origin and rounds the size up, so x 2.7 with width 3.2 gives x 2 and width 4. The
// clamps come before the casts because converting a float outside the integer's range is undefined
// in C++. A negative width or height becomes 0.
QdRectangle MakeRect(float x, float y, float w, float h) {
  auto c = [](float v) { return int16_t(std::clamp(floorf(v), -32768.0f, 32767.0f)); };
  return {c(x), c(y), uint16_t(std::clamp(ceilf(w), 0.0f, 65535.0f)),
          uint16_t(std::clamp(ceilf(h), 0.0f, 65535.0f))};
}

// Multiplying a byte by 257 repeats it in both halves of the 16-bit channel: 0x80 becomes 0x8080
// and 0xFF becomes 0xFFFF, so full intensity stays full. The top byte of the pixel is ignored.
QdColor ColorFromPixel(uint32_t pixel) {
  auto channel = [](uint32_t byte) { return uint16_t(byte * 257); };
  return {channel((pixel >> 16) & 0xFF), channel((pixel >> 8) & 0xFF), channel(pixel & 0xFF)};
}

// Draws the blocks of a line's segments for one paragraph.
class BlockDrawer : public QdSegmentDrawer {
 public:
  BlockDrawer(QdDrawContext *context, QdParagraph *paragraph, int32_t selStart, int32_t selEnd)
      : context_(context), paragraph_(paragraph), selStart_(selStart), selEnd_(selEnd) {}

  // Draws one block in a fixed order: colours, grid clip, text, box, then the link area. Image
  // blocks return early and get no colours, decorations, box or link area. Colours changed here
  // are put back by hand at the end, because the only save around the whole block is the one for
  // the grid clip.
  void drawBlock(QdBlock *block, float x, float left, float right, float baseline, uint16_t style,
                 uint8_t edges) override {
    // The shift is added to the baseline and y grows downwards, so a positive shift lowers the
    // block, along with its decorations, box and link area.
    int16_t shift = 0;
    block->getTextShift(&shift);
    baseline += shift;
    if (block->hasImage()) {
      if (!block->isEmpty()) block->drawImage(context_, x, baseline);
      return;
    }
    if (block->isEmpty()) return;
    QdParagraphOwner *field = paragraph_->getField();
    QdColor link = {0, 0, 0xEEEE}, pressed = {0xFFFF, 0, 0}, visited = {0x5555, 0x1A1A, 0x8B8B};
    bool underlineLinks = true;
    const bool isLink = (style & kQdTextStyleLinkBit) != 0;
    if (isLink) field->getLinkColors(&link, &pressed, &visited, &underlineLinks);
    QdColor color = {0, 0, 0};
    bool ownColor = block->getForeColor(&color);
    bool linkColor = false;
    // The block's own colour wins over the link colours, and among those pressed wins over
    // visited.
    if (!ownColor && isLink) {
      color = block->hasFlag(kQdBlockFlagLinkPressed) ? pressed
              : block->hasFlag(kQdBlockFlagVisited)   ? visited
                                                      : link;
      linkColor = true;
    }
    QdColor back = {0, 0, 0};
    const bool ownBack = block->getBackColor(&back);
    if (ownBack) context_->setBackground(back);
    // For a block with its own colour this passes null on purpose: QdBlock::setDrawColor then
    // looks that colour up itself, and falls back to the field's text slot if there is none.
    block->setTextColor(context_, linkColor ? &color : nullptr);
    const bool grid = paragraph_->getEffectiveVGrid();
    const int32_t start = block->getIndex(), end = block->getEnd();
    // Ranges are half open. The last test rules out a bare caret: with a caret at 5 in a block
    // from 3 to 8, the first two tests both hold though nothing is selected.
    const bool selected = selStart_ < end && selEnd_ > start && selStart_ < selEnd_;
    if (grid) {
      context_->save();
      // Text in a grid must not spill into the next cell. With x 10, right 110 and padding 3,
      // cellRight is 104 and the clip runs from 9 to 104. The huge height leaves the vertical
      // direction practically unclipped.
      const int32_t cellRight = int32_t(right) - 2 * paragraph_->getEffectivePadding();
      context_->clipToRect(
          MakeRect(x - 1, baseline - 32767, std::max(0.0f, cellRight - x + 1), 65535));
    }
    if (!selected) {
      drawRun(block, x, baseline, style, start, end);
    } else {
      const int32_t a = std::max(start, selStart_), b = std::min(end, selEnd_);
      // Index positions are taken relative to the block's start and then moved to x. In
      // right-to-left text the later index can lie further left, hence the min and max below.
      const float xa = x + block->getXOfIndex(a) - block->getXOfIndex(start);
      const float xb = x + block->getXOfIndex(b) - block->getXOfIndex(start);
      const float lo = std::min(xa, xb), hi = std::max(xa, xb);
      const float top = baseline - block->getAscent(),
                  height = block->getAscent() + block->getDescent();
      // Outside the selection in the run's colour, inside it in the selected-text colour.
      for (int part = 0; part < 3; part++) {
        // The whole run is drawn three times, each time clipped to one band, instead of being
        // split at the selection. The text calls are identical, so no glyph moves when the
        // selection changes. With lo at 40 the first band is 32808 wide from -32768 and so ends at
        // 40.
        QdRectangle band = part == 0   ? MakeRect(-32768, top, lo + 32768, height)
                           : part == 1 ? MakeRect(lo, top, hi - lo, height)
                                       : MakeRect(hi, top, 65535, height);
        context_->save();
        context_->clipToRect(band);
        // A run with its own colour or a link colour keeps it inside the selection too; other runs
        // switch to the field's selected-text slot.
        if (part == 1 && !ownColor) {
          if (linkColor)
            context_->setForeground(color);
          else
            field->setDrawColor(context_, field->getSelectedTextSlot());
        }
        drawRun(block, x, baseline, style, start, end);
        context_->restore();
      }
    }
    // Outside a grid, neighbouring boxes may join through edges. In a grid each cell gets both
    // sides (3), and its box is drawn before the restore so that the cell clip still applies.
    if (!grid && (style & (kQdTextStyleBoxBit | kQdTextStyleThreedboxBit)) != 0)
      drawBox(block, x, baseline, style, edges, false);
    if (grid) {
      if ((style & (kQdTextStyleBoxBit | kQdTextStyleThreedboxBit)) != 0)
        drawBox(block, x, baseline, style, 3, true);
      context_->restore();
    }
    // The context is shared with the blocks and lines that follow, so a block's own background or
    // a link colour must not outlive it.
    if (ownBack) context_->setBackground(context_->getWhite());
    if (ownColor || linkColor) field->setDrawColor(context_, kSlotFore);
    QdStringRef target = block->getLinkText();
    if (isLink && target != nullptr && !QdStringIsEmpty(target))
      context_->drawLink(target,
                         MakeRect(x - 1, baseline - block->getAscent(), block->getWidth() + 3,
                                  block->getAscent() + block->getDescent()));
  }

  // Dashes are two units on and two off. The save and restore keep the red and the dash pattern
  // from leaking into later lines.
  void drawFlaggedUnderline(float x1, float x2, float y) override {
    context_->save();
    context_->setForeground({0xFFFF, 0, 0});
    static const uint8_t kDashes[2] = {2, 2};
    context_->setDashes(0, kDashes, 2);
    context_->drawLine(int16_t(x1), int16_t(y), int16_t(x2), int16_t(y));
    context_->restore();
  }

 private:
  // Uses whatever foreground the caller has set, so the text, underline and strikeout share one
  // colour. For a selected block it runs once per band with the same arguments.
  void drawRun(QdBlock *block, float x, float baseline, uint16_t style, int32_t start,
               int32_t end) {
    QdStringRef text = paragraph_->getText();
    int32_t length = end - start;
    // A final vertical tab or line separator, then a final tab, is not drawn.
    auto last = [&]() { return QdStringGetCharAtIndex(text, uint32_t(start + length - 1)); };
    // The break has to go before the tab is tested, since last() reads the shortened length: a run
    // of "ab", tab, vertical tab shrinks from 4 to 3 to 2. The length tests also keep last() from
    // reading before the run.
    if (length > 0 && !paragraph_->getEffectiveVGrid() && (last() == 0x0B || last() == 0x2028))
      length--;
    if (length > 0 && last() == '\t') length--;
    if (length > 0)
      context_->drawTextChars(x, int16_t(lroundf(baseline)), text,
                              {uint32_t(start), uint32_t(length)}, block->getFont(), false, 0,
                              block->isRightToLeft() ? 1 : 0);
    QdParagraphOwner *field = paragraph_->getField();
    bool underline = (style & kQdTextStyleUnderlineBit) != 0;
    // A link is underlined by its own style bit or by the field's setting; the colours are fetched
    // here only because the same call returns that setting.
    if ((style & kQdTextStyleLinkBit) != 0) {
      QdColor a, b, c;
      bool links = true;
      field->getLinkColors(&a, &b, &c, &links);
      underline = underline || links;
    }
    const int32_t thickness = QdTextDecorationThickness(block->getAscent());
    // This is the full block width, so underline and strikeout continue across a final tab that
    // was left out of the text.
    const float width = block->getWidth();
    if (underline) context_->fillRect(MakeRect(x, baseline + thickness, width, thickness), false);
    if ((style & kQdTextStyleStrikeoutBit) != 0) {
      // The strikeout is centred half an average character width above the baseline. With baseline
      // 100, average 6 and thickness 1, its top is 96.5, floored to 96.
      const float average = QdFontGetAverageWidth(block->getFont());
      context_->fillRect(
          MakeRect(x, baseline - average / 2 - float(thickness) / 2, width, thickness), false);
    }
  }

  // The box around a block; edges 1 and 2 say whether its left and right sides are drawn, so
  // that boxed neighbours show one box.
  void drawBox(QdBlock *block, float x, float baseline, uint16_t style, uint8_t edges, bool cell) {
    const float ascent = block->getAscent(), descent = block->getDescent();
    // The box leaves one pixel on both sides of the text: for x 10 and width 30 it covers 9 up to
    // 41. A grid cell's box is one pixel wider still.
    const QdRectangle box =
        MakeRect(x - 1, baseline - ascent, block->getWidth() + (cell ? 3 : 2), ascent + descent);
    QdParagraphOwner *field = paragraph_->getField();
    context_->save();
    // The bevel takes the whole rectangle, so edges has no effect on this style.
    if ((style & kQdTextStyleThreedboxBit) != 0) {
      field->drawBevel(context_, box, 1);
    } else {
      field->setDrawColor(context_, kSlotBorder);
      // Lines are drawn on the last column and row inside the box, hence the minus one.
      const int16_t right = int16_t(box.x + box.width - 1),
                    bottom = int16_t(box.y + box.height - 1);
      context_->drawLine(box.x, box.y, right, box.y);
      context_->drawLine(box.x, bottom, right, bottom);
      if ((edges & 1) != 0) context_->drawLine(box.x, box.y, box.x, bottom);
      if ((edges & 2) != 0) context_->drawLine(right, box.y, right, bottom);
    }
    context_->restore();
  }

  QdDrawContext *context_;
  QdParagraph *paragraph_;
  // Half-open range in the paragraph's text, not the block's; equal ends mean that nothing is
  // selected.
  int32_t selStart_, selEnd_;
};

}  // namespace

// One pixel for each started 16 units of ascent, and never less than one: 16 gives 1, 17 gives 2.
int32_t QdTextDecorationThickness(float ascent) {
  return std::max(1, int32_t(ceilf(ascent / 16)));
}

// Needs the lines to be laid out already and draws nothing without them. In each line the hilite
// goes down before the label and text, and the found and composition marks go on top. Borders and
// grid lines come last, over everything else.
void QdParagraph::draw(QdDrawContext *context, const QdParagraphDrawParams &params) {
  if (lines_ == nullptr || isHidden()) return;
  QdParagraphOwner *field = getField();
  const QdRectangle clip = context->getClip();
  context->save();
  // A nonzero sum gives every line the same height and ascent; 0 lets each line use its own.
  const int32_t fixed = params.fixedAscent + params.fixedDescent;
  const int32_t height = getHeight(fixed);
  QdRectangle inner, outer;
  computeRectangles(params.x, params.y, params.width, getWidth(), height, &inner, &outer);
  const int32_t pad = getEffectivePadding();
  // The inner rectangle grown by the padding on all sides: x 20 and width 100 with padding 4 give
  // x 16 and width 108. The background fills this box, and the border is whatever lies between it
  // and outer.
  QdRectangle box = {int16_t(inner.x - pad), int16_t(inner.y - getPadding()),
                     uint16_t(inner.width + 2 * pad), uint16_t(inner.height + 2 * getPadding())};
  // Whether the paragraph has a border at all is its own frame's question; a list's widened
  // frame only carries the hilites and such a border out to the field's edges.
  const bool sameBox = outer.x == box.x && outer.y == box.y && outer.width == box.width &&
                       outer.height == box.height;
  // Must stay after sameBox is worked out, or the widened frame would count as a border on a list
  // item that has none.
  if (params.listBehavior) {
    outer.x = int16_t(params.hiliteLeft);
    outer.width = uint16_t(std::max(0, params.hiliteWidth));
  }
  if (hasAttribute(kQdParagraphHasBackColor)) {
    context->setForeground(ColorFromPixel(attributes_->backColor));
    context->fillRect(box, false);
    field->setDrawColor(context, kSlotFore);
  }

  // Starting from an empty range at the cursor means the block drawer finds nothing selected
  // unless one of the cases below widens it.
  int32_t selStart = cursor_, selEnd = cursor_;
  const bool whole =
      (state_ & (kQdParagraphSelectedFromStart | kQdParagraphSelectedThroughBreak)) ==
      (kQdParagraphSelectedFromStart | kQdParagraphSelectedThroughBreak);
  if (whole) {
    selStart = 0;
    selEnd = getTextLength();
  } else if (hasSelection()) {
    getSelectedRange(&selStart, &selEnd);
  }
  // One flag alone is enough even if no character is selected: a selection that starts at the very
  // end of the paragraph covers only its break, yet still has to show.
  const bool selection =
      whole || hasSelection() ||
      (state_ & (kQdParagraphSelectedFromStart | kQdParagraphSelectedThroughBreak)) != 0;

  int32_t lineTop = params.y + getTopSpace();
  const int32_t clipBottom = clip.y + clip.height;
  for (QdLine *line : listLines()) {
    const int32_t lineHeight = getLineHeight(line, fixed);
    // Lines run downwards, so the first one that starts below the clip ends the loop. Lines wholly
    // above it are skipped but still add their height.
    if (lineTop >= clipBottom) break;
    if (lineTop + lineHeight > clip.y) {
      const int32_t ascent = fixed != 0 ? params.fixedAscent : int32_t(ceilf(line->ascent));
      const int32_t x = params.x + getLineX(line);
      int32_t start = 0, length = 0;
      line->getTextRange(&start, &length);
      if (selection) {
        // The lines form a ring, so the last one is the one whose next is the first.
        const bool first = line == lines_, last = line->next() == lines_;
        const bool fromStart = (state_ & kQdParagraphSelectedFromStart) != 0;
        const bool throughEnd = (state_ & kQdParagraphSelectedThroughBreak) != 0;
        const int32_t s = std::max(selStart, start), e = std::min(selEnd, start + length);
        if (s < e || (fromStart && first) || (throughEnd && last)) {
          // A selection coming from before runs out to the frame's left edge, except on the first
          // line of the first paragraph outside a list, where it starts at the text. runsOut
          // mirrors this at the right edge.
          const bool runsIn =
              fromStart && (params.listBehavior || !params.firstParagraph || !first);
          const bool runsOut =
              throughEnd && (params.listBehavior || !params.lastParagraph || !last);
          float left = s < e ? x + line->getXOfIndex(s, false) : float(x);
          float right = s < e ? x + line->getXOfIndex(e, true) : float(x);
          // Right-to-left text can give the edges in reverse. The swap has to precede the two
          // extensions, which set the true left and right. With no selected characters both edges
          // are x, and only the extensions give the band any width.
          if (left > right) std::swap(left, right);
          if (runsIn) left = float(outer.x);
          if (runsOut) right = float(outer.x + outer.width);
          field->setDrawColor(context, kSlotHilite);
          const QdRectangle hilite =
              MakeRect(left, float(lineTop), right - left, float(lineHeight));
          context->fillRect(hilite, false);
          field->setDrawColor(context, kSlotFore);
          field->drawSelectionBevel(context, hilite);
        }
      }
      // The label belongs to the first line only, so it is skipped when that line is outside the
      // clip. List style 9 has no label.
      if (line == lines_ && isListed() && getListStyle() != 9) {
        char16_t label[24];
        const uint32_t count = formatListLabel(field->getFirstParagraph(), label);
        QdStringRef text = nullptr;
        if (count != 0 && QdStringCreateWithChars(label, count, &text)) {
          // A hidden label is still drawn, but in the back slot's colour.
          const bool hidden = (state_ & kQdParagraphSelectedFromStart) != 0 &&
                              !params.firstParagraph && !field->keepsSelectedListLabel();
          field->setDrawColor(context, hidden ? kSlotBack : kSlotFore);
          context->drawTextChars(float(x - getLabelIndent()), int16_t(lineTop + ascent - 1), text,
                                 {0, count}, field->getFieldFont(), false, 0, 0);
          // Balances the string created above; it must come after the draw call that uses it.
          QdValueRelease(text);
          field->setDrawColor(context, kSlotFore);
        }
      }
      BlockDrawer drawer(context, this, selStart, selEnd);
      line->draw(drawer, float(x), float(lineTop + ascent - 1), params.style);
      const int32_t fs = std::max(params.foundStart, start);
      const int32_t fe = std::min(params.foundEnd, start + length);
      if (params.foundStart >= 0 && fs < fe) {
        // The frame's sides show where the found text starts and ends.
        const int16_t left = int16_t(x + line->getXOfIndex(fs, false));
        const int16_t right = int16_t(x + line->getXOfIndex(fe, true) - 1);
        const int16_t top = int16_t(lineTop), bottom = int16_t(lineTop + lineHeight - 1);
        field->setDrawColor(context, kSlotFore);
        context->drawLine(left, top, right, top);
        context->drawLine(left, bottom, right, bottom);
        if (fs == params.foundStart) context->drawLine(left, top, left, bottom);
        if (fe == params.foundEnd) context->drawLine(right, top, right, bottom);
      }
      const int32_t cs = std::max(params.compositionStart, start);
      const int32_t ce = std::min(params.compositionEnd, start + length);
      if (params.compositionStart >= 0 && cs < ce) {
        const int16_t bottom = int16_t(lineTop + lineHeight - 1);
        context->setForeground(context->getGray());
        context->drawLine(int16_t(x + line->getXOfIndex(cs, false)), bottom,
                          int16_t(x + line->getXOfIndex(ce, true)), bottom);
        // The clause is cut to the part of the composition on this line, so its mark never reaches
        // past the grey line.
        const int32_t ks = std::max(params.clauseStart, cs), ke = std::min(params.clauseEnd, ce);
        if (params.clauseStart >= 0 && ks < ke) {
          context->setForeground(context->getBlack());
          // Two pixels high from one row above the bottom, so it covers the grey line and thickens
          // it.
          context->fillRect(
              {int16_t(x + line->getXOfIndex(ks, false)), int16_t(bottom - 1),
               uint16_t(std::max(0.0f, line->getXOfIndex(ke, true) - line->getXOfIndex(ks, false))),
               2},
              false);
        }
        field->setDrawColor(context, kSlotFore);
      }
    }
    lineTop += lineHeight;
  }
  context->restore();

  // If the frame equals the padded box there is no border to paint, and only a grid can still call
  // for lines.
  if (!sameBox || getEffectiveHGrid() || getEffectiveVGrid()) {
    if (hasAttribute(kQdParagraphHasBorderColor))
      context->setForeground(ColorFromPixel(attributes_->borderColor));
    else
      field->setDrawColor(context, kSlotBorder);
    // A paragraph with its own grid or border width, or in a field without a horizontal grid,
    // paints its frame as filled strips. Otherwise the grid comes from the field alone, and one
    // line below the box across the hilite width is enough.
    if (hasAttribute(kQdParagraphHasHGrid) || !field->getHGrid() ||
        hasAttribute(kQdParagraphHasBorderWidth)) {
      int32_t topHeight = box.y - outer.y;
      // A border joined to the previous paragraph still shows at least a one-pixel dividing line.
      if (joinsPreviousBorder()) topHeight = std::max(topHeight, 1);
      if (topHeight > 0)
        context->fillRect({outer.x, outer.y, outer.width, uint16_t(topHeight)}, false);
      // The side strips span only the box's height, because the top and bottom strips already
      // cover the corners.
      const int32_t sideLeft = box.x - outer.x;
      const int32_t sideRight = outer.x + outer.width - (box.x + box.width);
      if (sideLeft > 0) context->fillRect({outer.x, box.y, uint16_t(sideLeft), box.height}, false);
      if (sideRight > 0)
        context->fillRect({int16_t(box.x + box.width), box.y, uint16_t(sideRight), box.height},
                          false);
      int32_t bottomHeight = outer.y + outer.height - (box.y + box.height);
      // Without a bottom border the horizontal grid still needs its line, unless the next
      // paragraph's border joins this one.
      if (bottomHeight <= 0 && getEffectiveHGrid() && !joinsNextBorder()) bottomHeight = 1;
      if (bottomHeight > 0)
        context->fillRect(
            {outer.x, int16_t(box.y + box.height), outer.width, uint16_t(bottomHeight)}, false);
    } else {
      context->fillRect({int16_t(params.hiliteLeft), int16_t(box.y + box.height),
                         uint16_t(std::max(0, params.hiliteWidth)), 1},
                        false);
    }
    if (getEffectiveVGrid()) {
      const std::vector<uint16_t> stops = getEffectiveTabStops();
      // Two equal final stops mean that the columns end there; otherwise the last gap repeats.
      // Stops 100 and 250 give lines at 100, 250, 400 and so on, while 100, 250, 250 stops at 250.
      // A single stop repeats its own distance, and no stops give no lines.
      const bool fixedWidth =
          stops.size() > 1 && stops[stops.size() - 1] == stops[stops.size() - 2];
      const int32_t interval = stops.size() > 1 ? stops.back() - stops[stops.size() - 2]
                                                : (stops.empty() ? 0 : stops[0]);
      const int32_t base = box.x + getLineOffset(box.width, lines_) - 1;
      const int32_t limit = params.hiliteLeft + std::max(params.hiliteWidth, params.width);
      int32_t stop = 0;
      for (size_t i = 0;; i++) {
        if (i < stops.size())
          stop = stops[i];
        else if (fixedWidth || interval <= 0)
          break;
        else
          stop += interval;
        const int32_t at = base + stop;
        // This ends the repeating case, where stop grows by a positive interval. It also ends the
        // loop at a listed stop past the limit, so the stops are taken to be in rising order.
        if (at >= limit) break;
        context->drawLine(int16_t(at), box.y, int16_t(at), int16_t(box.y + box.height - 1));
      }
    }
  }
  // Leaves the shared context in the fore colour for whatever is drawn next.
  field->setDrawColor(context, kSlotFore);
}

// The colour passed in wins, then the block's own fore colour, then the slot of the field. A block
// without a paragraph asks the default owner instead.
void QdBlock::setDrawColor(QdDrawContext *context, const QdColor *color, uint32_t slot) const {
  QdColor own;
  if (color == nullptr && getForeColor(&own)) color = &own;
  if (color != nullptr)
    context->setForeground(*color);
  else
    (paragraph_ != nullptr ? paragraph_->getField() : QdParagraphOwnerGetDefault())
        ->setDrawColor(context, slot);
}

void QdBlock::setTextColor(QdDrawContext *context, const QdColor *color) const {
  setDrawColor(context, color, kSlotText);
}

void QdBlock::setStrokeColor(QdDrawContext *context, const QdColor *color) const {
  setDrawColor(context, color, kSlotFore);
}

// As the block's own colour is tried before the slot, a block with a fore colour gets its border
// in that colour too.
void QdBlock::setBorderDrawColor(QdDrawContext *context, const QdColor *color) const {
  setDrawColor(context, color, kSlotBorder);
}

// Sets the foreground even for the back slot, so text can be drawn in the background's colour.
// Unknown slots fall through to black.
void QdParagraphOwner::setDrawColor(QdDrawContext *context, uint32_t slot) const {
  switch (slot) {
    case kSlotBack:
      context->setForeground(context->getWhite());
      break;
    case kSlotHilite:
      context->setForeground({0xC0C0, 0xC0C0, 0xC0C0});
      break;
    default:
      context->setForeground(context->getBlack());
      break;
  }
}

// Draws a plain frame with no shading and ignores the width. It leaves the foreground changed,
// which is why drawBox calls it between a save and a restore.
void QdParagraphOwner::drawBevel(QdDrawContext *context, const QdRectangle &rect,
                                 uint32_t width) const {
  setDrawColor(context, kSlotBorder);
  context->drawRect(rect, true);
}
