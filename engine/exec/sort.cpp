// The sorting engines. Every key is made once per element: numbers as doubles, texts as runs of
// native bytes or UTF-16 units borrowed from the elements or folded into one key buffer, other
// keys as values. The elements then sort through a stable merge of an index permutation; sort
// items carry their keys and are ordered the same way.
#include "engine/exec/sort.h"

#include <string.h>

#include <algorithm>
#include <memory>
#include <numeric>

#include "engine/exec/exec_settings.h"
#include "engine/exec/value_text.h"
#include "engine/script/script.h"
#include "foundation/api/string_key.h"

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

// A text key: native bytes or UTF-16 units, borrowed from a string or from a key buffer, and
// the index of its element. A native key's first eight bytes, read big-endian and padded with
// zeros, order most pairs without reaching the bytes.
struct TextKey {
  const void *chars;
  uint32_t length;
  bool native;
  uint32_t index;
  uint64_t prefix;
};

TextKey MakeTextKey(const void *chars, uint32_t length, bool native) {
  TextKey key{chars, length, native, 0, 0};
  if (native) {
    const uint8_t *bytes = static_cast<const uint8_t *>(chars);
    uint32_t n = std::min(length, 8u);
    for (uint32_t i = 0; i < n; i++) key.prefix |= uint64_t(bytes[i]) << (56 - 8 * i);
  }
  return key;
}

TextKey TextKeyOf(QdStringRef string) {
  uint32_t length = 0;
  bool native = false;
  const void *chars = QdStringGetHeldChars(string, &length, &native);
  return MakeTextKey(chars, length, native);
}

uint64_t BigEndianWordAt(const uint8_t *bytes) {
  uint64_t word;
  memcpy(&word, bytes, sizeof word);
  return __builtin_bswap64(word);
}

// The order QdStringCompareTo gives the two texts under exact options: two native texts byte by
// byte (eight at a time past the prefixes), any other pair as code points through the Unicode
// services.
inline int32_t CompareTextKeys(const TextKey &a, const TextKey &b) {
  if (a.native && b.native) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    uint32_t shorter = std::min(a.length, b.length);
    const uint8_t *x = static_cast<const uint8_t *>(a.chars);
    const uint8_t *y = static_cast<const uint8_t *>(b.chars);
    uint32_t i = 8;
    for (; i + 8 <= shorter; i += 8) {
      uint64_t p = BigEndianWordAt(x + i), q = BigEndianWordAt(y + i);
      if (p != q) return p < q ? -1 : 1;
    }
    for (; i < shorter; i++)
      if (x[i] != y[i]) return int32_t(x[i]) - int32_t(y[i]);
    return int32_t(int64_t(a.length) - int64_t(b.length));
  }
  return QdUnicodeCompare(a.chars, a.length, a.native, b.chars, b.length, b.native,
                          kQdStringOptionCompareExact);
}

// The keys made during one sort, in blocks that never move: the first is small, so that short
// sorts stay small, and each next one twice the last up to a size that long sorts fill few of.
class KeyBuffer {
 public:
  char *take(uint32_t count) {
    if (count > left_) {
      block_size_ = std::min(block_size_ * 2, kLargestBlockSize);
      size_t size = std::max(size_t(count), block_size_);
      blocks_.emplace_back(new char[size]);
      next_ = blocks_.back().get();
      left_ = size;
    }
    char *at = next_;
    next_ += count;
    left_ -= count;
    return at;
  }
  // Gives back the last count bytes taken.
  void untake(uint32_t count) {
    next_ -= count;
    left_ += count;
  }

 private:
  static constexpr size_t kLargestBlockSize = size_t(1) << 18;
  size_t block_size_ = size_t(1) << 11;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char *next_ = nullptr;
  size_t left_ = 0;
};

// The strings made for keys during one sort, released with it.
class HeldValues {
 public:
  HeldValues() = default;
  HeldValues(const HeldValues &) = delete;
  HeldValues &operator=(const HeldValues &) = delete;
  ~HeldValues() {
    for (QdValueRef value : values_) QdValueRelease(value);
  }
  template <typename Ref>
  Ref hold(Ref value) {
    values_.push_back(value);
    return value;
  }

 private:
  std::vector<QdValueRef> values_;
};

TextKey EmptyTextKey() {
  return TextKeyOf(kQdEmptyString);
}

// The key of a value for a sort of values by text: its text folded as QdStringFold folds it
// under the options. Native text folds into the buffer; other text into a folded copy.
TextKey FoldedTextKey(QdValueRef value, QdStringOptions options, KeyBuffer *buffer,
                      HeldValues *held) {
  QdStringRef text = nullptr;
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeString) {
    text = static_cast<QdStringRef>(value);
  } else if (QdExecValueCopyString(value, &text)) {
    held->hold(text);
  } else {
    return EmptyTextKey();
  }
  TextKey key = TextKeyOf(text);
  if (options != kQdStringOptionCompareCaseless &&
      options != kQdStringOptionCompareCaselessNormalized)
    return key;
  if (key.native) {
    char *folded = buffer->take(key.length);
    if (QdStringFoldNativeChars(static_cast<const char *>(key.chars), key.length, options, folded))
      return MakeTextKey(folded, key.length, true);
    buffer->untake(key.length);
  }
  QdStringRef folded = nullptr;
  if (!QdStringMutableCopy(text, &folded) || !QdStringFold(folded, options)) {
    QdValueRelease(folded);
    return EmptyTextKey();
  }
  return TextKeyOf(held->hold(folded));
}

// The key QdExecStringsAddSortKey gives a text element (null when its key expression failed):
// the text, lowercased when the sort ignores case.
TextKey LoweredTextKey(QdValueRef element, QdStringOptions options, KeyBuffer *buffer,
                       HeldValues *held) {
  QdStringRef text = nullptr;
  if (element == nullptr || !QdExecValueCopyString(element, &text)) return EmptyTextKey();
  TextKey key = TextKeyOf(held->hold(text));
  if ((options & kQdStringOptionCompareCaseless) == 0) return key;
  if (key.native) {
    char *lowered = buffer->take(key.length);
    QdStringLowercaseNativeChars(static_cast<const char *>(key.chars), key.length, lowered);
    return MakeTextKey(lowered, key.length, true);
  }
  QdStringRef lowered = nullptr;
  if (!QdStringMutableCopy(text, &lowered) || !QdStringLowercase(lowered, nullptr)) {
    QdValueRelease(lowered);
    return EmptyTextKey();
  }
  return TextKeyOf(held->hold(lowered));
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
// The descending order takes the left element when it is at least the right one.
template <typename Ascending>
struct Descending {
  Ascending ascending;
  bool operator()(uint32_t a, uint32_t b) const { return ascending(b, a); }
};

// The recursive merge: the left element goes first when first(left, right) holds, so equal
// keys keep their order.
template <typename T, typename First>
void MergeSort(T *elements, uint32_t count, T *scratch, const First &first) {
  if (count < 2) return;
  uint32_t half = count / 2;
  MergeSort(elements, half, scratch, first);
  MergeSort(elements + half, count - half, scratch, first);
  uint32_t l = 0, r = half, o = 0;
  while (l < half && r < count)
    scratch[o++] = first(elements[l], elements[r]) ? elements[l++] : elements[r++];
  while (l < half) scratch[o++] = elements[l++];
  while (r < count) scratch[o++] = elements[r++];
  std::copy(scratch, scratch + o, elements);
}

// Sorts text keys themselves, which keeps each comparison's bytes close to hand, and writes
// their indices in order. Descending, `reversed` compares the right key with the left one as
// the index sorts' Descending does; otherwise a left key at least the right one goes first.
void SortTextKeys(std::vector<TextKey> *keys, bool descending, bool reversed,
                  std::vector<uint32_t> *r_order) {
  uint32_t n = uint32_t(keys->size());
  for (uint32_t i = 0; i < n; i++) (*keys)[i].index = i;
  std::vector<TextKey> scratch(n);
  if (!descending) {
    MergeSort(keys->data(), n, scratch.data(),
              [](const TextKey &a, const TextKey &b) { return CompareTextKeys(a, b) <= 0; });
  } else if (reversed) {
    MergeSort(keys->data(), n, scratch.data(),
              [](const TextKey &a, const TextKey &b) { return CompareTextKeys(b, a) <= 0; });
  } else {
    MergeSort(keys->data(), n, scratch.data(),
              [](const TextKey &a, const TextKey &b) { return CompareTextKeys(a, b) >= 0; });
  }
  r_order->resize(n);
  for (uint32_t i = 0; i < n; i++) (*r_order)[i] = (*keys)[i].index;
}

template <typename Ascending>
void SortDirected(std::vector<uint32_t> *indices, bool ascending, const Ascending &compare) {
  std::vector<uint32_t> scratch(indices->size());
  uint32_t n = static_cast<uint32_t>(indices->size());
  if (ascending) {
    MergeSort(indices->data(), n, scratch.data(), compare);
  } else {
    MergeSort(indices->data(), n, scratch.data(), Descending<Ascending>{compare});
  }
}

// The order of sort items: compare(a, b) is negative, zero or positive as a's key sorts before,
// with or after b's; a left key goes first when it is at most the right one ascending and at
// least the right one descending.
template <typename Compare>
void SortByComparison(std::vector<uint32_t> *order, bool descending, const Compare &compare) {
  std::vector<uint32_t> scratch(order->size());
  uint32_t n = static_cast<uint32_t>(order->size());
  if (descending) {
    MergeSort(order->data(), n, scratch.data(),
              [&](uint32_t a, uint32_t b) { return compare(a, b) >= 0; });
  } else {
    MergeSort(order->data(), n, scratch.data(),
              [&](uint32_t a, uint32_t b) { return compare(a, b) <= 0; });
  }
}

int32_t CompareNumbers(double x, double y) {
  return x < y ? -1 : x > y ? 1 : 0;
}

std::vector<uint32_t> Identity(uint32_t count) {
  std::vector<uint32_t> indices(count);
  std::iota(indices.begin(), indices.end(), 0u);
  return indices;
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
  HeldValues held;
  std::vector<QdValueRef> sources;
  const QdValueRef *values = elements;
  if (key != nullptr) {
    sources.resize(count);
    for (uint32_t i = 0; i < count; i++) {
      QdValueRef made = nullptr;
      sources[i] =
          held.hold(EvaluateKey(*key, elements[i], &made) ? made : QdValueRetain(elements[i]));
    }
    values = sources.data();
  }
  std::vector<uint32_t> indices = Identity(count);
  bool ascending = direction == kQdSortAscending;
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
              QdUnicodeCreateSortKey(gSystemLocale, collation, units, length, &bytes,
                                     &byte_count)) {
            if (!QdDataCreateWithBytes(bytes, byte_count, &key)) key = nullptr;
            QdMemoryDeallocate(bytes);
          }
          QdMemoryDeallocate(units);
        }
        if (key == nullptr) key = static_cast<QdDataRef>(QdValueRetain(kQdEmptyData));
        keys[i] = held.hold(key);
      }
      SortDirected(&indices, ascending, DataKeys{keys.data()});
      break;
    }
    default: {
      KeyBuffer buffer;
      std::vector<TextKey> keys(count);
      for (uint32_t i = 0; i < count; i++)
        keys[i] = FoldedTextKey(values[i], options, &buffer, &held);
      SortTextKeys(&keys, !ascending, true, &indices);
      break;
    }
  }
  r_sorted->resize(count);
  for (uint32_t i = 0; i < count; i++) (*r_sorted)[i] = elements[indices[i]];
}

namespace {

// The value a sort item's key is made from: the element, or its key expression's value (null
// when the evaluation fails), held by `held`.
QdValueRef ItemKeySource(QdValueRef element, const QdSortKeyExpression *expression,
                         HeldValues *held) {
  if (expression == nullptr) return element;
  QdValueRef made = nullptr;
  return EvaluateKey(*expression, element, &made) ? held->hold(made) : nullptr;
}

double ItemNumberKey(const QdDateTimeSettings &dates, uint32_t type, QdValueRef source) {
  return source == nullptr        ? kQdSortFailureKey
         : type == kQdSortNumeric ? QdExecStringsNumericSortKey(source)
                                  : DateTimeKey(dates, source);
}

// The type sort items of the type compare by: keys made for any type other than binary,
// numeric, date-time and international are strings.
uint32_t ItemCompareType(uint32_t type) {
  if (type != kQdSortBinary && type != kQdSortNumeric && type != kQdSortDateTime &&
      type != kQdSortInternational)
    return kQdSortText;
  return type;
}

}  // namespace

void QdExecStringsAddSortKey(QdStringOptions options, const QdDateTimeSettings &dates,
                             QdSortItem *items, uint32_t *x_count, uint32_t type,
                             QdValueRef element, const QdSortKeyExpression *expression) {
  HeldValues held;
  element = ItemKeySource(element, expression, &held);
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
      QdNumberRef made = nullptr;
      if (QdNumberCreateWithReal(ItemNumberKey(dates, type, element), &made)) key = made;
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

void QdExecStringsSortItems(QdSortItem *items, uint32_t count, uint32_t direction, uint32_t type,
                            QdStringOptions options) {
  if (count < 2) return;
  std::vector<uint32_t> order = Identity(count);
  bool descending = direction == kQdSortDescending;
  switch (ItemCompareType(type)) {
    case kQdSortText: {
      std::vector<TextKey> keys(count);
      for (uint32_t i = 0; i < count; i++)
        keys[i] = TextKeyOf(static_cast<QdStringRef>(items[i].key));
      SortTextKeys(&keys, descending, false, &order);
      break;
    }
    case kQdSortBinary:
      SortByComparison(&order, descending, [&](uint32_t a, uint32_t b) {
        return QdDataCompareTo(static_cast<QdDataRef>(items[a].key),
                               static_cast<QdDataRef>(items[b].key));
      });
      break;
    case kQdSortInternational: {
      uint32_t collation = QdUnicodeCollateOptionsFromCompareOptions(options);
      std::vector<const char16_t *> units(count);
      std::vector<uint32_t> lengths(count);
      for (uint32_t i = 0; i < count; i++) {
        QdStringRef key = static_cast<QdStringRef>(items[i].key);
        units[i] = QdStringGetCharPtr(key);
        lengths[i] = QdStringGetLength(key);
      }
      SortByComparison(&order, descending, [&](uint32_t a, uint32_t b) {
        return QdUnicodeCollate(gSystemLocale, collation, units[a], lengths[a], units[b],
                                lengths[b]);
      });
      break;
    }
    default: {
      std::vector<double> keys(count);
      for (uint32_t i = 0; i < count; i++)
        keys[i] = QdNumberFetchAsReal(static_cast<QdNumberRef>(items[i].key));
      SortByComparison(&order, descending,
                       [&](uint32_t a, uint32_t b) { return CompareNumbers(keys[a], keys[b]); });
      break;
    }
  }
  // The items move through the copy, which borrows their keys, so nothing is retained.
  std::vector<QdSortItem> unsorted(items, items + count);
  for (uint32_t i = 0; i < count; i++) items[i] = unsorted[order[i]];
}

void QdExecStringsSortItemOrder(QdStringOptions options, const QdDateTimeSettings &dates,
                                uint32_t direction, uint32_t type, const QdValueRef *elements,
                                uint32_t count, std::vector<uint32_t> *r_order,
                                const QdSortKeyExpression *expression) {
  bool descending = direction == kQdSortDescending;
  uint32_t compare_type = ItemCompareType(type);
  if (compare_type == kQdSortBinary || compare_type == kQdSortInternational) {
    // Their keys are values compared as the sort items compare them.
    std::vector<QdSortItem> items(count);
    uint32_t made = 0;
    for (uint32_t i = 0; i < count; i++) {
      QdExecStringsAddSortKey(options, dates, items.data(), &made, type, elements[i], expression);
      items[i].payload = i;
    }
    QdExecStringsSortItems(items.data(), count, direction, type, options);
    r_order->resize(count);
    for (uint32_t i = 0; i < count; i++) {
      (*r_order)[i] = uint32_t(items[i].payload);
      QdValueRelease(items[i].key);
    }
    return;
  }
  HeldValues held;
  *r_order = Identity(count);
  if (compare_type == kQdSortText) {
    KeyBuffer buffer;
    std::vector<TextKey> keys(count);
    for (uint32_t i = 0; i < count; i++)
      keys[i] =
          LoweredTextKey(ItemKeySource(elements[i], expression, &held), options, &buffer, &held);
    SortTextKeys(&keys, descending, false, r_order);
    return;
  }
  std::vector<double> keys(count);
  for (uint32_t i = 0; i < count; i++)
    keys[i] = ItemNumberKey(dates, compare_type, ItemKeySource(elements[i], expression, &held));
  SortByComparison(r_order, descending,
                   [&](uint32_t a, uint32_t b) { return CompareNumbers(keys[a], keys[b]); });
}
