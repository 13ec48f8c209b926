// The routines behind the navigation statements: go to a card (opening its stack in a window
// mode), through the recent cards, push and pop card, and reading a stack from data. The
// syntax classes resolve stack and card; these decide what surrounds the card change.
#pragma once

#include "engine/script/script.h"
#include "engine/stack/stack.h"

// Visibility asked by go: leave the stack's visible flag, or make it visible or invisible.
enum : uint32_t {
  kQdGoVisibilityUnchanged = 0,
  kQdGoVisibilityVisible = 1,
  kQdGoVisibilityInvisible = 2,
};

// A null card leaves "No such card" in an empty result and is no error.
void QdExecInterfaceGoCard(QdExecContext &ctx, QdCard *card, uint32_t mode, uint32_t visibility,
                           bool inThisWindow);
// Headless there is no window to take over: the named window must be an open stack (else error
// 229), and the card's stack opens on its own.
void QdExecInterfaceGoCardInWindow(QdExecContext &ctx, QdCard *card, QdStringRef window,
                                   uint32_t visibility, bool inThisWindow);
// The card of the home stack (the dispatcher's first): another default stack is closed first,
// and goes to the stacks to destroy when it asks for that; the home stack keeps its mode.
void QdExecInterfaceGoHome(QdExecContext &ctx, QdCard *card);
void QdExecInterfaceGoBack(QdExecContext &ctx);
void QdExecInterfaceGoRecent(QdExecContext &ctx, bool forward, double count);
void QdExecInterfaceGoRecentEnd(QdExecContext &ctx, bool start);
void QdExecInterfacePushCard(QdExecContext &ctx, QdCard *card);
void QdExecInterfacePushCurrentCard(QdExecContext &ctx);
void QdExecInterfacePushRecentCard(QdExecContext &ctx);
void QdExecInterfacePopCard(QdExecContext &ctx);
// The popped card's long id, without going there; null when no card could be popped.
void QdExecInterfacePopCardInto(QdExecContext &ctx, QdStringRef *r_id);

// Show cards: flips through all cards of the default stack, its marked cards, or that many
// cards, each step a full card change; the abort key stops the flipping with error 488.
void QdExecInterfaceShowAllCards(QdExecContext &ctx);
void QdExecInterfaceShowMarkedCards(QdExecContext &ctx);
void QdExecInterfaceShowCards(QdExecContext &ctx, uint32_t count);

// A stack read from stack data or a url's content. Such a stack comes from outside: the
// network category must allow it (else its error is added and the answer is null), and it is
// read untrusted, so it loads no externals and opens without its opening messages unless no
// security category is denied.
QdStack *QdExecInterfaceBuildStackFromString(QdExecContext &ctx, QdStringRef string);

// A failed look-up's message goes into the result only when nothing else is there.
void QdExecInterfaceSetResultWhenEmpty(const char *text);

// Installs the sort the stacks use to order cards.
void QdExecNavigationInitialize();
