// Running one handler: its parameters bound and locals made for this activation, its
// statements run in order under the execution statuses, each failure traced with the
// handler's name, and the previous activation put back so the handler can recurse.
#include "engine/object/object.h"
#include "engine/script/debugger.h"
#include "engine/script/eval_result.h"
#include "engine/script/handler.h"
#include "engine/script/script_error_list.h"
#include "engine/script/syntax_node.h"

int32_t gTryDepth = 0;
bool gLockErrorDialogs = false;

namespace {

// A statement failed in the handler: added per handler level with the handler's name.
constexpr uint16_t kExecErrorHandlerStatement = 241;

}  // namespace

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

QdExecStatus QdHandler::exec(QdExecContext &ctx, const QdCallArgument *arguments, uint16_t count) {
  if (!beginActivation(ctx, arguments, count)) return kQdExecStatusError;
  return runActivation(ctx);
}

bool QdHandler::runsAsResultClear(bool with_arguments) const {
  return statements == nullptr &&
         (!with_arguments || (!hasReferenceParam_ && gVariableObserver == nullptr));
}

QdExecStatus QdHandler::runActivation(QdExecContext &ctx) {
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
    if (status == kQdExecStatusError &&
        QdDebugOfferError(ctx, statement->line, statement->column, kExecErrorHandlerStatement))
      goto retry;
    if (status == kQdExecStatusError || status == kQdExecStatusNextRepeat ||
        status == kQdExecStatusExitRepeat) {
      gExecErrors->add(kExecErrorHandlerStatement, statement->line, statement->column, name_);
      answer = QdExecAbortPending() ? kQdExecStatusNormal : kQdExecStatusError;
      break;
    }
    if (status == kQdExecStatusExitHandler || status == kQdExecStatusExitSwitch ||
        status == kQdExecStatusReturn)
      break;
    answer = status;
    break;
  }
  endActivation();
  ctx.setStatus(answer);
  return answer;
}
