// Messages to the default card.
#include "engine/app/message.h"

// No stack is open until the stack subsystem loads one, so there is no default card and a
// message sent to it is not handled, as in a headless engine with nothing open.
QdExecStatus QdEngineSendToDefaultCard(QdNameRef message, QdValueRef parameter) { return kQdExecStatusNotHandled; }

// The object's message entry point runs the message; parameter values travel with it once
// the script core has parameter records to carry them.
QdExecStatus QdEngineDeliverTimerMessage(QdObject *object, QdNameRef message,
                                         QdProperListRef parameters) {
  return object->handleMessage(kQdHandlerTypeMessage, message, nullptr, nullptr);
}

QdExecStatus QdEngineSendMessage(QdObject *object, QdNameRef message, QdValueRef parameter) {
  return object->handleMessage(kQdHandlerTypeMessage, message, nullptr, nullptr);
}
