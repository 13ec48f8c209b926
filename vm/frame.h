// What the interpreter's files share: frames with their registers, and the conversion every
// typed store applies, which tells a value that does not convert from a step that failed.
#pragma once

#include "vm/interpreter.h"

typedef enum QdScriptConversion {
  kQdScriptConversionDone = 0,
  kQdScriptConversionRefused = 1,  // does not conform; nothing pending
  kQdScriptConversionFailed = 2,   // a step failed, with or without an error pending
} QdScriptConversion;

// A new reference to the value converted to the type (null for none: the value itself).
QdScriptConversion QdScriptConvert(QdValueRef value, QdTypeInfoRef type, QdValueRef *r_value);

// A frame with every register unassigned; the few most recently freed frames are reused.
bool QdScriptFrameCreate(QdScriptInstance *instance, const QdScriptHandlerDefinition *handler,
                         const QdScriptHandlerType *type, QdScriptFrame **r_frame);
// Releases the registers and frees the frame.
void QdScriptFrameDestroy(QdScriptFrame *frame);
// Frees the frames kept for reuse (at shut-down).
void QdScriptReleaseFrameCache(void);

// Whether any parameter passes a value back.
bool QdScriptHandlerTypeHasOutputs(const QdScriptHandlerType *type);
