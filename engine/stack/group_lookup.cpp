// The look-ups of a group's descendants that chunk expressions use: by ordinal or number,
// counting in pre-order (a nested group before its own children, the group asked never
// counted), by id (the alternate id too) and by name; and the hit tests by rectangle and by
// point.
#include "engine/object/object.h"
#include "engine/stack/group.h"
#include "engine/stack/stack_object.h"
#include "graphics/graphics.h"

namespace {

// The index-th descendant of the type, in pre-order.
QdControl *FindByIndex(QdObject *children, QdChunkType type, uint16_t index) {
  int16_t counter = int16_t(index);
  for (QdObject *child : QdListRange<QdObject>(children)) {
    if (!child->isControl()) continue;
    if (QdControl *found = static_cast<QdControl *>(child)->findByNumber(type, &counter))
      return found;
  }
  return nullptr;
}

}  // namespace

QdControl *QdGroup::findByNumber(QdChunkType type, int16_t *io_count) {
  if (QdControl *found = QdControl::findByNumber(type, io_count)) return found;
  for (QdObject *child : QdListRange<QdObject>(children)) {
    if (!child->isControl()) continue;
    if (QdControl *found = static_cast<QdControl *>(child)->findByNumber(type, io_count))
      return found;
  }
  return nullptr;
}

QdControl *QdGroup::findByName(QdChunkType type, QdStringRef searched) {
  if (QdControl *found = QdControl::findByName(type, searched)) return found;
  for (QdObject *child : QdListRange<QdObject>(children)) {
    if (!child->isControl()) continue;
    if (QdControl *found = static_cast<QdControl *>(child)->findByName(type, searched))
      return found;
  }
  return nullptr;
}

QdControl *QdGroup::findById(QdChunkType type, uint32_t controlId, bool alternate) {
  if (QdControl *found = QdControl::findById(type, controlId, alternate)) return found;
  // An exact id search reaches inside groups only for images.
  if (!alternate && type != kQdChunkTypeImage) return nullptr;
  for (QdObject *child : QdListRange<QdObject>(children)) {
    if (!child->isControl()) continue;
    if (QdControl *found = static_cast<QdControl *>(child)->findById(type, controlId, alternate))
      return found;
  }
  return nullptr;
}

bool QdGroup::countUpTo(QdChunkType type, QdObject *stop, int16_t *io_count) {
  if (type == kQdChunkTypeCard) {
    // The cards of the stack, up to the one asked, that the group is placed on.
    QdStack *stack = QdObjectFindStack(this);
    if (stack == nullptr) return false;
    const uint32_t filter = stack->backgroundFilter;
    stack->setBackgroundFilter(this);
    const QdCard *card = stop != nullptr && stop->getChunkType() == kQdChunkTypeCard
                             ? static_cast<const QdCard *>(stop)
                             : nullptr;
    *io_count = int16_t(*io_count + stack->getCardNumber(card));
    stack->backgroundFilter = filter;
    return card != nullptr;
  }
  if (QdControl::countUpTo(type, stop, io_count)) return true;
  for (QdObject *child : QdListRange<QdObject>(children)) {
    if (!child->isControl()) continue;
    if (static_cast<QdControl *>(child)->countUpTo(type, stop, io_count)) return true;
  }
  return false;
}

QdControl *QdGroup::findChildByOrdinal(uint32_t ordinal, QdChunkType type) {
  if (children == nullptr) return nullptr;
  uint16_t index;
  if (ordinal >= kQdReferenceFirst && ordinal < kQdReferenceFirst + 10) {
    index = uint16_t(ordinal - kQdReferenceFirst);
  } else if (ordinal == kQdReferenceLast || ordinal == kQdReferenceMiddle ||
             ordinal == kQdReferenceAny) {
    int16_t counted = 0;
    countUpTo(type, nullptr, &counted);
    // The group asked counts itself when it matches, but is no candidate.
    if (type == kQdChunkTypeGroup || type == kQdChunkTypeControl) --counted;
    const uint16_t count = uint16_t(counted);
    if (ordinal == kQdReferenceLast)
      index = uint16_t(count - 1);  // none wraps to 65535, which finds nothing
    else if (ordinal == kQdReferenceMiddle)
      index = uint16_t(count >> 1);
    else
      index = uint16_t(QdRandomInteger(count));
  } else {
    return nullptr;
  }
  return FindByIndex(children, type, index);
}

QdControl *QdGroup::findChildById(uint32_t childId, QdChunkType type) {
  for (QdObject *child : QdListRange<QdObject>(children)) {
    if (!child->isControl()) continue;
    if (QdControl *found = static_cast<QdControl *>(child)->findById(type, childId, true))
      return found;
  }
  return nullptr;
}

QdControl *QdGroup::findChildByName(QdStringRef childName, QdChunkType type) {
  uint16_t number;
  if (QdStringToUInt16(childName, &number))
    return number == 0 ? nullptr : FindByIndex(children, type, uint16_t(number - 1));
  for (QdObject *child : QdListRange<QdObject>(children)) {
    if (!child->isControl()) continue;
    if (QdControl *found = static_cast<QdControl *>(child)->findByName(type, childName))
      return found;
  }
  return nullptr;
}

bool QdGroup::isInRectangle(const QdRectangle &area) {
  if (!QdControl::isInRectangle(area)) return false;
  if (children == nullptr) return getEffectiveTool() != kQdToolNumberBrowse;
  // No child is hit outside its own rectangle, so only the children the area reaches are asked.
  for (QdObject *child : QdListRange<QdObject>(children)) {
    if (!child->isControl()) continue;
    QdControl *control = static_cast<QdControl *>(child);
    if (control->overlaps(area) && control->isInRectangle(area)) return true;
  }
  return false;
}

QdControl *QdGroup::findControlAtPoint(int32_t x, int32_t y) {
  if (isIgnoringMouse() || !QdRectangleContainsPoint(rect, x, y)) return nullptr;
  if (children != nullptr) {
    // From the top down: the last child is the topmost.
    QdObject *child = static_cast<QdObject *>(children->getPrev());
    while (true) {
      if (child->isControl())
        if (QdControl *found = static_cast<QdControl *>(child)->findControlAtPoint(x, y))
          return found;
      if (child == children) break;
      child = static_cast<QdObject *>(child->getPrev());
    }
  }
  return getFlag(kQdObjectFlagOpaque) ? this : nullptr;
}
