// The math module's native side. Functions with a domain (power, the logarithms, arc sine and
// arc cosine) raise the domain error when the C function gives NaN for operands that are not
// NaN; the others never raise. Base conversion reads digits of either case below the base and
// refuses magnitudes that 32 bits cannot hold.
#include "vm/stdlib/math.h"

#include <math.h>

#include "vm/stdlib/stdlib_errors.h"
#include "vm/stdlib/stdlib_shim.h"

// Gives the module's operations as exported functions that report success as a bool and write the
// answer through their last pointer. Templates wrap one C function for doubles and for numbers,
// and two macros stamp out the exported pairs from them. List extremes fold over the list with a
// callback and a context struct. Base conversion goes through a sign and an unsigned magnitude,
// parsed from text or taken from an integer. The error type held here is shared by the domain
// checks, so the initialiser has to run before one of them fails; the finaliser releases it.
QdTypeInfoRef kQdMathDomainErrorTypeInfo = nullptr;

namespace {

// Passes on the raising call's result as its own, so callers can return it directly.
bool ThrowDomainError() {
  return QdErrorCreateAndThrow(kQdMathDomainErrorTypeInfo, nullptr);
}

// The result is stored either way; a domain failure also leaves the error pending.
bool CheckDomain(double result, double left, double right) {
  // Only a NaN that the function itself produced counts. A NaN operand flows through as an
  // ordinary result, and so does an infinity: log(0) gives minus infinity and succeeds, while
  // log(-1) gives NaN and raises.
  if (isnan(result) && !isnan(left) && !isnan(right)) return ThrowDomainError();
  return true;
}

// Both arguments are compile-time constants, so each pairing of function and domain flag gets its
// own instance, and with the flag false the check is skipped altogether.
template <double (*Function)(double), bool kDomain>
bool RealUnary(double operand, double *r_value) {
  *r_value = Function(operand);
  // There is no second operand here; 0 fills its place because it is not NaN, which leaves the
  // decision to the real operand.
  return !kDomain || CheckDomain(*r_value, operand, 0);
}

template <double (*Function)(double), bool kDomain>
bool NumberUnary(QdNumberRef operand, QdNumberRef *r_value) {
  double value;
  bool checked = RealUnary<Function, kDomain>(QdNumberFetchAsReal(operand), &value);
  // Creation stands left of the && so that it runs even when the check failed; swapping the two
  // would leave r_value unwritten after a domain error.
  return QdNumberCreateWithReal(value, r_value) && checked;
}

template <double (*Function)(double, double), bool kDomain>
bool RealBinary(double left, double right, double *r_value) {
  *r_value = Function(left, right);
  return !kDomain || CheckDomain(*r_value, left, right);
}

template <double (*Function)(double, double), bool kDomain>
bool NumberBinary(QdNumberRef left, QdNumberRef right, QdNumberRef *r_value) {
  double value;
  bool checked =
      RealBinary<Function, kDomain>(QdNumberFetchAsReal(left), QdNumberFetchAsReal(right), &value);
  // Same order as in NumberUnary: the number is made first, then the outcome of the check decides
  // the return value.
  return QdNumberCreateWithReal(value, r_value) && checked;
}

// Minimum takes the left unless it is not less than the right; maximum likewise.
double Min(double left, double right) {
  // A comparison with NaN is false, so the right operand is then returned: Min(NaN, 1) is 1, but
  // Min(1, NaN) is NaN. Max behaves alike.
  return left < right ? left : right;
}
double Max(double left, double right) {
  return left > right ? left : right;
}

// Running state of one pass over a list. The flag first keeps the starting 0 from competing:
// without it the minimum of 3 and 5 would come out as 0.
struct ListExtreme {
  bool (*replaces)(double candidate, double current);
  bool first = true;
  double value = 0;
};

bool Smaller(double candidate, double current) {
  return candidate < current;
}
bool Greater(double candidate, double current) {
  return candidate > current;
}

// Called for the elements by QdProperListApply, with the ListExtreme as context; returning false
// reports the failure with the error already raised.
bool TakeExtreme(void *context, QdValueRef element) {
  auto *extreme = static_cast<ListExtreme *>(context);
  // The cast below is unchecked, so the type code has to be tested before it.
  if (QdValueGetTypeCode(element) != kQdValueTypeCodeNumber)
    return QdStdlibThrow("list must be numeric");
  double value = QdNumberFetchAsReal(static_cast<QdNumberRef>(element));
  // With Smaller, the list 3, 1, 2 takes 3 as first, replaces it by 1 and keeps 1 against 2. The
  // comparison is strict, so a tie keeps the earlier value.
  if (extreme->first || extreme->replaces(value, extreme->value)) extreme->value = value;
  extreme->first = false;
  return true;
}

bool ListExtremeOf(QdProperListRef list, bool (*replaces)(double, double), QdNumberRef *r_value) {
  // An empty list would leave the value at its initial 0, which is no element of it, so it is
  // refused before the pass.
  if (QdProperListIsEmpty(list)) return QdStdlibThrow("list must be non-empty");
  ListExtreme extreme;
  extreme.replaces = replaces;
  return QdProperListApply(list, TakeExtreme, &extreme) &&
         QdNumberCreateWithReal(extreme.value, r_value);
}

// Functions with one side fixed at decimal pass 10 for it, which passes its test. The range also
// backs the later casts of a base to unsigned.
bool CheckBases(int32_t source, int32_t target) {
  if (source < 2 || source > 32) return QdStdlibThrow("source base must be between 2 and 32");
  if (target < 2 || target > 32) return QdStdlibThrow("destination base must be between 2 and 32");
  return true;
}

// Letters continue after 9: a is 10, v is 31 (the highest digit base 32 accepts) and z is 35. The
// 99 for other characters exceeds every permitted base, so the caller's digit test rejects them.
int DigitValue(char16_t unit) {
  if (unit >= '0' && unit <= '9') return unit - '0';
  if (unit >= 'a' && unit <= 'z') return unit - 'a' + 10;
  if (unit >= 'A' && unit <= 'Z') return unit - 'A' + 10;
  return 99;
}

// An optional sign, then at least one digit below the base; the magnitude must fit 32 bits.
bool ParseInBase(QdStringRef text, int32_t base, bool *r_negative, uint32_t *r_magnitude) {
  uint32_t length = QdStringGetLength(text), at = 0;
  bool negative = false;
  if (length > 0 &&
      (QdStringGetCharAtIndex(text, 0) == '+' || QdStringGetCharAtIndex(text, 0) == '-')) {
    negative = QdStringGetCharAtIndex(text, 0) == '-';
    at = 1;
  }
  uint64_t magnitude = 0;
  // Empty text and a lone sign both have nothing left here, so they fail without entering the
  // loop.
  bool valid = at < length;
  for (; valid && at < length; at++) {
    int digit = DigitValue(QdStringGetCharAtIndex(text, at));
    // The magnitude is at most UINT32_MAX before each step, so 64 bits hold the product and the
    // sum. In base 16, "-ff" gives 15, then 15 * 16 + 15 = 255, with the sign kept apart.
    magnitude = magnitude * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    // A bad digit has already been added by now, which does no harm: the loop ends and the
    // magnitude is thrown away.
    valid = digit < base && magnitude <= UINT32_MAX;
  }
  // The outputs are written only past this point, so callers must not read them after a false
  // return.
  if (!valid) return QdStdlibThrow("integer overflow, or invalid character in source");
  *r_negative = negative;
  *r_magnitude = static_cast<uint32_t>(magnitude);
  return true;
}

}  // namespace

extern "C" {

// Pastes the name into a Real and a Number function, both built on the same C function and flag,
// so the two forms agree on when they raise.
#define QD_MATH_UNARY(name, function, domain)                                \
  bool QdMathEval##name##Real(double operand, double *r_value) {             \
    return RealUnary<function, domain>(operand, r_value);                    \
  }                                                                          \
  bool QdMathEval##name##Number(QdNumberRef operand, QdNumberRef *r_value) { \
    return NumberUnary<function, domain>(operand, r_value);                  \
  }
QD_MATH_UNARY(Base10Log, log10, true)
QD_MATH_UNARY(NaturalLog, log, true)
QD_MATH_UNARY(Exp, exp, false)
QD_MATH_UNARY(Sin, sin, false)
QD_MATH_UNARY(Cos, cos, false)
QD_MATH_UNARY(Tan, tan, false)
QD_MATH_UNARY(Asin, asin, true)
QD_MATH_UNARY(Acos, acos, true)
QD_MATH_UNARY(Atan, atan, false)
QD_MATH_UNARY(Sqrt, sqrt, false)
#undef QD_MATH_UNARY

#define QD_MATH_BINARY(real_name, number_name, function, domain)                \
  bool real_name(double left, double right, double *r_value) {                  \
    return RealBinary<function, domain>(left, right, r_value);                  \
  }                                                                             \
  bool number_name(QdNumberRef left, QdNumberRef right, QdNumberRef *r_value) { \
    return NumberBinary<function, domain>(left, right, r_value);                \
  }
QD_MATH_BINARY(QdMathEvalRealToPowerOfReal, QdMathEvalNumberToPowerOfNumber, pow, true)
QD_MATH_BINARY(QdMathEvalAtan2Real, QdMathEvalAtan2Number, atan2, false)
QD_MATH_BINARY(QdMathEvalMinReal, QdMathEvalMinNumber, Min, false)
QD_MATH_BINARY(QdMathEvalMaxReal, QdMathEvalMaxNumber, Max, false)
#undef QD_MATH_BINARY

bool QdMathEvalMinInteger(int32_t left, int32_t right, int32_t *r_value) {
  *r_value = left < right ? left : right;
  return true;
}

bool QdMathEvalMaxInteger(int32_t left, int32_t right, int32_t *r_value) {
  *r_value = left > right ? left : right;
  return true;
}

// The smallest integer has no 32-bit magnitude, so it is refused rather than given back
// negative.
bool QdMathEvalAbsInteger(int32_t operand, int32_t *r_value) {
  if (operand == INT32_MIN) return QdStdlibThrowOverflow();
  *r_value = operand < 0 ? -operand : operand;
  return true;
}

bool QdMathEvalAbsReal(double operand, double *r_value) {
  *r_value = fabs(operand);
  return true;
}

// An integer stays an integer unless it is the smallest, whose magnitude only a real holds.
bool QdMathEvalAbsNumber(QdNumberRef operand, QdNumberRef *r_value) {
  // The smallest integer is kept out of this branch because negating it would overflow; it goes on
  // to the real path and gives 2147483648.0.
  if (QdNumberIsInteger(operand) && QdNumberFetchAsInteger(operand) != INT32_MIN) {
    int32_t value = QdNumberFetchAsInteger(operand);
    return QdNumberCreateWithInteger(value < 0 ? -value : value, r_value);
  }
  return QdNumberCreateWithReal(fabs(QdNumberFetchAsReal(operand)), r_value);
}

bool QdMathEvalTruncInteger(int32_t operand, int32_t *r_value) {
  *r_value = operand;
  return true;
}

bool QdMathEvalTruncReal(double operand, double *r_value) {
  *r_value = trunc(operand);
  return true;
}

bool QdMathEvalTruncNumber(QdNumberRef operand, QdNumberRef *r_value) {
  // An integer is already whole, so the same object is returned with one more reference, which the
  // caller owns just as it owns a newly created number. A real is cut toward zero and stays real:
  // -2.7 gives -2.0.
  if (QdNumberIsInteger(operand)) {
    *r_value = static_cast<QdNumberRef>(QdValueRetain(operand));
    return true;
  }
  return QdNumberCreateWithReal(trunc(QdNumberFetchAsReal(operand)), r_value);
}

bool QdMathEvalMinList(QdProperListRef list, QdNumberRef *r_value) {
  return ListExtremeOf(list, Smaller, r_value);
}

bool QdMathEvalMaxList(QdProperListRef list, QdNumberRef *r_value) {
  return ListExtremeOf(list, Greater, r_value);
}

bool QdMathEvalRandomReal(double *r_value) {
  *r_value = QdSRandomReal();
  return true;
}

bool QdMathEvalConvertToBase10(QdStringRef operand, int32_t source, int32_t *r_value) {
  bool negative;
  uint32_t magnitude;
  if (!CheckBases(source, 10) || !ParseInBase(operand, source, &negative, &magnitude)) return false;
  // The negative side reaches one further. In base 16, "-80000000" has magnitude 2147483648 and
  // becomes the smallest integer, while "80000000" overflows. The subtraction from 0u below wraps
  // by definition, where negating a signed value could overflow.
  if (magnitude > (negative ? 2147483648u : 2147483647u)) return QdStdlibThrowOverflow();
  *r_value = negative ? static_cast<int32_t>(0u - magnitude) : static_cast<int32_t>(magnitude);
  return true;
}

bool QdMathEvalConvertFromBase10(int32_t operand, int32_t target, QdStringRef *r_value) {
  if (!CheckBases(10, target)) return false;
  // Negates after the conversion to unsigned, so the smallest integer yields 2147483648 without
  // signed overflow.
  uint32_t magnitude =
      operand < 0 ? 0u - static_cast<uint32_t>(operand) : static_cast<uint32_t>(operand);
  return QdBaseConvFormatInteger(magnitude, operand < 0, static_cast<uint32_t>(target), r_value);
}

bool QdMathEvalConvertBase(QdStringRef operand, int32_t source, int32_t target,
                           QdStringRef *r_value) {
  bool negative;
  uint32_t magnitude;
  // The value is not narrowed to a signed integer on the way, so "ffffffff" in base 16 reaches the
  // formatter as 4294967295, a magnitude that QdMathEvalConvertToBase10 refuses.
  return CheckBases(source, target) && ParseInBase(operand, source, &negative, &magnitude) &&
         QdBaseConvFormatInteger(magnitude, negative, static_cast<uint32_t>(target), r_value);
}

}  // extern "C"

namespace {

bool InitializeMath(void) {
  return QdNamedErrorTypeInfoCreate(QdNAME("com.zortavel.math.DomainError"), QdNAME("math"),
                                    QdSTR("mathematical function domain error"),
                                    &kQdMathDomainErrorTypeInfo);
}

void FinalizeMath(void) {
  QdValueRelease(kQdMathDomainErrorTypeInfo);
  // Clearing the pointer keeps a released type from being reached through the exported variable.
  kQdMathDomainErrorTypeInfo = nullptr;
}

}  // namespace

// The module macro is given only the image symbol and pastes Size onto it, so these two names must
// stay in step.
extern "C" const uint8_t kQdStdlibMathModuleImage[];
extern "C" const size_t kQdStdlibMathModuleImageSize;

// Position in the list is the shim number, so inserting or moving an entry renumbers those behind
// it. The shim table and the name table both expand from this list, which keeps them aligned.
#define QD_MATH_HANDLERS(X)          \
  X(QdMathEvalRealToPowerOfReal)     \
  X(QdMathEvalNumberToPowerOfNumber) \
  X(QdMathEvalBase10LogReal)         \
  X(QdMathEvalBase10LogNumber)       \
  X(QdMathEvalNaturalLogReal)        \
  X(QdMathEvalNaturalLogNumber)      \
  X(QdMathEvalExpReal)               \
  X(QdMathEvalExpNumber)             \
  X(QdMathEvalSinReal)               \
  X(QdMathEvalSinNumber)             \
  X(QdMathEvalCosReal)               \
  X(QdMathEvalCosNumber)             \
  X(QdMathEvalTanReal)               \
  X(QdMathEvalTanNumber)             \
  X(QdMathEvalAsinReal)              \
  X(QdMathEvalAsinNumber)            \
  X(QdMathEvalAcosReal)              \
  X(QdMathEvalAcosNumber)            \
  X(QdMathEvalAtanReal)              \
  X(QdMathEvalAtanNumber)            \
  X(QdMathEvalSqrtReal)              \
  X(QdMathEvalSqrtNumber)            \
  X(QdMathEvalAtan2Real)             \
  X(QdMathEvalAtan2Number)           \
  X(QdMathEvalAbsInteger)            \
  X(QdMathEvalAbsReal)               \
  X(QdMathEvalAbsNumber)             \
  X(QdMathEvalTruncInteger)          \
  X(QdMathEvalTruncReal)             \
  X(QdMathEvalTruncNumber)           \
  X(QdMathEvalMinInteger)            \
  X(QdMathEvalMinReal)               \
  X(QdMathEvalMinNumber)             \
  X(QdMathEvalMaxInteger)            \
  X(QdMathEvalMaxReal)               \
  X(QdMathEvalMaxNumber)             \
  X(QdMathEvalMinList)               \
  X(QdMathEvalMaxList)               \
  X(QdMathEvalRandomReal)            \
  X(QdMathEvalConvertBase)           \
  X(QdMathEvalConvertToBase10)       \
  X(QdMathEvalConvertFromBase10)

QD_STDLIB_DEFINE_MODULE("com.zortavel.math", kQdStdlibMathModuleImage, QD_MATH_HANDLERS,
                        InitializeMath, FinalizeMath)
