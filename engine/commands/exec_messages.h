// Messages sent by scripts: send and call of a message given as text, dispatch of a name with
// parameters, send script, and the front and back scripts.
#pragma once

#include <stdint.h>

#include "engine/object/object.h"
#include "engine/script/script.h"

// Execution errors of message sending.
enum : uint16_t {
  kQdExecErrorInsertScript = 265,
  kQdExecErrorSend = 529,
  kQdExecErrorDispatch = 675,
  kQdExecErrorSendInTime = 807,
};

// The message string: the name before the first blank, then comma-separated parameters that
// are evaluated as expressions (each that fails is its own text).
bool QdExecEngineParseMessageString(QdExecContext &ctx, QdStringRef message, QdNameRef *r_name,
                                    QdParameter *&r_parameters);
void QdExecEngineSend(QdExecContext &ctx, QdStringRef message, QdObject *target);
void QdExecEngineCall(QdExecContext &ctx, QdStringRef message, QdObject *target);
// The same for a message text that is a name alone, already made: sent with `send`, else
// called.
void QdExecEngineSendName(QdExecContext &ctx, QdNameRef name, QdObject *target, bool send);
// Queues the message for the target (me when null) after the delay; the result becomes the
// pending message's id.
void QdExecEngineSendInTime(QdExecContext &ctx, QdStringRef message, QdObject *target,
                            double delay, uint32_t unit);
void QdExecEngineSendScript(QdExecContext &ctx, QdStringRef script, QdObject *target);
// An inter-program event: 529 for an event class that is not 8 characters, 681 when processes
// are denied; this platform has none to send, so the result becomes "not supported".
void QdExecEngineSendToProgram(QdExecContext &ctx, QdStringRef message, QdStringRef program,
                               QdStringRef event, bool reply);
// Answers to and queries of the current inter-program event. This platform delivers none, so
// each puts "not supported" into the result; the two requests also put empty into "it".
void QdExecEngineReply(QdExecContext &ctx, QdStringRef data, QdStringRef keyword);
void QdExecEngineReplyError(QdExecContext &ctx, QdStringRef data);
// `field` is the part of the event: class 2, data 3, id 4, return id 6, sender 7.
void QdExecEngineRequestAppleEvent(QdExecContext &ctx, uint32_t field, QdStringRef keyword);
void QdExecEngineRequestFromProgram(QdExecContext &ctx, QdStringRef what, QdStringRef program);
// "it" becomes "handled", "passed" or "unhandled".
void QdExecEngineDispatch(QdExecContext &ctx, QdHandlerType kind, QdNameRef name,
                          QdObject *target, uint32_t part, QdParameter *parameters);
void QdExecEngineInsert(QdExecContext &ctx, QdObject *object, bool front);
void QdExecEngineRemoveScript(QdExecContext &ctx, QdObject *object, bool front);
void QdExecEngineRemoveAllScripts(QdExecContext &ctx, bool front);
void QdExecEngineEvalFrontScripts(QdExecContext &ctx, QdStringRef *r_string);
void QdExecEngineEvalBackScripts(QdExecContext &ctx, QdStringRef *r_string);

// Points the message settings of the object model at the engine's globals.
void QdExecInitialize();
// Frees what the library keeps for the run (the compiled patterns), before the foundation stops.
void QdExecFinalize();
