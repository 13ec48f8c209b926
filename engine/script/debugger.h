// The engine side of a debugger written in script: trace mode, the breakpoint and
// watched-variable tables with their text forms, and the messages ("trace", "traceBreak",
// "traceError", "traceDone", "updateVariable") by which running contexts are suspended until
// the debugger lets them go on. The statement runners call the hooks (QdExecContext::debugTrace
// and the others, defined here); the debugging global properties read and write this state.
#pragma once

#include <stdint.h>

#include <vector>

#include "engine/object/object.h"
#include "engine/script/eval_context.h"
#include "foundation/api/auto_ref.h"

// "traceuntil" when no depth is asked for.
constexpr uint32_t kQdTraceUntilNone = 65535;
// "debugcontext" when no suspended context is selected.
constexpr uint16_t kQdDebugContextNone = 65535;

extern bool gTraceMode;
extern QdObjectHandle gTraceStack;
extern bool gTraceReturn;
extern bool gTraceAbort;
extern uint32_t gTraceUntil;
extern uint16_t gTraceDelay;
extern bool gMessageMessages;
extern bool gTraceErrorActive;
extern QdObjectHandle gTraceDoneObject;
extern uint16_t gDebugContextIndex;

struct QdBreakpoint {
  QdObjectHandle object;
  uint32_t line = 0;  // 0 in a cleared entry
  QdAutoRef<QdStringRef> info;
};
extern std::vector<QdBreakpoint> gBreakpoints;
// Kept equal to gBreakpoints.size(), so the statement runners test one small global.
extern uint16_t gBreakpointCount;

struct QdWatchedVariable {
  QdObjectHandle object;
  QdAutoRef<QdNameRef> handlerName;  // the empty name for none
  QdAutoRef<QdNameRef> variableName;
  QdAutoRef<QdStringRef> condition;  // empty: every change
};
extern std::vector<QdWatchedVariable> gWatchedVariables;

// Tracing or breakpoints: the statement runners call debugTrace before each statement.
inline bool QdDebugModeActive() {
  return gTraceMode || gBreakpointCount != 0;
}

// While the debugger has a script suspended, the wait that keeps its user interface alive:
// one turn of the display's event loop (at most 10 seconds, returning after any event). The
// event loop installs it; false, and a headless engine without it, ends the wait as though the
// debugger had let the script go on.
extern bool (*gDebugWaitHook)();

// Control came back to the event loop: "traceDone" goes to the object the debugger last took a
// message for.
void QdDebugControlReturned();

// Pushes the context (at the given position), sends the message with the running handler's
// name, the line, the column and, when present, the info; for an error code the info is the
// whole execution error list with that error and 353 added.
void QdDebugInterrupt(QdExecContext &ctx, QdNameRef message, uint16_t line, uint16_t column,
                      uint16_t code, QdStringRef info);

// A statement's or operand's failure offered to the debugger while debugging applies (tracing
// or breakpoints, outside try statements, error dialogs not locked); true asks for the failed
// step to run again.
bool QdDebugOfferError(QdExecContext &ctx, uint16_t line, uint16_t column, uint16_t code);

// The breakpoint table: replaced from lines "object reference,line[,info]", written back with
// long ids, cleared for one object (entries stay, emptied) or, with null, all.
void QdDebugSetBreakpoints(QdExecContext &ctx, QdStringRef text);
bool QdDebugGetBreakpoints(QdStringRef *r_text);
void QdDebugClearBreakpoints(QdObject *object);
// The watched variables: lines "object reference,handler,variable,condition".
void QdDebugSetWatchedVariables(QdExecContext &ctx, QdStringRef text);
bool QdDebugGetWatchedVariables(QdStringRef *r_text);
void QdDebugClearWatchedVariables();

// Assert forms: 0 plain, 1 true, 2 false, 3 success, 4 failure.
void QdExecDebuggingAssert(QdExecContext &ctx, uint32_t kind, bool evaluated, bool truth);
void QdExecDebuggingBreakpoint(QdExecContext &ctx, uint16_t line, uint16_t column);
// Runs the script in the selected suspended context (the newest when none is selected).
void QdExecDebuggingDebugDo(QdExecContext &ctx, QdStringRef script, uint16_t line,
                            uint16_t column);

// The object a chunk text names, resolved in the context; null (status untouched) when the
// text names none.
QdObject *QdExecEvalObjectFromString(QdExecContext &ctx, QdStringRef text);

// Installs the watched-variable check on variable changes and the error hook of guarded
// evaluations (QdScriptStateInitialize calls it).
void QdDebugInitialize();
// Forgets every table and setting (engine shutdown, and between tests).
void QdDebugFinalize();
