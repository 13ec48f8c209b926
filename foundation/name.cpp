// Names: the process-wide table of interned strings grouped caselessly, its growth and
// shrinking, the name functions and the value-core steps of type code 3. The table holds no
// reference to a name; a name unlinks itself when it is destroyed.
#include "foundation/name.h"

#include <stdlib.h>
#include <string.h>

#include <type_traits>

#include "foundation/api/error.h"
#include "foundation/api/memory.h"
#include "foundation/api/string.h"
#include "foundation/api/string_compare.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/table_memory.h"

QdNameRef kQdEmptyName = nullptr;
QdNameRef kQdTrueName = nullptr;
QdNameRef kQdFalseName = nullptr;

namespace {

constexpr uint32_t kQdNameMinimumCapacity = 1024;
constexpr uint32_t kQdNameHashFlagMask = 0x0FFFFFFFu;
constexpr uintptr_t kQdNameTagMask = 3;
// The key field's tag bits: the hash bits and the index-name mark (records are 8-byte aligned).
constexpr uintptr_t kQdNameKeyTagMask = kQdNameTagMask | kQdNameKeyIsIndexName;

// The bucket array lives in table memory, which leaves no error pending: a failure to resize
// it is not an error. Its block may hold more buckets than are in use (gBucketBlockCount).
__QdName **gBuckets = nullptr;
uint32_t gCapacity = 0;
uint32_t gBucketBlockCount = 0;
uint32_t gGroupCount = 0;

// The names handed out by QdNAME, each holding one reference the module releases at shutdown.
// An open-addressing set of pointers whose capacity is a power of two.
QdNameRef *gConstants = nullptr;
uint32_t gConstantCapacity = 0;
uint32_t gConstantCount = 0;

// The group keys whose texts are the decimal texts of the indices 0 .. kQdIndexNameLimit - 1,
// borrowed and indexed by the index, so that integer keys skip formatting, hashing and the
// chain walk. While gIndexNamesComplete holds, every such key is in the block (a missing entry,
// or an index past its end, means no such name exists); a name clears its entry when it is
// destroyed. Like the buckets, the block lives on the C heap: when it cannot grow, it stops
// being complete and serves only as a cache of the entries it holds.
constexpr uint32_t kQdIndexNameMinimumCapacity = 1024;
constexpr uint32_t kQdIndexNameLimit = 1u << 20;
constexpr uint32_t kQdIndexNameMaxDigits = 7;  // kQdIndexNameLimit - 1 has seven digits
__QdName **gIndexNames = nullptr;
uint32_t gIndexNameCapacity = 0;
bool gIndexNamesComplete = true;

inline __QdName *NextOf(const __QdName *name) {
  return reinterpret_cast<__QdName *>(name->next & ~kQdNameTagMask);
}

inline __QdName *KeyOf(const __QdName *name) {
  return reinterpret_cast<__QdName *>(name->key & ~kQdNameKeyTagMask);
}

inline void SetNext(__QdName *name, __QdName *next) {
  name->next = reinterpret_cast<uintptr_t>(next) | (name->next & kQdNameTagMask);
}

inline void SetKey(__QdName *name, __QdName *key) {
  name->key = reinterpret_cast<uintptr_t>(key) | (name->key & kQdNameKeyTagMask);
}

inline uint32_t HashOf(const __QdName *name) {
  return QdNameGetStoredHash(name);
}

inline void StoreHash(__QdName *name, uint32_t hash) {
  name->flags = (name->flags & ~kQdNameHashFlagMask) | (hash & kQdNameHashFlagMask);
  name->next = (name->next & ~kQdNameTagMask) | ((hash >> 28) & kQdNameTagMask);
  name->key = (name->key & ~kQdNameTagMask) | ((hash >> 30) & kQdNameTagMask);
}

inline bool IsKey(const __QdName *name) {
  return KeyOf(name) == name;
}

// The first entry after the group that starts at the given key.
inline __QdName *SkipGroup(__QdName *key) {
  __QdName *entry = NextOf(key);
  while (entry != nullptr && KeyOf(entry) == key) entry = NextOf(entry);
  return entry;
}

// Moves the chains of buckets [start, end) to their buckets under the new mask, in runs of
// consecutive entries bound for the same bucket. Members share their key's hash, so groups
// move whole and stay behind their keys. The walk runs through the buckets in order but each
// chain's records lie scattered, so the head of a bucket some steps ahead is loaded while the
// current chain is moved.
constexpr uint32_t kQdRedistributePrefetchDistance = 16;

void Redistribute(uint32_t start, uint32_t end, uint32_t mask) {
  for (uint32_t i = start; i < end; i++) {
    if (i + kQdRedistributePrefetchDistance < end) {
      __QdName *ahead = gBuckets[i + kQdRedistributePrefetchDistance];
      if (ahead != nullptr) __builtin_prefetch(ahead);
    }
    __QdName *previous = nullptr;
    __QdName *entry = gBuckets[i];
    while (entry != nullptr) {
      uint32_t target = HashOf(entry) & mask;
      __QdName *last = entry;
      while (NextOf(last) != nullptr && (HashOf(NextOf(last)) & mask) == target)
        last = NextOf(last);
      __QdName *after = NextOf(last);
      if (target != i) {
        if (previous == nullptr)
          gBuckets[i] = after;
        else
          SetNext(previous, after);
        SetNext(last, gBuckets[target]);
        gBuckets[target] = entry;
      } else {
        previous = last;
      }
      entry = after;
    }
  }
}

// Moves the buckets in use into a new zero-filled block of the count, which must hold them;
// false when the block cannot be had.
bool MoveBuckets(uint32_t count) {
  void *block = QdTableMemoryAllocate(count, sizeof(__QdName *));
  if (block == nullptr) return false;
  memcpy(block, gBuckets, sizeof(__QdName *) * size_t(gCapacity));
  QdTableMemoryFree(gBuckets, gBucketBlockCount, sizeof(__QdName *));
  gBuckets = static_cast<__QdName **>(block);
  gBucketBlockCount = count;
  return true;
}

void GrowTable() {
  uint32_t old_capacity = gCapacity;
  if (old_capacity > UINT32_MAX / 2) return;
  if (gBucketBlockCount < old_capacity * 2 && !MoveBuckets(old_capacity * 2)) return;
  gCapacity = old_capacity * 2;
  Redistribute(0, old_capacity, gCapacity - 1);
}

// Whether the table is sparse enough to halve: above the minimum capacity with fewer groups
// than 5/16 of its buckets.
inline bool IsSparse() {
  return gCapacity > kQdNameMinimumCapacity && (uint64_t(gGroupCount) * 16) / gCapacity < 5;
}

// Halves the table until it is no longer sparse. Dying names only note that a halving is due:
// when a large array goes, a million names leave in a row, and halving at each step would pay
// a redistribution and a reallocation (which makes the C library merge every block freed so
// far) each time the count halves. The next name to arrive, or a query of the capacity, does
// the halvings due in one go.
void SettleTable() {
  if (!IsSparse()) return;
  while (IsSparse()) {
    uint32_t half = gCapacity / 2;
    Redistribute(half, gCapacity, half - 1);
    gCapacity = half;
  }
  // When the smaller block cannot be had, the larger one stays in use at the halved capacity;
  // its buckets past the capacity are empty, as a grown block's must be.
  if (!MoveBuckets(gCapacity))
    memset(gBuckets + gCapacity, 0, sizeof(__QdName *) * size_t(gBucketBlockCount - gCapacity));
}

// Decimal text of an index, two digits at a time; at most 11 characters, not terminated.
uint32_t FormatIndex(int32_t index, char *r_text) {
  static const char kDigitPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char scratch[12];
  char *end = scratch + sizeof(scratch);
  char *cursor = end;
  uint32_t magnitude = index < 0 ? 0u - uint32_t(index) : uint32_t(index);
  while (magnitude >= 100) {
    uint32_t pair = (magnitude % 100) * 2;
    magnitude /= 100;
    *--cursor = kDigitPairs[pair + 1];
    *--cursor = kDigitPairs[pair];
  }
  if (magnitude >= 10) {
    *--cursor = kDigitPairs[magnitude * 2 + 1];
    *--cursor = kDigitPairs[magnitude * 2];
  } else {
    *--cursor = char('0' + magnitude);
  }
  if (index < 0) *--cursor = '-';
  uint32_t length = uint32_t(end - cursor);
  memcpy(r_text, cursor, length);
  return length;
}

// How a name holds its text (the low two bits of its text field): a string it owns (0), only
// the integer it was made from (1, the index above them), or, when it was made from a few
// native characters, those characters right after the record (2, the count above them). The
// last two make their string only when it is asked for.
constexpr uintptr_t kQdNameTextIsIndex = 1;
constexpr uintptr_t kQdNameTextIsInline = 2;
constexpr uint32_t kQdNameInlineTextLimit = 64;

inline bool HasString(const __QdName *name) {
  return (name->text & 3) == 0;
}

inline bool IsIndexName(const __QdName *name) {
  return (name->text & kQdNameTextIsIndex) != 0;
}

inline QdStringRef StringOf(const __QdName *name) {
  return reinterpret_cast<QdStringRef>(name->text);
}

inline int32_t IndexOf(const __QdName *name) {
  return int32_t(uint32_t(name->text >> 1));
}

// The native characters of a name that holds no string: its own characters, or its index's
// decimal text written into the buffer.
struct BareText {
  const char *chars;
  uint32_t length;
};

BareText BareTextOf(const __QdName *name, char (&digits)[12]) {
  if (IsIndexName(name)) return {digits, FormatIndex(IndexOf(name), digits)};
  return {reinterpret_cast<const char *>(name + 1), uint32_t(name->text >> 2)};
}

// The name's string, made the first time it is asked for when the name holds none; null when
// that fails (the out-of-memory error is then pending).
QdStringRef TextOf(__QdName *name) {
  if (!HasString(name)) {
    char digits[12];
    BareText bare = BareTextOf(name, digits);
    QdStringRef string;
    if (!QdStringCreateWithNativeChars(bare.chars, bare.length, &string)) return nullptr;
    name->text = reinterpret_cast<uintptr_t>(string);
  }
  return StringOf(name);
}

// Whether the name's text equals the string under the options, without making a string for
// a name that has none.
bool TextEquals(const __QdName *name, QdStringRef string, QdStringOptions options) {
  if (HasString(name)) return QdStringIsEqualTo(StringOf(name), string, options);
  char digits[12];
  BareText bare = BareTextOf(name, digits);
  return QdStringIsEqualToNativeChars(string, bare.chars, bare.length, options);
}

// An immutable native string record on the stack that borrows the caller's characters for one
// look-up, so that finding an existing name by its characters allocates nothing. Nothing may
// retain it.
struct ProbeString {
  ProbeString(const char *chars, uint32_t count) {
    memset(&record, 0, sizeof record);
    record.references = 1;
    record.flags =
        uint32_t(kQdValueTypeCodeString) << kQdValueTypeCodeShift | kQdStringFlagsNativeText;
    record.length = count;
    record.native = const_cast<char *>(chars);
  }
  __QdString record;
};

// The key of the group in the hash's bucket whose key text equals the string caselessly.
__QdName *FindGroup(uint32_t hash, QdStringRef string) {
  if (gBuckets == nullptr) return nullptr;
  __QdName *entry = gBuckets[hash & (gCapacity - 1)];
  while (entry != nullptr) {
    if (HashOf(entry) == hash &&
        TextEquals(entry, string, kQdStringOptionCompareCaselessNormalized))
      return entry;
    entry = SkipGroup(entry);
  }
  return nullptr;
}

// What a new name record holds: a string, an index, or native characters.
struct NewText {
  QdStringRef string = nullptr;
  int32_t index = 0;
  const char *chars = nullptr;
  uint32_t length = 0;
};

// A new name record for the text, linked nowhere yet: holding an immutable copy of the string,
// the index, or a copy of the characters.
bool CreateRecord(const NewText &text, uint32_t hash, bool index_name, __QdName **r_name) {
  size_t size = sizeof(__QdName) + (text.chars != nullptr ? size_t(text.length) + 1 : 0);
  QdValueRef record;
  if (!QdValueCreateRaw(kQdValueTypeCodeName, size, &record)) return false;
  __QdName *name = static_cast<__QdName *>(record);
  if (text.chars != nullptr) {
    memcpy(name + 1, text.chars, text.length);
    name->text = uintptr_t(text.length) << 2 | kQdNameTextIsInline;
  } else if (text.string == nullptr) {
    name->text = uintptr_t(uint32_t(text.index)) << 1 | kQdNameTextIsIndex;
  } else {
    QdStringRef string = text.string;
    QdStringRef copy;
    if (!QdStringCopy(string, &copy)) {
      // Nothing is linked yet, so the finaliser must not run on the bare record.
      QdValueDeallocateRaw(record);
      return false;
    }
    name->text = reinterpret_cast<uintptr_t>(copy);
  }
  if (index_name) name->key = kQdNameKeyIsIndexName;
  StoreHash(name, hash);
  *r_name = name;
  return true;
}

void LinkNewGroup(__QdName *name, uint32_t hash) {
  SettleTable();
  if (gGroupCount == gCapacity) GrowTable();
  SetKey(name, name);
  uint32_t bucket = hash & (gCapacity - 1);
  SetNext(name, gBuckets[bucket]);
  gBuckets[bucket] = name;
  gGroupCount++;
}

void LinkIntoGroup(__QdName *name, __QdName *key) {
  SetKey(name, key);
  SetNext(name, NextOf(key));
  SetNext(key, name);
  QdValueRetain(key);
}

void Unlink(__QdName *name) {
  uint32_t bucket = HashOf(name) & (gCapacity - 1);
  __QdName *entry = gBuckets[bucket];
  if (entry == name) {
    gBuckets[bucket] = NextOf(name);
    return;
  }
  while (entry != nullptr && NextOf(entry) != name) entry = NextOf(entry);
  if (entry != nullptr) SetNext(entry, NextOf(name));
}

// Whether the index is one the block accounts for.
inline bool IsTrackedIndex(int32_t index) {
  return index >= 0 && uint32_t(index) < kQdIndexNameLimit;
}

// The name of a tracked index held in the block, or null.
inline __QdName *BlockName(uint32_t index) {
  return index < gIndexNameCapacity ? gIndexNames[index] : nullptr;
}

// Puts the name of a tracked index into the block; false when the block cannot grow to hold
// it, and the block then stops being complete.
bool RememberIndexName(uint32_t index, __QdName *name) {
  if (index >= gIndexNameCapacity) {
    uint32_t capacity = gIndexNameCapacity == 0 ? kQdIndexNameMinimumCapacity : gIndexNameCapacity;
    while (capacity <= index) capacity *= 2;
    void *block = realloc(gIndexNames, sizeof(__QdName *) * size_t(capacity));
    if (block == nullptr) {
      gIndexNamesComplete = false;
      return false;
    }
    gIndexNames = static_cast<__QdName **>(block);
    memset(gIndexNames + gIndexNameCapacity, 0,
           sizeof(__QdName *) * size_t(capacity - gIndexNameCapacity));
    gIndexNameCapacity = capacity;
  }
  gIndexNames[index] = name;
  return true;
}

// Whether the units are the decimal text of a tracked index, and which.
template <typename Unit>
bool TrackedIndexOfUnits(const Unit *units, uint32_t length, uint32_t *r_index) {
  if (length == 0 || length > kQdIndexNameMaxDigits) return false;
  uint32_t index = 0;
  for (uint32_t i = 0; i < length; i++) {
    uint32_t unit = uint32_t(std::make_unsigned_t<Unit>(units[i]));
    if (unit < '0' || unit > '9' || (i == 0 && unit == '0' && length > 1)) return false;
    index = index * 10 + (unit - '0');
  }
  if (index >= kQdIndexNameLimit) return false;
  *r_index = index;
  return true;
}

bool TrackedIndexOfString(QdStringRef string, uint32_t *r_index) {
  const __QdString *text = QdStringGetDirect(string);
  if (QdStringIsUnicodeRecord(text)) return TrackedIndexOfUnits(text->units, text->length, r_index);
  return TrackedIndexOfUnits(text->native, text->length, r_index);
}

// Whether the name is one of a tracked index, and which: every such name is marked when it is
// made.
bool TrackedIndexOfName(const __QdName *name, uint32_t *r_index) {
  if ((name->key & kQdNameKeyIsIndexName) == 0) return false;
  *r_index = QdNameGetPlacement(name);
  return true;
}

// Links a new name whose text is a tracked index's: into the block, or into the bucket chains
// when the block cannot grow.
void LinkIndexName(__QdName *name, uint32_t index) {
  SetKey(name, name);
  if (RememberIndexName(index, name)) return;
  // Only a name in the chains needs its hash stored.
  StoreHash(name, QdNameHashIndex(int32_t(index)));
  LinkNewGroup(name, HashOf(name));
}

void FinalizeName(QdValueRef value) {
  __QdName *name = static_cast<__QdName *>(value);
  if (QdNameIsUnlinked(name)) {
    if (HasString(name)) QdValueRelease(StringOf(name));
    return;
  }
  bool key = IsKey(name);
  // After shutdown the table is gone; a name that outlives it only frees what it holds.
  if (gBuckets != nullptr) {
    // Only a key can be an index name: digits have no case.
    uint32_t index;
    if (key && TrackedIndexOfName(name, &index) && BlockName(index) == name) {
      gIndexNames[index] = nullptr;
    } else {
      Unlink(name);
      if (key) gGroupCount--;
    }
  }
  if (!key) QdValueRelease(KeyOf(name));
  if (HasString(name)) QdValueRelease(StringOf(name));
}

// An index name in the block has no stored hash: it is made from its index when asked for.
uint32_t HashName(QdValueRef value) {
  const __QdName *name = static_cast<__QdName *>(value);
  if ((name->key & kQdNameKeyIsIndexName) != 0)
    return QdNameHashIndex(int32_t(QdNameGetPlacement(name)));
  return HashOf(name);
}

bool DescribeName(QdValueRef value, QdStringRef *r_description) {
  QdStringRef text = TextOf(static_cast<__QdName *>(value));
  return text != nullptr && QdStringCopy(text, r_description);
}

const QdValueTypeOps kNameOps = {FinalizeName, nullptr, nullptr, HashName, DescribeName};

bool TextIsExactly(const __QdName *name, const char *text, uint32_t length) {
  if (HasString(name))
    return QdStringIsEqualToNativeChars(StringOf(name), text, length, kQdStringOptionCompareExact);
  char digits[12];
  BareText bare = BareTextOf(name, digits);
  return bare.length == length && memcmp(bare.chars, text, length) == 0;
}

// The group key whose text is exactly the decimal text; digits and '-' have no case, so such
// a name is always the key of its own group.
__QdName *FindIndexKey(const char *text, uint32_t length, uint32_t hash) {
  if (gBuckets == nullptr) return nullptr;
  __QdName *entry = gBuckets[hash & (gCapacity - 1)];
  while (entry != nullptr) {
    if (HashOf(entry) == hash && TextIsExactly(entry, text, length)) return entry;
    entry = SkipGroup(entry);
  }
  return nullptr;
}

bool FindConstant(QdNameRef name) {
  if (gConstants == nullptr) return false;
  uint32_t mask = gConstantCapacity - 1;
  for (uint32_t slot = QdHashPointer(name) & mask;; slot = (slot + 1) & mask) {
    if (gConstants[slot] == name) return true;
    if (gConstants[slot] == nullptr) return false;
  }
}

void PlaceConstant(QdNameRef *slots, uint32_t capacity, QdNameRef name) {
  uint32_t mask = capacity - 1;
  uint32_t slot = QdHashPointer(name) & mask;
  while (slots[slot] != nullptr) slot = (slot + 1) & mask;
  slots[slot] = name;
}

// Adds a name to the constant set, which then owns the caller's reference.
bool AddConstant(QdNameRef name) {
  if ((uint64_t(gConstantCount) + 1) * 2 > gConstantCapacity) {
    uint32_t capacity = gConstantCapacity == 0 ? 64 : gConstantCapacity * 2;
    void *block;
    if (!QdMemoryNewZeroedArray(capacity, sizeof(QdNameRef), &block)) return false;
    QdNameRef *slots = static_cast<QdNameRef *>(block);
    for (uint32_t i = 0; i < gConstantCapacity; i++)
      if (gConstants[i] != nullptr) PlaceConstant(slots, capacity, gConstants[i]);
    QdMemoryFreeArray(gConstants);
    gConstants = slots;
    gConstantCapacity = capacity;
  }
  PlaceConstant(gConstants, gConstantCapacity, name);
  gConstantCount++;
  return true;
}

void ReleaseConstants() {
  for (uint32_t i = 0; i < gConstantCapacity; i++) QdValueRelease(gConstants[i]);
  QdMemoryFreeArray(gConstants);
  gConstants = nullptr;
  gConstantCapacity = 0;
  gConstantCount = 0;
}

// The name of the string's text. With chars, the string is a probe over those characters, and
// a new name keeps a copy of them instead of the string. A caller that hashed the text already
// passes its caseless hash, which must be the one the string gives.
bool CreateName(QdStringRef string, const char *chars, QdNameRef *r_name,
                const uint32_t *known_hash = nullptr) {
  if (kQdEmptyName != nullptr && QdStringIsEmpty(string)) {
    *r_name = static_cast<QdNameRef>(QdValueRetain(kQdEmptyName));
    return true;
  }
  uint32_t index;
  bool tracked = TrackedIndexOfString(string, &index);
  if (tracked && BlockName(index) != nullptr) {
    *r_name = static_cast<QdNameRef>(QdValueRetain(BlockName(index)));
    return true;
  }
  // While the block is complete, a tracked index's name is there or nowhere, and a new one goes
  // there, needing no hash.
  bool block_only = tracked && gIndexNamesComplete;
  uint32_t hash = block_only ? 0
                  : known_hash != nullptr
                      ? *known_hash
                      : QdStringHash(string, kQdStringOptionCompareCaselessNormalized);
  __QdName *key = block_only ? nullptr : FindGroup(hash, string);
  if (key != nullptr) {
    for (__QdName *entry = key; entry != nullptr && KeyOf(entry) == key; entry = NextOf(entry)) {
      if (TextEquals(entry, string, kQdStringOptionCompareExact)) {
        *r_name = static_cast<QdNameRef>(QdValueRetain(entry));
        return true;
      }
    }
  }
  // A tracked index's name keeps only the index: its text is made again when asked for.
  // A few native characters are copied into the name, so that looking the name up again
  // reads one record, not the name and then its string.
  const __QdString *direct = QdStringGetDirect(string);
  if (chars == nullptr && !QdStringIsUnicodeRecord(direct) &&
      direct->length < kQdNameInlineTextLimit)
    chars = direct->native;
  NewText text;
  if (tracked)
    text.index = int32_t(index);
  else if (chars == nullptr)
    text.string = string;
  else
    text = {nullptr, 0, chars, QdStringGetLength(string)};
  __QdName *name;
  if (!CreateRecord(text, hash, tracked, &name)) return false;
  if (key != nullptr)
    LinkIntoGroup(name, key);
  else if (tracked)
    LinkIndexName(name, index);
  else
    LinkNewGroup(name, hash);
  *r_name = name;
  return true;
}

}  // namespace

extern "C" {

bool QdNameCreate(QdStringRef string, QdNameRef *r_name) {
  return CreateName(string, nullptr, r_name);
}

bool QdNameCreateAndRelease(QdStringRef string, QdNameRef *r_name) {
  if (!QdNameCreate(string, r_name)) return false;
  QdValueRelease(string);
  return true;
}

bool QdNameCreateWithChars(const char16_t *chars, uint32_t count, QdNameRef *r_name) {
  QdStringRef string;
  if (!QdStringCreateWithChars(chars, count, &string)) return false;
  if (QdNameCreateAndRelease(string, r_name)) return true;
  QdValueRelease(string);
  return false;
}

bool QdNameCreateWithNativeChars(const char *chars, uint32_t count, QdNameRef *r_name) {
  if (chars != nullptr && count < kQdNameInlineTextLimit) {
    ProbeString probe(chars, count);
    return CreateName(&probe.record, chars, r_name);
  }
  QdStringRef string;
  if (!QdStringCreateWithNativeChars(chars, count, &string)) return false;
  if (QdNameCreateAndRelease(string, r_name)) return true;
  QdValueRelease(string);
  return false;
}

bool QdNameCreateWithHashedNativeChars(const char *chars, uint32_t count, uint32_t hash,
                                       QdNameRef *r_name) {
  if (chars == nullptr || count >= kQdNameInlineTextLimit)
    return QdNameCreateWithNativeChars(chars, count, r_name);
  ProbeString probe(chars, count);
  return CreateName(&probe.record, chars, r_name, &hash);
}

bool QdNameCreateArrayKeyWithNativeChars(const char *chars, uint32_t count, uint32_t hash,
                                         QdNameRef *r_name) {
  uint32_t index;
  if (chars == nullptr || count == 0 || count >= kQdNameInlineTextLimit ||
      TrackedIndexOfUnits(chars, count, &index))
    return QdNameCreateWithHashedNativeChars(chars, count, hash, r_name);
  NewText text;
  text.chars = chars;
  text.length = count;
  __QdName *name;
  if (!CreateRecord(text, hash, false, &name)) return false;
  *r_name = name;
  return true;
}

QdNameRef QdNameLinkArrayKey(QdNameRef name) {
  if (!QdNameIsUnlinked(name) || gBuckets == nullptr) return name;
  char digits[12];
  BareText bare = HasString(name) ? BareText{nullptr, 0} : BareTextOf(name, digits);
  ProbeString probe(bare.chars, bare.length);
  QdStringRef text = HasString(name) ? StringOf(name) : &probe.record;
  uint32_t hash = HashOf(name);
  __QdName *key = FindGroup(hash, text);
  if (key == nullptr) {
    LinkNewGroup(name, hash);
    return name;
  }
  for (__QdName *entry = key; entry != nullptr && KeyOf(entry) == key; entry = NextOf(entry)) {
    if (TextEquals(entry, text, kQdStringOptionCompareExact)) {
      QdValueRetain(entry);
      QdValueRelease(name);
      return entry;
    }
  }
  LinkIntoGroup(name, key);
  return name;
}

bool QdNameTextsMatch(QdNameRef left, QdNameRef right, bool case_sensitive) {
  QdStringOptions options =
      case_sensitive ? kQdStringOptionCompareExact : kQdStringOptionCompareCaselessNormalized;
  if (HasString(left)) return TextEquals(right, StringOf(left), options);
  char digits[12];
  BareText bare = BareTextOf(left, digits);
  ProbeString probe(bare.chars, bare.length);
  return TextEquals(right, &probe.record, options);
}

bool QdNameCreateWithIndex(int32_t index, QdNameRef *r_name) {
  __QdName *existing = QdNameLookupIndex(index);
  if (existing != nullptr) {
    *r_name = static_cast<QdNameRef>(QdValueRetain(existing));
    return true;
  }
  bool tracked = IsTrackedIndex(index);
  __QdName *name;
  NewText bare;
  bare.index = index;
  if (!CreateRecord(bare, tracked ? 0 : QdNameHashIndex(index), tracked, &name)) return false;
  if (tracked) {
    LinkIndexName(name, uint32_t(index));
  } else {
    LinkNewGroup(name, HashOf(name));
  }
  *r_name = name;
  return true;
}

QdNameRef QdNameLookupCaseless(QdStringRef string) {
  uint32_t index;
  bool tracked = TrackedIndexOfString(string, &index);
  if (tracked && (BlockName(index) != nullptr || gIndexNamesComplete)) return BlockName(index);
  uint32_t hash = QdStringHash(string, kQdStringOptionCompareCaselessNormalized);
  return FindGroup(hash, string);
}

QdNameRef QdNameLookupIndex(int32_t index) {
  if (IsTrackedIndex(index) && (BlockName(uint32_t(index)) != nullptr || gIndexNamesComplete))
    return BlockName(uint32_t(index));
  char text[12];
  uint32_t length = FormatIndex(index, text);
  return FindIndexKey(text, length, QdHashNativeChars(text, length));
}

QdNameRef QdNameGetCaselessSearchKey(QdNameRef name) {
  return KeyOf(name);
}

QdStringRef QdNameGetString(QdNameRef name) {
  return TextOf(name);
}

bool QdNameIsEmpty(QdNameRef name) {
  return name == kQdEmptyName;
}

bool QdNameIsEqualTo(QdNameRef left, QdNameRef right, QdStringOptions options) {
  if (left == right) return true;
  if (options == kQdStringOptionCompareExact) return false;
  if (options == kQdStringOptionCompareCaselessNormalized) return KeyOf(left) == KeyOf(right);
  QdStringRef left_text = TextOf(left);
  QdStringRef right_text = TextOf(right);
  return left_text != nullptr && right_text != nullptr &&
         QdStringIsEqualTo(left_text, right_text, options);
}

bool QdNameIsEqualToCaseless(QdNameRef left, QdNameRef right) {
  return KeyOf(left) == KeyOf(right);
}

QdNameRef QdNAME(const char *text) {
  QdNameRef name;
  if (!QdNameCreateWithNativeChars(text, uint32_t(strlen(text)), &name)) return nullptr;
  if (FindConstant(name)) {
    QdValueRelease(name);
    return name;
  }
  if (!AddConstant(name)) {
    QdValueRelease(name);
    return nullptr;
  }
  return name;
}

bool QdNameInitialize(void) {
  QdValueRegisterTypeOps(kQdValueTypeCodeName, &kNameOps);
  gBuckets =
      static_cast<__QdName **>(QdTableMemoryAllocate(kQdNameMinimumCapacity, sizeof(__QdName *)));
  if (gBuckets == nullptr) return QdErrorThrowOutOfMemory();
  gCapacity = kQdNameMinimumCapacity;
  gBucketBlockCount = kQdNameMinimumCapacity;
  gGroupCount = 0;
  gIndexNamesComplete = true;
  return QdNameCreate(kQdEmptyString, &kQdEmptyName) && QdNameCreate(kQdTrueString, &kQdTrueName) &&
         QdNameCreate(kQdFalseString, &kQdFalseName);
}

void QdNameFinalize(void) {
  ReleaseConstants();
  QdValueRelease(kQdFalseName);
  QdValueRelease(kQdTrueName);
  QdValueRelease(kQdEmptyName);
  kQdFalseName = nullptr;
  kQdTrueName = nullptr;
  kQdEmptyName = nullptr;
  QdTableMemoryFree(gBuckets, gBucketBlockCount, sizeof(__QdName *));
  gBuckets = nullptr;
  gCapacity = 0;
  gBucketBlockCount = 0;
  gGroupCount = 0;
  free(gIndexNames);
  gIndexNames = nullptr;
  gIndexNameCapacity = 0;
  gIndexNamesComplete = true;
}

void QdNamePrefetchBucket(uint32_t hash) {
  if (gBuckets != nullptr) __builtin_prefetch(&gBuckets[hash & (gCapacity - 1)]);
}

void QdNamePrefetchChain(uint32_t hash) {
  if (gBuckets == nullptr) return;
  __QdName *head = gBuckets[hash & (gCapacity - 1)];
  if (head != nullptr) __builtin_prefetch(head);
}

uint32_t QdNameHashNativeChars(const char *chars, uint32_t count) {
  return QdTextRunHash(QdTextRunOfNative(chars, count), kQdStringOptionCompareCaselessNormalized);
}

uint32_t QdNameHashIndex(int32_t index) {
  char text[12];
  return QdHashNativeChars(text, FormatIndex(index, text));
}

void QdNamePrefetchForRelease(QdNameRef name) {
  if (HasString(name)) __builtin_prefetch(StringOf(name));
  if (QdNameIsUnlinked(name)) return;
  uint32_t index;
  if (TrackedIndexOfName(name, &index) && index < gIndexNameCapacity)
    __builtin_prefetch(&gIndexNames[index]);
  else if (gBuckets != nullptr)
    __builtin_prefetch(&gBuckets[HashOf(name) & (gCapacity - 1)]);
}

void QdNamePrefetchChainForRelease(QdNameRef name) {
  if ((name->key & kQdNameKeyIsIndexName) != 0 || QdNameIsUnlinked(name) || gBuckets == nullptr)
    return;
  __QdName *head = gBuckets[HashOf(name) & (gCapacity - 1)];
  if (head != nullptr && head != name) __builtin_prefetch(head);
}

uint32_t QdNamePlacementOfIndex(int32_t index) {
  return IsTrackedIndex(index) ? uint32_t(index) : QdNameHashIndex(index);
}

bool QdNameIndexOfNativeChars(const char *chars, uint32_t count, uint32_t *r_index) {
  return TrackedIndexOfUnits(chars, count, r_index);
}

bool QdNameTextEqualsNativeChars(QdNameRef name, const char *chars, uint32_t count,
                                 bool case_sensitive) {
  // The same characters are equal under either rule; most matches end here.
  if (!HasString(name)) {
    char digits[12];
    BareText bare = BareTextOf(name, digits);
    if (bare.length == count && memcmp(bare.chars, chars, count) == 0) return true;
  }
  ProbeString probe(chars, count);
  return TextEquals(
      name, &probe.record,
      case_sensitive ? kQdStringOptionCompareExact : kQdStringOptionCompareCaselessNormalized);
}

uint32_t QdNameGetIndexOfIndexNameText(const __QdName *name) {
  uint32_t index = 0;
  TrackedIndexOfString(StringOf(name), &index);
  return index;
}

uint32_t QdNameTableGetCapacity(void) {
  if (gBuckets != nullptr) SettleTable();
  return gCapacity;
}

uint32_t QdNameTableGetGroupCount(void) {
  return gGroupCount;
}

}  // extern "C"
