// Resolving script references to cards and backgrounds by ordinal, number, name and id, under
// the stack's card filter; numbering cards; and moving a card to a position.
#include <random>

#include "engine/stack/reference_number.h"
#include "engine/stack/stack_object.h"

namespace {

// The generator is seeded once, on the first call, and then shared by all calls. Zero is handled
// apart because the remainder by 0 is undefined; OrdinalIndex then reports false for an empty
// list.
uint32_t RandomBelow(uint32_t n) {
  static std::minstd_rand generator{std::random_device{}()};
  return n == 0 ? 0 : uint32_t(generator() % n);
}

// The index (0-based) an ordinal names among n candidates; false for other references.
bool OrdinalIndex(QdObjectReference type, uint32_t n, uint32_t *r_index) {
  // The ten numbered ordinals have consecutive values and are not checked against n. The third of
  // two candidates gives index 2 and true, and the caller's walk then runs out and returns null.
  if (type >= kQdReferenceFirst && type < kQdReferenceFirst + 10) {
    *r_index = type - kQdReferenceFirst;
    return true;
  }
  switch (type) {
    // With n at 0 the subtraction wraps, but the result is false, so the index must not be used.
    case kQdReferenceLast:
      *r_index = n - 1;
      return n > 0;
    // An even count picks the later of the two middle candidates: 4 gives index 2, the third, and
    // so does 5.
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

// While a background is edited in place, references name the stack's own cards and controls,
// which the edit put aside.
QdCard *ReferencedCards(const QdStack &stack) {
  return stack.editedGroup != nullptr ? stack.savedCards : stack.cards;
}
QdObject *ReferencedControls(const QdStack &stack) {
  return stack.editedGroup != nullptr ? stack.savedControls : stack.controls;
}

}  // namespace

// Counts the cards that pass the filter up to and including the given one. With A, B, C, D of
// which A and C pass, C is 2 and B, which fails, gets 1. Null matches no card and gives the total,
// 2, which findCard uses as the number of candidates.
uint32_t QdStack::getCardNumber(const QdCard *card) const {
  bool marked_only = getStateFlag(kQdStackStateMarkedOnly);
  uint32_t number = 0;
  for (QdCard *c : QdListRange<QdCard>(ReferencedCards(*this))) {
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
    // The filter is tested first, so the index counts down only on cards that pass.
    for (QdCard *card : QdListRange<QdCard>(ReferencedCards(*this)))
      if (passes(card) && index-- == 0) return card;
    return nullptr;
  };
  // The word "window" in any case means the current card, so a card of that name is not reached by
  // this expression.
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
      // The card list is circular, so next after the last card goes on at the first. The current
      // card is tried last, and returned only if it passes the filter itself.
      for (QdListNode *node = type == kQdReferenceNext ? current->getNext() : current->getPrev();
           node != current; node = type == kQdReferenceNext ? node->getNext() : node->getPrev())
        if (passes(static_cast<QdCard *>(node))) return static_cast<QdCard *>(node);
      return passes(current) ? current : nullptr;
    }
    case kQdReferenceId: {
      uint32_t id;
      if (!QdReferenceTextToId(text, &id)) return nullptr;
      // The current card answers to its id whatever the filter; the temporary card of an
      // edited background does not, though it has the id of the card it stands in for.
      if (editedGroup == nullptr && currentCard != nullptr && currentCard->id == id)
        return currentCard;
      for (QdCard *card : QdListRange<QdCard>(ReferencedCards(*this)))
        if (card->id == id && passes(card)) return card;
      return nullptr;
    }
    case kQdReferenceExpression:
      return findCardByName(text);
    default:
      // The count and nth use the same filter and list, so an index below the count always finds a
      // card.
      if (!OrdinalIndex(type, getCardNumber(nullptr), &index)) return nullptr;
      return nth(index);
  }
}

QdCard *QdStack::findCardByName(QdStringRef text) {
  QdAutoRef<QdNameRef> name;
  if (text == nullptr || !QdNameCreate(text, &name)) return nullptr;
  return findCardByName(name.get());
}

QdCard *QdStack::findCardByName(QdNameRef name) {
  if (cards == nullptr) appendNewCard();
  bool marked_only = getStateFlag(kQdStackStateMarkedOnly);
  uint32_t number;
  // Text that reads as a number is always a position among the filtered cards, never a name: "12"
  // with five cards gives null even if a card is called 12. A 0 wraps on the first decrement and
  // so matches nothing.
  if (QdReferenceTextToUInt16(QdNameGetString(name), &number)) {
    for (QdCard *card : QdListRange<QdCard>(ReferencedCards(*this)))
      if (card->matchesFilter(backgroundFilter, marked_only) && --number == 0) return card;
    return nullptr;
  }
  for (QdCard *card : QdListRange<QdCard>(ReferencedCards(*this)))
    if (QdObjectHasName(card, name) && card->matchesFilter(backgroundFilter, marked_only))
      return card;
  return nullptr;
}

// An id and an expression have searches of their own; all other references, including this, next
// and previous, go to findBackgroundByOrdinal.
QdObject *QdStack::findBackground(QdObjectReference type, QdStringRef text, QdChunkType chunkType) {
  if (chunkType != kQdChunkTypeGroup || ReferencedControls(*this) == nullptr) return nullptr;
  if (type == kQdReferenceId) {
    uint32_t id;
    return QdReferenceTextToId(text, &id) ? findBackgroundById(id) : nullptr;
  }
  if (type == kQdReferenceExpression) return findBackgroundByName(text);
  return findBackgroundByOrdinal(type);
}

namespace {

QdObject *NthGroup(QdObject *controls, uint32_t index) {
  for (QdObject *control : QdListRange<QdObject>(controls))
    if (control->getChunkType() == kQdChunkTypeGroup && index-- == 0) return control;
  return nullptr;
}

}  // namespace

QdObject *QdStack::findBackgroundByOrdinal(QdObjectReference type) {
  QdObject *list = ReferencedControls(*this);
  if (list == nullptr) return nullptr;
  QdCard *current = currentCard != nullptr ? currentCard : cards;
  switch (type) {
    case kQdReferenceThis:
      // While a group is edited in place, it is itself the current background.
      if (editedGroup != nullptr) return editedGroup;
      return current != nullptr ? current->getFirstBackground() : nullptr;
    case kQdReferenceNext:
    case kQdReferencePrevious: {
      QdObject *start = current != nullptr ? current->getFirstBackground() : nullptr;
      if (start == nullptr) return nullptr;
      // Walks the circular control list from the card's first background, passing over controls
      // that are not groups. If there is no other group, the walk comes back round and the start
      // is returned.
      for (QdListNode *node = type == kQdReferenceNext ? start->getNext() : start->getPrev();
           node != start; node = type == kQdReferenceNext ? node->getNext() : node->getPrev())
        if (static_cast<QdObject *>(node)->getChunkType() == kQdChunkTypeGroup)
          return static_cast<QdObject *>(node);
      return start;
    }
    default: {
      // Ordinals count the groups the current card shows, and pick among the stack's groups.
      uint32_t shown = 0, index;
      if (current != nullptr)
        for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(current->objects)) {
          QdObject *control = current->resolveEntry(entry);
          if (control != nullptr && control->getChunkType() == kQdChunkTypeGroup) ++shown;
        }
      // If the card shows two groups, last gives index 1 and so the second group in the stack's
      // list.
      return OrdinalIndex(type, shown, &index) ? NthGroup(list, index) : nullptr;
    }
  }
}

QdObject *QdStack::findBackgroundById(uint32_t groupId) {
  for (QdObject *control : QdListRange<QdObject>(ReferencedControls(*this)))
    if (control->getChunkType() == kQdChunkTypeGroup &&
        (control->id == groupId || (control->altId != 0 && control->altId == groupId)))
      return control;
  return nullptr;
}

QdObject *QdStack::findBackgroundByName(QdStringRef text) {
  uint32_t number;
  // As with cards, a number is a position and not a name. Zero is turned away before the
  // subtraction, which would wrap.
  if (QdReferenceTextToUInt16(text, &number))
    return number == 0 ? nullptr : NthGroup(ReferencedControls(*this), number - 1);
  if (text == nullptr) return nullptr;
  for (QdObject *control : QdListRange<QdObject>(ReferencedControls(*this)))
    if (control->getChunkType() == kQdChunkTypeGroup &&
        QdObjectNameMatches(text, kQdChunkTypeGroup, QdNameGetString(control->getName())))
      return control;
  return nullptr;
}

QdObject *QdStack::findClip(QdObjectReference type, QdStringRef text, QdChunkType chunkType) {
  if (chunkType != kQdChunkTypeAudioClip && chunkType != kQdChunkTypeVideoClip) return nullptr;
  QdObject *list = chunkType == kQdChunkTypeAudioClip ? audioClips : videoClips;
  uint32_t index;
  if (type == kQdReferenceId) {
    uint32_t id;
    return QdReferenceTextToId(text, &id) ? resolveObjectById(chunkType, id) : nullptr;
  }
  if (type == kQdReferenceExpression) {
    // Numbers count from 1, so "3" becomes index 2. One past the end lets the walk below run out
    // and return null.
    uint32_t number;
    if (!QdReferenceTextToUInt16(text, &number)) return findClipByName(chunkType, text);
    if (number == 0) return nullptr;
    index = number - 1;
  } else if (type == kQdReferenceThis || type == kQdReferenceNext || type == kQdReferencePrevious ||
             !OrdinalIndex(type, getObjectNumber(chunkType, nullptr), &index)) {
    return nullptr;
  }
  for (QdObject *clip : QdListRange<QdObject>(list))
    if (index-- == 0) return clip;
  return nullptr;
}

uint32_t QdStack::getObjectNumber(QdChunkType chunkType, QdObject *object) {
  uint32_t number = 0;
  switch (chunkType) {
    case kQdChunkTypeStack:
      // The substack being looked for is counted before the loop stops, so numbers start at 1. If
      // it is not in the list, the result is the total.
      for (QdStack *substack : QdListRange<QdStack>(substacks)) {
        ++number;
        if (substack == object) break;
      }
      return number;
    case kQdChunkTypeAudioClip:
    case kQdChunkTypeVideoClip:
      for (QdObject *clip :
           QdListRange<QdObject>(chunkType == kQdChunkTypeAudioClip ? audioClips : videoClips)) {
        (void)clip;
        ++number;
      }
      return number;
    case kQdChunkTypeCard:
      return getCardNumber(static_cast<const QdCard *>(object));
    case kQdChunkTypeBackground:
      for (QdObject *control : QdListRange<QdObject>(ReferencedControls(*this))) {
        // Other controls share this list and must not add to a background's number.
        if (control->getChunkType() != kQdChunkTypeGroup) continue;
        ++number;
        if (control == object) break;
      }
      return number;
    default: {
      // The current card numbers its controls of the type.
      QdCard *card = currentCard != nullptr ? currentCard : cards;
      return card != nullptr ? card->numberOfControl(chunkType, object) : 0;
    }
  }
}

uint32_t QdCard::numberOfControl(QdChunkType type, QdObject *control) const {
  int16_t count = 0;
  for (QdCardObjectEntry *entry : QdListRange<QdCardObjectEntry>(objects)) {
    QdObject *shown = resolveEntry(entry);
    // The same count runs on through successive controls, and countUpTo returning true ends the
    // walk.
    if (shown != nullptr && shown->isControl() &&
        static_cast<QdControl *>(shown)->countUpTo(type, control, &count))
      break;
  }
  // The step through uint16_t stops a count above 32767 from being sign-extended: a stored -32768
  // comes back as 32768.
  return uint32_t(uint16_t(count));
}

void QdStack::moveCardToNumber(QdCard *card, uint32_t n) {
  QdObjectReferencesChanged();
  // The card is taken out first, so n is a position among the remaining cards, and the filter
  // plays no part. The head pointer is passed by address because the card may be the head.
  card->removeFrom(reinterpret_cast<QdListNode **>(&cards));
  if (cards == nullptr || n <= 1) {
    card->insertAtFront(reinterpret_cast<QdListNode **>(&cards));
  } else {
    QdCard *after = cards;
    // Moving A to 3 in A, B, C, D leaves B, C, D; the loop steps once, from B to C, and A goes in
    // before D, giving B, C, A, D. A number past the end stops at the last card.
    for (uint32_t i = 2; i < n && after->getNext() != cards; ++i)
      after = static_cast<QdCard *>(after->getNext());
    // Inserting before the next card places the card after `after`; before the head is the end.
    card->insertBefore(after->getNext());
  }
  // The window title shows the card number. Without a display there is no screen to update.
  setStateFlag(true, kQdStackStateTitleStale);
}
