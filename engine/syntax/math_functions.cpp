// The numeric function classes and their registration (see math_functions.h).
#include "engine/syntax/math_functions.h"

#include "engine/script/script.h"
#include "engine/syntax/function_parse.h"
#include "foundation/api/auto_ref.h"

namespace {

// Turns table rows into expression nodes for the numeric functions. Registration walks the tables
// and installs a factory for each id; the factory finds the row again by that id and builds a node
// holding its routine and error codes. Parsing fills the node's operands, and evaluation turns
// them into doubles, calls the routine and hands the outcome to StoreDouble. The statistics nodes
// first gather their operands into a vector, so their routines see one array and a count.
constexpr uint16_t kExecErrorNotANumber = 220;

// The routines report trouble through the context and return nothing, and the callers may pass a
// result that was never set. Testing the context first keeps such a value out of r_value, which
// then stays as it was.
void StoreDouble(QdExecContext &ctx, double result, QdExecValue &r_value) {
  if (ctx.hasError()) return;
  r_value.payload.doubleValue = result;
  r_value.type = kQdExecValueTypeDouble;
}

// The error is placed at the node's own line and column, not where reading stopped. The fixed
// return value lets a parse method report and leave in one statement.
QdParseStatus FailAt(QdExpression &node, uint16_t code) {
  gParseErrors->addAt(code, node.line, node.column);
  return kQdParseStatusError;
}

// Function ids, parse and evaluation codes and routines of the one-parameter functions.
struct MathRow {
  QdFunctionId id;
  uint16_t parseCode;
  uint16_t evalCode;
  QdMathRoutine routine;
};

// Rows are found by id, so their order is free but an id may stand only once: FindRow takes the
// first match. Id 212, for example, ties parse code 387 and evaluation code 554 to the square root
// routine.
constexpr MathRow kMathRows[] = {
    {1, 3, 3, QdExecMathEvalAbs},          {2, 5, 6, QdExecMathEvalAcos},
    {7, 18, 26, QdExecMathEvalAsin},       {8, 23, 34, QdExecMathEvalAtan},
    {23, 554, 861, QdExecMathEvalCeiling}, {49, 64, 129, QdExecMathEvalCos},
    {65, 120, 195, QdExecMathEvalExp},     {66, 100, 184, QdExecMathEvalExp1},
    {67, 99, 182, QdExecMathEvalExp10},    {68, 101, 186, QdExecMathEvalExp2},
    {72, 553, 860, QdExecMathEvalFloor},   {108, 215, 286, QdExecMathEvalLn},
    {109, 214, 284, QdExecMathEvalLn1},    {112, 224, 291, QdExecMathEvalLog10},
    {113, 225, 293, QdExecMathEvalLog2},   {175, 304, 469, QdExecMathEvalRandom},
    {207, 382, 548, QdExecMathEvalSin},    {212, 387, 554, QdExecMathEvalSqrt},
    {219, 415, 588, QdExecMathEvalTan},    {245, 424, 602, QdExecMathEvalTrunc},
};

struct Math2Row {
  QdFunctionId id;
  uint16_t parseCode;
  // Each operand has its own evaluation code, so an error tells which one was bad: 31 or 32 for
  // atan2. A row may also give both the same code, as compound does with 113.
  uint16_t firstCode;
  uint16_t secondCode;
  QdMathRoutine2 routine;
};

constexpr Math2Row kMath2Rows[] = {
    {5, 10, 19, 18, QdExecMathEvalAnnuity},
    {9, 22, 31, 32, QdExecMathEvalAtan2},
    {44, 55, 113, 113, QdExecMathEvalCompound},
};

struct StatsRow {
  QdFunctionId id;
  uint16_t parseCode;
  uint16_t evalCode;
  QdExecStatistic routine;
};

// Codes may be shared between rows: ids 6 and 10 both use 24 and 36, so a code alone does not
// identify the function.
constexpr StatsRow kStatsRows[] = {
    {6, 24, 36, QdExecMathEvalArithmeticmean},
    {10, 24, 36, QdExecMathEvalAveragedeviation},
    {88, 526, 791, QdExecMathEvalGeometricmean},
    {91, 527, 792, QdExecMathEvalHarmonicmean},
    {121, 239, 306, QdExecMathEvalMax},
    {125, 243, 309, QdExecMathEvalMedian},
    {130, 245, 316, QdExecMathEvalMin},
    {167, 528, 793, QdExecMathEvalPopulationstandarddeviation},
    {168, 529, 794, QdExecMathEvalPopulationvariance},
    {208, 400, 574, QdExecMathEvalSamplestandarddeviation},
    {209, 530, 795, QdExecMathEvalSamplevariance},
    {216, 408, 584, QdExecMathEvalSum},
};

// Answers null for an unknown id. The factories use the row without a test, which holds because
// each is registered only for ids taken from the table it searches.
template <typename Row>
const Row *FindRow(const Row *rows, size_t count, QdFunctionId id) {
  for (size_t i = 0; i < count; i++)
    if (rows[i].id == id) return &rows[i];
  return nullptr;
}

// The items of a text split at ",", each a number or (when empty) 0.
bool SplitNumbers(QdExecContext &ctx, QdStringRef text, std::vector<double> &r_values) {
  uint32_t length = QdStringGetLength(text);
  uint32_t start = 0;
  // The loop runs one step past the last character so that the end of the text closes the last
  // item. "1,,3" gives 1, 0, 3; "4," gives 4, 0; an empty text gives a single 0.
  for (uint32_t i = 0; i <= length; i++) {
    if (i < length && QdStringGetCharAtIndex(text, i) != u',') continue;
    double value = 0;
    if (i > start) {
      QdAutoRef<QdStringRef> item;
      if (!QdStringCopySubstring(text, QdRange{start, i - start}, &item) ||
          !ctx.convertToDouble(item, &value))
        return false;
    }
    r_values.push_back(value);
    start = i + 1;
  }
  return true;
}

}  // namespace

QdParseStatus QdMathFunction::parse(QdScriptPoint &point, bool the_form) {
  return QdFunctionParseOneParameter(*this, point, the_form, parseCode_, param_);
}

void QdMathFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  double x, result;
  if (!ctx.evalExprAsDouble(param_, evalCode_, &x)) return;
  routine_(ctx, x, result);
  StoreDouble(ctx, result, r_value);
}

// The operands are raw pointers owned by the node, unlike the owned pointer of the one-parameter
// class, so they have to be deleted by hand.
QdMath2Function::~QdMath2Function() {
  QdExpressionDeleteAll(params_, 2);
}

QdParseStatus QdMath2Function::parse(QdScriptPoint &point, bool the_form) {
  initPoint(point);
  if (parseCountedParameters(point, 2, 2, params_) != kQdParseStatusNormal)
    return FailAt(*this, parseCode_);
  return kQdParseStatusNormal;
}

// Operands are evaluated from left to right. When the first fails, the second is not evaluated and
// the routine is not called.
void QdMath2Function::eval(QdExecContext &ctx, QdExecValue &r_value) {
  double a, b, result;
  if (!ctx.evalExprAsDouble(params_[0], codes_[0], &a) ||
      !ctx.evalExprAsDouble(params_[1], codes_[1], &b))
    return;
  routine_(ctx, a, b, result);
  StoreDouble(ctx, result, r_value);
}

QdParseStatus QdRoundFunction::parse(QdScriptPoint &point, bool the_form) {
  initPoint(point);
  if (parseOneOrTwoParameters(point, the_form, number_, places_) != kQdParseStatusNormal)
    return FailAt(*this, 354);
  return kQdParseStatusNormal;
}

void QdRoundFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  double number, places, result;
  if (!ctx.evalExprAsDouble(number_, 469, &number) ||
      !ctx.evalOptionalExprAsDouble(places_, 0, 469, &places))
    return;
  // The choice rests on whether a places operand was parsed, not on its value: round(x) takes the
  // plain routine, while round(x, 0) takes the precision routine with places 0.
  if (places_ == nullptr) {
    (statistical_ ? QdExecMathEvalStatRound : QdExecMathEvalRound)(ctx, number, result);
  } else {
    (statistical_ ? QdExecMathEvalStatRoundToPrecision : QdExecMathEvalRoundToPrecision)(
        ctx, number, places, result);
  }
  StoreDouble(ctx, result, r_value);
}

QdStatsFunction::~QdStatsFunction() {
  QdParameterListDelete(first_);
}

QdParseStatus QdStatsFunction::parse(QdScriptPoint &point, bool) {
  initPoint(point);
  if (parseParameterChain(point, first_) != kQdParseStatusNormal) return FailAt(*this, parseCode_);
  return kQdParseStatusNormal;
}

// Whenever this answers false, r_values is empty, so a caller never sees part of a list.
bool QdStatsFunction::evalNumberList(QdExecContext &ctx, std::vector<double> &r_values) {
  r_values.clear();
  if (first_ == nullptr) return true;
  // A sole parameter may itself hold the whole list, so it is opened up here. With two or more
  // parameters nothing is opened: each must convert to one number.
  if (first_->next == nullptr) {
    QdAutoRef<QdValueRef> value;
    if (!first_->evalAsValue(ctx, &value)) {
      ctx.throwError(kExecErrorNotANumber);
      return false;
    }
    bool numbers = true;
    if (QdValueGetTypeCode(value) == kQdValueTypeCodeArray) {
      uintptr_t iterator = 0;
      QdNameRef key;
      QdValueRef element;
      double number;
      // The flag is tested before the iterator moves, so the walk stops at the first element that
      // is no number. Keys are ignored, and an empty array gives an empty list and true.
      while (numbers &&
             QdArrayIterate(static_cast<QdArrayRef>(value.get()), &iterator, &key, &element)) {
        numbers = ctx.convertToDouble(element, &number);
        if (numbers) r_values.push_back(number);
      }
    } else {
      QdAutoRef<QdStringRef> text;
      // A plain number takes this path too: 5 becomes the text "5", which splits into one item.
      numbers = ctx.convertToString(value, &text) && SplitNumbers(ctx, text, r_values);
    }
    if (!numbers) {
      r_values.clear();
      ctx.throwError(kExecErrorNotANumber);
    }
    return numbers;
  }
  for (QdParameter *p = first_; p != nullptr; p = p->next) {
    QdExecValue value;
    QdExecPayload number;
    if (!p->eval(ctx, value) || ctx.hasError() ||
        !ctx.convertToType(value.type, value.payload, kQdExecValueTypeDouble, number)) {
      r_values.clear();
      ctx.throwError(kExecErrorNotANumber);
      return false;
    }
    r_values.push_back(number.doubleValue);
  }
  return true;
}

// A bad operand raises the function's own code after the 220 of evalNumberList. An empty list is
// passed on with a count of 0, so the routine must cope with having no values.
void QdStatsFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  std::vector<double> values;
  if (!evalNumberList(ctx, values)) {
    ctx.throwError(evalCode_);
    return;
  }
  double result = 0;
  routine_(ctx, values.data(), static_cast<uint32_t>(values.size()), result);
  StoreDouble(ctx, result, r_value);
}

// The factories capture nothing and receive just the id, which is why each searches its table
// again. A new function of one of these shapes needs only a new row.
void QdSyntaxRegisterMathFunctions() {
  for (const MathRow &row : kMathRows) {
    QdSyntaxRegisterFunction(row.id, [](QdFunctionId id) -> QdExpression * {
      const MathRow *r = FindRow(kMathRows, std::size(kMathRows), id);
      return new QdMathFunction(r->routine, r->parseCode, r->evalCode);
    });
  }
  for (const Math2Row &row : kMath2Rows) {
    QdSyntaxRegisterFunction(row.id, [](QdFunctionId id) -> QdExpression * {
      const Math2Row *r = FindRow(kMath2Rows, std::size(kMath2Rows), id);
      return new QdMath2Function(r->routine, r->parseCode, r->firstCode, r->secondCode);
    });
  }
  for (const StatsRow &row : kStatsRows) {
    QdSyntaxRegisterFunction(row.id, [](QdFunctionId id) -> QdExpression * {
      const StatsRow *r = FindRow(kStatsRows, std::size(kStatsRows), id);
      return new QdStatsFunction(r->routine, r->parseCode, r->evalCode);
    });
  }
  QdSyntaxRegisterFunction(kQdFunctionIdRound, [](QdFunctionId) -> QdExpression * {
    return new QdRoundFunction(false);
  });
  QdSyntaxRegisterFunction(kQdFunctionIdStatround, [](QdFunctionId) -> QdExpression * {
    return new QdRoundFunction(true);
  });
}
