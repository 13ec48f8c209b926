// The engine commands and functions that are not about objects and need the engine: quit,
// wait, lock and unlock of messages, and the functions that describe the running handler
// (param, paramCount, params, the result, value).
#pragma once

#include <stdint.h>

#include "engine/script/script.h"

enum : uint16_t {
  kQdExecErrorValue = 618,
  kQdExecErrorWaitInterrupted = 624,
  kQdExecErrorWaitValue = 625,
};

// Time units of wait and send in time, by their keyword numbers.
enum QdTimeUnit : uint32_t {
  kQdTimeUnitMilliseconds = 129,
  kQdTimeUnitSeconds = 192,
  kQdTimeUnitTicks = 237,
};
// The amount in seconds: milliseconds divided by 1000, ticks by 60.
inline double QdTimeUnitToSeconds(double amount, QdTimeUnit unit) {
  return unit == kQdTimeUnitMilliseconds ? amount / 1000 : unit == kQdTimeUnitTicks ? amount / 60
                                                                                     : amount;
}

// Asks the default stack's card whether to quit; then the engine quits with the code.
void QdExecEngineQuit(QdExecContext &ctx, int32_t code);
void QdExecEngineWaitFor(QdExecContext &ctx, double seconds, bool with_messages);
// Without a duration the wait lasts the engine's longest, ending early with messages.
void QdExecEngineWaitWithoutDuration(QdExecContext &ctx, bool with_messages);
void QdExecEngineWaitUntil(QdExecContext &ctx, QdExpression *condition, bool with_messages);
void QdExecEngineWaitWhile(QdExecContext &ctx, QdExpression *condition, bool with_messages);
void QdExecEngineLockMessages(QdExecContext &ctx);
void QdExecEngineUnlockMessages(QdExecContext &ctx);

// The global variables that hold a value, comma separated; the running handler's locals
// (outside a handler, the script locals); its variables as lines (outside a handler, the
// script locals and the declared globals).
void QdExecEngineEvalGlobalnames(QdExecContext &ctx, QdStringRef *r_string);
void QdExecEngineEvalLocalnames(QdExecContext &ctx, QdStringRef *r_string);
void QdExecEngineEvalVariablenames(QdExecContext &ctx, QdStringRef *r_string);

void QdExecEngineEvalParam(QdExecContext &ctx, int32_t index, QdValueRef *r_value);
void QdExecEngineEvalParamcount(QdExecContext &ctx, int32_t *r_count);
// The name of the environment the engine runs in ("installer", or "installer command line"
// without a user interface).
void QdExecEngineEvalEnvironment(QdExecContext &ctx, QdNameRef *r_name);
// The arguments the engine was started with after the command name: the array indexed from 1,
// or the one at the index as text (empty when there is none; index 0 raises 862).
void QdExecEngineEvalCommandArguments(QdExecContext &ctx, QdArrayRef *r_arguments);
void QdExecEngineEvalCommandArgumentAt(QdExecContext &ctx, uint32_t index, QdStringRef *r_argument);
void QdExecEngineEvalParams(QdExecContext &ctx, QdStringRef *r_string);
void QdExecEngineEvalResult(QdExecContext &ctx, QdValueRef *r_value);
void QdExecEngineEvalValue(QdExecContext &ctx, QdValueRef text, QdValueRef *r_value);
// The same, with the object as the one the text runs for (part id 0, no behaviour), in a copy
// of the context so the caller's own object stays.
void QdExecEngineEvalValueWithObject(QdExecContext &ctx, QdValueRef text, QdObject *object,
                                     QdValueRef *r_value);
