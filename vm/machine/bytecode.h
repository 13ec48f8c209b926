// Bytecode: the instruction encoding shared by every handler of a module, decoding one
// instruction, and the check that a module's handlers are well formed (which also assigns
// variable slots and handler register counts).
#pragma once

#include "vm/machine/module.h"

QD_EXTERN_C_BEGIN

typedef uint32_t QdScriptOpcode;
enum {
  kQdScriptOpcodeJump = 0,
  kQdScriptOpcodeJumpIfFalse = 1,
  kQdScriptOpcodeJumpIfTrue = 2,
  kQdScriptOpcodeAssignConstant = 3,
  kQdScriptOpcodeAssign = 4,
  kQdScriptOpcodeReturn = 5,
  kQdScriptOpcodeInvoke = 6,
  kQdScriptOpcodeInvokeIndirect = 7,
  kQdScriptOpcodeFetch = 8,
  kQdScriptOpcodeStore = 9,
  kQdScriptOpcodeAssignList = 10,
  kQdScriptOpcodeAssignArray = 11,
  kQdScriptOpcodeReset = 12,
};

// The most arguments an instruction may carry (the encoding could say 270).
#define kQdScriptMaxInstructionArguments 256
// Never a register: the interpreter's "no register".
#define kQdScriptNoRegister 0xFFFFFFFFu

// Decodes the instruction at *x_cursor, which must lie before end, and advances the cursor past
// it. False when the instruction runs past end, an argument overflows 32 bits or there are more
// than kQdScriptMaxInstructionArguments arguments.
QD_EXPORT bool QdScriptDecodeInstruction(const uint8_t **x_cursor, const uint8_t *end,
                                         QdScriptOpcode *r_operation, uint32_t *r_arguments,
                                         uint32_t *r_argument_count);

// The signed distance of a jump offset argument: even moves forwards, odd backwards, by half.
static inline int64_t QdScriptJumpDistance(uint32_t offset) {
  return (offset & 1) != 0 ? -static_cast<int64_t>(offset >> 1) : static_cast<int64_t>(offset >> 1);
}

// Checks every handler of the module, assigns variable slots in definition order and stores
// each handler's register count, then decodes every handler's instructions into the module's
// table. The first malformed handler raises "<name> is not valid - malformed bytecode".
QD_EXPORT bool QdScriptModuleValidate(QdScriptModule *module);

// Fills the module's table of decoded instructions from its checked handlers; false when out of
// memory. Each handler's records lie in order, one per instruction, and end with a record of the
// operation kQdScriptRecordEnd, never run, whose offset is the handler's finish address. A record
// holds the operation and argument count (operation | count << 8), the offset of the
// instruction's first byte, then the arguments; an invoke's record then holds the number of its
// call site in the module's shim sites, a jump's the signed distance in words from the record to
// its target's record. The next instruction's record follows directly.
QD_EXPORT bool QdScriptModuleDecodeHandlers(QdScriptModule *module);
// Frees the table.
QD_EXPORT void QdScriptModuleReleaseDecodedHandlers(QdScriptModule *module);

#define kQdScriptRecordHeaderWords 2
#define kQdScriptRecordEnd 0xFFu

// The record of the checked instruction that starts at the offset.
static inline const uint32_t *QdScriptDecodedInstructionAt(const QdScriptModule *module,
                                                           uint32_t offset) {
  return module->decoded + module->decoded_index[offset];
}

// The offset in the bytecode of the instruction a record holds (for an end record, the end of
// its handler).
static inline uint32_t QdScriptDecodedInstructionOffset(const uint32_t *record) {
  return record[1];
}

// Whether a record holds a word after its arguments.
static inline bool QdScriptOperationHasTrailingWord(QdScriptOpcode operation) {
  return operation <= kQdScriptOpcodeJumpIfTrue || operation == kQdScriptOpcodeInvoke;
}

// The record a jump's record goes to.
static inline const uint32_t *QdScriptDecodedJumpTarget(const uint32_t *record) {
  return record + static_cast<int32_t>(record[kQdScriptRecordHeaderWords + (record[0] >> 8)]);
}

QD_EXTERN_C_END
