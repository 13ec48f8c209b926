// Conversion between the builtin scalar foreign types and script values: booleans bridge to the
// shared boolean values, integers and reals to numbers. Exports to integer types accept only
// values inside both the type's range and the range in which every integer is exact as a
// double, and fail with "numeric overflow" otherwise.
#include <math.h>
#include <string.h>

#include "foundation/api/error.h"
#include "foundation/api/number.h"
#include "foundation/api/string.h"
#include "foundation/api/value.h"
#include "foundation/foreign.h"

namespace {

// 2^53: every integer up to this magnitude is exact as a double.
constexpr double kQdForeignExactLimit = 9007199254740992.0;

bool QdForeignThrow(QdTypeInfoRef error_type, const QdForeignTypeDescriptor *descriptor,
                    QdStringRef reason) {
  QdTypeInfoRef type = QdForeignBuiltinTypeOfDescriptor(descriptor);
  return QdErrorCreateAndThrow(error_type, "type", type != nullptr ? type : kQdNullTypeInfo,
                               "reason", reason, nullptr);
}

bool QdForeignThrowOverflow(QdTypeInfoRef error_type, const QdForeignTypeDescriptor *descriptor) {
  return QdForeignThrow(error_type, descriptor, QdSTR("numeric overflow"));
}

// Numeric exports read the value's number record; any other value (a handler result of the
// wrong kind, say) is refused rather than read as one.
bool QdForeignCheckNumber(const QdForeignTypeDescriptor *descriptor, QdValueRef value) {
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeNumber) return true;
  return QdForeignThrow(kQdForeignExportErrorTypeInfo, descriptor, QdSTR("type mismatch"));
}

struct QdForeignIntegerRange {
  double minimum;
  double maximum;
};

QdForeignIntegerRange QdForeignRangeOf(QdForeignLayoutCode code) {
  switch (code) {
    case kQdForeignLayoutUInt8:
      return {0, 255};
    case kQdForeignLayoutSInt8:
      return {-128, 127};
    case kQdForeignLayoutUInt16:
      return {0, 65535};
    case kQdForeignLayoutSInt16:
      return {-32768, 32767};
    case kQdForeignLayoutUInt32:
      return {0, 4294967295.0};
    case kQdForeignLayoutSInt32:
      return {-2147483648.0, 2147483647.0};
    case kQdForeignLayoutUInt64:
      return {0, 18446744073709551616.0};
    default:
      return {-9223372036854775808.0, 9223372036854775808.0};
  }
}

bool QdForeignImportSigned64(const QdForeignTypeDescriptor *descriptor, int64_t value,
                             QdValueRef *r_value) {
  if (value >= INT32_MIN && value <= INT32_MAX)
    return QdNumberCreateWithInteger(static_cast<int32_t>(value),
                                     reinterpret_cast<QdNumberRef *>(r_value));
  if (value >= -9007199254740992LL && value <= 9007199254740992LL)
    return QdNumberCreateWithReal(static_cast<double>(value),
                                  reinterpret_cast<QdNumberRef *>(r_value));
  return QdForeignThrowOverflow(kQdForeignImportErrorTypeInfo, descriptor);
}

bool QdForeignImportUnsigned64(const QdForeignTypeDescriptor *descriptor, uint64_t value,
                               QdValueRef *r_value) {
  if (value <= UINT32_MAX)
    return QdNumberCreateWithUnsignedInteger(static_cast<uint32_t>(value),
                                             reinterpret_cast<QdNumberRef *>(r_value));
  if (value <= 9007199254740992ULL)
    return QdNumberCreateWithReal(static_cast<double>(value),
                                  reinterpret_cast<QdNumberRef *>(r_value));
  return QdForeignThrowOverflow(kQdForeignImportErrorTypeInfo, descriptor);
}

}  // namespace

extern "C" {

bool QdForeignBooleanImport(const QdForeignTypeDescriptor *descriptor, void *contents,
                            bool take_over, QdValueRef *r_value) {
  *r_value = QdValueRetain(QdForeignLoad<uint8_t>(contents) != 0 ? kQdTrue : kQdFalse);
  return true;
}

// Only the shared true value stores 1; anything else, whatever its content, stores 0.
bool QdForeignBooleanExport(const QdForeignTypeDescriptor *descriptor, QdValueRef value,
                            bool release, void *contents) {
  QdForeignStore<uint8_t>(contents, value == kQdTrue ? 1 : 0);
  if (release) QdValueRelease(value);
  return true;
}

bool QdForeignIntegerImport(const QdForeignTypeDescriptor *descriptor, void *contents,
                            bool take_over, QdValueRef *r_value) {
  QdNumberRef *r_number = reinterpret_cast<QdNumberRef *>(r_value);
  switch (descriptor->layout[0]) {
    case kQdForeignLayoutUInt8:
      return QdNumberCreateWithUnsignedInteger(QdForeignLoad<uint8_t>(contents), r_number);
    case kQdForeignLayoutSInt8:
      return QdNumberCreateWithInteger(QdForeignLoad<int8_t>(contents), r_number);
    case kQdForeignLayoutUInt16:
      return QdNumberCreateWithUnsignedInteger(QdForeignLoad<uint16_t>(contents), r_number);
    case kQdForeignLayoutSInt16:
      return QdNumberCreateWithInteger(QdForeignLoad<int16_t>(contents), r_number);
    case kQdForeignLayoutUInt32:
      return QdNumberCreateWithUnsignedInteger(QdForeignLoad<uint32_t>(contents), r_number);
    case kQdForeignLayoutSInt32:
      return QdNumberCreateWithInteger(QdForeignLoad<int32_t>(contents), r_number);
    case kQdForeignLayoutUInt64:
      return QdForeignImportUnsigned64(descriptor, QdForeignLoad<uint64_t>(contents), r_value);
    default:
      return QdForeignImportSigned64(descriptor, QdForeignLoad<int64_t>(contents), r_value);
  }
}

// The number is compared as a real before any truncation, so 127.5 does not fit a signed
// byte. NaN passes no range test and is refused like any other value out of range.
bool QdForeignIntegerExport(const QdForeignTypeDescriptor *descriptor, QdValueRef value,
                            bool release, void *contents) {
  if (!QdForeignCheckNumber(descriptor, value)) return false;
  QdForeignLayoutCode code = descriptor->layout[0];
  double x = QdNumberFetchAsReal(static_cast<QdNumberRef>(value));
  QdForeignIntegerRange range = QdForeignRangeOf(code);
  if (isnan(x) || x < -kQdForeignExactLimit || x > kQdForeignExactLimit || x < range.minimum ||
      x > range.maximum)
    return QdForeignThrowOverflow(kQdForeignExportErrorTypeInfo, descriptor);
  // In range, so the truncation toward zero is exact in 64 bits and fits the type's width.
  int64_t truncated = static_cast<int64_t>(x);
  switch (code) {
    case kQdForeignLayoutUInt8:
      QdForeignStore<uint8_t>(contents, static_cast<uint8_t>(truncated));
      break;
    case kQdForeignLayoutSInt8:
      QdForeignStore<int8_t>(contents, static_cast<int8_t>(truncated));
      break;
    case kQdForeignLayoutUInt16:
      QdForeignStore<uint16_t>(contents, static_cast<uint16_t>(truncated));
      break;
    case kQdForeignLayoutSInt16:
      QdForeignStore<int16_t>(contents, static_cast<int16_t>(truncated));
      break;
    case kQdForeignLayoutUInt32:
      QdForeignStore<uint32_t>(contents, static_cast<uint32_t>(truncated));
      break;
    case kQdForeignLayoutSInt32:
      QdForeignStore<int32_t>(contents, static_cast<int32_t>(truncated));
      break;
    case kQdForeignLayoutUInt64:
      QdForeignStore<uint64_t>(contents, static_cast<uint64_t>(truncated));
      break;
    default:
      QdForeignStore<int64_t>(contents, truncated);
      break;
  }
  if (release) QdValueRelease(value);
  return true;
}

bool QdForeignRealImport(const QdForeignTypeDescriptor *descriptor, void *contents, bool take_over,
                         QdValueRef *r_value) {
  double value = descriptor->layout[0] == kQdForeignLayoutFloat
                     ? static_cast<double>(QdForeignLoad<float>(contents))
                     : QdForeignLoad<double>(contents);
  return QdNumberCreateWithReal(value, reinterpret_cast<QdNumberRef *>(r_value));
}

// A float takes the nearest float; values beyond the float range become infinities. Numbers
// never fail.
bool QdForeignRealExport(const QdForeignTypeDescriptor *descriptor, QdValueRef value, bool release,
                         void *contents) {
  if (!QdForeignCheckNumber(descriptor, value)) return false;
  double x = QdNumberFetchAsReal(static_cast<QdNumberRef>(value));
  if (descriptor->layout[0] == kQdForeignLayoutFloat)
    QdForeignStore<float>(contents, static_cast<float>(x));
  else
    QdForeignStore<double>(contents, x);
  if (release) QdValueRelease(value);
  return true;
}

}  // extern "C"
