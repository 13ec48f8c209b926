// Emptiness and type tests of values, values as strings, strict conversions of strings to
// numbers, integer-keyed array tests and list appends of C strings and numbers.
#include "engine/object/value_utilities.h"

#include <stdlib.h>
#include <string.h>

#include "foundation/api/array.h"
#include "foundation/api/data.h"
#include "foundation/api/list.h"
#include "foundation/api/name.h"
#include "foundation/api/number.h"
#include "foundation/api/string.h"
#include "foundation/api/value.h"

bool QdValueIsEmpty(QdValueRef value) {
  if (value == kQdNull || value == kQdEmptyName) return true;
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeArray:
      return QdArrayIsEmpty(QdArrayRef(value));
    case kQdValueTypeCodeString:
      return QdStringIsEmpty(QdStringRef(value));
    case kQdValueTypeCodeName:
      return QdNameIsEmpty(QdNameRef(value));
    case kQdValueTypeCodeData:
      return QdDataIsEmpty(QdDataRef(value));
    case kQdValueTypeCodeList:
      return QdListIsEmpty(QdListRef(value));
    default:
      return false;
  }
}

bool QdValueIsArray(QdValueRef value) {
  return QdValueGetTypeCode(value) == kQdValueTypeCodeArray;
}

bool QdValueCopyAsString(QdValueRef value, QdStringRef *r_string) {
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNull:
    case kQdValueTypeCodeArray:
      *r_string = QdStringRef(QdValueRetain(kQdEmptyString));
      return true;
    case kQdValueTypeCodeBoolean:
      *r_string = QdStringRef(QdValueRetain(value == kQdTrue ? kQdTrueString : kQdFalseString));
      return true;
    case kQdValueTypeCodeNumber: {
      QdNumberFormat format = kQdDefaultNumberFormat;
      return QdFormatNumber(QdNumberFetchAsReal(QdNumberRef(value)), format.width, format.trailing,
                            format.forced, r_string);
    }
    case kQdValueTypeCodeName:
      *r_string = QdStringRef(QdValueRetain(QdNameGetString(QdNameRef(value))));
      return true;
    case kQdValueTypeCodeString:
      return QdStringCopy(QdStringRef(value), r_string);
    case kQdValueTypeCodeData:
      return QdStringDecode(QdDataRef(value), kQdStringEncodingNative, false, r_string);
    default:
      return false;
  }
}

bool QdCountedString::createStringRef(QdStringRef *r_string) const {
  return QdStringCreateWithNativeChars(chars, length, r_string);
}

bool QdStringIsEqualToCountedString(QdStringRef string, QdCountedString counted,
                                    QdStringOptions options) {
  return QdStringIsEqualToNativeChars(string, counted.chars, counted.length, options);
}

void QdCountedStringFromData(QdCountedString *r_counted, QdDataRef data) {
  r_counted->chars = (const char *)QdDataGetBytePtr(data);
  r_counted->length = QdDataGetLength(data);
}

namespace {

// strtol over a C string, saturating at the 32-bit range; true when every character was read.
bool ParseLongStrict(const char *text, int32_t *r_value) {
  if (text == nullptr) return false;
  char *end;
  long value = strtol(text, &end, 10);
  if (*end != 0) return false;
  *r_value = int32_t(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value);
  return true;
}

}  // namespace

bool QdStringToIntegerStrict(QdStringRef string, int32_t *r_value) {
  return ParseLongStrict(QdStringGetCString(string), r_value);
}

bool QdStringToDoubleStrict(QdStringRef string, double *r_value) {
  const char *text = QdStringGetNativeCharPtr(string);
  if (text == nullptr) return false;
  char *end;
  double value = strtod_l(text, &end, QdCLocale());
  if (*end != 0) return false;
  *r_value = value;
  return true;
}

bool QdNameToArrayIndex(QdNameRef name, int32_t *r_index) {
  QdStringRef string = QdNameGetString(name);
  // No leading zeros: "0" is an index, "007" is not.
  if (QdStringGetLength(string) != 1 && QdStringGetLength(string) > 0 &&
      QdStringGetCharAtIndex(string, 0) == '0')
    return false;
  double cached;
  if (QdStringGetNumericValue(string, &cached)) {
    *r_index = int32_t(cached);
    return true;
  }
  int32_t index;
  if (!ParseLongStrict(QdStringGetNativeCharPtr(string), &index)) return false;
  QdStringSetNumericValue(string, index);
  *r_index = index;
  return true;
}

namespace {

struct IndexRange {
  int32_t smallest = INT32_MAX, largest = INT32_MIN;
  uint32_t count = 0;
};

bool TrackIndex(void *context, QdArrayRef array, QdNameRef key, QdValueRef value) {
  IndexRange *range = static_cast<IndexRange *>(context);
  int32_t index;
  if (!QdNameToArrayIndex(key, &index)) return false;
  if (index < range->smallest) range->smallest = index;
  if (index > range->largest) range->largest = index;
  range->count++;
  return true;
}

// Every key an index, and the indexes without gaps; the smallest is handed out.
bool IsDenseRange(QdArrayRef array, int32_t *r_first) {
  IndexRange range;
  if (!QdArrayApply(array, TrackIndex, &range) || range.count == 0) return false;
  if (int64_t(range.largest) - range.smallest + 1 != QdArrayGetCount(array)) return false;
  *r_first = range.smallest;
  return true;
}

}  // namespace

bool QdArrayIsSequence(QdArrayRef array) {
  int32_t first;
  return IsDenseRange(array, &first) && first == 1;
}

bool QdArrayIsDenseIntegerRange(QdArrayRef array, int32_t *r_first) {
  return IsDenseRange(array, r_first);
}

bool QdArrayKeysToList(QdArrayRef array, char delimiter, QdStringRef *r_string) {
  QdListRef list;
  if (!QdListCreateWithDelimiterChar(delimiter, &list)) return false;
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef value;
  while (QdArrayIterate(array, &iterator, &key, &value)) {
    if (!QdListAppend(list, QdNameGetString(key))) {
      QdValueRelease(list);
      return false;
    }
  }
  return QdListCopyAsStringAndRelease(list, r_string) || (QdValueRelease(list), false);
}

bool QdArrayHasNestedArray(QdArrayRef array) {
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef value;
  while (QdArrayIterate(array, &iterator, &key, &value))
    if (QdValueIsArray(value)) return true;
  return false;
}

bool QdListAppendCString(QdListRef list, const char *cstring) {
  return QdListAppendNativeChars(list, cstring != nullptr ? cstring : "",
                                 cstring != nullptr ? uint32_t(strlen(cstring)) : 0);
}

bool QdListAppendCountedString(QdListRef list, QdCountedString counted) {
  return QdListAppendNativeChars(list, counted.chars, counted.length);
}

bool QdListAppendInteger(QdListRef list, int32_t value) {
  return QdListAppendFormat(list, "%d", value);
}

bool QdListAppendUnsigned(QdListRef list, uint32_t value) {
  return QdListAppendFormat(list, "%u", value);
}
