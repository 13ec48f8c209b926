// The recent and pushed cards: a ring of weak card handles in which next leads from newer to
// older entries.
#include "engine/stack/card_history.h"

#include <vector>

#include "engine/stack/dispatch.h"
#include "engine/stack/stack_object.h"

// Keeps cards in rings of handles, with current_ as the head and marker_ as a second reference
// point for jumps to an end. Entries do not keep their cards alive, so trim drops those whose card
// is gone before most operations walk the ring. The add method records visits, skipping repeats
// and anything that arrives while gLockRecent is set, whereas push and pop use the same ring as a
// plain stack. All removal goes through remove, which keeps current_, marker_ and count_ in
// agreement.
bool gLockRecent = false;
QdCardHistory gRecentCards;
QdCardHistory gPushedCards;

namespace {

QdCard *CardOf(const QdCardHistoryEntry *entry) {
  return entry != nullptr ? static_cast<QdCard *>(entry->card.get()) : nullptr;
}

QdStack *StackOf(QdCard *card) {
  return card != nullptr ? card->getStackObject() : nullptr;
}

}  // namespace

void QdCardHistory::remove(QdCardHistoryEntry *entry) {
  // In a ring of one, next is the entry itself; null is used instead so that marker_ never points
  // to the deleted entry.
  QdListNode *following = entry->getNext() != entry ? entry->getNext() : nullptr;
  if (marker_ == entry) marker_ = static_cast<QdCardHistoryEntry *>(following);
  entry->removeFrom(reinterpret_cast<QdListNode **>(&current_));
  delete entry;
  --count_;
}

template <typename Predicate>
void QdCardHistory::removeIf(Predicate doomed) {
  // The entries are collected first because remove deletes nodes, which would break a walk still
  // in progress on the ring.
  std::vector<QdCardHistoryEntry *> entries;
  for (QdCardHistoryEntry *entry : QdListRange<QdCardHistoryEntry>(current_))
    entries.push_back(entry);
  for (QdCardHistoryEntry *entry : entries)
    if (doomed(CardOf(entry))) remove(entry);
}

void QdCardHistory::trim() {
  removeIf([](QdCard *card) { return card == nullptr; });
  while (count_ > kLimit) {
    // The ring closes on itself, so the node before the head is the last one reached through next.
    QdCardHistoryEntry *oldest = static_cast<QdCardHistoryEntry *>(current_->getPrev());
    if (oldest == current_) break;
    remove(oldest);
  }
}

void QdCardHistory::add(QdCard *card) {
  trim();
  // Only the current entry is compared, so visiting A, B, A records three entries while A, A
  // records one. Trimming beforehand keeps a dead entry from being taken for the current one.
  if (card == nullptr || gLockRecent || (current_ != nullptr && CardOf(current_) == card)) return;
  uint16_t before = count_;
  QdCardHistoryEntry *entry = new QdCardHistoryEntry(card);
  // Inserted before the current entry as the ring's new head: next leads to older entries.
  entry->insertAtFront(reinterpret_cast<QdListNode **>(&current_));
  if (marker_ == nullptr) marker_ = entry;
  ++count_;
  if (before > kLimit) trim();
}

void QdCardHistory::removeCard(QdCard *card) {
  removeIf([card](QdCard *held) { return held == nullptr || held == card; });
}

// Cards are matched by the stack they report at the time of the call, so this has to run while
// they still belong to it.
void QdCardHistory::removeStack(QdStack *stack) {
  removeIf([stack](QdCard *held) { return held == nullptr || StackOf(held) == stack; });
}

// Negative offsets go to older entries, positive ones to newer, wrapping at either end. With C
// current and B, A behind it, -1 gives B, -3 gives C again and 1 wraps to A. The entry passed in
// must not be null.
QdCardHistoryEntry *QdCardHistory::step(QdCardHistoryEntry *from, int32_t offset) const {
  QdListNode *node = from;
  for (; offset < 0; ++offset) node = node->getNext();
  for (; offset > 0; --offset) node = node->getPrev();
  return static_cast<QdCardHistoryEntry *>(node);
}

// Does not trim, so entries of deleted cards still count as steps and yield null.
QdCard *QdCardHistory::getCard(int32_t offset) const {
  return current_ != nullptr ? CardOf(step(current_, offset)) : nullptr;
}

QdCard *QdCardHistory::goTo(QdCardHistoryEntry *entry) {
  current_ = entry;  // the ring keeps its order; only the current entry moves
  QdCard *card = CardOf(entry);
  QdStack *stack = StackOf(card);
  if (stack == nullptr) return nullptr;
  // A stack marked for it (imported stacks are) closes when the history leaves it.
  QdObject *held = gDefaultStack.get();
  QdStack *leaving = held != nullptr && held->getChunkType() == kQdChunkTypeStack
                         ? static_cast<QdStack *>(held)
                         : nullptr;
  if (leaving != nullptr && leaving != stack && leaving->isHcStack()) {
    // Closing the other stack can delete the target card, so it is held by a handle and both card
    // and stack are looked up again afterwards.
    QdObjectHandle kept(card);
    leaving->close();
    card = static_cast<QdCard *>(kept.get());
    stack = StackOf(card);
    if (stack == nullptr) return nullptr;
  }
  // Going back through the history must not add to it, hence no recording here.
  stack->goToCard(card, false, false);
  stack->openWindow(stack->rect, kQdStackModeDefault, nullptr, 0, 0);
  gDefaultStack = stack;
  return card;
}

QdCard *QdCardHistory::go(int32_t offset) {
  trim();
  return current_ != nullptr ? goTo(step(current_, offset)) : nullptr;
}

QdCard *QdCardHistory::goToEnd(bool toMarker) {
  trim();
  if (marker_ == nullptr) return nullptr;
  // After adding A, B, C with no moves or removals between, marker_ is A, and its next wraps round
  // to C.
  return goTo(toMarker ? marker_ : static_cast<QdCardHistoryEntry *>(marker_->getNext()));
}

// Writes one line per card starting at current_, without a trailing newline; a null stack lists
// the cards of all stacks. On failure r_text is left untouched, on success the caller owns the
// string.
bool QdCardHistory::formatList(QdStack *stack, uint32_t nameKind, QdStringRef *r_text) {
  trim();
  QdAutoRef<QdStringRef> text;
  if (!QdStringCreateMutable(0, &text)) return false;
  bool first = true;
  for (QdCardHistoryEntry *entry : QdListRange<QdCardHistoryEntry>(current_)) {
    QdCard *card = CardOf(entry);
    if (card == nullptr || (stack != nullptr && StackOf(card) != stack)) continue;
    QdAutoRef<QdStringRef> line;
    // Any kind other than the short name is listed by long id.
    uint32_t property = nameKind == kQdPropertyShortName ? kQdPropertyShortName : kQdPropertyLongId;
    if (!card->formatName(property, &line) ||
        !QdStringAppendFormat(text, first ? "%@" : "\n%@", line.get()))
      return false;
    first = false;
  }
  *r_text = text.take();
  return true;
}

void QdCardHistory::clear() {
  while (current_ != nullptr) remove(current_);
  marker_ = nullptr;
  count_ = 0;
}

// Unlike add, this accepts repeats, ignores gLockRecent and kLimit, and leaves marker_ alone.
void QdCardHistory::push(QdCard *card) {
  if (card == nullptr) return;
  QdCardHistoryEntry *entry = new QdCardHistoryEntry(card);
  entry->insertAtFront(reinterpret_cast<QdListNode **>(&current_));
  ++count_;
}

QdCard *QdCardHistory::pop() {
  if (current_ == nullptr) return nullptr;
  // Read before remove deletes the entry. The result is null if the card was deleted since it was
  // pushed, and the entry is used up all the same.
  QdCard *card = CardOf(current_);
  remove(current_);
  return card;
}

void QdCardHistoryPush(QdCardHistory *history, QdCard *card) {
  history->push(card);
}

// The fallback applies only to an empty history; a popped entry whose card is gone still returns
// null.
QdCard *QdCardHistoryPop(QdCardHistory *history) {
  if (history->getCount() == 0) {
    // Nothing pushed: the dispatcher's first stack's current card (the default stack's while
    // there is no dispatcher).
    QdObject *stack = gDispatch != nullptr ? gDispatch->getStacks() : gDefaultStack.get();
    return stack != nullptr && stack->getChunkType() == kQdChunkTypeStack
               ? static_cast<QdStack *>(stack)->currentCard
               : nullptr;
  }
  return history->pop();
}
