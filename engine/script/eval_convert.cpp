// The single converters of the script language: each turns a borrowed foundation value into
// one kind under the context's options and answers false when the value has no such form,
// leaving the status to the conversions that call them.
#include "engine/object/object.h"
#include "engine/script/color.h"
#include "engine/script/eval_context.h"
#include "engine/script/eval_value.h"


namespace {

// A missing reference reads as the null value.
inline QdValueTypeCode CodeOf(QdValueRef value) {
  return value != nullptr ? QdValueGetTypeCode(value) : kQdValueTypeCodeNull;
}

// A number's value as its holder keeps it: an integer, or a real.
struct NumericValue {
  // Selects the field to use. Text and data fill only real and leave integer at 0, so reading
  // integer without testing this flag would turn "12" into 0.
  bool isInteger;
  int32_t integer;
  double real;
};

}  // namespace

// Emptiness is judged on the holder's own content, with nothing converted. A number or a boolean
// is therefore not empty: 0 and false give false here, while "" and a null pointer give true.
bool QdExecValueIsEmpty(QdValueRef value) {
  switch (CodeOf(value)) {
    case kQdValueTypeCodeNull:
      return true;
    case kQdValueTypeCodeName:
      return QdNameIsEmpty(static_cast<QdNameRef>(value));
    case kQdValueTypeCodeString:
      return QdStringIsEmpty(static_cast<QdStringRef>(value));
    case kQdValueTypeCodeData:
      return QdDataIsEmpty(static_cast<QdDataRef>(value));
    case kQdValueTypeCodeList:
      return QdListIsEmpty(static_cast<QdListRef>(value));
    case kQdValueTypeCodeArray:
      return QdArrayIsEmpty(static_cast<QdArrayRef>(value));
    default:
      return false;
  }
}

namespace {

// The text of a string or of a name, borrowed; null for other kinds.
QdStringRef TextOf(QdValueRef value) {
  switch (CodeOf(value)) {
    case kQdValueTypeCodeString:
      return static_cast<QdStringRef>(value);
    case kQdValueTypeCodeName:
      return QdNameGetString(static_cast<QdNameRef>(value));
    default:
      return nullptr;
  }
}

// The whole text must equal one of the two words, ignoring case, so "TRUE" passes while "yes", "1"
// and the empty text fail. The result is one of the two shared constants, retained, which lets
// QdExecConvertToBool compare pointers.
bool IsTrueOrFalse(QdStringRef text, QdBooleanRef *r_boolean) {
  if (QdStringIsEqualToCString(text, "true", kQdStringOptionCompareCaselessNormalized)) {
    *r_boolean = static_cast<QdBooleanRef>(QdValueRetain(kQdTrue));
    return true;
  }
  if (QdStringIsEqualToCString(text, "false", kQdStringOptionCompareCaselessNormalized)) {
    *r_boolean = static_cast<QdBooleanRef>(QdValueRetain(kQdFalse));
    return true;
  }
  return false;
}

}  // namespace

// Reads a value as a number without making one: numbers as they are, text through the
// foundation's reader with the octal option, caching what it read on strings.
static bool ReadNumber(QdExecContext &ctx, QdValueRef value, NumericValue &r_number) {
  // Starting from a real 0.0 lets the empty-text case below succeed without storing anything.
  r_number = {false, 0, 0.0};
  switch (CodeOf(value)) {
    case kQdValueTypeCodeNull:
      // Null counts as the integer 0, whereas empty text counts as the real 0.0. The difference
      // shows in convertToNumber, which creates an integer number for the first and a real one for
      // the second.
      r_number.isInteger = true;
      return true;
    case kQdValueTypeCodeNumber: {
      QdNumberRef number = static_cast<QdNumberRef>(value);
      r_number.isInteger = QdNumberIsInteger(number);
      r_number.integer = r_number.isInteger ? QdNumberFetchAsInteger(number) : 0;
      r_number.real = QdNumberFetchAsReal(number);
      return true;
    }
    case kQdValueTypeCodeString:
    case kQdValueTypeCodeName: {
      QdStringRef text = TextOf(value);
      if (QdStringIsEmpty(text)) return true;
      // A cached value was read without octals ("010" as a literal caches 10), so with octal
      // reading on the text is read again.
      bool octals = ctx.getConvertOctals();
      if (!octals && QdStringGetNumericValue(text, &r_number.real)) return true;
      if (!QdTypeConvertStringToReal(text, &r_number.real, octals)) return false;
      // With octal reading on nothing is cached, so a later reading without it starts afresh.
      if (!octals) QdStringSetNumericValue(text, r_number.real);
      return true;
    }
    case kQdValueTypeCodeData:
      return QdTypeConvertDataToReal(static_cast<QdDataRef>(value), &r_number.real,
                                     ctx.getConvertOctals());
    // Booleans, arrays and lists end here, even empty ones. convertToNumberOrArray relies on this
    // refusal to go on and try a value as an array.
    default:
      return false;
  }
}

// A value that is already a number comes back as the same object with one more reference; other
// kinds get a newly created number. Either way the caller owns one reference.
bool QdExecContext::convertToNumber(QdValueRef value, QdNumberRef *r_number) {
  if (CodeOf(value) == kQdValueTypeCodeNumber) {
    *r_number = static_cast<QdNumberRef>(QdValueRetain(value));
    return true;
  }
  NumericValue number;
  if (!ReadNumber(*this, value, number)) return false;
  return number.isInteger ? QdNumberCreateWithInteger(number.integer, r_number)
                          : QdNumberCreateWithReal(number.real, r_number);
}

// A held integer is passed on unchanged and only reals are rounded. When the value has no number
// form, *r_value keeps its old content.
bool QdExecContext::convertToInt(QdValueRef value, int32_t *r_value) {
  NumericValue number;
  if (!ReadNumber(*this, value, number)) return false;
  *r_value = number.isInteger ? number.integer : QdExecRoundToInt(number.real);
  return true;
}

bool QdExecContext::convertToUInt(QdValueRef value, uint32_t *r_value) {
  NumericValue number;
  if (!ReadNumber(*this, value, number)) return false;
  // Negative integers become 0, since the bare cast would turn -1 into 4294967295. Reals leave
  // their rounding and range to QdExecRoundToUInt.
  if (number.isInteger) {
    *r_value = number.integer < 0 ? 0 : static_cast<uint32_t>(number.integer);
  } else {
    *r_value = QdExecRoundToUInt(number.real);
  }
  return true;
}

bool QdExecContext::convertToDouble(QdValueRef value, double *r_value) {
  NumericValue number;
  if (!ReadNumber(*this, value, number)) return false;
  *r_value = number.isInteger ? number.integer : number.real;
  return true;
}

bool QdExecContext::convertToString(QdValueRef value, QdStringRef *r_string) {
  return QdExecConvertToString(*this, value, r_string);
}

// Null and arrays succeed with the empty string, so a true result does not prove that the value
// held any text. The converters built on this one inherit that: an array passes through
// convertToChar as the zero character.
bool QdExecConvertToString(QdExecContext &ctx, QdValueRef value, QdStringRef *r_string) {
  switch (CodeOf(value)) {
    case kQdValueTypeCodeNull:
    case kQdValueTypeCodeArray:
      *r_string = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
      return true;
    case kQdValueTypeCodeBoolean:
      *r_string = static_cast<QdStringRef>(
          QdValueRetain(value == kQdTrue ? kQdTrueString : kQdFalseString));
      return true;
    case kQdValueTypeCodeNumber: {
      QdNumberRef number = static_cast<QdNumberRef>(value);
      // Only reals go through the context's number format; integers are written as plain digits.
      if (!QdNumberIsInteger(number))
        return ctx.formatNumber(QdNumberFetchAsReal(number), r_string);
      if (!QdStringCreateWithInteger(QdNumberFetchAsInteger(number), r_string)) return false;
      // The number is stored with its new text, so turning 42 into "42" and back finds 42.0 in
      // ReadNumber without parsing, as long as octal reading is off.
      QdStringSetNumericValue(*r_string, QdNumberFetchAsReal(number));
      return true;
    }
    case kQdValueTypeCodeName:
    case kQdValueTypeCodeString:
      return QdStringCopy(TextOf(value), r_string);
    case kQdValueTypeCodeData:
      return QdStringDecode(static_cast<QdDataRef>(value), kQdStringEncodingNative, false,
                            r_string);
    case kQdValueTypeCodeList:
      return QdListCopyAsString(static_cast<QdListRef>(value), r_string);
    default:
      return false;
  }
}

// The plain conversion may hand out a shared object such as kQdEmptyString, so the text is copied
// before anyone may edit it. The intermediate reference is released on leaving.
bool QdExecConvertToMutableString(QdExecContext &ctx, QdValueRef value, QdStringRef *r_string) {
  QdAutoRef<QdStringRef> text;
  return QdExecConvertToString(ctx, value, &text) && QdStringMutableCopy(text, r_string);
}

// Only booleans and text spelling true or false convert. Null, numbers, arrays and lists are
// refused, so neither 0 nor a missing value reads as false.
bool QdExecConvertToBoolean(QdExecContext &ctx, QdValueRef value, QdBooleanRef *r_boolean) {
  switch (CodeOf(value)) {
    case kQdValueTypeCodeBoolean:
      *r_boolean = static_cast<QdBooleanRef>(QdValueRetain(value));
      return true;
    case kQdValueTypeCodeName:
    case kQdValueTypeCodeString:
      return IsTrueOrFalse(TextOf(value), r_boolean);
    case kQdValueTypeCodeData: {
      QdAutoRef<QdStringRef> text;
      return QdStringDecode(static_cast<QdDataRef>(value), kQdStringEncodingNative, false, &text) &&
             IsTrueOrFalse(text, r_boolean);
    }
    default:
      return false;
  }
}

bool QdExecConvertToBool(QdExecContext &ctx, QdValueRef value, bool *r_bool) {
  if (value == kQdTrue) {
    *r_bool = true;
    return true;
  }
  // Converting yields a retained boolean, which the auto reference gives back. On failure *r_bool
  // is left as it was.
  QdAutoRef<QdBooleanRef> boolean;
  if (!QdExecConvertToBoolean(ctx, value, &boolean)) return false;
  *r_bool = boolean.get() == kQdTrue;
  return true;
}

bool QdExecConvertToData(QdExecContext &ctx, QdValueRef value, QdDataRef *r_data) {
  if (CodeOf(value) == kQdValueTypeCodeData) {
    *r_data = static_cast<QdDataRef>(QdValueRetain(value));
    return true;
  }
  QdAutoRef<QdStringRef> text;
  // Other kinds become the bytes of their text form, not of their memory: the integer 12 gives the
  // data of "12".
  return QdExecConvertToString(ctx, value, &text) && QdDataConvertStringToData(text, r_data);
}

bool QdExecContext::convertToName(QdValueRef value, QdNameRef *r_name) {
  switch (CodeOf(value)) {
    case kQdValueTypeCodeName:
      *r_name = static_cast<QdNameRef>(QdValueRetain(value));
      return true;
    case kQdValueTypeCodeString:
      return QdNameCreate(static_cast<QdStringRef>(value), r_name);
    case kQdValueTypeCodeNumber: {
      int32_t index;
      // A number the strict fetch accepts as an index gets its name straight from that index. Any
      // other number breaks out to the text path below, where a real is spelled by the context's
      // number format.
      if (QdNumberStrictFetchAsIndex(static_cast<QdNumberRef>(value), &index))
        return QdNameCreateWithIndex(index, r_name);
      break;
    }
    default:
      break;
  }
  QdAutoRef<QdStringRef> text;
  return convertToString(value, &text) && QdNameCreate(text, r_name);
}

// An empty value becomes the empty array in both modes. A non-empty value of another kind is
// refused when strict; otherwise it also gives the empty array, provided it has a text form. So
// "abc" fails when strict and yields an empty array when not.
bool QdExecContext::convertToArray(QdValueRef value, bool strict, QdArrayRef *r_array) {
  if (CodeOf(value) == kQdValueTypeCodeArray) {
    *r_array = static_cast<QdArrayRef>(QdValueRetain(value));
    return true;
  }
  if (!QdExecValueIsEmpty(value)) {
    if (strict) return false;
    // The text is made only to learn whether the conversion succeeds, and is then dropped.
    QdAutoRef<QdStringRef> text;
    if (!convertToString(value, &text)) return false;
  }
  *r_array = static_cast<QdArrayRef>(QdValueRetain(kQdEmptyArray));
  return true;
}

bool QdExecContext::convertToChar(QdValueRef value, char *r_char) {
  QdAutoRef<QdStringRef> text;
  if (!convertToString(value, &text) || QdStringGetLength(text) >= 2) return false;
  // The empty text has no first character: it gives the zero character.
  *r_char = QdStringIsEmpty(text) ? '\0' : QdStringGetNativeCharAtIndex(text, 0);
  return true;
}

bool QdExecContext::convertToPoint(QdValueRef value, QdPoint *r_point) {
  QdAutoRef<QdStringRef> text;
  return convertToString(value, &text) && QdStringToPoint(text, &r_point->x, &r_point->y);
}

// The rectangle of "left,top,right,bottom" with the plain differences as its size.
static bool ParseRectangle(QdExecContext &ctx, QdValueRef value, QdRectangle *r_rectangle,
                           int32_t *r_width, int32_t *r_height) {
  // The rectangle is written only after the text has parsed, so a failure leaves it untouched.
  QdAutoRef<QdStringRef> text;
  int16_t left, top, right, bottom;
  if (!ctx.convertToString(value, &text) ||
      !QdStringToRectangle(text, &left, &top, &right, &bottom))
    return false;
  r_rectangle->x = left;
  r_rectangle->y = top;
  *r_width = int32_t{right} - left;
  *r_height = int32_t{bottom} - top;
  // The stored size is unsigned, so a negative difference wraps: "10,10,5,20" has the width -5,
  // stored as 65531. The signed differences are handed out as well because the sign cannot be
  // tested on the stored fields.
  r_rectangle->width = static_cast<uint16_t>(*r_width);
  r_rectangle->height = static_cast<uint16_t>(*r_height);
  return true;
}

bool QdExecContext::convertToRectangle(QdValueRef value, QdRectangle *r_rectangle) {
  int32_t width, height;
  if (!ParseRectangle(*this, value, r_rectangle, &width, &height)) return false;
  // The minimum of 1 is applied to the signed differences, which replaces zero and negative sizes
  // alike: -5 becomes 1, where the wrapped 65531 would have passed the test.
  r_rectangle->width = static_cast<uint16_t>(width < 1 ? 1 : width);
  r_rectangle->height = static_cast<uint16_t>(height < 1 ? 1 : height);
  return true;
}

bool QdExecContext::convertToColor(QdValueRef value, QdColor *r_color) {
  QdAutoRef<QdStringRef> text;
  return convertToString(value, &text) && QdColorParse(text, r_color, nullptr);
}

// The tryConvert group reports through r_success and raises no error of its own. Here a failure
// leaves *r_value unchanged, so callers must look at r_success first.
void QdExecContext::tryConvertToUInt(QdValueRef value, uint32_t *r_value, bool &r_success) {
  r_success = convertToUInt(value, r_value);
}

void QdExecContext::tryConvertToDouble(QdValueRef value, double *r_value, bool &r_success) {
  r_success = convertToDouble(value, r_value);
}

void QdExecContext::tryConvertToPoint(QdValueRef value, QdPoint *r_point, bool &r_success) {
  r_success = convertToPoint(value, r_point);
}

void QdExecContext::tryConvertToRectangle(QdValueRef value, QdRectangle *r_rectangle,
                                          bool &r_success) {
  // The differences are not used further and no minimum is applied: "10,10,10,20" keeps the width
  // 0 here, while convertToRectangle makes it 1.
  int32_t width, height;
  r_success = ParseRectangle(*this, value, r_rectangle, &width, &height);
}

void QdExecContext::tryConvertToColor(QdValueRef value, QdColor *r_color, bool &r_success) {
  r_success = convertToColor(value, r_color);
}

// Rewrites the value in place as a double or an array. When it returns false the value is
// unchanged and still owns what it held.
bool QdExecContext::convertToNumberOrArray(QdExecValue &value) {
  switch (value.type) {
    case kQdExecValueTypeNone:
      QdExecValueRelease(value);
      value.type = kQdExecValueTypeDouble;
      value.payload.doubleValue = 0.0;
      return true;
    case kQdExecValueTypeDouble:
    case kQdExecValueTypeArrayRef:
      return true;
    case kQdExecValueTypeUInt:
    case kQdExecValueTypeInt:
    case kQdExecValueTypeFloat: {
      // The result goes into a separate payload so that the source payload is not overwritten
      // while it is being read.
      QdExecPayload real;
      QdExecConvertNumber(*this, value.type, value.payload, kQdExecValueTypeDouble, real);
      value.payload = real;
      value.type = kQdExecValueTypeDouble;
      return true;
    }
    default:
      break;
  }
  if (!QdExecValueTypeIsRef(value.type)) return false;
  double real;
  QdArrayRef array;
  // The number is tried first, so empty text becomes 0.0 and not an empty array. An empty list has
  // no number form and does become the empty array.
  if (convertToDouble(value.payload.valueRef, &real)) {
    // The old reference is released only after the conversion has finished reading from it.
    QdExecValueRelease(value);
    value.type = kQdExecValueTypeDouble;
    value.payload.doubleValue = real;
    return true;
  }
  if (convertToArray(value.payload.valueRef, true, &array)) {
    // convertToArray returned its own retained reference, so the array outlives this release even
    // when it is the very object the value held.
    QdExecValueRelease(value);
    value.type = kQdExecValueTypeArrayRef;
    value.payload.arrayRef = array;
    return true;
  }
  return false;
}
