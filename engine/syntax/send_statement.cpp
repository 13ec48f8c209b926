// Parse and execution of send and call.
#include "engine/syntax/send_statement.h"

#include "engine/commands/commands.h"

namespace {

// Turns send and call into operand nodes and hands the message to an engine routine at run time.
// parse fills the message and, as the words allow, a target, a delay or a program; exec picks the
// routine by which of those nodes are non-null, so a node left null is itself information. A
// message that is a constant single word travels as a name, any other is evaluated to a string
// first. Operands are evaluated message first, then target, then delay, and the first failure ends
// the statement.
enum : uint16_t {
  kParseErrorMessage = 369,
  kParseErrorEvent = 370,
  kParseErrorTarget = 371,
  kParseErrorTime = 392,
  kExecErrorMessage = 529,
  kExecErrorDelay = 530,
  kExecErrorProgram = 531,
  kExecErrorTarget = 532,
};

}  // namespace

QdParseStatus QdSendStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  // "send script text": the text runs as statements in the target.
  QdScriptPoint start;
  // The point is copied before "script" is consumed, so the word can be parsed again as an
  // ordinary message when no text follows it.
  start.initCopy(point);
  if (send_ && QdParseSkipWord(point, "script")) {
    script_ = tryParseOperand(point, message_, [](QdScriptPoint &p, QdExpression *&r_text) {
      return p.parseExpression(false, true, r_text);
    });
    // Without a text after it, "script" is the message itself.
    if (!script_) point.assign(start);
  }
  if (!script_ && point.parseExpression(false, true, message_) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorMessage);
  // With neither word the statement is complete and target_ stays null; exec then passes a null
  // target to the engine.
  if (!QdParseSkipWord(point, "to") && !QdParseSkipWord(point, "of")) return kQdParseStatusNormal;
  if (QdParseSkipAnyWord(point, {"program", "application", "process"})) {
    if (point.parseExpression(false, true, program_) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorTarget);
    // "with reply" is consumed whole and leaves event_ null; after "with", anything else must
    // parse as the event expression.
    if (QdParseSkipWord(point, "with") && !QdParseSkipWord(point, "reply") &&
        point.parseExpression(false, true, event_) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorEvent);
    if (QdParseSkipWord(point, "without")) {
      QdParseSkipWord(point, "reply");
      QdParseSkipWord(point, "waiting");
      reply_ = false;
    }
    return kQdParseStatusNormal;
  }
  target_ = new QdChunk(false);
  if (target_->parse(point, false) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorTarget);
  // The script form takes no time clause: the rest of the line is passed over.
  if (script_) {
    QdTokenClass token_class;
    while (!QdParseAtLineEnd(point) && point.next(token_class) == kQdParseStatusNormal) {
    }
    return kQdParseStatusNormal;
  }
  // Without "in", delay_ stays null, which is how exec tells an immediate message from a delayed
  // one.
  if (!QdParseSkipWord(point, "in")) return kQdParseStatusNormal;
  if (point.parseExpression(false, true, delay_) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorTime);
  // The unit word is optional. "in 2 seconds" changes unit_, while "in 10" and "in 10 ticks" both
  // keep the default of ticks, so the last branch just consumes the word.
  if (QdParseSkipAnyWord(point, {"millisec", "millisecond", "milliseconds", "millisecs"})) {
    unit_ = kQdTimeUnitMilliseconds;
  } else if (QdParseSkipAnyWord(point, {"sec", "second", "seconds", "secs"})) {
    unit_ = kQdTimeUnitSeconds;
  } else {
    QdParseSkipAnyWord(point, {"tick", "ticks"});
  }
  return kQdParseStatusNormal;
}

// The message node is examined once and the verdict kept in constantState_. State 2 is stored
// before the tests, so a test that fails needs no further step to record its answer.
QdNameRef QdSendStatement::constantName() {
  if (constantState_ == 0) {
    constantState_ = 2;
    QdValueRef value = message_->getConstantValue();
    // A mutable string is turned down because its text could change after the verdict has been
    // cached.
    if (value != nullptr && QdValueGetTypeCode(value) == kQdValueTypeCodeString &&
        !QdStringIsMutable(static_cast<QdStringRef>(value))) {
      QdStringRef text = static_cast<QdStringRef>(value);
      bool blank = false;
      // White space means more than one word: "greet" can pass as a name, but "greet 1,2" stops at
      // the space and goes the string way, where its arguments are still in the text.
      for (uint32_t i = 0, n = QdStringGetLength(text); i < n && !blank; ++i) {
        char16_t c = QdStringGetCharAtIndex(text, i);
        blank = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
      }
      if (!blank && message_->getConstantName() != nullptr) constantState_ = 1;
    }
  }
  return constantState_ == 1 ? message_->getConstantName() : nullptr;
}

void QdSendStatement::exec(QdExecContext &ctx) {
  // The usual message, one word written in quotes, is sent by the name it always makes.
  QdAutoRef<QdNameRef> name;
  // The name route serves immediate messages alone, since the program, delay and script routines
  // below take the message as a string.
  if (program_ == nullptr && delay_ == nullptr && !script_ && !ctx.hasError())
    name = QdAutoRef<QdNameRef>::Retained(constantName());
  QdAutoRef<QdStringRef> message;
  if (name.get() == nullptr && !ctx.evalExprAsString(message_, kExecErrorMessage, &message)) return;
  if (program_ != nullptr) {
    QdAutoRef<QdStringRef> program, event;
    if (!ctx.evalExprAsString(program_, kExecErrorProgram, &program) ||
        !ctx.evalOptionalExprAsStringOrNull(event_, kExecErrorMessage, &event))
      return;
    QdExecEngineSendToProgram(ctx, message, program, event, reply_);
    return;
  }
  QdObject *target = nullptr;
  if (target_ != nullptr) {
    QdObjectPtr found;
    if (!target_->getObject(ctx, found) || found.object == nullptr) {
      // An error already raised by the lookup is kept; the general target error is thrown just
      // when the lookup failed silently.
      if (!ctx.hasError()) ctx.throwError(kExecErrorTarget);
      return;
    }
    target = found.object;
  }
  if (delay_ != nullptr) {
    double delay;
    if (!ctx.evalExprAsDouble(delay_, kExecErrorDelay, &delay)) return;
    QdExecEngineSendInTime(ctx, message, target, delay, unit_);
    return;
  }
  ctx.setLineAndColumn(line, column);
  if (name.get() != nullptr) {
    // One routine serves both statements here, told apart by send_. message is empty on this
    // route, because its evaluation was skipped.
    QdExecEngineSendName(ctx, name, target, send_);
  } else if (script_) {
    QdExecEngineSendScript(ctx, message, target);
  } else if (send_) {
    QdExecEngineSend(ctx, message, target);
  } else {
    QdExecEngineCall(ctx, message, target);
  }
}

// Both commands share one class; the flag given to the constructor is what makes a node a send or
// a call.
void QdSyntaxRegisterSendStatements() {
  QdSyntaxRegisterStatement(kQdCommandIdSend,
                            [](QdCommandId) -> QdStatement * { return new QdSendStatement(true); });
  QdSyntaxRegisterStatement(
      kQdCommandIdCall, [](QdCommandId) -> QdStatement * { return new QdSendStatement(false); });
}
