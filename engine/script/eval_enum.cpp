// Enumerated and set-valued words, the elements of settings arrays, and the small text forms
// of custom property types.
#include <string.h>

#include "engine/object/object.h"
#include "engine/script/eval_context.h"
#include "engine/script/eval_value.h"

// Tags are compared without regard to case, and hidden entries cannot be chosen. A value without a
// text form and an unknown word both raise kQdExecErrorBadEnumValue here, so a false result means
// the error has already been thrown. *r_value is then unchanged.
bool QdExecContext::parseEnum(const QdExecEnumTypeInfo &type, QdValueRef value, uint32_t *r_value) {
  QdAutoRef<QdStringRef> text;
  if (convertToString(value, &text)) {
    for (uint32_t i = 0; i < type.count; ++i) {
      const QdExecEnumEntry &entry = type.entries[i];
      if (!entry.hidden &&
          QdStringIsEqualToCString(text, entry.tag, kQdStringOptionCompareCaselessNormalized)) {
        *r_value = entry.value;
        return true;
      }
    }
  }
  throwError(kQdExecErrorBadEnumValue);
  return false;
}

bool QdExecParseSet(QdExecContext &ctx, const QdExecEnumTypeInfo &type, QdValueRef value,
                    uint32_t *r_bits) {
  QdAutoRef<QdStringRef> text;
  if (!ctx.convertToString(value, &text)) return false;
  uint32_t bits = 0;
  uint32_t length = QdStringGetLength(text);
  uint32_t start = 0;
  // For "a,b" the length is 3: the parts are (0,1) and (2,1), then start becomes 4 and the loop
  // ends. Empty text is skipped altogether and gives no bits. Spaces belong to a part, so "a, b"
  // looks for the tag " b".
  while (start <= length && length > 0) {
    uint32_t comma;
    if (!QdStringFirstIndexOfChar(text, ',', start, kQdStringOptionCompareExact, &comma))
      comma = length;
    QdRange part = QdRangeMake(start, comma - start);
    // Tags match exactly, hidden ones too; parts no entry has are ignored.
    for (uint32_t i = 0; i < type.count; ++i) {
      if (QdStringSubstringIsEqualToCString(text, part, type.entries[i].tag,
                                            kQdStringOptionCompareExact)) {
        // An entry's value is a bit position, and shifting a 32-bit one by 32 or more is
        // undefined, so larger values add nothing.
        if (type.entries[i].value < 32) bits |= uint32_t{1} << type.entries[i].value;
        break;
      }
    }
    start = comma + 1;
  }
  *r_bits = bits;
  return true;
}

// The first entry with the number supplies the tag, hidden or not. If no entry has it, the result
// is still true and r_value is untouched, so the caller must set r_value beforehand. Whatever
// r_value held is overwritten without a release.
bool QdExecFormatEnum(QdExecContext &ctx, const QdExecEnumTypeInfo &type, uint32_t value,
                      QdExecValue &r_value) {
  for (uint32_t i = 0; i < type.count; ++i) {
    if (type.entries[i].value != value) continue;
    QdStringRef tag;
    if (!QdStringCreateWithCString(type.entries[i].tag, &tag)) return false;
    r_value.type = kQdExecValueTypeStringRef;
    r_value.payload.bits = 0;
    r_value.payload.stringRef = tag;
    return true;
  }
  return true;
}

bool QdExecFormatSet(QdExecContext &ctx, const QdExecEnumTypeInfo &type, uint32_t bits,
                     QdExecValue &r_value) {
  QdAutoRef<QdListRef> tags;
  if (!QdListCreateWithDelimiterChar(',', &tags)) return false;
  // Tags come out in the order of the table, not in the order they were once written: with a at
  // bit 0 and b at bit 1, the bits 3 give "a,b" even if they were parsed from "b,a".
  for (uint32_t i = 0; i < type.count; ++i) {
    const QdExecEnumEntry &entry = type.entries[i];
    if (entry.value < 32 && (bits & (uint32_t{1} << entry.value)) != 0 &&
        !QdListAppendNativeChars(tags, entry.tag, static_cast<uint32_t>(strlen(entry.tag))))
      return false;
  }
  QdStringRef text;
  if (!QdListCopyAsString(tags, &text)) return false;
  r_value.type = kQdExecValueTypeStringRef;
  r_value.payload.bits = 0;
  r_value.payload.stringRef = text;
  return true;
}

// The element, borrowed; null when the key is absent.
static QdValueRef FetchElement(QdArrayRef array, QdNameRef key, bool case_sensitive) {
  // No reference is taken, so the element is usable only while the array keeps it.
  QdValueRef element;
  return QdArrayFetchValue(array, case_sensitive, key, &element) ? element : nullptr;
}

bool QdExecCopyElementAsBoolean(QdExecContext &ctx, QdArrayRef array, QdNameRef key,
                                bool case_sensitive, bool *r_value) {
  QdValueRef element = FetchElement(array, key, case_sensitive);
  // An absent key and an element that is neither true nor false both return false, and *r_value
  // keeps its content. A caller can thus set a default first, but cannot tell the two cases apart.
  return element != nullptr && QdExecConvertToBool(ctx, element, r_value);
}

bool QdExecContext::copyElementAsString(QdArrayRef array, QdNameRef key, bool case_sensitive,
                                        QdStringRef *r_value) {
  QdValueRef element = FetchElement(array, key, case_sensitive);
  return element != nullptr && convertToString(element, r_value);
}

bool QdExecContext::copyElementAsInt(QdArrayRef array, QdNameRef key, bool case_sensitive,
                                     int32_t *r_value) {
  QdValueRef element = FetchElement(array, key, case_sensitive);
  return element != nullptr && convertToInt(element, r_value);
}

bool QdExecContext::copyElementAsUInt(QdArrayRef array, QdNameRef key, bool case_sensitive,
                                      uint32_t *r_value) {
  QdValueRef element = FetchElement(array, key, case_sensitive);
  return element != nullptr && convertToUInt(element, r_value);
}

bool QdExecContext::copyElementAsEnum(QdArrayRef array, QdNameRef key, bool case_sensitive,
                                      const QdExecEnumTypeInfo &type, uint32_t *r_value) {
  QdValueRef element = FetchElement(array, key, case_sensitive);
  // An absent key returns false quietly, while a present element with an unknown word also throws
  // through parseEnum. Callers that treat false as "not given" must therefore check the context's
  // status too.
  return element != nullptr && parseEnum(type, element, r_value);
}

bool QdExecFormatUInt(uint32_t value, QdStringRef *r_string) {
  return QdStringCreateWithInteger(value, r_string);
}

// The context's number format plays no part here, in line with how QdExecConvertToString writes
// integers.
bool QdExecFormatInt(int32_t value, QdStringRef *r_string) {
  return QdStringCreateWithInteger(value, r_string);
}

bool QdExecFormatColor(QdColor color, QdStringRef *r_string) {
  return QdColorFormat(color, r_string);
}
