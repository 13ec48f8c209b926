// What a group is as a compositor layer: it is opaque when it fills its rectangle and shows
// no border, name or scrollbars, and unadorned when it draws nothing outside its children.
#include "engine/stack/group.h"

namespace {

constexpr uint32_t kDecoration = uint32_t(kQdObjectFlagShowBorder) | kQdGroupFlagShowName |
                                 kQdGroupFlagHScrollbar | kQdGroupFlagVScrollbar;
constexpr uint32_t kBackColorSlot = 1;

}  // namespace

bool QdGroup::computeLayerOpaque() {
  return getFlag(kQdObjectFlagOpaque) && (flags & kDecoration) == 0;
}

bool QdGroup::computeLayerUnadorned() {
  if ((flags & kDecoration) != 0) return false;
  if (!getFlag(kQdObjectFlagOpaque)) return true;
  uint16_t index;
  // An opaque group fills with a colour of its own, over bounds it cannot scroll past.
  return getColorIndex(kBackColorSlot, &index) &&
         !getFlag(kQdGroupFlagUnboundedHScroll | kQdGroupFlagUnboundedVScroll);
}

QdRectangle QdGroup::getLayerContentRect() {
  if (!getFlag(kQdObjectFlagOpaque)) return contentBounds;
  return QdRectangleUnion(contentBounds, rect);
}
