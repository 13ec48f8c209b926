// Sending the event loop's messages: to the default card, to an object, and a due pending
// message to its object. Each goes through the object's message entry point, so it passes the
// front scripts and the owner chain, sets the target and is held back by lockMessages, with the
// parameter values as a chain of parameters made for the call.
#include "engine/app/message.h"

#include "engine/app/globals.h"
#include "engine/app/pending_command.h"
#include "engine/app/screen.h"
#include "engine/script/script.h"

QdObjectHandle gSavedDefaultStack;

namespace {

// A chain of parameters holding the values, freed with the chain.
class ParameterChain {
 public:
  ParameterChain() = default;
  ParameterChain(const ParameterChain &) = delete;
  ParameterChain &operator=(const ParameterChain &) = delete;
  ~ParameterChain() {
    while (QdParameter *parameter = first_) {
      first_ = parameter->next;
      delete parameter;
    }
  }
  void append(QdValueRef value) {
    auto *parameter = new QdParameter;
    parameter->setValue(value);
    *last_ = parameter;
    last_ = &parameter->next;
  }
  QdParameter *get() const { return first_; }

 private:
  QdParameter *first_ = nullptr;
  QdParameter **last_ = &first_;
};

}  // namespace

QdExecStatus QdEngineSendToDefaultCard(QdNameRef message, QdValueRef parameter) {
  QdObject *stack = gDefaultStack.get();
  QdObject *card = stack != nullptr ? stack->getCard(0) : nullptr;
  if (card == nullptr) return kQdExecStatusNotHandled;
  return QdEngineSendMessage(card, message, parameter);
}

QdExecStatus QdEngineSendMessage(QdObject *object, QdNameRef message, QdValueRef parameter) {
  ParameterChain parameters;
  if (parameter != nullptr) parameters.append(parameter);
  return object->message(message, parameters.get());
}

QdExecStatus QdEngineDeliverTimerMessage(QdObject *object, QdNameRef message,
                                         QdProperListRef values) {
  // "idle" runs only under the browse tool and comes round again after the idle rate.
  if (QdNameIsEqualToCaseless(message, gNameIdle)) {
    QdExecStatus status = kQdExecStatusNotHandled;
    if (gTool == kQdToolBrowse)
      status = object->message(message, nullptr);
    if (gScreen != nullptr) gScreen->addPendingMessage(object, gNameIdle, gIdleRate);
    return status;
  }
  ParameterChain parameters;
  const uint32_t count = values != nullptr ? QdProperListGetLength(values) : 0;
  for (uint32_t i = 0; i < count; ++i)
    parameters.append(QdProperListFetchElementAtIndex(values, i));
  QdObjectHandle self(object);
  QdExecStatus status = object->message(message, parameters.get());
  // Nobody took it: a message named like a command runs as that command with the same
  // parameters, unless the object keeps a private handler of that name.
  if (status != kQdExecStatusNotHandled || !self.isValid() ||
      object->findHandler(kQdHandlerTypeMessage, message, true) != nullptr)
    return status;
  QdAutoRef<QdStringRef> command;
  if (!QdPendingCommandText(message, count, &command)) return status;
  return object->doScript(command, parameters.get(), true);
}
