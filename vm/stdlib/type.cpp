// Type tests and comparisons with nothing of "com.zortavel.type".
#include "vm/stdlib/type.h"

#include "vm/stdlib/stdlib_shim.h"

namespace {

// A null reference has no value behind it to ask for a type, so it is given the null type code
// here, and callers can switch on the result without a check of their own.
uint32_t TypeCodeOf(QdValueRef value) {
  return value == nullptr ? kQdValueTypeCodeNull : QdValueGetTypeCode(value);
}

// Nothing has two forms, the null reference and the kQdNull value. Tests for nothing go through
// here so that both get the same answer.
bool IsNothing(QdValueRef value) {
  return value == nullptr || value == kQdNull;
}

// The type code picks the cast, so each cast is reached only by a value of its own type.
bool IsEmpty(QdValueRef value) {
  switch (TypeCodeOf(value)) {
    // A name is judged by the string it stands for.
    case kQdValueTypeCodeName:
      return QdStringIsEmpty(QdNameGetString(static_cast<QdNameRef>(value)));
    case kQdValueTypeCodeString:
      return QdStringIsEmpty(static_cast<QdStringRef>(value));
    case kQdValueTypeCodeData:
      return QdDataGetLength(static_cast<QdDataRef>(value)) == 0;
    case kQdValueTypeCodeArray:
      return QdArrayGetCount(static_cast<QdArrayRef>(value)) == 0;
    case kQdValueTypeCodeProperList:
      return QdProperListIsEmpty(static_cast<QdProperListRef>(value));
    // Numbers, booleans and nothing end here. A further type with contents would need its own
    // case, or it would never count as empty.
    default:
      return false;
  }
}

// The type code is a template argument, so each test below is one instantiation. Nothing is ruled
// out first and so matches no type. The code must match exactly and no conversion is tried: the
// string "5" is not a number.
template <uint32_t kTypeCode>
bool IsOfType(QdValueRef target, bool *r_value) {
  *r_value = !IsNothing(target) && TypeCodeOf(target) == kTypeCode;
  return true;
}

}  // namespace

extern "C" {

bool QdTypeEvalIsEmpty(QdValueRef target, bool *r_value) {
  *r_value = IsEmpty(target);
  return true;
}

// The plain negation of the test above, so nothing, which is not empty, gives true here.
bool QdTypeEvalIsNotEmpty(QdValueRef target, bool *r_value) {
  *r_value = !IsEmpty(target);
  return true;
}

// Defined and empty are separate questions: an empty string is defined.
bool QdTypeEvalIsDefined(QdValueRef target, bool *r_value) {
  *r_value = !IsNothing(target);
  return true;
}

bool QdTypeEvalIsNotDefined(QdValueRef target, bool *r_value) {
  *r_value = IsNothing(target);
  return true;
}

bool QdTypeEvalIsABoolean(QdValueRef target, bool *r_value) {
  return IsOfType<kQdValueTypeCodeBoolean>(target, r_value);
}

bool QdTypeEvalIsANumber(QdValueRef target, bool *r_value) {
  return IsOfType<kQdValueTypeCodeNumber>(target, r_value);
}

bool QdTypeEvalIsAString(QdValueRef target, bool *r_value) {
  return IsOfType<kQdValueTypeCodeString>(target, r_value);
}

bool QdTypeEvalIsAData(QdValueRef target, bool *r_value) {
  return IsOfType<kQdValueTypeCodeData>(target, r_value);
}

// Arrays and lists have different type codes, so no value passes both this test and the list test.
bool QdTypeEvalIsAnArray(QdValueRef target, bool *r_value) {
  return IsOfType<kQdValueTypeCodeArray>(target, r_value);
}

bool QdTypeEvalIsAList(QdValueRef target, bool *r_value) {
  return IsOfType<kQdValueTypeCodeProperList>(target, r_value);
}

// The right operand is the literal nothing of the expression. It is left unnamed because only the
// left one can change the answer.
bool QdNothingEvalIsEqualToNothing(QdValueRef left, QdValueRef, bool *r_value) {
  *r_value = IsNothing(left);
  return true;
}

// The mirror image, for expressions with nothing on the left: here the right operand decides.
bool QdNothingEvalIsNothingEqualTo(QdValueRef, QdValueRef right, bool *r_value) {
  *r_value = IsNothing(right);
  return true;
}

bool QdNothingEvalIsNotEqualToNothing(QdValueRef left, QdValueRef, bool *r_value) {
  *r_value = !IsNothing(left);
  return true;
}

bool QdNothingEvalIsNothingNotEqualTo(QdValueRef, QdValueRef right, bool *r_value) {
  *r_value = !IsNothing(right);
  return true;
}

// With nothing on both sides the answer is known in advance, so neither operand is looked at.
bool QdNothingEvalIsNothingEqualToNothing(QdValueRef, QdValueRef, bool *r_value) {
  *r_value = true;
  return true;
}

bool QdNothingEvalIsNothingNotEqualToNothing(QdValueRef, QdValueRef, bool *r_value) {
  *r_value = false;
  return true;
}

}  // extern "C"

extern "C" const uint8_t kQdStdlibTypeModuleImage[];
extern "C" const size_t kQdStdlibTypeModuleImageSize;

// The tests of both name prefixes, QdType and QdNothing, belong to the one module, so they share
// this list.
#define QD_TYPE_HANDLERS(X)               \
  X(QdTypeEvalIsEmpty)                    \
  X(QdTypeEvalIsNotEmpty)                 \
  X(QdTypeEvalIsDefined)                  \
  X(QdTypeEvalIsNotDefined)               \
  X(QdTypeEvalIsABoolean)                 \
  X(QdTypeEvalIsANumber)                  \
  X(QdTypeEvalIsAString)                  \
  X(QdTypeEvalIsAData)                    \
  X(QdTypeEvalIsAnArray)                  \
  X(QdTypeEvalIsAList)                    \
  X(QdNothingEvalIsEqualToNothing)        \
  X(QdNothingEvalIsNothingEqualTo)        \
  X(QdNothingEvalIsNotEqualToNothing)     \
  X(QdNothingEvalIsNothingNotEqualTo)     \
  X(QdNothingEvalIsNothingEqualToNothing) \
  X(QdNothingEvalIsNothingNotEqualToNothing)

QD_STDLIB_DEFINE_MODULE("com.zortavel.type", kQdStdlibTypeModuleImage, QD_TYPE_HANDLERS,
                        QdStdlibInitializeNothing, QdStdlibFinalizeNothing)
