// The script side of printing: the routines of the print, open, close, cancel and reset
// printing commands, and the workers of the global printer properties. All act on `gPrinter`;
// a job printed to a PDF file swaps in a custom printer until it is closed.
#pragma once

#include <stdint.h>

#include "engine/print/print.h"
#include "engine/script/script.h"

class QdCard;
class QdStack;

void QdExecPrintingPrintBreak(QdExecContext &ctx);
// A null stack is the default stack; a null card the current card of the default stack.
void QdExecPrintingPrintAllCards(QdExecContext &ctx, QdStack *stack, bool markedOnly);
void QdExecPrintingPrintRectOfAllCards(QdExecContext &ctx, QdStack *stack, bool markedOnly,
                                       QdPoint from, QdPoint to);
void QdExecPrintingPrintCard(QdExecContext &ctx, QdCard *card);
void QdExecPrintingPrintRectOfCard(QdExecContext &ctx, QdCard *card, QdPoint from, QdPoint to);
void QdExecPrintingPrintCardIntoRect(QdExecContext &ctx, QdCard *card, QdRectangle page);
void QdExecPrintingPrintRectOfCardIntoRect(QdExecContext &ctx, QdCard *card, QdPoint from,
                                           QdPoint to, QdRectangle page);
void QdExecPrintingPrintSomeCards(QdExecContext &ctx, int32_t count);
void QdExecPrintingPrintRectOfSomeCards(QdExecContext &ctx, int32_t count, QdPoint from,
                                        QdPoint to);
void QdExecPrintingPrintAnchor(QdExecContext &ctx, QdStringRef name, QdPoint at);
// Kinds: 0 plain, 1 anchor, 2 URL.
void QdExecPrintingPrintLink(QdExecContext &ctx, int32_t kind, QdStringRef target,
                             QdRectangle area);
void QdExecPrintingPrintBookmark(QdExecContext &ctx, QdStringRef title, uint32_t level,
                                 QdPoint at, bool initiallyClosed);
// The title is UTF-16 in the machine's byte order.
void QdExecPrintingPrintUnicodeBookmark(QdExecContext &ctx, QdDataRef title, uint32_t level,
                                        QdPoint at, bool initiallyClosed);

void QdExecPrintingOpenPrinting(QdExecContext &ctx);
void QdExecPrintingOpenPrintingWithDialog(QdExecContext &ctx, bool asSheet);
// Only the type "pdf" is known; options may be null.
void QdExecPrintingOpenPrintingToDestination(QdExecContext &ctx, QdStringRef type,
                                             QdStringRef path, QdArrayRef options);
void QdExecPrintingClosePrinting(QdExecContext &ctx);
void QdExecPrintingCancelPrinting(QdExecContext &ctx);
void QdExecPrintingResetPrinting(QdExecContext &ctx);

// The page-range text ("all", "current", "selection", or "1-3,5"): count 0 all, -1 current,
// -2 selection, else that many merged ranges in a block the caller frees with
// QdMemoryDeallocate. A bad item raises 438.
struct QdExecPageRanges {
  int32_t count;
  QdPrintPageRange *ranges;
};
bool QdExecPrintingParsePageRange(QdExecContext &ctx, QdStringRef text, QdExecPageRanges *r_value);
bool QdExecPrintingFormatPageRange(const QdExecPageRanges &value, QdStringRef *r_text);
// The printer output text ("preview", "device", "file:<path>"); other text raises 438.
bool QdExecPrintingParseDeviceOutput(QdExecContext &ctx, QdStringRef text, int32_t *r_kind,
                                     QdStringRef *r_path);
bool QdExecPrintingFormatDeviceOutput(int32_t kind, QdStringRef path, QdStringRef *r_text);

// Installs the printer properties' workers in the global property table.
void QdExecPrintingInstallProperties();
