// Card histories: the cards the user has visited (gRecentCards, at most 32, newest first) and
// the cards pushed by push card (gPushedCards). Cards are held through weak handles, so deleted
// cards drop out.
#pragma once

#include <cstdint>

#include "engine/object/object.h"
#include "engine/stack/card.h"

class QdStack;

class QdCardHistoryEntry : public QdListNode {
 public:
  explicit QdCardHistoryEntry(QdCard *card) : card(card) {}
  QdObjectHandle card;
};

class QdCardHistory {
 public:
  static constexpr uint16_t kLimit = 32;

  QdCardHistory() = default;
  ~QdCardHistory() { clear(); }
  QdCardHistory(const QdCardHistory &) = delete;
  QdCardHistory &operator=(const QdCardHistory &) = delete;

  void add(QdCard *card);
  // Drops the entries of cards that are gone, then keeps at most the limit.
  void trim();
  void removeCard(QdCard *card);
  void removeStack(QdStack *stack);
  // The card offset entries from the current one: zero or negative towards older entries,
  // positive towards newer ones, round the ring; null when that card is gone.
  QdCard *getCard(int32_t offset) const;
  // Moves the current entry by the offset, or to the end marker (the entry the history began
  // with) or the one after it, and goes to its card; the card gone to, or null.
  QdCard *go(int32_t offset);
  QdCard *goToEnd(bool toMarker);
  // One line per card from the current one round the ring, only cards of the stack when one is
  // given: their long ids, or their short names for kQdPropertyShortName.
  bool formatList(QdStack *stack, uint32_t nameKind, QdStringRef *r_text);
  void clear();
  uint16_t getCount() const { return count_; }

  // Pushed cards: a new entry at the front; the front entry's card, taken off.
  void push(QdCard *card);
  QdCard *pop();

 private:
  void remove(QdCardHistoryEntry *entry);
  template <typename Predicate>
  void removeIf(Predicate doomed);
  QdCardHistoryEntry *step(QdCardHistoryEntry *from, int32_t offset) const;
  QdCard *goTo(QdCardHistoryEntry *entry);

  QdCardHistoryEntry *current_ = nullptr;  // the ring's head
  QdCardHistoryEntry *marker_ = nullptr;
  uint16_t count_ = 0;
};

// While set, visiting cards adds nothing to the recent cards.
extern bool gLockRecent;
extern QdCardHistory gRecentCards;
extern QdCardHistory gPushedCards;

void QdCardHistoryPush(QdCardHistory *history, QdCard *card);
// With an empty history, the current card of the default stack.
QdCard *QdCardHistoryPop(QdCardHistory *history);
