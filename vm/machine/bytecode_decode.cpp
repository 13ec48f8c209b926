// Decoding one instruction: the operation and argument count byte (with its extension byte),
// then each argument as a 7-bit-group varint, low group first. Every read stays before the end
// the caller gives.
#include "vm/machine/bytecode.h"

namespace {

// Longer encodings than needed are allowed, so only groups that would set bits beyond 32 fail.
bool DecodeArgument(const uint8_t **x_cursor, const uint8_t *end, uint32_t *r_value) {
  const uint8_t *cursor = *x_cursor;
  uint32_t value = 0;
  for (uint32_t shift = 0;; shift += 7) {
    if (cursor == end) return false;
    uint8_t byte = *cursor++;
    uint32_t group = byte & 0x7F;
    if (shift >= 32 ? group != 0 : shift == 28 && group > 0x0F) return false;
    if (shift < 32) value |= group << shift;
    if ((byte & 0x80) == 0) break;
  }
  *x_cursor = cursor;
  *r_value = value;
  return true;
}

}  // namespace

extern "C" bool QdScriptDecodeInstruction(const uint8_t **x_cursor, const uint8_t *end,
                                          QdScriptOpcode *r_operation, uint32_t *r_arguments,
                                          uint32_t *r_argument_count) {
  const uint8_t *cursor = *x_cursor;
  if (cursor >= end) return false;
  uint8_t first = *cursor++;
  uint32_t count = first >> 4;
  if (count == 15) {
    if (cursor == end) return false;
    count += *cursor++;
  }
  if (count > kQdScriptMaxInstructionArguments) return false;
  for (uint32_t i = 0; i < count; i++)
    if (!DecodeArgument(&cursor, end, &r_arguments[i])) return false;
  *x_cursor = cursor;
  *r_operation = first & 0x0F;
  *r_argument_count = count;
  return true;
}
