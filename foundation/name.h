// The name record and the name table's internal queries. Names live in one process-wide
// table of bucket chains in which each caseless group follows its search key; the record's
// spare bits (flag bits 0-27 and the two low bits of each pointer) hold the caseless hash, and
// bit 2 of the key pointer marks the names of the indices 0 to 2^20 - 1.
#pragma once

#include "foundation/api/name.h"
#include "foundation/value.h"

struct __QdName : __QdValue {
  uintptr_t next;  // next name in the bucket chain; low two bits: hash bits 28-29
  uintptr_t key;   // the group's search key (itself for a key); low two bits: hash bits 30-31,
                   // bit 2: an index name
  // The name's text: an immutable string it owns or, for a name made from an integer whose
  // text nobody has asked for yet, (the index's 32 bits << 1) | 1.
  uintptr_t text;
};

// The caseless hash kept in the record's spare bits; an index name in the index block keeps
// none (its value hash is made from its index).
inline uint32_t QdNameGetStoredHash(const __QdName *name) {
  return (name->flags & 0x0FFFFFFFu) | uint32_t(name->next & 3) << 28 |
         uint32_t(name->key & 3) << 30;
}

// Set in the key field of a name whose text is the decimal text of an index from 0 to 2^20 - 1.
// Digits have no case, so such a name is always the only member of its caseless group.
constexpr uintptr_t kQdNameKeyIsIndexName = 4;

// A name whose key field holds no group key is linked into no table: a key of array entries
// that a store made from text, which only array slots hold, and which the array links into the
// table (QdNameLinkArrayKey) before it hands the key to anyone. Its text and stored hash are
// those an interned name of the same text would have.
inline bool QdNameIsUnlinked(const __QdName *name) {
  return (name->key & ~(kQdNameKeyIsIndexName | 3)) == 0;
}

// Whether destroying the name releases and unlinks nothing: an unlinked name that holds its
// text itself rather than in a string of its own.
inline bool QdNameIsUnlinkedAndBare(const __QdName *name) {
  return QdNameIsUnlinked(name) && (name->text & 3) != 0;
}

extern "C" {
// The index of an index name whose text field holds its string.
uint32_t QdNameGetIndexOfIndexNameText(const __QdName *name);
}

// Where an array places the name in its slot table: an index name by its number, so that
// consecutive integer keys take consecutive slots, any other name by its caseless hash, which
// every name of its caseless group shares.
inline uint32_t QdNameGetPlacement(const __QdName *name) {
  if ((name->key & kQdNameKeyIsIndexName) == 0) return QdNameGetStoredHash(name);
  if ((name->text & 1) != 0) return uint32_t(name->text >> 1);
  return QdNameGetIndexOfIndexNameText(name);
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
// QdNameCreateWithNativeChars for a caller that has the characters' QdNameHashNativeChars.
bool QdNameCreateWithHashedNativeChars(const char *chars, uint32_t count, uint32_t hash,
                                       QdNameRef *r_name);
uint32_t QdNameHashIndex(int32_t index);
// Where an array places the name of the index (see QdNameGetPlacement).
uint32_t QdNamePlacementOfIndex(int32_t index);
// Whether native characters are the decimal text of an index from 0 to 2^20 - 1, and which:
// the name of such a text is an index name, placed by its index.
bool QdNameIndexOfNativeChars(const char *chars, uint32_t count, uint32_t *r_index);
// A key for array entries with the text of the native characters, whose QdNameHashNativeChars
// is the hash: an unlinked name for a short text that is not an index's, else the interned name.
bool QdNameCreateArrayKeyWithNativeChars(const char *chars, uint32_t count, uint32_t hash,
                                         QdNameRef *r_name);
// Takes over the reference to an unlinked name and gives a reference to the interned name of
// its text: the name of that text already in the table, or else the name itself, linked.
// Allocates nothing, so it cannot fail.
QdNameRef QdNameLinkArrayKey(QdNameRef name);
// Whether two names' texts are equal exactly or caselessly, as their caseless groups would be
// when both were interned.
bool QdNameTextsMatch(QdNameRef left, QdNameRef right, bool case_sensitive);
// Whether the name's text equals the native characters: exactly, or (caseless) as the name's
// caseless group is defined, so that a match means the same key the array rules would find.
bool QdNameTextEqualsNativeChars(QdNameRef name, const char *chars, uint32_t count,
                                 bool case_sensitive);
// Starts loading what destroying the name would read (its text record and its bucket); a walk
// that releases many names calls it for names a few steps ahead.
void QdNamePrefetchForRelease(QdNameRef name);
// The next step, for names a few steps nearer: starting to load the first record of its bucket
// chain, which unlinking it walks from.
void QdNamePrefetchChainForRelease(QdNameRef name);
}
