// The engine commands the core statements call: get, put into the message box, return and
// the output of literal text.
#pragma once

#include <stdint.h>

#include "engine/script/eval_context.h"
#include "engine/script/variable.h"

enum : uint16_t {
  kQdExecErrorPutMessageBox = 467,
};

// "it" of the running handler takes the value over.
void QdExecEngineGet(QdExecContext &ctx, QdExecValue &value);
void QdExecEnginePutIntoMessageBox(QdExecContext &ctx, QdValueRef value, QdPutMode mode);
void QdExecEngineReturnValue(QdExecContext &ctx, QdValueRef value);
void QdExecEngineReturnForValue(QdExecContext &ctx, QdValueRef value);
void QdExecEngineReturnForError(QdExecContext &ctx, QdValueRef value);
// Writes the literal text of a tagged script to the standard output stream.
void QdExecEngineLiteralText(QdExecContext &ctx, QdStringRef text);
// A cookie of a server's response; this engine answers no requests, so it has no effect.
void QdExecEngineSetCookie(QdExecContext &ctx, QdStringRef name, QdStringRef value,
                           uint32_t expiry, QdStringRef path, QdStringRef domain, bool secure,
                           bool http_only);
