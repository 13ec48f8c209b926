// Sending the event loop's messages: to the default card, to an object, and a due pending
// message to its object. The object's message entry point runs each; parameter values travel
// with it once the script core has parameter records to carry them.
#include "engine/app/message.h"

QdObjectHandle gSavedDefaultStack;

QdExecStatus QdEngineSendToDefaultCard(QdNameRef message, QdValueRef parameter) {
  QdObject *stack = gDefaultStack.get();
  QdObject *card = stack != nullptr ? stack->getCard(0) : nullptr;
  if (card == nullptr) return kQdExecStatusNotHandled;
  return QdEngineSendMessage(card, message, parameter);
}

QdExecStatus QdEngineSendMessage(QdObject *object, QdNameRef message, QdValueRef parameter) {
  return object->handleMessage(kQdHandlerTypeMessage, message, nullptr, nullptr);
}

QdExecStatus QdEngineDeliverTimerMessage(QdObject *object, QdNameRef message,
                                         QdProperListRef parameters) {
  return object->handleMessage(kQdHandlerTypeMessage, message, nullptr, nullptr);
}
