// Navigation routines: the go core with its window mode and visibility, the recent and pushed
// card histories, and stacks read from data for go.
#include "engine/commands/exec_navigation.h"
#include "engine/object/object.h"

#include "engine/exec/exec.h"

namespace {

enum : uint16_t {
  kExecErrorGoWindow = 229,
  kExecErrorGoMenu = 230,
};

QdStack *StackOfCard(QdCard *card) {
  return card != nullptr ? card->getStackObject() : nullptr;
}

// The stack whose window a go relates to: the default stack when it is open and visible, else
// the card's own stack. The topmost open stack comes with the open-stack list.
QdStack *ReferenceStack(QdStack *target) {
  QdStack *stack = QdStackGetDefault();
  if (stack != nullptr && stack->getOpenCount() != 0 && stack->isVisible(false)) return stack;
  return target;
}

QdStack *RunningStack(QdExecContext &ctx) {
  QdObject *object = ctx.getObject();
  while (object != nullptr && object->getChunkType() != kQdChunkTypeStack)
    object = object->getOwner();
  return static_cast<QdStack *>(object);
}

// Goes to the card and opens its stack in the mode; false when either failed.
bool GoAndOpen(QdStack *stack, QdCard *card, QdStackMode mode, QdStack *parent) {
  QdObjectHandle held(stack);
  if (stack->goToCard(card, true, true) == 0 || !held.isValid()) return false;
  return stack->openWindow(stack->rect, mode, parent, 0, 0) != 0;
}

void GoCore(QdExecContext &ctx, QdCard *card, QdStringRef window, uint32_t mode, bool inThisWindow,
            uint32_t visibility) {
  if (card == nullptr) {
    QdExecInterfaceSetResultWhenEmpty("No such card");
    return;
  }
  QdStack *stack = StackOfCard(card);
  if (stack == nullptr) return;
  // Menus show under a button's mouse tracking, which needs a display and a button class.
  if (mode >= 7 && mode <= 9) {
    ctx.throwError(kExecErrorGoMenu);
    return;
  }
  QdStack *running = RunningStack(ctx);
  QdStack *parent =
      running != nullptr && running->getOpenCount() != 0 ? running : ReferenceStack(stack);
  uint32_t effective = mode;
  if (mode == kQdStackModeDefault && window == nullptr && !inThisWindow &&
      (stack->flags & kQdStackFlagStyleMask) != 0)
    effective = (stack->flags & kQdStackFlagStyleMask) + 2;
  // A dialog, palette or other window above the document modes starts on an unlocked screen.
  if (window == nullptr && !inThisWindow && mode != kQdStackModeDefault &&
      effective > kQdStackModeTopLevel)
    QdRedrawResetScreenLock();
  if (window != nullptr) {
    QdStack *other =
        QdStackFindByName(running != nullptr ? running : stack, window);
    if (other == nullptr || other->getOpenCount() == 0 || other->getMode() == kQdStackModeModal ||
        other->getMode() == kQdStackModeSheet) {
      ctx.throwError(kExecErrorGoWindow);
      return;
    }
  }
  if (parent == stack && (effective == kQdStackModeSheet || effective == kQdStackModeDrawer)) {
    ctx.throwError(kExecErrorGoWindow);
    return;
  }
  if (visibility != kQdGoVisibilityUnchanged)
    stack->setFlag(visibility == kQdGoVisibilityVisible, kQdObjectFlagVisible);
  QdObjectHandle held(stack);
  bool attached = effective == kQdStackModeSheet || effective == kQdStackModeDrawer;
  // The debugger sees the go's context while the card messages run.
  bool pushed = gDebugContextCount < kQdDebugContextLimit;
  if (pushed) gDebugContexts[gDebugContextCount++] = &ctx;
  bool ok = GoAndOpen(stack, card, QdStackMode(effective), attached ? parent : nullptr);
  if (pushed) gDebugContexts[--gDebugContextCount] = nullptr;
  if (held.isValid()) {
    QdStackMode now = stack->getMode();
    if (now == kQdStackModeTopLevelEditable || now == kQdStackModeTopLevel) gDefaultStack = stack;
  }
  if (!ok) ctx.setStatus(kQdExecStatusError);
}

// The sort of card keys: the execution library's stable sort of values.
void SortCardKeys(QdExecContext &ctx, uint32_t direction, uint32_t type, const QdValueRef *values,
                  uint32_t count, std::vector<QdValueRef> *r_sorted) {
  QdExecStringsSortValues(ctx, direction, type, values, count, r_sorted);
}

}  // namespace

void QdExecInterfaceGoCard(QdExecContext &ctx, QdCard *card, uint32_t mode, uint32_t visibility,
                           bool inThisWindow) {
  GoCore(ctx, card, nullptr, mode, inThisWindow, visibility);
}

void QdExecInterfaceGoCardInWindow(QdExecContext &ctx, QdCard *card, QdStringRef window,
                                   uint32_t visibility, bool inThisWindow) {
  GoCore(ctx, card, window, kQdStackModeModeless, inThisWindow, visibility);
}

void QdExecInterfaceGoHome(QdExecContext &ctx, QdCard *card) {
  QdStack *current = QdStackGetDefault();
  if (card != nullptr && current != nullptr && current != StackOfCard(card)) {
    QdObjectHandle held(current);
    current->close();
    if (held.isValid()) current->scheduleDestruction();
  }
  GoCore(ctx, card, nullptr, kQdStackModeDefault, false, kQdGoVisibilityUnchanged);
}

// The history goes to the card and opens its stack; a card it cannot reach changes nothing.
void QdExecInterfaceGoBack(QdExecContext &ctx) {
  (void)ctx;
  gRecentCards.go(-1);
}

void QdExecInterfaceGoRecent(QdExecContext &ctx, bool forward, double count) {
  // Truncated toward zero, and held to what a history of 32 cards can step.
  double steps = count < 0 ? -count : count;
  int32_t n = steps > 1000 ? 1000 : int32_t(steps);
  if (count < 0) n = -n;
  (void)ctx;
  gRecentCards.go(forward ? n : -n);
}

void QdExecInterfaceGoRecentEnd(QdExecContext &ctx, bool start) {
  (void)ctx;
  gRecentCards.goToEnd(start);
}

void QdExecInterfacePushCard(QdExecContext &ctx, QdCard *card) {
  (void)ctx;
  QdCardHistoryPush(&gPushedCards, card);
}

void QdExecInterfacePushCurrentCard(QdExecContext &ctx) {
  QdStack *stack = QdStackGetDefault();
  if (stack != nullptr) QdExecInterfacePushCard(ctx, stack->currentCard);
}

void QdExecInterfacePushRecentCard(QdExecContext &ctx) {
  QdExecInterfacePushCard(ctx, gRecentCards.getCard(-1));
}

void QdExecInterfacePopCard(QdExecContext &ctx) {
  QdCard *card = QdCardHistoryPop(&gPushedCards);
  QdStack *stack = StackOfCard(card);
  if (stack == nullptr) return;
  gDefaultStack = stack;
  QdObjectHandle held(stack);
  bool ok = stack->goToCard(card, true, false) != 0 && held.isValid() &&
            stack->openWindow(stack->rect, kQdStackModeDefault, nullptr, 0, 0) != 0;
  if (!ok) ctx.setStatus(kQdExecStatusError);
}

void QdExecInterfacePopCardInto(QdExecContext &ctx, QdStringRef *r_id) {
  (void)ctx;
  *r_id = nullptr;
  QdCard *card = QdCardHistoryPop(&gPushedCards);
  if (card != nullptr) card->formatName(kQdPropertyLongId, r_id);
}

void QdExecInterfaceShowCards(QdExecContext &ctx, uint32_t count) {
  (void)ctx;
  QdStack *stack = QdStackGetDefault();
  // The walk counts in 16 bits; a longer show flips in rounds.
  while (stack != nullptr && count != 0) {
    uint16_t round = count > 0xFFFF ? 0xFFFF : uint16_t(count);
    if (!stack->goForwardCards(round)) return;
    count -= round;
  }
}

void QdExecInterfaceShowAllCards(QdExecContext &ctx) {
  QdStack *stack = QdStackGetDefault();
  if (stack != nullptr) QdExecInterfaceShowCards(ctx, stack->countCards());
}

void QdExecInterfaceShowMarkedCards(QdExecContext &ctx) {
  QdStack *stack = QdStackGetDefault();
  if (stack == nullptr) return;
  stack->setMarkedOnly(true);
  QdExecInterfaceShowCards(ctx, stack->getCardNumber(nullptr));
  stack->setMarkedOnly(false);
}

QdStack *QdExecInterfaceBuildStackFromString(QdExecContext &ctx, QdStringRef string) {
  if (!QdSecureCheckNetwork(ctx.getLine(), ctx.getColumn())) {
    ctx.setStatus(kQdExecStatusError);
    return nullptr;
  }
  QdObjectPtr built;
  if (gChunkObjectLookup == nullptr ||
      !gChunkObjectLookup->buildStackFromText(ctx, string, true, built) ||
      built.object == nullptr || built.object->getChunkType() != kQdChunkTypeStack)
    return nullptr;
  // The reader marks a stack it read as untrusted data; a stack already loaded under that name,
  // which the new one gave way to, keeps its own origin and trust.
  return static_cast<QdStack *>(built.object);
}

void QdExecInterfaceSetResultWhenEmpty(const char *text) {
  if (QdVariableIsEmpty(gResult)) QdResultSetCStringCopy(text);
}

void QdExecNavigationInitialize() {
  gCardSort = SortCardKeys;
}
