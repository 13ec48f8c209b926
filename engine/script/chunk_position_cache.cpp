// The per-thread memory of chunk positions: a few entries, the least recently used replaced.
#include "engine/script/chunk_position_cache.h"

#include "engine/script/text_mark.h"

namespace {

constexpr int kEntryCount = 8;

struct Entry {
  QdChunkPositionKey key;
  QdChunkPosition position;
  uint64_t used = 0;  // 0: the entry is empty
};

struct Cache {
  Entry entries[kEntryCount];
  uint64_t clock = 0;
  bool enabled = true;
};

thread_local Cache tCache;

bool SameKey(const QdChunkPositionKey &a, const QdChunkPositionKey &b) {
  return a.text == b.text && a.delimiter == b.delimiter && a.offset == b.offset &&
         a.end == b.end && a.options == b.options && a.type == b.type && a.forward == b.forward;
}

Entry *FindEntry(const QdChunkPositionKey &key) {
  for (Entry &entry : tCache.entries)
    if (entry.used != 0 && SameKey(entry.key, key)) return &entry;
  return nullptr;
}

}  // namespace

bool QdChunkPositionKeyMake(QdExecContext &ctx, QdStringRef text, uint16_t chunk_type,
                            uint32_t offset, uint32_t end, QdChunkPositionKey *r_key) {
  if (!tCache.enabled) return false;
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

bool QdChunkPositionFind(const QdChunkPositionKey &key, uint32_t first,
                         QdChunkPosition *r_position) {
  Entry *entry = FindEntry(key);
  if (entry == nullptr || entry->position.index > first) return false;
  entry->used = ++tCache.clock;
  *r_position = entry->position;
  return true;
}

void QdChunkPositionStore(const QdChunkPositionKey &key, const QdChunkPosition &position) {
  Entry *entry = FindEntry(key);
  if (entry == nullptr) {
    entry = &tCache.entries[0];
    for (Entry &candidate : tCache.entries)
      if (candidate.used < entry->used) entry = &candidate;
    entry->key = key;
  }
  entry->position = position;
  entry->used = ++tCache.clock;
}

void QdChunkPositionCacheSetEnabled(bool enabled) {
  tCache.enabled = enabled;
}
