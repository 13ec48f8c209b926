// The stream payload layout and the reading steps shared by the stream value readers and the
// pickle reader: a block whose length comes from the input itself, the values built on such a
// block, and the entries of an array.
#pragma once

#include "foundation/api/array.h"
#include "foundation/api/memory.h"
#include "foundation/api/stream.h"
#include "foundation/api/value.h"

// Every stream's payload: the callbacks pointer, then the creator's state.
struct QdStreamPayload {
  const QdStreamCallbacks *callbacks;
};

// How much a counted read may allocate before the bytes behind it have arrived, when the
// stream cannot say how many remain.
constexpr uint64_t kQdStreamReadChunkSize = 64 * 1024;

extern "C" {
// Reads count bytes into a new block from the foundation allocator (at least one byte is
// allocated). A count the stream says it cannot supply fails at once; otherwise the block
// grows with the bytes that actually arrive, so a hostile count cannot allocate ahead of
// the input. Fails with no pending error at the end of the data.
bool QdStreamReadCountedBlock(QdStreamRef stream, uint64_t count, void **r_block);

// Whether count elements of at least min_bytes each can still come from the stream: false
// only when the stream knows it holds fewer bytes.
bool QdStreamCanSupply(QdStreamRef stream, uint64_t count, uint64_t min_bytes);
}

// Reads a block of byte_count bytes and builds a value on it with adopt(block, r_value), an
// ...AndRelease creator that takes the block over only when it succeeds; no bytes give the empty
// constant instead.
template <typename Ref, typename Adopt>
bool QdStreamReadValueOnBlock(QdStreamRef stream, uint64_t byte_count, Ref empty, Adopt adopt,
                              Ref *r_value) {
  if (byte_count == 0) {
    *r_value = static_cast<Ref>(QdValueRetain(empty));
    return true;
  }
  void *block;
  if (!QdStreamReadCountedBlock(stream, byte_count, &block)) return false;
  if (!adopt(block, r_value)) {
    QdMemoryDeallocate(block);
    return false;
  }
  return true;
}

// Reads count entries into a mutable array, each a key by read_key(QdNameRef *) and then a
// value by read_value(QdValueRef *).
template <typename ReadKey, typename ReadEntryValue>
bool QdStreamReadArrayEntries(QdArrayRef array, uint32_t count, ReadKey read_key,
                              ReadEntryValue read_value) {
  for (uint32_t i = 0; i < count; i++) {
    QdNameRef key;
    if (!read_key(&key)) return false;
    QdValueRef value;
    if (!read_value(&value)) {
      QdValueRelease(key);
      return false;
    }
    bool stored = QdArrayStoreValue(array, true, key, value);
    QdValueRelease(value);
    QdValueRelease(key);
    if (!stored) return false;
  }
  return true;
}
