// Lists: appending element texts with the delimiter between them, copies, and the value-core
// steps of type code 7. The text is an ordinary mutable string, made on the first append.
#include "foundation/list.h"

#include <assert.h>

#include "foundation/api/error.h"
#include "foundation/api/name.h"
#include "foundation/api/string.h"
#include "foundation/api/string_compare.h"
#include "foundation/api/string_edit.h"
#include "foundation/api/string_format.h"

QdListRef kQdEmptyList = nullptr;

namespace {

bool IsMutable(const __QdList *list) {
  return (list->flags & kQdListFlagIsMutable) != 0;
}

// The text so far, or the empty string when nothing was appended (borrowed).
QdStringRef TextOf(const __QdList *list) {
  return list->text != nullptr ? list->text : kQdEmptyString;
}

// Takes over the reference to the delimiter.
bool CreateRecord(uint32_t flags, QdStringRef delimiter, __QdList **r_list) {
  QdValueRef value;
  if (!QdValueCreateRaw(kQdValueTypeCodeList, sizeof(__QdList), &value)) return false;
  __QdList *list = static_cast<__QdList *>(value);
  list->flags |= flags;
  list->delimiter = delimiter;
  *r_list = list;
  return true;
}

// The text a value adds to a list, as a new reference.
bool CopyElementText(__QdList *list, QdValueRef value, QdStringRef *r_text) {
  QdValueRef text;
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeBoolean:
      text = value == kQdTrue ? kQdTrueString : kQdFalseString;
      break;
    case kQdValueTypeCodeName:
      text = QdNameGetString(static_cast<QdNameRef>(value));
      if (text == nullptr) return false;
      break;
    case kQdValueTypeCodeString:
      text = value;
      break;
    case kQdValueTypeCodeList:
      // A list appended to itself reads a copy, since the append changes the text it reads.
      if (value == list && list->text != nullptr) return QdStringCopy(list->text, r_text);
      text = TextOf(static_cast<__QdList *>(value));
      break;
    default:
      return QdStringFormat(r_text, "%@", value);
  }
  *r_text = static_cast<QdStringRef>(QdValueRetain(text));
  return true;
}

// Adds one element's text, after the delimiter unless it is the first element.
bool AppendText(__QdList *list, QdStringRef element) {
  assert(IsMutable(list));
  bool had_text = list->text != nullptr;
  if (!had_text && !QdStringCreateMutable(0, &list->text)) return false;
  if (had_text && !QdStringAppend(list->text, list->delimiter)) return false;
  return QdStringAppend(list->text, element);
}

void Finalize(QdValueRef value) {
  __QdList *list = static_cast<__QdList *>(value);
  QdValueRelease(list->delimiter);
  QdValueRelease(list->text);
}

bool CopyStep(QdValueRef value, bool release, QdValueRef *r_copy) {
  QdListRef list = static_cast<QdListRef>(value);
  QdListRef *r_list = reinterpret_cast<QdListRef *>(r_copy);
  return release ? QdListCopyAndRelease(list, r_list) : QdListCopy(list, r_list);
}

// Delimiters take no part: two lists with the same text are equal.
bool IsEqualStep(QdValueRef left, QdValueRef right) {
  return QdStringIsEqualTo(TextOf(static_cast<__QdList *>(left)),
                           TextOf(static_cast<__QdList *>(right)), kQdStringOptionCompareExact);
}

uint32_t HashStep(QdValueRef value) {
  return QdStringHash(TextOf(static_cast<__QdList *>(value)), kQdStringOptionCompareExact);
}

bool DescribeStep(QdValueRef value, QdStringRef *r_description) {
  return QdListCopyAsString(static_cast<QdListRef>(value), r_description);
}

const QdValueTypeOps kListTypeOps = {Finalize, CopyStep, IsEqualStep, HashStep, DescribeStep};

}  // namespace

extern "C" {

bool QdListCreateWithDelimiterChar(char delimiter, QdListRef *r_list) {
  QdStringRef string;
  if (!QdStringCreateWithNativeChars(&delimiter, 1, &string)) return false;
  if (!CreateRecord(kQdListFlagIsMutable, string, r_list)) {
    QdValueRelease(string);
    return false;
  }
  return true;
}

// The delimiter is copied, so that changing a mutable delimiter string later leaves the list
// alone; an immutable one is just retained.
bool QdListCreateWithDelimiter(QdStringRef delimiter, QdListRef *r_list) {
  QdStringRef string;
  if (!QdStringCopy(delimiter, &string)) return false;
  if (!CreateRecord(kQdListFlagIsMutable, string, r_list)) {
    QdValueRelease(string);
    return false;
  }
  return true;
}

// The element's text is found before the list's text is made, so that an element whose text
// cannot be made leaves an empty list empty.
bool QdListAppend(QdListRef list, QdValueRef value) {
  QdStringRef text;
  if (!CopyElementText(list, value, &text)) return false;
  bool ok = AppendText(list, text);
  QdValueRelease(text);
  return ok;
}

bool QdListAppendNativeChars(QdListRef list, const char *chars, uint32_t count) {
  QdStringRef text;
  if (!QdStringCreateWithNativeChars(chars, count, &text)) return false;
  bool ok = AppendText(list, text);
  QdValueRelease(text);
  return ok;
}

bool QdListAppendFormat(QdListRef list, const char *format, ...) {
  va_list args;
  va_start(args, format);
  QdStringRef text;
  bool formatted = QdStringFormatV(&text, format, args);
  va_end(args);
  if (!formatted) return false;
  bool ok = AppendText(list, text);
  QdValueRelease(text);
  return ok;
}

bool QdListAppendSubstring(QdListRef list, QdStringRef string, QdRange range) {
  return QdListAppendFormat(list, "%*@", &range, string);
}

bool QdListCopy(QdListRef list, QdListRef *r_copy) {
  if (!IsMutable(list)) {
    *r_copy = static_cast<QdListRef>(QdValueRetain(list));
    return true;
  }
  QdStringRef text = nullptr;
  if (list->text != nullptr && !QdStringCopy(list->text, &text)) return false;
  __QdList *copy;
  if (!CreateRecord(0, static_cast<QdStringRef>(QdValueRetain(list->delimiter)), &copy)) {
    QdValueRelease(list->delimiter);
    QdValueRelease(text);
    return false;
  }
  copy->text = text;
  *r_copy = copy;
  return true;
}

bool QdListCopyAndRelease(QdListRef list, QdListRef *r_copy) {
  if (!IsMutable(list)) {
    *r_copy = list;
    return true;
  }
  if (QdValueGetRetainCount(list) == 1) {
    if (list->text != nullptr) {
      QdStringRef text;
      if (!QdStringCopyAndRelease(list->text, &text)) return false;
      list->text = text;
    }
    list->flags &= ~kQdListFlagIsMutable;
    *r_copy = list;
    return true;
  }
  if (!QdListCopy(list, r_copy)) return false;
  QdValueRelease(list);
  return true;
}

bool QdListCopyAsString(QdListRef list, QdStringRef *r_string) {
  if (list->text == nullptr) {
    *r_string = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return true;
  }
  return QdStringCopy(list->text, r_string);
}

bool QdListCopyAsStringAndRelease(QdListRef list, QdStringRef *r_string) {
  if (!QdListCopyAsString(list, r_string)) return false;
  QdValueRelease(list);
  return true;
}

bool QdListIsEmpty(QdListRef list) {
  return list->text == nullptr;
}

// The empty list lives as long as the process: it is made once, the first time the
// foundation starts, and a later start-up finds it still in place.
bool QdListInitialize(void) {
  QdValueRegisterTypeOps(kQdValueTypeCodeList, &kListTypeOps);
  if (kQdEmptyList != nullptr) return true;
  QdListRef list;
  if (!QdListCreateWithDelimiterChar('\n', &list)) return false;
  list->flags &= ~kQdListFlagIsMutable;
  kQdEmptyList = list;
  return true;
}

// Nothing to do: the empty list is never released, so code that still runs during shutdown
// can use it.
void QdListFinalize(void) {}

}  // extern "C"
