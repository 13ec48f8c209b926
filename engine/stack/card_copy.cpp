// Copying a card: the copy shows the same controls, naming them by id.
#include "engine/stack/card.h"

QdCard::QdCard(const QdCard &source) : QdObject(source) {
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(source.objects))
    appendEntry(entry->controlId);
}
