// The baseConvert, arrayEncode, messageDigest, uuid, matrixMultiply and vectorDotProduct
// function classes (see array_functions.h).
#include "engine/syntax/array_functions.h"

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "engine/script/script.h"

namespace {

// Six built-in functions share one pattern: parse takes a bracketed parameter list whose length
// must be one the function allows, and eval turns each parameter into a typed value before calling
// one library routine. Evaluation stops at the first parameter that fails, leaving the result
// value unset. Parameter nodes live in the base class, filled by parseList and freed by its
// destructor, so eval relies on a successful parse. The registration function at the end ties each
// function id to a factory for its class.
enum : uint16_t {
  kParseErrorBaseconvert = 27,
  kParseErrorArrayencode = 477,
  kParseErrorMessagedigest = 578,
  kParseErrorUuid = 524,
  kParseErrorMatrixmultiply = 238,
  kParseErrorVectordotproduct = 572,
  kExecErrorTargetBase = 39,
  kExecErrorNumberText = 40,
  kExecErrorSourceBase = 41,
  kExecErrorArrayencode = 669,
  kExecErrorDigestType = 901,
  kExecErrorDigestData = 902,
  kExecErrorUuidKind = 783,
  kExecErrorUuidParameters = 784,
  kExecErrorUuidBadKind = 785,
  kExecErrorUuidNamespace = 786,
  kExecErrorUuidName = 788,
  kExecErrorMatrix = 304,
  kExecErrorLeftVector = 889,
  kExecErrorRightVector = 890,
};

// Builds the bit set that parseList tests, with bit n standing for n parameters. Counts({0, 1, 3})
// gives 1 + 2 + 8 = 11, so a list of two, whose bit is 4, is refused. Each count must stay below
// 32 for the shift to be defined.
constexpr uint32_t Counts(std::initializer_list<int> counts) {
  uint32_t bits = 0;
  for (int count : counts) bits |= 1u << count;
  return bits;
}

// A null result leaves r_value as it was, so callers can pass on whatever the routine left in its
// output without testing it first.
void SetResult(QdValueRef result, QdExecValue &r_value) {
  if (result != nullptr) QdExecValueSetValueRef(r_value, result);
}

}  // namespace

// The node owns its parameter expressions. Only the first count_ slots are handed over for
// deletion, so count_ must agree with what was stored in params_.
QdListFunction::~QdListFunction() { QdExpressionDeleteAll(params_, count_); }

QdParseStatus QdListFunction::parseList(QdScriptPoint &point, uint32_t counts, uint16_t code) {
  initPoint(point);
  // The position is copied before the list is read, so that a bad list is reported at the
  // function's word and not where parsing stopped.
  uint16_t line_at = line, column_at = column;
  // A malformed list and a well-formed one of the wrong length get the same error code. The order
  // matters, because count_ is set by parseParameterList and is tested only after it succeeds.
  if (parseParameterList(point, params_, count_) != kQdParseStatusNormal ||
      (counts & (1u << count_)) == 0) {
    gParseErrors->addAt(code, line_at, column_at);
    return kQdParseStatusError;
  }
  return kQdParseStatusNormal;
}

QdParseStatus QdBaseconvertFunction::parse(QdScriptPoint &point, bool) {
  return parseList(point, Counts({3}), kParseErrorBaseconvert);
}

// The script order is number, source base, target base, but evaluation runs backwards from the
// target base. If several parameters are bad, the target base's error is therefore the one raised,
// and the number's only when both bases are good.
void QdBaseconvertFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  uint32_t target = 0, source = 0;
  QdAutoRef<QdStringRef> text;
  if (!ctx.evalExprAsUInt(params_[2], kExecErrorTargetBase, &target) ||
      !ctx.evalExprAsUInt(params_[1], kExecErrorSourceBase, &source) ||
      !ctx.evalExprAsString(params_[0], kExecErrorNumberText, &text))
    return;
  QdStringRef result = nullptr;
  QdExecArraysEvalBaseconvert(ctx, text, source, target, result);
  SetResult(result, r_value);
}

QdParseStatus QdArrayencodeFunction::parse(QdScriptPoint &point, bool) {
  return parseList(point, Counts({1, 2}), kParseErrorArrayencode);
}

// With one parameter params_[1] keeps its initial null, and the optional evaluation then leaves
// version null. Both parameters raise the same error code.
void QdArrayencodeFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  QdAutoRef<QdArrayRef> array;
  QdAutoRef<QdStringRef> version;
  if (!ctx.evalExprAsArray(params_[0], kExecErrorArrayencode, &array) ||
      !ctx.evalOptionalExprAsStringOrNull(params_[1], kExecErrorArrayencode, &version))
    return;
  QdDataRef data = nullptr;
  QdExecArraysEvalArrayencode(ctx, array, version, data);
  SetResult(data, r_value);
}

QdParseStatus QdMessagedigestFunction::parse(QdScriptPoint &point, bool) {
  return parseList(point, Counts({2}), kParseErrorMessagedigest);
}

void QdMessagedigestFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  QdAutoRef<QdNameRef> type;
  QdAutoRef<QdDataRef> data;
  // The digest type is the second parameter but is evaluated first, so a bad type is reported
  // before the data is looked at.
  if (!ctx.evalExprAsName(params_[1], kExecErrorDigestType, &type) ||
      !ctx.evalExprAsData(params_[0], kExecErrorDigestData, &data))
    return;
  QdDataRef digest = nullptr;
  QdExecSecurityEvalMessageDigest(ctx, data, QdNameGetString(type), digest);
  // A type the table does not name has no code of its own: it is the type parameter's.
  if (digest == nullptr) {
    ctx.throwError(kExecErrorDigestType, type);
    return;
  }
  SetResult(digest, r_value);
}

QdParseStatus QdUuidFunction::parse(QdScriptPoint &point, bool) {
  return parseList(point, Counts({0, 1, 3}), kParseErrorUuid);
}

// The number of parameters is checked twice: parse admits 0, 1 or 3, and the kind then decides
// here which of these fits. No parameters, or "random" alone, give a random identifier, while
// "md5" and "sha1" need all three. The kind is a run-time string, so this second check can't be
// made while parsing.
void QdUuidFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  QdStringRef result = nullptr;
  if (count_ == 0) {
    QdExecEngineEvalRandomUuid(ctx, result);
    SetResult(result, r_value);
    return;
  }
  QdAutoRef<QdStringRef> kind, name_space, name;
  if (!ctx.evalExprAsString(params_[0], kExecErrorUuidKind, &kind)) return;
  // Kinds are compared without regard to case, so "MD5" and "md5" choose the same branch.
  bool md5 = QdStringIsEqualToCString(kind, "md5", kQdStringOptionCompareCaseless);
  bool sha1 = QdStringIsEqualToCString(kind, "sha1", kQdStringOptionCompareCaseless);
  if (QdStringIsEqualToCString(kind, "random", kQdStringOptionCompareCaseless)) {
    // uuid("random", a, b) passes the parse, since three is an allowed count, and is turned down
    // here before a or b is evaluated.
    if (count_ == 3) {
      ctx.throwError(kExecErrorUuidParameters);
      return;
    }
    QdExecEngineEvalRandomUuid(ctx, result);
  } else if (md5 || sha1) {
    // This must come before params_[1] and params_[2] are used, because with a count of one those
    // slots are null.
    if (count_ != 3) {
      ctx.throwError(kExecErrorUuidParameters);
      return;
    }
    if (!ctx.evalExprAsString(params_[1], kExecErrorUuidNamespace, &name_space) ||
        !ctx.evalExprAsString(params_[2], kExecErrorUuidName, &name))
      return;
    if (md5)
      QdExecEngineEvalMd5Uuid(ctx, name_space, name, result);
    else
      QdExecEngineEvalSha1Uuid(ctx, name_space, name, result);
  } else {
    ctx.throwError(kExecErrorUuidBadKind);
    return;
  }
  SetResult(result, r_value);
}

namespace {

// The two parameters as arrays, each with its own code.
bool EvalTwoArrays(QdExecContext &ctx, QdExpression *const params[], uint16_t first_code,
                   uint16_t second_code, QdAutoRef<QdArrayRef> &r_left,
                   QdAutoRef<QdArrayRef> &r_right) {
  // The && stops at the first failure, so the right parameter is not evaluated when the left one
  // is not an array.
  return ctx.evalExprAsArray(params[0], first_code, &r_left) &&
         ctx.evalExprAsArray(params[1], second_code, &r_right);
}

}  // namespace

QdParseStatus QdMatrixmultiplyFunction::parse(QdScriptPoint &point, bool) {
  return parseList(point, Counts({2}), kParseErrorMatrixmultiply);
}

// Both parameters raise the same error code, so the error alone does not tell which one was not an
// array.
void QdMatrixmultiplyFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  QdAutoRef<QdArrayRef> left, right;
  if (!EvalTwoArrays(ctx, params_, kExecErrorMatrix, kExecErrorMatrix, left, right)) return;
  QdArrayRef product = nullptr;
  QdExecArraysEvalMatrixmultiply(ctx, left, right, product);
  // The routine may have set product before it raised an error. It is released here because no
  // QdAutoRef holds it and it does not reach r_value on this path.
  if (ctx.hasError()) {
    if (product != nullptr) QdValueRelease(product);
    return;
  }
  SetResult(product, r_value);
}

QdParseStatus QdVectordotproductFunction::parse(QdScriptPoint &point, bool) {
  return parseList(point, Counts({2}), kParseErrorVectordotproduct);
}

// The result is a plain number, so it is written straight into r_value with its type tag and not
// through SetResult. On an error neither is touched.
void QdVectordotproductFunction::eval(QdExecContext &ctx, QdExecValue &r_value) {
  QdAutoRef<QdArrayRef> left, right;
  if (!EvalTwoArrays(ctx, params_, kExecErrorLeftVector, kExecErrorRightVector, left, right))
    return;
  double product = 0;
  QdExecArraysEvalVectordotproduct(ctx, left, right, product);
  if (ctx.hasError()) return;
  r_value.payload.doubleValue = product;
  r_value.type = kQdExecValueTypeDouble;
}

// Each class serves exactly one function, so the factories ignore the id they are given. A new
// function class needs an entry here as well as its parse and eval.
void QdSyntaxRegisterArrayFunctions() {
  QdSyntaxRegisterFunction(kQdFunctionIdBaseconvert, [](QdFunctionId) -> QdExpression * {
    return new QdBaseconvertFunction;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdArrayencode, [](QdFunctionId) -> QdExpression * {
    return new QdArrayencodeFunction;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdMessagedigest, [](QdFunctionId) -> QdExpression * {
    return new QdMessagedigestFunction;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdUuid,
                           [](QdFunctionId) -> QdExpression * { return new QdUuidFunction; });
  QdSyntaxRegisterFunction(kQdFunctionIdMatrixmultiply, [](QdFunctionId) -> QdExpression * {
    return new QdMatrixmultiplyFunction;
  });
  QdSyntaxRegisterFunction(kQdFunctionIdVectordotproduct, [](QdFunctionId) -> QdExpression * {
    return new QdVectordotproductFunction;
  });
}
