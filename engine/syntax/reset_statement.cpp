// Parse and execution of reset (see reset_statement.h).
#include "engine/syntax/reset_statement.h"

#include "engine/app/app.h"
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

namespace {

// Reads one target word after reset, keeps its table value in target_, and at run time sends it to
// the matching reset routine. Cursors, paint and printing have their own cases, and other values
// go to the template reset.
enum : uint16_t {
  kErrorResetNoWord = 33,
  kErrorResetTarget = 349,
};

enum : uint32_t {
  kResetCursors = 1,
  kResetPaint = 2,
  kResetPrinting = 3,
};

}  // namespace

QdParseStatus QdResetStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeThe, 0);
  // Tested after the optional "the" is skipped, so a line that ends after "reset the" gets the
  // same error as a bare "reset".
  if (QdParseAtLineEnd(point)) return QdParseFail(point, kErrorResetNoWord);
  QdTokenClass token_class;
  const QdKeywordEntry *row = nullptr;
  if (point.next(token_class) != kQdParseStatusNormal) return QdParseFail(point, kErrorResetNoWord);
  if (point.lookup(kQdKeywordTableResetTargets, row) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorResetTarget);
  // row is read only after a successful lookup; the return above guards it.
  target_ = row->which;
  return kQdParseStatusNormal;
}

void QdResetStatement::exec(QdExecContext &ctx) {
  ctx.setLineAndColumn(line, column);
  switch (target_) {
    case kResetCursors:
      // Without a screen this does nothing and raises no error.
      if (gScreen != nullptr) gScreen->resetCursors();
      return;
    case kResetPaint:
      QdExecInterfaceResetPaint(ctx);
      return;
    case kResetPrinting:
      QdExecPrintingResetPrinting(ctx);
      return;
    default:
      QdExecInterfaceResetTemplate(ctx, target_);
      return;
  }
}

void QdSyntaxRegisterResetStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdReset,
                            [](QdCommandId) -> QdStatement * { return new QdResetStatement; });
}
