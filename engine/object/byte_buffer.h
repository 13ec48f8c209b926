// The engine's growable byte buffer: the bytes, their capacity and the bytes used are held by the
// caller; values are in the host's (little-endian) byte order. Reads take a caller-held offset
// that advances past what was read.
#pragma once

#include <stdint.h>

bool QdBufferWriteBytes(uint8_t **x_buffer, uint32_t *x_capacity, uint32_t *x_used,
                        const void *bytes, uint32_t count);
bool QdBufferWriteUInt32(uint8_t **x_buffer, uint32_t *x_capacity, uint32_t *x_used,
                         uint32_t value);
// The count as a u32, then the bytes.
bool QdBufferWriteBlock(uint8_t **x_buffer, uint32_t *x_capacity, uint32_t *x_used,
                        const void *bytes, uint32_t count);

bool QdBufferReadBytes(const uint8_t *bytes, uint32_t size, uint32_t *x_offset, void *r_bytes,
                       uint32_t count);
bool QdBufferReadUInt32(const uint8_t *bytes, uint32_t size, uint32_t *x_offset, uint32_t *r_value);
// With a caller block of at least the stored count, the bytes go there and the block size is
// kept; with no block (null) a new one of the count is allocated and its size handed out.
bool QdBufferReadBlock(const uint8_t *bytes, uint32_t size, uint32_t *x_offset, void **x_block,
                       uint32_t *x_blockSize);
