// The engine commands and functions that are not about objects: get, put into the message
// box, return, quit, wait, lock and unlock of messages, and the running handler's parameters,
// the result and value().
#include "engine/commands/exec_engine_commands.h"

#include "engine/app/app.h"
#include "engine/commands/exec_messages.h"
#include "engine/object/object.h"

namespace {

// The longest a wait for conditions sleeps between tests.
constexpr double kConditionPoll = 0.25;

// The display's wait; false when it reports quit or an abort.
bool ScreenWait(double seconds, bool dispatch, bool any_event) {
  if (gScreen == nullptr) return true;
  return !gScreen->wait(seconds, dispatch, any_event) && !gScriptAbortFlag;
}

void WaitForCondition(QdExecContext &ctx, QdExpression *condition, bool until,
                      bool with_messages) {
  for (;;) {
    bool truth;
    if (!ctx.evalExprAsBool(condition, kQdExecErrorWaitValue, &truth)) return;
    if (truth == until) return;
    if (!ScreenWait(kConditionPoll, with_messages, true) || QdExecAbortPending()) {
      ctx.throwError(kQdExecErrorWaitInterrupted);
      return;
    }
  }
}

}  // namespace

void QdExecEngineQuit(QdExecContext &ctx, int32_t code) {
  QdObject *stack = gDefaultStack.get();
  QdObject *card = stack != nullptr ? stack->getCard(0) : nullptr;
  if (card != nullptr) {
    QdExecStatus answer = card->message(QdNAME("shutDownRequest"), nullptr);
    // A handler that does not pass the request keeps the engine running.
    if (!QdMessageStatusGoesOn(answer)) return;
    card->message(QdNAME("shutDown"), nullptr);
  }
  gExitCode = code;
  gExitCodeChosen = true;
  gQuitRequested = 1;
  QdExecSetAbortPending(true);
}

void QdExecEngineWaitFor(QdExecContext &ctx, double seconds, bool with_messages) {
  // The display counts a negative duration as none: one pass of its loop.
  if (!ScreenWait(seconds, with_messages, false)) ctx.throwError(kQdExecErrorWaitInterrupted);
}

void QdExecEngineWaitWithoutDuration(QdExecContext &ctx, bool with_messages) {
  if (!ScreenWait(gMaxWait, with_messages, with_messages))
    ctx.throwError(kQdExecErrorWaitInterrupted);
}

void QdExecEngineWaitUntil(QdExecContext &ctx, QdExpression *condition, bool with_messages) {
  WaitForCondition(ctx, condition, true, with_messages);
}

void QdExecEngineWaitWhile(QdExecContext &ctx, QdExpression *condition, bool with_messages) {
  WaitForCondition(ctx, condition, false, with_messages);
}

void QdExecEngineLockMessages(QdExecContext &ctx) {
  gEngineSettings.lockMessages = true;
}

void QdExecEngineUnlockMessages(QdExecContext &ctx) {
  gEngineSettings.lockMessages = false;
}

void QdExecEngineEvalParam(QdExecContext &ctx, int32_t index, QdValueRef *r_value) {
  QdHandler *handler = ctx.getHandler();
  if (handler == nullptr || index > handler->getPassedCount() || index < 0) {
    *r_value = QdValueRetain(kQdEmptyString);
    return;
  }
  if (index == 0) {
    *r_value = QdValueRetain(handler->getName());
    return;
  }
  QdContainer *container = handler->getParamContainer(static_cast<uint16_t>(index - 1), true);
  if (container == nullptr || !container->copyValue(ctx, r_value)) {
    *r_value = QdValueRetain(kQdEmptyString);
  }
}

void QdExecEngineEvalParamcount(QdExecContext &ctx, int32_t *r_count) {
  QdHandler *handler = ctx.getHandler();
  *r_count = handler != nullptr ? handler->getPassedCount() : 0;
}

void QdExecEngineEvalEnvironment(QdExecContext &ctx, QdNameRef *r_name) {
  if (!QdNameCreate(QdModeGetEnvironmentName(), r_name)) ctx.setStatus(kQdExecStatusError);
}

void QdExecEngineEvalCommandArguments(QdExecContext &ctx, QdArrayRef *r_arguments) {
  if (gCommandArguments != nullptr) {
    *r_arguments = static_cast<QdArrayRef>(QdValueRetain(gCommandArguments));
    return;
  }
  if (!QdArrayCreateMutable(r_arguments)) ctx.setStatus(kQdExecStatusError);
}

void QdExecEngineEvalCommandArgumentAt(QdExecContext &ctx, uint32_t index,
                                       QdStringRef *r_argument) {
  constexpr uint16_t kExecErrorCommandArgumentIndex = 862;
  if (index == 0) {
    ctx.throwError(kExecErrorCommandArgumentIndex);
    return;
  }
  QdValueRef argument = nullptr;
  if (gCommandArguments == nullptr || index > INT32_MAX ||
      !QdArrayFetchValueAtIndex(gCommandArguments, static_cast<int32_t>(index), &argument)) {
    *r_argument = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return;
  }
  if (!ctx.convertToString(argument, r_argument)) ctx.setStatus(kQdExecStatusError);
}

void QdExecEngineEvalParams(QdExecContext &ctx, QdStringRef *r_string) {
  QdHandler *handler = ctx.getHandler();
  if (handler == nullptr) {
    *r_string = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return;
  }
  bool function = handler->getType() == kQdHandlerTypeFunction;
  QdAutoRef<QdStringRef> text;
  if (!QdStringMutableCopy(QdNameGetString(handler->getName()), &text) ||
      !QdStringAppendChar(text, function ? '(' : ' ')) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  for (int32_t i = 1; i <= handler->getPassedCount(); ++i) {
    QdAutoRef<QdValueRef> value;
    QdAutoRef<QdStringRef> piece;
    QdExecEngineEvalParam(ctx, i, &value);
    if (!ctx.convertToString(value, &piece) || (i > 1 && !QdStringAppendChar(text, ',')) ||
        !QdStringAppendChar(text, '"') || !QdStringAppend(text, piece) ||
        !QdStringAppendChar(text, '"')) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
  }
  if (function && !QdStringAppendChar(text, ')')) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  *r_string = text.take();
}

void QdExecEngineEvalResult(QdExecContext &ctx, QdValueRef *r_value) {
  if (!gResult->copyValue(r_value)) ctx.setStatus(kQdExecStatusError);
}

void QdExecEngineEvalValueWithObject(QdExecContext &ctx, QdValueRef text, QdObject *object,
                                     QdValueRef *r_value) {
  QdExecContext copy(ctx);
  copy.setObject(object, 0);
  copy.setParentScript(nullptr);
  QdExecEngineEvalValue(copy, text, r_value);
  if (copy.hasError()) ctx.setStatus(copy.getStatus());
}

void QdExecEngineEvalValue(QdExecContext &ctx, QdValueRef text, QdValueRef *r_value) {
  QdAutoRef<QdStringRef> string;
  if (!ctx.convertToString(text, &string)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (QdStringGetLength(string) == 0) {
    *r_value = QdValueRetain(kQdEmptyString);
    return;
  }
  // Text that evaluates itself ("value(x)" held in x) would otherwise recurse until the
  // machine stack ran out.
  if (QdMessageRecursionLimitReached()) {
    ctx.throwError(kQdMessageErrorRecursionLimit);
    ctx.throwError(kQdExecErrorValue, string);
    return;
  }
  QdExecEvalStringAsValue(ctx, string, r_value);
  if (ctx.hasError()) ctx.throwError(kQdExecErrorValue, string);
}

void QdExecEngineEvalGlobalnames(QdExecContext &ctx, QdStringRef *r_string) {
  QdAutoRef<QdListRef> list;
  bool made = QdListCreateWithDelimiterChar(',', &list);
  QdVariableMakeDeferredGlobals();
  for (QdVariable *global = gGlobalVariables; made && global != nullptr; global = global->next)
    if (!global->isEmpty()) made = QdListAppend(list, QdNameGetString(global->getName()));
  if (!made || !QdListCopyAsString(list, r_string)) ctx.setStatus(kQdExecStatusError);
}

void QdExecEngineEvalLocalnames(QdExecContext &ctx, QdStringRef *r_string) {
  QdHandler *handler = ctx.getHandler();
  QdHandlerList *list = ctx.getHandlerList();
  bool made = handler != nullptr  ? handler->getLocalNames(r_string)
              : list != nullptr ? list->getLocalNames(r_string)
                                : QdStringCopy(kQdEmptyString, r_string);
  if (!made) ctx.setStatus(kQdExecStatusError);
}

void QdExecEngineEvalVariablenames(QdExecContext &ctx, QdStringRef *r_string) {
  QdHandler *handler = ctx.getHandler();
  QdHandlerList *list = ctx.getHandlerList();
  if (handler != nullptr) {
    if (!handler->getVariableNames(true, r_string)) ctx.setStatus(kQdExecStatusError);
    return;
  }
  QdAutoRef<QdStringRef> locals, globals;
  if (list == nullptr) {
    if (!QdStringCopy(kQdEmptyString, r_string)) ctx.setStatus(kQdExecStatusError);
    return;
  }
  if (!list->getLocalNames(&locals) || !list->getGlobalNames(&globals) ||
      !QdStringFormat(r_string, "%@\n%@", static_cast<QdStringRef>(locals),
                      static_cast<QdStringRef>(globals)))
    ctx.setStatus(kQdExecStatusError);
}
