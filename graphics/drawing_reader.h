// Private to the graphics library: reading the two streams of a checked compiled drawing in
// step. Every take checks what remains first and, when it falls short, sets the status and
// reads nothing, so a malformed drawing stops at the first missing byte or operand.
#pragma once

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <bit>

#include "graphics/drawing.h"

static_assert(std::endian::native == std::endian::little,
              "drawing operands are read as little-endian floats in place");

struct QdGDrawingReader {
  const QdGDrawingHeader *header;
  uint32_t operandIndex = 0;
  uint32_t opcodePosition = 0;
  uint32_t status = kQdGDrawingStatusNone;
  // Room for the point lists, dash arrays and ramps copied out of the operands.
  void *scratch = nullptr;
  size_t scratchSize = 0;
  // Set when the scratch room cannot grow: playback stops without a status of the format.
  bool outOfMemory = false;

  explicit QdGDrawingReader(const QdGDrawingHeader *h) : header(h) {}
  ~QdGDrawingReader() { free(scratch); }
  QdGDrawingReader(const QdGDrawingReader &) = delete;
  QdGDrawingReader &operator=(const QdGDrawingReader &) = delete;

  bool running() const { return status == kQdGDrawingStatusNone && !outOfMemory; }
  bool atEnd() const { return opcodePosition >= header->opcodeCount; }

  bool fail(uint32_t why) {
    status = why;
    return false;
  }

  bool takeByte(uint8_t *r_byte) {
    if (atEnd()) return fail(kQdGDrawingStatusOpcodesExhausted);
    *r_byte = header->opcodes[opcodePosition++];
    return true;
  }

  // A count is one to four bytes; each shifts the value left by 8 and adds its low seven bits,
  // and bit 6 asks for another byte. A fifth byte would overflow, so it counts as missing.
  bool takeCount(uint32_t *r_count) {
    uint32_t value = 0;
    for (int i = 0; i < 4; i++) {
      uint8_t b;
      if (!takeByte(&b)) return false;
      value = (value << 8) | (b & 0x7F);
      if ((b & 0x40) == 0) {
        *r_count = value;
        return true;
      }
    }
    return fail(kQdGDrawingStatusOpcodesExhausted);
  }

  bool hasOperands(uint64_t count) {
    if (count > uint64_t(header->operandCount - operandIndex))
      return fail(kQdGDrawingStatusOperandsExhausted);
    return true;
  }

  // Takes count operands into r_values after checking they are all there.
  bool takeOperands(float *r_values, uint32_t count) {
    if (!hasOperands(count)) return false;
    memcpy(r_values, header->operands + size_t(operandIndex) * 4, size_t(count) * 4);
    operandIndex += count;
    return true;
  }

  // Takes count operands into the scratch room, which *r_values then points at.
  bool takeOperandArray(uint32_t count, const void **r_values) {
    if (!hasOperands(count)) return false;
    size_t size = size_t(count) * 4;
    if (size > scratchSize) {
      void *grown = realloc(scratch, size);
      if (grown == nullptr) {
        outOfMemory = true;
        return false;
      }
      scratch = grown;
      scratchSize = size;
    }
    if (size != 0) memcpy(scratch, header->operands + size_t(operandIndex) * 4, size);
    operandIndex += count;
    *r_values = scratch;
    return true;
  }
};
