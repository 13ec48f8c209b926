// String splitting and delimited regions. Every delimiter is found with the forward search of
// the comparison module, which takes byte loops when the texts are native and reports the
// matched length in the text's units when case or canonical form are ignored.
#include "foundation/api/string_split.h"

#include <string.h>

#include <algorithm>

#include "foundation/api/array.h"
#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/proper_list.h"
#include "foundation/api/string.h"
#include "foundation/api/text_codec.h"
#include "foundation/array.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"

namespace {

inline uint32_t EndOf(QdRange range) {
  return range.offset + range.length;
}

inline QdRange Between(uint32_t start, uint32_t end) {
  return QdRangeMake(start, end - start);
}

// The first occurrence of the needle in [start, end).
bool FindIn(QdStringRef string, uint32_t start, uint32_t end, QdStringRef needle,
            QdStringOptions options, QdRange *r_found) {
  return start < end && QdStringFind(string, Between(start, end), needle, options, r_found);
}

// Where the search resumes after an occurrence; an occurrence always moves it on.
inline uint32_t After(QdRange found) {
  return found.offset + std::max<uint32_t>(found.length, 1);
}

// The unit a one-unit delimiter is searched for exactly, as the forward search does for every
// unit below "A" and for any unit under the exact options; false for any other delimiter.
bool ExactDelimiterUnit(QdTextRun wanted, QdStringOptions options, char16_t *r_unit) {
  if (wanted.length != 1) return false;
  char16_t unit = wanted.native ? QdUnicodeMapFromNative(*static_cast<const char *>(wanted.chars))
                                : wanted.units()[0];
  if (unit >= 0x41 && options != kQdStringOptionCompareExact) return false;
  *r_unit = unit;
  return true;
}

// Where the n-th occurrence of the unit lies in [start, end) of the run (memchr over native
// bytes, a unit scan the compiler vectorises over UTF-16); false when there are fewer. A unit
// with no native form never occurs in native text.
bool FindNthUnit(QdTextRun run, uint32_t start, uint32_t end, char16_t unit, uint32_t n,
                 uint32_t *r_offset) {
  if (run.native) {
    char byte;
    if (!QdUnicodeCharMapToNative(unit, &byte)) return false;
    const char *base = static_cast<const char *>(run.chars);
    const char *cursor = base + start;
    const char *stop = base + end;
    while (cursor < stop) {
      const void *hit = memchr(cursor, byte, size_t(stop - cursor));
      if (hit == nullptr) return false;
      cursor = static_cast<const char *>(hit);
      if (--n == 0) {
        *r_offset = uint32_t(cursor - base);
        return true;
      }
      ++cursor;
    }
    return false;
  }
  const char16_t *units = run.units();
  for (uint32_t at = start; at < end; ++at) {
    if (units[at] == unit && --n == 0) {
      *r_offset = at;
      return true;
    }
  }
  return false;
}

// The n-th (n >= 1) delimiter occurrence in [start, end); false when there are fewer.
bool FindNth(QdStringRef string, uint32_t start, uint32_t end, QdStringRef delimiter, uint32_t n,
             QdStringOptions options, QdRange *r_found) {
  char16_t unit;
  if (delimiter != nullptr && ExactDelimiterUnit(QdStringGetTextRun(delimiter), options, &unit)) {
    uint32_t offset;
    if (!FindNthUnit(QdStringGetTextRun(string), start, end, unit, n, &offset)) return false;
    *r_found = QdRangeMake(offset, 1);
    return true;
  }
  QdRange found;
  for (uint32_t i = 0; i < n; ++i) {
    if (!FindIn(string, start, end, delimiter, options, &found)) return false;
    start = After(found);
  }
  *r_found = found;
  return true;
}

// Byte searches in native text for native delimiters, caseless through the fold table for the
// caseless options: what the general search does for native texts, without its set-up for
// every chunk.
class NativeFinder {
 public:
  NativeFinder(const __QdString *text, QdStringOptions options)
      : bytes_(reinterpret_cast<const uint8_t *>(text->native)),
        tables_(QdStringOptionsAreCaseless(options) ? &QdNativeFoldTablesGet() : nullptr) {}

  // The first occurrence of the native needle wholly inside [start, end).
  bool Find(uint32_t start, uint32_t end, const __QdString *needle, QdRange *r_found) const {
    uint32_t count = needle->length;
    if (count == 0 || start >= end || end - start < count) return false;
    const uint8_t *text = bytes_ + start;
    const uint8_t *wanted = reinterpret_cast<const uint8_t *>(needle->native);
    uint32_t span = end - start;
    const void *hit = nullptr;
    if (count == 1 && (tables_ == nullptr || !tables_->cased[wanted[0]])) {
      hit = memchr(text, wanted[0], span);
    } else if (tables_ == nullptr) {
      hit = memmem(text, span, wanted, count);
    } else {
      const uint8_t *fold = tables_->fold;
      for (uint32_t at = 0; at + count <= span && hit == nullptr; ++at) {
        uint32_t j = 0;
        while (j < count && fold[text[at + j]] == fold[wanted[j]]) ++j;
        if (j == count) hit = text + at;
      }
    }
    if (hit == nullptr) return false;
    *r_found = QdRangeMake(uint32_t(static_cast<const uint8_t *>(hit) - bytes_), count);
    return true;
  }

 private:
  const uint8_t *bytes_;
  const QdNativeFoldTables *tables_;
};

bool IsNativeText(QdStringRef string) {
  return !QdStringIsUnicodeRecord(QdStringGetDirect(string));
}

// The number of chunks of native text split at a native delimiter of one byte that has no case
// partner (counted with byte searches); false for any other delimiter.
bool CountNativeChunks(QdStringRef string, QdStringRef delimiter, QdStringOptions options,
                       uint32_t *r_count) {
  if (delimiter == nullptr || !IsNativeText(string) || !IsNativeText(delimiter)) return false;
  const __QdString *text = QdStringGetDirect(string);
  const __QdString *wanted = QdStringGetDirect(delimiter);
  if (wanted->length != 1) return false;
  uint8_t byte = uint8_t(wanted->native[0]);
  if (QdStringOptionsAreCaseless(options) && QdNativeFoldTablesGet().cased[byte]) return false;
  const char *cursor = text->native;
  const char *end = cursor + text->length;
  uint32_t count = 0;
  while (const void *hit = memchr(cursor, byte, size_t(end - cursor))) {
    ++count;
    cursor = static_cast<const char *>(hit) + 1;
  }
  // A delimiter at the very end starts no further chunk.
  *r_count = cursor == end ? count : count + 1;
  return true;
}

// Calls `store` (chunk range, key delimiter occurrence or null) for each chunk of a text of
// the given length; `find` (start, end, delimiter, out found) searches it.
template <typename Find, typename Store>
bool WalkChunksWith(uint32_t length, QdStringRef element_delimiter, QdStringRef key_delimiter,
                    Find find, Store store) {
  uint32_t position = 0;
  for (;;) {
    QdRange element;
    bool has_end = find(position, length, element_delimiter, &element);
    uint32_t end = has_end ? element.offset : length;
    // The key delimiter counts only inside the chunk, so a chunk without one does not send
    // the search to the end of the text.
    QdRange key;
    bool has_key = key_delimiter != nullptr && find(position, end, key_delimiter, &key);
    if (!store(Between(position, end), has_key ? &key : nullptr)) return false;
    if (!has_end) return true;
    position = After(element);
    if (position >= length) return true;
  }
}

template <typename Store>
bool WalkChunks(QdStringRef string, QdStringRef element_delimiter, QdStringRef key_delimiter,
                QdStringOptions options, Store store) {
  uint32_t length = QdStringGetLength(string);
  if (element_delimiter != nullptr && IsNativeText(string) && IsNativeText(element_delimiter) &&
      (key_delimiter == nullptr || IsNativeText(key_delimiter))) {
    NativeFinder finder(QdStringGetDirect(string), options);
    auto find = [&](uint32_t start, uint32_t end, QdStringRef delimiter, QdRange *r_found) {
      return finder.Find(start, end, QdStringGetDirect(delimiter), r_found);
    };
    return WalkChunksWith(length, element_delimiter, key_delimiter, find, store);
  }
  auto find = [&](uint32_t start, uint32_t end, QdStringRef delimiter, QdRange *r_found) {
    return FindIn(string, start, end, delimiter, options, r_found);
  };
  return WalkChunksWith(length, element_delimiter, key_delimiter, find, store);
}

bool CreateName(QdStringRef string, QdRange range, QdNameRef *r_name) {
  const __QdString *direct = QdStringGetDirect(string);
  if (QdStringIsUnicodeRecord(direct))
    return QdNameCreateWithChars(direct->units + range.offset, range.length, r_name);
  return QdNameCreateWithNativeChars(direct->native + range.offset, range.length, r_name);
}

bool StorePair(QdArrayRef array, QdStringRef string, QdRange chunk, const QdRange *key) {
  QdRange key_range = key != nullptr ? Between(chunk.offset, key->offset) : chunk;
  uint32_t value_start = key != nullptr ? std::min(EndOf(*key), EndOf(chunk)) : EndOf(chunk);
  QdNameRef name;
  if (!CreateName(string, key_range, &name)) return false;
  QdStringRef value;
  if (!QdStringCopySubstring(string, Between(value_start, EndOf(chunk)), &value)) {
    QdValueRelease(name);
    return false;
  }
  bool ok = QdArrayStoreValue(array, true, name, value);
  QdValueRelease(name);
  QdValueRelease(value);
  return ok;
}

bool StoreAtIndex(QdArrayRef array, int32_t index, QdStringRef string, QdRange chunk) {
  QdStringRef value;
  if (!QdStringCopySubstring(string, chunk, &value)) return false;
  bool ok = QdArrayStoreValueAtIndex(array, index, value);
  QdValueRelease(value);
  return ok;
}

// Stores the chunks of a split in batches. A store's time goes mostly to two loads from
// scattered memory, the key's bucket in the name table and its slot in the array; with the
// chunks of a batch known, those loads for all of them are started before the first is stored,
// so that they overlap.
class BatchedStore {
 public:
  BatchedStore(QdArrayRef array, QdStringRef string, bool pairs)
      : array_(array),
        string_(string),
        pairs_(pairs),
        native_(!QdStringIsUnicodeRecord(QdStringGetDirect(string))) {}

  bool add(QdRange chunk, const QdRange *key) {
    Pending &pending = pending_[count_++];
    pending.chunk = chunk;
    pending.has_key = key != nullptr;
    if (key != nullptr) pending.key = *key;
    pending.index = ++index_;
    return count_ < kBatch || flush();
  }

  bool flush() {
    for (uint32_t i = 0; i < count_; ++i) {
      Pending &pending = pending_[i];
      pending.hash = 0;
      if (!pairs_) {
        pending.hash = QdNamePlacementOfIndex(pending.index);
      } else if (native_) {
        QdRange key = KeyRange(pending);
        pending.hash =
            QdNameHashNativeChars(QdStringGetDirect(string_)->native + key.offset, key.length);
        QdNamePrefetchBucket(pending.hash);
      }
      QdArrayPrefetchSlot(array_, pending.hash);
    }
    if (pairs_ && native_)
      for (uint32_t i = 0; i < count_; ++i) QdNamePrefetchChain(pending_[i].hash);
    uint32_t count = count_;
    count_ = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const Pending &pending = pending_[i];
      bool stored = pairs_ ? StorePair(array_, string_, pending.chunk,
                                       pending.has_key ? &pending.key : nullptr)
                           : StoreAtIndex(array_, pending.index, string_, pending.chunk);
      if (!stored) return false;
    }
    return true;
  }

 private:
  static constexpr uint32_t kBatch = 16;
  struct Pending {
    QdRange chunk;
    QdRange key;
    bool has_key;
    int32_t index;
    uint32_t hash;
  };

  static QdRange KeyRange(const Pending &pending) {
    return pending.has_key ? Between(pending.chunk.offset, pending.key.offset) : pending.chunk;
  }

  QdArrayRef array_;
  QdStringRef string_;
  bool pairs_;
  bool native_;
  Pending pending_[kBatch];
  uint32_t count_ = 0;
  int32_t index_ = 0;
};

}  // namespace

extern "C" {

bool QdStringSplit(QdStringRef string, QdStringRef element_delimiter, QdStringRef key_delimiter,
                   QdStringOptions options, QdArrayRef *r_array) {
  if (QdStringIsEmpty(string)) {
    *r_array = static_cast<QdArrayRef>(QdValueRetain(kQdEmptyArray));
    return true;
  }
  auto fill = [&](QdArrayRef array) {
    uint32_t chunks;
    if (CountNativeChunks(string, element_delimiter, options, &chunks) &&
        !QdArrayReserve(array, chunks))
      return false;
    BatchedStore store(array, string, key_delimiter != nullptr);
    return WalkChunks(string, element_delimiter, key_delimiter, options,
                      [&](QdRange chunk, const QdRange *key) { return store.add(chunk, key); }) &&
           store.flush();
  };
  return QdArrayCreateFilled(fill, r_array);
}

bool QdStringSplitByDelimiter(QdStringRef string, QdStringRef delimiter, QdStringOptions options,
                              QdProperListRef *r_list) {
  if (QdStringIsEmpty(string)) {
    *r_list = static_cast<QdProperListRef>(QdValueRetain(kQdEmptyProperList));
    return true;
  }
  QdProperListRef list;
  if (!QdProperListCreateMutable(&list)) return false;
  bool ok = WalkChunks(string, delimiter, nullptr, options, [&](QdRange chunk, const QdRange *) {
    QdStringRef value;
    if (!QdStringCopySubstring(string, chunk, &value)) return false;
    bool pushed = QdProperListPushElementOntoBack(list, value);
    QdValueRelease(value);
    return pushed;
  });
  if (!ok || !QdProperListCopyAndRelease(list, r_list)) {
    QdValueRelease(list);
    return false;
  }
  return true;
}

bool QdStringDivideAtChar(QdStringRef string, uint32_t codepoint, QdStringOptions options,
                          QdStringRef *r_head, QdStringRef *r_tail) {
  uint32_t index;
  if (!QdStringFirstIndexOfCharInRange(string, codepoint, kQdRangeAll, options, &index)) {
    if (!QdStringCopy(string, r_head)) return false;
    *r_tail = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return true;
  }
  // A character beyond U+FFFF occupies two units; both belong to neither part.
  uint32_t width = codepoint > 0xFFFF && !QdStringIsNative(string) ? 2 : 1;
  QdStringRef head;
  if (!QdStringCopySubstring(string, QdRangeMake(0, index), &head)) return false;
  if (!QdStringCopySubstring(string, QdRangeMake(index + width, UINT32_MAX), r_tail)) {
    QdValueRelease(head);
    return false;
  }
  *r_head = head;
  return true;
}

bool QdStringDivideAtIndex(QdStringRef string, uint32_t index, QdStringRef *r_head,
                           QdStringRef *r_tail) {
  if (index >= QdStringGetLength(string)) {
    if (!QdStringCopy(string, r_head)) return false;
    *r_tail = static_cast<QdStringRef>(QdValueRetain(kQdEmptyString));
    return true;
  }
  QdStringRef head;
  if (!QdStringCopySubstring(string, QdRangeMake(0, index), &head)) return false;
  if (!QdStringCopySubstring(string, QdRangeMake(index + 1, UINT32_MAX), r_tail)) {
    QdValueRelease(head);
    return false;
  }
  *r_head = head;
  return true;
}

bool QdStringBreakIntoChunks(QdStringRef string, char delimiter, QdStringOptions options,
                             QdRange **r_ranges, uint32_t *r_count) {
  char16_t unit = QdUnicodeMapFromNative(delimiter);
  uint32_t length = QdStringGetLength(string);
  uint32_t capacity = QdStringCountChar(string, kQdRangeAll, unit, options) + 1;
  void *block;
  if (!QdMemoryNewZeroedArray(capacity, sizeof(QdRange), &block)) return false;
  QdRange *ranges = static_cast<QdRange *>(block);
  uint32_t count = 0;
  if (length == 0) ranges[count++] = QdRangeMake(0, 0);
  uint32_t position = 0;
  while (position < length && count < capacity) {
    uint32_t hit;
    if (QdStringFirstIndexOfCharInRange(string, unit, Between(position, length), options, &hit)) {
      ranges[count++] = Between(position, hit);
      position = hit + 1;
    } else {
      ranges[count++] = Between(position, length);
      position = length;
    }
  }
  *r_ranges = ranges;
  *r_count = count;
  return true;
}

bool QdStringDelimitedOffset(QdStringRef string, QdRange range, QdStringRef needle,
                             QdStringRef delimiter, uint32_t skip, QdStringOptions options,
                             uint32_t *r_index, QdRange *r_found, QdRange *r_before,
                             QdRange *r_after) {
  QdRange clamped = QdStringClampRange(range, QdStringGetLength(string));
  uint32_t start = clamped.offset;
  uint32_t end = EndOf(clamped);

  QdRange before = QdRangeMake(start, 0);
  uint32_t position = start;
  if (skip != 0) {
    if (!FindNth(string, start, end, delimiter, skip, options, &before)) return false;
    position = std::min(After(before), end);
  }
  QdRange found;
  if (QdStringIsEmpty(needle) || !FindIn(string, position, end, needle, options, &found))
    return false;

  uint32_t index = skip;
  QdRange delimiter_found;
  while (FindIn(string, position, found.offset, delimiter, options, &delimiter_found)) {
    ++index;
    before = delimiter_found;
    position = After(delimiter_found);
  }
  QdRange after = QdRangeMake(end, 0);
  if (FindIn(string, EndOf(found), end, delimiter, options, &delimiter_found))
    after = delimiter_found;

  *r_index = index;
  if (r_found != nullptr) *r_found = found;
  if (r_before != nullptr) *r_before = before;
  if (r_after != nullptr) *r_after = after;
  return true;
}

bool QdStringForwardDelimitedRegion(QdStringRef string, QdRange range, QdStringRef delimiter,
                                    QdRange chunks, QdStringOptions options, QdRange *r_region) {
  QdRange clamped = QdStringClampRange(range, QdStringGetLength(string));
  uint32_t start = clamped.offset;
  uint32_t end = EndOf(clamped);
  QdRange found;
  if (chunks.offset != 0) {
    if (!FindNth(string, start, end, delimiter, chunks.offset, options, &found)) {
      *r_region = QdRangeMake(end, 0);
      return true;
    }
    start = std::min(After(found), end);
  }
  if (chunks.length == 0) {
    *r_region = QdRangeMake(start, 0);
  } else if (FindNth(string, start, end, delimiter, chunks.length, options, &found)) {
    *r_region = Between(start, found.offset);
  } else {
    *r_region = Between(start, end);
  }
  return true;
}

}  // extern "C"
