// What the event loop needs of message sending: sending to the current card of the default
// stack, and delivering a due pending message to its object.
#pragma once

#include "engine/object/object.h"
#include "foundation/foundation.h"

// The stack unqualified references return to at the end of every loop step.
extern QdObjectHandle gSavedDefaultStack;

// Sends the message, with one parameter when it is not null, to the current card of the
// default stack; not handled when there is none.
QdExecStatus QdEngineSendToDefaultCard(QdNameRef message, QdValueRef parameter = nullptr);

// Sends "idle" to the object when it is open, its script handles idle and its stack is under
// the browse tool, then schedules the next one unless the handler failed.
QdExecStatus QdEngineDeliverIdle(QdObject *object);
// Sends a due pending message, with its parameter values (a proper list or null), along the
// object's message path; "idle" as above.
QdExecStatus QdEngineDeliverTimerMessage(QdObject *object, QdNameRef message,
                                         QdProperListRef parameters);

// Sends a message, with one parameter value when it is not null, to the object.
QdExecStatus QdEngineSendMessage(QdObject *object, QdNameRef message,
                                 QdValueRef parameter = nullptr);
