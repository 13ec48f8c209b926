// The ordered stack lists: window order by mode, the top stack, modal blocking and
// accelerators.
#include "engine/stack/open_stack_list.h"

#include <algorithm>

#include "engine/script/script.h"
#include "engine/stack/dispatch.h"
#include "engine/stack/stack_menu.h"

// Keeps stacks as handles in a front-first vector, so position is window order, and a deleted
// stack leaves a dead entry that loops skip until prune erases it. In an ordered list, add and
// reorder place a stack by its mode, and reorder then searches again for gTopStack; an unordered
// list keeps the order of adding. Blocked marks are worked out only by updateWindowEnabling, so
// isBlocked answers for the order at that call, which has to be repeated after the order changes.
// Accelerators sit in a vector of their own and fire only while their stack is listed.
QdStackList gOpenStacks(true);
QdStackList gStacksToDestroy(false);
QdObjectHandle gTopStack;
QdObjectHandle gLastTopLevelStack;
bool gRaisePalettes = true;

namespace {

QdStack *StackOf(const QdObjectHandle &handle) {
  return static_cast<QdStack *>(handle.get());
}

// The mode that orders the stack: modal when the stack owning its window is modal.
uint32_t EffectiveMode(const QdStack *stack) {
  const QdStack *owner = static_cast<const QdStack *>(stack->parentWindowStack.get());
  if (owner != nullptr && owner->getMode() == kQdStackModeModal) return kQdStackModeModal;
  return stack->getMode();
}

// A modal stack ranks above a sheet and a sheet never above a modal stack; otherwise the
// larger mode ranks above.
bool RanksAbove(uint32_t mode, uint32_t other) {
  if (mode == kQdStackModeModal && other == kQdStackModeSheet) return true;
  if (mode == kQdStackModeSheet && other == kQdStackModeModal) return false;
  // Equal modes give false, which lets reorder put a stack in front of its peers.
  return mode > other;
}

// Stacks that menus and the engine itself use are listed but not offered to scripts.
bool IsHidden(const QdStack *stack) {
  QdObject *owner = stack->parent.get();
  if (owner != nullptr && owner->getChunkType() == kQdChunkTypeButton) return true;
  return gDispatch != nullptr && gDispatch->isPanelStack(stack);
}

// The sheet belongs to the stack: the chain of the stacks owning its window reaches it.
bool SheetBelongsTo(const QdStack *sheet, const QdStack *stack) {
  for (const QdStack *owner = static_cast<const QdStack *>(sheet->parentWindowStack.get());
       owner != nullptr; owner = static_cast<const QdStack *>(owner->parentWindowStack.get())) {
    if (owner == stack) return true;
    // An owner chain that comes back to the sheet would never end.
    if (owner == sheet) break;
  }
  return false;
}

// The key folded to lower case as a character: itself below 127, the code point for the keys
// of the character range, else 0 (none).
uint32_t AcceleratorCharacter(uint32_t key) {
  uint32_t lower = QdKeyCodeToLower(key);
  if (lower < 127) return lower;
  if ((lower >> 24) == 1) return lower & 0xFFFFFF;
  return 0;
}

}  // namespace

int QdStackList::indexOf(const QdStack *stack) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].stack.refersTo(stack)) return int(i);
  return -1;
}

void QdStackList::prune() {
  std::erase_if(entries_, [](const Entry &entry) { return !entry.stack.isValid(); });
}

bool QdStackList::contains(const QdStack *stack) const {
  return indexOf(stack) >= 0;
}

bool QdStackList::isEmpty() const {
  for (const Entry &entry : entries_)
    if (entry.stack.isValid()) return false;
  return true;
}

void QdStackList::add(QdStack *stack) {
  prune();
  // A stack already listed is not added twice, but it is still placed again.
  if (indexOf(stack) < 0) entries_.push_back({stack, false});
  reorder(stack);
}

void QdStackList::remove(QdStack *stack) {
  int index = indexOf(stack);
  if (index >= 0) entries_.erase(entries_.begin() + index);
  prune();
  reorder(nullptr);
  changed = true;
}

QdStack *QdStackList::getNthStack(uint32_t n) const {
  uint32_t position = 0;
  for (const Entry &entry : entries_) {
    // Dead entries take no number, hidden ones do: with A, a menu stack and B, 2 gives null and 3
    // gives B, so null does not prove that the list has ended.
    if (!entry.stack.isValid() || ++position != n) continue;
    QdStack *stack = StackOf(entry.stack);
    return IsHidden(stack) ? nullptr : stack;
  }
  return nullptr;
}

bool QdStackList::listStacks(QdExecContext *ctx, uint32_t property, QdStringRef *r_list) const {
  QdListRef list = nullptr;
  if (!QdListCreateWithDelimiterChar('\n', &list)) return false;
  for (const Entry &entry : entries_) {
    if (!entry.stack.isValid() || IsHidden(StackOf(entry.stack))) continue;
    QdAutoRef<QdStringRef> text;
    if (!entry.stack->getPropertyAsString(ctx, 0, property, true, &text) ||
        !QdListAppend(list, text)) {
      // Only the failing path releases the list by hand; the copy below releases it itself.
      QdValueRelease(list);
      return false;
    }
  }
  return QdListCopyAsStringAndRelease(list, r_list);
}

void QdStackList::reorder(QdStack *stack) {
  if (!ordered_ || entries_.empty()) return;
  int own = stack != nullptr ? indexOf(stack) : -1;
  if (own >= 0) {
    uint32_t mode = EffectiveMode(stack);
    uint32_t lowest = gRaisePalettes ? kQdStackModePalette : kQdStackModeModal;
    int above = -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
      QdStack *other = StackOf(entries_[i].stack);
      if (other == nullptr || int(i) == own) continue;
      // The last match wins, so above ends as the backmost stack that outranks this one.
      if (other->getMode() >= lowest && RanksAbove(EffectiveMode(other), mode)) above = int(i);
    }
    Entry moved = entries_[size_t(own)];
    entries_.erase(entries_.begin() + own);
    // Erasing shifts later entries down by one. With own 0 and above 2, above becomes 1 and the
    // stack lands at index 2; with no match above is -1 and it lands at the front.
    if (above > own) --above;
    entries_.insert(entries_.begin() + (above + 1), moved);
  }
  findTopStack();
}

void QdStackList::findTopStack() {
  gTopStack.reset();
  // The mode is the outer loop, so a stack of a lower mode wins even when it lies behind others,
  // and list order decides only within one mode. Visibility is not considered.
  for (uint32_t mode = 1; mode <= 15; ++mode) {
    for (const Entry &entry : entries_) {
      QdStack *stack = StackOf(entry.stack);
      if (stack != nullptr && stack->getMode() == mode &&
          !stack->getStateFlag(kQdStackStateBeingDeleted)) {
        gTopStack = stack;
        return;
      }
    }
  }
}

void QdStackList::updateWindowEnabling(QdStack *excluded) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    QdStack *stack = StackOf(entries_[i].stack);
    if (stack == nullptr) continue;
    bool blocked = false;
    // Only entries in front of i can block it: a visible modal stack ahead of A and B blocks both,
    // but neither of them can block it.
    for (size_t j = i; j-- > 0 && !blocked;) {
      QdStack *front = StackOf(entries_[j].stack);
      if (front == nullptr || front == excluded || !front->getFlag(kQdObjectFlagVisible)) continue;
      const QdStack *owner = static_cast<const QdStack *>(front->parentWindowStack.get());
      blocked = front->getMode() == kQdStackModeModal ||
                (owner != nullptr && owner->getMode() == kQdStackModeModal) ||
                (front->getMode() == kQdStackModeSheet && SheetBelongsTo(front, stack));
    }
    entries_[i].blocked = blocked;
  }
}

bool QdStackList::isBlocked(const QdStack *stack) const {
  int index = indexOf(stack);
  return index >= 0 && entries_[size_t(index)].blocked;
}

QdStack *QdStackList::raisePalettes(QdStack *stack) {
  uint32_t mode = stack != nullptr ? stack->getMode() : kQdStackModeTopLevelEditable;
  if (!ordered_ || entries_.empty() || !gRaisePalettes || mode > kQdStackModeModeless)
    return nullptr;
  auto raised = [](const Entry &entry) {
    QdStack *listed = StackOf(entry.stack);
    return listed != nullptr && listed->getFlag(kQdObjectFlagVisible) &&
           listed->getMode() > kQdStackModeModeless;
  };
  QdStack *behind = nullptr;
  // Overwriting on each hit leaves the backmost raised stack. The partition keeps the order within
  // both groups, so A, P1, B, P2 becomes P1, P2, A, B and the answer is P2.
  for (const Entry &entry : entries_)
    if (raised(entry)) behind = StackOf(entry.stack);
  std::stable_partition(entries_.begin(), entries_.end(), raised);
  return behind;
}

void QdStackList::restartIdleMessages() {
  for (const Entry &entry : entries_) {
    QdStack *stack = StackOf(entry.stack);
    if (stack == nullptr) continue;
    for (QdObject *object :
         {static_cast<QdObject *>(stack), static_cast<QdObject *>(stack->currentCard)}) {
      if (object == nullptr) continue;
      gScreenServices->cancelPendingMessage(object, gNameIdle, nullptr);
      gScreenServices->scheduleIdle(object);
    }
  }
}

void QdStackList::refreshFonts() {
  // A redraw may change the list: walk a copy, and skip a stack that went in the while.
  std::vector<QdObjectHandle> stacks;
  for (const Entry &entry : entries_) stacks.push_back(entry.stack);
  for (const QdObjectHandle &stack : stacks)
    if (stack.isValid()) StackOf(stack)->refreshFonts();
}

std::vector<QdStack *> QdStackList::getStacksBackToFront() const {
  // These plain pointers hold only until a stack is deleted; wrap them in handles to keep them
  // longer.
  std::vector<QdStack *> stacks;
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry)
    if (entry->stack.isValid()) stacks.push_back(static_cast<QdStack *>(entry->stack.get()));
  return stacks;
}

void QdStackList::closeAll() {
  prune();
  while (!entries_.empty()) {
    // A copy of the handle, since closing can erase the entry it came from.
    QdObjectHandle first = entries_.front().stack;
    if (first.isValid()) first->close();
    // Closing takes the stack off the list; one that stays is dropped so the loop ends.
    if (!entries_.empty() && entries_.front().stack.refersTo(first.get()))
      entries_.erase(entries_.begin());
    prune();
  }
}

void QdStackList::destroyAll() {
  ++gErrorLock;
  bool saved = gEngineSettings.lockMessages;
  gEngineSettings.lockMessages = true;
  std::vector<Entry> entries;
  // The swap empties the list first, so removals made while stacks are deleted cannot disturb this
  // loop. A stack that refuses deletion is no longer listed either.
  entries.swap(entries_);
  for (Entry &entry : entries) {
    QdObject *stack = entry.stack.get();
    if (stack != nullptr && stack->deleteObject(false)) stack->scheduleDeletion(false);
  }
  gEngineSettings.lockMessages = saved;
  --gErrorLock;
}

void QdStackList::addAccelerator(QdObject *button, QdStack *stack, uint32_t key,
                                 uint8_t modifiers) {
  accelerators_.push_back({key, modifiers, button, stack});
}

void QdStackList::removeAccelerators(QdObject *button, QdStack *stack) {
  for (size_t i = 0; i < accelerators_.size();) {
    const QdAccelerator &entry = accelerators_[i];
    // The match is worked out before the erase, which invalidates entry. Entries whose button is
    // gone are erased in passing, but with a stack given the walk ends at its first match and
    // leaves the rest untouched.
    bool match = entry.button.refersTo(button) && (stack == nullptr || entry.stack.refersTo(stack));
    if (!match && entry.button.isValid()) {
      ++i;
      continue;
    }
    accelerators_.erase(accelerators_.begin() + long(i));
    if (match && stack != nullptr) return;
  }
}

void QdStackList::changeAccelerator(QdObject *button, uint32_t key, uint8_t modifiers) {
  for (QdAccelerator &entry : accelerators_) {
    // Only the button's first entry changes; a button with none gets one under its own stack.
    if (entry.button.refersTo(button)) {
      entry.key = key;
      entry.modifiers = modifiers;
      return;
    }
  }
  QdObjectHandle stack = button->getStack();
  accelerators_.push_back({key, modifiers, button, stack});
}

bool QdStackList::handleAccelerator(uint32_t key, uint32_t modifiers) {
  uint32_t character = AcceleratorCharacter(key);
  // Shift picks the character of other keys, so it counts only for letters and for keys
  // without a character.
  bool letter = character >= 'a' && character <= 'z';
  // So '?' typed with Shift matches an accelerator stored without it, while 'a' with Shift needs
  // one stored with Shift.
  uint32_t compared = letter || character == 0
                          ? uint32_t{kQdModifierShift} | kQdModifierCommand | kQdModifierOption
                          : kQdModifierCommand | kQdModifierOption;
  uint32_t wanted = modifiers & compared;
  for (const QdAccelerator &entry : accelerators_) {
    if (!entry.button.isValid() || (entry.modifiers & compared) != wanted) continue;
    // Keys without a character share the value 0, so they are told apart by their raw code.
    if (AcceleratorCharacter(entry.key) != character || (character == 0 && entry.key != key))
      continue;
    QdStack *stack = StackOf(entry.stack);
    if (stack == nullptr || !contains(stack)) continue;
    const uint32_t saved_modifiers = gModifierState;
    // The button sees only the modifiers that were compared. If it declines, the state is restored
    // and the search goes on; after a success the state stays as set here.
    gModifierState = wanted;
    if (gMenuItemServices->activateButton(entry.button.get(), key)) return true;
    gModifierState = saved_modifiers;
  }
  return false;
}

void QdStackListForgetStack(QdStack *stack) {
  if (gTopStack.refersTo(stack)) {
    // Cleared by hand because reorder returns early on an empty list and would leave the handle as
    // it was.
    gTopStack.reset();
    gOpenStacks.reorder(nullptr);
  }
  // The order matters: gTopStack is settled before it is used as the replacement here, and the
  // default stack then follows the result.
  if (gLastTopLevelStack.refersTo(stack)) gLastTopLevelStack = gTopStack;
  if (gDefaultStack.refersTo(stack) && !gDefaultStack.refersTo(gLastTopLevelStack.get()))
    gDefaultStack = gLastTopLevelStack;
}
