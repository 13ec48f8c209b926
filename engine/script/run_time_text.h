// Script text compiled and run while a script runs: an expression evaluated in the running
// handler's setting (the "value" function, messages given as text) and statements executed
// there ("do"), seeing the handler's variables.
#pragma once

#include <stdint.h>

#include "engine/script/eval_context.h"

// Errors of text run at run time, at the asking statement's position.
enum : uint16_t {
  kQdExecErrorDoAborted = 160,
  kQdExecErrorDoParse = 161,
  kQdExecErrorDoExec = 162,
  kQdExecErrorDoLineEnd = 165,
  kQdExecErrorDoNotIdentifier = 166,
  kQdExecErrorDoNotCommand = 167,
  kQdExecErrorEvalText = 831,
};

// The text as one complete expression; a text that is not one fails with status Error and
// no execution error of its own (its parse errors are in the parse error list).
void QdExecEvalStringAsValue(QdExecContext &ctx, QdStringRef text, QdValueRef *r_value);
void QdExecEvalStringAsExecValue(QdExecContext &ctx, QdStringRef text, QdExecValue &r_value);
// Parses the text as statements and runs them in a copy of the context; `line` and
// `column` are the asking statement's.
void QdExecDoScript(QdExecContext &ctx, QdStringRef text, uint16_t line, uint16_t column);

// How "do S in widget W" reaches the widget's own "OnDo"; the commands library fills it at
// start-up (until then nothing is sent).
extern void (*gScriptDoInWidget)(QdExecContext &ctx, QdStringRef script, QdObject *widget);

// The display's answer whether the user pressed the abort key; headless engines have none
// until the screen installs its check.
extern bool (*gExecAbortKeyCheck)();
inline bool QdExecAbortRequested() {
  return gExecAbortKeyCheck != nullptr && gExecAbortKeyCheck();
}
