// The parameterless date and time function classes and their registration (see
// clock_functions.h).
#include "engine/syntax/clock_functions.h"

#include "engine/exec/exec.h"
#include "engine/properties/properties.h"
#include "engine/script/script.h"

namespace {

// Date and time functions without parameters run through two small node classes, one for clocks
// that give a double and one for texts. Two tables pair each function id with its library routine,
// and both registration and the evaluator for adjective forms work from them. A plain call uses
// the short form, while a form such as "the long date" reaches the same routine through
// EvalAdjectiveForm with another form code. Registration must run before scripts are parsed, since
// it also installs that evaluator.
constexpr uint16_t kParseErrorParameters = 141;

typedef void (*ClockRoutine)(QdExecContext &, bool long_form, double *r_value);

// The short form, as the function gives it without a modifier; the long form's code.
constexpr uint32_t kDefaultForm = 0;
constexpr uint32_t kLongForm = 3;

// One class covers every row of kClockRows, with the routine given at construction making the
// difference. A node holds no other state of its own, so each evaluation reads the clock again.
class QdClockFunction : public QdExpression {
 public:
  explicit QdClockFunction(ClockRoutine routine) : routine_(routine) {}
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    return QdFunctionParseNoParameters(*this, point, the_form);
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    double value = 0;
    routine_(ctx, false, &value);
    // The value is stored only when the routine raised no error, so r_value is unchanged on
    // failure.
    if (ctx.hasError()) return;
    r_value.payload.doubleValue = value;
    r_value.type = kQdExecValueTypeDouble;
  }

 private:
  ClockRoutine routine_;
};

// The text counterpart of QdClockFunction. The routine writes to a local first, so a text made
// before an error can be released and never gets into r_value.
class QdDateTextFunction : public QdExpression {
 public:
  explicit QdDateTextFunction(DateTextRoutine routine) : routine_(routine) {}
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    return QdFunctionParseNoParameters(*this, point, the_form);
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdStringRef text = nullptr;
    routine_(ctx, kDefaultForm, &text);
    if (ctx.hasError()) {
      QdValueRelease(text);
      return;
    }
    r_value.payload.stringRef = text;
    r_value.type = kQdExecValueTypeStringRef;
  }

 private:
  DateTextRoutine routine_;
};

struct ClockRow {
  QdFunctionId id;
  ClockRoutine routine;
};

struct DateTextRow {
  QdFunctionId id;
  DateTextRoutine routine;
};

// A row added here is both registered as a function and open to the adjective forms, with no other
// change in this file.
constexpr ClockRow kClockRows[] = {
    {kQdFunctionIdMilliseconds, QdExecDateTimeEvalMilliseconds},
    {kQdFunctionIdSeconds, QdExecDateTimeEvalSeconds},
    {kQdFunctionIdTicks, QdExecDateTimeEvalTicks},
};

constexpr DateTextRow kDateTextRows[] = {
    {kQdFunctionIdDate, QdExecDateTimeEvalDate},
    {kQdFunctionIdDateformat, QdExecDateTimeEvalDateformat},
    {kQdFunctionIdMonthnames, QdExecDateTimeEvalMonthnames},
    {kQdFunctionIdTime, QdExecDateTimeEvalTime},
    {kQdFunctionIdWeekdaynames, QdExecDateTimeEvalWeekdaynames},
};

// The forms of the date and clock functions that "the long date" and the like name: the
// date texts take the adjective code as their form; the clocks' long form keeps fractions.
bool EvalAdjectiveForm(QdExecContext &ctx, uint32_t function, uint32_t form, QdExecValue &r_value) {
  // True means that r_value is filled. False covers both a routine that raised an error and an id
  // found in neither table, so the caller has to look at ctx to tell them apart.
  for (const DateTextRow &row : kDateTextRows) {
    if (row.id != function) continue;
    QdStringRef text = nullptr;
    row.routine(ctx, form, &text);
    if (ctx.hasError()) {
      QdValueRelease(text);
      return false;
    }
    r_value.payload.stringRef = text;
    r_value.type = kQdExecValueTypeStringRef;
    return true;
  }
  for (const ClockRow &row : kClockRows) {
    if (row.id != function) continue;
    double value = 0;
    // Only the last three decimal digits of the form count for a clock: 3 and 1003 both ask for
    // the long form, while 2 gives the short one. The date texts above get the code whole.
    row.routine(ctx, form % 1000 == kLongForm, &value);
    if (ctx.hasError()) return false;
    r_value.payload.doubleValue = value;
    r_value.type = kQdExecValueTypeDouble;
    return true;
  }
  return false;
}

}  // namespace

QdParseStatus QdFunctionParseNoParameters(QdExpression &node, QdScriptPoint &point, bool the_form) {
  node.initPoint(point);
  // In the "the" form no brackets follow, so nothing is read from the script and the next token is
  // left for the caller.
  if (the_form) return kQdParseStatusNormal;
  // The error goes to the position that initPoint took from the function's word, not to where the
  // unexpected parameter stands.
  if (node.parseNoParameters(point) != kQdParseStatusNormal) {
    gParseErrors->addAt(kParseErrorParameters, node.line, node.column);
    return kQdParseStatusError;
  }
  return kQdParseStatusNormal;
}

// QdDateTextFunction is local to this file, so other files use this to get a node for a routine of
// their own. The caller receives a new node and owns it.
QdExpression *QdNewDateTextFunction(DateTextRoutine routine) {
  return new QdDateTextFunction(routine);
}

void QdSyntaxRegisterClockFunctions() {
  gPropertyFunctionEvaluator = EvalAdjectiveForm;
  for (const ClockRow &row : kClockRows) {
    // The lambda captures nothing, so it can't use row and finds its routine again by the id it is
    // given.
    QdSyntaxRegisterFunction(row.id, [](QdFunctionId id) -> QdExpression * {
      for (const ClockRow &r : kClockRows)
        if (r.id == id) return new QdClockFunction(r.routine);
      // Not reached for ids registered by this loop, as they come from the same table.
      return nullptr;
    });
  }
  for (const DateTextRow &row : kDateTextRows) {
    QdSyntaxRegisterFunction(row.id, [](QdFunctionId id) -> QdExpression * {
      for (const DateTextRow &r : kDateTextRows)
        if (r.id == id) return new QdDateTextFunction(r.routine);
      return nullptr;
    });
  }
}
