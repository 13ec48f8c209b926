// What the event loop needs of message sending: the statuses a sent message ends with, and
// sending to the current card of the default stack.
#pragma once

#include "foundation/foundation.h"

enum QdExecStatus {
  kQdExecStatusNormal = 0,
  kQdExecStatusPass = 8,
  kQdExecStatusNotHandled = 10,
};

// Sends the message, with one parameter when it is not null, to the current card of the
// default stack.
QdExecStatus QdEngineSendToDefaultCard(QdNameRef message, QdValueRef parameter = nullptr);
