// Frames and values of the interpreter: new frame blocks (registers and argument map in one
// block; frame.h keeps the freed ones for the next call), the conversion and bridging of values,
// and the typed stores into registers and module variables.
#include <string.h>

#include "foundation/foundation.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/frame.h"
#include "vm/machine/runtime_errors.h"

namespace {

// The count is widened before multiplying, so the size is not computed in 32 bits. With 8-byte
// pointers, 3 registers add 3 * (8 + 4) = 36 bytes to the frame header.
size_t FrameBytes(uint32_t registers) {
  // Registers and then the argument map, which never has more entries than registers.
  return sizeof(QdScriptFrame) + size_t(registers) * (sizeof(QdValueRef) + sizeof(uint32_t));
}

// A null result marks a type that is not foreign; QdScriptConvert relies on this to choose between
// keeping, exporting and importing a value.
const QdForeignTypeDescriptor *DescriptorOf(const QdResolvedTypeInfo &resolved) {
  return QdTypeInfoIsForeign(resolved.type) ? QdForeignTypeInfoGetDescriptor(resolved.type)
                                            : nullptr;
}

// The type a new foreign value of a resolved type is made with.
QdTypeInfoRef ValueTypeOf(const QdResolvedTypeInfo &resolved) {
  // The named type is preferred so that an exported value carries that name rather than only the
  // type beneath it.
  return resolved.named_type != nullptr ? resolved.named_type : resolved.type;
}

}  // namespace

// An inout parameter counts as an output as well, since the test is against the in mode alone.
bool QdScriptHandlerTypeHasOutputs(const QdScriptHandlerType *type) {
  for (uint32_t i = 0; i < type->parameter_count; i++)
    if (type->parameters[i].mode != kQdScriptParameterModeIn) return true;
  return false;
}

// The list and its count describe the same cached blocks and must change together.
QdScriptFreeFrame *gScriptFreeFrames = nullptr;
uint32_t gScriptFreeFrameCount = 0;

bool QdScriptFrameCreateInNewBlock(uint32_t registers, QdScriptFrame **r_frame) {
  void *block;
  if (!QdMemoryAllocate(FrameBytes(registers), &block)) return false;
  auto *frame = static_cast<QdScriptFrame *>(block);
  // Only the register count is set here. The caller must fill in the other fields and the
  // registers before the frame is used.
  frame->register_count = registers;
  *r_frame = frame;
  return true;
}

void QdScriptReleaseFrameCache(void) {
  while (gScriptFreeFrames != nullptr) {
    // The link lies inside the block being freed, so it has to be read first.
    QdScriptFreeFrame *next = gScriptFreeFrames->next;
    QdMemoryDeallocate(gScriptFreeFrames);
    gScriptFreeFrames = next;
  }
  gScriptFreeFrameCount = 0;
}

// When the result is Done, the caller owns a reference in r_value, even if the value was kept as
// it is. Refused means the types do not conform and throws nothing, leaving the caller to raise an
// error that names the register, variable or return value concerned. A null type accepts anything.
QdScriptConversion QdScriptConvert(QdValueRef value, QdTypeInfoRef type, QdValueRef *r_value) {
  QdTypeInfoRef value_type = QdValueGetTypeInfo(value);
  if (type == nullptr || value_type == type) {
    *r_value = QdValueRetain(value);
    return kQdScriptConversionDone;
  }
  QdResolvedTypeInfo source, target;
  // The target is resolved first because the two tests below need nothing more, and they spare
  // resolving the value's own type.
  if (!QdTypeInfoResolve(type, &target)) return kQdScriptConversionFailed;
  // A value of the named type the target reaches conforms and shares its descriptor.
  // Any takes every plain value as it is.
  if (value_type == target.named_type ||
      (target.named_type == kQdAnyTypeInfo &&
       QdValueGetTypeCode(value) != kQdValueTypeCodeForeignValue)) {
    *r_value = QdValueRetain(value);
    return kQdScriptConversionDone;
  }
  if (!QdTypeInfoResolve(value_type, &source)) return kQdScriptConversionFailed;
  if (!QdResolvedTypeInfoConforms(&source, &target)) {
    // Conformance may have had to resolve deeper and failed.
    return QdErrorIsPending() ? kQdScriptConversionFailed : kQdScriptConversionRefused;
  }
  const QdForeignTypeDescriptor *from = DescriptorOf(source), *to = DescriptorOf(target);
  // Equal descriptors cover two cases: both types are plain, where both are null, or both rest on
  // the same foreign type. Neither needs its contents changed.
  if (from == to) {
    *r_value = QdValueRetain(value);
    return kQdScriptConversionDone;
  }
  // A plain value going to a foreign type is exported into a new foreign value, except that null
  // going to an optional type stays kQdNull.
  if (from == nullptr) {
    if (target.is_optional && value == kQdNull) {
      *r_value = QdValueRetain(value);
      return kQdScriptConversionDone;
    }
    QdForeignValueRef exported;
    if (!QdForeignValueExport(ValueTypeOf(target), value, &exported))
      return kQdScriptConversionFailed;
    *r_value = exported;
    return kQdScriptConversionDone;
  }
  // What remains is a foreign value whose target has a different descriptor or none, so its
  // contents are imported. A type without an importer cannot be converted.
  if (from->importValue == nullptr ||
      !from->importValue(from, QdForeignValueGetContentsPtr(value), false, r_value))
    return kQdScriptConversionFailed;
  return kQdScriptConversionDone;
}

extern "C" {

bool QdScriptConvertValueToType(QdScriptExecution *execution, QdValueRef value, QdTypeInfoRef type,
                                QdValueRef *r_value) {
  // False has two meanings here: a failure sets the execution's error, while a refusal leaves it
  // unset, so the caller must look at the flag to tell them apart.
  QdScriptConversion conversion = QdScriptConvert(value, type, r_value);
  if (conversion == kQdScriptConversionFailed) execution->error = true;
  return conversion == kQdScriptConversionDone;
}

// Lists and arrays pass their elements through here. A foreign value is imported to a plain one if
// its type has an importer and is otherwise kept foreign. On success the caller owns the result.
bool QdScriptBridgeValue(QdScriptExecution *execution, QdValueRef value, QdValueRef *r_value) {
  if (QdValueGetTypeCode(value) == kQdValueTypeCodeForeignValue) {
    QdResolvedTypeInfo resolved;
    if (!QdTypeInfoResolve(QdValueGetTypeInfo(value), &resolved))
      return QdScriptExecutionFail(execution);
    const QdForeignTypeDescriptor *descriptor = DescriptorOf(resolved);
    if (descriptor != nullptr && descriptor->importValue != nullptr) {
      if (!descriptor->importValue(descriptor, QdForeignValueGetContentsPtr(value), false, r_value))
        return QdScriptExecutionFail(execution);
      return true;
    }
  }
  *r_value = QdValueRetain(value);
  return true;
}

QdTypeInfoRef QdScriptFrameGetRegisterType(const QdScriptFrame *frame, uint32_t index) {
  const QdScriptType *record = QdScriptFrameGetRegisterTypeRecord(frame, index);
  return record != nullptr ? record->type_info : nullptr;
}

// The result is borrowed from the register and must not be released by the caller. Null means the
// error has been thrown and the execution marked, so callers just return.
QdValueRef QdScriptExecutionFetchRegister(QdScriptExecution *execution, uint32_t index) {
  QdScriptFrame *frame = execution->frame;
  QdValueRef value = frame->registers[index];
  if (value == nullptr) {
    QdScriptThrowLocalVariableUsedBeforeAssignedError(frame->instance, &frame->handler->base,
                                                      index);
    execution->error = true;
  }
  return value;
}

void QdScriptExecutionStoreRegister(QdScriptExecution *execution, uint32_t index,
                                    QdValueRef value) {
  QdScriptFrame *frame = execution->frame;
  QdValueRef converted;
  // Conversion finishes before the register is touched, so a refused or failed store leaves the
  // old value in place.
  QdScriptConversion conversion =
      QdScriptConvertToRecord(value, QdScriptFrameGetRegisterTypeRecord(frame, index), &converted);
  if (conversion != kQdScriptConversionDone) {
    if (conversion == kQdScriptConversionRefused)
      QdScriptThrowInvalidLocalVariableValueError(frame->instance, &frame->handler->base, index,
                                                  value);
    execution->error = true;
    return;
  }
  // The new value is in the register before the old one is released, so the register never points
  // at a value already let go.
  QdValueRef previous = frame->registers[index];
  frame->registers[index] = converted;
  QdValueRelease(previous);
}

void QdScriptExecutionStoreVariable(QdScriptExecution *execution, QdScriptInstance *instance,
                                    const QdScriptDefinition *variable, QdValueRef value) {
  QdValueRef converted;
  // The type and the slot both come from the instance passed in, which may be another module's
  // than the running frame's. As with registers, the slot keeps its old value if the conversion
  // does not succeed.
  QdScriptConversion conversion =
      QdScriptConvert(value, QdScriptGetTypeOfDefinition(instance->module, variable), &converted);
  if (conversion != kQdScriptConversionDone) {
    if (conversion == kQdScriptConversionRefused)
      QdScriptThrowInvalidGlobalVariableValueError(instance, variable, value);
    execution->error = true;
    return;
  }
  QdValueRef &slot =
      instance->slots[reinterpret_cast<const QdScriptVariableDefinition *>(variable)->slot_index];
  QdValueRef previous = slot;
  slot = converted;
  QdValueRelease(previous);
}

}  // extern "C"
