// The one-parameter conversion function classes and their registration (see
// conversion_functions.h). One template serves them all: the parameter's kind and the result's
// follow from the routine's signature, the result's tag from the row.
#include "engine/syntax/conversion_functions.h"

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/script/script.h"
#include "engine/syntax/function_parse.h"
#include "foundation/api/auto_ref.h"

namespace {

// The parameter as the routine's kind; false when it failed (the code raised).
bool EvalParameter(QdExecContext &ctx, QdExpression *e, uint16_t code, QdAutoRef<QdStringRef> &r) {
  // The overloads of EvalParameter let eval make one call for every kind: the type of the local it
  // passes in picks the typed evaluator. A new parameter kind needs an overload here and, if it is
  // a reference, a Holder specialization too.
  return ctx.evalExprAsString(e, code, &r);
}
bool EvalParameter(QdExecContext &ctx, QdExpression *e, uint16_t code, QdAutoRef<QdDataRef> &r) {
  return ctx.evalExprAsData(e, code, &r);
}
bool EvalParameter(QdExecContext &ctx, QdExpression *e, uint16_t code, QdAutoRef<QdArrayRef> &r) {
  return ctx.evalExprAsArray(e, code, &r);
}
bool EvalParameter(QdExecContext &ctx, QdExpression *e, uint16_t code, QdAutoRef<QdValueRef> &r) {
  return ctx.evalExprAsValue(e, code, &r);
}
bool EvalParameter(QdExecContext &ctx, QdExpression *e, uint16_t code, uint32_t &r) {
  return ctx.evalExprAsUInt(e, code, &r);
}
bool EvalParameter(QdExecContext &ctx, QdExpression *e, uint16_t code, int32_t &r) {
  return ctx.evalExprAsInt(e, code, &r);
}

// Says which local eval declares for an operand and how that local is handed to the routine. Plain
// numbers are kept and passed as they are.
template <typename T>
struct Holder {
  using Type = T;
  static T get(T value) { return value; }
};
// Reference kinds are kept in a QdAutoRef, since eval has no release call of its own for the
// operand. The routine gets the bare reference through get and borrows it for the length of the
// call.
template <>
struct Holder<QdStringRef> {
  using Type = QdAutoRef<QdStringRef>;
  static QdStringRef get(const Type &value) { return value.get(); }
};
template <>
struct Holder<QdDataRef> {
  using Type = QdAutoRef<QdDataRef>;
  static QdDataRef get(const Type &value) { return value.get(); }
};
template <>
struct Holder<QdArrayRef> {
  using Type = QdAutoRef<QdArrayRef>;
  static QdArrayRef get(const Type &value) { return value.get(); }
};
template <>
struct Holder<QdValueRef> {
  using Type = QdAutoRef<QdValueRef>;
  static QdValueRef get(const Type &value) { return value.get(); }
};

// The result under its tag; a ValueRef tag types the value by its own kind.
void Store(QdValueRef result, QdExecValueType type, QdExecValue &r_value) {
  // This tag can't be written directly, because the result's actual kind is known when the script
  // runs and not from the row.
  if (type == kQdExecValueTypeValueRef) {
    QdExecValueSetValueRef(r_value, result);
    return;
  }
  // Strings, data and arrays all travel in the valueRef member, so the tag alone tells a reader
  // which kind is there.
  r_value.payload.valueRef = result;
  r_value.type = type;
}
void Store(uint32_t result, QdExecValueType type, QdExecValue &r_value) {
  // Clears the whole payload first, so that whatever the 32-bit member doesn't cover holds zeros
  // and not leftovers of an earlier value.
  r_value.payload.bits = 0;
  // The bits are kept and the tag decides how they read: a result of 0xFFFFFFFF is -1 under the
  // Int tag and 4294967295 under the UInt tag.
  if (type == kQdExecValueTypeInt)
    r_value.payload.intValue = static_cast<int32_t>(result);
  else
    r_value.payload.uintValue = result;
  r_value.type = type;
}
// The pair of Release overloads lets eval drop a failed result without knowing its kind. A number
// owns nothing, so its overload is empty.
void Release(QdValueRef result) {
  QdValueRelease(result);
}
void Release(uint32_t) {}

// An expression node for one function call. In and Out come from the routine's signature, and they
// select the EvalParameter, Holder, Store and Release used in eval, so the row supplies just the
// routine, the two codes and the tag.
template <typename In, typename Out>
class QdConversionFunction : public QdExpression {
 public:
  using Routine = void (*)(QdExecContext &, In, Out *);
  QdConversionFunction(Routine routine, uint16_t parse_code, uint16_t eval_code,
                       QdExecValueType result_type)
      : routine_(routine), parseCode_(parse_code), evalCode_(eval_code), resultType_(result_type) {}
  // The node owns its parameter. It is still null when parsing stopped before one was read, and
  // deleting null does nothing.
  ~QdConversionFunction() override { delete param_; }

  QdParseStatus parse(QdScriptPoint &point, bool the_form) override {
    // The helper receives param_ to fill in; nothing else in the class sets it, so eval relies on
    // a parse that succeeded.
    return QdFunctionParseOneParameter(*this, point, the_form, parseCode_, param_);
  }

  void eval(QdExecContext &ctx, QdExecValue &r_value) override {
    typename Holder<In>::Type operand{};
    // On failure r_value is left untouched and the routine isn't called; callers have to look at
    // the context's error before using the value.
    if (!EvalParameter(ctx, param_, evalCode_, operand)) return;
    // Starts as zero or null, so the error path below doesn't read an indeterminate value if the
    // routine gave up before writing one.
    Out result{};
    routine_(ctx, Holder<In>::get(operand), &result);
    // The routines return nothing, so failure shows in the context alone. A result written before
    // the error is released here, as it won't reach r_value. On success there is no release: the
    // reference passes to r_value through Store.
    if (ctx.hasError()) {
      Release(result);
      return;
    }
    Store(result, resultType_, r_value);
  }

 private:
  QdExpression *param_ = nullptr;
  Routine routine_;
  uint16_t parseCode_;
  uint16_t evalCode_;
  QdExecValueType resultType_;
};

// numToChar takes a signed code but its parameter is read as unsigned.
void NumToChar(QdExecContext &ctx, uint32_t code, QdValueRef *r_value) {
  // The cast keeps the bits, so a parameter read as 4294967295 reaches the routine as -1.
  QdExecStringsEvalNumtochar(ctx, static_cast<int32_t>(code), r_value);
}

// The routines that give their result through a reference, in the template's form.
template <typename In, typename Out, void (*kRoutine)(QdExecContext &, In, Out &)>
void ByPointer(QdExecContext &ctx, In operand, Out *r_result) {
  // The routine is a template argument and not a run-time one, so each instance is an ordinary
  // function of the Routine type and can stand in a row like the others.
  kRoutine(ctx, operand, *r_result);
}

// Pairs a function id with a maker that takes no arguments; the routine, codes and tag are already
// fixed inside the maker.
struct Row {
  QdFunctionId id;
  QdExpression *(*make)();
};

// Exists for deduction: the compiler works out In and Out from the routine's type, so rows don't
// have to repeat them.
template <typename In, typename Out>
QdExpression *New(void (*routine)(QdExecContext &, In, Out *), uint16_t parse_code,
                  uint16_t eval_code, QdExecValueType type) {
  return new QdConversionFunction<In, Out>(routine, parse_code, eval_code, type);
}

// Picks the overload of a routine that takes the context, `In` and an out `Out`.
template <typename In, typename Out>
constexpr auto Pick(void (*routine)(QdExecContext &, In, Out *)) {
  // An overloaded name can't be given to an auto template parameter, because there is no single
  // type to deduce. Passing it through this typed parameter selects one overload, and being
  // constexpr the result can still be a template argument.
  return routine;
}

// Turns the four values of a row into a distinct function that matches Row::make, so the table
// needs no captured state.
template <auto kRoutine, uint16_t kParseCode, uint16_t kEvalCode, QdExecValueType kType>
QdExpression *Make() {
  return New(kRoutine, kParseCode, kEvalCode, kType);
}

using S = QdStringRef;
using D = QdDataRef;
using A = QdArrayRef;

// In each row the first number is the parse code and the second the evaluation code. Codes may
// repeat: charToNum, nativeCharToNum and codepointToNum share 31 and 59. The tag has to agree with
// the routine's Out type, because Store is chosen by Out and writes the tag without checking it.
const Row kRows[] = {
    {kQdFunctionIdBase64decode,
     Make<Pick<S, D>(QdExecFiltersEvalBase64decode), 25, 37, kQdExecValueTypeDataRef>},
    {kQdFunctionIdBase64encode,
     Make<Pick<D, S>(QdExecFiltersEvalBase64encode), 26, 38, kQdExecValueTypeStringRef>},
    {kQdFunctionIdBididirection,
     Make<QdExecStringsEvalBididirection, 552, 844, kQdExecValueTypeStringRef>},
    {kQdFunctionIdBytetonum, Make<QdExecStringsEvalBytetonum, 475, 667, kQdExecValueTypeInt>},
    {kQdFunctionIdChartonum, Make<QdExecStringsEvalChartonum, 31, 59, kQdExecValueTypeValueRef>},
    {kQdFunctionIdCompress,
     Make<Pick<D, D>(QdExecFiltersEvalCompress), 54, 114, kQdExecValueTypeDataRef>},
    {kQdFunctionIdDecompress,
     Make<Pick<D, D>(QdExecFiltersEvalDecompress), 74, 140, kQdExecValueTypeDataRef>},
    {kQdFunctionIdExtents,
     Make<ByPointer<A, S, QdExecArraysEvalExtents>, 121, 197, kQdExecValueTypeStringRef>},
    {kQdFunctionIdIsotomac,
     Make<Pick<D, D>(QdExecFiltersEvalIsotomac), 208, 274, kQdExecValueTypeDataRef>},
    {kQdFunctionIdLength, Make<QdExecStringsEvalLength, 213, 281, kQdExecValueTypeInt>},
    {kQdFunctionIdMactoiso,
     Make<Pick<D, D>(QdExecFiltersEvalMactoiso), 227, 296, kQdExecValueTypeDataRef>},
    {kQdFunctionIdMd5digest,
     Make<ByPointer<D, D, QdExecSecurityEvalMd5digest>, 241, 308, kQdExecValueTypeDataRef>},
    {kQdFunctionIdMerge, Make<QdExecStringsEvalMerge, 244, 310, kQdExecValueTypeStringRef>},
    {kQdFunctionIdNativechartonum,
     Make<QdExecStringsEvalNativechartonum, 31, 59, kQdExecValueTypeUInt>},
    {kQdFunctionIdNumtochar, Make<NumToChar, 257, 341, kQdExecValueTypeValueRef>},
    {kQdFunctionIdNumtonativechar,
     Make<QdExecStringsEvalNumtonativechar, 257, 341, kQdExecValueTypeStringRef>},
    {kQdFunctionIdNumtocodepoint,
     Make<QdExecStringsEvalNumtocodepoint, 257, 341, kQdExecValueTypeStringRef>},
    {kQdFunctionIdNumtobyte, Make<QdExecStringsEvalNumtobyte, 474, 668, kQdExecValueTypeDataRef>},
    {kQdFunctionIdParam, Make<QdExecEngineEvalParam, 266, 381, kQdExecValueTypeValueRef>},
    {kQdFunctionIdTolower, Make<QdExecStringsEvalTolower, 420, 597, kQdExecValueTypeStringRef>},
    {kQdFunctionIdToupper, Make<QdExecStringsEvalToupper, 422, 599, kQdExecValueTypeStringRef>},
    {kQdFunctionIdTranspose,
     Make<ByPointer<A, A, QdExecArraysEvalTranspose>, 423, 600, kQdExecValueTypeArrayRef>},
    {kQdFunctionIdCodepointtonum,
     Make<QdExecStringsEvalCodepointtonum, 31, 59, kQdExecValueTypeUInt>},
    {kQdFunctionIdUrldecode,
     Make<Pick<S, S>(QdExecFiltersEvalUrldecode), 437, 614, kQdExecValueTypeStringRef>},
    {kQdFunctionIdUrlencode,
     Make<Pick<S, S>(QdExecFiltersEvalUrlencode), 438, 615, kQdExecValueTypeStringRef>},
    {kQdFunctionIdArraydecode,
     Make<ByPointer<D, A, QdExecArraysEvalArraydecode>, 476, 671, kQdExecValueTypeArrayRef>},
    {kQdFunctionIdQdencrypt,
     Make<ByPointer<S, S, QdExecSecurityEvalQdencrypt>, 96, 180, kQdExecValueTypeStringRef>},
    {kQdFunctionIdUrlstatus,
     Make<ByPointer<S, S, QdExecNetworkEvalUrlstatus>, 439, 616, kQdExecValueTypeStringRef>},
    {kQdFunctionIdSha1digest,
     Make<ByPointer<D, D, QdExecSecurityEvalSha1digest>, 498, 718, kQdExecValueTypeDataRef>},
};

}  // namespace

void QdSyntaxRegisterConversionFunctions() {
  for (const Row &row : kRows) {
    // The lambda captures nothing, so it can't use the row of this loop and finds it again by the
    // id it is given. Ids have to be unique in the table, as the first match wins.
    QdSyntaxRegisterFunction(row.id, [](QdFunctionId id) -> QdExpression * {
      for (const Row &r : kRows)
        if (r.id == id) return r.make();
      // Not reached for an id registered by this loop, since that id came from the same table.
      return nullptr;
    });
  }
}
