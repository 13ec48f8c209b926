// Copying a group with its children, for duplicates and for copies of a whole stack.
#include "engine/stack/group.h"

QdGroup::QdGroup(const QdGroup &source, bool keepIds)
    : QdControl(source),
      hScroll(source.hScroll),
      vScroll(source.vScroll),
      scrollbarWidth(source.scrollbarWidth),
      label(source.label),
      contentBounds(source.contentBounds),
      groupFlags(uint8_t(source.groupFlags & kQdGroupClipsToRect)) {
  for (QdObject *child : QdListRange<QdObject>(source.children)) {
    QdControl *control = child->asControl();
    if (control == nullptr) continue;
    QdControl *copy = keepIds && child->getChunkType() == kQdChunkTypeGroup
                          ? static_cast<QdGroup *>(child)->duplicate(true)
                          : control->clone();
    // A control of a class that has no copy yet stays with the source alone.
    if (copy == nullptr) continue;
    if (keepIds) copy->id = child->id;
    appendChild(copy);
  }
}
