// Running one handler: its parameters bound and locals made for this activation, its
// statements run in order under the execution statuses, each failure traced with the
// handler's name, and the previous activation put back so the handler can recurse.
#include "engine/object/object.h"
#include "engine/script/container.h"
#include "engine/script/debugger.h"
#include "engine/script/eval_result.h"
#include "engine/script/expression_parser.h"
#include "engine/script/handler.h"
#include "engine/script/script_error_list.h"
#include "engine/script/syntax_node.h"

int32_t gTryDepth = 0;
bool gLockErrorDialogs = false;

namespace {

// A statement failed in the handler: added per handler level with the handler's name.
constexpr uint16_t kExecErrorHandlerStatement = 241;

}  // namespace

[[gnu::always_inline]] inline void QdHandler::releaseActivation() {
  Activation &frame = *current_;
  // Cells past those this activation bound are empty already.
  size_t bound = frame.boundCells < frame.cells.size() ? frame.boundCells : frame.cells.size();
  QdContainer *const *cells = frame.cells.data();
  for (size_t i = 0; i < bound; ++i)
    if (QdContainer *cell = cells[i]) cell->getVariable()->clear();
  // Locals declared while the activation ran lose their declaration with it. Without a
  // declaration made or dropped since it began, the locals are those it began with, one for
  // each declaration.
  size_t count = frame.declaredLocals;
  bool ready = true;
  if (frame.boundGeneration != localsGeneration_) [[unlikely]] {
    if (frame.locals.size() > frame.declaredLocals || localDecls_.size() > frame.declaredLocals) {
      for (size_t i = frame.declaredLocals; i < frame.locals.size(); ++i) delete frame.locals[i];
      if (frame.locals.size() > frame.declaredLocals) frame.locals.resize(frame.declaredLocals);
      if (localDecls_.size() > frame.declaredLocals) {
        localDecls_.resize(frame.declaredLocals);
        ++localsGeneration_;
      }
    }
    count = frame.locals.size();
    ready = count == localDecls_.size();
    if (ready) frame.declaredLocals = count;
  }
  // Each local gives back what it holds and takes its declared start again (its own name, or
  // the initial value itself), so the next activation at this depth finds it ready.
  QdVariable *const *locals = frame.locals.data();
  const LocalDecl *declared = localDecls_.data();
  for (size_t i = 0; i < count; ++i) {
    QdVariable *local = locals[i];
    QdValueRef initial = declared[i].initial.get();
    if (initial == nullptr) {
      if (!local->holdsOnlyOwnName()) local->setOwnName();
    } else if (local->holdsValue(initial)) {
    } else if (declared[i].heldType != kQdExecValueTypeNone) {
      local->holdImmutable(initial, declared[i].heldType);
    } else if (!local->setValue(initial)) {
      local->clear();
      ready = false;
    }
  }
  frame.readyGeneration = ready ? localsGeneration_ : 0;
}

[[gnu::always_inline]] inline void QdHandler::leaveActivation() {
  releaseActivation();
  // By-value cells stay in place for the next activation; callers' containers do not.
  if (hasReferenceParam_)
    current_->params.clear();
  else if (current_->params.size() > paramDecls_.size())
    current_->params.resize(paramDecls_.size());
  --depth_;
  current_ = frames_[depth_].get();
  passedCount_ = current_->passedCount;
}

void QdHandler::endActivation() {
  if (depth_ > 0) leaveActivation();
}

// Inline in both runs: a handler call is mostly this.
[[gnu::always_inline]] inline QdExecStatus QdHandler::runActivation(QdExecContext &ctx) {
  QdResultClear();
  QdExecStatus answer = kQdExecStatusNormal;
  QdStatement *statement = statements;
  for (; statement != nullptr; statement = statement->next) {
  retry:
    if (QdDebugModeActive()) {
      ctx.debugTrace(statement->line, statement->column);
      if (QdExecAbortPending()) break;
    }
    ctx.setLineAndColumn(statement->line, statement->column);
    ctx.setStatus(kQdExecStatusNormal);
    statement->exec(ctx);
    QdExecStatus status = ctx.getStatus();
    if (status == kQdExecStatusNormal) {
      if (QdExecAbortPending()) break;
      continue;
    }
    // A return ends the handler normally: asked first, since every function ends with one.
    if (status == kQdExecStatusReturn) break;
    if (status == kQdExecStatusError &&
        QdDebugOfferError(ctx, statement->line, statement->column, kExecErrorHandlerStatement))
      goto retry;
    if (status == kQdExecStatusError || status == kQdExecStatusNextRepeat ||
        status == kQdExecStatusExitRepeat) {
      gExecErrors->add(kExecErrorHandlerStatement, statement->line, statement->column, name_);
      answer = QdExecAbortPending() ? kQdExecStatusNormal : kQdExecStatusError;
      break;
    }
    if (status == kQdExecStatusExitHandler || status == kQdExecStatusExitSwitch) break;
    answer = status;
    break;
  }
  leaveActivation();
  ctx.setStatus(answer);
  return answer;
}

QdExecStatus QdHandler::exec(QdExecContext &ctx, QdParameter *first) {
  QdParameter *seen = first;
  // A getprop or setprop handler without a key parameter does not see the property's key.
  if ((type_ == kQdHandlerTypeGetprop || type_ == kQdHandlerTypeSetprop) && !hasKeyParam &&
      seen != nullptr)
    seen = seen->next;
  if (!beginActivation(ctx, seen)) return kQdExecStatusError;
  if (seen != first) {
    uint16_t passed = 0;
    for (QdParameter *p = first; p != nullptr; p = p->next) ++passed;
    setPassedCount(passed);
  }
  return runActivation(ctx);
}

namespace {

// An argument's value for its parameter: the literal's own evaluation (named, so no dispatch),
// a copy of the variable, the container's read, or a copy of the evaluated value.
[[gnu::always_inline]] inline bool CopyArgument(const QdCallArgument &argument, QdExecContext &ctx,
                                                QdExecValue &r_value) {
  if (argument.literal != nullptr) {
    argument.literal->QdLiteral::eval(ctx, r_value);
    return true;
  }
  if (argument.variable != nullptr) return argument.variable->getExecValue().copy(r_value);
  if (argument.container != nullptr) return argument.container->eval(ctx, r_value);
  return argument.value.copy(r_value);
}

// A plain argument's value: the literal's own evaluation, or a copy of the variable.
[[gnu::always_inline]] inline bool CopyArgument(const QdPlainArgument &argument, QdExecContext &ctx,
                                                QdExecValue &r_value) {
  if (argument.literal != nullptr) {
    argument.literal->QdLiteral::eval(ctx, r_value);
    return true;
  }
  return argument.variable->getExecValue().copy(r_value);
}

// A plain argument into its empty parameter cell where the copy needs no work, as
// CopyArgument and takeIntoEmpty would leave it: a literal's value typed by its kind, or a
// variable's native value. False, nothing stored, for the others.
[[gnu::always_inline]] inline bool TakeQuickly(const QdPlainArgument &argument, QdVariable &cell) {
  if (argument.literal != nullptr)
    return cell.holdConstantIntoEmpty(argument.literal->getValue(),
                                      argument.literal->getValueType());
  return cell.copyNativeIntoEmpty(argument.variable->getExecValue());
}
[[gnu::always_inline]] inline bool TakeQuickly(const QdCallArgument &, QdVariable &) {
  return false;
}

}  // namespace

bool QdCallArgument::copyValue(QdExecContext &ctx, QdExecValue &r_value) const {
  return CopyArgument(*this, ctx, r_value);
}

bool QdPlainArgument::copyValue(QdExecContext &ctx, QdExecValue &r_value) const {
  return CopyArgument(*this, ctx, r_value);
}

template <typename Argument>
[[gnu::always_inline]] inline QdExecStatus QdHandler::callWith(QdObject *object,
                                                               QdParentScriptUse *use,
                                                               const Argument *arguments,
                                                               uint16_t count) {
  if (runsAsResultClear(count > 0)) {
    QdResultClear();
    return kQdExecStatusNormal;
  }
  QdExecContext ctx(object, handlerList_, this);
  ctx.setParentScript(use);
  // A frame used before at this depth, its cells in place as the declared parameters and its
  // locals at their declared starts, takes the arguments straight into its cells.
  Activation *next = size_t(depth_) + 1 < frames_.size() ? frames_[depth_ + 1].get() : nullptr;
  const size_t declared = paramDecls_.size();
  if (next != nullptr && count <= declared && !hasReferenceParam_ &&
      next->params.size() == declared && next->readyGeneration == localsGeneration_) {
    // The cells are empty, and plain parameter variables; only an observer needs telling.
    QdContainer *const *cells = next->params.data();
    const bool watched = gVariableObserver != nullptr;
    // The arguments that need no copying first, in a loop of their own; the rest from the
    // first that does.
    uint16_t i = 0;
    if (!watched)
      while (i < count && TakeQuickly(arguments[i], *cells[i]->getVariable())) ++i;
    for (; i < count; ++i) {
      QdExecValue value;
      if (!CopyArgument(arguments[i], ctx, value)) {
        failBinding(ctx, *next);
        return kQdExecStatusError;
      }
      QdVariable *cell = cells[i]->getVariable();
      if (watched) [[unlikely]]
        cell->takeExecValue(ctx, value);
      else
        cell->takeIntoEmpty(ctx, value);
    }
    enterReadyActivation(*next, count, declared);
  } else if (!bindArguments(ctx, arguments, count)) {
    return kQdExecStatusError;
  }
  return runActivation(ctx);
}

QdExecStatus QdHandler::call(QdObject *object, QdParentScriptUse *use,
                             const QdCallArgument *arguments, uint16_t count) {
  return callWith(object, use, arguments, count);
}

// Apart from its one caller: inlined there, the two frames' values spill into one and every
// call waits on the stack.
[[gnu::noinline]] QdExecStatus QdHandler::call(QdObject *object, const QdPlainArgument *arguments,
                                               uint16_t count) {
  return callWith(object, nullptr, arguments, count);
}

bool QdHandler::runsAsResultClear(bool with_arguments) const {
  return statements == nullptr &&
         (!with_arguments || (!hasReferenceParam_ && gVariableObserver == nullptr));
}
