// A small memory, one per thread, of where the last chunk look-ups by number ended, so that
// `line i of t` after `line i - 1 of t` starts its search where the last one stopped instead of
// at the start of the text. Entries are keyed by the text's stamp (which names one unchanged
// text), the range searched, the chunk type, the delimiter's stamp and the compare options:
// any change to one of them makes the look-up miss, never answer for another text.
#pragma once

#include <stdint.h>

#include "engine/script/eval_context.h"
#include "foundation/foundation.h"

struct QdChunkPositionKey {
  uint64_t text = 0;
  uint64_t delimiter = 0;  // the stamp of the delimiter the chunk type splits at, else 0
  uint32_t offset = 0;
  uint32_t end = 0;
  uint32_t options = 0;
  uint16_t type = 0;
  bool forward = false;  // positions of the forward region search of lines and items
};

// Unit `index` (0-based) of the range starts at `position`; `before` is the length of the
// delimiter just before it (0 for the first unit).
struct QdChunkPosition {
  uint32_t index = 0;
  uint32_t position = 0;
  uint32_t before = 0;
};

// The key of a look-up of the chunk type in [offset, end) of the text under the context's
// delimiters and options; false when the text or its delimiter may change (a mutable string),
// so nothing may be remembered for it.
bool QdChunkPositionKeyMake(QdExecContext &ctx, QdStringRef text, uint16_t chunk_type,
                            uint32_t offset, uint32_t end, QdChunkPositionKey *r_key);

// The remembered position of the key nearest before or at unit `first`; false when there is
// none.
bool QdChunkPositionFind(const QdChunkPositionKey &key, uint32_t first,
                         QdChunkPosition *r_position);

// Remembers a position for the key, in place of the one it had.
void QdChunkPositionStore(const QdChunkPositionKey &key, const QdChunkPosition &position);

// Switches this thread's memory off (every look-up then searches from the start of its range,
// the reference the tests compare with) or on again; what it remembered stays.
void QdChunkPositionCacheSetEnabled(bool enabled);
