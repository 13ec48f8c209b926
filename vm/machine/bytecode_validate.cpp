// The bytecode check that ends making a module usable. Each handler's range is decoded
// instruction by instruction: operand counts, registers, constant and definition indices are
// checked, and every jump must land on the first byte of an instruction inside the range, so the
// interpreter can decode without bounds. Variable slots and register counts are assigned too.
#include <initializer_list>

#include "foundation/foundation.h"
#include "vm/machine/bytecode.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/runtime_errors.h"

namespace {

struct Checker {
  const QdScriptModule *module;
  const QdScriptHandlerDefinition *handler;
  uint32_t offset;  // of the instruction's first byte
  QdScriptOpcode operation;
  uint32_t argument_count;
  uint32_t arguments[kQdScriptMaxInstructionArguments];
  uint64_t register_count;
  // One byte per byte of the handler's range: whether an instruction starts there.
  uint8_t *starts;
};

bool CheckRegister(Checker &checker, uint32_t value) {
  if (value == kQdScriptNoRegister) return false;
  if (value + uint64_t(1) > checker.register_count) checker.register_count = value + uint64_t(1);
  return true;
}

bool CheckRegistersFrom(Checker &checker, uint32_t first) {
  for (uint32_t i = first; i < checker.argument_count; i++)
    if (!CheckRegister(checker, checker.arguments[i])) return false;
  return true;
}

// The kind of the definition an operand names; an external definition counts as the kind of
// the import it names.
bool DefinitionKindOf(const Checker &checker, uint32_t index, int32_t *r_kind) {
  const QdScriptModule *module = checker.module;
  if (index >= module->definition_count) return false;
  const QdScriptDefinition *definition = module->definitions[index];
  if (definition->kind != kQdScriptDefinitionKindExternal) {
    *r_kind = definition->kind;
    return true;
  }
  uint32_t imported = reinterpret_cast<const QdScriptExternalDefinition *>(definition)->index;
  *r_kind = static_cast<int32_t>(module->imported_definitions[imported].kind);
  return true;
}

bool IsDefinitionOf(const Checker &checker, uint32_t index, std::initializer_list<int32_t> kinds) {
  int32_t kind;
  if (!DefinitionKindOf(checker, index, &kind)) return false;
  for (int32_t allowed : kinds)
    if (kind == allowed) return true;
  return false;
}

// Whether a jump offset lands inside the handler's range; whether it lands on an instruction
// is the second pass's question.
bool JumpTarget(const Checker &checker, uint32_t offset, uint32_t *r_target) {
  int64_t target = int64_t(checker.offset) + QdScriptJumpDistance(offset);
  if (target < checker.handler->start_address || target >= checker.handler->finish_address)
    return false;
  *r_target = static_cast<uint32_t>(target);
  return true;
}

bool CheckOperands(Checker &checker) {
  const uint32_t *a = checker.arguments;
  uint32_t n = checker.argument_count;
  uint32_t target;
  switch (checker.operation) {
    case kQdScriptOpcodeJump:
      return n == 1 && JumpTarget(checker, a[0], &target);
    case kQdScriptOpcodeJumpIfFalse:
    case kQdScriptOpcodeJumpIfTrue:
      return n == 2 && CheckRegister(checker, a[0]) && JumpTarget(checker, a[1], &target);
    case kQdScriptOpcodeAssignConstant:
      return n == 2 && CheckRegister(checker, a[0]) && a[1] < checker.module->value_count;
    case kQdScriptOpcodeAssign:
      return n == 2 && CheckRegistersFrom(checker, 0);
    case kQdScriptOpcodeReturn:
      return n <= 1 && CheckRegistersFrom(checker, 0);
    case kQdScriptOpcodeInvoke:
      return n >= 2 &&
             IsDefinitionOf(checker, a[0],
                            {kQdScriptDefinitionKindHandler, kQdScriptDefinitionKindForeignHandler,
                             kQdScriptDefinitionKindDefinitionGroup}) &&
             CheckRegistersFrom(checker, 1);
    case kQdScriptOpcodeInvokeIndirect:
      return n >= 2 && CheckRegistersFrom(checker, 0);
    case kQdScriptOpcodeFetch:
      return n == 2 && CheckRegister(checker, a[0]) &&
             IsDefinitionOf(
                 checker, a[1],
                 {kQdScriptDefinitionKindConstant, kQdScriptDefinitionKindVariable,
                  kQdScriptDefinitionKindHandler, kQdScriptDefinitionKindForeignHandler});
    case kQdScriptOpcodeStore:
      return n == 2 && CheckRegister(checker, a[0]) &&
             IsDefinitionOf(checker, a[1], {kQdScriptDefinitionKindVariable});
    case kQdScriptOpcodeAssignList:
      return n >= 1 && CheckRegistersFrom(checker, 0);
    case kQdScriptOpcodeAssignArray:
      return n % 2 == 1 && CheckRegistersFrom(checker, 0);
    case kQdScriptOpcodeReset:
      return CheckRegistersFrom(checker, 0);
    default:
      return false;
  }
}

bool IsJump(QdScriptOpcode operation) {
  return operation == kQdScriptOpcodeJump || operation == kQdScriptOpcodeJumpIfFalse ||
         operation == kQdScriptOpcodeJumpIfTrue;
}

// Decodes the instruction at the checker's offset; false when it is malformed.
bool DecodeAt(Checker &checker, const uint8_t **x_cursor, const uint8_t *end) {
  checker.offset = static_cast<uint32_t>(*x_cursor - checker.module->bytecode);
  return QdScriptDecodeInstruction(x_cursor, end, &checker.operation, checker.arguments,
                                   &checker.argument_count) &&
         checker.operation <= kQdScriptOpcodeReset;
}

// First pass: every instruction decodes inside the range and has sound operands, and the last
// is a return. Second pass: every jump lands where an instruction starts.
bool CheckHandlerCode(Checker &checker) {
  const QdScriptHandlerDefinition *handler = checker.handler;
  const uint8_t *begin = checker.module->bytecode + handler->start_address;
  const uint8_t *end = checker.module->bytecode + handler->finish_address;
  bool ends_with_return = false;
  for (const uint8_t *cursor = begin; cursor != end;) {
    checker.starts[cursor - begin] = 1;
    if (!DecodeAt(checker, &cursor, end) || !CheckOperands(checker)) return false;
    ends_with_return = checker.operation == kQdScriptOpcodeReturn;
  }
  if (!ends_with_return) return false;
  for (const uint8_t *cursor = begin; cursor != end;) {
    DecodeAt(checker, &cursor, end);
    if (!IsJump(checker.operation)) continue;
    uint32_t target = 0;
    JumpTarget(checker, checker.arguments[checker.argument_count - 1], &target);
    if (checker.starts[target - handler->start_address] == 0) return false;
  }
  return true;
}

bool CheckHandler(Checker &checker, QdScriptHandlerDefinition *handler, bool *r_malformed) {
  *r_malformed = true;
  const QdScriptHandlerType *type =
      QdScriptGetHandlerTypeOfDefinition(checker.module, &handler->base);
  if (type == nullptr || handler->start_address >= handler->finish_address ||
      handler->finish_address > checker.module->bytecode_count)
    return false;
  checker.handler = handler;
  checker.register_count = uint64_t(type->parameter_count) + handler->local_type_count;
  void *starts;
  if (!QdMemoryNewZeroedArray(handler->finish_address - handler->start_address, 1, &starts)) {
    *r_malformed = false;
    return false;
  }
  checker.starts = static_cast<uint8_t *>(starts);
  bool valid = CheckHandlerCode(checker) && checker.register_count <= UINT32_MAX;
  QdMemoryDeallocate(starts);
  if (!valid) return false;
  handler->register_count = static_cast<uint32_t>(checker.register_count);
  *r_malformed = false;
  return true;
}

}  // namespace

extern "C" bool QdScriptModuleValidate(QdScriptModule *module) {
  Checker checker = {};
  checker.module = module;
  module->slot_count = 0;
  for (uint32_t i = 0; i < module->definition_count; i++) {
    QdScriptDefinition *definition = module->definitions[i];
    if (definition->kind == kQdScriptDefinitionKindVariable) {
      reinterpret_cast<QdScriptVariableDefinition *>(definition)->slot_index = module->slot_count++;
      continue;
    }
    if (definition->kind != kQdScriptDefinitionKindHandler) continue;
    bool malformed;
    if (CheckHandler(checker, reinterpret_cast<QdScriptHandlerDefinition *>(definition),
                     &malformed))
      continue;
    if (!malformed) return false;
    return QdScriptThrowGenericMessage("%{name} is not valid - malformed bytecode", "name",
                                       module->name, static_cast<const char *>(nullptr));
  }
  return QdScriptModuleDecodeHandlers(module);
}
