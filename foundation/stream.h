// The stream payload layout and the reading step shared by the stream value readers and the
// pickle reader: a block whose length comes from the input itself.
#pragma once

#include "foundation/api/stream.h"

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
