// Zero-filled blocks for the slot tables of large hash tables. A table that spans several
// 2 MiB pages is mapped on its own and backed by huge pages where the system allows it: its
// slots are reached at random, so on small pages nearly every probe would miss the address
// translation caches, and each of its pages would fault in one at a time.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" {
// A zero-filled block of count elements of the size, or null when the size overflows or the
// memory cannot be had (no error is left pending: a table that cannot grow may go on as it is).
void *QdTableMemoryAllocate(uint32_t count, size_t element_size);
// Frees a block from QdTableMemoryAllocate, given the same count and element size.
void QdTableMemoryFree(void *block, uint32_t count, size_t element_size);
}
