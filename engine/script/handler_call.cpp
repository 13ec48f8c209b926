// Command and function calls of script handlers: the parameters evaluated (variables passed
// as containers so by-reference parameters can change them), the call made through the
// execution library, and how the called handler returned its result.
#include "engine/script/handler_call.h"

#include <memory>
#include <new>

#include "engine/script/eval_calls.h"
#include "engine/script/eval_result.h"
#include "engine/script/expression_parser.h"
#include "engine/script/handler.h"
#include "engine/script/script_error_list.h"
#include "engine/script/var_ref.h"

// Runs a script handler's call from its call site by the cheapest route that fits. When the
// arguments are literals or whole variables and the name resolves to a public handler of the
// calling script, they bind straight to its parameters. Up to six arguments of other kinds go
// through QdCallArguments if the name resolves at all; otherwise a parameter chain is evaluated.
// prepare must follow parsing, and the first run resolves the name and fixes the route for later
// ones. The answer comes back in the shared gReturnKind and gResult, which the command form turns
// into "it" and the function form into its value.
bool QdArgumentContainers::fitsInPlace(uint32_t count) {
  return count <= kInPlace;
}

// One flag covers all items, so those holding only a pointer are destroyed too. count_ includes an
// item whose evaluation failed and none after it, so only built items are touched.
void QdCallArguments::release() {
  // Only evaluated values are held; the other arguments are read where they are.
  if (holdsValues_)
    for (uint16_t i = 0; i < count_; ++i) items()[i].~QdCallArgument();
  // Done while containers_ still lives: fillChain hands the chain addresses into it, and members
  // are destroyed only after the destructor body that calls this.
  if (filled_) QdParameterListClear(getChain());
}

// Judges by the expression alone, so the answer holds for every run of the site: x is kVariable,
// x[1] is kVariablePart, and an expression with no variable at its root is kExpression.
QdCallArguments::Kind QdCallArguments::KindOf(QdExpression *expression) {
  if (expression == nullptr) return kExpression;
  if (dynamic_cast<QdLiteral *>(expression) != nullptr && expression->getConstantValue() != nullptr)
    return kLiteral;
  QdVarRef *reference = expression->getRootVarRef();
  if (reference == nullptr) return kExpression;
  return reference == expression && reference->getDimensions() == 0 ? kVariable : kVariablePart;
}

// Builds one item per parameter in chain order and stops at the first that fails. It needs at most
// kLimit parameters, the condition prepare records in evaluatesArguments_, because the items,
// kinds_ and slots_ have that many places.
bool QdCallArguments::eval(QdExecContext &ctx, uint16_t line, uint16_t column, bool is_function) {
  const uint16_t code = is_function ? kQdExecErrorFunctionParameter : kQdExecErrorCommandParameter;
  // Kept because fillChain evaluates literals later and is given no context of its own.
  context_ = &ctx;
  // Containers beyond those held in place are made before anything is evaluated; those in
  // place cannot fail and are made only for an argument that needs one.
  if (!QdArgumentContainers::fitsInPlace(containerCount_) && !containers_.make(containerCount_)) {
    ctx.throwError(kQdExecErrorNoContainers);
    return false;
  }
  uint8_t used = 0;
  // The site's chain gives the expressions; nothing is stored in it.
  for (QdParameter *p = site_; p != nullptr; p = p->next) {
    QdCallArgument &item = *new (&items()[count_]) QdCallArgument;
    const Kind kind = kinds_[count_];
    // Each item notes the next free container, whether or not it takes one. For f(a, 3, b[1]) the
    // slots are 0, 1, 1: a reserves container 0, the literal takes none and b[1] gets container 1.
    slots_[count_++] = used;
    switch (kind) {
      case kLiteral:
        // Taken when its parameter is bound, with no copy kept meanwhile.
        item.literal = static_cast<QdLiteral *>(p->expression);
        continue;
      case kVariable:
        // Read when its parameter is bound, as its container would be.
        item.variable = static_cast<QdVarRef *>(p->expression)->findWholeVariable(ctx);
        if (item.variable != nullptr) {
          // The container is only reserved here; fillChain points it at the variable if a chain is
          // wanted.
          ++used;
          continue;
        }
        [[fallthrough]];
      case kVariablePart: {
        // The result needs no test: a count beyond the in-place room was made above, and a smaller
        // one cannot fail. Asking again for the same count moves nothing, so addresses already
        // stored in items stay valid.
        containers_.make(containerCount_);
        QdContainer &container = containers_.get()[used++];
        if (p->evalContainer(ctx, container)) {
          item.container = &container;
          continue;
        }
        // Without an error the expression just gave no container, so its value is evaluated below;
        // the slot it took stays used.
        if (ctx.hasError()) return false;
        break;
      }
      case kExpression:
        break;
    }
    // Set before the evaluation, so whatever a failed one leaves in the item is still destroyed.
    holdsValues_ = true;
    if (!ctx.tryEvalParameter(p, line, column, code, item.value)) return false;
  }
  return true;
}

// Walks items and chain in step, once. Setting filled_ also makes canBind refuse from then on and
// has the destructor empty the chain. makeChain comes first, since getChain otherwise gives the
// site's own chain, which an earlier call may be using.
void QdCallArguments::fillChain() {
  if (filled_) return;
  filled_ = true;
  QdParameter *p = getChain();
  for (uint16_t i = 0; i < count_; ++i, p = p->next) {
    QdCallArgument &item = items()[i];
    if (item.variable != nullptr) {
      containers_.make(containerCount_);
      QdContainer &container = containers_.get()[slots_[i]];
      container.setVariable(item.variable);
      p->setContainer(&container);
    } else if (item.container != nullptr) {
      p->setContainer(item.container);
    } else if (item.literal != nullptr) {
      QdExecValue value;
      item.literal->eval(*context_, value);
      p->setExecValue(value);
    } else {
      p->setExecValue(item.value);
    }
  }
}

QdExecStatus QdCallArguments::run(QdObject *object, QdHandler *handler, QdParentScriptUse *use) {
  return handler->call(object, use, items(), count_);
}

// Counts every parameter but records only the first kLimit. With seven, six kinds are stored,
// count ends at 7, both flags are false and argumentCount_ is 0, so the call takes the chain
// route.
void QdScriptHandlerRef::prepare() {
  containerCount_ = QdParameterCountVarRefs(parameters);
  uint32_t count = 0;
  bool plain = true;
  for (QdParameter *p = parameters; p != nullptr; p = p->next, ++count) {
    if (count >= QdCallArguments::kLimit) continue;
    QdCallArguments::Kind kind = QdCallArguments::KindOf(p->expression);
    argumentKinds_[count] = kind;
    plainExpressions_[count] = p->expression;
    plain = plain && (kind == QdCallArguments::kLiteral || kind == QdCallArguments::kVariable);
  }
  evaluatesArguments_ = count <= QdCallArguments::kLimit;
  plainArguments_ = evaluatesArguments_ && plain;
  argumentCount_ = static_cast<uint16_t>(evaluatesArguments_ ? count : 0);
}

// On false the array is only partly filled and must not be used; callOwnHandler then sends the
// message, which evaluates the arguments afresh.
bool QdScriptHandlerRef::findPlainArguments(QdExecContext &ctx,
                                            QdPlainArgument *r_arguments) const {
  for (uint16_t i = 0; i < argumentCount_; ++i) {
    QdPlainArgument &argument = r_arguments[i];
    if (argumentKinds_[i] == QdCallArguments::kLiteral) {
      argument.literal = static_cast<QdLiteral *>(plainExpressions_[i]);
      continue;
    }
    // Cleared because the binding code tests literal first and looks at variable only when it is
    // null.
    argument.literal = nullptr;
    argument.variable = static_cast<QdVarRef *>(plainExpressions_[i])->findWholeVariable(ctx);
    if (argument.variable == nullptr) return false;
  }
  return true;
}

bool QdScriptHandlerRef::evalArguments(QdExecContext &ctx, QdCallChain &chain,
                                       QdArgumentContainers &containers, uint16_t line,
                                       uint16_t column, bool is_function) const {
  if (containerCount_ > 0 && !containers.make(containerCount_)) {
    ctx.throwError(kQdExecErrorNoContainers);
    return false;
  }
  if (ctx.evalParameterList(chain.get(), containers.get(), line, column, is_function)) return true;
  // Parameters before the failing one may already hold values or containers.
  QdParameterListClear(chain.get());
  return false;
}

void QdScriptHandlerRef::callOwnHandler(QdExecContext &ctx, uint16_t line, uint16_t column,
                                        bool is_function) {
  if (!QdExecBeginCall(ctx, line, column, is_function)) return;
  QdExecContextPushed pushed(ctx);
  QdHandler *own = ownHandler_;
  if (gFrontScripts.empty()) {
    QdDynamicPathScope dynamicPath;
    QdPlainArgument arguments[QdCallArguments::kLimit];
    // The route is asked first, then the variables are looked up; both must succeed before the
    // handler runs, so falling through to sendOwnCall never runs it twice.
    if (QdExecReachesOwnHandlerFirst(ctx, own) && findPlainArguments(ctx, arguments)) {
      QdObject *object = ctx.getObject();
      QdExecStatus outcome = object->runOwnScriptHandlerWith(
          [&] { return own->call(object, arguments, argumentCount_); });
      if (outcome == kQdExecStatusNormal) [[likely]] {
        ctx.setStatus(kQdExecStatusNormal);
        return;
      }
      if ((QdMessageStatusGoesOn(outcome) || outcome == kQdExecStatusError) &&
          !passOwnCallOn(ctx, object, outcome, line, column, is_function))
        return;
      if (outcome == kQdExecStatusNormal)
        ctx.setStatus(kQdExecStatusNormal);
      else
        QdExecEndCall(ctx, outcome, name_, line, column, is_function, false);
      return;
    }
  }
  // Reached with a front script in place, a handler that is not first or takes references, or a
  // variable that needs a container. The dynamic path scope above has closed by now.
  sendOwnCall(ctx, line, column, is_function);
}

bool QdScriptHandlerRef::passOwnCallOn(QdExecContext &ctx, QdObject *object,
                                       QdExecStatus &x_outcome, uint16_t line, uint16_t column,
                                       bool is_function) {
  // The rest of the path gets the arguments as the caller gave them, read now.
  QdCallChain chain(ctx, parameters, callDepth_);
  if (chain.failed()) return false;
  QdArgumentContainers containers;
  // Only a message that goes on needs its arguments; after an error the chain is passed along
  // unevaluated.
  if (QdMessageStatusGoesOn(x_outcome) &&
      !evalArguments(ctx, chain, containers, line, column, is_function))
    return false;
  QdHandlerType kind = is_function ? kQdHandlerTypeFunction : kQdHandlerTypeMessage;
  x_outcome = object->passMessageOn(kind, name_, chain.get(), object, x_outcome);
  // containers is declared after chain and so destroyed before it; emptying the chain now keeps it
  // from holding on to them.
  QdParameterListClear(chain.get());
  return true;
}

void QdScriptHandlerRef::sendOwnCall(QdExecContext &ctx, uint16_t line, uint16_t column,
                                     bool is_function) {
  // The message's way, with the arguments evaluated into the call's chain.
  QdCallChain chain(ctx, parameters, callDepth_);
  if (chain.failed()) return;
  QdArgumentContainers containers;
  if (!evalArguments(ctx, chain, containers, line, column, is_function)) return;
  // callOwnHandler has already begun the call and pushed the context, so only the dispatch is
  // left.
  QdExecDispatchCall(ctx, nullptr, chain.get(), name_, line, column, is_function, ownHandler_,
                     nullptr);
  QdParameterListClear(chain.get());
}

void QdScriptHandlerRef::execGeneral(QdExecContext &ctx, uint16_t line, uint16_t column,
                                     bool is_function) {
  // A name that finds nothing counts as resolved too: both pointers stay null and the lookup is
  // not repeated.
  if (!resolved_) {
    QdHandler *found = ctx.findPrivateHandler(name_, is_function);
    privateHandler_ = found != nullptr && found->isPrivate() ? found : nullptr;
    ownHandler_ = found != nullptr && !found->isPrivate() ? found : nullptr;
    resolved_ = true;
    // From the next call on, exec tests this flag inline and skips this method.
    callsOwnHandlerPlainly_ = plainArguments_ && ownHandler_ != nullptr;
  }
  if (callsOwnHandlerPlainly_) {
    callOwnHandler(ctx, line, column, is_function);
    return;
  }
  // A call that may run a handler of its own script binds that handler's parameters straight
  // from the arguments it evaluates, and takes a chain only where a message needs one.
  if (evaluatesArguments_ && (privateHandler_ != nullptr || ownHandler_ != nullptr)) {
    QdCallArguments arguments(parameters, callDepth_, argumentKinds_, containerCount_);
    if (!arguments.eval(ctx, line, column, is_function)) return;
    // The private route hands callHandler a chain beside the arguments, so one must be taken
    // first; if that fails, the error is already thrown and the call ends.
    if (privateHandler_ == nullptr)
      QdExecCallOwnHandler(ctx, ownHandler_, name_, line, column, is_function, arguments);
    else if (arguments.makeChain(ctx))
      ctx.callHandler(privateHandler_, arguments.getChain(), name_, line, column, is_function,
                      nullptr, &arguments);
    return;
  }
  QdCallChain chain(ctx, parameters, callDepth_);
  if (chain.failed()) return;
  QdArgumentContainers containers;
  if (!evalArguments(ctx, chain, containers, line, column, is_function)) return;
  ctx.callHandler(privateHandler_, chain.get(), name_, line, column, is_function, ownHandler_);
  QdParameterListClear(chain.get());
}

QdParseStatus QdCommandCall::parse(QdScriptPoint &point) {
  initPoint(point);
  if (parseParameters(point, ref_.parameters) != kQdParseStatusNormal) {
    gParseErrors->addAtPoint(kQdParseErrorCommandCallParameters, point);
    return kQdParseStatusError;
  }
  // Reads the finished chain, so it cannot come before the parse.
  ref_.prepare();
  return kQdParseStatusNormal;
}

// A returned value replaces "it", an error return empties it, and a plain return leaves it as it
// was.
void QdCommandCall::exec(QdExecContext &ctx) {
  ref_.exec(ctx, line, column, false);
  if (ctx.hasError()) return;
  if (gReturnKind == kQdReturnKindValue) {
    QdAutoRef<QdValueRef> value;
    if (!gResult->copyValue(&value)) {
      ctx.setStatus(kQdExecStatusError);
      return;
    }
    ctx.setIt(value);
    // Cleared only once copied, so the value is not taken again as a later call's result.
    QdResultClear();
  } else if (gReturnKind == kQdReturnKindError) {
    ctx.setItToEmpty();
    gReturnKind = kQdReturnKindPlain;
  }
}

QdParseStatus QdFunctionCall::parse(QdScriptPoint &point, bool the_form) {
  initPoint(point);
  if (parseParameterChain(point, ref_.parameters) != kQdParseStatusNormal) {
    gParseErrors->addAtPoint(kQdParseErrorFunctionCallParameters, point);
    return kQdParseStatusError;
  }
  ref_.prepare();
  return kQdParseStatusNormal;
}

void QdFunctionCall::eval(QdExecContext &ctx, QdExecValue &r_value) {
  ref_.exec(ctx, line, column, true);
  if (ctx.hasError()) return;
  if (gReturnKind == kQdReturnKindError) {
    QdExecValueSetValueRef(r_value, QdValueRetain(kQdEmptyString));
    gReturnKind = kQdReturnKindPlain;
    return;
  }
  if (!gResult->copyExecValue(r_value)) {
    ctx.setStatus(kQdExecStatusError);
    return;
  }
  // A plain return is copied as well but leaves gResult in place; only a returned value is
  // cleared, and only after the copy.
  if (gReturnKind == kQdReturnKindValue) QdResultClear();
}
