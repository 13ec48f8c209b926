// The run-length form in which stacks keep painted pictures: packets of 32-bit pixels or of
// bytes, 1-bit rows padded to a multiple of 4 bytes, and the stored records built from them
// (32-bit pixels, or planes, 4-bit or 8-bit indices for pictures of at most 256 colours, each
// with an optional 1-bit mask). Every decoder checks each packet against its input and its
// destination before it writes.
#pragma once

#include <cstdint>

#include "engine/image/bitmap.h"
#include "engine/image/image_frame.h"

// The padded length of one 1-bit row of a picture this wide: (width + 7) / 8 rounded up to 4.
uint32_t QdImageRleMaskRowBytes(uint32_t width);

// Encoders allocate their output with QdMemoryAllocate, shrunk to the size used.
bool QdImageRleEncode(const uint32_t *pixels, uint32_t byte_length, uint8_t **r_data,
                      uint32_t *r_size);
bool QdImageRleDecode(const uint8_t *data, uint32_t size, uint32_t *pixels, uint32_t capacity);
bool QdImageRleEncodeBytes(const uint8_t *bytes, uint32_t length, uint8_t **r_data,
                           uint32_t *r_size);
bool QdImageRleDecodeBytes(const uint8_t *data, uint32_t size, uint8_t *destination,
                           uint32_t capacity);
bool QdImageRleEncodeRows(const uint8_t *rows, uint32_t row_length, uint32_t row_count,
                          uint8_t **r_data, uint32_t *r_size);
bool QdImageRleDecodeRows(const uint8_t *data, uint32_t size, uint8_t *destination,
                          uint32_t capacity, uint32_t row_length, uint32_t row_count);

// For each index from first_index on, a zero-filled plane of height × row bytes with the bits of
// that index's pixels set; the planes follow one another in one block.
bool QdImageIndexedBitmapMakePlanes(const QdImageIndexedBitmap *bitmap, uint32_t first_index,
                                    uint32_t plane_count, uint8_t **r_planes,
                                    uint32_t *r_row_bytes);

bool QdImageBitmapCompressRle(const QdImageBitmap *bitmap, QdImageCompressedBitmap **r_record);
bool QdImageIndexedBitmapCompressRle(const QdImageIndexedBitmap *bitmap,
                                     QdImageCompressedBitmap **r_record);
bool QdImageBitmapDecompressRle(const QdImageCompressedBitmap *record, QdImageBitmap **r_bitmap);
