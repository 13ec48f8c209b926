// Parse and execution of wait and quit.
#include "engine/syntax/engine_statements.h"

#include "engine/commands/commands.h"

namespace {

enum : uint16_t {
  kErrorWaitNothing = 450,
  kErrorWaitValue = 449,
  kExecErrorQuitCode = 0,
};

constexpr uint16_t kMilliseconds = kQdTimeUnitMilliseconds, kSeconds = kQdTimeUnitSeconds;

// Serves statements that need nothing from the command id, which is why the parameter has no name.
template <class T>
QdStatement *Make(QdCommandId) {
  return new T;
}

}  // namespace

QdParseStatus QdWaitStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (QdParseAtLineEnd(point)) return QdParseFail(point, kErrorWaitNothing);
  QdTokenClass token_class;
  const QdKeywordEntry *row;
  if (point.next(token_class) == kQdParseStatusNormal &&
      point.lookup(kQdKeywordTableRepeatForms, row) == kQdParseStatusNormal) {
    // The word's number selects the kind of wait in exec: 2 a duration, 5 until a condition holds,
    // 6 while it holds.
    form_ = row->which;
  } else {
    point.backup();
  }
  // This form has no value, so value_ stays null and exec waits without a duration.
  if (form_ == 2 && QdParseSkipWord(point, "messages")) {
    withMessages_ = true;
    return kQdParseStatusNormal;
  }
  if (point.parseExpression(false, true, value_) != kQdParseStatusNormal)
    return QdParseFail(point, kErrorWaitValue);
  // Units belong to durations only. Behind a condition such a word is not consumed here.
  if (form_ == 2) {
    if (QdParseSkipWord(point, "millisec") || QdParseSkipWord(point, "millisecond") ||
        QdParseSkipWord(point, "milliseconds") || QdParseSkipWord(point, "millisecs")) {
      unit_ = kMilliseconds;
    } else if (QdParseSkipWord(point, "sec") || QdParseSkipWord(point, "second") ||
               QdParseSkipWord(point, "seconds") || QdParseSkipWord(point, "secs")) {
      unit_ = kSeconds;
    } else {
      // The word is consumed but sets nothing, so ticks and a missing unit both leave unit_ at its
      // initial value.
      QdParseSkipWord(point, "tick") || QdParseSkipWord(point, "ticks");
    }
  }
  if (QdParseSkipWord(point, "with")) {
    if (!QdParseSkipWord(point, "messages")) return QdParseFail(point, kErrorWaitValue);
    withMessages_ = true;
  }
  return kQdParseStatusNormal;
}

void QdWaitStatement::exec(QdExecContext &ctx) {
  if (value_ == nullptr) {
    QdExecEngineWaitWithoutDuration(ctx, withMessages_);
    return;
  }
  // Until and while receive the expression itself, not its result, because the condition has to be
  // evaluated again during the wait.
  switch (form_) {
    case 5:
      QdExecEngineWaitUntil(ctx, value_, withMessages_);
      return;
    case 6:
      QdExecEngineWaitWhile(ctx, value_, withMessages_);
      return;
    case 2:
      break;
    default:
      // Another repeat word before the value: the statement has no effect.
      return;
  }
  double amount;
  if (!ctx.evalExprAsDouble(value_, kQdExecErrorWaitValue, &amount)) return;
  // The engine waits in seconds, so 500 with milliseconds becomes 0.5.
  QdExecEngineWaitFor(ctx, QdTimeUnitToSeconds(amount, static_cast<QdTimeUnit>(unit_)),
                      withMessages_);
}

QdParseStatus QdQuitStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (QdParseAtLineEnd(point)) return kQdParseStatusNormal;
  // A bad exit code does not make the parse fail. The lock is held around the attempt and must be
  // lowered on both outcomes, so no return may be put between the two lines.
  ++gErrorLock;
  if (point.parseExpression(false, true, exitCode_) != kQdParseStatusNormal) {
    // Drops the node of the failed attempt and clears the pointer; exec then finds no expression
    // and quits with 0, as for a bare "quit".
    delete exitCode_;
    exitCode_ = nullptr;
  }
  --gErrorLock;
  return kQdParseStatusNormal;
}

void QdQuitStatement::exec(QdExecContext &ctx) {
  int32_t code = 0;
  // If an expression is present but its evaluation fails, the statement returns here and the
  // engine does not quit.
  if (!ctx.evalOptionalExprAsInt(exitCode_, 0, kExecErrorQuitCode, &code)) return;
  QdExecEngineQuit(ctx, code);
}

void QdSyntaxRegisterEngineStatements() {
  QdSyntaxRegisterStatement(kQdCommandIdQuit, Make<QdQuitStatement>);
  QdSyntaxRegisterStatement(kQdCommandIdWait, Make<QdWaitStatement>);
}
