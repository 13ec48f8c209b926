// A small memory, one per thread, of where chunk look-ups by number stood, so that `line i of t`
// starts its search near unit i instead of at the start of the text, whatever order the look-ups
// come in. For each key it keeps the position where the last look-up ended and, as walks pass
// them, the starts of every kQdChunkRungInterval-th unit (the rungs). Entries are keyed by the
// text's stamp (which names one unchanged text), the range searched, the chunk type, the
// delimiter's stamp and the compare options: any change to one of them makes the look-up miss,
// never answer for another text.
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

// Units between two kept rungs: a look-up walks at most this many units past the nearest one.
constexpr uint32_t kQdChunkRungInterval = 16;

// Ranges shorter than this are walked from their start: the walk costs less than the memory.
constexpr uint32_t kQdChunkShortRange = 64;

// The key of a look-up of the chunk type in [offset, end) of the text under the context's
// delimiters and options; false when the text or its delimiter may change (a mutable string),
// so nothing may be remembered for it, or when the range is short.
bool QdChunkPositionKeyMake(QdExecContext &ctx, QdStringRef text, uint16_t chunk_type,
                            uint32_t offset, uint32_t end, QdChunkPositionKey *r_key);

struct QdChunkPositionEntry;

// One walk's hold on the memory of its key, from where it starts to where it stores the unit it
// reached. The walk reports each unit start it steps onto (`pass`), in order from where it
// started, so the rungs it passes are kept; rungs are only ever added one after the last, so
// every rung below the last one is present. A walk does not run a script, so nothing else
// touches the memory while it holds it.
class QdChunkPositionWalk {
 public:
  // Holds nothing (and remembers nothing) when `keyed` is false.
  QdChunkPositionWalk(bool keyed, const QdChunkPositionKey &key);

  bool isKeyed() const { return mEntry != nullptr; }
  // The known position nearest before or at unit `first`; false when there is none.
  bool find(uint32_t first, QdChunkPosition *r_position) const;
  // The index of the next rung to keep; UINT32_MAX when nothing is kept.
  uint32_t nextRung() const { return mNextRung; }
  // The walk stands at the start of unit `index`.
  void pass(uint32_t index, uint32_t position, uint32_t before) {
    if (index == mNextRung) keepRung({index, position, before});
  }
  // Remembers where the look-up ended, in place of the last one.
  void store(const QdChunkPosition &position);

 private:
  void keepRung(const QdChunkPosition &position);

  QdChunkPositionEntry *mEntry = nullptr;
  uint32_t mNextRung = UINT32_MAX;
};

// Switches this thread's memory off (every look-up then searches from the start of its range,
// the reference the tests compare with) or on again; what it remembered stays.
void QdChunkPositionCacheSetEnabled(bool enabled);
