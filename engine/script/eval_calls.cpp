// Handler calls by name from scripts, "do" and "do ... in caller", and the stack of running
// contexts that the debugger and "do ... in caller" read.
#include "engine/script/eval_calls.h"

#include <new>

#include "engine/object/object.h"
#include "engine/script/eval_result.h"
#include "engine/script/handler_call.h"
#include "engine/script/handler_list.h"
#include "engine/script/run_time_text.h"
#include "engine/script/script_error_list.h"

// Carries out handler calls and "do" scripts for a running context, which stays recorded in
// gDebugContexts while the callee runs. A call passes QdExecBeginCall, then goes either to a
// handler found beforehand or along the message path: front scripts first, then the object. The
// QdExecStatus that comes back is folded into the calling context's status, and a failed call adds
// its own entry to gExecErrors. Arguments travel as a chain of QdParameter nodes or, where a
// handler can bind them, directly as QdCallArguments, with the chain filled only when it is
// needed.
QdExecContext *gDebugContexts[kQdDebugContextLimit];
// The newest context sits at this count minus one. Entries are borrowed pointers, so a context has
// to be popped before it goes away.
uint16_t gDebugContextCount = 0;

namespace {

void ReportFailedCall(QdExecContext &ctx, QdNameRef name, uint16_t line, uint16_t column,
                      bool is_function) {
  gExecErrors->add(is_function ? kQdExecErrorFunctionCall : kQdExecErrorCommandCall, line, column,
                   name);
  ctx.setStatus(kQdExecStatusError);
}

// A call that ends normally, by exit or by pass leaves the normal status; others their own.
void SetCallStatus(QdExecContext &ctx, QdExecStatus outcome) {
  bool fine = outcome == kQdExecStatusNormal || outcome == kQdExecStatusExitHandler ||
              outcome == kQdExecStatusPass;
  ctx.setStatus(fine ? kQdExecStatusNormal : outcome);
}

// The private handler of the script that holds the running handler.
QdHandler *PrivateHandlerOf(QdExecContext &ctx, QdNameRef name, bool is_function) {
  QdHandlerList *list = ctx.getHandlerList();
  QdHandler *handler = nullptr;
  if (list == nullptr ||
      list->findHandler(is_function ? kQdHandlerTypeFunction : kQdHandlerTypeMessage, name,
                        handler) != kQdExecStatusNormal)
    return nullptr;
  return handler;
}

}  // namespace

// The nodes are cleared in place and stay linked; the loop reads next after clear(), so clear()
// must leave that link alone.
void QdParameterListClear(QdParameter *first) {
  for (QdParameter *p = first; p != nullptr; p = p->next) p->clear();
}

// Gives the call its own nodes for argument values while the expressions stay shared with the call
// site. For three parameters there is one array of three, linked 0 to 1 to 2, with null after the
// last. When the allocation fails, the chain is null and error 1 is thrown.
void QdCallChain::copySite(QdExecContext &ctx, QdParameter *site) {
  for (QdParameter *p = site; p != nullptr; p = p->next) ++count_;
  copies_ = new (std::nothrow) QdParameter[count_];
  chain_ = copies_;
  if (copies_ == nullptr) {
    ctx.throwError(1);
    return;
  }
  QdParameter *from = site;
  for (uint32_t i = 0; i < count_; ++i, from = from->next) {
    copies_[i].expression = from->expression;
    copies_[i].line = from->line;
    copies_[i].column = from->column;
    copies_[i].next = i + 1 < count_ ? &copies_[i + 1] : nullptr;
  }
}

void QdCallChain::dropCopies() {
  // The expressions belong to the site's chain.
  for (uint32_t i = 0; i < count_; ++i) copies_[i].expression = nullptr;
  delete[] copies_;
}

QdHandler *QdExecContext::findPrivateHandler(QdNameRef name, bool is_function) {
  return PrivateHandlerOf(*this, name, is_function);
}

// Parameters rooted in a variable are bound as containers, the rest as values. Containers are used
// up densely: for (x, 3, y) with variables x and y, x takes containers[0] and y containers[1]. The
// array must therefore have room for each variable-rooted parameter and outlive the use of the
// chain, whose nodes are given its addresses. False means an argument failed and the call must not
// be made.
bool QdExecContext::evalParameterList(QdParameter *first, QdContainer *containers, uint16_t line,
                                      uint16_t column, bool is_function) {
  uint16_t code = is_function ? kQdExecErrorFunctionParameter : kQdExecErrorCommandParameter;
  uint32_t used = 0;
  for (QdParameter *p = first; p != nullptr; p = p->next) {
    if (p->expression != nullptr && p->expression->getRootVarRef() != nullptr) {
      QdContainer &container = containers[used++];
      if (p->evalContainer(*this, container)) {
        p->setContainer(&container);
        continue;
      }
      // A container that cannot be formed without raising an error is no failure: the parameter is
      // evaluated as a plain value below.
      if (hasError()) return false;
    }
    QdExecValue value;
    if (!tryEvalParameter(p, line, column, code, value)) return false;
    p->setExecValue(value);
  }
  return true;
}

// False means the call was refused with an error already thrown, so callers return without running
// anything.
bool QdExecBeginCall(QdExecContext &ctx, uint16_t line, uint16_t column, bool is_function) {
  if (QdExecAbortRequested()) {
    ctx.setLineAndColumn(line, column);
    ctx.throwError(kQdExecErrorAbortKey);
    return false;
  }
  // Only function calls withdraw a pending abort; commands leave it standing.
  if (is_function) QdExecSetAbortPending(false);
  ctx.setLineAndColumn(line, column);
  return true;
}

// Functions and commands judge the outcome differently. A function that ends in pass is fine,
// while a command that is passed or not handled has run out of takers and is reported. Example: a
// front script passes the message and the object does not handle it; for a function this turns
// into pass and a normal status, for a command it is error 573.
void QdExecEndCall(QdExecContext &ctx, QdExecStatus outcome, QdNameRef name, uint16_t line,
                   uint16_t column, bool is_function, bool front_passed) {
  if (is_function) {
    if (front_passed && outcome == kQdExecStatusNotHandled) outcome = kQdExecStatusPass;
    if (outcome != kQdExecStatusNormal && outcome != kQdExecStatusExitHandler &&
        outcome != kQdExecStatusPass) {
      ReportFailedCall(ctx, name, line, column, true);
      return;
    }
  } else if (outcome == kQdExecStatusError || outcome == kQdExecStatusPass ||
             outcome == kQdExecStatusNotHandled || outcome == kQdExecStatusNotFound) {
    ReportFailedCall(ctx, name, line, column, false);
    return;
  }
  SetCallStatus(ctx, outcome);
}

// The context is pushed only after QdExecBeginCall agrees, and stays pushed for the whole
// dispatch, so a callee's "do ... in caller" can find it.
void QdExecContext::callHandler(QdHandler *handler, QdParameter *parameters, QdNameRef name,
                                uint16_t line, uint16_t column, bool is_function, QdHandler *own,
                                QdCallArguments *arguments) {
  if (!QdExecBeginCall(*this, line, column, is_function)) return;
  QdExecContextPushed pushed(*this);
  QdExecDispatchCall(*this, handler, parameters, name, line, column, is_function, own, arguments);
}

// A shortcut for a handler in the object's own script: when no front script is present, the
// handler can bind the arguments and it comes first on the path, it runs without a parameter chain
// being built. If one of these conditions fails, the call takes the general route at the end.
void QdExecCallOwnHandler(QdExecContext &ctx, QdHandler *own, QdNameRef name, uint16_t line,
                          uint16_t column, bool is_function, QdCallArguments &arguments) {
  if (!QdExecBeginCall(ctx, line, column, is_function)) return;
  QdExecContextPushed pushed(ctx);
  if (gFrontScripts.empty() && arguments.canBind(own)) {
    // Covers both the test and the run. When the test fails, the scope closes before
    // QdExecDispatchCall opens its own.
    QdDynamicPathScope dynamicPath;
    if (QdExecReachesOwnHandlerFirst(ctx, own)) {
      QdObject *object = ctx.getObject();
      QdExecStatus outcome = object->runOwnScriptHandler(own, arguments);
      if (QdMessageStatusGoesOn(outcome) || outcome == kQdExecStatusError) [[unlikely]] {
        // The rest of the path gets the arguments as the caller gave them.
        if (!arguments.makeChain(ctx)) return;
        // An error needs the chain only as an argument to passMessageOn; its values are filled in
        // only when the message really goes on.
        if (QdMessageStatusGoesOn(outcome)) arguments.fillChain();
        QdHandlerType kind = is_function ? kQdHandlerTypeFunction : kQdHandlerTypeMessage;
        outcome = object->passMessageOn(kind, name, arguments.getChain(), object, outcome);
      }
      // Gives the same status as QdExecEndCall would for a normal outcome, without the checks.
      if (outcome == kQdExecStatusNormal)
        ctx.setStatus(kQdExecStatusNormal);
      else
        QdExecEndCall(ctx, outcome, name, line, column, is_function, false);
      return;
    }
  }
  if (arguments.makeChain(ctx))
    QdExecDispatchCall(ctx, nullptr, arguments.getChain(), name, line, column, is_function, own,
                       &arguments);
}

// With a handler given, that handler alone runs, and neither front scripts nor the message path
// are consulted. Without one, the name is sent as a message: front scripts first, then the object,
// starting with its own handler where that comes first.
void QdExecDispatchCall(QdExecContext &ctx, QdHandler *handler, QdParameter *parameters,
                        QdNameRef name, uint16_t line, uint16_t column, bool is_function,
                        QdHandler *own, QdCallArguments *arguments) {
  QdObject *object = ctx.getObject();
  // The chain, filled from the call's own arguments where the message needs it.
  auto chain = [&]() {
    if (arguments != nullptr) arguments->fillChain();
    return parameters;
  };
  QdExecStatus outcome;
  if (handler != nullptr) {
    bool direct = arguments != nullptr && arguments->canBind(handler);
    if (object != nullptr) {
      // A private handler found in a behaviour runs with the same per-object script locals.
      outcome = direct ? object->runBehaviorHandler(handler, *arguments, ctx.getParentScript())
                       : object->runBehaviorHandler(handler, chain(), ctx.getParentScript());
    } else if (direct) {
      outcome = arguments->run(nullptr, handler, nullptr);
    } else {
      // Without an object the handler gets a fresh context built on its own handler list.
      QdExecContext nested(nullptr, handler->getHandlerList(), handler);
      outcome = handler->exec(nested, chain());
    }
    // A handler called directly has no path behind it to pass to, so pass counts as a failure
    // here.
    if (outcome == kQdExecStatusError || outcome == kQdExecStatusPass) {
      ReportFailedCall(ctx, handler->getName(), line, column, is_function);
      // The innermost failing call returns first, so its object is kept and the outer calls leave
      // it alone.
      if (!gErrorObject.isValid()) gErrorObject = object;
      return;
    }
    SetCallStatus(ctx, outcome);
    return;
  }
  QdHandlerType kind = is_function ? kQdHandlerTypeFunction : kQdHandlerTypeMessage;
  outcome = gFrontScripts.empty() ? kQdExecStatusNotHandled
                                  : QdFrontScriptsHandleMessage(kind, name, chain());
  // Must be noted now, because the object's outcome overwrites this one and QdExecEndCall needs to
  // know of the pass.
  bool front_passed = outcome == kQdExecStatusPass;
  // A message that a front script has dealt with does not reach the object.
  if (QdMessageStatusGoesOn(outcome) && object != nullptr) {
    QdDynamicPathScope dynamicPath;
    if (QdExecOwnScriptComesFirst(ctx, object, own)) {
      if (arguments != nullptr && arguments->canBind(own)) {
        outcome = object->runOwnScriptHandler(own, *arguments);
        // The rest of the path gets the arguments as the caller gave them.
        if (QdMessageStatusGoesOn(outcome)) chain();
        if (QdMessageStatusGoesOn(outcome) || outcome == kQdExecStatusError)
          outcome = object->passMessageOn(kind, name, parameters, object, outcome);
      } else {
        outcome = object->handleMessageWithOwnHandler(own, kind, name, chain());
      }
    } else {
      outcome = object->handleMessage(kind, name, chain(), object);
    }
  }
  QdExecEndCall(ctx, outcome, name, line, column, is_function, front_passed);
}

void QdExecEngineDo(QdExecContext &ctx, QdStringRef script, uint16_t line, uint16_t column) {
  QdExecContextPushed pushed(ctx);
  QdExecDoScript(ctx, script, line, column);
}

// Pushing this context first puts it at the top, so the caller is the entry below: with two
// recorded, index 0. Fewer than two means there is no caller to run in.
void QdExecEngineDoInCaller(QdExecContext &ctx, QdStringRef script, uint16_t line,
                            uint16_t column) {
  QdExecContextPushed pushed(ctx);
  if (gDebugContextCount < 2) {
    ctx.throwError(kQdExecErrorNoCaller);
    return;
  }
  QdExecContext &caller = *gDebugContexts[gDebugContextCount - 2];
  QdExecDoScript(caller, script, line, column);
  // An error is moved over to this context, and the caller's status is then reset. The caller is
  // still in the middle of its own call and must go on by that call's outcome, not by a status the
  // script left behind.
  if (caller.getStatus() == kQdExecStatusError) ctx.setStatus(kQdExecStatusError);
  caller.setStatus(kQdExecStatusNormal);
}

// The default host runs nothing and leaves the answer untouched.
QdAlternateLanguageOutcome QdAlternateLanguageHost::run(QdStringRef, QdStringRef, QdStringRef *) {
  return kQdAlternateLanguageNotFound;
}

namespace {
QdAlternateLanguageHost gNoAlternateLanguages;
}  // namespace

// Points at the default host from the start, so calls through it need no null check.
QdAlternateLanguageHost *gAlternateLanguageHost = &gNoAlternateLanguages;

void QdExecEngineDoAsAlternate(QdExecContext &ctx, QdStringRef script, QdStringRef language) {
  // The answer, or why there is none, goes to the result.
  QdAutoRef<QdStringRef> answer;
  // Whatever the outcome, it is told through the result; the context's status is not changed, so
  // the calling script goes on.
  switch (gAlternateLanguageHost->run(script, language, &answer)) {
    case kQdAlternateLanguageAnswered:
      QdResultSetValue(answer.get());
      break;
    case kQdAlternateLanguageNotFound:
      QdResultSetCString("alternate language not found");
      break;
    case kQdAlternateLanguageFailed:
      QdResultSetCString("execution error");
      break;
  }
}

void QdExecEngineEvalAlternatelanguages(QdExecContext &ctx, QdStringRef *r_string) {
  QdAutoRef<QdListRef> list;
  // Having no languages and failing to join the list both yield the empty string. The error is
  // reset so that the query itself does not fail, and the caller owns a reference either way.
  if (!gAlternateLanguageHost->copyLanguages(&list) || !QdListCopyAsString(list.get(), r_string)) {
    QdErrorReset();
    *r_string = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
  }
}
