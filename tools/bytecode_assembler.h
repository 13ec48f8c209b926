// The small assembly syntax of handler bodies in module descriptions: one instruction or code
// label ("name:") a line, operands named by register, parameter, local, definition, value and
// code label, plus "bytes" and "op" lines that write raw code, and "source" and "line" lines that
// record error positions.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "tools/module_source.h"

struct QdBytecodeNames {
  const std::map<std::string, uint32_t> *definitions;
  const std::map<std::string, uint32_t> *values;
  std::map<std::string, uint32_t> registers;  // the handler's parameters and locals
};

struct QdBytecodePosition {
  uint32_t address;
  std::string file;
  uint32_t line;
};

// Appends the code of one handler body to the bytecode (the handler starts at its current end)
// and its positions to the list. "local" lines are the caller's and are skipped.
bool QdBytecodeAssemble(const std::vector<QdModuleStatement> &body, const QdBytecodeNames &names,
                        std::vector<uint8_t> *x_bytecode,
                        std::vector<QdBytecodePosition> *x_positions, std::string *r_error);
