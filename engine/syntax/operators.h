// The operator classes of the script language. Each stores its precedence rank when it is
// made; all but "there", "is", "begins" and "ends" parse with the base parse, the operator's
// keyword being all there is to read. Their evaluations are the typed operator evaluations
// of the language; until those are registered here a node evaluates through the base, which
// fails the statement with a numbered error.
#pragma once

#include "engine/script/script.h"
#include "engine/script/syntax_node.h"

// An operator node of a fixed rank.
template <int32_t kRank>
class QdRankedOperator : public QdExpression {
 public:
  QdRankedOperator() { rank = kRank; }
};

class QdGroupingOperator : public QdRankedOperator<1> {};
class QdNotOperator : public QdRankedOperator<13> {};
class QdBitNotOperator : public QdRankedOperator<13> {};
class QdPowerOperator : public QdRankedOperator<12> {};
class QdTimesOperator : public QdRankedOperator<11> {};
class QdOverOperator : public QdRankedOperator<11> {};
class QdDivOperator : public QdRankedOperator<11> {};
class QdModOperator : public QdRankedOperator<11> {};
class QdPlusOperator : public QdRankedOperator<10> {};
class QdMinusOperator : public QdRankedOperator<10> {};
class QdConcatOperator : public QdRankedOperator<9> {};
class QdConcatWithSpaceOperator : public QdRankedOperator<9> {};
class QdLessThanOperator : public QdRankedOperator<8> {};
class QdLessThanOrEqualOperator : public QdRankedOperator<8> {};
class QdGreaterThanOrEqualOperator : public QdRankedOperator<8> {};
class QdGreaterThanOperator : public QdRankedOperator<8> {};
class QdContainsOperator : public QdRankedOperator<8> {};
class QdNotEqualOperator : public QdRankedOperator<7> {};
class QdEqualOperator : public QdRankedOperator<7> {};
class QdBitAndOperator : public QdRankedOperator<6> {};
class QdBitXorOperator : public QdRankedOperator<5> {};
class QdBitOrOperator : public QdRankedOperator<4> {};
class QdAndOperator : public QdRankedOperator<3> {};
class QdOrOperator : public QdRankedOperator<2> {};
class QdWrapOperator : public QdRankedOperator<11> {};

// Registers the operator classes with the factories.
void QdSyntaxRegisterOperators();
