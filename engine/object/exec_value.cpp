// Execution values: housekeeping, boxing into foundation values, and the conversions into each
// execution type under the script language's rules (numbers as text by the context's number
// format, text as numbers with the cached numeric value, "true" and "false" as booleans, points
// and rectangles as comma lists).
#include "engine/object/exec_value.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "engine/object/object_services.h"
#include "engine/object/property_services.h"
#include "engine/object/value_utilities.h"
#include "foundation/api/array.h"
#include "foundation/api/auto_ref.h"
#include "foundation/api/data.h"
#include "foundation/api/list.h"
#include "foundation/api/name.h"
#include "foundation/api/number.h"
#include "foundation/api/string.h"
#include "foundation/api/string_compare.h"
#include "foundation/api/value.h"

// Moves execution values between their tagged types. convertToType handles equal types and pairs
// of plain numbers directly; anything else is boxed as a foundation value and unboxed as the
// requested type, with ToNumber and ToString doing the reading that several targets share. The
// helpers only return false on failure, and the context's methods turn that into the status Error.
// A value of a reference type owns one reference, and release and copy recognise these types by
// their numbers, up to NumberRef, so the order of the type enumeration matters.
void QdExecValueRelease(QdExecValue *value) {
  if (value->type <= kQdExecValueTypeNumberRef) QdValueRelease(value->payload.ref);
  value->payload.ref = nullptr;
  value->type = kQdExecValueTypeNone;
}

void QdExecValueSetValueRef(QdExecValue *value, QdValueRef reference) {
  // Indexed by foundation type code, so the entries must stay in the order of the codes.
  static const QdExecValueType kTypes[] = {
      kQdExecValueTypeNone,     kQdExecValueTypeBooleanRef, kQdExecValueTypeNumberRef,
      kQdExecValueTypeNameRef,  kQdExecValueTypeStringRef,  kQdExecValueTypeDataRef,
      kQdExecValueTypeArrayRef,
  };
  QdValueTypeCode code = QdValueGetTypeCode(reference);
  // Codes past the array get the general type. Where the table gives None, the reference still
  // sits in the payload, and releasing or boxing the value uses it.
  value->type = code <= kQdValueTypeCodeArray ? kTypes[code] : kQdExecValueTypeValueRef;
  value->payload.ref = reference;
}

void QdExecValueCopy(const QdExecValue &value, QdExecValue *r_copy) {
  *r_copy = value;
  // The assignment duplicated the pointer, so this extra reference is what lets both values be
  // released separately.
  if (value.type <= kQdExecValueTypeNumberRef && value.payload.ref != nullptr)
    QdValueRetain(value.payload.ref);
}

// While the error lock is above zero nothing is recorded, but the status still becomes Error, so
// hasFailed answers the same either way.
void QdExecContext::throwError(uint16_t code, QdValueRef hint) {
  if (gErrorLock <= 0) gScriptServices->addExecError(code, hint);
  status_ = kQdExecStatusError;
}

namespace {

bool MakeText(const char *text, int length, QdValueRef *r_reference) {
  QdStringRef string;
  if (!QdStringCreateWithNativeChars(text, uint32_t(length), &string)) return false;
  *r_reference = string;
  return true;
}

// A new reference to the payload as a foundation value.
bool Box(const QdExecValue &value, QdValueRef *r_reference) {
  // Four integers of at most 11 characters, three commas and a terminator need 48 bytes.
  char text[64];
  const QdExecPayload &p = value.payload;
  switch (value.type) {
    // None may still carry a reference, as QdExecValueSetValueRef can leave it; without one it
    // becomes the null value.
    case kQdExecValueTypeNone:
      *r_reference = QdValueRetain(p.ref != nullptr ? p.ref : kQdNull);
      return true;
    case kQdExecValueTypeUInt:
      return QdNumberCreateWithUnsignedInteger(p.uintValue, (QdNumberRef *)r_reference);
    case kQdExecValueTypeInt:
      return QdNumberCreateWithInteger(p.intValue, (QdNumberRef *)r_reference);
    // Boxing gives the shared constants, which Unbox recognises by pointer.
    case kQdExecValueTypeBool:
      *r_reference = QdValueRetain(p.boolValue ? kQdTrue : kQdFalse);
      return true;
    case kQdExecValueTypeDouble:
      return QdNumberCreateWithReal(p.doubleValue, (QdNumberRef *)r_reference);
    case kQdExecValueTypeFloat:
      return QdNumberCreateWithReal(p.floatValue, (QdNumberRef *)r_reference);
    case kQdExecValueTypeChar:
      return MakeText(&p.charValue, 1, r_reference);
    case kQdExecValueTypePoint:
      return MakeText(text, snprintf(text, sizeof(text), "%d,%d", p.point.x, p.point.y),
                      r_reference);
    case kQdExecValueTypeColor:
      return QdColorFormat(p.color, (QdStringRef *)r_reference);
    // The text holds corners, the payload a size: x 10, y 20, width 30, height 40 become
    // "10,20,40,60".
    case kQdExecValueTypeRectangle: {
      const QdRectangle &r = p.rectangle;
      return MakeText(
          text,
          snprintf(text, sizeof(text), "%d,%d,%d,%d", r.x, r.y, r.x + r.width, r.y + r.height),
          r_reference);
    }
    default:
      *r_reference = QdValueRetain(p.ref != nullptr ? p.ref : kQdNull);
      return true;
  }
}

bool IsWord(QdStringRef string, const char *word) {
  return QdStringIsEqualToNativeChars(string, word, uint32_t(strlen(word)), 3);
}

// The cast truncates towards zero, so the half is added away from zero: 2.5 gives 3 and -2.5 gives
// -3.
int32_t RoundToInt(double value) {
  return int32_t(value < 0 ? value - 0.5 : value + 0.5);
}

// Negative input becomes 0. Going through 64 bits first makes a value past the 32-bit range keep
// its low 32 bits, so 4294967298 gives 2.
uint32_t RoundToUInt(double value) {
  if (value < 0) return 0;
  return uint32_t(uint64_t(value + 0.5));
}

}  // namespace

namespace {

// The number a foundation value stands for (step E of the conversions).
bool ToNumber(QdExecContext *ctx, QdValueRef value, double *r_number) {
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNull:
      *r_number = 0;
      return true;
    case kQdValueTypeCodeNumber:
      *r_number = QdNumberFetchAsReal(QdNumberRef(value));
      return true;
    case kQdValueTypeCodeName:
    case kQdValueTypeCodeString: {
      QdStringRef string = QdValueGetTypeCode(value) == kQdValueTypeCodeName
                               ? QdNameGetString(QdNameRef(value))
                               : QdStringRef(value);
      // Empty text counts as 0 and does not reach the parser.
      if (QdStringIsEmpty(string)) {
        *r_number = 0;
        return true;
      }
      if (QdStringGetNumericValue(string, r_number)) return true;
      if (!QdTypeConvertStringToReal(string, r_number, ctx->convertOctals)) return false;
      // The cached number sits on the string and does not record how it was read, so only the
      // reading without octals is stored.
      if (!ctx->convertOctals) QdStringSetNumericValue(string, *r_number);
      return true;
    }
    case kQdValueTypeCodeData:
      return QdTypeConvertDataToReal(QdDataRef(value), r_number, ctx->convertOctals);
    // Booleans, arrays and lists end here: they have no number, and the conversion fails.
    default:
      return false;
  }
}

// Numbers follow the context's number format and lists give their text; every other value
// reads as the engine's value utilities make it.
bool ToString(QdExecContext *ctx, QdValueRef value, QdStringRef *r_string) {
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNumber: {
      QdNumberRef number = QdNumberRef(value);
      if (QdNumberIsInteger(number)) {
        char text[16];
        int length = snprintf(text, sizeof(text), "%d", QdNumberFetchAsInteger(number));
        if (!QdStringCreateWithNativeChars(text, uint32_t(length), r_string)) return false;
        // Storing the number now spares ToNumber a parse if this text is later used as a number.
        QdStringSetNumericValue(*r_string, QdNumberFetchAsReal(number));
        return true;
      }
      const QdNumberFormat &f = ctx->numberFormat;
      return QdFormatNumber(QdNumberFetchAsReal(number), f.width, f.trailing, f.forced, r_string);
    }
    case kQdValueTypeCodeList:
      return QdListCopyAsString(QdListRef(value), r_string);
    default:
      return QdValueCopyAsString(value, r_string);
  }
}

// A foundation value as the requested type (table B); the input is borrowed.
bool Unbox(QdExecContext *ctx, QdValueRef value, QdExecValueType type, QdExecValue *r_value) {
  // The type is set before the outcome is known, so the result counts only when this returns true;
  // convertToType resets it to None otherwise.
  r_value->type = type;
  QdExecPayload &p = r_value->payload;
  switch (type) {
    case kQdExecValueTypeValueRef:
      p.ref = QdValueRetain(value);
      return true;
    case kQdExecValueTypeBooleanRef: {
      if (value == kQdTrue || value == kQdFalse) {
        p.ref = QdValueRetain(value);
        return true;
      }
      QdAutoRef<QdStringRef> text;
      QdValueTypeCode code = QdValueGetTypeCode(value);
      // Only strings, names and data are tried, so a number such as 1 fails instead of being read
      // as true.
      if (code != kQdValueTypeCodeString && code != kQdValueTypeCodeName &&
          code != kQdValueTypeCodeData)
        return false;
      if (!ToString(ctx, value, &text)) return false;
      if (!IsWord(text, "true") && !IsWord(text, "false")) return false;
      p.ref = QdValueRetain(IsWord(text, "true") ? kQdTrue : kQdFalse);
      return true;
    }
    case kQdExecValueTypeBool: {
      // Goes through the reference form so that both boolean types accept the same input; the
      // temporary reference is given back after the comparison.
      QdExecValue boolean;
      if (!Unbox(ctx, value, kQdExecValueTypeBooleanRef, &boolean)) return false;
      p.boolValue = boolean.payload.ref == kQdTrue;
      QdExecValueRelease(&boolean);
      r_value->type = kQdExecValueTypeBool;
      return true;
    }
    case kQdExecValueTypeStringRef:
      return ToString(ctx, value, (QdStringRef *)&p.ref);
    case kQdExecValueTypeNameRef: {
      int32_t index;
      QdValueTypeCode code = QdValueGetTypeCode(value);
      if (code == kQdValueTypeCodeNumber && QdNumberStrictFetchAsIndex(QdNumberRef(value), &index))
        return QdNameCreateWithIndex(index, (QdNameRef *)&p.ref);
      if (code == kQdValueTypeCodeName) {
        p.ref = QdValueRetain(value);
        return true;
      }
      QdAutoRef<QdStringRef> text;
      return ToString(ctx, value, &text) && QdNameCreate(text, (QdNameRef *)&p.ref);
    }
    case kQdExecValueTypeDataRef: {
      if (QdValueGetTypeCode(value) == kQdValueTypeCodeData) {
        p.ref = QdValueRetain(value);
        return true;
      }
      QdAutoRef<QdStringRef> text;
      return ToString(ctx, value, &text) && QdDataConvertStringToData(text, (QdDataRef *)&p.ref);
    }
    case kQdExecValueTypeArrayRef: {
      if (QdValueGetTypeCode(value) == kQdValueTypeCodeArray) {
        p.ref = QdValueRetain(value);
        return true;
      }
      // The text only decides success: a value that can be read as text becomes the empty array,
      // and the text itself is dropped.
      QdAutoRef<QdStringRef> text;
      if (!ToString(ctx, value, &text)) return false;
      p.ref = QdValueRetain(kQdEmptyArray);
      return true;
    }
    case kQdExecValueTypeNumberRef: {
      // An existing number is kept as it is, so an integer stays an integer; a number read from
      // other values is created as a real.
      if (QdValueGetTypeCode(value) == kQdValueTypeCodeNumber) {
        p.ref = QdValueRetain(value);
        return true;
      }
      double number;
      return ToNumber(ctx, value, &number) && QdNumberCreateWithReal(number, (QdNumberRef *)&p.ref);
    }
    case kQdExecValueTypeUInt:
    case kQdExecValueTypeInt:
    case kQdExecValueTypeDouble: {
      double number;
      if (!ToNumber(ctx, value, &number)) return false;
      // Int takes a stored integer unchanged. UInt rounds from the real in either case, so a
      // stored -5 gives Int -5 but UInt 0.
      bool integer = QdValueGetTypeCode(value) == kQdValueTypeCodeNumber &&
                     QdNumberIsInteger(QdNumberRef(value));
      if (type == kQdExecValueTypeDouble)
        p.doubleValue = number;
      else if (type == kQdExecValueTypeInt)
        p.intValue = integer ? QdNumberFetchAsInteger(QdNumberRef(value)) : RoundToInt(number);
      else
        p.uintValue = RoundToUInt(number);
      return true;
    }
    case kQdExecValueTypeChar: {
      QdAutoRef<QdStringRef> text;
      // Two or more characters are refused; empty text gives the character 0.
      if (!ToString(ctx, value, &text) || QdStringGetLength(text) >= 2) return false;
      p.charValue = QdStringGetLength(text) == 0 ? 0 : QdStringGetNativeCharAtIndex(text, 0);
      return true;
    }
    case kQdExecValueTypePoint: {
      QdAutoRef<QdStringRef> text;
      return ToString(ctx, value, &text) && QdStringToPoint(text, &p.point.x, &p.point.y);
    }
    case kQdExecValueTypeRectangle: {
      QdAutoRef<QdStringRef> text;
      int16_t left, top, right, bottom;
      if (!ToString(ctx, value, &text) || !QdStringToRectangle(text, &left, &top, &right, &bottom))
        return false;
      // Computed in 32 bits, since right minus left can reach 65535. A side below 1 becomes 1, so
      // "10,20,10,15" gives width 1 and height 1.
      int32_t width = right - left, height = bottom - top;
      p.rectangle = {left, top, uint16_t(width < 1 ? 1 : width), uint16_t(height < 1 ? 1 : height)};
      return true;
    }
    default:
      // Colours need the display's colour parser; floats are never unboxed.
      return false;
  }
}

// NumberRef is left out: its payload is a reference and must go through Box.
bool IsNumeric(QdExecValueType type) {
  return type == kQdExecValueTypeUInt || type == kQdExecValueTypeInt ||
         type == kQdExecValueTypeDouble || type == kQdExecValueTypeFloat;
}

double NumericValue(const QdExecValue &value) {
  switch (value.type) {
    case kQdExecValueTypeUInt:
      return value.payload.uintValue;
    case kQdExecValueTypeInt:
      return value.payload.intValue;
    case kQdExecValueTypeFloat:
      return value.payload.floatValue;
    default:
      return value.payload.doubleValue;
  }
}

}  // namespace

// The result is cleared before the input is read, so the two must be different objects, and an old
// reference in the result is not released.
bool QdExecContext::convertToType(const QdExecValue &value, QdExecValueType type,
                                  QdExecValue *r_value) {
  *r_value = QdExecValue();
  // Also the only way to get None or a colour, which Unbox does not produce.
  if (value.type == type) {
    QdExecValueCopy(value, r_value);
    return true;
  }
  if (IsNumeric(type) && IsNumeric(value.type)) {
    r_value->type = type;
    // The two integer types exchange their bits without clamping: Int -1 becomes UInt 4294967295,
    // while a Double -1 becomes UInt 0.
    if (value.type == kQdExecValueTypeUInt && type == kQdExecValueTypeInt) {
      r_value->payload.intValue = int32_t(value.payload.uintValue);
    } else if (value.type == kQdExecValueTypeInt && type == kQdExecValueTypeUInt) {
      r_value->payload.uintValue = uint32_t(value.payload.intValue);
    } else {
      // A double holds every 32-bit integer exactly, so only the last step, rounding or narrowing
      // to float, can lose anything; Double 2.5 gives Int 3.
      double number = NumericValue(value);
      if (type == kQdExecValueTypeInt) r_value->payload.intValue = RoundToInt(number);
      if (type == kQdExecValueTypeUInt) r_value->payload.uintValue = RoundToUInt(number);
      if (type == kQdExecValueTypeDouble) r_value->payload.doubleValue = number;
      if (type == kQdExecValueTypeFloat) r_value->payload.floatValue = float(number);
    }
    return true;
  }
  QdAutoRef<QdValueRef> boxed;
  bool converted = Box(value, &boxed) && Unbox(this, boxed, type, r_value);
  if (!converted) {
    *r_value = QdExecValue();
    setStatus(kQdExecStatusError);
  }
  return converted;
}

bool QdExecContext::convertToString(const QdExecValue &value, QdStringRef *r_string) {
  // Not released here on success, because its one reference passes to the caller.
  QdExecValue converted;
  if (!convertToType(value, kQdExecValueTypeStringRef, &converted)) return false;
  *r_string = QdStringRef(converted.payload.ref);
  return true;
}

bool QdExecContext::convertToValueRef(const QdExecValue &value, QdValueRef *r_reference) {
  // Box knows no context, so the status is set here; on success the caller owns the new reference.
  if (!Box(value, r_reference)) {
    setStatus(kQdExecStatusError);
    return false;
  }
  return true;
}
