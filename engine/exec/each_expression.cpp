// The "each" evaluators (see each_expression.h).
#include "engine/exec/each_expression.h"

#include "engine/script/script.h"

QdEachExpression::QdEachExpression(QdExecContext &ctx, QdExpression *expression)
    : ctx_(ctx), expression_(expression) {
  // Looked up once for the whole walk rather than for every element.
  if (!QdVariableEnsureGlobal(QdNAME("each"), &each_)) each_ = nullptr;
}

QdMatchExpression QdEachExpression::asMatch() {
  return {EvaluateCondition, this};
}

QdSortKeyExpression QdEachExpression::asSortKey() {
  return {EvaluateKey, this};
}

bool QdEachExpression::setEach(QdValueRef each) {
  return each_ != nullptr && each_->setValue(each);
}

// Error code 0: a failed evaluation is the element's answer, never the command's error; the
// callers hold the error lock while this runs.
bool QdEachExpression::EvaluateCondition(void *context, QdValueRef each, bool *r_result) {
  auto *self = static_cast<QdEachExpression *>(context);
  if (!self->setEach(each)) return false;
  bool ok = self->ctx_.evalExprAsBool(self->expression_, 0, r_result);
  // The element's failure leaves the walk running.
  self->ctx_.setStatus(kQdExecStatusNormal);
  return ok;
}

bool QdEachExpression::EvaluateKey(void *context, QdValueRef each, QdValueRef *r_key) {
  auto *self = static_cast<QdEachExpression *>(context);
  if (!self->setEach(each)) return false;
  bool ok = self->ctx_.evalExprAsValue(self->expression_, 0, r_key);
  self->ctx_.setStatus(kQdExecStatusNormal);
  return ok;
}
