// The object model's message sender with parameter values: the values become a chain of the
// script core's parameters, made for the one call.
#include <memory>

#include "engine/object/object.h"
#include "engine/properties/properties.h"
#include "engine/script/script.h"

namespace {

QdExecStatus SendChain(QdObject *object, QdNameRef message, const QdValueRef *values,
                       uint32_t count, bool keep_result) {
  std::unique_ptr<QdParameter[]> chain(count != 0 ? new QdParameter[count] : nullptr);
  for (uint32_t i = 0; i < count; ++i) {
    chain[i].setValue(values[i]);
    if (i + 1 < count) chain[i].next = &chain[i + 1];
  }
  return object->message(message, chain.get(), true, keep_result);
}

QdExecStatus SendWithChain(QdObject *object, QdNameRef message, const QdValueRef *values,
                           uint32_t count) {
  return SendChain(object, message, values, count, false);
}

}  // namespace

QdExecStatus QdObjectSendMessageKeepingResult(QdObject *object, QdNameRef message,
                                              const QdValueRef *values, uint32_t count) {
  return SendChain(object, message, values, count, true);
}

void QdObjectMessageSenderInstall() {
  gObjectMessageSender = SendWithChain;
}
