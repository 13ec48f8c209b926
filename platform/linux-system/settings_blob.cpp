// Reading and writing the printer settings blob, and the chunk list behind it.
#include "platform/linux-system/settings_blob.h"

#include <zlib.h>

#include <cstring>

#include "foundation/api/byte_order.h"
#include "foundation/api/memory.h"

namespace {

// Keeps tagged byte chunks in a linked list and converts that list to and from one checksummed
// block of bytes. The list owns its nodes and their payload copies, and QdSettingsChunkListSet is
// where both are made, for callers and for QdSettingsBlobRead alike. Writing measures the list,
// fills the block and then seals it with QdAdler32; reading checks the seal before it looks at a
// chunk.
constexpr uint8_t kMagic[4] = {'Q', 'D', 'C', 'T'};
constexpr size_t kHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;

// Rounds up to a multiple of 4: 5 gives 8, 8 stays 8. In 64 bits 0xFFFFFFFF gives 0x100000000,
// where 32 bits would wrap to 0.
uint64_t PaddedLength(uint64_t length) { return (length + 3) & ~uint64_t(3); }

}  // namespace

void QdSettingsChunkListInit(QdSettingsChunkList *head) { *head = nullptr; }

QdSettingsChunk *QdSettingsChunkListFind(QdSettingsChunkList *head, uint32_t tag) {
  for (QdSettingsChunk *chunk = *head; chunk != nullptr; chunk = chunk->next)
    if (chunk->tag == tag) return chunk;
  return nullptr;
}

bool QdSettingsChunkListSet(QdSettingsChunkList *head, uint32_t tag, const void *bytes,
                            uint32_t length) {
  // Copying before the list is touched means a failed allocation leaves it as it was, and bytes
  // may even point into the chunk being replaced.
  void *copy = nullptr;
  if (!QdMemoryAllocateCopy(bytes, length, &copy)) return false;
  QdSettingsChunk *chunk = QdSettingsChunkListFind(head, tag);
  if (chunk == nullptr) {
    void *node = nullptr;
    if (!QdMemoryNew(sizeof(QdSettingsChunk), &node)) {
      QdMemoryDeallocate(copy);
      return false;
    }
    chunk = static_cast<QdSettingsChunk *>(node);
    chunk->tag = tag;
    chunk->next = *head;
    *head = chunk;
  } else {
    QdMemoryDeallocate(chunk->bytes);
  }
  chunk->bytes = static_cast<uint8_t *>(copy);
  chunk->length = length;
  return true;
}

bool QdSettingsChunkListGet(QdSettingsChunkList *head, uint32_t tag, const uint8_t **r_bytes,
                            uint32_t *r_length) {
  QdSettingsChunk *chunk = QdSettingsChunkListFind(head, tag);
  if (chunk == nullptr) return false;
  *r_bytes = chunk->bytes;
  *r_length = chunk->length;
  return true;
}

void QdSettingsChunkListFree(QdSettingsChunkList *head) {
  while (*head != nullptr) {
    // The head moves on before the node is deleted, so the list ends as a valid empty one.
    QdSettingsChunk *chunk = *head;
    *head = chunk->next;
    QdMemoryDeallocate(chunk->bytes);
    QdMemoryDelete(chunk);
  }
}

uint32_t QdAdler32(const uint8_t *bytes, size_t length) {
  // This yields Adler-32's starting value, 1, which is also the result for an empty range.
  uLong sum = adler32(0, nullptr, 0);
  // zlib takes 32-bit lengths; longer ranges go in pieces.
  while (length > 0) {
    uInt piece = length > 0x40000000 ? 0x40000000 : uInt(length);
    sum = adler32(sum, bytes, piece);
    bytes += piece;
    length -= piece;
  }
  return uint32_t(sum);
}

bool QdSettingsBlobWrite(QdSettingsChunkList *head, uint8_t **r_bytes, uint32_t *r_length) {
  // A single 5-byte chunk makes 12 + 8 + 8 = 28 bytes; an empty list makes a bare 12-byte header.
  uint64_t total = kHeaderSize;
  for (QdSettingsChunk *chunk = *head; chunk != nullptr; chunk = chunk->next)
    total += kChunkHeaderSize + PaddedLength(chunk->length);
  // The length field is 32 bits wide.
  if (total > UINT32_MAX) return false;
  void *block = nullptr;
  if (!QdMemoryNew(size_t(total), &block)) return false;
  uint8_t *blob = static_cast<uint8_t *>(block);
  memcpy(blob, kMagic, 4);
  QdWriteBE32(blob + 4, uint32_t(total));
  uint8_t *out = blob + kHeaderSize;
  for (QdSettingsChunk *chunk = *head; chunk != nullptr; chunk = chunk->next) {
    QdWriteBE32(out, chunk->tag);
    // The unpadded length is stored; the reader works out the padding again.
    QdWriteBE32(out + 4, chunk->length);
    if (chunk->length > 0) memcpy(out + kChunkHeaderSize, chunk->bytes, chunk->length);
    // QdMemoryNew zeroes the block, so the padding is already zero.
    out += kChunkHeaderSize + PaddedLength(chunk->length);
  }
  // The checksum covers chunk headers, payloads and padding, so it has to be computed after they
  // are all in place.
  QdWriteBE32(blob + 8, QdAdler32(blob + kHeaderSize, size_t(total) - kHeaderSize));
  *r_bytes = blob;
  *r_length = uint32_t(total);
  return true;
}

bool QdSettingsBlobRead(QdSettingsChunkList *head, const uint8_t *bytes, size_t length) {
  if (length < kHeaderSize || memcmp(bytes, kMagic, 4) != 0) return false;
  if (QdReadBE32(bytes + 4) != length) return false;
  if (QdReadBE32(bytes + 8) != QdAdler32(bytes + kHeaderSize, length - kHeaderSize)) return false;
  size_t offset = kHeaderSize;
  while (offset < length) {
    uint64_t left = length - offset;
    if (left < kChunkHeaderSize) return false;
    uint32_t tag = QdReadBE32(bytes + offset);
    uint32_t payload = QdReadBE32(bytes + offset + 4);
    // 64-bit sums: a payload length near 2^32 must not wrap round to a small padded size.
    if (PaddedLength(payload) > left - kChunkHeaderSize) return false;
    // New tags go to the front, so chunks read into an empty list end up in the reverse of blob
    // order.
    if (!QdSettingsChunkListSet(head, tag, bytes + offset + kChunkHeaderSize, payload))
      return false;
    offset += kChunkHeaderSize + size_t(PaddedLength(payload));
  }
  return true;
}
