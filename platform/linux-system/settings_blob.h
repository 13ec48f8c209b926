// The printer settings blob: a chunked container ("QDCT", big-endian total length, Adler-32 of
// the chunk area, then tagged chunks padded to 4 bytes) and the in-memory chunk list it is read
// into and written from. The container knows nothing of printers; a printer picks its chunks.
#pragma once

#include <stdint.h>

#include <cstddef>

struct QdSettingsChunk {
  QdSettingsChunk *next;
  uint32_t tag;
  uint8_t *bytes;
  uint32_t length;
};

// The list is its head pointer; a tag occurs at most once.
typedef QdSettingsChunk *QdSettingsChunkList;

constexpr uint32_t QdSettingsTag(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 |
         uint32_t(uint8_t(d));
}

void QdSettingsChunkListInit(QdSettingsChunkList *head);
// Stores a copy under the tag: an existing chunk keeps its place, a new one goes first.
bool QdSettingsChunkListSet(QdSettingsChunkList *head, uint32_t tag, const void *bytes,
                            uint32_t length);
// The chunk's own bytes (not a copy).
bool QdSettingsChunkListGet(QdSettingsChunkList *head, uint32_t tag, const uint8_t **r_bytes,
                            uint32_t *r_length);
QdSettingsChunk *QdSettingsChunkListFind(QdSettingsChunkList *head, uint32_t tag);
void QdSettingsChunkListFree(QdSettingsChunkList *head);

// A new blob of the list's chunks in list order; the caller frees it with QdMemoryDeallocate.
bool QdSettingsBlobWrite(QdSettingsChunkList *head, uint8_t **r_bytes, uint32_t *r_length);
// Adds the blob's chunks to the list (a repeated tag replaces the earlier one). On failure the
// chunks already added stay; the caller frees the list.
bool QdSettingsBlobRead(QdSettingsChunkList *head, const uint8_t *bytes, size_t length);

uint32_t QdAdler32(const uint8_t *bytes, size_t length);
