// Assembles a module description into the bytes of a module file: the "ZT" header and the
// pickled module record. The description names the module and lists, one a line, its
// dependencies, values, type records, definitions (handlers with their bodies in the assembly
// syntax of bytecode_assembler.h) and exports; see vm/machine/builtin_module.qdasm for an
// example. The foundation must be started.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// False with a message naming the line when the description is wrong.
bool QdModuleAssemble(const std::string &description, std::vector<uint8_t> *r_bytes,
                      std::string *r_error);
