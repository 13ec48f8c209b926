// Expressions evaluated once for each element, with the global "each" holding the element:
// the where-condition of filter and the key expression of sort. They give the matchers and
// the sorting engines the evaluators those call.
#pragma once

#include "engine/exec/sort.h"
#include "engine/exec/string_matcher.h"
#include "engine/script/script.h"

class QdVariable;

class QdEachExpression {
 public:
  QdEachExpression(QdExecContext &ctx, QdExpression *expression);

  // False when "each" cannot be made; the evaluators then answer failure for every element.
  bool isReady() const { return each_ != nullptr; }
  QdMatchExpression asMatch();
  QdSortKeyExpression asSortKey();

 private:
  static bool EvaluateCondition(void *context, QdValueRef each, bool *r_result);
  static bool EvaluateKey(void *context, QdValueRef each, QdValueRef *r_key);
  bool setEach(QdValueRef each);

  QdExecContext &ctx_;
  QdExpression *expression_;
  QdVariable *each_ = nullptr;
};
