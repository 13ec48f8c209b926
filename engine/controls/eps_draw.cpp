// The EPS control on screen: its frame only (the PostScript is not rendered): the filled box,
// a dashed cross while it is resized, and its border.
#include <algorithm>

#include "engine/controls/eps.h"

namespace {

// The subtraction is signed and stops at zero: a width of 5 inset by 3 gives 0, where -1 cast to
// uint16_t would give 65535.
QdRectangle Inset(const QdRectangle &rect, int32_t by) {
  return {int16_t(rect.x + by), int16_t(rect.y + by),
          uint16_t(std::max<int32_t>(0, int32_t(rect.width) - 2 * by)),
          uint16_t(std::max<int32_t>(0, int32_t(rect.height) - 2 * by))};
}

}  // namespace

bool QdEPS::draw(QdDrawContext *dc, const QdRectangle &, bool, bool) {
  const bool border = getFlag(kQdObjectFlagShowBorder);
  const QdRectangle inner = border ? Inset(rect, borderWidth) : rect;
  if (getFlag(kQdObjectFlagOpaque)) {
    QdObjectSetDrawColor(this, dc, kQdColorSlotBack, false);
    dc->fillRect(inner, false);
  }
  // An empty inner box is skipped because its far corner would fall before its near one: with
  // width 0, right would be left - 1.
  if ((state & 0x0F80) != 0 && inner.width > 0 && inner.height > 0) {
    static const uint8_t kDashes[] = {4, 4};
    dc->setForeground(dc->getBlack());
    dc->setBackground(dc->getWhite());
    dc->setFillStyle(0, nullptr, 0, 0);
    dc->setDashes(0, kDashes, 2);
    dc->setLineAttributes(0, 1, 1, 2);
    const int16_t left = inner.x, top = inner.y;
    const int16_t right = int16_t(inner.x + inner.width - 1);
    const int16_t bottom = int16_t(inner.y + inner.height - 1);
    const QdSegment cross[] = {{left, top, right, bottom}, {left, bottom, right, top}};
    dc->drawSegments(cross, 2);
    // The border below is drawn on the same context, so the line attributes and the background are
    // changed back from the cross's values first.
    dc->setLineAttributes(0, 0, 1, 2);
    dc->setBackground(dc->getBlack());
  }
  // The border takes the full rect, since the fill and the cross kept to inner.
  if (getFlag(kQdObjectFlagThreeD) && border)
    QdObjectDrawThreeDBorder(this, dc, rect, 0, borderWidth);
  else if (border)
    QdObjectDrawPlainBorder(this, dc, rect, borderWidth);
  return true;
}
