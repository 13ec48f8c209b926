// Assembling handler bodies: instructions are laid out first (jump offsets always take two
// bytes, so sizes do not depend on where labels fall), then encoded with the labels known.
#include "tools/bytecode_assembler.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Operand kinds: register, value, definition, code label.
struct Mnemonic {
  const char *name;
  // Shares one byte with the argument count when encoded, so it has to stay below 16.
  uint8_t opcode;
  const char *fixed;  // the kinds of the leading operands
  char rest;          // the kind of any further operands, or 0 for none
};

// "invoke place ignored made bottom" reads with "DR" and 'R' as the definition place, the register
// ignored, then two more registers. An empty fixed part, as for return, allows no operands at all.
const Mnemonic kMnemonics[] = {
    {"jump", 0, "L", 0},           {"jump-if-false", 1, "RL", 0},
    {"jump-if-true", 2, "RL", 0},  {"assign-constant", 3, "RV", 0},
    {"assign", 4, "RR", 0},        {"return", 5, "", 'R'},
    {"invoke", 6, "DR", 'R'},      {"invoke-value", 7, "RR", 'R'},
    {"fetch", 8, "RD", 0},         {"store", 9, "RD", 0},
    {"assign-list", 10, "R", 'R'}, {"assign-array", 11, "R", 'R'},
    {"reset", 12, "", 'R'},
};

// An empty label marks a plain number; EncodedSize and Encode both tell the two apart that way.
struct Argument {
  uint32_t value = 0;
  std::string label;  // a jump's target, resolved once the layout is known
};

// Holds either raw bytes or an operation with arguments; non-empty raw decides. The address counts
// from the start of the whole bytecode buffer, and the line is kept for errors found only while
// encoding.
struct Instruction {
  int line = 0;
  uint32_t address = 0;
  std::vector<uint8_t> raw;  // "bytes" lines
  uint8_t opcode = 0;
  std::vector<Argument> arguments;
};

// A name wins over a number, and text that is no known name is tried as a number, so a module can
// also give an index directly.
bool Lookup(const std::map<std::string, uint32_t> &names, const std::string &text,
            uint32_t *r_value) {
  auto found = names.find(text);
  if (found != names.end()) {
    *r_value = found->second;
    return true;
  }
  return QdModuleParseNumber(text, r_value);
}

// Registers are written r0, r1 and so on, or by name. The numbered form is tried first; "rect" and
// a lone "r" do not fit it and go on to the names.
bool ResolveOperand(const QdBytecodeNames &names, char kind, const QdModuleToken &token,
                    Argument *r_argument) {
  if (token.kind != QdModuleToken::kWord) return false;
  const std::string &text = token.text;
  switch (kind) {
    case 'R':
      if (text.size() > 1 && text[0] == 'r' &&
          QdModuleParseNumber(text.substr(1), &r_argument->value))
        return true;
      // The count check keeps Lookup from falling back to numbers, so a bare "3" is refused as a
      // register.
      return names.registers.count(text) != 0 && Lookup(names.registers, text, &r_argument->value);
    case 'V':
      return Lookup(*names.values, text, &r_argument->value);
    case 'D':
      return Lookup(*names.definitions, text, &r_argument->value);
    case 'L':
      // Not looked up yet, since the label may stand further down; Encode resolves it.
      r_argument->label = text;
      return true;
    default:
      return false;
  }
}

uint32_t VarintSize(uint32_t value) {
  uint32_t size = 1;
  while (value >= 0x80) {
    value >>= 7;
    size++;
  }
  return size;
}

// Has to agree byte for byte with what Encode writes, because label addresses are sums of these
// sizes. "jump-if-false r0 done" takes 1 + 1 + 2 = 4 bytes.
uint32_t EncodedSize(const Instruction &instruction) {
  if (!instruction.raw.empty()) return static_cast<uint32_t>(instruction.raw.size());
  uint32_t size = instruction.arguments.size() >= 15 ? 2 : 1;
  for (const Argument &argument : instruction.arguments)
    size += argument.label.empty() ? VarintSize(argument.value) : 2;
  return size;
}

// Writes seven bits at a time, lowest first, with the top bit set on each byte but the last: 300
// becomes AC 02. VarintSize has to count the same groups.
void PutVarint(uint32_t value, std::vector<uint8_t> *x_bytes) {
  while (value >= 0x80) {
    x_bytes->push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  x_bytes->push_back(static_cast<uint8_t>(value));
}

bool ParseRawBytes(const QdModuleStatement &statement, Instruction *r_instruction) {
  for (size_t i = 1; i < statement.tokens.size(); i++) {
    const std::string &text = statement.tokens[i].text;
    char *stop;
    unsigned long byte = strtoul(text.c_str(), &stop, 16);
    // The check for empty text is needed because strtoul reads it as 0 and stops at its end, which
    // would pass for a byte.
    if (text.empty() || *stop != '\0' || byte > 0xFF) return false;
    r_instruction->raw.push_back(static_cast<uint8_t>(byte));
  }
  // At least one byte is required: with raw empty the instruction would be taken for an ordinary
  // operation.
  return !r_instruction->raw.empty();
}

// "op CODE ARG..." writes any operation code with numeric arguments.
bool ParseRawOperation(const QdModuleStatement &statement, Instruction *r_instruction) {
  uint32_t opcode;
  // The code has four bits to fit in, and 270 is the largest count the encoding can hold: 15 in
  // the first byte plus 255 in the second.
  if (statement.tokens.size() < 2 || !QdModuleParseNumber(statement.tokens[1].text, &opcode) ||
      opcode > 15 || statement.tokens.size() - 2 > 270)
    return false;
  r_instruction->opcode = static_cast<uint8_t>(opcode);
  for (size_t i = 2; i < statement.tokens.size(); i++) {
    Argument argument;
    if (!QdModuleParseNumber(statement.tokens[i].text, &argument.value)) return false;
    r_instruction->arguments.push_back(argument);
  }
  return true;
}

bool ParseInstruction(const QdModuleStatement &statement, const QdBytecodeNames &names,
                      Instruction *r_instruction, std::string *r_error) {
  const std::string &word = statement.tokens[0].text;
  r_instruction->line = statement.line;
  if (word == "bytes") {
    if (ParseRawBytes(statement, r_instruction)) return true;
    *r_error = QdModuleLineError(statement.line, "bytes takes hexadecimal bytes");
    return false;
  }
  if (word == "op") {
    if (ParseRawOperation(statement, r_instruction)) return true;
    *r_error = QdModuleLineError(statement.line, "op takes a code below 16 and numbers");
    return false;
  }
  for (const Mnemonic &mnemonic : kMnemonics) {
    if (word != mnemonic.name) continue;
    r_instruction->opcode = mnemonic.opcode;
    size_t fixed = strlen(mnemonic.fixed);
    size_t count = statement.tokens.size() - 1;
    // With no rest kind the count has to match exactly, so jump takes one operand; otherwise the
    // fixed part is a minimum, so invoke needs two or more.
    if (count < fixed || (mnemonic.rest == 0 && count != fixed)) {
      *r_error = QdModuleLineError(statement.line, "wrong number of operands for " + word);
      return false;
    }
    for (size_t i = 0; i < count; i++) {
      char kind = i < fixed ? mnemonic.fixed[i] : mnemonic.rest;
      Argument argument;
      if (!ResolveOperand(names, kind, statement.tokens[i + 1], &argument)) {
        *r_error =
            QdModuleLineError(statement.line, "unknown operand " + statement.tokens[i + 1].text);
        return false;
      }
      r_instruction->arguments.push_back(argument);
    }
    return true;
  }
  *r_error = QdModuleLineError(statement.line, "unknown instruction " + word);
  return false;
}

bool IsCodeLabel(const QdModuleStatement &statement) {
  return statement.tokens.size() == 2 && statement.tokens[0].kind == QdModuleToken::kWord &&
         statement.tokens[1].text == ":";
}

// The jump offset argument for a target: twice the distance, plus one going backwards.
bool JumpOffset(uint32_t from, uint32_t to, uint32_t *r_offset) {
  // Measured from the jump's own first byte. From 10 to 25 gives 30, from 25 to 10 gives 31. The
  // doubling is done in 64 bits so it cannot overflow.
  uint64_t distance = to >= from ? to - from : from - to;
  uint64_t offset = distance * 2 + (to < from ? 1 : 0);
  // Two groups of seven bits hold values below 16384, which limits a jump to 8191 bytes either
  // way.
  if (offset >= (1u << 14)) return false;
  *r_offset = static_cast<uint32_t>(offset);
  return true;
}

bool Encode(const Instruction &instruction, const std::map<std::string, uint32_t> &labels,
            std::vector<uint8_t> *x_bytes, std::string *r_error) {
  if (!instruction.raw.empty()) {
    x_bytes->insert(x_bytes->end(), instruction.raw.begin(), instruction.raw.end());
    return true;
  }
  size_t count = instruction.arguments.size();
  // The low four bits are the operation, the high four the argument count. Three arguments to
  // invoke give 0x36; twenty give 0xF6 followed by 5.
  x_bytes->push_back(static_cast<uint8_t>(instruction.opcode | (count >= 15 ? 0xF0 : count << 4)));
  if (count >= 15) x_bytes->push_back(static_cast<uint8_t>(count - 15));
  for (const Argument &argument : instruction.arguments) {
    if (argument.label.empty()) {
      PutVarint(argument.value, x_bytes);
      continue;
    }
    auto target = labels.find(argument.label);
    uint32_t offset;
    if (target == labels.end() || !JumpOffset(instruction.address, target->second, &offset)) {
      *r_error = QdModuleLineError(instruction.line, "unknown or distant label " + argument.label);
      return false;
    }
    // Two groups always, so the layout holds whatever the distance.
    x_bytes->push_back(static_cast<uint8_t>((offset & 0x7F) | 0x80));
    // Below 0x80 thanks to the limit in JumpOffset, so it ends the number. An offset of 30 is
    // written 9E 00, padded to two bytes.
    x_bytes->push_back(static_cast<uint8_t>(offset >> 7));
  }
  return true;
}

}  // namespace

// The first pass parses and assigns addresses, the second encodes, so jumps can reach labels
// further down. Code is appended to x_bytecode. After a failure x_positions, and in the second
// pass x_bytecode, may already hold part of the body.
bool QdBytecodeAssemble(const std::vector<QdModuleStatement> &body, const QdBytecodeNames &names,
                        std::vector<uint8_t> *x_bytecode,
                        std::vector<QdBytecodePosition> *x_positions, std::string *r_error) {
  std::vector<Instruction> instructions;
  std::map<std::string, uint32_t> labels;
  // Starts at the present end of the buffer, so recorded positions stay right when several bodies
  // share it.
  uint32_t address = static_cast<uint32_t>(x_bytecode->size());
  std::string file;
  for (const QdModuleStatement &statement : body) {
    // Declares a register and yields no code; its name reaches the operands through
    // names.registers.
    if (statement.is(0, "local")) continue;
    if (IsCodeLabel(statement)) {
      labels[statement.tokens[0].text] = address;
    } else if (statement.is(0, "source") && statement.tokens.size() == 2) {
      file = statement.tokens[1].text;
    } else if (statement.is(0, "line") && statement.tokens.size() == 2) {
      uint32_t line;
      if (!QdModuleParseNumber(statement.tokens[1].text, &line)) {
        *r_error = QdModuleLineError(statement.line, "line takes a number");
        return false;
      }
      // Marks the address of the next instruction, with the file of the latest source statement,
      // or an empty name before the first.
      x_positions->push_back({address, file, line});
    } else {
      Instruction instruction;
      if (!ParseInstruction(statement, names, &instruction, r_error)) return false;
      instruction.address = address;
      address += EncodedSize(instruction);
      instructions.push_back(std::move(instruction));
    }
  }
  for (const Instruction &instruction : instructions)
    if (!Encode(instruction, labels, x_bytecode, r_error)) return false;
  return true;
}
