// The arena a recording context allocates its marks, style records, point lists and strings
// from: blocks of whole 4-KB pages, never freed singly, all freed with the arena.
#pragma once

#include <stddef.h>
#include <stdint.h>

class QdMetaArena {
 public:
  QdMetaArena() = default;
  QdMetaArena(const QdMetaArena &) = delete;
  QdMetaArena &operator=(const QdMetaArena &) = delete;
  ~QdMetaArena();

  // Zeroed storage rounded up to 8 bytes, or null when memory runs out.
  void *allocate(size_t size);
  void *copy(const void *bytes, size_t size);
  size_t blockCount() const;

 private:
  struct Block {
    Block *next;
    uint8_t *free;
    uint32_t left;
  };
  Block *newest = nullptr;
};
