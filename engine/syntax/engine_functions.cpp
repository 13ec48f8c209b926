// The parameterless engine function classes (see engine_functions.h): one class over the
// routine's result kind, an integer or a value typed by the row.
#include "engine/syntax/engine_functions.h"

#include <typeinfo>

#include "engine/commands/commands.h"
#include "engine/script/script.h"
#include "engine/syntax/clock_functions.h"

namespace {

// For integers and booleans these plain overloads are preferred to the template below, and the
// type tag of the row is ignored. The payload is cleared through bits first, so that nothing of an
// earlier value is left beside the new one.
void Store(int32_t result, QdExecValueType, QdExecValue &r_value) {
  r_value.payload.bits = 0;
  r_value.payload.intValue = result;
  r_value.type = kQdExecValueTypeInt;
}

void Store(bool result, QdExecValueType, QdExecValue &r_value) {
  r_value.payload.bits = 0;
  r_value.payload.boolValue = result;
  r_value.type = kQdExecValueTypeBool;
}

// A ValueRef tag types the value by its own kind.
template <typename T>
void Store(T result, QdExecValueType type, QdExecValue &r_value) {
  // With this tag the value itself knows whether it is a string, an array or something else, so
  // the setter works out the type. For any other reference the tag is written to r_value as given.
  // The reference passes to r_value and is not released here.
  if (type == kQdExecValueTypeValueRef) {
    QdExecValueSetValueRef(r_value, result);
    return;
  }
  r_value.payload.valueRef = result;
  r_value.type = type;
}

// The empty overloads let eval call Release for each result kind without asking which it is; only
// references have something to give back.
void Release(int32_t) {}
void Release(bool) {}
void Release(QdValueRef result) {
  QdValueRelease(result);
}

// The routine, its result type and the tag are template arguments, so each combination is a class
// of its own. QdSyntaxIsResultFunction depends on this to recognise one function by its type.
template <typename Out, void (*kRoutine)(QdExecContext &, Out *), QdExecValueType kType>
class QdEngineFunction : public QdExpression {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    return QdFunctionParseNoParameters(*this, point, the_form);
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    // The braces set the result to zero, false or null. If the routine fails before it writes
    // anything, Release below still gets a defined value.
    Out result{};
    kRoutine(ctx, &result);
    // After an error the result is released and r_value stays as it was, so a caller must check
    // the context before using it. Without an error the reference goes to r_value and must not be
    // released here as well.
    if (ctx.hasError()) {
      Release(result);
      return;
    }
    Store(result, kType, r_value);
  }
};

// One function: its id and the maker of its node. The maker takes no arguments because the class
// already contains the routine.
struct Row {
  QdFunctionId id;
  QdExpression *(*make)();
};

// Gives every instantiation the same signature, so that makers of different classes fit into the
// one pointer type of Row.
template <typename Out, void (*kRoutine)(QdExecContext &, Out *), QdExecValueType kType>
QdExpression *Make() {
  return new QdEngineFunction<Out, kRoutine, kType>;
}

// The tag has to agree with the result type, and the compiler does not check it: a QdNameRef
// marked as kQdExecValueTypeStringRef would compile and be handed on as a string. Each id should
// stand here once, since the search at registration stops at the first match.
const Row kRows[] = {
    {kQdFunctionIdAlternatelanguages,
     Make<QdStringRef, QdExecEngineEvalAlternatelanguages, kQdExecValueTypeStringRef>},
    {kQdFunctionIdEnvironment,
     Make<QdNameRef, QdExecEngineEvalEnvironment, kQdExecValueTypeNameRef>},
    {kQdFunctionIdParams, Make<QdStringRef, QdExecEngineEvalParams, kQdExecValueTypeStringRef>},
    {kQdFunctionIdParamcount, Make<int32_t, QdExecEngineEvalParamcount, kQdExecValueTypeInt>},
    {kQdFunctionIdResult, Make<QdValueRef, QdExecEngineEvalResult, kQdExecValueTypeValueRef>},
    {kQdFunctionIdBackscripts,
     Make<QdStringRef, QdExecEngineEvalBackScripts, kQdExecValueTypeStringRef>},
    {kQdFunctionIdBuildnumber, Make<int32_t, QdExecEngineEvalBuildnumber, kQdExecValueTypeInt>},
    {kQdFunctionIdCommandname,
     Make<QdStringRef, QdExecEngineEvalCommandname, kQdExecValueTypeStringRef>},
    {kQdFunctionIdCommandnames,
     Make<QdStringRef, QdExecEngineEvalCommandnames, kQdExecValueTypeStringRef>},
    {kQdFunctionIdConstantnames,
     Make<QdStringRef, QdExecEngineEvalConstantnames, kQdExecValueTypeStringRef>},
    {kQdFunctionIdFrontscripts,
     Make<QdStringRef, QdExecEngineEvalFrontScripts, kQdExecValueTypeStringRef>},
    {kQdFunctionIdFunctionnames,
     Make<QdStringRef, QdExecEngineEvalFunctionnames, kQdExecValueTypeStringRef>},
    {kQdFunctionIdHeapspace, Make<int32_t, QdExecEngineEvalHeapspace, kQdExecValueTypeInt>},
    {kQdFunctionIdInterrupt, Make<bool, QdExecEngineEvalInterrupt, kQdExecValueTypeBool>},
    {kQdFunctionIdMachine, Make<QdStringRef, QdExecEngineEvalMachine, kQdExecValueTypeStringRef>},
    {kQdFunctionIdMainstacks,
     Make<QdStringRef, QdExecInterfaceEvalMainstacks, kQdExecValueTypeStringRef>},
    {kQdFunctionIdOpenstacks,
     Make<QdStringRef, QdExecInterfaceEvalOpenstacks, kQdExecValueTypeStringRef>},
    {kQdFunctionIdPendingmessages,
     Make<QdStringRef, QdExecEngineEvalPendingmessages, kQdExecValueTypeStringRef>},
    {kQdFunctionIdPlatform, Make<QdNameRef, QdExecEngineEvalPlatform, kQdExecValueTypeNameRef>},
    {kQdFunctionIdProcessor,
     Make<QdStringRef, QdExecEngineEvalProcessor, kQdExecValueTypeStringRef>},
    {kQdFunctionIdPropertynames,
     Make<QdStringRef, QdExecEngineEvalPropertynames, kQdExecValueTypeStringRef>},
    {kQdFunctionIdStacks, Make<QdStringRef, QdExecInterfaceEvalStacks, kQdExecValueTypeStringRef>},
    {kQdFunctionIdSyserror, Make<int32_t, QdExecEngineEvalSyserror, kQdExecValueTypeInt>},
    {kQdFunctionIdSystemversion,
     Make<QdStringRef, QdExecEngineEvalSystemversion, kQdExecValueTypeStringRef>},
    {kQdFunctionIdVersion, Make<QdNameRef, QdExecEngineEvalVersion, kQdExecValueTypeNameRef>},
    {kQdFunctionIdWaitdepth, Make<int32_t, QdExecInterfaceEvalWaitdepth, kQdExecValueTypeInt>},
};

// "me": the bare word or "me()"; "the me" is error 242.
class QdMeFunction : public QdExpression {
 public:
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    constexpr uint16_t kParseErrorTheMe = 242;
    // Comes before the test of the_form, because the error is reported at the line and column that
    // are set here.
    initPoint(point);
    if (the_form) {
      gParseErrors->addAt(kParseErrorTheMe, line, column);
      return kQdParseStatusError;
    }
    return parseEmptyParenthesesIfAny(point);
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdStringRef text = nullptr;
    QdExecEngineEvalMe(ctx, &text);
    if (!ctx.hasError()) Store(text, kQdExecValueTypeStringRef, r_value);
  }

 protected:
  // An optional "()" after the word; "(" without ")" is error 125.
  QdParseStatus parseEmptyParenthesesIfAny(QdScriptPoint &point) {
    // No opening parenthesis is fine and leaves withParentheses_ false. Once one has been read the
    // closing one must follow directly, so "me(1)" fails.
    if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeBeginGroup, 0) != kQdParseStatusNormal)
      return kQdParseStatusNormal;
    withParentheses_ = true;
    if (point.skipToken(kQdKeywordTableFactors, kQdSymbolTypeEndGroup, 0) == kQdParseStatusNormal)
      return kQdParseStatusNormal;
    return QdParseFail(point, kQdParseErrorTooManyParameters);
  }
  bool withParentheses_ = false;
};

// "the target" and "target()" give the target's name; the bare word gives a field's text.
class QdTargetFunction : public QdMeFunction {
 public:
  // Three spellings lead to two meanings. "the target" returns early with contents_ false;
  // "target()" sets withParentheses_, so contents_ is false too; only the bare "target" makes it
  // true.
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    initPoint(point);
    if (the_form) return kQdParseStatusNormal;
    QdParseStatus status = parseEmptyParenthesesIfAny(point);
    contents_ = !withParentheses_;
    return status;
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    QdStringRef text = nullptr;
    QdExecEngineEvalTarget(ctx, contents_, &text);
    if (!ctx.hasError()) Store(text, kQdExecValueTypeStringRef, r_value);
  }

 private:
  bool contents_ = false;
};

// "commandArguments": the whole array without a parameter, one argument with an index.
class QdCommandargumentsFunction : public QdExpression {
 public:
  // The index node belongs to this object. It is null when no parameter was given, which delete
  // accepts.
  ~QdCommandargumentsFunction() override { delete index_; }
  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    constexpr uint16_t kParseErrorCommandArguments = 122;
    initPoint(point);
    // A failed parameter adds 122 at the position of the function word, on top of whatever the
    // parameter's own parsing has reported.
    if (parseOptionalParameter(point, the_form, index_) != kQdParseStatusNormal) {
      gParseErrors->addAt(kParseErrorCommandArguments, line, column);
      return kQdParseStatusError;
    }
    return kQdParseStatusNormal;
  }
  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    constexpr uint16_t kExecErrorCommandArgumentIndex = 862;
    // Without an index the result is an array, with one it is a string, so the type of r_value
    // depends on how the function was written.
    if (index_ == nullptr) {
      QdArrayRef arguments = nullptr;
      QdExecEngineEvalCommandArguments(ctx, &arguments);
      if (!ctx.hasError()) Store(arguments, kQdExecValueTypeArrayRef, r_value);
      return;
    }
    uint32_t index;
    // An index that cannot be read as an unsigned integer raises 862 and returns before index,
    // which has no initial value, is used.
    if (!ctx.evalExprAsUInt(index_, kExecErrorCommandArgumentIndex, &index)) return;
    QdStringRef argument = nullptr;
    QdExecEngineEvalCommandArgumentAt(ctx, index, &argument);
    if (!ctx.hasError()) Store(argument, kQdExecValueTypeStringRef, r_value);
  }

 private:
  QdExpression *index_ = nullptr;
};

constexpr QdFunctionId kMeId = 124;
constexpr QdFunctionId kTargetId = 220;

}  // namespace

// Three functions have classes of their own because their parsing differs; the others come from
// kRows. A new function without parameters needs a row and no change here.
void QdSyntaxRegisterEngineFunctions() {
  QdSyntaxRegisterFunction(kQdFunctionIdCommandarguments, [](QdFunctionId) -> QdExpression * {
    return new QdCommandargumentsFunction;
  });
  QdSyntaxRegisterFunction(kMeId, [](QdFunctionId) -> QdExpression * { return new QdMeFunction; });
  QdSyntaxRegisterFunction(kTargetId,
                           [](QdFunctionId) -> QdExpression * { return new QdTargetFunction; });
  for (const Row &row : kRows) {
    // The lambda captures nothing, so it cannot remember its row and looks it up again by id each
    // time a node is made.
    QdSyntaxRegisterFunction(row.id, [](QdFunctionId id) -> QdExpression * {
      for (const Row &r : kRows)
        if (r.id == id) return r.make();
      return nullptr;
    });
  }
}

// Compares the exact class of the node. The null test must come first, as typeid of a dereferenced
// null pointer throws. The three template arguments have to repeat the row of kQdFunctionIdResult
// in kRows: if the routine or tag is changed there alone, this quietly answers false for every
// node.
bool QdSyntaxIsResultFunction(const QdExpression *expression) {
  return expression != nullptr &&
         typeid(*expression) ==
             typeid(QdEngineFunction<QdValueRef, QdExecEngineEvalResult, kQdExecValueTypeValueRef>);
}
