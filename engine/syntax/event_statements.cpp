// Parse and execution of beep, cancel, click, drag, type, focus, log and move.
#include "engine/syntax/event_statements.h"

#include <memory>
#include <new>

#include "engine/app/app.h"
#include "engine/commands/commands.h"
#include "engine/object/object.h"
#include "engine/script/script.h"

QdParseStatus QdBeepStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (QdParseAtLineEnd(point)) return kQdParseStatusNormal;
  // The count is optional: a line it does not parse leaves beep alone.
  QdScriptPoint saved;
  // The copy keeps the position before the attempt, so a failed expression can be rewound and
  // whatever follows beep is read as if the count had never been tried.
  saved.initCopy(point);
  // The lock is held just for the attempt. Neither outcome returns before the matching decrement,
  // and a return added in between would leave the lock raised for later parsing.
  ++gErrorLock;
  if (point.parseExpression(false, true, count_) != kQdParseStatusNormal) {
    delete count_;
    // exec takes a null count as one beep, so a failed attempt must not leave a half-built
    // expression in the field.
    count_ = nullptr;
    point.assign(saved);
  }
  --gErrorLock;
  return kQdParseStatusNormal;
}

void QdBeepStatement::exec(QdExecContext &ctx) {
  uint32_t count = 1;
  // With no count the default of 1 applies. A count that cannot be evaluated ends the statement
  // without a beep.
  if (!ctx.evalOptionalExprAsUInt(count_, 1, 44, &count)) return;
  QdExecInterfaceBeep(ctx, count);
}

QdParseStatus QdCancelStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  // This form leaves id_ null, which is how exec tells it from cancelling a message.
  if (QdParseSkipWord(point, "printing")) return kQdParseStatusNormal;
  if (point.parseExpression(false, true, id_) != kQdParseStatusNormal)
    return QdParseFail(point, 30);
  return kQdParseStatusNormal;
}

void QdCancelStatement::exec(QdExecContext &ctx) {
  if (id_ == nullptr) {
    QdExecPrintingCancelPrinting(ctx);
    return;
  }
  int32_t id = 0;
  if (!ctx.evalExprAsInt(id_, 58, &id)) return;
  // The sign is tested before the cast because -1 would turn into 4294967295 as an unsigned id.
  // Zero and negative ids, or a missing screen, make the statement do nothing and raise no error.
  if (id > 0 && gScreen != nullptr) gScreen->cancelPendingMessageById(static_cast<uint32_t>(id));
}

// The flag is fixed at creation and selects the words parse expects, the error codes and the
// routine exec calls.
QdPointerStatement::QdPointerStatement(bool drag) : drag_(drag) {}

QdParseStatus QdPointerStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  const uint16_t button_code = drag_ ? 86 : 45;
  // Both words are optional and skipped separately, so "button 2" is accepted with or without
  // "with". If no button is named, button_ stays null and exec uses button 1.
  QdParseSkipWord(point, "with");
  if (QdParseSkipWord(point, "button") &&
      point.parseExpression(false, true, button_) != kQdParseStatusNormal)
    return QdParseFail(point, button_code);
  if (!QdParseSkipWord(point, drag_ ? "from" : "at")) return QdParseFail(point, drag_ ? 89 : 47);
  if (point.parseExpression(false, true, start_) != kQdParseStatusNormal)
    return QdParseFail(point, drag_ ? 88 : 46);
  if (drag_) {
    if (!QdParseSkipAnyWord(point, {"to", "rel", "relative"})) return QdParseFail(point, 90);
    if (point.parseExpression(false, true, end_) != kQdParseStatusNormal)
      return QdParseFail(point, 87);
  }
  // A "with" here, after the points, introduces modifier keys rather than a button. They are
  // resolved while parsing, so exec passes modifiers_ on without evaluating anything.
  if (QdParseSkipWord(point, "with")) return parseModifierKeys(point, modifiers_);
  return kQdParseStatusNormal;
}

void QdPointerStatement::exec(QdExecContext &ctx) {
  uint32_t button = 1;
  QdPoint start, end;
  // The button is evaluated before the point, and the first failure ends the statement before any
  // pointer action is performed.
  if (!ctx.evalOptionalExprAsUInt(button_, 1, drag_ ? 172 : 99, &button) ||
      !ctx.evalExprAsPoint(start_, drag_ ? 175 : 100, &start))
    return;
  // A click must leave here, since parse sets end_ for a drag alone.
  if (!drag_) {
    QdExecInterfaceClick(ctx, button, start, modifiers_);
    return;
  }
  if (!ctx.evalExprAsPoint(end_, 173, &end)) return;
  QdExecInterfaceDrag(ctx, button, start, end, modifiers_);
}

QdParseStatus QdTypeStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (point.parseExpression(false, true, text_) != kQdParseStatusNormal)
    return QdParseFail(point, 429);
  if (QdParseSkipWord(point, "with")) return parseModifierKeys(point, modifiers_);
  return kQdParseStatusNormal;
}

void QdTypeStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdStringRef> text;
  if (!ctx.evalExprAsString(text_, 605, &text)) return;
  QdExecInterfaceType(ctx, text, modifiers_);
}

QdParseStatus QdFocusStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  QdParseSkipWord(point, "on");
  // object_ stays null for this form, and exec reads that as removing the focus.
  if (QdParseSkipWord(point, "nothing")) return kQdParseStatusNormal;
  object_ = new QdChunk(false);
  if (object_->parse(point, false) != kQdParseStatusNormal) return QdParseFail(point, 136);
  return kQdParseStatusNormal;
}

void QdFocusStatement::exec(QdExecContext &ctx) {
  if (object_ == nullptr) {
    QdExecInterfaceFocusOnNothing(ctx);
    return;
  }
  constexpr uint16_t kExecErrorNotControl = 213;
  QdObjectPtr found;
  // The type test relies on the order of the chunk type values: everything from group to field,
  // both ends included, counts as a control. A new type placed between them would be accepted here
  // too. A failed lookup, a missing object and a type outside the range all end in the same error.
  if (!object_->getObject(ctx, found) || found.object == nullptr ||
      found.object->getChunkType() < kQdChunkTypeGroup ||
      found.object->getChunkType() > kQdChunkTypeField) {
    ctx.throwError(kExecErrorNotControl);
    return;
  }
  QdExecInterfaceFocusOnObject(ctx, found.object);
}

QdLogStatement::~QdLogStatement() {
  // The parameters are a raw linked list rather than an owned node, so they need this explicit
  // release.
  QdParameterListDelete(parameters_);
}

QdParseStatus QdLogStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  if (parseParameters(point, parameters_) != kQdParseStatusNormal) return QdParseFail(point, 395);
  // Counted once after parsing, so that exec can allocate one container per variable reference
  // before it evaluates the list.
  containerCount_ = QdParameterCountVarRefs(parameters_);
  return kQdParseStatusNormal;
}

void QdLogStatement::exec(QdExecContext &ctx) {
  // The message name is read on every run, so a changed setting affects the next log at once. With
  // no name set the statement returns before its parameters are evaluated, and any side effects
  // they have do not occur.
  QdNameRef message = gLogMessage;
  if (message == nullptr || QdNameIsEmpty(message)) return;
  // Declared before the chain so that it is destroyed after it: the parameters evaluated into the
  // chain may refer to these containers.
  std::unique_ptr<QdContainer[]> containers;
  if (containerCount_ > 0) {
    containers.reset(new (std::nothrow) QdContainer[containerCount_]);
    if (containers == nullptr) {
      ctx.throwError(1);
      return;
    }
  }
  // The handler being called can reach this same statement again before the first call ends.
  // Evaluation, call and clearing therefore work on the chain's list and not on parameters_
  // directly, with callDepth_ shared between the nested runs.
  QdCallChain chain(ctx, parameters_, callDepth_);
  if (chain.failed()) return;
  if (ctx.evalParameterList(chain.get(), containers.get(), line, column, false) &&
      !ctx.hasError()) {
    ctx.setLineAndColumn(line, column);
    QdHandler *handler = ctx.findPrivateHandler(message, false);
    ctx.callHandler(handler, chain.get(), message, line, column, false);
    // A returned value is moved into "it" and the result is cleared: a handler that returns 5
    // leaves 5 in "it" and nothing in the result. A returned error empties "it" and is reduced to
    // a plain return, so it does not stay behind as an error return. For other kinds neither is
    // touched.
    if (gReturnKind == kQdReturnKindValue) {
      QdAutoRef<QdValueRef> value;
      if (!gResult->copyValue(&value)) {
        ctx.setStatus(kQdExecStatusError);
      } else {
        ctx.setIt(value);
        QdResultClear();
      }
    } else if (gReturnKind == kQdReturnKindError) {
      ctx.setItToEmpty();
      gReturnKind = kQdReturnKindPlain;
    }
  }
  // Reached after a failed evaluation or call as well, so values already placed in the list are
  // released on those paths too.
  QdParameterListClear(chain.get());
}

QdParseStatus QdMoveStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  object_ = new QdChunk(false);
  if (object_->parse(point, false) != kQdParseStatusNormal) return QdParseFail(point, 247);
  // Whether "from" was given decides the meaning of the destination in exec: with it a single
  // point, without it a list of points.
  if (QdParseSkipWord(point, "from") &&
      point.parseExpression(false, true, start_) != kQdParseStatusNormal)
    return QdParseFail(point, 249);
  if (QdParseSkipAnyWord(point, {"rel", "relative"})) {
    relative_ = true;
  } else if (!QdParseSkipWord(point, "to")) {
    return QdParseFail(point, 251);
  }
  if (point.parseExpression(false, true, destination_) != kQdParseStatusNormal)
    return QdParseFail(point, 248);
  if (parseInTime(point, duration_, unit_) != kQdParseStatusNormal) return kQdParseStatusError;
  // One restriction can be given per statement, as parsing ends after either word. Both flags
  // start out true, so a plain move sends messages and waits.
  if (!QdParseSkipWord(point, "without")) return kQdParseStatusNormal;
  if (QdParseSkipWord(point, "messages")) {
    messages_ = false;
  } else if (QdParseSkipWord(point, "waiting")) {
    waiting_ = false;
  } else {
    return QdParseFail(point, 250);
  }
  return kQdParseStatusNormal;
}

void QdMoveStatement::exec(QdExecContext &ctx) {
  QdObjectPtr found;
  if (!object_->getObject(ctx, found) || found.object == nullptr) {
    // An error raised by the lookup itself is kept. This code is used just when the object was not
    // found and nothing has been reported.
    if (!ctx.hasError()) ctx.throwError(325);
    return;
  }
  double duration = 0;
  if (!ctx.evalOptionalExprAsDouble(duration_, 0, 327, &duration)) return;
  if (start_ == nullptr) {
    QdAutoRef<QdStringRef> text;
    if (!ctx.evalExprAsString(destination_, 326, &text)) return;
    QdPoint *points = nullptr;
    uint32_t count = 0;
    if (!QdStringParsePoints(&points, &count, text)) {
      // The parser may have allocated points before it met a bad one, so the failure path frees
      // them as well.
      QdMemoryDeallocate(points);
      ctx.throwError(329);
      return;
    }
    QdExecInterfaceMoveObjectAlongPoints(ctx, found.object, points, count, relative_, duration,
                                         unit_, waiting_, messages_);
    // The array is freed as soon as the call returns, even for a move that does not wait, so the
    // routine must not hold on to the pointer.
    QdMemoryDeallocate(points);
    return;
  }
  QdPoint start, end;
  if (!ctx.evalExprAsPoint(destination_, 326, &end) || !ctx.evalExprAsPoint(start_, 330, &start))
    return;
  QdExecInterfaceMoveObjectToPoints(ctx, found.object, start, end, duration, unit_, waiting_,
                                    messages_);
}

// Click and drag are registered separately but create the same class with a different flag. The
// factories ignore the id they are given, as each is bound to one command.
void QdSyntaxRegisterEventStatements() {
  QdSyntaxRegisterStatement(kQdCommandIdBeep,
                            [](QdCommandId) -> QdStatement * { return new QdBeepStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdCancel,
                            [](QdCommandId) -> QdStatement * { return new QdCancelStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdClick, [](QdCommandId) -> QdStatement * {
    return new QdPointerStatement(false);
  });
  QdSyntaxRegisterStatement(
      kQdCommandIdDrag, [](QdCommandId) -> QdStatement * { return new QdPointerStatement(true); });
  QdSyntaxRegisterStatement(kQdCommandIdType,
                            [](QdCommandId) -> QdStatement * { return new QdTypeStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdFocus,
                            [](QdCommandId) -> QdStatement * { return new QdFocusStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdLog,
                            [](QdCommandId) -> QdStatement * { return new QdLogStatement; });
  QdSyntaxRegisterStatement(kQdCommandIdMove,
                            [](QdCommandId) -> QdStatement * { return new QdMoveStatement; });
}
