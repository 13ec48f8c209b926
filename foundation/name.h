// The name record and the name table's internal queries. Names live in one process-wide
// table of bucket chains in which each caseless group follows its search key; the record's
// spare bits (flag bits 0-27 and the two low bits of each pointer) hold the caseless hash.
#pragma once

#include "foundation/api/name.h"
#include "foundation/value.h"

struct __QdName : __QdValue {
  uintptr_t next;  // next name in the bucket chain; low two bits: hash bits 28-29
  uintptr_t key;   // the group's search key (itself for a key); low two bits: hash bits 30-31
  // The name's text: an immutable string it owns or, for a name made from an integer whose
  // text nobody has asked for yet, (the index's 32 bits << 1) | 1.
  uintptr_t text;
};

// The caseless hash kept in the record's spare bits.
inline uint32_t QdNameGetStoredHash(const __QdName *name) {
  return (name->flags & 0x0FFFFFFFu) | uint32_t(name->next & 3) << 28 |
         uint32_t(name->key & 3) << 30;
}

extern "C" {
// The bucket count (after the halvings due) and the number of caseless groups in the bucket
// chains (the names of the indices 0 to 2^20 - 1 live in a block of their own instead).
uint32_t QdNameTableGetCapacity(void);
uint32_t QdNameTableGetGroupCount(void);
// What a split that is about to look up many names calls a few names ahead: starting to load
// the bucket of a caseless hash, and later the first record of its chain; and the caseless
// hash of native characters and of an index's decimal text.
void QdNamePrefetchBucket(uint32_t hash);
void QdNamePrefetchChain(uint32_t hash);
uint32_t QdNameHashNativeChars(const char *chars, uint32_t count);
uint32_t QdNameHashIndex(int32_t index);
// Starts loading what destroying the name would read (its text record and its bucket); a walk
// that releases many names calls it for names a few steps ahead.
void QdNamePrefetchForRelease(QdNameRef name);
}
