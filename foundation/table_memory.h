// Zero-filled blocks for the slot tables of large hash tables. A table that spans several
// 2 MiB pages is mapped on its own, on huge-page boundaries (so that a system that backs
// mappings with huge pages can do so), and its mapping is kept for the next large table when
// it is freed, so that building large tables again and again does not fault in fresh pages
// every time.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" {
// A zero-filled block of count elements of the size, or null when the size overflows or the
// memory cannot be had (no error is left pending: a table that cannot grow may go on as it is).
void *QdTableMemoryAllocate(uint32_t count, size_t element_size);
// As QdTableMemoryAllocate, for a caller that writes every byte itself: a block from the C heap
// is not cleared first.
void *QdTableMemoryAllocateUncleared(uint32_t count, size_t element_size);
// Frees a block from either of them, given the same count and element size.
void QdTableMemoryFree(void *block, uint32_t count, size_t element_size);
// Commits at once the pages of a large part of a block that is about to be written in full,
// which a fresh mapping would otherwise fault in one page at a time as they are written. Only
// a hint: a part too small to matter, or a system that refuses, leaves the pages as they are.
void QdTableMemoryPrefault(void *start, size_t bytes);
}
