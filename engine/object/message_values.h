// Sending a message with parameter values from the object model. The object model holds no
// parameter chains of the script core, so the library above it that does installs the sender
// at start-up; until then a message without values still reaches the object's message entry,
// and one with values is not handled, as in a headless engine with no script core.
#pragma once

#include <stdint.h>

#include "engine/object/exec_status.h"
#include "foundation/api/base.h"

class QdObject;

typedef QdExecStatus (*QdObjectMessageSender)(QdObject *object, QdNameRef message,
                                              const QdValueRef *values, uint32_t count);
extern QdObjectMessageSender gObjectMessageSender;

// Sends the message to the object (changeTarget on) with the values as its parameters.
QdExecStatus QdObjectSendMessage(QdObject *object, QdNameRef message,
                                 const QdValueRef *values = nullptr, uint32_t count = 0);
// With one text parameter; a parameter that cannot be made is not handled.
QdExecStatus QdObjectSendMessageWithCString(QdObject *object, QdNameRef message,
                                            const char *parameter);
QdExecStatus QdObjectSendMessageWithString(QdObject *object, QdNameRef message,
                                           QdStringRef parameter);
// With the point's two coordinates as its parameters, as the pointer messages carry them.
QdExecStatus QdObjectSendPoint(QdObject *object, QdNameRef message, int32_t x, int32_t y);
