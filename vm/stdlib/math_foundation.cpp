// Rounding, floor, ceiling and pi of "com.zortavel.mathfoundation". The Number forms give
// real numbers.
#include <math.h>

#include "vm/stdlib/math.h"
#include "vm/stdlib/stdlib_shim.h"

namespace {

// Applies one rounding function to a double directly, or to a number by fetching it as a real and
// creating a new number from the result. Rounding to nearest shifts by a half away from zero and
// then cuts back by sign: 2.5 gives floor(3.0) = 3, and -2.5 gives ceil(-3.0) = -3, where
// floor(value + 0.5) would give -2. The module keeps no state, so it registers with the empty
// start-up functions.
double RoundToNearest(double value) {
  return value < 0 ? ceil(value - 0.5) : floor(value + 0.5);
}

// The parameter's type also picks the double overload when floor or ceil is named as the argument.
template <double (*Function)(double)>
bool NumberOf(QdNumberRef target, QdNumberRef *r_value) {
  return QdNumberCreateWithReal(Function(QdNumberFetchAsReal(target)), r_value);
}

}  // namespace

extern "C" {

bool QdMathFoundationExecRoundRealToNearest(double *x_target) {
  *x_target = RoundToNearest(*x_target);
  return true;
}

bool QdMathFoundationExecRoundNumberToNearest(QdNumberRef *x_target) {
  QdNumberRef rounded;
  // The new number is made while the old one is still held, because it is computed from it; a
  // failure returns with the target intact.
  if (!NumberOf<RoundToNearest>(*x_target, &rounded)) return false;
  QdValueRelease(*x_target);
  *x_target = rounded;
  return true;
}

bool QdMathFoundationEvalRoundedRealToNearest(double target, double *r_value) {
  *r_value = RoundToNearest(target);
  return true;
}

bool QdMathFoundationEvalRoundedNumberToNearest(QdNumberRef target, QdNumberRef *r_value) {
  return NumberOf<RoundToNearest>(target, r_value);
}

bool QdMathFoundationEvalFloorReal(double target, double *r_value) {
  *r_value = floor(target);
  return true;
}

bool QdMathFoundationEvalFloorNumber(QdNumberRef target, QdNumberRef *r_value) {
  return NumberOf<floor>(target, r_value);
}

bool QdMathFoundationEvalCeilingReal(double target, double *r_value) {
  *r_value = ceil(target);
  return true;
}

bool QdMathFoundationEvalCeilingNumber(QdNumberRef target, QdNumberRef *r_value) {
  return NumberOf<ceil>(target, r_value);
}

bool QdMathFoundationEvalPi(double *r_value) {
  *r_value = M_PI;
  return true;
}

}  // extern "C"

extern "C" const uint8_t kQdStdlibMathFoundationModuleImage[];
extern "C" const size_t kQdStdlibMathFoundationModuleImageSize;

// Order gives the shim numbers, so a new entry in the middle shifts the later ones.
#define QD_MATH_FOUNDATION_HANDLERS(X)          \
  X(QdMathFoundationExecRoundRealToNearest)     \
  X(QdMathFoundationExecRoundNumberToNearest)   \
  X(QdMathFoundationEvalRoundedRealToNearest)   \
  X(QdMathFoundationEvalRoundedNumberToNearest) \
  X(QdMathFoundationEvalFloorReal)              \
  X(QdMathFoundationEvalFloorNumber)            \
  X(QdMathFoundationEvalCeilingReal)            \
  X(QdMathFoundationEvalCeilingNumber)          \
  X(QdMathFoundationEvalPi)

QD_STDLIB_DEFINE_MODULE("com.zortavel.mathfoundation", kQdStdlibMathFoundationModuleImage,
                        QD_MATH_FOUNDATION_HANDLERS, QdStdlibInitializeNothing,
                        QdStdlibFinalizeNothing)
