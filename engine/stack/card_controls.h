// The walk over a card's controls in the order they are numbered: the card's entries bottom
// first, each group followed by its descendants (a nested group before its own children), kept
// to one layer of the card. Chunk lookups and the selection functions count along it.
#pragma once

#include "engine/stack/card.h"
#include "engine/stack/group.h"

inline bool QdControlIsBackgroundGroup(QdObject *control) {
  return control->getChunkType() == kQdChunkTypeGroup &&
         static_cast<QdGroup *>(control)->isBackground();
}

// Whether an entry of a card (or a child of a group) lies in the layer the qualifier selects:
// 45 the background groups, 46 the card's own controls, 0 both. A control inside a group lies
// in the layer of its outermost group.
inline bool QdControlIsInLayer(QdObject *entry, uint16_t owner_type) {
  if (owner_type == kQdChunkTypeBackground) return QdControlIsBackgroundGroup(entry);
  if (owner_type == kQdChunkTypeCard) return !QdControlIsBackgroundGroup(entry);
  return true;
}

// Calls the visitor on a control and, for a group, on its descendants until it answers true;
// answers the control it stopped at.
template <typename Visit>
QdObject *QdControlFirstDescendant(QdObject *control, Visit &visit) {
  if (visit(control)) return control;
  if (control->getChunkType() != kQdChunkTypeGroup) return nullptr;
  for (QdObject *child : QdListRange<QdObject>(static_cast<QdGroup *>(control)->children))
    if (QdObject *found = QdControlFirstDescendant(child, visit)) return found;
  return nullptr;
}

// Calls the visitor on the controls of a card (its object list) or of a group (its children)
// whose entry lies in the layer, in numbering order, until it answers true; answers the control
// it stopped at.
template <typename Visit>
QdObject *QdControlFirstInLayer(QdObject *container, uint16_t owner_type, Visit visit) {
  if (container->getChunkType() == kQdChunkTypeCard) {
    QdCard *card = static_cast<QdCard *>(container);
    for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(card->objects)) {
      QdObject *control = card->resolveEntry(entry);
      if (control == nullptr || !QdControlIsInLayer(control, owner_type)) continue;
      if (QdObject *found = QdControlFirstDescendant(control, visit)) return found;
    }
  } else if (container->getChunkType() == kQdChunkTypeGroup) {
    for (QdObject *child : QdListRange<QdObject>(static_cast<QdGroup *>(container)->children)) {
      if (!QdControlIsInLayer(child, owner_type)) continue;
      if (QdObject *found = QdControlFirstDescendant(child, visit)) return found;
    }
  }
  return nullptr;
}
