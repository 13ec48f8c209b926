// The numeric function classes: the one-parameter math functions (abs, the rounding words,
// trigonometry, exponentials, logarithms, sqrt, random), the two-parameter annuity, atan2 and
// compound, round and statRound with their optional places, and the statistics functions over
// a parameter list. Each parses by its rule, evaluates its operands as doubles with its codes
// and calls one routine of the execution library.
#pragma once

#include <vector>

#include "engine/exec/exec.h"
#include "engine/script/script.h"

class QdParameter;

typedef void (*QdMathRoutine)(QdExecContext &ctx, double x, double &r_result);
typedef void (*QdMathRoutine2)(QdExecContext &ctx, double a, double b, double &r_result);

// One double in, one double out.
class QdMathFunction : public QdExpression {
 public:
  QdMathFunction(QdMathRoutine routine, uint16_t parse_code, uint16_t eval_code)
      : routine_(routine), parseCode_(parse_code), evalCode_(eval_code) {}
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;

 private:
  QdOwnedNode<QdExpression> param_;
  QdMathRoutine routine_;
  uint16_t parseCode_;
  uint16_t evalCode_;
};

// annuity, atan2 and compound: exactly two parameters in parentheses.
class QdMath2Function : public QdExpression {
 public:
  QdMath2Function(QdMathRoutine2 routine, uint16_t parse_code, uint16_t first_code,
                  uint16_t second_code)
      : routine_(routine), parseCode_(parse_code), codes_{first_code, second_code} {}
  ~QdMath2Function() override;
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;

 private:
  QdExpression *params_[2] = {};
  QdMathRoutine2 routine_;
  uint16_t parseCode_;
  uint16_t codes_[2];
};

// round and statRound: the number and optional places.
class QdRoundFunction : public QdExpression {
 public:
  explicit QdRoundFunction(bool statistical) : statistical_(statistical) {}
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;

 private:
  QdOwnedNode<QdExpression> number_;
  QdOwnedNode<QdExpression> places_;
  bool statistical_;  // halves to even
};

// The statistics functions: a parenthesised list of numbers, one array, or one text of
// comma-separated numbers.
class QdStatsFunction : public QdExpression {
 public:
  QdStatsFunction(QdExecStatistic routine, uint16_t parse_code, uint16_t eval_code)
      : routine_(routine), parseCode_(parse_code), evalCode_(eval_code) {}
  ~QdStatsFunction() override;
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override;
  void eval(QdExecContext &ctx, QdExecValue &r_value) override;

  // The list's numbers: none for no parameter; the elements of a single array; the items of a
  // single text split at "," (an empty item is 0); else one per parameter. A value that is no
  // number raises 220 and answers false.
  bool evalNumberList(QdExecContext &ctx, std::vector<double> &r_values);

 private:
  QdParameter *first_ = nullptr;
  QdExecStatistic routine_;
  uint16_t parseCode_;
  uint16_t evalCode_;
};

// Registers the classes with the function factory.
void QdSyntaxRegisterMathFunctions();
