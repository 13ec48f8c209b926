// Resolving script references to cards and backgrounds by ordinal, number, name and id, under
// the stack's card filter; numbering cards; and moving a card to a position.
#include <random>

#include "engine/stack/stack_object.h"

namespace {

uint32_t RandomBelow(uint32_t n) {
  static std::minstd_rand generator{std::random_device{}()};
  return n == 0 ? 0 : uint32_t(generator() % n);
}

// The text as a whole number up to the limit; false when it is not one.
bool ToNumber(QdStringRef text, uint64_t limit, uint32_t *r_number) {
  uint32_t length = text != nullptr ? QdStringGetLength(text) : 0;
  if (length == 0 || length > 10) return false;
  uint64_t number = 0;
  for (uint32_t i = 0; i < length; ++i) {
    char16_t c = QdStringGetCharAtIndex(text, i);
    if (c < '0' || c > '9') return false;
    number = number * 10 + uint64_t(c - '0');
  }
  if (number > limit) return false;
  *r_number = uint32_t(number);
  return true;
}

bool ToUInt16(QdStringRef text, uint32_t *r_number) {
  return ToNumber(text, 0xFFFF, r_number);
}
bool ToId(QdStringRef text, uint32_t *r_id) {
  return ToNumber(text, UINT32_MAX, r_id);
}

// The index (0-based) an ordinal names among n candidates; false for other references.
bool OrdinalIndex(QdObjectReference type, uint32_t n, uint32_t *r_index) {
  if (type >= kQdReferenceFirst && type < kQdReferenceFirst + 10) {
    *r_index = type - kQdReferenceFirst;
    return true;
  }
  switch (type) {
    case kQdReferenceLast:
      *r_index = n - 1;
      return n > 0;
    case kQdReferenceMiddle:
      *r_index = n / 2;
      return n > 0;
    case kQdReferenceAny:
      *r_index = RandomBelow(n);
      return n > 0;
    default:
      return false;
  }
}

}  // namespace

uint32_t QdStack::getCardNumber(const QdCard *card) const {
  bool marked_only = getStateFlag(kQdStackStateMarkedOnly);
  uint32_t number = 0;
  for (QdCard *c : QdListRange<QdCard>(cards)) {
    if (c->matchesFilter(backgroundFilter, marked_only)) ++number;
    if (c == card) return number;
  }
  return number;
}

QdCard *QdStack::findCard(QdObjectReference type, QdStringRef text, QdChunkType chunkType) {
  if (chunkType != kQdChunkTypeCard) return nullptr;
  // A stack always shows a card.
  if (cards == nullptr) appendNewCard();
  bool marked_only = getStateFlag(kQdStackStateMarkedOnly);
  auto passes = [&](const QdCard *card) {
    return card->matchesFilter(backgroundFilter, marked_only);
  };
  auto nth = [&](uint32_t index) -> QdCard * {
    for (QdCard *card : QdListRange<QdCard>(cards))
      if (passes(card) && index-- == 0) return card;
    return nullptr;
  };
  if (type == kQdReferenceExpression && text != nullptr &&
      QdStringIsEqualTo(text, QdSTR("window"), kQdStringOptionCompareCaseless))
    type = kQdReferenceThis;
  uint32_t index;
  switch (type) {
    case kQdReferenceThis:
      return currentCard != nullptr ? currentCard : cards;
    case kQdReferenceNext:
    case kQdReferencePrevious: {
      QdCard *current = currentCard != nullptr ? currentCard : cards;
      for (QdListNode *node = type == kQdReferenceNext ? current->getNext() : current->getPrev();
           node != current; node = type == kQdReferenceNext ? node->getNext() : node->getPrev())
        if (passes(static_cast<QdCard *>(node))) return static_cast<QdCard *>(node);
      return passes(current) ? current : nullptr;
    }
    case kQdReferenceId: {
      uint32_t id;
      if (!ToId(text, &id)) return nullptr;
      // The current card answers to its id whatever the filter.
      if (currentCard != nullptr && currentCard->id == id) return currentCard;
      for (QdCard *card : QdListRange<QdCard>(cards))
        if (card->id == id && passes(card)) return card;
      return nullptr;
    }
    case kQdReferenceExpression:
      return findCardByName(text);
    default:
      if (!OrdinalIndex(type, getCardNumber(nullptr), &index)) return nullptr;
      return nth(index);
  }
}

QdCard *QdStack::findCardByName(QdStringRef text) {
  bool marked_only = getStateFlag(kQdStackStateMarkedOnly);
  uint32_t number;
  if (ToUInt16(text, &number)) {
    for (QdCard *card : QdListRange<QdCard>(cards))
      if (card->matchesFilter(backgroundFilter, marked_only) && --number == 0) return card;
    return nullptr;
  }
  QdAutoRef<QdNameRef> name;
  if (text == nullptr || !QdNameCreate(text, &name)) return nullptr;
  for (QdCard *card : QdListRange<QdCard>(cards))
    if (QdObjectHasName(card, name) && card->matchesFilter(backgroundFilter, marked_only))
      return card;
  return nullptr;
}

QdObject *QdStack::findBackground(QdObjectReference type, QdStringRef text, QdChunkType chunkType) {
  if (chunkType != kQdChunkTypeGroup || controls == nullptr) return nullptr;
  QdCard *current = currentCard != nullptr ? currentCard : cards;
  auto shown_count = [&]() {
    uint32_t n = 0;
    if (current != nullptr)
      for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(current->objects)) {
        QdObject *control = current->resolveEntry(entry);
        if (control != nullptr && control->getChunkType() == kQdChunkTypeGroup) ++n;
      }
    return n;
  };
  auto nth_group = [&](uint32_t index) -> QdObject * {
    for (QdObject *control : QdListRange<QdObject>(controls))
      if (control->getChunkType() == kQdChunkTypeGroup && index-- == 0) return control;
    return nullptr;
  };
  uint32_t index;
  switch (type) {
    case kQdReferenceThis:
      return current != nullptr ? current->getFirstBackground() : nullptr;
    case kQdReferenceNext:
    case kQdReferencePrevious: {
      QdObject *start = current != nullptr ? current->getFirstBackground() : nullptr;
      if (start == nullptr) return nullptr;
      for (QdListNode *node = type == kQdReferenceNext ? start->getNext() : start->getPrev();
           node != start; node = type == kQdReferenceNext ? node->getNext() : node->getPrev())
        if (static_cast<QdObject *>(node)->getChunkType() == kQdChunkTypeGroup)
          return static_cast<QdObject *>(node);
      return start;
    }
    case kQdReferenceId: {
      uint32_t id;
      if (!ToId(text, &id)) return nullptr;
      for (QdObject *control : QdListRange<QdObject>(controls))
        if (control->getChunkType() == kQdChunkTypeGroup &&
            (control->id == id || control->altId == id))
          return control;
      return nullptr;
    }
    case kQdReferenceExpression: {
      uint32_t number;
      if (ToUInt16(text, &number)) return number == 0 ? nullptr : nth_group(number - 1);
      QdAutoRef<QdNameRef> name;
      if (text == nullptr || !QdNameCreate(text, &name)) return nullptr;
      for (QdObject *control : QdListRange<QdObject>(controls))
        if (control->getChunkType() == kQdChunkTypeGroup && QdObjectHasName(control, name))
          return control;
      return nullptr;
    }
    default:
      if (!OrdinalIndex(type, shown_count(), &index)) return nullptr;
      return nth_group(index);
  }
}

void QdStack::moveCardToNumber(QdCard *card, uint32_t n) {
  card->removeFrom(reinterpret_cast<QdListNode **>(&cards));
  if (cards == nullptr || n <= 1) {
    card->insertAtFront(reinterpret_cast<QdListNode **>(&cards));
    return;
  }
  QdCard *after = cards;
  for (uint32_t i = 2; i < n && after->getNext() != cards; ++i)
    after = static_cast<QdCard *>(after->getNext());
  // Inserting before the next card places the card after `after`; before the head is the end.
  card->insertBefore(after->getNext());
}
