// Parse and evaluation of screenRect and screenRects (see screen_functions.h).
#include "engine/syntax/screen_functions.h"

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/script/script.h"

namespace {

// Evaluates both screen functions with one class, whose all_ flag chooses between the routine for
// one rectangle and the one for the list. The parse keeps the parameter chain, and eval turns it
// into two flags and hands the resulting text to the caller's value.
constexpr uint16_t kErrorScreenrectFlag = 141;

class QdScreenrectFunction : public QdExpression {
 public:
  explicit QdScreenrectFunction(bool all) : all_(all) {}
  ~QdScreenrectFunction() override { QdParameterListDelete(parameters_); }

  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    // The "the" form takes no parameters, so the chain stays null and both flags stay false.
    if (the_form) return kQdParseStatusNormal;
    return parseParameterChain(point, parameters_);
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    // screenRect(working, effective); screenRects takes the same flags.
    bool flags[2] = {false, false};
    QdParameter *parameter = parameters_;
    // Flags are filled by position: with one parameter, true, they become {true, false}. A
    // parameter without an expression keeps false but still uses its place, and parameters after
    // the second are not evaluated.
    for (bool &flag : flags) {
      if (parameter == nullptr) break;
      if (parameter->expression != nullptr &&
          !ctx.evalExprAsBool(parameter->expression, kErrorScreenrectFlag, &flag))
        return;
      parameter = parameter->next;
    }
    QdStringRef text = nullptr;
    if (all_)
      QdExecInterfaceListScreenRectangles(ctx, flags[0], flags[1], &text);
    else
      QdExecInterfaceGetScreenRectangle(ctx, flags[0], flags[1], &text);
    if (ctx.hasError() || text == nullptr) {
      if (text != nullptr) QdValueRelease(text);
      // A null text without an error must still count as failure, but an error already recorded is
      // left as it is.
      if (!ctx.hasError()) ctx.setStatus(kQdExecStatusError);
      return;
    }
    // The text is handed over without a retain, so it must not be released here afterwards.
    r_value.payload.valueRef = text;
    r_value.type = kQdExecValueTypeStringRef;
  }

 private:
  bool all_;
  QdParameter *parameters_ = nullptr;
};

}  // namespace

void QdSyntaxRegisterScreenFunctions() {
  QdSyntaxRegisterFunction(kQdFunctionIdScreenrect, [](QdFunctionId) -> QdExpression * {
    return new QdScreenrectFunction(false);
  });
  QdSyntaxRegisterFunction(kQdFunctionIdScreenrects, [](QdFunctionId) -> QdExpression * {
    return new QdScreenrectFunction(true);
  });
}
