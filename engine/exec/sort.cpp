// The sorting engines. Values sort through an index permutation over keys made once per
// element; sort items carry their keys and are merged directly.
#include "engine/exec/sort.h"

#include <algorithm>

#include "engine/exec/exec_settings.h"
#include "engine/exec/value_text.h"
#include "engine/script/script.h"

namespace {

bool IsEmptyValue(QdValueRef value) {
  switch (QdValueGetTypeCode(value)) {
    case kQdValueTypeCodeNull:
      return true;
    case kQdValueTypeCodeString:
      return QdStringIsEmpty(static_cast<QdStringRef>(value));
    case kQdValueTypeCodeData:
      return QdDataIsEmpty(static_cast<QdDataRef>(value));
    default:
      return false;
  }
}

// The longest run of digits, signs and points after leading white space, read as a number.
bool LeadingNumber(QdValueRef value, double *r_number) {
  QdAutoRef<QdStringRef> text;
  if (!QdExecValueCopyString(value, &text)) return false;
  uint32_t length = QdStringGetLength(text);
  uint32_t i = 0;
  while (i < length && QdUnicodeIsWhitespace(QdStringGetCodepointAtIndex(text, i))) {
    i += QdStringGetCodepointAtIndex(text, i) > 0xFFFF ? 2 : 1;
  }
  uint32_t start = i;
  while (i < length) {
    char16_t c = QdStringGetCharAtIndex(text, i);
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) break;
    i++;
  }
  if (i == start) return false;
  QdAutoRef<QdStringRef> run;
  return QdStringCopySubstring(text, QdRangeMake(start, i - start), &run) &&
         QdTypeConvertStringToReal(run, r_number, false);
}

double DateTimeKey(const QdDateTimeSettings &dates, QdValueRef value) {
  QdDateTime when = {};
  double seconds = 0;
  if (!QdExecDateTimeParse(dates, value, 0, 0, &when) || !QdDateTimeToSeconds(when, &seconds)) {
    return kQdSortFailureKey;
  }
  return seconds;
}

// Keys of one kind, compared by index.
struct NumberKeys {
  const double *keys;
  bool operator()(uint32_t a, uint32_t b) const { return keys[a] <= keys[b]; }
};
struct DataKeys {
  const QdDataRef *keys;
  bool operator()(uint32_t a, uint32_t b) const { return QdDataCompareTo(keys[a], keys[b]) <= 0; }
};
struct StringKeys {
  const QdStringRef *keys;
  bool operator()(uint32_t a, uint32_t b) const {
    return QdStringCompareTo(keys[a], keys[b], kQdStringOptionCompareExact) <= 0;
  }
};
// The descending order takes the left element when it is at least the right one.
template <typename Ascending>
struct Descending {
  Ascending ascending;
  bool operator()(uint32_t a, uint32_t b) const { return ascending(b, a); }
};

// The recursive merge of an index permutation: the left element goes first when
// first_goes_first(left, right) holds, so equal keys keep their order.
template <typename Compare>
void SortIndices(uint32_t *indices, uint32_t count, uint32_t *scratch, const Compare &first) {
  if (count < 2) return;
  uint32_t half = count / 2;
  SortIndices(indices, half, scratch, first);
  SortIndices(indices + half, count - half, scratch, first);
  uint32_t l = 0, r = half, o = 0;
  while (l < half && r < count)
    scratch[o++] = first(indices[l], indices[r]) ? indices[l++] : indices[r++];
  while (l < half) scratch[o++] = indices[l++];
  while (r < count) scratch[o++] = indices[r++];
  std::copy(scratch, scratch + o, indices);
}

template <typename Ascending>
void SortDirected(std::vector<uint32_t> *indices, bool ascending, const Ascending &compare) {
  std::vector<uint32_t> scratch(indices->size());
  uint32_t n = static_cast<uint32_t>(indices->size());
  if (ascending) {
    SortIndices(indices->data(), n, scratch.data(), compare);
  } else {
    SortIndices(indices->data(), n, scratch.data(), Descending<Ascending>{compare});
  }
}

}  // namespace

double QdExecStringsNumericSortKey(QdValueRef value) {
  if (IsEmptyValue(value)) return kQdSortFailureKey;
  double number = 0;
  if (QdExecValueToDouble(value, &number)) return number;
  if (LeadingNumber(value, &number)) return number;
  return kQdSortFailureKey;
}

namespace {

// The key expression's value for the element, under the error lock; false when it fails.
bool EvaluateKey(const QdSortKeyExpression &key, QdValueRef element, QdValueRef *r_key) {
  gErrorLock++;
  bool ok = key.evaluate(key.context, element, r_key);
  gErrorLock--;
  return ok;
}

}  // namespace

void QdExecStringsSortValues(QdStringOptions options, const QdDateTimeSettings &dates,
                             uint32_t direction, uint32_t type, const QdValueRef *elements,
                             uint32_t count, std::vector<QdValueRef> *r_sorted,
                             const QdSortKeyExpression *key) {
  if (count == 0 || type < kQdSortText || type > kQdSortDateTime) return;
  // The key sources: the elements themselves, or the key expression's values (the element
  // where it fails), released at the end.
  std::vector<QdValueRef> sources;
  const QdValueRef *values = elements;
  if (key != nullptr) {
    sources.resize(count);
    for (uint32_t i = 0; i < count; i++) {
      QdValueRef made = nullptr;
      sources[i] = EvaluateKey(*key, elements[i], &made) ? made : QdValueRetain(elements[i]);
    }
    values = sources.data();
  }
  std::vector<uint32_t> indices(count);
  for (uint32_t i = 0; i < count; i++) indices[i] = i;
  bool ascending = direction == kQdSortAscending;
  std::vector<QdValueRef> owned;  // keys made here, released at the end
  switch (type) {
    case kQdSortNumeric:
    case kQdSortDateTime: {
      std::vector<double> keys(count);
      for (uint32_t i = 0; i < count; i++) {
        keys[i] = type == kQdSortNumeric ? QdExecStringsNumericSortKey(values[i])
                                         : DateTimeKey(dates, values[i]);
      }
      SortDirected(&indices, ascending, NumberKeys{keys.data()});
      break;
    }
    case kQdSortBinary:
    case kQdSortInternational: {
      std::vector<QdDataRef> keys(count);
      uint32_t collation = QdUnicodeCollateOptionsFromCompareOptions(options);
      for (uint32_t i = 0; i < count; i++) {
        QdDataRef key = nullptr;
        if (type == kQdSortBinary) {
          if (!QdExecValueCopyData(values[i], &key)) key = nullptr;
        } else {
          QdAutoRef<QdStringRef> text;
          char16_t *units = nullptr;
          uint32_t length = 0;
          uint8_t *bytes = nullptr;
          uint32_t byte_count = 0;
          if (QdExecValueCopyString(values[i], &text) &&
              QdStringConvertToUnicode(text, &units, &length) &&
              QdUnicodeCreateSortKey(gSystemLocale, collation, units, length, &bytes, &byte_count)) {
            if (!QdDataCreateWithBytes(bytes, byte_count, &key)) key = nullptr;
            QdMemoryDeallocate(bytes);
          }
          QdMemoryDeallocate(units);
        }
        if (key == nullptr) key = static_cast<QdDataRef>(QdValueRetain(kQdEmptyData));
        keys[i] = key;
        owned.push_back(key);
      }
      SortDirected(&indices, ascending, DataKeys{keys.data()});
      break;
    }
    default: {
      std::vector<QdStringRef> keys(count);
      for (uint32_t i = 0; i < count; i++) {
        QdStringRef key = nullptr;
        bool is_string = QdValueGetTypeCode(values[i]) == kQdValueTypeCodeString;
        if (options == kQdStringOptionCompareExact && is_string) {
          // Text keys that need no folding are the values themselves.
          keys[i] = static_cast<QdStringRef>(values[i]);
          continue;
        }
        QdAutoRef<QdStringRef> text;
        if (QdExecValueCopyString(values[i], &text)) {
          if (options == kQdStringOptionCompareExact) {
            key = text.take();
          } else if (!QdStringMutableCopy(text, &key) || !QdStringFold(key, options)) {
            QdValueRelease(key);
            key = nullptr;
          }
        }
        if (key == nullptr) key = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
        keys[i] = key;
        owned.push_back(key);
      }
      SortDirected(&indices, ascending, StringKeys{keys.data()});
      break;
    }
  }
  for (QdValueRef made : owned) QdValueRelease(made);
  for (QdValueRef source : sources) QdValueRelease(source);
  r_sorted->resize(count);
  for (uint32_t i = 0; i < count; i++) (*r_sorted)[i] = elements[indices[i]];
}

void QdExecStringsAddSortKey(QdStringOptions options, const QdDateTimeSettings &dates,
                             QdSortItem *items, uint32_t *x_count, uint32_t type,
                             QdValueRef element, const QdSortKeyExpression *expression) {
  QdAutoRef<QdValueRef> source = QdAutoRef<QdValueRef>::Retained(element);
  if (expression != nullptr) {
    QdValueRef made = nullptr;
    // A failed evaluation leaves no source: the key becomes the type's failure key.
    source.reset(EvaluateKey(*expression, element, &made) ? made : nullptr);
  }
  element = source.get();
  QdValueRef key = nullptr;
  switch (type) {
    case kQdSortBinary: {
      QdDataRef data = nullptr;
      key = element != nullptr && QdExecValueCopyData(element, &data) ? data
                                                                      : QdValueRetain(kQdEmptyData);
      break;
    }
    case kQdSortNumeric:
    case kQdSortDateTime: {
      double number = element == nullptr       ? kQdSortFailureKey
                      : type == kQdSortNumeric ? QdExecStringsNumericSortKey(element)
                                               : DateTimeKey(dates, element);
      QdNumberRef made = nullptr;
      if (QdNumberCreateWithReal(number, &made)) key = made;
      break;
    }
    default: {
      QdAutoRef<QdStringRef> text;
      QdStringRef lowered = nullptr;
      if (element != nullptr && QdExecValueCopyString(element, &text)) {
        if ((options & kQdStringOptionCompareCaseless) == 0) {
          lowered = text.take();
        } else if (!QdStringMutableCopy(text, &lowered) || !QdStringLowercase(lowered, nullptr)) {
          QdValueRelease(lowered);
          lowered = nullptr;
        }
      }
      key = lowered;
      break;
    }
  }
  if (key == nullptr) key = QdValueRetain(kQdEmptyString);
  items[*x_count].key = key;
  (*x_count)++;
}

namespace {

int32_t CompareItemKeys(QdValueRef a, QdValueRef b, uint32_t type, uint32_t collation) {
  switch (type) {
    case kQdSortText:
      return QdStringCompareTo(static_cast<QdStringRef>(a), static_cast<QdStringRef>(b), 0);
    case kQdSortBinary:
      return QdDataCompareTo(static_cast<QdDataRef>(a), static_cast<QdDataRef>(b));
    case kQdSortInternational: {
      QdStringRef sa = static_cast<QdStringRef>(a);
      QdStringRef sb = static_cast<QdStringRef>(b);
      return QdUnicodeCollate(gSystemLocale, collation, QdStringGetCharPtr(sa), QdStringGetLength(sa),
                              QdStringGetCharPtr(sb), QdStringGetLength(sb));
    }
    default: {
      double x = QdNumberFetchAsReal(static_cast<QdNumberRef>(a));
      double y = QdNumberFetchAsReal(static_cast<QdNumberRef>(b));
      return x < y ? -1 : x > y ? 1 : 0;
    }
  }
}

void MergeSort(QdSortItem *items, uint32_t count, QdSortItem *scratch, uint32_t type,
               bool descending, uint32_t collation) {
  if (count < 2) return;
  uint32_t half = count / 2;
  MergeSort(items, half, scratch, type, descending, collation);
  MergeSort(items + half, count - half, scratch, type, descending, collation);
  uint32_t l = 0, r = half, o = 0;
  while (l < half && r < count) {
    int32_t c = CompareItemKeys(items[l].key, items[r].key, type, collation);
    scratch[o++] = (descending ? c >= 0 : c <= 0) ? items[l++] : items[r++];
  }
  while (l < half) scratch[o++] = items[l++];
  while (r < count) scratch[o++] = items[r++];
  std::copy(scratch, scratch + o, items);
}

}  // namespace

void QdExecStringsSortItems(QdSortItem *items, uint32_t count, uint32_t direction, uint32_t type,
                            QdStringOptions options) {
  if (count < 2) return;
  // The scratch array borrows the keys while items move through it, so nothing is retained.
  std::vector<QdSortItem> scratch(count);
  // Keys made for any type other than binary, numeric and date-time are strings.
  uint32_t compare_type = type;
  if (type != kQdSortBinary && type != kQdSortNumeric && type != kQdSortDateTime &&
      type != kQdSortInternational) {
    compare_type = kQdSortText;
  }
  MergeSort(items, count, scratch.data(), compare_type, direction == kQdSortDescending,
            QdUnicodeCollateOptionsFromCompareOptions(options));
}
