// The per-thread memory of chunk positions: a few entries, the least recently used replaced,
// each with the last position reached and the rungs walks passed.
#include "engine/script/chunk_position_cache.h"

#include <vector>

#include "engine/script/text_mark.h"

struct QdChunkPositionEntry {
  QdChunkPositionKey key;
  QdChunkPosition last;
  bool hasLast = false;
  // Rung r is the start of unit (r + 1) * kQdChunkRungInterval.
  std::vector<QdChunkPosition> rungs;
  uint64_t used = 0;  // 0: the entry is empty
};

namespace {

constexpr int kEntryCount = 8;

struct Cache {
  QdChunkPositionEntry entries[kEntryCount];
  uint64_t clock = 0;
  bool enabled = true;
};

thread_local Cache tCache;

bool SameKey(const QdChunkPositionKey &a, const QdChunkPositionKey &b) {
  return a.text == b.text && a.delimiter == b.delimiter && a.offset == b.offset && a.end == b.end &&
         a.options == b.options && a.type == b.type && a.forward == b.forward;
}

// The key's entry, made in place of the least recently used one when it has none.
QdChunkPositionEntry *HoldEntry(const QdChunkPositionKey &key) {
  QdChunkPositionEntry *oldest = &tCache.entries[0];
  for (QdChunkPositionEntry &entry : tCache.entries) {
    if (entry.used != 0 && SameKey(entry.key, key)) {
      entry.used = ++tCache.clock;
      return &entry;
    }
    if (entry.used < oldest->used) oldest = &entry;
  }
  oldest->key = key;
  oldest->hasLast = false;
  // A large ladder goes with its text; a small one keeps its block for the next.
  if (oldest->rungs.capacity() > 1024)
    std::vector<QdChunkPosition>().swap(oldest->rungs);
  else
    oldest->rungs.clear();
  oldest->used = ++tCache.clock;
  return oldest;
}

uint32_t NextRungOf(const QdChunkPositionEntry &entry) {
  uint64_t next = (uint64_t(entry.rungs.size()) + 1) * kQdChunkRungInterval;
  return next < UINT32_MAX ? static_cast<uint32_t>(next) : UINT32_MAX;
}

}  // namespace

bool QdChunkPositionKeyMake(QdExecContext &ctx, QdStringRef text, uint16_t chunk_type,
                            uint32_t offset, uint32_t end, QdChunkPositionKey *r_key) {
  if (!tCache.enabled || end - offset < kQdChunkShortRange) return false;
  uint64_t stamp = QdStringGetTextStamp(text);
  if (stamp == 0) return false;
  // Lines and items split at their delimiter; words end quoted runs at the line delimiter.
  QdStringRef delimiter = nullptr;
  if (chunk_type == kQdChunkTypeLine || chunk_type == kQdChunkTypeWord)
    delimiter = ctx.getLineDelimiter();
  else if (chunk_type == kQdChunkTypeItem)
    delimiter = ctx.getItemDelimiter();
  uint64_t delimiter_stamp = 0;
  if (delimiter != nullptr) {
    delimiter_stamp = QdStringGetTextStamp(delimiter);
    if (delimiter_stamp == 0) return false;
  }
  r_key->text = stamp;
  r_key->delimiter = delimiter_stamp;
  r_key->offset = offset;
  r_key->end = end;
  r_key->options = ctx.getStringOptions();
  r_key->type = chunk_type;
  return true;
}

QdChunkPositionWalk::QdChunkPositionWalk(bool keyed, const QdChunkPositionKey &key) {
  if (!keyed) return;
  mEntry = HoldEntry(key);
  mNextRung = NextRungOf(*mEntry);
}

bool QdChunkPositionWalk::find(uint32_t first, QdChunkPosition *r_position) const {
  if (mEntry == nullptr) return false;
  bool found = false;
  uint32_t rung = first / kQdChunkRungInterval;
  if (rung > mEntry->rungs.size()) rung = static_cast<uint32_t>(mEntry->rungs.size());
  if (rung > 0) {
    *r_position = mEntry->rungs[rung - 1];
    found = true;
  }
  const QdChunkPosition &last = mEntry->last;
  if (mEntry->hasLast && last.index <= first && (!found || last.index > r_position->index)) {
    *r_position = last;
    found = true;
  }
  return found;
}

void QdChunkPositionWalk::store(const QdChunkPosition &position) {
  if (mEntry == nullptr) return;
  mEntry->last = position;
  mEntry->hasLast = true;
}

void QdChunkPositionWalk::keepRung(const QdChunkPosition &position) {
  mEntry->rungs.push_back(position);
  mNextRung = NextRungOf(*mEntry);
}

void QdChunkPositionCacheSetEnabled(bool enabled) {
  tCache.enabled = enabled;
}
