// The tagged values that carry operands between syntax nodes, the execution library and the
// property accessors, and the conversions of the script language between every kind of them:
// how numbers become text under the number format, how text becomes a number, what counts as a
// boolean, how points, rectangles and colours are written, and how enumerated and set-valued
// words map to numbers.
#pragma once

#include <stdint.h>

#include "foundation/foundation.h"
#include "graphics/graphics.h"

class QdExecContext;

enum QdExecValueType : uint32_t {
  kQdExecValueTypeNone = 0,
  kQdExecValueTypeValueRef = 1,
  kQdExecValueTypeBooleanRef = 2,
  kQdExecValueTypeStringRef = 3,
  kQdExecValueTypeNameRef = 4,
  kQdExecValueTypeDataRef = 5,
  kQdExecValueTypeArrayRef = 6,
  kQdExecValueTypeNumberRef = 7,
  kQdExecValueTypeUInt = 8,
  kQdExecValueTypeInt = 9,
  kQdExecValueTypeBool = 10,
  kQdExecValueTypeDouble = 11,
  kQdExecValueTypeFloat = 12,
  kQdExecValueTypeChar = 13,
  kQdExecValueTypePoint = 14,
  kQdExecValueTypeColor = 15,
  kQdExecValueTypeRectangle = 16,
};

inline bool QdExecValueTypeIsRef(QdExecValueType type) {
  return type >= kQdExecValueTypeValueRef && type <= kQdExecValueTypeNumberRef;
}

// Raised where a conversion is asked for a kind no value can become (a float, or a type the
// language does not have): the statement fails instead of the process.
constexpr uint16_t kQdExecErrorUnsupportedValueType = 856;
// Raised by the enum conversion for a word no visible entry has.
constexpr uint16_t kQdExecErrorBadEnumValue = 855;

// Eight bytes read by the value's type. Reference kinds own one reference.
union QdExecPayload {
  QdValueRef valueRef;
  QdBooleanRef booleanRef;
  QdStringRef stringRef;
  QdNameRef nameRef;
  QdDataRef dataRef;
  QdArrayRef arrayRef;
  QdNumberRef numberRef;
  uint32_t uintValue;
  int32_t intValue;
  uint8_t boolValue;
  double doubleValue;
  float floatValue;
  char charValue;
  QdPoint pointValue;
  QdColor colorValue;
  QdRectangle rectangleValue;
  uint64_t bits;
};
static_assert(sizeof(QdExecPayload) == 8, "a payload is eight bytes");

struct QdExecValue {
  QdExecPayload payload = {.bits = 0};
  QdExecValueType type = kQdExecValueTypeNone;

  // Reference kinds (and a None that carries a reference) are copied as values, the others as
  // they are. Always inline: every argument and every read of a variable copies one.
  [[gnu::always_inline]] bool copy(QdExecValue &r_copy) const {
    if (QdExecValueTypeIsRef(type) || (type == kQdExecValueTypeNone && payload.valueRef))
      return copyRef(r_copy);
    r_copy.payload = payload;
    r_copy.type = type;
    return true;
  }

 private:
  bool copyRef(QdExecValue &r_copy) const;
};

// Releases the reference of types 0-7 and leaves None with an empty payload.
// Always inline, since nearly every operand passes through it and most hold no reference; a
// release that leaves the value alive only counts down, without the call.
[[gnu::always_inline]] inline void QdExecValueRelease(QdExecValue &value) {
  if (value.type <= kQdExecValueTypeNumberRef) QdValueReleaseInline(value.payload.valueRef);
  value.payload.bits = 0;
  value.type = kQdExecValueTypeNone;
}
// Takes over the reference and types the value by its foundation kind.
void QdExecValueSetValueRef(QdExecValue &value, QdValueRef reference);
// A copy of the value as QdValueCopy makes it; the values that copy shares (null, booleans,
// numbers, names and immutable strings) are shared here without the copy's dispatch, since
// variables copy one at nearly every store and every call copies its arguments.
inline bool QdExecValueIsShared(QdValueRef value) {
  QdValueTypeCode code = QdValueGetTypeCode(value);
  return code < kQdValueTypeCodeString ||
         (code == kQdValueTypeCodeString && !QdStringIsMutable(static_cast<QdStringRef>(value)));
}
inline bool QdExecCopyValue(QdValueRef value, QdValueRef *r_copy) {
  if (QdExecValueIsShared(value)) {
    *r_copy = QdValueRetain(value);
    return true;
  }
  return QdValueCopy(value, r_copy);
}
// Null, empty names, and empty strings, data, lists and arrays; never a number or a boolean.
bool QdExecValueIsEmpty(QdValueRef value);
// Boxes a native payload in place (with default settings), leaving a ValueRef; reference kinds
// are left as they are. False when the value cannot be made.
bool QdExecValueBoxInPlace(QdExecValue &value);
// Moves a payload of the type without touching reference counts.
void QdExecValueTakePayload(QdExecValueType type, const QdExecPayload &from, QdExecPayload &to);

// A foundation value of any payload; a reference payload moves into the result. Failure sets
// the status Error.
bool QdExecValueToValueRef(QdExecContext &ctx, QdExecValueType type, QdExecPayload &payload,
                           QdValueRef *r_value);

// The single converters: the input is borrowed, the output new.
bool QdExecConvertToBoolean(QdExecContext &ctx, QdValueRef value, QdBooleanRef *r_boolean);
bool QdExecConvertToString(QdExecContext &ctx, QdValueRef value, QdStringRef *r_string);
bool QdExecConvertToData(QdExecContext &ctx, QdValueRef value, QdDataRef *r_data);
bool QdExecConvertToBool(QdExecContext &ctx, QdValueRef value, bool *r_bool);
bool QdExecConvertToMutableString(QdExecContext &ctx, QdValueRef value, QdStringRef *r_string);
// A real as an integer: half away from zero, INT32_MIN outside the 32-bit range or for NaN.
int32_t QdExecRoundToInt(double value);
// A real as an unsigned integer: 0 for negatives and NaN, else half up, the low 32 bits kept.
uint32_t QdExecRoundToUInt(double value);
// Between the numeric types UInt, Int, Double and Float.
bool QdExecConvertNumber(QdExecContext &ctx, QdExecValueType from_type, const QdExecPayload &from,
                         QdExecValueType to_type, QdExecPayload &r_to);

// Enumerated and set-valued words.
struct QdExecEnumEntry {
  const char *tag;
  uint32_t value;  // for a set: the bit number
  uint8_t hidden;
};

struct QdExecEnumTypeInfo {
  const char *name;
  uint32_t count;
  const QdExecEnumEntry *entries;
};

bool QdExecParseSet(QdExecContext &ctx, const QdExecEnumTypeInfo &type, QdValueRef value,
                    uint32_t *r_bits);
// Leaves the output untouched when no entry has the value.
bool QdExecFormatEnum(QdExecContext &ctx, const QdExecEnumTypeInfo &type, uint32_t value,
                      QdExecValue &r_value);
bool QdExecFormatSet(QdExecContext &ctx, const QdExecEnumTypeInfo &type, uint32_t bits,
                     QdExecValue &r_value);

// Elements of settings arrays: false when the key is absent (nothing raised), else the element
// through the converter of its kind.
bool QdExecCopyElementAsBoolean(QdExecContext &ctx, QdArrayRef array, QdNameRef key,
                                bool case_sensitive, bool *r_value);

// Text forms of custom property types.
bool QdExecFormatUInt(uint32_t value, QdStringRef *r_string);
bool QdExecFormatInt(int32_t value, QdStringRef *r_string);
bool QdExecFormatColor(QdColor color, QdStringRef *r_string);

// The text of a point "x,y" and of a rectangle "left,top,right,bottom".
bool QdExecFormatPoint(QdPoint point, QdStringRef *r_string);
bool QdExecFormatRectangle(const QdRectangle &rectangle, QdStringRef *r_string);
