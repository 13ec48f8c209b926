// Arrays: the entries in the order they were stored with the probe table that finds them, their
// lookup and resizing, copy on write, keyed and path access, traversal and the value-core steps
// of type code 6.
#include "foundation/array.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/api/error.h"
#include "foundation/api/hash_table_capacity.h"
#include "foundation/api/memory.h"
#include "foundation/api/name.h"
#include "foundation/api/proper_list.h"
#include "foundation/api/string.h"
#include "foundation/api/string_format.h"
#include "foundation/copy_on_write.h"
#include "foundation/growable_stack.h"
#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/table_memory.h"

QdArrayRef kQdEmptyArray = nullptr;

namespace {

constexpr uint32_t kNoSlot = UINT32_MAX;
// Set in nextGuess while a fetch by text does not try its guess (tables hold fewer than 2^31
// entries, so the entry bits never reach it).
constexpr uint32_t kGuessPaused = 1u << 31;
// The largest capacity index a table may take; the entry after it is a
// sentinel.
constexpr uint32_t kLargestCapacityIndex = kQdHashTableCapacityCount - 2;
// How many slots ahead a walk over a table fetches the key records it will read.
constexpr uint32_t kPrefetchDistance = 8;
// From this capacity on a rebuild starts loading the probe slots it will fill ahead of them.
constexpr uint32_t kPrefetchedRebuildCapacity = 1u << 16;

QdValueRef DeletedMark() {
  return reinterpret_cast<QdValueRef>(~uintptr_t{0});
}

bool IsMutable(const __QdArray *array) {
  return (array->flags & kQdArrayFlagIsMutable) != 0;
}
bool IsIndirect(const __QdArray *array) {
  return (array->flags & kQdArrayFlagIsIndirect) != 0;
}
bool IsInterned(const __QdArray *array) {
  return (array->flags & kQdValueFlagInterned) != 0;
}
bool IsLive(const QdArraySlot &slot) {
  return slot.key != nullptr;
}

// The entries stored since the last rebuild, live or removed: the slots a walk reads.
uint32_t UsedOf(const __QdArray *array) {
  return array->count + array->deleted;
}

uint32_t CapacityIndex(const __QdArray *array) {
  return array->flags & kQdArrayFlagCapacityMask;
}
uint32_t Capacity(const __QdArray *array) {
  return kQdHashTableCapacities[CapacityIndex(array)];
}

void SetCapacityIndex(__QdArray *array, uint32_t index) {
  array->flags = (array->flags & ~kQdArrayFlagCapacityMask) | index;
}

// The record that holds the table.
const __QdArray *Resolve(const __QdArray *array) {
  return IsIndirect(array) ? array->shared : array;
}

// A key to look up, with what its comparison needs computed once.
// An unlinked name (see QdNameIsUnlinked) has no group key: it matches by its text.
struct Key {
  Key(QdNameRef name, bool case_sensitive)
      : name(name),
        search_key(case_sensitive || QdNameIsUnlinked(name) ? nullptr
                                                            : QdNameGetCaselessSearchKey(name)),
        placement(QdNameGetPlacement(name)),
        case_sensitive(case_sensitive) {}

  bool Matches(QdNameRef other) const {
    if (other == name) return true;
    if (search_key == nullptr && case_sensitive && !QdNameIsUnlinked(name) &&
        !QdNameIsUnlinked(other))
      return false;
    if (search_key != nullptr && !QdNameIsUnlinked(other))
      return QdNameGetCaselessSearchKey(other) == search_key;
    return QdNameTextsMatch(name, other, case_sensitive);
  }

  QdNameRef name;
  QdNameRef search_key;  // null: exact comparison, or a name that is unlinked
  uint32_t placement;    // shared by the key's caseless group
  bool case_sensitive;
};

// For each capacity, the 64-bit reciprocal with which a placement is reduced modulo the
// capacity by two multiplications instead of a division.
struct Reciprocals {
  constexpr Reciprocals() : of() {
    for (uint32_t i = 0; i < kQdHashTableCapacityCount; ++i) {
      uint32_t capacity = kQdHashTableCapacities[i];
      of[i] = capacity == 0 ? 0 : UINT64_MAX / capacity + 1;
    }
  }
  uint64_t of[kQdHashTableCapacityCount];
};
constexpr Reciprocals kReciprocals;

// The sequence of slots a key probes: its placement modulo the capacity, then steps of a size
// drawn from the placement. Integer keys take consecutive slots, so stepping one slot at a time
// would walk a whole run of them from wherever another key lands in it; a step size of its own
// per key leaves such a run at once. Every capacity is prime, so any step from 1 to capacity - 1
// visits every slot within capacity probes.
class Probe {
 public:
  Probe(uint32_t placement, uint32_t capacity_index)
      : placement_(placement), capacity_(kQdHashTableCapacities[capacity_index]) {
    uint64_t low = kReciprocals.of[capacity_index] * placement;
    index_ = uint32_t((static_cast<unsigned __int128>(low) * capacity_) >> 64);
  }

  uint32_t index() const { return index_; }

  void next() {
    if (step_ == 0) {
      // 1 to capacity - 1, from the placement's bits mixed so that the step does not follow
      // the first slot.
      uint32_t mixed = placement_ * 0x9E3779B1u;
      step_ = 1 + uint32_t((uint64_t{mixed} * (capacity_ - 1)) >> 32);
    }
    index_ += step_;
    if (index_ >= capacity_) index_ -= capacity_;
  }

 private:
  uint32_t placement_;
  uint32_t capacity_;
  uint32_t index_;
  uint32_t step_ = 0;
};

// The slots hold the entries in the order they were stored (until a rebuild after removals),
// as many as the table may hold. The block holds after them the placement of each entry's key,
// in the same order, and then the probe table: one 32-bit probe word per place of the capacity,
// which the keys' placements index and whose order is the order of traversal. A look-up reads
// its probe words, four bytes each, and then only the entry whose word matches: entries stored
// one after another, and their key and value records made in that order, lie together in
// memory, so keys looked up in the order they came read memory in order, and the only
// scattered reads are in a table of four bytes a place.
//
// A probe word is kFreeProbe, kRemovedProbe, or the entry's slot plus one in its low bits (the
// capacity's width plus one, so that no word is all ones) with the high bits of the key's
// placement above them, which a look-up compares before it reads the entry.
constexpr uint32_t kFreeProbe = 0;
constexpr uint32_t kRemovedProbe = UINT32_MAX;

struct EntryBits {
  constexpr EntryBits() : of() {
    for (uint32_t i = 0; i < kQdHashTableCapacityCount; ++i) {
      uint32_t width = 0;
      while (width < 32 && (kQdHashTableCapacities[i] >> width) != 0) ++width;
      of[i] = width < 31 ? width + 1 : 31;
    }
  }
  uint32_t of[kQdHashTableCapacityCount];
};
constexpr EntryBits kEntryBits;

inline uint32_t ProbeWord(uint32_t entry, uint32_t placement, uint32_t bits) {
  return (placement >> bits << bits) | (entry + 1);
}
inline uint32_t EntryOfWord(uint32_t word, uint32_t bits) {
  return (word & ((1u << bits) - 1)) - 1;
}
inline bool WordMayBe(uint32_t word, uint32_t placement, uint32_t bits) {
  return ((word ^ placement) >> bits) == 0;
}

// A table never holds more entries, live or removed, than its capacity's most count (a store
// rebuilds it first), so its block has slots and placements for that many alone and probe
// words for the whole capacity.
inline uint32_t RoomOf(uint32_t capacity_index) {
  return kQdHashTableMaxCounts[capacity_index];
}

inline uint32_t *PlacementsOf(QdArraySlot *slots, uint32_t capacity_index) {
  return reinterpret_cast<uint32_t *>(slots + RoomOf(capacity_index));
}
inline const uint32_t *PlacementsOf(const QdArraySlot *slots, uint32_t capacity_index) {
  return reinterpret_cast<const uint32_t *>(slots + RoomOf(capacity_index));
}
inline uint32_t *ProbesOf(QdArraySlot *slots, uint32_t capacity_index) {
  return PlacementsOf(slots, capacity_index) + RoomOf(capacity_index);
}
inline const uint32_t *ProbesOf(const QdArraySlot *slots, uint32_t capacity_index) {
  return PlacementsOf(slots, capacity_index) + RoomOf(capacity_index);
}

// The live entry of a probe slot, or null.
const QdArraySlot *EntryAtProbe(const __QdArray *array, uint32_t index) {
  uint32_t word = ProbesOf(array->slots, CapacityIndex(array))[index];
  if (word == kFreeProbe || word == kRemovedProbe) return nullptr;
  return &array->slots[EntryOfWord(word, kEntryBits.of[CapacityIndex(array)])];
}

// Where a key is, or would go: its probe slot (for a missing key the one an insertion takes,
// kNoSlot when none is free) and, when found, its entry's slot.
struct Place {
  uint32_t probe = kNoSlot;
  uint32_t entry = kNoSlot;
};

// Walks the probe sequence of the placement to the first entry whose probe word may be of the
// placement and that matches(entry), or to the end of the sequence: the free probe slot, or
// else the first removed one, where an insertion would go.
template <typename Matches>
bool FindPlace(const __QdArray *array, uint32_t placement, Matches matches, Place *r_place) {
  *r_place = Place();
  uint32_t capacity = Capacity(array);
  if (capacity == 0 || array->slots == nullptr) return false;
  Probe probe(placement, CapacityIndex(array));
  const uint32_t *probes = ProbesOf(array->slots, CapacityIndex(array));
  uint32_t bits = kEntryBits.of[CapacityIndex(array)];
  uint32_t removed = kNoSlot;
  for (uint32_t probed = 0; probed < capacity; ++probed, probe.next()) {
    uint32_t index = probe.index();
    uint32_t word = probes[index];
    if (word == kFreeProbe) {
      r_place->probe = index;
      return false;
    }
    if (word == kRemovedProbe) {
      if (removed == kNoSlot) removed = index;
    } else if (WordMayBe(word, placement, bits)) {
      uint32_t entry = EntryOfWord(word, bits);
      if (matches(entry)) {
        *r_place = {index, entry};
        return true;
      }
    }
  }
  r_place->probe = removed;
  return false;
}

bool Lookup(const __QdArray *array, const Key &key, Place *r_place) {
  return FindPlace(
      array, key.placement, [&](uint32_t entry) { return key.Matches(array->slots[entry].key); },
      r_place);
}

// Finds the key whose text is the native characters with the given QdNameHashNativeChars, as
// Lookup finds that text's name, without the name: only keys of the same placement are
// compared with the text. The text must not be an index's, which is placed by its index.
bool FindNativeText(const __QdArray *array, bool case_sensitive, const char *chars, uint32_t count,
                    uint32_t placement, Place *r_place) {
  auto matches = [&](uint32_t entry) {
    return PlacementsOf(array->slots, CapacityIndex(array))[entry] == placement &&
           QdNameTextEqualsNativeChars(array->slots[entry].key, chars, count, case_sensitive);
  };
  return FindPlace(array, placement, matches, r_place);
}

// The entry of the key whose text is the native characters. An index's text is placed by its
// index, so its name, when there is one, is looked up instead.
bool LookupNativeText(const __QdArray *array, bool case_sensitive, const char *chars,
                      uint32_t count, uint32_t *r_entry) {
  if (Capacity(array) == 0 || array->slots == nullptr) return false;
  uint32_t index_value;
  Place place;
  if (QdNameIndexOfNativeChars(chars, count, &index_value)) {
    QdNameRef name = QdNameLookupIndex(int32_t(index_value));
    if (name == nullptr || !Lookup(array, Key(name, case_sensitive), &place)) return false;
  } else if (!FindNativeText(array, case_sensitive, chars, count,
                             QdNameHashNativeChars(chars, count), &place)) {
    return false;
  }
  *r_entry = place.entry;
  return true;
}

// Starts loading a slot's key and value records, which lie scattered in memory, for a walk in
// slot order that releases both; each would otherwise stall the walk.
inline void PrefetchEntry(const QdArraySlot *slots, uint32_t capacity, uint32_t index) {
  if (index < capacity && slots[index].key != nullptr) {
    __builtin_prefetch(slots[index].key);
    __builtin_prefetch(slots[index].value);
  }
}

bool CreateRecord(uint32_t flags, __QdArray **r_array) {
  QdValueRef value;
  if (!QdValueCreateRaw(kQdValueTypeCodeArray, sizeof(__QdArray), &value)) return false;
  __QdArray *array = static_cast<__QdArray *>(value);
  array->flags |= flags;
  array->nextGuess = 0;
  *r_array = array;
  return true;
}

// A table's block in 32-bit words: a slot and a placement for each entry it may hold, and a
// probe word for each slot of its capacity. The largest capacity's block stays below 2^32 words.
constexpr size_t kWordBytes = sizeof(uint32_t);
static_assert(sizeof(QdArraySlot) % kWordBytes == 0, "slots are whole words");
constexpr uint32_t kEntryWords = uint32_t((sizeof(QdArraySlot) + sizeof(uint32_t)) / kWordBytes);

inline uint32_t BlockWordsOf(uint32_t capacity_index) {
  return RoomOf(capacity_index) * kEntryWords + kQdHashTableCapacities[capacity_index];
}

bool AllocateSlots(uint32_t capacity_index, QdArraySlot **r_slots) {
  if (kQdHashTableCapacities[capacity_index] == 0) {
    *r_slots = nullptr;
    return true;
  }
  void *block = QdTableMemoryAllocate(BlockWordsOf(capacity_index), kWordBytes);
  if (block == nullptr) return QdErrorThrowOutOfMemory();
  *r_slots = static_cast<QdArraySlot *>(block);
  return true;
}

void FreeSlots(QdArraySlot *slots, uint32_t capacity_index) {
  QdTableMemoryFree(slots, BlockWordsOf(capacity_index), kWordBytes);
}

// Puts the entry's probe word into the first free slot of its placement's probe sequence.
void PlaceProbe(uint32_t *probes, uint32_t capacity_index, uint32_t entry, uint32_t placement) {
  Probe probe(placement, capacity_index);
  while (probes[probe.index()] != kFreeProbe) probe.next();
  probes[probe.index()] = ProbeWord(entry, placement, kEntryBits.of[capacity_index]);
}

// Rebuilds a direct table at the capacity that fits the wanted count, dropping the removed
// entries. The probe slots are placed again in their old order, as traversal meets them.
bool ResizeFor(__QdArray *array, uint64_t wanted) {
  uint32_t index = 0;
  if (wanted != 0) {
    index = 1;
    while (index < kLargestCapacityIndex && kQdHashTableMaxCounts[index] < wanted) ++index;
    if (kQdHashTableMaxCounts[index] < wanted) return QdErrorThrowOutOfMemory();
  }
  uint32_t capacity = kQdHashTableCapacities[index];
  QdArraySlot *slots = nullptr;
  if (!AllocateSlots(index, &slots)) return false;
  uint32_t old_index = CapacityIndex(array);
  uint32_t old_capacity = Capacity(array);
  uint32_t *placements = PlacementsOf(slots, index);
  uint32_t *probes = ProbesOf(slots, index);
  const uint32_t *old_placements = PlacementsOf(array->slots, old_index);
  const uint32_t *old_probes = ProbesOf(array->slots, old_index);
  uint32_t old_bits = kEntryBits.of[CapacityIndex(array)];
  // The rebuild writes the probe words all over and the entries from the start: their pages
  // are committed together rather than each faulting in as it is first written.
  QdTableMemoryPrefault(probes, sizeof(uint32_t) * size_t(capacity));
  QdTableMemoryPrefault(slots, sizeof(QdArraySlot) * size_t(array->count));
  QdTableMemoryPrefault(placements, sizeof(uint32_t) * size_t(array->count));
  // Without removed entries the entries stay where they are, copied in one run; otherwise the
  // live ones are gathered in traversal order.
  bool compact = array->deleted != 0;
  if (!compact && array->count != 0) {
    memcpy(slots, array->slots, sizeof(QdArraySlot) * size_t(array->count));
    memcpy(placements, old_placements, sizeof(uint32_t) * size_t(array->count));
  }
  // The entries are placed in batches, in traversal order: a batch first starts loading the
  // scattered placements its entries read, then the probe slots they start at, so that the
  // loads of a batch overlap instead of each waiting on its own.
  constexpr uint32_t kBatch = 32;
  uint32_t entries[kBatch];
  uint32_t live = 0;
  for (uint32_t i = 0; i < old_capacity;) {
    uint32_t batched = 0;
    for (; i < old_capacity && batched < kBatch; ++i) {
      uint32_t word = old_probes[i];
      if (word == kFreeProbe || word == kRemovedProbe) continue;
      uint32_t entry = EntryOfWord(word, old_bits);
      __builtin_prefetch(&old_placements[entry]);
      if (compact) __builtin_prefetch(&array->slots[entry]);
      entries[batched++] = entry;
    }
    // A table that fits the caches has nothing to wait for.
    if (capacity >= kPrefetchedRebuildCapacity)
      for (uint32_t b = 0; b < batched; ++b)
        __builtin_prefetch(&probes[Probe(old_placements[entries[b]], index).index()], 1);
    for (uint32_t b = 0; b < batched; ++b) {
      uint32_t entry = entries[b];
      uint32_t placement = old_placements[entry];
      if (compact) {
        slots[live] = array->slots[entry];
        placements[live] = placement;
        entry = live++;
      }
      // Keys are distinct, so the first free probe slot is the one a look-up gives.
      PlaceProbe(probes, index, entry, placement);
    }
  }
  FreeSlots(array->slots, old_index);
  array->slots = slots;
  array->deleted = 0;
  SetCapacityIndex(array, index);
  return true;
}

// Rebuilds a direct table at the capacity that fits its count changed by delta.
bool Resize(__QdArray *array, int delta) {
  return ResizeFor(array, uint64_t{array->count} + (delta > 0 ? uint64_t(delta) : 0));
}

// Makes an indirect array direct before its first change. The shared table is
// taken over when no one else holds it, except from an interned array: the
// uniquing table finds its records by hash, so an interned record must keep its
// entries until it is destroyed.
bool Thaw(__QdArray *array) {
  assert(IsMutable(array));
  if (!IsIndirect(array)) return true;
  __QdArray *shared = array->shared;
  uint32_t index = CapacityIndex(shared);
  if (QdValueGetRetainCount(shared) == 1 && !IsInterned(shared)) {
    array->slots = shared->slots;
    array->count = shared->count;
    array->deleted = shared->deleted;
    shared->slots = nullptr;
    shared->count = 0;
    shared->deleted = 0;
    SetCapacityIndex(shared, 0);
  } else {
    uint32_t capacity = Capacity(shared);
    QdArraySlot *slots = nullptr;
    if (shared->slots != nullptr) {
      if (!AllocateSlots(index, &slots)) return false;
      uint32_t used = UsedOf(shared);
      memcpy(PlacementsOf(slots, index), PlacementsOf(shared->slots, index),
             sizeof(uint32_t) * used);
      memcpy(ProbesOf(slots, index), ProbesOf(shared->slots, index), sizeof(uint32_t) * capacity);
      for (uint32_t i = 0; i < used; ++i) {
        slots[i] = shared->slots[i];
        if (IsLive(slots[i])) {
          QdValueRetain(slots[i].key);
          QdValueRetain(slots[i].value);
        }
      }
    }
    array->slots = slots;
    array->count = shared->count;
    array->deleted = shared->deleted;
  }
  array->shared = nullptr;
  array->flags = (array->flags & ~(kQdArrayFlagIsIndirect | kQdArrayFlagMayHoldCasePairs)) |
                 (shared->flags & kQdArrayFlagMayHoldCasePairs);
  SetCapacityIndex(array, index);
  QdValueRelease(shared);
  return true;
}

// Replaces every value of a direct mutable array by its immutable copy (one level).
bool MakeOwnValuesImmutable(__QdArray *array) {
  uint32_t used = UsedOf(array);
  for (uint32_t i = 0; i < used; ++i) {
    QdArraySlot &slot = array->slots[i];
    if (!IsLive(slot)) continue;
    QdValueRef copy;
    if (!QdValueCopyAndRelease(slot.value, &copy)) return false;
    slot.value = copy;
  }
  array->flags &= ~kQdArrayFlagMayHoldMutable;
  return true;
}

// Whether copying the value would first have to make a nested table immutable.
bool HoldsMutableTable(QdValueRef value) {
  if (QdValueTypeCodeOf(value) != kQdValueTypeCodeArray) return false;
  const __QdArray *array = static_cast<const __QdArray *>(value);
  return IsMutable(array) && !IsIndirect(array) && (array->flags & kQdArrayFlagMayHoldMutable) != 0;
}

// Replaces every value of a direct mutable array by its immutable copy, so that nested mutable
// arrays, strings and data cannot change under a frozen table. Nested mutable arrays are done
// deepest first from an explicit stack, so each copy finds its contents done and goes no
// deeper, and any nesting depth is handled in bounded machine stack.
bool MakeValuesImmutable(__QdArray *array) {
  if ((array->flags & kQdArrayFlagMayHoldMutable) == 0) return true;
  struct Frame {
    __QdArray *array;
    uint32_t next;
  };
  QdGrowableStack<Frame, 8> frames;
  if (!frames.push({array, 0})) return false;
  while (!frames.isEmpty()) {
    Frame &frame = frames.top();
    uint32_t used = UsedOf(frame.array);
    __QdArray *nested = nullptr;
    while (frame.next < used && nested == nullptr) {
      const QdArraySlot &slot = frame.array->slots[frame.next++];
      if (IsLive(slot) && HoldsMutableTable(slot.value))
        nested = static_cast<__QdArray *>(slot.value);
    }
    if (nested != nullptr) {
      if (!frames.push({nested, 0})) return false;
      continue;
    }
    if (!MakeOwnValuesImmutable(frames.pop().array)) return false;
  }
  return true;
}

// Whether the value can never change: the types without a mutable form, and strings and
// arrays made immutable. Any other value counts as one that may be mutable.
bool IsKnownImmutable(QdValueRef value) {
  switch (QdValueTypeCodeOf(value)) {
    case kQdValueTypeCodeNull:
    case kQdValueTypeCodeBoolean:
    case kQdValueTypeCodeNumber:
    case kQdValueTypeCodeName:
      return true;
    case kQdValueTypeCodeString:
      return (QdValueGetFlagsOf(value) & kQdStringFlagIsMutable) == 0;
    case kQdValueTypeCodeArray:
      return !IsMutable(static_cast<__QdArray *>(value));
    default:
      return false;
  }
}

// Notes that the table now holds the value, which may be mutable.
void NoteStoredValue(__QdArray *array, QdValueRef value) {
  if (!IsKnownImmutable(value)) array->flags |= kQdArrayFlagMayHoldMutable;
}

// Moves the table of a direct mutable array into a new immutable array, which
// the mutable array then refers to; hands out that array (borrowed). The values
// must already be immutable.
bool Freeze(__QdArray *array, __QdArray **r_shared) {
  assert(IsMutable(array) && !IsIndirect(array));
  __QdArray *shared;
  // What the table may hold goes with it.
  if (!CreateRecord(CapacityIndex(array) | (array->flags & kQdArrayFlagMayHoldCasePairs), &shared))
    return false;
  shared->slots = array->slots;
  shared->count = array->count;
  shared->deleted = array->deleted;
  array->slots = nullptr;
  array->count = 0;
  array->deleted = 0;
  array->shared = shared;
  array->flags |= kQdArrayFlagIsIndirect;
  SetCapacityIndex(array, 0);
  *r_shared = shared;
  return true;
}

struct ArrayCopyTraits {
  using Ref = __QdArray *;
  static constexpr uint32_t kMutableFlag = kQdArrayFlagIsMutable;
  static constexpr uint32_t kIndirectFlag = kQdArrayFlagIsIndirect;
  static bool MakeContentsImmutable(Ref array) { return MakeValuesImmutable(array); }
  static bool CreateRecord(uint32_t flags, Ref *r_array) { return ::CreateRecord(flags, r_array); }
  static bool Freeze(Ref array, Ref *r_shared) { return ::Freeze(array, r_shared); }
};

using ArrayCopies = QdCopySteps<ArrayCopyTraits>;

// Makes the array held in a slot mutable so that a path can descend into it: a
// mutable array is used as it is, an immutable one held only by the slot
// becomes mutable (unless interned), any other is replaced in the slot by a
// mutable copy.
bool MakeMutableInSlot(__QdArray *array, QdArraySlot &slot, __QdArray **r_nested) {
  array->flags |= kQdArrayFlagMayHoldMutable;
  __QdArray *nested = static_cast<__QdArray *>(slot.value);
  if (!IsMutable(nested)) {
    if (QdValueGetRetainCount(nested) == 1 && !IsInterned(nested)) {
      nested->flags |= kQdArrayFlagIsMutable;
    } else {
      QdArrayRef copy;
      if (!QdArrayMutableCopy(nested, &copy)) return false;
      QdValueRelease(nested);
      slot.value = copy;
      nested = copy;
    }
  }
  *r_nested = nested;
  return true;
}

bool IsArray(QdValueRef value) {
  return QdValueGetTypeCode(value) == kQdValueTypeCodeArray;
}

bool StoreOnPath(__QdArray *array, bool case_sensitive, const QdNameRef *path, uint32_t count,
                 QdValueRef value);

// Makes room for the entry a missed look-up would add at its place, rebuilding the table when
// there is no free probe slot or the table is full; relook() then finds the place again.
// Removed entries count against the load as well: they take slots until a rebuild, and their
// probe slots, left to pile up under steady inserts and removes, would leave no free one to end
// a miss, which would then probe them all. The rebuild keeps the capacity while the live count
// fits it.
template <typename Relook>
bool MakeRoom(__QdArray *array, const Place *place, Relook relook) {
  uint32_t max_count = kQdHashTableMaxCounts[CapacityIndex(array)];
  if (place->probe != kNoSlot && UsedOf(array) < max_count) return true;
  if (!Resize(array, +1)) return false;
  relook();
  return true;
}

void ReplaceValue(__QdArray *array, QdArraySlot &slot, QdValueRef value) {
  QdValueRetain(value);
  QdValueRelease(slot.value);
  slot.value = value;
  NoteStoredValue(array, value);
}

// Entries are added from the start of the block, so each run of this many starts with its
// pages committed together (see QdTableMemoryPrefault) rather than faulting in one by one.
constexpr uint32_t kPrefaultedEntries = 1u << 14;

[[gnu::noinline]] void PrefaultEntries(__QdArray *array, uint32_t first) {
  uint32_t count = RoomOf(CapacityIndex(array)) - first;
  if (count > kPrefaultedEntries) count = kPrefaultedEntries;
  QdTableMemoryPrefault(&array->slots[first], sizeof(QdArraySlot) * size_t(count));
  QdTableMemoryPrefault(&PlacementsOf(array->slots, CapacityIndex(array))[first],
                        sizeof(uint32_t) * size_t(count));
}

// Adds a new entry after the others, taking over the references to its key and value, with its
// probe word at the free probe slot a look-up found.
void AddEntry(__QdArray *array, bool case_sensitive, uint32_t probe, QdNameRef key,
              uint32_t placement, QdValueRef stored) {
  if (case_sensitive) array->flags |= kQdArrayFlagMayHoldCasePairs;
  uint32_t entry = UsedOf(array);
  if ((entry & (kPrefaultedEntries - 1)) == 0 && entry != 0) PrefaultEntries(array, entry);
  array->slots[entry] = {key, stored};
  PlacementsOf(array->slots, CapacityIndex(array))[entry] = placement;
  ProbesOf(array->slots, CapacityIndex(array))[probe] =
      ProbeWord(entry, placement, kEntryBits.of[CapacityIndex(array)]);
  array->count += 1;
  NoteStoredValue(array, stored);
}

// A new mutable array holding the value on the path.
bool CreateNested(bool case_sensitive, const QdNameRef *path, uint32_t count, QdValueRef value,
                  QdValueRef *r_nested) {
  QdArrayRef nested;
  if (!QdArrayCreateMutable(&nested)) return false;
  if (!StoreOnPath(nested, case_sensitive, path, count, value)) {
    QdValueRelease(nested);
    return false;
  }
  *r_nested = nested;
  return true;
}

bool StoreOnPath(__QdArray *array, bool case_sensitive, const QdNameRef *path, uint32_t count,
                 QdValueRef value) {
  assert(IsMutable(array) && count != 0);
  if (!Thaw(array)) return false;
  Key key(path[0], case_sensitive);
  Place place;
  if (!Lookup(array, key, &place)) {
    if (!MakeRoom(array, &place, [&] { Lookup(array, key, &place); })) return false;
    QdValueRef stored;
    if (count == 1) {
      stored = QdValueRetain(value);
    } else if (!CreateNested(case_sensitive, path + 1, count - 1, value, &stored)) {
      return false;
    }
    AddEntry(array, case_sensitive, place.probe, static_cast<QdNameRef>(QdValueRetain(path[0])),
             key.placement, stored);
    return true;
  }
  QdArraySlot &slot = array->slots[place.entry];
  if (count == 1) {
    ReplaceValue(array, slot, value);
    return true;
  }
  if (!IsArray(slot.value)) {
    QdValueRef nested;
    if (!CreateNested(case_sensitive, path + 1, count - 1, value, &nested)) return false;
    QdValueRelease(slot.value);
    slot.value = nested;
    NoteStoredValue(array, nested);
    return true;
  }
  __QdArray *nested;
  if (!MakeMutableInSlot(array, slot, &nested)) return false;
  return StoreOnPath(nested, case_sensitive, path + 1, count - 1, value);
}

bool RemoveOnPath(__QdArray *array, bool case_sensitive, const QdNameRef *path, uint32_t count) {
  assert(IsMutable(array) && count != 0);
  if (!Thaw(array)) return false;
  Place place;
  if (!Lookup(array, Key(path[0], case_sensitive), &place)) return true;
  QdArraySlot &slot = array->slots[place.entry];
  if (count > 1) {
    if (!IsArray(slot.value)) return true;
    __QdArray *nested;
    if (!MakeMutableInSlot(array, slot, &nested)) return false;
    return RemoveOnPath(nested, case_sensitive, path + 1, count - 1);
  }
  QdValueRelease(slot.key);
  QdValueRelease(slot.value);
  slot = {nullptr, DeletedMark()};
  ProbesOf(array->slots, CapacityIndex(array))[place.probe] = kRemovedProbe;
  array->count -= 1;
  array->deleted += 1;
  uint32_t capacity_index = CapacityIndex(array);
  if (capacity_index > 2 && array->count < kQdHashTableMaxCounts[capacity_index - 2]) {
    return Resize(array, -1);
  }
  return true;
}

// Whether destroying the record only frees it: a number, or an unlinked name holding its own
// text, that is not interned.
inline bool DestroysAlone(QdValueRef value) {
  uint32_t flags = QdValueGetFlagsOf(value);
  switch (QdValueTypeCodeOf(value)) {
    case kQdValueTypeCodeNumber:
      return (flags & kQdValueFlagInterned) == 0;
    case kQdValueTypeCodeName:
      return QdNameIsUnlinkedAndBare(static_cast<QdNameRef>(value));
    default:
      return false;
  }
}

// Releases a key or value of a table being destroyed: a record the table alone holds whose
// destruction has nothing else to do goes back to the memory it came from at once, without
// the generic destruction's steps for the records that do.
inline void ReleaseDropped(QdValueRef value) {
  if (QdValueHeader(value)->references == 1 && DestroysAlone(value))
    QdValueDeallocateRaw(value);
  else
    QdValueRelease(value);
}

void Finalize(QdValueRef value) {
  __QdArray *array = static_cast<__QdArray *>(value);
  if (IsIndirect(array)) {
    QdValueRelease(array->shared);
    return;
  }
  QdArraySlot *slots = array->slots;
  // The entries are in the order they were stored, which is mostly the order of their key and
  // value records in memory, so the walk runs through memory in order.
  uint32_t end = slots != nullptr ? UsedOf(array) : 0;
  for (uint32_t i = 0; i < end; ++i) {
    // The key two steps ahead is loaded by now; start on what releasing it reads.
    PrefetchEntry(slots, end, i + 2 * kPrefetchDistance);
    uint32_t ahead = i + kPrefetchDistance;
    if (ahead < end && IsLive(slots[ahead])) QdNamePrefetchForRelease(slots[ahead].key);
    uint32_t near = i + kPrefetchDistance / 2;
    if (near < end && IsLive(slots[near])) QdNamePrefetchChainForRelease(slots[near].key);
    QdArraySlot &slot = slots[i];
    if (!IsLive(slot)) continue;
    ReleaseDropped(slot.key);
    ReleaseDropped(slot.value);
  }
  FreeSlots(slots, CapacityIndex(array));
}

bool CopyStep(QdValueRef value, bool release, QdValueRef *r_copy) {
  QdArrayRef array = static_cast<QdArrayRef>(value);
  QdArrayRef *r_array = reinterpret_cast<QdArrayRef *>(r_copy);
  return release ? QdArrayCopyAndRelease(array, r_array) : QdArrayCopy(array, r_array);
}

// Two nested arrays to compare by their tables, where the generic comparison would: they are
// distinct and not both unique.
bool IsTablePair(QdValueRef left, QdValueRef right) {
  return left != right && QdValueTypeCodeOf(left) == kQdValueTypeCodeArray &&
         QdValueTypeCodeOf(right) == kQdValueTypeCodeArray &&
         !(QdValueIsUnique(left) && QdValueIsUnique(right));
}

// Compares nested arrays from an explicit stack rather than by recursion, so any nesting depth
// is compared in bounded machine stack.
bool IsEqualStep(QdValueRef left, QdValueRef right) {
  struct Frame {
    const __QdArray *a, *b;
    uint32_t next;
  };
  QdGrowableStack<Frame, 8> frames;
  Frame frame = {Resolve(static_cast<__QdArray *>(left)), Resolve(static_cast<__QdArray *>(right)),
                 0};
  if (frame.a->count != frame.b->count) return false;
  for (;;) {
    if (frame.next == UsedOf(frame.a)) {
      if (frames.isEmpty()) return true;
      frame = frames.pop();
      continue;
    }
    const QdArraySlot &slot = frame.a->slots[frame.next++];
    if (!IsLive(slot)) continue;
    Place place;
    if (!Lookup(frame.b, Key(slot.key, true), &place)) return false;
    QdValueRef mine = slot.value, theirs = frame.b->slots[place.entry].value;
    if (!IsTablePair(mine, theirs)) {
      if (!QdValueIsEqualTo(mine, theirs)) return false;
      continue;
    }
    Frame inner = {Resolve(static_cast<__QdArray *>(mine)),
                   Resolve(static_cast<__QdArray *>(theirs)), 0};
    if (inner.a->count != inner.b->count || !frames.push(frame)) return false;
    frame = inner;
  }
}

uint32_t HashStep(QdValueRef value) {
  return QdArrayGetCount(static_cast<QdArrayRef>(value));
}

// Descriptions of arrays nested deeper than this show "{...}" for what lies below, so that a
// pathological nesting is described in bounded stack.
constexpr uint32_t kDescribeNestingLimit = 64;
thread_local uint32_t tDescribeNesting = 0;

bool DescribeEntries(const __QdArray *array, QdStringRef *r_description);

// Every entry as "key: value" in slot order, joined by ", " and put between
// braces.
bool DescribeStep(QdValueRef value, QdStringRef *r_description) {
  const __QdArray *array = Resolve(static_cast<__QdArray *>(value));
  if (array->count == 0) return QdStringFormat(r_description, "{}");
  if (tDescribeNesting >= kDescribeNestingLimit) return QdStringFormat(r_description, "{...}");
  tDescribeNesting++;
  bool described = DescribeEntries(array, r_description);
  tDescribeNesting--;
  return described;
}

bool DescribeEntries(const __QdArray *array, QdStringRef *r_description) {
  QdStringRef text;
  if (!QdStringCreateMutable(0, &text)) return false;
  const char *format = "{%@: %@";
  uint32_t capacity = Capacity(array);
  for (uint32_t i = 0; i < capacity; ++i) {
    const QdArraySlot *entry = EntryAtProbe(array, i);
    if (entry == nullptr) continue;
    const QdArraySlot &slot = *entry;
    if (!QdStringAppendFormat(text, format, slot.key, slot.value)) {
      QdValueRelease(text);
      return false;
    }
    format = ", %@: %@";
  }
  if (!QdStringAppendFormat(text, "}") || !QdStringCopyAndRelease(text, r_description)) {
    QdValueRelease(text);
    return false;
  }
  return true;
}

// The key of a live entry as it may be handed out: an unlinked key is swapped for the interned
// name of its text first, which changes no entry's text or place, so a shared table may do it
// as well.
QdNameRef LinkedKey(const QdArraySlot *slot) {
  if (QdNameIsUnlinked(slot->key))
    const_cast<QdArraySlot *>(slot)->key = QdNameLinkArrayKey(slot->key);
  return slot->key;
}

// A store by text that follows a fetch of the same key, as in adding to an element, finds it
// at the entry the fetch found last, under the rule the fetch's guess follows. The table must
// be direct, and the text not an index's.
bool StoreAtLastFound(__QdArray *array, bool case_sensitive, const char *chars, uint32_t count,
                      QdValueRef value) {
  uint32_t found = array->nextGuess & ~kGuessPaused;
  if (found == 0 || found > UsedOf(array) ||
      (!case_sensitive && (array->flags & kQdArrayFlagMayHoldCasePairs) != 0))
    return false;
  QdArraySlot &slot = array->slots[found - 1];
  if (!IsLive(slot) || !QdNameTextEqualsNativeChars(slot.key, chars, count, true)) return false;
  ReplaceValue(array, slot, value);
  return true;
}

const QdValueTypeOps kArrayTypeOps = {Finalize, CopyStep, IsEqualStep, HashStep, DescribeStep};

}  // namespace

bool QdArrayCreate(bool case_sensitive, const QdNameRef *keys, const QdValueRef *values,
                   uint32_t count, QdArrayRef *r_array) {
  if (count == 0) {
    *r_array = static_cast<QdArrayRef>(QdValueRetain(kQdEmptyArray));
    return true;
  }
  auto fill = [&](QdArrayRef array) {
    // The table is sized once for every entry rather than grown step by step.
    if (!QdArrayReserve(array, count)) return false;
    for (uint32_t i = 0; i < count; ++i)
      if (!QdArrayStoreValue(array, case_sensitive, keys[i], values[i])) return false;
    return true;
  };
  return QdArrayCreateFilled(fill, r_array);
}

namespace {

// The work of QdArrayCreateWithKeysOf; with take, a made array holds the values' references in
// place of new ones.
bool CreateWithKeysOf(QdArrayRef model, const QdValueRef *values, uint32_t count, bool take,
                      QdArrayRef *r_array) {
  const __QdArray *table = Resolve(model);
  if (count != table->count)
    return QdErrorThrowGeneric(QdSTR("the values do not match the model's keys"));
  if (count == 0) {
    *r_array = static_cast<QdArrayRef>(QdValueRetain(kQdEmptyArray));
    return true;
  }
  // A table with removed entries is built again; otherwise the keys, their placements and the
  // probe words are the model's, which storing the same keys in the same order would give.
  if (table->deleted != 0) {
    auto fill = [&](QdArrayRef array) {
      if (!QdArrayReserve(array, count)) return false;
      for (uint32_t i = 0, next = 0; next < count; ++i)
        if (IsLive(table->slots[i]) &&
            !QdArrayStoreValue(array, true, LinkedKey(&table->slots[i]), values[next++]))
          return false;
      return true;
    };
    if (!QdArrayCreateFilled(fill, r_array)) return false;
    if (take)
      for (uint32_t i = 0; i < count; ++i) QdValueRelease(values[i]);
    return true;
  }
  __QdArray *array;
  if (!CreateRecord(CapacityIndex(table) | (table->flags & kQdArrayFlagMayHoldCasePairs), &array))
    return false;
  uint32_t words = BlockWordsOf(CapacityIndex(table));
  // Every byte of the table is the model's, so its block is not cleared first.
  array->slots = static_cast<QdArraySlot *>(QdTableMemoryAllocateUncleared(words, kWordBytes));
  if (array->slots == nullptr) {
    SetCapacityIndex(array, 0);
    QdValueRelease(array);
    return QdErrorThrowOutOfMemory();
  }
  memcpy(static_cast<void *>(array->slots), table->slots, size_t(words) * kWordBytes);
  for (uint32_t i = 0; i < count; ++i) {
    QdArraySlot &slot = array->slots[i];
    // An unlinked key belongs to one table alone, so both take the interned name instead,
    // retained without a call.
    slot.key = QdNameRef(QdValueRetainInline(LinkedKey(&table->slots[i])));
    slot.value = take ? values[i] : QdValueRetain(values[i]);
    NoteStoredValue(array, slot.value);
  }
  array->count = count;
  *r_array = array;
  return true;
}

}  // namespace

bool QdArrayCreateWithKeysOf(QdArrayRef model, const QdValueRef *values, uint32_t count,
                             QdArrayRef *r_array) {
  return CreateWithKeysOf(model, values, count, false, r_array);
}

bool QdArrayCreateWithKeysOfAndRelease(QdArrayRef model, const QdValueRef *values, uint32_t count,
                                       QdArrayRef *r_array) {
  return CreateWithKeysOf(model, values, count, true, r_array);
}

bool QdArrayCreateMutable(QdArrayRef *r_array) {
  return CreateRecord(kQdArrayFlagIsMutable, r_array);
}

bool QdArrayCopy(QdArrayRef array, QdArrayRef *r_copy) {
  return ArrayCopies::Copy(array, r_copy);
}

bool QdArrayCopyAndRelease(QdArrayRef array, QdArrayRef *r_copy) {
  return ArrayCopies::CopyAndRelease(array, r_copy);
}

bool QdArrayMutableCopy(QdArrayRef array, QdArrayRef *r_copy) {
  return ArrayCopies::MutableCopy(array, r_copy);
}

bool QdArrayMutableCopyAndRelease(QdArrayRef array, QdArrayRef *r_copy) {
  return ArrayCopies::MutableCopyAndRelease(array, r_copy);
}

bool QdArrayIsMutable(QdArrayRef array) {
  return IsMutable(array);
}

uint32_t QdArrayGetCount(QdArrayRef array) {
  return Resolve(array)->count;
}

bool QdArrayIsEmpty(QdArrayRef array) {
  return Resolve(array)->count == 0;
}

bool QdArrayFetchValue(QdArrayRef array, bool case_sensitive, QdNameRef key, QdValueRef *r_value) {
  const __QdArray *table = Resolve(array);
  Place place;
  if (!Lookup(table, Key(key, case_sensitive), &place)) return false;
  *r_value = table->slots[place.entry].value;
  return true;
}

bool QdArrayFetchValueWithNativeKey(QdArrayRef array, bool case_sensitive, const char *chars,
                                    uint32_t count, QdValueRef *r_value) {
  // A mutable direct table first tries the entry after the one last found, which lies next to
  // it in memory: a key whose text is exactly the characters is the one the look-up would find,
  // unless a caseless look-up could find another key of its case group first.
  // Keys read in no order make the guess miss every time, so after a miss it is not tried
  // again until a look-up finds the entry it would have named.
  bool guesses = IsMutable(array) && !IsIndirect(array);
  uint32_t guess = array->nextGuess & ~kGuessPaused;
  if (guesses && (array->nextGuess & kGuessPaused) == 0 && guess < UsedOf(array) &&
      (case_sensitive || (array->flags & kQdArrayFlagMayHoldCasePairs) == 0)) {
    const QdArraySlot &slot = array->slots[guess];
    if (IsLive(slot) && QdNameTextEqualsNativeChars(slot.key, chars, count, true)) {
      array->nextGuess = guess + 1;
      *r_value = slot.value;
      return true;
    }
  }
  const __QdArray *table = Resolve(array);
  uint32_t index;
  if (!LookupNativeText(table, case_sensitive, chars, count, &index)) return false;
  if (guesses) array->nextGuess = (index + 1) | (index == guess ? 0 : kGuessPaused);
  *r_value = table->slots[index].value;
  return true;
}

bool QdArrayStoreValue(QdArrayRef array, bool case_sensitive, QdNameRef key, QdValueRef value) {
  return StoreOnPath(array, case_sensitive, &key, 1, value);
}

bool QdArrayRemoveValue(QdArrayRef array, bool case_sensitive, QdNameRef key) {
  return RemoveOnPath(array, case_sensitive, &key, 1);
}

bool QdArrayReserve(QdArrayRef array, uint32_t count) {
  if (!Thaw(array)) return false;
  if (count <= kQdHashTableMaxCounts[CapacityIndex(array)]) return true;
  return ResizeFor(array, count);
}

void QdArrayPrefetchSlot(QdArrayRef array, uint32_t placement) {
  if (!IsIndirect(array) && array->slots != nullptr && Capacity(array) != 0)
    __builtin_prefetch(
        &ProbesOf(array->slots,
                  CapacityIndex(array))[Probe(placement, CapacityIndex(array)).index()],
        1);
}

bool QdArrayCreateKeyWithNativeChars(QdArrayRef array, const char *chars, uint32_t count,
                                     QdNameRef *r_key) {
  // An index's name is found in its own block and placed by its index, not by this hash.
  uint32_t index;
  if (chars == nullptr || count == 0 || QdNameIndexOfNativeChars(chars, count, &index))
    return QdNameCreateWithNativeChars(chars, count, r_key);
  uint32_t hash = QdNameHashNativeChars(chars, count);
  QdNamePrefetchBucket(hash);
  if (array != nullptr) QdArrayPrefetchSlot(array, hash);
  return QdNameCreateWithHashedNativeChars(chars, count, hash, r_key);
}

bool QdArrayStoreValueWithNativeKey(QdArrayRef array, bool case_sensitive, const char *chars,
                                    uint32_t count, QdValueRef value) {
  uint32_t index;
  if (chars != nullptr && count != 0 && !QdNameIndexOfNativeChars(chars, count, &index)) {
    if (!Thaw(array)) return false;
    if (StoreAtLastFound(array, case_sensitive, chars, count, value)) return true;
  }
  uint32_t hash = chars != nullptr ? QdNameHashNativeChars(chars, count) : 0;
  return QdArrayStoreValueWithHashedNativeKey(array, case_sensitive, chars, count, hash, value);
}

uint32_t QdArrayPrefetchNativeKey(QdArrayRef array, const char *chars, uint32_t count) {
  if (chars == nullptr) return 0;
  uint32_t hash = QdNameHashNativeChars(chars, count);
  if (array != nullptr) QdArrayPrefetchSlot(array, hash);
  return hash;
}

bool QdArrayStoreValueWithHashedNativeKey(QdArrayRef array, bool case_sensitive, const char *chars,
                                          uint32_t count, uint32_t hash, QdValueRef value) {
  uint32_t index;
  if (chars == nullptr || count == 0 || QdNameIndexOfNativeChars(chars, count, &index)) {
    QdNameRef key;
    if (!QdNameCreateWithNativeChars(chars, count, &key)) return false;
    bool stored = QdArrayStoreValue(array, case_sensitive, key, value);
    QdValueRelease(key);
    return stored;
  }
  if (!Thaw(array)) return false;
  if (StoreAtLastFound(array, case_sensitive, chars, count, value)) return true;
  uint32_t placement = hash;
  Place place;
  auto find = [&] {
    return FindNativeText(array, case_sensitive, chars, count, placement, &place);
  };
  if (find()) {
    ReplaceValue(array, array->slots[place.entry], value);
    return true;
  }
  if (!MakeRoom(array, &place, find)) return false;
  // A key no entry has yet is made without the name table: only this array holds it.
  QdNameRef key;
  if (!QdNameCreateArrayKeyWithNativeChars(chars, count, placement, &key)) return false;
  AddEntry(array, case_sensitive, place.probe, key, placement, QdValueRetain(value));
  return true;
}

bool QdArrayFetchValueAtIndex(QdArrayRef array, int32_t index, QdValueRef *r_value) {
  QdNameRef key = QdNameLookupIndex(index);
  return key != nullptr && QdArrayFetchValue(array, true, key, r_value);
}

bool QdArrayStoreValueAtIndex(QdArrayRef array, int32_t index, QdValueRef value) {
  QdNameRef key;
  if (!QdNameCreateWithIndex(index, &key)) return false;
  bool ok = StoreOnPath(array, true, &key, 1, value);
  QdValueRelease(key);
  return ok;
}

bool QdArrayRemoveValueAtIndex(QdArrayRef array, int32_t index) {
  QdNameRef key = QdNameLookupIndex(index);
  return key == nullptr || RemoveOnPath(array, true, &key, 1);
}

bool QdArrayFetchValueOnPath(QdArrayRef array, bool case_sensitive, const QdNameRef *path,
                             uint32_t count, QdValueRef *r_value) {
  QdValueRef value = array;
  for (uint32_t level = 0; level < count; ++level) {
    if (!IsArray(value)) return false;
    if (!QdArrayFetchValue(static_cast<QdArrayRef>(value), case_sensitive, path[level], &value)) {
      return false;
    }
  }
  *r_value = value;
  return true;
}

bool QdArrayStoreValueOnPath(QdArrayRef array, bool case_sensitive, const QdNameRef *path,
                             uint32_t count, QdValueRef value) {
  if (count == 0) return true;
  return StoreOnPath(array, case_sensitive, path, count, value);
}

bool QdArrayRemoveValueOnPath(QdArrayRef array, bool case_sensitive, const QdNameRef *path,
                              uint32_t count) {
  if (count == 0) return true;
  return RemoveOnPath(array, case_sensitive, path, count);
}

bool QdArrayApply(QdArrayRef array, QdArrayApplyCallback callback, void *context) {
  const __QdArray *table = Resolve(array);
  uint32_t capacity = Capacity(table);
  for (uint32_t i = 0; i < capacity; ++i) {
    const QdArraySlot *slot = EntryAtProbe(table, i);
    if (slot != nullptr && !callback(context, array, LinkedKey(slot), slot->value)) return false;
  }
  return true;
}

bool QdArrayIterate(QdArrayRef array, uintptr_t *x_iterator, QdNameRef *r_key,
                    QdValueRef *r_value) {
  const __QdArray *table = Resolve(array);
  uint32_t capacity = Capacity(table);
  for (uintptr_t i = *x_iterator; i < capacity; ++i) {
    const QdArraySlot *slot = EntryAtProbe(table, uint32_t(i));
    if (slot == nullptr) continue;
    *r_key = LinkedKey(slot);
    *r_value = slot->value;
    *x_iterator = i + 1;
    return true;
  }
  *x_iterator = capacity;
  return false;
}

bool QdArrayConvertToProperList(QdArrayRef array, QdProperListRef *r_list) {
  uint32_t count = QdArrayGetCount(array);
  if (count == 0) return QdProperListCreate(nullptr, 0, r_list);
  // Every key from 1 to count must be present; with count entries there is then no other.
  // Tables hold far fewer than 2^31 entries, so every key fits an integer index.
  void *block;
  if (!QdMemoryNewZeroedArray(count, sizeof(QdValueRef), &block)) return false;
  QdValueRef *elements = static_cast<QdValueRef *>(block);
  for (uint32_t i = 0; i < count; ++i) {
    if (!QdArrayFetchValueAtIndex(array, int32_t(i + 1), &elements[i])) {
      QdMemoryFreeArray(block);
      *r_list = nullptr;
      return true;
    }
  }
  bool ok = QdProperListCreate(elements, count, r_list);
  QdMemoryFreeArray(block);
  return ok;
}

bool QdArrayInitialize(void) {
  QdValueRegisterTypeOps(kQdValueTypeCodeArray, &kArrayTypeOps);
  return CreateRecord(0, &kQdEmptyArray);
}

void QdArrayFinalize(void) {
  QdValueRelease(kQdEmptyArray);
  kQdEmptyArray = nullptr;
}
