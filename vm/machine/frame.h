// What the interpreter's files share: frames with their registers, and the conversion every
// typed store applies, which tells a value that does not convert from a step that failed.
#pragma once

#include <string.h>

#include "foundation/foundation.h"
#include "vm/machine/definition_info.h"
#include "vm/machine/interpreter.h"

typedef enum QdScriptConversion {
  kQdScriptConversionDone = 0,
  kQdScriptConversionRefused = 1,  // does not conform; nothing pending
  kQdScriptConversionFailed = 2,   // a step failed, with or without an error pending
} QdScriptConversion;

// A new reference to the value converted to the type (null for none: the value itself).
QdScriptConversion QdScriptConvert(QdValueRef value, QdTypeInfoRef type, QdValueRef *r_value);

// Whether a store into a register or parameter of the record takes the value as it is: a value
// of the very type or of the named type it resolves to, the null value when it is optional, a
// plain value when it is any.
inline bool QdScriptTypeTakesAsItIs(const QdScriptType *record, QdValueRef value) {
  // A foreign value's type is read inline: those are the values of most typed registers.
  QdTypeInfoRef value_type = QdForeignValueGetTypeIfForeign(value);
  if (value_type == nullptr) value_type = QdValueGetTypeInfo(value);
  return value_type == record->type_info ||
         (record->named_type != nullptr && value_type == record->named_type) ||
         ((record->shortcuts & kQdScriptTypeIsOptional) != 0 && value == kQdNull) ||
         ((record->shortcuts & kQdScriptTypeTakesPlainValues) != 0 &&
          QdValueGetTypeCode(value) != kQdValueTypeCodeForeignValue);
}

// As QdScriptConvert, with the type's record (null for none): the shortcuts the record notes
// are tried first, so a value already of the type is neither resolved nor compared deeper.
inline QdScriptConversion QdScriptConvertToRecord(QdValueRef value, const QdScriptType *record,
                                                  QdValueRef *r_value) {
  if (record == nullptr || QdScriptTypeTakesAsItIs(record, value)) {
    *r_value = QdValueRetain(value);
    return kQdScriptConversionDone;
  }
  return QdScriptConvert(value, record->type_info, r_value);
}

// Copies plain contents; the sizes of the scalar types copy without a call.
inline void QdScriptCopyPlainContents(void *target, const void *source, size_t size) {
  switch (size) {
    case 1:
      memcpy(target, source, 1);
      break;
    case 4:
      memcpy(target, source, 4);
      break;
    case 8:
      memcpy(target, source, 8);
      break;
    default:
      memcpy(target, source, size);
      break;
  }
}

// The handler's type record, noted in the definition on first use.
inline const QdScriptHandlerType *QdScriptHandlerTypeOf(const QdScriptModule *module,
                                                        const QdScriptHandlerDefinition *handler) {
  if (handler->handler_type == nullptr)
    const_cast<QdScriptHandlerDefinition *>(handler)->handler_type =
        QdScriptGetHandlerTypeOfDefinition(module, &handler->base);
  return handler->handler_type;
}

// The record of a register's declared type in the running frame, or null for a temporary.
[[gnu::always_inline]] inline const QdScriptType *QdScriptFrameGetRegisterTypeRecord(
    const QdScriptFrame *frame, uint32_t index) {
  const QdScriptModule *module = frame->instance->module;
  uint32_t parameters = frame->type->parameter_count;
  if (index < parameters) return module->types[frame->type->parameters[index].type];
  index -= parameters;
  if (index < frame->handler->local_type_count)
    return module->types[frame->handler->local_types[index]];
  return nullptr;
}

// A freed frame block, kept for the next call: it remembers how many registers it has room for.
typedef struct QdScriptFreeFrame {
  struct QdScriptFreeFrame *next;
  uint32_t capacity;
} QdScriptFreeFrame;

// The most recently freed frame blocks, the last freed first; calls nest, so the block a return
// freed is the one the next call takes.
extern QdScriptFreeFrame *gScriptFreeFrames;
extern uint32_t gScriptFreeFrameCount;
#define kQdScriptKeptFrames 64

// A frame from a new block of room for the registers (false when out of memory).
bool QdScriptFrameCreateInNewBlock(uint32_t registers, QdScriptFrame **r_frame);

// A frame with every register unassigned, in the block freed last when it has room.
[[gnu::always_inline]] inline bool QdScriptFrameCreate(QdScriptInstance *instance,
                                                       const QdScriptHandlerDefinition *handler,
                                                       const QdScriptHandlerType *type,
                                                       QdScriptFrame **r_frame) {
  uint32_t registers = handler->register_count;
  QdScriptFrame *frame;
  QdScriptFreeFrame *reused = gScriptFreeFrames;
  if (reused != nullptr && reused->capacity >= registers) {
    gScriptFreeFrames = reused->next;
    gScriptFreeFrameCount--;
    uint32_t capacity = reused->capacity;
    frame = reinterpret_cast<QdScriptFrame *>(reused);
    frame->register_count = capacity;
  } else if (!QdScriptFrameCreateInNewBlock(registers, &frame)) {
    return false;
  }
  frame->caller = nullptr;
  frame->instance = instance;
  frame->handler = handler;
  frame->type = type;
  frame->return_record = nullptr;
  frame->result_register = kQdScriptNoRegister;
  frame->registers = reinterpret_cast<QdValueRef *>(frame + 1);
  frame->argument_map = nullptr;
  for (uint32_t i = 0; i < registers; i++) frame->registers[i] = nullptr;
  *r_frame = frame;
  return true;
}

// Releases the registers and keeps the block for reuse, or frees it when enough are kept.
[[gnu::always_inline]] inline void QdScriptFrameDestroy(QdScriptFrame *frame) {
  for (uint32_t i = 0, count = frame->handler->register_count; i < count; i++)
    QdValueRelease(frame->registers[i]);
  if (gScriptFreeFrameCount == kQdScriptKeptFrames) {
    QdMemoryDeallocate(frame);
    return;
  }
  uint32_t capacity = frame->register_count;
  auto *freed = reinterpret_cast<QdScriptFreeFrame *>(frame);
  freed->next = gScriptFreeFrames;
  freed->capacity = capacity;
  gScriptFreeFrames = freed;
  gScriptFreeFrameCount++;
}

// Makes a pushed frame the innermost one, returning to the instruction after the caller's
// current one; with outputs, the frame notes the caller's argument registers to store them in.
inline void QdScriptExecutionEnterFrame(QdScriptExecution *execution, QdScriptFrame *frame,
                                        uint32_t result_register,
                                        const uint32_t *argument_registers, uint32_t argument_count,
                                        bool outputs) {
  if (outputs) {
    frame->argument_map = reinterpret_cast<uint32_t *>(frame->registers + frame->register_count);
    for (uint32_t i = 0; i < argument_count; i++) frame->argument_map[i] = argument_registers[i];
  }
  QdScriptFrame *caller = execution->frame;
  execution->depth++;
  frame->caller = caller;
  frame->return_record = execution->next;
  frame->result_register = result_register;
  execution->frame = frame;
  execution->next =
      QdScriptDecodedInstructionAt(frame->instance->module, frame->handler->start_address);
}

// Whether the run may push one more frame; at the limit the call fails with its error raised.
bool QdScriptExecutionThrowTooDeep(QdScriptExecution *execution);
[[gnu::always_inline]] inline bool QdScriptExecutionMayPushFrame(QdScriptExecution *execution) {
  if (execution->depth < kQdScriptMaxFrameDepth) [[likely]]
    return true;
  return QdScriptExecutionThrowTooDeep(execution);
}

// Frees the frames kept for reuse (at shut-down).
void QdScriptReleaseFrameCache(void);

// Whether any parameter passes a value back.
bool QdScriptHandlerTypeHasOutputs(const QdScriptHandlerType *type);
