// Compiling and running script text at run time in the running handler's setting.
#include "engine/script/run_time_text.h"

#include "engine/object/object.h"
#include "engine/script/expression_parser.h"
#include "engine/script/handler_call.h"
#include "engine/script/script_error_list.h"
#include "engine/script/statement_block.h"
#include "engine/script/syntax_factory.h"

bool (*gExecAbortKeyCheck)() = nullptr;

namespace {

// Script text holds no NUL; the tokenizer would take one for the end of the text and run
// only what stands before it.
bool HoldsNul(QdStringRef text) {
  uint32_t at = 0;
  return text != nullptr && QdStringFirstIndexOfChar(text, 0, 0, kQdStringOptionCompareExact, &at);
}

// The parsed expression, or null after a failed parse (the status is then Error).
QdExpression *ParseWhole(QdExecContext &ctx, QdStringRef text) {
  if (HoldsNul(text)) {
    ctx.setStatus(kQdExecStatusError);
    return nullptr;
  }
  QdScriptPoint point;
  point.initFromContextAndString(ctx, text);
  point.setHandler(ctx.getHandler());
  QdExpression *root = nullptr;
  QdTokenClass token_class;
  if (point.parseExpression(false, true, root) != kQdParseStatusNormal ||
      point.next(token_class) != kQdParseStatusEndOfFile) {
    delete root;
    ctx.setStatus(kQdExecStatusError);
    return nullptr;
  }
  return root;
}

// Explicit variables are off while the text compiles, so undeclared words are variables.
class ExplicitVariablesOff {
 public:
  ExplicitVariablesOff() : saved_(gExplicitVariables) { gExplicitVariables = false; }
  ~ExplicitVariablesOff() { gExplicitVariables = saved_; }
  ExplicitVariablesOff(const ExplicitVariablesOff &) = delete;
  ExplicitVariablesOff &operator=(const ExplicitVariablesOff &) = delete;

 private:
  bool saved_;
};

// The statements of the text, or null with the error added.
bool ParseStatements(QdExecContext &ctx, QdStringRef text, uint16_t line, uint16_t column,
                     QdStatementChain &r_chain) {
  if (HoldsNul(text)) {
    gExecErrors->add(kQdExecErrorDoParse, line, column, text);
    return false;
  }
  ExplicitVariablesOff explicit_off;
  QdScriptPoint point;
  point.initFromContextAndString(ctx, text);
  point.setHandler(ctx.getHandler());
  // The text's first line takes the asking statement's line and the rest follow it, so that its
  // errors point into the script that holds it; text run from no line (0) starts at 0.
  if (line != 0) point.setLine(line);
  if (point.lostText()) {
    gExecErrors->add(kQdExecErrorDoParse, line, column, nullptr);
    return false;
  }
  for (;;) {
    QdTokenClass token_class;
    QdParseStatus status = point.next(token_class);
    if (status == kQdParseStatusEndOfLine) {
      if (point.skipToEndOfLine() == kQdParseStatusError) {
        gExecErrors->add(kQdExecErrorDoLineEnd, line, column, text);
        return false;
      }
      continue;
    }
    if (status == kQdParseStatusEndOfFile) return true;
    if (status != kQdParseStatusNormal) return false;
    if (token_class != kQdTokenClassIdentifier) {
      gExecErrors->add(kQdExecErrorDoNotIdentifier, line, column, point.getTokenString());
      return false;
    }
    QdStatement *statement = nullptr;
    QdSymbolType clause;
    QdStatementStart start = QdStatementStartAtToken(point, token_class, statement, clause);
    if (start != kQdStatementStartMade) {
      gExecErrors->add(kQdExecErrorDoNotCommand, line, column, point.getTokenString());
      return false;
    }
    r_chain.append(statement);
    if (statement->parse(point) != kQdParseStatusNormal) {
      gExecErrors->add(kQdExecErrorDoParse, line, column, text);
      return false;
    }
  }
}

}  // namespace

void QdExecEvalStringAsValue(QdExecContext &ctx, QdStringRef text, QdValueRef *r_value) {
  QdExpression *root = ParseWhole(ctx, text);
  if (root == nullptr) return;
  ctx.evalExprAsValue(root, kQdExecErrorEvalText, r_value);
  delete root;
}

void QdExecEvalStringAsExecValue(QdExecContext &ctx, QdStringRef text, QdExecValue &r_value) {
  QdExpression *root = ParseWhole(ctx, text);
  if (root == nullptr) return;
  ctx.evalExprAsExecValue(root, kQdExecErrorEvalText, r_value);
  delete root;
}

void QdExecDoScript(QdExecContext &ctx, QdStringRef text, uint16_t line, uint16_t column) {
  // Text that runs itself ("do x" with x holding it) would otherwise recurse until the machine
  // stack ran out.
  if (QdMessageRecursionLimitReached()) {
    gExecErrors->add(kQdMessageErrorRecursionLimit, line, column, nullptr);
    gExecErrors->add(kQdExecErrorDoExec, line, column, text);
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdStatementChain chain;
  if (!ParseStatements(ctx, text, line, column, chain)) {
    QdStatementListDelete(chain.first);
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdExecContext copy(ctx);
  QdStatement *statement = chain.first;
  bool failed = false;
  while (statement != nullptr) {
    copy.setStatus(kQdExecStatusNormal);
    copy.setLineAndColumn(statement->line, statement->column);
    statement->exec(copy);
    QdStatement *done = statement;
    statement = statement->next;
    done->next = nullptr;
    delete done;
    if (copy.getStatus() == kQdExecStatusError) {
      failed = true;
      break;
    }
    if (QdExecAbortPending() || copy.getStatus() != kQdExecStatusNormal) break;
  }
  QdStatementListDelete(statement);
  if (failed) {
    gExecErrors->add(kQdExecErrorDoExec, line, column, text);
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (statement == nullptr && QdExecAbortRequested()) {
    gExecErrors->add(kQdExecErrorDoAborted, line, column, nullptr);
    ctx.setStatus(kQdExecStatusError);
  }
}
