// The parameterless engine function classes (see engine_functions.h): one class over the
// routine's result kind, an integer or a value typed by the row.
#include "engine/syntax/engine_functions.h"

#include "engine/exec/exec_engine_commands.h"
#include "engine/script/exec_calls.h"
#include "engine/script/script_error_list.h"
#include "engine/script/syntax_factory.h"
#include "engine/syntax/clock_functions.h"

namespace {

void Store(int32_t result, QdExecValueType, QdExecValue &r_value) {
  r_value.payload.bits = 0;
  r_value.payload.intValue = result;
  r_value.type = kQdExecValueTypeInt;
}

// A ValueRef tag types the value by its own kind.
template <typename T>
void Store(T result, QdExecValueType type, QdExecValue &r_value) {
  if (type == kQdExecValueTypeValueRef) {
    QdExecValueSetValueRef(r_value, result);
    return;
  }
  r_value.payload.valueRef = result;
  r_value.type = type;
}

void Release(int32_t) {}
void Release(QdValueRef result) {
  QdValueRelease(result);
}

template <typename Out, void (*kRoutine)(QdExecContext &, Out *), QdExecValueType kType>
class QdEngineFunction : public QdExpression {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    return QdFunctionParseNoParameters(*this, point, the_form);
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    Out result{};
    kRoutine(ctx, &result);
    if (ctx.hasError()) {
      Release(result);
      return;
    }
    Store(result, kType, r_value);
  }
};

struct Row {
  QdFunctionId id;
  QdExpression *(*make)();
};

template <typename Out, void (*kRoutine)(QdExecContext &, Out *), QdExecValueType kType>
QdExpression *Make() {
  return new QdEngineFunction<Out, kRoutine, kType>;
}

const Row kRows[] = {
    {4, Make<QdStringRef, QdExecEngineEvalAlternatelanguages, kQdExecValueTypeStringRef>},
    {63, Make<QdNameRef, QdExecEngineEvalEnvironment, kQdExecValueTypeNameRef>},
    {163, Make<QdStringRef, QdExecEngineEvalParams, kQdExecValueTypeStringRef>},
    {164, Make<int32_t, QdExecEngineEvalParamcount, kQdExecValueTypeInt>},
    {180, Make<QdValueRef, QdExecEngineEvalResult, kQdExecValueTypeValueRef>},
};

// "commandArguments": the whole array without a parameter, one argument with an index.
class QdCommandargumentsFunction : public QdExpression {
 public:
  ~QdCommandargumentsFunction() override { delete index_; }
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    constexpr uint16_t kParseErrorCommandArguments = 122;
    initPoint(point);
    if (parseOptionalParameter(point, the_form, index_) != kQdParseStatusNormal) {
      gParseErrors->addAt(kParseErrorCommandArguments, line, column);
      return kQdParseStatusError;
    }
    return kQdParseStatusNormal;
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    constexpr uint16_t kExecErrorCommandArgumentIndex = 862;
    if (index_ == nullptr) {
      QdArrayRef arguments = nullptr;
      QdExecEngineEvalCommandArguments(ctx, &arguments);
      if (!ctx.hasError()) Store(arguments, kQdExecValueTypeArrayRef, r_value);
      return;
    }
    uint32_t index;
    if (!ctx.evalExprAsUInt(index_, kExecErrorCommandArgumentIndex, &index)) return;
    QdStringRef argument = nullptr;
    QdExecEngineEvalCommandArgumentAt(ctx, index, &argument);
    if (!ctx.hasError()) Store(argument, kQdExecValueTypeStringRef, r_value);
  }

 private:
  QdExpression *index_ = nullptr;
};

constexpr QdFunctionId kCommandArgumentsId = 40;

}  // namespace

void QdSyntaxRegisterEngineFunctions() {
  QdSyntaxRegisterFunction(kCommandArgumentsId, [](QdFunctionId) -> QdExpression * {
    return new QdCommandargumentsFunction;
  });
  for (const Row &row : kRows) {
    QdSyntaxRegisterFunction(row.id, [](QdFunctionId id) -> QdExpression * {
      for (const Row &r : kRows)
        if (r.id == id) return r.make();
      return nullptr;
    });
  }
}
