// Registration of the operator classes by operator id.
#include "engine/syntax/operators.h"

#include "engine/script/syntax_factory.h"

namespace {

template <typename T>
QdExpression *Make(uint16_t) {
  return new T;
}

}  // namespace

void QdSyntaxRegisterOperators() {
  QdSyntaxRegisterOperator(kQdOperatorGrouping, Make<QdGroupingOperator>);
  QdSyntaxRegisterOperator(kQdOperatorNot, Make<QdNotOperator>);
  QdSyntaxRegisterOperator(kQdOperatorBitNot, Make<QdBitNotOperator>);
  QdSyntaxRegisterOperator(kQdOperatorPower, Make<QdPowerOperator>);
  QdSyntaxRegisterOperator(kQdOperatorTimes, Make<QdTimesOperator>);
  QdSyntaxRegisterOperator(kQdOperatorOver, Make<QdOverOperator>);
  QdSyntaxRegisterOperator(kQdOperatorDiv, Make<QdDivOperator>);
  QdSyntaxRegisterOperator(kQdOperatorMod, Make<QdModOperator>);
  QdSyntaxRegisterOperator(kQdOperatorPlus, Make<QdPlusOperator>);
  QdSyntaxRegisterOperator(kQdOperatorMinus, Make<QdMinusOperator>);
  QdSyntaxRegisterOperator(kQdOperatorConcat, Make<QdConcatOperator>);
  QdSyntaxRegisterOperator(kQdOperatorConcatWithSpace, Make<QdConcatWithSpaceOperator>);
  QdSyntaxRegisterOperator(kQdOperatorLessThan, Make<QdLessThanOperator>);
  QdSyntaxRegisterOperator(kQdOperatorLessThanOrEqual, Make<QdLessThanOrEqualOperator>);
  QdSyntaxRegisterOperator(kQdOperatorGreaterThanOrEqual, Make<QdGreaterThanOrEqualOperator>);
  QdSyntaxRegisterOperator(kQdOperatorGreaterThan, Make<QdGreaterThanOperator>);
  QdSyntaxRegisterOperator(kQdOperatorContains, Make<QdContainsOperator>);
  QdSyntaxRegisterOperator(kQdOperatorNotEqual, Make<QdNotEqualOperator>);
  QdSyntaxRegisterOperator(kQdOperatorEqual, Make<QdEqualOperator>);
  QdSyntaxRegisterOperator(kQdOperatorBitAnd, Make<QdBitAndOperator>);
  QdSyntaxRegisterOperator(kQdOperatorBitXor, Make<QdBitXorOperator>);
  QdSyntaxRegisterOperator(kQdOperatorBitOr, Make<QdBitOrOperator>);
  QdSyntaxRegisterOperator(kQdOperatorAnd, Make<QdAndOperator>);
  QdSyntaxRegisterOperator(kQdOperatorOr, Make<QdOrOperator>);
  QdSyntaxRegisterOperator(kQdOperatorWrap, Make<QdWrapOperator>);
}
