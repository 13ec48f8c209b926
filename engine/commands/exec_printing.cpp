// The printing routines the print statement and the open, close, cancel and reset printing
// commands call (see exec_printing.h). Card printing checks secure mode and that the stack is
// open, clears the result and shows the busy cursor while the printer works; the printer puts
// "Cancel" or its failure into the result when a job ends badly.
#include "engine/commands/exec_printing.h"

#include <string>

#include "engine/app/app.h"
#include "engine/stack/stack.h"
#include "foundation/api/auto_ref.h"
#include "platform/linux-system/linux_system.h"

namespace {

enum : uint16_t {
  kErrorStackNotOpen = 411,
  kErrorCreatePrinter = 709,
};

std::string Utf8Of(QdStringRef text) {
  return QdOsNativePathOf(text);
}

QdStack *DefaultStack() {
  return static_cast<QdStack *>(gDefaultStack.get());
}

QdCard *CardOrCurrent(QdCard *card) {
  if (card != nullptr) return card;
  QdStack *stack = DefaultStack();
  return stack != nullptr ? stack->currentCard : nullptr;
}

QdStack *StackOfCard(QdCard *card) {
  return card != nullptr ? static_cast<QdStack *>(card->getStack().get()) : nullptr;
}

// The printer every routine addresses; the system printer is made when first needed.
QdPrinter *Current() {
  return QdPrinterGetCurrent();
}

// Runs before any card or break is printed; false when printing must not go on.
bool Prepare(QdExecContext &ctx, QdStack *stack) {
  if (!ctx.ensurePrintingAllowed()) return false;
  if (stack == nullptr || !stack->hasWindow()) {
    ctx.throwError(kErrorStackNotOpen);
    return false;
  }
  if (Current() == nullptr) {
    QdResultSetCString("printing failed");
    return false;
  }
  QdResultClear();
  QdCursorSetBusy();
  return true;
}

// The area between two points, in card coordinates.
QdRectangle AreaOf(QdPoint from, QdPoint to) {
  return {from.x, from.y, uint16_t(to.x - from.x), uint16_t(to.y - from.y)};
}

void PrintCards(QdExecContext &ctx, QdStack *stack, bool markedOnly, const QdRectangle *area) {
  if (stack == nullptr) stack = DefaultStack();
  if (!Prepare(ctx, stack)) return;
  gPrinter->printCardsOfStack(stack, markedOnly, area);
  QdCursorClearBusy();
}

void PrintCard(QdExecContext &ctx, QdCard *card, const QdRectangle *area,
               const QdRectangle *page) {
  card = CardOrCurrent(card);
  if (!Prepare(ctx, StackOfCard(card))) return;
  const QdRectangle whole = card->getRectangle(false);
  if (page != nullptr)
    gPrinter->printCardInto(card, area != nullptr ? *area : whole, *page);
  else
    gPrinter->printCard(card, area);
  QdCursorClearBusy();
}

void PrintSome(QdExecContext &ctx, int32_t count, const QdRectangle *area) {
  QdStack *stack = DefaultStack();
  if (!Prepare(ctx, stack)) return;
  if (count > 0) gPrinter->printCards(stack, uint32_t(count), area);
  QdCursorClearBusy();
}

// Anchors, links and bookmarks only need printing to be allowed.
bool MarkAllowed(QdExecContext &ctx) {
  return ctx.ensurePrintingAllowed() && Current() != nullptr;
}

// A custom printer lives only for its job: afterwards the system printer is current again. Levels
// of its job still open are ended first, so that what was printed is written out (or, after a
// cancel, removed) rather than dropped with the printer.
void FallBackToSystemPrinter() {
  if (gPrinter == gSystemPrinter) return;
  while (gPrinter->getJobLevel() > 0) gPrinter->endJob();
  gPrinter->finalize();
  delete gPrinter;
  gPrinter = gSystemPrinter;
}

}  // namespace

void QdExecPrintingPrintBreak(QdExecContext &ctx) {
  if (!Prepare(ctx, DefaultStack())) return;
  gPrinter->printBreak();
  QdCursorClearBusy();
}

void QdExecPrintingPrintAllCards(QdExecContext &ctx, QdStack *stack, bool markedOnly) {
  PrintCards(ctx, stack, markedOnly, nullptr);
}

void QdExecPrintingPrintRectOfAllCards(QdExecContext &ctx, QdStack *stack, bool markedOnly,
                                       QdPoint from, QdPoint to) {
  const QdRectangle area = AreaOf(from, to);
  PrintCards(ctx, stack, markedOnly, &area);
}

void QdExecPrintingPrintCard(QdExecContext &ctx, QdCard *card) {
  PrintCard(ctx, card, nullptr, nullptr);
}

void QdExecPrintingPrintRectOfCard(QdExecContext &ctx, QdCard *card, QdPoint from, QdPoint to) {
  const QdRectangle area = AreaOf(from, to);
  PrintCard(ctx, card, &area, nullptr);
}

void QdExecPrintingPrintCardIntoRect(QdExecContext &ctx, QdCard *card, QdRectangle page) {
  PrintCard(ctx, card, nullptr, &page);
}

void QdExecPrintingPrintRectOfCardIntoRect(QdExecContext &ctx, QdCard *card, QdPoint from,
                                           QdPoint to, QdRectangle page) {
  const QdRectangle area = AreaOf(from, to);
  PrintCard(ctx, card, &area, &page);
}

void QdExecPrintingPrintSomeCards(QdExecContext &ctx, int32_t count) {
  PrintSome(ctx, count, nullptr);
}

void QdExecPrintingPrintRectOfSomeCards(QdExecContext &ctx, int32_t count, QdPoint from,
                                        QdPoint to) {
  const QdRectangle area = AreaOf(from, to);
  PrintSome(ctx, count, &area);
}

void QdExecPrintingPrintAnchor(QdExecContext &ctx, QdStringRef name, QdPoint at) {
  if (!MarkAllowed(ctx)) return;
  gPrinter->printAnchor(Utf8Of(name).c_str(), at.x, at.y);
}

void QdExecPrintingPrintLink(QdExecContext &ctx, int32_t kind, QdStringRef target,
                             QdRectangle area) {
  if (!MarkAllowed(ctx)) return;
  gPrinter->printLink(Utf8Of(target).c_str(), area, kind);
}

void QdExecPrintingPrintBookmark(QdExecContext &ctx, QdStringRef title, uint32_t level,
                                 QdPoint at, bool initiallyClosed) {
  if (!MarkAllowed(ctx)) return;
  gPrinter->printBookmark(Utf8Of(title).c_str(), at.x, at.y, level, initiallyClosed);
}

void QdExecPrintingPrintUnicodeBookmark(QdExecContext &ctx, QdDataRef title, uint32_t level,
                                        QdPoint at, bool initiallyClosed) {
  QdAutoRef<QdStringRef> text;
  if (!QdStringCreateWithBytes(QdDataGetBytePtr(title), QdDataGetLength(title),
                               kQdStringEncodingUTF16, false, &text)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdExecPrintingPrintBookmark(ctx, text, level, at, initiallyClosed);
}

void QdExecPrintingOpenPrinting(QdExecContext &ctx) {
  if (!MarkAllowed(ctx)) return;
  gPrinter->beginJob();
}

void QdExecPrintingOpenPrintingWithDialog(QdExecContext &ctx, bool asSheet) {
  if (Current() == nullptr) return;
  // A dialog that could not open counts as a refusal, as a cancelled one does.
  if (gPrinter->showPrinterDialog(asSheet, QdModeGetDialogOwnerWindow()) != 0) {
    QdResultSetCString("Cancel");
    return;
  }
  QdResultClear();
  if (ctx.ensurePrintingAllowed()) gPrinter->beginJob();
}

void QdExecPrintingOpenPrintingToDestination(QdExecContext &ctx, QdStringRef type,
                                             QdStringRef path, QdArrayRef options) {
  QdPrintOptions list;
  if (options != nullptr) {
    uintptr_t at = 0;
    QdNameRef key = nullptr;
    QdValueRef value = nullptr;
    while (QdArrayIterate(options, &at, &key, &value)) {
      QdAutoRef<QdStringRef> text;
      if (!ctx.convertToString(value, &text)) {
        ctx.setStatus(kQdExecStatusError);
        return;
      }
      list.emplace_back(Utf8Of(QdNameGetString(key)), Utf8Of(text));
    }
  }
  QdAutoRef<QdStringRef> resolved;
  QdCustomPrinter *printer = nullptr;
  if (Current() == nullptr || !QdOsResolvePath(path, &resolved) ||
      !QdCustomPrinterCreateForType(Utf8Of(type).c_str(), QdOsNativePathOf(resolved).c_str(),
                                    list, gPrinter, &printer)) {
    ctx.throwError(kErrorCreatePrinter);
    return;
  }
  FallBackToSystemPrinter();
  gPrinter = printer;
  if (ctx.ensurePrintingAllowed()) gPrinter->beginJob();
}

void QdExecPrintingClosePrinting(QdExecContext &ctx) {
  if (Current() == nullptr) return;
  gPrinter->endJob();
  // An outer level still open keeps printing into the same document.
  if (gPrinter->getJobLevel() == 0) FallBackToSystemPrinter();
}

void QdExecPrintingCancelPrinting(QdExecContext &ctx) {
  if (Current() == nullptr) return;
  gPrinter->cancelJob();
  FallBackToSystemPrinter();
}

void QdExecPrintingResetPrinting(QdExecContext &ctx) {
  if (Current() == nullptr) return;
  gPrinter->reset();
  FallBackToSystemPrinter();
}
