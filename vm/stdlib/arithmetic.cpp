// Arithmetic in three forms. Integer results are checked before they are stored: a result that
// does not fit 32 bits raises "integer overflow" and a zero divisor "division by zero", so an
// inout target keeps its value. Real and Number forms follow the double arithmetic, where a
// zero divisor gives an infinity or NaN.
#include "vm/stdlib/arithmetic.h"

#include <math.h>
#include <stdio.h>

#include "vm/stdlib/stdlib_errors.h"
#include "vm/stdlib/stdlib_shim.h"

namespace {

// Wrap keeps a positive left operand in 1..|b| and a negative one in -|b|..-1.
double Wrap(double a, double b) {
  if (a > 0) return fmod(a - 1, b) + 1;
  if (a == 0) return fmod(-1, b) + 1;
  return -(fmod(-a - 1, b) + 1);
}

bool IntegerAdd(int32_t left, int32_t right, int32_t *r_value) {
  return !__builtin_add_overflow(left, right, r_value) || QdStdlibThrowOverflow();
}

bool IntegerSubtract(int32_t left, int32_t right, int32_t *r_value) {
  return !__builtin_sub_overflow(left, right, r_value) || QdStdlibThrowOverflow();
}

bool IntegerMultiply(int32_t left, int32_t right, int32_t *r_value) {
  return !__builtin_mul_overflow(left, right, r_value) || QdStdlibThrowOverflow();
}

// Truncates toward zero; the one quotient that does not fit is the smallest integer over -1.
bool IntegerDivide(int32_t left, int32_t right, int32_t *r_value) {
  if (right == 0) return QdStdlibThrowDivisionByZero();
  if (left == INT32_MIN && right == -1) return QdStdlibThrowOverflow();
  *r_value = left / right;
  return true;
}

// The remainder takes the dividend's sign, as fmod's does.
bool IntegerMod(int32_t left, int32_t right, int32_t *r_value) {
  if (right == 0) return QdStdlibThrowDivisionByZero();
  *r_value = right == -1 ? 0 : left % right;
  return true;
}

// The result lies within the divisor's magnitude, so it always fits.
bool IntegerWrap(int32_t left, int32_t right, int32_t *r_value) {
  if (right == 0) return QdStdlibThrowDivisionByZero();
  *r_value = static_cast<int32_t>(Wrap(left, right));
  return true;
}

double RealAdd(double left, double right) {
  return left + right;
}
double RealSubtract(double left, double right) {
  return left - right;
}
double RealMultiply(double left, double right) {
  return left * right;
}
double RealDivide(double left, double right) {
  return left / right;
}
double RealMod(double left, double right) {
  return fmod(left, right);
}

template <typename T>
bool Greater(T left, T right) {
  return left > right;
}
template <typename T>
bool GreaterOrEqual(T left, T right) {
  return left >= right;
}
template <typename T>
bool Less(T left, T right) {
  return left < right;
}
template <typename T>
bool LessOrEqual(T left, T right) {
  return left <= right;
}
template <typename T>
bool Equal(T left, T right) {
  return left == right;
}
template <typename T>
bool NotEqual(T left, T right) {
  return left != right;
}

// The Number forms read both operands as doubles and always give a real number.
template <double (*Op)(double, double)>
bool NumberOperate(QdNumberRef left, QdNumberRef right, QdNumberRef *r_value) {
  return QdNumberCreateWithReal(Op(QdNumberFetchAsReal(left), QdNumberFetchAsReal(right)), r_value);
}

// The real a command gives its target, with the operand on the side it is named.
template <double (*Op)(double, double)>
double NumberUpdateValue(QdNumberRef target, QdNumberRef operand, bool operand_first) {
  double value = QdNumberFetchAsRealInline(target), other = QdNumberFetchAsRealInline(operand);
  return operand_first ? Op(other, value) : Op(value, other);
}

// The target's number is changed where it lies when the command holds its only reference.
template <double (*Op)(double, double)>
bool NumberUpdate(QdNumberRef *x_target, QdNumberRef operand, bool operand_first) {
  return QdNumberUpdateWithRealInline(x_target,
                                      NumberUpdateValue<Op>(*x_target, operand, operand_first));
}

template <bool (*Op)(int32_t, int32_t, int32_t *)>
bool IntegerUpdate(int32_t *x_target, int32_t operand, bool operand_first) {
  int32_t value = 0;
  if (!(operand_first ? Op(operand, *x_target, &value) : Op(*x_target, operand, &value)))
    return false;
  *x_target = value;
  return true;
}

template <bool (*Op)(int32_t, int32_t, int32_t *)>
bool IntegerOperate(int32_t left, int32_t right, int32_t *r_value) {
  int32_t value = 0;
  if (!Op(left, right, &value)) return false;
  *r_value = value;
  return true;
}

bool ThrowNotListOfString() {
  return QdErrorThrowGeneric(QdSTR("not a list of string"));
}

// The remembered number of a string that came from formatting, else the text's; nothing (null)
// when the text is not a number.
bool ParseNumber(QdStringRef text, QdNumberRef *r_number) {
  double value;
  if (!QdStringGetNumericValue(text, &value) && !QdTypeConvertStringToReal(text, &value, false)) {
    *r_number = nullptr;
    return true;
  }
  return QdNumberCreateWithReal(value, r_number);
}

bool ParseListItem(void *context, QdValueRef element) {
  auto *parsed = static_cast<QdProperListRef>(context);
  if (QdValueGetTypeCode(element) != kQdValueTypeCodeString) return ThrowNotListOfString();
  QdAutoRef<QdNumberRef> number;
  if (!ParseNumber(static_cast<QdStringRef>(element), &number)) return false;
  return QdProperListPushElementOntoBack(parsed, number ? number.get() : kQdNull);
}

bool ParseList(QdProperListRef list, QdProperListRef *r_list) {
  QdProperListRef parsed;
  if (!QdProperListCreateMutable(&parsed)) return false;
  if (!QdProperListApply(list, ParseListItem, parsed)) {
    QdValueRelease(parsed);
    return false;
  }
  return QdProperListCopyAndRelease(parsed, r_list);
}

// The commands change their target in place, with the operand on the side it is named.
#define QD_COMMAND_FORMS(integer_name, real_name, number_name, integer_op, real_op, operand_first) \
  bool integer_name(int32_t *x_target, int32_t operand) {                                          \
    return IntegerUpdate<integer_op>(x_target, operand, operand_first);                            \
  }                                                                                                \
  bool real_name(double *x_target, double operand) {                                               \
    *x_target = operand_first ? real_op(operand, *x_target) : real_op(*x_target, operand);         \
    return true;                                                                                   \
  }                                                                                                \
  bool number_name(QdNumberRef *x_target, QdNumberRef operand) {                                   \
    return NumberUpdate<real_op>(x_target, operand, operand_first);                                \
  }
QD_COMMAND_FORMS(AddInteger, AddReal, AddNumber, IntegerAdd, RealAdd, true)
QD_COMMAND_FORMS(SubtractInteger, SubtractReal, SubtractNumber, IntegerSubtract, RealSubtract,
                 false)
QD_COMMAND_FORMS(MultiplyInteger, MultiplyReal, MultiplyNumber, IntegerMultiply, RealMultiply,
                 false)
QD_COMMAND_FORMS(DivideInteger, DivideReal, DivideNumber, IntegerDivide, RealDivide, false)
#undef QD_COMMAND_FORMS

}  // namespace

extern "C" {

#define QD_INTEGER_FORMS(name, op)                                                             \
  bool QdArithmeticEvalInteger##name##Integer(int32_t left, int32_t right, int32_t *r_value) { \
    return IntegerOperate<op>(left, right, r_value);                                           \
  }
QD_INTEGER_FORMS(Plus, IntegerAdd)
QD_INTEGER_FORMS(Minus, IntegerSubtract)
QD_INTEGER_FORMS(Times, IntegerMultiply)
QD_INTEGER_FORMS(Over, IntegerDivide)
QD_INTEGER_FORMS(Mod, IntegerMod)
QD_INTEGER_FORMS(Wrap, IntegerWrap)
#undef QD_INTEGER_FORMS

#define QD_REAL_FORMS(name, op)                                                       \
  bool QdArithmeticEvalReal##name##Real(double left, double right, double *r_value) { \
    *r_value = op(left, right);                                                       \
    return true;                                                                      \
  }                                                                                   \
  bool QdArithmeticEvalNumber##name##Number(QdNumberRef left, QdNumberRef right,      \
                                            QdNumberRef *r_value) {                   \
    return NumberOperate<op>(left, right, r_value);                                   \
  }
QD_REAL_FORMS(Plus, RealAdd)
QD_REAL_FORMS(Minus, RealSubtract)
QD_REAL_FORMS(Times, RealMultiply)
QD_REAL_FORMS(Over, RealDivide)
QD_REAL_FORMS(Mod, RealMod)
QD_REAL_FORMS(Wrap, Wrap)
#undef QD_REAL_FORMS

bool QdArithmeticExecAddIntegerToInteger(int32_t value, int32_t *x_target) {
  return AddInteger(x_target, value);
}
bool QdArithmeticExecAddRealToReal(double value, double *x_target) {
  return AddReal(x_target, value);
}
bool QdArithmeticExecAddNumberToNumber(QdNumberRef value, QdNumberRef *x_target) {
  return AddNumber(x_target, value);
}
bool QdArithmeticExecSubtractIntegerFromInteger(int32_t value, int32_t *x_target) {
  return SubtractInteger(x_target, value);
}
bool QdArithmeticExecSubtractRealFromReal(double value, double *x_target) {
  return SubtractReal(x_target, value);
}
bool QdArithmeticExecSubtractNumberFromNumber(QdNumberRef value, QdNumberRef *x_target) {
  return SubtractNumber(x_target, value);
}
bool QdArithmeticExecMultiplyIntegerByInteger(int32_t *x_target, int32_t value) {
  return MultiplyInteger(x_target, value);
}
bool QdArithmeticExecMultiplyRealByReal(double *x_target, double value) {
  return MultiplyReal(x_target, value);
}
bool QdArithmeticExecMultiplyNumberByNumber(QdNumberRef *x_target, QdNumberRef value) {
  return MultiplyNumber(x_target, value);
}
bool QdArithmeticExecDivideIntegerByInteger(int32_t *x_target, int32_t value) {
  return DivideInteger(x_target, value);
}
bool QdArithmeticExecDivideRealByReal(double *x_target, double value) {
  return DivideReal(x_target, value);
}
bool QdArithmeticExecDivideNumberByNumber(QdNumberRef *x_target, QdNumberRef value) {
  return DivideNumber(x_target, value);
}

bool QdArithmeticEvalPlusInteger(int32_t operand, int32_t *r_value) {
  *r_value = operand;
  return true;
}
bool QdArithmeticEvalPlusReal(double operand, double *r_value) {
  *r_value = operand;
  return true;
}
bool QdArithmeticEvalPlusNumber(QdNumberRef operand, QdNumberRef *r_value) {
  *r_value = static_cast<QdNumberRef>(QdValueRetain(operand));
  return true;
}

bool QdArithmeticEvalMinusInteger(int32_t operand, int32_t *r_value) {
  if (operand == INT32_MIN) return QdStdlibThrowOverflow();
  *r_value = -operand;
  return true;
}
bool QdArithmeticEvalMinusReal(double operand, double *r_value) {
  *r_value = -operand;
  return true;
}
// An integer stays an integer, except the smallest, whose negation only a real can hold.
bool QdArithmeticEvalMinusNumber(QdNumberRef operand, QdNumberRef *r_value) {
  if (QdNumberIsInteger(operand) && QdNumberFetchAsInteger(operand) != INT32_MIN)
    return QdNumberCreateWithInteger(-QdNumberFetchAsInteger(operand), r_value);
  return QdNumberCreateWithReal(-QdNumberFetchAsReal(operand), r_value);
}

#define QD_COMPARISONS(name, op)                                                            \
  bool QdArithmeticEval##name##Integer(int32_t left, int32_t right, bool *r_value) {        \
    *r_value = op<int32_t>(left, right);                                                    \
    return true;                                                                            \
  }                                                                                         \
  bool QdArithmeticEval##name##Real(double left, double right, bool *r_value) {             \
    *r_value = op<double>(left, right);                                                     \
    return true;                                                                            \
  }                                                                                         \
  bool QdArithmeticEval##name##Number(QdNumberRef left, QdNumberRef right, bool *r_value) { \
    *r_value = op<double>(QdNumberFetchAsReal(left), QdNumberFetchAsReal(right));           \
    return true;                                                                            \
  }
QD_COMPARISONS(EqualTo, Equal)
QD_COMPARISONS(NotEqualTo, NotEqual)
#undef QD_COMPARISONS

#define QD_ORDERINGS(name, op)                                                                    \
  bool QdArithmeticEvalInteger##name##Integer(int32_t left, int32_t right, bool *r_value) {       \
    *r_value = op<int32_t>(left, right);                                                          \
    return true;                                                                                  \
  }                                                                                               \
  bool QdArithmeticEvalReal##name##Real(double left, double right, bool *r_value) {               \
    *r_value = op<double>(left, right);                                                           \
    return true;                                                                                  \
  }                                                                                               \
  bool QdArithmeticEvalNumber##name##Number(QdNumberRef left, QdNumberRef right, bool *r_value) { \
    *r_value = op<double>(QdNumberFetchAsReal(left), QdNumberFetchAsReal(right));                 \
    return true;                                                                                  \
  }
QD_ORDERINGS(IsGreaterThan, Greater)
QD_ORDERINGS(IsGreaterThanOrEqualTo, GreaterOrEqual)
QD_ORDERINGS(IsLessThan, Less)
QD_ORDERINGS(IsLessThanOrEqualTo, LessOrEqual)
#undef QD_ORDERINGS

// Integers print as "%i"; reals as "%g", remembering the exact double so that parsing the
// text gives the same number back.
QdStringRef QdArithmeticExecFormatNumberAsString(QdNumberRef target) {
  QdStringRef text;
  if (QdNumberIsInteger(target))
    return QdStringFormat(&text, "%i", QdNumberFetchAsInteger(target)) ? text : nullptr;
  double value = QdNumberFetchAsReal(target);
  if (!QdStringFormat(&text, "%g", value)) return nullptr;
  // A text that cannot remember its number still reads back as the rounded one.
  QdStringSetNumericValue(text, value);
  return text;
}

bool QdArithmeticEvalNumberFormattedAsString(QdNumberRef target, QdStringRef *r_value) {
  QdStringRef text = QdArithmeticExecFormatNumberAsString(target);
  if (text == nullptr) return false;
  *r_value = text;
  return true;
}

QdNumberRef QdArithmeticExecParseStringAsNumber(QdStringRef target) {
  QdNumberRef number = nullptr;
  ParseNumber(target, &number);
  return number;
}

bool QdArithmeticEvalStringParsedAsNumber(QdStringRef target, QdNumberRef *r_value) {
  return ParseNumber(target, r_value);
}

QdProperListRef QdArithmeticExecParseListOfStringAsListOfNumber(QdProperListRef target) {
  QdProperListRef list = nullptr;
  ParseList(target, &list);
  return list;
}

bool QdArithmeticEvalListOfStringParsedAsListOfNumber(QdProperListRef target,
                                                      QdProperListRef *r_value) {
  return ParseList(target, r_value);
}

}  // extern "C"

extern "C" const uint8_t kQdStdlibArithmeticModuleImage[];
extern "C" const size_t kQdStdlibArithmeticModuleImageSize;

#define QD_ARITHMETIC_HANDLERS(X)                         \
  X(QdArithmeticExecAddIntegerToInteger)                  \
  X(QdArithmeticExecSubtractIntegerFromInteger)           \
  X(QdArithmeticExecMultiplyIntegerByInteger)             \
  X(QdArithmeticExecDivideIntegerByInteger)               \
  X(QdArithmeticEvalPlusInteger)                          \
  X(QdArithmeticEvalMinusInteger)                         \
  X(QdArithmeticEvalIntegerPlusInteger)                   \
  X(QdArithmeticEvalIntegerMinusInteger)                  \
  X(QdArithmeticEvalIntegerTimesInteger)                  \
  X(QdArithmeticEvalIntegerOverInteger)                   \
  X(QdArithmeticEvalIntegerModInteger)                    \
  X(QdArithmeticEvalIntegerWrapInteger)                   \
  X(QdArithmeticEvalIntegerIsGreaterThanInteger)          \
  X(QdArithmeticEvalIntegerIsGreaterThanOrEqualToInteger) \
  X(QdArithmeticEvalIntegerIsLessThanInteger)             \
  X(QdArithmeticEvalIntegerIsLessThanOrEqualToInteger)    \
  X(QdArithmeticEvalEqualToInteger)                       \
  X(QdArithmeticEvalNotEqualToInteger)                    \
  X(QdArithmeticExecAddRealToReal)                        \
  X(QdArithmeticExecSubtractRealFromReal)                 \
  X(QdArithmeticExecMultiplyRealByReal)                   \
  X(QdArithmeticExecDivideRealByReal)                     \
  X(QdArithmeticEvalPlusReal)                             \
  X(QdArithmeticEvalMinusReal)                            \
  X(QdArithmeticEvalRealPlusReal)                         \
  X(QdArithmeticEvalRealMinusReal)                        \
  X(QdArithmeticEvalRealTimesReal)                        \
  X(QdArithmeticEvalRealOverReal)                         \
  X(QdArithmeticEvalRealModReal)                          \
  X(QdArithmeticEvalRealWrapReal)                         \
  X(QdArithmeticEvalRealIsGreaterThanReal)                \
  X(QdArithmeticEvalRealIsGreaterThanOrEqualToReal)       \
  X(QdArithmeticEvalRealIsLessThanReal)                   \
  X(QdArithmeticEvalRealIsLessThanOrEqualToReal)          \
  X(QdArithmeticEvalEqualToReal)                          \
  X(QdArithmeticEvalNotEqualToReal)                       \
  X(QdArithmeticExecAddNumberToNumber)                    \
  X(QdArithmeticExecSubtractNumberFromNumber)             \
  X(QdArithmeticExecMultiplyNumberByNumber)               \
  X(QdArithmeticExecDivideNumberByNumber)                 \
  X(QdArithmeticEvalPlusNumber)                           \
  X(QdArithmeticEvalMinusNumber)                          \
  X(QdArithmeticEvalNumberPlusNumber)                     \
  X(QdArithmeticEvalNumberMinusNumber)                    \
  X(QdArithmeticEvalNumberTimesNumber)                    \
  X(QdArithmeticEvalNumberOverNumber)                     \
  X(QdArithmeticEvalNumberModNumber)                      \
  X(QdArithmeticEvalNumberWrapNumber)                     \
  X(QdArithmeticEvalNumberIsGreaterThanNumber)            \
  X(QdArithmeticEvalNumberIsGreaterThanOrEqualToNumber)   \
  X(QdArithmeticEvalNumberIsLessThanNumber)               \
  X(QdArithmeticEvalNumberIsLessThanOrEqualToNumber)      \
  X(QdArithmeticEvalEqualToNumber)                        \
  X(QdArithmeticEvalNotEqualToNumber)                     \
  X(QdArithmeticEvalNumberFormattedAsString)              \
  X(QdArithmeticExecFormatNumberAsString)                 \
  X(QdArithmeticEvalStringParsedAsNumber)                 \
  X(QdArithmeticExecParseStringAsNumber)                  \
  X(QdArithmeticEvalListOfStringParsedAsListOfNumber)     \
  X(QdArithmeticExecParseListOfStringAsListOfNumber)

// The commands and operators of numbers that a loop's body runs most. The commands' sites take
// a shorter way when the call changes the target where it lies and so cannot fail: the steps
// would move the number out of its register and back, and store nothing else.
namespace {

// The site of the command's Function, whose target is argument Target and which gives it
// NumberUpdateValue<Op> with the operand first or not.
template <auto Function, uint32_t Target, double (*Op)(double, double), bool OperandFirst>
struct NumberCommandSite {
  static constexpr qd_shim_site::ArgumentKind kTarget = qd_shim_site::kReferenceInOut,
                                              kOperand = qd_shim_site::kReferenceIn;
  using Steps = std::conditional_t<Target == 0, QdStdlibSiteCall<Function, kTarget, kOperand>,
                                   QdStdlibSiteCall<Function, kOperand, kTarget>>;

  // Out of line, so the shorter way needs no frame of its own.
  [[gnu::noinline]] static bool general(QdScriptExecution *execution,
                                        const QdScriptShimSite *site) {
    return Steps::template call<qd_shim_site::kNoResult>(execution, site);
  }

  // Both registers hold numbers taken as they are, the target's a real number held alone and
  // changeable, the target register takes it back as it is and the result register holds
  // nothing already. An integer target goes the general way, which makes it a real number where
  // it lies, so the calls after take this way. This is the call of a site whose conditions on
  // the site alone held; call tests them first.
  static bool steady(QdScriptExecution *execution, const QdScriptShimSite *site) {
    using namespace qd_shim_site;
    const QdScriptFrame *frame = execution->frame;
    const SiteArgument &target = site->arguments[Target], &operand = site->arguments[1 - Target];
    QdValueRef *registers = frame->registers;
    QdValueRef number = registers[target.register_index];
    QdValueRef other = registers[operand.register_index];
    uint32_t result = site->result_register;
    if (frame->handler != site->handler || number == nullptr || other == nullptr)
      return general(execution, site);
    double *total = QdNumberGetRealPtrIfChangeableInline(number), operand_value;
    if (total == nullptr || !QdNumberFetchAsRealIfNumberInline(other, &operand_value) ||
        (result != kQdScriptNoRegister && registers[result] != kQdNull) || QdErrorIsPending())
      return general(execution, site);
    *total = OperandFirst ? Op(operand_value, *total) : Op(*total, operand_value);
    return true;
  }

  // The site's call until the conditions on the site alone hold, when the steady call takes its
  // place.
  static bool call(QdScriptExecution *execution, const QdScriptShimSite *site) {
    using namespace qd_shim_site;
    const SiteArgument &target = site->arguments[Target], &operand = site->arguments[1 - Target];
    constexpr uint32_t kNumberBit = 1u << kQdValueTypeCodeNumber;
    if ((target.codes & kNumberBit) == 0 || (operand.codes & kNumberBit) == 0 ||
        (target.record != nullptr && !target.takes_plain))
      return general(execution, site);
    site->call = steady;
    return steady(execution, site);
  }

  static inline QdScriptShimSiteCompiled compiled = {
      QdStdlibShim<Function>,
      2,
      {Target == 0 ? kTarget : kOperand, Target == 0 ? kOperand : kTarget},
      {call, Steps::template call<qd_shim_site::kPlainResult>,
       Steps::template call<qd_shim_site::kBooleanResult>,
       Steps::template call<qd_shim_site::kReferenceResult>},
      nullptr};
  static inline const bool registered = QdScriptRegisterShimSiteCall(&compiled);
};

template struct NumberCommandSite<QdArithmeticExecAddNumberToNumber, 1, RealAdd, true>;
template struct NumberCommandSite<QdArithmeticExecSubtractNumberFromNumber, 1, RealSubtract, false>;
template struct NumberCommandSite<QdArithmeticExecMultiplyNumberByNumber, 0, RealMultiply, false>;

}  // namespace

QD_STDLIB_COMPILE_SITE(QdArithmeticEvalNumberPlusNumber, qd_shim_site::kReferenceIn,
                       qd_shim_site::kReferenceIn, qd_shim_site::kReferenceOut)
QD_STDLIB_COMPILE_SITE(QdArithmeticEvalNumberMinusNumber, qd_shim_site::kReferenceIn,
                       qd_shim_site::kReferenceIn, qd_shim_site::kReferenceOut)

QD_STDLIB_DEFINE_MODULE("com.zortavel.arithmetic", kQdStdlibArithmeticModuleImage,
                        QD_ARITHMETIC_HANDLERS, QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
