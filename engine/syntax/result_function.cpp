// The result function (see result_function.h): its value keeps its own type, so a number or an
// array left by a handler reads back as one.
#include "engine/syntax/result_function.h"

#include "engine/script/exec_result.h"
#include "engine/script/syntax_factory.h"
#include "engine/script/variable.h"
#include "engine/syntax/clock_functions.h"

namespace {

constexpr QdFunctionId kFunctionResult = 180;

void QdExecEngineEvalResult(QdExecContext &ctx, QdExecValue &r_value) {
  QdValueRef value = nullptr;
  if (gResult == nullptr || !gResult->copyValue(&value)) {
    ctx.throwError(kQdExecErrorNotAvailable);
    return;
  }
  QdExecValueSetValueRef(r_value, value);
}

class QdResultFunction : public QdExpression {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    return QdFunctionParseNoParameters(*this, point, the_form);
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdExecEngineEvalResult(ctx, r_value);
  }
};

}  // namespace

void QdSyntaxRegisterResultFunction() {
  QdSyntaxRegisterFunction(kFunctionResult,
                           [](QdFunctionId) -> QdExpression * { return new QdResultFunction; });
}
