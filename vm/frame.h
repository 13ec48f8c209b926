// What the interpreter's files share: frames with their registers, and the conversion every
// typed store applies, which tells a value that does not convert from a step that failed.
#pragma once

#include "foundation/foundation.h"
#include "vm/definition_info.h"
#include "vm/interpreter.h"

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
  QdTypeInfoRef value_type = QdValueGetTypeInfo(value);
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

// The handler's type record, noted in the definition on first use.
inline const QdScriptHandlerType *QdScriptHandlerTypeOf(const QdScriptModule *module,
                                                        const QdScriptHandlerDefinition *handler) {
  if (handler->handler_type == nullptr)
    const_cast<QdScriptHandlerDefinition *>(handler)->handler_type =
        QdScriptGetHandlerTypeOfDefinition(module, &handler->base);
  return handler->handler_type;
}

// The record of a register's declared type in the running frame, or null for a temporary.
inline const QdScriptType *QdScriptFrameGetRegisterTypeRecord(const QdScriptFrame *frame,
                                                              uint32_t index) {
  const QdScriptModule *module = frame->instance->module;
  uint32_t parameters = frame->type->parameter_count;
  if (index < parameters) return module->types[frame->type->parameters[index].type];
  index -= parameters;
  if (index < frame->handler->local_type_count)
    return module->types[frame->handler->local_types[index]];
  return nullptr;
}

// A frame with every register unassigned; the few most recently freed frames are reused.
bool QdScriptFrameCreate(QdScriptInstance *instance, const QdScriptHandlerDefinition *handler,
                         const QdScriptHandlerType *type, QdScriptFrame **r_frame);
// Releases the registers and frees the frame.
void QdScriptFrameDestroy(QdScriptFrame *frame);
// Frees the frames kept for reuse (at shut-down).
void QdScriptReleaseFrameCache(void);

// Whether any parameter passes a value back.
bool QdScriptHandlerTypeHasOutputs(const QdScriptHandlerType *type);
