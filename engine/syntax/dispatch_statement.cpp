// Parse and execution of dispatch.
#include "engine/syntax/dispatch_statement.h"

#include <memory>
#include <new>

#include "engine/commands/commands.h"
#include "engine/script/script.h"

namespace {

enum : uint16_t {
  kParseErrorMessage = 478,
  kParseErrorParameters = 479,
  kParseErrorTarget = 480,
  kExecErrorNoContainers = 1,
  kExecErrorMessage = 674,
  kExecErrorTarget = 676,
};

}  // namespace

QdDispatchStatement::~QdDispatchStatement() {
  delete message_;
  delete target_;
  QdParameterListDelete(parameters_);
}

QdParseStatus QdDispatchStatement::parse(QdScriptPoint &point) {
  initPoint(point);
  // Chooses the handler type in exec: "function" calls a function handler, while "command", "on"
  // or no word at all sends a message.
  if (QdParseSkipWord(point, "function")) {
    function_ = true;
  } else {
    QdParseSkipAnyWord(point, {"command", "on"});
  }
  if (point.parseExpression(false, true, message_) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorMessage);
  // With no target the pointer stays null, and exec passes a default object and part to the
  // dispatch. A target that fails to parse stays in target_ for the destructor to delete.
  if (QdParseSkipAnyWord(point, {"to", "rel", "relative"})) {
    target_ = new QdChunk(false);
    if (target_->parse(point, false) != kQdParseStatusNormal)
      return QdParseFail(point, kParseErrorTarget);
  }
  if (!QdParseSkipWord(point, "with")) return kQdParseStatusNormal;
  // "with" promises at least one parameter, so ending the line there is an error.
  if (QdParseAtLineEnd(point) || parseParameters(point, parameters_) != kQdParseStatusNormal)
    return QdParseFail(point, kParseErrorParameters);
  // Counted once at parse time, so exec knows how many containers to allocate before it evaluates
  // anything.
  containerCount_ = QdParameterCountVarRefs(parameters_);
  return kQdParseStatusNormal;
}

void QdDispatchStatement::exec(QdExecContext &ctx) {
  QdAutoRef<QdNameRef> message;
  if (!ctx.evalExprAsName(message_, kExecErrorMessage, &message)) return;
  QdObjectPtr target;
  if (target_ != nullptr && (!target_->getObject(ctx, target) || target.object == nullptr)) {
    // An error the lookup raised is kept; this one covers a target that quietly resolved to
    // nothing.
    if (!ctx.hasError()) ctx.throwError(kExecErrorTarget);
    return;
  }
  std::unique_ptr<QdContainer[]> containers;
  if (containerCount_ > 0) {
    // The nothrow form gives null when memory runs out, which becomes a script error and not a C++
    // exception.
    containers.reset(new (std::nothrow) QdContainer[containerCount_]);
    if (containers == nullptr) {
      ctx.throwError(kExecErrorNoContainers);
      return;
    }
  }
  // Declared after the containers, so it is destroyed before them and the parameters don't outlive
  // the storage they were evaluated with. It also takes callDepth_, as a handler may run this same
  // statement again before the first call ends.
  QdCallChain chain(ctx, parameters_, callDepth_);
  if (chain.failed()) return;
  if (ctx.evalParameterList(chain.get(), containers.get(), line, column, function_) &&
      !ctx.hasError()) {
    // Set again after the parameters are evaluated, so the dispatch is placed at this statement.
    ctx.setLineAndColumn(line, column);
    QdExecEngineDispatch(ctx, function_ ? kQdHandlerTypeFunction : kQdHandlerTypeMessage,
                         message, target.object, target.partId, chain.get());
  }
  // Runs whether or not evaluation and dispatch succeeded, so the values don't linger in the list.
  QdParameterListClear(chain.get());
}

void QdSyntaxRegisterDispatchStatement() {
  QdSyntaxRegisterStatement(kQdCommandIdDispatch,
                            [](QdCommandId) -> QdStatement * { return new QdDispatchStatement; });
}
