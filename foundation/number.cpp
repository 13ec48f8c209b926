// Number values: creation, comparison, the fetches as integers and reals, the shared numbers
// and the value-core steps of type code 2. Parsing lives in number_parse.cpp.
#include "foundation/number.h"

#include <math.h>
#include <stdio.h>

#include <charconv>

#include "foundation/api/memory.h"
#include "foundation/api/string.h"

QdNumberRef kQdZero = nullptr;
QdNumberRef kQdOne = nullptr;
QdNumberRef kQdMinusOne = nullptr;

static_assert(kQdNumberHeaderRealFlag == kQdNumberFlagIsReal &&
              kQdNumberHeaderSharedFlag == kQdNumberFlagIsShared &&
              kQdNumberHeaderInternedFlag == kQdValueFlagInterned &&
              kQdNumberHeaderCodeShift == kQdValueTypeCodeShift &&
              sizeof(__QdValue) == kQdNumberHeaderPayloadOffset &&
              sizeof(__QdNumber) == kQdNumberHeaderPayloadOffset + sizeof(double));
// The inline tests read the count and the flags as one word, the count in its low half.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && offsetof(__QdValue, references) == 0 &&
              offsetof(__QdValue, flags) == sizeof(uint32_t));

namespace {

inline bool IsRealRecord(const __QdNumber *number) {
  return (number->flags & kQdNumberFlagIsReal) != 0;
}

bool CreateNumber(bool real, int32_t integer, double value, QdNumberRef *r_number) {
  QdValueRef record;
  if (!QdValueCreateRaw(kQdValueTypeCodeNumber, sizeof(__QdNumber), &record)) return false;
  __QdNumber *number = static_cast<__QdNumber *>(record);
  if (real) {
    number->flags |= kQdNumberFlagIsReal;
    number->real = value;
  } else {
    number->integer = integer;
  }
  *r_number = number;
  return true;
}

bool IsEqualNumber(QdValueRef left, QdValueRef right) {
  return QdNumberCompareTo(static_cast<QdNumberRef>(left), static_cast<QdNumberRef>(right)) == 0;
}

// Integral reals hash like the equal integer, so equal numbers hash alike.
uint32_t HashNumber(QdValueRef value) {
  __QdNumber *number = static_cast<__QdNumber *>(value);
  return IsRealRecord(number) ? QdHashDouble(number->real) : QdHashInteger(number->integer);
}

// "%d" or "%lf" in the C locale. Written here rather than through the general formatter
// because descriptions are the common way numbers become text.
bool DescribeNumber(QdValueRef value, QdStringRef *r_description) {
  __QdNumber *number = static_cast<__QdNumber *>(value);
  // Room for the longest "%lf" text: the 309 integer digits of the largest real, a sign, the
  // point and six decimals.
  char text[384];
  int length;
  if (IsRealRecord(number) && isfinite(number->real)) {
    // Fixed notation with six decimals is exactly "%lf", without printf's cost or its locale.
    std::to_chars_result end =
        std::to_chars(text, text + sizeof(text), number->real, std::chars_format::fixed, 6);
    length = end.ec == std::errc() ? int(end.ptr - text) : 0;
  } else if (IsRealRecord(number)) {
    locale_t previous = uselocale(QdNumberCLocale());
    length = snprintf(text, sizeof(text), "%lf", number->real);
    uselocale(previous);
  } else {
    std::to_chars_result end = std::to_chars(text, text + sizeof(text), number->integer);
    length = int(end.ptr - text);
  }
  if (length < 0) length = 0;
  return QdStringCreateWithNativeChars(text, uint32_t(length), r_description);
}

const QdValueTypeOps kNumberOps = {nullptr, nullptr, IsEqualNumber, HashNumber, DescribeNumber};

}  // namespace

extern "C" {

bool QdNumberCreateWithInteger(int32_t value, QdNumberRef *r_number) {
  return CreateNumber(false, value, 0, r_number);
}

bool QdNumberCreateWithUnsignedInteger(uint32_t value, QdNumberRef *r_number) {
  if (value <= uint32_t(INT32_MAX)) return CreateNumber(false, int32_t(value), 0, r_number);
  return CreateNumber(true, 0, double(value), r_number);
}

bool QdNumberCreateWithReal(double value, QdNumberRef *r_number) {
  return CreateNumber(true, 0, value, r_number);
}

bool QdNumberUpdateWithReal(QdNumberRef *x_number, double value) {
  __QdNumber *number = *x_number;
  if (QdNumberIsChangeableInline(number)) {
    number->flags |= kQdNumberFlagIsReal;
    number->real = value;
    return true;
  }
  QdNumberRef made;
  if (!QdNumberCreateWithReal(value, &made)) return false;
  QdValueRelease(number);
  *x_number = made;
  return true;
}

bool QdNumberIsInteger(QdNumberRef number) {
  return !IsRealRecord(number);
}

bool QdNumberIsReal(QdNumberRef number) {
  return IsRealRecord(number);
}

int32_t QdNumberCompareTo(QdNumberRef left, QdNumberRef right) {
  if (IsRealRecord(left) || IsRealRecord(right)) {
    double a = QdNumberFetchAsReal(left);
    double b = QdNumberFetchAsReal(right);
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
  }
  if (left->integer < right->integer) return -1;
  return left->integer > right->integer ? 1 : 0;
}

int32_t QdNumberFetchAsInteger(QdNumberRef number) {
  if (!IsRealRecord(number)) return number->integer;
  double x = number->real;
  double rounded = x < 0 ? trunc(x - 0.5) : trunc(x + 0.5);
  if (!(rounded >= double(INT32_MIN) && rounded <= double(INT32_MAX))) return INT32_MIN;
  return int32_t(rounded);
}

uint32_t QdNumberFetchAsUnsignedInteger(QdNumberRef number) {
  if (!IsRealRecord(number)) return number->integer < 0 ? 0 : uint32_t(number->integer);
  double x = number->real;
  if (!(x >= 0)) return 0;
  double rounded = trunc(x + 0.5);
  // Beyond the 64-bit range the conversion has no value; the processor's answer there (the
  // "indefinite" integer 2^63) has zero low bits, so that is the result.
  if (rounded >= 9223372036854775808.0) return 0;
  return uint32_t(uint64_t(int64_t(rounded)));
}

double QdNumberFetchAsReal(QdNumberRef number) {
  return IsRealRecord(number) ? number->real : double(number->integer);
}

bool QdNumberStrictFetchAsIndex(QdNumberRef number, int32_t *r_index) {
  if (!IsRealRecord(number)) {
    *r_index = number->integer;
    return true;
  }
  double x = number->real;
  if (!(x >= double(INT32_MIN) && x <= double(INT32_MAX)) || x != trunc(x)) return false;
  *r_index = int32_t(x);
  return true;
}

bool QdNumberInitialize(void) {
  QdValueRegisterTypeOps(kQdValueTypeCodeNumber, &kNumberOps);
  if (!QdNumberCreateWithInteger(0, &kQdZero) || !QdNumberCreateWithInteger(1, &kQdOne) ||
      !QdNumberCreateWithInteger(-1, &kQdMinusOne))
    return false;
  __QdNumber *shared[] = {kQdZero, kQdOne, kQdMinusOne};
  for (__QdNumber *number : shared) number->flags |= kQdNumberFlagIsShared;
  return true;
}

void QdNumberFinalize(void) {
  QdValueRelease(kQdMinusOne);
  QdValueRelease(kQdOne);
  QdValueRelease(kQdZero);
  kQdMinusOne = nullptr;
  kQdOne = nullptr;
  kQdZero = nullptr;
}

}  // extern "C"
