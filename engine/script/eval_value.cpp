// Execution values: their housekeeping, boxing any payload into a foundation value, unboxing a
// value into any payload, and the general conversion that chooses between the numeric path
// and boxing then unboxing.
#include "engine/script/eval_value.h"

#include <math.h>

#include "engine/object/object.h"
#include "engine/script/eval_context.h"

namespace {

bool IsNumeric(QdExecValueType type) {
  return type == kQdExecValueTypeUInt || type == kQdExecValueTypeInt ||
         type == kQdExecValueTypeDouble || type == kQdExecValueTypeFloat;
}

double NumericAsDouble(QdExecValueType type, const QdExecPayload &payload) {
  switch (type) {
    case kQdExecValueTypeUInt:
      return payload.uintValue;
    case kQdExecValueTypeInt:
      return payload.intValue;
    case kQdExecValueTypeFloat:
      return payload.floatValue;
    default:
      return payload.doubleValue;
  }
}

// A real of a numeric kind stored as the target kind.
void StoreReal(double value, QdExecValueType type, QdExecPayload &r_payload) {
  r_payload.bits = 0;
  switch (type) {
    case kQdExecValueTypeUInt:
      r_payload.uintValue = QdExecRoundToUInt(value);
      break;
    case kQdExecValueTypeInt:
      r_payload.intValue = QdExecRoundToInt(value);
      break;
    case kQdExecValueTypeFloat:
      r_payload.floatValue = static_cast<float>(value);
      break;
    default:
      r_payload.doubleValue = value;
      break;
  }
}

}  // namespace

// Half away from zero; values outside the 32-bit range and NaN give INT32_MIN, as the
// processor's own conversion does, instead of an undefined cast.
int32_t QdExecRoundToInt(double value) {
  double rounded = value < 0 ? value - 0.5 : value + 0.5;
  if (!(rounded > -2147483649.0 && rounded < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(rounded);
}

// Negatives, NaN and infinities give 0; otherwise half up, keeping the low 32 bits of the integer.
uint32_t QdExecRoundToUInt(double value) {
  if (!(value > 0) || isinf(value)) return 0;
  double whole = floor(value + 0.5);
  if (whole >= 4294967296.0) whole = fmod(whole, 4294967296.0);
  return static_cast<uint32_t>(whole);
}

bool QdExecValue::copyRef(QdExecValue &r_copy) const {
  QdValueRef copied;
  if (!QdExecCopyValue(payload.valueRef, &copied)) return false;
  r_copy.payload.bits = 0;
  r_copy.payload.valueRef = copied;
  r_copy.type = type;
  return true;
}

void QdExecValueSetValueRef(QdExecValue &value, QdValueRef reference) {
  value.payload.bits = 0;
  value.payload.valueRef = reference;
  if (reference == nullptr) {
    value.type = kQdExecValueTypeNone;
    return;
  }
  switch (QdValueGetTypeCode(reference)) {
    case kQdValueTypeCodeNull:
      value.type = kQdExecValueTypeNone;
      break;
    case kQdValueTypeCodeBoolean:
      value.type = kQdExecValueTypeBooleanRef;
      break;
    case kQdValueTypeCodeNumber:
      value.type = kQdExecValueTypeNumberRef;
      break;
    case kQdValueTypeCodeName:
      value.type = kQdExecValueTypeNameRef;
      break;
    case kQdValueTypeCodeString:
      value.type = kQdExecValueTypeStringRef;
      break;
    case kQdValueTypeCodeData:
      value.type = kQdExecValueTypeDataRef;
      break;
    case kQdValueTypeCodeArray:
      value.type = kQdExecValueTypeArrayRef;
      break;
    default:
      value.type = kQdExecValueTypeValueRef;
      break;
  }
}

bool QdExecValueBoxInPlace(QdExecValue &value) {
  if (QdExecValueTypeIsRef(value.type) || value.type == kQdExecValueTypeNone) return true;
  QdExecContext defaults(nullptr, nullptr, nullptr);
  QdValueRef boxed;
  if (!QdExecValueToValueRef(defaults, value.type, value.payload, &boxed)) return false;
  value.payload.bits = 0;
  value.payload.valueRef = boxed;
  value.type = kQdExecValueTypeValueRef;
  return true;
}

void QdExecValueTakePayload(QdExecValueType type, const QdExecPayload &from, QdExecPayload &to) {
  to.bits = 0;
  switch (type) {
    case kQdExecValueTypeUInt:
    case kQdExecValueTypeInt:
    case kQdExecValueTypeFloat:
    case kQdExecValueTypePoint:
      to.uintValue = from.uintValue;
      break;
    case kQdExecValueTypeBool:
    case kQdExecValueTypeChar:
      to.boolValue = from.boolValue;
      break;
    case kQdExecValueTypeColor:
      to.colorValue = from.colorValue;
      break;
    default:
      to.bits = from.bits;
      break;
  }
}

bool QdExecFormatPoint(QdPoint point, QdStringRef *r_string) {
  return QdStringFormat(r_string, "%d,%d", point.x, point.y);
}

bool QdExecFormatRectangle(const QdRectangle &rectangle, QdStringRef *r_string) {
  return QdStringFormat(r_string, "%d,%d,%d,%d", rectangle.x, rectangle.y,
                        rectangle.x + rectangle.width, rectangle.y + rectangle.height);
}

bool QdExecValueToValueRef(QdExecContext &ctx, QdExecValueType type, QdExecPayload &payload,
                           QdValueRef *r_value) {
  QdValueRef made = nullptr;
  QdStringRef text = nullptr;
  QdNumberRef number = nullptr;
  switch (type) {
    case kQdExecValueTypeNone:
      made = payload.valueRef != nullptr ? payload.valueRef : QdValueRetain(kQdNull);
      payload.bits = 0;
      break;
    case kQdExecValueTypeValueRef:
    case kQdExecValueTypeBooleanRef:
    case kQdExecValueTypeStringRef:
    case kQdExecValueTypeNameRef:
    case kQdExecValueTypeDataRef:
    case kQdExecValueTypeArrayRef:
    case kQdExecValueTypeNumberRef:
      made = payload.valueRef;
      payload.bits = 0;
      break;
    case kQdExecValueTypeUInt:
      if (QdNumberCreateWithUnsignedInteger(payload.uintValue, &number)) made = number;
      break;
    case kQdExecValueTypeInt:
      if (QdNumberCreateWithInteger(payload.intValue, &number)) made = number;
      break;
    case kQdExecValueTypeBool:
      made = QdValueRetain(payload.boolValue ? kQdTrue : kQdFalse);
      break;
    case kQdExecValueTypeDouble:
    case kQdExecValueTypeFloat:
      if (QdNumberCreateWithReal(NumericAsDouble(type, payload), &number)) made = number;
      break;
    case kQdExecValueTypeChar:
      if (QdStringCreateWithNativeChars(&payload.charValue, 1, &text)) made = text;
      break;
    case kQdExecValueTypePoint:
      if (QdExecFormatPoint(payload.pointValue, &text)) made = text;
      break;
    case kQdExecValueTypeColor:
      if (QdColorFormat(payload.colorValue, &text)) made = text;
      break;
    case kQdExecValueTypeRectangle:
      if (QdExecFormatRectangle(payload.rectangleValue, &text)) made = text;
      break;
    default:
      ctx.throwError(kQdExecErrorUnsupportedValueType);
      return false;
  }
  if (made == nullptr) {
    ctx.setStatus(kQdExecStatusError);
    return false;
  }
  *r_value = made;
  return true;
}

bool QdExecConvertNumber(QdExecContext &ctx, QdExecValueType from_type, const QdExecPayload &from,
                         QdExecValueType to_type, QdExecPayload &r_to) {
  if (!IsNumeric(from_type) || !IsNumeric(to_type)) return false;
  if ((from_type == kQdExecValueTypeUInt || from_type == kQdExecValueTypeInt) &&
      (to_type == kQdExecValueTypeUInt || to_type == kQdExecValueTypeInt)) {
    // The 32 bits pass unchanged between the signed and unsigned integer.
    r_to.bits = 0;
    r_to.uintValue = from.uintValue;
    return true;
  }
  StoreReal(NumericAsDouble(from_type, from), to_type, r_to);
  return true;
}

bool QdExecContext::convertStringToNumber(QdStringRef string, QdExecValueType type,
                                          QdExecPayload &r_payload) {
  double value;
  // A cached value was read without octals, so with octal reading on the text is read again.
  if (getConvertOctals() || !QdStringGetNumericValue(string, &value)) {
    QdAutoRef<QdNumberRef> number;
    if (!convertToNumber(string, &number)) {
      setStatus(kQdExecStatusError);
      return false;
    }
    value = QdNumberFetchAsReal(number);
  }
  StoreReal(value, type, r_payload);
  return true;
}

bool QdExecContext::convertValueRefToType(QdValueRef value, QdExecValueType type,
                                          QdExecPayload &r_payload) {
  QdAutoRef<QdValueRef> input(value);
  QdExecPayload out = {.bits = 0};
  bool converted;
  switch (type) {
    case kQdExecValueTypeNone:
      converted = true;
      break;
    case kQdExecValueTypeValueRef:
      out.valueRef = input.take();
      converted = true;
      break;
    case kQdExecValueTypeBooleanRef:
      converted = QdExecConvertToBoolean(*this, input, &out.booleanRef);
      break;
    case kQdExecValueTypeStringRef:
      converted = convertToString(input, &out.stringRef);
      break;
    case kQdExecValueTypeNameRef:
      converted = convertToName(input, &out.nameRef);
      break;
    case kQdExecValueTypeDataRef:
      converted = QdExecConvertToData(*this, input, &out.dataRef);
      break;
    case kQdExecValueTypeArrayRef:
      converted = convertToArray(input, false, &out.arrayRef);
      break;
    case kQdExecValueTypeNumberRef:
      converted = convertToNumber(input, &out.numberRef);
      break;
    case kQdExecValueTypeUInt:
      converted = convertToUInt(input, &out.uintValue);
      break;
    case kQdExecValueTypeInt:
      converted = convertToInt(input, &out.intValue);
      break;
    case kQdExecValueTypeBool: {
      bool truth = false;
      converted = QdExecConvertToBool(*this, input, &truth);
      out.boolValue = truth ? 1 : 0;
      break;
    }
    case kQdExecValueTypeDouble:
      converted = convertToDouble(input, &out.doubleValue);
      break;
    case kQdExecValueTypeChar:
      converted = convertToChar(input, &out.charValue);
      break;
    case kQdExecValueTypePoint:
      converted = convertToPoint(input, &out.pointValue);
      break;
    case kQdExecValueTypeColor:
      converted = convertToColor(input, &out.colorValue);
      break;
    case kQdExecValueTypeRectangle:
      converted = convertToRectangle(input, &out.rectangleValue);
      break;
    default:
      // No value becomes a float, and there are no kinds above the rectangle.
      throwError(kQdExecErrorUnsupportedValueType);
      return false;
  }
  if (!converted) {
    setStatus(kQdExecStatusError);
    return false;
  }
  r_payload = out;
  return true;
}

bool QdExecContext::convertToType(QdExecValueType from_type, QdExecPayload &payload,
                                  QdExecValueType to_type, QdExecPayload &r_payload) {
  if (from_type == to_type) {
    QdExecValueTakePayload(from_type, payload, r_payload);
    payload.bits = 0;
    return true;
  }
  if (IsNumeric(to_type)) {
    if (IsNumeric(from_type))
      return QdExecConvertNumber(*this, from_type, payload, to_type, r_payload);
    if (from_type == kQdExecValueTypeStringRef || from_type == kQdExecValueTypeNameRef) {
      QdAutoRef<QdValueRef> input(payload.valueRef);
      payload.bits = 0;
      QdStringRef string = from_type == kQdExecValueTypeNameRef
                               ? QdNameGetString(static_cast<QdNameRef>(input.get()))
                               : static_cast<QdStringRef>(input.get());
      return convertStringToNumber(string, to_type, r_payload);
    }
  }
  QdValueRef boxed;
  if (!QdExecValueToValueRef(*this, from_type, payload, &boxed)) return false;
  if (hasError()) {
    QdValueRelease(boxed);
    return false;
  }
  return convertValueRefToType(boxed, to_type, r_payload);
}
