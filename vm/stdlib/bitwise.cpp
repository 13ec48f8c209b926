// Bit operations of "com.zortavel.bitwise" on 32-bit integers. Shifts work on the unsigned
// bits so that no shift is undefined; a left shift is refused when shifting back does not give
// the operand again.
#include "vm/stdlib/logic.h"
#include "vm/stdlib/stdlib_errors.h"
#include "vm/stdlib/stdlib_shim.h"

namespace {

uint32_t ClampShift(uint32_t shift) {
  return shift > 31 ? 31 : shift;
}

int32_t ShiftRight(int32_t target, uint32_t shift) {
  // Arithmetic: the sign bit fills the vacated bits.
  uint32_t bits = static_cast<uint32_t>(target) >> shift;
  if (target < 0 && shift != 0) bits |= ~(UINT32_MAX >> shift);
  return static_cast<int32_t>(bits);
}

}  // namespace

extern "C" {

bool QdBitwiseEvalBitwiseAnd(int32_t left, int32_t right, int32_t *r_value) {
  *r_value = left & right;
  return true;
}

bool QdBitwiseEvalBitwiseOr(int32_t left, int32_t right, int32_t *r_value) {
  *r_value = left | right;
  return true;
}

bool QdBitwiseEvalBitwiseXor(int32_t left, int32_t right, int32_t *r_value) {
  *r_value = left ^ right;
  return true;
}

bool QdBitwiseEvalBitwiseNot(int32_t operand, int32_t *r_value) {
  *r_value = ~operand;
  return true;
}

bool QdBitwiseEvalBitwiseShiftLeft(int32_t target, uint32_t shift, int32_t *r_value) {
  shift = ClampShift(shift);
  int32_t shifted = static_cast<int32_t>(static_cast<uint32_t>(target) << shift);
  if (ShiftRight(shifted, shift) != target) return QdStdlibThrow("overflow in bitwise operation");
  *r_value = shifted;
  return true;
}

bool QdBitwiseEvalBitwiseShiftRight(int32_t target, uint32_t shift, int32_t *r_value) {
  *r_value = ShiftRight(target, ClampShift(shift));
  return true;
}

}  // extern "C"

extern "C" const uint8_t kQdStdlibBitwiseModuleImage[];
extern "C" const size_t kQdStdlibBitwiseModuleImageSize;

#define QD_BITWISE_HANDLERS(X)     \
  X(QdBitwiseEvalBitwiseAnd)       \
  X(QdBitwiseEvalBitwiseOr)        \
  X(QdBitwiseEvalBitwiseXor)       \
  X(QdBitwiseEvalBitwiseNot)       \
  X(QdBitwiseEvalBitwiseShiftLeft) \
  X(QdBitwiseEvalBitwiseShiftRight)

QD_STDLIB_DEFINE_MODULE("com.zortavel.bitwise", kQdStdlibBitwiseModuleImage, QD_BITWISE_HANDLERS,
                        QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
