// Stand-ins for a few operators of the script language (+, -, *, <, <=, =, &), for tests and
// benchmarks of the statements while the operator classes of the engine have no evaluations:
// numbers as doubles, "=" and "&" on texts.
#pragma once

#include "engine/script/script.h"

namespace test_operators {

// Raised when an operand cannot be evaluated.
constexpr uint16_t kOperandError = 900;

enum Kind { kPlus, kMinus, kTimes, kLess, kLessOrEqual, kEqual, kConcat };

template <Kind kKind, int32_t kRank>
class Operator : public QdExpression {
 public:
  Operator() { rank = kRank; }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    if (kKind == kEqual || kKind == kConcat) {
      QdAutoRef<QdStringRef> a, b;
      if (!ctx.evalExprAsString(left, kOperandError, &a) ||
          !ctx.evalExprAsString(right, kOperandError, &b))
        return;
      if (kKind == kEqual) {
        r_value.type = kQdExecValueTypeBool;
        r_value.payload.boolValue = QdStringIsEqualTo(a, b, ctx.getStringOptions());
        return;
      }
      QdAutoRef<QdStringRef> joined;
      if (!QdStringMutableCopy(a, &joined) || !QdStringAppend(joined, b)) {
        ctx.setStatus(kQdExecStatusError);
        return;
      }
      QdExecValueSetValueRef(r_value, joined.take());
      return;
    }
    double a = 0, b = 0;
    if ((left != nullptr && !ctx.evalExprAsDouble(left, kOperandError, &a)) ||
        !ctx.evalExprAsDouble(right, kOperandError, &b))
      return;
    if (kKind == kLess || kKind == kLessOrEqual) {
      r_value.type = kQdExecValueTypeBool;
      r_value.payload.boolValue = kKind == kLess ? a < b : a <= b;
      return;
    }
    r_value.type = kQdExecValueTypeDouble;
    r_value.payload.doubleValue = kKind == kPlus ? a + b : kKind == kMinus ? a - b : a * b;
  }
};

template <class T>
QdExpression *Make(uint16_t) {
  return new T;
}

// After the syntax classes registered: these take the place of the operators they name.
inline void Register() {
  QdSyntaxRegisterOperator(kQdOperatorPlus, Make<Operator<kPlus, 10>>);
  QdSyntaxRegisterOperator(kQdOperatorMinus, Make<Operator<kMinus, 10>>);
  QdSyntaxRegisterOperator(kQdOperatorTimes, Make<Operator<kTimes, 11>>);
  QdSyntaxRegisterOperator(kQdOperatorLessThan, Make<Operator<kLess, 8>>);
  QdSyntaxRegisterOperator(kQdOperatorLessThanOrEqual, Make<Operator<kLessOrEqual, 8>>);
  QdSyntaxRegisterOperator(kQdOperatorEqual, Make<Operator<kEqual, 7>>);
  QdSyntaxRegisterOperator(kQdOperatorConcat, Make<Operator<kConcat, 9>>);
}

}  // namespace test_operators
