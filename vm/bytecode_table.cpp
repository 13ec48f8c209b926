// The table of decoded instructions a usable module keeps, so the interpreter reads each
// instruction's operation, arguments and successor instead of decoding the bytes on every pass.
// Built after the check, which has decoded every instruction of every handler with bounds.
#include "foundation/foundation.h"
#include "vm/bytecode.h"
#include "vm/definition_info.h"
#include "vm/shim_call.h"

namespace {

constexpr uint32_t kRecordHeaderWords = 2;

// The words a record takes after its arguments: an invoke's call site number, a jump's target
// offset (resolved here, so a taken jump does no arithmetic on its distance).
uint32_t TrailingWords(QdScriptOpcode operation) {
  return operation == kQdScriptOpcodeInvoke || operation == kQdScriptOpcodeJump ||
                 operation == kQdScriptOpcodeJumpIfFalse || operation == kQdScriptOpcodeJumpIfTrue
             ? 1
             : 0;
}

// The trailing word of a record; the check has made every jump target an instruction's start.
uint32_t TrailingWord(QdScriptOpcode operation, uint32_t offset, const uint32_t *arguments,
                      uint32_t count, uint32_t *x_site) {
  if (operation == kQdScriptOpcodeInvoke) return (*x_site)++;
  return static_cast<uint32_t>(offset + QdScriptJumpDistance(arguments[count - 1]));
}

// Calls visit(offset, operation, arguments, count, next) for each instruction of each handler.
template <typename Visit>
void ForEachInstruction(const QdScriptModule *module, Visit &&visit) {
  uint32_t arguments[kQdScriptMaxInstructionArguments];
  for (uint32_t i = 0; i < module->definition_count; i++) {
    const QdScriptDefinition *definition = module->definitions[i];
    if (definition->kind != kQdScriptDefinitionKindHandler) continue;
    const auto *handler = reinterpret_cast<const QdScriptHandlerDefinition *>(definition);
    const uint8_t *cursor = module->bytecode + handler->start_address;
    const uint8_t *end = module->bytecode + handler->finish_address;
    while (cursor < end) {
      uint32_t offset = static_cast<uint32_t>(cursor - module->bytecode);
      QdScriptOpcode operation;
      uint32_t count;
      if (!QdScriptDecodeInstruction(&cursor, end, &operation, arguments, &count)) break;
      visit(offset, operation, arguments, count, static_cast<uint32_t>(cursor - module->bytecode));
    }
  }
}

}  // namespace

extern "C" {

bool QdScriptModuleDecodeHandlers(QdScriptModule *module) {
  QdScriptModuleReleaseDecodedHandlers(module);
  size_t words = 0, sites = 0;
  ForEachInstruction(
      module, [&](uint32_t, QdScriptOpcode operation, const uint32_t *, uint32_t count, uint32_t) {
        words += kRecordHeaderWords + count + TrailingWords(operation);
        if (operation == kQdScriptOpcodeInvoke) sites++;
      });
  if (words > UINT32_MAX) return QdErrorThrowOutOfMemory();
  void *index, *records, *site_block;
  if (!QdMemoryNewZeroedArray(module->bytecode_count == 0 ? 1 : module->bytecode_count,
                              sizeof(uint32_t), &index))
    return false;
  if (!QdMemoryNewZeroedArray(words == 0 ? 1 : static_cast<uint32_t>(words), sizeof(uint32_t),
                              &records)) {
    QdMemoryFreeArray(index);
    return false;
  }
  if (!QdMemoryNewZeroedArray(sites == 0 ? 1 : static_cast<uint32_t>(sites),
                              sizeof(QdScriptShimSite *), &site_block)) {
    QdMemoryFreeArray(records);
    QdMemoryFreeArray(index);
    return false;
  }
  module->decoded_index = static_cast<uint32_t *>(index);
  module->decoded = static_cast<uint32_t *>(records);
  module->shim_sites = static_cast<QdScriptShimSite **>(site_block);
  module->shim_site_count = static_cast<uint32_t>(sites);
  uint32_t used = 0, site = 0;
  ForEachInstruction(module, [&](uint32_t offset, QdScriptOpcode operation,
                                 const uint32_t *arguments, uint32_t count, uint32_t next) {
    uint32_t *record = module->decoded + used;
    record[0] = operation | count << 8;
    record[1] = next;
    for (uint32_t i = 0; i < count; i++) record[kRecordHeaderWords + i] = arguments[i];
    if (TrailingWords(operation) != 0)
      record[kRecordHeaderWords + count] = TrailingWord(operation, offset, arguments, count, &site);
    module->decoded_index[offset] = used;
    used += kRecordHeaderWords + count + TrailingWords(operation);
  });
  return true;
}

void QdScriptModuleReleaseDecodedHandlers(QdScriptModule *module) {
  if (module->decoded_index != nullptr) QdMemoryFreeArray(module->decoded_index);
  if (module->decoded != nullptr) QdMemoryFreeArray(module->decoded);
  if (module->shim_sites != nullptr) {
    for (uint32_t i = 0; i < module->shim_site_count; i++)
      QdScriptDestroyShimSite(module->shim_sites[i]);
    QdMemoryFreeArray(module->shim_sites);
  }
  module->decoded_index = nullptr;
  module->decoded = nullptr;
  module->shim_sites = nullptr;
  module->shim_site_count = 0;
}

}  // extern "C"
