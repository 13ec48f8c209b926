// Sorting and marking cards: both step the current card through the ring without navigation
// messages, so that the key or mark expression sees each card as the current one, with errors
// held back; a sort then rebuilds the card order and goes to the first card.
#include <map>
#include <vector>

#include "engine/script/script.h"
#include "engine/stack/stack_object.h"

QdCardSortFunction gCardSort = nullptr;

namespace {

enum : uint16_t { kExecErrorMarkNotBoolean = 298 };

// Sort types whose keys an unmarked card gets fixed.
enum : uint32_t {
  kSortBinary = 8,
  kSortNumeric = 9,
  kSortDateTime = 11,
};

// The key an unmarked card takes in a sort of marked cards: before every real key ascending.
QdAutoRef<QdValueRef> FixedKey(uint32_t type) {
  QdAutoRef<QdValueRef> key;
  if (type == kSortBinary) {
    key = QdAutoRef<QdValueRef>::Retained(kQdEmptyData);
  } else if (type == kSortNumeric || type == kSortDateTime) {
    QdNumberRef number = nullptr;
    if (QdNumberCreateWithReal(-1.7976931348623157e308, &number)) key.reset(number);
  } else {
    key = QdAutoRef<QdValueRef>::Retained(kQdEmptyString);
  }
  return key;
}

// Makes the stack the default stack for the extent of the operation.
class DefaultStackScope {
 public:
  explicit DefaultStackScope(QdStack *stack) : saved_(gDefaultStack) { gDefaultStack = stack; }
  ~DefaultStackScope() {
    if (saved_.isValid()) gDefaultStack = saved_;
  }
  DefaultStackScope(const DefaultStackScope &) = delete;
  DefaultStackScope &operator=(const DefaultStackScope &) = delete;

 private:
  QdObjectHandle saved_;
};

// Holds the cards of a sort in use while their keys are made, so that a key expression (a
// script) cannot delete a card the walk has yet to reach or must put back in the ring.
class CardsInUse {
 public:
  explicit CardsInUse(const std::vector<QdCard *> &cards) {
    handles_.reserve(cards.size());
    for (QdCard *card : cards) {
      handles_.emplace_back(card);
      ++card->scriptDepth;
    }
  }
  ~CardsInUse() {
    for (QdObjectHandle &handle : handles_)
      if (handle.isValid()) --handle->scriptDepth;
  }
  CardsInUse(const CardsInUse &) = delete;
  CardsInUse &operator=(const CardsInUse &) = delete;

 private:
  std::vector<QdObjectHandle> handles_;
};

}  // namespace

bool QdStack::sortCards(QdExecContext &ctx, uint32_t direction, uint32_t type, QdExpression *key,
                        bool markedOnly) {
  if (key == nullptr) return false;
  // The cards sorted are the stack's own, not the one that shows an edited background.
  stopEditingGroup();
  if (cards == nullptr) return true;
  DefaultStackScope default_stack(this);
  QdCard *start = currentCard != nullptr ? currentCard : cards;
  std::vector<QdCard *> order;
  QdCard *card = start;
  do {
    order.push_back(card);
    card = static_cast<QdCard *>(card->getNext());
  } while (card != start);
  std::vector<QdAutoRef<QdValueRef>> keys;
  {
    CardsInUse held(order);
    ++gErrorLock;
    for (QdCard *keyed : order) {
      currentCard = keyed;
      QdAutoRef<QdValueRef> value;
      if (markedOnly && !keyed->isMarked()) {
        value = FixedKey(type);
      } else if (!ctx.evalExprAsValue(key, 0, &value)) {
        // Nothing recorded; the card sorts by an empty key.
        ctx.setStatus(kQdExecStatusNormal);
        value = QdAutoRef<QdValueRef>::Retained(kQdEmptyString);
      }
      keys.push_back(value);
    }
    --gErrorLock;
  }
  // The walk moved no card open or closed: the card shown is still the start card.
  currentCard = start;

  if (order.size() > 1 && gCardSort != nullptr) {
    std::vector<QdValueRef> values;
    for (auto &value : keys) values.push_back(value.get());
    std::vector<QdValueRef> sorted;
    gCardSort(ctx, direction, type, values.data(), uint32_t(values.size()), &sorted);
    if (sorted.size() == order.size()) {
      // The sort hands back the same values; one value can key several cards (a shared
      // constant), which then keep their order, as the sort is stable.
      std::multimap<QdValueRef, QdCard *> cards_of;
      for (size_t i = 0; i < order.size(); ++i) cards_of.emplace(values[i], order[i]);
      std::vector<QdCard *> reordered;
      for (QdValueRef value : sorted) {
        auto hit = cards_of.find(value);
        if (hit == cards_of.end()) break;
        reordered.push_back(hit->second);
        cards_of.erase(hit);
      }
      if (reordered.size() == order.size()) order.swap(reordered);
    }
  }
  QdCard *ring = nullptr;
  for (QdCard *c : order) {
    c->removeFrom(reinterpret_cast<QdListNode **>(&cards));
    c->appendTo(reinterpret_cast<QdListNode **>(&ring));
  }
  // Cards a key expression made follow the sorted ones, in the order they were made.
  while (cards != nullptr) {
    QdCard *made = cards;
    made->removeFrom(reinterpret_cast<QdListNode **>(&cards));
    made->appendTo(reinterpret_cast<QdListNode **>(&ring));
  }
  cards = ring;
  QdObjectReferencesChanged();
  goToCard(cards, true, false);
  setStateFlag(true, kQdStackStateTitleStale);
  ctx.setStatus(kQdExecStatusNormal);
  return true;
}

void QdStack::markCardsWhere(QdExecContext &ctx, QdExpression *expression, bool mark) {
  if (expression == nullptr) {
    for (QdCard *card : QdListRange<QdCard>(cards)) card->setMark(mark);
    return;
  }
  QdCard *saved = currentCard;
  ++gErrorLock;
  for (QdCard *card : QdListRange<QdCard>(cards)) {
    currentCard = card;
    bool holds = false;
    if (ctx.evalExprAsBool(expression, kExecErrorMarkNotBoolean, &holds)) {
      if (holds) card->setMark(mark);
    } else {
      // Not recorded, and the walk goes on: the card's mark stays as it was.
      ctx.setStatus(kQdExecStatusNormal);
    }
  }
  currentCard = saved;
  --gErrorLock;
}
