// The table of decoded instructions a usable module keeps, so the interpreter reads each
// instruction's operation and arguments and goes to its successor or jump target by record
// instead of decoding the bytes on every pass. Built after the check, which has decoded every
// instruction of every handler with bounds and made every jump land on an instruction.
#include "foundation/foundation.h"
#include "vm/machine/bytecode.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/shim_call.h"

namespace {

uint32_t RecordWords(QdScriptOpcode operation, uint32_t count) {
  return kQdScriptRecordHeaderWords + count + (QdScriptOperationHasTrailingWord(operation) ? 1 : 0);
}

// Calls visit(offset, operation, arguments, count) for each instruction of the handler.
template <typename Visit>
void ForEachInstruction(const QdScriptModule *module, const QdScriptHandlerDefinition *handler,
                        Visit &&visit) {
  uint32_t arguments[kQdScriptMaxInstructionArguments];
  const uint8_t *cursor = module->bytecode + handler->start_address;
  const uint8_t *end = module->bytecode + handler->finish_address;
  while (cursor < end) {
    uint32_t offset = static_cast<uint32_t>(cursor - module->bytecode);
    QdScriptOpcode operation;
    uint32_t count;
    if (!QdScriptDecodeInstruction(&cursor, end, &operation, arguments, &count)) break;
    visit(offset, operation, arguments, count);
  }
}

template <typename Visit>
void ForEachHandler(const QdScriptModule *module, Visit &&visit) {
  for (uint32_t i = 0; i < module->definition_count; i++) {
    const QdScriptDefinition *definition = module->definitions[i];
    if (definition->kind == kQdScriptDefinitionKindHandler)
      visit(reinterpret_cast<const QdScriptHandlerDefinition *>(definition));
  }
}

// Lays out one handler's records from `used` on, then its end record; a jump's distance is
// known once every record of its handler is placed.
void LayOutHandler(QdScriptModule *module, const QdScriptHandlerDefinition *handler,
                   uint32_t *x_used, uint32_t *x_site) {
  uint32_t first = *x_used;
  ForEachInstruction(
      module, handler,
      [&](uint32_t offset, QdScriptOpcode operation, const uint32_t *arguments, uint32_t count) {
        uint32_t *record = module->decoded + *x_used;
        record[0] = operation | count << 8;
        record[1] = offset;
        for (uint32_t i = 0; i < count; i++) record[kQdScriptRecordHeaderWords + i] = arguments[i];
        if (operation == kQdScriptOpcodeInvoke)
          record[kQdScriptRecordHeaderWords + count] = (*x_site)++;
        module->decoded_index[offset] = *x_used;
        *x_used += RecordWords(operation, count);
      });
  uint32_t *end = module->decoded + *x_used;
  end[0] = kQdScriptRecordEnd;
  end[1] = handler->finish_address;
  *x_used += kQdScriptRecordHeaderWords;
  for (uint32_t at = first; at < *x_used - kQdScriptRecordHeaderWords;) {
    uint32_t *record = module->decoded + at;
    QdScriptOpcode operation = record[0] & 0xFF;
    uint32_t count = record[0] >> 8;
    if (operation <= kQdScriptOpcodeJumpIfTrue) {
      const uint32_t *arguments = record + kQdScriptRecordHeaderWords;
      uint32_t target =
          static_cast<uint32_t>(record[1] + QdScriptJumpDistance(arguments[count - 1]));
      record[kQdScriptRecordHeaderWords + count] =
          static_cast<uint32_t>(int64_t(module->decoded_index[target]) - int64_t(at));
    }
    at += RecordWords(operation, count);
  }
}

}  // namespace

extern "C" {

bool QdScriptModuleDecodeHandlers(QdScriptModule *module) {
  QdScriptModuleReleaseDecodedHandlers(module);
  size_t words = 0, sites = 0;
  ForEachHandler(module, [&](const QdScriptHandlerDefinition *handler) {
    ForEachInstruction(module, handler,
                       [&](uint32_t, QdScriptOpcode operation, const uint32_t *, uint32_t count) {
                         words += RecordWords(operation, count);
                         if (operation == kQdScriptOpcodeInvoke) sites++;
                       });
    words += kQdScriptRecordHeaderWords;
  });
  // Jump distances are signed words.
  if (words > INT32_MAX) return QdErrorThrowOutOfMemory();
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
  ForEachHandler(module, [&](const QdScriptHandlerDefinition *handler) {
    LayOutHandler(module, handler, &used, &site);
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
